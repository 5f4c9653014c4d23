// Code pages in the Windows call shapes: MultiByteToWideChar, WideCharToMultiByte,
// IsValidCodePage, GetACP and TranslateCharsetInfo. The single-byte pages map byte by
// byte through our own tables, the double-byte pages go through glibc iconv and 65001
// is our own UTF-8. Decoding never fails on a bad byte: it substitutes U+FFFD, as the
// Windows call does with flags 0.
#pragma once

#include "platform/utf.h"
#include "platform/winapi.h"

constexpr u32 CP_ACP = 0;
constexpr u32 CP_SYMBOL = 42;
constexpr u32 CP_UTF16LE = 1200;  // known to callers, not to these calls
constexpr u32 CP_UTF8 = 65001;

constexpr u32 MB_PRECOMPOSED = 0x00000001;
constexpr u32 MB_ERR_INVALID_CHARS = 0x00000008;
constexpr u32 WC_DISCARDNS = 0x00000010;
constexpr u32 WC_DEFAULTCHAR = 0x00000040;
constexpr u32 WC_COMPOSITECHECK = 0x00000200;
constexpr u32 WC_NO_BEST_FIT_CHARS = 0x00000400;
constexpr u32 WC_ERR_INVALID_CHARS = 0x00000080;

constexpr u32 ERROR_INVALID_FLAGS = 1004;
constexpr u32 ERROR_INSUFFICIENT_BUFFER = 122;
constexpr u32 ERROR_NO_UNICODE_TRANSLATION = 1113;

// The ANSI code page is fixed: the library reads no system setting.
u32 GetACP();
// True for the code pages in our table that can be opened.
BOOL IsValidCodePage(u32 codePage);

// byteCount -1: NUL-terminated, the terminator included in the result. wideCount 0
// asks for the length. Returns the units written (or needed), 0 on failure with the
// last error set.
int MultiByteToWideChar(u32 codePage, u32 flags, const char* bytes, int byteCount, char16_t* wide,
                        int wideCount);
// Units without a byte in the page become defaultChar (or "?") and set *usedDefaultChar;
// there is no best-fit mapping. For 65001 defaultChar and usedDefaultChar must be null.
int WideCharToMultiByte(u32 codePage, u32 flags, const char16_t* wide, int wideCount, char* bytes,
                        int byteCount, const char* defaultChar, BOOL* usedDefaultChar);

struct FONTSIGNATURE {
  u32 fsUsb[4];
  u32 fsCsb[2];
};

struct CHARSETINFO {
  u32 ciCharset;
  u32 ciACP;
  FONTSIGNATURE fs;
};

constexpr u32 TCI_SRCCHARSET = 1;
constexpr u32 TCI_SRCCODEPAGE = 2;
constexpr u32 TCI_SRCFONTSIG = 3;

// The GDI charset, ANSI code page and signature bit of one another. The source is the
// value itself for all three kinds (for TCI_SRCFONTSIG the fsCsb[0] word, whose lowest
// set bit decides), not a pointer as on Windows.
BOOL TranslateCharsetInfo(u32 source, CHARSETINFO* info, u32 flags);
