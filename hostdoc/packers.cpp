// Packs the story builder's in-memory records into host section entries. Positions are
// u32 in memory and u16 in a block: the cursor refuses one that would wrap.
#include "hostdoc/packers.h"

namespace qo {

namespace {
// Tab stop of the in-memory paragraph format: {u8 leader, u8 kind, u16 position}.
constexpr size_t kStopLeader = 0;
constexpr size_t kStopKind = 1;
constexpr size_t kStopPosition = 2;
// Ties the stop's last field to the record size the loops below step by; a wider stop would
// otherwise be read at wrong offsets.
static_assert(kStopPosition + 2 == para_format_record::kTabSize);
// What remains of an entry once each stop has its leader byte. The subtraction is unsigned, so
// leaders that outgrew the entry would give a huge count, which Skip refuses.
constexpr size_t kLeadersTail = host_tab_leaders::kSize - host_tab_leaders::kLeaders - para_format_record::kTabCount;
}  // namespace

void PackCharRuns(const std::vector<FormatRun>& runs, OutCursor& out) {
  for (const FormatRun& r : runs) {
    // One Take covers the whole run, so the stores below need no bounds check of their own.
    // Narrow16 still guards start and length: 65535 passes, 65536 ends in an internal failure.
    u8* p = out.Take(char_run::kSize);
    StoreU16(p + char_run::kFormatIndex, r.FormatIndex());
    StoreU16(p + char_run::kStart, Narrow16(r.Start()));
    StoreU16(p + char_run::kLength, Narrow16(r.Length()));
    // Bytes 10-23 of the run are the CharRun from its baseline shift on.
    static_assert(format_run::kStyleNumber - format_run::kBaselineShift == char_run::kSize - char_run::kBaselineShift);
    std::memcpy(p + char_run::kBaselineShift, r.data() + format_run::kBaselineShift,
                char_run::kSize - char_run::kBaselineShift);
  }
}

void PackCharRunExtensions(const std::vector<FormatRun>& runs, OutCursor& out) {
  for (const FormatRun& r : runs) out.Bytes(r.data() + format_run::kStyleNumber, char_run_ext::kSize);
}

void PackBlockRuns(const std::vector<BlockRunRecord>& runs, OutCursor& out) {
  // These records already hold the host bytes, the run first and its extension right after, so
  // they are copied without narrowing a position.
  for (const BlockRunRecord& r : runs) out.Bytes(r.data(), char_run::kSize);
}

void PackBlockRunExtensions(const std::vector<BlockRunRecord>& runs, OutCursor& out) {
  for (const BlockRunRecord& r : runs) out.Bytes(r.data() + char_run::kSize, char_run_ext::kSize);
}

void PackCharFormats(const std::vector<CharacterFormatRecord>& formats, OutCursor& out) {
  for (const auto& f : formats) out.Bytes(f.data() + char_format_record::kHost, host_char_format::kSize);
}

void PackCharFormatExtensions(const std::vector<CharacterFormatRecord>& formats, OutCursor& out) {
  for (const auto& f : formats) out.Bytes(f.data() + char_format_record::kExt, host_char_format_ext::kSize);
}

void PackParagraphs(const std::vector<ParagraphRecord>& paragraphs, OutCursor& out) {
  for (const ParagraphRecord& p : paragraphs) {
    out.U16(p.FormatIndex());
    out.U16(p.Start());
    out.U16(p.End());
  }
}

void PackParagraphExtensions(const std::vector<ParagraphRecord>& paragraphs, OutCursor& out) {
  for (const ParagraphRecord& p : paragraphs) {
    out.Bytes(p.data() + paragraph_record::kExtension, host_paragraph_ext::kSize);
  }
}

void PackParagraphFormats(const std::vector<ParagraphFormatRecord>& formats, OutCursor& out) {
  for (const auto& f : formats) {
    out.Bytes(f.data(), host_para_format::kTabs);
    // The stops can't be copied like the bytes before them: a stop takes four bytes in memory and
    // three here. {leader 1, kind 2, position 720} goes out as kind 2, position 720;
    // PackTabLeaders writes the leader. Every stop is written, used or not, so entries keep one
    // size.
    for (size_t k = 0; k < para_format_record::kTabCount; ++k) {
      const u8* stop = f.data() + para_format_record::kTabs + k * para_format_record::kTabSize;
      out.U8(stop[kStopKind]);
      out.U16(LoadU16(stop + kStopPosition));
    }
  }
}

void PackParagraphFormatExtensions(const std::vector<ParagraphFormatRecord>& formats, OutCursor& out) {
  for (const auto& f : formats) out.Bytes(f.data() + para_format_record::kExtension, host_para_format_ext::kSize);
}

void PackTabLeaders(const std::vector<ParagraphFormatRecord>& formats, OutCursor& out) {
  for (const auto& f : formats) {
    out.U8(f.U8(para_format_record::kOutlineLevel));
    for (size_t k = 0; k < para_format_record::kTabCount; ++k)
      out.U8(f.U8(para_format_record::kTabs + k * para_format_record::kTabSize + kStopLeader));
    // The step is needed although nothing is stored: the next entry must start a full entry size
    // further on.
    out.Skip(kLeadersTail);
  }
}

}  // namespace qo
