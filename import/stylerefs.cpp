#include "import/import.h"

namespace qo {

void CImport::BeginShapeStyle() {}

}  // namespace qo
