// Document-level items: the document frame, page placement and stacking values.
#include "export/exporter.h"

namespace qo {

void CExport::PrepareDocumentFrame(const u8*, u32) {}
void CExport::PlacePageItem(CEObjectHead&) {}
void CExport::NumberObjects() {}

}  // namespace qo
