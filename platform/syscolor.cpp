// The default system colours by GetSysColor index, as RGB triples.
#include "platform/syscolor.h"

namespace {

// Looks a system colour up in a fixed table and packs it with red in the lowest byte: index 13,
// {0, 120, 215}, gives 0x00D77800.
struct Rgb {
  u8 r, g, b;
};

constexpr Rgb kSystemColors[31] = {
    {200, 200, 200}, {0, 0, 0},       {153, 180, 209}, {191, 205, 219}, {240, 240, 240},
    {255, 255, 255}, {100, 100, 100}, {0, 0, 0},       {0, 0, 0},       {0, 0, 0},
    {180, 180, 180}, {244, 247, 252}, {171, 171, 171}, {0, 120, 215},   {255, 255, 255},
    {240, 240, 240}, {160, 160, 160}, {109, 109, 109}, {0, 0, 0},       {0, 0, 0},
    {255, 255, 255}, {105, 105, 105}, {227, 227, 227}, {0, 0, 0},       {255, 255, 225},
    {0, 0, 0},  // 25 has no colour
    {0, 102, 204},   {185, 209, 234}, {215, 228, 242}, {0, 120, 215},   {240, 240, 240},
};

}  // namespace

u32 GetSysColor(i32 index) {
  // The upper bound is tied to the 31 table entries. 0 is also plain black, so a caller can't tell
  // a bad index by the result.
  if (index < 0 || index > 30) return 0;
  const Rgb c = kSystemColors[index];
  return static_cast<u32>(c.r) | static_cast<u32>(c.g) << 8 | static_cast<u32>(c.b) << 16;
}
