// Turns the host tables of the block being written into export table records: cells
// with de-duplicated formats, consistent merge marks, vertical merge groups, the nesting
// tree, the column grid and the table-wide borders and margins; and moves section
// breaks out of tables, splitting a table before a row where it can.
#include "export/tablemodel.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "hostdoc/cursor.h"
#include "platform/bytes.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

using exp::CETable;
using namespace cell_mark;

// Sides of the cell format's border widths, margins and border colours.
enum CellSide : size_t { kSideLeft, kSideTop, kSideRight, kSideBottom };

i32 BorderWidth(const CellFormatRecord& f, CellSide s) { return LoadI16(f.data() + cell_format::kBorderWidths + 2 * s); }
i32 CellMargin(const CellFormatRecord& f, CellSide s) { return LoadI16(f.data() + cell_format::kMargins + 2 * s); }
u32 BorderColor(const CellFormatRecord& f, CellSide s) { return LoadU32(f.data() + cell_format::kBorderColors + 4 * s); }

// Takes one side's border width, colour and margin from another format.
void CopySide(CellFormatRecord& to, const CellFormatRecord& from, CellSide s) {
  std::memcpy(to.data() + cell_format::kBorderWidths + 2 * s, from.data() + cell_format::kBorderWidths + 2 * s, 2);
  std::memcpy(to.data() + cell_format::kMargins + 2 * s, from.data() + cell_format::kMargins + 2 * s, 2);
  std::memcpy(to.data() + cell_format::kBorderColors + 4 * s, from.data() + cell_format::kBorderColors + 4 * s, 4);
}

bool HoldsText(const ExportCell& c) { return c.start <= c.end; }

// Edges are summed in 64 bits: a right edge beyond the u32 range is in no grid.
u64 RightEdge(const ExportCell& c) { return static_cast<u64>(c.left) + c.width; }

// The last column of the horizontal group that starts at column c: c and the cells
// after it merged with their previous cell.
u32 GroupLast(const ExportCell* row, u32 columns, u32 c) {
  while (c + 1 < columns && (row[c + 1].marks & kMergedWithPrevious)) ++c;
  return c;
}
// The same for a cell that opens a group, else the cell alone.
u32 ChainLast(const ExportCell* row, u32 columns, u32 c) {
  return (row[c].marks & kMergedWithNext) ? GroupLast(row, columns, c) : c;
}

// Empties a record and zeroes its fixed fields; the vectors keep their storage.
void EmptyTable(CETable& t) {
  std::vector<ExportCell> cells = std::move(t.cells);
  std::vector<VMergeGroup> merges = std::move(t.verticalMerges);
  std::vector<CellFormatRecord> formats = std::move(t.formats);
  std::vector<u32> grid = std::move(t.grid);
  cells.clear();
  merges.clear();
  formats.clear();
  grid.clear();
  t = CETable{};
  t.cells = std::move(cells);
  t.verticalMerges = std::move(merges);
  t.formats = std::move(formats);
  t.grid = std::move(grid);
}

void SetCursors(CETable& t) { t.cellsBegin = t.rowBegin = t.currentCell = t.cells.data(); }

