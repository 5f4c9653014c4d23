// The end of w:tbl: the last row finished and horizontal merges resolved; when the
// outermost table ends, the tree is laid out in twips, vertical merges are joined across
// rows, formula cells typed, and everything written into the story's table lists.
#include "import/tablelayout.h"

#include <algorithm>

#include "foundation/errors.h"
#include "hostdoc/numbersep.h"
#include "hostdoc/story.h"
#include "import/import.h"

namespace qo {

namespace {
// Sides of a cell format by index: left, top, right, bottom, as the record orders them.
constexpr u32 kLeftSide = 0, kTopSide = 1, kRightSide = 2, kBottomSide = 3;
// The side index of each mask bit, lowest bit first: top, left, bottom, right.
constexpr u32 kSideOfBit[4] = {kTopSide, kLeftSide, kBottomSide, kRightSide};

// A cell's format number is a 1-based index into the table's own list; 0 and numbers past the list
// mean the import default. The record is returned by value, so callers can edit it without
// changing the record that other cells share.
CellFormatRecord FormatOf(const CTbl& table, u16 index) {
  if (index >= 1 && index <= table.cellFormats.size()) return table.cellFormats[index - 1];
  return ImportDefaultCellFormat();
}

u32 BorderWidth(const CellFormatRecord& f, u32 side) { return f.U16(cell_format::kBorderWidths + 2 * side); }
u32 Margin(const CellFormatRecord& f, u32 side) { return f.U16(cell_format::kMargins + 2 * side); }
// Border widths and margins of a side pair.
u32 HorizontalFrame(const CellFormatRecord& f) {
  return BorderWidth(f, kLeftSide) + BorderWidth(f, kRightSide) + Margin(f, kLeftSide) + Margin(f, kRightSide);
}
u32 HorizontalBorders(const CellFormatRecord& f) { return BorderWidth(f, kLeftSide) + BorderWidth(f, kRightSide); }

// An edited format goes back through the table's list and the cell takes the returned index. The
// old record stays as it was, since other cells may still refer to it.
void Store(CTbl& table, TableCell& cell, const CellFormatRecord& f) {
  cell.cellFormat = static_cast<u16>(AddUniqueCellFormat(table.cellFormats, f, false));
}

// Leading means the row starts at the side where reading begins: left or start in a left-to-right
// row, right or end in a right-to-left one. Centred rows are not leading either way.
bool IsLeading(const TableRow& row) {
  const bool startSide = row.alignment == static_cast<i32>(kTableAlignLeft) || row.alignment == static_cast<i32>(kTableAlignStart);
  const bool endSide = row.alignment == static_cast<i32>(kTableAlignEnd) || row.alignment == static_cast<i32>(kTableAlignRight);
  return row.rightToLeft ? endSide : startSide;
}

// The left edge is a signed number kept in a u32, so it goes through i32 before it is widened:
// 0xFFFFFF9C with width 300 is -100 + 300 = 200.
i64 RightEdge(const TableCell& cell) { return static_cast<i64>(static_cast<i32>(cell.left)) + cell.width; }

// Deletes a cell's text from the story when it has any.
void DeleteCellText(CTbl& table, const TableCell& cell) {
  // Positions are 1-based and inclusive, so an empty cell has its end before its start, and a
  // start of 0 is no position at all. Neither may reach DeleteRange.
  if (table.story && cell.end >= cell.start && cell.start >= 1) table.story->DeleteRange(cell.start, cell.end, 0, 0);
}

// Visits a table before the tables nested in it. The layout depends on this order, because a
// nested table is fitted into a parent cell whose width must already be final.
template <typename F>
void ForTree(CTbl& table, F&& f) {
  f(table);
  // A step on a table may delete text that drops tables nested in it, never a sibling:
  // the list is read afresh and each table is held while it is visited.
  for (size_t k = 0; k < table.nested.size(); ++k) {
    const std::shared_ptr<CTbl> keep = table.nested[k];
    ForTree(*keep, f);
  }
}
}  // namespace

// Bits 0 to 3 of the mask clear a whole side, its border and its margin; bits 4 to 7 clear the
// border alone. Both sets run top, left, bottom, right, so 0x82 clears the left side whole and the
// right border while the right margin stays.
void ClearCellFormatSides(CTbl& table, TableCell& cell, u32 mask) {
  CellFormatRecord f = FormatOf(table, cell.cellFormat);
  for (u32 b = 0; b < 4; ++b) {
    const u32 side = kSideOfBit[b];
    const bool whole = mask & (1u << b);
    if (!whole && !(mask & (0x10u << b))) continue;
    f.SetU16(cell_format::kBorderWidths + 2 * side, 0);
    f.SetU32(cell_format::kBorderColors + 4 * side, kColorAuto);
    if (whole) f.SetU16(cell_format::kMargins + 2 * side, 0);
  }
  Store(table, cell, f);
}

// The same scheme as for clearing, twelve bits higher: bits 12 to 15 copy a whole side, bits 16 to
// 19 just its border, so 0x8000 copies the right border and margin. The source is an index into
// this same table's list.
void CopyCellFormatSides(CTbl& table, TableCell& cell, u16 sourceFormat, u32 mask) {
  CellFormatRecord f = FormatOf(table, cell.cellFormat);
  const CellFormatRecord from = FormatOf(table, sourceFormat);
  for (u32 b = 0; b < 4; ++b) {
    const u32 side = kSideOfBit[b];
    const bool whole = mask & (0x1000u << b);
    if (!whole && !(mask & (0x10000u << b))) continue;
    f.SetU16(cell_format::kBorderWidths + 2 * side, from.U16(cell_format::kBorderWidths + 2 * side));
    f.SetU32(cell_format::kBorderColors + 4 * side, from.U32(cell_format::kBorderColors + 4 * side));
    if (whole) f.SetU16(cell_format::kMargins + 2 * side, from.U16(cell_format::kMargins + 2 * side));
  }
  Store(table, cell, f);
}

// Turns each restart cell and the continue cells right after it into one group. In restart,
// continue, continue, plain, cells 1 and 2 become absorbed, cell 0 takes the right side of cell 2,
// and the scan goes on at cell 3. A continue cell with no restart before its run stays a cell of
// its own.
void ResolveHorizontalMerges(CTbl& table) {
  for (size_t r = 0; r < table.rows.size(); ++r) {
    if (!(table.rows[r].flags & cell_flag::kHorizontalContinue)) continue;
    for (size_t i = 0; i < table.rows[r].cells.size(); ++i) {
      TableRow& row = table.rows[r];
      if (!(row.cells[i].flags & cell_flag::kHorizontalRestart)) continue;
      size_t k = i + 1;
      while (k < row.cells.size() && (row.cells[k].flags & cell_flag::kHorizontalContinue)) {
        TableCell& absorbed = table.rows[r].cells[k];
        table.rows[r].cells[i].mergeFlags |= host_merge::kGroupFirst;
        absorbed.mergeFlags |= host_merge::kAbsorbed;
        absorbed.flags |= cell_flag::kAbsorbed;
        // SpanAbsorbedCells skips rows without this flag, so a group whose row is not marked would
        // keep the narrow width of its first cell.
        table.rows[r].flags |= cell_flag::kAbsorbed;
        table.flags |= cell_flag::kAbsorbed;
        // The deletion keeps the absorbed cell (it is marked) and moves what follows.
        DeleteCellText(table, absorbed);
        ++k;
      }
      if (k > i + 1) {
        TableCell& restart = table.rows[r].cells[i];
        const u16 last = table.rows[r].cells[k - 1].cellFormat;
        // Equal indexes mean the same record, so there is nothing to copy. Otherwise the visible
        // right edge of the group is that of its last cell.
        if (last != restart.cellFormat) CopyCellFormatSides(table, restart, last, copy_side::kRight);
      }
      i = k - 1;
    }
  }
}

namespace {
// Edges of the grid and, for every cell, its left edge and width from its columns.
void PlaceCells(CTbl& table) {
  // On entry a cell's left and width hold its first grid column and the column after its last; on
  // return they hold twips. With columns of 1000, 2000 and 1500, left 1 and width 3 become left
  // 1000 and width 3500. A second call on the same table would read twips as column numbers.
  u32 right = 0;
  for (GridColumn& g : table.grid) {
    // The running sum stops at the largest i32, because edges are later read back as signed
    // numbers.
    right = static_cast<u32>(std::min<u64>(u64{right} + g.width, 0x7FFFFFFF));
    g.right = right;
  }
  const u32 columns = static_cast<u32>(table.grid.size());
  for (TableRow& row : table.rows) {
    for (TableCell& cell : row.cells) {
      // Column numbers outside the grid are pulled into it, and an end before the start gives a
      // cell of width 0. With an empty grid both edges are 0.
      const u32 first = std::min(cell.left, columns);
      const u32 end = std::clamp(cell.width, first, columns);
      const u32 leftEdge = first == 0 ? 0 : table.grid[first - 1].right;
      const u32 rightEdge = end == 0 ? 0 : table.grid[end - 1].right;
      cell.left = static_cast<u32>(static_cast<i32>(leftEdge) + row.leftOffset);
      cell.width = rightEdge > leftEdge ? rightEdge - leftEdge : 0;
    }
  }
}

// Cells and row offset move together, so the right edge of the last cell minus the offset remains
// the row's extent.
void MoveRow(TableRow& row, i64 by) {
  if (by == 0) return;
  for (TableCell& cell : row.cells) cell.left = static_cast<u32>(static_cast<i32>(cell.left) + static_cast<i32>(by));
  row.leftOffset = static_cast<i32>(row.leftOffset + by);
}

void LayoutOutermost(CTbl& table, i32 textWidth) {
  PlaceCells(table);
  const i64 W = textWidth;
  for (TableRow& row : table.rows) {
    // Leading rows already stand where their own offset put them in PlaceCells.
    if (row.cells.empty() || IsLeading(row)) continue;
    const i64 extent = RightEdge(row.cells.back()) - row.leftOffset;
    i64 offset = 0;
    // In a text width of 9000 a row of 6000 starts at 1500 when centred, and at 2800 when trailing
    // with a right indent of 200. A row wider than the text starts at 0.
    if (extent <= W) {
      offset = row.alignment == static_cast<i32>(kTableAlignCenter) ? (W - extent) / 2 : W - row.rightIndent - extent;
    }
    MoveRow(row, offset - row.leftOffset);
  }
  i64 smallest = 0;
  for (const TableRow& row : table.rows) {
    for (const TableCell& cell : row.cells) smallest = std::min<i64>(smallest, static_cast<i32>(cell.left));
  }
  // When a cell starts left of the text edge, the whole table moves right by the largest overhang.
  // Moving all rows by the same amount keeps their places relative to one another.
  if (smallest < 0) {
    for (TableRow& row : table.rows) {
      for (TableCell& cell : row.cells) cell.left = static_cast<u32>(static_cast<i32>(cell.left) - smallest);
    }
  }
}

// Fits a nested table into its holder cell: first the whole grid is scaled by one factor, then
// rows that are still too wide are shrunk cell by cell. The parent must have been laid out before,
// since its cell widths are read as twips.
void LayoutNested(CTbl& table) {
  const CTbl& parent = *table.parent;
  i64 A = 0;
  if (table.parentRow < parent.rows.size() && table.parentCell < parent.rows[table.parentRow].cells.size()) {
    const TableCell& holder = parent.rows[table.parentRow].cells[table.parentCell];
    // The room is the holder's width without its side borders and margins, and it goes below zero
    // when these are wider than the cell. Without a valid holder the room stays 0.
    A = static_cast<i64>(holder.width) - HorizontalFrame(FormatOf(parent, holder.cellFormat));
  }
  // Fitting the grid into the parent cell.
  u32 right = 0;
  for (GridColumn& g : table.grid) {
    right = static_cast<u32>(std::min<u64>(u64{right} + g.width, 0x7FFFFFFF));
    g.right = right;
  }
  const u32 columns = static_cast<u32>(table.grid.size());
  i64 E = 0, largestOffset = 0;
  for (const TableRow& row : table.rows) {
    if (row.cells.empty() || columns == 0) continue;
    // Cells are not placed yet, so width is still the column after the cell's last one.
    const u32 end = std::clamp<u32>(row.cells.back().width, 1, columns);
    i64 extent = table.grid[end - 1].right;
    const bool offsetCounts = row.leftOffset > 0 && IsLeading(row);
    if (offsetCounts) extent += row.leftOffset;
    if (extent > A) {
      // E is the widest extent among the rows that do not fit, counting the positive offset of
      // leading rows, because that offset uses up room as well.
      E = std::max(E, extent);
      if (offsetCounts) largestOffset = std::max<i64>(largestOffset, row.leftOffset);
    }
  }
  bool scaled = false;
  if (E > 0) {
    // The offset is not scaled, so it comes out of the room first. With room 5000, offset 1000 and
    // two columns of 3500, E is 8000 and a is 4000: each column becomes 1750, and 3500 plus the
    // offset fits. If the offset leaves no room, scaling is skipped and the row loop below does
    // the shrinking.
    const i64 a = A - largestOffset;
    if (a >= 1) {
      for (GridColumn& g : table.grid) g.width = static_cast<u32>(g.width * a / E);
      scaled = true;
    }
  }
  PlaceCells(table);
  for (TableRow& row : table.rows) {
    if (row.cells.empty()) continue;
    if (scaled) {
      for (TableCell& cell : row.cells) {
        // Scaling narrows cells but not their frames, so a cell now narrower than its side borders
        // and margins gives them up.
        if (HorizontalFrame(FormatOf(table, cell.cellFormat)) > cell.width)
          ClearCellFormatSides(table, cell, clear_side::kLeft | clear_side::kRight);
      }
    }
    i64 extent = RightEdge(row.cells.back()) - row.leftOffset;
    if (extent > A) {
      for (TableCell& cell : row.cells) {
        const CellFormatRecord f = FormatOf(table, cell.cellFormat);
        // A row that is still too wide first loses the side margins, and in the cells that had
        // such margins the side borders too. Cells without margins keep their borders, which is
        // why the room below is measured without them.
        if (Margin(f, kLeftSide) || Margin(f, kRightSide)) ClearCellFormatSides(table, cell, clear_side::kLeft | clear_side::kRight);
      }
      i64 excess = extent - A;
      const i64 n = static_cast<i64>(row.cells.size());
      // Spreads the excess over the cells in passes. An excess of 500 over two cells of 3000
      // without borders gives an amount of 251: the first cell yields 251, the second the
      // remaining 249. Every pass removes something or throws, so the loop ends.
      while (excess > 0) {
        const i64 amount = excess / n + 1;
        i64 removed = 0;
        for (TableCell& cell : row.cells) {
          if (excess - removed <= 0) break;
          const i64 room = static_cast<i64>(cell.width) - HorizontalBorders(FormatOf(table, cell.cellFormat));
          // A cell that would be left with no more than its borders is passed over, and its share
          // falls to the other cells or the next pass.
          if (room <= amount) continue;
          const i64 take = std::min(amount, excess - removed);
          cell.width = static_cast<u32>(cell.width - take);
          removed += take;
        }
        // No cell can give the even share, so the first one wider than the whole excess takes it
        // alone and loses its side borders. If there is none, the row cannot be made to fit and
        // the import fails with an error.
        if (removed == 0) {
          auto wide = std::find_if(row.cells.begin(), row.cells.end(),
                                   [&](const TableCell& c) { return static_cast<i64>(c.width) > excess; });
          if (wide == row.cells.end()) ThrowGeneralError();
          wide->width = static_cast<u32>(wide->width - excess);
          ClearCellFormatSides(table, *wide, clear_side::kLeftBorder | clear_side::kRightBorder);
          removed = excess;
        }
        excess -= removed;
      }
      // The widths changed one by one, so the left edges are rebuilt from 0, and the row gives up
      // its offset and alignment because it now fills the room.
      u32 left = 0;
      for (TableCell& cell : row.cells) {
        cell.left = left;
        left += cell.width;
      }
      row.leftOffset = 0;
      continue;
    }
    i64 offset = row.leftOffset;
    if (row.alignment == static_cast<i32>(kTableAlignCenter)) {
      // The row fits here, so the free space is not negative. A trailing row ends at the right
      // edge, and so does a leading one whose offset would push it out: room 5000, extent 4800 and
      // offset 400 would end at 5200, so the offset becomes 200.
      offset = (A - extent) / 2;
    } else if (!IsLeading(row) || RightEdge(row.cells.back()) > A) {
      offset = A - extent;
    }
    MoveRow(row, offset - row.leftOffset);
  }
}

// A restart cell spans its group: the absorbed cells' widths join it.
void SpanAbsorbedCells(CTbl& table) {
  // Widths of 1000, 500 and 500 in one group give the first cell 2000, while the absorbed cells
  // keep their own. This has to follow the table's layout, which works on cells that do not
  // overlap.
  for (TableRow& row : table.rows) {
    if (!(row.flags & cell_flag::kAbsorbed)) continue;
    size_t head = 0;
    for (size_t i = 0; i < row.cells.size(); ++i) {
      if (i > 0 && (row.cells[i].mergeFlags & host_merge::kAbsorbed)) {
        row.cells[head].width += row.cells[i].width;
      } else {
        head = i;
      }
    }
  }
}
}  // namespace

void LayoutTableColumns(CTbl& table, i32 textWidth) {
  // Each table's groups are spanned before its nested tables are visited, so a table inside a
  // merged cell is fitted to the width of the whole group.
  ForTree(table, [&](CTbl& t) {
    if (t.parent) {
      LayoutNested(t);
    } else {
      LayoutOutermost(t, textWidth);
    }
    SpanAbsorbedCells(t);
  });
}

namespace {
constexpr size_t kNone = static_cast<size_t>(-1);

// A cell with a vertical merge bit: its horizontal group and edges.
struct MergeEntry {
  // The indexes first and last are both inclusive; a cell that absorbed nothing has them equal and
  // a size of 1.
  size_t first = 0;
  size_t last = 0;
  i64 left = 0;
  i64 right = 0;
  size_t after = 0;  // cells after the group in its row
  size_t Size() const { return last - first + 1; }
};

bool Absorbed(const TableCell& c) { return (c.mergeFlags & host_merge::kAbsorbed) != 0; }

size_t GroupEnd(const TableRow& row, size_t i) {
  size_t k = i;
  while (k + 1 < row.cells.size() && Absorbed(row.cells[k + 1])) ++k;
  return k;
}

MergeEntry EntryAt(const TableRow& row, size_t i) {
  MergeEntry e;
  e.first = i;
  e.last = GroupEnd(row, i);
  e.left = static_cast<i32>(row.cells[i].left);
  e.right = RightEdge(row.cells[i]);
  e.after = row.cells.size() - 1 - e.last;
  return e;
}

bool HasMergeBits(const TableCell& c) {
  return (c.flags & (cell_flag::kVerticalRestart | cell_flag::kVerticalContinue)) != 0 && !Absorbed(c);
}

// Looks for a vertical merge partner by position, not by index, since neighbouring rows may divide
// the same width into different numbers of cells. Both edges must match to the twip.
size_t FindByEdges(const TableRow& row, i64 left, i64 right) {
  for (size_t i = 0; i < row.cells.size(); ++i) {
    const TableCell& c = row.cells[i];
    if (HasMergeBits(c) && static_cast<i32>(c.left) == left && RightEdge(c) == right) return i;
  }
  return kNone;
}

// The row that shows the cell at index: the first row of its chain of joined cells.
size_t ShowingRow(const CTbl& table, size_t r, size_t index) {
  while (r > 0 && index < table.rows[r].cells.size() && (table.rows[r].cells[index].mergeFlags & host_merge::kContinuesAbove)) --r;
  return r;
}

void ClearGroup(CTbl& table, TableRow& row, size_t first, size_t last, u32 mask) {
  for (size_t k = first; k <= last && k < row.cells.size(); ++k) ClearCellFormatSides(table, row.cells[k], mask);
}

// Splits the cell at index of row r into n + 1 pieces, the n new ones empty and after
// its horizontal group; the same in the rows above whose cells it continues.
void SplitCell(CTbl& table, size_t r, size_t index, size_t n, size_t groupFirst) {
  // Adds cells to a row so that a merged cell gets the same index as its partner in the next row.
  // The pieces divide the old width and hold no text, so neither the row's extent nor its text
  // positions change.
  TableRow& row = table.rows[r];
  TableCell& c = row.cells[index];
  // Read before the insertion below, which can move the cells and leave the reference c dangling.
  const bool continues = (c.mergeFlags & host_merge::kContinuesAbove) != 0;
  const bool absorbed = Absorbed(c);
  if (absorbed) ClearCellFormatSides(table, c, clear_side::kLeft | clear_side::kRight);
  const CellFormatRecord f = FormatOf(table, c.cellFormat);
  const i64 frame = absorbed ? 0 : HorizontalFrame(f);
  // The cell keeps its frame and one share, and each piece gets a share: width 1000, frame 100 and
  // n = 2 leave 400 for the cell and 300 for each piece.
  const i64 share = std::max<i64>(0, static_cast<i64>(c.width) - frame) / static_cast<i64>(n + 1);
  const i64 rightEdge = RightEdge(c);
  c.width = static_cast<u32>(std::min<i64>(frame + share, c.width));
  c.mergeFlags |= host_merge::kGroupFirst;
  const u16 hostBits = c.mergeFlags & host_merge::kContinuesAbove;
  // Pieces carry the split cell's format without its left and right sides.
  TableCell base;
  base.cellFormat = c.cellFormat;
  ClearCellFormatSides(table, base, clear_side::kLeft | clear_side::kRight);
  std::vector<TableCell> pieces;
  i64 left = static_cast<i32>(c.left) + static_cast<i64>(c.width);
  u16 before = c.cellFormat;
  for (size_t j = 1; j <= n; ++j) {
    TableCell p;
    // Start after end marks the piece as empty, so DeleteCellText passes over it.
    p.start = c.end + 1;
    p.end = c.end;
    p.flags = cell_flag::kAbsorbed | cell_flag::kInsertedBySplit;
    p.gridSpan = 1;
    p.mergeFlags = static_cast<u16>(host_merge::kAbsorbed | (j < n ? host_merge::kGroupFirst : 0) | hostBits);
    p.left = static_cast<u32>(left);
    // The last piece takes what is left up to the old right edge, and with it the remainder of the
    // division: width 1000 without a frame splits into 333, 333 and 334.
    p.width = static_cast<u32>(j < n ? share : std::max<i64>(0, rightEdge - left));
    p.cellFormat = base.cellFormat;
    CopyCellFormatSides(table, p, before, copy_side::kTop | copy_side::kBottom);
    before = p.cellFormat;
    left += p.width;
    pieces.push_back(p);
  }
  const size_t at = GroupEnd(row, index) + 1;
  row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(at), pieces.begin(), pieces.end());
  // Cells joined vertically must share one index, so the split climbs the chain of joined cells,
  // at most up to the first row of the group.
  if (continues && r > groupFirst && index < table.rows[r - 1].cells.size()) SplitCell(table, r - 1, index, n, groupFirst);
}

// The first cell after the group that is not itself a linked merge group; kNone when the
// row has none.
size_t FirstFreeAfter(const TableRow& row, size_t last, const TableRow& other) {
  // Cells with a partner of the same edges in the other row are passed over, with their whole
  // group, because splitting one would disturb a pair that has to match.
  size_t k = last + 1;
  while (k < row.cells.size()) {
    const TableCell& c = row.cells[k];
    if (!HasMergeBits(c) || FindByEdges(other, static_cast<i32>(c.left), RightEdge(c)) == kNone) return k;
    k = GroupEnd(row, k) + 1;
  }
  return kNone;
}

// Splits cells until the entry at i of row r and the one at a above it agree by index;
// false when no split can make them agree.
bool MakeAgree(CTbl& table, size_t r, size_t& i, size_t& a, size_t groupFirst) {
  // Two entries agree when their first index, their group size and the number of cells after them
  // are equal. Each round repairs one difference in the row that has fewer cells there. With
  // entries at index 1 and, above it, index 2, cell 0 of the lower row is split once and i becomes
  // 2. The limit on rounds guarantees an end.
  for (u32 round = 0; round < 64; ++round) {
    const MergeEntry e = EntryAt(table.rows[r], i);
    const MergeEntry u = EntryAt(table.rows[r - 1], a);
    if (e.first == u.first && e.Size() == u.Size() && e.after == u.after) return true;
    if (e.first < u.first) {
      // An entry at index 0 has no cell before it that could be split.
      if (e.first == 0) return false;
      const size_t n = u.first - e.first;
      SplitCell(table, r, e.first - 1, n, groupFirst);
      i += n;
    } else if (u.first < e.first) {
      if (u.first == 0) return false;
      const size_t n = e.first - u.first;
      SplitCell(table, r - 1, u.first - 1, n, groupFirst);
      a += n;
    } else if (e.after < u.after && e.Size() == u.Size()) {
      const size_t k = FirstFreeAfter(table.rows[r], e.last, table.rows[r - 1]);
      if (k == kNone) return false;
      SplitCell(table, r, k, u.after - e.after, groupFirst);
    } else if (u.after < e.after && e.Size() == u.Size()) {
      const size_t k = FirstFreeAfter(table.rows[r - 1], u.last, table.rows[r]);
      if (k == kNone) return false;
      SplitCell(table, r - 1, k, e.after - u.after, groupFirst);
    } else if (e.Size() < u.Size()) {
      // The new pieces land right after the group and are marked absorbed, so they count as part
      // of it and its size grows to match.
      SplitCell(table, r, e.last, u.Size() - e.Size(), groupFirst);
    } else {
      SplitCell(table, r - 1, u.last, e.Size() - u.Size(), groupFirst);
    }
  }
  return false;
}

// Joins the group at i of row r to the one at a above it; false when the row lost all its
// text and was removed.
bool JoinCell(CTbl& table, size_t r, size_t i, size_t a) {
  TableRow& row = table.rows[r];
  const MergeEntry e = EntryAt(row, i);
  row.flags |= row_flag::kJoinedToPrevious;
  table.rows[r - 1].flags |= row_flag::kNextJoined;
  for (size_t k = e.first; k <= e.last; ++k) {
    TableCell& c = table.rows[r].cells[k];
    c.mergeFlags |= host_merge::kContinuesAbove;
    c.flags |= cell_flag::kAbsorbed;
    if (k == e.first) {
      // The merged cell is drawn by the topmost row of its chain, so that row's cell takes the
      // bottom side of the cell joined last.
      const size_t top = ShowingRow(table, r - 1, a);
      TableCell& shown = table.rows[top].cells[a];
      CopyCellFormatSides(table, shown, c.cellFormat, copy_side::kBottom);
      if (e.last > e.first) c.width = table.rows[r].cells[k + 1].left - c.left;
    } else {
      CopyCellFormatSides(table, c, table.rows[r].cells[k - 1].cellFormat, copy_side::kBottom);
    }
  }
  // The texts go in a second pass, once all cells of the group carry their marks. A deletion can
  // change the rows and cells, so the bounds are tested again each time and the cell is copied
  // first.
  for (size_t k = e.first; k <= e.last; ++k) {
    if (r >= table.rows.size() || k >= table.rows[r].cells.size()) break;
    const TableCell c = table.rows[r].cells[k];
    DeleteCellText(table, c);
  }
  if (table.rows[r].flags & row_flag::kLostText) {
    table.rows.erase(table.rows.begin() + static_cast<std::ptrdiff_t>(r));
    for (auto& n : table.nested) {
      // Nested tables name their holder row by index: after row 3 is erased, a table held by row 5
      // belongs to row 4.
      if (n->parentRow > r) --n->parentRow;
    }
    return false;
  }
  return true;
}

// Used when the cells cannot be joined: their text stays, and the sides between them are cleared
// so that they look like one cell. If the row above itself continues a cell, the row that shows
// that cell loses its bottom side too.
void LookMerged(CTbl& table, size_t r, const MergeEntry& e, size_t a) {
  ClearGroup(table, table.rows[r], e.first, e.last, clear_side::kTop);
  const MergeEntry u = EntryAt(table.rows[r - 1], a);
  ClearGroup(table, table.rows[r - 1], u.first, u.last, clear_side::kBottom);
  const size_t top = ShowingRow(table, r - 1, a);
  if (top != r - 1) ClearGroup(table, table.rows[top], u.first, u.last, clear_side::kBottom);
}

i64 TextSpan(const TableRow& first, const TableRow& last) {
  // Both positions count, so text from 101 to 350 spans 250. Neither row may be without cells.
  return static_cast<i64>(last.cells.back().end) - first.cells.front().start + 1;
}

void JoinRows(CTbl& table) {
  // The first row of the current run of joined rows; the text limit is measured from it, and
  // splits climb no higher. Working downwards lets a merge grow by one row at a time.
  size_t groupFirst = 0;
  for (size_t r = 1; r < table.rows.size(); ++r) {
    if (table.rows[r].cells.empty() || table.rows[groupFirst].cells.empty()) {
      groupFirst = r;
      continue;
    }
    const bool withinLimit = TextSpan(table.rows[groupFirst], table.rows[r]) < kJoinedRowsTextLimit;
    bool joined = false, removed = false;
    for (size_t i = 0; i < table.rows[r].cells.size(); ++i) {
      const TableCell& cell = table.rows[r].cells[i];
      if (!(cell.flags & cell_flag::kVerticalContinue) || Absorbed(cell) || (cell.mergeFlags & host_merge::kContinuesAbove)) continue;
      const MergeEntry e0 = EntryAt(table.rows[r], i);
      size_t a = FindByEdges(table.rows[r - 1], e0.left, e0.right);
      if (a == kNone) {
        // A continue cell with no partner above stays a cell of its own and loses just its top
        // side.
        ClearGroup(table, table.rows[r], e0.first, e0.last, clear_side::kTop);
        i = e0.last;
        continue;
      }
      // Past the text limit the rows are not joined at all and the cells are merely made to look
      // merged. MakeAgree may insert cells before the entries, so i and a can come back changed.
      const bool agree = withinLimit && MakeAgree(table, r, i, a, groupFirst);
      if (agree) {
        joined = true;
        if (!JoinCell(table, r, i, a)) {
          removed = true;
          break;
        }
      } else {
        LookMerged(table, r, EntryAt(table.rows[r], i), a);
      }
      // The entry is read again because splits may have moved or enlarged the group; its absorbed
      // cells need no visit.
      i = EntryAt(table.rows[r], i).last;
    }
    if (removed) {
      // The following row has moved into this index, so stepping back makes the loop examine it
      // next, still against the same group.
      --r;
      continue;
    }
    if (!joined) groupFirst = r;
  }
}
}  // namespace

