// Bookmarks, character ranges, table-of-contents ranges, revision ranges and editable
// ranges of a story: opening, closing, the fix-ups after a deletion, a truncation and a
// cut, and their conversion when the story is reset.
#include "hostdoc/ranges.h"

namespace qo {

CharRange MakeCharRange(u32 start, u32 end, u32 name) {
  CharRange r;
  r.SetU32(block_char_range::kStart, start);
  r.SetU32(block_char_range::kEnd, end);
  r.SetU16(block_char_range::kFlags, 1);
  r.SetU32(block_char_range::kColor, 255);
  r.SetU8(block_char_range::kValue, 60);
  r.SetU16(block_char_range::kNameIndex, name);
  return r;
}

std::shared_ptr<RangePermData> MakeRangePermData() { return std::make_shared<RangePermData>(); }

}  // namespace qo