void LoadTableCells(CExport& e, CETable& t, const u8* hostCells, const u8* extensions) {
  const CBlockReader& r = *e.blockReader;
  std::fill(e.cellFormatMap.begin(), e.cellFormatMap.end(), 0u);
  const u8* formats = r.section[kSecCellFormats];
  const u8* formatExts = (r.sectionFlags & section_flag::kCellFormatExt) ? r.section[kSecCellFormatExt] : nullptr;
  const size_t n = static_cast<size_t>(t.rows) * t.columns;
  t.cells.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const u8* h = hostCells + k * host_table_cell::kSize;
    ExportCell& c = t.cells[k];
    c.start = LoadU16(h + host_table_cell::kStart);
    c.end = LoadU16(h + host_table_cell::kEnd);
    c.left = LoadU32(h + host_table_cell::kLeft);
    c.width = LoadU32(h + host_table_cell::kWidth);
    c.marks = LoadU16(h + host_table_cell::kMergeFlags) & kHostMarks;
    c.name = LoadU16(h + host_table_cell::kFormulaName);
    c.gridSpan = 1;
    if (extensions) std::memcpy(c.extension.data(), extensions + k * host_table_cell_ext::kSize, host_table_cell_ext::kSize);
    else c.extension.fill(0);
    // An index outside the block's formats would read outside its section.
    const u32 index = LoadU16(h + host_table_cell::kCellFormatIndex);
    if (index == 0 || index > r.cellFormatCount || !formats) ThrowCorruptData();
    if (e.cellFormatMap[index] == 0) {
      CellFormatRecord f;
      GetCellFormat(f.data(), formats + (index - 1) * cell_format::kHostSize,
                    formatExts ? formatExts + (index - 1) * cell_format::kExtSize : nullptr);
      e.cellFormatMap[index] = AddUniqueCellFormat(t.formats, f, false);
    }
    c.format = static_cast<u16>(e.cellFormatMap[index]);
  }
  SetCursors(t);
}

void NormaliseMergeMarks(CETable& t) {
  const u32 columns = t.columns;
  for (u32 r = 0; r < t.rows; ++r) {
    ExportCell* row = &t.cells[static_cast<size_t>(r) * columns];
    // 1-based columns: the open group's first cell and its last valid member (0 none),
    // and the row's first continuation of the cell above.
    u32 g = 0, v = 0, remembered = 0;
    for (u32 c = 0; c < columns; ++c) {
      ExportCell& cell = row[c];
      bool continues = false;
      if (cell.marks & kMergedWithPrevious) {
        if (c > 0 && !HoldsText(cell)) {
          continues = true;
          v = c + 1;
          if (g == 0) {
            row[c - 1].marks |= kMergedWithNext;
            g = c;
          }
        } else {
          cell.marks &= ~kMergedWithPrevious;
        }
      }
      if (!continues && g != 0) {
        if (g == v) row[g - 1].marks &= ~kMergedWithNext;
        g = v = 0;
      }
      if (cell.marks & kMergedWithNext) {
        if (c + 1 < columns && (row[c + 1].marks & kMergedWithPrevious)) g = v = c + 1;
        else cell.marks &= ~kMergedWithNext;
      }
      if (cell.marks & kMergedWithAbove) {
        if (HoldsText(cell)) cell.marks &= ~kMergedWithAbove;
        else if (r == 0) cell.marks = static_cast<u16>((cell.marks & ~kMergedWithAbove) | kFirstRowMergeUp);
        else if (remembered == 0) remembered = c + 1;
      }
    }
    if (g != 0 && g == v) row[g - 1].marks &= ~kMergedWithNext;
    if (r == 0 || remembered == 0) continue;

    // Each continuation group of this row must sit exactly under cells of the row above,
    // which are marked as continued below.
    ExportCell* above = row - columns;
    u32 k = 0;  // where the search in the row above goes on
    for (u32 c = remembered - 1; c < columns;) {
      if (!(row[c].marks & kMergedWithAbove)) {
        ++c;
        continue;
      }
      const u32 last = ChainLast(row, columns, c);
      for (u32 m = c + 1; m <= last; ++m)
        if (row[m].marks & kMergedWithNext) row[m].marks |= kMergedWithAbove;
      const u64 left = row[c].left;
      const u64 right = RightEdge(row[last]);
      for (;; ++k) {
        if (k >= columns || above[k].left > left) ThrowGeneralError();
        if (above[k].left == left && (above[k].width != 0 || k >= c)) break;
      }
      for (;;) {
        if (k >= columns) ThrowGeneralError();
        const u32 stepLast = ChainLast(above, columns, k);
        for (u32 m = k; m <= stepLast; ++m) above[m].marks |= kContinuedBelow;
        const u64 stepRight = RightEdge(above[stepLast]);
        k = stepLast + 1;
        if (stepRight == right) break;
        if (stepRight > right) ThrowGeneralError();
      }
      c = last + 1;
    }
  }
}

