// PNGs of any declared size built in the test, for the limits that a checked-in file
// would be too large to show: 8-bit RGB rows of zeros, or no rows at all.
#pragma once

#include <zlib.h>

#include <string>
#include <vector>

#include "platform/winapi.h"

namespace zvtest {

inline void PutU32BE(std::vector<u8>& out, u32 v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<u8>(v >> shift));
}

inline void PutChunk(std::vector<u8>& out, const char* kind, const std::vector<u8>& data) {
  PutU32BE(out, static_cast<u32>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), kind, kind + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32BE(out, static_cast<u32>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

enum class PngRows { kZeros, kNone, kTooFew };

// A w x h 8-bit RGB PNG whose IDAT holds rows of zeros, no IDAT data at all (the
// header alone promises the size), or one row fewer than the header promises.
inline std::vector<u8> MakeRgbPng(u32 w, u32 h, PngRows rows) {
  std::vector<u8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<u8> ihdr;
  PutU32BE(ihdr, w);
  PutU32BE(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  PutChunk(out, "IHDR", ihdr);
  std::vector<u8> packed;
  if (rows != PngRows::kNone) {
    const u64 rowCount = rows == PngRows::kTooFew ? h - 1 : h;
    const std::vector<u8> raw(static_cast<size_t>(rowCount * (1 + u64{3} * w)), 0);
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    packed.resize(n);
    compress2(packed.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(n);
  }
  PutChunk(out, "IDAT", packed);
  if (rows != PngRows::kNone) PutChunk(out, "IEND", {});
  return out;
}

}  // namespace zvtest
