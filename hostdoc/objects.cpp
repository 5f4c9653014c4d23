// Shape items and object records: the item tree and the object record's defaults.
#include "hostdoc/objects.h"

#include "platform/bytes.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

// Calls fn on the item and every descendant. An explicit stack: group depth comes from
// the document.
template <typename Fn>
void ForEachInTree(CFIShape& item, Fn fn) {
  std::vector<CFIShape*> pending{&item};
  while (!pending.empty()) {
    // An item is handled before its descendants, and its children are collected only after fn has
    // run on it. Siblings come last to first, so fn must not depend on their order.
    CFIShape* s = pending.back();
    pending.pop_back();
    fn(*s);
    for (const auto& child : s->children) {
      if (child) pending.push_back(child.get());
    }
  }
}

// Margin, page and the four margin areas hold an item to the page; paragraph, line and
// an unset relation keep it with its text.
bool IsPageRelation(i32 relation) { return relation == 0 || relation == 1 || (relation >= 4 && relation <= 7); }

// A divisor of 0 leaves the axis as it is rather than collapsing it to MulDiv's -1.
i32 MapCoordinate(i32 v, i32 numerator, i32 denominator) {
  return denominator == 0 ? v : MulDiv(v, numerator, denominator);
}

}  // namespace

// Resets the frame's look and placement rules only. The tree links, the anchor, the item's own
// rectangle and its text blocks stay as they were.
void CFIShape::InitFrameDefaults(CFIShape& item, u32 kind) {
  // The member initialisers state the defaults once; a fresh item carries them.
  const CFIShape fresh;
  item.graphicElement = fresh.graphicElement;
  item.coordOriginX = fresh.coordOriginX;
  item.coordOriginY = fresh.coordOriginY;
  item.coordSizeX = fresh.coordSizeX;
  item.coordSizeY = fresh.coordSizeY;
  // The flags are replaced, not merged, so marks set earlier, such as group membership from
  // AddChild, do not survive unless they are among the defaults. Call this before the item is
  // linked and anchored.
  item.flags = fresh.flags | (kind != 0 ? item_flag::kMayLieInCell : 0);
  item.insetLeft = fresh.insetLeft;
  item.insetTop = fresh.insetTop;
  item.insetRight = fresh.insetRight;
  item.insetBottom = fresh.insetBottom;
  item.distLeft = fresh.distLeft;
  item.distTop = fresh.distTop;
  item.distRight = fresh.distRight;
  item.distBottom = fresh.distBottom;
  item.fillColor = fresh.fillColor;
  item.strokeWeight = fresh.strokeWeight;
  item.strokeColor = fresh.strokeColor;
  item.lineStyle = fresh.lineStyle;
  item.wrapType = fresh.wrapType;
  item.zOrder = fresh.zOrder;
  item.fillOpacity = fresh.fillOpacity;
  item.horzRelation = fresh.horzRelation;
  item.horzAlign = fresh.horzAlign;
  item.horzPercent = fresh.horzPercent;
  item.vertRelation = fresh.vertRelation;
  item.vertAlign = fresh.vertAlign;
  item.vertPercent = fresh.vertPercent;
  item.sizeRelH = fresh.sizeRelH;
  item.sizeRelHPercent = fresh.sizeRelHPercent;
  item.sizeRelV = fresh.sizeRelV;
  item.sizeRelVPercent = fresh.sizeRelVPercent;
}

// The parent's level, anchor and flags must be settled first, since the child takes them over
// here. The link back is a plain pointer, so the parent must stay at its address while the child
// uses it.
void CFIShape::AddChild(CFIShape& parent, const std::shared_ptr<CFIShape>& child) {
  parent.children.push_back(child);
  child->parent = &parent;
  // Taken after the push, so indexes count from 1.
  child->childIndex = static_cast<u32>(parent.children.size());
  child->level = parent.level + 1;
  SetAnchorTree(*child, parent.storyKind, parent.headerFooterKind, parent.sectionIndex, parent.anchorPosition);
  child->flags |= item_flag::kGroupMember;
  // Comes after SetAnchorTree, which for a child at level 1 decides the page fix from the child's
  // own vertical relation; a parent fixed to the page overrides that.
  if (parent.flags & item_flag::kFixedToPage) SetFixedToPage(*child, true);
}

void CFIShape::CompactChildren(CFIShape& item) {
  // Empty slots go and the rest keep their order, so the indexes have to be given anew: of a first
  // child, an empty slot and a third child, the third becomes number 2.
  std::erase_if(item.children, [](const std::shared_ptr<CFIShape>& c) { return !c; });
  u32 index = 0;
  for (const auto& child : item.children) {
    child->parent = &item;
    child->childIndex = ++index;
  }
}

