// The end of a table: horizontal merges, layout in twips (alignment, negative offsets,
// nested tables fitted into their cells), vertical merges joined across rows or made to
// look merged, number cells of formulas, the writing into the story's table lists, and
// the block cutting that meets them.
#include <gtest/gtest.h>

#include <array>

#include "hostdoc/blockwriter.h"
#include "hostdoc/hostdoc.h"
#include "tests/hostdoc/blockfixtures.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"
#include "tests/import/scriptedfonts.h"
#include "tests/import/tablefixture.h"

namespace {

using namespace qo;
using zvtest::CellTexts;
using zvtest::TableFixture;
using Texts = std::vector<std::u16string>;

// One cell record of the story's lists, reduced to its place and merge bits. The tests below show
// the bits: 4 marks the first cell of a horizontal group, 1 a cell absorbed into it and 2 a cell
// joined to the one above. They add up, so 6 is a group's first cell that also continues the row
// above.
struct Box {
  u32 left, width;
  u16 merge;
  bool operator==(const Box&) const = default;
};
// Lets a failed comparison print the numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Box& b) { return o << "{" << b.left << ", " << b.width << ", " << b.merge << "}"; }

// Cells come in list order: a row's own cells first, then the cells of tables nested in that row,
// then the next row.
std::vector<Box> Boxes(const StoryTables& t) {
  std::vector<Box> out;
  for (const auto& c : t.cells) out.push_back({c.U32(story_cell::kLeft), c.U32(story_cell::kWidth), c.U16(story_cell::kMergeFlags)});
  return out;
}

// One table record of the story. A record covers one row unless vertical merges join several, so a
// plain table of three rows gives three shapes.
struct Shape {
  u32 rows, columns, flags;
  bool operator==(const Shape&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Shape& s) { return o << "{" << s.rows << "x" << s.columns << ", " << s.flags << "}"; }

std::vector<Shape> Shapes(const StoryTables& t) {
  std::vector<Shape> out;
  for (const auto& r : t.tables)
    out.push_back({r.U32(story_table::kRowCount), r.U32(story_table::kFirstRowCells), r.U32(story_table::kFlags)});
  return out;
}

// Format indexes in cell records count from 1, hence the subtraction. An index of 0 would wrap to
// a huge position and make at() throw rather than read a wrong format.
const CellFormatRecord& FormatOfCell(const StoryTables& t, size_t cell) {
  return t.cellFormats.at(t.cells.at(cell).CellFormatIndex() - 1);
}

// A format with the same border (width, colour) on every side and the given left and
// right margins.
CellFormatRecord Framed(u32 border, u32 margins = 0) {
  CellFormatRecord f = ImportDefaultCellFormat();
  // Sides are stored in the order left, top, right, bottom. Widths and margins take two bytes each
  // and colours four, which is where the offsets here and in Top and Bottom come from.
  for (size_t side = 0; side < 4; ++side) {
    f.SetU16(cell_format::kBorderWidths + 2 * side, border);
    f.SetU32(cell_format::kBorderColors + 4 * side, 0x000000FF);
  }
  // Left is the first margin and right the third, so right sits four bytes on. The top and bottom
  // margins keep the import's default.
  f.SetU16(cell_format::kMargins, margins);
  f.SetU16(cell_format::kMargins + 4, margins);
  return f;
}
u32 Top(const CellFormatRecord& f) { return f.U16(cell_format::kBorderWidths + 2); }
u32 Bottom(const CellFormatRecord& f) { return f.U16(cell_format::kBorderWidths + 6); }

// ---- horizontal merges and layout

TEST(TableEnd, AHorizontalMergeBecomesOneCellWithTheFirstCellsText) {
  TableFixture f;
  TableModel& t = f.Open({1000, 1500, 2000});
  f.Row(t);
  f.TextCell(t, u"first", cell_flag::kHorizontalRestart);
  f.TextCell(t, u"second", cell_flag::kHorizontalContinue);
  // The last absorbed cell alone has margins of 50, so the merged cell's right margin shows which
  // cell it was taken from.
  f.Cell(t, cell_flag::kHorizontalContinue, 1, 50);
  f.Para(u"third");
  f.EndCell();
  f.EndRow(t);
  // This paragraph already stands behind the row when the table ends, so deleting the absorbed
  // texts has to move it forward intact.
  f.Para(u"after");
  f.End();
  EXPECT_EQ(f.s->text, u"first\nafter\n");
  // The first cell takes the whole group's width, 1000 + 1500 + 2000 = 4500. The absorbed cells
  // stay in the list with their own left and width, so the row still has three cells.
  EXPECT_EQ(Boxes(f.Tables()), (std::vector<Box>{{0, 4500, 4}, {1000, 1500, 1}, {2500, 2000, 1}}));
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"first", u"", u""}));
  EXPECT_EQ(FormatOfCell(f.Tables(), 0).U16(cell_format::kMargins + 4), 50u) << "the right side of the last absorbed cell";
  EXPECT_EQ(FormatOfCell(f.Tables(), 0).U16(cell_format::kMargins), 0u);
  // The paragraphs of the absorbed cells go with their text, which leaves "first" and "after".
  EXPECT_EQ(f.s->paragraphs.size(), 2u);
}

