// The export's table records: each host table of the block being written, with its
// cells, de-duplicated cell formats, nesting tree, consistent merge marks, vertical
// merge groups, column grid and the table-wide borders and margins its cells are
// compared with.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "hostdoc/formats.h"
#include "hostdoc/records.h"
#include "platform/winapi.h"

namespace qo {

// ExportCell::marks.
namespace cell_mark {
constexpr u16 kMergedWithPrevious = 0x0001;
constexpr u16 kMergedWithAbove = 0x0002;
constexpr u16 kMergedWithNext = 0x0004;
constexpr u16 kHostMarks = 0x0007;
constexpr u16 kContinuedBelow = 0x4000;
constexpr u16 kFirstRowMergeUp = 0x8000;
}  // namespace cell_mark

// CETable::flags.
constexpr u32 kTableAdjoinsPrevious = 16;
constexpr u32 kTableAdjoinsNext = 32;

// Border slots of CETable::borderWidth and borderColor; margin slots of cellMargin.
enum TableBorder : u32 { kTableTop, kTableLeft, kTableBottom, kTableRight, kTableInsideH, kTableInsideV };
enum TableMargin : u32 { kMarginTop, kMarginLeft, kMarginBottom, kMarginRight };

struct ExportCell {
  u16 start = 0;
  u16 end = 0;
  u32 left = 0;
  u32 width = 0;
  u16 format = 0;  // 1-based in the table's formats
  u16 marks = 0;
  u16 name = 0;    // name-list index of the cell's formula (host cell +16)
  std::array<u8, host_table_cell_ext::kSize> extension{};
  u32 gridSpan = 1;
};

struct VMergeGroup {
  u32 firstRow = 0;
  u32 lastRow = 0;
  u32 firstColumn = 0;
  u32 lastColumn = 0;
  u32 left = 0;
  u32 right = 0;
};

namespace exp {

struct CETable {
  CETable* parent = nullptr;
  CETable* nextSibling = nullptr;
  CETable* firstChild = nullptr;
  CETable* lastChild = nullptr;
  ExportCell* cellsBegin = nullptr;
  ExportCell* rowBegin = nullptr;
  ExportCell* currentCell = nullptr;
  u32 level = 0;
  u32 rows = 0;
  u32 columns = 0;
  u32 rowIndex = 0;
  u32 columnIndex = 0;
  u32 firstPosition = 0;
  u32 lastPosition = 0;
  u32 rowInsertAuthor = 0;
  u64 rowInsertDate = 0;
  u32 rowDeleteAuthor = 0;
  u64 rowDeleteDate = 0;
  u32 rowRevision = 0;  // 1 row inserted, 2 row deleted
  std::array<u32, 6> borderWidth{};  // eighths of a point, TableBorder order
  std::array<u32, 6> borderColor{};
  std::array<u32, 4> cellMargin{};   // twips, TableMargin order
  u32 flags = 0;
  std::vector<ExportCell> cells;
  std::vector<VMergeGroup> verticalMerges;
  std::vector<CellFormatRecord> formats;
  std::vector<u32> grid;

  ExportCell& Cell(u32 row, u32 column) { return cells[row * columns + column]; }
  const CellFormatRecord& Format(const ExportCell& c) const { return formats[c.format - 1]; }
};

}  // namespace exp

// On the children of table: 0 none (found null), 1 a child holds position, 2 before the
// first child, 3 after the last, 4 between two children (found the one before).
int FindTableAt(exp::CETable* table, u32 position, exp::CETable** found);
// The row and column of the cell of table that holds position; false (0, 0) when none.
bool FindCellAt(exp::CETable* table, u32 position, u32* row, u32* column, ExportCell** rowFirst = nullptr,
                ExportCell** cell = nullptr);

// 0 for 0, 1 for 1..3, else twips * 8 / 20 rounded, at most 255.
u32 TwipsToEighthPoints(u32 twips);

}  // namespace qo
