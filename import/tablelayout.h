// The steps of a table's end: merges, layout in twips, vertical merges joined across
// rows, number cells of formulas, and the writing into the story's table lists. Each
// step over a whole tree runs on the table, then its nested tables.
#pragma once

#include "hostdoc/numbersep.h"
#include "import/tablemodel.h"

namespace qo {

// Masks of ClearCellFormatSides: border width, margin and colour of a side, or only
// its border width and colour.
namespace clear_side {
constexpr u32 kTop = 0x1, kLeft = 0x2, kBottom = 0x4, kRight = 0x8;
constexpr u32 kTopBorder = 0x10, kLeftBorder = 0x20, kBottomBorder = 0x40, kRightBorder = 0x80;
}  // namespace clear_side
// Masks of CopyCellFormatSides, likewise.
namespace copy_side {
constexpr u32 kTop = 0x1000, kLeft = 0x2000, kBottom = 0x4000, kRight = 0x8000;
constexpr u32 kTopBorder = 0x10000, kLeftBorder = 0x20000, kBottomBorder = 0x40000, kRightBorder = 0x80000;
}  // namespace copy_side

// Host text positions within a block are 16-bit: rows joined by a vertical merge stay
// below this many characters.
constexpr u32 kJoinedRowsTextLimit = 65535;

// Change some sides of a cell's format; the result is stored once in the table's list
// and the cell takes its index.
void ClearCellFormatSides(CTbl& table, TableCell& cell, u32 mask);
void CopyCellFormatSides(CTbl& table, TableCell& cell, u16 sourceFormat, u32 mask);

// A horizontal restart absorbs the continue cells after it (their text deleted).
void ResolveHorizontalMerges(CTbl& table);
// Cell edges and widths in twips; rows aligned, nested tables fitted into their cells
// (code 9 when a nested row cannot be shrunk); textWidth is the outermost table's area.
void LayoutTableColumns(CTbl& table, i32 textWidth);
void JoinVerticalMerges(CTbl& table);
// Types as numbers the cells that the table's formulas name, by their text.
void MarkFormulaReferencedCells(CTbl& table, const NumberSeparators& separators);
void MarkNumberCell(CTbl& table, TableCell& cell, const NumberSeparators& separators);
// Every cell's format index moves from the table's list into the story's.
void RenumberCellFormats(CTbl& table, StoryTables& tables);
// The rows in groups joined by vertical merges as table records, nested tables after
// their row.
void WriteTableToStory(CTbl& table, StoryTables& tables);

}  // namespace qo
