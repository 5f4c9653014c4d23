// The one UTF-8 decoder: the code pages' 65001 and the SAX reader's names and text.
#include "platform/utf.h"

#include <cstring>

size_t AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8) {
  // UTF-16 never needs more units than UTF-8 has bytes, substitutes included.
  const size_t start = out.size();
  out.resize(start + utf8.size());
  char16_t* d = out.data() + start;
  const auto* p = reinterpret_cast<const u8*>(utf8.data());
  const size_t n = utf8.size();
  size_t bad = 0;
  size_t i = 0;
  while (i < n) {
    const u8 b = p[i];
    if (b < 0x80) {
      // Text is mostly ASCII: eight bytes at a time while none has its top bit.
      while (i + 8 <= n) {
        u64 eight;
        std::memcpy(&eight, p + i, 8);
        if (eight & 0x8080808080808080ull) break;
        for (size_t k = 0; k < 8; ++k) d[k] = p[i + k];
        d += 8;
        i += 8;
      }
      while (i < n && p[i] < 0x80) *d++ = p[i++];
      continue;
    }
    // The lead byte gives the length and the range of the first continuation byte,
    // which is where overlong forms, surrogates and values above U+10FFFF are refused.
    size_t need = 0;
    u32 cp = 0;
    u8 lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      *d++ = kReplacementChar;
      ++bad;
      ++i;
      continue;
    }
    size_t j = i + 1;
    size_t got = 0;
    while (got < need && j < n) {
      const u8 c = p[j];
      if (c < lo || c > hi) break;
      cp = (cp << 6) | (c & 0x3F);
      lo = 0x80;
      hi = 0xBF;
      ++j;
      ++got;
    }
    if (got < need) {
      *d++ = kReplacementChar;
      ++bad;
    } else {
      d = StoreUtf16(d, cp);
    }
    i = j;
  }
  out.resize(static_cast<size_t>(d - out.data()));
  return bad;
}