void JoinVerticalMerges(CTbl& table) {
  ForTree(table, [](CTbl& t) {
    if (t.flags & cell_flag::kVerticalContinue) JoinRows(t);
  });
}

// Types a cell as a number by how its text begins. After blanks, a digit counts, a sign with
// optional spaces and a digit, or the decimal symbol directly before a digit, so "12 apples" is a
// number and "a12" is not. An empty cell counts too, but one holding nothing but blanks does not.
void MarkNumberCell(CTbl& table, TableCell& cell, const NumberSeparators& separators) {
  if (cell.cellType != 0 || (cell.mergeFlags & (host_merge::kAbsorbed | host_merge::kContinuesAbove))) return;
  if (!table.story || cell.start == 0 || cell.end < cell.start) return;
  std::u16string& text = table.story->text;
  if (cell.end > text.size()) return;
  // The cell's text without its final paragraph mark.
  const size_t from = cell.start - 1;
  const size_t to = cell.end - 1;
  if (from == to) {
    cell.cellType = kCellTypeNumber;
    return;
  }
  size_t k = from;
  while (k < to && (text[k] == u' ' || text[k] == u'\t')) ++k;
  if (k == to) return;
  auto digit = [&](size_t p) { return p < to && text[p] >= u'0' && text[p] <= u'9'; };
  bool number = digit(k);
  if (!number && (text[k] == u'+' || text[k] == u'-')) {
    size_t p = k + 1;
    while (p < to && text[p] == u' ') ++p;
    number = digit(p);
  }
  if (!number && text[k] == separators.decimalSymbol) number = digit(k + 1);
  if (!number) return;
  if (separators.own) {
    // The text is replaced in place and the cell positions are not adjusted here, so this relies
    // on the normalised text having the same length.
    std::u16string part = text.substr(from, to - from);
    NormalizeNumberSeparators(separators, part);
    text.replace(from, to - from, part);
  }
  cell.cellType = kCellTypeNumber;
}

