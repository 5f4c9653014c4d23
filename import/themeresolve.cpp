#include <algorithm>

#include "foundation/gdi.h"
#include "import/import.h"
#include "import/themecolors.h"

namespace qo {

void CopyThemeColorSlot(ThemeColorSlots& colors, ThemeColorCacheSlots& cache, u32 to, u32 from) {
  if (to == from || to >= colors.size() || from >= colors.size()) return;
  colors[to] = colors[from];
  cache[to] = ThemeColorCacheEntry{};
}

u32 ResolveThemeSlot(const ThemeColorSlots& colors, ThemeColorCacheSlots& cache, u32 index,
                     u32 shade, u32 tint) {
  if (!IsThemeColorIndex(index)) return kNoColour;
  ThemeColorCacheEntry& entry = cache[index];
  if (entry.shade == shade && entry.tint == tint) return entry.colour;
  const ThemeColorRecord& record = colors[index];
  u32 colour = record.rgb;
  if (colour != kNoColour && (shade != kThemeKeyAbsent || tint != kThemeKeyAbsent)) {
    double h = 0, s = 0, l = 0;
    RgbToHsl(colour, &h, &s, &l);
    double lum = tint != kThemeKeyAbsent ? l * tint / 255.0 + (1 - tint / 255.0) : l * shade / 255.0;
    colour = HslToRgb(h, s, std::clamp(lum, 0.0, 1.0));
  }
  entry = {colour, shade, tint};
  return colour;
}

// A slot without a colour leaves the element's own value standing.
bool CImport::ResolveThemeColor(u32 theme, u32 shade, u32 tint, u32& colour) const {
  u32 resolved = ResolveThemeSlot(themeColors, themeColorCache, theme, shade, tint);
  if (resolved == kNoColour) return false;
  colour = resolved;
  return true;
}

}  // namespace qo
