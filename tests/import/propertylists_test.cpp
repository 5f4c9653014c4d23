// Property token lists as the collectors write them from w:pPr, w:rPr, w:tblPr, w:trPr
// and w:tcPr, in both namespaces, written here from names.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "import/propertylists.h"
#include "tests/import/propertyfragment.h"

namespace zvtest {
namespace {

// One expected token: an element id, an attribute id, a value or the end token.
struct Tok {
  char kind;  // 'e' element, 'a' attribute, 'v' value
  // Null for a value; Resolve looks up a name only for the kinds 'e' and 'a'.
  const char16_t* name;
  u32 value;
};
Tok El(const char16_t* name) { return {'e', name, 0}; }
Tok At(const char16_t* name) { return {'a', name, 0}; }
Tok V(u32 value) { return {'v', nullptr, value}; }
// The end token is an ordinary value to Resolve. The same number also appears straight after an
// attribute id, where it stands for an unknown word, so only its position tells whether it closes
// a group.
const Tok kEnd{'v', nullptr, qo::kTokenEnd};

// Only the namespace part of the ids depends on strict, which lets one expected list serve both
// namespaces. Values pass through unchanged.
qo::TokenList Resolve(const std::vector<Tok>& toks, bool strict) {
  const u32 ns = strict ? qo::kNsStrictW : qo::kNsW;
  qo::TokenList out;
  for (const Tok& t : toks) {
    if (t.kind == 'e') {
      const i32 row = qo::FindElementRow(t.name);
      // A function that returns a value can't use ASSERT, so an unknown name is reported here and
      // the list is still finished.
      EXPECT_GE(row, 0);
      out.push_back(qo::MakeElementId(ns, static_cast<u32>(row)));
    } else if (t.kind == 'a') {
      const i32 row = qo::FindAttributeRow(t.name);
      EXPECT_GE(row, 0);
      out.push_back(qo::MakeElementId(ns, static_cast<u32>(row)));
    } else {
      out.push_back(t.value);
    }
  }
  return out;
}

struct Collected {
  qo::TokenList tokens;
  u32 maskA = 0;
  u32 maskB = 0;
};

Collected Collect(const std::string& xml, bool strict, bool styleMasks = true) {
  PropertyFragment f;
  // The flag stands for reading the styles part; without it both masks stay 0, while the tokens
  // are collected all the same.
  if (styleMasks) f.imp.importFlags |= qo::import_flag::kStyleMasks;
  // If the parse didn't clear these leftovers, 1, 2, 3 would stand before the expected tokens and
  // fail the comparison.
  f.imp.propertyTokens = {1, 2, 3};  // a list element starts from an empty stack
  EXPECT_EQ(f.Parse(xml, strict), 0u);
  return {f.imp.TakePropertyTokens(), f.imp.styleMaskA, f.imp.styleMaskB};
}

struct Case {
  const char* name;
  const char* xml;
  std::vector<Tok> tokens;
};

void Check(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    // Each case runs in both namespaces, so its XML may use only names that both accept. Input
    // whose result differs between them, such as w:left in cell margins, needs a test of its own.
    for (bool strict : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (strict ? " (Strict)" : ""));
      EXPECT_EQ(Collect(c.xml, strict).tokens, Resolve(c.tokens, strict));
    }
  }
}

// The rows are looked up by name so that the expected lists don't depend on the order of the
// border table.
const u32 kSingle = qo::BorderStyleRow(u"single");
const u32 kDouble = qo::BorderStyleRow(u"double");