// The free space is the area less the row's width: 9000 - 6000 = 3000. Centring puts half of it,
// 1500, on the left, and end or right alignment puts all 3000 there. A row of 10000 has no free
// space, so it starts at 0 and not at -500.
TEST(TableEnd, RowsAreAlignedInTheTextArea) {
  struct Case {
    const char* name;
    u32 alignment;
    std::vector<u32> grid;
    i32 offset;  // the row's left offset from the row import
    std::vector<u32> lefts;
  };
  const Case cases[] = {
      {"centred 6000 in 9000", kTableAlignCenter, {2000, 4000}, 0, {1500, 3500}},
      {"end", kTableAlignEnd, {2000, 4000}, 0, {3000, 5000}},
      {"right", kTableAlignRight, {6000}, 0, {3000}},
      {"centred but wider than the area", kTableAlignCenter, {6000, 4000}, 0, {0, 6000}},
      {"start keeps its offset", kTableAlignStart, {6000}, 400, {400}},
  };
  for (const Case& c : cases) {
    TableFixture f(9000);
    f.finishRows = false;
    TableModel& t = f.Open(c.grid);
    f.Row(t, c.alignment);
    for (size_t k = 0; k < c.grid.size(); ++k) f.TextCell(t, u"x");
    f.EndRow(t);
    f.Place(t);
    t.rows[0].leftOffset = c.offset;
    // Only the layout step runs here, without the table's end. The results are therefore read from
    // the model's cells and not from the story's lists.
    LayoutTableColumns(t, f.imp.textAreaWidth);
    std::vector<u32> lefts;
    for (const TableCell& cell : t.rows[0].cells) lefts.push_back(cell.left);
    EXPECT_EQ(lefts, c.lefts) << c.name;
  }
}

// Lefts in the story are unsigned, so the smallest row offset is brought up to 0 and the other
// rows move by the same amount.
TEST(TableEnd, ANegativeRowOffsetMovesTheWholeTableRight) {
  TableFixture f(9000);
  f.finishRows = false;
  TableModel& t = f.Open({1000, 2000});
  f.TextRow(t, {u"a", u"b"});
  f.TextRow(t, {u"c", u"d"});
  f.Place(t);
  // Only the first row is given an offset. With the second left at 0, the test can tell a shift of
  // the whole table from a correction of one row.
  t.rows[0].leftOffset = -108;  // an indent smaller than the first cell's margin
  f.End();
  // Adding 108 to both rows puts the first at -108 + 108 = 0 and the second at 0 + 108 = 108, so
  // their distance is kept.
  EXPECT_EQ(Boxes(f.Tables()), (std::vector<Box>{{0, 1000, 0}, {1000, 2000, 0}, {108, 1000, 0}, {1108, 2000, 0}}));
}

// An outer cell of the given width and frame holding a nested table of the given grid.
struct NestedCase {
  TableFixture f{9000};
  TableModel* outer = nullptr;
  TableModel* nested = nullptr;

  // Builds everything up to the end of the outer row and leaves the outer table open. The nested
  // table is fitted when the outer table ends, so the test makes that last call and sees its
  // result or its failure.
  NestedCase(u32 cellWidth, u32 margins, const std::vector<u32>& grid, u32 alignment = kTableAlignStart) {
    outer = &f.Open({cellWidth});
    f.Row(*outer);
    f.Cell(*outer, 0, 1, margins);
    nested = &f.Open(grid);
    f.Row(*nested, alignment);
    for (size_t k = 0; k < grid.size(); ++k) f.TextCell(*nested, u"n");
    f.EndRow(*nested);
    f.End();
    // The cell closes with an empty paragraph behind the nested table, as it does in a document.
    f.Para(u"");
    f.EndCell();
    f.EndRow(*outer);
  }
};

// The room is the cell's width less both margins: 3000 - 2 * 108 = 2784. Columns of 3000 and 2000
// shrink in proportion and round down, to 1670 and 1113. A row of 1000 is not stretched; the 1784
// left over is halved for centring or put wholly on its left for end alignment.
TEST(TableEnd, ANestedTableIsFittedIntoItsCell) {
  struct Case {
    const char* name;
    std::vector<u32> grid;
    u32 alignment;
    std::vector<Box> nestedBoxes;
  };
  const Case cases[] = {
      {"5000 scaled to the 2784 inside the margins", {5000}, kTableAlignStart, {{0, 2784, 0}}},
      {"two columns scaled", {3000, 2000}, kTableAlignStart, {{0, 1670, 0}, {1670, 1113, 0}}},
      {"a centred row that fits", {1000}, kTableAlignCenter, {{892, 1000, 0}}},
      {"an end row that fits", {1000}, kTableAlignEnd, {{1784, 1000, 0}}},
  };
  for (const Case& c : cases) {
    NestedCase n(3000, 108, c.grid, c.alignment);
    n.f.End();
    std::vector<Box> boxes = Boxes(n.f.Tables());
    ASSERT_EQ(boxes.size(), 1 + c.grid.size()) << c.name;
    // The outer cell comes first in the list. What remains are the nested cells, whose lefts count
    // from the inside of the outer cell's left margin.
    boxes.erase(boxes.begin());
    EXPECT_EQ(boxes, c.nestedBoxes) << c.name;
  }
}

TEST(TableEnd, ANestedTableNoRoundCanShrinkFailsWithCode9) {
  // The two margins need 216 twips and the cell has 100, so there is no width left to shrink the
  // nested table into.
  NestedCase n(100, 108, {1000});
  // The constructor has already ended the nested table without an error; the failure comes from
  // the end of the outer one, where the fitting is done.
  EXPECT_EQ(sfx::CodeOf([&] { n.f.End(); }), kResultGeneralError);
}

// Three outer rows cover the cases: an empty paragraph that goes, a paragraph with text that
// stays, and an empty one behind a nested table whose own end shortened the text.
TEST(TableEnd, TheEmptyParagraphAfterANestedTableAtACellsEndIsRemoved) {
  TableFixture f;
  TableModel& outer = f.Open({4000});
  f.Row(outer);
  f.Cell(outer);
  f.Para(u"x");
  TableModel& nested = f.Open({2000});
  f.TextRow(nested, {u"n"});
  f.End();
  // The recorded position equals the text length, so the paragraph added next starts directly
  // behind the nested table.
  EXPECT_EQ(f.s->nestedTableEnd, f.Len()) << "the table-end position";
  f.Para(u"");
  f.EndCell();
  f.EndRow(outer);
  f.Row(outer);
  f.Cell(outer);
  TableModel& kept = f.Open({2000});
  f.TextRow(kept, {u"k"});
  f.End();
  // A paragraph with text in the same place is content and must survive.
  f.Para(u"tail");
  f.EndCell();
  f.EndRow(outer);
  // A nested table whose end deletes the text of a merged cell.
  f.Row(outer);
  f.Cell(outer);
  TableModel& merged = f.Open({1000, 1000});
  f.Row(merged);
  f.TextCell(merged, u"h", cell_flag::kHorizontalRestart);
  // Ending the nested table deletes these five characters, the mark included. The empty paragraph
  // that follows must still be recognised at the shortened position.
  f.TextCell(merged, u"gone", cell_flag::kHorizontalContinue);
  f.EndRow(merged);
  f.End();
  f.Para(u"");
  f.EndCell();
  f.EndRow(outer);
  f.End();
  EXPECT_EQ(f.s->text, u"x\nn\nk\ntail\nh\n");
  // Spans count from 1 and include the paragraph mark: "tail" and its mark take 7 to 11. No span
  // of a single mark is left over from the removed paragraphs.
  EXPECT_EQ(sfx::ParagraphSpans(*f.s), (std::vector<std::pair<u32, u32>>{{1, 2}, {3, 4}, {5, 6}, {7, 11}, {12, 13}}));
  // With the empty paragraph gone, the nested table's last mark also ends the outer cell. That is
  // why the first outer cell reads "x", then "n", and shares its end with the nested cell.
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"x\nn", u"n", u"k\ntail", u"k", u"h", u"h", u""}));
}

