// TEMPORARY: the picture reader's entry until it arrives; the graphic stays unread.
#include "import/import.h"

namespace qo {

void CImport::OnGraphicDataPicture() {}

}  // namespace qo
