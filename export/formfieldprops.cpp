// Form-field properties: the kept property text read back, and w:ffData.
#include "export/exporter.h"

namespace qo {

bool CExport::WriteFormFieldData(DomNode*) { return false; }

}  // namespace qo