// A simple element gives its id and one value, with no end token. An element with attributes gives
// its id, pairs of attribute and value, and the end token. Tabs and borders nest such groups and
// close the outer one with a second end token. w:numPr adds nothing of its own, so its children
// stand alone.
TEST(PropertyLists, Paragraph) {
  // A hanging indent of -360 is stored as 360, but a start of -200 keeps its sign in the unsigned
  // token. Lengths are in twentieths of a point, so 1in is 1440. Colours have red in the low byte:
  // FFFF00 becomes 0x00FFFF, and auto is 0xFF000000. An unknown word drops a simple element such
  // as w:jc, but within a group it stays as the end-token value, as for lineRule. A shading
  // without a usable attribute is removed together with its id.
  const Case cases[] = {
      {"a negative hanging indent collects its size", R"(<w:pPr><w:ind w:hanging="-360"/></w:pPr>)",
       {El(u"ind"), At(u"hanging"), V(360), kEnd}},
      {"indents in order, unparsable dropped",
       R"(<w:pPr><w:ind w:start="-200" w:firstLine="1in" w:leftChars="x" w:hangingChars="100"/></w:pPr>)",
       {El(u"ind"), At(u"start"), V(static_cast<u32>(-200)), At(u"firstLine"), V(1440), At(u"hangingChars"), V(100),
        kEnd}},
      {"on/off elements, a missing val is on",
       R"(<w:pPr><w:keepNext/><w:widowControl w:val="0"/><w:bidi w:val="true"/></w:pPr>)",
       {El(u"keepNext"), V(1), El(u"widowControl"), V(0), El(u"bidi"), V(1)}},
      {"numPr leaves its children", R"(<w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="3"/></w:numPr></w:pPr>)",
       {El(u"ilvl"), V(1), El(u"numId"), V(3)}},
      {"word values: an unknown word gives nothing",
       R"(<w:pPr><w:jc w:val="end"/><w:jc w:val="bogus"/><w:textAlignment w:val="top"/><w:outlineLvl w:val="x"/><w:outlineLvl w:val="12"/></w:pPr>)",
       {El(u"jc"), V(3), El(u"textAlignment"), V(4), El(u"outlineLvl"), V(12)}},
      {"spacing group",
       R"(<w:pPr><w:spacing w:before="120" w:line="-300" w:lineRule="bogus" w:beforeAutospacing="1"/></w:pPr>)",
       {El(u"spacing"), At(u"before"), V(120), At(u"line"), V(static_cast<u32>(-300)), At(u"lineRule"),
        V(qo::kTokenEnd), At(u"beforeAutospacing"), V(1), kEnd}},
      {"tabs: a group of tab groups",
       R"(<w:pPr><w:tabs><w:tab w:val="left" w:pos="720" w:leader="dot"/><w:tab w:val="clear" w:pos="1440"/></w:tabs></w:pPr>)",
       {El(u"tabs"), El(u"tab"), At(u"val"), V(5), At(u"pos"), V(720), At(u"leader"), V(0), kEnd, El(u"tab"),
        At(u"val"), V(2), At(u"pos"), V(1440), kEnd, kEnd}},
      {"a border group with only the bottom",
       R"(<w:pPr><w:pBdr><w:bottom w:val="single" w:sz="4" w:space="1" w:color="auto"/></w:pBdr></w:pPr>)",
       {El(u"pBdr"), El(u"bottom"), At(u"val"), V(kSingle), At(u"sz"), V(4), At(u"space"), V(1), At(u"color"),
        V(0xFF000000), kEnd, kEnd}},
      {"borders by start, end and insideH",
       R"(<w:pPr><w:pBdr><w:start w:val="single"/><w:end w:val="double" w:shadow="1"/><w:insideH w:val="bogus" w:themeColor="text1"/><w:tl2br w:val="single"/></w:pBdr></w:pPr>)",
       {El(u"pBdr"), El(u"start"), At(u"val"), V(kSingle), kEnd, El(u"end"), At(u"val"), V(kDouble), At(u"shadow"), V(1),
        kEnd, El(u"insideH"), At(u"val"), V(qo::kTokenEnd), At(u"themeColor"), V(15), kEnd, kEnd}},
      {"shading group", R"(<w:pPr><w:shd w:val="clear" w:fill="FFFF00" w:themeFillTint="zz"/></w:pPr>)",
       {El(u"shd"), At(u"val"), V(0), At(u"fill"), V(0x00FFFF), At(u"themeFillTint"), V(0xFFFFFFFF), kEnd}},
      {"an empty shading leaves nothing", R"(<w:pPr><w:shd/><w:shd w:color="bogus"/></w:pPr>)", {}},
      {"style, frame, mark and section give nothing",
       R"(<w:pPr><w:pStyle w:val="x"/><w:framePr w:w="5"/><w:rPr><w:b/></w:rPr><w:pPrChange/></w:pPr>)", {}},
      {"cnfStyle as binary digits or attributes", R"(<w:pPr><w:cnfStyle w:firstRow="1" w:lastRowFirstColumn="on"/></w:pPr>)",
       {El(u"cnfStyle"), V(0x801)}},
  };
  Check(cases, std::size(cases));
}

