// The story's tables as the block writer takes them (StoryTables with its table, cell
// and cell-format lists) and the parts of the import's table model (qo::CTbl) that the
// story builder reaches: rows, cells, grid and nesting, the ends of cells and rows, table
// positions, the queue of editable ranges waiting for a column, and deletions.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "hostdoc/formats.h"
#include "hostdoc/ranges.h"
#include "platform/winapi.h"

namespace qo {

class CStringTable;
class IStoryOwner;
class OutCursor;
class StoryBuilder;
class StoryTables;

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
constexpr u32 kCellRefersAny = 0xF00000;
constexpr u8 kCellTypeNumber = 1;

// Flags of a cell (TableCell::flags); a row's flags collect its cells', a table's its
// rows'.
namespace cell_flag {
constexpr u32 kHorizontalRestart = 0x1;
constexpr u32 kHorizontalContinue = 0x2;
constexpr u32 kVerticalRestart = 0x4;
constexpr u32 kVerticalContinue = 0x8;
constexpr u32 kMergeBits = 0xF;
constexpr u32 kFirstInRow = 0x10;
constexpr u32 kLastInRow = 0x20;
constexpr u32 kNestedTable = 0x40;
constexpr u32 kAbsorbed = 0x80;  // by a horizontal or a joined vertical merge
constexpr u32 kInsertedBySplit = 0x200;
}  // namespace cell_flag

// Flags of a row (TableRow::flags) beyond its cells'.
namespace row_flag {
constexpr u32 kFirstRow = 0x400;
constexpr u32 kLastRow = 0x800;
constexpr u32 kCannotSplit = 0x1000;
constexpr u32 kHeader = 0x2000;
constexpr u32 kJoinedToPrevious = 0x4000;
constexpr u32 kNextJoined = 0x8000;
constexpr u32 kLostText = 0x20000;  // a deletion covered the whole row
}  // namespace row_flag

// Flags of a table (CTbl::flags) beyond its rows'.
namespace table_flag {
constexpr u32 kInCell = 0x100;
constexpr u32 kInRow = 0x40000;
}  // namespace table_flag

// The host's merge flags of a cell (TableCell::mergeFlags, StoryCellRecord bytes 18-19).
namespace host_merge {
constexpr u16 kAbsorbed = 0x1;        // into the cell before it
constexpr u16 kContinuesAbove = 0x2;  // continues the cell above
constexpr u16 kGroupFirst = 0x4;      // first cell of a horizontal group
}  // namespace host_merge

// One cell while the import reads it. Until layout, left and width hold the first grid
// column and the end grid column (first column plus span); layout turns them into twips.
struct TableCell {
  u32 start = 0;  // text length at the cell's start, plus 1
  u32 end = 0;    // text length when its text closed; start - 1 for a cell without text
  u32 left = 0;
  u32 width = 0;
  u16 cellFormat = 0;  // 1-based in the table's formats, after layout in the story's
  u16 mergeFlags = 0;  // host_merge
  u8 cellType = 0;
  u32 nameId = 0;  // ids in the import's cell text table
  u32 formulaId = 0;
  u32 numberFormatId = 0;
  u32 flags = 0;
  u32 gridSpan = 1;
  u32 preferredWidthType = 1;  // a width type row (dxa) and value as the cell gave them
  u32 preferredWidth = 0;
};

// The first 54 bytes of a laid-out cell, as the story's cell list holds them.
StoryCellRecord ToStoryCellRecord(const TableCell& cell);

// One w:tr.
struct TableRow {
  std::vector<TableCell> cells;
  u32 flags = 0;
  i32 alignment = 4;  // a row of the table alignment words ("start")
  i32 leftOffset = 0;   // twips, added to every cell's left edge
  u32 rightIndent = 0;  // twips, of a right-to-left row
  u8 rightToLeft = 0;
};

// One w:gridCol, or a column added for a cell that reaches past the grid.
struct GridColumn {
  u32 readWidth = 0;
  u32 width = 0;  // twips; the one that layout changes
  u32 right = 0;  // twips from the grid's left edge, set by layout
};

// A run of consecutive rows (1-based) of equal cell count, from the pre-scan.
struct TableRowRun {
  u32 firstRow = 0;
  u32 lastRow = 0;
  u32 cellCount = 0;
};

// The eight u32 of a table position (bookmarks and ranges in tables).
namespace table_position {
constexpr size_t kDepth = 0;
constexpr size_t kOrdinal = 1;
constexpr size_t kRowsBegun = 2;
constexpr size_t kCellsInRow = 3;
constexpr size_t kParentOrdinal = 4;
constexpr size_t kParentRow = 5;   // + 1, 0 without a parent ordinal
constexpr size_t kParentCell = 6;  // + 1, 0 without a parent ordinal
constexpr size_t kFlags = 7;
constexpr size_t kCount = 8;
constexpr u32 kInRow = 0x1;
constexpr u32 kRowBeganHere = 0x2;
constexpr u32 kInCell = 0x4;
constexpr u32 kCellBeganHere = 0x8;
constexpr u32 kOwnBits = 0xF;
}  // namespace table_position
using TablePosition = std::array<u32, table_position::kCount>;

// One table while the import reads it: what the story builder and the story's tables
// reach. The import's model (TableModel, import/tablemodel.h) derives from it with the
// property records; the outermost table owns its nested tables.
class CTbl {
 public:
  CTbl() = default;
  CTbl(StoryBuilder* story, CTbl* parent, u32 parentRow, u32 parentCell);
  virtual ~CTbl();
  CTbl(const CTbl&) = delete;
  CTbl& operator=(const CTbl&) = delete;