TEST(TableEnd, ARowWhoseTextWasDeletedIsLeftOut) {
  TableFixture f;
  TableModel& t = f.Open({1000});
  f.TextRow(t, {u"a"});
  f.TextRow(t, {u"bb"});
  f.TextRow(t, {u"c"});
  // The text is "a", "bb" and "c" with a mark after each, so positions 3 to 5 are the whole second
  // row. The third row's cell moves from 6 to 3 and must still find its text.
  f.s->DeleteRange(3, 5, 0, 0);
  f.End();
  EXPECT_EQ(f.s->text, u"a\nc\n");
  // The emptied row gets no record at all, rather than a record with an empty cell.
  EXPECT_EQ(Shapes(f.Tables()), (std::vector<Shape>{{1, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"a", u"c"}));
}

// ---- vertical merges

TEST(TableEnd, AVerticalMergeOfEqualEdgesJoinsTheRows) {
  TableFixture f;
  f.finishRows = false;
  TableModel& t = f.Open({1000, 2000});
  f.Row(t);
  f.TextCell(t, u"a");
  f.TextCell(t, u"top", cell_flag::kVerticalRestart);
  f.EndRow(t);
  f.Row(t);
  f.TextCell(t, u"c");
  f.TextCell(t, u"gone", cell_flag::kVerticalContinue);
  f.EndRow(t);
  f.Place(t, Framed(15));
  f.End();
  // Rows joined by a merge share one record: two rows of two cells, with the flag set. Unjoined
  // rows would give two records of one row each.
  EXPECT_EQ(Shapes(f.Tables()), (std::vector<Shape>{{2, 2, story_table::kVerticallyMerged}}));
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"a", u"top", u"c", u""}));
  EXPECT_EQ(f.s->text, u"a\ntop\nc\n");
  // The continuation keeps its place and width so that the record stays a full grid; only its text
  // is gone.
  EXPECT_EQ(Boxes(f.Tables())[3], (Box{1000, 2000, host_merge::kContinuesAbove}));
}

TEST(TableEnd, AContinuationWithOneCellFewerBeforeItSplitsItsNeighbour) {
  TableFixture f;
  f.finishRows = false;
  TableModel& t = f.Open({1000, 1000, 1000});
  f.Row(t);
  f.TextCell(t, u"a");
  f.TextCell(t, u"b");
  f.TextCell(t, u"m", cell_flag::kVerticalRestart);
  f.EndRow(t);
  f.Row(t);
  // Spanning two columns leaves this row with two cells, so its continuation has index 1 while the
  // merged cell above has index 2. Joined rows must match by index as well as by edges.
  f.TextCell(t, u"wide", 0, 2);
  f.TextCell(t, u"", cell_flag::kVerticalContinue);
  f.EndRow(t);
  f.Place(t);
  f.End();
  EXPECT_EQ(Shapes(f.Tables()), (std::vector<Shape>{{2, 3, story_table::kVerticallyMerged}})) << "equal cell counts";
  const std::vector<Box> boxes = Boxes(f.Tables());
  // The wide cell, 0 to 2000, is cut at the column edge 1000 that the row above has there. The
  // halves are grouped, so they still read as one cell, and the continuation moves up to index 2.
  EXPECT_EQ(std::vector<Box>(boxes.begin() + 3, boxes.end()),
            (std::vector<Box>{{0, 1000, host_merge::kGroupFirst}, {1000, 1000, host_merge::kAbsorbed}, {2000, 1000, 2}}))
      << "the two halves form a horizontal group";
  // The wide cell's text stays with the first half; the second half is empty.
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"a", u"b", u"m", u"wide", u"", u""}));
}

// The row above has one cell fewer before the merge, and that cell continues the row
// above it: both are split, so the three rows line up by index.
TEST(TableEnd, ASplitAboveReachesTheRowsItsCellIsJoinedTo) {
  TableFixture f;
  f.finishRows = false;
  TableModel& t = f.Open({1000, 1000, 1000, 1000});
  f.Row(t);
  f.TextCell(t, u"x", cell_flag::kVerticalRestart, 2);
  f.TextCell(t, u"m", cell_flag::kVerticalRestart);
  f.TextCell(t, u"k1");
  f.EndRow(t);
  f.Row(t);
  // This cell is both too wide for the row below and joined to the cell above it. Splitting it
  // alone would leave the first row with three cells and the second with four.
  f.TextCell(t, u"x2", cell_flag::kVerticalContinue, 2);
  f.TextCell(t, u"m2", cell_flag::kVerticalContinue);
  f.TextCell(t, u"k2");
  f.EndRow(t);
  f.Row(t);
  // Two cells stand before the merge here and only one in the rows above, so this time the rows
  // above have to be split.
  f.TextCell(t, u"c");
  f.TextCell(t, u"d");
  f.TextCell(t, u"m3", cell_flag::kVerticalContinue);
  f.TextCell(t, u"k3");
  f.EndRow(t);
  f.Place(t);
  f.End();
  EXPECT_EQ(Shapes(f.Tables()), (std::vector<Shape>{{3, 4, story_table::kVerticallyMerged}}));
  // In the second row the split cell carries both kinds of bit: 4 + 2 = 6 for its first half and 1
  // + 2 = 3 for the absorbed one. The cell that starts a vertical merge has no bit of its own, as
  // the 0 at 2000 in the first row shows.
  EXPECT_EQ(Boxes(f.Tables()), (std::vector<Box>{{0, 1000, 4},
                                                 {1000, 1000, 1},
                                                 {2000, 1000, 0},
                                                 {3000, 1000, 0},
                                                 {0, 1000, 6},
                                                 {1000, 1000, 3},
                                                 {2000, 1000, 2},
                                                 {3000, 1000, 0},
                                                 {0, 1000, 0},
                                                 {1000, 1000, 0},
                                                 {2000, 1000, 2},
                                                 {3000, 1000, 0}}));
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"x", u"", u"m", u"k1", u"", u"", u"", u"k2", u"c", u"d", u"", u"k3"}));
}

