// The style table of an export: one entry per host style record, the built-in style
// each stands for, and the rules that decide which style keeps a built-in name.
#pragma once

#include <array>

#include "export/runprops.h"
#include "hostdoc/records.h"
#include "platform/winapi.h"

namespace qo {

// StyleTableEntry flags.
constexpr u32 kStyleTocLevel = 0x1;    // built-in 19..27
constexpr u32 kStyleTocHeading = 0x2;  // built-in 266

// The rule that offered a style its built-in number, strongest last.
constexpr u32 kStyleRuleNone = 0;
constexpr u32 kStyleRuleDisplayName = 1;
constexpr u32 kStyleRuleName = 2;
constexpr u32 kStyleRuleRecordNumber = 3;
constexpr u32 kStyleRuleReserved = 4;
constexpr u32 kStyleRuleDefault = 5;

// Style record flags: the record carries its built-in number.
constexpr u16 kStyleRecordNumbered = 0x3;
// Character-style property mask with every property (Part of the run writer's bits).
constexpr u32 kRunPropertiesAll = 0x3FFF;

struct StyleTableEntry {
  const u8* record = nullptr;
  u32 type = 0;  // kStyleTypeParagraph or kStyleTypeCharacter
  std::array<u8, para_format_record::kSize> paragraphFormat{};
  std::array<u8, char_format_record::kSize> charFormat{};  // the style's font descriptor
  RunAttributes attributes;
  u32 propertyMask = kRunPropertiesAll;
  i32 reservedKind = -1;
  i32 builtin = -1;       // the number the style is written as; -1 none
  i32 candidate = -1;     // the number its name, reserved name or record offered
  u32 rule = kStyleRuleNone;  // the rule that offered the candidate
  u32 foldedInto = 0;     // nonzero: the entry stands for that style and is not written
  u32 nameId = 0;         // in styleNames
  u32 idId = 0;           // in styleIds
  u32 priority = 0;       // of the rule that gave the built-in number
  u32 flags = 0;
  u32 numId = 0;
  u32 ilvl = 0;
  u32 fontIndex = 0;
  u32 borderColour = 0xFF000000;
  u32 shading = 0xFF000000;
  u32 baseStyle = 0;  // the record's base number, 0 none
  u32 nextStyle = 0;  // the record's next number, 0 itself
};

// The built-in number a style stands for and the rule's priority (kStyleRule...).
u32 ResolveBuiltinStyle(const StyleTableEntry& entry, i32* number);
// A heading number fits a style whose outline level is 0 or that number.
bool HeadingLevelMatches(const StyleTableEntry& entry, i32 number);

}  // namespace qo
