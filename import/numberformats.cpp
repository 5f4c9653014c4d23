// Number-format words of w:val attributes, and the host list style and number a
// number-format row gives a numbered paragraph.
#include "import/numberformats.h"

#include "markup/corenames.h"

namespace qo {

namespace {

constexpr u32 kRowBullet = NumberFormatRow(u"bullet");
constexpr u32 kRowNone = NumberFormatRow(u"none");
constexpr u32 kRomanCycle = 4000;  // the host writes no roman numeral from 4000 on

}  // namespace

u32 ReadValNumberFormat(SaxReadingCore& core) {
  u32 row = kNoNumberFormat;
  const AttributeCursor& cursor = core.attributeCursor;
  while (core.NextAttribute()) {
    if (cursor.attributeRow != kAttrVal) continue;
    if (cursor.namespaceRow != kWordStrict && cursor.namespaceRow != kWordTransitional) continue;
    const i32 found = FindNumberFormat(cursor.value);
    row = found < 0 ? kNoNumberFormat : static_cast<u32>(found);
  }
  return row;
}

u16 HostListStyle(u32 row, bool legal) {
  if (row == kRowBullet || row == kRowNone) return 0;
  if (legal) return kHostListDecimal;
  if (row == NumberFormatRow(u"lowerLetter")) return kHostListLowerLetter;
  if (row == NumberFormatRow(u"upperLetter")) return kHostListUpperLetter;
  if (row == NumberFormatRow(u"lowerRoman")) return kHostListLowerRoman;
  if (row == NumberFormatRow(u"upperRoman")) return kHostListUpperRoman;
  return kHostListDecimal;
}

u16 HostListNumber(i64 counter, u16 hostStyle) {
  if (hostStyle == kHostListLowerRoman || hostStyle == kHostListUpperRoman) counter %= kRomanCycle;
  return counter >= 1 && counter <= 0xFFFF ? static_cast<u16>(counter) : 1;
}

}  // namespace qo
