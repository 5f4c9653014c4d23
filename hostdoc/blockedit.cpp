// The in-place block editors. Each edit first changes positions in place, then opens or
// closes byte ranges from the back of the block to the front (so that the offsets taken
// from one parse stay good), then the header, then the text, and parses again.
#include "hostdoc/blockedit.h"

#include <algorithm>
#include <cstring>

#include "foundation/stringtable.h"
#include "hostdoc/blockbytes.h"
#include "hostdoc/outcursor.h"
#include "hostdoc/packers.h"
#include "platform/muldiv.h"

namespace qo {
namespace {

using namespace section_flag;
using namespace section_flag2;
using blockbytes::AddLength;
using blockbytes::AddU16Checked;
using blockbytes::AddU32Checked;
using blockbytes::At;
using blockbytes::Fail;
using blockbytes::Header;
using blockbytes::Insert;
using blockbytes::Offset;
using blockbytes::Remove;
using blockbytes::Reparse;
using blockbytes::SetU16Checked;

// Deletes characters, inserts objects, frame records and note marks, and rewrites the name list
// inside a finished block without building it anew. Each editor makes the bytes its own, parses
// them, and then works through the reader's section pointers, which are good only until the buffer
// is resized; hence offsets are saved and header fields changed before bytes are opened or closed.
// A closing parse checks that length, counts and sections agree again. The run records cached in
// the TBlock are either kept in step with the block or cleared. Character positions count from 1.
constexpr u32 kWideWord = kBlockTextWide << 16;
// The text follows a u32 word that holds the character count in its low half and the wide-text
// flag above it. The header's length field does not count the text, so edits of the text change
// this word and leave that length alone.
constexpr size_t kTextOffset = 4;
// Flag of a shape item whose record was written into a block.

// The counted sections of ranges with a u32 start at 0 and a u32 end at 4.
struct RangeSection {
  // The section's index in the reader's section array. The pointer there is to the first record;
  // the u16 record count lies in the two bytes before it.
  BlockSection section;
  u32 CBlockView::*count;
  size_t size;
  bool inSecondWord;  // gated by G
  u16 bit;
  // Only the named ranges have this off: a name whose characters are all deleted stays in the
  // block as an empty range.
  bool dropEmptied;   // a deletion that empties a record removes it
};
constexpr RangeSection kRangeSections[] = {
    {kSecCharRanges, &CBlockView::charRangeCount, block_char_range::kSize, false, kCharRanges, true},
    {kSecEditableRanges, &CBlockView::editableRangeCount, block_char_range::kSize, false, kEditableRanges, true},
    {kSecRangeRecords, &CBlockView::rangeRecordCount, block_range_record::kSize, false, kRangeRecords, true},
    {kSecNamedRanges, &CBlockView::namedRangeCount, block_named_range::kSize, true, kNamedRanges, false},
    {kSecCommentRanges, &CBlockView::commentCount, block_comment::kSize, true, kCommentRanges, true},
};
// The range code reads and writes a record's start at its first byte and its end at byte 4 without
// naming the fields, so a layout change must stop the build here.
static_assert(block_char_range::kStart == 0 && block_char_range::kEnd == 4);
static_assert(block_range_record::kStart == 0 && block_range_record::kEnd == 4);
static_assert(block_named_range::kStart == 0 && block_named_range::kEnd == 4);
static_assert(block_comment::kStart == 0 && block_comment::kEnd == 4);

bool HasSecondWord(const CBlockReader& r) { return r.sectionFlags & kSecondFlagWord; }
bool Present(const CBlockReader& r, bool inSecondWord, u16 bit) {
  // A flag of the second word counts only when the block has that word at all; the first word is
  // tested for it before G is looked at.
  return inSecondWord ? HasSecondWord(r) && (r.sectionFlags2 & bit) : (r.sectionFlags & bit);
}

template <class F>
void ForEachRange(TBlock& b, const CBlockReader& r, const RangeSection& s, F f) {
  if (!Present(r, s.inSecondWord, s.bit)) return;
  u8* p = At(b, r.section[s.section]);
  // f may change the record's fields but must not resize the buffer, because p points straight
  // into it.
  for (u32 i = 0; i < r.*s.count; ++i) f(p + i * s.size);
}

template <class F>
void ForEachPosition(TBlock& b, const CBlockReader& r, F f) {
  if (!Present(r, true, kPositionRecords)) return;
  u8* p = At(b, r.section[kSecPositions]);
  for (u32 i = 0; i < r.positionCount; ++i) f(p + i * block_position::kSize + block_position::kPosition);
}

template <class F>
void ForEachNote(TBlock& b, const CBlockReader& r, F f) {
  if (!Present(r, true, kNoteEntries)) return;
  u8* p = At(b, r.section[kSecNoteEntries]);
  for (u32 i = 0; i < r.noteCount; ++i) {
    f(p);
    // Entries vary in size, so the next one is found from the data length of this one. It is read
    // after f has run, which means f must leave that length as it is.
    p += block_note::kHeadSize + LoadU32(p + block_note::kDataLength);
  }
}

template <class F>
void ForEachFrameAnchor(TBlock& b, const CBlockReader& r, F f) {
  if (!(r.sectionFlags & kFrames)) return;
  u8* p = At(b, r.section[kSecFrames]);
  for (u32 i = 0; i < r.frameCount; ++i) {
    f(p + block_frame::kAnchor);
    p += block_frame::kHeadSize + LoadU32(p + block_frame::kDataLength);
  }
}

// f(first table, end of the section, table count) for the legacy, F 0x0020 and F 0x0800 tables.
template <class F>
void ForEachTableSection(TBlock& b, const CBlockReader& r, F f) {
  // The oldest tables are recognised by their count, the other two kinds by a flag bit.
  if (r.legacyTableCount) f(At(b, r.section[kSecLegacyTables]), r.sectionEnd[kSecLegacyTables], r.legacyTableCount);
  if (r.sectionFlags & kSecondLegacyTables)
    f(At(b, r.section[kSecLegacyTables2]), r.sectionEnd[kSecLegacyTables2], r.legacyTable2Count);
  if (r.sectionFlags & kTables) f(At(b, r.section[kSecTables]), r.sectionEnd[kSecTables], r.tableCount);
}

// Cells of one table, bounded by the section's end.
u8* TableCells(u8* table, const u8* end, u32* cells) {
  if (end < table || static_cast<size_t>(end - table) < host_table::kHeadSize) Fail();
  const u64 n = static_cast<u64>(LoadU16(table + host_table::kRows)) * LoadU16(table + host_table::kColumns);
  // The product is taken in 64 bits, since 65535 rows by 65535 columns would overflow 32. Once it
  // passes this check the cell array lies wholly inside the section, so callers can walk the
  // cells, and step to the next table behind the last one, without testing again.
  if (n * host_table_cell::kSize > static_cast<u64>(end - table) - host_table::kHeadSize) Fail();
  *cells = static_cast<u32>(n);
  return table + host_table::kHeadSize;
}
u8* CellAt(u8* cells, u32 k) { return cells + static_cast<size_t>(k) * host_table_cell::kSize; }

// A paragraph's stored start and end.
u8* ParagraphAt(TBlock& b, const CBlockReader& r, u32 i) {
  return At(b, r.section[kSecParagraphs]) + static_cast<size_t>(i) * host_paragraph::kSize;
}

// --- run records -----------------------------------------------------------------

u32 RunStart(const BlockRunRecord& x) { return LoadU16(x.data() + char_run::kStart); }
u32 RunLength(const BlockRunRecord& x) { return LoadU16(x.data() + char_run::kLength); }
// An empty run ends one before its start: start 4 with length 0 gives 3. The result is signed
// because start 0 with length 0 gives -1.
i64 RunLast(const BlockRunRecord& x) { return static_cast<i64>(RunStart(x)) + RunLength(x) - 1; }
u16 RunField(const BlockRunRecord& x) { return LoadU16(x.data() + char_run::kFieldId); }
u16 RunFormat(const BlockRunRecord& x) { return LoadU16(x.data() + char_run::kFormatIndex); }
void SetRunStart(BlockRunRecord& x, i64 v) { SetU16Checked(x.data() + char_run::kStart, v); }
void SetRunLength(BlockRunRecord& x, i64 v) { SetU16Checked(x.data() + char_run::kLength, v); }
// Bytes 6 to 37 of a run record: everything but format, start and length.
bool SameRunAttributes(const BlockRunRecord& a, const BlockRunRecord& c) {
  return RunFormat(a) == RunFormat(c) &&
         std::memcmp(a.data() + char_run::kBaselineShift, c.data() + char_run::kBaselineShift,
                     a.size() - char_run::kBaselineShift) == 0;
}

// Fills the TBlock's cached runs and formats from the parsed block. A cached run is the base
// record with its extension right behind it, whether or not the block stores extensions.
void LoadRuns(TBlock& b, const CBlockReader& r) {
  b.runs.resize(r.runCount);
  b.formats.resize(r.charFormatCount);
  const bool ext = r.sectionFlags & kRunExt;
  for (u32 i = 0; i < r.runCount; ++i) {
    u8* rec = b.runs[i].data();
    std::memcpy(rec, r.section[kSecRuns] + i * char_run::kSize, char_run::kSize);
    if (ext) {
      std::memcpy(rec + char_run::kSize, r.section[kSecRunExt] + i * char_run_ext::kSize, char_run_ext::kSize);
    } else {
      std::memset(rec + char_run::kSize, 0, char_run_ext::kSize);
      // Without stored extensions the attributes are all zero but for the scale, whose neutral
      // value is 100.
      StoreU16(rec + char_run::kSize + char_run_ext::kScale, 100);
    }
  }
  for (u32 i = 0; i < r.charFormatCount; ++i) r.GetCharFormatFont(i, b.formats[i].data());
}

// Removes every field data record of id.
void RemoveFieldRecords(TBlock& b, CBlockReader& r, u16 id) {
  if (!r.fieldDataCount) return;
  // The records to keep are moved down over the ones that go, so a single removal at the end
  // closes the whole gap. With records of 10, 20 and 10 bytes and the middle one matching, read
  // ends at 40 and write at 20, and the last 20 bytes are cut.
  u8* base = At(b, r.section[kSecFieldData]);
  const size_t at = Offset(b, base);
  size_t read = 0;
  size_t write = 0;
  u32 kept = 0;
  for (u32 i = 0; i < r.fieldDataCount; ++i) {
    const size_t size = field_data::kHeadSize + LoadU32(base + read + field_data::kDataLength);
    if (LoadU16(base + read + field_data::kFieldId) != id) {
      if (write != read) std::memmove(base + write, base + read, size);
      write += size;
      ++kept;
    }
    read += size;
  }
  // When nothing matched no byte has moved, so the block and the reader are still good as they
  // are.
  if (kept == r.fieldDataCount) return;
  SetU16Checked(Header(b, r, block_header::kFieldDataCount), kept);
  AddLength(b, r, -static_cast<i64>(read - write));
  Remove(b, at + write, read - write);
  Reparse(b, r, kParseInsertPoints);
}

// Removes character format k (1-based) from both format sections; the run records'
// higher indexes drop by one. A block keeps at least one format.
void RemoveCharFormat(TBlock& b, CBlockReader& r, u32 k) {
  if (k == 0 || k > r.charFormatCount || r.charFormatCount <= 1) return;
  const bool ext = r.sectionFlags & kCharFormatExt;
  // Both offsets are taken before the first removal, after which the reader's pointers no longer
  // fit. The extension lies further back in the block and is removed first, so the offset of the
  // base format stays right.
  const size_t extAt = ext ? Offset(b, r.section[kSecCharFormatExt]) + (k - 1) * host_char_format_ext::kSize : 0;
  const size_t at = Offset(b, r.section[kSecCharFormats]) + (k - 1) * host_char_format::kSize;
  AddU16Checked(Header(b, r, block_header::kCharFormatCount), -1);
  AddLength(b, r, -static_cast<i64>(host_char_format::kSize + (ext ? host_char_format_ext::kSize : 0)));
  if (ext) Remove(b, extAt, host_char_format_ext::kSize);
  Remove(b, at, host_char_format::kSize);
  Reparse(b, r, kParseInsertPoints);
  b.formats.erase(b.formats.begin() + (k - 1));
  // Only the cached runs are renumbered here. The run section in the block still has the old
  // indexes until WriteRuns stores the cache, so a caller has to end with that. With format 2
  // removed, a run using 3 now uses 2, and one using 1 keeps it.
  for (auto& run : b.runs) {
    const u32 f = RunFormat(run);
    if (f > k) StoreU16(run.data() + char_run::kFormatIndex, f - 1);
  }
}

// Run i goes; so do its field's data when no neighbour carries the field, and its
// format when no other run uses it.
void RemoveRun(TBlock& b, CBlockReader& r, size_t i) {
  auto& runs = b.runs;
  // Field and format are read before the erase because both decisions below need them when the
  // record is gone. The format test then looks only at the runs that remain.
  const u16 field = RunField(runs[i]);
  const u16 format = RunFormat(runs[i]);
  const bool carried = (i > 0 && RunField(runs[i - 1]) == field) || (i + 1 < runs.size() && RunField(runs[i + 1]) == field);
  runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
  if (field && !carried) RemoveFieldRecords(b, r, field);
  if (std::none_of(runs.begin(), runs.end(), [&](const BlockRunRecord& x) { return RunFormat(x) == format; }))
    RemoveCharFormat(b, r, format);
}

// The run records after the character at p was deleted.
void DeleteFromRuns(TBlock& b, CBlockReader& r, u32 p) {
  auto& runs = b.runs;
  size_t i = 0;
  while (i < runs.size() && RunLast(runs[i]) < p) ++i;
  // Starts beyond the end, so that the join at the bottom does nothing unless a run was really
  // removed.
  size_t gap = runs.size() + 1;  // where runs were removed
  if (i < runs.size()) {
    const u32 start = RunStart(runs[i]);
    // The run keeps at least one character, so only its length changes: start 3 with length 4
    // becomes 3 and 3, also when p is 3 itself.
    if (start < p || (start == p && RunLength(runs[i]) > 1)) {
      SetRunLength(runs[i], RunLength(runs[i]) - 1);
      ++i;
    } else if (start == p) {
      // The run held only this character; the empty runs right after it go as well.
      do {
        if (runs.size() == 1) {  // a block keeps one run, empty if need be
          // The test on the start tells the run that held the character from a later one that has
          // become the last survivor. The later run keeps its length, and as i still points at it
          // the loop below moves it back.
          if (RunStart(runs[i]) == p) {
            SetRunLength(runs[i], 0);
            ++i;
          }
          break;
        }
        RemoveRun(b, r, i);
        // After the erase, i is already the next run. An empty run there starts at p + 1 and so
        // ends at p, which keeps the loop going; a run with text ends after p and stops it.
        gap = i;
      } while (i < runs.size() && RunLast(runs[i]) <= p);
    }
  }
  for (size_t k = i; k < runs.size(); ++k) SetRunStart(runs[k], static_cast<i64>(RunStart(runs[k])) - 1);
  // Without this, text that was split only by the deleted character would stay in two equal runs.
  // Runs 1 to 3 and 5 to 6 with the character at 4 removed become start 1 length 3 and start 4
  // length 2, then one run of length 5.
  if (gap > 0 && gap < runs.size() && SameRunAttributes(runs[gap - 1], runs[gap])) {
    SetRunLength(runs[gap - 1], static_cast<i64>(RunLength(runs[gap - 1])) + RunLength(runs[gap]));
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(gap));
  }
}

// Writes the run records back into the run sections, which may have lost entries.
void WriteRuns(TBlock& b, CBlockReader& r) {
  const size_t m = b.runs.size();
  // A deletion can only lower the number of runs, and a block keeps at least one, so anything else
  // means that cache and block do not belong together.
  if (m == 0 || m > r.runCount) Fail();
  const bool ext = r.sectionFlags & kRunExt;
  if (m != r.runCount) {
    const size_t gone = r.runCount - m;
    // Which records went does not matter here: the tail of each section is cut to the new count,
    // and all the remaining records are then written over from the cache.
    const size_t extAt = ext ? Offset(b, r.section[kSecRunExt]) + m * char_run_ext::kSize : 0;
    const size_t at = Offset(b, r.section[kSecRuns]) + m * char_run::kSize;
    SetU16Checked(Header(b, r, block_header::kRunCount), static_cast<i64>(m));
    AddLength(b, r, -static_cast<i64>(gone * (char_run::kSize + (ext ? char_run_ext::kSize : 0))));
    if (ext) Remove(b, extAt, gone * char_run_ext::kSize);
    Remove(b, at, gone * char_run::kSize);
    Reparse(b, r, kParseInsertPoints);
  }
  u8* runs = At(b, r.section[kSecRuns]);
  OutCursor runsOut(runs, runs + m * char_run::kSize);
  PackBlockRuns(b.runs, runsOut);
  runsOut.Finish();
  if (ext) {
    u8* exts = At(b, r.section[kSecRunExt]);
    OutCursor extsOut(exts, exts + m * char_run_ext::kSize);
    PackBlockRunExtensions(b.runs, extsOut);
    extsOut.Finish();
  }
}

// Closes a counted section that lost records: kept of count stay at its front. An
// emptied section goes with its count and flag bit, and an emptied G the G word.
void DropRangeTail(TBlock& b, CBlockReader& r, const RangeSection& s, u32 count, u32 kept) {
  const size_t at = Offset(b, r.section[s.section]);
  const size_t tail = static_cast<size_t>(count - kept) * s.size;
  if (kept) {
    // The count word lies just before the first record, and the records to keep have already been
    // moved to the front by the caller.
    SetU16Checked(At(b, r.section[s.section]) - 2, kept);
    AddLength(b, r, -static_cast<i64>(tail));
    Remove(b, at + kept * s.size, tail);
    Reparse(b, r, kParseInsertPoints);
    return;
  }
  // Nothing is left, so the flag bit is cleared and the count word goes with the records, hence
  // the 2 extra bytes. The parser goes by the flag bits, so bit and bytes have to disappear
  // together.
  u8* flags = s.inSecondWord ? At(b, r.secondFlagWord) : Header(b, r, block_header::kSectionFlags);
  StoreU16(flags, LoadU16(flags) & ~s.bit);
  AddLength(b, r, -static_cast<i64>(tail + 2));
  Remove(b, at - 2, tail + 2);
  Reparse(b, r, kParseInsertPoints);
  // Taking out the last section that G announces leaves G at zero. The word itself is then removed
  // and its own bit in the first flag word cleared.
  if (s.inSecondWord && r.sectionFlags2 == 0) {
    const size_t word = Offset(b, r.secondFlagWord);
    u8* f = Header(b, r, block_header::kSectionFlags);
    StoreU16(f, LoadU16(f) & ~kSecondFlagWord);
    AddLength(b, r, -2);
    Remove(b, word, 2);
    Reparse(b, r, kParseInsertPoints);
  }
}

// A deletion at p in one range section: a start or end at or after p moves back; a
// range that held p ends one earlier and, where the section drops emptied ranges, goes
// when its end is then not after its start.
void DeleteInRanges(TBlock& b, CBlockReader& r, const RangeSection& s, u32 p) {
  if (!Present(r, s.inSecondWord, s.bit)) return;
  u8* base = At(b, r.section[s.section]);
  const u32 count = r.*s.count;
  u32 kept = 0;
  for (u32 i = 0; i < count; ++i) {
    u8* rec = base + i * s.size;
    // For p = 4, a range 3 to 5 becomes 3 to 4 and stays. A range 3 to 4 becomes 3 to 3 and is
    // dropped where the section drops emptied ranges. A range 4 to 6 becomes 3 to 5, moving as a
    // whole because its start is not before p. A start that moves is at least p, and p at least 1,
    // so it cannot fall below zero.
    const u32 start = LoadU32(rec);
    u32 end = LoadU32(rec + 4);
    bool drop = false;
    if (start >= p) {
      StoreU32(rec, start - 1);
      if (end >= p) StoreU32(rec + 4, end - 1);
    } else if (p <= end) {
      StoreU32(rec + 4, --end);
      drop = s.dropEmptied && end <= start;
    }
    if (drop) continue;
    // Kept records close up over dropped ones as the loop goes; DropRangeTail then only has to cut
    // the end.
    if (kept != i) std::memmove(base + kept * s.size, rec, s.size);
    ++kept;
  }
  if (kept != count) DropRangeTail(b, r, s, count, kept);
}

// Every stored position after the character at p was deleted, except the runs.
void ShiftPositionsOnDelete(TBlock& b, CBlockReader& r, u32 p) {
  bool found = false;
  for (u32 i = 0; i < r.paragraphCount; ++i) {
    u8* para = ParagraphAt(b, r, i);
    if (found) AddU16Checked(para + host_paragraph::kStart, -1);
    // The first paragraph that ends at or after p held the character, so just its end moves; every
    // later one moves as a whole. Deleting at 3 turns paragraphs 1 to 5 and 6 to 9 into 1 to 4 and
    // 5 to 8.
    if (found || LoadU16(para + host_paragraph::kEnd) >= p) {
      AddU16Checked(para + host_paragraph::kEnd, -1);
      found = true;
    }
  }
  ForEachFrameAnchor(b, r, [&](u8* anchor) {
    // An anchor equal to p stays, since the character that followed now stands at p.
    if (LoadU16(anchor) > p) AddU16Checked(anchor, -1);
  });
  // Section ranges and cells: a start after p moves back, an end that held p follows
  // (also when p was the last character, which would otherwise overlap the next one).
  auto span = [&](u8* start, u8* end) {
    // With cells 3 to 5 and 6 to 8 and p = 5, the first becomes 3 to 4 and the second 5 to 7, so
    // they still meet without a gap. A span that ends before p is left alone.
    const u32 s = LoadU16(start);
    if (s > p) {
      AddU16Checked(start, -1);
      AddU16Checked(end, -1);
    } else if (p <= LoadU16(end)) {
      AddU16Checked(end, -1);
    }
  };
  if (r.sectionFlags & kSectionRanges) {
    u8* range = At(b, r.section[kSecSectionRanges]);
    for (u32 i = 0; i < r.sectionRangeCount; ++i, range += block_section_range::kSize)
      span(range + block_section_range::kStart, range + block_section_range::kEnd);
  }
  if (r.sectionFlags & kTables) {
    u8* table = At(b, r.section[kSecTables]);
    for (u32 t = 0; t < r.tableCount; ++t) {
      u32 cells = 0;
      u8* cell0 = TableCells(table, r.sectionEnd[kSecTables], &cells);
      for (u32 k = 0; k < cells; ++k) span(CellAt(cell0, k) + host_table_cell::kStart, CellAt(cell0, k) + host_table_cell::kEnd);
      table = CellAt(cell0, cells);
    }
  }
  ForEachPosition(b, r, [&](u8* pos) {
    if (LoadU32(pos) >= p) AddU32Checked(pos, -1);
  });
  ForEachNote(b, r, [&](u8* note) {
    if (LoadU32(note + block_note::kStart) >= p) AddU32Checked(note + block_note::kStart, -1);
    if (LoadU32(note + block_note::kEnd) >= p) AddU32Checked(note + block_note::kEnd, -1);
  });
  // The range sections last: removals change the block's size.
  for (const RangeSection& s : kRangeSections) DeleteInRanges(b, r, s, p);
}

// Every stored position after a character was inserted at p; true when no run holds
// p and the last run carries a field, so that a run must be appended.
bool ShiftPositionsOnInsert(TBlock& b, const CBlockReader& r, u32 p) {
  u8* runs = At(b, r.section[kSecRuns]);
  // The run that now holds p takes the new character. An insertion at 5 before a run from 5 to 7
  // makes that run 5 to 8, and the run in front of it is unchanged. Empty runs are passed over, as
  // they hold no position. The block must have at least one run and one paragraph.
  u32 holder = r.runCount;
  for (u32 i = 0; i < r.runCount; ++i) {
    const u8* run = runs + i * char_run::kSize;
    const u32 len = LoadU16(run + char_run::kLength);
    if (len && LoadU16(run + char_run::kStart) + len - 1 >= p) {
      holder = i;
      break;
    }
  }
  bool append = false;
  if (holder < r.runCount) {
    AddU16Checked(runs + holder * char_run::kSize + char_run::kLength, 1);
    for (u32 i = holder + 1; i < r.runCount; ++i) AddU16Checked(runs + i * char_run::kSize + char_run::kStart, 1);
  } else {
    u8* last = runs + (r.runCount - 1) * char_run::kSize;
    // The new character comes after all runs. It must not become part of the field that the last
    // run carries, so the run is left alone here and the caller adds a plain one. Without a field
    // the last run simply grows.
    if (LoadU16(last + char_run::kFieldId)) append = true;
    else AddU16Checked(last + char_run::kLength, 1);
  }

  // When no paragraph reaches p, as for text added at the very end, the last paragraph takes the
  // character.
  u32 first = r.paragraphCount - 1;
  for (u32 i = 0; i < r.paragraphCount; ++i) {
    if (LoadU16(ParagraphAt(b, r, i) + host_paragraph::kEnd) >= p) {
      first = i;
      break;
    }
  }
  AddU16Checked(ParagraphAt(b, r, first) + host_paragraph::kEnd, 1);
  for (u32 i = first + 1; i < r.paragraphCount; ++i) {
    AddU16Checked(ParagraphAt(b, r, i) + host_paragraph::kStart, 1);
    AddU16Checked(ParagraphAt(b, r, i) + host_paragraph::kEnd, 1);
  }

  ForEachTableSection(b, r, [&](u8* tables, const u8* end, u32 n) { InsertTableCellChar(tables, end, n, p); });

  if (r.sectionFlags & kSectionRanges) {
    u8* range = At(b, r.section[kSecSectionRanges]);
    bool found = false;
    for (u32 i = 0; i < r.sectionRangeCount; ++i, range += block_section_range::kSize) {
      if (found) AddU16Checked(range + block_section_range::kStart, 1);
      if (found || LoadU16(range + block_section_range::kEnd) >= p) {
        AddU16Checked(range + block_section_range::kEnd, 1);
        found = true;
      }
    }
  }
  for (const RangeSection& s : kRangeSections) {
    ForEachRange(b, r, s, [&](u8* rec) {
      // A range 3 to 5 becomes 4 to 6 for p = 3 and 3 to 6 for p = 5, and is unchanged for p = 6.
      if (LoadU32(rec + 4) >= p) AddU32Checked(rec + 4, 1);
      if (LoadU32(rec) >= p) AddU32Checked(rec, 1);
    });
  }
  ForEachPosition(b, r, [&](u8* pos) {
    if (LoadU32(pos) >= p) AddU32Checked(pos, 1);
  });
  ForEachNote(b, r, [&](u8* note) {
    if (LoadU32(note + block_note::kStart) >= p) {
      AddU32Checked(note + block_note::kStart, 1);
      AddU32Checked(note + block_note::kEnd, 1);
    }
  });
  // A frame is anchored at its paragraph's start, which an insertion there keeps.
  ForEachFrameAnchor(b, r, [&](u8* anchor) {
    if (LoadU16(anchor) > p) AddU16Checked(anchor, 1);
  });
  return append;
}

// The byte offset of object record index (0-based; the section's end for c5).
size_t ObjectOffset(const TBlock& b, const CBlockReader& r, u32 index) {
  const u8* p = r.section[kSecObjects];
  // Object records vary in size, so the only way to a record is over all the ones before it.
  for (u32 i = 0; i < index; ++i) p += block_object::kHeadSize + LoadU32(p + block_object::kDataLength);
  return Offset(b, p);
}

// The block's 16-bit extents hold 0 to 0x7FFF; a negative or larger size is brought to the nearer
// limit.
u16 ClampExtent(i32 v) { return static_cast<u16>(std::clamp<i32>(v, 0, 0x7FFF)); }

}  // namespace

