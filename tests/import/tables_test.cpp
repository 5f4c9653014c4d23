// The table import up to the end of each row: rows and cells begun with their bands and
// conditional parts, and a finished row's cells resolved into cell formats and grid
// columns; then whole tables through ZV_Import, read back from the host document.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "hostdoc/blockreader.h"
#include "hostdoc/hostdoc.h"
#include "import/import.h"
#include "import/tablemodel.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"
#include "tests/import/scriptedfonts.h"
#include "tests/import/tablefixture.h"

namespace zvtest {
namespace {

using qo::CellPlace;
using qo::CellProps;
using qo::TableModel;

// The pushed table with its rows begun and ended as the table walk does.
struct Table : PushedTable {
  using PushedTable::PushedTable;

  // One row: each cell's properties set by `set` after it begins, one character each.
  template <class Set>
  void Row(u32 cells, Set set) {
    // The current text length is where the row starts, so rows made one after another follow on in
    // the story's text. The row is left unresolved here: a test that reads cell formats, grid
    // columns or offsets has to call FinishRow or EndTable afterwards.
    qo::BeginRow(*t, imp.story->TextLength());
    for (u32 i = 0; i < cells; ++i) {
      // BeginCell has to run before `set`, because it prepares the properties that `set` changes,
      // conditional mask included. EndCell has to come after it, so that the changes belong to
      // this cell.
      qo::BeginCell(*t, imp.story->TextLength());
      set(i, t->cellProps);
      // The character goes in between the two TextLength calls, so the cell covers exactly one
      // position and is not empty.
      imp.story->text.push_back(u'x');
      t->EndCell(imp.story->TextLength());
    }
    t->EndRow();
  }
  void Row(u32 cells) {
    Row(cells, [](u32, CellProps&) {});
  }
};

// Size is in eighths of a point, so 8 is one point or 20 twips. The colour is left as BorderSpec
// makes it, which the byte tests below expect to come out as automatic.
qo::BorderSpec Border(u32 size, u32 style = qo::BorderStyleRow(u"single")) {
  qo::BorderSpec b;
  b.style = style;
  b.size = size;
  return b;
}

// ---- the border a side takes

// Every candidate is given, its size naming it: the cell's own 1; the part's outer
// side 20 and inside 30; the row's outer 40 and inside 50; wholeTable's 60 and 70.
struct BorderCase {
  const char* name;
  u32 side;
  // Given to ChooseCellBorder as it stands. The test does not work it out from the table's size,
  // so a case can name a place without building the rows around it.
  CellPlace at;
  u32 part;          // a part row, or kNone
  // False leaves the part in the cell's conditional mask but out of appliedParts, which tells a
  // part that merely covers the cell from one that gives borders.
  bool applied;      // the part set a border
  bool own;          // the cell has its own border of the side
  u32 rowBandCount;  // the row's place in its band (size 2)
  u32 columnBandCount;  // the cell's place in its band (size 2)
  bool row;          // the row has borders
  u32 expected;      // the size of the chosen border, 0 none
};
// Must not be an index that PartRow can find, since the test uses it to skip setting up a part and
// would otherwise index partBorders with it.
constexpr u32 kNone = 99;
// Looks the name up at compile time, so the cases don't depend on the order of the part table. A
// misspelt name gives kNone and sets up no part, so a case that expects 20 or 30 then fails with a
// row or wholeTable size.
constexpr u32 PartRow(std::u16string_view name) {
  for (u32 i = 0; i < qo::kConditionalPartCount; ++i) {
    if (name == qo::ConditionalPartTable[i]) return i;
  }
  return kNone;
}
// The flags are, in order, first cell, last cell, first row and last row. With none set, the cell
// has neighbours on its four sides, so its row borders are the inside ones.
constexpr CellPlace kMiddle{false, false, false, false};
constexpr CellPlace kFirstCell{true, false, false, false};
constexpr CellPlace kLastCell{false, true, false, false};
constexpr CellPlace kFirstRow{false, false, true, false};
constexpr CellPlace kLastRow{false, false, false, true};

// What counts as an outer side depends on the part. A row band is as wide as the row and two rows
// high: its left is outer only in the first cell, its top is outer at count 1 and its bottom at
// count 2. A column band is the same turned round. The first column's left is outer wherever the
// cell stands, while its bottom depends on the last row.
const BorderCase kBorderCases[] = {
    {"the cell's own first", qo::kBorderTop, kFirstRow, PartRow(u"firstRow"), true, true, 1, 1, true, 1},
    {"a part's outer side on the row's edge", qo::kBorderTop, kFirstRow, PartRow(u"firstRow"), true, false, 1, 1, true, 20},
    {"a part that set no border is passed over", qo::kBorderTop, kFirstRow, PartRow(u"firstRow"), false, false, 1, 1, true, 40},
    {"a row band's inside left in a middle cell", qo::kBorderLeft, kMiddle, PartRow(u"band1Horz"), true, false, 1, 1, true, 30},
    {"a row band's outer left in the first cell", qo::kBorderLeft, kFirstCell, PartRow(u"band1Horz"), true, false, 1, 1, true, 20},
    {"a row band's inside top within its band", qo::kBorderTop, kMiddle, PartRow(u"band2Horz"), true, false, 2, 1, true, 30},
    {"a row band's outer top at its band's start", qo::kBorderTop, kMiddle, PartRow(u"band2Horz"), true, false, 1, 1, true, 20},
    {"a row band's inside bottom before its band's end", qo::kBorderBottom, kMiddle, PartRow(u"band1Horz"), true, false, 1, 1, true, 30},
    {"a row band's outer bottom at its band's end", qo::kBorderBottom, kMiddle, PartRow(u"band1Horz"), true, false, 2, 1, true, 20},
    {"a column band's outer left at its band's start", qo::kBorderLeft, kMiddle, PartRow(u"band1Vert"), true, false, 1, 1, true, 20},
    {"a column band's inside left within its band", qo::kBorderLeft, kMiddle, PartRow(u"band1Vert"), true, false, 1, 2, true, 30},
    {"a column band's inside right before its band's end", qo::kBorderRight, kMiddle, PartRow(u"band2Vert"), true, false, 1, 1, true, 30},
    {"a column band's outer right at its band's end", qo::kBorderRight, kMiddle, PartRow(u"band2Vert"), true, false, 1, 2, true, 20},
    {"a column band's inside top below the first row", qo::kBorderTop, kMiddle, PartRow(u"band1Vert"), true, false, 1, 1, true, 30},
    {"the first column's outer left in any cell", qo::kBorderLeft, kMiddle, PartRow(u"firstCol"), true, false, 1, 1, true, 20},
    {"the first column's inside bottom above the last row", qo::kBorderBottom, kMiddle, PartRow(u"firstCol"), true, false, 1, 1, true, 30},
    {"a corner's outer right", qo::kBorderRight, kMiddle, PartRow(u"nwCell"), true, false, 1, 1, true, 20},
    {"the row's outer right in the last cell", qo::kBorderRight, kLastCell, kNone, false, false, 1, 1, true, 40},
    {"the row's inside left in a middle cell", qo::kBorderLeft, kMiddle, kNone, false, false, 1, 1, true, 50},
    {"the row's outer bottom in the last row", qo::kBorderBottom, kLastRow, kNone, false, false, 1, 1, true, 40},
    {"the row's inside top below the first row", qo::kBorderTop, kLastRow, kNone, false, false, 1, 1, true, 50},
    {"wholeTable's outer side without row borders", qo::kBorderLeft, kFirstCell, kNone, false, false, 1, 1, false, 60},
    {"wholeTable's inside side without row borders", qo::kBorderTop, kMiddle, kNone, false, false, 1, 1, false, 70},
};

// The candidates are ranked: the cell's own border, then an applied part, then the row, then
// wholeTable. Lower ones stay in place while a higher one wins, so a wrong order shows up as the
// size of the wrong candidate.
TEST(TableRows, EachSideTakesTheFirstGivenBorderInItsOrder) {
  for (const BorderCase& c : kBorderCases) {
    SCOPED_TRACE(c.name);
    // A new table for each case, so that borders set for one case cannot be picked up in the next.
    Table f(3, 3);
    TableModel& t = *f.t;
    // With bands of two, count 1 is a start that is not an end and count 2 is the reverse. In
    // bands of one, a row would be both, and the inside sides within a band could not be reached.
    t.rowProps.rowBandSize = 2;
    t.rowProps.columnBandSize = 2;
    t.rowBandCount = c.rowBandCount;
    // A copy, so the own border and the part borders stay with this case's cell, while the row and
    // wholeTable borders are set on the table itself.
    CellProps cp = t.cellProps;
    cp.columnBandCount = c.columnBandCount;
    // The inside border is stored under the direction of its line: kBorderBetween stands in for
    // top and bottom, kBorderBar for left and right. For a left side, the inside candidates 30, 50
    // and 70 therefore go into kBorderBar.
    const u32 inside = c.side == qo::kBorderTop || c.side == qo::kBorderBottom ? qo::kBorderBetween : qo::kBorderBar;
    if (c.own) cp.borders[c.side] = Border(1);
    if (c.part != kNone) {
      cp.conditionalMask = qo::kConditionalPartBits[c.part];
      // Both masks use the same bits. Without this line the part still covers the cell but is
      // passed over, and the choice falls to the row's 40.
      if (c.applied) cp.appliedParts = cp.conditionalMask;
      cp.partBorders[c.part][c.side] = Border(20);
      cp.partBorders[c.part][inside] = Border(30);
    }
    if (c.row) {
      t.rowProps.borders[c.side] = Border(40);
      t.rowProps.borders[inside] = Border(50);
    }
    // Given in each case as the last resort, so the loop can expect a border and not null. It is
    // chosen only when the cell, the part and the row give nothing.
    t.tableProps.partBorders[qo::kWholeTableRow][c.side] = Border(60);
    t.tableProps.partBorders[qo::kWholeTableRow][inside] = Border(70);
    const qo::BorderSpec* b = qo::ChooseCellBorder(t, cp, c.side, c.at);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->size, c.expected);
  }
  // With no candidate at all the result is null and not an empty border, so a caller has to test
  // the pointer before reading its size.
  Table f(1, 1);
  EXPECT_EQ(qo::ChooseCellBorder(*f.t, f.t->cellProps, qo::kBorderTop, kFirstRow), nullptr) << "nothing given";
}

// ---- the cell format

u32 FormatU16(const qo::CellFormatRecord& r, size_t at) { return r.U16(at); }

// The left border's width is taken off the left margin and the result stops at 0. Size 8 is 20
// twips, so 108 becomes 88; size 96 is 240 twips, more than the margin, so the result is 0 and
// does not wrap below it.
TEST(TableRows, MarginsCountFromTheInnerEdgeOfTheBorders) {
  struct Case {
    const char* name;
    u32 leftSize;  // eighths of a point of a single left border, 0 none
    u32 leftMargin, topMargin;
    u32 expectedLeft, expectedTop;
  };
  const Case cases[] = {
      {"no border", 0, 108, 20, 108, 20},
      {"a 20-twip border", 8, 108, 20, 88, 20},
      {"a border wider than the margin", 96, 108, 20, 0, 20},
      {"the top margin keeps its border", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table f(1, 1);
    CellProps cp = f.t->cellProps;
    // The order is left, top, right, bottom, the same order in which the record stores them two
    // bytes apart from kMargins.
    cp.margins = {c.leftMargin, c.topMargin, 108, 0};
    if (c.leftSize) cp.borders[qo::kBorderLeft] = Border(c.leftSize);
    // Present in each case, though it never changes the expected top margin: 20 stays 20 with a
    // 20-twip border, which shows that only the side margin is reduced.
    cp.borders[qo::kBorderTop] = Border(8);
    qo::TableCell cell;
    const qo::CellFormatRecord r = qo::ResolveCellFormat(*f.t, cp, kFirstCell, cell);
    EXPECT_EQ(FormatU16(r, qo::cell_format::kMargins), c.expectedLeft);
    EXPECT_EQ(FormatU16(r, qo::cell_format::kMargins + 2), c.expectedTop);
    EXPECT_EQ(FormatU16(r, qo::cell_format::kMargins + 4), 108u) << "no right border";
  }
}

// The row byte is made of two pairs of bits. 1 or 2 says whether the row can split, 4 or 8 whether
// it is a header. A plain row is 4 + 1 = 5, one that cannot split 4 + 2 = 6, a header 8 + 1 = 9
// and both together 8 + 2 = 10.
TEST(TableRows, VerticalAlignmentAndTheRowBytes) {
  struct Case {
    const char* name;
    u32 vAlign;
    bool cannotSplit, header;
    // The sign carries the rule: negative is exact, positive is at least. The 16-bit field holds
    // only the size, so -400 and 400 would give the same bytes there.
    i32 height;
    u8 alignment, rowFlags;
    u16 rowHeight;
  };
  const Case cases[] = {
      {"top", qo::kCellAlignTop, false, false, 0, 0, 5, 0},
      {"both", qo::kCellAlignBoth, false, false, 0, 0, 5, 0},
      {"center", qo::kCellAlignCenter, false, false, 0, 1, 5, 0},
      {"bottom", qo::kCellAlignBottom, false, false, 0, 2, 5, 0},
      {"an unknown word", qo::kCellAlignUnknown, false, false, 0, 0, 5, 0},
      {"a row that cannot split", qo::kCellAlignTop, true, false, 0, 0, 6, 0},
      {"a header row", qo::kCellAlignTop, false, true, 0, 0, 9, 0},
      {"both row bits", qo::kCellAlignTop, true, true, 0, 0, 10, 0},
      {"an exact height as its size", qo::kCellAlignTop, false, false, -400, 0, 5, 400},
      {"an at-least height", qo::kCellAlignTop, false, false, 300, 0, 5, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table f(1, 1);
    f.t->rowProps.cannotSplit = c.cannotSplit;
    f.t->rowProps.header = c.header;
    f.t->rowProps.height = c.height;
    CellProps cp = f.t->cellProps;
    cp.verticalAlignment = c.vAlign;
    const qo::CellFormatRecord r = qo::ResolveCellFormat(*f.t, cp, kFirstCell, qo::TableCell{});
    EXPECT_EQ(r.U8(qo::cell_format::kVerticalAlignment), c.alignment);
    EXPECT_EQ(r.U8(qo::cell_format::kRowFlags), c.rowFlags);
    EXPECT_EQ(r.U16(qo::cell_format::kRowHeight), c.rowHeight);
  }
}

// Fixes the layout of the record as well as its values. Numbers are little-endian: height 567 is
// 0x0237 and is stored as 0x37, 0x02.
TEST(TableRows, OneCellsFormatByteForByte) {
  Table f(1, 1);
  f.t->rowProps.header = 1;
  f.t->rowProps.height = -567;
  CellProps cp = f.t->cellProps;
  // The left margin loses its 20-twip border and becomes 88. The right one stays at 100, because a
  // nil border has no width whatever its size says.
  cp.margins = {108, 15, 100, 0};
  qo::BorderSpec left = Border(8);
  left.colour = 0x0000FF;  // 0x00BBGGRR: red
  cp.borders[qo::kBorderLeft] = left;
  // Size 12 is 30 twips for one line, and the double style makes the stored width 60, so the style
  // has to be known before a width can be worked out.
  cp.borders[qo::kBorderBottom] = Border(12, qo::BorderStyleRow(u"double"));
  cp.borders[qo::kBorderRight] = Border(4, qo::BorderStyleRow(u"nil"));
  // The fill is 0x00BBGGRR as well, so 0x00FFFF is red plus green and is stored as FF FF 00 00.
  qo::InitShadingSpec(cp.shading, qo::kShadingClear, qo::kColorUnset, 0x00FFFF);  // yellow
  cp.verticalAlignment = qo::kCellAlignCenter;
  const qo::CellFormatRecord r = qo::ResolveCellFormat(*f.t, cp, CellPlace{true, true, true, true}, qo::TableCell{});
  // The listed values fill the first 48 bytes. The array sets the other 32 to zero, so the
  // comparison also requires the rest of the record to be zero.
  const std::array<u8, 80> expected = {
      20, 0,  0, 0,  0, 0,  60, 0,           // border widths: left, top, right, bottom
      88, 0,  15, 0, 100, 0, 0, 0,           // margins, the left one less its border
      0xFF, 0xFF, 0x00, 0x00,                // shading
      1,                                     // centred
      9,                                     // a header row
      0x37, 0x02,                            // its height
      0, 0, 0, 0, 0, 0, 0, 0,                // reserved
      0xFF, 0, 0, 0,                         // left colour
      0, 0, 0, 0x40,                         // top: no border, automatic
      0, 0, 0, 0x40,                         // right: nil, automatic
      0, 0, 0, 0x40,                         // bottom: no colour given, automatic
  };
  EXPECT_EQ(r.bytes, expected);
}

// Runs the whole way from a begun row to the story's own table records, which are wider than the
// host's: start and end are 32-bit here and 16-bit in the host cell checked further down.
TEST(TableRows, OneCellsStoryRecordByteForByte) {
  Table f(1, 1);
  // Set on the table before the row begins, so the cell takes these margins over when it starts.
  // The left 120 is also what the row is outdented by.
  f.t->tableProps.margins = {120, 0, 108, 0};
  f.Row(1, [&](u32, CellProps& cp) {
    cp.width = qo::TableWidth{qo::kWidthDxa, 3000};
    cp.borders[qo::kBorderLeft] = Border(8);
    // The name and the type belong to the cell and not to its properties. They are set inside the
    // callback because currentCell has to be the cell that BeginCell just started.
    f.t->currentCell->nameId = 5;
    f.t->currentCell->cellType = 1;
  });
  // Resolves the last row and hands the results to the story, which is why the checks read from
  // story->tables and no longer from the table model.
  qo::EndTable(f.imp.story->tables, f.imp.story->TextLength());
  const auto& tables = f.imp.story->tables;
  ASSERT_EQ(tables.cells.size(), 1u);
  ASSERT_EQ(tables.cellFormats.size(), 1u);
  // 27 bytes are listed and the other 27 are zero. The width 3000 is 0x0BB8, stored low byte
  // first.
  const std::array<u8, 54> expected = {
      1, 0, 0, 0,        // starts at 1
      1, 0, 0, 0,        // ends at 1: one character
      0, 0, 0, 0,        // left: the outdent of 120 moved back to 0
      0xB8, 0x0B, 0, 0,  // its own 3000-twip column
      1, 0,              // the first cell format
      0, 0,              // no merge
      0, 0,              // no formula
      5, 0,              // its name
      0, 0,              // no number format
      1,                 // a number
  };
  EXPECT_EQ(tables.cells[0].bytes, expected);
  EXPECT_EQ(tables.cellFormats[0].U16(qo::cell_format::kMargins), 100u) << "120 less the 20-twip border";
}

// Formats are compared by content and kept once, numbered from 1 in the order they are first met.
// Cell 2 differs and gets 2; cell 3 goes back to 1, so the search is not limited to the format
// used last.
TEST(TableRows, EqualCellsShareOneFormat) {
  Table f(1, 4);
  f.Row(4, [](u32 i, CellProps& cp) {
    if (i == 2) cp.verticalAlignment = qo::kCellAlignBottom;
  });
  qo::FinishRow(*f.t);
  const auto& cells = f.t->rows[0].cells;
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(f.t->cellFormats.size(), 2u);
  EXPECT_EQ(cells[0].cellFormat, 1u);
  EXPECT_EQ(cells[1].cellFormat, 1u);
  EXPECT_EQ(cells[2].cellFormat, 2u);
  EXPECT_EQ(cells[3].cellFormat, 1u);
}

// ---- bands

TEST(TableRows, RowBandsAlternateAfterTheFirstRowAndStopForANoHBandRow) {
  // Five rows of one column. The first row is taken by firstRow, so the bands start counting at
  // the second.
  Table f(5, 1);
  f.t->tableProps.look = qo::table_look::kDefault;
  f.t->tableProps.rowBandSize = 1;
  std::vector<u32> masks;
  for (u32 r = 0; r < 5; ++r) {
    // Beginning a row is enough to work out its mask, so no cells are added. The mask is read from
    // the row's properties, which hold row parts and bands but no column parts.
    qo::BeginRow(*f.t, 0);
    // Called after BeginRow, so it has to replace a mask already made for the row. It holds for
    // this row alone: the next one begins with the table's look again.
    if (r == 3) qo::SetRowLook(*f.t, qo::table_look::kDefault | qo::table_look::kNoHorizontalBands);
    masks.push_back(f.t->rowProps.conditionalMask);
  }
  // The row without bands takes no turn. Had row 3 been counted as a first band, row 4 would be
  // 0x10 and not 0x20.
  const std::vector<u32> expected = {0x800, 0x20, 0x10, 0, 0x20};
  EXPECT_EQ(masks, expected) << "firstRow, band1Horz, band2Horz, none, band1Horz";
}

TEST(TableRows, ColumnBandsCountEachRowFromItsFirstCell) {
  Table f(2, 4);
  // A look of 0 asks for no first or last column and does not switch bands off, so the cell masks
  // show the column bands by themselves.
  f.t->tableProps.look = 0;
  f.t->tableProps.columnBandSize = 1;
  std::vector<u32> masks;
  for (u32 r = 0; r < 2; ++r) {
    // Read in the callback, when BeginCell has already worked the mask out and the cell has not
    // ended yet.
    f.Row(4, [&](u32, CellProps& cp) { masks.push_back(cp.conditionalMask); });
  }
  const std::vector<u32> expected = {0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40};
  EXPECT_EQ(masks, expected);
}

// A cell joins its row's bit to its column's bit, and gets a corner bit as well when it has both.
// The middle cells therefore hold only the row bit, and the four corners hold three bits each.
TEST(TableRows, FirstColumnAndCornersFollowTheLook) {
  // The size has to match the rows and cells built below: whether a cell is in the last row or
  // column is decided as it begins, before anything has followed it.
  Table f(2, 3);
  f.t->tableProps.look = qo::table_look::kFirstRow | qo::table_look::kLastRow | qo::table_look::kFirstColumn |
                         qo::table_look::kLastColumn | qo::table_look::kNoHorizontalBands | qo::table_look::kNoVerticalBands;
  std::vector<u32> masks;
  for (u32 r = 0; r < 2; ++r) {
    f.Row(3, [&](u32, CellProps& cp) { masks.push_back(cp.conditionalMask); });
  }
  const std::vector<u32> expected = {0x800 | 0x200 | 0x4, 0x800, 0x800 | 0x100 | 0x8,
                                     0x400 | 0x200 | 0x1, 0x400, 0x400 | 0x100 | 0x2};
  EXPECT_EQ(masks, expected);
}

// ---- merges, grid and placement

TEST(TableRows, MergeBitsThatCannotHoldAreDropped) {
  // The same kinds of bits are tried in two rows. In the first there is nothing above to continue,
  // nothing to the left of cell 0, and nothing after the last cell for a restart to join; in the
  // second they have neighbours and stay.
  Table f(2, 2);
  const u32 h1 = qo::cell_flag::kHorizontalRestart, h2 = qo::cell_flag::kHorizontalContinue;
  const u32 v2 = qo::cell_flag::kVerticalContinue;
  f.Row(2, [&](u32 i, CellProps& cp) { cp.mergeFlags = i == 0 ? (h2 | v2) : (h1 | v2); });
  f.Row(2, [&](u32 i, CellProps& cp) { cp.mergeFlags = i == 0 ? (h1 | v2) : (h2 | v2); });
  qo::FinishRow(*f.t);
  const auto& rows = f.t->rows;
  // Masked with kMergeBits so that other flags of the cell do not matter to the comparison.
  EXPECT_EQ(rows[0].cells[0].flags & qo::cell_flag::kMergeBits, 0u) << "no continue in the first row or cell";
  EXPECT_EQ(rows[0].cells[1].flags & qo::cell_flag::kMergeBits, 0u) << "no restart in the last cell";
  EXPECT_EQ(rows[1].cells[0].flags & qo::cell_flag::kMergeBits, h1 | v2);
  EXPECT_EQ(rows[1].cells[1].flags & qo::cell_flag::kMergeBits, h2 | v2);
  EXPECT_TRUE(f.t->flags & h2) << "the table collects its rows' flags";
}

// The two columns before add up to 1000, which is 1000 short of the width asked for. The shortfall
// goes to the last of them, so 500 and 500 become 500 and 1500.
TEST(TableRows, TheWidthBeforeWidensTheColumnsBefore) {
  Table f(1, 1);
  qo::AddGridColumn(*f.t, 500);
  qo::AddGridColumn(*f.t, 500);
  qo::AddGridColumn(*f.t, 500);
  // Done by hand and not through Row, whose callback reaches only the cell's properties. The
  // columns before have to be set after the row begins and before its first cell does.
  qo::BeginRow(*f.t, 0);
  f.t->rowProps.gridBefore = 2;
  f.t->rowProps.before = qo::TableWidth{qo::kWidthDxa, 2000};
  qo::BeginCell(*f.t, 0);
  f.t->EndCell(0);
  f.t->EndRow();
  qo::FinishRow(*f.t);
  EXPECT_EQ(f.t->grid[0].width, 500u);
  EXPECT_EQ(f.t->grid[1].width, 1500u);
  // At this stage the left side is the number of a grid column and not a distance in twips.
  EXPECT_EQ(f.t->rows[0].cells[0].left, 2u) << "the cell starts after the columns before";
}

// The third cell starts at column 2 and spans 3, so it ends at column 5 of a grid of 3. Two
// columns are added, and then the whole grid is scaled so that the total is still 4000.
TEST(TableRows, AFixedTableKeepsItsWidthWhenARowReachesPastTheGrid) {
  Table f(1, 3);
  f.t->tableProps.widthTwips = 4000;
  for (u32 w : {1500u, 1500u, 1000u}) qo::AddGridColumn(*f.t, w);
  f.Row(3, [](u32 i, CellProps& cp) {
    if (i == 2) cp.gridSpan = 3;
  });
  qo::FinishRow(*f.t);
  ASSERT_EQ(f.t->grid.size(), 5u);
  u32 sum = 0;
  for (const auto& g : f.t->grid) sum += g.width;
  EXPECT_EQ(sum, 4000u);
  // The stored total has to agree with the sum of the columns after scaling, so both are checked.
  EXPECT_EQ(f.t->gridTotal, 4000u);
  EXPECT_LT(f.t->grid[4].width, 283u) << "the appended columns were scaled back too";
}

TEST(TableRows, AHugeSpanStopsAtTheGridBound) {
  Table f(1, 2);
  f.Row(2, [](u32 i, CellProps& cp) {
    // Taken unclamped, this span would make the grid grow to two billion columns. It is cut down
    // to the bound, and the second cell, for which no column is left, does not make the grid grow
    // further.
    if (i == 0) cp.gridSpan = 2000000000;
  });
  qo::FinishRow(*f.t);
  EXPECT_EQ(f.t->grid.size(), qo::kMaxGridColumns);
  EXPECT_EQ(f.t->rows[0].cells[0].gridSpan, qo::kMaxGridColumns);
}

// The offset is the indent less the greater of the left margin and half the left border. Size 10
// is 25 twips, halved to 12 in whole numbers, so 500 becomes 488 without a margin and 392 with one
// of 108.
TEST(TableRows, ALeadingRowIsOutdentedByItsFirstCellsMargin) {
  struct Case {
    const char* name;
    bool compatibilityB;
    i32 indent;
    u32 margin;
    i32 offset;
  };
  const Case cases[] = {
      {"the margin outweighs half the border", true, 500, 108, 392},
      {"half a 25-twip border without a margin", true, 500, 0, 488},
      {"without the flag the border does not count", false, 500, 0, 500},
      {"a negative indent stands out further", true, -365, 108, -473},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table f(1, 1);
    // The flag is on unless it is cleared here. Clearing it has to come before the row is
    // resolved, because the border is weighed at that point.
    if (!c.compatibilityB) f.imp.importFlags &= ~qo::import_flag::kCompatibilityB;
    // The field is unsigned but carries a signed value: -365 keeps its bits through the cast and
    // is read back as negative, giving -473.
    f.t->tableProps.indent = static_cast<u32>(c.indent);
    f.t->tableProps.margins = {c.margin, 0, 108, 0};
    f.Row(1, [](u32, CellProps& cp) { cp.borders[qo::kBorderLeft] = Border(10); });
    qo::FinishRow(*f.t);
    EXPECT_EQ(f.t->rows[0].leftOffset, c.offset);
  }
}


// ---- whole tables through ZV_Import

const std::string kStrictNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
const std::string kStrictOfficeDocument = "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";
const std::string kStylesType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const std::string kStrictStylesType = "http://purl.oclc.org/ooxml/officeDocument/relationships/styles";
// Begins with a space because it is put straight after the closing quote of another attribute.
const std::string kZv26 = " xmlns:zv26=\"http://schemas.zv.example/zv/2600\"";

// Builds a small package around the body and imports it. Strict changes the main namespace and the
// relationship types together, since a document has to use one set throughout.
ImportResult ImportBody(const std::string& body, bool strict = false, const std::string& styles = "") {
  // The hooks keep only a pointer to this service, so it has to live until the import has
  // returned.
  ScriptedFontService fonts;
  fonts.Install({u"Times New Roman", {}, {}, 0});
  const std::string ns = strict ? kStrictNs : kWordNs;
  const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"" + ns + "\"" + kZv26 +
                          "><w:body>" + body + "</w:body></w:document>";
  std::vector<Entry> entries = {
      {"[Content_Types].xml", ContentTypes(MainOverride())},
      {"_rels/.rels",
       Relationships(Relationship("rId1", strict ? kStrictOfficeDocument : OfficeDocumentType(), "word/document.xml"))},
      {"word/document.xml", doc}};
  // Without styles neither the relationship nor the part is written, so a body can also be tested
  // as a document with no styles part at all.
  if (!styles.empty()) {
    entries.push_back({"word/_rels/document.xml.rels",
                       Relationships(Relationship("rId1", strict ? kStrictStylesType : kStylesType, "styles.xml"))});
    entries.push_back({"word/styles.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles xmlns:w=\"" + ns +
                                              "\">" + styles + "</w:styles>"});
  }
  qo::ImportHooks hooks;
  hooks.fontService = &fonts;
  return ImportBlock(StoredZip(entries), nullptr, 1800, &hooks);
}

// The first block's tables as the host reads them.
struct HostTables {
  // The pointers in cells and cellExts own nothing. They come from this reader, so it and the
  // document bytes have to be kept while they are used.
  qo::CBlockReader block;
  std::vector<std::pair<u32, u32>> shapes;  // rows, columns
  std::vector<const u8*> cells;             // 18 bytes each
  std::vector<const u8*> cellExts;          // 20 bytes each, when the block has them
  std::vector<std::array<u8, 80>> formats;  // the 28 bytes and their 52-byte extension
};

// Reads only the first block and gathers the cells of its tables into one list, in table order and
// then row by row. Use shapes to tell where one table ends and the next begins.
HostTables ReadTables(const std::vector<uint8_t>& doc) {
  HostTables h;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  h.block.Parse(doc.data() + view.blocks.at(0), doc.data() + doc.size(), qo::kParseNames);
  const qo::CBlockReader& r = h.block;
  // A block without tables gives empty lists and no error, so callers check the sizes before they
  // index.
  if (!(r.sectionFlags & qo::section_flag::kTables)) return h;
  const u8* p = r.Section(qo::kSecTables);
  for (u32 t = 0; t < r.tableCount; ++t) {
    // A table is a head with its row and column counts, followed directly by rows times columns
    // cell records. The next head starts where the cells end, so p must move past each record.
    const u32 rows = qo::LoadU16(p), columns = qo::LoadU16(p + qo::host_table::kColumns);
    h.shapes.push_back({rows, columns});
    p += qo::host_table::kHeadSize;
    for (u32 k = 0; k < rows * columns; ++k, p += qo::host_table_cell::kSize) h.cells.push_back(p);
  }
  // The second flag word counts only when the first says it is there, hence the order of the two
  // tests.
  const bool ext = (r.sectionFlags & qo::section_flag::kSecondFlagWord) && (r.sectionFlags2 & qo::section_flag2::kCellExt);
  for (u32 k = 0; ext && k < h.cells.size(); ++k) {
    // Extensions are stored for the block as a whole, so k runs on across tables and is not
    // started again for each one.
    h.cellExts.push_back(r.Section(qo::kSecCellExt) + k * qo::host_table_cell_ext::kSize);
  }
  for (u32 i = 0; i < r.cellFormatCount; ++i) {
    // Starts as zeros, so a block without the extension section still gives a full record that can
    // be compared.
    std::array<u8, 80> f{};
    std::memcpy(f.data(), r.Section(qo::kSecCellFormats) + i * qo::cell_format::kHostSize, qo::cell_format::kHostSize);
    if (r.sectionFlags & qo::section_flag::kCellFormatExt) {
      // Put directly behind the first part, so that the offsets in cell_format, such as
      // kBorderColors, work on the joined bytes.
      std::memcpy(f.data() + qo::cell_format::kHostSize, r.Section(qo::kSecCellFormatExt) + i * qo::cell_format::kExtSize,
                  qo::cell_format::kExtSize);
    }
    h.formats.push_back(f);
  }
  return h;
}

// The paragraph is written even without text, because a cell has to contain one. The text is not
// escaped, so it must not contain markup characters.
std::string Cell(const std::string& props, const std::string& text) {
  return "<w:tc>" + (props.empty() ? "" : "<w:tcPr>" + props + "</w:tcPr>") + "<w:p>" +
         (text.empty() ? "" : "<w:r><w:t>" + text + "</w:t></w:r>") + "</w:p></w:tc>";
}

TEST(WholeTables, OneCellsHostRecordsByteForByte) {
  const std::string body =
      "<w:tbl><w:tblPr><w:tblW w:w=\"3000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid>"
      "<w:tr><w:trPr><w:cantSplit/></w:trPr>" +
      Cell("<w:tcW w:w=\"3000\" w:type=\"dxa\"/><w:vAlign w:val=\"bottom\"/>"
           "<w:tcBorders><w:top w:val=\"single\" w:sz=\"8\" w:color=\"FF0000\"/></w:tcBorders>"
           "<zv26:tcPr><zv26:name>n</zv26:name><zv26:t zv26:val=\"1\"/></zv26:tcPr>",
           "ab") +
      "</w:tr></w:tbl><w:p/>";
  const ImportResult r = ImportBody(body);
  ASSERT_EQ(r.code, 0);
  const HostTables h = ReadTables(r.doc);
  ASSERT_EQ(h.cells.size(), 1u);
  ASSERT_EQ(h.cellExts.size(), 1u);
  ASSERT_EQ(h.formats.size(), 1u);
  // The host's end counts the cell mark: "ab" takes positions 1 and 2 and the mark takes 3.
  const std::array<u8, 18> cell = {1, 0, 3, 0,        // "ab" and its mark
                                   0, 0, 0, 0,        // left: the outdent moved back to 0
                                   0xB8, 0x0B, 0, 0,  // 3000 twips wide
                                   1, 0,              // the first cell format
                                   0, 0,              // no merge
                                   0, 0};             // no formula
  EXPECT_EQ(std::vector<u8>(h.cells[0], h.cells[0] + 18), std::vector<u8>(cell.begin(), cell.end()));
  const std::array<u8, 20> ext = {1, 0, 0, 0, 1};  // the block's first name, no number format, a number
  EXPECT_EQ(std::vector<u8>(h.cellExts[0], h.cellExts[0] + 20), std::vector<u8>(ext.begin(), ext.end()));
  std::u16string name;
  // Names are numbered from 1, and this ties the 1 in the extension to the name given in the
  // markup.
  ASSERT_TRUE(h.block.GetName(1, name));
  EXPECT_EQ(name, u"n");
  std::array<u8, 80> format{};
  // No cell margins are given in the body, so 108 is the default. The left one is not reduced,
  // because the only border is on top.
  const u8 head[] = {0, 0, 20, 0, 0, 0, 0, 0,        // a 20-twip top border
                     108, 0, 0, 0, 108, 0, 0, 0,     // the table's margins
                     0, 0, 0, 0x50,                  // no shading
                     2, 6, 0, 0};                    // bottom; a row that cannot split
  std::memcpy(format.data(), head, sizeof head);
  // In the order left, top, right, bottom. FF0000 in the markup is red first, and is stored as FF,
  // 0, 0 because the host's colour keeps red in its lowest byte.
  const u8 colours[] = {0, 0, 0, 0x40, 0xFF, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x40};
  std::memcpy(format.data() + qo::cell_format::kBorderColors, colours, sizeof colours);
  EXPECT_EQ(h.formats[0], format);
}

TEST(WholeTables, StrictTwinsGiveTheSameHostDocument) {
  // The two tables differ only in the names of the sides, start and end against left and right.
  // The same percentages are used in both, so any difference in the result comes from the names or
  // the namespaces.
  const auto table = [](bool strict) {
    const std::string left = strict ? "start" : "left", right = strict ? "end" : "right";
    // Starts with the space after the element's name and closes the element, so it can follow the
    // name of any side.
    const std::string border = " w:val=\"single\" w:sz=\"12\" w:color=\"00FF00\"/>";
    return "<w:tbl><w:tblPr><w:tblW w:w=\"50%\" w:type=\"pct\"/><w:tblBorders><w:" + left + border + "<w:" + right +
           border + "<w:insideV" + border + "</w:tblBorders><w:tblCellMar><w:" + left + " w:w=\"50\" w:type=\"dxa\"/><w:" +
           right + " w:w=\"70\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/>"
           "<w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>" +
           Cell("<w:tcW w:w=\"25%\" w:type=\"pct\"/><w:tcMar><w:" + left + " w:w=\"10\" w:type=\"dxa\"/></w:tcMar>", "a") +
           Cell("<w:tcBorders><w:" + right + " w:val=\"double\" w:sz=\"4\"/></w:tcBorders>", "b") + "</w:tr></w:tbl><w:p/>";
  };
  const ImportResult t = ImportBody(table(false));
  const ImportResult s = ImportBody(table(true), true);
  ASSERT_EQ(t.code, 0);
  ASSERT_EQ(s.code, 0);
  // The first cell has its own left margin and the second its own right border, so two formats are
  // due. This rules out two documents that are equal only because both lost the table.
  EXPECT_EQ(ReadTables(t.doc).formats.size(), 2u);
  EXPECT_EQ(t.doc, s.doc);
}

// The fill decides only when the run has no colour of its own. Black and dark blue turn the text
// white, light grey leaves it automatic, and a red run on black stays red, stored as 0x000000FF.
TEST(WholeTables, ADarkFillWhitensTheTextWithoutAColour) {
  struct Case {
    const char* name;
    const char* fill;
    const char* runColour;  // null: none
    u32 expected;
  };
  const Case cases[] = {
      {"black", "000000", nullptr, 0x00FFFFFF},
      {"dark blue", "000080", nullptr, 0x00FFFFFF},
      {"light grey", "D9D9D9", nullptr, qo::kColorAuto},
      {"a run with its own colour", "000000", "FF0000", 0x000000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string run = c.runColour ? std::string("<w:rPr><w:color w:val=\"") + c.runColour + "\"/></w:rPr>" : "";
    const std::string body = "<w:tbl><w:tr><w:tc><w:tcPr><w:shd w:val=\"clear\" w:fill=\"" + std::string(c.fill) +
                             "\"/></w:tcPr><w:p><w:r>" + run + "<w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";
    const ImportResult r = ImportBody(body);
    ASSERT_EQ(r.code, 0);
    const HostTables h = ReadTables(r.doc);
    qo::RunView run0;
    // Text positions count from 1, so this is the run of the cell's only character.
    ASSERT_TRUE(h.block.GetRunAt(1, run0));
    EXPECT_EQ(qo::LoadU32(run0.run + qo::char_run::kTextColor), c.expected);
  }
}

// The paragraph stands directly in the row, with no cell around it. With no cell to hold it the
// text goes with the table, while the paragraphs on either side have to survive.
TEST(WholeTables, ATableWithoutCellsIsDroppedWithItsContent) {
  const ImportResult r =
      ImportBody("<w:p><w:r><w:t>before</w:t></w:r></w:p><w:tbl><w:tr><w:p><w:r><w:t>lost</w:t></w:r></w:p></w:tr>"
                 "</w:tbl><w:p><w:r><w:t>after</w:t></w:r></w:p>");
  ASSERT_EQ(r.code, 0);
  const MainStory m = ReadMainStory(r.doc);
  EXPECT_EQ(m.text.find(u"lost"), std::u16string::npos);
  EXPECT_NE(m.text.find(u"before"), std::u16string::npos);
  EXPECT_NE(m.text.find(u"after"), std::u16string::npos);
  EXPECT_TRUE(ReadTables(r.doc).cells.empty());
}

// Sizes 4, 8 and 16 become 10, 20 and 40 twips. The first row takes the grid's outer top and the
// 40 of its own part, the middle row the inside line twice, and the last row the inside line and
// then the outer bottom.
TEST(WholeTables, AStylesFirstRowAndGridReachTheCells) {
  const std::string styles =
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/><w:tblPr><w:tblBorders>"
      "<w:top w:val=\"single\" w:sz=\"4\"/><w:bottom w:val=\"single\" w:sz=\"4\"/>"
      "<w:insideH w:val=\"single\" w:sz=\"8\"/></w:tblBorders></w:tblPr>"
      "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tcPr><w:tcBorders>"
      "<w:bottom w:val=\"single\" w:sz=\"16\"/></w:tcBorders></w:tcPr></w:tblStylePr></w:style>";
  const std::string row = "<w:tr>" + Cell("", "x") + "</w:tr>";
  // The look has to ask for the first row; the style's firstRow part is applied to the cells on
  // that condition.
  const std::string body = "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblLook w:firstRow=\"1\"/></w:tblPr>" + row +
                           row + row + "</w:tbl><w:p/>";
  const ImportResult r = ImportBody(body, false, styles);
  ASSERT_EQ(r.code, 0);
  const HostTables h = ReadTables(r.doc);
  ASSERT_EQ(h.cells.size(), 3u);
  std::vector<std::pair<u32, u32>> topBottom;  // border widths of each row's cell
  for (const u8* c : h.cells) {
    // The index in a cell counts from 1. A cell without a format would have 0, which wraps to a
    // huge number here and makes at() throw instead of reading a wrong format.
    const auto& f = h.formats.at(qo::LoadU16(c + qo::host_table_cell::kCellFormatIndex) - 1u);
    // The widths are stored left, top, right, bottom in two bytes each, so top is at 2 and bottom
    // at 6.
    topBottom.push_back({qo::LoadU16(f.data() + 2), qo::LoadU16(f.data() + 6)});
  }
  const std::vector<std::pair<u32, u32>> expected = {{10, 40}, {20, 20}, {20, 10}};
  EXPECT_EQ(topBottom, expected) << "the first row's own bottom, then the grid's inside and outer sides";
  std::vector<u32> weights;
  for (const u8* c : h.cells) {
    qo::RunView run;
    // The cell's start is a text position and can be used as it is to find the run. The weight
    // then comes from the run's resolved format, where the style's bold has already been applied.
    ASSERT_TRUE(h.block.GetRunAt(qo::LoadU16(c + qo::host_table_cell::kStart), run));
    weights.push_back(qo::LoadU16(run.format + qo::host_char_format::kWeight));
  }
  const std::vector<u32> bold = {700, 400, 400};
  EXPECT_EQ(weights, bold) << "only the first row's runs are bold";
}

TEST(WholeTables, RowsAndCellsInsideContentControlsAndCustomMarkupAreRead) {
  const std::string sdt = "<w:sdt><w:sdtPr/><w:sdtContent>";
  // One control wraps a single cell and another a whole row, with custom markup around a cell
  // inside that row. The wrappers must add no cells and must not change the order.
  const std::string body = "<w:tbl><w:tr>" + Cell("", "a") + sdt + Cell("", "b") + "</w:sdtContent></w:sdt></w:tr>" +
                           sdt + "<w:tr>" + Cell("", "c") + "<w:customXml w:element=\"x\">" + Cell("", "d") +
                           "</w:customXml></w:tr></w:sdtContent></w:sdt></w:tbl><w:p/>";
  const ImportResult r = ImportBody(body);
  ASSERT_EQ(r.code, 0);
  const HostTables h = ReadTables(r.doc);
  ASSERT_EQ(h.cells.size(), 4u);
  std::u16string texts;
  // Positions count from 1 and the text is indexed from 0, hence the 1 taken off.
  for (const u8* c : h.cells) texts.push_back(h.block.text[qo::LoadU16(c + qo::host_table_cell::kStart) - 1]);
  EXPECT_EQ(texts, u"abcd");
  // The two rows come back as two tables of one row and two columns, not as one table of two rows,
  // so a reader of the host document has to look at more than the first shape.
  const std::vector<std::pair<u32, u32>> shapes = {{1, 2}, {1, 2}};
  EXPECT_EQ(h.shapes, shapes);
}

}  // namespace
}  // namespace zvtest
