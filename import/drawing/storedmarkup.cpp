#include "import/drawing/storedmarkup.h"

namespace qo {

bool StoreShapeMarkup(CFIShape&, CObject&) { return false; }

}  // namespace qo