void BuildVerticalMerges(CETable& t, std::vector<VMergeGroup>& pending) {
  const u32 columns = t.columns;
  pending.clear();
  auto groupOf = [&](const ExportCell* row, u32 r, u32 c) {
    const u32 last = ChainLast(row, columns, c);
    return VMergeGroup{r, r, c, last, row[c].left, static_cast<u32>(RightEdge(row[last]))};
  };
  for (u32 r = 0; r < t.rows; ++r) {
    const ExportCell* row = &t.cells[static_cast<size_t>(r) * columns];
    for (u32 c = 0; c < columns;) {
      if ((row[c].marks & (kContinuedBelow | kMergedWithAbove)) != kContinuedBelow) {
        ++c;
        continue;
      }
      pending.push_back(groupOf(row, r, c));
      c = pending.back().lastColumn + 1;
    }
    for (u32 c = 0; r > 0 && c < columns;) {
      if (!(row[c].marks & kMergedWithAbove)) {
        ++c;
        continue;
      }
      const VMergeGroup here = groupOf(row, r, c);
      for (VMergeGroup& g : pending) {
        if (g.firstRow < r && g.left == here.left && g.right == here.right) {
          g.lastRow = r;
          break;
        }
      }
      c = here.lastColumn + 1;
    }
    const bool lastRow = r + 1 == t.rows;
    size_t kept = 0;
    for (const VMergeGroup& g : pending) {
      if (!lastRow && g.lastRow >= r) pending[kept++] = g;
      else if (g.lastRow > g.firstRow) t.verticalMerges.push_back(g);
    }
    pending.resize(kept);
  }

  // The lower cells of a group show the sides of its first cell.
  for (const VMergeGroup& g : t.verticalMerges) {
    const CellFormatRecord first = t.Format(t.Cell(g.firstRow, g.firstColumn));
    for (u32 r = g.firstRow + 1; r <= g.lastRow; ++r) {
      ExportCell& cell = t.Cell(r, g.firstColumn);
      CellFormatRecord f = t.Format(cell);
      CopySide(f, first, kSideLeft);
      CopySide(f, first, kSideRight);
      if (r == g.lastRow) CopySide(f, first, kSideBottom);
      cell.format = static_cast<u16>(AddUniqueCellFormat(t.formats, f, false));
    }
  }
}

void SetAdjoining(CETable& before, CETable& after) {
  if (before.lastPosition + 1 == after.firstPosition) {
    before.flags |= kTableAdjoinsNext;
    after.flags |= kTableAdjoinsPrevious;
  }
}

// Links t among the children of the deepest table that holds it; tables that overlap
// without one holding the other are inconsistent.
void LinkTable(CETable& root, CETable& t) {
  CETable* parent = &root;
  for (;;) {
    CETable* last = parent->lastChild;
    if (!last) {
      parent->firstChild = parent->lastChild = &t;
      break;
    }
    if (t.firstPosition > last->lastPosition) {
      last->nextSibling = &t;
      parent->lastChild = &t;
      SetAdjoining(*last, t);
      break;
    }
    CETable* holder = nullptr;
    CETable* previous = nullptr;
    bool linked = false;
    for (CETable* n = parent->firstChild; n; previous = n, n = n->nextSibling) {
      if (t.lastPosition < n->firstPosition) {
        if (previous && t.firstPosition <= previous->lastPosition) ThrowGeneralError();
        t.nextSibling = n;
        if (previous) {
          previous->nextSibling = &t;
          SetAdjoining(*previous, t);
        } else {
          parent->firstChild = &t;
        }
        SetAdjoining(t, *n);
        linked = true;
        break;
      }
      if (t.firstPosition >= n->firstPosition && t.lastPosition <= n->lastPosition) {
        holder = n;
        break;
      }
      if (t.firstPosition <= n->lastPosition) ThrowGeneralError();
    }
    if (!holder) {
      if (!linked) {  // after every child
        previous->nextSibling = &t;
        parent->lastChild = &t;
        SetAdjoining(*previous, t);
      }
      break;
    }
    parent = holder;
  }
  t.parent = parent;
  t.level = parent->level + 1;
}

