// The date parser of date text inputs: ISO dates and numeric dates in the order of the
// run's language, with an optional time, to a wall-clock FILETIME.
#include "import/dateinput.h"

#include <algorithm>
#include <iterator>

namespace qo {

namespace {

struct LanguageOrder {
  u16 key;  // a whole language id, or a primary language (the low ten bits)
  DateOrder order;
};

constexpr DateOrder kMdy = DateOrder::kMonthDayYear;
constexpr DateOrder kDmy = DateOrder::kDayMonthYear;
constexpr DateOrder kYmd = DateOrder::kYearMonthDay;

// Language ids whose order differs from their primary language's, sorted.
constexpr LanguageOrder kLanguageRows[] = {
    {0x0409, kMdy},  // English (United States)
    {0x0C04, kDmy},  // Chinese (Hong Kong)
    {0x1004, kDmy},  // Chinese (Singapore)
    {0x1009, kYmd},  // English (Canada)
    {0x1404, kDmy},  // Chinese (Macao)
    {0x1C09, kYmd},  // English (South Africa)
    {0x3409, kMdy},  // English (Philippines)
};

// Primary languages, sorted; a language in neither table reads dates as en-US does.
constexpr LanguageOrder kPrimaryRows[] = {
    {0x01, kDmy},  // Arabic
    {0x02, kDmy},  // Bulgarian
    {0x04, kYmd},  // Chinese
    {0x05, kDmy},  // Czech
    {0x06, kDmy},  // Danish
    {0x07, kDmy},  // German
    {0x08, kDmy},  // Greek
    {0x09, kDmy},  // English
    {0x0A, kDmy},  // Spanish
    {0x0B, kDmy},  // Finnish
    {0x0C, kDmy},  // French
    {0x0D, kDmy},  // Hebrew
    {0x0E, kYmd},  // Hungarian
    {0x10, kDmy},  // Italian
    {0x11, kYmd},  // Japanese
    {0x12, kYmd},  // Korean
    {0x13, kDmy},  // Dutch
    {0x14, kDmy},  // Norwegian
    {0x15, kDmy},  // Polish
    {0x16, kDmy},  // Portuguese
    {0x18, kDmy},  // Romanian
    {0x19, kDmy},  // Russian
    {0x1A, kDmy},  // Croatian, Serbian, Bosnian
    {0x1B, kDmy},  // Slovak
    {0x1D, kYmd},  // Swedish
    {0x1E, kDmy},  // Thai
    {0x1F, kDmy},  // Turkish
    {0x22, kDmy},  // Ukrainian
    {0x24, kDmy},  // Slovenian
    {0x25, kDmy},  // Estonian
    {0x26, kDmy},  // Latvian
    {0x27, kYmd},  // Lithuanian
    {0x2A, kDmy},  // Vietnamese
};

template <size_t N>
constexpr bool KeysAscend(const LanguageOrder (&rows)[N]) {
  for (size_t i = 1; i < N; ++i) {
    if (rows[i - 1].key >= rows[i].key) return false;
  }
  return true;
}
static_assert(KeysAscend(kLanguageRows) && KeysAscend(kPrimaryRows));

template <size_t N>
const LanguageOrder* FindRow(const LanguageOrder (&rows)[N], u16 key) {
  const auto* at = std::lower_bound(std::begin(rows), std::end(rows), key,
                                    [](const LanguageOrder& r, u16 k) { return r.key < k; });
  return at != std::end(rows) && at->key == key ? at : nullptr;
}

constexpr u64 kTicksPerSecond = 10000000;
constexpr i64 kDaysFrom1601To1970 = 134774;
constexpr u32 kFirstYear = 1601;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsLeapYear(u32 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

u32 DaysInMonth(u32 year, u32 month) {
  constexpr u8 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
i64 DaysFromCivil(i64 y, u32 m, u32 d) {
  y -= m <= 2;
  const i64 era = (y >= 0 ? y : y - 399) / 400;
  const i64 yoe = y - era * 400;
  const i64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The text between the blanks at both ends, read left to right.
class Reader {
 public:
  explicit Reader(const std::u16string& text) : s(text), end(text.size()) {
    while (at < end && IsBlank(s[at])) ++at;
    while (end > at && IsBlank(s[end - 1])) --end;
  }
  bool AtEnd() const { return at == end; }
  char16_t Peek() const { return at < end ? s[at] : u'\0'; }
  bool Take(char16_t c) {
    if (Peek() != c) return false;
    ++at;
    return true;
  }
  // Decimal digits (at most 9 are kept meaningful; more fail the caller's width test).
  bool Number(u32& value, u32& digits) {
    value = 0;
    digits = 0;
    while (at < end && IsDigit(s[at])) {
      if (digits < 9) value = value * 10 + (s[at] - u'0');
      ++digits;
      ++at;
    }
    return digits != 0;
  }
  bool SkipBlanks() {
    const size_t from = at;
    while (at < end && IsBlank(s[at])) ++at;
    return at != from;
  }
  // "AM" or "PM" in any case: 1 AM, 2 PM, 0 neither (nothing taken).
  u32 TakeMeridiem() {
    if (end - at < 2) return 0;
    const char16_t a = s[at] | 0x20, m = s[at + 1] | 0x20;
    if (m != u'm' || (a != u'a' && a != u'p')) return 0;
    at += 2;
    return a == u'a' ? 1 : 2;
  }

 private:
  const std::u16string& s;
  size_t at = 0;
  size_t end;
};

struct TimeOfDay {
  u32 hour = 0, minute = 0, second = 0;
};

// "h:mm[:ss[.fff]]", an optional meridiem (after blanks or not), and with iso an
// optional "Z". False when the text is not exactly that or names no time of day.
bool ReadTime(Reader& r, bool iso, TimeOfDay& t) {
  u32 digits = 0;
  if (!r.Number(t.hour, digits) || digits > 2 || !r.Take(u':')) return false;
  if (!r.Number(t.minute, digits) || digits != 2) return false;
  if (r.Take(u':')) {
    if (!r.Number(t.second, digits) || digits != 2) return false;
    if (r.Take(u'.') || r.Take(u',')) {
      u32 fraction = 0;
      if (!r.Number(fraction, digits)) return false;
    }
  }
  if (t.minute > 59 || t.second > 59) return false;
  if (iso && r.Take(u'Z')) return t.hour <= 23;
  r.SkipBlanks();
  const u32 meridiem = r.TakeMeridiem();
  if (meridiem == 0) return t.hour <= 23;
  if (t.hour < 1 || t.hour > 12) return false;
  t.hour %= 12;
  if (meridiem == 2) t.hour += 12;
  return true;
}

// A year of one, two or four digits.
bool ResolveYear(u32 value, u32 digits, u32& year) {
  if (digits == 4) {
    year = value;
  } else if (digits == 1 || digits == 2) {
    year = value < 30 ? 2000 + value : 1900 + value;
  } else {
    return false;
  }
  return year >= kFirstYear;
}

}  // namespace

DateOrder DateOrderOfLanguage(u16 languageId) {
  if (const LanguageOrder* row = FindRow(kLanguageRows, languageId)) return row->order;
  if (const LanguageOrder* row = FindRow(kPrimaryRows, static_cast<u16>(languageId & 0x3FF))) return row->order;
  return kMdy;  // en-US's
}

u64 FileTimeOf(u32 year, u32 month, u32 day, u32 hour, u32 minute, u32 second) {
  const i64 days = DaysFromCivil(year, month, day) + kDaysFrom1601To1970;
  const u64 seconds = static_cast<u64>(days) * 86400 + hour * 3600ull + minute * 60ull + second;
  return seconds * kTicksPerSecond;
}

u64 ParseDateInput(const std::u16string& text, u16 languageId) {
  Reader r(text);
  u32 n[3] = {}, digits[3] = {};
  if (!r.Number(n[0], digits[0])) return 0;
  const char16_t separator = r.Peek();
  if (separator != u'/' && separator != u'.' && separator != u'-') return 0;
  r.Take(separator);
  if (!r.Number(n[1], digits[1]) || !r.Take(separator) || !r.Number(n[2], digits[2])) return 0;

  const bool yearFirst = digits[0] == 4;
  const bool iso = yearFirst && separator == u'-';
  const DateOrder order = yearFirst ? DateOrder::kYearMonthDay : DateOrderOfLanguage(languageId);
  u32 yearAt = 2, monthAt = 0, dayAt = 1;
  if (order == DateOrder::kDayMonthYear) {
    dayAt = 0;
    monthAt = 1;
  } else if (order == DateOrder::kYearMonthDay) {
    yearAt = 0;
    monthAt = 1;
    dayAt = 2;
  }
  if (digits[monthAt] > 2 || digits[dayAt] > 2) return 0;
  u32 year = 0;
  if (!ResolveYear(n[yearAt], digits[yearAt], year)) return 0;
  const u32 month = n[monthAt], day = n[dayAt];
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0;

  TimeOfDay t;
  if (!r.AtEnd()) {
    const bool parted = (iso && r.Take(u'T')) || r.SkipBlanks();
    if (!parted || !ReadTime(r, iso, t) || !r.AtEnd()) return 0;
  }
  return FileTimeOf(year, month, day, t.hour, t.minute, t.second);
}

}  // namespace qo
