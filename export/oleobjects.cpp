// OLE objects: the embedding and preview parts, and w:object in the story.
#include "export/exporter.h"

namespace qo {

// Stand-ins: the record keeps its place, nothing is written.
bool CExport::WriteOleEmbedding(ObjectPtr record, const u8*, u32, ObjectList& list, u32 firstIndex) {
  if (record->anchorKind == anchor_kind::kCharacter) {
    list.push_back(std::move(record));
  } else {
    InsertObjectSorted(list, firstIndex, std::move(record));
  }
  return true;
}

bool CExport::WriteOleObject(DomNode*, CEOleObject&) { return true; }
void CExport::WriteErrorTextBox(DomNode*, CEObjectHead&, const std::u16string&) {}

}  // namespace qo
