// The parsed view of one host block (CBlockReader), its lookups, and the cursor over a
// chain of blocks (CBlockList). Every walk is bounded by the end of the document the
// block lives in; an overrun raises the reader's failure code (1 for outside bytes,
// 9 when the library checks what it wrote itself).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "hostdoc/records.h"
#include "platform/winapi.h"

namespace qo {

// Parse options.
constexpr u8 kParseNames = 1;         // collect the names
constexpr u8 kParseInsertPoints = 2;  // absent sections get the place they would stand
constexpr u8 kParseRepairText = 4;    // replace unpaired surrogates and non-characters

// The sections of a block in the order they stand; the field data section has its
// two parts after it.
enum BlockSection : u32 {
  kSecRuns,
  kSecCharFormats,
  kSecParagraphs,
  kSecParaFormats,
  kSecObjects,
  kSecLegacyTables,
  kSecCellFormats,
  kSecFieldData,
  kSecFieldDataKind0,
  kSecFieldDataOther,
  kSecCharFormatExt,   // F 0x0001
  kSecCodePage,        // F 0x0002
  kSecParaFormatExt,   // F 0x0004
  kSecRunExt,          // F 0x0008
  kSecParagraphExt,    // F 0x0010
  kSecLegacyTables2,   // F 0x0020
  kSecFrames,          // F 0x0040
  kSecSectionRanges,   // F 0x0080
  kSecNames,           // F 0x0100
  kSecObjectExt,       // F 0x0200
  kSecCellFormatExt,   // F 0x0400
  kSecTables,          // F 0x0800
  kSecCharRanges,      // F 0x1000
  kSecEditableRanges,  // F 0x2000
  kSecRangeRecords,    // F 0x4000
  kSecCellExt,         // G 0x0001
  kSecVariable2,       // G 0x0002
  kSecPositions,       // G 0x0004
  kSecTabLeaders,      // G 0x0008
  kSecNamedRanges,     // G 0x0010
  kSecCommentRanges,   // G 0x0020
  kSecNoteEntries,     // G 0x0040
  kBlockSectionCount
};

struct RunView {
  const u8* run = nullptr;  // CharRun
  u32 index = 0;            // 1-based
  const u8* ext = nullptr;  // CharRunExt or null
  const u8* format = nullptr;
  const u8* formatExt = nullptr;
};

struct ParagraphView {
  const u8* paragraph = nullptr;
  u32 index = 0;
  const u8* ext = nullptr;  // HostParagraphExt or null
  const u8* format = nullptr;
  const u8* formatExt = nullptr;
  const u8* leaders = nullptr;
};

struct CellView {
  const u8* table = nullptr;  // innermost table that holds the position
  u32 depth = 0;              // tables that hold the position
  const u8* cell = nullptr;
  u32 indexInTable = 0;       // 0-based
  u32 indexInBlock = 0;       // 0-based among the cells of all F 0x0800 tables
  const u8* cellFormat = nullptr;
  const u8* cellFormatExt = nullptr;
  const u8* cellExt = nullptr;
};

// The parsed part of a reader: plain pointers, counts and sizes.
struct CBlockView {
  const u8* limit = nullptr;
  u32 overrunCode = kResultBadInput;

  const u8* next = nullptr;
  const u8* block = nullptr;
  const u8* blockHeader = nullptr;
  u32 parsedSize = 0;
  u32 charCount = 0;
  u32 length = 0;
  u32 runCount = 0;
  u32 charFormatCount = 0;
  u32 paragraphCount = 0;
  u32 paraFormatCount = 0;
  u32 objectCount = 0;
  u32 legacyTableCount = 0;
  u32 cellFormatCount = 0;
  u32 fieldDataCount = 0;
  u32 sectionFlags = 0;
  u32 codePage = 0;

  u32 kind0FieldCount = 0;
  u32 otherFieldCount = 0;
  u32 legacyTable2Count = 0;
  u32 frameCount = 0;
  u32 sectionRangeCount = 0;
  u32 nameCount = 0;
  u32 tableCount = 0;
  u32 cellCount = 0;
  u32 charRangeCount = 0;
  u32 editableRangeCount = 0;
  u32 rangeRecordCount = 0;
  u32 sectionFlags2 = 0;
  u32 variable2Count = 0;
  u32 positionCount = 0;
  u32 namedRangeCount = 0;
  u32 commentCount = 0;
  u32 noteCount = 0;

  u32 charWidth = 0;

  u32 objectBytes = 0;
  u32 fieldDataBytes = 0;
  u32 kind0FieldBytes = 0;
  u32 otherFieldBytes = 0;
  u32 legacyTableBytes = 0;
  u32 legacyTable2Bytes = 0;
  u32 frameBytes = 0;
  u32 nameBytes = 0;
  u32 tableBytes = 0;
  u32 variable2Bytes = 0;
  u32 noteBytes = 0;

  // n + 1 UTF-16 characters: the reader's copy of the block's text (converted for
  // 8-bit text, repaired with option 4); the block's own bytes are never written.
  const char16_t* text = nullptr;
  const u8* section[kBlockSectionCount] = {};
  const u8* sectionEnd[kBlockSectionCount] = {};
  const u8* secondFlagWord = nullptr;  // the G word, when F has 0x8000

