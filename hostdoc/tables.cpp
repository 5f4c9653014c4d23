// The story's table lists and the table model the story builder reaches: the ends of
// cells and rows, table positions, editable ranges waiting for a column, truncation and
// deletion.
#include "hostdoc/tables.h"

#include <algorithm>
#include <limits>

#include "hostdoc/ranges.h"
#include "hostdoc/story.h"

namespace qo {

namespace {
// Greater than real text positions, so an open cell never passes as lying wholly inside a
// deletion.
constexpr u32 kOpenEnd = std::numeric_limits<u32>::max();

// Where a position lands when from..to is deleted: after the range it moves back, inside
// it it becomes the range's first position (a start) or the one before it (an end).
u32 MapStart(u32 p, u32 from, u32 to) { return p > to ? p - (to - from + 1) : (p >= from ? from : p); }
// With 10..14 deleted, a position of 20 becomes 15 under both functions, while 12 becomes 10 as a
// start and 9 as an end. A range that loses its tail thus ends just before the gap.
u32 MapEnd(u32 p, u32 from, u32 to) { return p > to ? p - (to - from + 1) : (p >= from ? from - 1 : p); }
}  // namespace

CTbl::CTbl(StoryBuilder* story_, CTbl* parent_, u32 parentRow_, u32 parentCell_)
    : story(story_), parent(parent_), parentRow(parentRow_), parentCell(parentCell_) {}

CTbl::~CTbl() = default;

StoryCellRecord ToStoryCellRecord(const TableCell& cell) {
  StoryCellRecord r;
  r.SetU32(story_cell::kStart, cell.start);
  r.SetU32(story_cell::kEnd, cell.end);
  r.SetU32(story_cell::kLeft, cell.left);
  r.SetU32(story_cell::kWidth, cell.width);
  r.SetU16(story_cell::kCellFormatIndex, cell.cellFormat);
  r.SetU16(story_cell::kMergeFlags, cell.mergeFlags);
  // Text ids beyond 16 bits cannot be named by a block; they are left out.
  auto id16 = [](u32 id) { return static_cast<u16>(id <= 0xFFFF ? id : 0); };
  r.SetU16(story_cell::kFormulaName, id16(cell.formulaId));
  r.SetU16(story_cell::kCellName, id16(cell.nameId));
  r.SetU16(story_cell::kNumberFormat, id16(cell.numberFormatId));
  r.SetU8(story_cell::kCellType, cell.cellType);
  return r;
}

void CTbl::QueuePermission(const std::shared_ptr<RangePermData>& range) {
  // upper_bound puts a range behind those with the same first column, so equal columns keep their
  // order of arrival. The head then has the smallest column, which targetColumn relies on.
  auto at = std::upper_bound(permissionQueue.begin(), permissionQueue.end(), range,
                             [](const auto& a, const auto& b) { return a->firstColumn < b->firstColumn; });
  permissionQueue.insert(at, range);
  targetColumn = static_cast<u32>(permissionQueue.front()->firstColumn + 1);
}

void CTbl::EndCell(u32 textLength) {
  // A cell ends once: its properties pair with it when the row is finished.
  const bool open = (flags & table_flag::kInCell) != 0;
  // The flag is cleared even without a current cell, and a second call finds it clear and leaves
  // the recorded end alone.
  flags &= ~table_flag::kInCell;
  if (!currentCell || !open) return;
  currentCell->end = textLength;
  OnCellEnded(*currentCell);
}

// Walks the row and the sorted queue side by side. Columns are counted from 1 over cells that do
// not continue a horizontal merge: in a row of A, a continuation of A, and B, cell B is number 2
// and takes the ranges whose firstColumn is 1.
void AssignColumnRanges(CTbl& table) {
  auto& queue = table.permissionQueue;
  // Widened to 64 bits before the addition, so the largest column cannot wrap to 0.
  auto target = [](const RangePermData& p) { return static_cast<i64>(p.firstColumn) + 1; };
  auto give = [](RangePermData& p, const TableCell& cell) {
    // A cell's start is the text length plus 1; the range takes the plain text length.
    p.start = cell.start - 1;
    // A closed range already has its end, so only its start is moved to the cell.
    if (p.state != kPermissionClosed) p.end = cell.end;
  };
  if (table.currentRow && !queue.empty()) {
    i64 number = 0;
    for (const TableCell& cell : table.currentRow->cells) {
      if (cell.flags & cell_flag::kHorizontalContinue) continue;
      ++number;
      if (queue.empty()) break;
      if (target(*queue.front()) != number) continue;
      give(*queue.front(), cell);
      queue.erase(queue.begin());
      // Several ranges can wait for one column, so the queue is drained until its head belongs to
      // a later cell.
      while (!queue.empty()) {
        RangePermData& head = *queue.front();
        if (head.state == kPermissionClosed) {
          queue.erase(queue.begin());
        } else if (target(head) == number) {
          give(head, cell);
          queue.erase(queue.begin());
        } else if (target(head) < number) {
          head.editor = 0;
          queue.erase(queue.begin());
        } else {
          break;
        }
      }
    }
  }
  // Ranges whose column lies past the row's last cell leave the queue here too, so they never
  // carry over into the next row.
  queue.clear();
  table.targetColumn = 0;
}

void CTbl::EndRow() {
  // Must come first: it reads the cells of currentRow and empties the queue before the next row
  // can add to it.
  AssignColumnRanges(*this);
  TableRow* row = currentRow;
  if (row && story && !row->cells.empty()) {
    if (!story->revisions.empty()) {
      u32 k = 0;
      for (size_t i = 0; i < row->cells.size(); ++i) {
        const TableCell& c = row->cells[i];
        // Each cell covers the text from start - 1 to end and is numbered from 1. The value
        // returned for one cell is handed to the call for the next.
        k = story->RenumberRanges(c.start - 1, c.end, depth, static_cast<u32>(i + 1), k);
      }
    }
    // A row revision can get its span only now, when the first cell's start and the last cell's
    // end are both known. Its record is copied to the story and then reset, so the next row starts
    // with none.
    for (RevisionRecord* r : {&pendingInsertion, &pendingDeletion}) {
      if (r->Kind() == 0) continue;
      r->SetStart(row->cells.front().start - 1);
      r->SetEnd(row->cells.back().end);
      r->SetU32(revision_record::kDepth, depth);
      // Stored plus 1, so that 0 can mean that the table has no parent.
      r->SetU32(revision_record::kParentCell, parent ? parentCell + 1 : 0);
      r->SetU32(revision_record::kCells, static_cast<u32>(row->cells.size()));
      story->CopyRanges(*r);
      *r = RevisionRecord{};
    }
  }
  flags &= ~table_flag::kInRow;
  if (row && !row->cells.empty()) {
    // The current cell stays set to the row's last cell after the row ends; only the cleared flags
    // tell that nothing is being read.
    currentCell = &row->cells.back();
    currentCell->flags |= cell_flag::kLastInRow;
  }
  // Drops a run once its last row has begun, so the front run describes the coming row. A run of
  // rows 1 to 3 goes when the third row ends.
  if (!rowRuns.empty() && rowRuns.front().lastRow == rowsBegun) rowRuns.erase(rowRuns.begin());
}

void CTbl::GetPosition(TablePosition& record, u32 position) const {
  using namespace table_position;
  record[kDepth] = depth;
  record[kOrdinal] = ordinal;
  record[kRowsBegun] = rowsBegun;
  record[kCellsInRow] = cellsBegunInRow;
  record[kParentOrdinal] = parentOrdinal;
  record[kParentRow] = parentOrdinal != 0 ? parentRow + 1 : 0;
  record[kParentCell] = parentOrdinal != 0 ? parentCell + 1 : 0;
  u32 bits = 0;
  if (flags & table_flag::kInRow) {
    bits |= kInRow;
    if (rowStart == position) bits |= kRowBeganHere;
  }
  if (flags & table_flag::kInCell) {
    bits |= kInCell;
    // A cell's start is one more than the text length there, hence the plus 1; the 64-bit sum
    // cannot wrap at the highest position.
    if (currentCell && currentCell->start == u64{position} + 1) bits |= kCellBeganHere;
  }
  record[kFlags] = (record[kFlags] & ~kOwnBits) | bits;
}

void ReserveTableLists(StoryTables& tables) {
  tables.tables.reserve(20);
  tables.cells.reserve(20);
  tables.cellFormats.reserve(10);
}

void StoryTables::DropUnusedCellFormats() {
  // Serves twice: first as a mark for each used 1-based format, then as its new number. With three
  // formats of which 1 and 3 are used, slot goes from 0,1,0,1 to 0,1,0,2, and cells that named
  // format 3 now name 2.
  std::vector<u32> slot(cellFormats.size() + 1, 0);
  for (const auto& c : cells) {
    const u32 f = c.CellFormatIndex();
    if (f >= 1 && f < slot.size()) slot[f] = 1;
  }
  u32 next = 0;
  std::vector<CellFormatRecord> kept;
  for (size_t i = 1; i < slot.size(); ++i) {
    if (!slot[i]) continue;
    slot[i] = ++next;
    kept.push_back(cellFormats[i - 1]);
  }
  // Equal sizes mean that every format is in use and the numbers are unchanged, so the cells need
  // no rewriting.
  if (kept.size() == cellFormats.size()) return;
  cellFormats = std::move(kept);
  for (auto& c : cells) {
    const u32 f = c.CellFormatIndex();
    // Index 0 stays 0 through slot[0], and an index past the old list also becomes 0. The bound is
    // the old size, since slot was sized before the list was replaced.
    c.SetU16(story_cell::kCellFormatIndex, f < slot.size() ? slot[f] : 0);
  }
}

u32 StoryTables::Truncate(u32 length) {
  size_t first = tables.size();
  for (size_t t = 0; t < tables.size(); ++t) {
    const u32 endCell = tables[t].U32(story_table::kEndCell);
    // A table without a valid end cell cannot be measured, so it never starts the cut by itself,
    // but it is removed if it follows the table that does.
    if (endCell == 0 || endCell > cells.size()) continue;
    if (cells[endCell - 1].End() > length) {
      first = t;
      break;
    }
  }
  if (first == tables.size()) return length;
  const u32 firstCell = tables[first].U32(story_table::kFirstCell);
  // Without a valid first cell the fallback length + 1 makes the result below equal to length.
  const u32 tableStart = firstCell < cells.size() ? cells[firstCell].Start() : length + 1;
  size_t cut = cells.size();
  // Takes the smallest first cell of all removed tables, so the cut does not depend on their cells
  // being listed in table order.
  for (size_t t = first; t < tables.size(); ++t) cut = std::min<size_t>(cut, tables[t].U32(story_table::kFirstCell));
  tables.resize(first);
  if (cut < cells.size()) cells.resize(cut);
  DropUnusedCellFormats();
  // The text must end before the removed table. Truncating to 50 when its first cell starts at 31
  // and its last ends at 60 gives 30.
  return std::min(length, tableStart == 0 ? 0 : tableStart - 1);
}

namespace {
// A cell still open has no end yet: it reaches past any deletion.
u32 CellEnd(const CTbl& table, const TableCell& cell) {
  // The open cell is recognised by its address, so currentCell must point into the table's rows
  // whenever this is called.
  return (&cell == table.currentCell && (table.flags & table_flag::kInCell)) ? kOpenEnd : cell.end;
}

// After a removal: each nested table's parent row and cell are the ones that hold it.
void ReparentNested(CTbl& table) {
  // Rebuilds the links from positions alone, because removed cells have shifted the indices. The
  // nested-table flags are cleared first and set again only on cells and rows found to hold a
  // table.
  std::stable_sort(table.nested.begin(), table.nested.end(),
                   [](const auto& a, const auto& b) { return a->start < b->start; });
  for (TableRow& row : table.rows) {
    row.flags &= ~cell_flag::kNestedTable;
    for (TableCell& cell : row.cells) cell.flags &= ~cell_flag::kNestedTable;
  }
  auto holds = [&](const TableCell& cell, const CTbl& n) {
    if (cell.start > n.start) return false;
    // A nested table without an end is still being read, so only the open cell can hold it.
    return n.end == 0 ? CellEnd(table, cell) == kOpenEnd : CellEnd(table, cell) >= n.end;
  };
  for (auto& n : table.nested) {
    bool found = false;
    for (size_t r = 0; r < table.rows.size() && !found; ++r) {
      TableRow& row = table.rows[r];
      for (size_t c = 0; c < row.cells.size() && !found; ++c) {
        if (!holds(row.cells[c], *n)) continue;
        n->parentRow = static_cast<u32>(r);
        n->parentCell = static_cast<u32>(c);
        row.cells[c].flags |= cell_flag::kNestedTable;
        row.flags |= cell_flag::kNestedTable;
        found = true;
      }
    }
  }
}
}  // namespace

bool RepairTable(CTbl& table, u32 from, u32 to) {
  if (table.end != 0 && from > table.end) return false;
  // An ended table that is wholly covered is left untouched, since the caller holding it discards
  // it.
  if (table.end != 0 && from <= table.start && table.end <= to) return true;
  bool removed = false;
  // The index advances only when the nested table stays, because erasing moves the next one into
  // the same slot.
  for (size_t k = 0; k < table.nested.size();) {
    if (RepairTable(*table.nested[k], from, to)) {
      table.nested.erase(table.nested.begin() + static_cast<std::ptrdiff_t>(k));
      removed = true;
    } else {
      ++k;
    }
  }
  // rowStart is a plain text length, without the plus 1 of cell starts, so one inside the range
  // becomes from - 1. With 10..14 deleted, 20 becomes 15 and 12 becomes 9.
  if (table.rowStart >= from) table.rowStart = table.rowStart > to ? table.rowStart - (to - from + 1) : from - 1;
  if (to < table.start) {
    for (TableRow& row : table.rows) {
      for (TableCell& cell : row.cells) {
        cell.start = MapStart(cell.start, from, to);
        if (CellEnd(table, cell) != kOpenEnd) cell.end = MapEnd(cell.end, from, to);
      }
    }
    table.start = MapStart(table.start, from, to);
    if (table.end != 0) table.end = MapEnd(table.end, from, to);
    return false;
  }
  table.start = MapStart(table.start, from, to);
  for (TableRow& row : table.rows) {
    // A row after the range moves back with it.
    if (row.cells.empty()) continue;
    const u32 rowEnd = CellEnd(table, row.cells.back());
    if (rowEnd < from) continue;
    // A row that is wholly covered is only marked; its cells stay in the table. A row with an open
    // cell does not match, as its end is kOpenEnd.
    if (from <= row.cells.front().start && rowEnd <= to) {
      row.flags |= row_flag::kLostText;
      continue;
    }
    // Erasing shifts the cells in the vector, so the current cell is followed by index through the
    // loop and its pointer is set again afterwards.
    size_t current = row.cells.size();
    for (size_t c = 0; c < row.cells.size(); ++c) {
      if (&row.cells[c] == table.currentCell) current = c;
    }
    const bool holdsCurrent = current < row.cells.size();
    const bool open = holdsCurrent && (table.flags & table_flag::kInCell);
    bool renumber = false;
    u32 column = 0;
    for (size_t c = 0; c < row.cells.size();) {
      TableCell& cell = row.cells[c];
      const bool isOpen = open && c == current;
      const bool inside = from <= cell.start && cell.start <= to && !isOpen && cell.end <= to;
      // Absorbed cells stay even when their text is deleted, and so does the open cell, which is
      // still being read.
      if (inside && !(cell.flags & cell_flag::kAbsorbed)) {
        // Later cells close up from the first removed cell's left column. Here width is the end
        // column: with cells 0-2, 2-3 and 3-5, removing the second turns the third into 2-4.
        if (!renumber) column = cell.left;
        renumber = true;
        removed = true;
        // Called before the erase, while the index still names the cell being removed.
        table.OnCellRemoved(row, c);
        row.cells.erase(row.cells.begin() + static_cast<std::ptrdiff_t>(c));
        if (holdsCurrent && current > c) --current;
        continue;
      }
      if (renumber) {
        const u32 span = cell.width >= cell.left ? cell.width - cell.left : 0;
        cell.left = column;
        cell.width = column + span;
        column = cell.width;
      }
      cell.start = MapStart(cell.start, from, to);
      if (!isOpen) cell.end = MapEnd(cell.end, from, to);
      ++c;
    }
    // If the current cell itself was removed, its index now names the cell that followed, or is
    // limited to the last one left; an emptied row leaves no current cell.
    if (holdsCurrent) table.currentCell = row.cells.empty() ? nullptr : &row.cells[std::min(current, row.cells.size() - 1)];
  }
  if (table.end != 0) table.end = MapEnd(table.end, from, to);
  // Runs after the mapping above, because it compares cell and nested-table positions, which must
  // all be in the new numbering.
  if (removed) ReparentNested(table);
  return false;
}

void DeleteTableRange(StoryTables& tables, u32 from, u32 to) {
  if (tables.outermost) RepairTable(*tables.outermost, from, to);
  auto& cells = tables.cells;
  if (cells.empty() || from > cells.back().End()) return;
  // Both ends are included, so deleting 10..14 removes 5 characters: a written cell 8..20 becomes
  // 8..15, and one starting at 21 moves to 16.
  const u32 n = to - from + 1;
  for (auto& c : cells) {
    if (c.Start() > to) {
      c.SetU32(story_cell::kStart, c.Start() - n);
      c.SetU32(story_cell::kEnd, c.End() - n);
    } else if (c.Start() <= from && to <= c.End()) {
      c.SetU32(story_cell::kEnd, c.End() - n);
    }
  }
}

}  // namespace qo
