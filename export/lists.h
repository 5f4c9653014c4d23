// The export's list table: shared list definitions (w:abstractNum) and instances
// (w:num) built from the list attributes that the host keeps on each paragraph format.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/stringtable.h"
#include "hostdoc/records.h"
#include "platform/winapi.h"

namespace qo {

struct StyleTableEntry;

// ListLevel::flags.
namespace list_level {
constexpr u32 kInUse = 0x01;
constexpr u32 kFromStyle = 0x02;
constexpr u32 kRestart = 0x04;
constexpr u32 kOutline = 0x08;
constexpr u32 kSymbolForm = 0x40;  // the bullet is U+F0xx
constexpr u32 kNamedFont = 0x80;   // only while a request is resolved
}  // namespace list_level

// ListDefinition::flags.
namespace list_definition {
constexpr u32 kCumulative = 0x1;
constexpr u32 kMultilevel = 0x2;
constexpr u32 kBullet = 0x4;
constexpr u32 kStyleOwned = 0x8;
}  // namespace list_definition

constexpr u32 kListLevels = 9;
constexpr u32 kListKinds = 8;
constexpr i32 kListSizeNone = static_cast<i32>(0x80000000u);

// What a paragraph or a paragraph style asks the list table for.
struct ListRequest {
  StyleTableEntry* ownerStyle = nullptr;  // receives the style's numId and ilvl
  const u8* paragraphFormat = nullptr;  // para_format_record::kSize bytes
  const u8* charFormat = nullptr;       // the HostCharFormat of the number's run
  const u8* charFormatExtension = nullptr;
  u32 styleIndex = 0;
  u32 fontIndex = 0;
  u32 colour = 0xFF000000;
  u32 shading = 0xFF000000;
};

struct ListLevel {
  const StyleTableEntry* ownerStyle = nullptr;
  std::array<u8, para_format_record::kSize> paragraphFormat{};
  const u8* charFormat = nullptr;
  const u8* charFormatExtension = nullptr;
  u32 styleIndex = 0;
  u32 fontIndex = 0;
  u32 colour = 0xFF000000;
  u32 shading = 0xFF000000;
  u16 kind = 0;
  u32 level = 0;
  u32 start = 0;
  i32 size = kListSizeNone;
  u32 prefixId = 0;
  u32 suffixId = 0;
  i32 leftIndent = 0;
  i32 firstIndent = 0;
  u32 paragraphStyle = 0;
  u32 flags = 0;
};

struct ListDefinition {
  std::array<ListLevel, kListLevels> levels{};
  u32 firstNumId = 0;
  u32 lastNumId = 0;
  u32 flags = 0;
};

struct ListInstance {
  u32 definition = 0;  // 1-based
  u32 overrideCount = 0;
  std::vector<ListLevel> overrides;  // nine levels, or empty
};

struct ListCounterBlock {
  std::array<std::array<u32, kListKinds>, kListLevels> running{};
  std::array<u32, kListLevels> numIds{};
  std::array<u8, kListLevels> restartMarks{};
  u32 lastLevel = 0;
};
using ListCounters = std::array<ListCounterBlock, 2>;  // plain, then outline numbering

// Scratch of the numbering part: the level texts of a definition back to back, and
// where each level's part ends.
struct LevelText {
  std::u16string text;
  std::array<u32, kListLevels> ends{};
};

// False when the request's list kind is not 2..7, or a numbered level is above 9.
bool ReadListLevel(ListLevel& out, const ListRequest& request, u32 defaultBulletFont);
// True when b is in use and a paragraph with level a may share it; numbers may differ.
bool ListLevelsMatch(const ListLevel& a, const ListLevel& b);
void InitBulletListDefinition(ListDefinition& d, u32 fontIndex);

// Level texts: a bullet's character, or prefix, "%" with the 1-based level, suffix.
// Returns the length of the text up to and including the number placeholder.
u32 AppendLevelText(const ListLevel& level, const CStringTable& texts, std::u16string& text);
// The texts of the definition's first n levels (at most 9) back to back.
void BuildLevelText(const ListDefinition& d, const CStringTable& texts, LevelText& out, u32 n);

}  // namespace qo