namespace {
// The column runs of BELOW (downwards) or ABOVE (upwards): in runs of rows of equal cell
// count, a column holding a marked cell types the cells of the rows after it.
template <typename Order>
void MarkColumns(CTbl& table, u32 bit, Order order, const NumberSeparators& separators) {
  std::vector<bool> marked;
  size_t count = kNone;
  bool begun = false;
  for (size_t step = 0; step < table.rows.size(); ++step) {
    TableRow& row = table.rows[order(step)];
    bool carries = false;
    for (const TableCell& c : row.cells) carries |= (c.flags & bit) != 0;
    if (!begun && !carries) continue;
    begun = true;
    // A different cell count means the columns no longer correspond, so the marks start afresh.
    // The initial count matches no row, which makes the first row that carries the bit set up the
    // vector.
    if (row.cells.size() != count) {
      count = row.cells.size();
      marked.assign(count, false);
    }
    // Typing comes before the row's own bits are recorded, so a cell that refers to its column
    // does not type itself, just cells in later rows of the run.
    for (size_t c = 0; c < row.cells.size(); ++c) {
      if (marked[c]) MarkNumberCell(table, row.cells[c], separators);
    }
    for (size_t c = 0; c < row.cells.size(); ++c) {
      if (row.cells[c].flags & bit) marked[c] = true;
    }
  }
}
}  // namespace

