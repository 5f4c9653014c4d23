// Offsets of header and footer items, measured through the host window: a footer's
// items stand above the text the host lays out in it.
#include <algorithm>
#include <limits>

#include "export/exporter.h"
#include "foundation/buffers.h"
#include "hostdoc/assemble.h"
#include "hostdoc/outcursor.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "platform/hostwindow.h"

namespace qo {

namespace {

constexpr u32 kMeasureMessage = ZV_MSG_MEASURE_TEXT;

// The measured document: the header, the block, u32 0, u32 R, the record, u16 0.
constexpr u64 kMeasureFrame = hostdoc_header::kSize + 4 + 4 + 2;
static_assert(kMeasureFrame == 24);

i32 Saturate(i64 v) {
  return static_cast<i32>(std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

// A header or footer distance of the host section (i16 at offset); 0 when not positive.
i32 Distance(const ExportSection& section, size_t offset) {
  return std::max<i32>(LoadI16(section.host.fixed.data() + offset), 0);
}

}  // namespace

i32 CExport::QueryHostTextExtent(const u8* block, i32 width) {
  if (!IsWindow(hostWindow) || !docRecord || !block || width < 0) return 0;
  try {
    const u8* end = documentEnd ? documentEnd : block;
    if (block < header || block >= end) return 0;
    const u64 blockBytes = static_cast<u64>(SkipBlocks(block, 1, end, kResultBadInput) - block);
    const u64 size = blockBytes + docRecordSize + kMeasureFrame;
    CGlobalMem doc;
    doc.Alloc(static_cast<size_t>(size), GMEM_MOVEABLE | GMEM_ZEROINIT);
    u8* p = static_cast<u8*>(doc.Lock(true));
    OutCursor out(p, p + size);
    WriteHostDocHeader(out, version, 1, 0, 0);
    out.Bytes(block, static_cast<size_t>(blockBytes));
    out.U32(0);
    out.U32(docRecordSize);
    out.Bytes(docRecord, docRecordSize);
    out.U16(0);
    out.Finish();
    doc.Unlock();
    RECT rect{0, 0, width, 0};
    const LRESULT reply =
        SendMessageA(hostWindow, kMeasureMessage, reinterpret_cast<WPARAM>(doc.handle), reinterpret_cast<LPARAM>(&rect));
    if ((reply & 0xFFFF) == 0 || rect.bottom <= rect.top) return 0;
    return Saturate(i64{rect.bottom} - rect.top);
  } catch (...) {
    // A measurement that cannot be made counts as no height.
    return 0;
  }
}

void CExport::HeaderFooterItemOffsets(const ExportSection& section, u32 slotIndex, const u8* block, i32& xOffset,
                                      i32& yOffset) {
  xOffset = section.marginLeft;
  i64 y = 0;
  switch (slotIndex) {
    case slot::kEvenHeader:
    case slot::kDefaultHeader: y = Distance(section, host_section::kHeaderDistances); break;
    case slot::kFirstHeader: y = Distance(section, host_section::kHeaderDistances + 2); break;
    case slot::kEvenFooter:
    case slot::kDefaultFooter:
      y = i64{section.pageHeight} - Distance(section, host_section::kFooterDistances) -
          QueryHostTextExtent(block, section.textWidth);
      break;
    case slot::kFirstFooter:
      y = i64{section.pageHeight} - Distance(section, host_section::kFooterDistances + 2) -
          QueryHostTextExtent(block, section.textWidth);
      break;
    default: break;
  }
  yOffset = Saturate(y);
}

}  // namespace qo
