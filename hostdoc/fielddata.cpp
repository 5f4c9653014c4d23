// Field data list operations on the story's two lists (kind 0 and every other kind).
#include "hostdoc/fielddata.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors.h"

namespace qo {

namespace {
// Room a list grows by, so that appends do not reallocate every time.
constexpr size_t kListGrowth = 256;
}  // namespace

FieldDataList::FieldDataList() { buffer.growth = kListGrowth; }

size_t FieldDataList::Next(size_t offset) const { return offset + FieldRecordSize(buffer.data + offset); }

const u8* FieldDataList::Find(u16 id) const {
  for (size_t at = 0; at < buffer.size; at = Next(at)) {
    if (FieldRecordId(buffer.data + at) == id) return buffer.data + at;
  }
  return nullptr;
}
u8* FieldDataList::Find(u16 id) { return const_cast<u8*>(static_cast<const FieldDataList*>(this)->Find(id)); }

u8* FieldDataList::FindOrAdd(const FieldDataEntry& e) {
  if (u8* found = Find(e.id)) return found;
  if (e.dataLength > kMaxFieldDataLength) ThrowFilterError(kResultGeneralError);
  const size_t at = buffer.size;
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
  return rec;
}

bool FieldDataList::Remove(u16 id) {
  bool removed = false;
  size_t at = 0;
  while (at < buffer.size) {
    const size_t size = FieldRecordSize(buffer.data + at);
    if (FieldRecordId(buffer.data + at) != id) {
      at += size;
      continue;
    }
    std::memmove(buffer.data + at, buffer.data + at + size, buffer.size - at - size);
    buffer.Resize(buffer.size - size, u32{kResizeZeroCut});
    --count;
    removed = true;
  }
  return removed;
}

void FieldDataList::Clear() {
  buffer.Resize(0, 0);
  count = 0;
}

void FieldDataList::SetBytes(const u8* bytes, size_t n, u32 records) {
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
  size_t placedEnd = 0;
  u32 placed = 0;
  u16 previous = 0;
  for (const FormatRun& run : runs) {
    const u16 f = run.FieldId();
    if (f == 0 || f == previous) {
      previous = f;
      continue;
    }
    previous = f;
    for (size_t at = placedEnd; at < buffer.size; at = Next(at)) {
      u8* rec = buffer.data + at;
      if (FieldRecordId(rec) != f) continue;
      const size_t size = FieldRecordSize(rec);
      if (at != placedEnd) {
        // Rotate the record down to the placed end; the records between shift on.
        std::vector<u8> moved(rec, rec + size);
        std::memmove(buffer.data + placedEnd + size, buffer.data + placedEnd, at - placedEnd);
        std::memcpy(buffer.data + placedEnd, moved.data(), size);
      }
      placedEnd += size;
      ++placed;
      break;
    }
  }
  buffer.Resize(placedEnd, u32{kResizeZeroCut});
  count = placed;
}

}  // namespace qo
