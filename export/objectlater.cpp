// Object writers whose output comes later: OLE embeddings, text frames, signature
// lines and the document frame. Until then they keep each
// record's place and write nothing of their own.
#include "export/exporter.h"

namespace qo {

bool CExport::WriteOleEmbedding(ObjectPtr record, const u8*, u32, ObjectList& list, u32 firstIndex) {
  if (record->anchorKind == anchor_kind::kCharacter) {
    list.push_back(std::move(record));
  } else {
    InsertObjectSorted(list, firstIndex, std::move(record));
  }
  return true;
}

// The frame keeps its defaults.
bool CExport::ReadFrameDocumentData(CEFrame&) { return true; }

// No shape is made: the parent stands for the text box, and nothing goes into it.
DomNode* CExport::WriteTextFrameShape(DomNode* parent, CEFrame&, u32, u32, u32, u32) { return parent; }
bool CExport::WriteTextFrameContent(DomNode*, CEFrame&, u32) { return true; }
bool CExport::WriteOleObject(DomNode*, CEOleObject&) { return true; }
bool CExport::WriteSignatureLine(DomNode*, CEObject&) { return true; }
bool CExport::WriteDocumentFrame(DomNode*) { return true; }

}  // namespace qo
