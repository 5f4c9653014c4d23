// Reading a date text input's default date as the language of its run writes dates,
// into the FILETIME the host keeps for the field.
#pragma once

#include <string>

#include "platform/winapi.h"

namespace qo {

// The language a date is read in when the run names none (en-US).
inline constexpr u16 kDefaultDateLanguage = 0x0409;

// The order of day, month and year in a numeric date.
enum class DateOrder : u8 { kMonthDayYear, kDayMonthYear, kYearMonthDay };
DateOrder DateOrderOfLanguage(u16 languageId);

// The date (and time) the text names, as a FILETIME: 100-nanosecond units since
// 1601-01-01 00:00, wall-clock time with no zone applied. Accepted, with blanks around:
// an ISO date "yyyy-mm-dd", optionally followed by "T" or blanks and a time; a numeric
// date of three numbers parted by one of "/", "." and "-" (the same one twice) in the
// language's order, or year first when the first number has four digits, optionally
// followed by blanks and a time. A time is "h:mm" or "h:mm:ss" (a fraction of a second
// is ignored), with an optional "AM"/"PM" (then h is 1..12) or, in the ISO form, "Z".
// One- and two-digit years are 1930..2029. Anything else, and any date that does not
// exist or lies before 1601, gives 0.
u64 ParseDateInput(const std::u16string& text, u16 languageId);

// The FILETIME of a calendar date and time of day (no checks; the caller validated it).
u64 FileTimeOf(u32 year, u32 month, u32 day, u32 hour, u32 minute, u32 second);

}  // namespace qo
