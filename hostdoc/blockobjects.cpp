// Writing a block's placed items: inline pictures as object records at their character,
// floating objects as frame records of the block, items fixed to the page as page items
// of the document or of the section's header and footer lists; groups member by member.
#include <algorithm>

#include "foundation/errors.h"
#include "hostdoc/blockedit.h"
#include "hostdoc/placement.h"
#include "hostdoc/placementmath.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

IBlockObjectWriter& Writer(AssemblyContext& context) {
  if (!context.objectWriter) ThrowGeneralError();
  return *context.objectWriter;
}

// The item and its object agree on their two strings: the object's win when set.
void SettleNames(CFIShape& item, CObject& object) {
  if (object.nameId != item.nameId) {
    if (object.nameId != 0) {
      item.nameId = object.nameId;
      item.flags &= ~(item_flag::kNameRegistered | item_flag::kNameTested);
    } else {
      object.nameId = item.nameId;
    }
  }
  if (object.descrId != item.descrId) {
    if (object.descrId != 0) {
      item.descrId = object.descrId;
    } else {
      object.descrId = item.descrId;
    }
  }
  if (item.hostKind == host_kind::kSignatureLine) object.hostKind = host_kind::kSignatureLine;
}

// The item's two strings as numbers in the block's names.
void NameInBlock(AssemblyContext& context, TBlock& block, CFIShape& item) {
  AddBlockName(block, context.objectNames.strings, item.nameId);
  AddBlockName(block, context.objectDescriptions.strings, item.descrId);
}

bool SignatureHeadOnly(const CFIShape& item, const CObject& object) {
  return item.hostKind == host_kind::kSignatureLine && !(object.flags & object_flag::kSignatureInFull);
}

u16 Extent16(i32 v) { return static_cast<u16>(std::clamp(v, 0, 32767)); }

std::u16string StringOf(const CStringTable& table, u32 id) { return std::u16string(table.GetString(id)); }

}  // namespace

u16 WrapCode(u32 wrapType) {
  if (wrapType == kWrapTopBottom) return 2;
  if (wrapType == kWrapNone) return 1;
  return 3;
}

u16 Transparency(u32 fillOpacity) {
  return fillOpacity < 0x10000 ? static_cast<u16>(MulDiv(static_cast<i32>(0x10000 - fillOpacity), 255, 0x10000)) : 0;
}

// The record's distances are unsigned 16-bit twips: a negative one (VML allows it) would
// read back as 45 inches of distance, and the shape would move by as much.
u16 HostDistance(i32 twips) { return static_cast<u16>(std::clamp<i32>(twips, 0, 0xFFFF)); }

void WriteFrameHead(u8* head, const CFIShape& item, u16 nameIndex) {
  using namespace block_frame;
  StoreU16(head + kFrameKind, WrapCode(item.wrapType));
  StoreU16(head + kAnchor, item.anchorPosition & 0xFFFF);
  StoreI32(head + kLeft, SatI32(i64{item.placedLeft} - HostDistance(item.distLeft)));
  StoreI32(head + kTop, SatI32(i64{item.placedTop} - HostDistance(item.distTop)));
  StoreI32(head + kWidth, Width(item));
  StoreI32(head + kHeight, Height(item));
  StoreU16(head + kScaleX, 100);
  StoreU16(head + kScaleY, 100);
  StoreU16(head + kAlignFlags, item.hostAlignFlags);
  const i32 distances[4] = {item.distLeft, item.distTop, item.distRight, item.distBottom};
  for (size_t k = 0; k < 4; ++k) StoreU16(head + kWrapDistances + 2 * k, HostDistance(distances[k]));
  StoreU16(head + kNameIndex, nameIndex);
  StoreI32(head + kZOrder, item.zOrder);
  StoreU16(head + kTransparency, Transparency(item.fillOpacity));
}

