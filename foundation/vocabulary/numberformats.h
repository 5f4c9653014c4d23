// The ST_NumberFormat words of list levels, note numbering and page numbers; a number
// format travels as its row.
#pragma once

#include <iterator>
#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

inline constexpr u32 kNumberFormatRows = 63;

// Sorted ascending by UTF-16 code units; the row of a name is its position.
inline constexpr const char16_t* NumberFormatTable[kNumberFormatRows] = {
    u"aiueo", u"aiueoFullWidth", u"arabicAbjad", u"arabicAlpha", u"bahtText", u"bullet",
    u"cardinalText", u"chicago", u"chineseCounting", u"chineseCountingThousand",
    u"chineseLegalSimplified", u"chosung", u"custom", u"decimal", u"decimalEnclosedCircle",
    u"decimalEnclosedCircleChinese", u"decimalEnclosedFullstop", u"decimalEnclosedParen",
    u"decimalFullWidth", u"decimalFullWidth2", u"decimalHalfWidth", u"decimalZero", u"dollarText",
    u"ganada", u"hebrew1", u"hebrew2", u"hex", u"hindiConsonants", u"hindiCounting", u"hindiNumbers",
    u"hindiVowels", u"ideographDigital", u"ideographEnclosedCircle", u"ideographLegalTraditional",
    u"ideographTraditional", u"ideographZodiac", u"ideographZodiacTraditional", u"iroha",
    u"irohaFullWidth", u"japaneseCounting", u"japaneseDigitalTenThousand", u"japaneseLegal",
    u"koreanCounting", u"koreanDigital", u"koreanDigital2", u"koreanLegal", u"lowerLetter",
    u"lowerRoman", u"none", u"numberInDash", u"ordinal", u"ordinalText", u"russianLower",
    u"russianUpper", u"taiwaneseCounting", u"taiwaneseCountingThousand", u"taiwaneseDigital",
    u"thaiCounting", u"thaiLetters", u"thaiNumbers", u"upperLetter", u"upperRoman",
    u"vietnameseCounting",
};
static_assert(IsStrictlySorted(NumberFormatTable, kNumberFormatRows));

// The row of an ST_NumberFormat word, or -1 (exact, case-sensitive).
constexpr i32 FindNumberFormat(std::u16string_view word) {
  return FindKeywordN(word, NumberFormatTable, kNumberFormatRows, false);
}

consteval u32 NumberFormatRow(std::u16string_view word) {
  i32 row = FindNumberFormat(word);
  if (row < 0) throw "not an ST_NumberFormat word";
  return static_cast<u32>(row);
}

// The host's number-format codes (the codes of the field format words), by row of
// NumberFormatTable; each row names its word so the two tables cannot drift apart.
// Host codes named elsewhere: 0 decimal, 1 upper roman, 2 lower roman, 3 upper letter,
// 4 lower letter, 255 none.
struct NumberFormatHostCode {
  const char16_t* word;
  u8 code;
};
inline constexpr u8 kHostNumberFormatNone = 255;
inline constexpr NumberFormatHostCode NumberFormatHostCodes[] = {
    {u"aiueo", 12}, {u"aiueoFullWidth", 20}, {u"arabicAbjad", 48}, {u"arabicAlpha", 46},
    {u"bahtText", 0}, {u"bullet", 23}, {u"cardinalText", 6}, {u"chicago", 9},
    {u"chineseCounting", 37}, {u"chineseCountingThousand", 39}, {u"chineseLegalSimplified", 38},
    {u"chosung", 25}, {u"custom", 0}, {u"decimal", 0}, {u"decimalEnclosedCircle", 18},
    {u"decimalEnclosedCircleChinese", 28}, {u"decimalEnclosedFullstop", 26},
    {u"decimalEnclosedParen", 27}, {u"decimalFullWidth", 14}, {u"decimalFullWidth2", 19},
    {u"decimalHalfWidth", 15}, {u"decimalZero", 22}, {u"dollarText", 0}, {u"ganada", 24},
    {u"hebrew1", 45}, {u"hebrew2", 47}, {u"hex", 8}, {u"hindiConsonants", 50},
    {u"hindiCounting", 52}, {u"hindiNumbers", 51}, {u"hindiVowels", 49}, {u"ideographDigital", 10},
    {u"ideographEnclosedCircle", 29}, {u"ideographLegalTraditional", 34},
    {u"ideographTraditional", 30}, {u"ideographZodiac", 31}, {u"ideographZodiacTraditional", 32},
    {u"iroha", 13}, {u"irohaFullWidth", 21}, {u"japaneseCounting", 11},
    {u"japaneseDigitalTenThousand", 17}, {u"japaneseLegal", 16}, {u"koreanCounting", 42},
    {u"koreanDigital", 41}, {u"koreanDigital2", 44}, {u"koreanLegal", 43}, {u"lowerLetter", 4},
    {u"lowerRoman", 2}, {u"none", 255}, {u"numberInDash", 57}, {u"ordinal", 5}, {u"ordinalText", 7},
    {u"russianLower", 58}, {u"russianUpper", 59}, {u"taiwaneseCounting", 33},
    {u"taiwaneseCountingThousand", 35}, {u"taiwaneseDigital", 36}, {u"thaiCounting", 55},
    {u"thaiLetters", 53}, {u"thaiNumbers", 54}, {u"upperLetter", 3}, {u"upperRoman", 1},
    {u"vietnameseCounting", 56},
};
static_assert(std::size(NumberFormatHostCodes) == kNumberFormatRows);

constexpr bool HostCodesFollowTheRows() {
  for (u32 row = 0; row < kNumberFormatRows; ++row) {
    if (std::u16string_view(NumberFormatHostCodes[row].word) != NumberFormatTable[row]) return false;
  }
  return true;
}
static_assert(HostCodesFollowTheRows());

// The host code of a number-format row; a row outside the table gives 0 (decimal).
constexpr u8 HostNumberFormatCode(u32 row) {
  return row < kNumberFormatRows ? NumberFormatHostCodes[row].code : 0;
}

// The page-number (and footnote-number) style of a host number-format code: decimal
// 3, lower letter 4, upper letter 5, upper roman 6, lower roman 7; anything else 3.
constexpr u8 PageNumberStyle(u8 formatCode) {
  switch (formatCode) {
    case 1: return 6;
    case 2: return 7;
    case 3: return 5;
    case 4: return 4;
    default: return 3;
  }
}

}  // namespace qo