// A whole side means border width, colour and margin; the border masks leave the margin alone. A
// cleared border gets width 0 and the automatic colour.
TEST(TableEnd, ChangingSidesOfACellFormatStoresItOnce) {
  struct Case {
    const char* name;
    bool copy;
    u32 mask;
    std::array<u32, 4> widths;   // left, top, right, bottom
    std::array<u32, 4> margins;
    std::array<u32, 4> colours;
  };
  constexpr u32 R = 0x000000FF, G = 0x0000FF00, A = kColorAuto;
  const Case cases[] = {
      {"clear top and bottom whole", false, clear_side::kTop | clear_side::kBottom, {15, 0, 15, 0}, {50, 0, 50, 0}, {R, A, R, A}},
      {"clear left and right borders only", false, clear_side::kLeftBorder | clear_side::kRightBorder,
       {0, 15, 0, 15}, {50, 20, 50, 20}, {A, R, A, R}},
      {"copy the bottom whole", true, copy_side::kBottom, {15, 15, 15, 30}, {50, 20, 50, 70}, {R, R, R, G}},
      {"copy the right border only", true, copy_side::kRightBorder, {15, 15, 30, 15}, {50, 20, 50, 20}, {R, R, G, R}},
  };
  for (const Case& c : cases) {
    CTbl t;
    CellFormatRecord own = Framed(15, 50);
    // The top and bottom margins differ from the left and right ones, so a change to the wrong
    // side would show.
    own.SetU16(cell_format::kMargins + 2, 20);
    own.SetU16(cell_format::kMargins + 6, 20);
    CellFormatRecord other = Framed(30, 70);
    for (size_t side = 0; side < 4; ++side) other.SetU32(cell_format::kBorderColors + 4 * side, G);
    other.SetU16(cell_format::kMargins + 6, 70);
    TableCell cell;
    // Two different formats in an empty list get the indexes 1 and 2, so a changed one is expected
    // as number 3.
    cell.cellFormat = static_cast<u16>(AddUniqueCellFormat(t.cellFormats, own, false));
    const u16 source = static_cast<u16>(AddUniqueCellFormat(t.cellFormats, other, false));
    if (c.copy) {
      CopyCellFormatSides(t, cell, source, c.mask);
    } else {
      ClearCellFormatSides(t, cell, c.mask);
    }
    // The change is stored as a new format and the cell is pointed at it. Formats are shared
    // between cells, so editing one in place would change the other cells that use it.
    ASSERT_EQ(t.cellFormats.size(), 3u) << c.name;
    EXPECT_EQ(cell.cellFormat, 3u) << c.name;
    const CellFormatRecord& f = t.cellFormats[2];
    std::array<u32, 4> widths{}, margins{}, colours{};
    for (size_t side = 0; side < 4; ++side) {
      widths[side] = f.U16(cell_format::kBorderWidths + 2 * side);
      margins[side] = f.U16(cell_format::kMargins + 2 * side);
      colours[side] = f.U32(cell_format::kBorderColors + 4 * side);
    }
    EXPECT_EQ(widths, c.widths) << c.name;
    EXPECT_EQ(margins, c.margins) << c.name;
    EXPECT_EQ(colours, c.colours) << c.name;
    // A second cell starts from format 1 again. Ending at 3 once more shows that format 1 was left
    // as it was and that an equal result is found instead of being added twice.
    TableCell twin;
    twin.cellFormat = 1;
    if (c.copy) {
      CopyCellFormatSides(t, twin, source, c.mask);
    } else {
      ClearCellFormatSides(t, twin, c.mask);
    }
    EXPECT_EQ(twin.cellFormat, 3u) << c.name << ": the same result shares the format";
  }
}

// The cell above starts no merge, so there is nothing to join. The continuation keeps its text and
// its own record and gives up only the border between the two cells.
TEST(TableEnd, AContinuationWithoutAMatchingCellAboveLosesOnlyItsTop) {
  TableFixture f;
  f.finishRows = false;
  TableModel& t = f.Open({1000, 1000});
  f.TextRow(t, {u"a", u"b"});
  f.Row(t);
  f.TextCell(t, u"c");
  f.TextCell(t, u"d", cell_flag::kVerticalContinue);
  f.EndRow(t);
  f.Place(t, Framed(15));
  f.End();
  EXPECT_EQ(Shapes(f.Tables()), (std::vector<Shape>{{1, 2, 0}, {1, 2, 0}}));
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(Top(FormatOfCell(f.Tables(), 3)), 0u);
  EXPECT_EQ(Bottom(FormatOfCell(f.Tables(), 3)), 15u);
  // Both cells of the row shared one format after Place. The neighbour still having its top border
  // shows that only the continuation was given a changed format.
  EXPECT_EQ(Top(FormatOfCell(f.Tables(), 2)), 15u);
}