TEST(PropertyLists, Run) {
  // Out-of-range numbers are limited, not dropped: spacing 40000 becomes 31680 and a width of 900
  // becomes 600. Font sizes count half-points, so 12pt is 24, and a size of 0 collects nothing. A
  // missing val has a default for some elements, such as 100 for w:w, but w:vertAlign then gives
  // no token. A language may be a hexadecimal id, so "0409" is 0x0409, and an unknown one becomes
  // 1024.
  const Case cases[] = {
      {"size 0 collects nothing", R"(<w:rPr><w:sz w:val="0"/><w:szCs w:val="x"/></w:rPr>)", {}},
      {"sizes in half-points", R"(<w:rPr><w:sz w:val="24"/><w:szCs w:val="12pt"/></w:rPr>)",
       {El(u"sz"), V(24), El(u"szCs"), V(24)}},
      {"an empty shading leaves no token", R"(<w:rPr><w:shd/></w:rPr>)", {}},
      {"on/off", R"(<w:rPr><w:b/><w:i w:val="0"/><w:vanish w:val="off"/></w:rPr>)",
       {El(u"b"), V(1), El(u"i"), V(0), El(u"vanish"), V(0)}},
      {"defaults of a missing val", R"(<w:rPr><w:position/><w:spacing/><w:w/><w:highlight/><w:vertAlign/></w:rPr>)",
       {El(u"position"), V(0), El(u"spacing"), V(0), El(u"w"), V(100), El(u"highlight"), V(0xFF000000)}},
      {"values", R"(<w:rPr><w:spacing w:val="40000"/><w:position w:val="-6"/><w:w w:val="900"/><w:highlight w:val="yellow"/><w:vertAlign w:val="superscript"/></w:rPr>)",
       {El(u"spacing"), V(31680), El(u"position"), V(static_cast<u32>(-6)), El(u"w"), V(600), El(u"highlight"),
        V(0x00FFFF), El(u"vertAlign"), V(2)}},
      {"unparsable values give nothing", R"(<w:rPr><w:spacing w:val="x"/><w:position w:val="1.5"/></w:rPr>)", {}},
      {"colour group", R"(<w:rPr><w:color w:val="FF0000" w:themeColor="accent1" w:themeShade="BF"/></w:rPr>)",
       {El(u"color"), At(u"val"), V(0x0000FF), At(u"themeColor"), V(0), At(u"themeShade"), V(0xBF), kEnd}},
      {"underline group keeps an unknown word", R"(<w:rPr><w:u w:val="xyz"/></w:rPr>)",
       {El(u"u"), At(u"val"), V(qo::kTokenEnd), kEnd}},
      {"theme fonts and hint", R"(<w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:cstheme="majorBidi" w:hint="x" w:eastAsiaTheme="bogus"/></w:rPr>)",
       {El(u"rFonts"), At(u"asciiTheme"), V(7), At(u"cstheme"), V(1), At(u"eastAsiaTheme"), V(qo::kTokenEnd), kEnd}},
      {"language group", R"(<w:rPr><w:lang w:val="0409" w:bidi="x"/></w:rPr>)",
       {El(u"lang"), At(u"val"), V(0x0409), At(u"bidi"), V(1024), kEnd}},
      {"style and others give nothing", R"(<w:rPr><w:rStyle w:val="x"/><w:kern w:val="2"/><w:bdr w:val="single"/></w:rPr>)", {}},
  };
  Check(cases, std::size(cases));
}

