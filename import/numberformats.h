// The reader of a w:val number-format word (w:numFmt of list levels and note
// properties), and what a number-format row becomes in a numbered paragraph; the word
// table and the field codes are in the vocabulary.
#pragma once

#include "foundation/vocabulary/numberformats.h"
#include "markup/readingcore.h"

namespace qo {

inline constexpr u32 kNoNumberFormat = 0xFFFFFFFF;

// The row of the current element's w:val (either WordprocessingML namespace) in the
// number-format table, or kNoNumberFormat for none or an unknown word; the last w:val
// decides. Reads the attributes from the cursor's position on.
u32 ReadValNumberFormat(SaxReadingCore& core);

// A list level keeps a row, or kNoNumberFormat for anything that is not a row.
constexpr u32 ListLevelNumberFormat(u32 row) { return row < kNumberFormatRows ? row : kNoNumberFormat; }

// The host's list styles of a numbered paragraph.
inline constexpr u16 kHostListNone = 1, kHostListBullet = 2, kHostListDecimal = 3, kHostListLowerLetter = 4,
                     kHostListUpperLetter = 5, kHostListUpperRoman = 6, kHostListLowerRoman = 7;

// The host list style that shows a number in a row's format: decimal for every row
// without a style of its own, and for every row of a legal level; 0 for "bullet" and
// "none", which show no number.
u16 HostListStyle(u32 row, bool legal);
// The start number the host shows for a counter in a list style: roman numerals count
// modulo 4000; a number outside 1..65535 shows as 1.
u16 HostListNumber(i64 counter, u16 hostStyle);

}  // namespace qo