CByteBuffer MakePageItem(const PageItemFields& f, u32 dataSize) {
  const std::u16string* strings[2] = {&f.name, &f.second};
  u64 tail = page_item_ext::kSize;
  for (const auto* s : strings) tail += s->empty() ? 0 : 2 * (u64{s->size()} + 1);
  const u64 size = page_item::kHeadSize + u64{dataSize} + tail;
  if (size > 0xFFFFFFFFu) ThrowGeneralError();
  CByteBuffer record;
  u8* p = record.Resize(static_cast<size_t>(size), 0u);
  std::memset(p, 0, static_cast<size_t>(size));
  StoreU32(p + page_item::kTailBytes, static_cast<u32>(tail));
  StoreU16(p + page_item::kKind, f.kind);
  StoreU16(p + page_item::kWrap, f.wrapCode);
  StoreU16(p + page_item::kLeft, static_cast<u32>(f.left) & 0xFFFF);
  StoreI32(p + page_item::kTop, f.top);  // sign-extended: an item above its area keeps its sign
  StoreU16(p + page_item::kWidth, Extent16(f.width));
  StoreU16(p + page_item::kHeight, Extent16(f.height));
  StoreU16(p + page_item::kScaleX, f.scaleX);
  StoreU16(p + page_item::kAlignFlags, f.alignFlags);
  StoreU32(p + page_item::kBodyBytes, static_cast<u32>(size - page_item::kHeadSize));
  StoreU16(p + page_item::kScaleY, f.scaleY);
  for (size_t k = 0; k < 4; ++k) StoreU16(p + page_item::kWrapDistances + 2 * k, HostDistance(f.distances[k]));
  u8* ext = p + page_item::kHeadSize + dataSize;
  StoreU32(ext + page_item_ext::kNameChars, f.name.empty() ? 0 : static_cast<u32>(f.name.size() + 1));
  StoreI32(ext + page_item_ext::kZOrder, f.zOrder);
  StoreU16(ext + page_item_ext::kTransparency, f.transparency);
  StoreI32(ext + page_item_ext::kWidth, f.extWidth);
  StoreI32(ext + page_item_ext::kHeight, f.extHeight);
  StoreU32(ext + page_item_ext::kAnchor, f.anchor);
  StoreU16(ext + page_item_ext::kHorzCode, f.horzCode);
  StoreU16(ext + page_item_ext::kVertCode, f.vertCode);
  StoreU16(ext + page_item_ext::kSignature, f.signatureHeadOnly ? 1 : 0);
  StoreU16(ext + page_item_ext::kSecondChars, f.second.empty() ? 0 : static_cast<u32>(f.second.size() + 1));
  u8* s = ext + page_item_ext::kSize;
  for (const auto* str : strings) {
    if (str->empty()) continue;
    for (char16_t c : *str) {
      StoreU16(s, c);
      s += 2;
    }
    s += 2;  // the NUL
  }
  return record;
}

PageItemFields PageFieldsOf(const CFIShape& item, bool mainStory) {
  PageItemFields f;
  f.wrapCode = WrapCode(item.wrapType);
  if (mainStory) {
    f.left = item.placedLeft;
    f.top = item.placedTop;
    f.anchor = item.anchorStoryPos;
    f.horzCode = item.horzPlacementCode;
    f.vertCode = item.vertPlacementCode;
  }
  f.width = Width(item);
  f.height = Height(item);
  f.alignFlags = static_cast<u16>(item.hostAlignFlags);
  f.distances = {item.distLeft, item.distTop, item.distRight, item.distBottom};
  f.zOrder = item.zOrder;
  f.transparency = Transparency(item.fillOpacity);
  return f;
}

void FilePageItem(AssemblyContext& context, CFIShape& item, const CByteBuffer& record, SectionRecord* section) {
  if (item.storyKind == kStoryHeaderFooter) {
    if (section && item.headerFooterKind < header_footer::kKinds)
      item.headerFooterItem = AddHeaderFooterItem(*section, record, item.headerFooterKind, true);
  } else {
    AddObjectEntry(context, record);
  }
}

bool PlacePageObject(AssemblyContext& context, CFIShape& item, SectionRecord* section) {
  CObject& object = *item.objectCopy;
  IBlockObjectWriter& writer = Writer(context);
  const u32 size = writer.MeasureObjectRecord(object, 2);
  if (size == 0) return false;
  if (size < page_item::kHeadSize) ThrowGeneralError();
  const bool mainStory = item.storyKind != kStoryHeaderFooter;
  PageItemFields f = PageFieldsOf(item, mainStory);
  f.name = StringOf(context.objectNames, item.nameId);
  f.second = StringOf(context.objectDescriptions, item.descrId);
  f.signatureHeadOnly = SignatureHeadOnly(item, object);
  SetPictureScale(object, f.width, f.height);
  f.width = object.widthTwips;
  f.height = object.heightTwips;
  f.extWidth = object.widthTwips;
  f.extHeight = object.heightTwips;
  f.scaleX = static_cast<u16>(object.scaleX);
  f.scaleY = static_cast<u16>(object.scaleY);
  f.kind = 0;  // the object code writes it
  CByteBuffer record = MakePageItem(f, size - page_item::kHeadSize);
  if (writer.WriteObjectRecord(record.data, object, 2) != record.data + size) ThrowGeneralError();
  FilePageItem(context, item, record, section);
  return true;
}

