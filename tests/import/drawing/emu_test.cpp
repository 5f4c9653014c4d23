// EMU to twips for drawing frames: in-range values convert as (v + 317) / 635 truncated
// toward zero; values beyond the i32 range saturate instead of wrapping.
#include <gtest/gtest.h>

#include "import/drawing/emu.h"

namespace {

using namespace qo;

TEST(EmuToTwips, RoundsHalfUpTruncatesAndSaturates) {
  struct Case {
    i64 emu;
    i32 twips;
  };
  const Case cases[] = {
      {914400, 1440},  {114300, 180},  {0, 0},          {317, 0},
      {318, 1},        {-500, 0},      {-635, 0},       {-951, 0},
      {-952, -1},      {-1000, -1},
      {2147483647, 3381864},              // the largest i32: no overflow of v + 317
      {3000000000LL, 3381864},            // a u32 distance of 2^31 and more
      {1LL << 40, 3381864},               // a 64-bit extent is not cut to its low bits
      {27273042316900LL, 3381864},        // the largest extent a size accepts
      {-(1LL << 40), -3381863},
      {static_cast<i64>(1LL << 32) + 914400, 3381864},  // its low 32 bits would give 1440
  };
  for (const Case& c : cases) EXPECT_EQ(EmuToTwips(c.emu), c.twips) << c.emu;
  static_assert(EmuToTwips(914400) == 1440);
}

TEST(EmuToTwips, FrameSumsSaturate) {
  EXPECT_EQ(SaturatedSum(3381864, 3381864), 6763728);
  EXPECT_EQ(SaturatedSum(2147483000, 3381864), 2147483647);
  EXPECT_EQ(SaturatedSum(-2147483000, -3381864), -2147483647 - 1);
}

}  // namespace
