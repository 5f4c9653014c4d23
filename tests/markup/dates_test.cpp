// W3CDTF parsing, formatting and FILETIME conversion, with the time zone pinned.
#include "markup/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/pinnedzone.h"

namespace qo {
namespace {

using zvtest::PinnedZone;

// The result of FormatW3CDTF is ignored on purpose of comparison: a date that cannot be formatted
// shows up as an empty string.
std::u16string Format(const W3CDTFDate& d, u32 flags = 0) {
  std::u16string out;
  FormatW3CDTF(d, out, flags);
  return out;
}

TEST(W3CDTF, ParseTable) {
  PinnedZone zone("UTC0");
  struct Case {
    const char16_t* text;
    u32 flags;
    bool ok;
    u32 precision;
    const char16_t* formatted;  // as written back (UTC)
  };
  // Precision counts the fields given: 1 year, 2 month, 3 day, 4 minutes, 5 seconds, 6 fraction.
  // Fractions are cut to milliseconds, not rounded, so .1239999 gives .123. An offset is
  // subtracted to reach UTC: 12:00 at +02:00 is 10:00Z, and 00:30 at +01:00 falls on the previous
  // day. A time without a zone is refused unless kW3CDTFAssumeUtc is given. What follows a Z is
  // ignored.
  const Case cases[] = {
      {u"2023-02-29", 0, false, 0, u""},
      {u"2024-02-29", 0, true, 3, u"2024-02-29"},
      {u"1900-02-29", 0, false, 0, u""},
      {u"2000-02-29", 0, true, 3, u"2000-02-29"},
      {u"2023-04-31", 0, false, 0, u""},
      {u"1600-01-01", 0, false, 0, u""},
      {u"1601-01-01", 0, true, 3, u"1601-01-01"},
      {u"30827-01-01", 0, false, 0, u""},
      {u"30828-01-01", 0, false, 0, u""},
      {u"30827-12-31", 0, false, 0, u""},  // five digits are never a year
      {u"9999-12-31", 0, true, 3, u"9999-12-31"},
      {u"2023", 0, true, 1, u"2023"},
      {u"  2023  ", 0, true, 1, u"2023"},
      {u"2023-05", 0, true, 2, u"2023-05"},
      {u"2023-13", 0, false, 0, u""},
      {u"2023-5-01", 0, false, 0, u""},
      {u"", 0, false, 0, u""},
      {u"   ", 0, false, 0, u""},
      {u"2023-05-01T10:30Z", 0, true, 4, u"2023-05-01T10:30Z"},
      {u"2023-05-01T24:00Z", 0, false, 0, u""},
      {u"2023-05-01T10:60Z", 0, false, 0, u""},
      {u"2023-05-01T10:30:60Z", 0, false, 0, u""},
      {u"2023-05-01T10:30:15Z", 0, true, 5, u"2023-05-01T10:30:15Z"},
      {u"2023-05-01T10:30:15.5Z", 0, true, 6, u"2023-05-01T10:30:15.500Z"},
      {u"2023-05-01T10:30:15.1239999Z", 0, true, 6, u"2023-05-01T10:30:15.123Z"},
      {u"2023-05-01T10:30:15.Z", 0, false, 0, u""},
      {u"2023-05-01T10:30:15", 0, false, 0, u""},
      {u"2023-05-01T10:30:15", kW3CDTFAssumeUtc, true, 5, u"2023-05-01T10:30:15Z"},
      {u"2023-05-01T12:00:00+02:00", 0, true, 5, u"2023-05-01T10:00:00Z"},
      {u"2023-05-01T12:00:00-02:00", 0, true, 5, u"2023-05-01T14:00:00Z"},
      {u"2023-05-01T00:30:00+01:00", 0, true, 5, u"2023-04-30T23:30:00Z"},
      {u"2023-05-01T12:00:00+24:00", 0, false, 0, u""},
      {u"2023-05-01T12:00:00+0200", 0, false, 0, u""},
      {u"2023-05-01T12:00:00X", 0, false, 0, u""},
      {u"2023-05-01T12:00Zjunk", 0, true, 4, u"2023-05-01T12:00Z"},
      {u"1601-01-01T00:30:00+01:00", 0, false, 0, u""},  // before the FILETIME epoch
  };
  for (const Case& c : cases) {
    W3CDTFDate d;
    const bool ok = ParseW3CDTF(d, c.text, c.flags);
    // Copies the UTF-16 text unit by unit into chars for the failure message; this is lossless
    // because the table texts are ASCII.
    const std::string name(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(ok, c.ok) << name;
    EXPECT_EQ(d.precision, c.precision) << name;
    EXPECT_EQ(Format(d), c.formatted) << name;
    if (!ok) {
      // A failed parse leaves a zero FILETIME and the year 1601. The two agree, since FILETIME
      // counts from 1 January 1601.
      EXPECT_EQ(FileTimeToU64(d.fileTime), 0u) << name;
      EXPECT_EQ(d.time.wYear, 1601) << name;
    }
    if (ok) {
      // The zone is recorded when the text has a time part; a bare date leaves it 0.
      EXPECT_EQ(d.zone, c.precision >= 4 ? kZoneUtc : 0) << name;
    }
  }
}

TEST(W3CDTF, FileTimeRoundTrip) {
  PinnedZone zone("UTC0");
  W3CDTFDate d = W3CDTFDate::FromText(u"2023-05-01T10:30:15.25Z", 0);
  ASSERT_EQ(d.precision, 6u);
  EXPECT_EQ(d.time.wDayOfWeek, 1);  // a Monday
  FILETIME ft;
  ASSERT_TRUE(d.ToFileTime(&ft, 0));
  // A FILETIME counts units of 100 ns, so the quarter second is the final 2500000 of this number.
  // The value without it serves as the whole second further down.
  EXPECT_EQ(FileTimeToU64(ft), 133274106152500000ull);

  // The requested precision of 9 is reduced to what the value holds: 6 with a non-zero millisecond
  // part, 5 for a whole second.
  W3CDTFDate back = W3CDTFDate::FromFileTime(ft, 0, 9);
  EXPECT_EQ(back.precision, 6u);
  EXPECT_EQ(Format(back), u"2023-05-01T10:30:15.250Z");

  W3CDTFDate whole = W3CDTFDate::FromFileTime(U64ToFileTime(133274106150000000ull), 0, 9);
  EXPECT_EQ(whole.precision, 5u);
  EXPECT_EQ(Format(whole), u"2023-05-01T10:30:15Z");

  // A date that was never set has precision 0, and both conversions refuse it. The output string
  // starts as "x" to show that a failed format clears it.
  W3CDTFDate empty;
  EXPECT_FALSE(empty.ToFileTime(&ft, 0));
  std::u16string out = u"x";
  EXPECT_FALSE(FormatW3CDTF(empty, out, 0));
  EXPECT_TRUE(out.empty());
  // With the top bit set the value is out of range for the conversion, and the date comes back
  // with precision 0.
  EXPECT_FALSE(W3CDTFDate::FromFileTime(U64ToFileTime(0x8000000000000000ull), 0, 5).precision);
}

TEST(W3CDTF, LocalZoneConversions) {
  // A POSIX zone rule: one hour ahead of UTC, the minus sign meaning east, and two hours ahead
  // from the last Sunday of March to the last Sunday of October. The May date therefore moves by
  // two hours and the January date by one.
  PinnedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  W3CDTFDate summer = W3CDTFDate::FromText(u"2023-05-01T10:30:15Z", 0);
  EXPECT_EQ(Format(summer, kW3CDTFToLocal), u"2023-05-01T12:30:15Z");
  // Converting to local time changes the digits but leaves the Z in place; dropping the Z takes
  // the second flag, which in turn does not move the time.
  EXPECT_EQ(Format(summer, kW3CDTFToLocal | kW3CDTFSecondsNoZone), u"2023-05-01T12:30:15");
  EXPECT_EQ(Format(summer, kW3CDTFSecondsNoZone), u"2023-05-01T10:30:15");
  W3CDTFDate winter = W3CDTFDate::FromText(u"2023-01-10T10:30Z", 0);
  EXPECT_EQ(Format(winter, kW3CDTFToLocal), u"2023-01-10T11:30Z");

  // The text has no zone, so kW3CDTFAssumeUtc is needed for it to be accepted, and
  // kW3CDTFLocalText has it read as local time: 12:30:15 becomes 10:30:15 UTC.
  W3CDTFDate local = W3CDTFDate::FromText(u"2023-05-01T12:30:15", kW3CDTFLocalText | kW3CDTFAssumeUtc);
  EXPECT_EQ(Format(local), u"2023-05-01T10:30:15Z");

  FILETIME localFt;
  ASSERT_TRUE(summer.ToFileTime(&localFt, kW3CDTFToLocal));
  // The shift is two hours in 100 ns units, 10000000 to the second.
  EXPECT_EQ(FileTimeToU64(localFt) - FileTimeToU64(summer.fileTime), 2ull * 3600 * 10000000);
  W3CDTFDate fromLocal = W3CDTFDate::FromFileTime(localFt, kW3CDTFFromLocal, 5);
  EXPECT_EQ(FileTimeToU64(fromLocal.fileTime), FileTimeToU64(summer.fileTime));
  // A zero FILETIME stays zero in both directions.
  W3CDTFDate epoch = W3CDTFDate::FromFileTime(U64ToFileTime(0), kW3CDTFFromLocal, 3);
  EXPECT_EQ(epoch.precision, 3u);
  ASSERT_TRUE(epoch.ToFileTime(&localFt, kW3CDTFToLocal));
  EXPECT_EQ(FileTimeToU64(localFt), 0u);
}

TEST(SystemTime, CalendarEnds) {
  SYSTEMTIME st{};
  FILETIME ft{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
  EXPECT_EQ(st.wYear, 1601);
  EXPECT_EQ(st.wDayOfWeek, 1);
  // The third field is the day of the week, which SystemTimeToFileTime does not use, so 0 will do
  // here. This is the last year a SYSTEMTIME may hold; W3CDTF text cannot reach it, since a year
  // there has four digits.
  SYSTEMTIME last{30827, 12, 0, 31, 23, 59, 59, 999};
  ASSERT_TRUE(SystemTimeToFileTime(&last, &ft));
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wYear, 30827);
  EXPECT_EQ(back.wMilliseconds, 999);
  // 2023 is not a leap year, so 29 February must be refused instead of rolling over into March.
  SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
}

}  // namespace
}  // namespace qo
