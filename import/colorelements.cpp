#include "import/import.h"

namespace qo {

void CImport::BeginColorChoice(ooxml::EG_ColorChoice&, EndHandler) {}
void CImport::BeginColorTarget(ooxml::EG_ColorChoice&) {}

}  // namespace qo
