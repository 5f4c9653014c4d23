// Number-format words of w:val attributes.
#include "import/numberformats.h"

#include "markup/corenames.h"

namespace qo {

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

}  // namespace qo