void MarkFormulaReferencedCells(CTbl& table, const NumberSeparators& separators) {
  ForTree(table, [&](CTbl& t) {
    for (TableRow& row : t.rows) {
      size_t firstRight = kNone, lastLeft = kNone;
      for (size_t c = 0; c < row.cells.size(); ++c) {
        // One start per direction is enough: the first cell that refers right reaches everything
        // after it, and the last one that refers left everything before it.
        if ((row.cells[c].flags & kCellRefersRight) && firstRight == kNone) firstRight = c;
        if (row.cells[c].flags & kCellRefersLeft) lastLeft = c;
      }
      if (firstRight != kNone) {
        for (size_t c = firstRight + 1; c < row.cells.size(); ++c) MarkNumberCell(t, row.cells[c], separators);
      }
      if (lastLeft != kNone) {
        for (size_t c = 0; c < lastLeft; ++c) MarkNumberCell(t, row.cells[c], separators);
      }
    }
    const size_t n = t.rows.size();
    MarkColumns(t, kCellRefersBelow, [](size_t s) { return s; }, separators);
    // Walking from the bottom row up turns "above" into "later in the walk", so the same column
    // routine serves both directions.
    MarkColumns(t, kCellRefersAbove, [n](size_t s) { return n - 1 - s; }, separators);
  });
}

