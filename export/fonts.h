// The font table of an export: every face name the parts write, registered once with
// the facts the font service gives of the font the system actually provides, and the
// font table part written from it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/fontservice.h"
#include "platform/winapi.h"

namespace qo {

// The in-memory character format as the font table reads it (130 bytes).
namespace font_descriptor {
constexpr size_t kHeight = 0;  // i16, negative twips
constexpr size_t kWidth = 2;
constexpr size_t kEscapement = 4;
constexpr size_t kOrientation = 6;
constexpr size_t kWeight = 8;   // u16
constexpr size_t kCharset = 13;
constexpr size_t kOutPrecision = 14;
constexpr size_t kClipPrecision = 15;
constexpr size_t kQuality = 16;
constexpr size_t kPitchAndFamily = 17;
constexpr size_t kAnsiName = 18;  // 32 bytes
constexpr size_t kWideName = 66;  // 32 UTF-16 units
constexpr size_t kAnsiNameBytes = 32;
constexpr size_t kWideNameChars = 32;
constexpr size_t kSize = 130;
static_assert(kWideName + 2 * kWideNameChars == kSize);
}  // namespace font_descriptor

constexpr u8 kPitchMask = 0x0B;
constexpr u8 kFamilyMask = 0x70;
constexpr u32 kFontNameEndsWithSuffix = 0x1;

struct FontTableEntry {
  std::u16string name;
  std::u16string suffix;
  std::vector<std::u16string> altNames;
  u32 weight = 400;
  u8 charset = 0;
  u8 pitchFamily = 0;
  u32 codePage = 0;
  FONTSIGNATURE signature{};
  u8 panose[10]{};
  u32 flags = 0;
  i32 row = -1;
  u32 rowFonts[18]{};
};

struct FontTable {
  std::vector<FontTableEntry> entries;  // index = position + 1
  std::map<std::u16string, u32> names;  // exact face-name keys; several may share an index
};

// True when the name ends with one of the charset table's suffixes.
bool EndsWithCharsetSuffix(const std::u16string& name);
// The suffix of a charset row; false for a row without one.
bool GetCharsetSuffix(i32 row, std::u16string& out);

// The face name of a descriptor: the wide name, else the ANSI name converted.
std::u16string DescriptorFaceName(const u8* descriptor);

}  // namespace qo
