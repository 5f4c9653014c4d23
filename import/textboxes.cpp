#include "import/import.h"

namespace qo {

void CImport::OnTextBoxChild() {}

}  // namespace qo