// Moves the formats in use from each table's own list to the story's shared one. Afterwards the
// cells' indexes belong to the shared list and the table's list is empty, so every format edit has
// to be done before this.
void RenumberCellFormats(CTbl& table, StoryTables& tables) {
  ForTree(table, [&](CTbl& t) {
    const u32 count = static_cast<u32>(t.cellFormats.size());
    std::vector<u32> local;
    u32* slot = nullptr;
    if (t.story) {
      slot = t.story->ResetSlotVector(count);
    } else {
      local.assign(size_t{count} + 1, 0);
      slot = local.data();
    }
    for (TableRow& row : t.rows) {
      for (TableCell& cell : row.cells) {
        const u32 f = cell.cellFormat;
        if (f >= 1 && f <= count) {
          // A slot of 0 means this format has not been moved yet; later cells with the same format
          // reuse the stored number. Formats that no cell uses are left behind.
          if (slot[f] == 0) slot[f] = AddUniqueCellFormat(tables.cellFormats, t.cellFormats[f - 1], false);
          cell.cellFormat = static_cast<u16>(slot[f]);
        } else {
          cell.cellFormat = static_cast<u16>(AddUniqueCellFormat(tables.cellFormats, ImportDefaultCellFormat(), false));
        }
      }
    }
    if (t.story) --t.story->slotGeneration;
    t.cellFormats.clear();
  });
}

