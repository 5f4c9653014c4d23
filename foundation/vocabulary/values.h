// Strict readers of attribute values: booleans, integers, charset names, code points,
// media extensions and CSS/VML measures. Text that is not exactly of the expected form
// counts as not read and leaves the output alone.
#pragma once

#include <string>

#include "platform/winapi.h"

namespace qo {

// xsd:boolean words only ("0", "1", "false", "true"); "on" and "off" are not accepted.
bool IsOnOffValue(const std::u16string& s);
bool ParseOnOffValue(const std::u16string& s, bool* out);
bool OnOffValueOr(const std::u16string& s, bool fallback);

// An optional sign and decimal digits, nothing else; then the type's range.
bool ParseInt8(const std::u16string& s, i32* out);
bool ParseInteger(const std::u16string& s, i32* out);
bool ParseInt64(const std::u16string& s, i64* out);  // -(2^63 - 1)..2^63 - 1
bool ParseUInt8(const std::u16string& s, u32* out);  // "-0" is 0
bool ParseUInt32(const std::u16string& s, u32* out);

// True only for a name that leads to a GDI charset of 1 or more.
bool CharsetNameToCharset(const std::u16string& name, i32* charset);

// Stops with false at a code point above U+10FFFF or a surrogate.
bool Utf32ToUtf16(const u32* codePoints, size_t n, std::u16string& out);

// The content-type row for a media file extension (ASCII case ignored), with the
// extension to write in normalized; -1 when unknown.
i32 MediaExtensionToContentType(const char16_t* extension, std::u16string& normalized);
i32 MediaExtensionToContentTypeA(const char* extension, std::u16string& normalized);
// The canonical row of an alias content type; other rows come back unchanged.
i32 NormalizeContentType(i32 row);

// Units of ParseMeasure: rows of UnitTable, plus two that only a default can name.
constexpr u32 kUnitPercent = 0;
constexpr u32 kUnitCm = 1;
constexpr u32 kUnitEm = 2;
constexpr u32 kUnitEx = 3;
constexpr u32 kUnitIn = 4;
constexpr u32 kUnitMm = 5;
constexpr u32 kUnitPc = 6;
constexpr u32 kUnitPt = 7;
constexpr u32 kUnitPx = 8;
constexpr u32 kUnitTwips = 10;  // taken as it is; overrides a written unit
constexpr u32 kUnitEmu = 11;
constexpr u32 kUnitNone = 0xFFFFFFFF;

// A length in twips, 0 when not read (also for a magnitude or a result that leaves the
// 32-bit range).
i32 ParseMeasure(const std::u16string& text, u32 dotsPerInch, u32 percentBase, u32 defaultUnit);

}  // namespace qo