void LoadBlockRuns(TBlock& block) {
  CBlockReader r;
  blockbytes::Parse(block, r, 0);
  LoadRuns(block, r);
}

u32 DeleteBlockChar(TBlock& block, u16 p) {
  CBlockReader r;
  return DeleteBlockChar(block, p, r);
}

u32 DeleteBlockChar(TBlock& b, u16 p, CBlockReader& r) {
  // Has to come before the parse, because the reader's pointers must lead into the bytes that are
  // going to be changed.
  blockbytes::MakeUnique(b);
  Reparse(b, r, kParseInsertPoints);
  const u32 n = r.charCount;
  // A return of 0 means that nothing was deleted. An object character is refused because its
  // record would be left without a place in the text, and a paragraph end because its paragraph
  // would be left without its end.
  if (p == 0 || p > n) return 0;
  const char16_t c = r.text[p - 1];
  if (c == host_char::kObject || c == host_char::kParagraphEnd) return 0;
  if (r.charWidth != 2) Fail();
  // The cache is reused when its counts agree with the block, so a series of deletions loads the
  // records only once. It is filled before the text moves.
  if (b.runs.size() != r.runCount || b.formats.size() != r.charFormatCount) LoadRuns(b, r);

  // The text goes first and is parsed again, because everything after it moves forward by two
  // bytes. The positions stored in the sections still describe the old text until the steps below
  // have run.
  Remove(b, kTextOffset + 2 * static_cast<size_t>(p - 1), 2);
  StoreU32(b.bytes.data, (n - 1) | kWideWord);
  Reparse(b, r, kParseInsertPoints);

  // The runs are settled in the cache and written back before the other positions shift. Removing
  // a run may also take field data or a format out of the block, and each such removal leaves the
  // reader freshly parsed for the next step.
  DeleteFromRuns(b, r, p);
  WriteRuns(b, r);
  ShiftPositionsOnDelete(b, r, p);
  Reparse(b, r, kParseInsertPoints);
  return 1;
}

