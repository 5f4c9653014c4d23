// GetDateFormatW in the Windows call shape over the platform's one fixed locale: every
// locale id formats as en-US does (English day and month names, the short date
// "M/d/yyyy"), as no system locale is consulted.
#pragma once

#include "platform/lcid.h"
#include "platform/systime.h"
#include "platform/winapi.h"

constexpr u32 DATE_SHORTDATE = 0x00000001;
constexpr u32 DATE_LONGDATE = 0x00000002;
constexpr u32 DATE_YEARMONTH = 0x00000008;

// The en-US pictures used when no format is given.
inline constexpr char16_t kShortDatePicture[] = u"M/d/yyyy";
inline constexpr char16_t kLongDatePicture[] = u"dddd, MMMM d, yyyy";
inline constexpr char16_t kYearMonthPicture[] = u"MMMM yyyy";

// Formats the date part of *date (its time and day of the week are not read; the day
// of the week is worked out from the date) by the picture: d, dd (day), ddd, dddd (day
// name), M, MM (month), MMM, MMMM (month name), y (year in the century, no leading
// zero), yy, yyyy (and any longer run of y), g or gg ("A.D."), text in single quotes
// ('' is a quote), and any other character as it stands. Without a picture, flags pick
// the short date (the default), the long date or the year and month; with a picture
// flags must be 0. Returns the units written with the terminator (or needed when cch is
// 0); 0 with the last error set for a null or impossible date (before 1601, no such
// day), bad flags or a buffer too small.
int GetDateFormatW(LCID locale, u32 flags, const SYSTEMTIME* date, const char16_t* format, char16_t* out, int cch);
