// The story's field data lists (FieldDataList): FieldDataRecords back to back in one
// buffer, looked up by field id, copied per id and regrouped in the order of the runs.
#pragma once

#include <vector>

#include "foundation/buffers.h"
#include "foundation/vocabulary/fieldnames.h"
#include "hostdoc/formats.h"
#include "platform/winapi.h"

namespace qo {

// The largest data length a record may carry.
constexpr u32 kMaxFieldDataLength = 0xFFFFFFF1;

// A record to add: data holds copyLength bytes, or dataLength when copyLength is 0.
struct FieldDataEntry {
  u16 id = 0;
  u8 kind = 0;
  u32 value = 0;
  u32 dataLength = 0;
  const u8* data = nullptr;
  u32 copyLength = 0;
};

class FieldDataList {
 public:
  FieldDataList();
  FieldDataList(const FieldDataList&) = delete;
  FieldDataList& operator=(const FieldDataList&) = delete;

  // The first record of e.id, or a new one appended; a data length above 0xFFFFFFF1 is
  // code 9.
  u8* FindOrAdd(const FieldDataEntry& e);
  // Removes every record of id; true when one was removed.
  bool Remove(u16 id);
  // Removes every record of each of ids in one walk, as Remove of each would.
  void RemoveIds(std::vector<u16> ids);
  // Gives the record at offset another id.
  void SetRecordId(size_t offset, u16 id);
  // This list becomes from (id 0) or from's records of id; from may be this list.
  void Copy(const FieldDataList& from, u16 id);
  // Orders the records by the first run that carries their id and drops the others.
  void Compact(const std::vector<FormatRun>& runs);
  void Clear();

  // The record of id, or null.
  u8* Find(u16 id);
  const u8* Find(u16 id) const;
  // The byte offset of the record after the one at offset.
  size_t Next(size_t offset) const;

  u32 Count() const { return count; }
  size_t Bytes() const { return buffer.size; }
  const u8* Data() const { return buffer.data; }
  u8* Data() { return buffer.data; }

  CByteBuffer buffer;
  u32 count = 0;

 private:
  void SetBytes(const u8* bytes, size_t n, u32 records);
  template <class Gone>
  u32 RemoveWhere(Gone gone);
  // Whether a record of id may be present: false only when the index says it is not.
  bool MayHold(u16 id) const;
  bool IndexCurrent() const;
  void MarkPresent(u16 id, bool present);

  // The ids that have a record, a bit each: built once the list is long enough that a
  // walk per lookup would cost more than the build, and followed by the adds and
  // removes; any other change drops it. The byte and record counts it was built over
  // catch writes to the buffer from outside.
  mutable std::vector<u64> presentIds;
  mutable bool indexed = false;
  mutable size_t indexedBytes = 0;
  mutable u32 indexedCount = 0;
};

// Record field readers over a FieldDataRecord.
inline u16 FieldRecordId(const u8* rec) { return LoadU16(rec + field_data::kFieldId); }
inline u8 FieldRecordKind(const u8* rec) { return rec[field_data::kKind]; }
inline u32 FieldRecordDataLength(const u8* rec) { return LoadU32(rec + field_data::kDataLength); }
inline size_t FieldRecordSize(const u8* rec) { return field_data::kHeadSize + FieldRecordDataLength(rec); }

}  // namespace qo
