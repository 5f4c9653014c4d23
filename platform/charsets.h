// The one charset table: it ties GDI charsets, ANSI code pages, FONTSIGNATURE code-page
// bits and face-name suffixes together. The platform's TranslateCharsetInfo reads it,
// and so do the charset searches and font names of the layers above.
#pragma once

#include <string_view>

#include "platform/winapi.h"

namespace qo {

struct CharsetRow {
  u32 codePage;
  u32 signatureBit;  // the code-page bit of FONTSIGNATURE fsCsb[0]
  u8 charset;
  std::u16string_view suffix;  // a face name's suffix for the charset variant, or empty
  bool translated;             // known to TranslateCharsetInfo, which has no Mac or default row
};

// First match wins. The last two rows (symbol, default charset) take part in the
// searches by charset and by signature bit, not in those by code page.
inline constexpr CharsetRow kCharsetTable[] = {
    {1252, 0x00000001, 0, u" Western", true},
    {1250, 0x00000002, 238, u" CE", true},
    {1251, 0x00000004, 204, u" Cyr", true},
    {1253, 0x00000008, 161, u" Greek", true},
    {1254, 0x00000010, 162, u" Tur", true},
    {1255, 0x00000020, 177, u" (Hebrew)", true},
    {1256, 0x00000040, 178, u" (Arabic)", true},
    {1257, 0x00000080, 186, u" Baltic", true},
    {1258, 0x00000100, 163, u" (Vietnamese)", true},
    {874, 0x00010000, 222, u" (Thai)", true},
    {932, 0x00020000, 128, u"", true},
    {936, 0x00040000, 134, u"", true},
    {949, 0x00080000, 129, u"", true},
    {950, 0x00100000, 136, u"", true},
    {1361, 0x00200000, 130, u"", true},
    {10000, 0x20000000, 77, u"", false},
    {42, 0x80000000, 2, u"", true},
    {0, 0, 1, u"", false},
};
inline constexpr u32 kCharsetRowCount = sizeof(kCharsetTable) / sizeof(kCharsetTable[0]);
static_assert(kCharsetRowCount == 18);
// Rows searched by code page: all but the symbol and default rows.
inline constexpr u32 kCodePageRowCount = kCharsetRowCount - 2;

constexpr bool OneSignatureBitPerRow() {
  for (u32 i = 0; i + 1 < kCharsetRowCount; ++i) {
    const u32 bit = kCharsetTable[i].signatureBit;
    if (bit == 0 || (bit & (bit - 1)) != 0) return false;
  }
  return kCharsetTable[kCharsetRowCount - 1].signatureBit == 0;
}
static_assert(OneSignatureBitPerRow(), "a row stands for one code-page bit; the default row for none");

}  // namespace qo
