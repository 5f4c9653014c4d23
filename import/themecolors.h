// The theme's colour slots as the import holds them: one colour record per slot and the
// cache of resolved colours. The theme step fills the records; the settings part's
// w:clrSchemeMapping copies records between slots.
#pragma once

#include <array>
#include <vector>

#include "foundation/vocabulary/themecolors.h"
#include "platform/winapi.h"

namespace qo {

constexpr u32 kNoColour = 0xFF000000;          // a COLORREF that stands for none
constexpr u32 kThemeCacheNotComputed = 0xFFFFFFFE;

struct ColorTransform {
  u32 element = 0;  // row of the transform element's name
  i32 value = 0;
  bool operator==(const ColorTransform&) const = default;
};

// One colour choice of the theme (a:srgbClr, a:sysClr, a:schemeClr ...) with its
// resolved colour; the values after construction stand for no colour.
struct ThemeColorRecord {
  u32 kind = 0xFFFFFFFF;  // element row of the colour element, none
  std::array<u32, 3> scRgb{};
  u32 rgb = kNoColour;
  std::array<u32, 3> hsl{};
  u32 systemColour = kNoColour;
  i32 schemeSlot = -1;
  u32 presetColour = kNoColour;
  std::vector<ColorTransform> transforms;
  double hue = 0, saturation = 0, luminance = 0;
  u32 resolved = kNoColour;
  u32 alpha = 0xFFFFFFFF;
  bool operator==(const ThemeColorRecord&) const = default;
};

// A slot's last resolved colour with the shade and tint it was resolved for; the
// initial keys match no request, so that the first lookup computes.
struct ThemeColorCacheEntry {
  u32 colour = kNoColour;
  u32 shade = kThemeCacheNotComputed;
  u32 tint = kThemeCacheNotComputed;
  bool operator==(const ThemeColorCacheEntry&) const = default;
};

using ThemeColorSlots = std::array<ThemeColorRecord, kThemeColorRows>;
using ThemeColorCacheSlots = std::array<ThemeColorCacheEntry, kThemeColorRows>;

// Slot `to` takes a copy of slot `from`'s record, and its cache entry is computed again
// at the next lookup (the theme step may have cached the old colour). Equal slots and
// slots outside the table change nothing.
void CopyThemeColorSlot(ThemeColorSlots& colors, ThemeColorCacheSlots& cache, u32 to, u32 from);

}  // namespace qo
