// The element rows and colour builder of tests that build fill and line records by hand.
#pragma once

#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/colortransforms.h"
#include "platform/winapi.h"

namespace zvtest::fill_records {

inline constexpr i32 kSolid = static_cast<i32>(qo::ElementRow(u"solidFill"));
inline constexpr i32 kGrad = static_cast<i32>(qo::ElementRow(u"gradFill"));
inline constexpr i32 kPatt = static_cast<i32>(qo::ElementRow(u"pattFill"));
inline constexpr i32 kBlip = static_cast<i32>(qo::ElementRow(u"blipFill"));
inline constexpr i32 kNoFill = static_cast<i32>(qo::ElementRow(u"noFill"));
inline constexpr i32 kPrstDash = static_cast<i32>(qo::ElementRow(u"prstDash"));
inline constexpr i32 kCustDash = static_cast<i32>(qo::ElementRow(u"custDash"));
inline constexpr i32 kMiter = static_cast<i32>(qo::ElementRow(u"miter"));
inline constexpr i32 kRound = static_cast<i32>(qo::ElementRow(u"round"));
inline constexpr u32 kRed = 0x0000FF, kBlue = 0xFF0000;  // COLORREF: red in the low byte
inline constexpr u32 kUnsetAlpha = 0xFFFFFFFF;

// An sRGB colour choice as the colour reader leaves it.
inline qo::ooxml::EG_ColorChoice Colour(u32 rgb, u32 alpha = kUnsetAlpha) {
  qo::ooxml::EG_ColorChoice c;
  c.element = static_cast<i32>(qo::ElementRow(u"srgbClr"));
  c.srgb = rgb;
  qo::ooxml::SetColorRgb(c, rgb);
  c.alpha = alpha;
  return c;
}

}  // namespace zvtest::fill_records