// The second row consists of its continuation alone, so deleting that text empties the row. With
// it removed, the merge has one row left, and the first record carries no merge flag.
TEST(TableEnd, ARowLeftWithoutTextByItsJoinedCellsIsRemoved) {
  TableFixture f;
  f.finishRows = false;
  TableModel& t = f.Open({1000});
  f.Row(t);
  f.TextCell(t, u"a", cell_flag::kVerticalRestart);
  f.EndRow(t);
  f.Row(t);
  f.TextCell(t, u"b", cell_flag::kVerticalContinue);
  f.EndRow(t);
  f.TextRow(t, {u"c"});
  f.Place(t);
  f.End();
  EXPECT_EQ(f.s->text, u"a\nc\n");
  EXPECT_EQ(Shapes(f.Tables()), (std::vector<Shape>{{1, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"a", u"c"}));
}

TEST(TableEnd, AJoinedCellTakesItsNestedTableAlong) {
  TableFixture f;
  f.finishRows = false;
  TableModel& t = f.Open({2000});
  f.Row(t);
  f.TextCell(t, u"top", cell_flag::kVerticalRestart);
  f.EndRow(t);
  f.Row(t);
  // The continuation holds a whole nested table, so joining it has to drop the nested table's text
  // and rows as well as the cell's own paragraph.
  f.Cell(t, cell_flag::kVerticalContinue);
  TableModel& nested = f.Open({1000});
  f.TextRow(nested, {u"n"});
  f.End();
  f.Para(u"");
  f.EndCell();
  f.EndRow(t);
  f.TextRow(t, {u"last"});
  f.Place(t);
  f.End();
  EXPECT_EQ(f.s->text, u"top\nlast\n");
  EXPECT_EQ(Shapes(f.Tables()), (std::vector<Shape>{{1, 1, 0}, {1, 1, 0}})) << "no record for the nested table";
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"top", u"last"}));
}

// Three rows of a long cell and a merged cell: the third would pass the text limit, so
// it starts a host table of its own and only looks merged.
TEST(TableEnd, MergedRowsPastTheTextLimitBecomeSeveralTablesThatLookMerged) {
  TableFixture f;
  f.finishRows = false;
  TableModel& t = f.Open({3000, 2000});
  // A row takes a little over 30,000 characters. Two rows, about 60,000, fit one host table; the
  // third would bring it to about 90,000.
  const std::u16string longText(30000, u'x');
  const u32 merge[3] = {cell_flag::kVerticalRestart, cell_flag::kVerticalContinue, cell_flag::kVerticalContinue};
  for (u32 m : merge) {
    f.Row(t);
    f.TextCell(t, longText);
    f.TextCell(t, m == cell_flag::kVerticalRestart ? u"m" : u"", m);
    f.EndRow(t);
  }
  f.Place(t, Framed(15));
  f.End();
  // The first two rows are really joined. The third is a record of its own without the flag, since
  // a merge cannot reach across two host tables.
  EXPECT_EQ(Shapes(f.Tables()), (std::vector<Shape>{{2, 2, story_table::kVerticallyMerged}, {1, 2, 0}}));
  // The borders on both sides of the cut are removed in the merged column only, so the two cells
  // look like one. The long cell below the cut, number 4, keeps its top border.
  EXPECT_EQ(Bottom(FormatOfCell(f.Tables(), 1)), 0u) << "the merge's first cell, above the cut";
  EXPECT_EQ(Top(FormatOfCell(f.Tables(), 5)), 0u) << "the continuation below the cut";
  EXPECT_EQ(Top(FormatOfCell(f.Tables(), 4)), 15u);

  // The story needs its format run and its last paragraph finished before it can be turned into
  // blocks.
  f.CloseStory();
  BlockList blocks;
  ConvertStoryToBlocks(*f.s, blocks, f.imp.blockContext);
  const auto readers = bfx::ReadBackAll(blocks);
  // The cut between the blocks falls on the border between the two host tables, so each block
  // holds one of them.
  ASSERT_EQ(readers.size(), 2u);
  EXPECT_EQ(readers[0].tableCount, 1u);
  EXPECT_EQ(readers[1].tableCount, 1u);
}

// ---- formula references

TEST(TableEnd, CellsNamedByAFormulaAreTypedByTheirText) {
  struct Case {
    const char* name;
    std::vector<Texts> rows;
    size_t row, cell;  // the formula's cell
    u32 direction;
    std::vector<u8> types;  // of every cell, row by row
  };
  // Number cells have type 1; the formula's own cell stays 0. The walk passes over "abc" without
  // stopping, accepts leading blanks and a sign set apart from its digits, and counts an empty
  // cell as a number, but not a lone "-". LEFT and RIGHT leave the cells on the formula's other
  // side untouched, and a change in the number of cells ends the walk upwards.
  const Case cases[] = {
      {"ABOVE",
       {{u"12"}, {u" -3"}, {u"abc"}, {u""}, {u"+ 5"}, {u"=SUM"}},
       5, 0, kCellRefersAbove, {1, 1, 0, 1, 1, 0}},
      {"BELOW from the first row carrying it", {{u"=SUM"}, {u".5"}, {u"\t7"}, {u"  "}}, 0, 0, kCellRefersBelow, {0, 1, 1, 0}},
      {"LEFT", {{u"1", u"x", u"=SUM", u"2"}}, 0, 2, kCellRefersLeft, {1, 0, 0, 0}},
      {"RIGHT", {{u"1", u"=SUM", u"-", u"3"}}, 0, 1, kCellRefersRight, {0, 0, 0, 1}},
      {"ABOVE stops at a row of another cell count", {{u"1", u"2"}, {u"3"}, {u"=SUM"}}, 2, 0, kCellRefersAbove, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    TableFixture f;
    f.finishRows = false;
    TableModel& t = f.Open({1000, 1000, 1000, 1000});
    for (const Texts& row : c.rows) f.TextRow(t, row);
    // The direction is set before Place because Place gathers the cells' flags into their row and
    // table.
    t.rows[c.row].cells[c.cell].flags |= c.direction;
    f.Place(t);
    f.End();
    std::vector<u8> types;
    for (const auto& cell : f.Tables().cells) types.push_back(cell.U8(story_cell::kCellType));
    EXPECT_EQ(types, c.types) << c.name;
  }
}

TEST(TableEnd, ANumberCellTakesTheHostsSeparatorsWhenTheDocumentHasItsOwn) {
  TableFixture f;
  // The document writes a comma before the decimals and a point between thousands, the reverse of
  // what the cell is to hold afterwards.
  f.imp.blockContext.separators = {u',', u'.', u';', true};
  f.finishRows = false;
  TableModel& t = f.Open({1000, 1000});
  f.TextRow(t, {u"1.234,5", u"x"});
  // The first cell here is a number too, but no formula refers to it, so it must keep its comma.
  f.TextRow(t, {u",5", u"=SUM"});
  t.rows[1].cells[1].flags |= kCellRefersAbove;
  // Each cell of the second row refers to the one above it, so "1.234,5" is typed as a number and
  // rewritten, while "x" is looked at and left as text.
  t.rows[1].cells[0].flags |= kCellRefersAbove;
  f.Place(t);
  f.End();
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"1,234.5", u"x", u",5", u"=SUM"}));
  EXPECT_EQ(f.Tables().cells[0].U8(story_cell::kCellType), kCellTypeNumber);
  EXPECT_EQ(f.Tables().cells[1].U8(story_cell::kCellType), 0u);
}