u32 FindObjectChar(const TBlock& block, u32 p) {
  CBlockReader r;
  return FindObjectChar(block, p, r);
}

u32 FindObjectChar(const TBlock& block, u32 p, CBlockReader& r) {
  blockbytes::Parse(block, r, 0);
  // The search includes p itself and treats 0 like 1. Since positions start at 1, a result of 0
  // can only mean that no such character follows.
  for (u32 i = std::max(p, 1u); i <= r.charCount; ++i) {
    if (IsSpecialStoryChar(r.text[i - 1])) return i;
  }
  return 0;
}

// Moves all cells of n tables by the same amount and returns the end of the last table. The sums
// are stored without a range check, so the caller has to make sure that they fit 16 bits.
u8* ShiftTableCells(u8* tables, const u8* end, u32 n, u16 delta) {
  u8* table = tables;
  for (u32 t = 0; t < n; ++t) {
    u32 cells = 0;
    u8* cell0 = TableCells(table, end, &cells);
    for (u32 k = 0; k < cells; ++k) {
      u8* cell = CellAt(cell0, k);
      StoreU16(cell + host_table_cell::kStart, LoadU16(cell + host_table_cell::kStart) + delta);
      StoreU16(cell + host_table_cell::kEnd, LoadU16(cell + host_table_cell::kEnd) + delta);
    }
    table = CellAt(cell0, cells);
  }
  return table;
}

