// The object-name markers of the export.
#include "import/drawing/objectnames.h"

namespace qo {

// Recognises export markers at the start of a name and cuts off the numbered one.
bool IsIgnoreMarker(std::u16string_view name) { return name.starts_with(kIgnoreMarker); }

bool StripIdPrefix(std::u16string& name) {
  if (!std::u16string_view(name).starts_with(kIdPrefixStart)) return false;
  size_t at = kIdPrefixStart.size();
  const size_t digits = at;
  while (at < name.size() && name[at] >= u'0' && name[at] <= u'9') ++at;
  // "_zv_id_12_Box" becomes "Box", while "_zv_id__Box" has no digit and stays.
  if (at == digits || at >= name.size() || name[at] != u'_') return false;
  name.erase(0, at + 1);
  return true;
}

}  // namespace qo