// ---- writing and cutting

TEST(TableEnd, NestedTablesFollowTheirRowWhoseRecordCoversThem) {
  TableFixture f;
  TableModel& outer = f.Open({2000, 2000});
  f.TextRow(outer, {u"a", u"b"});
  f.Row(outer);
  f.TextCell(outer, u"c");
  f.Cell(outer);
  TableModel& nested = f.Open({1000});
  f.TextRow(nested, {u"n1"});
  f.TextRow(nested, {u"n2"});
  f.End();
  f.Para(u"");
  f.EndCell();
  f.EndRow(outer);
  f.TextRow(outer, {u"e", u"f"});
  f.End();
  // The fixture's three outer rows and the nested table's two rows make five records, with the
  // nested ones directly behind the row that holds them.
  EXPECT_EQ(Shapes(f.Tables()), (std::vector<Shape>{{1, 2, 0}, {1, 2, 0}, {1, 1, 0}, {1, 1, 0}, {1, 2, 0}}));
  std::vector<std::pair<u32, u32>> cellRanges;
  for (const auto& r : f.Tables().tables) cellRanges.emplace_back(r.U32(story_table::kFirstCell), r.U32(story_table::kEndCell));
  // Ranges count from 0 and exclude their end. The second outer row owns cells 2 and 3, but its
  // range runs to 6 and so takes in the nested cells 4 and 5; the next row starts at 6.
  EXPECT_EQ(cellRanges, (std::vector<std::pair<u32, u32>>{{0, 2}, {2, 6}, {4, 5}, {5, 6}, {6, 8}}));
  // The outer cell's text includes the texts of its nested cells, which appear again under their
  // own records.
  EXPECT_EQ(CellTexts(*f.s), (Texts{u"a", u"b", u"c", u"n1\nn2", u"n1", u"n2", u"e", u"f"}));
}

// A table of 3,000 rows, about 100,000 characters: cut only at row ends, every block
// verified, the cells' texts in order.
TEST(TableCutting, ALongTableIsCutOnlyAtRowEnds) {
  TableFixture f;
  f.Para(u"before");
  TableModel& t = f.Open({3000, 3000});
  Texts expected;
  std::vector<u32> rowEnds;
  for (u32 r = 0; r < 3000; ++r) {
    // Texts of changing length keep the row ends at uneven distances, and the changing letter
    // shows up rows that are swapped or lost.
    const std::u16string a = u"row " + std::u16string(1, static_cast<char16_t>(u'A' + r % 26)) + u" left text",
                         b = u"right cell text " + std::u16string(r % 7, u'y');
    f.TextRow(t, {a, b});
    expected.push_back(a);
    expected.push_back(b);
    // The ends are noted in rising order, as the binary search below needs. They stay valid after
    // the table's end because this table has no text to delete.
    rowEnds.push_back(f.Len());
  }
  f.End();
  f.Para(u"after");
  ASSERT_GT(f.Len(), 100000u);
  f.CloseStory();
  BlockList blocks;
  ConvertStoryToBlocks(*f.s, blocks, f.imp.blockContext);
  const auto readers = bfx::ReadBackAll(blocks);
  ASSERT_GE(readers.size(), 5u);
  Texts got;
  for (size_t i = 0; i < readers.size(); ++i) {
    const CBlockReader& r = readers[i];
    if (i + 1 < readers.size()) {
      const u32 end = blocks[i]->endPosition;
      // Position 7 is the end of "before" and its mark, the one allowed cut that is not a row end.
      // The last block is not checked, as it ends with the text behind the table.
      EXPECT_TRUE(end == 7 || std::binary_search(rowEnds.begin(), rowEnds.end(), end)) << "block " << i + 1 << " ends at " << end;
    }
    // The section is a run of tables, each a head followed directly by rows times columns cell
    // records. Both loops must step p by the exact sizes, or the next table would be read from the
    // wrong place.
    const u8* p = r.section[kSecTables];
    for (u32 k = 0; k < r.tableCount; ++k) {
      const u32 cells = u32{LoadU16(p + host_table::kRows)} * LoadU16(p + host_table::kColumns);
      p += host_table::kHeadSize;
      for (u32 c = 0; c < cells; ++c, p += host_table_cell::kSize) {
        const u32 start = LoadU16(p + host_table_cell::kStart), end = LoadU16(p + host_table_cell::kEnd);
        // Cell positions count from 1 within the block, and the end is the position of the cell's
        // mark. Leaving out the + 1 in the length drops that mark.
        got.push_back(std::u16string(r.text + start - 1, end - start));
      }
    }
  }
  EXPECT_TRUE(got == expected) << "the cells' texts in order";
}

