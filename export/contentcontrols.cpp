// Host controls as content controls. Until they are written, every control stays the
// legacy form field it is.
#include "export/exporter.h"

namespace qo {

void CExport::ConvertControlToSdt(FieldRecord&) {}

}  // namespace qo
