// The import's table model: defaults of the property records, the nesting of tables in
// the story's tables, the formats a cell starts from, and the grid.
#include "import/tablemodel.h"

#include <algorithm>

#include "foundation/strings.h"
#include "hostdoc/story.h"
#include "import/import.h"

namespace qo {

namespace {
// The width a column gets when a cell reaches past the grid without a usable width.
constexpr u32 kAppendedColumnTwips = 283;

// The sum is made in 64 bits and pinned at the u32 limit, so a grid total never wraps to a small
// number: 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF.
u32 AddClamped(u32 a, u32 b) { return static_cast<u32>(std::min<u64>(u64{a} + b, 0xFFFFFFFF)); }

void NotGiven(BorderSet& set) { InitBorderSet(set, kBorderNotGiven); }
void NotGiven(PartBorderSets& sets) {
  for (BorderSet& s : sets) NotGiven(s);
}
}  // namespace

void InitTableProps(TableProps& props) {
  // Resetting the whole record also resets its borders and shading, so their marks have to be set
  // after it.
  props = TableProps{};
  NotGiven(props.borders);
  NotGiven(props.partBorders);
  InitShadingSpec(props.shading, kShadingNil, kColorUnset, kColorUnset);
}

void InitRowProps(RowProps& props) {
  props = RowProps{};
  NotGiven(props.borders);
  InitShadingSpec(props.shading, kShadingNotGiven, kColorUnset, kColorUnset);
}

void InitCellProps(CellProps& props) {
  props = CellProps{};
  NotGiven(props.borders);
  NotGiven(props.partBorders);
  InitShadingSpec(props.shading, kShadingNotGiven, kColorUnset, kColorUnset);
}

TableModel::TableModel(CImport* import_, StoryBuilder* story_, CTbl* parent_, u32 parentRow_, u32 parentCell_)
    : CTbl(story_, parent_, parentRow_, parentCell_), import(import_) {
  // A negative text-area width would turn into a huge unsigned one, so it counts as 0.
  if (import) referenceWidth = static_cast<u32>(std::max(import->textAreaWidth, 0));
  InitTableProps(tableProps);
  InitTableProps(firstRowTableProps);
  InitRowProps(rowProps);
  InitRowProps(firstRowRowProps);
  InitCellProps(cellProps);
  InitCellProps(firstRowCellProps);
  InitCellProps(firstCellProps);
  InitParaFormat(startParaFormat);
  InitParaFormat(cellParaFormat);
  InitCharFormat(startCharFormat);
  InitCharFormat(cellCharFormat);
}

void TableModel::OnCellEnded(TableCell& cell) {
  // Only the merge bits reach the cell here. The whole record is kept because FinishRow resolves
  // the row later, when cellProps may already hold another cell's properties.
  cell.flags |= cellProps.mergeFlags & cell_flag::kMergeBits;
  endedCells.push_back(cellProps);
}

void TableModel::OnCellRemoved(const TableRow& row, size_t index) {
  // Records exist only for the current row's cells; removing the matching one keeps record i
  // beside cell i, which FinishRow relies on.
  if (&row == currentRow && index < endedCells.size()) endedCells.erase(endedCells.begin() + static_cast<std::ptrdiff_t>(index));
}

TableModel* CurrentTable(const StoryTables& tables) { return dynamic_cast<TableModel*>(tables.current.get()); }

TableModel& PushTable(StoryTables& tables, CImport* import, u32 textLength) {
  TableModel* parent = tables.depth > 0 ? CurrentTable(tables) : nullptr;
  ++tables.depth;
  u32 row = 0, cell = 0;
  if (parent && parent->currentRow) {
    row = static_cast<u32>(parent->currentRow - parent->rows.data());
    if (parent->currentCell) cell = static_cast<u32>(parent->currentCell - parent->currentRow->cells.data());
  }
  auto table = std::make_shared<TableModel>(import, tables.story, parent, row, cell);
  table->depth = parent ? tables.depth : 1;
  table->start = textLength + 1;
  if (parent) {
    parent->nested.push_back(table);
    if (parent->currentCell) parent->currentCell->flags |= cell_flag::kNestedTable;
    if (parent->currentRow) parent->currentRow->flags |= cell_flag::kNestedTable;
    parent->flags |= cell_flag::kNestedTable;
  } else {
    // Also reached when the current table is not a TableModel, so the depth starts over at 1
    // whatever it was.
    tables.depth = 1;
    tables.outermost = table;
  }
  tables.current = table;
  return *table;
}

bool RestoreCellFormats(const TableModel& table, CImport& import) {
  if (!table.styleDef) return false;
  CopyParaFormat(import.paraFormat, table.cellParaFormat);
  CopyCharFormat(import.charFormat, table.cellCharFormat);
  return true;
}

void AddGridColumn(TableModel& table, u32 width) {
  if (table.grid.size() >= kMaxGridColumns) return;
  table.grid.push_back({width, width, 0});
  table.gridTotal = AddClamped(table.gridTotal, width);
}

void AddGridWidth(TableModel& table, u32 column, u32 growth) {
  if (column >= table.grid.size()) return;
  table.grid[column].width = AddClamped(table.grid[column].width, growth);
  table.gridTotal = AddClamped(table.gridTotal, growth);
  const u32 limit = table.tableProps.widthTwips;
  // With a limit of 800, columns of 400 and 400 and a growth of 800 on the first, the grid is 1200
  // and 400, total 1600, and scales to 600 and 200.
  if (limit == 0 || table.gridTotal <= limit) return;
  i64 sum = 0;
  for (GridColumn& g : table.grid) {
    g.width = static_cast<u32>(MulDiv64(g.width, limit, table.gridTotal));
    sum += g.width;
  }
  GridColumn& last = table.grid.back();
  // The floor of 0 matters when the last column is narrower than the surplus left by rounding.
  last.width = static_cast<u32>(std::max<i64>(0, static_cast<i64>(last.width) + (static_cast<i64>(limit) - sum)));
  table.gridTotal = limit;
}

u32 PlaceCellInGrid(TableModel& table, TableCell& cell, u32 first, u32 span, u32 preferredTwips) {
  if (span == 0) span = 1;
  // At least one column stays free for the cell: first 1022 with span 5 ends at 1024 and keeps a
  // span of 2.
  first = std::min(first, kMaxGridColumns - 1);
  const u32 end = static_cast<u32>(std::min<u64>(u64{first} + span, kMaxGridColumns));
  const u32 oldCount = static_cast<u32>(table.grid.size());
  if (end > oldCount) {
    const u32 added = end - oldCount;
    // A width of 1000 over 3 new columns gives 333 each; the division drops the remainder.
    const u32 each = (preferredTwips != 0 && first == oldCount) ? preferredTwips / added : kAppendedColumnTwips;
    for (u32 k = 0; k < added; ++k) {
      // The new column gets its width through AddGridWidth, so that gridTotal counts it and a
      // table width in twips holds after each step.
      table.grid.push_back({each, 0, 0});
      AddGridWidth(table, static_cast<u32>(table.grid.size() - 1), each);
    }
  }
  cell.left = first;
  cell.width = end;
  cell.gridSpan = end - first;
  return end;
}

}  // namespace qo
