// W3CDTF parsing and formatting over SYSTEMTIME and FILETIME.
#include "markup/dates.h"

#include <cstdio>

#include "foundation/strings.h"

namespace qo {

namespace {

// Reads and writes W3CDTF text around one normalized value: a UTC SYSTEMTIME, the matching
// FILETIME and a precision that says how much of the text was given. Parsing works left to right
// with a shared position, fills local variables, moves the time to UTC and stores into the date
// only at the end; any failure leaves the date empty. Formatting goes back from the stored time,
// with precision choosing the form. FILETIME counts units of 100 ns, so a minute is 60 x
// 10,000,000 of them.
constexpr u64 kTicksPerMinute = 600000000;

// Exactly n digits at s[pos]; advances pos.
bool ReadDigits(const std::u16string& s, size_t& pos, size_t n, u32& value) {
  // pos must not exceed the size, or the unsigned subtraction would wrap. Callers ensure this by
  // testing each separator with At first. On failure pos and value stay as they were.
  if (s.size() - pos < n) return false;
  u32 v = 0;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = s[pos + i];
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  pos += n;
  value = v;
  return true;
}

// Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
bool IsLeapYear(u32 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

u32 MonthLength(u32 y, u32 m) {
  static constexpr u32 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, as it indexes the table; the parser checks the month before it gets here.
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

bool At(const std::u16string& s, size_t pos, char16_t c) { return pos < s.size() && s[pos] == c; }

bool Fail(W3CDTFDate& d) {
  d.Clear();
  return false;
}

}  // namespace

void W3CDTFDate::Clear() {
  // The same instant as FILETIME zero: 1 January 1601, a Monday, hence weekday 1.
  time = SYSTEMTIME{1601, 1, 1, 1, 0, 0, 0, 0};
  fileTime = FILETIME{0, 0};
  precision = 0;
  zone = 0;
}

W3CDTFDate W3CDTFDate::FromFileTime(const FILETIME& ft, u32 flags, i32 precision) {
  W3CDTFDate d;
  // The result is not passed on; a failed conversion shows as IsEmpty on the returned date.
  d.SetFileTime(ft, flags, precision);
  return d;
}

W3CDTFDate W3CDTFDate::FromText(const std::u16string& text, u32 flags) {
  W3CDTFDate d;
  ParseW3CDTF(d, text, flags);
  return d;
}

bool W3CDTFDate::SetFileTime(const FILETIME& ft, u32 flags, i32 p) {
  Clear();
  const u32 wanted = p >= 1 && p <= 6 ? static_cast<u32>(p) : 6;
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(&ft, &st)) return Fail(*this);
  // A zero FILETIME is kept as zero instead of being shifted by the local offset; ToFileTime makes
  // the same exception on the way back.
  if ((flags & kW3CDTFFromLocal) && FileTimeToU64(ft) != 0) {
    SYSTEMTIME utc;
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &st, &utc)) return Fail(*this);
    st = utc;
  }
  FILETIME out;
  // The FILETIME is rebuilt from the SYSTEMTIME, so both fields agree and anything finer than a
  // millisecond is dropped.
  if (!SystemTimeToFileTime(&st, &out)) return Fail(*this);
  time = st;
  fileTime = out;
  precision = wanted == 6 && st.wMilliseconds == 0 ? 5 : wanted;
  return true;
}

bool W3CDTFDate::ToFileTime(FILETIME* out, u32 flags) const {
  if (IsEmpty() || !out) return false;
  if (!(flags & kW3CDTFToLocal) || FileTimeToU64(fileTime) == 0) {
    *out = fileTime;
    return true;
  }
  SYSTEMTIME local;
  FILETIME ft;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &time, &local) || !SystemTimeToFileTime(&local, &ft))
    return false;
  *out = ft;
  return true;
}

