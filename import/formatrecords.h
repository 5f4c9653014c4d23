// The import's working format records: the paragraph format (ParaFormat), the run
// format (CharFormat with its RunFonts) and the shading record (ShadingSpec) that the
// handlers fill before a paragraph or run reaches the story.
#pragma once

#include <vector>

#include "foundation/vocabulary/themecolors.h"
#include "hostdoc/borders.h"
#include "platform/winapi.h"

namespace qo {

// ST_Shd rows the import names.
constexpr u32 kShadingClear = 0;
constexpr u32 kShadingNil = 5;
constexpr u32 kShadingSolid = 30;
constexpr u32 kShadingUnknown = 0xFFFFFFFF;
constexpr u32 kColorUnset = 0xFF000000;

struct ShadingSpec {
  u32 pattern = kShadingNil;
  u32 colour = kColorUnset;
  u32 themeColor = kThemeColorNone;
  u32 themeShade = kThemeShadeUnset;
  u32 themeTint = kThemeShadeUnset;
  u32 fill = kColorUnset;
  u32 themeFill = kThemeColorNone;
  u32 themeFillShade = kThemeShadeUnset;
  u32 themeFillTint = kThemeShadeUnset;
  bool operator==(const ShadingSpec&) const = default;
};

void InitShadingSpec(ShadingSpec& shading, u32 pattern, u32 colour, u32 fill);

struct FrameProperties {
  u32 dropCap = 2;  // "none"
  i32 lines = 1;
  u32 w = 0;
  u32 h = 0;
  u32 vSpace = 0;
  u32 hSpace = 0;
  u32 wrap = 0;
  u32 hAnchor = 2;
  u32 vAnchor = 2;
  i32 x = 0;
  u32 xAlign = 0xFFFFFFFF;
  i32 y = 0;
  u32 yAlign = 0xFFFFFFFF;
  u32 hRule = 0;
  u32 anchorLock = 0;
  bool operator==(const FrameProperties&) const = default;
};

struct TabStop {
  i32 position = 0;  // twips
  u32 type = 0;      // ST_TabJc row
  u32 leader = 4;    // row; 4 "none"
  bool operator==(const TabStop&) const = default;
};

// ParaFormat flags the default path reads.
namespace para_flag {
constexpr u32 kKeepNext = 0x1;
constexpr u32 kKeepLines = 0x2;
constexpr u32 kPageBreakBefore = 0x4;
constexpr u32 kWidowControl = 0x8;
constexpr u32 kBidi = 0x1000;
constexpr u32 kBeforeAutospacing = 0x40000;
constexpr u32 kAfterAutospacing = 0x80000;
}  // namespace para_flag

// Rows of the paragraph words the default path reads.
constexpr u32 kJustifyLeft = 5;
constexpr u32 kLineRuleAtLeast = 0, kLineRuleAuto = 1, kLineRuleExact = 2;
constexpr u32 kOutlineBodyText = 9;

struct ParaFormat {
  u32 style = 0;
  FrameProperties frame;
  u32 numId = 0;
  u32 level = 0;
  BorderSet borders;
  ShadingSpec shading;
  std::vector<TabStop> tabs;
  u32 before = 0;
  i32 beforeLines = 0;
  u32 after = 0;
  i32 afterLines = 0;
  i32 line = 240;
  u32 lineRule = kLineRuleAuto;
  i32 left = 0;
  i32 right = 0;
  u32 hanging = 0;
  u32 firstLine = 0;
  i32 leftChars = 0, rightChars = 0, hangingChars = 0, firstLineChars = 0;
  u32 jc = kJustifyLeft;
  u32 textDirection = 0xFFFFFFFF;
  u32 textAlignment = 1;
  u32 textboxTightWrap = 4;
  u32 outlineLevel = kOutlineBodyText;
  u32 divId = 0;
  u32 cnfStyle = 0;
  u32 flags = para_flag::kWidowControl;
  u32 flags2 = 0;  // 0x1 in a table cell, 0x2 w:framePr present
};

void InitParaFormat(ParaFormat& format);
// Every property of format that still holds from's value takes to's instead: a change
// of the formats under a paragraph keeps what the paragraph's own properties set. The
// style, list and level stay.
void ReplaceParaFormatBase(ParaFormat& format, const ParaFormat& from, const ParaFormat& to);

// RunFonts: font-list indexes and theme font rows (-1 none).
struct RunFonts {
  u32 hint = 1;  // "default"
  u32 ascii = 0, eastAsia = 0, hAnsi = 0, cs = 0;
  i32 asciiTheme = -1, eastAsiaTheme = -1, hAnsiTheme = -1, csTheme = -1;
};

namespace char_flag {
constexpr u32 kBold = 0x1;
constexpr u32 kBoldCs = 0x2;
constexpr u32 kItalic = 0x4;
constexpr u32 kItalicCs = 0x8;
constexpr u32 kCaps = 0x10;
constexpr u32 kSmallCaps = 0x20;
constexpr u32 kStrike = 0x40;
constexpr u32 kDoubleStrike = 0x80;
constexpr u32 kNoProof = 0x1000;
constexpr u32 kVanish = 0x4000;
constexpr u32 kRtl = 0x10000;
constexpr u32 kComplexScript = 0x20000;
constexpr u32 kSpecVanish = 0x40000;
}  // namespace char_flag

// Underline rows the flush maps.
constexpr u32 kUnderlineDouble = 10, kUnderlineNone = 11, kUnderlineSingle = 12, kUnderlineThick = 13,
              kUnderlineWords = 17;
constexpr u32 kLanguageNeutral = 1024;

struct CharFormat {
  u32 style = 0;
  RunFonts fonts;
  u32 colour = kColorUnset;
  u32 themeColor = kThemeColorNone;
  u32 themeShade = kThemeShadeUnset;
  u32 themeTint = kThemeShadeUnset;
  i32 spacing = 0;
  u32 scale = 100;
  i32 position = 0;
  u32 size = 20;
  u32 sizeCs = 20;
  u32 highlight = kColorUnset;
  u32 underline = kUnderlineNone;
  ShadingSpec shading;
  u32 vertAlign = 0;
  u32 lang = kLanguageNeutral, langEastAsia = kLanguageNeutral, langBidi = kLanguageNeutral;
  u32 flags = 0;

  bool Hidden() const { return (flags & char_flag::kVanish) != 0; }
};

void InitCharFormat(CharFormat& format);

}  // namespace qo
