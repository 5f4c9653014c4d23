// Complex fields: the block's field records and the runs of w:fldChar and w:instrText.
#include "export/exporter.h"

namespace qo {

void CExport::CollectFields() {
  fieldRecords.clear();
  nextFieldRecord = 0;
}
void CExport::WriteField(DomNode*, bool) { currentFieldKind = 0; }
void CExport::WriteFieldEnd(DomNode*) {
  currentFieldId = currentFieldCode = 0;
  currentFieldKind = currentFieldFlags = 0;
  formField.reset();
  flags &= ~(kExportFieldOpen | kExportSuppressChars);
}
DomNode* CExport::WriteFieldBegin(DomNode*, int) { return nullptr; }
void CExport::WriteFieldSeparate(DomNode*) {}
bool CExport::WriteInstrText(DomNode*, const std::u16string&) { return false; }
void CExport::WriteHyperlinkField(DomNode*, const u8*) {}
void CExport::WritePageField(DomNode*, const u8*) {}
void CExport::WriteNumPagesField(DomNode*, const u8*) {}
void CExport::WriteInstructionField(DomNode*, const u8*) {}
void CExport::WriteFieldCode(DomNode*, FieldRecord&) {}
bool CExport::AnalyseFieldCode(FieldRecord&) { return false; }

}  // namespace qo
