// The DrawingML colour record: one colour choice (a:srgbClr, a:schemeClr ...) with its
// transforms and the colour they resolve to. Drawing records and the theme slots share it.
#pragma once

#include <vector>

#include "platform/winapi.h"

namespace qo {

constexpr u32 kNoColour = 0xFF000000;  // a COLORREF that stands for none

namespace ooxml {

struct ColorTransform {
  u32 element = 0;  // row of the transform element's name
  i32 value = 0;
  bool operator==(const ColorTransform&) const = default;
};

// Invariant: rgb and the HSL triple describe one colour; kNoColour goes with three zeros.
struct EG_ColorChoice {
  i32 element = -1;  // row of the colour element, -1 none
  u32 scrgbR = 0, scrgbG = 0, scrgbB = 0;
  u32 srgb = kNoColour;
  u32 hslHue = 0, hslSat = 0, hslLum = 0;  // 60000ths of a degree, percentages
  u32 sysColor = kNoColour;
  i32 schemeIndex = 0;  // scheme row while the colour stays a placeholder
  u32 presetColor = kNoColour;
  std::vector<ColorTransform> transforms;  // document order
  double hue = 0, saturation = 0, lightness = 0;
  u32 rgb = kNoColour;
  u32 alpha = 0xFFFFFFFF;  // 100000 opaque; above 100000 unset
  bool operator==(const EG_ColorChoice&) const = default;
};

}  // namespace ooxml
}  // namespace qo
