// Text frames: a text box's blocks become a host document of their own, measured by the
// host window and written as a frame record, an object record at its character, or a
// page item.
#include <algorithm>
#include <cstring>

#include "foundation/errors.h"
#include "hostdoc/assemble.h"
#include "hostdoc/blockedit.h"
#include "hostdoc/placement.h"
#include "hostdoc/placementmath.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "platform/hostwindow.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

// MINMAXINFO: five POINTs; the minimum tracking size is the fourth.
constexpr size_t kMinMaxInfoSize = 40;
// A POINT is two 4-byte values, so the fourth one starts at 3 x 8 = 24 and its y at 28.
constexpr size_t kMinTrackX = 24;
constexpr size_t kMinTrackY = 28;

// The 16-byte record of message 1301: the pixel width in its first and third i32.
constexpr size_t kLayoutRecordSize = 16;

// The result serves as a divisor and a MulDiv factor, so zero and values beyond i32 give way to
// the default and it stays positive.
i32 FrameDpi(const AssemblyContext& context, bool horizontal) {
  const u32 dpi = horizontal ? context.dpiX : context.dpiY;
  return dpi != 0 && dpi <= 0x7FFFFFFF ? static_cast<i32>(dpi) : static_cast<i32>(kDefaultDpi);
}

// Growth on one axis: the far edge moves and the far distance gives way.
void Grow(i32& farEdge, i32& distance, i64 growth) {
  // With edge 1000 and distance 100, growth 30 gives 1030 and 70, growth 150 gives 1150 and 0, and
  // growth -40 gives 960 and 140. A distance of 0 stays 0 when the frame shrinks.
  if (growth == 0) return;
  farEdge = SatI32(farEdge + growth);
  if (growth > 0) {
    distance = SatI32(std::max<i64>(distance - growth, 0));
  } else if (distance > 0) {
    distance = SatI32(distance - growth);
  }
}

// The height and width the host lays the document out in, through message 1300; false
// when it does not measure.
bool MeasureFrame(HWND window, const CGlobalMem& doc, i32 width, i64& measuredWidth, i64& measuredHeight) {
  // The rectangle carries the width in and the measured extent out. Step 6 passes 0 because the
  // width is what it wants to learn.
  RECT rect{0, 0, width, 0};
  const LRESULT r = SendMessageA(window, frame_message::kMeasure, reinterpret_cast<WPARAM>(doc.handle),
                                 reinterpret_cast<LPARAM>(&rect));
  // Just the low 16 bits of the reply tell success; a value in the upper bits alone counts as
  // failure.
  if ((r & 0xFFFF) == 0) return false;
  measuredWidth = i64{rect.right} - rect.left;
  measuredHeight = i64{rect.bottom} - rect.top;
  return true;
}

// Twips still to be added to the frame on each axis, negative to shrink it. FitTextFrameToText
// applies whatever is left here after the measurement.
struct Growth {
  i64 width = 0, height = 0;
};

