#include "import/import.h"

namespace qo {

void CImport::OnGroupStart(bool) {}

}  // namespace qo