u8* InsertTableCellChar(u8* tables, const u8* end, u32 n, u32 p) {
  u8* table = tables;
  for (u32 t = 0; t < n; ++t) {
    u32 cells = 0;
    u8* cell0 = TableCells(table, end, &cells);
    // The step to the next table is taken before the test for an empty one, which would otherwise
    // be met again in the next round.
    table = CellAt(cell0, cells);
    if (!cells) continue;
    u32 from = cells;  // the first cell that moves on as a whole
    // Before the first cell the whole table moves. Inside the table the first cell that ends at or
    // after p grows and the cells behind it move. After the last cell neither happens and the
    // table stays. For cells 3 to 5 and 6 to 8 and p = 6, the first is unchanged and the second
    // becomes 6 to 9.
    if (p < LoadU16(cell0 + host_table_cell::kStart)) {
      from = 0;
    } else if (p <= LoadU16(CellAt(cell0, cells - 1) + host_table_cell::kEnd)) {
      for (u32 k = 0; k < cells; ++k) {
        if (LoadU16(CellAt(cell0, k) + host_table_cell::kEnd) >= p) {
          AddU16Checked(CellAt(cell0, k) + host_table_cell::kEnd, 1);
          from = k + 1;
          break;
        }
      }
    }
    for (u32 k = from; k < cells; ++k) {
      AddU16Checked(CellAt(cell0, k) + host_table_cell::kStart, 1);
      AddU16Checked(CellAt(cell0, k) + host_table_cell::kEnd, 1);
    }
  }
  return table;
}