// Steps 1 to 7 of the measurement; a message that fails ends them.
void MeasureThroughWindow(AssemblyContext& context, CFIShape& item, const CGlobalMem& doc, i32 width, i32 height,
                          bool measureWidth, bool sizeToFit, Growth& g) {
  HWND window = context.hostWindow;
  // 1.
  if (!context.framesPrepared) {
    // The flag belongs to the context and is set whatever the reply, so one preparation serves all
    // frames of the assembly.
    context.framesPrepared = true;
    SendMessageA(window, frame_message::kPrepare, frame_message::kPrepareParam, 0);
  }
  // 2.
  u8 load[frame_load_record::kSize] = {};
  StoreU16(load + frame_load_record::kVersion, context.interfaceVersion);
  std::memset(load + frame_load_record::kAllOnes, 0xFF, 8);
  // This message takes the locked address while the measuring message takes the handle, so the
  // document must stay locked from BuildFrameDocument until the measurement ends.
  StoreU64(load + frame_load_record::kDocument, reinterpret_cast<uintptr_t>(doc.locked));
  StoreU16(load + frame_load_record::kMode, frame_load_record::kModeValue);
  if (SendMessageA(window, frame_message::kLoadDocument, 0, reinterpret_cast<LPARAM>(load)) == 0) return;
  // 3.
  i32 minimum[2] = {0, 0};
  // A window that does not answer the first message is asked for its minimum tracking size
  // instead. That comes in pixels, so 100 at 96 dpi becomes 1500 twips.
  if (SendMessageA(window, frame_message::kMinimumSize, 0, reinterpret_cast<LPARAM>(minimum)) == 0) {
    u8 info[kMinMaxInfoSize] = {};
    SendMessageA(window, frame_message::kGetMinMaxInfo, 0, reinterpret_cast<LPARAM>(info));
    const i32 x = LoadI32(info + kMinTrackX), y = LoadI32(info + kMinTrackY);
    if (x > 0) minimum[0] = MulDiv(x, 1440, FrameDpi(context, true));
    if (y > 0) minimum[1] = MulDiv(y, 1440, FrameDpi(context, false));
  }
  // 4.
  if (minimum[0] > width) g.width += i64{minimum[0]} - width + 1;
  if (minimum[1] > height) g.height += i64{minimum[1]} - height + 1;
  // 5.
  if (sizeToFit) {
    // Applied to the item at once and then zeroed, so the caller's final Grow does not count it
    // twice and an early return below keeps it.
    if (g.width > 0) {
      Grow(item.right, item.distRight, g.width);
      g.width = 0;
    }
    if (g.height > 0) {
      Grow(item.bottom, item.distBottom, g.height);
      g.height = 0;
    }
  }
  if (measureWidth) {
    // 6.
    i64 w = 0, h = 0;
    if (!MeasureFrame(window, doc, 0, w, h)) return;
    // These assign rather than add, and may be negative: a measured height of 200 against 300
    // gives -99.
    if (w != width) g.width = w - width + 1;
    if (h != height) g.height = h - height + 1;
    return;
  }
  if (!sizeToFit) return;
  // 7. The host lays the text out at the window's width.
  RECT client{};
  // The client size is kept so that the last line can restore it, whether or not the layout
  // message succeeds.
  if (!GetClientRect(window, &client)) return;
  // Twips to pixels with one pixel to spare: 1500 at 96 dpi gives 101.
  const i32 pixels = SatI32(i64{MulDiv(width, FrameDpi(context, true), 1440)} + 1);
  if (!SetWindowClientSize(window, pixels, client.bottom - client.top)) return;
  u8 layout[kLayoutRecordSize] = {};
  StoreI32(layout + 0, pixels);
  StoreI32(layout + 8, pixels);
  if (SendMessageA(window, frame_message::kLayoutMode, frame_message::kLayoutBegin, reinterpret_cast<LPARAM>(layout)) !=
      0) {
    i64 w = 0, h = 0;
    // The width is given here, so just the height can change.
    if (MeasureFrame(window, doc, width, w, h) && h != height) g.height = h - height + 1;
    u8 reset[kLayoutRecordSize] = {};
    SendMessageA(window, frame_message::kLayoutMode, frame_message::kLayoutEnd, reinterpret_cast<LPARAM>(reset));
  }
  SetWindowClientSize(window, client.right - client.left, client.bottom - client.top);
}

