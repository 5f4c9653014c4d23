// The import's table model: the defaults of a new table, its rows and cells, the nesting
// of tables, the grid a cell's span reaches, and the formats a cell's paragraphs start
// from.
#include <gtest/gtest.h>

#include "tests/import/tablefixture.h"

namespace {

using namespace qo;
using zvtest::TableFixture;

// Only the style decides here: the loop stops at the first side whose style is anything but the
// not-given mark, and sizes are not looked at. A set without sides would count as not given.
bool AllNotGiven(const BorderSet& set) {
  for (const BorderSpec& b : set) {
    if (b.style != kBorderNotGiven) return false;
  }
  return true;
}

TEST(TableModel, ANewTableStartsFromTheDefaults) {
  TableFixture f(9360);
  TableModel& t = f.Open({});
  EXPECT_EQ(t.tableProps.look, 0x04A0u);
  EXPECT_EQ(t.tableProps.alignment, kTableAlignStart);
  EXPECT_EQ(t.tableProps.margins, (CellMargins{108, 0, 108, 0}));
  EXPECT_EQ(t.tableProps.rowBandSize, 0u);
  EXPECT_EQ(t.tableProps.columnBandSize, 0u);
  EXPECT_EQ(t.tableProps.outdent, -1);
  EXPECT_EQ(t.tableProps.shading.pattern, kShadingNil);
  EXPECT_TRUE(AllNotGiven(t.tableProps.borders));
  for (const BorderSet& part : t.tableProps.partBorders) EXPECT_TRUE(AllNotGiven(part));
  EXPECT_EQ(t.rowProps.alignment, -1);
  EXPECT_EQ(t.rowProps.margins.left, kMarginNotGiven);
  EXPECT_EQ(t.rowProps.shading.pattern, kShadingNotGiven);
  EXPECT_EQ(t.cellProps.gridSpan, 1u) << "a cell without w:gridSpan spans one column";
  EXPECT_EQ(t.cellProps.verticalAlignment, kCellAlignTop);
  EXPECT_TRUE(AllNotGiven(t.cellProps.borders));
  EXPECT_EQ(t.rowBandBit, 0x20u);
  EXPECT_EQ(t.columnBandBit, 0x80u);
  EXPECT_EQ(t.referenceWidth, 9360u) << "the text-area width when the table starts";
  // A start of 1 with an end of 0 is the empty range: the end is inclusive, so it lies one below
  // the start until text arrives.
  EXPECT_EQ(t.start, 1u);
  EXPECT_EQ(t.end, 0u);
}

// Builds a table inside the third cell of the outer table's second row, and another inside that
// one, then closes them from the inside out. The links to the parent are checked while all three
// are open, because each End moves the current table up one level.
TEST(TableModel, TablesNestThreeDeepInTheirParentsCurrentCells) {
  TableFixture f;
  TableModel& outer = f.Open({2000, 2000, 2000});
  f.TextRow(outer, {u"a", u"b", u"c"});
  f.Row(outer);
  f.TextCell(outer, u"d");
  f.TextCell(outer, u"e");
  f.Cell(outer);
  TableModel& middle = f.Open({1500});
  f.Row(middle);
  f.Cell(middle);
  f.Para(u"m");
  TableModel& inner = f.Open({1000});

  EXPECT_EQ(f.Tables().depth, 3u);
  EXPECT_EQ(f.Tables().outermost.get(), &outer);
  EXPECT_EQ(f.Tables().current.get(), &inner);
  EXPECT_EQ(std::make_tuple(middle.depth, middle.parent, middle.parentRow, middle.parentCell),
            std::make_tuple(2u, static_cast<CTbl*>(&outer), 1u, 2u))
      << "the parent's current row and cell, 0-based";
  EXPECT_EQ(std::make_tuple(inner.depth, inner.parent, inner.parentRow, inner.parentCell),
            std::make_tuple(3u, static_cast<CTbl*>(&middle), 0u, 0u));
  ASSERT_EQ(outer.nested.size(), 1u);
  EXPECT_EQ(outer.nested[0].get(), &middle);
  // The nesting mark is set on the cell, its row and its table along the path to the inner table.
  // The outer table's first row holds no table, so it stays unmarked.
  EXPECT_TRUE(outer.rows[1].cells[2].flags & cell_flag::kNestedTable);
  EXPECT_TRUE(outer.rows[1].flags & cell_flag::kNestedTable);
  EXPECT_FALSE(outer.rows[0].flags & cell_flag::kNestedTable);
  EXPECT_TRUE(middle.flags & cell_flag::kNestedTable);
  // Positions count from 1, so a table opened after n characters starts at n + 1.
  EXPECT_EQ(inner.start, f.Len() + 1);

  f.TextRow(inner, {u"i"});
  f.End();
  EXPECT_EQ(f.Tables().current.get(), &middle) << "the end hands back to the parent";
  EXPECT_EQ(f.Tables().depth, 2u);
  // WordprocessingML requires a paragraph at the end of a cell, even straight after a nested
  // table, so an empty one goes in before the cell is closed.
  f.Para(u"");
  f.EndCell();
  f.EndRow(middle);
  f.End();
  EXPECT_EQ(f.Tables().current.get(), &outer);
  f.Para(u"");
  f.EndCell();
  f.EndRow(outer);
  f.End();
  EXPECT_EQ(f.Tables().current, nullptr);
  EXPECT_EQ(f.Tables().outermost, nullptr);
  EXPECT_EQ(f.Tables().depth, 0u);
  EXPECT_EQ(f.Tables().tables.size(), 4u) << "two rows of the outer table, then the middle and inner tables";
  // A cell's text takes in the text of tables nested in it. The outer table's sixth cell and the
  // middle table's only cell therefore both read "m\ni", and the inner cell adds its own "i": six,
  // one and one make eight entries.
  EXPECT_EQ(zvtest::CellTexts(*f.s), (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e", u"m\ni", u"m\ni", u"i"}));
}

TEST(TableModel, ACellEndKeepsItsMergeBitsAndProperties) {
  TableFixture f;
  TableModel& t = f.Open({1000, 1000});
  f.Row(t);
  TableCell& c = f.Cell(t, cell_flag::kVerticalRestart, 2);
  f.Para(u"ab");
  EXPECT_TRUE(t.flags & table_flag::kInCell);
  f.EndCell();
  EXPECT_FALSE(t.flags & table_flag::kInCell);
  // With an inclusive end, 1 to 3 is three positions for the two letters of "ab", so the range
  // reaches one past the last letter.
  EXPECT_EQ(std::make_pair(c.start, c.end), std::make_pair(1u, 3u));
  EXPECT_EQ(c.flags, cell_flag::kVerticalRestart);
  // Ending a cell also adds an entry to endedCells, which carries the span of 2 given when the
  // cell began.
  ASSERT_EQ(t.endedCells.size(), 1u);
  EXPECT_EQ(t.endedCells[0].gridSpan, 2u);

  TableCell& empty = f.Cell(t);
  f.EndCell();
  EXPECT_EQ(empty.end + 1, empty.start) << "a cell that received no character";
}

TEST(TableModel, ACellBeyondTheGridAppendsColumnsUpToTheBound) {
  struct Case {
    // Each row gives the grid before placing, the arguments of the call, and the grid widths and
    // end column expected afterwards. The end is exclusive: first 1 with span 3 covers columns 1
    // to 3 and ends at 4. A preferred width of 1001 over two new columns gives 500 each, the odd
    // twip being dropped.
    const char* name;
    std::vector<u32> grid;
    u32 tableWidth;
    u32 first, span, preferred;
    std::vector<u32> widths;
    u32 end;
  };
  const Case cases[] = {
      {"inside the grid", {500, 500, 500}, 0, 1, 2, 0, {500, 500, 500}, 3},
      {"a span of 0 counts 1", {500}, 0, 0, 0, 0, {500}, 1},
      {"past the grid, no width", {500, 500}, 0, 1, 3, 0, {500, 500, 283, 283}, 4},
      {"from the grid's end, its width shared", {500, 500}, 0, 2, 2, 1001, {500, 500, 500, 500}, 4},
      {"a fixed 4000-twip table scaled back, rounding from the last column",
       {1500, 1500, 1000},
       4000,
       2,
       3,
       0,
       {1308, 1308, 872, 247, 265},
       5},
  };
  for (const Case& c : cases) {
    TableFixture f;
    TableModel& t = f.Open(c.grid);
    // The table width has to be in place before the call, which scales the grid to it. In the last
    // row the five widths add up to 4000 again, while a width of 0 lets the grid grow, as from
    // 1000 to 1566 in the third row.
    t.tableProps.widthTwips = c.tableWidth;
    TableCell cell;
    EXPECT_EQ(PlaceCellInGrid(t, cell, c.first, c.span, c.preferred), c.end) << c.name;
    std::vector<u32> widths;
    u32 total = 0;
    for (const GridColumn& g : t.grid) {
      widths.push_back(g.width);
      total += g.width;
    }
    EXPECT_EQ(widths, c.widths) << c.name;
    // gridTotal is kept beside the columns, so adding or rescaling columns must update it too.
    EXPECT_EQ(t.gridTotal, total) << c.name;
    // After placing, cell.width holds the exclusive end column and not twips: the third row gives
    // left 1 and width 4.
    EXPECT_EQ(std::make_pair(cell.left, cell.width), std::make_pair(std::min(c.first, c.end - 1), c.end)) << c.name;
  }

  // w:gridSpan="2000000000" stops at the bound, its span clipped.
  TableFixture f;
  TableModel& t = f.Open({500});
  TableCell cell;
  EXPECT_EQ(PlaceCellInGrid(t, cell, 1, 2000000000, 0), kMaxGridColumns);
  EXPECT_EQ(t.grid.size(), kMaxGridColumns);
  // The cell starts at column 1, so one column fewer than the bound is left for its span.
  EXPECT_EQ(cell.gridSpan, kMaxGridColumns - 1);
  // A cell starting at the bound has no column of its own. It is moved back onto the last column
  // with a span of 1, and the grid does not grow.
  TableCell beyond;
  EXPECT_EQ(PlaceCellInGrid(t, beyond, kMaxGridColumns, 5, 0), kMaxGridColumns);
  EXPECT_EQ(std::make_pair(beyond.left, beyond.gridSpan), std::make_pair(kMaxGridColumns - 1, 1u));
  for (u32 k = 0; k < 2000; ++k) AddGridColumn(t, 10);
  EXPECT_EQ(t.grid.size(), kMaxGridColumns) << "w:gridCol past the bound is dropped";
}

TEST(TableModel, ACellsParagraphsStartFromTheCellFormatsOnlyWithATableStyle) {
  TableFixture f;
  TableModel& t = f.Open({});
  t.cellParaFormat.jc = 1;
  t.cellCharFormat.size = 48;
  f.imp.paraFormat.jc = kJustifyLeft;
  // Without a style definition the call returns false and leaves the import's formats alone,
  // although the table has cell formats set.
  EXPECT_FALSE(RestoreCellFormats(t, f.imp));
  EXPECT_EQ(f.imp.paraFormat.jc, kJustifyLeft);
  StyleDef style;
  style.type = kStyleTable;
  // The table keeps only the address of this local, so the style has to outlive the call that
  // follows.
  t.styleDef = &style;
  EXPECT_TRUE(RestoreCellFormats(t, f.imp));
  EXPECT_EQ(f.imp.paraFormat.jc, 1u);
  EXPECT_EQ(f.imp.charFormat.size, 48u);
}

}  // namespace
