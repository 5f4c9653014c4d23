#include "import/import.h"

namespace qo {

void CImport::OnCanvasStart() {}

}  // namespace qo