void BuildTableGrid(CETable& t) {
  const u32 columns = t.columns;
  t.grid.clear();
  for (u32 r = 0; r < t.rows; ++r) {
    const ExportCell* row = &t.cells[static_cast<size_t>(r) * columns];
    for (u32 c = 0; c < columns; ++c) t.grid.push_back(row[c].left);
    const u64 right = RightEdge(row[columns - 1]);
    if (right <= std::numeric_limits<u32>::max()) t.grid.push_back(static_cast<u32>(right));
  }
  std::sort(t.grid.begin(), t.grid.end());
  t.grid.erase(std::unique(t.grid.begin(), t.grid.end()), t.grid.end());
  auto indexOf = [&](u64 edge) -> i64 {
    const auto it = std::lower_bound(t.grid.begin(), t.grid.end(), edge,
                                     [](u32 g, u64 e) { return static_cast<u64>(g) < e; });
    if (it == t.grid.end() || *it != edge) ThrowGeneralError();
    return it - t.grid.begin();
  };
  for (u32 r = 0; r < t.rows; ++r) {
    ExportCell* row = &t.cells[static_cast<size_t>(r) * columns];
    for (u32 c = 0; c < columns;) {
      ExportCell& cell = row[c];
      const i64 from = indexOf(cell.left);
      u32 next = c + 1;
      if ((cell.marks & kMergedWithNext) && next < columns && (row[next].marks & kMergedWithPrevious)) {
        const u32 last = GroupLast(row, columns, c);
        for (u32 m = next; m <= last; ++m) row[m].gridSpan = 0;
        next = last + 1;
      }
      const u64 right = next < columns ? row[next].left : RightEdge(row[next - 1]);
      const i64 span = indexOf(right) - from;
      cell.gridSpan = span > 0 ? static_cast<u32>(span) : 0;
      c = next;
    }
  }
}

void DeriveTableBorders(CETable& t) {
  t.borderWidth.fill(0);
  t.borderColor.fill(0);
  auto take = [&](TableBorder slot, const CellFormatRecord& f, CellSide side) {
    const i32 width = BorderWidth(f, side);
    if (width <= 0) return;
    t.borderWidth[slot] = TwipsToEighthPoints(static_cast<u32>(width));
    t.borderColor[slot] = BorderColor(f, side);
  };
  const CellFormatRecord& first = t.Format(t.cells.front());
  take(kTableTop, first, kSideTop);
  take(kTableLeft, first, kSideLeft);
  if (t.rows > 1) take(kTableInsideH, first, kSideBottom);
  if (t.columns > 1) take(kTableInsideV, first, kSideRight);
  u32 c = t.columns - 1;
  while (c > 0 && (t.Cell(t.rows - 1, c).marks & kMergedWithPrevious)) --c;
  const CellFormatRecord& corner = t.Format(t.Cell(t.rows - 1, c));
  take(kTableBottom, corner, kSideBottom);
  take(kTableRight, corner, kSideRight);

  // The default margins come from the first row's second shown cell.
  u32 m = 1;
  while (m < t.columns && (t.cells[m].marks & kMergedWithPrevious)) ++m;
  const CellFormatRecord& f = t.Format(t.cells[m < t.columns ? m : 0]);
  t.cellMargin[kMarginTop] = static_cast<u32>(CellMargin(f, kSideTop));
  t.cellMargin[kMarginLeft] = static_cast<u32>(BorderWidth(f, kSideLeft) + CellMargin(f, kSideLeft));
  t.cellMargin[kMarginBottom] = static_cast<u32>(CellMargin(f, kSideBottom));
  t.cellMargin[kMarginRight] = static_cast<u32>(BorderWidth(f, kSideRight) + CellMargin(f, kSideRight));
}

