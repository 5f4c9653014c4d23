// Offsets of header and footer items, measured through the host window.
#include "export/exporter.h"

namespace qo {

i32 CExport::QueryHostTextExtent(const u8*, i32) { return 0; }

void CExport::HeaderFooterItemOffsets(const ExportSection&, u32, const u8*, i32& xOffset, i32& yOffset) {
  xOffset = 0;
  yOffset = 0;
}

}  // namespace qo
