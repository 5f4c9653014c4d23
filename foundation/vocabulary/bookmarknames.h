// Bookmark names the host keeps for itself: the table-of-contents, hidden-link,
// cross-reference, go-back and OLE-link prefixes. Shared by the import, which drops
// or renames such bookmarks, and the export, which writes them back.
#pragma once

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

}  // namespace qo
