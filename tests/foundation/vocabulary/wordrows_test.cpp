// The number-format and theme-colour words: the rows other records hold.
#include <gtest/gtest.h>

#include "foundation/vocabulary/numberformats.h"
#include "foundation/vocabulary/themecolors.h"

namespace {

using namespace qo;

TEST(WordRows, NumberFormatRowsAreTheStoredValues) {
  struct Case {
    const char16_t* word;
    i32 row;
  };
  const Case cases[] = {{u"aiueo", 0},        {u"bullet", 5},      {u"decimal", 13},  {u"lowerLetter", 46},
                        {u"lowerRoman", 47},  {u"none", 48},       {u"upperLetter", 60}, {u"upperRoman", 61},
                        {u"vietnameseCounting", 62}, {u"Decimal", -1}, {u"decimal ", -1}, {u"", -1}};
  for (const Case& c : cases) EXPECT_EQ(FindNumberFormat(c.word), c.row) << std::u16string_view(c.word).size();
  EXPECT_EQ(kNumberFormatRows, 63u);
}

TEST(WordRows, ThemeColorRowsAreTheStoredValues) {
  struct Case {
    const char16_t* word;
    i32 row;
  };
  const Case cases[] = {{u"accent1", 0}, {u"accent2", 1}, {u"background1", 6}, {u"hyperlink", 11},
                        {u"none", 14},   {u"text2", 16},  {u"Accent2", -1},    {u"accent7", -1}};
  for (const Case& c : cases) EXPECT_EQ(FindThemeColor(c.word), c.row);
  EXPECT_EQ(kThemeColorRows, 17u);
}

}  // namespace
