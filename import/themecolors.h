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

inline constexpr u32 kThemeSlotPlaceholder = 14;  // phClr / "none": never a theme colour
inline constexpr u32 kThemeKeyAbsent = 0xFFFFFFFF;

constexpr bool IsThemeColorIndex(u32 index) {
  return index < kThemeColorRows && index != kThemeSlotPlaceholder;
}

// The colour of a theme slot darkened by shade or lightened by tint (0..255, tint wins;
// kThemeKeyAbsent for none), through the slot's cache entry; kNoColour when the slot has
// no colour.
u32 ResolveThemeSlot(const ThemeColorSlots& colors, ThemeColorCacheSlots& cache, u32 index,
                     u32 shade, u32 tint);

}  // namespace qo
