// What a run's w:rPr is written from besides its font: the run attributes of the host
// run or of a style record, and the colour text every colour attribute uses.
#pragma once

#include <string_view>

#include "platform/winapi.h"

namespace qo {

// Run property mask bits (a character style's record restricts them).
namespace run_mask {
constexpr u32 kFonts = 0x1;
constexpr u32 kSize = 0x2;
constexpr u32 kBold = 0x4;
constexpr u32 kItalic = 0x8;
constexpr u32 kUnderline = 0x10;
constexpr u32 kStrike = 0x20;
constexpr u32 kPosition = 0x40;
constexpr u32 kColour = 0x80;
constexpr u32 kShading = 0x100;
constexpr u32 kLanguage = 0x200;
constexpr u32 kVerticalAlign = 0x400;
constexpr u32 kCaps = 0x800;
constexpr u32 kSpacing = 0x1000;
constexpr u32 kScale = 0x2000;
}  // namespace run_mask

// Run effects: bit 0 superscript, bit 1 subscript (normalised), bit 4 all caps, bit 5
// small caps.
constexpr u8 kEffectSuperscript = 0x01;
constexpr u8 kEffectSubscript = 0x02;
constexpr u8 kEffectAllCaps = 0x10;
constexpr u8 kEffectSmallCaps = 0x20;

struct RunAttributes {
  i32 baselineOffset = 0;  // twips, positive raises
  u32 textColour = 0x40000000;
  u32 shading = 0x50000000;
  u16 language = 0;  // LCID, 0 none
  bool noProof = false;
  u16 scale = 100;  // percent
  i16 spacing = 0;  // twips
  u8 effects = 0;   // normalised
};

// The text of a colour: "auto" for the four special values, else RRGGBB (red first);
// written into the caller's buffer so that no run allocates for it.
std::u16string_view ColourText(u32 colour, char16_t (&out)[8]);

// Baseline offsets are twips, w:position half-points: halves round away from zero.
constexpr i32 PositionHalfPoints(i32 offset) { return offset < 0 ? (offset - 5) / 10 : (offset + 5) / 10; }
// Heights are negative twentieths of a point; sizes half-points, at least 1.
constexpr u32 RunSizeHalfPoints(i32 height) {
  if (height >= 0) return 0;
  const i32 size = (5 - height) / 10;
  return size < 1 ? 1u : static_cast<u32>(size);
}

}  // namespace qo
