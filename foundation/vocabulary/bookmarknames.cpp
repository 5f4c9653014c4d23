// The reserved bookmark prefixes and their test, and the other bookmark name tests.
#include "foundation/vocabulary/bookmarknames.h"

#include "foundation/keywords.h"

namespace qo {

// Classifies bookmark and author names by prefix or whole word. The reserved prefixes and
// "UNKNOWN" ignore ASCII case, while "zvbm_" and "TOC_" must match exactly. The three TOC
// functions share one parser, so they accept the same names.
static_assert(std::size(ReservedBookmarkPrefixes) == kReservedBookmarkPrefixCount);

u32 IsReservedBookmark(std::u16string_view name) {
  // The shortest prefixes have 4 units, so nothing shorter can match.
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

// "zvbm_12_x" gives 8, the offset of "x"; "zvbm__" has no digit and gives 0.
u32 BookmarkSuffixLength(std::u16string_view name) {
  constexpr std::u16string_view prefix = u"zvbm_";
  if (name.size() < prefix.size() || name.substr(0, prefix.size()) != prefix) return 0;
  size_t at = prefix.size();
  while (at < name.size() && name[at] >= u'0' && name[at] <= u'9') ++at;
  if (at == prefix.size() || at >= name.size() || name[at] != u'_') return 0;
  return static_cast<u32>(at + 1);
}

// "TOC_007" returns 7 and writes "_Toc007", keeping the zeros. name must not view out, which is
// cleared before name is read.
u32 ConvertTocBookmarkName(std::u16string_view name, std::u16string& out) {
  constexpr std::u16string_view prefix = u"TOC_";
  out.clear();
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return 0;
  u64 value = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + static_cast<u64>(c - u'0');
    // Checking after each digit keeps the u64 from overflowing, however many digits follow.
    if (value > 0xFFFFFFFFu) return 0;
  }
  // Zero is the failure result, so "TOC_0" cannot be accepted.
  if (value == 0) return 0;
  out = u"_Toc";
  out.append(name.substr(prefix.size()));
  return static_cast<u32>(value);
}

u32 TocBookmarkNumber(std::u16string_view name) {
  std::u16string converted;
  return ConvertTocBookmarkName(name, converted);
}

bool IsTocBookmarkName(std::u16string_view name) { return TocBookmarkNumber(name) != 0; }

bool IsUnknownName(std::u16string_view name) {
  constexpr std::u16string_view unknown = u"UNKNOWN";
  if (name.size() != unknown.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (keyword_detail::FoldAscii(name[i]) != keyword_detail::FoldAscii(unknown[i])) return false;
  return true;
}

}  // namespace qo