TEST(PropertyLists, StyleMasks) {
  struct MaskCase {
    const char* xml;
    u32 maskA, maskB;
  };
  // A property that collects nothing, such as size 0 or a bare w:shd or w:color, sets no bit,
  // while bare w:u and w:lang are in a row that expects bits. The shading row and the highlight
  // row both expect 0x100, so a bit needn't belong to one element alone. Theme fonts set a bit in
  // each mask for asciiTheme with cstheme, and none for hAnsiTheme.
  const MaskCase cases[] = {
      {R"(<w:rPr><w:b/><w:iCs/><w:dstrike/><w:smallCaps/></w:rPr>)", 0x4 | 0x8 | 0x20 | 0x800, 0},
      {R"(<w:rPr><w:bCs/><w:szCs w:val="20"/><w:sz w:val="20"/></w:rPr>)", 0x2, 0x4 | 0x2},
      {R"(<w:rPr><w:sz w:val="0"/><w:shd/><w:color/></w:rPr>)", 0, 0},
      {R"(<w:rPr><w:shd w:fill="FFFFFF"/><w:u/><w:lang/><w:vertAlign w:val="x"/></w:rPr>)", 0x100 | 0x10 | 0x200 | 0x400, 0},
      {R"(<w:rPr><w:highlight w:val="red"/><w:position/><w:spacing/><w:w/><w:color w:val="auto"/></w:rPr>)",
       0x100 | 0x40 | 0x1000 | 0x2000 | 0x80, 0},
      {R"(<w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:cstheme="minorBidi"/></w:rPr>)", 0x1, 0x1},
      {R"(<w:rPr><w:rFonts w:hAnsiTheme="minorHAnsi"/><w:vanish/><w:rtl/></w:rPr>)", 0, 0},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.xml);
    const Collected on = Collect(c.xml, false);
    EXPECT_EQ(on.maskA, c.maskA);
    EXPECT_EQ(on.maskB, c.maskB);
    // This run changes the namespace as well as the flag, so its ids differ from those of the
    // first run.
    const Collected off = Collect(c.xml, true, false);  // outside the styles part
    EXPECT_EQ(off.maskA, 0u);
    EXPECT_EQ(off.maskB, 0u);
    // Only the number of tokens is compared, because the ids carry different namespaces.
    EXPECT_EQ(off.tokens.size(), on.tokens.size());
  }
}

