// Bookmark names the host keeps for itself: the table-of-contents, hidden-link,
// cross-reference, go-back and OLE-link prefixes; the generated "zvbm_<n>_" prefix; the
// host's "TOC_<n>" heading names and the "_Toc<n>" names they are written as; and the
// author name "UNKNOWN". Shared by the import and the export.
#pragma once

#include <string>
#include <string_view>

#include "platform/winapi.h"

namespace qo {

// The prefixes in the order they are tried; a name's number is its row + 1.
inline constexpr const char16_t* ReservedBookmarkPrefixes[] = {u"_TOC", u"_HLK", u"_HLT", u"_REF", u"_GOBACK", u"OLE_LINK"};
inline constexpr u32 kReservedBookmarkPrefixCount = 6;

// Numbers IsReservedBookmark answers.
inline constexpr u32 kReservedNone = 0;
inline constexpr u32 kReservedToc = 1;
inline constexpr u32 kReservedHiddenLink = 2;
inline constexpr u32 kReservedHiddenLinkTarget = 3;
inline constexpr u32 kReservedReference = 4;
inline constexpr u32 kReservedGoBack = 5;
inline constexpr u32 kReservedOleLink = 6;

// The number of the first prefix the name begins with, ASCII letters compared without
// case; 0 for none and for names of fewer than 4 characters.
u32 IsReservedBookmark(std::u16string_view name);

// A generated bookmark prefix: "zvbm_", at least one digit, "_"; its length, else 0.
u32 BookmarkSuffixLength(std::u16string_view name);

// "TOC_" and decimal digits whose value fits 32 bits and is not 0: out becomes "_Toc"
// and the same digits, and the value is returned; otherwise out is empty and 0.
u32 ConvertTocBookmarkName(std::u16string_view name, std::u16string& out);
u32 TocBookmarkNumber(std::u16string_view name);
bool IsTocBookmarkName(std::u16string_view name);

// The name "UNKNOWN" in any ASCII letter case, which stands for no author.
bool IsUnknownName(std::u16string_view name);

}  // namespace qo
