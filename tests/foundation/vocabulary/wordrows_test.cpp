// The number-format and theme-colour words: the rows other records hold.
#include <gtest/gtest.h>

#include "foundation/vocabulary/numberformats.h"
#include "foundation/vocabulary/themecolors.h"

namespace {

using namespace qo;

// The lookup wants the exact spelling: "decimal" is row 13, but a capital, a trailing blank or the
// empty word gives -1. The expected rows are literal numbers, so reordering the table fails here.
TEST(WordRows, NumberFormatRowsAreTheStoredValues) {
  struct Case {
    const char16_t* word;
    i32 row;
  };
  const Case cases[] = {{u"aiueo", 0},        {u"bullet", 5},      {u"decimal", 13},  {u"lowerLetter", 46},
                        {u"lowerRoman", 47},  {u"none", 48},       {u"upperLetter", 60}, {u"upperRoman", 61},
                        {u"vietnameseCounting", 62}, {u"Decimal", -1}, {u"decimal ", -1}, {u"", -1}};
  for (const Case& c : cases) EXPECT_EQ(FindNumberFormat(c.word), c.row) << std::u16string_view(c.word).size();
  // Rows count from 0, so the last of the 63 is row 62, vietnameseCounting.
  EXPECT_EQ(kNumberFormatRows, 63u);
}

TEST(WordRows, NumberFormatsBecomeHostCodesAndPageNumberStyles) {
  struct Case {
    i64 row;  // a row of the table, or one outside it
    u8 code;
    u8 style;  // of page numbers and note numbers
  };
  const Case cases[] = {
      {NumberFormatRow(u"decimal"), 0, 3},      {NumberFormatRow(u"upperRoman"), 1, 6},
      {NumberFormatRow(u"lowerRoman"), 2, 7},   {NumberFormatRow(u"upperLetter"), 3, 5},
      {NumberFormatRow(u"lowerLetter"), 4, 4},  {NumberFormatRow(u"none"), 255, 3},
      {NumberFormatRow(u"bullet"), 23, 3},      {NumberFormatRow(u"aiueo"), 12, 3},
      {NumberFormatRow(u"custom"), 0, 3},       {NumberFormatRow(u"hebrew2"), 47, 3},
      {NumberFormatRow(u"vietnameseCounting"), 56, 3},
      {63, 0, 3},  // past the table: decimal
      {0xFFFFFFFF, 0, 3},
  };
  for (const Case& c : cases) {
    // A failed lookup's -1 becomes 0xFFFFFFFF in this cast, which is the last case: it ends as
    // code 0, like row 63.
    const u8 code = HostNumberFormatCode(static_cast<u32>(c.row));
    EXPECT_EQ(code, c.code) << "row " << c.row;
    // The style is derived from the host code, not from the row: codes 1 to 4 give 6, 7, 5 and 4,
    // and the other codes tried here, such as 23 and 255, give 3.
    EXPECT_EQ(PageNumberStyle(code), c.style) << "row " << c.row;
  }
  // Every host code of a roman or letter style comes from exactly one word.
  for (u8 code = 1; code <= 4; ++code) {
    int words = 0;
    for (const NumberFormatHostCode& row : NumberFormatHostCodes) words += row.code == code;
    // Without the cast a u8 would print as a character.
    EXPECT_EQ(words, 1) << "code " << int(code);
  }
}

TEST(WordRows, ThemeColorRowsAreTheStoredValues) {
  struct Case {
    const char16_t* word;
    i32 row;
  };
  const Case cases[] = {{u"accent1", 0}, {u"accent2", 1}, {u"background1", 6}, {u"hyperlink", 11},
                        {u"none", 14},   {u"text2", 16},  {u"Accent2", -1},    {u"accent7", -1}};
  // Case counts here too: "accent2" is row 1, "Accent2" is -1.
  for (const Case& c : cases) EXPECT_EQ(FindThemeColor(c.word), c.row);
  EXPECT_EQ(kThemeColorRows, 17u);
}

}  // namespace
