// Fuzz input as text: a leading byte chooses UTF-16LE (bit 7) or bytes widened one to
// one, so that both ASCII-shaped and arbitrary UTF-16 texts are reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvfuzz {

inline std::u16string Text(const uint8_t* data, size_t size, bool utf16) {
  std::u16string s;
  if (utf16) {
    for (size_t i = 0; i + 1 < size; i += 2) s.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  } else {
    for (size_t i = 0; i < size; ++i) s.push_back(static_cast<char16_t>(data[i]));
  }
  return s;
}

// The text split at each U+0001.
inline std::vector<std::u16string> Split(const std::u16string& s, size_t parts) {
  std::vector<std::u16string> out(1);
  for (char16_t c : s) {
    if (c == 1 && out.size() < parts) {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  out.resize(parts);
  return out;
}

}  // namespace zvfuzz
