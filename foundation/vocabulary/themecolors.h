// The theme colour names of borders, shading and runs; a theme colour travels as its
// row, "none" standing for no theme colour.
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

inline constexpr u32 kThemeColorRows = 17;

// Sorted ascending by UTF-16 code units; the row of a name is its position.
inline constexpr const char16_t* ThemeColorTable[kThemeColorRows] = {
    u"accent1", u"accent2", u"accent3", u"accent4", u"accent5", u"accent6",
    u"background1", u"background2", u"dark1", u"dark2", u"followedHyperlink", u"hyperlink",
    u"light1", u"light2", u"none", u"text1", u"text2",
};
static_assert(IsStrictlySorted(ThemeColorTable, kThemeColorRows));

// The row of a theme colour name, or -1 (exact, case-sensitive).
constexpr i32 FindThemeColor(std::u16string_view word) {
  return FindKeywordN(word, ThemeColorTable, kThemeColorRows, false);
}

consteval u32 ThemeColorRow(std::u16string_view word) {
  i32 row = FindThemeColor(word);
  if (row < 0) throw "not a theme colour name";
  return static_cast<u32>(row);
}

}  // namespace qo
