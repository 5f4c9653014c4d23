// The story's table lists: truncation, deletion shifts, unused cell formats, the
// permission queue of a table, and anchor moves of shape subtrees.
#include <gtest/gtest.h>

#include "hostdoc/objects.h"
#include "hostdoc/ranges.h"
#include "hostdoc/tables.h"

namespace {

using namespace qo;

StoryCellRecord Cell(u32 start, u32 end, u32 format) {
  StoryCellRecord c;
  c.SetU32(story_cell::kStart, start);
  c.SetU32(story_cell::kEnd, end);
  c.SetU16(story_cell::kCellFormatIndex, format);
  return c;
}

StoryTableRecord Table(u32 firstCell, u32 endCell) {
  StoryTableRecord t;
  t.SetU32(story_table::kRowCount, 1);
  t.SetU32(story_table::kFirstRowCells, endCell - firstCell);
  t.SetU32(story_table::kFirstCell, firstCell);
  t.SetU32(story_table::kEndCell, endCell);
  return t;
}

CellFormatRecord Shaded(u32 colour) {
  CellFormatRecord f = DefaultCellFormat();
  f.SetU32(cell_format::kShading, colour);
  return f;
}

// Two tables: cells 5..9 and 10..14 (formats 1, 2), then 30..34 and 35..39 (formats 3, 2).
StoryTables TwoTables() {
  StoryTables t;
  ReserveTableLists(t);
  t.cellFormats = {Shaded(1), Shaded(2), Shaded(3)};
  t.cells = {Cell(5, 9, 1), Cell(10, 14, 2), Cell(30, 34, 3), Cell(35, 39, 2)};
  t.tables = {Table(0, 2), Table(2, 4)};
  return t;
}

TEST(StoryTables, TruncateCutsBackToTheStartOfASplitTable) {
  struct Case {
    const char* name;
    u32 length;
    u32 expected;
    size_t tables, cells, formats;
  };
  const Case cases[] = {
      {"after every table", 50, 50, 2, 4, 3},
      {"at the end of the last cell", 39, 39, 2, 4, 3},
      {"inside the second table", 36, 29, 1, 2, 2},
      {"between the tables", 20, 20, 1, 2, 2},
      {"inside the first table", 7, 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    StoryTables t = TwoTables();
    EXPECT_EQ(t.Truncate(c.length), c.expected) << c.name;
    EXPECT_EQ(t.tables.size(), c.tables) << c.name;
    EXPECT_EQ(t.cells.size(), c.cells) << c.name;
    EXPECT_EQ(t.cellFormats.size(), c.formats) << c.name;
  }
}

TEST(StoryTables, DroppingUnusedCellFormatsRenumbersTheKeptOnesInOrder) {
  StoryTables t = TwoTables();
  t.cells = {Cell(5, 9, 3), Cell(10, 14, 1)};
  t.DropUnusedCellFormats();
  ASSERT_EQ(t.cellFormats.size(), 2u);
  EXPECT_EQ(t.cellFormats[0], Shaded(1));
  EXPECT_EQ(t.cellFormats[1], Shaded(3));
  EXPECT_EQ(t.cells[0].CellFormatIndex(), 2u);
  EXPECT_EQ(t.cells[1].CellFormatIndex(), 1u);
}

TEST(StoryTables, DeletionMovesLaterCellsAndShrinksTheCellThatHoldsIt) {
  struct Case {
    const char* name;
    u32 from, to;
    std::vector<std::pair<u32, u32>> expected;
  };
  const Case cases[] = {
      {"after every cell", 40, 45, {{5, 9}, {10, 14}, {30, 34}, {35, 39}}},
      {"before the tables", 1, 2, {{3, 7}, {8, 12}, {28, 32}, {33, 37}}},
      {"inside a cell", 11, 12, {{5, 9}, {10, 12}, {28, 32}, {33, 37}}},
      {"between the tables", 20, 24, {{5, 9}, {10, 14}, {25, 29}, {30, 34}}},
  };
  for (const Case& c : cases) {
    StoryTables t = TwoTables();
    DeleteTableRange(t, c.from, c.to);
    std::vector<std::pair<u32, u32>> got;
    for (const auto& cell : t.cells) got.emplace_back(cell.Start(), cell.End());
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(TableModel, QueuedPermissionsStayInColumnOrderAndSetTheTargetColumn) {
  CTbl table;
  auto a = MakeRangePermData();
  a->firstColumn = 3;
  auto b = MakeRangePermData();
  b->firstColumn = 1;
  auto c = MakeRangePermData();
  c->firstColumn = 3;
  table.QueuePermission(a);
  EXPECT_EQ(table.targetColumn, 4u);
  table.QueuePermission(b);
  table.QueuePermission(c);
  ASSERT_EQ(table.permissionQueue.size(), 3u);
  EXPECT_EQ(table.permissionQueue[0], b);
  EXPECT_EQ(table.permissionQueue[1], a);
  EXPECT_EQ(table.permissionQueue[2], c) << "equal columns keep their arrival order";
  EXPECT_EQ(table.targetColumn, 2u);
}

TEST(ShapeItems, SetAnchorPosTreeReachesEveryDescendant) {
  auto top = std::make_shared<CFIShape>();
  auto group = std::make_shared<CFIShape>();
  auto leaf = std::make_shared<CFIShape>();
  group->children = {leaf, nullptr};
  top->children = {group};
  top->anchorChar = group->anchorChar = leaf->anchorChar = 9;
  CFIShape::SetAnchorPosTree(*top, 4);
  EXPECT_EQ(top->anchorChar, 4u);
  EXPECT_EQ(group->anchorChar, 4u);
  EXPECT_EQ(leaf->anchorChar, 4u);
  CFIShape::SetAnchorPosTree(*group, 2);
  EXPECT_EQ(top->anchorChar, 4u);
  EXPECT_EQ(leaf->anchorChar, 2u);
}

TEST(ShapeItems, ObjectDefaults) {
  CObject o;
  EXPECT_EQ(o.scaleX, 100u);
  EXPECT_EQ(o.scaleY, 100u);
  EXPECT_EQ(o.anchorChar, 0u);
}

}  // namespace
