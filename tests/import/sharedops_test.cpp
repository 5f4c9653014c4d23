// Table widths, cell margins, border-set merging, theme colour rows and the paragraph
// part of a host style record.
#include <gtest/gtest.h>

#include <string>

#include "import/propertylists.h"
#include "tests/import/propertyfragment.h"

namespace zvtest {
namespace {

using qo::TableWidth;

// Percent widths count in fiftieths of a percent, so 5000 is the whole reference: 2500 of 9000
// gives 9000 * 2500 / 5000 = 4500, and 1 of 2500 gives 0.5, which rounds to 1. A dxa value passes
// through as a signed number, while auto and nil give 0 whatever value they hold.
TEST(TableWidths, ToTwips) {
  struct Case {
    const char* name;
    TableWidth width;
    int32_t reference;
    int32_t twips;
  };
  const Case cases[] = {
      {"pct 2500 of 9000", {qo::kWidthPct, 2500}, 9000, 4500},
      {"pct without a reference", {qo::kWidthPct, 2500}, 0, 0},
      {"pct rounds half away from zero", {qo::kWidthPct, 1}, 2500, 1},
      {"dxa is its value", {qo::kWidthDxa, 1440}, 0, 1440},
      {"dxa keeps a negative value", {qo::kWidthDxa, static_cast<u32>(-100)}, 9000, -100},
      {"auto", {qo::kWidthAuto, 1440}, 9000, 0},
      {"nil", {qo::kWidthNil, 1440}, 9000, 0},
      {"value 0", {qo::kWidthPct, 0}, 9000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(qo::WidthToTwips(c.width, c.reference), c.twips) << c.name;
}

// A missing type means dxa. A value in a unit that does not suit the type keeps the type and gives
// 0, and 12.5% is 12500 thousandths / 20 = 625 fiftieths. The two attributes may come in either
// order.
TEST(TableWidths, ReadFromElement) {
  struct Case {
    const char* attributes;
    TableWidth width;
  };
  const Case cases[] = {
      {R"(w:type="pct" w:w="2500")", {qo::kWidthPct, 2500}},
      {R"(w:type="pct" w:w="50%")", {qo::kWidthPct, 2500}},  // thousandths of a percent to fiftieths
      {R"(w:w="12.5%" w:type="pct")", {qo::kWidthPct, 625}},
      {R"(w:type="pct" w:w="1in")", {qo::kWidthPct, 0}},
      {R"(w:type="dxa" w:w="1440")", {qo::kWidthDxa, 1440}},
      {R"(w:type="dxa" w:w="1in")", {qo::kWidthDxa, 1440}},
      {R"(w:type="dxa" w:w="50%")", {qo::kWidthDxa, 0}},
      {R"(w:w="720")", {qo::kWidthDxa, 720}},
      {R"(w:type="auto" w:w="720")", {qo::kWidthAuto, 0}},
      {R"(w:type="nil")", {qo::kWidthNil, 0}},
      {R"(w:type="Pct" w:w="2500")", {qo::kWidthDxa, 0}},  // an unknown word resets the pair
  };
  for (bool strict : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.attributes) + (strict ? " (Strict)" : ""));
      PropertyFragment f;
      // The starting pair equals none of the expected ones, so a reader that left the field alone
      // would fail in each case, the nil one included.
      f.imp.fragmentWidth = {qo::kWidthNil, 77};
      ASSERT_EQ(f.Parse(std::string("<w:tblW ") + c.attributes + "/>", strict), 0u);
      EXPECT_EQ(f.imp.fragmentWidth, c.width);
    }
  }
}

TEST(CellMargins, Sides) {
  struct Case {
    const char* name;
    bool strict;
    const char* children;
    qo::CellMargins margins;
  };
  // The fields run left, top, right, bottom. Four different values show both a side written to the
  // wrong slot and a side that should have kept its old margin.
  const qo::CellMargins start{1, 2, 3, 4};
  const Case cases[] = {
      {"Transitional left and right", false,
       R"(<w:left w:w="108" w:type="dxa"/><w:right w:w="109" w:type="dxa"/>)", {108, 2, 109, 4}},
      {"Strict left and right are ignored", true,
       R"(<w:left w:w="108" w:type="dxa"/><w:right w:w="109" w:type="dxa"/>)", start},
      {"start and end in Strict", true, R"(<w:start w:w="50" w:type="dxa"/><w:end w:w="60" w:type="dxa"/>)",
       {50, 2, 60, 4}},
      {"start and end in Transitional", false, R"(<w:start w:w="50"/><w:end w:w="0.5in" w:type="dxa"/>)",
       {50, 2, 720, 4}},
      {"top and bottom", false, R"(<w:top w:w="10" w:type="dxa"/><w:bottom w:w="20" w:type="dxa"/>)",
       {1, 10, 3, 20}},
      {"a pct or nil side gives 0", true, R"(<w:top w:w="10" w:type="pct"/><w:bottom w:type="nil"/>)",
       {1, 0, 3, 0}},
      {"other children are skipped", false, R"(<w:insideH w:w="10" w:type="dxa"/><w:tab w:w="5"/>)", start},
  };
  for (const Case& c : cases) {
    // Table-wide and single-cell margins go through the same reader into the same field, so each
    // case must hold for both elements.
    for (const char* element : {"w:tblCellMar", "w:tcMar"}) {
      SCOPED_TRACE(std::string(c.name) + " in " + element);
      PropertyFragment f;
      f.imp.cellMargins = start;
      ASSERT_EQ(f.Parse(std::string("<") + element + ">" + c.children + "</" + element + ">", c.strict), 0u);
      EXPECT_EQ(f.imp.cellMargins, c.margins);
    }
  }
}

TEST(BorderSets, MergeTakesOnlyGivenBorders) {
  qo::BorderSet to;
  qo::InitBorderSet(to, qo::BorderStyleRow(u"single"));
  // Each slot gets its own size, so a merge that mixed up the slots would show.
  for (u32 i = 0; i < qo::kBorderSides; ++i) to[i].size = i + 1;
  qo::BorderSet from;
  qo::InitBorderSet(from, qo::kBorderNotGiven);
  from[qo::kBorderBottom].style = qo::BorderStyleRow(u"double");
  from[qo::kBorderBottom].size = 40;
  from[qo::kBorderTop].size = 99;  // not given: its other fields do not matter
  const qo::BorderSet before = to;
  qo::MergeBorderSet(to, from);
  for (u32 i = 0; i < qo::kBorderSides; ++i) {
    if (i == qo::kBorderBottom) {
      EXPECT_EQ(to[i], from[i]);
    } else {
      EXPECT_EQ(to[i], before[i]) << "slot " << i;
    }
  }
}

// Names match whole and by case: "Accent2", "accent" and the empty name all fall to row 14, the
// row "none" has. Row 14 is not the end of the table, since "text2" is row 16.
TEST(ThemeColors, Index) {
  struct Case {
    std::u16string name;
    u32 row;
  };
  const Case cases[] = {{u"accent2", 1}, {u"Accent2", 14}, {u"text2", 16}, {u"none", 14}, {u"", 14}, {u"accent", 14}};
  for (const Case& c : cases) EXPECT_EQ(qo::ThemeColorIndex(c.name), c.row) << std::string(c.name.begin(), c.name.end());
}

TEST(StyleRecords, ParagraphPart) {
  qo::ParagraphFormatRecord format;
  for (size_t i = 0; i < format.bytes.size(); ++i) format.bytes[i] = static_cast<u8>(i * 7 + 3);
  for (size_t k = 0; k < qo::para_format_record::kTabCount; ++k) {
    // Two leaders share one byte in the style record, so each must fit in four bits; the fill
    // pattern above would not.
    format.bytes[qo::para_format_record::kTabs + 4 * k] = static_cast<u8>(k % 6);  // leader codes 0-5
  }
  qo::StyleRecordHead record;
  // A filler value in every byte lets the last loop find writes outside the paragraph's ranges.
  record.bytes.fill(0xEE);
  qo::CopyParaFormatToStyleRecord(record, format);
  const u8* r = record.data();
  const u8* p = format.data();
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(r[150 + i], p[i]) << "attribute byte " << i;
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(r[212 + i], p[20 + i]) << "extension byte " << i;
  // A stop takes four bytes in the source (leader, kind, 16-bit position) but three in the record,
  // where the leader is stored apart. Fourteen stops fill bytes 170 to 211, right up to the
  // extension bytes at 212.
  for (size_t k = 0; k < 14; ++k) {
    const u8* stop = p + 52 + 4 * k;
    EXPECT_EQ(r[170 + 3 * k], stop[1]) << "kind of stop " << k;
    EXPECT_EQ(qo::LoadU16(r + 171 + 3 * k), qo::LoadU16(stop + 2)) << "position of stop " << k;
    // Even stops use the low half of the byte and odd stops the high half: stop 5 is the high half
    // of byte 263.
    const u8 packed = r[261 + k / 2];
    EXPECT_EQ(k % 2 == 0 ? packed & 0x0F : packed >> 4, stop[0]) << "leader of stop " << k;
  }
  EXPECT_EQ(r[260], p[108]);
  for (size_t i = 0; i < record.bytes.size(); ++i) {
    // The paragraph owns bytes 150 to 243 and 260 to 267; the sixteen bytes between them must
    // survive the copy.
    const bool written = (i >= 150 && i < 244) || (i >= 260 && i < 268);
    if (!written) {
      EXPECT_EQ(r[i], 0xEE) << "byte " << i << " is not the paragraph's";
    }
  }
}

}  // namespace
}  // namespace zvtest
