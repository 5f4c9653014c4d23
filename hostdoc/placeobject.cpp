// An item fixed to the page placed against its section's page areas, with the host's
// anchor words; and the width and height of a page item set after it was written.
#include <algorithm>

#include "foundation/errors.h"
#include "hostdoc/placement.h"
#include "hostdoc/placementmath.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

// Reference bits and modes of the host anchor word.
constexpr u16 kRefPage = 0x01, kRefMargin = 0x02, kRefStartMargin = 0x04, kRefEndMargin = 0x08, kRefInside = 0x10,
              kRefOutside = 0x20;
// A word is one mode bit or-ed with one reference bit, so the two groups must not overlap. An item
// centred on the page, when the host is left to place it, gets 0x1000 | 0x01 = 0x1001.
constexpr u16 kModeAbsolute = 0x100, kModePercent = 0x200, kModeStart = 0x400, kModeEnd = 0x800,
              kModeCentre = 0x1000;
// Character, column, paragraph and line references leave the item where it is.
constexpr u16 kKeptWord = kModeAbsolute | kRefMargin;

struct Area {
  u16 bit = 0;  // 0: no page area
  i64 extent = 0;
};

// Gives only the length of the area, not where it begins: positions are counted from the area's
// own start. The inside and outside margins take the left and right values whatever the page's
// parity.
Area HorizontalArea(const SectionPage& s, i32 relation) {
  const i64 page = s.pageWidth;
  switch (relation) {
    // Margins that together exceed the page would give a negative length: page 100 with margins 60
    // and 60 gives 0, not -20.
    case kHorzMargin: return {kRefMargin, std::max<i64>(page - s.left - s.right, 0)};
    case kHorzPage: return {kRefPage, page};
    case kHorzLeftMargin: return {kRefStartMargin, s.left};
    case kHorzRightMargin: return {kRefEndMargin, s.right};
    case kHorzInsideMargin: return {kRefInside, s.left};
    case kHorzOutsideMargin: return {kRefOutside, s.right};
    default: return {};
  }
}

Area VerticalArea(const SectionPage& s, i32 relation) {
  const i64 page = s.pageHeight;
  switch (relation) {
    case kVertMargin: return {kRefMargin, std::max<i64>(page - s.top - s.bottom, 0)};
    case kVertPage: return {kRefPage, page};
    case kVertTopMargin: return {kRefStartMargin, s.top};
    case kVertBottomMargin: return {kRefEndMargin, s.bottom};
    case kVertInsideMargin: return {kRefInside, s.top};
    case kVertOutsideMargin: return {kRefOutside, s.bottom};
    default: return {};
  }
}

// One axis: the placed position (in: the item's offset) and the anchor word.
u16 PlaceAxis(const Area& area, i32 align, i32 percent, i64 size, bool withSection, i32& position) {
  if (area.bit == 0) return kKeptWord;
  // Thousandths of a percent become tenths.
  const bool hasPercent = percent != kPercentUnset;
  // 45000 thousandths, which is 45 percent, becomes 450 tenths.
  const i32 tenths = hasPercent ? percent / 100 : 0;
  // Without section data the host does the placing, so the word names the mode. A percentage wins
  // over an alignment and takes over the position field as tenths of a percent; an alignment
  // leaves the position as it came in.
  if (!withSection) {
    if (hasPercent) {
      position = tenths;
      return kModePercent | area.bit;
    }
    switch (align) {
      case kAlignStart:
      case kAlignInside: return kModeStart | area.bit;
      case kAlignCentre: return kModeCentre | area.bit;
      case kAlignEnd:
      case kAlignOutside: return kModeEnd | area.bit;
      default: return kModeAbsolute | area.bit;
    }
  }
  // With section data the position is worked out here and the word is absolute. An extent of 12240
  // at 450 tenths gives 5508.
  if (hasPercent) {
    position = MulDiv(SatI32(area.extent), tenths, 1000);
  } else {
    switch (align) {
      case kAlignStart:
      case kAlignInside: position = 0; break;
      // Extent 12240 and size 2240 give 5000. An item larger than its area gets a negative
      // position and overhangs both sides alike.
      case kAlignCentre: position = SatI32((area.extent - size) / 2); break;
      case kAlignEnd:
      case kAlignOutside: position = SatI32(area.extent - size); break;
      default: break;
    }
  }
  return kModeAbsolute | area.bit;
}

