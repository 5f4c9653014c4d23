// The story's tables as block sections: cell formats split in their two halves, the
// tables with their cells, the cell extensions, and the cells' names moved into the
// block's own name list.
#include <cstring>

#include "foundation/stringtable.h"
#include "hostdoc/outcursor.h"
#include "hostdoc/tables.h"

namespace qo {

namespace {
// Bytes 8-21 of a story cell (left, width, format, merge flags, formula) are the host
// cell from its left edge on.
constexpr size_t kCellTail = host_table_cell::kSize - host_table_cell::kLeft;
static_assert(story_cell::kLeft + kCellTail == story_cell::kExtension);
static_assert(story_cell::kFormulaName - story_cell::kLeft == host_table_cell::kFormulaName - host_table_cell::kLeft);

// The cell range [first, first + rows x columns) of table t, checked against the list.
void CellRange(const StoryTables& tables, const StoryTableRecord& t, u64& first, u64& count) {
  first = t.U32(story_table::kFirstCell);
  count = static_cast<u64>(t.U32(story_table::kRowCount)) * t.U32(story_table::kFirstRowCells);
  if (first + count > tables.cells.size()) ThrowGeneralError();
}
}  // namespace

u32 StoryTables::AddTableRecord(const StoryTableRecord& record) {
  if (record.U32(story_table::kFirstRowCells) != 0) {
    StoryTableRecord r = record;
    r.SetU32(story_table::kFirstCell, static_cast<u32>(cells.size()));
    tables.push_back(r);
  }
  return static_cast<u32>(tables.size());
}

u32 StoryTables::SectionCellCount() const {
  u64 total = 0;
  for (const auto& t : tables) {
    u64 first = 0, count = 0;
    CellRange(*this, t, first, count);
    total += count;
  }
  return Narrow32(total);
}

void StoryTables::WriteCellFormats(OutCursor& out) const {
  for (const auto& f : cellFormats) out.Bytes(f.data(), cell_format::kHostSize);
}

void StoryTables::WriteCellFormatExtensions(OutCursor& out) const {
  for (const auto& f : cellFormats) out.Bytes(f.data() + cell_format::kHostSize, cell_format::kExtSize);
}

void StoryTables::WriteCellExtensions(OutCursor& out) const {
  for (const auto& t : tables) {
    u64 first = 0, count = 0;
    CellRange(*this, t, first, count);
    for (u64 k = first; k < first + count; ++k)
      out.Bytes(cells[k].data() + story_cell::kExtension, host_table_cell_ext::kSize);
  }
}

bool StoryTables::MapCellNames(CStringTable& blockNames, const CStringTable& cellTexts) {
  bool needed = false;
  for (auto& c : cells) {
    for (size_t at : {story_cell::kFormulaName, story_cell::kCellName, story_cell::kNumberFormat}) {
      const u32 id = c.U16(at);
      if (id == 0) continue;
      if (id > cellTexts.Count()) {
        c.SetU16(at, 0);
        continue;
      }
      const u32 number = blockNames.Intern(std::u16string(cellTexts.GetString(id)));
      // A number beyond 16 bits leaves the id; the name count then refuses the block.
      if (number <= 0xFFFF) c.SetU16(at, number);
    }
    if (c.U16(story_cell::kCellName) || c.U16(story_cell::kNumberFormat) || c.U8(story_cell::kCellType)) needed = true;
  }
  return needed;
}

void WriteTableSection(const StoryTables& tables, OutCursor& out) {
  for (const auto& t : tables.tables) {
    u64 first = 0, count = 0;
    CellRange(tables, t, first, count);
    out.U16(t.U32(story_table::kRowCount));
    out.U16(t.U32(story_table::kFirstRowCells));
    out.Skip(host_table::kHeadSize - host_table::kColumns - 2);
    for (u64 k = first; k < first + count; ++k) {
      const StoryCellRecord& c = tables.cells[k];
      out.U16(c.Start());
      out.U16(c.End());
      out.Bytes(c.data() + story_cell::kLeft, kCellTail);
    }
  }
}

}  // namespace qo
