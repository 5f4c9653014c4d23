// The filter that turns a stored control's XML into tokens. Until it is written, no
// stored control can be encoded, so each one's content is written without w:sdt.
#include "export/exporter.h"

namespace qo {

bool CExport::EncodeStoredSdt(u32, const FieldRecord&) {
  sdtTokens.clear();
  sdtCursor = nullptr;
  return false;
}

}  // namespace qo
