// Parses host blocks into CBlockReader views, bounded by the end of their document,
// and answers the reader's lookups.
#include "hostdoc/blockreader.h"

#include <cstring>

#include "hostdoc/cursor.h"
#include "platform/bytes.h"
#include "platform/utf.h"

namespace qo {
namespace {

using namespace section_flag;
using namespace section_flag2;

// A section of fixed-size entries: count x size bytes, nothing when the count is 0.
const u8* TakeEntries(ByteCursor& c, u64 count, u64 size) { return c.Take(count * size); }

// Steps over count records of head bytes whose u32 at lengthAt counts the data after
// the head; returns the bytes taken.
u64 TakeFramed(ByteCursor& c, u64 count, u64 head, size_t lengthAt) {
  const u8* start = c.Pos();
  for (u64 i = 0; i < count; ++i) {
    c.Need(head);
    const u32 dataLength = LoadU32(c.Pos() + lengthAt);
    c.Take(head + dataLength);
  }
  return static_cast<u64>(c.Pos() - start);
}

// Steps over count tables; adds their cells to cells.
u64 TakeTables(ByteCursor& c, u64 count, u32* cells) {
  const u8* start = c.Pos();
  for (u64 i = 0; i < count; ++i) {
    c.Need(host_table::kHeadSize);
    const u64 n = static_cast<u64>(LoadU16(c.Pos() + host_table::kRows)) * LoadU16(c.Pos() + host_table::kColumns);
    c.Take(host_table::kHeadSize + n * host_table_cell::kSize);
    if (cells) *cells += static_cast<u32>(n);
  }
  return static_cast<u64>(c.Pos() - start);
}


}  // namespace

void CBlockReader::Reset() {
  const u8* keepLimit = limit;
  const u32 keepCode = overrunCode;
  static_cast<CBlockView&>(*this) = CBlockView();
  limit = keepLimit;
  overrunCode = keepCode;
}

void CBlockReader::Rebind(bool ownText, bool ownRanges) {
  if (ownText) text = textStore.data();
  if (ownRanges) section[kSecSectionRanges] = sectionCopies[0].data();
}

CBlockReader& CBlockReader::operator=(const CBlockReader& other) {
  if (this == &other) return *this;
  const bool ownText = other.text && other.text == other.textStore.data();
  const bool ownRanges =
      !other.sectionCopies.empty() && other.section[kSecSectionRanges] == other.sectionCopies[0].data();
  static_cast<CBlockView&>(*this) = other;
  textStore = other.textStore;
  names = other.names;
  sectionCopies = other.sectionCopies;
  Rebind(ownText, ownRanges);
  return *this;
}

CBlockReader& CBlockReader::operator=(CBlockReader&& other) noexcept {
  if (this == &other) return *this;
  const bool ownText = other.text && other.text == other.textStore.data();
  const bool ownRanges =
      !other.sectionCopies.empty() && other.section[kSecSectionRanges] == other.sectionCopies[0].data();
  static_cast<CBlockView&>(*this) = other;
  textStore = std::move(other.textStore);
  names = std::move(other.names);
  sectionCopies = std::move(other.sectionCopies);
  Rebind(ownText, ownRanges);
  other.text = nullptr;
  return *this;
}

void CBlockReader::Parse(const u8* at, const u8& options) {
  const u8* target = at ? at : next;
  textStore.clear();
  names.clear();
  sectionCopies.clear();
  Reset();
  if (!target || !limit) ThrowFilterError(overrunCode);
  block = target;
  Walk();

  if (options & kParseNames) {
    const u8* p = section[kSecNames];
    for (u32 i = 0; i < nameCount; ++i) {
      std::u16string name;
      for (; LoadU16(p) != 0; p += 2) name.push_back(static_cast<char16_t>(LoadU16(p)));
      p += 2;
      names.push_back(std::move(name));
    }
  }
  if (options & kParseInsertPoints) {
    const u8* running = sectionEnd[kSecParaFormats];
    for (u32 s = kSecObjects; s < kBlockSectionCount; ++s) {
      if (s == kSecFieldDataKind0 || s == kSecFieldDataOther) continue;  // inside the field data
      if (s == kSecCellExt && secondFlagWord) running = secondFlagWord + 2;
      if (section[s]) {
        running = sectionEnd[s];
      } else {
        section[s] = running;
        sectionEnd[s] = running;
      }
    }
  }
  if (charWidth == 1) ConvertText8();
  text = textStore.data();
  if (options & kParseRepairText) RepairText();
}

void CBlockReader::Walk() {
  ByteCursor c(block, limit, overrunCode);
  const u32 word = c.U32();
  charCount = word & 0xFFFF;
  charWidth = (word >> 16) == kBlockTextWide ? 2 : 1;
  const u8* textBytes = c.Take(static_cast<u64>(charCount + 1) * charWidth);
  if (charWidth == 2) {
    textStore.resize(charCount + 1);
    for (u32 i = 0; i <= charCount; ++i) textStore[i] = static_cast<char16_t>(LoadU16(textBytes + 2 * i));
  } else {
    text8 = textBytes;
  }

  blockHeader = c.Take(block_header::kSize);
  length = LoadU32(blockHeader + block_header::kLength);
  runCount = LoadU16(blockHeader + block_header::kRunCount);
  charFormatCount = LoadU16(blockHeader + block_header::kCharFormatCount);
  paragraphCount = LoadU16(blockHeader + block_header::kParagraphCount);
  paraFormatCount = LoadU16(blockHeader + block_header::kParaFormatCount);
  objectCount = LoadU16(blockHeader + block_header::kObjectCount);
  legacyTableCount = LoadU16(blockHeader + block_header::kLegacyTableCount);
  cellFormatCount = LoadU16(blockHeader + block_header::kCellFormatCount);
  fieldDataCount = LoadU16(blockHeader + block_header::kFieldDataCount);
  sectionFlags = LoadU16(blockHeader + block_header::kSectionFlags);
  if (!runCount || !charFormatCount || !paragraphCount || !paraFormatCount) ThrowFilterError(overrunCode);
  // The next block may not start beyond the document.
  const u64 nextOffset = static_cast<u64>(blockHeader - block) + 4 + length;
  if (nextOffset > static_cast<u64>(limit - block)) ThrowFilterError(overrunCode);
  next = block + nextOffset;

  auto mark = [&](BlockSection s, const u8* start) {
    section[s] = start;
    sectionEnd[s] = c.Pos();
  };
  auto entries = [&](BlockSection s, u64 count, u64 size) {
    const u8* start = TakeEntries(c, count, size);
    mark(s, start);
  };
  // A flag-gated section led by its own u16 count; the pointer is to the first entry.
  auto counted = [&](u32 flags, u16 bit, BlockSection s, u32& count) -> bool {
    if (!(flags & bit)) return false;
    count = c.U16();
    section[s] = c.Pos();
    return true;
  };

  entries(kSecRuns, runCount, char_run::kSize);
  entries(kSecCharFormats, charFormatCount, host_char_format::kSize);
  entries(kSecParagraphs, paragraphCount, host_paragraph::kSize);
  entries(kSecParaFormats, paraFormatCount, host_para_format::kSize);
  if (objectCount) {
    const u8* start = c.Pos();
    objectBytes = static_cast<u32>(TakeFramed(c, objectCount, block_object::kHeadSize, block_object::kDataLength));
    mark(kSecObjects, start);
  }
  if (legacyTableCount) {
    const u8* start = c.Pos();
    legacyTableBytes = static_cast<u32>(TakeTables(c, legacyTableCount, nullptr));
    mark(kSecLegacyTables, start);
  }
  if (cellFormatCount) entries(kSecCellFormats, cellFormatCount, cell_format::kHostSize);
  if (fieldDataCount) {
    const u8* start = c.Pos();
    // The leading run of kind-0 records, then the rest whatever their kinds.
    u32 i = 0;
    while (i < fieldDataCount) {
      c.Need(field_data::kHeadSize);
      if (c.Pos()[field_data::kKind] != 0) break;
      TakeFramed(c, 1, field_data::kHeadSize, field_data::kDataLength);
      ++i;
    }
    kind0FieldCount = i;
    if (i) {
      section[kSecFieldDataKind0] = start;
      sectionEnd[kSecFieldDataKind0] = c.Pos();
    }
    kind0FieldBytes = static_cast<u32>(c.Pos() - start);
    const u8* other = c.Pos();
    otherFieldCount = fieldDataCount - i;
    otherFieldBytes = static_cast<u32>(TakeFramed(c, otherFieldCount, field_data::kHeadSize, field_data::kDataLength));
    if (otherFieldCount) {
      section[kSecFieldDataOther] = other;
      sectionEnd[kSecFieldDataOther] = c.Pos();
    }
    fieldDataBytes = static_cast<u32>(c.Pos() - start);
    mark(kSecFieldData, start);
  }
  const u32 f = sectionFlags;
  if (f & kCharFormatExt) entries(kSecCharFormatExt, charFormatCount, host_char_format_ext::kSize);
  if (f & kCodePage) {
    entries(kSecCodePage, 1, block_code_page::kSize);
    codePage = LoadU32(section[kSecCodePage] + block_code_page::kCodePage);
  }
  if (f & kParaFormatExt) entries(kSecParaFormatExt, paraFormatCount, host_para_format_ext::kSize);
  if (f & kRunExt) entries(kSecRunExt, runCount, char_run_ext::kSize);
  if (f & kParagraphExt) entries(kSecParagraphExt, paragraphCount, host_paragraph_ext::kSize);
  if (counted(f, kSecondLegacyTables, kSecLegacyTables2, legacyTable2Count)) {
    legacyTable2Bytes = static_cast<u32>(TakeTables(c, legacyTable2Count, nullptr));
    sectionEnd[kSecLegacyTables2] = c.Pos();
  }
  if (counted(f, kFrames, kSecFrames, frameCount)) {
    frameBytes = static_cast<u32>(TakeFramed(c, frameCount, block_frame::kHeadSize, block_frame::kDataLength));
    sectionEnd[kSecFrames] = c.Pos();
  }
  if (counted(f, kSectionRanges, kSecSectionRanges, sectionRangeCount)) {
    TakeEntries(c, sectionRangeCount, block_section_range::kSize);
    sectionEnd[kSecSectionRanges] = c.Pos();
  }
  if (counted(f, kNames, kSecNames, nameCount)) {
    const u8* start = c.Pos();
    for (u32 i = 0; i < nameCount; ++i) {
      while (LoadU16(c.Take(2)) != 0) {
      }
    }
    nameBytes = static_cast<u32>(c.Pos() - start);
    sectionEnd[kSecNames] = c.Pos();
  }
  if ((f & kObjectExt) && objectCount) entries(kSecObjectExt, objectCount, block_object_ext::kSize);
  if ((f & kCellFormatExt) && cellFormatCount) entries(kSecCellFormatExt, cellFormatCount, cell_format::kExtSize);
  if (counted(f, kTables, kSecTables, tableCount)) {
    tableBytes = static_cast<u32>(TakeTables(c, tableCount, &cellCount));
    sectionEnd[kSecTables] = c.Pos();
  }
  if (counted(f, kCharRanges, kSecCharRanges, charRangeCount)) {
    TakeEntries(c, charRangeCount, block_char_range::kSize);
    sectionEnd[kSecCharRanges] = c.Pos();
  }
  if (counted(f, kEditableRanges, kSecEditableRanges, editableRangeCount)) {
    TakeEntries(c, editableRangeCount, block_char_range::kSize);
    sectionEnd[kSecEditableRanges] = c.Pos();
  }
  if (counted(f, kRangeRecords, kSecRangeRecords, rangeRecordCount)) {
    TakeEntries(c, rangeRecordCount, block_range_record::kSize);
    sectionEnd[kSecRangeRecords] = c.Pos();
  }
  if (f & kSecondFlagWord) {
    secondFlagWord = c.Pos();
    sectionFlags2 = c.U16();
    const u32 g = sectionFlags2;
    if ((g & kCellExt) && cellCount) entries(kSecCellExt, cellCount, host_table_cell_ext::kSize);
    if (counted(g, kSecondVariable, kSecVariable2, variable2Count)) {
      variable2Bytes =
          static_cast<u32>(TakeFramed(c, variable2Count, field_data::kHeadSize, field_data::kDataLength));
      sectionEnd[kSecVariable2] = c.Pos();
    }
    if (counted(g, kPositionRecords, kSecPositions, positionCount)) {
      TakeEntries(c, positionCount, block_position::kSize);
      sectionEnd[kSecPositions] = c.Pos();
    }
    if (g & kTabLeaders) entries(kSecTabLeaders, paraFormatCount, host_tab_leaders::kSize);
    if (counted(g, kNamedRanges, kSecNamedRanges, namedRangeCount)) {
      TakeEntries(c, namedRangeCount, block_named_range::kSize);
      sectionEnd[kSecNamedRanges] = c.Pos();
    }
    if (counted(g, kCommentRanges, kSecCommentRanges, commentCount)) {
      TakeEntries(c, commentCount, block_comment::kSize);
      sectionEnd[kSecCommentRanges] = c.Pos();
    }
    if (counted(g, kNoteEntries, kSecNoteEntries, noteCount)) {
      noteBytes = static_cast<u32>(TakeFramed(c, noteCount, block_note::kHeadSize, block_note::kDataLength));
      sectionEnd[kSecNoteEntries] = c.Pos();
    }
  }
  parsedSize = static_cast<u32>(c.Pos() - block);
}

void CBlockReader::RepairText() {
  std::u16string& t = textStore;
  for (u32 i = 0; i < charCount; ++i) {
    const char16_t ch = t[i];
    if (IsHighSurrogate(ch)) {
      if (i + 1 < charCount && IsLowSurrogate(t[i + 1])) {
        const u32 cp = CombineSurrogates(ch, t[i + 1]);
        if ((cp & 0xFFFE) == 0xFFFE) t[i] = t[i + 1] = host_char::kPending;
        ++i;
      } else {
        t[i] = host_char::kPending;
      }
    } else if (IsLowSurrogate(ch) || (ch >= host_char::kNonCharFirst && ch <= host_char::kNonCharLast) || ch == 0xFFFE ||
               ch == 0xFFFF) {
      t[i] = host_char::kPending;
    }
  }
}

const u8* CBlockReader::SkipBlocks(const u8* first, u32 n) {
  next = first;
  for (u32 i = 0; i < n; ++i) Parse(nullptr, 0);
  return next;
}

CBlockReader CBlockReader::Open(const u8* first, u32 n, const u8* end, u32 failCode) {
  CBlockReader reader;
  reader.SetLimit(end, failCode);
  reader.SkipBlocks(first, n);
  return reader;
}

const u8* SkipBlocks(const u8* first, u32 n, const u8* end, u32 failCode) {
  CBlockReader reader;
  reader.SetLimit(end, failCode);
  return reader.SkipBlocks(first, n);
}

bool CBlockReader::GetRunAt(u32 p, RunView& out) const {
  out = RunView();
  if (p > charCount) return false;
  for (u32 i = 0; i < runCount; ++i) {
    const u8* run = section[kSecRuns] + i * char_run::kSize;
    const u32 len = LoadU16(run + char_run::kLength);
    if (len == 0) continue;
    const u32 last = LoadU16(run + char_run::kStart) + len - 1;
    if (last < p) continue;
    const u32 format = LoadU16(run + char_run::kFormatIndex);
    if (format == 0 || format > charFormatCount) return false;
    out.run = run;
    out.index = i + 1;
    if (section[kSecRunExt] && (sectionFlags & kRunExt)) out.ext = section[kSecRunExt] + i * char_run_ext::kSize;
    out.format = section[kSecCharFormats] + (format - 1) * host_char_format::kSize;
    if (sectionFlags & kCharFormatExt) out.formatExt = section[kSecCharFormatExt] + (format - 1) * host_char_format_ext::kSize;
    return true;
  }
  return true;
}

bool CBlockReader::GetParagraphAt(u32 p, ParagraphView& out) const {
  out = ParagraphView();
  if (p > charCount) return false;
  for (u32 i = 0; i < paragraphCount; ++i) {
    const u8* para = section[kSecParagraphs] + i * host_paragraph::kSize;
    if (LoadU16(para + host_paragraph::kEnd) < p) continue;
    const u32 format = LoadU16(para + host_paragraph::kFormatIndex);
    if (format == 0 || format > paraFormatCount) return false;
    out.paragraph = para;
    out.index = i + 1;
    if (sectionFlags & kParagraphExt) out.ext = section[kSecParagraphExt] + i * host_paragraph_ext::kSize;
    out.format = section[kSecParaFormats] + (format - 1) * host_para_format::kSize;
    if (sectionFlags & kParaFormatExt) out.formatExt = section[kSecParaFormatExt] + (format - 1) * host_para_format_ext::kSize;
    if ((sectionFlags & kSecondFlagWord) && (sectionFlags2 & kTabLeaders))
      out.leaders = section[kSecTabLeaders] + (format - 1) * host_tab_leaders::kSize;
    return true;
  }
  return false;
}

bool CBlockReader::GetTableCellAt(u32 p, CellView& out) const {
  out = CellView();
  if (p > charCount) return false;
  if (legacyTableCount || legacyTable2Count) return false;
  const u8* table = section[kSecTables];
  u32 cellBase = 0;
  for (u32 t = 0; t < tableCount && (sectionFlags & kTables); ++t) {
    const u32 cells = static_cast<u32>(LoadU16(table + host_table::kRows)) * LoadU16(table + host_table::kColumns);
    const u8* cell0 = table + host_table::kHeadSize;
    const u8* step = cell0 + static_cast<size_t>(cells) * host_table_cell::kSize;
    if (cells) {
      const u32 firstStart = LoadU16(cell0 + host_table_cell::kStart);
      const u32 lastEnd = LoadU16(cell0 + (cells - 1) * host_table_cell::kSize + host_table_cell::kEnd);
      if (firstStart > p) break;
      if (lastEnd >= p) {
        out.depth += 1;
        out.table = table;
        out.cell = nullptr;
        for (u32 k = 0; k < cells; ++k) {
          const u8* cell = cell0 + k * host_table_cell::kSize;
          const u32 start = LoadU16(cell + host_table_cell::kStart);
          const u32 end = LoadU16(cell + host_table_cell::kEnd);
          if (end >= start && end >= p) {
            out.cell = cell;
            out.indexInTable = k;
            out.indexInBlock = cellBase + k;
            break;
          }
        }
        if (!out.cell) return false;
        const u32 format = LoadU16(out.cell + host_table_cell::kCellFormatIndex);
        if (format == 0 || format > cellFormatCount) return false;
        out.cellFormat = section[kSecCellFormats] + (format - 1) * cell_format::kHostSize;
        out.cellFormatExt =
            (sectionFlags & kCellFormatExt) ? section[kSecCellFormatExt] + (format - 1) * cell_format::kExtSize : nullptr;
        out.cellExt = ((sectionFlags & kSecondFlagWord) && (sectionFlags2 & kCellExt))
                          ? section[kSecCellExt] + out.indexInBlock * host_table_cell_ext::kSize
                          : nullptr;
      }
    }
    cellBase += cells;
    table = step;
  }
  return true;
}

bool CBlockReader::GetName(u32 i, std::u16string& out) const {
  out.clear();
  if (i == 0 || i > names.size()) return false;
  out = names[i - 1];
  return true;
}

bool CBlockReader::GetCharFormatFont(u32 i, u8 out[130]) const {
  if (i >= charFormatCount) return false;
  qo::GetCharFormatFont(out, section[kSecCharFormats],
                        (sectionFlags & kCharFormatExt) ? section[kSecCharFormatExt] : nullptr, i);
  return true;
}

const u8* FindVariableRecord(const CBlockReader& reader, u16 id, u8 kind) {
  const u8* p = kind == 0 ? reader.section[kSecFieldDataKind0] : reader.section[kSecFieldDataOther];
  const u32 n = kind == 0 ? reader.kind0FieldCount : reader.otherFieldCount;
  if (!p) return nullptr;
  for (u32 i = 0; i < n; ++i) {
    if (LoadU16(p + field_data::kFieldId) == id && p[field_data::kKind] == kind) return p;
    p += field_data::kHeadSize + LoadU32(p + field_data::kDataLength);
  }
  return nullptr;
}

const u8* DefaultParagraphTabs() {
  static const std::array<u8, para_format_record::kTabCount * para_format_record::kTabSize> kTabs = [] {
    std::array<u8, para_format_record::kTabCount * para_format_record::kTabSize> t{};
    for (size_t k = 0; k < para_format_record::kTabCount; ++k) {
      t[k * 4] = kHostLeaderNone;
      t[k * 4 + 1] = 1;  // left
      StoreU16(&t[k * 4 + 2], 0x7FFF);
    }
    return t;
  }();
  return kTabs.data();
}

const u8* SetParagraphTabs(u8* paragraphFormat, const u8* tabs) {
  const u8* used = tabs ? tabs : DefaultParagraphTabs();
  std::memcpy(paragraphFormat + para_format_record::kTabs, used,
              para_format_record::kTabCount * para_format_record::kTabSize);
  return used;
}

void AdjustListLevels(CBlockReader& r, u32 i, u32 end, u32& firstRemoved, u32& lastRemoved) {
  firstRemoved = lastRemoved = 0;
  if (i >= r.sectionRangeCount || !(r.sectionFlags & kSectionRanges)) return;
  const u8* range = r.section[kSecSectionRanges] + i * block_section_range::kSize;
  if (LoadU16(range + block_section_range::kEnd) == end) return;
  static_assert(sizeof(r.sectionCopies[0]) == block_section_range::kSize);
  if (r.sectionCopies.empty()) {
    r.sectionCopies.resize(r.sectionRangeCount);
    for (u32 k = 0; k < r.sectionRangeCount; ++k)
      std::memcpy(r.sectionCopies[k].data(), r.section[kSecSectionRanges] + k * block_section_range::kSize,
                  block_section_range::kSize);
  }
  StoreU16(r.sectionCopies[i].data() + block_section_range::kEnd, end);
  u32 number = i + 2;  // the 1-based number of the next range as the block holds it
  for (size_t k = i + 1; k < r.sectionCopies.size(); ++number) {
    u8* next = r.sectionCopies[k].data();
    if (LoadU16(next + block_section_range::kStart) == end + 1) break;
    StoreU16(next + block_section_range::kStart, end + 1);
    if (LoadU16(next + block_section_range::kEnd) >= end + 1) break;
    r.sectionCopies.erase(r.sectionCopies.begin() + static_cast<std::ptrdiff_t>(k));
    if (!firstRemoved) firstRemoved = number;
    lastRemoved = number;
  }
  r.sectionRangeCount = static_cast<u32>(r.sectionCopies.size());
  r.section[kSecSectionRanges] = r.sectionCopies.empty() ? nullptr : r.sectionCopies[0].data();
}

void GetCellFormat(u8 out[cell_format::kSize], const u8* cellFormat, const u8* cellFormatExt) {
  std::memset(out, 0, cell_format::kSize);
  if (cellFormat) std::memcpy(out, cellFormat, cell_format::kHostSize);
  if (cellFormatExt) {
    std::memcpy(out + cell_format::kHostSize, cellFormatExt, cell_format::kExtSize);
  } else {
    for (size_t k = 0; k < 4; ++k) StoreU32(out + cell_format::kBorderColors + 4 * k, kColorAuto);
  }
}

u16 ParagraphStyleNumber(const u8* paragraphExt) {
  return paragraphExt ? LoadU16(paragraphExt + host_paragraph_ext::kStyleNumber) : 0;
}

void CBlockList::Append(const u8* first, u32 n, u8 options, const u8* end, u32 failCode) {
  u32 position = 0;
  const u8* at = first;
  for (u32 i = 0; i < n; ++i) {
    auto reader = std::make_unique<CBlockReader>();
    reader->SetLimit(end, failCode);
    reader->Parse(at, options);
    reader->firstPosition = position;
    position += reader->charCount;
    reader->endPosition = position;
    reader->index = i + 1;
    at = reader->next;
    readers.push_back(std::move(reader));
  }
  if (!readers.empty()) readers.back()->isLast = 1;
}

CBlockReader* CBlockList::Build(const u8* const* blocks, u32 n, const u8& options, const u8* end, u32 failCode) {
  readers.clear();
  current = nextReader = nullptr;
  count = index = 0;
  positioned = 0;
  if (!blocks || n == 0) return nullptr;
  Append(blocks[0], n, options, end, failCode);
  count = n;
  Position();
  return current;
}

void CBlockList::Position() {
  current = readers.empty() ? nullptr : readers[0].get();
  nextReader = readers.size() > 1 ? readers[1].get() : nullptr;
  index = current ? 1 : 0;
  positioned = current ? 1 : 0;
}

CBlockReader* CBlockList::First() {
  if (!positioned) Position();
  return current;
}

CBlockReader* CBlockList::Next() {
  positioned = 0;
  if (!current || !nextReader) return nullptr;
  current = nextReader;
  ++index;
  nextReader = index < readers.size() ? readers[index].get() : nullptr;
  return current;
}

}  // namespace qo