bool PlaceObjectItem(AssemblyContext& context, CFIShape& item, TBlock& block, SectionRecord* section) {
  if (!item.objectCopy) return false;
  std::shared_ptr<CObject> held = item.objectCopy;
  CObject& object = *held;
  SettleNames(item, object);
  IBlockObjectWriter& writer = Writer(context);
  bool written = false;
  if (item.flags & item_flag::kFixedToPage) {
    written = PlacePageObject(context, item, section);
  } else if (IsInlineItem(item) && IsPictureFrame(item)) {
    object.widthTwips = Width(item);
    object.heightTwips = Height(item);
    const u32 size = writer.MeasureObjectRecord(object, 0);
    if (size != 0) {
      if (size < block_object::kHeadSize) ThrowGeneralError();
      NameInBlock(context, block, item);
      item.flags |= item_flag::kWritten;
      const bool reuse = (item.storyFlags & kAnchorCharWritten) != 0;
      if (!reuse && item.storyKind == kStoryMain)
        ShiftObjectsOnCharInsert(context, block.firstPosition + item.anchorPosition);
      u8* record = InsertBlockObject(block, size - block_object::kHeadSize, item.anchorPosition,
                                     Narrow16(item.nameId), Narrow16(item.descrId), item.fillOpacity,
                                     object.widthTwips, object.heightTwips, reuse ? 1 : 0);
      StoreU16(record + block_object::kObjectType, object.hostKind);
      StoreU16(record + block_object::kScaleX, 100);
      StoreU16(record + block_object::kScaleY, 100);
      if (writer.WriteObjectRecord(record, object, 0) != record + size) ThrowGeneralError();
      written = true;
    }
  } else {
    const u32 size = writer.MeasureObjectRecord(object, 1);
    if (size != 0) {
      if (size < block_frame::kHeadSize) ThrowGeneralError();
      NameInBlock(context, block, item);
      u8* head = AppendFrameRecord(block, size);
      if (!head) ThrowGeneralError();
      WriteFrameHead(head, item, Narrow16(item.nameId));
      StoreU16(head + block_frame::kSignature, SignatureHeadOnly(item, object) ? 1 : 0);
      StoreU16(head + block_frame::kNameIndex2, Narrow16(item.descrId));
      SetPictureScale(object, Width(item), Height(item));
      StoreI32(head + block_frame::kWidth, object.widthTwips);
      StoreI32(head + block_frame::kHeight, object.heightTwips);
      StoreU16(head + block_frame::kScaleX, object.scaleX);
      StoreU16(head + block_frame::kScaleY, object.scaleY);
      if (writer.WriteObjectRecord(head, object, 1) != head + size) ThrowGeneralError();
      written = true;
    }
  }
  item.objectCopy.reset();
  return written;
}

u32 PlaceGroup(AssemblyContext& context, CFIShape& group, TBlock& block, SectionRecord* section) {
  u32 count = 0;
  const bool fixed = (group.flags & item_flag::kFixedToPage) != 0;
  for (const auto& held : group.children) {
    if (!held || (held->flags & item_flag::kDropped)) continue;
    CFIShape& child = *held;
    if (!fixed) {
      child.placedLeft = SatI32(i64{child.left} + group.placedLeft - group.childLeft);
      child.placedTop = SatI32(i64{child.top} + group.placedTop - group.childTop);
    }
    if (IsGroup(child)) {
      count += PlaceGroup(context, child, block, section);
    } else if (HoldsText(child)) {
      count += PlaceTextFrame(context, child, block, section) ? 1 : 0;
    } else if (child.objectCopy) {
      count += PlaceObjectItem(context, child, block, section) ? 1 : 0;
    }
  }
  return count;
}

void PlaceBlockObjects(AssemblyContext& context, TBlock& block, bool mainStory, SectionRecord* section) {
  if (block.items.empty()) return;
  // The list stays while items are written: an inserted character moves the anchors of
  // the items not yet written. It is emptied at the end.
  const std::vector<std::shared_ptr<CFIShape>> items = block.items;
  for (const auto& held : items) {
    if (!held || (held->flags & item_flag::kDropped)) continue;
    CFIShape& item = *held;
    // 1.
    CFIShape::SetPlacementDefaults(item);
    const bool fixed = (item.flags & item_flag::kFixedToPage) != 0;
    if (mainStory) {
      // 2.
      if (fixed && IsGroup(item)) {
        PlaceObject(context, item, block, true);
        CFIShape::PrepareGroupFrame(item);
      } else if (fixed) {
        CFIShape::PrepareGroupFrame(item);
        PlaceObject(context, item, block, false);
      }
    } else {
      // 3.
      if (!(context.options & ZV_FS_HEADER_FOOTER_WRAPPING)) item.wrapType = kWrapNone;
      if (fixed) {
        CFIShape::PrepareGroupFrame(item);
        if (section && item.headerFooterKind < header_footer::kKinds)
          section->itemShapes[item.headerFooterKind].push_back(held);
      }
    }
  }
  // 4.
  PlaceFloatingItems(context, block);
  // 5.
  for (const auto& held : items) {
    if (!held || (held->flags & item_flag::kDropped)) continue;
    CFIShape& item = *held;
    if (IsGroup(item)) {
      PlaceGroup(context, item, block, section);
    } else if (HoldsText(item)) {
      PlaceTextFrame(context, item, block, section);
    } else if (item.objectCopy) {
      PlaceObjectItem(context, item, block, section);
    }
  }
  block.items.clear();
}

}  // namespace qo
