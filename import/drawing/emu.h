// EMU (914400 per inch) to twips for the frames of drawing objects.
#pragma once

#include <limits>

#include "platform/winapi.h"

namespace qo {

// (v + 317) / 635, truncated toward zero. v is first saturated to the i32 range, so
// in-range values convert as the host expects and the sum cannot overflow.
constexpr i32 EmuToTwips(i64 v) {
  constexpr i64 lo = std::numeric_limits<i32>::min();
  constexpr i64 hi = std::numeric_limits<i32>::max();
  const i64 s = v < lo ? lo : (v > hi ? hi : v);
  return static_cast<i32>((s + 317) / 635);
}

// A sum of frame coordinates, saturated to the i32 range.
constexpr i32 SaturatedSum(i32 a, i32 b) {
  const i64 s = static_cast<i64>(a) + b;
  if (s < std::numeric_limits<i32>::min()) return std::numeric_limits<i32>::min();
  if (s > std::numeric_limits<i32>::max()) return std::numeric_limits<i32>::max();
  return static_cast<i32>(s);
}

}  // namespace qo
