// The story's tables as the block writer takes them (StoryTables with its table, cell
// and cell-format lists) and the parts of the import's table model (qo::CTbl) that the
// story builder reaches: the nesting and the queue of editable ranges waiting for a
// column.
#pragma once

#include <memory>
#include <vector>

#include "hostdoc/formats.h"
#include "platform/winapi.h"

namespace qo {

class CStringTable;
class IStoryOwner;
class OutCursor;
class StoryBuilder;
struct RangePermData;

// StoryTableRecord, 20 bytes: one host table.
namespace story_table {
constexpr size_t kRowCount = 0;
constexpr size_t kFirstRowCells = 4;
constexpr size_t kFirstCell = 8;  // index into the story's cells
constexpr size_t kEndCell = 12;   // index after the last cell
constexpr size_t kFlags = 16;     // 1: rows joined by vertical merges
constexpr size_t kSize = 20;
static_assert(kFlags + 4 == kSize);
constexpr u32 kVerticallyMerged = 1;
}  // namespace story_table

// StoryCellRecord, 54 bytes: one host cell. Bytes 20-41 are the cell's own data in the
// order the host cell and its extension take them.
namespace story_cell {
constexpr size_t kStart = 0;
constexpr size_t kEnd = 4;
constexpr size_t kLeft = 8;
constexpr size_t kWidth = 12;
constexpr size_t kCellFormatIndex = 16;  // u16, 1-based
constexpr size_t kMergeFlags = 18;       // u16
constexpr size_t kFormulaName = 20;      // u16 text id
constexpr size_t kExtension = 22;        // the 20 bytes of HostTableCellExt
constexpr size_t kCellName = 22;         // u16 text id
constexpr size_t kNumberFormat = 24;     // u16 text id
constexpr size_t kCellType = 26;         // u8: 0, or 1 number
constexpr size_t kSize = 54;
static_assert(kExtension + host_table_cell_ext::kSize + 12 == kSize);
static_assert(kCellType - kExtension == host_table_cell_ext::kCellType);
}  // namespace story_cell

struct StoryTableRecord : PackedRecord<story_table::kSize> {};
struct StoryCellRecord : PackedRecord<story_cell::kSize> {
  u32 Start() const { return U32(story_cell::kStart); }
  u32 End() const { return U32(story_cell::kEnd); }
  u16 CellFormatIndex() const { return U16(story_cell::kCellFormatIndex); }
};

// Bits 20-23 of a cell's flags: a formula of the table names cells in that direction.
constexpr u32 kCellRefersAbove = 0x100000;
constexpr u32 kCellRefersBelow = 0x200000;
constexpr u32 kCellRefersLeft = 0x400000;
constexpr u32 kCellRefersRight = 0x800000;
constexpr u8 kCellTypeNumber = 1;

// One cell while the import reads it: the fields the story builder fills.
struct TableCell {
  u32 start = 0;  // text length at the cell's start, plus 1
  u32 end = 0;
  u8 cellType = 0;
  u32 nameId = 0;  // ids in the import's cell text table
  u32 formulaId = 0;
  u32 numberFormatId = 0;
  u32 flags = 0;
};

// One table while the import reads it: the fields the story builder uses.
class CTbl {
 public:
  CTbl* parent = nullptr;
  u32 parentRow = 0;
  u32 parentCell = 0;
  u32 rowsBegun = 0;
  u32 cellsBegunInRow = 0;
  u32 cellsBegun = 0;
  u32 flags = 0;
  u32 start = 0;
  u32 end = 0;
  u32 style = 0;  // the import's 1-based index of the table style, 0 none
  // Editable ranges waiting for a column of the current row, ordered by first column.
  std::vector<std::shared_ptr<RangePermData>> permissionQueue;
  u32 targetColumn = 0;  // first column + 1 of the queue's head; 0 when empty
  TableCell* currentCell = nullptr;  // the cell being read, in the table's own rows

  // Queues a table range in first-column order and sets the target column.
  void QueuePermission(const std::shared_ptr<RangePermData>& range);
  // Ends the current cell at the text length. No cell can be open before the table
  // import exists, so this changes nothing yet.
  void EndCell(u32 textLength);
};

class StoryTables {
 public:
  IStoryOwner* owner = nullptr;
  StoryBuilder* story = nullptr;
  std::shared_ptr<CTbl> current;
  std::shared_ptr<CTbl> outermost;
  u32 depth = 0;
  u32 collectedFlags = 0;
  std::vector<StoryTableRecord> tables;
  std::vector<StoryCellRecord> cells;
  std::vector<CellFormatRecord> cellFormats;

  // Cuts the tables for a truncation to length: the tables from the first one whose
  // last cell ends after length are removed with their cells; the new length.
  u32 Truncate(u32 length);
  // Removes the cell formats no cell uses and renumbers the cells (order kept).
  void DropUnusedCellFormats();
  // Appends a table record whose first cell is the current cell count (a record with no
  // cell in its first row is not added); the table count.
  u32 AddTableRecord(const StoryTableRecord& record);
  // The cells the table section holds: rows x columns of every table. A table whose
  // cells run past the cell list is an internal failure (code 9).
  u32 SectionCellCount() const;

  // The block writer's sections: HostCellFormat (bytes 0-27 of each cell format),
  // HostCellFormatExt (bytes 28-79), and HostTableCellExt (bytes 22-41 of each cell of
  // the tables, in table and cell order).
  void WriteCellFormats(OutCursor& out) const;
  void WriteCellFormatExtensions(OutCursor& out) const;
  void WriteCellExtensions(OutCursor& out) const;
  // Replaces each cell's formula, name and number-format ids (ids of cellTexts) by their
  // 1-based numbers in the block's names; an id beyond cellTexts gives 0. True when the
  // cell extension section is needed (a name or number format mapped, or a cell type).
  bool MapCellNames(CStringTable& blockNames, const CStringTable& cellTexts);
};

// The tables of the F 0x0800 section after its u16 count: each HostTable with its
// rows x columns cells.
void WriteTableSection(const StoryTables& tables, OutCursor& out);

// Room for at least 20 tables, 20 cells and 10 cell formats.
void ReserveTableLists(StoryTables& tables);

// Keeps the tables in step with the deletion of the story positions from..to.
void DeleteTableRange(StoryTables& tables, u32 from, u32 to);

}  // namespace qo
