// The UTF-16 string routines shared across the filter: ASCII-only case folding, bounded
// lengths, small edits, number text, ST_OnOff words, XML escapes and Base64.
// No routine consults a locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi.h"

namespace qo {

// The six ST_OnOff words, sorted.
inline constexpr const char16_t* OnOffTable[] = {u"0", u"1", u"false", u"off", u"on", u"true"};
inline constexpr u32 kOnOffRows = 6;

// Value 0..15 of a hexadecimal digit, or -1.
constexpr int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Comparison and case (only A-Z and a-z fold).
bool EqualNoCaseAscii(const std::u16string& a, const std::u16string& b);
bool EqualNoCaseAsciiN(const char16_t* a, const char16_t* b, size_t n);
bool ToLowerAscii(std::u16string& s);
bool ToUpperAscii(std::u16string& s);
bool IsControlChar(char16_t c);

// Units before the terminator; -1 for a null pointer. WideLengthN stops at max.
i64 NarrowLength(const char* s);
i64 WideLength(const char16_t* s);
i64 WideLengthN(const char16_t* s, u32 max);

// Editing.
void SecureClearString(std::u16string& s);
u32 TrimBlanks(std::u16string& s);  // spaces only; returns the new length
void ReplaceWideChar(std::u16string& s, char16_t from, char16_t to);
void TabsToCommas(std::u16string& s);
void CommasToTabs(std::u16string& s);

// Numbers to text into the caller's buffer, which is returned (NUL-terminated).
// Buffer sizes in units, terminator included.
constexpr size_t kIntTextSize = 12;
constexpr size_t kHexTextSize = 9;
constexpr size_t kPanoseTextSize = 21;
constexpr size_t kRadixTextSize = 34;
char16_t* FormatInt(char16_t* buffer, i32 value);     // "%d"
char16_t* FormatUInt(char16_t* buffer, u32 value);    // "%u"
char16_t* FormatHex8(char16_t* buffer, u32 value);    // "%08X"
char16_t* FormatHex4(char16_t* buffer, u32 value);    // "%04X"
char16_t* FormatPanose(char16_t* buffer, const u8 panose[10]);  // ten "%02X"
u32 AppendUnsigned(std::u16string& s, u32 n);  // returns n + 1
u32 MakeNumberedName(const std::u16string& base, std::u16string& out, u32 n);  // n + 1
// Lower-case digits, most significant first; a radix outside 2..36 writes "".
void FormatRadix(u32 value, char16_t* buffer, u32 radix, bool negative);

// Text to numbers.
i32 ParseWideInt(const char16_t* s, bool saturate);
bool ParseUnsignedDigits(const std::u16string& s, u32* out);  // modulo 2^32
bool ParseHex(const std::u16string& s, u32* out, u32 n);
bool ParseShortHex(const std::u16string& s, u32* out, u32 n);
// a * b / c rounded half away from zero; 0 for c = 0 or INT64_MIN; saturates.
i64 MulDiv64(i64 a, i64 b, i64 c);

// ST_OnOff words, exact and case-sensitive.
bool NormalizeOnOff(std::u16string& s);
bool ParseOnOff(const std::u16string& s, bool* out);

// XML text. text starts after an "&"; returns the units consumed.
u32 DecodeXmlEntity(std::u16string_view text, std::u16string& out);
void EscapeXmlText(std::u16string& s);
void EncodeXmlEscapes(std::u16string& s, bool escapeTabAndLf);
void DecodeXmlEscapes(std::u16string& s);

// Base64 (RFC 4648, "=" padding, no line breaks).
void Base64Encode(const u8* data, u32 n, std::string& out);
void Base64EncodeWide(const u8* data, u32 n, std::u16string& out);
void Base64Decode(const char* text, u32 n, std::vector<u8>& out);
void Base64DecodeWide(const char16_t* text, u32 n, std::vector<u8>& out);

// A row of a name table searched by FindNameInPairTable (16 bytes, name first).
struct NamePair {
  const char16_t* name;
  u64 value;
};
static_assert(sizeof(NamePair) == 16);

// len = 0 means NUL-terminated; -1 when absent or the arguments are unusable.
i32 FindNameInPairTable(const NamePair* table, i64 rows, const char16_t* name, size_t len);

// The reserved host style names: kinds 0 "[Normal]", 1..10 "TOC_Level1".."TOC_Level10",
// 11 "TOC_Title", 12 "FN_Number", 13 "FN_Text".
constexpr u32 kReservedStyleCount = 14;
constexpr u32 kNoReservedStyle = 0xFFFFFFFF;
u32 LookupReservedStyleName(const char16_t* name, size_t len);  // the kind or 0xFFFFFFFF
// The name of a kind, or null beyond the table.
const char16_t* ReservedStyleName(u32 kind);
// The built-in style number a kind implies: -1 for "[Normal]" and beyond the table.
i32 ReservedStyleBuiltin(u32 kind);

}  // namespace qo
