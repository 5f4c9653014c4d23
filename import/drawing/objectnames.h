// The markers the export puts into object names: "_zv_ignore" names an object that must
// not come back, and "_zv_id_" + digits + "_" makes a name unique.
#pragma once

#include <string>
#include <string_view>

namespace qo {

inline constexpr std::u16string_view kIgnoreMarker = u"_zv_ignore";
inline constexpr std::u16string_view kIdPrefixStart = u"_zv_id_";

// The name begins with the ignore marker.
bool IsIgnoreMarker(std::u16string_view name);
// Removes a leading id prefix in place; false (name unchanged) when there is none.
bool StripIdPrefix(std::u16string& name);

}  // namespace qo
