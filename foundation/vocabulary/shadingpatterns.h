// The ST_Shd words; a shading pattern travels as its row.
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

inline constexpr u32 kShadingPatternRows = 38;

// Sorted ascending by UTF-16 code units; the row of a word is its position.
inline constexpr const char16_t* ShadingPatternTable[kShadingPatternRows] = {
    u"clear",      u"diagCross",  u"diagStripe",        u"horzCross",     u"horzStripe",
    u"nil",        u"pct10",      u"pct12",             u"pct15",         u"pct20",
    u"pct25",      u"pct30",      u"pct35",             u"pct37",         u"pct40",
    u"pct45",      u"pct5",       u"pct50",             u"pct55",         u"pct60",
    u"pct62",      u"pct65",      u"pct70",             u"pct75",         u"pct80",
    u"pct85",      u"pct87",      u"pct90",             u"pct95",         u"reverseDiagStripe",
    u"solid",      u"thinDiagCross", u"thinDiagStripe", u"thinHorzCross", u"thinHorzStripe",
    u"thinReverseDiagStripe", u"thinVertStripe", u"vertStripe",
};
static_assert(IsStrictlySorted(ShadingPatternTable, kShadingPatternRows));

// The row of an ST_Shd word, or -1 (exact, case-sensitive).
constexpr i32 FindShadingPattern(std::u16string_view word) {
  return FindKeywordN(word, ShadingPatternTable, kShadingPatternRows, false);
}

consteval u32 ShadingPatternRow(std::u16string_view word) {
  i32 row = FindShadingPattern(word);
  if (row < 0) throw "not an ST_Shd word";
  return static_cast<u32>(row);
}

}  // namespace qo
