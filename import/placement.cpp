// The import's entries into the anchored object placement, which works on the
// assembly context.
#include "hostdoc/placement.h"
#include "import/import.h"

namespace qo {

bool CImport::CheckHeaderFooterItem(CFIShape* item) { return ::qo::CheckHeaderFooterItem(assembly, item); }

void CImport::PlaceObject(CFIShape& item, const TBlock& block, bool withSection) {
  ::qo::PlaceObject(assembly, item, block, withSection);
}

}  // namespace qo