void CFIShape::ClearPendingText(CFIShape& item) {
  // The flag is a one-time request: it is cleared along with the text, so text added afterwards
  // survives the next call.
  if (!(item.flags & item_flag::kClearPendingText)) return;
  item.flags &= ~item_flag::kClearPendingText;
  item.textBlocks.clear();
}

// Scales by x1/x2 across and y1/y2 down; nothing is added to a coordinate. The item's own
// rectangle is left alone, while its child space and the rectangles inside it change together.
// With x1 = 1 and x2 = 2, a child's left of 100 becomes 50.
void CFIShape::OffsetTree(CFIShape& item, i32 x1, i32 x2, i32 y1, i32 y2) {
  std::vector<CFIShape*> groups{&item};
  while (!groups.empty()) {
    CFIShape* g = groups.back();
    groups.pop_back();
    g->childLeft = MapCoordinate(g->childLeft, x1, x2);
    g->childRight = MapCoordinate(g->childRight, x1, x2);
    g->childTop = MapCoordinate(g->childTop, y1, y2);
    g->childBottom = MapCoordinate(g->childBottom, y1, y2);
    for (const auto& child : g->children) {
      if (!child) continue;
      child->left = MapCoordinate(child->left, x1, x2);
      child->right = MapCoordinate(child->right, x1, x2);
      child->top = MapCoordinate(child->top, y1, y2);
      child->bottom = MapCoordinate(child->bottom, y1, y2);
      // Only groups are entered, as the child space is rescaled for them alone; other children are
      // finished once their rectangle is mapped.
      if (child->flags & item_flag::kGroup) groups.push_back(child.get());
    }
  }
}

void CFIShape::ScaleTree(CFIShape& item, i32 numerator, i32 denominator) {
  OffsetTree(item, numerator, denominator, numerator, denominator);
}

void CFIShape::SetVerticalRelation(CFIShape& item, i32 relation) {
  item.vertRelation = relation;
  // The relation is stored at any level, but only a level 1 item derives the page fix from it;
  // AddChild passes a parent's fix on to its members.
  if (item.level != 1) return;
  const bool fixed = IsPageRelation(relation);
  if (fixed != ((item.flags & item_flag::kFixedToPage) != 0)) SetFixedToPage(item, fixed);
}

void CFIShape::SetAnchorTree(CFIShape& item, u32 storyKind, u32 headerFooterKind, u32 section, u32 p) {
  ForEachInTree(item, [&](CFIShape& s) {
    s.storyKind = storyKind;
    s.headerFooterKind = headerFooterKind;
    s.sectionIndex = section;
    s.anchorPosition = p;
  });
  // Done after the walk and even if the fix is unchanged, so a newly anchored top item always
  // agrees with its vertical relation.
  if (item.level == 1) SetFixedToPage(item, IsPageRelation(item.vertRelation));
}

void CFIShape::SetAnchorPosTree(CFIShape& item, u32 p) {
  ForEachInTree(item, [p](CFIShape& s) { s.anchorPosition = p; });
}

}  // namespace qo

namespace qo {

// Sets plain fields only and frees nothing; Reset releases the buffers before calling it.
void CObject::InitPictureRecord(CObject& o) {
  o.id = 0;
  o.hostKind = 0;
  o.imageType = -1;
  o.nameId = 0;
  o.descrId = 0;
  o.scaleX = o.scaleY = 100;
  // Version 100 and head size 16 are the values data_block names for plain data, matching what the
  // payload reader expects of the head.
  o.dataVersion = 100;
  o.dataHeaderSize = 16;
  o.dataSize = 0;
  o.dataReserved = 0;
  o.wmfHeader = PlaceableMetafileHeader{};
  // The key goes in after the header is replaced, or the fresh header would overwrite it.
  StoreU32(o.wmfHeader.bytes, kPlaceableKey);
  o.pictureData = nullptr;
  o.pictureSize = 0;
  o.anchorPosition = 0;
  o.placeholderFill = 0;
  o.placeholderColor = 0xFF000000;
  o.widthTwips = o.heightTwips = 0;
  // This also clears the renamed mark, so RemapObjectStrings will treat the object as new once it
  // has been given string ids again.
  o.flags = 0;
  o.oleConverted = false;
}

void CObject::Reset() {
  partName.clear();
  hyperlink.clear();
  data.Release();
  picture.Release();
  oleObject.reset();
  linkName.clear();
  // Comes last so that pictureData and pictureSize are cleared too and do not go on describing
  // bytes after the buffers above have been released.
  InitPictureRecord(*this);
}

}  // namespace qo
