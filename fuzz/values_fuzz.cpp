// The vocabulary's value parsers: on/off words, integers, charset names, media
// extensions, code points and measures with each default unit.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzztext.h"
#include "foundation/vocabulary/values.h"

// Runs one input through each parser and checks no result, so a fault shows only as a crash or a
// sanitizer report. The first byte holds options; the rest serves as text, narrow bytes and code
// points.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 512) return 0;
  const u8 options = data[0];
  const std::u16string text = zvfuzz::Text(data + 1, size - 1, options & 0x80);
  bool b = false;
  i32 i = 0;
  i64 l = 0;
  u32 u = 0;
  qo::IsOnOffValue(text);
  qo::ParseOnOffValue(text, &b);
  qo::OnOffValueOr(text, true);
  qo::ParseInt8(text, &i);
  qo::ParseInteger(text, &i);
  qo::ParseInt64(text, &l);
  qo::ParseUInt8(text, &u);
  qo::ParseUInt32(text, &u);
  qo::CharsetNameToCharset(text, &i);
  std::u16string normalized;
  qo::MediaExtensionToContentType(text.c_str(), normalized);
  const std::string narrow(reinterpret_cast<const char*>(data + 1), size - 1);
  qo::MediaExtensionToContentTypeA(narrow.c_str(), normalized);
  // Four bytes make one little-endian code point and a remainder is dropped: a size of 11 leaves
  // 10 bytes, so 2 points.
  std::vector<u32> points((size - 1) / 4);
  for (size_t k = 0; k < points.size(); ++k)
    points[k] = data[1 + 4 * k] | (data[2 + 4 * k] << 8) | (data[3 + 4 * k] << 16) | (u32{data[4 + 4 * k]} << 24);
  std::u16string wide;
  qo::Utf32ToUtf16(points.data(), points.size(), wide);
  const u32 units[] = {qo::kUnitPercent, qo::kUnitCm, qo::kUnitEm, qo::kUnitEx, qo::kUnitIn, qo::kUnitMm,
                       qo::kUnitPc, qo::kUnitPt, qo::kUnitPx, qo::kUnitTwips, qo::kUnitEmu, qo::kUnitNone};
  const u32 dpi = options & 0x40 ? 0 : 96;
  // The whole byte picks the unit, flag bits included: 0x4D is 77, and 77 % 12 is 5, kUnitMm, with
  // dpi 0 and 1440.
  qo::ParseMeasure(text, dpi, options & 0x20 ? 0xFFFFFFFFu : 1440, units[options % std::size(units)]);
  return 0;
}
