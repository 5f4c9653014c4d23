// The numbering part as read into the import's lists: levels and their texts split
// around the own number, abstract numberings, instances with level overrides, the
// levels shared by template code and the prefixes a list's levels recompute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors.h"
#include "import/import.h"
#include "tests/import/propertyfragment.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using u32 = uint32_t;
using qo::AbstractNum;
using qo::NumInstance;
using qo::NumLevel;
namespace lf = qo::level_flag;
namespace af = qo::abstract_flag;

// The results stay inside imp, and pointers such as an instance's abstractNum aim into its lists,
// so a part must outlive whatever a test reads through it. Tests that loop over cases build a new
// part for each one, so nothing carries over between them.
struct NumberingPart {
  // Declared before imp because members are initialised in declaration order: the value is in
  // place when imp's constructor receives the address.
  uint64_t cell = 1800;
  qo::CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};

  NumberingPart() { imp.CreateCaptureWriter(); }

  // Wraps the children in a w:numbering root and reads them as the numbering part. Returns 0 on
  // success, otherwise the code the thrown exception maps to, so a test can assert on a plain
  // number. The strict argument goes to DeclareWord, which lets the same children be read under
  // either declaration.
  u32 Parse(const std::string& children, bool strict = false) {
    const std::string text = DeclareWord("<w:numbering>" + children + "</w:numbering>", strict);
    const std::vector<u8> bytes(text.begin(), text.end());
    try {
      imp.ParsePart(bytes, qo::import_pass::kNumbering, qo::SaxReadingCore::AsChildHandler(&qo::CImport::OnNumberingRoot));
    } catch (...) {
      // Has to run inside the catch block, since it works on the exception being handled there.
      return qo::MapCurrentException();
    }
    return 0;
  }
  // Looks up a text kept by id in the import's name table. The cast drops the high byte of each
  // character, so comparisons are meaningful for ASCII texts. A level without a prefix or suffix
  // text reads back as an empty string.
  std::string Text(u32 id) const {
    std::string out;
    for (char16_t c : imp.assembly.names.GetString(id)) out += static_cast<char>(c);
    return out;
  }
  // Unlike Text, this turns a character outside ASCII into '?', so an unexpected one shows up as a
  // mismatch instead of passing as some other letter.
  std::string Narrow(const std::u16string& s) const {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
};

// Attributes in attrs are pasted directly behind the closing quote of the id, so they must begin
// with a space.
std::string Abstract(int id, const std::string& children, const std::string& attrs = "") {
  return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\"" + attrs + ">" + children + "</w:abstractNum>";
}
// The level is a string so that tests can also write values outside 0..8, such as "9" and "-1".
std::string Lvl(const std::string& ilvl, const std::string& children) {
  return "<w:lvl w:ilvl=\"" + ilvl + "\">" + children + "</w:lvl>";
}
// The text goes into the attribute unescaped, so it must not contain quotes, '&' or '<'.
std::string Text(const std::string& t) { return "<w:lvlText w:val=\"" + t + "\"/>"; }

