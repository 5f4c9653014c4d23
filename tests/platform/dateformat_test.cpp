// GetDateFormatW's pictures over the fixed locale.
#include "platform/dateformat.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/lasterror.h"

namespace {

SYSTEMTIME Date(u16 year, u16 month, u16 day) {
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wDayOfWeek = 3;  // deliberately wrong: the formatter works it out
  st.wHour = 23;
  return st;
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

std::u16string Formatted(const SYSTEMTIME& st, const char16_t* picture, u32 flags = 0, LCID lcid = 0x0409) {
  char16_t buffer[128] = {};
  const int n = GetDateFormatW(lcid, flags, &st, picture, buffer, 128);
  return n > 0 ? std::u16string(buffer, static_cast<size_t>(n - 1)) : u"<failed>";
}

struct Case {
  SYSTEMTIME date;
  const char16_t* picture;
  const char16_t* expected;
};

TEST(DateFormat, Pictures) {
  const SYSTEMTIME pi = Date(2024, 3, 14);  // a Thursday
  const SYSTEMTIME early = Date(2009, 7, 5);  // a Sunday
  const Case cases[] = {
      {pi, u"d dd ddd dddd", u"14 14 Thu Thursday"},
      {early, u"d dd ddd dddd", u"5 05 Sun Sunday"},
      {early, u"M MM MMM MMMM", u"7 07 Jul July"},
      {Date(2024, 9, 30), u"MMMM MMM", u"September Sep"},
      {early, u"y yy yyyy", u"9 09 2009"},
      {pi, u"y yy yyy yyyyy", u"24 24 2024 2024"},
      {Date(1601, 1, 1), u"dddd d MMMM yyyy", u"Monday 1 January 1601"},
      {Date(2000, 2, 29), u"ddd, yyyy-MM-dd", u"Tue, 2000-02-29"},
      {pi, u"gg yyyy g", u"A.D. 2024 A.D."},
      {pi, u"'Day' d 'of' MMMM", u"Day 14 of March"},
      {pi, u"'d''M' d", u"d'M 14"},
      {pi, u"''d''", u"'14'"},
      {pi, u"dd.MM.yy hh:mm", u"14.03.24 hh:mm"},
      {pi, u"'open quote d", u"open quote d"},
      {pi, u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Narrow(Formatted(c.date, c.picture)), Narrow(c.expected)) << Narrow(c.picture);
}

TEST(DateFormat, EveryLocaleIsEnUs) {
  const SYSTEMTIME pi = Date(2024, 3, 14);
  for (LCID lcid : {0x0409u, 0x0407u, 0x0411u, 0x0800u, 0x0400u, 0u, 0xFFFFu}) {
    EXPECT_EQ(Narrow(Formatted(pi, nullptr, 0, lcid)), "3/14/2024") << std::hex << lcid;
    EXPECT_EQ(Narrow(Formatted(pi, nullptr, DATE_SHORTDATE, lcid)), "3/14/2024");
    EXPECT_EQ(Narrow(Formatted(pi, u"dddd MMMM", 0, lcid)), "Thursday March");
  }
  EXPECT_EQ(Narrow(Formatted(pi, nullptr, DATE_LONGDATE)), "Thursday, March 14, 2024");
  EXPECT_EQ(Narrow(Formatted(pi, nullptr, DATE_YEARMONTH)), "March 2024");
}

TEST(DateFormat, BuffersAndFailures) {
  const SYSTEMTIME pi = Date(2024, 3, 14);
  EXPECT_EQ(GetDateFormatW(0x0409, 0, &pi, nullptr, nullptr, 0), 10);  // "3/14/2024" and its terminator
  char16_t small[9] = {};
  SetLastError(0);
  EXPECT_EQ(GetDateFormatW(0x0409, 0, &pi, nullptr, small, 9), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char16_t exact[10] = {};
  EXPECT_EQ(GetDateFormatW(0x0409, 0, &pi, nullptr, exact, 10), 10);
  EXPECT_EQ(exact[9], 0);

  struct Bad {
    SYSTEMTIME date;
    u32 flags;
    const char16_t* picture;
    u32 error;
  };
  const Bad bad[] = {
      {Date(2023, 2, 29), 0, nullptr, ERROR_INVALID_PARAMETER},
      {Date(2024, 13, 1), 0, nullptr, ERROR_INVALID_PARAMETER},
      {Date(2024, 4, 31), 0, nullptr, ERROR_INVALID_PARAMETER},
      {Date(1600, 12, 31), 0, nullptr, ERROR_INVALID_PARAMETER},
      {Date(2024, 3, 0), 0, nullptr, ERROR_INVALID_PARAMETER},
      {pi, DATE_SHORTDATE, u"d", ERROR_INVALID_FLAGS},
      {pi, DATE_SHORTDATE | DATE_LONGDATE, nullptr, ERROR_INVALID_FLAGS},
  };
  for (const Bad& b : bad) {
    char16_t buffer[32];
    SetLastError(0);
    EXPECT_EQ(GetDateFormatW(0x0409, b.flags, &b.date, b.picture, buffer, 32), 0) << b.date.wMonth;
    EXPECT_EQ(GetLastError(), b.error) << b.date.wMonth;
  }
  char16_t buffer[32];
  EXPECT_EQ(GetDateFormatW(0x0409, 0, nullptr, nullptr, buffer, 32), 0);
}

}  // namespace
