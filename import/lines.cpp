#include "import/import.h"

namespace qo {

void CImport::BeginLineProperties(ooxml::CT_LineProperties&) {}
void CImport::BeginThemeLineProperties(ooxml::CT_LineProperties&, EndHandler) {}

}  // namespace qo
