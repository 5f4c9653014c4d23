// The charset table that ties code pages, font-signature bits, GDI charsets and face
// name suffixes together; byte-to-UTF-16 decoding by code page; the Windows-1252 and
// symbol-character mappings; right-to-left charset ranges; locale names.
#pragma once

#include <string>
#include <string_view>

#include "foundation/buffers.h"
#include "platform/winapi.h"

namespace qo {

struct CharsetRow {
  u32 codePage;
  u32 signatureBit;  // the code-page bit of FONTSIGNATURE fsCsb[0]
  u8 charset;
  std::u16string_view suffix;  // a face name's suffix for the charset variant, or empty
};

// First match wins. The last two rows (symbol, default charset) take part in the
// searches by charset and by signature bit, not in those by code page.
inline constexpr CharsetRow kCharsetTable[] = {
    {1252, 0x00000001, 0, u" Western"},
    {1250, 0x00000002, 238, u" CE"},
    {1251, 0x00000004, 204, u" Cyr"},
    {1253, 0x00000008, 161, u" Greek"},
    {1254, 0x00000010, 162, u" Tur"},
    {1255, 0x00000020, 177, u" (Hebrew)"},
    {1256, 0x00000040, 178, u" (Arabic)"},
    {1257, 0x00000080, 186, u" Baltic"},
    {1258, 0x00000100, 163, u" (Vietnamese)"},
    {874, 0x00010000, 222, u" (Thai)"},
    {932, 0x00020000, 128, u""},
    {936, 0x00040000, 134, u""},
    {949, 0x00080000, 129, u""},
    {950, 0x00100000, 136, u""},
    {1361, 0x00200000, 130, u""},
    {10000, 0x20000000, 77, u""},
    {42, 0x80000000, 2, u""},
    {0, 0, 1, u""},
};
inline constexpr u32 kCharsetRowCount = sizeof(kCharsetTable) / sizeof(kCharsetTable[0]);
static_assert(kCharsetRowCount == 18);
// Rows searched by code page: all but the symbol and default rows.
inline constexpr u32 kCodePageRowCount = kCharsetRowCount - 2;

struct RtlRange {
  u16 first;
  u16 last;
  u16 charset;
};

// Sorted by first code point.
inline constexpr RtlRange kRtlRanges[] = {
    {0x0590, 0x05FF, 177}, {0x0600, 0x077F, 178}, {0x08A0, 0x08FF, 178}, {0xFB1D, 0xFB4F, 177},
    {0xFB50, 0xFDCF, 178}, {0xFDF0, 0xFDFF, 178}, {0xFE70, 0xFEFE, 178},
};

// The 256 entries of Windows-1252 (the five undefined bytes as the same code points);
// it serves code page 42 (symbol) too.
const char16_t* Windows1252Table();

bool FindCharsetBySignature(u32 mask, u32* codePage, u8* charset, u32* bit);
bool LookupCharsetRow(u8 charset, u32* codePage, u32* row);
u32 CharsetToCodePage(u8 charset);
u32 CodePageToSignatureBit(u32 codePage);
u32 GetInstalledCodePageBits();
u8 GetRtlCharset(char16_t c);
u8 UnicodeToCp1252(char16_t c);

// length < 0: NUL-terminated (UTF-16 units for code page 1200). False leaves out empty.
bool MultiByteToWideByCodePage(CHeapBuffer& scratch, std::u16string& out, const u8* bytes, i32 length,
                               u32 codePage);
bool DecodeCodePage(std::u16string& out, const u8* bytes, u32 length, u32 codePage);

// The form a character takes in a symbol font (U+F020..U+F0FF, or a control).
char16_t EncodeSymbolChar(char16_t c, u32 codePage);

bool LcidToLocaleName(u16 languageId, std::u16string& out);
u32 LocaleNameToLcid(const std::u16string& name);

}  // namespace qo
