// W3CDTF dates (core properties, revision and comment dates) held with the precision
// their text had, and their conversion to and from FILETIME in UTC or local time.
#pragma once

#include <string>

#include "platform/systime.h"
#include "platform/winapi.h"

namespace qo {

// ParseW3CDTF flags.
constexpr u32 kW3CDTFLocalText = 0x1;    // the text is local time
constexpr u32 kW3CDTFAssumeUtc = 0x2;    // a time of day without zone is UTC
// FormatW3CDTF and ToFileTime flags.
constexpr u32 kW3CDTFToLocal = 0x10000;     // convert to local time ("Z" still written)
constexpr u32 kW3CDTFSecondsNoZone = 0x20000;  // seconds form without "Z"
// SetFileTime flag.
constexpr u32 kW3CDTFFromLocal = 0x1;

constexpr u16 kZoneUtc = 0x005A;  // 'Z'

struct W3CDTFDate {
  W3CDTFDate() { Clear(); }
  static W3CDTFDate FromFileTime(const FILETIME& ft, u32 flags, i32 precision);
  static W3CDTFDate FromText(const std::u16string& text, u32 flags);

  // Precision 1..6 is taken, any other becomes 6; 6 with 0 ms becomes 5.
  bool SetFileTime(const FILETIME& ft, u32 flags, i32 precision);
  bool ToFileTime(FILETIME* out, u32 flags) const;
  bool IsEmpty() const { return precision == 0; }
  void Clear();

  SYSTEMTIME time;   // UTC
  FILETIME fileTime;
  u32 precision;     // 0 empty, 1 year ... 5 seconds, 6 milliseconds
  u16 zone;          // kZoneUtc once a time of day carried or was given a zone
};

bool ParseW3CDTF(W3CDTFDate& d, const std::u16string& text, u32 flags);
bool FormatW3CDTF(const W3CDTFDate& d, std::u16string& out, u32 flags);

}  // namespace qo
