// The reader of a w:val number-format word (w:numFmt of list levels and note
// properties); the word table and the host codes are in the vocabulary.
#pragma once

#include "foundation/vocabulary/numberformats.h"
#include "markup/readingcore.h"

namespace qo {

inline constexpr u32 kNoNumberFormat = 0xFFFFFFFF;

// The row of the current element's w:val (either WordprocessingML namespace) in the
// number-format table, or kNoNumberFormat for none or an unknown word; the last w:val
// decides. Reads the attributes from the cursor's position on.
u32 ReadValNumberFormat(SaxReadingCore& core);

}  // namespace qo
