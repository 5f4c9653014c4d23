// The import's table model: the property records of a table, its rows and cells
// (TableProps, RowProps, CellProps) and TableModel, the qo::CTbl of the import with its
// working records, band state and saved formats; the nesting of tables and their grid.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "hostdoc/borders.h"
#include "hostdoc/tables.h"
#include "import/formatrecords.h"
#include "import/propertylists.h"
#include "import/styledef.h"
#include "platform/winapi.h"

namespace qo {

class CImport;
class StoryBuilder;

// Rows of the table alignment words (w:jc of tables and rows).
constexpr u32 kTableAlignCenter = 0, kTableAlignEnd = 1, kTableAlignLeft = 2, kTableAlignRight = 3,
              kTableAlignStart = 4;
// Rows of w:vAlign.
constexpr u32 kCellAlignBoth = 0, kCellAlignBottom = 1, kCellAlignCenter = 2, kCellAlignTop = 3;
// A margin or shading of a row or cell that was not given.
constexpr u32 kMarginNotGiven = 0x80000000;
constexpr u32 kShadingNotGiven = 0xFFFFFFFE;
// Bits of the look mask (w:tblLook).
namespace table_look {
constexpr u32 kFirstRow = 0x20;
constexpr u32 kLastRow = 0x40;
constexpr u32 kFirstColumn = 0x80;
constexpr u32 kLastColumn = 0x100;
constexpr u32 kNoHorizontalBands = 0x200;
constexpr u32 kNoVerticalBands = 0x400;
constexpr u32 kDefault = 0x04A0;
}  // namespace table_look
// The most grid columns a table takes; a cell's span is clipped at it.
constexpr u32 kMaxGridColumns = 1024;
// The most a band size may be.
constexpr u32 kMaxBandSize = 3;

using PartBorderSets = std::array<BorderSet, kConditionalPartCount>;

// Properties of the whole table.
struct TableProps {
  u32 style = 0;  // 1-based in the style list, 0 none
  u32 look = table_look::kDefault;
  u8 fixedLayout = 0;
  u8 rightToLeft = 0;
  u32 columnBandSize = 0;  // 0 no banding
  u32 rowBandSize = 0;
  u32 indent = 0;  // twips
  u32 alignment = kTableAlignStart;
  TableWidth width;
  u32 widthTwips = 0;
  BorderSet borders;          // not given
  PartBorderSets partBorders;  // the table borders of the style's parts, by part row
  u32 appliedParts = 0;  // the parts whose table properties set a border (kWholeTableBit the style's own)
  CellMargins margins{108, 0, 108, 0};  // twips
  ShadingSpec shading;
  i32 outdent = -1;  // twips; -1 until computed
};

// Properties of the current row.
struct RowProps {
  u32 look = 0;
  u8 fixedLayout = 0;
  u8 rightToLeft = 0;
  u32 columnBandSize = 0;
  u32 rowBandSize = 0;
  u32 indent = 0;
  i32 alignment = -1;  // -1 not given
  TableWidth width;    // w:tblPrEx
  BorderSet borders;   // not given
  CellMargins margins{kMarginNotGiven, kMarginNotGiven, kMarginNotGiven, kMarginNotGiven};
  ShadingSpec shading;  // pattern kShadingNotGiven
  TableWidth before, after;
  u32 gridBefore = 0;
  u32 gridAfter = 0;
  u32 conditionalMask = 0;  // bits of the parts that apply to the row
  i32 height = 0;           // twips; 0 auto, negative exact
  u8 cannotSplit = 0;
  u8 header = 0;
};

// Properties of the current cell.
struct CellProps {
  TableWidth width;  // w:tcW
  BorderSet borders;  // not given
  PartBorderSets partBorders;
  u32 appliedParts = 0;
  CellMargins margins{kMarginNotGiven, kMarginNotGiven, kMarginNotGiven, kMarginNotGiven};
  ShadingSpec shading;  // pattern kShadingNotGiven
  u32 conditionalMask = 0;
  u32 gridSpan = 1;
  u32 verticalAlignment = kCellAlignTop;
  u32 mergeFlags = 0;  // cell_flag merge bits
  u32 columnBandCount = 0;
};

// Each record to its defaults (every border set not given).
void InitTableProps(TableProps& props);
void InitRowProps(RowProps& props);
void InitCellProps(CellProps& props);

// The qo::CTbl of the import. Working records are what the property handlers fill; the
// copies are the state each row and cell starts again from.
class TableModel final : public CTbl {
 public:
  // With import, the reference width is its current text-area width.
  TableModel(CImport* import, StoryBuilder* story, CTbl* parent, u32 parentRow, u32 parentCell);

  CImport* import = nullptr;
  const StyleDef* styleDef = nullptr;  // the table style, or null

  // Banding state.
  u32 rowBandBit = 0x20;  // band1Horz, toggling with band2Horz 0x10
  u32 rowBandCount = 0;
  u32 columnBandBit = 0x80;  // band1Vert, toggling with band2Vert 0x40
  u32 columnBandCount = 0;

  TableProps tableProps, firstRowTableProps;
  RowProps rowProps, firstRowRowProps;
  CellProps cellProps, firstRowCellProps, firstCellProps;
  // The import's formats when the first row began, and after the latest cell's
  // conditional formatting.
  ParaFormat startParaFormat, cellParaFormat;
  CharFormat startCharFormat, cellCharFormat;
  // The CellProps of the current row's ended cells, one per cell in order.
  std::vector<CellProps> endedCells;

 protected:
  void OnCellEnded(TableCell& cell) override;
  void OnCellRemoved(const TableRow& row, size_t index) override;
};

// The story's current table as the import's model (null outside tables).
TableModel* CurrentTable(const StoryTables& tables);
// Opens a table at the text length in the story's tables: at depth 1 it becomes the
// outermost table; deeper, it is nested in the current table's current cell (which, its
// row and the table get cell_flag::kNestedTable). It becomes current, starting at
// textLength + 1.
TableModel& PushTable(StoryTables& tables, CImport* import, u32 textLength);
// With a table style, the import's formats become the cell-start formats (true); else
// nothing changes (false).
bool RestoreCellFormats(const TableModel& table, CImport& import);

// Grid. A w:gridCol of the given width.
void AddGridColumn(TableModel& table, u32 width);
// Grows column by growth twips; past a table width in twips the grid is scaled back to
// it, the rounding taken from the last column.
void AddGridWidth(TableModel& table, u32 column, u32 growth);
// Places the cell from grid column first over span columns (0 counts 1), appending
// columns for a cell that reaches past the grid, at most up to kMaxGridColumns (the span
// clipped to it). New columns share preferredTwips when it is known (not 0) and the cell
// starts at the old end of the grid, else take 283 twips each. The cell's left and width
// become its first and end columns; the end column is returned.
u32 PlaceCellInGrid(TableModel& table, TableCell& cell, u32 first, u32 span, u32 preferredTwips);

// Resolves the current row into cell formats and grid columns (the row import).
void FinishRow(TableModel& table);

// The end of w:tbl at the text length: the last row finished, horizontal merges
// resolved; a nested table hands back to its parent, the outermost one is laid out and
// written into the story's table lists (tablelayout.cpp).
void EndTable(StoryTables& tables, u32 textLength);

}  // namespace qo