  StoryBuilder* story = nullptr;
  CTbl* parent = nullptr;
  u32 parentRow = 0;  // 0-based: the parent's row and cell that hold this table
  u32 parentCell = 0;

  // From the pre-scan record when the table starts.
  std::vector<TableRowRun> rowRuns;
  std::vector<u32> cellEnds;  // element ordinals of each cell's last paragraph
  u32 ordinal = 0;            // element ordinal of the w:tbl
  u32 depth = 0;              // nesting depth, 1 for an outermost table
  u32 rowCount = 0;
  u32 lastRowCells = 0;
  u32 parentOrdinal = 0;

  std::vector<std::shared_ptr<CTbl>> nested;  // in the order they start
  std::vector<TableRow> rows;
  TableRow* currentRow = nullptr;
  TableCell* currentCell = nullptr;  // the cell being read, in the table's own rows
  u32 rowsBegun = 0;
  u32 cellsBegunInRow = 0;
  u32 cellsBegun = 0;
  u32 flags = 0;
  std::vector<CellFormatRecord> cellFormats;  // 1-based by TableCell::cellFormat
  u32 style = 0;  // the import's 1-based index of the table style, 0 none
  u32 start = 0;  // text length at w:tbl, plus 1
  u32 end = 0;    // text length at the table's end; 0 while open

  std::vector<GridColumn> grid;
  u32 referenceWidth = 0;  // twips, against which percentages resolve
  u32 gridTotal = 0;       // sum of the column widths

  u32 expectedCells = 0;  // in the current row, from the first remaining row run
  u32 rowStart = 0;       // text length at which the current row began
  // Editable ranges waiting for a column of the current row, ordered by first column.
  std::vector<std::shared_ptr<RangePermData>> permissionQueue;
  u32 targetColumn = 0;  // first column + 1 of the queue's head; 0 when empty
  // The current row's revisions, kind 0 while none.
  RevisionRecord pendingInsertion, pendingDeletion;

  // Queues a table range in first-column order and sets the target column.
  void QueuePermission(const std::shared_ptr<RangePermData>& range);
  // Ends the current cell at the text length (from the story's CloseText).
  void EndCell(u32 textLength);
  // Ends the current row (from the end of w:tr): column ranges, range depths, row
  // revisions, the row run.
  void EndRow();
  // The table position of the text position: the table's place in the tree and the
  // row and cell being read; the flag bits above the lowest four stay as they were.
  void GetPosition(TablePosition& record, u32 position) const;

 protected:
  // What a derived model keeps of a cell when it ends, and drops when a deletion removes
  // the cell at index from row.
  virtual void OnCellEnded(TableCell&) {}
  virtual void OnCellRemoved(const TableRow&, size_t) {}
  friend void DeleteTableRange(StoryTables& tables, u32 from, u32 to);
// The open tree's part of it for one table and its nested tables; true when the table
// lies wholly inside the range and has ended (its parent then drops it).
bool RepairTable(CTbl& table, u32 from, u32 to);
  friend bool RepairTable(CTbl& table, u32 from, u32 to);
};

// Row end, step 1: the ranges waiting for a column of the current row get their cell;
// the queue is empty afterwards.
void AssignColumnRanges(CTbl& table);

class StoryTables {
 public:
  IStoryOwner* owner = nullptr;
  StoryBuilder* story = nullptr;
  std::shared_ptr<CTbl> current;    // the innermost open table
  std::shared_ptr<CTbl> outermost;  // owns the tree until it is written
  u32 depth = 0;
  u32 collectedFlags = 0;  // the flags of every table ended since outermost began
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

// Keeps the tables in step with the deletion of the story positions from..to: the open
// tree (nested tables first, a nested table wholly inside the range removed, rows wholly
// inside it marked row_flag::kLostText) and the cells written before.
void DeleteTableRange(StoryTables& tables, u32 from, u32 to);
// The open tree's part of it for one table and its nested tables; true when the table
// lies wholly inside the range and has ended (its parent then drops it).
bool RepairTable(CTbl& table, u32 from, u32 to);

}  // namespace qo
