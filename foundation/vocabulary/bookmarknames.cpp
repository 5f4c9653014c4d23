// The reserved bookmark prefixes and their test.
#include "foundation/vocabulary/bookmarknames.h"

#include "foundation/keywords.h"

namespace qo {

static_assert(std::size(ReservedBookmarkPrefixes) == kReservedBookmarkPrefixCount);

u32 IsReservedBookmark(std::u16string_view name) {
  if (name.size() < 4) return kReservedNone;
  for (u32 row = 0; row < kReservedBookmarkPrefixCount; ++row) {
    const std::u16string_view prefix = ReservedBookmarkPrefixes[row];
    if (name.size() < prefix.size()) continue;
    bool same = true;
    for (size_t i = 0; i < prefix.size() && same; ++i) {
      same = keyword_detail::FoldAscii(name[i]) == keyword_detail::FoldAscii(prefix[i]);
    }
    if (same) return row + 1;
  }
  return kReservedNone;
}

}  // namespace qo