// Loads the next host table of a section into t; false when the table is dropped.
bool LoadTable(CExport& e, CETable& t, ByteCursor& section, ByteCursor* extensions, std::vector<VMergeGroup>& pending) {
  const u8* head = section.Take(host_table::kHeadSize);
  const u32 rows = LoadU16(head + host_table::kRows);
  const u32 columns = LoadU16(head + host_table::kColumns);
  const u64 n = static_cast<u64>(rows) * columns;
  const u8* hostCells = section.Take(n * host_table_cell::kSize);
  const u8* hostExtensions = extensions ? extensions->Take(n * host_table_cell_ext::kSize) : nullptr;
  if (n == 0) return false;
  t.rows = rows;
  t.columns = columns;
  LoadTableCells(e, t, hostCells, hostExtensions);
  t.firstPosition = t.cells.front().start;
  t.lastPosition = t.cells.back().end;
  if (t.lastPosition < t.firstPosition) {
    EmptyTable(t);
    return false;
  }
  if (t.firstPosition == 0) ThrowGeneralError();
  NormaliseMergeMarks(t);
  BuildVerticalMerges(t, pending);
  LinkTable(*e.rootTable, t);
  BuildTableGrid(t);
  DeriveTableBorders(t);
  return true;
}

// A section's bytes as the reader walked them; a section that reaches past its block
// is inconsistent.
ByteCursor SectionCursor(const CBlockReader& r, BlockSection s) {
  if (!r.section[s] || r.sectionEnd[s] > r.next) ThrowCorruptData();
  return ByteCursor(r.section[s], r.sectionEnd[s], kResultCorruptData);
}

// The first row r >= 1 before which t can be split for a break at position at: it
// starts after the break, not where the next row starts, and no vertical merge crosses
// its top or starts in it. 0 when there is none.
u32 SplitRow(CETable& t, u32 at) {
  for (u32 r = 1; r < t.rows; ++r) {
    const u32 start = t.Cell(r, 0).start;
    if (start == 0 || start - 1 < at) continue;
    if (r + 1 < t.rows && t.Cell(r + 1, 0).start == start) continue;
    bool merged = false;
    for (u32 c = 0; c < t.columns && !merged; ++c) merged = (t.Cell(r, c).marks & (kMergedWithAbove | kContinuedBelow)) != 0;
    if (!merged) return r;
  }
  return 0;
}

