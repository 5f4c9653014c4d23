// The import's object entries: the document-level object records (page items) of the
// main story, in anchor order, kept in step with the main story's text until they are
// copied into the host document's object-record area.
#pragma once

#include <memory>
#include <vector>

#include "foundation/buffers.h"
#include "hostdoc/outcursor.h"
#include "platform/winapi.h"

namespace qo {

class CObject;
class CStringTable;

// The byte count of a list of records, and the records copied one after another
// (empty ones add nothing).
u64 SumChunkSizes(const std::vector<CByteBuffer>& chunks);
void CopyChunks(OutCursor& out, const std::vector<CByteBuffer>& chunks);

// The anchor of a page item: the u32 at 26 of its extension, which starts
// 36 + (u32 at 22 - u32 at 0) into the record. 0 means not anchored.
u32 ObjectEntryAnchor(const CByteBuffer& record);
void SetObjectEntryAnchor(CByteBuffer& record, u32 anchor);

class ObjectEntryList {
 public:
  // Appends a shared copy of a non-empty record; an empty one is ignored. A record
  // whose head and extension do not fit its size is code 9.
  void Add(const CByteBuffer& record);
  // A character was inserted at p, deleted at p, or from..to deleted (main-story
  // positions). A deleted anchor removes its entry; anchor 0 never moves.
  void ShiftOnCharInsert(u32 p);
  void ShiftOnCharDelete(u32 p);
  void ShiftOnRangeDelete(u32 from, u32 to);

  size_t Count() const { return entries.size(); }
  bool Empty() const { return entries.empty(); }
  // The total byte count of the entries.
  u64 TotalBytes() const;
  // Copies the entries one after another to out; returns the end of what was written.
  u8* CopyTo(u8* out, const u8* end) const;
  void Clear() { entries.clear(); }

  std::vector<CByteBuffer> entries;
};

// Gives each object record not yet renamed for a block (flag 0x80) the numbers of its
// two strings in the block's names: nameId from names, descrId from
// secondStrings. An id beyond its table gives 0.
void RemapObjectStrings(const std::shared_ptr<CObject>* first, const std::shared_ptr<CObject>* last,
                        const CStringTable& names, const CStringTable& secondStrings, CStringTable& blockNames);

}  // namespace qo
