// The string routines that take outside text: XML entities and escapes, Base64, and
// decimal and hexadecimal numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "fuzztext.h"

// Feeds one payload to each decoder and number parser in turn, as text from zvfuzz::Text and, for
// one Base64 call, as raw bytes. The first byte holds options, and only the entity decoder's
// consumed count is checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const u8 options = data[0];
  const std::u16string text = zvfuzz::Text(data + 1, size - 1, options & 0x80);
  std::u16string out;
  const u32 used = qo::DecodeXmlEntity(text, out);
  if (used > text.size()) __builtin_trap();
  std::u16string escaped = text;
  qo::DecodeXmlEscapes(escaped);
  std::vector<u8> bytes;
  qo::Base64Decode(reinterpret_cast<const char*>(data + 1), static_cast<u32>(size - 1), bytes);
  qo::Base64DecodeWide(text.data(), static_cast<u32>(text.size()), bytes);
  qo::ParseWideInt(text.c_str(), options & 1);
  u32 value = 0;
  // Bits 1 to 4 give 0 to 15: an options byte of 0x0B gives 5.
  const u32 digits = (options >> 1) & 15;
  qo::ParseHex(text, &value, digits);
  qo::ParseShortHex(text, &value, digits);
  qo::ParseUnsignedDigits(text, &value);
  return 0;
}
