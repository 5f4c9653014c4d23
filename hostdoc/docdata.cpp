// Building, serialising and shifting the document data record; docdataview.cpp checks it.
#include "hostdoc/docdata.h"

#include "platform/bytes.h"
#include "foundation/errors.h"
#include "foundation/stringtable.h"
#include "hostdoc/outcursor.h"
#include "hostdoc/records.h"

namespace qo {

using namespace doc_data;

// Holds the document data as a fixed head, edited by byte offset, plus separate variable parts,
// and writes them out as one length-prefixed record. The setters keep three things in step: the
// part, its count or byte size in the head, and totalSize, which sums the parts to be written
// without the leading u32. Serialize relies on that sum and raises an error when the bytes written
// disagree. Code that changes a part directly has to adjust the head and totalSize too, as
// ShiftEditableRangesOnDelete does.
u16 CDocData::Fixed16(size_t at) const { return LoadU16(fixed.data() + at); }
u32 CDocData::Fixed32(size_t at) const { return LoadU32(fixed.data() + at); }
void CDocData::SetFixed16(size_t at, u32 v) { StoreU16(fixed.data() + at, v); }
void CDocData::SetFixed32(size_t at, u32 v) { StoreU32(fixed.data() + at, v); }

void CDocData::InitDefaults() {
  fixed.fill(0);
  SetFixed16(kFixedSize, kSize);
  SetFixed32(kPageWidth, 12240);
  SetFixed32(kPageHeight, 15840);
  for (size_t k = 0; k < 4; ++k) SetFixed16(kMargins + 2 * k, 1440);
  SetFixed32(kPageColor, kColorNoPage);
  // Counts just the fixed part. The tail gets its defaults below, but with the flags at 0 it is
  // neither counted nor written until EnableTail.
  totalSize = kSize;
  hyperlinkBase.clear();
  title.clear();
  styles.clear();
  strings.clear();
  ranges.clear();
  tail.fill(0);
  StoreU32(tail.data() + kTailBorderColor, kColorNoPage);
  StoreU16(tail.data() + kTailBorderKind, 0x0020);
  StoreU16(tail.data() + kTailNoteStart, 1);
  tail[kTailNoteNumberStyle] = 3;
  tailWord = 0;
}

void CDocData::SetText(std::u16string& member, size_t bytesAt, const std::u16string& text) {
  // The old size comes from the head, so this has to run before the field is overwritten.
  totalSize -= Fixed16(bytesAt);
  member = text;
  // The NUL is counted, so "abc" takes 8 bytes; an empty text takes none, and Serialize then
  // leaves out its NUL as well. The 16-bit field allows at most 32766 characters.
  const u32 bytes = text.empty() ? 0 : static_cast<u32>(2 * text.size() + 2);
  if (bytes > 0xFFFF) ThrowFilterError(kResultGeneralError);
  SetFixed16(bytesAt, bytes);
  totalSize += bytes;
}

void CDocData::SetApplicationName(const std::u16string& text) { SetText(title, kTitleBytes, text); }
void CDocData::SetHyperlinkBase(const std::u16string& text) { SetText(hyperlinkBase, kHyperlinkBaseBytes, text); }

// count is taken as given and has to match records, since the readers step over that many records
// by their length fields.
void CDocData::SetStyles(u16 count, const std::vector<u8>& records) {
  totalSize -= static_cast<u32>(styles.size());
  styles = records;
  totalSize += static_cast<u32>(styles.size());
  SetFixed16(kStyleCount, count);
}

void CDocData::SetStringList(std::vector<std::u16string> list) {
  totalSize -= Fixed32(kStringBytes);
  u64 bytes = 0;
  // An empty string still takes its 2-byte NUL here, unlike an empty title, because the list is
  // read back by position.
  for (const auto& s : list) bytes += 2 * s.size() + 2;
  if (list.size() > 0xFFFF || bytes > 0xFFFFFFFFu) ThrowFilterError(kResultGeneralError);
  strings = std::move(list);
  SetFixed16(kStringCount, static_cast<u32>(strings.size()));
  SetFixed32(kStringBytes, static_cast<u32>(bytes));
  totalSize += static_cast<u32>(bytes);
}

void CDocData::SetUserNames(const CStringTable& table) { SetStringList(table.strings); }

// On entry a range's name index is a 1-based place in names; it is rewritten to the name's id in
// the string list. An index of 0 or past names.size() becomes 0.
void CDocData::SetEditableRanges(const std::vector<DocDataRange>& newRanges, const std::vector<std::u16string>& names) {
  CStringTable table;
  // The present strings go in first, so that the new names are added after them.
  for (const auto& s : strings) table.Intern(s);
  totalSize -= static_cast<u32>(kRangeSize * ranges.size());
  ranges = newRanges;
  for (auto& r : ranges) {
    const u32 index = LoadU16(r.data() + block_char_range::kNameIndex);
    const u32 id = (index >= 1 && index <= names.size()) ? table.Intern(names[index - 1]) : 0;
    StoreU16(r.data() + block_char_range::kNameIndex, id);
  }
  if (ranges.size() > 0xFFFF || table.Count() > 0xFFFF) ThrowFilterError(kResultGeneralError);
  SetFixed16(kRangeCount, static_cast<u32>(ranges.size()));
  totalSize += static_cast<u32>(kRangeSize * ranges.size());
  // Adjusts totalSize for the strings itself; the lines above account for the ranges alone.
  SetStringList(table.strings);
}

void ClearRecordBuffer(CDocData& d) {
  if (d.Fixed16(kStyleCount)) d.SetStyles(0, std::vector<u8>());
}

void ClearNumberingLevelText(CDocData& d) {
  if (d.Fixed16(kStringCount)) d.SetUserNames(CStringTable());
}

void CDocData::EnableTail() {
  // The flag guards the size: a second call must not add kTailSize again. That size covers both
  // tail and tailWord, which Serialize writes together.
  if (Fixed16(kFlags) & kFlagTail) return;
  SetFixed16(kFlags, Fixed16(kFlags) | kFlagTail);
  totalSize += kTailSize;
}

// Makes room for one character at p. A range 5..10 becomes 6..11 for p = 5, 5..11 for p = 10, and
// stays as it is for p = 11.
void CDocData::ShiftEditableRanges(u32 p) {
  for (auto& r : ranges) {
    const u32 end = LoadU32(r.data() + block_char_range::kEnd);
    if (end < p) continue;
    StoreU32(r.data() + block_char_range::kEnd, end + 1);
    const u32 start = LoadU32(r.data() + block_char_range::kStart);
    if (start >= p) StoreU32(r.data() + block_char_range::kStart, start + 1);
  }
}

// Takes one character out. A range 5..10 with p = 7 becomes 5..9; a range 5..6 with p = 6 would
// become empty and is removed.
void CDocData::ShiftEditableRangesOnDelete(u32 p) {
  for (size_t i = 0; i < ranges.size();) {
    u8* r = ranges[i].data();
    const u32 start = LoadU32(r + block_char_range::kStart);
    const u32 end = LoadU32(r + block_char_range::kEnd);
    if (end < p) {
      ++i;
      continue;
    }
    if (start < p) {
      StoreU32(r + block_char_range::kEnd, end - 1);
      if (end - 1 == start) {
        ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
        SetFixed16(kRangeCount, static_cast<u32>(ranges.size()));
        totalSize -= kRangeSize;
        // The next range has moved into slot i, so i is not advanced; r must not be used after the
        // erase.
        continue;
      }
    } else {
      StoreU32(r + block_char_range::kStart, start - 1);
      StoreU32(r + block_char_range::kEnd, end - 1);
    }
    ++i;
  }
}

namespace {

// A NUL-terminated UTF-16 string.
void PutText(OutCursor& w, const std::u16string& s) {
  for (char16_t c : s) w.U16(c);
  w.U16(0);
}

}  // namespace

// The parts go out in the order in which ParseDocDataRecord looks for them, so the two have to
// change together.
u8* CDocData::Serialize(u8* out, const u8* end) const {
  OutCursor w(out, end);
  u8* sizeField = w.Take(4);
  StoreU32(sizeField, totalSize);
  // A zero size gives a record of the length field alone.
  if (totalSize == 0) return w.Pos();
  w.Bytes(fixed.data(), fixed.size());
  if (!title.empty()) PutText(w, title);
  if (!hyperlinkBase.empty()) PutText(w, hyperlinkBase);
  w.Bytes(styles.data(), styles.size());
  for (const auto& s : strings) PutText(w, s);
  for (const auto& r : ranges) w.Bytes(r.data(), r.size());
  if (Fixed16(kFlags) & kFlagTail) {
    w.Bytes(tail.data(), tail.size());
    w.U16(tailWord);
  }
  if (w.Pos() != sizeField + 4 + totalSize) ThrowFilterError(kResultGeneralError);
  return w.Pos();
}

std::vector<u8> CDocData::Serialize() const {
  std::vector<u8> out(SerializedSize());
  Serialize(out.data(), out.data() + out.size());
  return out;
}

}  // namespace qo
