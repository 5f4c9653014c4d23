// The story's table lists: truncation, deletion and the permission queue of a table.
#include "hostdoc/tables.h"

#include <algorithm>

#include "hostdoc/ranges.h"

namespace qo {

void CTbl::QueuePermission(const std::shared_ptr<RangePermData>& range) {
  auto at = std::upper_bound(permissionQueue.begin(), permissionQueue.end(), range,
                             [](const auto& a, const auto& b) { return a->firstColumn < b->firstColumn; });
  permissionQueue.insert(at, range);
  targetColumn = static_cast<u32>(permissionQueue.front()->firstColumn + 1);
}

void CTbl::EndCell(u32) {}

void ReserveTableLists(StoryTables& tables) {
  tables.tables.reserve(20);
  tables.cells.reserve(20);
  tables.cellFormats.reserve(10);
}

void StoryTables::DropUnusedCellFormats() {
  std::vector<u32> slot(cellFormats.size() + 1, 0);
  for (const auto& c : cells) {
    const u32 f = c.CellFormatIndex();
    if (f >= 1 && f < slot.size()) slot[f] = 1;
  }
  u32 next = 0;
  std::vector<CellFormatRecord> kept;
  for (size_t i = 1; i < slot.size(); ++i) {
    if (!slot[i]) continue;
    slot[i] = ++next;
    kept.push_back(cellFormats[i - 1]);
  }
  if (kept.size() == cellFormats.size()) return;
  cellFormats = std::move(kept);
  for (auto& c : cells) {
    const u32 f = c.CellFormatIndex();
    c.SetU16(story_cell::kCellFormatIndex, f < slot.size() ? slot[f] : 0);
  }
}

u32 StoryTables::Truncate(u32 length) {
  size_t first = tables.size();
  for (size_t t = 0; t < tables.size(); ++t) {
    const u32 endCell = tables[t].U32(story_table::kEndCell);
    if (endCell == 0 || endCell > cells.size()) continue;
    if (cells[endCell - 1].End() > length) {
      first = t;
      break;
    }
  }
  if (first == tables.size()) return length;
  const u32 firstCell = tables[first].U32(story_table::kFirstCell);
  const u32 tableStart = firstCell < cells.size() ? cells[firstCell].Start() : length + 1;
  size_t cut = cells.size();
  for (size_t t = first; t < tables.size(); ++t) cut = std::min<size_t>(cut, tables[t].U32(story_table::kFirstCell));
  tables.resize(first);
  if (cut < cells.size()) cells.resize(cut);
  DropUnusedCellFormats();
  return std::min(length, tableStart == 0 ? 0 : tableStart - 1);
}

void DeleteTableRange(StoryTables& tables, u32 from, u32 to) {
  // The open table tree joins here with the table import; only written tables exist.
  auto& cells = tables.cells;
  if (cells.empty() || from > cells.back().End()) return;
  const u32 n = to - from + 1;
  for (auto& c : cells) {
    if (c.Start() > to) {
      c.SetU32(story_cell::kStart, c.Start() - n);
      c.SetU32(story_cell::kEnd, c.End() - n);
    } else if (c.Start() <= from && to <= c.End()) {
      c.SetU32(story_cell::kEnd, c.End() - n);
    }
  }
}

}  // namespace qo
