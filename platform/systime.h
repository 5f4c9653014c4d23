// SYSTEMTIME and FILETIME with the Windows conversions between them and between UTC and
// the current local zone (TZ or the system zone, through the C library).
#pragma once

#include "platform/winapi.h"

struct FILETIME {
  u32 dwLowDateTime;
  u32 dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

struct SYSTEMTIME {
  u16 wYear;
  u16 wMonth;
  u16 wDayOfWeek;
  u16 wDay;
  u16 wHour;
  u16 wMinute;
  u16 wSecond;
  u16 wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

inline u64 FileTimeToU64(const FILETIME& ft) {
  return (static_cast<u64>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
inline FILETIME U64ToFileTime(u64 v) {
  return FILETIME{static_cast<u32>(v), static_cast<u32>(v >> 32)};
}

// Fails for values of 2^63 and above, as Windows does.
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
// Fails for fields out of range (years 1601 to 30827); the day of the week is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
// The zone argument must be null: the current zone.
BOOL TzSpecificLocalTimeToSystemTime(const void* zone, const SYSTEMTIME* local, SYSTEMTIME* utc);
BOOL SystemTimeToTzSpecificLocalTime(const void* zone, const SYSTEMTIME* utc, SYSTEMTIME* local);
