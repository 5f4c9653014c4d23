// The font 'name' table parser: two leading bytes give the language, the rest is the table.
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const u32 language = data[0] | (data[1] << 8);
  std::vector<qo::FontNameRecord> names;
  qo::ParseFontNameTable(std::span<const u8>(data + 2, size - 2), names, language);
  names.push_back({u"Primary", u"", 0x409, 0});
  qo::ParseFontNameTable(std::span<const u8>(data + 2, size - 2), names, language);
  return 0;
}
