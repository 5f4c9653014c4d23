// The fields of the caller's FilterSettings record that an export reads, as byte
// offsets into the packed record (pointers and handles are 8 bytes, little-endian).
#pragma once

#include <cstddef>

#include "platform/winapi.h"

namespace qo {

namespace filter_settings {
constexpr size_t kLocation = 12;          // const char16_t*: the document's location
constexpr size_t kPageWidth = 20;         // u32 twips, 0 = not given
constexpr size_t kPageHeight = 24;        // u32 twips, 0 = not given
constexpr size_t kMargins = 28;           // 4 x i16: left, top, right, bottom; negative = not given
constexpr size_t kTitle = 36;             // HGLOBAL of the title text (flag bit 7)
constexpr size_t kPageColor = 44;         // u32 host colour
constexpr size_t kFlags = 194;            // u32
constexpr size_t kDeviceContext = 238;    // HDC
constexpr size_t kHostWindow = 260;       // HWND
constexpr size_t kProtectionFlags = 268;  // u32
constexpr size_t kProtectionText = 272;   // const char16_t*: a password or a permission string
constexpr size_t kPropertyStrings = 350;  // HGLOBAL of six strings (flag bit 25)
constexpr size_t kCustomProperties = 358; // HGLOBAL of the custom property list (flag bit 27)
constexpr size_t kReadEnd = 366;          // the record is read up to here
static_assert(kCustomProperties + 8 == kReadEnd);

constexpr u32 kFlagTitle = 1u << 7;
constexpr u32 kFlagPropertyStrings = 1u << 25;
constexpr u32 kFlagCustomProperties = 1u << 27;
}  // namespace filter_settings

}  // namespace qo