// Makes room for an object record with dataLength bytes of data and puts its character into the
// text, either at a new position or over a pending mark that already stands at p. The returned
// pointer and the one in extension lead into the block's buffer and are good only until its next
// edit. Apart from its data length the new record is zero, to be filled by the caller.
u8* InsertObjectIntoBlock(TBlock& b, u32 dataLength, u32 p, u8 reuseMark, u8** extension) {
  blockbytes::MakeUnique(b);
  CBlockReader r;
  Reparse(b, r, kParseInsertPoints);
  if (r.charWidth != 2) Fail();
  const u32 n = r.charCount;
  const bool hadExt = r.sectionFlags & kObjectExt;
  // Object extensions come one for each object or not at all. A block that has them gets one more,
  // whether or not the caller asked for it. A block without them gets the whole section when one
  // is wanted: with two objects present, three zero entries, of which the caller fills one.
  const size_t extBytes =
      hadExt ? block_object_ext::kSize : (extension ? block_object_ext::kSize * (r.objectCount + 1) : 0);
  if (r.objectCount + 1 > 0xFFFF) Fail();
  u32 q = p;
  if (reuseMark) {
    // Replacing a mark changes no position, so it needs an exact p at a character that is still
    // pending, with the block's count of such marks above zero.
    if (b.specialCount == 0 || p == 0 || p > n || r.text[p - 1] != host_char::kPending) Fail();
  } else {
    // A position out of range is brought to the start or to just after the last character.
    q = std::clamp(p, 1u, n + 1);
    if (n + 2 > kMaxBlockChars) Fail();  // the closing paragraph then ends at n + 2
  }
  u32 index = 0;  // object characters before q
  // Object records are in the order of their characters, so the number of object characters before
  // q is the new record's index. This has to be counted before the text changes.
  for (u32 i = 1; i < q; ++i) index += r.text[i - 1] == host_char::kObject;
  if (index > r.objectCount) Fail();

  const bool appendRun = !reuseMark && ShiftPositionsOnInsert(b, r, q);
  const bool runExt = r.sectionFlags & kRunExt;
  // The last run is copied now, because the insertions below make the reader's pointers useless.
  // The copy gives the new run the same look as the text before it.
  BlockRunRecord last{};
  if (appendRun) {
    std::memcpy(last.data(), r.section[kSecRuns] + (r.runCount - 1) * char_run::kSize, char_run::kSize);
    if (runExt)
      std::memcpy(last.data() + char_run::kSize, r.section[kSecRunExt] + (r.runCount - 1) * char_run_ext::kSize,
                  char_run_ext::kSize);
  }
  const size_t runsEnd = Offset(b, r.sectionEnd[kSecRuns]);
  const size_t runExtEnd = runExt ? Offset(b, r.sectionEnd[kSecRunExt]) : 0;
  const size_t objectAt = ObjectOffset(b, r, index);
  // Without an extension section the pointer marks the place where the section would begin, so the
  // new entries go there from the first one on.
  const size_t extAt = Offset(b, r.section[kSecObjectExt]) + (hadExt ? index * block_object_ext::kSize : 0);
  const u64 recordBytes = static_cast<u64>(block_object::kHeadSize) + dataLength;
  const u64 runBytes = appendRun ? char_run::kSize + (runExt ? char_run_ext::kSize : 0) : 0;

  // Length, counts and flags are changed while the reader still fits the buffer; Header would work
  // from stale pointers after the first Insert.
  AddLength(b, r, static_cast<i64>(recordBytes + extBytes + runBytes));
  AddU16Checked(Header(b, r, block_header::kObjectCount), 1);
  if (appendRun) AddU16Checked(Header(b, r, block_header::kRunCount), 1);
  if (extBytes) {
    u8* f = Header(b, r, block_header::kSectionFlags);
    StoreU16(f, LoadU16(f) | kObjectExt);
  }
  Insert(b, extAt, extBytes);
  if (appendRun && runExt) {
    u8* ext = Insert(b, runExtEnd, char_run_ext::kSize);
    std::memcpy(ext, last.data() + char_run::kSize, char_run_ext::kSize);
    // The look is inherited, the field is not: the field's attributes and the special value are
    // cleared here, and its id, flags and kind in the base record below.
    ext[char_run_ext::kFieldAttrA] = 0;
    StoreU32(ext + char_run_ext::kFieldAttrC, 0);
    ext[char_run_ext::kFieldAttrB] = 0;
    StoreU16(ext + char_run_ext::kSpecialValue, 0);
  }
  StoreU32(Insert(b, objectAt, recordBytes) + block_object::kDataLength, dataLength);
  if (appendRun) {
    u8* run = Insert(b, runsEnd, char_run::kSize);
    std::memcpy(run, last.data(), char_run::kSize);
    StoreU16(run + char_run::kStart, q);
    StoreU16(run + char_run::kLength, 1);
    StoreU16(run + char_run::kFieldId, 0);
    run[char_run::kFieldFlags] = 0;
    run[char_run::kFieldKind] = 0;
  }
  const size_t charAt = kTextOffset + 2 * static_cast<size_t>(q - 1);
  if (reuseMark) {
    StoreU16(b.bytes.data + charAt, host_char::kObject);
  } else {
    StoreU16(Insert(b, charAt, 2), host_char::kObject);
    StoreU32(b.bytes.data, (n + 1) | kWideWord);
  }
  Reparse(b, r, kParseInsertPoints);
  // The pending mark has become a real object character, so there is one fewer left to fill.
  if (reuseMark) --b.specialCount;
  // The cached runs no longer match the block. Empty lists differ from the block's counts, so the
  // next deletion loads them again.
  b.runs.clear();
  b.formats.clear();
  if (extension) *extension = extBytes ? At(b, r.section[kSecObjectExt]) + index * block_object_ext::kSize : nullptr;
  return b.bytes.data + ObjectOffset(b, r, index);
}

