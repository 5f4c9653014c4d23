// The object entries and their anchors.
#include "hostdoc/objectentries.h"


#include "foundation/errors.h"
#include "foundation/stringtable.h"
#include "hostdoc/objects.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {
namespace {


// The offset of the anchor word, checked against the record's size.
size_t AnchorOffset(const CByteBuffer& record) {
  // The size test comes first so that both length words can be loaded from inside the record.
  if (record.size < page_item::kHeadSize + page_item_ext::kSize) ThrowFilterError(kResultGeneralError);
  // Both lengths are widened to 64 bits, so adding the 36-byte head to a body near the 32-bit
  // limit cannot wrap and pass the size test.
  const u64 body = LoadU32(record.data + page_item::kBodyBytes);
  const u64 tail = LoadU32(record.data + page_item::kTailBytes);
  // Refusing a tail longer than the body keeps the subtraction below from wrapping, and the
  // minimum tail keeps the whole extension inside the record. A body of 300 and a tail of 200 need
  // a record of 336 bytes; the extension then starts at 136 and the anchor stands at 162.
  if (page_item::kHeadSize + body != record.size || tail > body || tail < page_item_ext::kSize)
    ThrowFilterError(kResultGeneralError);
  return static_cast<size_t>(page_item::kHeadSize + body - tail + page_item_ext::kAnchor);
}

// Entries are shared copies; one that moves gets bytes of its own first.
void Unshare(CByteBuffer& record) {
  if (record.IsUnique()) return;
  CByteBuffer copy;
  copy.Assign(record);
  record = std::move(copy);
}

}  // namespace

u32 ObjectEntryAnchor(const CByteBuffer& record) { return LoadU32(record.data + AnchorOffset(record)); }

void SetObjectEntryAnchor(CByteBuffer& record, u32 anchor) {
  // The offset is checked before any copy is made. It stays right for the copy, but the address
  // must be formed after Unshare, which may replace the buffer.
  const size_t at = AnchorOffset(record);
  Unshare(record);
  StoreU32(record.data + at, anchor);
}

void ObjectEntryList::Add(const CByteBuffer& record) {
  if (record.size == 0) return;
  // Called for its check alone: a malformed record throws here, before it enters the list.
  AnchorOffset(record);
  CByteBuffer entry;
  entry.ShareFrom(record);
  entries.push_back(std::move(entry));
}

void ObjectEntryList::ShiftOnCharInsert(u32 p) {
  if (entries.empty()) return;
  const u32 lastAnchor = ObjectEntryAnchor(entries.back());
  // A last anchor of 0 says nothing about the entries before it, so the shortcut is not taken
  // then.
  if (lastAnchor != 0 && lastAnchor < p) return;  // the list is in anchor order
  bool moving = false;
  for (auto& e : entries) {
    const u32 anchor = ObjectEntryAnchor(e);
    if (anchor == 0) continue;
    // An anchor equal to p moves too, because the new character takes its place. With p = 5,
    // anchors 3, 5, 9 become 3, 6, 10.
    if (moving || anchor >= p) {
      SetObjectEntryAnchor(e, anchor + 1);
      moving = true;
    }
  }
}

// Compacts in place, with kept as the write index, so survivors keep their order. With p = 5,
// anchors 3, 5, 9 become 3, 8.
void ObjectEntryList::ShiftOnCharDelete(u32 p) {
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const u32 anchor = ObjectEntryAnchor(entries[i]);
    if (anchor != 0 && anchor == p) continue;
    if (anchor > p) SetObjectEntryAnchor(entries[i], anchor - 1);
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.resize(kept);
}

void ObjectEntryList::ShiftOnRangeDelete(u32 from, u32 to) {
  if (to < from) return;
  // Both ends belong to the range: deleting 4 to 6 removes three characters, so an anchor at 9
  // moves to 6.
  const u32 n = to - from + 1;
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const u32 anchor = ObjectEntryAnchor(entries[i]);
    if (anchor != 0 && anchor >= from && anchor <= to) continue;
    if (anchor > to) SetObjectEntryAnchor(entries[i], anchor - n);
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.resize(kept);
}

u64 SumChunkSizes(const std::vector<CByteBuffer>& chunks) {
  u64 total = 0;
  for (const auto& c : chunks) total += c.size;
  return total;
}

void CopyChunks(OutCursor& out, const std::vector<CByteBuffer>& chunks) {
  for (const auto& c : chunks) out.Bytes(c.data, c.size);
}

u64 ObjectEntryList::TotalBytes() const { return SumChunkSizes(entries); }

u8* ObjectEntryList::CopyTo(u8* out, const u8* end) const {
  OutCursor cursor(out, end);
  CopyChunks(cursor, entries);
  return cursor.Pos();
}

void RemapObjectStrings(const std::shared_ptr<CObject>* first, const std::shared_ptr<CObject>* last,
                        const CStringTable& names, const CStringTable& secondStrings, CStringTable& blockNames) {
  auto rename = [&](u32 id, const CStringTable& table) -> u32 {
    // Ids count from 1 to Count(), and 0 stands for no string.
    if (id == 0) return 0;
    if (id > table.Count()) return 0;
    return blockNames.Intern(std::u16string(table.GetString(id)));
  };
  for (const std::shared_ptr<CObject>* it = first; it != last; ++it) {
    CObject* object = it->get();
    // The flag keeps a second pass from taking ids that already belong to blockNames for ids of
    // the source tables.
    if (!object || (object->flags & object_flag::kRenamed)) continue;
    object->flags |= object_flag::kRenamed;
    object->nameId = rename(object->nameId, names);
    object->descrId = rename(object->descrId, secondStrings);
  }
}

}  // namespace qo
