// Document-level items: the document frame, the placement of page items against the
// page, and the stacking values of the paragraph-list records.
#include <algorithm>
#include <limits>
#include <vector>

#include "export/exporter.h"
#include "export/objects/hostobjects.h"
#include "foundation/errors.h"
#include "hostdoc/cursor.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

constexpr u16 kDocumentFrameKind = 0x8008;
// The least payload that holds a nested host document's header.
constexpr u32 kMinFramePayload = 15;
// The document frame stands this far above its stored top, and at it when the stored
// top is past the page.
constexpr i32 kFrameTopShift = 567;
constexpr i32 kStackingOnTop = 0x7FFFFFFF;

// The nested document's header words inside the frame's payload.
constexpr size_t kFrameBlockCount = hostdoc_header::kBlockCount;
constexpr size_t kFrameFirstBlock = hostdoc_header::kFirstBlockOffset;

// A placement word of a page item: one reference bit (the low byte) and one mode.
namespace placement {
constexpr u16 kPage = 0x01;
constexpr u16 kMargin = 0x02;
constexpr u16 kStartMargin = 0x04;  // the left, or the top, margin area
constexpr u16 kEndMargin = 0x08;    // the right, or the bottom, margin area
constexpr u16 kInside = 0x10;
constexpr u16 kOutside = 0x20;
constexpr u16 kReferenceMask = 0xFF;
constexpr u16 kAbsolute = 0x100;
constexpr u16 kPercent = 0x200;  // the stored offset is tenths of a percent of the area
constexpr u16 kStart = 0x400;
constexpr u16 kEnd = 0x800;
constexpr u16 kCentre = 0x1000;
constexpr u16 kModeMask = kAbsolute | kPercent | kStart | kEnd | kCentre;
}  // namespace placement

