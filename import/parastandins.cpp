// The run property reader and the cnfStyle mask that the paragraph properties hand
// their children to, in their least form: nothing read.
#include "import/import.h"

namespace qo {

void CImport::OnRunPropChild() {}
u32 CImport::ReadCnfStyle() { return 0; }

}  // namespace qo
