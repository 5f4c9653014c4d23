// Tables of contents: the host's 49-byte range record (hostdoc/records.h,
// block_named_range) read into TocRecord, its entries, and the TOC field's switches.
#pragma once

#include <utility>
#include <vector>

#include "export/markers.h"

namespace qo {

// Range record options.
constexpr u16 kTocOptionLinks = 0x1;         // the entries are hyperlinks
constexpr u16 kTocOptionPageNumbers = 0x2;   // the entries show page numbers
constexpr u16 kTocOptionRightAligned = 0x4;  // the page numbers follow a tab

// Outline levels a TOC field can show.
constexpr u8 kTocMaxLevel = 9;

// Paragraph style levels of entries: the reserved styles' numbers.
constexpr i32 kTocEntryLevelFirst = 1;   // TOC_Level1
constexpr i32 kTocEntryLevelLast = 10;   // TOC_Level10
constexpr i32 kTocEntryTitle = 11;       // TOC_Title
constexpr i32 kTocEntryOther = -1;

// The entries of one piece [start, end] of a table of contents (block positions, host
// range convention: start counts the characters before the range) into toc, and the
// pairs of link field id and bookmark name id into linkTargets; names is the story's
// table of host names. The number of entries of the piece that get a PAGEREF.
u32 CollectTocEntries(TocRecord& toc, CExport& exporter, CStringTable& names,
                      std::vector<std::pair<u32, u32>>& linkTargets, const CBlockReader& reader, u32 start, u32 end);

}  // namespace qo