TEST(PropertyLists, Table) {
  // A width group puts w before type whatever the order in the XML. Percentages are stored in
  // fiftieths, so 50% is 2500, the same as the plain number with type pct. A width of 0 leaves
  // only the type. Without a type the width is read as dxa and no type token is written; a
  // percentage is then dropped, which leaves the id and the end token. A row band size of 0 is
  // raised to 1. Unlike in a paragraph, an unknown w:jc is kept here.
  const Case cases[] = {
      {"pct width as a percentage", R"(<w:tblPr><w:tblW w:type="pct" w:w="50%"/></w:tblPr>)",
       {El(u"tblW"), At(u"w"), V(2500), At(u"type"), V(3), kEnd}},
      {"pct width as a number", R"(<w:tblPr><w:tblW w:w="2500" w:type="pct"/></w:tblPr>)",
       {El(u"tblW"), At(u"w"), V(2500), At(u"type"), V(3), kEnd}},
      {"auto width: only the type", R"(<w:tblPr><w:tblW w:type="auto" w:w="0"/></w:tblPr>)",
       {El(u"tblW"), At(u"type"), V(0), kEnd}},
      {"no type is dxa; a percentage is dropped",
       R"(<w:tblPr><w:tblInd w:w="720"/><w:tblW w:w="50%"/><w:tblW w:type="dxa" w:w="0"/></w:tblPr>)",
       {El(u"tblInd"), At(u"w"), V(720), kEnd, El(u"tblW"), kEnd, El(u"tblW"), At(u"type"), V(1), kEnd}},
      {"scalars", R"(<w:tblPr><w:bidiVisual/><w:jc w:val="center"/><w:tblLayout w:type="fixed"/><w:tblStyleRowBandSize w:val="0"/><w:tblStyleColBandSize w:val="2"/></w:tblPr>)",
       {El(u"bidiVisual"), V(1), El(u"jc"), V(1), El(u"tblLayout"), V(1), El(u"tblStyleRowBandSize"), V(1),
        El(u"tblStyleColBandSize"), V(2)}},
      {"an unknown table jc is kept as such", R"(<w:tblPr><w:jc w:val="middle"/></w:tblPr>)",
       {El(u"jc"), V(qo::kTokenEnd)}},
      {"borders, margins and shading",
       R"(<w:tblPr><w:tblBorders><w:insideV w:val="single" w:sz="4"/></w:tblBorders><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:start w:w="108" w:type="dxa"/></w:tblCellMar><w:shd w:val="solid"/></w:tblPr>)",
       {El(u"tblBorders"), El(u"insideV"), At(u"val"), V(kSingle), At(u"sz"), V(4), kEnd, kEnd, El(u"tblCellMar"),
        El(u"top"), At(u"type"), V(1), kEnd, El(u"start"), At(u"w"), V(108), At(u"type"), V(1), kEnd, kEnd, El(u"shd"),
        At(u"val"), V(30), kEnd}},
  };
  Check(cases, std::size(cases));
}

TEST(PropertyLists, RowsAndCells) {
  // An unknown w:jc in a row is dropped, as in a paragraph and unlike in a table. A w:vMerge
  // without a val gives 0, while "restart" on w:hMerge gives 1. The cell margin of 5% becomes 250,
  // by the same fiftieths as the table widths.
  const Case cases[] = {
      {"row", R"(<w:trPr><w:cantSplit/><w:gridBefore w:val="2"/><w:wAfter w:w="300" w:type="dxa"/><w:trHeight w:val="400" w:hRule="exact"/><w:jc w:val="x"/><w:del/></w:trPr>)",
       {El(u"cantSplit"), V(1), El(u"gridBefore"), V(2), El(u"wAfter"), At(u"w"), V(300), At(u"type"), V(1), kEnd,
        El(u"trHeight"), At(u"val"), V(400), At(u"hRule"), V(2), kEnd}},
      {"cell", R"(<w:tcPr><w:tcW w:w="2000" w:type="dxa"/><w:gridSpan w:val="2"/><w:vMerge/><w:hMerge w:val="restart"/><w:vAlign w:val="center"/><w:noWrap/></w:tcPr>)",
       {El(u"tcW"), At(u"w"), V(2000), At(u"type"), V(1), kEnd, El(u"gridSpan"), V(2), El(u"vMerge"), V(0),
        El(u"hMerge"), V(1), El(u"vAlign"), V(2)}},
      {"cell borders and margins",
       R"(<w:tcPr><w:tcBorders><w:top w:val="nil"/></w:tcBorders><w:tcMar><w:bottom w:w="5%" w:type="pct"/></w:tcMar></w:tcPr>)",
       {El(u"tcBorders"), El(u"top"), At(u"val"), V(108), kEnd, kEnd, El(u"tcMar"), El(u"bottom"), At(u"w"), V(250),
        At(u"type"), V(3), kEnd, kEnd}},
  };
  Check(cases, std::size(cases));
}

