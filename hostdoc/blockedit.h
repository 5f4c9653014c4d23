// The in-place editors of a finished block (qo::TBlock): characters deleted and
// inserted, object and frame records, names and the footnote reference mark, with every
// stored position, count, flag and the block's length kept consistent. Each editor
// parses the block again after it changed size, and a block that is then not exactly
// one well-formed block is an internal failure (code 9).
#pragma once

#include <string>
#include <vector>

#include "hostdoc/blockreader.h"
#include "hostdoc/story.h"
#include "platform/winapi.h"

namespace qo {

class CStringTable;

// Fills the TBlock's run records (CharRun and its extension; without run extensions,
// zeros with a scale of 100) and format records (GetCharFormatFont) from its block.
void LoadBlockRuns(TBlock& block);

// Deletes the character at p (1-based); a paragraph end, an object mark or a position
// outside the text deletes nothing (0). The run records are loaded when they do not
// match the block. The reader is scratch space, reused across calls.
u32 DeleteBlockChar(TBlock& block, u16 p);
u32 DeleteBlockChar(TBlock& block, u16 p, CBlockReader& scratch);

// The first position at or after max(p, 1) that holds U+FDD0..U+FDEF, U+FFFE or
// U+FFFF; 0 when there is none.
u32 FindObjectChar(const TBlock& block, u32 p);
u32 FindObjectChar(const TBlock& block, u32 p, CBlockReader& scratch);

// Table sections (HostTables back to back, ending before end): every cell of n tables
// moved by delta (modulo 2^16); or a character inserted at p. Both return the end of
// the n tables.
u8* ShiftTableCells(u8* tables, const u8* end, u32 n, u16 delta);
u8* InsertTableCellChar(u8* tables, const u8* end, u32 n, u32 p);

// Inserts an object record of 20 + dataLength bytes for the object character at p:
// with reuseMark the pending U+FDD0 at p becomes U+0001, otherwise U+0001 is inserted
// at p (at most n + 1). With extension (or when the block has object extensions) the
// record gets a zeroed BlockObjectExt, whose address is given back. The record's
// address is returned; both stay valid until the block changes.
u8* InsertObjectIntoBlock(TBlock& block, u32 dataLength, u32 p, u8 reuseMark, u8** extension);

// InsertObjectIntoBlock with an extension, then: the block's end position and the
// items anchored after p follow an inserted character (an item anchored at p stays;
// telling the inline items there that must follow takes the drawing import's item
// fields); the record takes the width and height (clamped to 0..32767), the extension
// the names, the transparency from alpha (16.16) and the full width and height.
u8* InsertBlockObject(TBlock& block, u32 dataLength, u32 p, u16 nameIndex, u16 nameIndex2, u32 alpha, i32 width,
                      i32 height, u8 reuseMark);

// Appends a zeroed frame record of size bytes (at least the 60-byte head; its data
// length at 56 already says size - 60) and returns it; null when size is below 60.
u8* AppendFrameRecord(TBlock& block, u32 size);

// Gives names[index - 1] its 1-based number in the block's names, adding it when it
// is new (true then); an index outside names, or an empty name, gives 0.
bool AddBlockName(TBlock& block, const std::vector<std::u16string>& names, u32& index);
// Replaces the block's names by the list (a table's strings in id order); an empty
// list removes the section.
void WriteBlockNames(TBlock& block, const std::vector<std::u16string>& names);
void WriteBlockNames(TBlock& block, const CStringTable& table);

// Puts U+FDD1 (k = 1), or U+FDD1 and a paragraph end (k = 2), in front of the text,
// with a new run per character, a new character format and, for k = 2, a new first
// paragraph and paragraph format, all zeroed for the caller to fill.
void InsertNoteReferenceMark(TBlock& block, u32 k);

}  // namespace qo
