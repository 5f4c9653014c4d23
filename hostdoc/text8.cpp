// The code-page side of the block reader: 8-bit block text and ANSI face names.
#include <cstring>

#include "hostdoc/blockreader.h"
#include "platform/bytes.h"
#include "platform/codepage.h"

namespace qo {

void CBlockReader::ConvertText8() {
  textStore.assign(charCount + 1, u'\0');
  textStore[charCount] = text8[charCount];
  u32 page = 0;
  if (sectionFlags & section_flag::kCodePage) {
    if (codePage == 0 || !IsValidCodePage(codePage)) codePage = GetACP();
    page = codePage;
  }
  if (charCount == 0) return;
  const u32 resolved = page ? page : GetACP();
  const int written = MultiByteToWideChar(resolved, 0, reinterpret_cast<const char*>(text8), static_cast<int>(charCount),
                                          textStore.data(), static_cast<int>(charCount));
  // Windows-1252 maps byte by byte, its five undefined bytes to the code points of the
  // same value; other pages must give one character per position of the text.
  if (resolved == 1252) return;
  const u8* last = section[kSecParagraphs] + (paragraphCount - 1) * host_paragraph::kSize;
  if (written != static_cast<int>(LoadU16(last + host_paragraph::kEnd)) - 1) ThrowFilterError(kResultGeneralError);
}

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
  // No wide name: the ANSI name through the system code page.
  if (ansiLength) {
    char16_t wide[host_char_format_ext::kFaceNameChars] = {};
    const int n = MultiByteToWideChar(GetACP(), 0, reinterpret_cast<const char*>(format + host_char_format::kFaceName),
                                      static_cast<int>(ansiLength), wide, static_cast<int>(host_char_format_ext::kFaceNameChars));
    for (int k = 0; k < n; ++k) StoreU16(out + char_format_record::kFaceName + 2 * k, wide[k]);
  }
}

}  // namespace qo
