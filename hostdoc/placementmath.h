// What the placement's files share: the relation, alignment and wrap codes of the shape
// items, saturated sums, and the group bounds walk.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "foundation/buffers.h"
#include "hostdoc/objects.h"
#include "platform/winapi.h"

namespace qo {

// Horizontal relations.
constexpr i32 kHorzMargin = 0, kHorzPage = 1, kHorzColumn = 2, kHorzCharacter = 3, kHorzLeftMargin = 4,
              kHorzRightMargin = 5, kHorzInsideMargin = 6, kHorzOutsideMargin = 7;
// Vertical relations.
constexpr i32 kVertMargin = 0, kVertPage = 1, kVertParagraph = 2, kVertLine = 3, kVertTopMargin = 4,
              kVertBottomMargin = 5, kVertInsideMargin = 6, kVertOutsideMargin = 7;
// Alignments (left/top, right/bottom per axis).
constexpr i32 kAlignNone = 0, kAlignStart = 1, kAlignCentre = 2, kAlignEnd = 3, kAlignInside = 4, kAlignOutside = 5;
// Wrap kinds.
constexpr u32 kWrapTopBottom = 1, kWrapSquare = 2, kWrapNone = 3, kWrapTight = 4, kWrapThrough = 5;
constexpr i32 kPercentUnset = static_cast<i32>(0x80000000);

// hostAlignFlags of column-relative items.
constexpr u32 kPlacedColumnStart = 2, kPlacedColumnEnd = 4, kPlacedColumnCentre = 8;

// Frame coordinates are summed in 64 bits and saturated to i32.
inline i32 SatI32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

inline bool IsTopLevel(const CFIShape& item) { return item.level == 1; }
inline bool IsGroup(const CFIShape& item) { return (item.flags & item_flag::kGroup) != 0; }
inline bool IsInlineItem(const CFIShape& item) {
  return (item.flags & (item_flag::kInline | item_flag::kGoesInline)) != 0;
}
inline bool HoldsText(const CFIShape& item) { return !item.textBlocks.empty(); }
// A VML picture frame of a picture or signature line.
inline bool IsPictureFrame(const CFIShape& item) {
  return item.vmlShapeType == 75 && (item.hostKind == host_kind::kPicture || item.hostKind == host_kind::kSignatureLine);
}
inline i32 Width(const CFIShape& item) { return SatI32(i64{item.right} - item.left); }
inline i32 Height(const CFIShape& item) { return SatI32(i64{item.bottom} - item.top); }

// An outlined frame with text grows by half its stroke on each side, the odd twip to
// the right and bottom.
inline void GrowByHalfStroke(CFIShape& item) {
  const i64 w = std::max(item.strokeWeight, 0);
  item.left = SatI32(item.left - w / 2);
  item.top = SatI32(item.top - w / 2);
  item.right = SatI32(item.right + (w - w / 2));
  item.bottom = SatI32(item.bottom + (w - w / 2));
}

// The bounds of a group's placed children in its parent's coordinates, and the first
// child in walk order that holds text or an object.
struct GroupBounds {
  i32 left = 0, top = 0, right = 0, bottom = 0;
  CFIShape* firstDrawable = nullptr;
};

// Places the group's children (nested groups too) by the group's placed position less
// its child origin and grows the bounds from the group's placed rectangle to hold
// them. Without keepDistances the children lose their left and right distances.
GroupBounds ComputeGroupBounds(CFIShape& group, bool keepDistances);
// child takes the group's wrap and, per side, the larger of its own distance and the
// group's measured from the child's placed rectangle.
void TakeGroupWrap(const CFIShape& group, CFIShape& child);

}  // namespace qo

namespace qo {

class TBlock;
class SectionRecord;
struct AssemblyContext;

// Head code of a wrap kind: 2 top and bottom, 1 none, 3 every other.
u16 WrapCode(u32 wrapType);
// MulDiv(0x10000 - opacity, 255, 0x10000) below full opacity, else 0.
u16 Transparency(u32 fillOpacity);
// The head fields a frame record takes from its item, all but the kind and data length.
void WriteFrameHead(u8* head, const CFIShape& item, u16 nameIndex);

// The fields of a page item that the placement fills (the object code adds its kind
// and flags for pictures).
struct PageItemFields {
  u16 kind = 0;
  u16 wrapCode = 1;
  i32 left = 0, top = 0;
  i32 width = 0, height = 0;  // written as at most 32767
  u16 scaleX = 100, scaleY = 100;
  u16 alignFlags = 0;
  std::array<i32, 4> distances{};
  i32 zOrder = 0;
  u16 transparency = 0;
  i32 extWidth = 0, extHeight = 0;
  u32 anchor = 0;
  u16 horzCode = 0, vertCode = 0;
  bool signatureHeadOnly = false;
  std::u16string name, second;
};
// A zeroed record of head, dataSize bytes, extension and strings, its fields filled.
CByteBuffer MakePageItem(const PageItemFields& fields, u32 dataSize);
// The fields an item gives; the position, anchor and codes only for the main story.
PageItemFields PageFieldsOf(const CFIShape& item, bool mainStory);
// A page item of a header or footer goes to the section's list of its kind (its
// count there becomes the item's headerFooterItem), any other to the object entries.
void FilePageItem(AssemblyContext& context, CFIShape& item, const CByteBuffer& record, SectionRecord* section);

// The writers of one placed item; true when a record was written.
bool PlacePageObject(AssemblyContext& context, CFIShape& item, SectionRecord* section);
bool PlaceObjectItem(AssemblyContext& context, CFIShape& item, TBlock& block, SectionRecord* section);
bool PlaceTextFrame(AssemblyContext& context, CFIShape& item, TBlock& block, SectionRecord* section);
// Writes the group's members; the number written as frame records or page items.
u32 PlaceGroup(AssemblyContext& context, CFIShape& group, TBlock& block, SectionRecord* section);
// The positions of the block's items that are not fixed to the page.
void PlaceFloatingItems(AssemblyContext& context, TBlock& block);
// The item's new document data: defaults, the import's styles and user names.
CDocData* MakeDocData(AssemblyContext& context, CFIShape& item);

}  // namespace qo
