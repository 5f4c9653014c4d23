// Date pictures over the fixed en-US locale.
#include "platform/dateformat.h"

#include <string>

#include "platform/codepage.h"
#include "platform/lasterror.h"

namespace {

constexpr const char16_t* kDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                         u"Thursday", u"Friday", u"Saturday"};
constexpr const char16_t* kDayAbbreviations[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
constexpr const char16_t* kMonthNames[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                           u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr const char16_t* kMonthAbbreviations[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr char16_t kEraName[] = u"A.D.";

constexpr u32 kFirstYear = 1601;
constexpr u32 kLastYear = 30827;  // the last year a FILETIME reaches

bool IsLeapYear(u32 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Month must be 1 to 12, because it indexes the table; GetDateFormatW checks it before calling.
u32 DaysInMonth(u32 year, u32 month) {
  constexpr u8 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 Sunday .. 6 Saturday, by Zeller's congruence over the Gregorian calendar.
u32 DayOfWeek(u32 year, u32 month, u32 day) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (month < 3) {
    month += 12;
    --year;
  }
  const u32 k = year % 100, j = year / 100;
  // Adding 5 * j equals subtracting 2 * j modulo 7 and keeps the unsigned sum from going below
  // zero. For 1 January 2000, month is 13, k is 99 and j is 19: 1 + 36 + 99 + 24 + 4 + 95 = 259,
  // which leaves 0, and the shift below turns that into 6, Saturday.
  const u32 h = (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 Saturday
  return (h + 6) % 7;
}

// Digits are collected from the lowest up, padded with zeros and then appended in reverse: 7 with
// two digits is held as "70" and comes out as "07". The do loop gives zero its one digit.
void AppendNumber(std::u16string& out, u32 value, u32 minDigits) {
  char16_t digits[12];
  u32 n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (; n < minDigits; ++n) digits[n] = u'0';
  while (n > 0) out += digits[--n];
}

// Expects a date that has already been checked, since the month and day pick table entries without
// a further test.
void Format(const SYSTEMTIME& d, const char16_t* picture, std::u16string& out) {
  for (const char16_t* p = picture; *p != 0;) {
    const char16_t c = *p;
    if (c == u'\'' && p[1] == u'\'') {
      out += c;
      p += 2;
      continue;
    }
    if (c == u'\'') {
      // Quoted text up to the closing quote; a doubled quote stands for one.
      for (++p; *p != 0; ++p) {
        // A single quote ends the text, while of a doubled one the first is skipped and the second
        // appended: 'o''clock' gives o'clock. Without a closing quote the text runs to the end of
        // the picture.
        if (*p == u'\'') {
          if (p[1] != u'\'') {
            ++p;
            break;
          }
          ++p;
        }
        out += *p;
      }
      continue;
    }
    if (c != u'd' && c != u'M' && c != u'y' && c != u'g') {
      out += c;
      ++p;
      continue;
    }
    // The length of the run of one letter selects the form, so "dddd" is one field and not two of
    // "dd".
    u32 count = 0;
    while (*p == c) {
      ++count;
      ++p;
    }
    switch (c) {
      case u'd':
        if (count <= 2) {
          AppendNumber(out, d.wDay, count);
        } else {
          const u32 day = DayOfWeek(d.wYear, d.wMonth, d.wDay);
          out += count == 3 ? kDayAbbreviations[day] : kDayNames[day];
        }
        break;
      case u'M':
        if (count <= 2) {
          AppendNumber(out, d.wMonth, count);
        } else {
          out += count == 3 ? kMonthAbbreviations[d.wMonth - 1] : kMonthNames[d.wMonth - 1];
        }
        break;
      case u'y':
        // For 2005, y gives 5 and yy gives 05; three or more give 2005.
        if (count <= 2) {
          AppendNumber(out, d.wYear % 100, count);
        } else {
          AppendNumber(out, d.wYear, 1);
        }
        break;
      default:  // g: the Gregorian calendar's only era
        out += kEraName;
        break;
    }
  }
}

}  // namespace

int GetDateFormatW(LCID, u32 flags, const SYSTEMTIME* date, const char16_t* format, char16_t* out, int cch) {
  if (!date || cch < 0 || (cch > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* picture = format;
  if (format) {
    if (flags != 0) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
  } else if (flags == 0 || flags == DATE_SHORTDATE) {
    picture = kShortDatePicture;
  } else if (flags == DATE_LONGDATE) {
    picture = kLongDatePicture;
  } else if (flags == DATE_YEARMONTH) {
    picture = kYearMonthPicture;
  } else {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // This check has to come before Format, which indexes the month tables and works out the weekday
  // from these values.
  const u32 year = date->wYear, month = date->wMonth, day = date->wDay;
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string text;
  Format(*date, picture, text);
  const int needed = static_cast<int>(text.size()) + 1;
  // A size query succeeds before the buffer is looked at, so out may be null here. A short buffer
  // is left untouched: "1/2/2024" needs 9 units with its terminator.
  if (cch == 0) return needed;
  if (cch < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(out, text.size());
  out[text.size()] = 0;
  return needed;
}
