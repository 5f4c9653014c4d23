// Border and shading elements into their records, their token groups, and the one host
// colour of a shading.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/vocabulary/shadingpatterns.h"
#include "import/propertylists.h"
#include "tests/import/propertyfragment.h"

namespace zvtest {
namespace {

using qo::BorderSpec;
using qo::ShadingSpec;

// No colour written in the cases below equals this value, so getting it back shows that the
// default was handed through and not computed.
constexpr u32 kNoFill = 0x50000000;  // the default a caller passes: no background

// Builds the id under which a token list names an attribute: the namespace joined with the
// attribute's table row. The same name in the Strict namespace gives a different id, and the token
// readers have to accept both.
u32 WordAttr(std::u16string_view name, bool strict = false) {
  return qo::MakeElementId(strict ? qo::kNsStrictW : qo::kNsW, qo::FindAttributeRow(name));
}

TEST(Borders, ElementAttributes) {
  // The expected record lists style, size, space, flags, colour, theme colour, shade and tint.
  // What an untouched field holds recurs through the table: style 109, colour 0xFF000000, theme
  // colour 14, and 0xFFFFFFFF for shade and tint.
  struct Case {
    const char* name;
    const char* attributes;
    BorderSpec expected;
  };
  const u32 single = qo::BorderStyleRow(u"single");
  // Size is stored as written, but space is multiplied by 20, so 4 becomes 80. For 300000000 the
  // product is 6000000000, more than 32 bits hold, so it stops at 0x7FFFFFFF. Colours swap their
  // outer bytes: "FF8000" becomes 0x0080FF. Shadow is flag 1 and frame is flag 2, so both together
  // give 3. A value that cannot be read, such as the tint "x9", leaves its own field at the
  // default and does not disturb its neighbours.
  const Case cases[] = {
      {"unknown style word", R"(w:val="bogus" w:sz="4")", {109, 4, 0, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"size and space in points", R"(w:val="single" w:sz="12" w:space="4")",
       {single, 12, 80, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"colour as 0x00BBGGRR", R"(w:val="double" w:color="FF8000")",
       {61, 0, 0, 0, 0x0080FF, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"auto colour is unset", R"(w:color="auto")", {109, 0, 0, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"bad colour keeps the default", R"(w:color="12345G")", {109, 0, 0, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"theme colour, shade and tint", R"(w:themeColor="accent2" w:themeShade="BF" w:themeTint="x9")",
       {109, 0, 0, 0, 0xFF000000, 1, 0xBF, 0xFFFFFFFF}},
      {"theme colour names are case-sensitive", R"(w:themeColor="Accent2")",
       {109, 0, 0, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"shadow and frame", R"(w:shadow="1" w:frame="true")", {109, 0, 0, 3, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"shadow off", R"(w:shadow="false" w:frame="0")", {109, 0, 0, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"negative size and space count as 0", R"(w:sz="-8" w:space="-3")",
       {109, 0, 0, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"a huge space does not wrap", R"(w:space="300000000")",
       {109, 0, 0x7FFFFFFF, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"another namespace is ignored", R"(x:val="single" x:sz="9" xmlns:x="urn:other")",
       {109, 0, 0, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
  };
  // Each case runs under both namespaces, since documents of either kind must leave the same
  // record.
  for (bool strict : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (strict ? " (Strict)" : ""));
      PropertyFragment f;
      ASSERT_EQ(f.Parse(std::string("<w:pBdr><w:top ") + c.attributes + "/></w:pBdr>", strict), 0u);
      EXPECT_EQ(f.imp.workingBorders[qo::kBorderTop], c.expected);
    }
  }
}

// Several element names share one slot: start and left, end and right, insideH and between,
// insideV and bar. The diagonal tl2br has no slot here, and its "triple" must not land in another
// one, which the checks of the six slots would show.
TEST(Borders, ChildrenFillTheirSlots) {
  PropertyFragment f;
  ASSERT_EQ(f.Parse(R"(<w:pBdr><w:start w:val="single"/><w:end w:val="double"/><w:insideH w:val="thick"/>)"
                    R"(<w:insideV w:val="dotted"/><w:tl2br w:val="triple"/></w:pBdr>)",
                    false),
            0u);
  const qo::BorderSet& set = f.imp.workingBorders;
  // A slot whose element is absent reads kBorderNotGiven; top and bottom have no element in this
  // fragment.
  EXPECT_EQ(set[qo::kBorderTop].style, qo::kBorderNotGiven);
  EXPECT_EQ(set[qo::kBorderBottom].style, qo::kBorderNotGiven);
  EXPECT_EQ(set[qo::kBorderLeft].style, qo::BorderStyleRow(u"single"));
  EXPECT_EQ(set[qo::kBorderRight].style, qo::BorderStyleRow(u"double"));
  EXPECT_EQ(set[qo::kBorderBetween].style, qo::BorderStyleRow(u"thick"));
  EXPECT_EQ(set[qo::kBorderBar].style, qo::BorderStyleRow(u"dotted"));

  // A second object is used so that no slot filled by the first parse can pass for a result of
  // this one. It also covers the other spellings, under a cell's border element and in the Strict
  // namespace.
  PropertyFragment g;
  ASSERT_EQ(g.Parse(R"(<w:tcBorders><w:left w:val="single"/><w:right w:val="double"/><w:between w:val="thick"/>)"
                    R"(<w:bar w:val="wave"/><w:bottom w:val="triple"/></w:tcBorders>)",
                    true),
            0u);
  EXPECT_EQ(g.imp.workingBorders[qo::kBorderLeft].style, qo::BorderStyleRow(u"single"));
  EXPECT_EQ(g.imp.workingBorders[qo::kBorderRight].style, qo::BorderStyleRow(u"double"));
  EXPECT_EQ(g.imp.workingBorders[qo::kBorderBetween].style, qo::BorderStyleRow(u"thick"));
  EXPECT_EQ(g.imp.workingBorders[qo::kBorderBar].style, qo::BorderStyleRow(u"wave"));
  EXPECT_EQ(g.imp.workingBorders[qo::kBorderBottom].style, qo::BorderStyleRow(u"triple"));
  EXPECT_EQ(g.imp.workingBorders[qo::kBorderTop].style, qo::kBorderNotGiven);
}

// A w:shd read from the element and resolved with the default 0x50000000.
TEST(Shading, ElementToHostColour) {
  struct Case {
    const char* name;
    const char* attributes;
    u32 pattern;
    u32 colour;  // 0xFFFFFFFF: the system window-text colour
  };
  // This stands for a colour the table cannot name in advance. The loop swaps it for the import
  // object's own window-text colour before comparing.
  const u32 kWindowText = 0xFFFFFFFF;
  // A percent pattern mixes colour and fill byte by byte in thousandths and drops the fraction.
  // pct25 of black on white leaves 255 * 750 / 1000 = 191, or 0xBF. pct12 weighs 125: 255 * 875 /
  // 1000 = 223, or 0xDF, where a weight of 120 would give 0xE0. Stripes are not mixed and give
  // their fill. A missing val reads as row 5, nil, and still gives the fill, while an unknown word
  // gives the default even with a fill present.
  const Case cases[] = {
      {"pct25 black on white", R"(w:val="pct25" w:color="000000" w:fill="FFFFFF")", 10, 0xBFBFBF},
      {"pct25 black without fill mixes into white", R"(w:val="pct25" w:color="000000")", 10, 0xBFBFBF},
      {"pct12 weighs 125, not 120", R"(w:val="pct12" w:color="000000" w:fill="FFFFFF")", 7, 0xDFDFDF},
      {"pct87 weighs 875", R"(w:val="pct87" w:color="000000" w:fill="FFFFFF")", 26, 0x1F1F1F},
      {"pct50 mixes each byte", R"(w:val="pct50" w:color="FF0000" w:fill="0000FF")", 17, 0x7F007F},
      {"clear with auto fill gives the default", R"(w:val="clear" w:color="auto" w:fill="auto")", 0, kNoFill},
      {"clear gives the fill", R"(w:val="clear" w:fill="00FF00")", 0, 0x00FF00},
      {"no val is nil: the fill", R"(w:fill="123456")", 5, 0x563412},
      {"solid with nothing is the window-text colour", R"(w:val="solid")", 30, kWindowText},
      {"solid gives the colour", R"(w:val="solid" w:color="123456" w:fill="FFFFFF")", 30, 0x563412},
      {"a stripe gives the fill", R"(w:val="horzStripe" w:color="000000" w:fill="112233")", 4, 0x332211},
      {"a stripe without fill gives the default", R"(w:val="diagCross" w:color="000000")", 1, kNoFill},
      {"unknown word gives the default", R"(w:val="pct13" w:fill="FFFFFF")", 0xFFFFFFFF, kNoFill},
      {"an unresolved theme fill keeps the fill", R"(w:val="clear" w:themeFill="accent1" w:fill="FF0000")", 0,
       0x0000FF},
  };
  for (bool strict : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (strict ? " (Strict)" : ""));
      PropertyFragment f;
      ASSERT_EQ(f.Parse(std::string("<w:shd ") + c.attributes + "/>", strict), 0u);
      EXPECT_EQ(f.imp.fragmentShading.pattern, c.pattern);
      const u32 want = c.colour == kWindowText ? f.imp.windowTextColour : c.colour;
      // The default is passed in by the caller and not stored in the record, so one shading can
      // resolve differently for callers with different backgrounds.
      EXPECT_EQ(f.imp.ResolveShadingColor(f.imp.fragmentShading, kNoFill), want);
    }
  }
}

TEST(Shading, ThemeFieldsRead) {
  // Valid and invalid theme attributes are mixed in one element: the tint "zz" is not hexadecimal
  // and stays unset, and the unknown themeFillX changes nothing. Neither color nor fill is given,
  // so both keep 0xFF000000 beside the theme values.
  PropertyFragment f;
  ASSERT_EQ(f.Parse(R"(<w:shd w:themeColor="text2" w:themeShade="80" w:themeTint="zz" w:themeFill="dark1")"
                    R"( w:themeFillShade="0A" w:themeFillTint="C0" w:themeFillX="1"/>)",
                    false),
            0u);
  const ShadingSpec& s = f.imp.fragmentShading;
  EXPECT_EQ(s.themeColor, 16u);
  EXPECT_EQ(s.themeShade, 0x80u);
  EXPECT_EQ(s.themeTint, 0xFFFFFFFFu);
  EXPECT_EQ(s.themeFill, 8u);
  EXPECT_EQ(s.themeFillShade, 0x0Au);
  EXPECT_EQ(s.themeFillTint, 0xC0u);
  EXPECT_EQ(s.colour, 0xFF000000u);
  EXPECT_EQ(s.fill, 0xFF000000u);
}

// A group is a run of attribute id and value pairs. It ends at kTokenEnd or where the tokens run
// out between two pairs; both count as success. The reader moves the cursor past what it used, so
// the caller can go on from there.
TEST(BorderTokens, Groups) {
  struct Case {
    const char* name;
    std::vector<u32> tokens;
    bool result;
    size_t consumed;
    BorderSpec expected;
  };
  // The colour id is the Strict one while its companions are not, so one group below mixes both
  // namespaces.
  const u32 val = WordAttr(u"val"), sz = WordAttr(u"sz"), space = WordAttr(u"space");
  const u32 theme = WordAttr(u"themeColor"), shadow = WordAttr(u"shadow"), frame = WordAttr(u"frame");
  const u32 colour = WordAttr(u"color", true);
  // The attribute name is a known one, val, but its namespace is not one the border reader takes.
  // The id alone must make it stop.
  const u32 foreign = qo::MakeElementId(qo::kNsW14, qo::FindAttributeRow(u"val"));
  const BorderSpec none{};
  // The value ranges end just below the refused numbers: style 198 is kept and 199 becomes 109,
  // theme colour 17 becomes 14. Three pairs and the end mark make 7 tokens, and the 77 behind them
  // stays unread. On failure the cursor rests on the id that could not be used, and fields read
  // before it keep their values: the foreign id leaves the cursor at 2 with style 61 already set.
  const Case cases[] = {
      {"style 199 gives 109", {val, 199, qo::kTokenEnd}, true, 3, none},
      {"style 198 stays", {val, 198, qo::kTokenEnd}, true, 3, {198, 0, 0, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"size, space in points, Strict colour", {sz, 12, space, 4, colour, 0x123456, qo::kTokenEnd, 77}, true, 7,
       {109, 12, 80, 0, 0x123456, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"theme colour 17 gives none", {theme, 17}, true, 2, none},
      {"flags from non-zero values", {shadow, 2, frame, 0}, true, 4, {109, 0, 0, 1, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"a foreign attribute id ends the group false", {val, 61, foreign, 1, qo::kTokenEnd}, false, 2,
       {61, 0, 0, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"an id without its value", {sz, 4, val}, false, 2, {109, 4, 0, 0, 0xFF000000, 14, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"empty group", {qo::kTokenEnd}, true, 1, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BorderSpec b;
    // The record starts out dirty so that the comparison proves the reader resets it first. Even
    // the empty group must bring size back to 0.
    b.size = 99;
    const u32* cursor = c.tokens.data();
    EXPECT_EQ(qo::ReadBorderTokens(b, cursor, c.tokens.data() + c.tokens.size()), c.result);
    EXPECT_EQ(static_cast<size_t>(cursor - c.tokens.data()), c.consumed);
    EXPECT_EQ(b, c.expected);
  }
}

TEST(ShadingTokens, Groups) {
  // Again the namespaces differ within one group: val is Strict and fill is not. The border
  // attribute sz is there to be refused, since belonging to the Word namespace is not enough for
  // this reader.
  const u32 val = WordAttr(u"val", true), fill = WordAttr(u"fill"), themeFill = WordAttr(u"themeFill");
  const u32 tint = WordAttr(u"themeFillTint"), sz = WordAttr(u"sz");
  struct Case {
    const char* name;
    std::vector<u32> tokens;
    bool result;
    u32 pattern, fill, themeFill, themeFillTint;
  };
  // Pattern 37 is the last table row, so 38 becomes 0xFFFFFFFF, the unknown pattern, and not a
  // default row. Groups without a val end with pattern 5, the same as an element without one.
  // Theme fill 20 falls back to 14, and the refused sz leaves the theme fill 3 read before it in
  // place.
  const Case cases[] = {
      {"pattern 38 is unknown", {val, 38, qo::kTokenEnd}, true, 0xFFFFFFFF, 0xFF000000, 14, 0xFFFFFFFF},
      {"pattern 37 stays", {val, 37, fill, 0xFF, tint, 0x40}, true, 37, 0xFF, 14, 0x40},
      {"theme fill 20 gives none", {themeFill, 20, qo::kTokenEnd}, true, 5, 0xFF000000, 14, 0xFFFFFFFF},
      {"a border attribute ends the group false", {themeFill, 3, sz, 4}, false, 5, 0xFF000000, 3, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShadingSpec s;
    // Row 30 is a valid pattern other than the default, so finding 5 afterwards shows that the
    // reader cleared the old value.
    s.pattern = 30;
    const u32* cursor = c.tokens.data();
    EXPECT_EQ(qo::ReadShadingTokens(s, cursor, c.tokens.data() + c.tokens.size()), c.result);
    EXPECT_EQ(s.pattern, c.pattern);
    EXPECT_EQ(s.fill, c.fill);
    EXPECT_EQ(s.themeFill, c.themeFill);
    EXPECT_EQ(s.themeFillTint, c.themeFillTint);
  }
}

// Parses the fragment and hands over the tokens collected from it. The check is an EXPECT because
// an ASSERT may not be used in a function that returns a value; after a failed parse the caller
// still gets a list.
qo::TokenList StyleTokens(const std::string& xml, bool strict) {
  PropertyFragment f;
  EXPECT_EQ(f.Parse(xml, strict), 0u);
  return f.imp.TakePropertyTokens();
}

// Lays nine fields out in a fixed order, so that one comparison covers them and a failure prints
// the values of both sides.
std::array<u32, 9> Fields(const ShadingSpec& s) {
  return {s.pattern, s.colour, s.themeColor, s.themeShade, s.themeTint, s.fill, s.themeFill, s.themeFillShade,
          s.themeFillTint};
}

// A style's border or shading, collected as tokens and read back, is the record the
// element reader makes from the same attributes.
TEST(BorderAndShadingReaders, StyleListsReadAsTheElement) {
  // The inputs lean towards values where two readers could part ways: unknown words, negative and
  // overflowing numbers, broken colours, wrong case, foreign attributes. The expectation is not
  // written down; the element reader's record is the measure.
  const char* borders[] = {
      R"(w:val="bogus" w:sz="-8" w:space="-3")",
      R"(w:val="thinThickThinSmallGap" w:sz="12" w:space="300000000" w:color="FF8000")",
      R"(w:color="auto" w:themeColor="Accent2" w:themeShade="BF" w:themeTint="x9")",
      R"(w:color="12345G" w:themeColor="text2" w:themeTint="40")",
      R"(w:shadow="1" w:frame="false")",
      R"(w:shadow="off" w:frame="on" w:val="double")",
      R"(x:val="single" x:sz="9" w:sz="x" xmlns:x="urn:other")",
  };
  const char* shadings[] = {
      R"(w:val="pct13" w:fill="FFFFFF" w:color="auto")",
      R"(w:val="thinReverseDiagStripe" w:color="123456" w:fill="12345G")",
      R"(w:themeColor="accent6" w:themeFill="Accent1" w:themeShade="7F" w:themeTint="1")",
      R"(w:themeFillShade="C0" w:themeFillTint="zz" w:val="nil")",
      R"(x:val="solid" x:fill="FF0000" xmlns:x="urn:other")",
      R"(w:sz="4")",
  };
  for (bool strict : {false, true}) {
    for (const char* attributes : borders) {
      SCOPED_TRACE(std::string(attributes) + (strict ? " (Strict)" : ""));
      const std::string top = std::string("<w:top ") + attributes + "/>";
      PropertyFragment element;
      ASSERT_EQ(element.Parse("<w:pBdr>" + top + "</w:pBdr>", strict), 0u);
      // The same element inside w:pPr is collected as tokens instead of going straight into the
      // working borders.
      const qo::TokenList tokens = StyleTokens("<w:pPr><w:pBdr>" + top + "</w:pBdr></w:pPr>", strict);
      // Even a border whose attributes give nothing leaves these four tokens. The check also
      // guards the pointer steps below, which skip two tokens at the front and expect one at the
      // back.
      ASSERT_GE(tokens.size(), 4u);  // pBdr, top, ..., end, end
      const u32* cursor = tokens.data() + 2;
      BorderSpec read;
      EXPECT_TRUE(qo::ReadBorderTokens(read, cursor, tokens.data() + tokens.size()));
      EXPECT_EQ(read, element.imp.workingBorders[qo::kBorderTop]);
      // The reader takes the end mark of w:top and must leave that of w:pBdr, so it stops one
      // token short of the list's end. Taking both would break the walk over the remaining sides.
      EXPECT_EQ(cursor, tokens.data() + tokens.size() - 1);
    }
    for (const char* attributes : shadings) {
      SCOPED_TRACE(std::string(attributes) + (strict ? " (Strict)" : ""));
      const std::string shd = std::string("<w:shd ") + attributes + "/>";
      PropertyFragment element;
      ASSERT_EQ(element.Parse(shd, strict), 0u);
      const qo::TokenList tokens = StyleTokens("<w:pPr>" + shd + "</w:pPr>", strict);
      // If nothing was collected this record stays as constructed, and it must still equal what
      // the element reader made of the same attributes.
      ShadingSpec read;
      if (!tokens.empty()) {  // a w:shd that gives nothing is not collected
        // A shading has no enclosing group like w:pBdr, so one id is skipped here instead of two,
        // and the reader should finish exactly at the end of the list.
        const u32* cursor = tokens.data() + 1;
        EXPECT_TRUE(qo::ReadShadingTokens(read, cursor, tokens.data() + tokens.size()));
        EXPECT_EQ(cursor, tokens.data() + tokens.size());
      }
      EXPECT_EQ(Fields(read), Fields(element.imp.fragmentShading));
    }
  }
}

// Row numbers serve as pattern values in records and tokens, so these anchors guard the numbers
// used in the tests above. The rows seen here follow the spelling of the words: pct5 at 16 comes
// after pct25 at 10. Lookup respects case, hence -1 for "Solid".
TEST(ShadingPatterns, TableRows) {
  EXPECT_EQ(qo::kShadingPatternRows, 38u);
  EXPECT_EQ(qo::ShadingPatternRow(u"pct5"), 16u);
  EXPECT_EQ(qo::ShadingPatternRow(u"vertStripe"), 37u);
  EXPECT_EQ(qo::FindShadingPattern(u"Solid"), -1);
}

}  // namespace
}  // namespace zvtest
