// Bytes a test writes as hex pairs; spaces and the '|' between a record's fields are
// skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvtest {

inline std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ' || text[i] == '|') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

}  // namespace zvtest