// Header, the text blocks, u32 0 and the document data: the form stored documents
// carry (no section count).
void BuildFrameDocument(const AssemblyContext& context, const CFIShape& item, CGlobalMem& doc) {
  // The 4 bytes are the zero written after the blocks. Both loops must skip the same null and
  // empty blocks, or this size and the bytes written would differ.
  u64 size = hostdoc_header::kSize + 4 + u64{item.docData->SerializedSize()};
  u64 blocks = 0;
  for (const auto& b : item.textBlocks) {
    if (b && b->bytes.size) {
      size += b->bytes.size;
      ++blocks;
    }
  }
  if (blocks > 0xFFFF || size > 0xFFFFFFFFu) ThrowGeneralError();
  doc.Alloc(static_cast<size_t>(size), GMEM_MOVEABLE | GMEM_ZEROINIT);
  u8* p = static_cast<u8*>(doc.Lock(true));
  OutCursor out(p, p + size);
  WriteHostDocHeader(out, context.interfaceVersion, blocks, 0, 0);
  for (const auto& b : item.textBlocks) {
    if (b && b->bytes.size) out.Bytes(b->bytes.data, b->bytes.size);
  }
  out.U32(0);
  const u64 dataSize = item.docData->SerializedSize();
  u8* at = out.Take(dataSize);
  // Serialize must stop exactly at the size it reported, otherwise the document would hold a gap
  // or a cut record.
  if (item.docData->Serialize(at, at + dataSize) != at + dataSize) ThrowGeneralError();
  out.Finish();
}

// Must run before BuildFrameDocument, which dereferences item.docData without a test. Existing
// document data is updated in place; otherwise MakeDocData creates it.
void SetFrameDocData(AssemblyContext& context, CFIShape& item) {
  CDocData& d = item.docData ? *item.docData : *MakeDocData(context, item);
  const i32 insets[4] = {item.insetLeft, item.insetTop, item.insetRight, item.insetBottom};
  // The low 16 bits are kept, so an inset of -1 is stored as 0xFFFF.
  for (size_t k = 0; k < 4; ++k) d.SetFixed16(doc_data::kMargins + 2 * k, static_cast<u32>(insets[k]) & 0xFFFF);
  d.SetFixed32(doc_data::kPageColor, item.fillColor < 0x1000000 ? item.fillColor : 0x80000000u);
  const bool doubled = item.lineStyle >= 1 && item.lineStyle <= 3;
  // A negative weight counts as 0. Line styles 1 to 3 store a third of the weight, 90 becoming 30,
  // and the cap at 65535 comes after that division.
  u32 border = (item.flags & item_flag::kStroked) ? static_cast<u32>(std::max(item.strokeWeight, 0)) : 0;
  if (doubled) border /= 3;
  d.SetFixed16(doc_data::kBorderWidth, std::min<u32>(border, 0xFFFF));
  d.EnableTail();
  StoreU32(d.tail.data() + doc_data::kTailBorderColor, item.strokeColor);
  StoreU16(d.tail.data() + doc_data::kTailBorderKind, doubled ? 64 : 32);
}

}  // namespace

// The item owns the new data; the returned pointer lasts as long as item.docData holds it.
CDocData* MakeDocData(AssemblyContext& context, CFIShape& item) {
  auto d = std::make_shared<CDocData>();
  d->SetStyles(context.docData.Fixed16(doc_data::kStyleCount), context.docData.styles);
  d->SetUserNames(context.userNames);
  item.docData = d;
  return d.get();
}

// Negative text sizes become growth first: a width of -30 gives growth 30 and width 0. Without a
// live window or a document that is the whole adjustment.
void FitTextFrameToText(AssemblyContext& context, CFIShape& item, const CGlobalMem* frameDocument) {
  const i32 divisor = FrameDpi(context, true);
  CFIShape::ComputeTextArea(item, divisor);
  Growth g;
  i32 width = item.textWidth, height = item.textHeight;
  const bool measureWidth = width <= 0;
  if (measureWidth) {
    g.width = -i64{width};
    width = 0;
  }
  if (height < 0) {
    g.height = -i64{height};
    height = 0;
  }
  const bool sizeToFit = (item.flags & item_flag::kGrowsToText) || measureWidth;
  if (IsWindow(context.hostWindow) && frameDocument && frameDocument->handle)
    MeasureThroughWindow(context, item, *frameDocument, width, height, measureWidth, sizeToFit, g);
  // 8.
  Grow(item.right, item.distRight, g.width);
  Grow(item.bottom, item.distBottom, g.height);
  // The edges have moved, so the text area is derived again for the callers that read textWidth
  // afterwards.
  CFIShape::ComputeTextArea(item, divisor);
}

