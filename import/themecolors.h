// The theme's colour slots as the import holds them: one colour record per slot and the
// cache of resolved colours. The theme step fills the records; the settings part's
// w:clrSchemeMapping copies records between slots.
#pragma once

#include <array>

#include "foundation/vocabulary/themecolors.h"
#include "import/drawing/colorchoice.h"
#include "platform/winapi.h"

namespace qo {

constexpr u32 kThemeCacheNotComputed = 0xFFFFFFFE;

// One colour choice of the theme (a:srgbClr, a:sysClr, a:schemeClr ...) with its
// resolved colour; the values after construction stand for no colour.
using ThemeColorRecord = ooxml::EG_ColorChoice;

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