u8* InsertBlockObject(TBlock& b, u32 dataLength, u32 p, u16 nameIndex, u16 nameIndex2, u32 alpha, i32 width,
                      i32 height, u8 reuseMark) {
  u8* ext = nullptr;
  // Asking for the extension makes sure that there is one, so ext can be written below without a
  // test.
  u8* rec = InsertObjectIntoBlock(b, dataLength, p, reuseMark, &ext);
  if (!reuseMark) {
    b.endPosition += 1;
    // Shape items already written have their place in the block and are moved there as frame
    // anchors; the ones still waiting are moved here, each with its whole tree.
    for (const auto& item : b.items) {
      if (item && !(item->flags & item_flag::kWritten) && item->anchorPosition > p)
        CFIShape::SetAnchorPosTree(*item, item->anchorPosition + 1);
    }
  }
  StoreU16(rec + block_object::kWidth, ClampExtent(width));
  StoreU16(rec + block_object::kHeight, ClampExtent(height));
  StoreU16(ext + block_object_ext::kNameIndex, nameIndex);
  // Alpha runs from 0 to 0x10000, where the upper end is opaque, and is turned round into a
  // transparency from 255 to 0. An alpha of 0 gives 255, 0x4000 gives 191, and 0x10000 or more
  // gives 0.
  const u32 transparency = alpha < 0x10000 ? static_cast<u32>(MulDiv(static_cast<i32>(0x10000 - alpha), 255, 0x10000)) : 0;
  StoreU16(ext + block_object_ext::kTransparency, transparency);
  // The extension holds the full 32-bit extents, which the record above can only hold clamped.
  StoreI32(ext + block_object_ext::kWidth, width);
  StoreI32(ext + block_object_ext::kHeight, height);
  StoreU16(ext + block_object_ext::kNameIndex2, nameIndex2);
  return rec;
}

