// The height of one block as the host lays it out: a temporary host document holding
// just that block goes to the host window with message 1300.
#include <algorithm>

#include "foundation/buffers.h"
#include "foundation/errors.h"
#include "hostdoc/assemble.h"
#include "hostdoc/docdata.h"
#include "hostdoc/sections.h"
#include "platform/hostwindow.h"

namespace qo {

namespace {

constexpr u32 kMeasureMessage = ZV_MSG_MEASURE_TEXT;

}  // namespace

u32 MeasureBlockHeight(const SectionContext& ctx, const CByteBuffer& block) {
  if (block.size == 0 || block.data == nullptr || !IsWindow(ctx.hostWindow)) return 0;
  try {
    const CDocData defaults;
    const CDocData& docData = ctx.docData ? *ctx.docData : defaults;
    // Header, the block, u32 0, the document data, section count 0.
    const size_t size = hostdoc_header::kSize + block.size + DocDataPartSize(docData);
    CGlobalMem doc;
    doc.Alloc(size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    u8* p = static_cast<u8*>(doc.Lock(true));
    OutCursor out(p, p + size);
    WriteHostDocHeader(out, ctx.interfaceVersion, 1, 0, 0);
    out.Bytes(block.data, block.size);
    WriteDocDataPart(out, docData, 0);
    out.Finish();
    doc.Unlock();
    RECT rect{0, 0, static_cast<i32>(std::min<u32>(ctx.textWidth, INT32_MAX)), 0};
    const LRESULT result =
        SendMessageA(ctx.hostWindow, kMeasureMessage, reinterpret_cast<WPARAM>(doc.handle), reinterpret_cast<LPARAM>(&rect));
    if ((result & 0xFFFF) == 0 || rect.bottom <= rect.top) return 0;
    const i64 height = static_cast<i64>(rect.bottom) - rect.top;
    return static_cast<u32>(height);
  } catch (...) {
    // A measurement that cannot be made counts as no height.
    return 0;
  }
}

}  // namespace qo
