// One border (BorderSpec) and the six borders of a paragraph, table or page
// (BorderSet) as the import reads them, and a border's line width in twips. Colours
// stay unresolved, with their theme colour, shade and tint.
#pragma once

#include <array>

#include "foundation/vocabulary/themecolors.h"
#include "foundation/vocabulary/wordtables.h"
#include "platform/winapi.h"

namespace qo {

inline constexpr u32 kBorderStyleNone = BorderStyleRow(u"none");
// In a working set: the border was not given.
inline constexpr u32 kBorderNotGiven = 0xFFFFFFFE;
inline constexpr u32 kBorderColorUnset = 0xFF000000;
inline constexpr u32 kThemeColorNone = ThemeColorRow(u"none");
inline constexpr u32 kThemeShadeUnset = 0xFFFFFFFF;

// Bits of BorderSpec::flags.
inline constexpr u32 kBorderShadow = 0x1;
inline constexpr u32 kBorderFrame = 0x2;

struct BorderSpec {
  u32 style = kBorderStyleNone;  // ST_Border row
  u32 size = 0;                  // eighths of a point (whole points for art borders)
  u32 space = 0;                 // twips
  u32 flags = 0;
  u32 colour = kBorderColorUnset;  // 0x00BBGGRR
  u32 themeColor = kThemeColorNone;
  u32 themeShade = kThemeShadeUnset;
  u32 themeTint = kThemeShadeUnset;

  bool operator==(const BorderSpec&) const = default;
};

// Slots of a BorderSet; tables keep their inside-horizontal and inside-vertical
// borders in the last two.
enum BorderSide : u32 { kBorderTop, kBorderLeft, kBorderBottom, kBorderRight, kBorderBetween, kBorderBar };
inline constexpr u32 kBorderSides = 6;

using BorderSet = std::array<BorderSpec, kBorderSides>;

// Each of the six borders takes the defaults with the given style.
void InitBorderSet(BorderSet& set, u32 style);

// The border's line width in twips; artInPoints when an art border's size counts whole
// points (page borders).
i32 BorderWidthTwips(const BorderSpec& border, bool artInPoints);

}  // namespace qo
