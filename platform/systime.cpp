// Calendar arithmetic on 100 ns ticks since 1601 and the local-zone conversions over
// localtime_r and mktime.
#include "platform/systime.h"

#include <cerrno>
#include <ctime>

namespace {

// Converts between FILETIME ticks and calendar fields, and between local and UTC fields, with day
// numbers relative to 1970 as the common ground. The two zone functions validate their input, pass
// through time_t in whole seconds and carry the milliseconds around it, since the C library calls
// have no place for them. They write the caller's result only after the last check has passed.
constexpr u64 kTicksPerSecond = 10000000;
constexpr u64 kTicksPerDay = 86400 * kTicksPerSecond;
// 369 years of 365 days plus 89 leap days.
constexpr i64 kDaysFrom1601To1970 = 134774;
constexpr u64 kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

// Days since 1970-01-01 of a proleptic Gregorian date.
i64 DaysFromCivil(i64 y, unsigned m, unsigned d) {
  // Starting the year in March puts the leap day last, so one formula covers the month lengths.
  // For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 +
  // 135080 - 719468 is 0.
  y -= m <= 2;
  const i64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<i64>(doe) - 719468;
}

// Undoes DaysFromCivil. mp counts months from March, so doy 306 gives mp 10, which is January 1,
// and the year then goes up by one.
void CivilFromDays(i64 z, i64& y, unsigned& m, unsigned& d) {
  z += 719468;
  const i64 era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<i64>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(unsigned y, unsigned m) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The month is tested before DaysInMonth uses it as an index. wDayOfWeek is not checked, as the
// conversions ignore it on input.
bool ValidSystemTime(const SYSTEMTIME& st) {
  return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 &&
         st.wDay >= 1 && st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 &&
         st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

// Dividing the unsigned count before shifting the epoch rounds down: half a second before 1970
// gives -1, not 0.
i64 SecondsSince1970(u64 ticks) {
  return static_cast<i64>(ticks / kTicksPerSecond) - kDaysFrom1601To1970 * 86400;
}

}  // namespace

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
  if (!ft || !st) return 0;
  const u64 ticks = FileTimeToU64(*ft);
  if (ticks > kMaxFileTime) return 0;
  const i64 days = static_cast<i64>(ticks / kTicksPerDay);
  u64 rest = ticks % kTicksPerDay;
  i64 y;
  unsigned m, d;
  CivilFromDays(days - kDaysFrom1601To1970, y, m, d);
  st->wYear = static_cast<u16>(y);
  st->wMonth = static_cast<u16>(m);
  st->wDay = static_cast<u16>(d);
  // Sunday is 0: 1970-01-01 is day 134774, and 134775 % 7 is 4, a Thursday.
  st->wDayOfWeek = static_cast<u16>((days + 1) % 7);  // 1601-01-01 was a Monday
  st->wHour = static_cast<u16>(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  st->wMinute = static_cast<u16>(rest / (60 * kTicksPerSecond));
  rest %= 60 * kTicksPerSecond;
  st->wSecond = static_cast<u16>(rest / kTicksPerSecond);
  st->wMilliseconds = static_cast<u16>((rest % kTicksPerSecond) / 10000);
  return 1;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  if (!st || !ft || !ValidSystemTime(*st)) return 0;
  const i64 days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDaysFrom1601To1970;
  const u64 ticks = static_cast<u64>(days) * kTicksPerDay +
                    (st->wHour * 3600ull + st->wMinute * 60ull + st->wSecond) * kTicksPerSecond +
                    st->wMilliseconds * 10000ull;
  *ft = U64ToFileTime(ticks);
  return 1;
}

BOOL TzSpecificLocalTimeToSystemTime(const void* zone, const SYSTEMTIME* local, SYSTEMTIME* utc) {
  // Only a null zone is accepted; it means the process's local zone.
  if (zone || !local || !utc || !ValidSystemTime(*local)) return 0;
  std::tm tm{};
  tm.tm_year = local->wYear - 1900;
  tm.tm_mon = local->wMonth - 1;
  tm.tm_mday = local->wDay;
  tm.tm_hour = local->wHour;
  tm.tm_min = local->wMinute;
  tm.tm_sec = local->wSecond;
  tm.tm_isdst = -1;
  // mktime reads the zone as tzset does (POSIX); a second read would only cost a stat.
  errno = 0;
  const time_t t = mktime(&tm);
  // -1 is also the valid time one second before 1970, so errno has to tell a failure apart.
  if (t == static_cast<time_t>(-1) && errno != 0) return 0;
  const i64 seconds = static_cast<i64>(t) + kDaysFrom1601To1970 * 86400;
  if (seconds < 0) return 0;
  const u64 ticks = static_cast<u64>(seconds) * kTicksPerSecond + local->wMilliseconds * 10000ull;
  const FILETIME ft = U64ToFileTime(ticks);
  SYSTEMTIME out;
  // The tick range runs into year 30828, one past what ValidSystemTime accepts.
  if (!FileTimeToSystemTime(&ft, &out) || !ValidSystemTime(out)) return 0;
  *utc = out;
  return 1;
}

BOOL SystemTimeToTzSpecificLocalTime(const void* zone, const SYSTEMTIME* utc, SYSTEMTIME* local) {
  FILETIME ft;
  if (zone || !local || !SystemTimeToFileTime(utc, &ft)) return 0;
  const time_t t = static_cast<time_t>(SecondsSince1970(FileTimeToU64(ft)));
  std::tm tm{};
  // localtime_r need not read the zone setting itself, so it is loaded first.
  tzset();
  if (!localtime_r(&t, &tm)) return 0;
  SYSTEMTIME out{};
  const i64 year = static_cast<i64>(tm.tm_year) + 1900;
  // The zone offset can push a valid UTC time near either end over the year limits.
  if (year < 1601 || year > 30827) return 0;
  out.wYear = static_cast<u16>(year);
  out.wMonth = static_cast<u16>(tm.tm_mon + 1);
  out.wDay = static_cast<u16>(tm.tm_mday);
  out.wDayOfWeek = static_cast<u16>(tm.tm_wday);
  out.wHour = static_cast<u16>(tm.tm_hour);
  out.wMinute = static_cast<u16>(tm.tm_min);
  out.wSecond = static_cast<u16>(tm.tm_sec);
  out.wMilliseconds = utc->wMilliseconds;
  *local = out;
  return 1;
}
