// The words of content-control properties (w:lock, w15:appearance, w:calendar and
// w:storeMappedDataAs), shared by the import, which reads them into rows, and the
// export, which lets only these words through. A word travels as its row.
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

// Each table is sorted ascending by UTF-16 code units; the row of a word is its position.

// ST_Lock.
inline constexpr u32 kLockWordRows = 4;
inline constexpr const char16_t* LockWordTable[kLockWordRows] = {u"contentLocked", u"sdtContentLocked",
                                                                 u"sdtLocked", u"unlocked"};
static_assert(IsStrictlySorted(LockWordTable, kLockWordRows));

// ST_SdtAppearance.
inline constexpr u32 kAppearanceWordRows = 3;
inline constexpr const char16_t* AppearanceWordTable[kAppearanceWordRows] = {u"boundingBox", u"hidden", u"tags"};
static_assert(IsStrictlySorted(AppearanceWordTable, kAppearanceWordRows));

// ST_CalendarType.
inline constexpr u32 kCalendarTypeRows = 14;
inline constexpr const char16_t* CalendarTypeTable[kCalendarTypeRows] = {
    u"gregorian",           u"gregorianArabic", u"gregorianMeFrench", u"gregorianUs", u"gregorianXlitEnglish",
    u"gregorianXlitFrench", u"hebrew",          u"hijri",             u"japan",       u"korea",
    u"none",                u"saka",            u"taiwan",            u"thai"};
static_assert(IsStrictlySorted(CalendarTypeTable, kCalendarTypeRows));

// ST_SdtDateMappingType.
inline constexpr u32 kDateMappingRows = 3;
inline constexpr const char16_t* DateMappingTable[kDateMappingRows] = {u"date", u"dateTime", u"text"};
static_assert(IsStrictlySorted(DateMappingTable, kDateMappingRows));

// The row of a word in one of the tables above, or -1 (exact, case-sensitive).
constexpr i32 FindLockWord(std::u16string_view word) { return FindKeywordN(word, LockWordTable, kLockWordRows, false); }
constexpr i32 FindAppearanceWord(std::u16string_view word) {
  return FindKeywordN(word, AppearanceWordTable, kAppearanceWordRows, false);
}
constexpr i32 FindCalendarType(std::u16string_view word) {
  return FindKeywordN(word, CalendarTypeTable, kCalendarTypeRows, false);
}
constexpr i32 FindDateMapping(std::u16string_view word) {
  return FindKeywordN(word, DateMappingTable, kDateMappingRows, false);
}

}  // namespace qo
