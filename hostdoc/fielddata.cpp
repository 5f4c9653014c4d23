// Field data list operations on the story's two lists (kind 0 and every other kind).
#include "hostdoc/fielddata.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors.h"

namespace qo {

namespace {
// Room a list grows by at least, so that appends do not reallocate every time; a long
// list grows by half its size, so that appending n records copies O(n) bytes.
constexpr size_t kListGrowth = 256;
// The record count from which lookups go through the id index.
constexpr u32 kIndexFrom = 32;
constexpr size_t kIdWords = 65536 / 64;
}  // namespace

FieldDataList::FieldDataList() { buffer.growth = kListGrowth; }

bool FieldDataList::IndexCurrent() const {
  return indexed && indexedBytes == buffer.size && indexedCount == count;
}

bool FieldDataList::MayHold(u16 id) const {
  if (count < kIndexFrom) return true;
  if (!IndexCurrent()) {
    presentIds.assign(kIdWords, 0);
    for (size_t at = 0; at < buffer.size; at = Next(at)) {
      const u16 f = FieldRecordId(buffer.data + at);
      presentIds[f >> 6] |= u64{1} << (f & 63);
    }
    indexed = true;
    indexedBytes = buffer.size;
    indexedCount = count;
  }
  return presentIds[id >> 6] >> (id & 63) & 1;
}

// Called after an add or a remove of id on a list whose index was current before it.
void FieldDataList::MarkPresent(u16 id, bool present) {
  if (present) {
    presentIds[id >> 6] |= u64{1} << (id & 63);
  } else {
    presentIds[id >> 6] &= ~(u64{1} << (id & 63));
  }
  indexedBytes = buffer.size;
  indexedCount = count;
}

size_t FieldDataList::Next(size_t offset) const { return offset + FieldRecordSize(buffer.data + offset); }

const u8* FieldDataList::Find(u16 id) const {
  if (!MayHold(id)) return nullptr;
  for (size_t at = 0; at < buffer.size; at = Next(at)) {
    if (FieldRecordId(buffer.data + at) == id) return buffer.data + at;
  }
  return nullptr;
}
u8* FieldDataList::Find(u16 id) { return const_cast<u8*>(static_cast<const FieldDataList*>(this)->Find(id)); }

u8* FieldDataList::FindOrAdd(const FieldDataEntry& e) {
  if (u8* found = Find(e.id)) return found;
  if (e.dataLength > kMaxFieldDataLength) ThrowFilterError(kResultGeneralError);
  const bool wasIndexed = IndexCurrent();
  const size_t at = buffer.size;
  buffer.growth = std::max(kListGrowth, at / 2);
  buffer.Resize(at + field_data::kHeadSize + e.dataLength, 0);
  u8* rec = buffer.data + at;
  std::memset(rec, 0, field_data::kHeadSize + e.dataLength);
  StoreU16(rec + field_data::kFieldId, e.id);
  rec[field_data::kKind] = e.kind;
  StoreU32(rec + field_data::kValue, e.value);
  StoreU32(rec + field_data::kDataLength, e.dataLength);
  const u32 copy = e.copyLength ? std::min(e.copyLength, e.dataLength) : e.dataLength;
  if (e.data && copy) std::memcpy(rec + field_data::kHeadSize, e.data, copy);
  ++count;
  if (wasIndexed) MarkPresent(e.id, true);
  return rec;
}

// Keeps the records gone(id) refuses in their order, moving each stretch of kept
// records down once; the number removed.
template <class Gone>
u32 FieldDataList::RemoveWhere(Gone gone) {
  size_t at = 0, kept = 0;
  u32 removed = 0;
  while (at < buffer.size) {
    size_t keptEnd = at;
    while (keptEnd < buffer.size && !gone(FieldRecordId(buffer.data + keptEnd))) keptEnd = Next(keptEnd);
    if (keptEnd != at && kept != at) std::memmove(buffer.data + kept, buffer.data + at, keptEnd - at);
    kept += keptEnd - at;
    at = keptEnd;
    while (at < buffer.size && gone(FieldRecordId(buffer.data + at))) {
      at = Next(at);
      ++removed;
    }
  }
  if (removed == 0) return 0;
  buffer.Resize(kept, u32{kResizeZeroCut});
  count -= removed;
  return removed;
}

bool FieldDataList::Remove(u16 id) {
  if (!MayHold(id)) return false;
  const bool wasIndexed = IndexCurrent();
  const bool removed = RemoveWhere([id](u16 f) { return f == id; }) != 0;
  if (wasIndexed && removed) MarkPresent(id, false);
  return removed;
}

void FieldDataList::RemoveIds(std::vector<u16> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  const bool wasIndexed = IndexCurrent();
  if (RemoveWhere([&](u16 f) { return std::binary_search(ids.begin(), ids.end(), f); }) == 0) return;
  if (!wasIndexed) return;
  for (u16 id : ids) MarkPresent(id, false);
}

void FieldDataList::SetRecordId(size_t offset, u16 id) {
  StoreU16(buffer.data + offset + field_data::kFieldId, id);
  indexed = false;
}

void FieldDataList::Clear() {
  buffer.Resize(0, 0);
  count = 0;
  indexed = false;
}

void FieldDataList::SetBytes(const u8* bytes, size_t n, u32 records) {
  indexed = false;
  buffer.Resize(n, u32{kResizeNoCarry});
  if (n) std::memcpy(buffer.data, bytes, n);
  count = records;
}

void FieldDataList::Copy(const FieldDataList& from, u16 id) {
  std::vector<u8> kept;
  u32 records = 0;
  for (size_t at = 0; at < from.buffer.size; at = from.Next(at)) {
    const u8* rec = from.buffer.data + at;
    if (id != 0 && FieldRecordId(rec) != id) continue;
    kept.insert(kept.end(), rec, rec + FieldRecordSize(rec));
    ++records;
  }
  SetBytes(kept.data(), kept.size(), records);
}

void FieldDataList::Compact(const std::vector<FormatRun>& runs) {
  if (count == 0) return;
  if (runs.empty()) {
    Clear();
    return;
  }
  // Each stretch of runs of one field takes the first record of its id not yet taken;
  // the taken records follow in that order and the rest are dropped.
  struct Entry {
    u16 id;
    u32 index;
    auto operator<=>(const Entry&) const = default;
  };
  std::vector<size_t> offsets;
  std::vector<Entry> byId;  // by id, then by place
  offsets.reserve(count);
  byId.reserve(count);
  for (size_t at = 0; at < buffer.size; at = Next(at)) {
    byId.push_back({FieldRecordId(buffer.data + at), static_cast<u32>(offsets.size())});
    offsets.push_back(at);
  }
  std::sort(byId.begin(), byId.end());
  std::vector<u8> taken(offsets.size(), 0);
  std::vector<u8> placed;
  placed.reserve(buffer.size);
  u32 records = 0;
  u16 previous = 0;
  for (const FormatRun& run : runs) {
    const u16 f = run.FieldId();
    if (f == 0 || f == previous) {
      previous = f;
      continue;
    }
    previous = f;
    const auto [lo, hi] =
        std::equal_range(byId.begin(), byId.end(), Entry{f, 0}, [](const Entry& a, const Entry& b) { return a.id < b.id; });
    const auto e = std::find_if(lo, hi, [&](const Entry& x) { return !taken[x.index]; });
    if (e == hi) continue;
    taken[e->index] = 1;
    const u8* rec = buffer.data + offsets[e->index];
    placed.insert(placed.end(), rec, rec + FieldRecordSize(rec));
    ++records;
  }
  if (!placed.empty()) std::memcpy(buffer.data, placed.data(), placed.size());
  buffer.Resize(placed.size(), u32{kResizeZeroCut});
  count = records;
  indexed = false;
}

}  // namespace qo