// Returns whether a record was written. The item's text blocks are cleared in either case, so a
// second call finds no text.
bool PlaceTextFrame(AssemblyContext& context, CFIShape& item, TBlock& block, SectionRecord* section) {
  // 1.
  SetFrameDocData(context, item);
  const bool fixed = (item.flags & item_flag::kFixedToPage) != 0;
  const bool hasText = !item.textBlocks.empty() && item.textBlocks[0] && item.textBlocks[0]->bytes.size != 0;
  bool written = false;
  if (hasText) {
    // 2.
    if (item.nameId != 0 && !fixed) {
      // A fixed item skips this because its name is looked up in objectNames by the unchanged id
      // further down. The second test matters if AddBlockName changes the id.
      AddBlockName(block, context.objectNames.strings, item.nameId);
      if (item.nameId != 0) item.flags |= item_flag::kNamed;
    }
    CGlobalMem doc;
    BuildFrameDocument(context, item, doc);
    // 3.
    FitTextFrameToText(context, item, &doc);
    // The limit needs the fitted text width, so it follows the measurement. The document holds
    // copies of the blocks and is therefore built again from the changed ones.
    if ((item.storyFlags & kLimitTextWidths) && context.limitPlaceholderWidths) {
      for (const auto& b : item.textBlocks) {
        if (b) context.limitPlaceholderWidths(*b, static_cast<u32>(std::max(item.textWidth, 0)));
      }
      doc.Unlock();
      doc.Free();
      BuildFrameDocument(context, item, doc);
    }
    // 4.
    if (!(item.flags & item_flag::kFilled)) item.fillOpacity = 0;
    // Taken after the possible rebuild, since the earlier address would point into freed memory.
    const u8* frame = static_cast<const u8*>(doc.locked);
    const u32 frameSize = static_cast<u32>(doc.Size());
    // A fixed frame becomes a page item, a floating or nested one a frame record in the block, and
    // an inline one at top level an object at its character.
    if (fixed) {
      PageItemFields f = PageFieldsOf(item, item.storyKind != kStoryHeaderFooter);
      f.kind = static_cast<u16>(host_kind::kTextFrame);
      f.name = std::u16string(context.objectNames.GetString(item.nameId));
      f.extWidth = f.width;
      f.extHeight = f.height;
      CByteBuffer record = MakePageItem(f, frameSize);
      std::memcpy(record.data + page_item::kHeadSize, frame, frameSize);
      FilePageItem(context, item, record, section);
    } else if (!IsInlineItem(item) || !IsTopLevel(item)) {
      u8* head = AppendFrameRecord(block, frameSize + static_cast<u32>(block_frame::kHeadSize));
      if (!head) ThrowGeneralError();
      using namespace block_frame;
      StoreU16(head + kKind, host_kind::kTextFrame);
      WriteFrameHead(head, item, Narrow16(item.nameId));
      StoreU32(head + kDataLength, frameSize);
      std::memcpy(head + kHeadSize, frame, frameSize);
    } else {
      // When the anchor character already stands in the text, the object takes it over and no
      // positions move. Otherwise, in the main story, the objects behind it are shifted before the
      // insertion.
      const bool reuse = (item.storyFlags & kAnchorCharWritten) != 0;
      if (item.storyKind == kStoryMain && !reuse)
        ShiftObjectsOnCharInsert(context, block.firstPosition + item.anchorPosition);
      item.flags |= item_flag::kWritten;
      u32 second = item.descrId;
      AddBlockName(block, context.objectDescriptions.strings, second);
      u8* record = InsertBlockObject(block, frameSize, item.anchorPosition, Narrow16(item.nameId), Narrow16(second),
                                     item.fillOpacity, Width(item), Height(item), reuse ? 1 : 0);
      StoreU16(record + block_object::kObjectType, host_kind::kTextFrame);
      StoreU16(record + block_object::kScaleX, 100);
      StoreU16(record + block_object::kScaleY, 100);
      std::memcpy(record + block_object::kHeadSize, frame, frameSize);
    }
    written = true;
  }
  item.textBlocks.clear();
  return written;
}

}  // namespace qo
