// The stacking order of a story's floating items: behind-the-text items that text wraps
// around first (1..m), then those text runs over (negative), then the items in front.
#include <algorithm>

#include "hostdoc/placement.h"
#include "hostdoc/placementmath.h"
#include "hostdoc/story.h"

namespace qo {

namespace {

enum StackClass { kBehindWrapped, kBehindOver, kFront };

struct Stacked {
  CFIShape* item;
  i32 oldZ;
  StackClass cls;
};

StackClass ClassOf(const CFIShape& item) {
  if (!(item.flags & item_flag::kBehindText)) return kFront;
  return item.wrapType != kWrapNone ? kBehindWrapped : kBehindOver;
}

// Inline text frames and inline picture frames stand in the text: they are not stacked.
bool LeftOut(const CFIShape& item) { return IsInlineItem(item) && (HoldsText(item) || IsPictureFrame(item)); }

// The group's members take its class and old order; the group itself is not numbered.
void GatherGroup(CFIShape& group, std::vector<Stacked>& out) {
  // An inline group that text would run over is wrapped, and so are its members.
  const bool wrapMembers = group.wrapType == kWrapNone && IsInlineItem(group);
  if (wrapMembers) group.wrapType = kWrapSquare;
  const StackClass cls = ClassOf(group);
  // Members in document order: an explicit stack of (group, next child).
  std::vector<std::pair<CFIShape*, size_t>> stack{{&group, 0}};
  while (!stack.empty()) {
    auto& [g, next] = stack.back();
    if (next >= g->children.size()) {
      stack.pop_back();
      continue;
    }
    CFIShape* child = g->children[next++].get();
    if (!child || (child->flags & item_flag::kDropped)) continue;
    if (IsGroup(*child)) {
      stack.push_back({child, 0});
      continue;
    }
    if (wrapMembers) child->wrapType = kWrapSquare;
    out.push_back({child, group.zOrder, cls});
  }
}

void Gather(const std::shared_ptr<CFIShape>& item, std::vector<Stacked>& out) {
  if (!item || (item->flags & item_flag::kDropped) || LeftOut(*item)) return;
  if (IsGroup(*item)) {
    GatherGroup(*item, out);
  } else {
    out.push_back({item.get(), item->zOrder, ClassOf(*item)});
  }
}

}  // namespace

void NormalizeStackingOrder(std::span<const std::shared_ptr<TBlock>> blocks,
                            std::vector<std::shared_ptr<CFIShape>>* extra) {
  std::vector<Stacked> all;
  for (const auto& b : blocks) {
    if (!b) continue;
    for (const auto& item : b->items) Gather(item, all);
  }
  if (extra) {
    for (const auto& item : *extra) Gather(item, all);
  }
  i64 m = 0, behind = 0;
  for (const Stacked& s : all) {
    if (s.cls == kBehindWrapped) ++m;
    if (s.cls != kFront) ++behind;
  }
  std::stable_sort(all.begin(), all.end(), [](const Stacked& a, const Stacked& b) {
    if (a.cls != b.cls) return a.cls < b.cls;
    return a.oldZ < b.oldZ;
  });
  // Each class in turn: 1..m, m - b..-1, m + 1.. .
  i64 next[3] = {1, m - behind, m + 1};
  for (const Stacked& s : all) s.item->zOrder = SatI32(next[s.cls]++);
}

}  // namespace qo
