#include "export/objects/records.h"

#include <algorithm>

namespace qo {

CEObject::CEObject(u16 kind) {
  hostKind = kind;
  recordKind = kind == 0x8018 ? record_kind::kSignatureLine : record_kind::kPicture;
  objectType = kind == 0x8009 ? object_type::kChart
             : kind == 0x8010 ? object_type::kBarcode
             : kind == 0x8011 ? object_type::kDrawing
                              : object_type::kPicture;
}

CEObject::~CEObject() { DestroyObjectByKind(fallback); }

CEOleObject::CEOleObject() { recordKind = record_kind::kOleObject; }

CEFrame::CEFrame() { recordKind = record_kind::kTextFrame; }

void DestroyObjectByKind(CEObjectHead* record) {
  if (!record) return;
  switch (record->recordKind) {
    case record_kind::kPicture:
    case record_kind::kSignatureLine:
      delete static_cast<CEObject*>(record);
      break;
    case record_kind::kTextFrame:
      delete static_cast<CEFrame*>(record);  // its lists free their records
      break;
    case record_kind::kOleObject:
      delete static_cast<CEOleObject*>(record);
      break;
    default:
      delete record;
      break;
  }
}

void ObjectDeleter::operator()(CEObjectHead* record) const { DestroyObjectByKind(record); }

void ClearFrameObjects(CEFrame& frame) {
  frame.paragraphObjects.clear();
  frame.characterObjects.clear();
}

void ResetFrame(CEFrame& frame) {
  ClearFrameObjects(frame);
  const u8 documentFrame = frame.isDocumentFrame;
  static_cast<CEObjectHead&>(frame) = CEObjectHead{};
  frame.recordKind = record_kind::kTextFrame;
  frame.isDocumentFrame = documentFrame;
  frame.document = nullptr;
  frame.documentSize = 0;
  frame.blockCount = 0;
  frame.firstBlock = nullptr;
  frame.docRecord = nullptr;
  frame.docRecordView = nullptr;
  frame.docRecordSize = 0;
  frame.noteSettings = nullptr;
  frame.insetLeft = 144;
  frame.insetTop = 72;
  frame.insetRight = 144;
  frame.insetBottom = 72;
  frame.fillColor = 0x40000000;
  frame.strokeWeight = 0;
  frame.strokeColor = 0;
  frame.doubleLine = 0;
}

void InsertObjectSorted(ObjectList& list, u32 firstIndex, ObjectPtr record) {
  if (list.size() > firstIndex && record->position < list.back()->position) {
    auto at = std::find_if(list.begin() + firstIndex, list.end(),
                           [&](const ObjectPtr& r) { return r->position > record->position; });
    list.insert(at, std::move(record));
    return;
  }
  list.push_back(std::move(record));
}

}  // namespace qo