u8* AppendFrameRecord(TBlock& b, u32 size) {
  // A record smaller than its own head could not be walked, so it is refused before anything
  // changes.
  if (size < block_frame::kHeadSize) return nullptr;
  blockbytes::MakeUnique(b);
  CBlockReader r;
  Reparse(b, r, kParseInsertPoints);
  const bool had = r.sectionFlags & kFrames;
  if (had && r.frameCount + 1 > 0xFFFF) Fail();
  size_t at = 0;
  if (had) {
    // With a frame section present, the record goes behind the last one and the count before the
    // first goes up by one. Otherwise the section is opened with a count of 1, and the record
    // starts after that word.
    at = Offset(b, r.sectionEnd[kSecFrames]);
    AddU16Checked(At(b, r.section[kSecFrames]) - 2, 1);
    AddLength(b, r, size);
    Insert(b, at, size);
  } else {
    const size_t sectionAt = Offset(b, r.section[kSecFrames]);
    u8* f = Header(b, r, block_header::kSectionFlags);
    StoreU16(f, LoadU16(f) | kFrames);
    AddLength(b, r, static_cast<i64>(size) + 2);
    StoreU16(Insert(b, sectionAt, static_cast<size_t>(size) + 2), 1);
    at = sectionAt + 2;
  }
  // The head tells its own size, so the block stays walkable until the caller fills it.
  StoreU32(b.bytes.data + at + block_frame::kDataLength, size - block_frame::kHeadSize);
  Reparse(b, r, kParseInsertPoints);
  return b.bytes.data + at;
}

// Turns a number in the import's name list into one in this block's own list; both count from 1.
// The result is true only when the block grew, so a caller holding pointers into it knows when
// they have become stale. For a missing or empty name, index becomes 0.
bool AddBlockName(TBlock& b, const std::vector<std::u16string>& names, u32& index) {
  if (index == 0 || index > names.size() || names[index - 1].empty()) {
    index = 0;
    return false;
  }
  CBlockReader r;
  Reparse(b, r, kParseNames);
  const std::u16string& name = names[index - 1];
  // The block's names are distinct; a name already there keeps its number.
  const auto found = std::find(r.names.begin(), r.names.end(), name);
  if (found != r.names.end()) {
    index = static_cast<u32>(found - r.names.begin()) + 1;
    return false;
  }
  std::vector<std::u16string> list = std::move(r.names);
  list.push_back(name);
  WriteBlockNames(b, list);
  index = static_cast<u32>(list.size());
  return true;
}

void WriteBlockNames(TBlock& b, const CStringTable& table) { WriteBlockNames(b, table.strings); }

void WriteBlockNames(TBlock& b, const std::vector<std::u16string>& names) {
  if (names.size() > 0xFFFF) Fail();
  u64 bytes = 0;
  for (const auto& s : names) {
    if (s.find(u'\0') != std::u16string::npos) Fail();  // would end the name early
    // Each name takes two bytes a character and two for its closing zero: "ab" and "c" need 6 and
    // 4, so 10 bytes, besides the count word.
    bytes += 2 * (static_cast<u64>(s.size()) + 1);
  }
  blockbytes::MakeUnique(b);
  CBlockReader r;
  Reparse(b, r, kParseInsertPoints);
  const bool had = r.sectionFlags & kNames;
  const size_t old = had ? r.nameBytes : 0;
  size_t at = Offset(b, r.section[kSecNames]);  // the first string, or where the section goes
  u8* f = Header(b, r, block_header::kSectionFlags);
  // An empty list is stored as no section at all, so the flag bit goes and the count word is
  // removed along with the strings.
  if (names.empty()) {
    if (!had) return;
    StoreU16(f, LoadU16(f) & ~kNames);
    AddLength(b, r, -static_cast<i64>(old + 2));
    Remove(b, at - 2, old + 2);
    Reparse(b, r, kParseInsertPoints);
    return;
  }
  if (had) {
    AddLength(b, r, static_cast<i64>(bytes) - static_cast<i64>(old));
    // Only the difference is opened or closed, at the end of the strings or within them. Old text
    // left in that space does no harm, as count and strings are all written again below.
    if (bytes > old) Insert(b, at + old, bytes - old);
    else Remove(b, at + bytes, old - bytes);
  } else {
    StoreU16(f, LoadU16(f) | kNames);
    AddLength(b, r, static_cast<i64>(bytes) + 2);
    Insert(b, at, bytes + 2);
    at += 2;
  }
  OutCursor w(b.bytes.data + at - 2, b.bytes.data + at + bytes);
  w.U16(static_cast<u32>(names.size()));
  for (const auto& s : names) {
    for (char16_t c : s) w.U16(c);
    w.U16(0);
  }
  w.Finish();
  Reparse(b, r, kParseInsertPoints);
}

