#include "import/import.h"

namespace qo {

void CImport::BeginShapeProperties(ooxml::CT_ShapeProperties&) {}
void CImport::BeginGroupShapeProperties(ooxml::CT_GroupShapeProperties&) {}

}  // namespace qo
