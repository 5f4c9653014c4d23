// Takes the object records out of the story object lists, one at a time, as the story
// writer meets their marks and anchors, and has each written by the writer of its kind.
#include "export/exporter.h"
#include "foundation/errors.h"

namespace qo {

ObjectList& CExport::CharacterObjectList(u32 n) {
  if (n >= kObjectListCount) ThrowGeneralError();
  return frame ? frame->characterObjects : characterObjects[n];
}

ObjectList& CExport::ParagraphObjectList(u32 n) {
  if (n >= kObjectListCount) ThrowGeneralError();
  return frame ? frame->paragraphObjects : paragraphObjects[n];
}

u32 CExport::WriteObject(DomNode* parent, u32 storyList, bool fromParagraphList) {
  if (!parent) return 0;
  ObjectList& list = fromParagraphList ? ParagraphObjectList(storyList) : CharacterObjectList(storyList);
  u32& cursor = fromParagraphList ? paragraphCursor[storyList] : characterCursor[storyList];
  if (cursor >= list.size()) return 0;
  CEObjectHead* record = list[cursor++].get();
  if (!record) return 1;
  bool written = true;
  switch (record->recordKind) {
    case record_kind::kPicture:
      written = WritePictureDrawing(parent, *static_cast<CEObject*>(record));
      break;
    case record_kind::kTextFrame: {
      CEFrame& f = *static_cast<CEFrame*>(record);
      DomNode* textBox = WriteTextFrameShape(parent, f, f.fillColor, f.strokeWeight, f.strokeColor, f.doubleLine);
      written = textBox && WriteTextFrameContent(textBox, f, storyList);
      break;
    }
    case record_kind::kOleObject:
      written = WriteOleObject(parent, *static_cast<CEOleObject*>(record));
      break;
    case record_kind::kSignatureLine:
      written = WriteSignatureLine(parent, *static_cast<CEObject*>(record));
      break;
    default:  // a bare head keeps its place and writes nothing
      break;
  }
  if (!written) ThrowGeneralError();
  return 1;
}

void CExport::SkipStoryObject(u32 storyList) {
  const ObjectList& list = CharacterObjectList(storyList);
  if (characterCursor[storyList] < list.size()) ++characterCursor[storyList];
}

void CExport::ClearStoryObjects() {
  for (u32 n = 0; n < kObjectListCount; ++n) {
    paragraphObjects[n].clear();
    characterObjects[n].clear();
  }
  // Part of the exporter: emptied, never freed.
  ClearFrameObjects(documentFrame);
}

bool CExport::IsStoryObject(const CEObjectHead* record) const {
  return !record || (record->section == storyObjectSection && record->slot == storyObjectSlot);
}

u32 CExport::ObjectAnchorPosition() const { return blockReader->firstPosition + position; }

void CExport::WriteParagraphObjects(DomNode* parent, u32 upTo, u32 lastInside) {
  const ObjectList& list = ParagraphObjectList(storyObjectList);
  const u32& cursor = paragraphCursor[storyObjectList];
  // A record anchored before this point (a stale position) is due here too, so that
  // it does not hold back the records after it.
  while (cursor < list.size() && IsStoryObject(list[cursor].get()) && (!list[cursor] || list[cursor]->position <= upTo))
    if (WriteObject(parent, storyObjectList, true) == 0) break;
  nextObjectPosition = -1;
  if (cursor < list.size() && list[cursor] && IsStoryObject(list[cursor].get()) && list[cursor]->position <= lastInside)
    nextObjectPosition = list[cursor]->position;
}

void CExport::TakeCharacterObject(DomNode* container, bool skip) {
  const ObjectList& list = CharacterObjectList(storyObjectList);
  const u32 cursor = characterCursor[storyObjectList];
  // A mark beyond the story's own records has none: the next story's stay in place.
  if (cursor >= list.size() || !IsStoryObject(list[cursor].get())) return;
  if (skip) {
    SkipStoryObject(storyObjectList);
  } else if (WriteObject(container, storyObjectList, false) == 0) {
    SkipStoryObject(storyObjectList);  // nothing to write into: later marks keep their records
  }
}

void CExport::PassStoryObjects() {
  const ObjectList& paragraphs = ParagraphObjectList(storyObjectList);
  u32& p = paragraphCursor[storyObjectList];
  while (p < paragraphs.size() && IsStoryObject(paragraphs[p].get())) ++p;
  // Only a header or footer story is told apart from the others of its list by its
  // section and slot; the footnotes share theirs.
  if (storyObjectSlot < 0) return;
  const ObjectList& characters = CharacterObjectList(storyObjectList);
  u32& c = characterCursor[storyObjectList];
  while (c < characters.size() && IsStoryObject(characters[c].get())) ++c;
}

void CExport::WriteDocumentFrameOnce(DomNode* paragraph) {
  if (storyKind != kExportStoryMain || documentFrame.anchorKind != anchor_kind::kParagraph || !documentFrame.document)
    return;
  if (!WriteDocumentFrame(paragraph)) ThrowGeneralError();
  ResetFrame(documentFrame);
}

}  // namespace qo