// Puts a note reference mark at the start of the block. With k = 1 the mark joins the first
// paragraph; with k = 2 it gets a paragraph of its own, closed by a paragraph end. All stored
// positions move first, then the new records are opened, and the text comes last.
void InsertNoteReferenceMark(TBlock& b, u32 k) {
  if (k != 1 && k != 2) Fail();
  blockbytes::MakeUnique(b);
  CBlockReader r;
  Reparse(b, r, kParseInsertPoints);
  if (r.charWidth != 2) Fail();
  // The insertions below add run and paragraph extension entries without asking for the sections,
  // so both must exist.
  if (!(r.sectionFlags & kRunExt) || !(r.sectionFlags & kParagraphExt)) Fail();
  // The closing paragraph then ends at n + k + 1.
  if (r.charCount + k + 1 > kMaxBlockChars) Fail();
  const bool two = k == 2;
  // All counts are checked before the first byte changes.
  if (r.runCount + k > 0xFFFF || r.charFormatCount + 1 > 0xFFFF) Fail();
  if (two && (r.paragraphCount + 1 > 0xFFFF || r.paraFormatCount + 1 > 0xFFFF)) Fail();
  const u32 n = r.charCount;
  // Read before the paragraphs move, because the frame anchors below are compared with the old
  // end.
  const u32 firstEnd = LoadU16(r.section[kSecParagraphs] + host_paragraph::kEnd);

  // Positions move on by k.
  for (u32 i = 0; i < r.runCount; ++i) AddU16Checked(At(b, r.section[kSecRuns]) + i * char_run::kSize + char_run::kStart, k);
  for (u32 i = 0; i < r.paragraphCount; ++i) {
    u8* para = ParagraphAt(b, r, i);
    // A first paragraph 1 to 5 becomes 1 to 6 for k = 1, taking in the mark, and 3 to 7 for k = 2,
    // behind the new paragraph 1 to 2.
    if (i > 0 || two) AddU16Checked(para + host_paragraph::kStart, k);
    AddU16Checked(para + host_paragraph::kEnd, k);
  }
  ForEachTableSection(b, r, [&](u8* tables, const u8* end, u32 count) {
    // Positions stay below 65536 (checked above), so the shift cannot wrap.
    ShiftTableCells(tables, end, count, static_cast<u16>(k));
  });
  if (r.sectionFlags & kSectionRanges) {
    u8* range = At(b, r.section[kSecSectionRanges]);
    for (u32 i = 0; i < r.sectionRangeCount; ++i, range += block_section_range::kSize) {
      // The first section range keeps its start, so that the new characters belong to it.
      if (i > 0) AddU16Checked(range + block_section_range::kStart, k);
      AddU16Checked(range + block_section_range::kEnd, k);
    }
  }
  for (const RangeSection& s : kRangeSections) {
    ForEachRange(b, r, s, [&](u8* rec) {
      AddU32Checked(rec, k);
      AddU32Checked(rec + 4, k);
    });
  }
  ForEachPosition(b, r, [&](u8* pos) { AddU32Checked(pos, k); });
  ForEachNote(b, r, [&](u8* note) {
    AddU32Checked(note + block_note::kStart, k);
    AddU32Checked(note + block_note::kEnd, k);
  });
  ForEachFrameAnchor(b, r, [&](u8* anchor) {
    if (two) AddU16Checked(anchor, 2);
    else if (LoadU16(anchor) > firstEnd) AddU16Checked(anchor, 1);
  });

  const bool charFormatExt = r.sectionFlags & kCharFormatExt;
  const bool paraFormatExt = r.sectionFlags & kParaFormatExt;
  const bool leaders = HasSecondWord(r) && (r.sectionFlags2 & kTabLeaders);
  // The reader is good up to the first Insert, so every offset is taken here, for optional
  // sections too.
  const size_t leadersEnd = Offset(b, r.sectionEnd[kSecTabLeaders]);
  const size_t paragraphExtAt = Offset(b, r.section[kSecParagraphExt]);
  const size_t runExtAt = Offset(b, r.section[kSecRunExt]);
  const size_t paraFormatExtEnd = Offset(b, r.sectionEnd[kSecParaFormatExt]);
  const size_t charFormatExtEnd = Offset(b, r.sectionEnd[kSecCharFormatExt]);
  const size_t paraFormatsEnd = Offset(b, r.sectionEnd[kSecParaFormats]);
  const size_t paragraphsAt = Offset(b, r.section[kSecParagraphs]);
  const size_t charFormatsEnd = Offset(b, r.sectionEnd[kSecCharFormats]);
  const size_t runsAt = Offset(b, r.section[kSecRuns]);
  // The new formats go behind the existing ones, so no index already in use has to change.
  const u32 newFormat = r.charFormatCount + 1;
  const u32 newParaFormat = r.paraFormatCount + 1;

  // This sum has to match the insertions below byte for byte, as the closing parse checks the
  // block's size. The text is left out, since the length field does not count it.
  size_t added = k * (char_run::kSize + char_run_ext::kSize) + host_char_format::kSize +
                 (charFormatExt ? host_char_format_ext::kSize : 0);
  if (two)
    added += host_paragraph::kSize + host_paragraph_ext::kSize + host_para_format::kSize +
             (paraFormatExt ? host_para_format_ext::kSize : 0) + (leaders ? host_tab_leaders::kSize : 0);
  AddLength(b, r, static_cast<i64>(added));
  AddU16Checked(Header(b, r, block_header::kRunCount), k);
  AddU16Checked(Header(b, r, block_header::kCharFormatCount), 1);
  if (two) {
    AddU16Checked(Header(b, r, block_header::kParagraphCount), 1);
    AddU16Checked(Header(b, r, block_header::kParaFormatCount), 1);
  }

  // From the back of the block to the front; equal offsets put the later section's
  // entry after the earlier section's.
  if (two && leaders) Insert(b, leadersEnd, host_tab_leaders::kSize);
  if (two) Insert(b, paragraphExtAt, host_paragraph_ext::kSize);
  Insert(b, runExtAt, k * char_run_ext::kSize);
  if (two && paraFormatExt) Insert(b, paraFormatExtEnd, host_para_format_ext::kSize);
  if (charFormatExt) Insert(b, charFormatExtEnd, host_char_format_ext::kSize);
  if (two) Insert(b, paraFormatsEnd, host_para_format::kSize);
  if (two) {
    u8* para = Insert(b, paragraphsAt, host_paragraph::kSize);
    StoreU16(para + host_paragraph::kFormatIndex, newParaFormat);
    StoreU16(para + host_paragraph::kStart, 1);
    StoreU16(para + host_paragraph::kEnd, 2);
  }
  Insert(b, charFormatsEnd, host_char_format::kSize);
  u8* runs = Insert(b, runsAt, k * char_run::kSize);
  // Each new character has a run of its own, starting at 1 and 2, and both use the new format. The
  // existing runs were moved by k above and follow without a gap.
  for (u32 j = 0; j < k; ++j) {
    u8* run = runs + j * char_run::kSize;
    StoreU16(run + char_run::kFormatIndex, newFormat);
    StoreU16(run + char_run::kStart, j + 1);
    StoreU16(run + char_run::kLength, 1);
  }
  u8* text = Insert(b, kTextOffset, 2 * k);
  StoreU16(text, host_char::kNoteReference);
  if (two) StoreU16(text + 2, host_char::kParagraphEnd);
  StoreU32(b.bytes.data, (n + k) | kWideWord);
  Reparse(b, r, kParseInsertPoints);
  b.runs.clear();
  b.formats.clear();
}

}  // namespace qo
