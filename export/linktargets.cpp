// Link targets made relative to the document's location, and a field's result text.
#include "export/exporter.h"

namespace qo {

u32 CExport::MakeRelativeTarget(std::u16string& target, u32) { return static_cast<u32>(target.size()); }
u32 CExport::CollectFieldText(u32, std::u16string& text) {
  text.clear();
  return 0;
}

}  // namespace qo
