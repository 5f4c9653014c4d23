// The list table, driven request by request as the story and styles writers drive it:
// which paragraphs share a definition, an instance or a level, the running numbers,
// bullets in named fonts, and the fence around the styles' own lists.
#include <gtest/gtest.h>

#include "tests/export/listfixtures.h"

namespace {

using namespace efx;
using qo::ListDefinition;
using qo::ListLevel;
namespace list_level = qo::list_level;
namespace list_definition = qo::list_definition;

// The kind value ListAttrs carries by default. Shown takes it as the second index of the running
// counters, so a check on another kind of numbering has to pass that kind itself.
constexpr u32 kDecimal = 3;

// The indents stay at 720 and -360 and the run format at its default, so two paragraphs made here
// can differ only in their list attributes.
ListParagraph Para(const ListAttrs& list) {
  ListParagraph p;
  p.list = list;
  return p;
}

// The number the counters show last at a level of plain numbering.
u32 Shown(const ListExporter& t, u32 ilvl, u32 kind = kDecimal) { return t.x->listCounters[0].running[ilvl][kind]; }

TEST(ListTable, ParagraphsOfOneListShareTheLevelAndCountOn) {
  ListExporter t;
  ListAttrs later = Decimal();
  later.start = 7;  // a start value alone does not part paragraphs of one list
  const std::vector<ListAttrs> paragraphs = {Decimal(), Decimal(), later};
  // Serves both as the paragraph's position in the message and as the number shown: 1, 2, then 3
  // for the last paragraph, although that one carries a start of 7.
  u32 expected = 1;
  for (const ListAttrs& a : paragraphs) {
    // The pair is {numId, ilvl}: numIds count from 1, while the host's level 1 becomes ilvl 0.
    EXPECT_EQ(t.Register(Para(a)), std::make_pair(1u, 0u)) << "paragraph " << expected;
    EXPECT_EQ(Shown(t, 0), expected) << "paragraph " << expected;
    ++expected;
  }
  ASSERT_EQ(t.x->listDefinitions.size(), 1u);
  ASSERT_EQ(t.x->listInstances.size(), 1u);
  const ListDefinition& d = t.x->listDefinitions[0];
  EXPECT_EQ(d.levels[0].start, 1u) << "the definition keeps the first number";
  EXPECT_FALSE(d.flags & list_definition::kMultilevel);
}

// Two identical restart requests in a row get numbers 2 and 3, so a restart never looks for a
// matching list. Only the paragraph without the flag joins an existing one, the latest.
TEST(ListTable, ARestartStartsANewDefinitionWithItsOwnStart) {
  ListExporter t;
  t.Register(Para(Decimal()));
  ListAttrs restart = Decimal();
  restart.flags = 0x1;
  restart.start = 5;
  EXPECT_EQ(t.Register(Para(restart)).first, 2u);
  EXPECT_EQ(t.Register(Para(restart)).first, 3u) << "every restart starts again";
  ASSERT_EQ(t.x->listDefinitions.size(), 3u);
  EXPECT_EQ(t.x->listDefinitions[2].levels[0].start, 5u);
  EXPECT_EQ(t.Register(Para(Decimal())).first, 3u) << "the next plain paragraph continues the restarted list";
  // The restarted list showed 5 for its first paragraph, so the plain one that follows shows 6.
  EXPECT_EQ(Shown(t, 0), 6u);
}

TEST(ListTable, ADeeperParagraphFillsTheLevelOfTheRunningList) {
  ListExporter t;
  t.Register(Para(Decimal(1)));
  // Host level 2 is ilvl 1. The numId stays 1 because the running definition still has that level
  // free, which is why one definition is enough below.
  EXPECT_EQ(t.Register(Para(Decimal(2))), std::make_pair(1u, 1u));
  ASSERT_EQ(t.x->listDefinitions.size(), 1u);
  const ListDefinition& d = t.x->listDefinitions[0];
  EXPECT_TRUE(d.flags & list_definition::kMultilevel);
  EXPECT_TRUE(d.levels[1].flags & list_level::kInUse);
  EXPECT_EQ(t.Register(Para(Decimal(1))), std::make_pair(1u, 0u)) << "back at the outer level";
  EXPECT_EQ(Shown(t, 0), 2u);
  // Only meaningful after the third request: the level 2 paragraph had counted at ilvl 1, and the
  // return to ilvl 0 sets that count back to 0.
  EXPECT_EQ(Shown(t, 1), 0u) << "the outer level restarts the deeper one";
}

TEST(ListTable, SkippedLevelsCannotContinueAndTheirNewListCarriesTheOuterNumbers) {
  ListExporter t;
  t.Register(Para(Decimal(1)));
  t.Register(Para(Decimal(1)));
  // Going deeper may skip levels: from ilvl 0 straight to ilvl 3 the list is still number 1.
  EXPECT_EQ(t.Register(Para(Decimal(4))), std::make_pair(1u, 3u));
  const auto& marks = t.x->listCounters[0].restartMarks;
  // Index is the ilvl. The jump from 0 to 3 marks the two levels passed over, 1 and 2, and leaves
  // the levels really used at 0.
  EXPECT_EQ(std::vector<u8>(marks.begin(), marks.begin() + 4), (std::vector<u8>{0, 1, 1, 0}));

  EXPECT_EQ(t.Register(Para(Decimal(3))), std::make_pair(2u, 2u)) << "level 2 was skipped";
  ASSERT_EQ(t.x->listDefinitions.size(), 2u);
  const ListDefinition& d = t.x->listDefinitions[1];
  // Two level 1 paragraphs were registered before, showing 1 and 2, so the new list's copy of
  // level 0 starts at 2 and deeper numbers keep the same outer number in front.
  EXPECT_EQ(d.levels[0].start, 2u) << "level 0 carries the number shown";
  EXPECT_EQ(d.levels[1].start, 1u) << "a level not shown yet starts at 1";
  EXPECT_TRUE(d.levels[0].flags & list_level::kInUse) << "the copy is the running list's level";
  EXPECT_TRUE(d.levels[2].flags & list_level::kInUse);
  EXPECT_TRUE(d.flags & list_definition::kMultilevel);
}

TEST(ListTable, BulletsShareOneDefinitionAcrossStories) {
  ListExporter t;
  EXPECT_EQ(t.Register(Para(Bullet())).first, 1u);
  // Clears the counters but not the definitions, so the same bullet is found again as number 1
  // instead of getting a new list.
  t.x->ResetListCounters();  // the next story
  EXPECT_EQ(t.Register(Para(Bullet())).first, 1u);
  ListAttrs other = Bullet();
  other.bulletSymbol = 0xA7;
  EXPECT_EQ(t.Register(Para(other)).first, 2u) << "another bullet character at level 0";
  ASSERT_EQ(t.x->listDefinitions.size(), 2u);
  // For a bullet level, start holds the character instead of a number: symbol 0xA7 is stored as
  // 0xF000 + 0xA7 = 0xF0A7.
  EXPECT_EQ(t.x->listDefinitions[1].levels[0].start, 0xF0A7u);
  // Both bullet lists have level 2 free at this point; the first definition is the one that takes
  // it.
  EXPECT_EQ(t.Register(Para(Bullet(2))), std::make_pair(1u, 1u)) << "a free level of the first bullet list";
  EXPECT_TRUE(t.x->listDefinitions[0].flags & list_definition::kMultilevel);
  for (const ListDefinition& d : t.x->listDefinitions) {
    EXPECT_TRUE(d.flags & list_definition::kBullet);
    // None of these bullets names a font, so both definitions fall back to the exporter's symbol
    // font.
    EXPECT_EQ(d.levels[0].fontIndex, t.x->symbolFontIndex);
  }
}

TEST(ListTable, BulletsInNamedFonts) {
  struct Case {
    const char* name;
    u16 fontIndex;  // into the name list {"Wingdings", "Courier New"}
    char16_t bullet;
    u32 numId;
    char16_t start;
    bool symbolForm;
    const char16_t* font;
  };
  // Font indexes count from 1, so 3 lies past the two names and the paragraph gets no list at all.
  // ListFonts gives Wingdings charset 2 and Courier New charset 0. The first bullet, 'v' or 0x76,
  // is therefore stored as 0xF076, while 0x2022 stays as it is.
  const Case cases[] = {
      {"a symbol font stores the bullet's byte", 1, u'v', 1, 0xF076, true, u"Wingdings"},
      {"a text font keeps the character", 2, 0x2022, 1, 0x2022, false, u"Courier New"},
      {"a font index beyond the name list", 3, 0x2022, 0, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    // A new exporter for each case, because a definition left by the case before would change the
    // expected numId.
    ListExporter t;
    t.names = {u"Wingdings", u"Courier New"};
    ListAttrs a = Bullet();
    a.bulletChar = c.bullet;
    a.bulletFont = c.fontIndex;
    EXPECT_EQ(t.Register(Para(a)).first, c.numId) << c.name;
    if (c.numId == 0) {
      EXPECT_TRUE(t.x->listDefinitions.empty()) << c.name;
      // There is no definition to look into here; the at(0) below would throw.
      continue;
    }
    const ListLevel& l = t.x->listDefinitions.at(0).levels[0];
    EXPECT_EQ(l.start, static_cast<u32>(c.start)) << c.name;
    EXPECT_EQ(static_cast<bool>(l.flags & list_level::kSymbolForm), c.symbolForm) << c.name;
    EXPECT_FALSE(l.flags & list_level::kNamedFont) << c.name;
    // The font table is addressed by index minus 1, so 0 must be ruled out before the lookup. A
    // failed ASSERT leaves the test at once.
    ASSERT_GE(l.fontIndex, 1u) << c.name;
    EXPECT_EQ(t.x->fontTable.entries.at(l.fontIndex - 1).name, c.font) << c.name;
  }
}

TEST(ListTable, AStylesListIsTheStylesAlone) {
  // Both lists sit at host level 2, so the style's own level is ilvl 1 and a mix-up with level 0
  // would show.
  for (const ListAttrs& list : {Decimal(2), Bullet(2)}) {
    ListExporter t;
    // Register passes this entry as the request's ownerStyle, and the resulting numId and ilvl are
    // written back into it.
    qo::StyleTableEntry style;
    t.Register(Para(Decimal()));  // counters a style request clears
    EXPECT_EQ(t.Register(Para(list), &style, 1), std::make_pair(2u, 1u)) << list.kind;
    EXPECT_EQ(style.numId, 2u) << list.kind;
    EXPECT_EQ(style.ilvl, 1u) << list.kind;
    // Read before the body paragraphs below are registered, since those fill the counters again.
    EXPECT_EQ(t.x->listCounters[0].numIds[0], 0u) << "a style request clears the counters; kind " << list.kind;
    const ListDefinition& owned = t.DefinitionOf(2);
    EXPECT_TRUE(owned.flags & list_definition::kStyleOwned) << list.kind;
    EXPECT_EQ(owned.levels[1].paragraphStyle, 1u) << list.kind;
    // The count is 2 although only one style was registered: number 1 had already gone to the body
    // paragraph before it.
    EXPECT_EQ(t.x->styleListCount, 2u) << list.kind;

    EXPECT_EQ(t.Register(Para(list)).first, 3u) << "a body paragraph does not join the style's list; kind "
                                                << list.kind;
    // The second body paragraph joins the list the first one opened, so the fence keeps out only
    // the style's list.
    EXPECT_EQ(t.Register(Para(list)).first, 3u) << list.kind;
  }
}

// A different suffix keeps the definition and adds an instance with its own level, whereas a
// different kind needs a new definition. The six requests therefore leave three instances on two
// definitions.
TEST(ListTable, ALevelDrawnOtherwiseBecomesAnInstanceOverride) {
  ListExporter t;
  ListAttrs paren = Decimal();
  paren.suffixChar = u')';
  ListAttrs letter = Decimal();
  letter.kind = 4;
  EXPECT_EQ(t.Register(Para(Decimal())).first, 1u);
  EXPECT_EQ(t.Register(Para(paren)).first, 2u) << "another suffix overrides the level";
  EXPECT_EQ(t.Register(Para(paren)).first, 2u) << "the next such paragraph takes the override";
  EXPECT_EQ(t.Register(Para(Decimal())).first, 1u) << "the definition's own level again";
  EXPECT_EQ(t.Register(Para(paren)).first, 2u) << "the override is found again";
  EXPECT_EQ(t.Register(Para(letter)).first, 3u) << "another kind is another list";

  ASSERT_EQ(t.x->listInstances.size(), 3u);
  const qo::ListInstance& i = t.x->listInstances[1];
  // Definition numbers count from 1, so this is listDefinitions[0], the plain decimal list.
  EXPECT_EQ(i.definition, 1u);
  EXPECT_EQ(i.overrideCount, 1u);
  // The overrides have a slot for each of the nine levels, indexed by ilvl; overrideCount tells
  // how many are filled.
  ASSERT_EQ(i.overrides.size(), 9u);
  EXPECT_TRUE(i.overrides[0].flags & list_level::kInUse);
  EXPECT_EQ(t.x->listTexts.GetString(i.overrides[0].suffixId), u")");
  // Number 3 belongs to the letter list's definition, so the last instance on this one stays 2.
  EXPECT_EQ(t.x->listDefinitions[0].lastNumId, 2u);
  EXPECT_EQ(t.x->listDefinitions.size(), 2u);
}

TEST(ListTable, PrefixAndSuffixTexts) {
  struct Case {
    const char* name;
    u16 prefixChar, prefixText, suffixChar, suffixText;
    std::u16string prefix, suffix;
  };
  // Text indexes count from 1 into the two names. In the second case both a suffix character and a
  // suffix text are given, and the text ':' wins over the '.'. Index 3 has no name and yields an
  // empty prefix rather than a failure.
  const Case cases[] = {
      {"single characters", u'(', 0, u')', 0, u"(", u")"},
      {"texts from the name list", 0, 1, u'.', 2, u"Step ", u":"},
      {"a text beyond the name list is left out", 0, 3, 0, 0, u"", u""},
      {"characters 0 and 1 are none", 1, 0, 1, 0, u"", u""},
  };
  for (const Case& c : cases) {
    ListExporter t;
    t.names = {u"Step ", u":"};
    ListAttrs a = Decimal();
    a.prefixChar = c.prefixChar;
    a.prefixText = c.prefixText;
    a.suffixChar = c.suffixChar;
    a.suffixText = c.suffixText;
    ASSERT_EQ(t.Register(Para(a)).first, 1u) << c.name;
    const ListLevel& l = t.x->listDefinitions.at(0).levels[0];
    // A level holds only ids; the strings themselves live in the exporter's listTexts.
    EXPECT_EQ(t.x->listTexts.GetString(l.prefixId), c.prefix) << c.name;
    EXPECT_EQ(t.x->listTexts.GetString(l.suffixId), c.suffix) << c.name;
  }
}

TEST(ListTable, WhatIsNoListGetsNumberZero) {
  struct Case {
    const char* name;
    u16 kind, level;
  };
  const Case cases[] = {{"no list", 1, 1}, {"kind 8 reads as none", 8, 1}, {"numbered level 10", 3, 10}};
  for (const Case& c : cases) {
    ListExporter t;
    ListAttrs a = Decimal(c.level);
    a.kind = c.kind;
    // Register does not reset this field itself, so the 99 proves that the 0 is written for a
    // paragraph without a list and not just left over.
    t.x->paragraphNumId = 99;
    EXPECT_EQ(t.Register(Para(a)).first, 0u) << c.name;
    EXPECT_TRUE(t.x->listDefinitions.empty()) << c.name;
  }
  ListExporter t;
  // Numbering beyond level 9 is refused, as the level 10 case shows, but a bullet at level 12 is
  // clamped to ilvl 8.
  EXPECT_EQ(t.Register(Para(Bullet(12))), std::make_pair(1u, 8u)) << "a bullet below level 9 is at the last level";
}

}  // namespace
