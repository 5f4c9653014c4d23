// Adjustable geometry values (stAng="-15", wR="adj1"): a number, or the name of a
// geometry guide that the stored markup writes back as given.
#pragma once

#include <string>

#include "platform/winapi.h"

namespace qo::ooxml {

// The stored markup omits a value at its unset marker.
constexpr i32 kUnsetAngle = static_cast<i32>(0x80000000);
constexpr i32 kGuideAngle = 0x7FFFFFFF;  // the value of an angle given as a guide name
constexpr i64 kUnsetCoordinate = static_cast<i64>(0x8000000000000000ull);

// value and name take a signed 32-bit decimal, or else the non-empty text as a guide
// name (value kGuideAngle); an empty text leaves value unset. True when a number or a
// name was taken.
bool ParseInt32Attribute(const std::u16string& text, i32& value, std::u16string& name);
// The same over a coordinate (an integer in the coordinate range or a universal
// measure, in EMU); a guide name leaves the value unset.
bool ParseInt64Attribute(const std::u16string& text, i64& value, std::u16string& name);

}  // namespace qo::ooxml
