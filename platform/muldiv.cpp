// MulDiv as the rest of the filter expects it from Windows.
#include "platform/muldiv.h"

i32 MulDiv(i32 number, i32 numerator, i32 denominator) {
  if (denominator == 0) return -1;
  i64 product = static_cast<i64>(number) * numerator;
  i64 divisor = denominator;
  if (divisor < 0) {
    divisor = -divisor;
    product = -product;  // |product| <= 2^62, no overflow
  }
  const i64 half = divisor / 2;
  const i64 q = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
  if (q > 2147483647 || q < -2147483647) return -1;
  return static_cast<i32>(q);
}
