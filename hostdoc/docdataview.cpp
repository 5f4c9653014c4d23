// Checking the serialised document data record and finding its parts, for the block
// reader's callers and the host-side reader alike.
#include "hostdoc/docdataview.h"

#include <initializer_list>

#include "platform/bytes.h"
#include "foundation/errors.h"

namespace qo {

using namespace doc_data;

// Checks a serialised document data record and finds its parts in place, without copying them.
// ParseDocDataRecord takes p just after the leading length and fills a view whose pointers lead
// into the caller's bytes, so those must outlive it. ReadRecordStringList needs the view made from
// the same p; it stops at the stored count or byte size, whichever comes first, and drops a last
// name without its NUL, so out can be shorter than the count. SkipDocDataStyles finds only the end
// of the styles and throws where the parser returns false.
void ReadRecordStringList(const u8* p, const DocDataView& view, std::vector<std::u16string>& out) {
  out.clear();
  const u32 count = LoadU16(p + kStringCount);
  const u32 bytes = LoadU32(p + kStringBytes);
  if (count == 0 || !view.strings) return;
  size_t at = 0;
  for (u32 i = 0; i < count && at < bytes; ++i) {
    std::u16string name;
    bool ended = false;
    for (; at + 1 < bytes; at += 2) {
      const char16_t c = LoadU16(view.strings + at);
      if (c == 0) {
        ended = true;
        at += 2;
        break;
      }
      name.push_back(c);
    }
    if (!ended) return;
    out.push_back(std::move(name));
  }
}

bool ParseDocDataRecord(const u8* p, u32 size, DocDataView* view) {
  if (size < kSize) return false;
  const u32 fixedSize = LoadU16(p + kFixedSize);
  // The head may be longer than kSize; the parts start after its stated length.
  if (fixedSize < kSize || fixedSize > size) return false;
  u64 left = size - fixedSize;
  const u32 titleBytes = LoadU16(p + kTitleBytes);
  const u32 baseBytes = LoadU16(p + kHyperlinkBaseBytes);
  const u32 stringBytes = LoadU32(p + kStringBytes);
  const u32 extraBytes = LoadU32(p + kExtraBytes);
  const u64 rangeBytes = static_cast<u64>(kRangeSize) * LoadU16(p + kRangeCount);
  // The parts with a stated size are reserved first. Styles state no total, so they may use only
  // what is left: with 100 bytes after the head and 60 of them strings, a 50-byte style record
  // fails.
  for (u64 part : {static_cast<u64>(titleBytes), static_cast<u64>(baseBytes), static_cast<u64>(stringBytes),
                   static_cast<u64>(extraBytes), rangeBytes}) {
    if (part > left) return false;
    left -= part;
  }
  DocDataView v;
  u64 at = fixedSize;
  v.title = titleBytes ? p + at : nullptr;
  at += titleBytes;
  v.hyperlinkBase = baseBytes ? p + at : nullptr;
  at += baseBytes;
  const u32 styleCount = LoadU16(p + kStyleCount);
  v.styles = styleCount ? p + at : nullptr;
  for (u32 i = 0; i < styleCount; ++i) {
    if (left < 4) return false;
    const u32 length = LoadU32(p + at);
    // A record counts its own length field; a shorter one cannot be stepped over.
    if (length < 4 || length > left) return false;
    left -= length;
    at += length;
  }
  const u32 stringCount = LoadU16(p + kStringCount);
  // Count and bytes must both be zero or both be nonzero.
  if ((stringCount == 0) != (stringBytes == 0)) return false;
  v.strings = stringBytes ? p + at : nullptr;
  at += stringBytes;
  v.ranges = rangeBytes ? p + at : nullptr;
  at += rangeBytes;
  v.extra = extraBytes ? p + at : nullptr;
  at += extraBytes;
  const u32 flags = LoadU16(p + kFlags);
  // The flagged parts were not reserved above, so each one checks and takes its own bytes from
  // left.
  if (flags & kFlagLongPart) {
    if (left < 4) return false;
    v.longPartLength = LoadU32(p + at);
    left -= 4;
    at += 4;
    if (v.longPartLength > left) return false;
    v.longPart = p + at;
    left -= v.longPartLength;
    at += v.longPartLength;
  }
  if (flags & kFlagShortPart) {
    if (left < 6) return false;
    v.shortPartHead = LoadU32(p + at);
    v.shortPartLength = LoadU16(p + at + 4);
    left -= 6;
    at += 6;
    if (v.shortPartLength > left) return false;
    v.shortPart = p + at;
    left -= v.shortPartLength;
    at += v.shortPartLength;
  }
  if (flags & kFlagTail) {
    if (left < kTailSize) return false;
    // The three pointers share one start.
    v.tail = v.pageBorder = v.noteSettings = p + at;
    left -= kTailSize;
    at += kTailSize;
  }
  // Bytes after the last part are allowed; end tells where the parts stop.
  v.end = static_cast<u32>(at);
  // Written only on success; a null view makes this a pure check.
  if (view) *view = v;
  return true;
}

u32 SkipDocDataStyles(const u8* p, u32 size, u32 failCode) {
  if (size < kSize) ThrowFilterError(failCode);
  u64 at = static_cast<u64>(LoadU16(p + kFixedSize)) + LoadU16(p + kTitleBytes) + LoadU16(p + kHyperlinkBaseBytes);
  if (at > size) ThrowFilterError(failCode);
  const u32 styleCount = LoadU16(p + kStyleCount);
  for (u32 i = 0; i < styleCount; ++i) {
    // at never passes size here, so the subtraction cannot wrap.
    if (size - at < 4) ThrowFilterError(failCode);
    const u32 length = LoadU32(p + at);
    if (length < 4 || length > size - at) ThrowFilterError(failCode);
    at += length;
  }
  return static_cast<u32>(at);
}

}  // namespace qo