void WriteTableToStory(CTbl& table, StoryTables& tables) {
  size_t next = 0;  // the next nested table, in order of start
  // The cursor for nested tables just moves forward, so they must be in order of their start.
  std::stable_sort(table.nested.begin(), table.nested.end(),
                   [](const auto& a, const auto& b) { return a->start < b->start; });
  for (size_t r = 0; r < table.rows.size();) {
    size_t last = r;
    while (last + 1 < table.rows.size() && (table.rows[last + 1].flags & row_flag::kJoinedToPrevious)) ++last;
    // A run of vertically joined rows becomes a single table record, whose cells are stored row
    // after row.
    const size_t group = last - r + 1;
    size_t record = kNone;
    if (!table.rows[r].cells.empty()) {
      StoryTableRecord rec;
      rec.SetU32(story_table::kRowCount, static_cast<u32>(group));
      rec.SetU32(story_table::kFirstRowCells, static_cast<u32>(table.rows[r].cells.size()));
      rec.SetU32(story_table::kFlags, group > 1 ? story_table::kVerticallyMerged : 0);
      // Kept as an index, not a reference, because writing nested tables adds records to the same
      // list.
      record = tables.AddTableRecord(rec) - 1;
      for (size_t k = r; k <= last; ++k) {
        for (const TableCell& c : table.rows[k].cells) tables.cells.push_back(ToStoryCellRecord(c));
      }
    }
    for (size_t k = r; k <= last; ++k) {
      TableRow& row = table.rows[k];
      if (!(row.flags & cell_flag::kNestedTable)) continue;
      bool any = false;
      if (!row.cells.empty()) {
        const u32 first = row.cells.front().start, end = row.cells.back().end;
        while (next < table.nested.size() && table.nested[next]->end < first) ++next;
        while (next < table.nested.size() && table.nested[next]->end <= end && table.nested[next]->start >= first) {
          WriteTableToStory(*table.nested[next], tables);
          ++next;
          any = true;
        }
      }
      if (!any) row.flags &= ~cell_flag::kNestedTable;
    }
    // Set last, so that the range takes in the cells of nested tables: two joined rows of 3 cells
    // with a nested table of 4 cells, written to an empty list, end at 10.
    if (record != kNone) tables.tables[record].SetU32(story_table::kEndCell, static_cast<u32>(tables.cells.size()));
    r = last + 1;
  }
}

