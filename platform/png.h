// PNG pictures decoded to the 24-bit rows a device-independent bitmap holds.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/winapi.h"

// A decoded picture: 24-bit BGR rows, top-down, each `stride` bytes (a multiple of 4).
struct BgrImage {
  u32 width = 0;
  u32 height = 0;
  u32 stride = 0;
  std::vector<u8> rows;
};
// The largest side a metafile's 16-bit fields can carry, and the most pixel bytes decoded.
constexpr u32 kMaxPngSide = 32767;
constexpr u64 kMaxPngPixelBytes = u64{64} << 20;
// PNG bytes to BGR with palette, grey, 16-bit and transparency expanded, alpha dropped
// without compositing, interlacing resolved and no gamma; false for anything else.
bool DecodePngToBgr(const u8* bytes, size_t size, BgrImage& out);
