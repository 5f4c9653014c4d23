// The assembly context's note lookup and object-entry operations.
#include "hostdoc/assembly.h"

namespace qo {

NoteRecord* AssemblyContext::FindNote(u32 id) {
  for (auto& note : notes) {
    if (note.id == id && !(note.flags & kNoteDuplicate)) return &note;
  }
  return nullptr;
}

void AddObjectEntry(AssemblyContext& context, const CByteBuffer& record) { context.objectEntries.Add(record); }

void ShiftObjectsOnCharInsert(AssemblyContext& context, u32 p) {
  context.docData.ShiftEditableRanges(p);
  context.objectEntries.ShiftOnCharInsert(p);
}

void ShiftObjectsOnCharDelete(AssemblyContext& context, u32 p, bool mainStory) {
  context.docData.ShiftEditableRangesOnDelete(p);
  if (mainStory) context.objectEntries.ShiftOnCharDelete(p);
}

void ShiftObjectsOnRangeDelete(AssemblyContext& context, u32 from, u32 to, bool mainStory) {
  if (mainStory) context.objectEntries.ShiftOnRangeDelete(from, to);
}

}  // namespace qo
