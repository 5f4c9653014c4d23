// The searches of the charset table (platform/charsets.h); byte-to-UTF-16 decoding by
// code page; the Windows-1252 and symbol-character mappings; right-to-left charset
// ranges; locale names.
#pragma once

#include <string>
#include <string_view>

#include "foundation/buffers.h"
#include "platform/charsets.h"
#include "platform/winapi.h"

namespace qo {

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
// The text in the code page, without a terminator; a unit the page lacks becomes "?".
// At most maxBytes bytes: the text is cut at a whole unit before it would pass them.
std::string EncodeCodePage(std::u16string_view text, u32 codePage, size_t maxBytes);

// The form a character takes in a symbol font (U+F020..U+F0FF, or a control).
char16_t EncodeSymbolChar(char16_t c, u32 codePage);

bool LcidToLocaleName(u16 languageId, std::u16string& out);
u32 LocaleNameToLcid(const std::u16string& name);

}  // namespace qo
