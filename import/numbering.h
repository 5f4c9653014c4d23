// The numbering part as the import keeps it: abstract numberings with nine levels,
// numbering instances with their level overrides, the host's numbering record of a
// numbered paragraph and the slots that map list counting onto the host's.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "hostdoc/formats.h"
#include "hostdoc/records.h"
#include "import/numberformats.h"
#include "import/propertylists.h"
#include "platform/winapi.h"

namespace qo {

namespace import_pass {
constexpr u32 kNumbering = 13;
}  // namespace import_pass

constexpr u32 kListLevelCount = 9;

// Number-format rows the lists name.
constexpr u32 kFormatBullet = NumberFormatRow(u"bullet");
constexpr u32 kFormatDecimal = NumberFormatRow(u"decimal");
constexpr u32 kFormatLowerLetter = NumberFormatRow(u"lowerLetter");
constexpr u32 kFormatLowerRoman = NumberFormatRow(u"lowerRoman");
constexpr u32 kFormatNone = NumberFormatRow(u"none");
constexpr u32 kFormatUpperLetter = NumberFormatRow(u"upperLetter");
constexpr u32 kFormatUpperRoman = NumberFormatRow(u"upperRoman");

// What follows a level's number (w:suff).
constexpr u16 kSuffixTab = 9, kSuffixSpace = 32, kSuffixNothing = 1;

namespace level_flag {
constexpr u32 kTentative = 0x1;
constexpr u32 kLegal = 0x2;
constexpr u32 kLegacy = 0x4;
constexpr u32 kNullText = 0x8;
constexpr u32 kUsed = 0x10;
constexpr u32 kCounting = 0x20;        // the next use counts on
constexpr u32 kShownImplicitly = 0x80; // a deeper level's number included it
constexpr u32 kCounters = 0x1F0;       // what a story start clears
constexpr u32 kHigherBefore = 0x200;   // higher levels' numbers come before the own one
constexpr u32 kPlaceholderAfter = 0x400;
constexpr u32 kUndefined = 0x800;
constexpr u32 kOverride = 0x1000;
}  // namespace level_flag

namespace abstract_flag {
constexpr u32 kUsed = 0x1;
constexpr u32 kShowsHigher = 0x2;  // some level shows higher levels' numbers before its own
constexpr u32 kOwnLevels = 0x4;
constexpr u32 kFinished = 0x8;
}  // namespace abstract_flag

namespace override_flag {
constexpr u32 kStartGiven = 0x1;
constexpr u32 kStartApplied = 0x2;
}  // namespace override_flag

// A level's restart marker that no restart level reaches.
constexpr i32 kRestartPending = 0x7FFFFFFF;

struct NumLevel {
  u32 levelIndex = 0;
  i32 start = 1;
  u32 format = kFormatDecimal;  // a number-format row, kNoNumberFormat for an unknown word
  // w:lvlRestart: the level restarts after a level whose 1-based number is at most
  // this is used; 0 never. By default the level's own index: any higher level.
  u32 restartLevel = 0;
  u16 suffix = kSuffixTab;
  i32 legacyIndent = 0;
  u32 legacySpace = 0;
  std::u16string paragraphStyle;
  TokenList pPr, rPr;
  u32 flags = 0;
  std::u16string text;  // the level text, deeper levels' placeholders removed
  // Derived from the text: the own placeholder's position + 1 (0 none), the texts
  // around it (shared name table ids, 0 none) and the characters next to it.
  u32 placeholder = 0;
  u32 prefixText = 0;
  u32 suffixText = 0;
  u16 prefixChar = 0;
  u16 suffixChar = 0;
  i32 current = 1;
  i32 restartMarker = 0;
  NumLevel* override = nullptr;  // the override level standing in for this one
};

struct AbstractNum {
  i32 id = 0;
  u32 multiLevelType = 1;  // 0 hybridMultilevel, 1 multilevel, 2 singleLevel
  u32 templateCode = 0;
  std::array<NumLevel, kListLevelCount> levels;
  u32 depth = 0;        // the last level used + 1
  i32 deepestUsed = 0;
  u32 flags = 0;
  std::array<NumLevel*, kListLevelCount> overrides{};

  explicit AbstractNum(i32 abstractNumId = 0);
};

struct LevelOverride {
  i32 level = 0;
  u32 levelIndex = 0;  // 1-based in the instance's override levels, 0 none
  i32 startOverride = 1;
  u32 flags = 0;
};

struct NumInstance {
  i32 numId = 0;
  i32 abstractNumId = 0;
  AbstractNum* abstractNum = nullptr;  // tied when the part ends
  std::vector<NumLevel> overrideLevels;
  std::vector<LevelOverride> overrides;  // by level
};

// A placeholder "%1".."%9" of a level text at i: its 0-based level, else -1.
inline i32 ListPlaceholderAt(const std::u16string& text, size_t i) {
  if (text[i] != u'%' || i + 1 >= text.size()) return -1;
  const char16_t d = text[i + 1];
  return d >= u'1' && d <= u'9' ? d - u'1' : -1;
}

// One continuity slot: the list that last wrote this host style at this level and the
// first and last numbers the host counts there.
struct ContinuitySlot {
  u32 key = 0xFFFFFFFF;  // abstractNumId + 1; 0xFFFFFFFF free
  u16 first = 0;
  u16 last = 0;
};
constexpr u32 kHostListStyles = 8;
constexpr u32 kContinuitySlotCount = kHostListStyles * kListLevelCount;  // slot = style + 8 x level
using ContinuitySet = std::array<ContinuitySlot, kContinuitySlotCount>;

// The level last written at a level, with its list's key.
struct LastWrittenLevel {
  u32 key = 0;
  const NumLevel* level = nullptr;
};

// The numbering record: the 32 bytes at 20-51 of the host paragraph format (offsets in
// host_para_format_ext).
namespace numbering_record {
constexpr u16 kStyleNone = kHostListNone, kStyleBullet = kHostListBullet;
constexpr u16 kRestart = 0x1;
constexpr u16 kContinue = 0x2;
constexpr u16 kStandsAlone = 0x4;
constexpr u16 kIncludesHigher = 0x8;
constexpr u8 kBulletByte = 183;
constexpr u16 kBulletSizeOfRun = 0xFFFF;
constexpr size_t kSize = host_para_format_ext::kSize;
}  // namespace numbering_record
static_assert(numbering_record::kSize == 32 && host_para_format_ext::kBackgroundColor + 4 == numbering_record::kSize);
struct NumberingRecord : PackedRecord<numbering_record::kSize> {
  // Style 1, zeros, an automatic border colour and no background.
  void Reset();
  u16 Style() const { return U16(host_para_format_ext::kListKind); }
  u16 Flags() const { return U16(host_para_format_ext::kListFlags); }
  void AddFlags(u16 f) { SetU16(host_para_format_ext::kListFlags, Flags() | f); }
  u16 Start() const { return U16(host_para_format_ext::kStartValue); }
};

}  // namespace qo