TEST(TableCutting, ARowOverABlocksLengthFailsWithCode9) {
  TableFixture f;
  TableModel& t = f.Open({3000, 3000});
  // The row is 40,001 + 30,001 = 70,002 characters long. Blocks are cut at row ends, so a single
  // row of that length cannot be divided.
  f.TextRow(t, {std::u16string(40000, u'a'), std::u16string(30000, u'b')});
  f.End();
  f.CloseStory();
  BlockList blocks;
  // Ending the table raises no error; the length is first refused when the story is cut into
  // blocks.
  EXPECT_EQ(sfx::CodeOf([&] { ConvertStoryToBlocks(*f.s, blocks, f.imp.blockContext); }), kResultGeneralError);
}

TEST(TableCutting, AHeaderIsCutBeforeATablePastTheBlockLimit) {
  TableFixture f;
  const std::u16string before(40000, u'p');
  f.Para(before);
  TableModel& t = f.Open({3000, 3000});
  f.TextRow(t, {std::u16string(15000, u'a'), std::u16string(15000, u'b')});
  f.End();
  f.Para(u"after");
  f.CloseStory();
  // The text before the table takes 40,001 characters and the table 30,002, so the limit falls
  // inside the table.
  f.s->Truncate(kMaxBlockChars);
  BlockList blocks;
  // This call writes one block and does not go on to a second. A table that does not fit whole is
  // left out together with what follows it.
  WriteStoryBlock(*f.s, blocks, f.imp.blockContext);
  ASSERT_EQ(blocks.size(), 1u);
  const CBlockReader r = bfx::ReadBack(*blocks[0]);
  EXPECT_EQ(r.tableCount, 0u);
  // The 40,000 letters and their paragraph mark.
  EXPECT_EQ(r.charCount, before.size() + 1);
  EXPECT_TRUE(bfx::BlockText(r) == before + u"\n") << "the text before the table";
}

// ---- whole documents

std::string P(const std::string& text) { return text.empty() ? "<w:p/>" : "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
// The properties must come before the content, as the format requires of w:tcPr.
std::string Tc(const std::string& content, const std::string& props = "") {
  return "<w:tc>" + (props.empty() ? "" : "<w:tcPr>" + props + "</w:tcPr>") + content + "</w:tc>";
}
std::string Tr(const std::string& cells) { return "<w:tr>" + cells + "</w:tr>"; }
std::string Tbl(const std::vector<u32>& grid, const std::string& rows) {
  std::string g;
  for (u32 w : grid) g += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
  return "<w:tbl><w:tblGrid>" + g + "</w:tblGrid>" + rows + "</w:tbl>";
}

// A scripted font service stands in for installed fonts, so the result does not depend on the
// machine. It and the hooks live until the import returns.
zvtest::ImportResult ImportParts(const std::string& body, std::vector<zvtest::Entry> more = {}) {
  zvtest::ScriptedFontService fonts;
  fonts.Install({u"Times New Roman", {}, {}, 0});
  qo::ImportHooks hooks;
  hooks.fontService = &fonts;
  return zvtest::ImportBlock(zvtest::Package(zvtest::Document(body), std::move(more)), nullptr, 1800, &hooks);
}

// The host tables of a block: their shapes, and each cell's text and merge flags.
struct BlockTables {
  std::vector<Shape> shapes;
  Texts texts;
  std::vector<u16> merges;
  u32 lastEnd = 0;  // where the block's last table ends
};

BlockTables TablesOf(const CBlockReader& r) {
  BlockTables b;
  // A block without the flag has no table section to read, which is normal for a block cut before
  // a table.
  if (!(r.sectionFlags & section_flag::kTables)) return b;
  const u8* p = r.Section(kSecTables);
  for (u32 t = 0; t < r.tableCount; ++t) {
    const u32 rows = LoadU16(p + host_table::kRows), columns = LoadU16(p + host_table::kColumns);
    // The flags are not read from the block, so expected shapes carry 0 here even for rows joined
    // by a merge.
    b.shapes.push_back({rows, columns, 0});
    p += host_table::kHeadSize;
    for (u32 k = 0; k < rows * columns; ++k, p += host_table_cell::kSize) {
      const u32 start = LoadU16(p + host_table_cell::kStart), end = LoadU16(p + host_table_cell::kEnd);
      // An absorbed or joined cell can have its end before its start. The numbers are unsigned, so
      // subtracting without this test would ask for an enormous string.
      b.texts.push_back(end >= start ? std::u16string(r.text + start - 1, end - start) : std::u16string());
      b.merges.push_back(static_cast<u16>(LoadU16(p + host_table_cell::kMergeFlags)));
      // The largest end is kept, not the latest one read: cells of nested tables are listed behind
      // their outer row but may end before it does.
      b.lastEnd = std::max(b.lastEnd, end);
    }
  }
  return b;
}

// Gives a reader for each block of the main story, in document order, parsed from the offsets the
// document view lists.
std::vector<CBlockReader> MainBlocks(const std::vector<uint8_t>& doc) {
  HostDocView view;
  ReadHostDocument(doc.data(), doc.size(), view);
  std::vector<CBlockReader> out;
  for (size_t at : view.blocks) {
    CBlockReader& r = out.emplace_back();
    r.Parse(doc.data() + at, doc.data() + doc.size(), kParseNames);
  }
  return out;
}

TEST(WholeDocuments, TablesNestedThreeDeepKeepTheirTextsInPlace) {
  const std::string inner = Tbl({1500}, Tr(Tc(P("inner"))));
  // The second cell, "side", follows the nested table's cell, so text behind the innermost table
  // has to keep its place too.
  const std::string middle = Tbl({2500}, Tr(Tc(P("middle") + inner + P("")) + Tc(P("side"))));
  const std::string body = P("before") + Tbl({4000, 2000}, Tr(Tc(P("outer") + middle + P("")) + Tc(P("right")))) + P("after");
  const zvtest::ImportResult r = ImportParts(body);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(zvtest::ReadMainStory(r.doc).text, std::u16string(u"before\nouter\nmiddle\ninner\nside\nright\nafter\n") + u'\0')
      << "the empty paragraphs after the nested tables are gone";
  const BlockTables t = TablesOf(MainBlocks(r.doc).at(0));
  // The records go from the outside in: the outer row, the middle one, then the innermost with its
  // single cell.
  EXPECT_EQ(t.shapes, (std::vector<Shape>{{1, 2, 0}, {1, 2, 0}, {1, 1, 0}}));
  EXPECT_EQ(t.texts, (Texts{u"outer\nmiddle\ninner\nside", u"right", u"middle\ninner", u"side", u"inner"}));
}

TEST(WholeDocuments, MergedCellsKeepTheFirstCellsText) {
  const std::string h = Tr(Tc(P("h1"), "<w:hMerge w:val=\"restart\"/>") + Tc(P("h2"), "<w:hMerge/>") + Tc(P("h3")));
  const std::string v1 = Tr(Tc(P("a")) + Tc(P("v1"), "<w:vMerge w:val=\"restart\"/>") + Tc(P("b")));
  const std::string v2 = Tr(Tc(P("c")) + Tc(P("v2"), "<w:vMerge/>") + Tc(P("d")));
  const zvtest::ImportResult r = ImportParts(Tbl({1000, 1000, 1000}, h + v1 + v2) + P("end"));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(zvtest::ReadMainStory(r.doc).text, std::u16string(u"h1\nh3\na\nv1\nb\nc\nd\nend\n") + u'\0');
  const BlockTables t = TablesOf(MainBlocks(r.doc).at(0));
  // The row merged only sideways stays a table of its own; the two rows joined by the vertical
  // merge form one table of two rows.
  EXPECT_EQ(t.shapes, (std::vector<Shape>{{1, 3, 0}, {2, 3, 0}}));
  EXPECT_EQ(t.texts, (Texts{u"h1", u"", u"h3", u"a", u"v1", u"b", u"c", u"", u"d"}));
  // Row by row: 4 and 1 for the horizontal pair, nothing for the row that starts the vertical
  // merge, and 2 for the cell that continues it.
  EXPECT_EQ(t.merges, (std::vector<u16>{4, 1, 0, 0, 0, 0, 0, 2, 0}));
}

TEST(WholeDocuments, ANestedTableThatCannotShrinkEndsTheImportWithCode9) {
  const std::string nested = Tbl({1000}, Tr(Tc(P("wide"))));
  const zvtest::ImportResult r = ImportParts(Tbl({100}, Tr(Tc(P("x") + nested + P("")))) + P(""));
  EXPECT_EQ(r.code, kResultGeneralError);
  // A failed import hands back no partly written document.
  EXPECT_TRUE(r.doc.empty());
}

TEST(WholeDocuments, ALongTableIsCutAtRowEndsAndEveryBlockVerifies) {
  std::string rows;
  Texts expected;
  for (u32 k = 0; k < 3000; ++k) {
    // The row number makes each first cell unique, so a lost, doubled or swapped row shows in the
    // comparison.
    const std::string a = "row " + std::to_string(k) + " first cell", b = "second cell " + std::string(k % 9, 'z');
    rows += Tr(Tc(P(a)) + Tc(P(b)));
    expected.push_back(std::u16string(a.begin(), a.end()));
    expected.push_back(std::u16string(b.begin(), b.end()));
  }
  const zvtest::ImportResult r = ImportParts(P("start") + Tbl({4000, 4000}, rows) + P("end"));
  ASSERT_EQ(r.code, 0);
  const std::vector<CBlockReader> blocks = MainBlocks(r.doc);
  ASSERT_GE(blocks.size(), 5u);
  Texts got;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const BlockTables t = TablesOf(blocks[i]);
    got.insert(got.end(), t.texts.begin(), t.texts.end());
    // Every block but the first (cut before the table) and the last ends with a row.
    if (i > 0 && i + 1 < blocks.size()) {
      // The last cell's end is the block's last character, so nothing of a following row was taken
      // along.
      EXPECT_EQ(t.lastEnd, blocks[i].charCount) << "block " << i + 1;
    }
  }
  EXPECT_TRUE(got == expected) << "the cells' texts in order, " << got.size() << " of " << expected.size();
}

