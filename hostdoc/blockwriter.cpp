// Writes one story builder as one host block: the names gathered into the block's own
// list, the flags decided by content, the size computed, then every section in the
// order of the block layout.
#include "hostdoc/blockwriter.h"

#include <cstring>

#include "foundation/errors.h"
#include "foundation/stringtable.h"
#include "hostdoc/outcursor.h"
#include "hostdoc/packers.h"

namespace qo {

namespace {

using namespace section_flag;
using namespace section_flag2;

// Sections the import never fills: gates without a writer are cleared.
constexpr u16 kUnwrittenFlags = kCodePage | kSecondLegacyTables | kFrames;
constexpr u16 kUnwrittenFlags2 = kSecondVariable;

// The numbering texts and font of a paragraph format's extension, as name ids.
constexpr size_t kParaFormatNameFields[] = {host_para_format_ext::kPrefixText, host_para_format_ext::kSuffixText,
                                            host_para_format_ext::kBulletFont};
// The stride of the gathered paragraph format names: field k of format i is at i * 3 + k, so the
// bullet font of format 2 is entry 8. The gathering and patching loops both rely on this order.
constexpr size_t kNamesPerParaFormat = std::size(kParaFormatNameFields);

// Fixed values of the records the writer builds.
constexpr u16 kRangeFlags = 0x0408;
// Taken in place of kRangeFlags when a comment has a parent paragraph id; the two differ in bit
// 0x0200.
constexpr u16 kReplyFlags = 0x0608;
// Shared by the revision records and the comment ranges.
constexpr u32 kRangeColor = 0x0000FF00;
constexpr u8 kRangeValue = 60;
constexpr u16 kRangeRecordKind = 10;
constexpr u8 kCommentValue = 30;

// The number of id's string in the block's names; 0 for 0 or an id beyond its table.
u32 MapName(CStringTable& names, const CStringTable* from, u32 id) {
  // Ids are 1-based, so an id equal to Count() is the last valid one: with three strings, 3 is
  // interned and 4 gives 0. The string is copied before it goes into the block's list.
  if (id == 0 || !from || id > from->Count()) return 0;
  return names.Intern(std::u16string(from->GetString(id)));
}

// Names gathered before anything is written, in the order their records stand.
struct BlockNames {
  // Still grows after GatherNames: object strings and table cell names are added to it later, so
  // its count and size are final only after those steps.
  CStringTable list;
  std::vector<u32> paraFormats;  // kNamesPerParaFormat per format
  // Entry i belongs to record i of the matching builder list. The writer pairs them by index, so
  // those lists must keep their order and length between gathering and writing.
  std::vector<u32> charRanges, permissions, revisions, bookmarks, tocRanges, commentAuthors, commentTexts;
};

// Fills the block's list and keeps each record's new number aside; the builder's records keep
// their own ids, and the writer puts the new number into the output bytes. The flags matter just
// for the paragraph formats, because an empty record list adds no names. kParaFormatExt must
// therefore be settled before the call: set later, the writer would index an empty paraFormats.
void GatherNames(StoryBuilder& s, const BlockWriteContext& ctx, u16 flags, BlockNames& n) {
  if (flags & kParaFormatExt) {
    n.paraFormats.reserve(s.paragraphFormats.size() * kNamesPerParaFormat);
    for (const auto& f : s.paragraphFormats) {
      for (size_t at : kParaFormatNameFields)
        n.paraFormats.push_back(MapName(n.list, ctx.sharedNames, f.U16(para_format_record::kExtension + at)));
    }
  }
  for (const auto& r : s.charRanges)
    n.charRanges.push_back(MapName(n.list, &s.bookmarkNames, r.U16(block_char_range::kNameIndex)));
  // The editor is compared as a signed value: zero and negative values get number 0 without a look
  // at the table.
  for (const auto& p : s.permissions)
    n.permissions.push_back(static_cast<i32>(p->editor) > 0 ? MapName(n.list, ctx.editorNames, p->editor) : 0);
  for (const auto& r : s.revisions) n.revisions.push_back(MapName(n.list, ctx.userNames, r.Author()));
  for (const auto& b : s.bookmarks) n.bookmarks.push_back(MapName(n.list, &s.bookmarkNames, b.Name()));
  for (const auto& r : s.tocRanges) n.tocRanges.push_back(MapName(n.list, &s.rangeNames, r.U32(toc_range::kNameId)));
  for (const auto& c : s.comments) {
    n.commentAuthors.push_back(MapName(n.list, ctx.userNames, c.U32(comment_record::kAuthorId)));
    n.commentTexts.push_back(MapName(n.list, ctx.commentTexts, c.U32(comment_record::kTextId)));
  }
}

// A count-prefixed section of fixed entries.
u64 Counted(size_t count, size_t entry) { return 2 + static_cast<u64>(count) * entry; }

// Sizes are kept in 64 bits so that a sum past the u32 range can be seen before it is narrowed.
struct Layout {
  u16 f = 0, g = 0;
  u32 n = 0;  // characters, the closing one included
  u64 objectBytes = 0, fieldBytes = 0, nameBytes = 0;
  u32 sectionCells = 0;
  u64 cellFormats = 0;  // c7: the cell formats count only with a table to use them
  u64 length = 0;  // L: the bytes after the BlockHeader's length field
};

// Adds up what WriteStoryBlock will write, under the same flag tests and entry sizes. The buffer
// is allocated from this result, so a section added or changed there must be changed here too.
// Flags, object bytes, name bytes and cell counts must be final before the call.
void Measure(const StoryBuilder& s, Layout& m) {
  const u64 c1 = s.runs.size(), c2 = s.charFormats.size(), c3 = s.paragraphs.size(), c4 = s.paragraphFormats.size();
  const u64 c5 = s.objects.size(), c7 = m.cellFormats;
  // Without kSecondFlagWord the second word is not written, so its sections must count for
  // nothing.
  const u16 f = m.f, g = (f & kSecondFlagWord) ? m.g : 0;
  // The length field does not count itself. What remains of the header is the nine 16-bit values
  // the writer puts after it, ending with the first flag word.
  u64 L = block_header::kSize - 4;
  L += c1 * char_run::kSize + c2 * host_char_format::kSize + c3 * host_paragraph::kSize +
       c4 * host_para_format::kSize + m.objectBytes + c7 * cell_format::kHostSize + m.fieldBytes;
  if (f & kCharFormatExt) L += c2 * host_char_format_ext::kSize;
  if (f & kParaFormatExt) L += c4 * host_para_format_ext::kSize;
  if (f & kRunExt) L += c1 * char_run_ext::kSize;
  if (f & kParagraphExt) L += c3 * host_paragraph_ext::kSize;
  if (f & kSectionRanges) L += Counted(s.sections.size(), block_section_range::kSize);
  // Two bytes for the count, then the strings as WriteNames lays them out: two bytes per character
  // and two for the closing zero, so "ab" takes 6.
  if (f & kNames) L += 2 + m.nameBytes;
  // No count of its own: the number of entries is the object count in the header.
  if (f & kObjectExt) L += c5 * block_object_ext::kSize;
  if (f & kCellFormatExt) L += c7 * cell_format::kExtSize;
  if (f & kTables) {
    L += Counted(s.tables.tables.size(), host_table::kHeadSize) + u64{m.sectionCells} * host_table_cell::kSize;
  }
  if (f & kCharRanges) L += Counted(s.charRanges.size(), block_char_range::kSize);
  if (f & kEditableRanges) L += Counted(s.permissions.size(), block_char_range::kSize);
  if (f & kRangeRecords) L += Counted(s.revisions.size(), block_range_record::kSize);
  if (f & kSecondFlagWord) {
    L += 2;
    // The cell extensions have one entry per table cell, so they need the table section as well;
    // the writer makes the same double test.
    if ((g & kCellExt) && (f & kTables)) L += u64{m.sectionCells} * host_table_cell_ext::kSize;
    if (g & kPositionRecords) L += Counted(s.bookmarks.size(), block_position::kSize);
    if (g & kTabLeaders) L += c4 * host_tab_leaders::kSize;
    if (g & kNamedRanges) L += Counted(s.tocRanges.size(), block_named_range::kSize);
    if (g & kCommentRanges) L += Counted(s.comments.size(), block_comment::kSize);
    // A forced section without entries still takes the two bytes of its count.
    if (g & kNoteEntries) L += Counted(s.noteEntries.size(), block_note::kHeadSize);
  }
  m.length = L;
}

void WriteNames(const CStringTable& names, OutCursor& out) {
  out.U16(names.Count());
  // Strings carry no length; the closing zero is what separates them.
  for (const auto& str : names.strings) {
    for (char16_t c : str) out.U16(c);
    out.U16(0);
  }
}

// The object code writes bytes it measured itself: it must end where it said.
void CheckWritten(const u8* from, u64 bytes, const u8* end) {
  if (end != from + bytes) ThrowGeneralError();
}

}  // namespace

// Runs in a strict order: settle names and flags, measure, allocate, write, then hand the block
// over. It also changes the builder: object strings are renumbered, sections and items are
// emptied, and storyOffset moves on to the next block.
void WriteStoryBlock(StoryBuilder& s, BlockList& blocks, const BlockWriteContext& ctx) {
  if (s.runs.empty() || s.charFormats.empty() || s.paragraphs.empty() || s.paragraphFormats.empty())
    ThrowGeneralError();
  ++s.blocksWritten;

  Layout m;
  m.n = s.TextLength();
  if (m.n == 0) ThrowGeneralError();
  // The result is dropped: the call is there for its range check, since section bounds are later
  // written in 16 bits.
  Narrow16(m.n);  // the closing paragraph ends at n
  // The caller's flags are the base and content adds to them. A flag asked for without content
  // stays set, and both measuring and writing go by the flag: kCharRanges with no ranges gives a
  // section of just a zero count.
  m.f = static_cast<u16>(ctx.sectionFlags & ~kUnwrittenFlags);
  m.g = static_cast<u16>(ctx.sectionFlags2 & ~kUnwrittenFlags2);
  if (!s.sections.empty()) m.f |= kSectionRanges;

  BlockNames names;
  GatherNames(s, ctx, m.f, names);
  if (!s.charRanges.empty()) m.f |= kCharRanges;
  if (!s.permissions.empty()) m.f |= kEditableRanges;
  if (!s.revisions.empty()) m.f |= kRangeRecords;
  if (!s.bookmarks.empty()) m.g |= kPositionRecords;
  if (!s.tocRanges.empty()) m.g |= kNamedRanges;
  if (!s.comments.empty()) m.g |= kCommentRanges;
  // forceNoteSection asks for the section even when it has no entries.
  if (!s.noteEntries.empty() || s.forceNoteSection) m.g |= kNoteEntries;

  if (!s.objects.empty()) {
    if (!ctx.objects) ThrowGeneralError();
    m.objectBytes = ctx.objects->MeasureObjectRecords(s.objects);
    // Adds strings to the block's list, so it must come before the test for kNames and before
    // Total() is read.
    ctx.objects->RemapObjectStrings(s.objects, names.list);
    m.f |= kObjectExt;
  }
  if (!s.tables.tables.empty()) {
    m.sectionCells = s.tables.SectionCellCount();
    m.cellFormats = s.tables.cellFormats.size();
    m.f |= kCellFormatExt | kTables;
    // An empty table to pass by reference when the caller supplies no cell texts.
    const CStringTable noTexts;
    if (s.tables.MapCellNames(names.list, ctx.cellTexts ? *ctx.cellTexts : noTexts)) m.g |= kCellExt;
  }
  // The header has one count for both parts; the records of fieldData are written ahead of those
  // of fieldDataOther.
  const u64 fieldCount = u64{s.fieldData.Count()} + s.fieldDataOther.Count();
  m.fieldBytes = u64{s.fieldData.Bytes()} + s.fieldDataOther.Bytes();
  // Tested after the records, objects and cells have all added their names; any earlier, a block
  // whose names come from objects alone would lack the section.
  if (names.list.Count() != 0) m.f |= kNames;
  m.nameBytes = names.list.Total();
  if (m.g != 0) m.f |= kSecondFlagWord;
  Measure(s, m);
  // Object records can make a short story huge (one part named by many pictures): a
  // block past the u32 sizes cannot be allocated.
  if (m.length + 2 * u64{m.n} + 8 > 0xFFFFFFFFu) ThrowOutOfMemory();
  const u32 L = static_cast<u32>(m.length);
  // The 8 bytes are the leading text-length word and the length field. With L = 100 and n = 5 the
  // block is 4 + 10 + 4 + 100 = 118 bytes.
  const u64 size = u64{L} + 2 * u64{m.n} + 8;

  CByteBuffer bytes;
  u8* base = bytes.Resize(Narrow32(size), 0);
  // Record fields that are skipped or not stored below must read as zero.
  std::memset(base, 0, size);
  OutCursor out(base, base + size);
  const u16 f = m.f, g = m.g;

  // The low half holds the character count without the closing character, the high half the text
  // width flag: a six-character text stores 5.
  out.U32((m.n - 1) | (kBlockTextWide << 16));
  for (char16_t c : s.text) out.U16(c);
  out.U32(L);
  out.U16(s.runs.size());
  out.U16(s.charFormats.size());
  out.U16(s.paragraphs.size());
  out.U16(s.paragraphFormats.size());
  out.U16(s.objects.size());
  // The legacy table count: the writer produces no such tables.
  out.U16(0);
  out.U16(m.cellFormats);
  out.U16(fieldCount);
  out.U16(f);

  PackCharRuns(s.runs, out);
  PackCharFormats(s.charFormats, out);
  PackParagraphs(s.paragraphs, out);
  PackParagraphFormats(s.paragraphFormats, out);
  if (!s.objects.empty()) {
    u8* from = out.Take(m.objectBytes);
    CheckWritten(from, m.objectBytes, ctx.objects->WriteObjectRecords(from, s.objects));
  }
  if (m.cellFormats) s.tables.WriteCellFormats(out);
  out.Bytes(s.fieldData.Data(), s.fieldData.Bytes());
  out.Bytes(s.fieldDataOther.Data(), s.fieldDataOther.Bytes());

  if (f & kCharFormatExt) PackCharFormatExtensions(s.charFormats, out);
  if (f & kParaFormatExt) {
    // Remembers where the extensions start, so that their three name fields can be overwritten
    // with block name numbers once the records are packed.
    u8* ext = out.Pos();
    PackParagraphFormatExtensions(s.paragraphFormats, out);
    for (size_t i = 0; i < s.paragraphFormats.size(); ++i) {
      for (size_t k = 0; k < kNamesPerParaFormat; ++k)
        StoreU16(ext + i * host_para_format_ext::kSize + kParaFormatNameFields[k],
                 Narrow16(names.paraFormats[i * kNamesPerParaFormat + k]));
    }
  }
  if (f & kRunExt) PackCharRunExtensions(s.runs, out);
  if (f & kParagraphExt) PackParagraphExtensions(s.paragraphs, out);
  if (f & kSectionRanges) {
    out.U16(s.sections.size());
    for (const StorySection& r : s.sections) {
      out.U16(r.number);
      out.U16(r.start);
      out.U16(r.end);
      // Passes over the rest of the record after the 16-bit end just written, leaving it zero.
      out.Skip(block_section_range::kSize - block_section_range::kEnd - 2);
    }
  }
  if (f & kNames) WriteNames(names.list, out);
  // The flag may come from the caller when the story has no objects; ctx.objects was not checked
  // in that case and may be null.
  if ((f & kObjectExt) && !s.objects.empty()) {
    const u64 extBytes = u64{s.objects.size()} * block_object_ext::kSize;
    u8* from = out.Take(extBytes);
    CheckWritten(from, extBytes, ctx.objects->WriteObjectExtensions(from, s.objects));
  }
  if ((f & kCellFormatExt) && m.cellFormats) s.tables.WriteCellFormatExtensions(out);
  if (f & kTables) {
    out.U16(s.tables.tables.size());
    WriteTableSection(s.tables, out);
  }
  if (f & kCharRanges) {
    out.U16(s.charRanges.size());
    for (size_t i = 0; i < s.charRanges.size(); ++i) {
      u8* p = out.Take(block_char_range::kSize);
      std::memcpy(p, s.charRanges[i].data(), block_char_range::kSize);
      // Replaces the copied index into the builder's bookmark names with the number in the block's
      // list.
      StoreU16(p + block_char_range::kNameIndex, Narrow16(names.charRanges[i]));
    }
  }
  if (f & kEditableRanges) {
    out.U16(s.permissions.size());
    for (size_t i = 0; i < s.permissions.size(); ++i) {
      u8* p = out.Take(block_char_range::kSize);
      const CharRange r = MakePermissionRange(*s.permissions[i], Narrow16(names.permissions[i]));
      std::memcpy(p, r.data(), block_char_range::kSize);
    }
  }
  if (f & kRangeRecords) {
    out.U16(s.revisions.size());
    for (size_t i = 0; i < s.revisions.size(); ++i) {
      const RevisionRecord& r = s.revisions[i];
      u8* p = out.Take(block_range_record::kSize);
      StoreU32(p + block_range_record::kStart, r.Start());
      StoreU32(p + block_range_record::kEnd, r.End());
      StoreU16(p + block_range_record::kKind, kRangeRecordKind);
      StoreU32(p + block_range_record::kColor, kRangeColor);
      p[block_range_record::kValue] = kRangeValue;
      StoreU16(p + block_range_record::kNameIndex, Narrow16(names.revisions[i]));
      StoreU64(p + block_range_record::kDate, r.Date());
      StoreU16(p + block_range_record::kFlags, Narrow16(r.Kind()));
    }
  }
  if (f & kSecondFlagWord) {
    out.U16(g);
    if ((g & kCellExt) && (f & kTables)) s.tables.WriteCellExtensions(out);
    if (g & kPositionRecords) {
      out.U16(s.bookmarks.size());
      for (size_t i = 0; i < s.bookmarks.size(); ++i) {
        const PositionRecord& b = s.bookmarks[i];
        u8* p = out.Take(block_position::kSize);
        StoreU32(p + block_position::kPosition, b.Start());
        // The field is 16 bits wide, so the upper half of the flags is dropped: 0x00012003 is
        // stored as 0x2003.
        StoreU16(p + block_position::kHostFlags, b.U32(position_record::kHostFlags) & 0xFFFF);
        StoreU16(p + block_position::kNameIndex, Narrow16(names.bookmarks[i]));
      }
    }
    // One entry per paragraph format, hence no count before it.
    if (g & kTabLeaders) PackTabLeaders(s.paragraphFormats, out);
    if (g & kNamedRanges) {
      out.U16(s.tocRanges.size());
      for (size_t i = 0; i < s.tocRanges.size(); ++i) {
        u8* p = out.Take(block_named_range::kSize);
        std::memcpy(p, s.tocRanges[i].data(), block_named_range::kSize);
        StoreU16(p + block_named_range::kNameIndex, Narrow16(names.tocRanges[i]));
      }
    }
    if (g & kCommentRanges) {
      out.U16(s.comments.size());
      for (size_t i = 0; i < s.comments.size(); ++i) {
        const CommentRecord& c = s.comments[i];
        u8* p = out.Take(block_comment::kSize);
        StoreU32(p + block_comment::kStart, c.Start());
        StoreU32(p + block_comment::kEnd, c.End());
        StoreU16(p + block_comment::kCommentId, Narrow16(c.U32(comment_record::kCommentId)));
        StoreU16(p + block_comment::kFlags, c.ParentParaId() != 0 ? kReplyFlags : kRangeFlags);
        StoreU32(p + block_comment::kColor, kRangeColor);
        p[block_comment::kValue] = kCommentValue;
        StoreU16(p + block_comment::kAuthorName, Narrow16(names.commentAuthors[i]));
        StoreU64(p + block_comment::kDate, c.Date());
        StoreU16(p + block_comment::kTextName, Narrow16(names.commentTexts[i]));
      }
    }
    if (g & kNoteEntries) {
      out.U16(s.noteEntries.size());
      for (const NoteEntry& e : s.noteEntries) out.Bytes(e.data(), block_note::kHeadSize);
    }
  }
  out.Finish();

  s.sections.clear();
  // The closing character is left out of the range. With storyOffset 100 and n = 6 the block spans
  // 100 to 105, and the next one starts at 105. The offset must be advanced after this call.
  auto block = MakeTBlock(s.storyOffset, s.storyOffset + m.n - 1, s.specialCount);
  block->bytes = std::move(bytes);
  // The items anchored in the block are placed when the story's blocks are finished.
  block->items = std::move(s.items);
  // A moved-from container may still hold something; clearing it keeps the next block from getting
  // these items again.
  s.items.clear();
  if (s.storyKind == kStoryMain) block->noteEntryCount = static_cast<u32>(s.noteEntries.size());
  s.storyOffset += m.n - 1;
  blocks.push_back(std::move(block));
}

}  // namespace qo
