// The words of run properties: underline kinds, highlight colours, theme fonts, font
// hints, vertical alignment, text effects, emphasis marks and combined-text brackets. A word travels as its row (its position in the table).
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

// ST_Underline, sorted ascending by UTF-16 code units.
inline constexpr u32 kUnderlineRows = 18;
inline constexpr const char16_t* UnderlineTable[kUnderlineRows] = {
    u"dash",   u"dashDotDotHeavy", u"dashDotHeavy", u"dashLong", u"dashLongHeavy", u"dashedHeavy",
    u"dotDash", u"dotDotDash",     u"dotted",       u"dottedHeavy", u"double",     u"none",
    u"single", u"thick",           u"wave",         u"wavyDouble",  u"wavyHeavy",  u"words",
};
static_assert(IsStrictlySorted(UnderlineTable, kUnderlineRows));

// ST_HighlightColor with its colour (0x00BBGGRR); "none" has no colour of its own.
struct HighlightWord {
  const char16_t* word;
  u32 colour;
};
inline constexpr u32 kHighlightRows = 17;
inline constexpr HighlightWord HighlightTable[kHighlightRows] = {
    {u"black", 0x000000},     {u"blue", 0xFF0000},      {u"cyan", 0xFFFF00},        {u"darkBlue", 0x800000},
    {u"darkCyan", 0x808000},  {u"darkGray", 0x808080},  {u"darkGreen", 0x008000},   {u"darkMagenta", 0x800080},
    {u"darkRed", 0x000080},   {u"darkYellow", 0x008080}, {u"green", 0x00FF00},      {u"lightGray", 0xC0C0C0},
    {u"magenta", 0xFF00FF},   {u"none", 0xFF000000},    {u"red", 0x0000FF},         {u"white", 0xFFFFFF},
    {u"yellow", 0x00FFFF},
};
constexpr bool HighlightWordsSorted() {
  for (u32 i = 1; i < kHighlightRows; ++i) {
    if (keyword_detail::Compare(HighlightTable[i - 1].word, HighlightTable[i].word) >= 0) return false;
  }
  return true;
}
static_assert(HighlightWordsSorted());

// ST_Theme (the theme font slots of w:rFonts), sorted.
inline constexpr u32 kThemeFontRows = 8;
inline constexpr const char16_t* ThemeFontTable[kThemeFontRows] = {
    u"majorAscii", u"majorBidi", u"majorEastAsia", u"majorHAnsi",
    u"minorAscii", u"minorBidi", u"minorEastAsia", u"minorHAnsi",
};
static_assert(IsStrictlySorted(ThemeFontTable, kThemeFontRows));

// ST_Hint, sorted.
inline constexpr u32 kFontHintRows = 3;
inline constexpr const char16_t* FontHintTable[kFontHintRows] = {u"cs", u"default", u"eastAsia"};
static_assert(IsStrictlySorted(FontHintTable, kFontHintRows));

// ST_VerticalAlignRun, sorted; the row is the vertical alignment of a run.
inline constexpr u32 kVertAlignRows = 3;
inline constexpr const char16_t* VertAlignTable[kVertAlignRows] = {u"baseline", u"subscript", u"superscript"};
static_assert(IsStrictlySorted(VertAlignTable, kVertAlignRows));

// ST_TextEffect, sorted.
inline constexpr u32 kTextEffectRows = 7;
inline constexpr const char16_t* TextEffectTable[kTextEffectRows] = {
    u"antsBlack", u"antsRed", u"blinkBackground", u"lights", u"none", u"shimmer", u"sparkle"};
static_assert(IsStrictlySorted(TextEffectTable, kTextEffectRows));

// ST_Em (emphasis marks), sorted.
inline constexpr u32 kEmphasisMarkRows = 5;
inline constexpr const char16_t* EmphasisMarkTable[kEmphasisMarkRows] = {u"circle", u"comma", u"dot", u"none",
                                                                         u"underDot"};
static_assert(IsStrictlySorted(EmphasisMarkTable, kEmphasisMarkRows));

// ST_CombineBrackets, sorted.
inline constexpr u32 kCombineBracketsRows = 5;
inline constexpr const char16_t* CombineBracketsTable[kCombineBracketsRows] = {u"angle", u"curly", u"none",
                                                                               u"round", u"square"};
static_assert(IsStrictlySorted(CombineBracketsTable, kCombineBracketsRows));

// The row of a word in one of the tables above, or -1 (exact, case-sensitive).
constexpr i32 FindUnderline(std::u16string_view word) { return FindKeywordN(word, UnderlineTable, kUnderlineRows, false); }
constexpr i32 FindThemeFont(std::u16string_view word) { return FindKeywordN(word, ThemeFontTable, kThemeFontRows, false); }
constexpr i32 FindFontHint(std::u16string_view word) { return FindKeywordN(word, FontHintTable, kFontHintRows, false); }
constexpr i32 FindVertAlign(std::u16string_view word) { return FindKeywordN(word, VertAlignTable, kVertAlignRows, false); }
constexpr i32 FindTextEffect(std::u16string_view word) {
  return FindKeywordN(word, TextEffectTable, kTextEffectRows, false);
}
constexpr i32 FindEmphasisMark(std::u16string_view word) {
  return FindKeywordN(word, EmphasisMarkTable, kEmphasisMarkRows, false);
}
constexpr i32 FindCombineBrackets(std::u16string_view word) {
  return FindKeywordN(word, CombineBracketsTable, kCombineBracketsRows, false);
}
constexpr i32 FindHighlight(std::u16string_view word) {
  i32 lo = 0, hi = static_cast<i32>(kHighlightRows) - 1;
  while (lo <= hi) {
    const i32 mid = (lo + hi) / 2;
    const std::u16string_view entry = HighlightTable[mid].word;
    if (entry == word) return mid;
    if (entry < word) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}

consteval u32 UnderlineRow(std::u16string_view word) {
  const i32 row = FindUnderline(word);
  if (row < 0) throw "not an ST_Underline word";
  return static_cast<u32>(row);
}
consteval u32 HighlightRow(std::u16string_view word) {
  const i32 row = FindHighlight(word);
  if (row < 0) throw "not an ST_HighlightColor word";
  return static_cast<u32>(row);
}

}  // namespace qo