// A header is stored as one block, so its text cannot go on in another. The 40,001 characters
// before the table fit; the table's 30,002 more do not, and the table and "tail" are left out.
TEST(WholeDocuments, AHeaderIsCutBeforeItsTablePastTheBlockLimit) {
  const std::string lead(40000, 'p');
  const std::string header = std::string("<w:hdr xmlns:w=\"") + zvtest::kWordNs + "\">" + P(lead) +
                             Tbl({3000, 3000}, Tr(Tc(P(std::string(15000, 'a'))) + Tc(P(std::string(15000, 'b'))))) +
                             P("tail") + "</w:hdr>";
  const std::string body = P("main") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
  const std::string rels = zvtest::Relationship(
      "rIdH", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header", "header1.xml");
  const zvtest::ImportResult r =
      ImportParts(body, {{"word/_rels/document.xml.rels", zvtest::Relationships(rels)}, {"word/header1.xml", header}});
  ASSERT_EQ(r.code, 0);
  HostDocView view;
  ReadHostDocument(r.doc.data(), r.doc.size(), view);
  ASSERT_EQ(view.sections.size(), 1u);
  const SectionPart* block = nullptr;
  // The section's parts are of several kinds, so the header is picked by kind and by the bit of
  // the default header.
  for (const SectionPart& part : view.sections[0].parts) {
    if (part.kind == SectionPartKind::kBlock && part.bit == section_record::kDefaultHeaderBlock) block = &part;
  }
  // Stops the test here, as the lines below read through the pointer.
  ASSERT_NE(block, nullptr);
  CBlockReader h;
  // The block's own size bounds the parse, so the reader cannot run on into the part behind it.
  h.Parse(r.doc.data() + block->offset, r.doc.data() + block->offset + block->size, kParseNames);
  EXPECT_EQ(h.tableCount, 0u);
  EXPECT_EQ(h.charCount, lead.size() + 1);
  EXPECT_TRUE(bfx::BlockText(h) == std::u16string(lead.begin(), lead.end()) + u"\n") << "the text before the table";
}

}  // namespace
