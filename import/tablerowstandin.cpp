// Until the row import resolves rows into cell formats and grid columns: each cell is
// placed in the grid after the one before it, with the import's default cell format.
#include "import/import.h"
#include "import/tablemodel.h"

namespace qo {

void FinishRow(TableModel& table) {
  if (!table.currentRow) return;
  u32 column = 0;
  auto& cells = table.currentRow->cells;
  for (size_t i = 0; i < cells.size(); ++i) {
    TableCell& cell = cells[i];
    const u32 span = i < table.endedCells.size() ? table.endedCells[i].gridSpan : cell.gridSpan;
    column = PlaceCellInGrid(table, cell, column, span, 0);
    CellFormatRecord format = table.import ? table.import->defaultCellFormat : ImportDefaultCellFormat();
    if (i < table.endedCells.size()) {
      const CellMargins& m = table.endedCells[i].margins;
      const u32 sides[4] = {m.left, m.top, m.right, m.bottom};
      for (size_t k = 0; k < 4; ++k) {
        if (sides[k] != kMarginNotGiven) format.SetU16(cell_format::kMargins + 2 * k, sides[k]);
      }
    }
    cell.cellFormat = static_cast<u16>(AddUniqueCellFormat(table.cellFormats, format, false));
    table.currentRow->flags |= cell.flags;
  }
  table.flags |= table.currentRow->flags;
  table.endedCells.clear();
}

}  // namespace qo
