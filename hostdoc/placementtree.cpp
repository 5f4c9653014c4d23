// The item-tree operations of the placement: defaults, the page mark, the text area,
// group bounds and frames; and the header and footer check the drawing import runs on
// every finished item.
#include <algorithm>

#include "hostdoc/placement.h"
#include "hostdoc/placementmath.h"
#include "hostdoc/sections.h"
#include "hostdoc/story.h"

namespace qo {

namespace {

constexpr i32 kUnsetPercent = static_cast<i32>(0x80000000);

// Every item of the tree under item (item included), depth first, in child order.
template <typename F>
void WalkTree(CFIShape& item, F&& visit) {
  // An explicit stack: group depth comes from the document.
  std::vector<CFIShape*> pending{&item};
  while (!pending.empty()) {
    CFIShape* s = pending.back();
    pending.pop_back();
    visit(*s);
    // Pushed last to first, so the first child is popped next and its whole subtree is visited
    // before its siblings. Empty entries are skipped.
    for (auto it = s->children.rbegin(); it != s->children.rend(); ++it) {
      if (*it) pending.push_back(it->get());
    }
  }
}

// A given alignment wins and clears the percentage. With neither given, the alignment becomes 0
// (none); with only a percentage, the alignment stays negative.
void AxisDefaults(i32& align, i32& percent) {
  if (align >= 0) {
    percent = kUnsetPercent;
  } else if (percent == kUnsetPercent) {
    align = 0;
  }
}

struct BoundsWalk {
  bool keepDistances;
  GroupBounds bounds;