TEST(PropertyLists, MarginSidesByNamespace) {
  const std::string xml =
      R"(<w:tblPr><w:tblCellMar><w:left w:w="108" w:type="dxa"/><w:right w:w="109" w:type="dxa"/></w:tblCellMar></w:tblPr>)";
  EXPECT_EQ(Collect(xml, false).tokens,
            Resolve({El(u"tblCellMar"), El(u"left"), At(u"w"), V(108), At(u"type"), V(1), kEnd, El(u"right"), At(u"w"),
                     V(109), At(u"type"), V(1), kEnd, kEnd},
                    false));
  // Strict names its sides start and end only.
  EXPECT_EQ(Collect(xml, true).tokens, Resolve({El(u"tblCellMar"), kEnd}, true));
}

TEST(PropertyLists, CnfStyleAndTableLook) {
  struct MaskCase {
    const char* xml;
    bool strict;
    u32 mask;
  };
  // The val of w:cnfStyle is read as a binary number: twelve digits starting with 1 give 0x800,
  // and eleven give 0x400. The val of w:tblLook is hexadecimal and outranks the single attributes,
  // so firstRow="0" doesn't clear 0x20 from 0x04A0. Without a val the attributes are added up:
  // 0x20, 0x100 and 0x400 make 0x520.
  const MaskCase cases[] = {
      {R"(<w:pPr><w:cnfStyle w:val="100000000000"/></w:pPr>)", false, 0x800},
      {R"(<w:pPr><w:cnfStyle w:firstRow="1"/></w:pPr>)", true, 0x800},
      {R"(<w:pPr><w:cnfStyle w:val="10000000000" w:lastRow="1"/></w:pPr>)", false, 0x400},  // 11 digits
      {R"(<w:pPr><w:cnfStyle w:val="100000000000"/></w:pPr>)", true, 0},  // Strict has no w:val
      {R"(<w:tblPr><w:tblLook w:val="04A0" w:firstRow="0"/></w:tblPr>)", false, 0x04A0},
      {R"(<w:tblPr><w:tblLook w:firstRow="1" w:lastColumn="1" w:noVBand="true"/></w:tblPr>)", true, 0x520},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.xml);
    const qo::TokenList tokens = Collect(c.xml, c.strict).tokens;
    // The size must hold before the second token is read. It is 2 even where the mask is 0, so an
    // element without a usable attribute still leaves its id and a zero.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1], c.mask);
  }
}

TEST(WidthTokens, Groups) {
  const u32 type = qo::MakeElementId(qo::kNsW, qo::FindAttributeRow(u"type"));
  // This id is from the Strict namespace while the other two are Transitional; the first case
  // mixes them in one group, so the reader has to accept either.
  const u32 w = qo::MakeElementId(qo::kNsStrictW, qo::FindAttributeRow(u"w"));
  const u32 val = qo::MakeElementId(qo::kNsW, qo::FindAttributeRow(u"val"));
  struct Case {
    const char* name;
    std::vector<u32> tokens;
    bool result;
    qo::TableWidth width;
  };
  // The second list has no end token, so running out of tokens also closes a group with success.
  // Type 4 falls back to 1, which is dxa. On the foreign attribute the result is false, yet the
  // width holds what was read before it: type 0 and no width.
  const Case cases[] = {
      {"pct", {w, 2500, type, 3, qo::kTokenEnd}, true, {3, 2500}},
      {"default type dxa", {w, 720}, true, {1, 720}},
      {"type 4 and above gives dxa", {type, 4, qo::kTokenEnd}, true, {1, 0}},
      {"another attribute ends false", {type, 0, val, 1}, false, {0, 0}},
  };
  for (const Case& c : cases) {
    // The width starts with values that no case expects, so the reader has to reset both fields:
    // in the third case the 9 must become 0 although the group has no w.
    qo::TableWidth width{2, 9};
    const u32* cursor = c.tokens.data();
    EXPECT_EQ(qo::ReadWidthTokens(width, cursor, c.tokens.data() + c.tokens.size()), c.result) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
  }
}

}  // namespace
}  // namespace zvtest
