// MulDiv with the Windows rules: 64-bit product, halves rounded away from zero,
// -1 when the divisor is 0 or the result does not fit.
#pragma once

#include "platform/winapi.h"

i32 MulDiv(i32 number, i32 numerator, i32 denominator);