namespace {
// The shared owner of a table of the open tree.
std::shared_ptr<CTbl> OwnerOf(const StoryTables& tables, const CTbl* table) {
  if (!table->parent) return tables.outermost;
  for (const auto& n : table->parent->nested) {
    if (n.get() == table) return n;
  }
  return nullptr;
}

// Rows whose whole text a deletion took keep positions that no longer exist; they go.
void DropEmptiedRows(CTbl& table) {
  // Running backwards keeps the indexes of the rows still to be tested valid after an erasure.
  for (size_t r = table.rows.size(); r-- > 0;) {
    if (!(table.rows[r].flags & row_flag::kLostText)) continue;
    table.rows.erase(table.rows.begin() + static_cast<std::ptrdiff_t>(r));
    for (auto& n : table.nested) {
      if (n->parentRow > r) --n->parentRow;
    }
  }
}
}  // namespace

void EndTable(StoryTables& tables, u32 textLength) {
  TableModel* table = CurrentTable(tables);
  if (!table) return;
  table->end = textLength;
  if (table->currentRow) {
    table->currentRow->flags |= row_flag::kLastRow;
    FinishRow(*table);
  }
  if (table->flags & cell_flag::kHorizontalContinue) ResolveHorizontalMerges(*table);
  DropEmptiedRows(*table);
  table->flags &= ~(table_flag::kInCell | table_flag::kInRow);
  table->currentRow = nullptr;
  table->currentCell = nullptr;
  // Gathers the flags of all tables in the tree, so the outermost table can tell below whether any
  // of them needs the merge or formula pass.
  tables.collectedFlags |= table->flags;
  // A nested table stops here and hands control back to its parent. Its layout waits for the
  // outermost end, when the widths of the cells around it can be known.
  if (table->parent) {
    tables.current = OwnerOf(tables, table->parent);
    if (tables.depth > 0) --tables.depth;
    return;
  }
  CImport* import = table->import;
  // The order matters: vertical merges compare edges in twips, so the layout comes first; merges
  // still edit formats, so renumbering follows them; and writing comes last, when the cells hold
  // shared format numbers.
  LayoutTableColumns(*table, import ? import->textAreaWidth : 0);
  if (tables.collectedFlags & cell_flag::kVerticalContinue) JoinVerticalMerges(*table);
  if (tables.collectedFlags & kCellRefersAny) {
    MarkFormulaReferencedCells(*table, import ? import->blockContext.separators : NumberSeparators{});
  }
  RenumberCellFormats(*table, tables);
  WriteTableToStory(*table, tables);
  tables.current.reset();
  // This releases the tree, so the table pointer must not be used from here on.
  tables.outermost.reset();
  tables.depth = 0;
  tables.collectedFlags = 0;
}

void CImport::OnTableEnd(u32) {
  if (story) {
    EndTable(story->tables, story->TextLength());
    // Taken after the end, whose merges may have deleted text: the mark a cell closing
    // right after this table removes is the one written next.
    story->nestedTableEnd = story->TextLength();
  }
  if (tableNesting > 0) --tableNesting;
  // A deferred field is ended once the outermost table has closed, not at the end of a nested one.
  if (tableNesting == 0 && deferredFieldId != 0) EndDeferredField(false, 0, 0);
}

}  // namespace qo