  u32 firstPosition = 0;
  u32 endPosition = 0;
  u32 index = 0;
  u8 isLast = 0;

  const u8* text8 = nullptr;
};

class CBlockReader : public CBlockView {
 public:
  CBlockReader() = default;
  // Copies keep their own text and range copies.
  CBlockReader(const CBlockReader& other) { *this = other; }
  CBlockReader(CBlockReader&& other) noexcept { *this = std::move(other); }
  CBlockReader& operator=(const CBlockReader& other);
  CBlockReader& operator=(CBlockReader&& other) noexcept;

  // The end of the document that holds the blocks, and the code an overrun raises.
  void SetLimit(const u8* end, u32 failCode = kResultBadInput) {
    limit = end;
    overrunCode = failCode;
  }

  void Reset();
  // Parses the block at the address, or at next when it is null.
  void Parse(const u8* block, const u8& options);
  void Parse(const u8* block, const u8* end, u8 options) {
    SetLimit(end, overrunCode);
    Parse(block, options);
  }

  // Parses n blocks from first with options 0; the address after the last.
  const u8* SkipBlocks(const u8* first, u32 n);
  static CBlockReader Open(const u8* first, u32 n, const u8* end, u32 failCode = kResultBadInput);

  bool GetRunAt(u32 p, RunView& out) const;
  bool GetParagraphAt(u32 p, ParagraphView& out) const;
  bool GetTableCellAt(u32 p, CellView& out) const;
  bool GetName(u32 i, std::u16string& out) const;
  // The 130-byte in-memory format of character format i (0-based); false beyond c2.
  bool GetCharFormatFont(u32 i, u8 out[130]) const;

  const u8* Section(BlockSection s) const { return section[s]; }
  u32 TextLength() const { return charCount; }

  std::u16string textStore;
  std::vector<std::u16string> names;
  std::vector<std::array<u8, block_section_range::kSize>> sectionCopies;

 private:
  void Walk();
  void ConvertText8();
  void RepairText();
  void Rebind(bool ownText, bool ownRanges);
};

// Parses n blocks from first within [first, end); the address after the last.
const u8* SkipBlocks(const u8* first, u32 n, const u8* end, u32 failCode = kResultBadInput);

// The field-data record with that id and kind: kind 0 in the kind-0 part, any other
// kind in the other part; null when there is none.
const u8* FindVariableRecord(const CBlockReader& reader, u16 id, u8 kind);

// Fills the 130-byte in-memory character format of format i (0-based).
void GetCharFormatFont(u8 out[130], const u8* formats, const u8* extensions, u32 i);

// Copies 14 four-byte tab stops into a 109-byte paragraph format; null gives the
// unused stops {0, 1, 0x7FFF}. Returns the table used.
const u8* SetParagraphTabs(u8* paragraphFormat, const u8* tabs);
const u8* DefaultParagraphTabs();

// Moves the end of section range i (0-based) to end on the reader's private copy of
// the ranges: following ranges start after it, and those left empty are removed;
// first and last get the 1-based numbers of the removed ranges (0 when none).
void AdjustListLevels(CBlockReader& reader, u32 i, u32 end, u32& firstRemoved, u32& lastRemoved);
inline void MoveSectionBreak(CBlockReader& reader, u32 i, u32 end, u32& firstRemoved, u32& lastRemoved) {
  AdjustListLevels(reader, i, end, firstRemoved, lastRemoved);
}

// The 80-byte cell format of a block's cell: its 28 bytes, then the 52-byte extension,
// or zeros with the four border colours automatic when the block has none.
void GetCellFormat(u8 out[cell_format::kSize], const u8* cellFormat, const u8* cellFormatExt);

// A paragraph's style number, from its extension (0 without one).
u16 ParagraphStyleNumber(const u8* paragraphExt);

class CBlockList {
 public:
  CBlockList() = default;
  CBlockList(const CBlockList&) = delete;
  CBlockList& operator=(const CBlockList&) = delete;

  // Readers for n blocks chained from blocks[0]; positioned on the first.
  CBlockReader* Build(const u8* const* blocks, u32 n, const u8& options, const u8* end,
                      u32 failCode = kResultBadInput);
  CBlockReader* Build(const u8* first, u32 n, u8 options, const u8* end, u32 failCode = kResultBadInput) {
    return Build(&first, n, options, end, failCode);
  }
  CBlockReader* First();
  CBlockReader* Next();
  u32 Count() const { return count; }
  CBlockReader& At(u32 i) { return *readers[i]; }
  // The sum of a block's count field over the blocks that have section s, in 64 bits
  // so that a caller can reserve for it.
  u64 SectionTotal(BlockSection s, u32 CBlockView::*count) {
    u64 total = 0;
    for (u32 b = 0; b < this->count; ++b) {
      if (readers[b]->Section(s)) total += (*readers[b]).*count;
    }
    return total;
  }

  std::vector<std::unique_ptr<CBlockReader>> readers;
  CBlockReader* current = nullptr;
  CBlockReader* nextReader = nullptr;
  u32 count = 0;
  u32 index = 0;
  u8 positioned = 0;

 private:
  void Append(const u8* first, u32 n, u8 options, const u8* end, u32 failCode);
  void Position();
};

}  // namespace qo
