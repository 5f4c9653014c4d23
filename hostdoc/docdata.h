// The host's document data (qo::CDocData): page size, margins and colour, title,
// hyperlink base, style records, the string list, the main story's editable ranges and
// the footnote tail; built by the import, serialised into the host document, and
// checked and viewed by ParseDocDataRecord.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/buffers.h"
#include "platform/winapi.h"

namespace qo {

class CStringTable;

namespace doc_data {
constexpr size_t kFixedSize = 0;
constexpr size_t kFlags = 2;
constexpr size_t kPageWidth = 4;
constexpr size_t kPageHeight = 8;
constexpr size_t kMargins = 12;  // 4 x u16: left, top, right, bottom
constexpr size_t kPageColor = 20;
constexpr size_t kTitleBytes = 28;
constexpr size_t kHyperlinkBaseBytes = 30;
constexpr size_t kStyleCount = 32;
constexpr size_t kBorderWidth = 34;
constexpr size_t kStringCount = 36;
constexpr size_t kStringBytes = 38;  // u32
constexpr size_t kRangeCount = 42;
constexpr size_t kExtraBytes = 44;  // u32
constexpr size_t kSize = 48;
static_assert(kExtraBytes + 4 == kSize);

// Flags: which optional parts follow the extra part. The import writes neither of the
// first two; a reader steps over them.
constexpr u16 kFlagLongPart = 0x0001;   // a u32 length, then that many bytes
constexpr u16 kFlagShortPart = 0x0002;  // a u32, a u16 length, then that many bytes
constexpr u16 kFlagTail = 0x0004;

// The tail, 34 bytes.
constexpr size_t kTailBorderColor = 0;
constexpr size_t kTailBorderKind = 4;
constexpr size_t kTailNoteStart = 6;
constexpr size_t kTailNoteNumberStyle = 8;  // u8
constexpr size_t kTailWord = 32;
constexpr size_t kTailSize = 34;
static_assert(kTailWord + 2 == kTailSize);

constexpr u32 kRangeSize = 37;
}  // namespace doc_data

using DocDataRange = std::array<u8, doc_data::kRangeSize>;

class CDocData {
 public:
  CDocData() { InitDefaults(); }

  void InitDefaults();
  void SetApplicationName(const std::u16string& text);
  void SetHyperlinkBase(const std::u16string& text);
  void SetStyles(u16 count, const std::vector<u8>& records);
  void SetStyles(u16 count, const CByteBuffer& records) {
    SetStyles(count, std::vector<u8>(records.data, records.data + records.size));
  }
  void SetUserNames(const CStringTable& strings);
  void SetEditableRanges(const std::vector<DocDataRange>& ranges, const std::vector<std::u16string>& names);
  // Switches the tail on (flags bit 2); the import does this at its start.
  void EnableTail();
  void ShiftEditableRanges(u32 p);
  void ShiftEditableRangesOnDelete(u32 p);

  // The leading u32 and the bytes it counts.
  u32 SerializedSize() const { return 4 + totalSize; }
  // Writes the record at out, which must hold SerializedSize() bytes before end;
  // returns the address after it. A disagreement with the size is code 9.
  u8* Serialize(u8* out, const u8* end) const;
  std::vector<u8> Serialize() const;

  u16 Fixed16(size_t at) const;
  u32 Fixed32(size_t at) const;
  void SetFixed16(size_t at, u32 v);
  void SetFixed32(size_t at, u32 v);

  std::array<u8, doc_data::kSize> fixed{};
  u32 totalSize = 0;
  std::u16string hyperlinkBase;
  std::u16string title;
  std::vector<u8> styles;
  std::vector<std::u16string> strings;  // the string list in order; a name's number is its place + 1
  std::vector<DocDataRange> ranges;
  std::array<u8, 32> tail{};
  u16 tailWord = 0;

 private:
  void SetStringList(std::vector<std::u16string> list);
  void SetText(std::u16string& member, size_t bytesAt, const std::u16string& text);
};

// Empty the style records, or the string list, when there are any.
void ClearRecordBuffer(CDocData& docData);
void ClearNumberingLevelText(CDocData& docData);

// Two names for the tail: the page-border record of a text frame's document data
// (colour at 0, kind at 4) and the note settings (start at 6, number style at 8).
struct DocDataView {
  const u8* title = nullptr;
  const u8* hyperlinkBase = nullptr;
  const u8* styles = nullptr;
  const u8* strings = nullptr;
  const u8* ranges = nullptr;
  const u8* extra = nullptr;
  u32 longPartLength = 0;
  const u8* longPart = nullptr;
  u32 shortPartHead = 0;  // the u32 before the short part's length
  u16 shortPartLength = 0;
  const u8* shortPart = nullptr;
  const u8* tail = nullptr;
  const u8* pageBorder = nullptr;
  const u8* noteSettings = nullptr;
  u32 end = 0;  // offset from the fixed part of the first byte after the parts read
};

// Checks a serialised record (fixedPart just after its leading u32, size that u32);
// fills the view only when it passes.
bool ParseDocDataRecord(const u8* fixedPart, u32 size, DocDataView* view);

// The offset from the fixed part of the first byte after the style records; an
// overrun of size raises failCode.
u32 SkipDocDataStyles(const u8* fixedPart, u32 size, u32 failCode = 1);

}  // namespace qo
