// What the property handlers, the token collectors and the appliers share: the style
// property token list, the readers of its border and shading groups, and the copy of
// a border set.
#pragma once

#include <vector>

#include "import/formatrecords.h"
#include "platform/winapi.h"

namespace qo {

// A flat list of 32-bit tokens. Keys are element and attribute ids as read
// (namespace row << 16 | name row); a group is its key, (attribute id, value) pairs
// and the end token.
using TokenList = std::vector<u32>;
inline constexpr u32 kTokenEnd = 0xFFFFFFFF;

// One border or shading group, cursor just after its key: the record is reset, then
// pairs are read up to and including the end token (true) or the end of the list
// (true). An attribute id the group does not know, or an id without its value, stops
// the reading at that id with false.
bool ReadBorderTokens(BorderSpec& out, const u32*& cursor, const u32* end);
bool ReadShadingTokens(ShadingSpec& out, const u32*& cursor, const u32* end);

void CopyBorderSet(BorderSet& to, const BorderSet& from);

// The BorderSet slot a border element (by element row) fills, or -1: w:start counts as
// left, w:end as right, w:insideH as between and w:insideV as bar.
i32 BorderSideOf(i32 elementRow);

// w:space in points to twips: negative counts as 0, and the product cannot wrap.
u32 BorderSpaceTwips(i64 points);

}  // namespace qo
