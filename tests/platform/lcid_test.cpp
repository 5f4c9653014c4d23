// Locale ids and names over the LCID table.
#include "platform/lcid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::u16string NameOf(LCID lcid) {
  char16_t buffer[LOCALE_NAME_MAX_LENGTH] = {};
  const int n = LCIDToLocaleName(lcid, buffer, LOCALE_NAME_MAX_LENGTH, 0);
  return n > 0 ? std::u16string(buffer, static_cast<size_t>(n - 1)) : u"<none>";
}

std::u16string Info(LCID lcid, u32 type) {
  char16_t buffer[16] = {};
  const int n = GetLocaleInfoW(lcid, type, buffer, 16);
  return n > 0 ? std::u16string(buffer, static_cast<size_t>(n - 1)) : u"<none>";
}

struct Case {
  LCID lcid;
  std::u16string name;
};

TEST(Lcid, RoundTrips) {
  const Case cases[] = {
      {0x0409, u"en-US"},      {0x0804, u"zh-CN"},      {0x0404, u"zh-TW"},     {0x081A, u"sr-Latn-CS"},
      {0x0C1A, u"sr-Cyrl-CS"}, {0x241A, u"sr-Latn-RS"}, {0x040A, u"es-ES_tradnl"}, {0x0C0A, u"es-ES"},
      {0x0411, u"ja-JP"},      {0x0412, u"ko-KR"},      {0x0407, u"de-DE"},     {0x040D, u"he-IL"},
      {0x0401, u"ar-SA"},      {0x0429, u"fa-IR"},      {0x0414, u"nb-NO"},     {0x0814, u"nn-NO"},
      {0x0004, u"zh-Hans"},    {0x7C04, u"zh-Hant"},    {0x0C04, u"zh-HK"},     {0x0850, u"mn-Mong-CN"},
      {0x0803, u"ca-ES-valencia"}, {0x2409, u"en-029"}, {0x0009, u"en"},        {0x0486, u"quc-Latn-GT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOf(c.lcid), c.name) << std::hex << c.lcid;
    EXPECT_EQ(LocaleNameToLCID(c.name.c_str(), 0), c.lcid) << std::hex << c.lcid;
  }
}

TEST(Lcid, NamesAreFoundWithoutCase) {
  EXPECT_EQ(LocaleNameToLCID(u"EN-us", 0), 0x0409u);
  EXPECT_EQ(LocaleNameToLCID(u"zh-CHT", 0), 0x7C04u);
}

TEST(Lcid, UnknownGivesNothing) {
  EXPECT_EQ(LocaleNameToLCID(u"x-none", 0), 0u);
  EXPECT_EQ(LocaleNameToLCID(u"", 0), 0u);
  EXPECT_EQ(LocaleNameToLCID(nullptr, 0), 0u);
  EXPECT_EQ(NameOf(0), u"<none>");
  EXPECT_EQ(NameOf(0x7C09), u"<none>");
  EXPECT_EQ(NameOf(0x10407), u"<none>");
}

TEST(Lcid, DefaultLocalesAreEnglishUs) {
  EXPECT_EQ(NameOf(LOCALE_USER_DEFAULT), u"en-US");
  EXPECT_EQ(NameOf(LOCALE_SYSTEM_DEFAULT), u"en-US");
}

TEST(Lcid, TableHasEachNameOnce) {
  std::set<std::u16string> names;
  for (const LocaleRow& row : LocaleTable()) {
    std::u16string folded(row.name);
    for (char16_t& c : folded) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    EXPECT_TRUE(names.insert(folded).second) << std::hex << row.lcid;
    EXPECT_EQ(LocaleNameToLCID(row.name, 0), row.lcid);
  }
  EXPECT_GT(names.size(), 300u);
}

TEST(Lcid, LanguageAndCountryNames) {
  EXPECT_EQ(Info(0x0409, LOCALE_SISO639LANGNAME), u"en");
  EXPECT_EQ(Info(0x0409, LOCALE_SISO3166CTRYNAME), u"US");
  EXPECT_EQ(Info(0x081A, LOCALE_SISO639LANGNAME), u"sr");
  EXPECT_EQ(Info(0x081A, LOCALE_SISO3166CTRYNAME), u"CS");
  EXPECT_EQ(Info(0x040A, LOCALE_SISO3166CTRYNAME), u"ES");
  EXPECT_EQ(Info(0x2409, LOCALE_SISO3166CTRYNAME), u"029");
  EXPECT_EQ(Info(0x0009, LOCALE_SISO3166CTRYNAME), u"<none>");
  EXPECT_EQ(Info(0x7C04, LOCALE_SISO3166CTRYNAME), u"<none>");
  EXPECT_EQ(Info(0x7C09, LOCALE_SISO639LANGNAME), u"<none>");
}

TEST(Lcid, AnsiCodePages) {
  const struct {
    LCID lcid;
    std::u16string page;
  } cases[] = {
      {0x0409, u"1252"}, {0x0401, u"1256"}, {0x0429, u"1256"}, {0x040D, u"1255"}, {0x0419, u"1251"},
      {0x081A, u"1250"}, {0x0C1A, u"1251"}, {0x042C, u"1254"}, {0x082C, u"1251"}, {0x0411, u"932"},
      {0x0804, u"936"},  {0x0404, u"950"},  {0x0C04, u"950"},  {0x7C04, u"950"},  {0x0412, u"949"},
      {0x041E, u"874"},  {0x0439, u"0"},    {0x0850, u"0"},    {0x0450, u"1251"}, {0x085D, u"1252"},
      {0x0846, u"1256"}, {0x0803, u"1252"},
  };
  for (const auto& c : cases) EXPECT_EQ(Info(c.lcid, LOCALE_IDEFAULTANSICODEPAGE), c.page) << std::hex << c.lcid;
}

TEST(Lcid, BufferRules) {
  EXPECT_EQ(LCIDToLocaleName(0x0409, nullptr, 0, 0), 6);
  char16_t small[5] = {};
  EXPECT_EQ(LCIDToLocaleName(0x0409, small, 5, 0), 0);
}

}  // namespace
