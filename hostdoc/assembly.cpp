// The assembly context's note lookup, object-entry operations and the records of the
// block writer and the sections made from it.
#include "hostdoc/assembly.h"

#include "hostdoc/finishblocks.h"
#include "hostdoc/outcursor.h"
#include "hostdoc/placement.h"

namespace qo {

// Gives the block writer and the section code their own narrower views of one assembly context.
// Both views point into the context and so share its tables, while plain settings such as the
// flags and the text width are copied when the view is made. The shift functions forward edit
// positions to the object entries and, for single characters, to the editable ranges of the
// document data.
BlockWriteContext MakeBlockWriteContext(AssemblyContext& context) {
  BlockWriteContext w;
  w.sectionFlags = context.blockFlags;
  w.sectionFlags2 = context.blockFlags2;
  w.sharedNames = &context.names;
  w.editorNames = &context.editorNames;
  w.userNames = &context.userNames;
  w.commentTexts = &context.commentTexts;
  w.cellTexts = &context.cellTexts;
  w.separators = context.separators;
  w.objects = context.objectWriter;
  return w;
}

SectionContext MakeSectionContext(AssemblyContext& context) {
  SectionContext s;
  s.hostWindow = context.hostWindow;
  s.interfaceVersion = context.interfaceVersion;
  s.textWidth = context.textWidth;
  s.docData = &context.docData;
  s.evenAndOddHeaders = context.evenAndOddHeaders;
  // Both callbacks capture the context by reference, so the section context must not outlive it.
  s.finishSectionBlocks = [&context](SectionRecord& section, std::vector<std::shared_ptr<TBlock>>& blocks) {
    return Narrow32(FinishBlocks(context, blocks, false, &section));
  };
  s.placeObjects = [&context](SectionRecord& section, u32 headerKind, u32 footerKind) {
    PlaceHeaderFooterObjects(context, section, headerKind, footerKind);
  };
  return s;
}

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
  // For a deletion outside the main story the entries keep their positions, though the editable
  // ranges above have already moved.
  if (mainStory) context.objectEntries.ShiftOnCharDelete(p);
}

void ShiftObjectsOnRangeDelete(AssemblyContext& context, u32 from, u32 to, bool mainStory) {
  if (mainStory) context.objectEntries.ShiftOnRangeDelete(from, to);
}

}  // namespace qo
