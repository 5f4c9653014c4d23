#include "import/import.h"

namespace qo {

void CImport::OnBodyProps(ooxml::CT_TextBodyProperties&) {}
void CImport::OnBodyPropsChild() {}

}  // namespace qo
