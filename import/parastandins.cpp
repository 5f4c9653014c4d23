// The cnfStyle mask of a paragraph in a table until the styles reader gives it: none.
#include "import/import.h"

namespace qo {

u32 CImport::ReadCnfStyle() { return 0; }

}  // namespace qo
