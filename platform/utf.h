// UTF-16 and UTF-8 code-point steps shared by every converter, so that surrogate
// pairs are combined and split, and UTF-8 is decoded, in one place.
#pragma once

#include <string>
#include <string_view>

#include "platform/winapi.h"

constexpr char16_t kReplacementChar = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The code point at s[i], stepping i past it. A surrogate without its partner is
// returned as it is (callers decide whether to drop or replace it).
inline char32_t NextCodePoint(std::u16string_view s, size_t& i) {
  const char32_t c = s[i++];
  if (IsHighSurrogate(c) && i < s.size() && IsLowSurrogate(s[i])) {
    return CombineSurrogates(c, s[i++]);
  }
  return c;
}

// Writes one code point (at most U+10FFFF) as one or two UTF-16 units at d and
// returns the address after them.
constexpr char16_t* StoreUtf16(char16_t* d, char32_t c) {
  if (c < 0x10000) {
    *d = static_cast<char16_t>(c);
    return d + 1;
  }
  c -= 0x10000;
  d[0] = static_cast<char16_t>(0xD800 + (c >> 10));
  d[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  return d + 2;
}

// Appends one code point (at most U+10FFFF) as one or two UTF-16 units.
inline void AppendUtf16(std::u16string& out, char32_t c) {
  char16_t units[2];
  out.append(units, static_cast<size_t>(StoreUtf16(units, c) - units));
}

// Appends one code point (at most U+10FFFF) as UTF-8.
inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Appends UTF-8 as UTF-16 and returns how many U+FFFD it put in: each maximal
// ill-formed subsequence (a bad lead byte, an overlong form, an encoded surrogate, a
// code point above U+10FFFF, a sequence cut short) becomes one U+FFFD, as the Unicode
// standard recommends. Well-formed input decodes exactly.
size_t AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8);
