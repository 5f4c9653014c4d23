#include "import/import.h"

namespace qo {

void CImport::OnGraphicDataShape() {}
void CImport::OnGraphicDataGroup() {}
void CImport::OnGraphicDataCanvas() {}
void CImport::OnShapeStart(bool) {}

}  // namespace qo
