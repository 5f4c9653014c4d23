#include "import/import.h"

namespace qo {

bool CImport::BeginFillProperties(ooxml::EG_FillProperties&) { return false; }

}  // namespace qo
