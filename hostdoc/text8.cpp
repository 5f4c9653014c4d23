// The code-page side of the block reader: 8-bit block text and ANSI face names.
#include <cstring>

#include "foundation/bytes.h"
#include "hostdoc/blockreader.h"

namespace qo {

// Pending the code-page layer: 8-bit text is refused as an internal failure.
void CBlockReader::ConvertText8() { ThrowFilterError(kResultGeneralError); }

void GetCharFormatFont(u8 out[130], const u8* formats, const u8* extensions, u32 i) {
  std::memset(out, 0, char_format_record::kSize);
  const u8* format = formats + static_cast<size_t>(i) * host_char_format::kSize;
  std::memcpy(out, format, host_char_format::kQuality + 2);  // bytes 0-15 and the word at 16
  size_t ansiLength = 0;
  while (ansiLength < host_char_format::kFaceNameBytes && format[host_char_format::kFaceName + ansiLength]) ++ansiLength;
  std::memcpy(out + host_char_format::kFaceName, format + host_char_format::kFaceName, ansiLength);
  if (extensions) {
    const u8* ext = extensions + static_cast<size_t>(i) * host_char_format_ext::kSize;
    std::memcpy(out + char_format_record::kExt, ext, host_char_format_ext::kFaceName);
    size_t wideLength = 0;
    while (wideLength < host_char_format_ext::kFaceNameChars &&
           LoadU16(ext + host_char_format_ext::kFaceName + 2 * wideLength) != 0)
      ++wideLength;
    if (wideLength) {
      std::memcpy(out + char_format_record::kFaceName, ext + host_char_format_ext::kFaceName, 2 * wideLength);
      return;
    }
  }
}

}  // namespace qo
