// The story's table lists: truncation, deletion shifts, unused cell formats, the
// permission queue of a table, the ends of rows, table positions, the repair of the open
// tree after a deletion, and anchor moves of shape subtrees.
#include <gtest/gtest.h>

#include "hostdoc/objects.h"
#include "hostdoc/ranges.h"
#include "hostdoc/story.h"
#include "hostdoc/tables.h"

namespace {

using namespace qo;

// Start and end count from 1 and are both inclusive, so cells 5..9 and 10..14 adjoin. The format
// is an index into the cell formats that also counts from 1.
StoryCellRecord Cell(u32 start, u32 end, u32 format) {
  StoryCellRecord c;
  c.SetU32(story_cell::kStart, start);
  c.SetU32(story_cell::kEnd, end);
  c.SetU16(story_cell::kCellFormatIndex, format);
  return c;
}

// The cells are given as indexes into the story's shared cell list, with endCell exclusive. Since
// the table has one row, the first row's cell count is the whole count.
StoryTableRecord Table(u32 firstCell, u32 endCell) {
  StoryTableRecord t;
  t.SetU32(story_table::kRowCount, 1);
  t.SetU32(story_table::kFirstRowCells, endCell - firstCell);
  t.SetU32(story_table::kFirstCell, firstCell);
  t.SetU32(story_table::kEndCell, endCell);
  return t;
}

// The formats differ only in their shading, so comparing with Shaded(n) tells which one survived a
// renumbering.
CellFormatRecord Shaded(u32 colour) {
  CellFormatRecord f = DefaultCellFormat();
  f.SetU32(cell_format::kShading, colour);
  return f;
}

// Two tables: cells 5..9 and 10..14 (formats 1, 2), then 30..34 and 35..39 (formats 3, 2).
StoryTables TwoTables() {
  StoryTables t;
  ReserveTableLists(t);
  // Format 2 is used by both tables, so removing the second table may drop format 3 but must keep
  // format 2.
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
  // A table is kept whole or removed whole. Length 36 falls in the cell 35..39, so the second
  // table goes and the length becomes 29, just before its start at 30; format 3 goes with it.
  // Length 7 splits the first table, which starts at 5, and gives 4. Length 39 is the last cell's
  // inclusive end and splits nothing.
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
  // The first cell uses the higher format number, which shows that the kept formats stay in list
  // order and not in order of first use: 1 stays 1, 3 becomes 2, and the unused 2 disappears.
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
  // Both ends of the deleted range are inclusive. Deleting 11..12 takes two characters out of the
  // cell 10..14, which becomes 10..12, and moves 30..34 to 28..32. Deleting 20..24 touches no cell
  // and moves the second table back by 5.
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
  // The target is the first column of the range at the head of the queue plus one: 3 gives 4 here,
  // and once b is at the head, 1 gives 2.
  EXPECT_EQ(table.targetColumn, 4u);
  table.QueuePermission(b);
  table.QueuePermission(c);
  ASSERT_EQ(table.permissionQueue.size(), 3u);
  EXPECT_EQ(table.permissionQueue[0], b);
  EXPECT_EQ(table.permissionQueue[1], a);
  EXPECT_EQ(table.permissionQueue[2], c) << "equal columns keep their arrival order";
  EXPECT_EQ(table.targetColumn, 2u);
}

// ---- the open tree

using Spans = std::vector<std::pair<u32, u32>>;

// A table of finished rows of {start, end} cells, each cell one grid column after the
// one before it; with open, the last cell is still being read.
std::shared_ptr<CTbl> OpenTree(const std::vector<Spans>& rows, bool open = false) {
  auto t = std::make_shared<CTbl>();
  t->depth = 1;
  for (const Spans& spans : rows) {
    TableRow& row = t->rows.emplace_back();
    u32 column = 0;
    for (const auto& [start, end] : spans) {
      TableCell& c = row.cells.emplace_back();
      c.start = start;
      c.end = end;
      c.left = column;
      // Despite its name, width holds the column at which the cell ends: the second cell gets left
      // 1 and width 2, the third left 2 and width 3.
      c.width = ++column;
    }
  }
  t->start = rows.front().front().first;
  t->rowsBegun = static_cast<u32>(rows.size());
  // These pointers are taken only after the last row and cell were added, because growing a vector
  // may move its elements and leave earlier pointers dangling.
  t->currentRow = &t->rows.back();
  t->currentCell = &t->rows.back().cells.back();
  // An open tree stands inside the last cell of its last row. The caller marks that cell by giving
  // it the end 0.
  t->flags = open ? table_flag::kInRow | table_flag::kInCell : 0;
  return t;
}

std::shared_ptr<CTbl> Nest(CTbl& parent, std::shared_ptr<CTbl> child, u32 row, u32 cell) {
  // The parent owns the child through its nested list, while the child holds only a plain pointer
  // back, so the parent must outlive the child's use of it.
  child->parent = &parent;
  child->parentRow = row;
  child->parentCell = cell;
  child->depth = parent.depth + 1;
  // The end comes from the last cell, so it is meaningful only for a finished child; an open last
  // cell gives 0.
  child->end = child->rows.back().cells.back().end;
  parent.nested.push_back(child);
  // The cell and its row both carry the flag, and the child's stored row and cell indexes must
  // keep pointing at them.
  parent.rows[row].cells[cell].flags |= cell_flag::kNestedTable;
  parent.rows[row].flags |= cell_flag::kNestedTable;
  return child;
}

std::vector<Spans> SpansOf(const CTbl& t) {
  std::vector<Spans> out;
  for (const TableRow& row : t.rows) {
    Spans& spans = out.emplace_back();
    for (const TableCell& c : row.cells) spans.emplace_back(c.start, c.end);
  }
  return out;
}

TEST(TableModel, GetPositionGivesThePlaceInTheTreeAndWhatBeganAtThePosition) {
  struct Case {
    const char* name;
    u32 tableFlags;
    u32 rowStart;
    u32 cellStart;
    u32 expected;
  };
  // The low bits build up as 1 for inside a row, 2 for a row begun here, 4 for inside a cell and 8
  // for a cell begun here. The queried position is 9: a row start of 9 matches it, while a cell
  // start matches at 10, since cells count their first character from 1. Between cells the cell
  // start of 10 is ignored, which leaves 0x3.
  const Case cases[] = {
      {"first cell of a row begun here", table_flag::kInRow | table_flag::kInCell, 9, 10, 0xF},
      {"first cell begun here, row earlier", table_flag::kInRow | table_flag::kInCell, 7, 10, 0xD},
      {"inside a cell begun earlier", table_flag::kInRow | table_flag::kInCell, 7, 8, 0x5},
      {"between the cells of a row", table_flag::kInRow, 9, 10, 0x3},
      {"between rows", 0, 9, 10, 0x0},
  };
  for (const Case& c : cases) {
    auto outer = OpenTree({{{1, 5}}});
    auto t = Nest(*outer, OpenTree({{{6, 8}, {c.cellStart, 0}}}), 0, 0);
    t->end = 0;
    t->ordinal = 40;
    t->parentOrdinal = 12;
    t->cellsBegunInRow = 2;
    t->flags = c.tableFlags;
    t->rowStart = c.rowStart;
    TablePosition record{};
    // These bits are already set in the record and must still be there afterwards, because the
    // position bits are added to the flags and do not replace them.
    record[table_position::kFlags] = 0x130;
    t->GetPosition(record, 9);
    // Nest stored row 0 and cell 0 of the parent, and the record gives 1 for each because it
    // counts them from 1.
    EXPECT_EQ(record, (TablePosition{2, 40, 1, 2, 12, 1, 1, 0x130 | c.expected})) << c.name;
  }
  auto lone = OpenTree({{{1, 5}}});
  lone->parentRow = 3;
  TablePosition record{};
  lone->GetPosition(record, 0);
  EXPECT_EQ(record[table_position::kParentRow], 0u) << "without a parent ordinal the parent row is 0";
}

TEST(TableModel, EndRowGivesWaitingRangesTheirCellsAndEmptiesTheQueue) {
  auto t = OpenTree({{{1, 3}, {4, 6}, {7, 9}, {10, 12}}});
  t->rows[0].cells[1].flags |= cell_flag::kHorizontalContinue;  // not counted
  auto range = [&](i32 firstColumn, u32 state) {
    auto p = MakeRangePermData();
    p->editor = 7;
    p->start = kWaitingStart;
    p->firstColumn = firstColumn;
    p->state = state;
    t->QueuePermission(p);
    return p;
  };
  auto first = range(0, kPermissionWaiting);
  auto second = range(1, kPermissionWaiting);
  auto same = range(1, kPermissionWaiting);
  auto ended = range(2, kPermissionClosed);
  auto past = range(5, kPermissionWaiting);
  t->EndRow();
  // A cell's inclusive positions from 1 become a range from 0 with an exclusive end: 1..3 turns
  // into 0 to 3. Column 1 skips the continue cell 4..6 and takes 7..9, which turns into 6 to 9.
  EXPECT_EQ(std::make_pair(first->start, first->end), std::make_pair(0u, 3u));
  EXPECT_EQ(std::make_pair(second->start, second->end), std::make_pair(6u, 9u)) << "the continue cell is passed over";
  EXPECT_EQ(std::make_pair(same->start, same->end), std::make_pair(6u, 9u)) << "the same column shares the cell";
  EXPECT_EQ(ended->start, kWaitingStart) << "a range ended before its column leaves the queue";
  EXPECT_EQ(past->start, kWaitingStart) << "a column past the row gets nothing";
  EXPECT_EQ(past->editor, 7u);
  // The queue is emptied even of ranges that received no cell, so nothing waits on into the next
  // row, and target column 0 means that no column is wanted.
  EXPECT_TRUE(t->permissionQueue.empty());
  EXPECT_EQ(t->targetColumn, 0u);
  EXPECT_EQ(t->currentCell, &t->rows[0].cells[3]);
  EXPECT_TRUE(t->currentCell->flags & cell_flag::kLastInRow);
}

TEST(TableModel, EndRowDropsTheRowRunThatEndsWithItAndSpansTheRowsRevision) {
  StoryBuilder s(nullptr);
  s.text = std::u16string(12, u'x');
  auto t = OpenTree({{{5, 7}, {8, 10}}});
  t->story = &s;
  // The first run covers row 1 only and ends with the row being closed; the second covers rows 2
  // to 4 and must stay.
  t->rowRuns = {{1, 1, 2}, {2, 4, 3}};
  t->rowsBegun = 1;
  t->flags = table_flag::kInRow;
  t->pendingInsertion.SetU32(revision_record::kKind, revision_record::kInsertion);
  t->EndRow();
  ASSERT_EQ(t->rowRuns.size(), 1u);
  EXPECT_EQ(t->rowRuns[0].firstRow, 2u);
  EXPECT_EQ(t->flags, 0u) << "no longer inside a row";
  ASSERT_EQ(s.revisions.size(), 1u);
  const RevisionRecord& r = s.revisions[0];
  // The revision runs from before the first cell, 5 - 1 = 4, to the last cell's end at 10 and not
  // to the text's end at 12. It also records the table's depth and the row's two cells.
  EXPECT_EQ(std::make_tuple(r.Start(), r.End(), r.Depth(), r.U32(revision_record::kCells)), std::make_tuple(4u, 10u, 1u, 2u));
  EXPECT_EQ(t->pendingInsertion.Kind(), 0u) << "emptied once copied";
}

TEST(TableModel, ADeletionRepairsTheOpenTree) {
  struct Case {
    const char* name;
    u32 from, to;
    std::vector<Spans> expected;
    std::vector<u32> rowFlags;
  };
  // Deleting 10..15 moves the second row back by 6, while the first row keeps its old positions
  // and is only marked. Deleting 11..14 leaves position 10 in the first cell and the old 15, now
  // 11, in the second. In each case the open cell's end stays 0 and only its start may move; when
  // 17..30 covers that start, it becomes 17, where the deletion began.
  const Case cases[] = {
      {"before the table: everything moves", 2, 4, {{{7, 9}, {10, 12}}, {{13, 15}, {16, 0}}}, {0, 0}},
      {"a whole row's text: marked, left as it is",
       10,
       15,
       {{{10, 12}, {13, 15}}, {{10, 12}, {13, 0}}},
       {row_flag::kLostText, 0}},
      {"parts of two cells", 11, 14, {{{10, 10}, {11, 11}}, {{12, 14}, {15, 0}}}, {0, 0}},
      {"inside the open cell", 20, 21, {{{10, 12}, {13, 15}}, {{16, 18}, {19, 0}}}, {0, 0}},
      {"over the open cell's start", 17, 30, {{{10, 12}, {13, 15}}, {{16, 16}, {17, 0}}}, {0, 0}},
  };
  for (const Case& c : cases) {
    StoryTables tables;
    tables.outermost = OpenTree({{{10, 12}, {13, 15}}, {{16, 18}, {19, 0}}}, true);
    tables.current = tables.outermost;
    DeleteTableRange(tables, c.from, c.to);
    const CTbl& t = *tables.outermost;
    EXPECT_EQ(SpansOf(t), c.expected) << c.name;
    std::vector<u32> flags;
    for (const TableRow& row : t.rows) flags.push_back(row.flags);
    EXPECT_EQ(flags, c.rowFlags) << c.name;
  }
}

TEST(TableModel, ADeletionRemovesCellsAndNestedTablesWhollyInsideIt) {
  StoryTables tables;
  // One row of three cells over columns 0-1, 1-2, 2-3; the last is open and holds two
  // ended nested tables.
  auto outer = OpenTree({{{10, 12}, {13, 15}, {16, 0}}}, true);
  tables.outermost = tables.current = outer;
  auto first = Nest(*outer, OpenTree({{{17, 20}}}), 0, 2);
  auto second = Nest(*outer, OpenTree({{{22, 25}, {26, 28}}}), 0, 2);
  // Nine characters go. The cell 13..15 and the nested table 17..20 lie wholly inside the range
  // and are removed. The open cell's start at 16 falls back to 13, and the second nested table
  // moves from 22..28 to 13..19.
  DeleteTableRange(tables, 13, 21);
  ASSERT_EQ(outer->nested.size(), 1u) << "the first nested table lay inside the range";
  EXPECT_EQ(outer->nested[0], second);
  EXPECT_EQ(SpansOf(*second), (std::vector<Spans>{{{13, 16}, {17, 19}}}));
  EXPECT_EQ(std::make_pair(second->start, second->end), std::make_pair(13u, 19u));
  EXPECT_EQ(SpansOf(*outer), (std::vector<Spans>{{{10, 12}, {13, 0}}})) << "the covered cell is gone";
  const TableCell& open = outer->rows[0].cells[1];
  // The open cell covered columns 2 to 3 and takes over columns 1 to 2, so the removed cell leaves
  // no gap in the grid.
  EXPECT_EQ(std::make_pair(open.left, open.width), std::make_pair(1u, 2u)) << "columns renumbered from the removed one";
  // Removing a cell shifts the later ones within the vector, so the current cell pointer has to be
  // set again to the open cell's new place.
  EXPECT_EQ(outer->currentCell, &open);
  EXPECT_EQ(second->parentCell, 1u) << "the nested table's cell is found again";
  EXPECT_TRUE(open.flags & cell_flag::kNestedTable);
  EXPECT_FALSE(outer->rows[0].cells[0].flags & cell_flag::kNestedTable);

  // A cell absorbed by a horizontal merge stays, empty.
  StoryTables merged;
  merged.outermost = merged.current = OpenTree({{{1, 3}, {4, 6}, {7, 9}}});
  merged.outermost->rows[0].cells[1].flags |= cell_flag::kAbsorbed;
  DeleteTableRange(merged, 4, 6);
  // An end one below the start, 4 and 3, stands for an empty cell. The next cell moves back by 3
  // and also starts at 4.
  EXPECT_EQ(SpansOf(*merged.outermost), (std::vector<Spans>{{{1, 3}, {4, 3}, {4, 6}}}));
}

TEST(ShapeItems, SetAnchorPosTreeReachesEveryDescendant) {
  auto top = std::make_shared<CFIShape>();
  auto group = std::make_shared<CFIShape>();
  auto leaf = std::make_shared<CFIShape>();
  // The null child must be skipped by the walk, and the leaf is reached only by going down two
  // levels from the top.
  group->children = {leaf, nullptr};
  top->children = {group};
  top->anchorPosition = group->anchorPosition = leaf->anchorPosition = 9;
  CFIShape::SetAnchorPosTree(*top, 4);
  EXPECT_EQ(top->anchorPosition, 4u);
  EXPECT_EQ(group->anchorPosition, 4u);
  EXPECT_EQ(leaf->anchorPosition, 4u);
  CFIShape::SetAnchorPosTree(*group, 2);
  // A call on the group changes the group and what is below it; its parent keeps the 4 from the
  // first call.
  EXPECT_EQ(top->anchorPosition, 4u);
  EXPECT_EQ(leaf->anchorPosition, 2u);
}

TEST(ShapeItems, ObjectDefaults) {
  CObject o;
  EXPECT_EQ(o.scaleX, 100u);
  EXPECT_EQ(o.scaleY, 100u);
  EXPECT_EQ(o.anchorPosition, 0u);
}

}  // namespace