// A level's own number is the placeholder one above its index: %1 on level 0, %2 on level 1. The
// text before it becomes the prefix and the text after it the suffix. The character touching the
// number is kept in prefixChar or suffixChar, and the whole piece goes into the text field only
// when it is longer than one character. So "%x%1%" gives prefixChar 'x' with prefixText "%x", but
// suffixChar '%' with an empty suffixText.
TEST(NumberingLevels, TheTextAroundTheOwnNumber) {
  struct Case {
    const char* name;
    int level;
    std::string children;
    std::string text;  // as kept
    u32 format;
    // The position of the own number in the kept text, counted from 1, with 0 for none. In "Part
    // %1 of" the '%' is the sixth character, hence 6.
    u32 placeholder;
    char prefixChar, suffixChar;
    std::string prefixText, suffixText;
    u32 flags;  // of 0x2, 0x200, 0x400
  };
  const u32 decimal = qo::kFormatDecimal, bullet = qo::kFormatBullet;
  // On level 1, "a%3b%1c" loses %3 because that number belongs to a deeper level, and keeps %1
  // from the level above. %2 does not occur, so the placeholder is 0, yet the format stays decimal
  // because a number is still shown. The lone "o" shows no number at all and turns into a bullet,
  // which also drops its w:isLgl.
  const Case cases[] = {
      {"a number and a dot", 0, Text("%1."), "%1.", decimal, 1, 0, '.', "", "", 0},
      {"texts each side", 0, Text("Part %1 of"), "Part %1 of", decimal, 6, ' ', ' ', "Part ", " of", 0},
      {"one character without a number is a bullet", 0, Text("o") + "<w:isLgl/>", "o", bullet, 0, 0, 0, "", "", 0},
      {"a bullet format keeps its text whole", 0, "<w:numFmt w:val=\"bullet\"/>" + Text("%1%2"), "%1%2", bullet, 0,
       0, 0, "", "", 0},
      {"a deeper number goes; no own number, yet still numbered", 1, Text("a%3b%1c"), "ab%1c", decimal, 0, 0, 0, "",
       "", 0},
      {"a number shown before the own one: no prefix of its own", 1, Text("%1.%2)"), "%1.%2)", decimal, 4, 0, ')',
       "", "", lf::kHigherBefore},
      {"a number after the own one: no suffix text", 0, Text("%1-%1."), "%1-%1.", decimal, 1, 0, '-', "", "",
       lf::kPlaceholderAfter},
      {"a '%' before no digit is text", 0, Text("%x%1%"), "%x%1%", decimal, 3, 'x', '%', "%x", "", 0},
      {"a legal level", 0, Text("%1") + "<w:isLgl/>", "%1", decimal, 1, 0, 0, "", "", lf::kLegal},
      {"w:isLgl off", 0, Text("%1") + "<w:isLgl w:val=\"0\"/>", "%1", decimal, 1, 0, 0, "", "", 0},
      {"an unknown format word", 0, "<w:numFmt w:val=\"Decimal\"/>" + Text("%1"), "%1", qo::kNoNumberFormat, 1, 0,
       0, "", "", 0},
      {"custom, whatever its format says", 0, "<w:numFmt w:val=\"custom\" w:format=\"001\"/>" + Text("%1"), "%1",
       qo::NumberFormatRow(u"custom"), 1, 0, 0, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberingPart part;
    // The case's level is the only one in the list, so "%1.%2)" on level 1 has no upper level to
    // compare its separator with, and its prefix stays empty.
    ASSERT_EQ(part.Parse(Abstract(0, Lvl(std::to_string(c.level), c.children))), 0u);
    ASSERT_EQ(part.imp.abstractNums.size(), 1u);
    const NumLevel& v = part.imp.abstractNums[0].levels[c.level];
    EXPECT_EQ(part.Narrow(v.text), c.text);
    EXPECT_EQ(v.format, c.format);
    EXPECT_EQ(v.placeholder, c.placeholder);
    EXPECT_EQ(v.prefixChar, static_cast<char16_t>(c.prefixChar));
    EXPECT_EQ(v.suffixChar, static_cast<char16_t>(c.suffixChar));
    EXPECT_EQ(part.Text(v.prefixText), c.prefixText);
    EXPECT_EQ(part.Text(v.suffixText), c.suffixText);
    // Masked to the three flags this table covers, so other flags on the level do not disturb the
    // comparison.
    EXPECT_EQ(v.flags & (lf::kLegal | lf::kHigherBefore | lf::kPlaceholderAfter), c.flags);
  }
}

// Each case is read on level 1, so the restart default of 1 can be told apart from an explicit
// w:lvlRestart of 0.
TEST(NumberingLevels, TheLevelsOtherValues) {
  struct Case {
    const char* name;
    std::string children;
    // A number's start is raised to at least 1, while a bullet keeps even -4. The level's current
    // value begins at the same adjusted start.
    i32 start;
    u32 restart;  // w:lvlRestart; the level's own index 1 by default
    // 9 when w:suff is absent, 32 for "space" and 1 for "nothing". A word that is not recognised
    // also gives 1 and not the default; matching is by exact case, so "Tab" is such a word.
    u16 suffix;
    u32 flags;    // of 0x1, 0x4, 0x8
  };
  const Case cases[] = {
      {"the defaults", Text("%2"), 1, 1, 9, 0},
      {"a start below 1 is 1 for a number", Text("%2") + "<w:start w:val=\"-4\"/>", 1, 1, 9, 0},
      {"and stays for a bullet", "<w:numFmt w:val=\"bullet\"/>" + Text("o") + "<w:start w:val=\"-4\"/>", -4, 1, 9, 0},
      {"w:lvlRestart 0", Text("%2") + "<w:lvlRestart w:val=\"0\"/>", 1, 0, 9, 0},
      {"a negative w:lvlRestart is ignored", Text("%2") + "<w:lvlRestart w:val=\"-1\"/>", 1, 1, 9, 0},
      {"w:suff space", Text("%2") + "<w:suff w:val=\"space\"/>", 1, 1, 32, 0},
      {"w:suff nothing", Text("%2") + "<w:suff w:val=\"nothing\"/>", 1, 1, 1, 0},
      {"w:suff of an unknown word", Text("%2") + "<w:suff w:val=\"Tab\"/>", 1, 1, 1, 0},
      {"a null text", "<w:lvlText w:null=\"1\"/>", 1, 1, 9, lf::kNullText},
      {"legacy on, then off", Text("%2") + "<w:legacy w:legacy=\"0\" w:legacyIndent=\"360\"/>", 1, 1, 9, 0},
      {"legacy", Text("%2") + "<w:legacy w:legacy=\"1\" w:legacySpace=\"120\"/>", 1, 1, 9, lf::kLegacy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberingPart part;
    ASSERT_EQ(part.Parse(Abstract(0, "<w:lvl w:ilvl=\"1\" w:tentative=\"1\">" + c.children + "</w:lvl>")), 0u);
    const NumLevel& v = part.imp.abstractNums[0].levels[1];
    EXPECT_EQ(v.start, c.start);
    EXPECT_EQ(v.current, c.start);
    EXPECT_EQ(v.restartLevel, c.restart);
    EXPECT_EQ(v.suffix, c.suffix);
    EXPECT_EQ(v.flags & (lf::kLegacy | lf::kNullText), c.flags);
    EXPECT_TRUE(v.flags & lf::kTentative);
  }
  NumberingPart part;
  // The indent is signed and keeps -360, and the level keeps its paragraph style's name as
  // written.
  ASSERT_EQ(part.Parse(Abstract(0, Lvl("0", Text("%1") + "<w:legacy w:legacy=\"1\" w:legacyIndent=\"-360\" "
                                                         "w:legacySpace=\"120\"/><w:pStyle w:val=\"Heading1\"/>"))),
            0u);
  const NumLevel& v = part.imp.abstractNums[0].levels[0];
  EXPECT_EQ(v.legacyIndent, -360);
  EXPECT_EQ(v.legacySpace, 120u);
  EXPECT_EQ(part.Narrow(v.paragraphStyle), "Heading1");
}

// One part holds repeated and out-of-range entries of every kind. For lists, levels, instances and
// overrides alike the first entry with a given key wins, and the results are ordered by id
// whatever the document order.
TEST(NumberingLists, WhatIsSkipped) {
  NumberingPart part;
  // Level 0 comes twice and the second text, "%1)", must lose. Levels 9 and -1 lie outside 0..8
  // and leave no trace.
  const std::string levels = Lvl("0", Text("%1.")) + Lvl("0", Text("%1)")) + Lvl("9", Text("x")) + Lvl("-1", Text("y"));
  // The second list 3 is dropped whole, so its level 1 is not merged into the first. The instances
  // come as 2, 0, 2, 1 and end up as 1, 2.
  ASSERT_EQ(part.Parse(Abstract(3, levels, "") + Abstract(1, "") + Abstract(3, Lvl("1", Text("z"))) +
                       "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"3\"/>"
                       "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"0\"/></w:lvlOverride>"
                       "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"7\"/></w:lvlOverride>"
                       "<w:lvlOverride w:ilvl=\"9\"/><w:lvlOverride w:ilvl=\"-1\"/><w:lvlOverride w:ilvl=\"x\"/></w:num>"
                       "<w:num w:numId=\"0\"><w:abstractNumId w:val=\"1\"/></w:num>"
                       "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"
                       "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"),
            0u);
  const auto& lists = part.imp.abstractNums;
  ASSERT_EQ(lists.size(), 2u) << "a repeated w:abstractNumId is skipped";
  EXPECT_EQ(lists[0].id, 1) << "in id order";
  EXPECT_EQ(lists[1].id, 3);
  EXPECT_EQ(part.Narrow(lists[1].levels[0].text), "%1.") << "the first w:lvl of a level counts";
  EXPECT_TRUE(lists[1].levels[1].flags & lf::kUndefined) << "the skipped list's level is not read";
  for (u32 l = 1; l < qo::kListLevelCount; ++l) EXPECT_TRUE(lists[1].levels[l].flags & lf::kUndefined) << l;

  const auto& instances = part.imp.numInstances;
  ASSERT_EQ(instances.size(), 2u) << "numId 0 and a repeated numId are skipped";
  EXPECT_EQ(instances[0].numId, 1);
  EXPECT_EQ(instances[1].numId, 2);
  // The instance points into the list vector itself, after sorting: list 3 came first in the
  // document but sits at index 1.
  EXPECT_EQ(instances[1].abstractNum, &lists[1]);
  EXPECT_EQ(instances[0].abstractNum, &lists[0]);
  ASSERT_EQ(instances[1].overrides.size(), 1u) << "one override per level 0..8";
  EXPECT_EQ(instances[1].overrides[0].startOverride, 1) << "a start override below 1 is 1";
  // Compared without a mask: an override with just a start number carries no other flag.
  EXPECT_EQ(instances[1].overrides[0].flags, qo::override_flag::kStartGiven);
}

// Without w:multiLevelType the type is 1, the same as for "multilevel", but an unknown word gives
// 2, the same as for "singleLevel". The camel-case "multiLevel" is such an unknown word. Template
// codes are read as hexadecimal: nine digits keep the first eight, and text that does not start
// with a hexadecimal digit gives 0.
TEST(NumberingLists, ListTypesAndTemplateCodes) {
  struct Case {
    std::string children;
    u32 type, code;
  };
  const Case cases[] = {
      {"", 1, 0},
      {"<w:multiLevelType w:val=\"hybridMultilevel\"/><w:tmpl w:val=\"0409001D\"/>", 0, 0x0409001D},
      {"<w:multiLevelType w:val=\"singleLevel\"/><w:tmpl w:val=\"abc\"/>", 2, 0xABC},
      {"<w:multiLevelType w:val=\"multiLevel\"/><w:tmpl w:val=\"123456789\"/>", 2, 0x12345678},
      {"<w:multiLevelType w:val=\"multilevel\"/><w:tmpl w:val=\"x1\"/>", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    NumberingPart part;
    ASSERT_EQ(part.Parse(Abstract(0, c.children)), 0u);
    EXPECT_EQ(part.imp.abstractNums[0].multiLevelType, c.type);
    EXPECT_EQ(part.imp.abstractNums[0].templateCode, c.code);
  }
}

// List 3 is the only one of code ABCD with usable levels. List 1 stands before it and list 4 after
// it, so sharing cannot depend on document order. List 4 has no style link, which shows that the
// code alone is enough, and its single level 9 is out of range, so it counts as having none.
TEST(NumberingLists, AListWithoutLevelsTakesThoseOfItsTemplate) {
  NumberingPart part;
  const std::string tmpl = "<w:tmpl w:val=\"0000ABCD\"/>";
  ASSERT_EQ(part.Parse(Abstract(1, tmpl + "<w:numStyleLink w:val=\"Bullets\"/>") +
                       Abstract(2, "<w:tmpl w:val=\"00000001\"/>" + Lvl("0", Text("%1"))) +
                       Abstract(3, tmpl + "<w:styleLink w:val=\"Bullets\"/>" + Lvl("0", Text("%1.")) +
                                       Lvl("1", Text("%1.%2."))) +
                       Abstract(4, tmpl + Lvl("9", Text("%1"))) + Abstract(5, "<w:tmpl w:val=\"FF\"/>")),
            0u);
  const auto& lists = part.imp.abstractNums;
  ASSERT_EQ(lists.size(), 5u);
  for (u32 i : {0u, 3u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(part.Narrow(lists[i].levels[1].text), "%1.%2.");
    EXPECT_FALSE(lists[i].levels[1].flags & lf::kUndefined);
    EXPECT_EQ(lists[i].flags & (af::kShowsHigher | af::kFinished | af::kOwnLevels), af::kShowsHigher | af::kFinished)
        << "the template's flags, no levels of its own";
  }
  EXPECT_TRUE(lists[4].levels[0].flags & lf::kUndefined) << "nothing shares its template: it stays as it is";
  // The exact value also shows that no kShowsHigher was taken over from another list.
  EXPECT_EQ(lists[4].flags, af::kFinished);
}

// The prefix of level 1 is the text between %1 and %2, unless the upper level already writes it
// after its own number. With "%1." above, the dot in "%1.%2" belongs to the upper number and no
// prefix remains. With "%1)" above, the '-' in "%1-%2" differs from ')' and is kept.
TEST(NumberingLists, APrefixBetweenTwoLevelsNumbers) {
  struct Case {
    const char* name;
    std::string upper, lower;
    char prefixChar;
    std::string prefixText;
  };
  const Case cases[] = {
      {"what the upper level writes after its number is no prefix", "%1.", "%1.%2", 0, ""},
      {"the separator between the numbers", "%1)", "%1-%2", '-', ""},
      {"several characters", "%1", "%1 - %2", ' ', " - "},
      {"placeholders are no prefix", "(%1)", "%1/%2", '/', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NumberingPart part;
    ASSERT_EQ(part.Parse(Abstract(0, Lvl("0", Text(c.upper)) + Lvl("1", Text(c.lower)))), 0u);
    const AbstractNum& a = part.imp.abstractNums[0];
    EXPECT_TRUE(a.flags & af::kShowsHigher);
    EXPECT_EQ(a.levels[1].prefixChar, static_cast<char16_t>(c.prefixChar));
    EXPECT_EQ(part.Text(a.levels[1].prefixText), c.prefixText);
  }
}

// The lists sort to ids 0 and 5, at indexes 0 and 1. Id 1 must not be taken for index 1, and id 5
// must be found although it lies past the last index. An instance whose list does not exist is
// still kept, with a null abstractNum, so code using instances has to check for that.
TEST(NumberingLists, InstancesFindTheirListsOnlyInside) {
  NumberingPart part;
  ASSERT_EQ(part.Parse(Abstract(5, Lvl("0", Text("%1"))) + Abstract(0, Lvl("0", Text("%1"))) +
                       "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
                       "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"5\"/></w:num>"
                       "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"-1\"/></w:num>"
                       "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"2147483647\"/></w:num>"
                       "<w:num w:numId=\"5\"/>"),
            0u);
  const auto& n = part.imp.numInstances;
  ASSERT_EQ(n.size(), 5u);
  EXPECT_EQ(n[0].abstractNum, nullptr) << "index 1 holds id 5";
  EXPECT_EQ(n[1].abstractNum, &part.imp.abstractNums[1]);
  EXPECT_EQ(n[2].abstractNum, nullptr);
  EXPECT_EQ(n[3].abstractNum, nullptr);
  EXPECT_EQ(n[4].abstractNum, &part.imp.abstractNums[0]) << "abstractNumId 0 when not given";
  EXPECT_EQ(part.imp.FindNumInstance(0xFFFFFFFF), nullptr);
  EXPECT_EQ(part.imp.FindNumInstance(6), nullptr);
  // The argument is a numId and not an index: 3 finds the instance at index 2.
  EXPECT_EQ(part.imp.FindNumInstance(3), &n[2]);
}

// Besides comparing both declarations, this covers an override that brings a whole level. Its
// "%1." is stored with the instance, and the list's own level keeps its '(' prefix.
TEST(NumberingLists, AStrictPartReadsAlike) {
  const std::string children = Abstract(0, "<w:tmpl w:val=\"0A\"/>" + Lvl("0", Text("(%1)") + "<w:numFmt w:val=\"upperRoman\"/>")) +
                               "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">" +
                               Lvl("0", Text("%1.")) + "</w:lvlOverride></w:num>";
  NumberingPart transitional, strict;
  ASSERT_EQ(transitional.Parse(children), 0u);
  ASSERT_EQ(strict.Parse(children, true), 0u);
  for (NumberingPart* p : {&transitional, &strict}) {
    ASSERT_EQ(p->imp.abstractNums.size(), 1u);
    const NumLevel& v = p->imp.abstractNums[0].levels[0];
    EXPECT_EQ(v.format, qo::kFormatUpperRoman);
    EXPECT_EQ(v.prefixChar, u'(');
    EXPECT_EQ(p->imp.abstractNums[0].templateCode, 0xAu);
    ASSERT_EQ(p->imp.numInstances.size(), 1u);
    ASSERT_EQ(p->imp.numInstances[0].overrideLevels.size(), 1u);
    // Counts from 1: the value 1 refers to overrideLevels[0].
    EXPECT_EQ(p->imp.numInstances[0].overrides[0].levelIndex, 1u);
    EXPECT_EQ(p->imp.numInstances[0].overrideLevels[0].suffixChar, u'.');
    EXPECT_TRUE(p->imp.numInstances[0].overrideLevels[0].flags & lf::kOverride);
  }
}

}  // namespace
}  // namespace zvtest
