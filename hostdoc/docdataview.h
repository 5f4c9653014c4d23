// The serialised document data record as a reader meets it: its named offsets, and the
// check that finds its parts (title, hyperlink base, styles, strings, ranges, the extra
// part, parts A and B, the tail) inside the record's size.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"

namespace qo {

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

// The record's name list (a name's number is its place + 1) from a view of it: the
// names up to the first whose terminator does not lie inside the list's bytes.
void ReadRecordStringList(const u8* fixedPart, const DocDataView& view, std::vector<std::u16string>& out);

// The offset from the fixed part of the first byte after the style records; an
// overrun of size raises failCode.
u32 SkipDocDataStyles(const u8* fixedPart, u32 size, u32 failCode = 1);

}  // namespace qo