// The page item's extension, or null when the record has none.
u8* PageItemExtension(CByteBuffer& record) {
  if (record.size < page_item::kHeadSize) ThrowGeneralError();
  // Read into 64 bits so that head plus body cannot wrap before it is compared with the record's
  // size.
  const u64 body = LoadU32(record.data + page_item::kBodyBytes);
  const u64 tail = LoadU32(record.data + page_item::kTailBytes);
  // The extension opens the tail, and the tail closes the body. All three tests must pass before
  // the pointer is formed, or it could fall outside the record.
  if (tail < page_item_ext::kSize || tail > body || page_item::kHeadSize + body > record.size) return nullptr;
  return record.data + page_item::kHeadSize + body - tail;
}

// May replace the buffer, so pointers into record.data must be taken after this call, as
// SetRecordExtent does with the extension.
void Unshare(CByteBuffer& record) {
  if (record.IsUnique()) return;
  CByteBuffer copy;
  copy.Assign(record);
  record = std::move(copy);
}

void SetRecordExtent(CByteBuffer& record, i32 v, size_t headAt, size_t extAt) {
  if (record.size < page_item::kHeadSize) ThrowGeneralError();
  Unshare(record);
  // The head field has 16 bits and the extension 32: an extent of 40000 is stored as 32767 here
  // and as 40000 in the extension. Without an extension only the clamped value remains.
  StoreU16(record.data + headAt, static_cast<u32>(std::clamp(v, 0, 32767)));
  if (u8* ext = PageItemExtension(record)) StoreU32(ext + extAt, static_cast<u32>(v));
}

}  // namespace

void PlaceObject(AssemblyContext& context, CFIShape& item, const TBlock& block, bool withSection) {
  item.anchorStoryPos = item.anchorPosition + block.firstPosition;
  // PlaceAxis overwrites these only when it derives a position, so they start from the item's own
  // offsets.
  item.placedLeft = item.left;
  item.placedTop = item.top;
  const SectionPage fallback;
  const SectionPage& s = item.sectionIndex < context.sections.size() ? context.sections[item.sectionIndex] : fallback;
  const Area h = HorizontalArea(s, item.horzRelation), v = VerticalArea(s, item.vertRelation);
  item.horzPlacementCode = PlaceAxis(h, item.horzAlign, item.horzPercent, Width(item), withSection, item.placedLeft);
  item.vertPlacementCode = PlaceAxis(v, item.vertAlign, item.vertPercent, Height(item), withSection, item.placedTop);
  if (withSection) {
    // Both edges move by the same amount, which keeps the size. Edges 100 and 300 centred in an
    // extent of 1000 are placed at 400, so dx is 300 and the edges become 400 and 600.
    const i64 dx = i64{item.placedLeft} - item.left, dy = i64{item.placedTop} - item.top;
    if (h.bit && dx != 0) {
      item.left = SatI32(item.left + dx);
      item.right = SatI32(item.right + dx);
    }
    if (v.bit && dy != 0) {
      item.top = SatI32(item.top + dy);
      item.bottom = SatI32(item.bottom + dy);
    }
    CFIShape::PropagateSectionInfo(item);
  }
}

void SetObjectRecordWidth(CByteBuffer& record, i32 width) {
  SetRecordExtent(record, width, page_item::kWidth, page_item_ext::kWidth);
}

void SetObjectRecordHeight(CByteBuffer& record, i32 height) {
  SetRecordExtent(record, height, page_item::kHeight, page_item_ext::kHeight);
}

}  // namespace qo