bool ParseW3CDTF(W3CDTFDate& d, const std::u16string& text, u32 flags) {
  d.Clear();
  std::u16string s = text;
  TrimBlanks(s);
  if (s.empty()) return false;
  size_t pos = 0;
  u32 year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, ms = 0;
  u32 precision = 0;
  u16 zone = 0;
  i64 offsetMinutes = 0;  // local minus UTC
  // The limits are the years a SYSTEMTIME can hold.
  if (!ReadDigits(s, pos, 4, year) || year < 1601 || year > 30827) return Fail(d);
  precision = 1;
  // The text may end after the year, the month or the day, and the parts not given keep their
  // default of 1. "2009-02" gives 1 February 2009 with precision 2.
  if (pos < s.size()) {
    if (!At(s, pos++, u'-') || !ReadDigits(s, pos, 2, month) || month < 1 || month > 12) return Fail(d);
    precision = 2;
  }
  if (pos < s.size()) {
    if (!At(s, pos++, u'-') || !ReadDigits(s, pos, 2, day) || day < 1 || day > MonthLength(year, month))
      return Fail(d);
    precision = 3;
  }
  if (pos < s.size()) {
    if (!At(s, pos++, u'T')) return Fail(d);
    // Hour and minute must come together; seconds and a fraction are optional.
    if (!ReadDigits(s, pos, 2, hour) || hour >= 24 || !At(s, pos++, u':') ||
        !ReadDigits(s, pos, 2, minute) || minute >= 60)
      return Fail(d);
    precision = 4;
    if (At(s, pos, u':')) {
      ++pos;
      if (!ReadDigits(s, pos, 2, second) || second > 59) return Fail(d);
      precision = 5;
      if (At(s, pos, u'.')) {
        ++pos;
        u32 fraction = 0, counted = 0, scale = 1;
        const size_t start = pos;
        while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
          // Six digits count towards the value and further ones are only stepped over, which keeps
          // fraction and scale within 32 bits.
          if (counted < 6) {
            fraction = fraction * 10 + (s[pos] - u'0');
            scale *= 10;
            ++counted;
          }
          ++pos;
        }
        if (pos == start) return Fail(d);
        // Cuts off rather than rounds: ".5" gives 5 * 1000 / 10 = 500 and ".1239" gives 1239 *
        // 1000 / 10000 = 123.
        ms = static_cast<u32>(static_cast<u64>(fraction) * 1000 / scale);
        precision = 6;
      }
    }
    if (pos == s.size()) {
      // A time of day without a zone is ambiguous, so it is refused unless the caller asks for
      // UTC.
      if (!(flags & kW3CDTFAssumeUtc)) return Fail(d);
      zone = kZoneUtc;
    } else if (s[pos] == u'Z') {
      zone = kZoneUtc;
    } else if (s[pos] == u'+' || s[pos] == u'-') {
      const bool plus = s[pos++] == u'+';
      u32 oh = 0, om = 0;
      if (!ReadDigits(s, pos, 2, oh) || oh >= 24 || !At(s, pos++, u':') || !ReadDigits(s, pos, 2, om) ||
          om >= 60)
        return Fail(d);
      zone = kZoneUtc;
      offsetMinutes = plus ? static_cast<i64>(60 * oh + om) : -static_cast<i64>(60 * oh + om);
    } else {
      return Fail(d);
    }
  }
  SYSTEMTIME st{static_cast<u16>(year), static_cast<u16>(month), 0, static_cast<u16>(day),
                static_cast<u16>(hour), static_cast<u16>(minute), static_cast<u16>(second),
                static_cast<u16>(ms)};
  if (flags & kW3CDTFLocalText) {
    SYSTEMTIME utc;
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &st, &utc)) return Fail(d);
    st = utc;
  }
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft)) return Fail(d);
  // Moving by the offset may leave the FILETIME range at either end of the calendar.
  const u64 ticks = FileTimeToU64(ft);
  // For "+02:00" the offset is 120 minutes, or 72,000,000,000 ticks. Local time is ahead of UTC
  // there, so the shift is subtracted and 12:00 becomes 10:00.
  const u64 shift = static_cast<u64>(offsetMinutes < 0 ? -offsetMinutes : offsetMinutes) * kTicksPerMinute;
  u64 moved = ticks;
  if (offsetMinutes > 0) {
    // Without this test, 1601-01-01T00:00+01:00 would wrap to a huge unsigned value.
    if (ticks < shift) return Fail(d);
    moved = ticks - shift;
  } else if (offsetMinutes < 0) {
    moved = ticks + shift;
  }
  ft = U64ToFileTime(moved);
  // Reads the fields back after the move, since the offset can change the day or even the year;
  // this also fills in the weekday, which was set to 0 above.
  if (!FileTimeToSystemTime(&ft, &st)) return Fail(d);
  d.time = st;
  d.fileTime = ft;
  d.precision = precision;
  d.zone = zone;
  return true;
}

bool FormatW3CDTF(const W3CDTFDate& d, std::u16string& out, u32 flags) {
  out.clear();
  if (d.IsEmpty()) return false;
  SYSTEMTIME t = d.time;
  if (flags & kW3CDTFToLocal) {
    SYSTEMTIME local;
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &d.time, &local)) return false;
    t = local;
  }
  char buf[64];
  int n = 0;
  const unsigned y = t.wYear, mo = t.wMonth, da = t.wDay, h = t.wHour, mi = t.wMinute, se = t.wSecond,
                 ms = t.wMilliseconds;
  // This form ignores the precision: a date parsed from "2009" is written as 2009-01-01T00:00:00.
  if (flags & kW3CDTFSecondsNoZone) {
    n = std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u", y, mo, da, h, mi, se);
  } else {
    // The zone field is not consulted; forms with a time of day end in "Z" because the stored time
    // is UTC.
    switch (d.precision) {
      case 1: n = std::snprintf(buf, sizeof buf, "%04u", y); break;
      case 2: n = std::snprintf(buf, sizeof buf, "%04u-%02u", y, mo); break;
      case 3: n = std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", y, mo, da); break;
      case 4: n = std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02uZ", y, mo, da, h, mi); break;
      case 5:
        n = std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02uZ", y, mo, da, h, mi, se);
        break;
      case 6:
        n = std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", y, mo, da, h, mi, se, ms);
        break;
      default: return false;
    }
  }
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(buf[i]));
  return !out.empty();
}

}  // namespace qo