  // Reads the placed position, so the item must be placed first. Bounds only widen: with 0 to 100,
  // a child placed at -20 and 50 wide moves the left to -20 and leaves the right at 100.
  void Grow(const CFIShape& s) {
    const i64 w = i64{s.right} - s.left, h = i64{s.bottom} - s.top;
    bounds.left = std::min(bounds.left, s.placedLeft);
    bounds.top = std::min(bounds.top, s.placedTop);
    bounds.right = std::max(bounds.right, SatI32(s.placedLeft + w));
    bounds.bottom = std::max(bounds.bottom, SatI32(s.placedTop + h));
  }
};

}  // namespace

GroupBounds ComputeGroupBounds(CFIShape& group, bool keepDistances) {
  BoundsWalk walk{keepDistances, {}};
  walk.bounds.left = group.placedLeft;
  walk.bounds.top = group.placedTop;
  walk.bounds.right = SatI32(i64{group.placedLeft} + Width(group));
  walk.bounds.bottom = SatI32(i64{group.placedTop} + Height(group));
  // An explicit stack of (group, next child) keeps the children's walk order.
  struct Level {
    CFIShape* group;
    size_t next;
  };
  std::vector<Level> stack{{&group, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next >= level.group->children.size()) {
      stack.pop_back();
      continue;
    }
    // Copied out of the stack entry because the push at the end of the loop may reallocate the
    // stack and leave the level reference dangling.
    CFIShape* g = level.group;
    CFIShape* child = g->children[level.next++].get();
    if (!child) continue;
    if (!keepDistances) child->distLeft = child->distRight = 0;
    // Must come before the placing below, which reads the grown left and top. It changes the
    // stored rectangle, so each further walk over the same tree grows it again.
    if ((child->flags & item_flag::kStroked) && HoldsText(*child)) GrowByHalfStroke(*child);
    // With left 1500, a group placed at 300 and a child origin of 1000, the child lands at 800.
    // Nothing is scaled here, so the child rectangle must already be in the parent's units.
    child->placedLeft = SatI32(i64{child->left} + g->placedLeft - g->childLeft);
    child->placedTop = SatI32(i64{child->top} + g->placedTop - g->childTop);
    walk.Grow(*child);
    if (!walk.bounds.firstDrawable && (HoldsText(*child) || child->objectCopy)) walk.bounds.firstDrawable = child;
    // The nested group was placed just above, so its children can build on its position; they are
    // walked before its next sibling.
    if (IsGroup(*child)) stack.push_back({child, 0});
  }
  return walk.bounds;
}

void TakeGroupWrap(const CFIShape& group, CFIShape& child) {
  child.wrapType = group.wrapType;
  const i64 groupRight = i64{group.placedLeft} + Width(group), groupBottom = i64{group.placedTop} + Height(group);
  const i64 childRight = i64{child.placedLeft} + Width(child), childBottom = i64{child.placedTop} + Height(child);
  // Needs both rectangles placed. For a group at 100, 400 wide, with distances of 180, and a child
  // at 150, 200 wide, the left distance becomes 230 and the right 330. Text thus keeps clear of
  // the group's edge, not just the child's.
  child.distLeft = std::max(child.distLeft, SatI32(i64{child.placedLeft} - group.placedLeft + group.distLeft));
  child.distTop = std::max(child.distTop, SatI32(i64{child.placedTop} - group.placedTop + group.distTop));
  child.distRight = std::max(child.distRight, SatI32(group.distRight + groupRight - childRight));
  child.distBottom = std::max(child.distBottom, SatI32(group.distBottom + groupBottom - childBottom));
}

void CFIShape::SetFixedToPage(CFIShape& item, bool fixed) {
  WalkTree(item, [fixed](CFIShape& s) {
    if (fixed) {
      s.flags |= item_flag::kFixedToPage;
    } else {
      s.flags &= ~item_flag::kFixedToPage;
    }
  });
}

void CFIShape::SetPlacementDefaults(CFIShape& item) {
  if (item.horzRelation < 0) item.horzRelation = kHorzColumn;
  if (item.vertRelation < 0) {
    item.vertRelation = kVertParagraph;
    // Nothing placed it against the page: it follows its paragraph.
    if (IsTopLevel(item) && (item.flags & item_flag::kFixedToPage)) SetFixedToPage(item, false);
  }
  AxisDefaults(item.horzAlign, item.horzPercent);
  AxisDefaults(item.vertAlign, item.vertPercent);
}

void CFIShape::ComputeTextArea(CFIShape& item, i32 divisor) {
  // A divisor of 96 gives 30, the same as the fallback. A stroke replaces this allowance only when
  // twice its weight is larger: weight 15 leaves 30, weight 40 makes it 80.
  i64 inset = divisor > 0 ? 2880 / divisor : 30;
  if ((item.flags & item_flag::kStroked) && 2 * i64{item.strokeWeight} > inset) inset = 2 * i64{item.strokeWeight};
  // An item 3000 wide with side insets of 144 and an allowance of 30 leaves 2682. A small item can
  // come out negative; nothing is clamped to zero here.
  item.textWidth = SatI32(i64{item.right} - item.insetRight - item.insetLeft - item.left - inset);
  item.textHeight = SatI32(i64{item.bottom} - item.insetBottom - item.insetTop - item.top - inset);
}

void CFIShape::PropagateSectionInfo(CFIShape& item) {
  const u32 anchor = item.anchorStoryPos;
  const u16 horz = item.horzPlacementCode, vert = item.vertPlacementCode;
  WalkTree(item, [&](CFIShape& s) {
    s.anchorStoryPos = anchor;
    s.horzPlacementCode = horz;
    s.vertPlacementCode = vert;
  });
}

void CFIShape::FitGroupBounds(CFIShape& item) {
  if (!(item.flags & item_flag::kGroup)) return;
  item.placedLeft = item.left;
  item.placedTop = item.top;
  // Called for its effect on the children, which get their placed positions; the returned bounds
  // are dropped and the group's own rectangle stays as it was.
  ComputeGroupBounds(item, item.wrapType == kWrapNone);
}

void CFIShape::PrepareGroupFrame(CFIShape& item) {
  item.placedLeft = item.left;
  item.placedTop = item.top;
  if (item.flags & item_flag::kGroup) {
    const GroupBounds b = ComputeGroupBounds(item, item.wrapType == kWrapNone);
    // The walk has just zeroed the children's left and right distances, so this one child alone
    // carries the group's wrap for the text around it.
    if (item.wrapType != kWrapNone && b.firstDrawable) TakeGroupWrap(item, *b.firstDrawable);
  } else if (HoldsText(item) && (item.flags & item_flag::kStroked)) {
    GrowByHalfStroke(item);
    // Growing moved the left and top, so the placed position is taken again: a stroke of 15 shifts
    // both by -7 and the right and bottom by 8.
    item.placedLeft = item.left;
    item.placedTop = item.top;
  }
}

bool CheckHeaderFooterItem(AssemblyContext& context, CFIShape* item) {
  if (!item) return true;
  if (item->flags & item_flag::kDropped) return false;
  if (item->storyKind != kStoryHeaderFooter) return true;
  // Done before the tests below, so group members and items fixed to the page lose their wrapping
  // too.
  if (!(context.options & ZV_FS_HEADER_FOOTER_WRAPPING)) item->wrapType = kWrapNone;
  if (!IsTopLevel(*item) || (item->flags & item_flag::kFixedToPage)) return true;
  // Without a known section there is no page height to compare with, so the item is kept.
  if (item->sectionIndex >= context.sections.size()) return true;
  // Above half the page, a paragraph's object would push the body off the page.
  const i64 pageHeight = context.sections[item->sectionIndex].pageHeight;
  const i64 height = i64{item->bottom} - item->top;
  // Doubling avoids the rounding of a halved page height. On a page 15840 high, a bottom of 7920
  // stays and 7921 is dropped. The flag makes later calls return false at once.
  if (2 * i64{item->bottom} > pageHeight || 2 * height > pageHeight) {
    item->flags |= item_flag::kDropped;
    return false;
  }
  return true;
}

CFIShape* FindShapeItem(const std::vector<std::shared_ptr<CFIShape>>& items, u32 id, bool byDocPrId) {
  // Name id 0 means no name and would match every unnamed item; a docPr id of 0 is still searched
  // for.
  if (!byDocPrId && id == 0) return nullptr;
  for (const auto& top : items) {
    if (!top) continue;
    CFIShape* found = nullptr;
    WalkTree(*top, [&](CFIShape& s) {
      // WalkTree can't be stopped early, so the visits after a hit do nothing and the first match
      // in document order is kept.
      if (found) return;
      const bool drawingML = (s.flags & item_flag::kDrawingML) != 0;
      if (byDocPrId ? (drawingML && s.docPrId == id) : (!drawingML && s.nameId == id)) found = &s;
    });
    if (found) return found;
  }
  return nullptr;
}

}  // namespace qo
