// The ST_NumberFormat words of list levels, note numbering and page numbers; a number
// format travels as its row.
#pragma once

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

}  // namespace qo