i32 Saturate(i64 v) {
  return static_cast<i32>(std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

// The page the document-level items stand on, in twips.
struct PageMetrics {
  i64 width = 0;
  i64 height = 0;
  i64 left = 0;
  i64 top = 0;
  i64 right = 0;
  i64 bottom = 0;
};

// One page area along an axis: where it starts on the page and how long it is.
struct Area {
  i64 start = 0;
  i64 extent = 0;
};

// The area of a reference along one axis of length page, margins before and after.
bool ReferenceArea(u16 word, i64 page, i64 before, i64 after, Area& out) {
  switch (word & placement::kReferenceMask) {
    case placement::kPage: out = {0, page}; return true;
    case placement::kMargin: out = {before, std::max<i64>(page - before - after, 0)}; return true;
    case placement::kStartMargin:
    case placement::kInside: out = {0, before}; return true;
    case placement::kEndMargin:
    case placement::kOutside: out = {page - after, after}; return true;
    default: return false;
  }
}

// A size as the drawing shows it: scale 0 or 100 keeps it, at least 1 twip.
i64 ShownSize(i32 size, u16 scale) {
  const i64 shown = (scale == 0 || scale == 100) ? size : MulDiv(size, scale, 100);
  return std::max<i64>(shown, 1);
}

// The position on the page of one axis of a page item; false when the word says
// nothing this axis can use. offset is the stored offset (tenths for a percentage).
bool PlaceOnAxis(u16 word, i64 page, i64 before, i64 after, i64 size, i32 offset, i64& position) {
  Area area;
  if (!ReferenceArea(word, page, before, after, area)) return false;
  switch (word & placement::kModeMask) {
    case placement::kAbsolute: position = area.start + offset; return true;
    case placement::kPercent:
      position = area.start + MulDiv(Saturate(area.extent), offset, 1000);
      return true;
    case placement::kStart: position = area.start; return true;
    case placement::kCentre: position = area.start + (area.extent - size) / 2; return true;
    case placement::kEnd: position = area.start + area.extent - size; return true;
    default: return false;
  }
}

// The first section's page where it gives one, else the document's.
PageMetrics DocumentPage(const CExport& e) {
  PageMetrics m{e.pageWidth, e.pageHeight, e.marginLeft, e.marginTop, e.marginRight, e.marginBottom};
  if (e.sectionCount == 0 || e.sections.empty()) return m;
  const ExportSection& s = e.sections.front();
  if (s.pageWidth > 0) m.width = s.pageWidth;
  if (s.pageHeight > 0) m.height = s.pageHeight;
  if (s.marginLeft >= 0) m.left = s.marginLeft;
  if (s.marginTop >= 0) m.top = s.marginTop;
  if (s.marginRight >= 0) m.right = s.marginRight;
  if (s.marginBottom >= 0) m.bottom = s.marginBottom;
  return m;
}

}  // namespace

void CExport::PrepareDocumentFrame(const u8* items, u32 count) {
  CEFrame& f = documentFrame;
  f.isDocumentFrame = 1;
  if (count == 0 || !items) return;
  // 1. The first frame entry whose nested document has blocks.
  ByteCursor c(items, documentEnd, kResultBadInput);
  const u8* entry = nullptr;
  const u8* data = nullptr;
  u32 dataSize = 0;
  for (u32 i = 0; i < count && !entry; ++i) {
    const u8* head = c.Take(page_item::kHeadSize);
    const u32 payloadSize = LoadU32(head + page_item::kBodyBytes);
    const u8* payload = c.Take(payloadSize);
    if (LoadU16(head + page_item::kKind) != kDocumentFrameKind) continue;
    const u32 tail = LoadU32(head + page_item::kTailBytes);
    if (tail > payloadSize) ThrowCorruptData();
    if (payloadSize - tail < kMinFramePayload) continue;
    if (LoadU16(payload + kFrameBlockCount) == 0) {
      ResetFrame(f);
      continue;
    }
    entry = head;
    data = payload;
    dataSize = payloadSize - tail;
  }
  if (!entry) return;

  // 2. The frame keeps its document; its first block lies inside it.
  const u32 firstBlock = LoadU32(data + kFrameFirstBlock);
  if (firstBlock >= dataSize) ThrowBadInput();
  ReadHostObjectInfo(f, entry, 1, 0, -kFrameTopShift, nullptr, nullptr);
  f.recordKind = record_kind::kTextFrame;
  f.isDocumentFrame = 1;
  f.document = data;
  f.documentSize = dataSize;
  f.blockCount = LoadU16(data + kFrameBlockCount);
  f.firstBlock = data + firstBlock;

  // 3.
  if (f.zOrder != 0) {
    flags |= kObjectStackingFlag;
  } else {
    f.zOrder = kStackingOnTop;
  }

  // 4. Inside the page.
  const PageMetrics m = DocumentPage(*this);
  if (f.left >= m.width) f.left = Saturate(m.left);
  if (f.top >= m.height) f.top = kFrameTopShift;
  f.width = Saturate(std::min<i64>(f.width, m.width - m.right - m.left));
  f.height = Saturate(std::min<i64>(f.height, m.height - m.top - m.bottom));

  // 5. The border is drawn on the frame's edge: half outside, the rest inside.
  if (ReadFrameDocumentData(f) && f.strokeWeight != 0) {
    const i64 s = f.strokeWeight;
    f.left = Saturate(i64{f.left} + s / 2);
    f.top = Saturate(i64{f.top} + s / 2);
    f.width = Saturate(i64{f.width} - (s - s / 2));
    f.height = Saturate(i64{f.height} - (s - s / 2));
  }

  // 6.
  f.anchorKind = anchor_kind::kParagraph;
}

// The drawing writes a page item against the page; the item's words say which area
// of the page its offset, percentage or alignment belongs to.
void CExport::PlacePageItem(CEObjectHead& head) {
  if (!head.hasTail) return;
  const PageMetrics m = DocumentPage(*this);
  i64 x = 0, y = 0;
  const u16 horzMode = head.horzCode & placement::kModeMask;
  const bool pageAligned = (head.horzCode & placement::kReferenceMask) == placement::kPage &&
                           (horzMode == placement::kStart || horzMode == placement::kCentre ||
                            horzMode == placement::kEnd);
  if (pageAligned) {
    // wp:align against the page says the same as the word.
    head.flags &= static_cast<u16>(~head_flag::kAlignMask);
    head.flags |= horzMode == placement::kStart    ? head_flag::kAlignLeft
                  : horzMode == placement::kCentre ? head_flag::kCentred
                                                   : head_flag::kAlignRight;
  } else if (PlaceOnAxis(head.horzCode, m.width, m.left, m.right, ShownSize(head.width, head.scaleX), head.left, x)) {
    head.flags &= static_cast<u16>(~head_flag::kAlignMask);
    head.left = Saturate(x);
  }
  if (PlaceOnAxis(head.vertCode, m.height, m.top, m.bottom, ShownSize(head.height, head.scaleY), head.top, y)) {
    head.top = Saturate(y);
  }
}

void CExport::NumberObjects() {
  if (!(flags & kObjectStackingFlag)) return;
  std::vector<CEObjectHead*> headerFooter, main;
  for (const ObjectPtr& r : paragraphObjects[kObjectListHeaderFooter]) headerFooter.push_back(r.get());
  for (const ObjectPtr& r : paragraphObjects[kObjectListMain]) main.push_back(r.get());
  if (documentFrame.anchorKind == anchor_kind::kParagraph) main.push_back(&documentFrame);
  if (headerFooter.empty() && main.empty()) return;
  NumberObjectSet(headerFooter, main);
}

}  // namespace qo