// Splits the top-level table t before row r: a new top-level table after it takes the
// rows from r on, with their formats, merge groups and the nested tables they hold.
void SplitTable(CExport& e, CETable& t, u32 r) {
  e.ReserveTables(e.tablesInUse + 1, false);
  CETable& n = *e.tables[e.tablesInUse - 1];
  const size_t at = static_cast<size_t>(r) * t.columns;
  n.rows = t.rows - r;
  n.columns = t.columns;
  n.cells.assign(t.cells.begin() + static_cast<std::ptrdiff_t>(at), t.cells.end());
  t.cells.resize(at);
  t.rows = r;
  if (e.cellFormatMap.size() < t.formats.size() + 1) e.cellFormatMap.resize(t.formats.size() + 1);
  std::fill(e.cellFormatMap.begin(), e.cellFormatMap.end(), 0u);
  for (ExportCell& c : n.cells) {
    u32& mapped = e.cellFormatMap[c.format];
    if (mapped == 0) mapped = AddUniqueCellFormat(n.formats, t.Format(c), false);
    c.format = static_cast<u16>(mapped);
  }
  // No group crosses the split row, so each lies wholly above or below it.
  size_t kept = 0;
  for (const VMergeGroup& g : t.verticalMerges) {
    if (g.firstRow < r) {
      t.verticalMerges[kept++] = g;
      continue;
    }
    VMergeGroup moved = g;
    moved.firstRow -= r;
    moved.lastRow -= r;
    n.verticalMerges.push_back(moved);
  }
  t.verticalMerges.resize(kept);
  SetCursors(n);

  n.firstPosition = n.cells.front().start;
  n.lastPosition = t.lastPosition;
  t.lastPosition = n.firstPosition - 1;
  n.parent = t.parent;
  n.level = 1;
  n.nextSibling = t.nextSibling;
  t.nextSibling = &n;
  if (t.parent->lastChild == &t) t.parent->lastChild = &n;
  n.flags = kTableAdjoinsPrevious | (t.flags & kTableAdjoinsNext);
  t.flags = 0;

  if (t.lastChild && t.lastChild->lastPosition > t.lastPosition) {
    CETable* previous = nullptr;
    CETable* moved = t.firstChild;
    while (moved && moved->firstPosition <= t.lastPosition) {
      previous = moved;
      moved = moved->nextSibling;
    }
    if (moved) {
      n.firstChild = moved;
      n.lastChild = t.lastChild;
      t.lastChild = previous;
      if (previous) {
        previous->nextSibling = nullptr;
        // No longer siblings, so no longer adjoining.
        previous->flags &= ~kTableAdjoinsNext;
        moved->flags &= ~kTableAdjoinsPrevious;
      } else {
        t.firstChild = nullptr;
      }
      for (CETable* c = moved; c; c = c->nextSibling) c->parent = &n;
    }
  }
  BuildTableGrid(t);
  DeriveTableBorders(t);
  BuildTableGrid(n);
  DeriveTableBorders(n);
}

// Section breaks inside top-level tables move to the table's end, or to the end of the
// rows before a split.
void MoveBreaksOutOfTables(CExport& e) {
  CBlockReader& r = *e.blockReader;
  CETable* t = e.rootTable->firstChild;
  for (u32 i = 0; t && i < r.sectionRangeCount; ++i) {
    const u32 at = LoadU16(r.section[kSecSectionRanges] + i * block_section_range::kSize + block_section_range::kEnd);
    while (t && t->lastPosition <= at) t = t->nextSibling;
    if (!t) break;
    if (at < t->firstPosition) continue;
    if (const u32 row = t->rows > 1 ? SplitRow(*t, at) : 0) SplitTable(e, *t, row);
    e.MoveSectionBreak(i, t->lastPosition);
  }
}

}  // namespace

u32 TwipsToEighthPoints(u32 twips) {
  if (twips == 0) return 0;
  if (twips <= 3) return 1;
  if (twips >= 1000) return 255;  // keeps MulDiv's arguments small
  return std::min<u32>(static_cast<u32>(MulDiv(static_cast<i32>(twips), 8, 20)), 255);
}

void CExport::ResetTables(bool full) {
  const size_t inUse = std::min<size_t>(tablesInUse, tables.size());
  for (size_t i = 0; i < inUse; ++i) EmptyTable(*tables[i]);
  tablesInUse = 0;
  if (!full) return;
  std::fill(openTables.begin(), openTables.end(), nullptr);
  std::fill(cellFormatMap.begin(), cellFormatMap.end(), 0u);
  rootTable = nullptr;
  currentTable = nullptr;
  tableLevel = 0;
  nextTableStart = 0;
  cellEnd = 0;
}

void CExport::ReserveTables(u32 n, bool reset) {
  if (reset && tablesInUse) ResetTables(false);
  while (tables.size() < n) tables.push_back(std::make_shared<exp::CETable>());
  tablesInUse = n;
}

void CExport::LoadBlockTables() {
  ResetTables(true);
  if (!blockReader) return;
  const CBlockReader& r = *blockReader;
  struct Source {
    BlockSection section;
    bool present;
    u32 count;
  };
  const Source sources[] = {
      {kSecLegacyTables, r.legacyTableCount != 0, r.legacyTableCount},
      {kSecLegacyTables2, (r.sectionFlags & section_flag::kSecondLegacyTables) != 0, r.legacyTable2Count},
      {kSecTables, (r.sectionFlags & section_flag::kTables) != 0, r.tableCount},
  };
  u32 sum = 0;
  for (const Source& s : sources)
    if (s.present) sum += s.count;
  if (sum == 0) return;

  ReserveTables(sum + 1, true);
  rootTable = tables[0].get();
  if (cellFormatMap.size() < r.cellFormatCount + 1) cellFormatMap.resize(r.cellFormatCount + 1);
  const bool withExtensions = (r.sectionFlags & section_flag::kSecondFlagWord) &&
                              (r.sectionFlags2 & section_flag2::kCellExt) && r.section[kSecCellExt];
  std::vector<VMergeGroup> pending;
  u32 slot = 1;
  u32 deepest = 0;
  for (const Source& s : sources) {
    if (!s.present) continue;
    ByteCursor section = SectionCursor(r, s.section);
    std::optional<ByteCursor> extensions;
    if (withExtensions && s.section == kSecTables) extensions.emplace(SectionCursor(r, kSecCellExt));
    for (u32 i = 0; i < s.count; ++i) {
      exp::CETable& t = *tables[slot];
      if (LoadTable(*this, t, section, extensions ? &*extensions : nullptr, pending)) {
        deepest = std::max(deepest, t.level);
        ++slot;
      } else {
        --tablesInUse;  // the next table takes the slot
      }
    }
  }

  if (!(flags & kExportNoSectionList) && (r.sectionFlags & section_flag::kSectionRanges)) MoveBreaksOutOfTables(*this);

  exp::CETable* first = rootTable->firstChild;
  if (!first) {
    ResetTables(true);
    return;
  }
  openTables.assign(deepest + 2, nullptr);
  u32 level = 1;
  for (exp::CETable* t = first; t && level < openTables.size(); t = t->firstChild) openTables[level++] = t;
  nextTableStart = first->cells.front().start;
  cellEnd = first->cells.front().end;
}

int FindTableAt(exp::CETable* table, u32 position, exp::CETable** found) {
  *found = nullptr;
  if (!table || !table->firstChild) return 0;
  if (position > table->lastChild->lastPosition) {
    *found = table->lastChild;
    return 3;
  }
  if (position < table->firstChild->firstPosition) {
    *found = table->firstChild;
    return 2;
  }
  // Children are in position order: a position not in a child lies after the last
  // child that starts before it.
  for (exp::CETable* t = table->firstChild; t; t = t->nextSibling) {
    *found = t;
    if (position <= t->lastPosition) return 1;
    if (!t->nextSibling) break;
    if (position < t->nextSibling->firstPosition) return 4;
  }
  return 3;
}

bool FindCellAt(exp::CETable* table, u32 position, u32* row, u32* column, ExportCell** rowFirst, ExportCell** cell) {
  *row = *column = 0;
  if (rowFirst) *rowFirst = nullptr;
  if (cell) *cell = nullptr;
  if (!table || table->cells.empty() || position < table->firstPosition || position > table->lastPosition) return false;
  for (u32 r = 0; r < table->rows; ++r) {
    if (table->Cell(r, table->columns - 1).end < position) continue;
    for (u32 c = 0; c < table->columns; ++c) {
      ExportCell& x = table->Cell(r, c);
      if (position < x.start || position > x.end) continue;
      *row = r;
      *column = c;
      if (rowFirst) *rowFirst = &table->Cell(r, 0);
      if (cell) *cell = &x;
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace qo
