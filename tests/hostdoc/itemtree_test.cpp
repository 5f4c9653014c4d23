// The item tree of shape items: linking children, compacting, the anchor and page marks
// over a tree, the frame defaults, pending text, and the mapping of group coordinates.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "hostdoc/objects.h"
#include "hostdoc/story.h"

namespace {

using namespace qo;

// Builds small trees of shape items by hand and runs the static CFIShape functions over them. A
// parent owns its children through shared pointers, while a child refers back with a plain
// pointer, so the tests hold on to the top item for as long as they use the tree. Linking copies
// the parent's anchor and page mark into the child, and later anchor calls on the top item carry
// changes down. The last tests scale a nested group and check which rectangles change and how
// halves are rounded.
std::shared_ptr<CFIShape> Item(u32 flags = 0) {
  auto s = std::make_shared<CFIShape>();
  // The flags are added to those of a new item, 0x500, so a group made here is still stroked and
  // filled.
  s->flags |= flags;
  return s;
}

void Rect(CFIShape& s, i32 l, i32 t, i32 r, i32 b) {
  s.left = l;
  s.top = t;
  s.right = r;
  s.bottom = b;
}

// Sets the coordinate space in which the rectangles of a group's members are expressed, as opposed
// to the group's own frame.
void ChildRect(CFIShape& s, i32 l, i32 t, i32 r, i32 b) {
  s.childLeft = l;
  s.childTop = t;
  s.childRight = r;
  s.childBottom = b;
}

std::vector<i32> RectOf(const CFIShape& s) { return {s.left, s.top, s.right, s.bottom}; }
std::vector<i32> ChildRectOf(const CFIShape& s) { return {s.childLeft, s.childTop, s.childRight, s.childBottom}; }

bool Fixed(const CFIShape& s) { return (s.flags & item_flag::kFixedToPage) != 0; }

TEST(ItemTree, AddChildLinksTheChildAndGivesItTheParentsAnchor) {
  auto top = Item(item_flag::kGroup);
  top->level = 1;
  top->vertRelation = 1;
  // The relation has to be in place before this call, which derives the page mark from it;
  // relation 1 gives the mark.
  CFIShape::SetAnchorTree(*top, kStoryHeaderFooter, 3, 4, 17);
  ASSERT_TRUE(Fixed(*top)) << "a top-level item anchored to the page";
  auto a = Item();
  auto b = Item(item_flag::kGroup);
  auto grandchild = Item();
  // AddChild copies what the parent holds at that moment. The top item is therefore anchored
  // first, and b is linked to it before b receives the grandchild.
  CFIShape::AddChild(*top, a);
  CFIShape::AddChild(*top, b);
  CFIShape::AddChild(*b, grandchild);
  // The index is 1-based and counts within the direct parent, so the grandchild starts again at 1.
  // The level is the parent's plus one.
  for (const auto& [child, parent, index, level] :
       {std::tuple{a.get(), top.get(), 1u, 2}, std::tuple{b.get(), top.get(), 2u, 2},
        std::tuple{grandchild.get(), b.get(), 1u, 3}}) {
    // Gives each child its own number in a failure message: 12 for a, 22 for b and 13 for the
    // grandchild.
    SCOPED_TRACE(index * 10 + static_cast<u32>(level));
    EXPECT_EQ(child->parent, parent);
    EXPECT_EQ(child->childIndex, index);
    EXPECT_EQ(child->level, level);
    EXPECT_EQ(child->storyKind, kStoryHeaderFooter);
    EXPECT_EQ(child->headerFooterKind, 3u);
    EXPECT_EQ(child->sectionIndex, 4u);
    EXPECT_EQ(child->anchorPosition, 17u);
    EXPECT_TRUE(child->flags & item_flag::kGroupMember);
    EXPECT_TRUE(Fixed(*child)) << "the page mark holds over the whole tree";
  }
  EXPECT_EQ(top->children, (std::vector<std::shared_ptr<CFIShape>>{a, b}));

  auto free = Item();
  free->level = 1;
  auto member = Item();
  CFIShape::AddChild(*free, member);
  EXPECT_FALSE(Fixed(*member)) << "no page mark without the parent's";
}

TEST(ItemTree, CompactChildrenDropsEmptySlotsAndRenumbers) {
  auto group = Item(item_flag::kGroup);
  auto a = Item();
  auto b = Item();
  auto c = Item();
  // Empty slots stand at the front, between children and at the end, so that each kind of gap is
  // closed. The order of the remaining children must not change.
  group->children = {nullptr, a, nullptr, b, c, nullptr};
  // The wrong index 9 shows that each child is renumbered, even one that might already stand in
  // the right place. The children were assigned without AddChild, so their parent pointers also
  // have to come from CompactChildren.
  for (const auto& s : {a, b, c}) s->childIndex = 9;
  CFIShape::CompactChildren(*group);
  ASSERT_EQ(group->children, (std::vector<std::shared_ptr<CFIShape>>{a, b, c}));
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(group->children[k]->childIndex, k + 1);
    EXPECT_EQ(group->children[k]->parent, group.get());
  }
}

struct RelationCase {
  i32 relation;
  bool fixed;
};

TEST(ItemTree, VerticalRelationSetsThePageMarkOfATopLevelTree) {
  // Margin, page and the four margin areas are the page's; paragraph, line and unset
  // are the text's.
  const RelationCase cases[] = {{0, true}, {1, true}, {4, true},  {5, true},  {6, true},
                                {7, true}, {2, false}, {3, false}, {-1, false}, {8, false}};
  for (const RelationCase& c : cases) {
    SCOPED_TRACE(c.relation);
    // Each relation is tried on a tree without the mark and on one with it, so both setting and
    // clearing are seen.
    for (bool before : {false, true}) {
      auto top = Item(item_flag::kGroup | (before ? item_flag::kFixedToPage : 0));
      top->level = 1;
      auto child = Item(before ? item_flag::kFixedToPage : 0);
      CFIShape::AddChild(*top, child);
      auto grandchild = Item(before ? item_flag::kFixedToPage : 0);
      CFIShape::AddChild(*child, grandchild);
      CFIShape::SetVerticalRelation(*top, c.relation);
      EXPECT_EQ(top->vertRelation, c.relation);
      EXPECT_EQ(Fixed(*top), c.fixed);
      EXPECT_EQ(Fixed(*child), c.fixed);
      EXPECT_EQ(Fixed(*grandchild), c.fixed) << "through a child that is no group";

      // Below the top level only the relation changes.
      CFIShape::SetVerticalRelation(*child, before ? 2 : 1);
      EXPECT_EQ(child->vertRelation, before ? 2 : 1);
      // The two passes give the child relation 1, which would set the mark on a top item, and
      // relation 2, which would clear it. One of them contradicts c.fixed in each case, so the
      // mark holds only if the level is respected.
      EXPECT_EQ(Fixed(*child), c.fixed);
    }
  }
}

TEST(ItemTree, SetAnchorTreeReachesEveryDescendantAndMarksByTheTopsRelation) {
  auto top = Item(item_flag::kGroup);
  top->level = 1;
  auto child = Item();
  CFIShape::AddChild(*top, child);
  auto grandchild = Item();
  CFIShape::AddChild(*child, grandchild);
  top->children.push_back(nullptr);  // an emptied slot is passed over

  // The field is written directly and not through SetVerticalRelation, so the mark can change only
  // when SetAnchorTree works it out again.
  top->vertRelation = 5;
  CFIShape::SetAnchorTree(*top, kStoryHeaderFooter, 2, 7, 40);
  for (const CFIShape* s : {top.get(), child.get(), grandchild.get()}) {
    EXPECT_EQ(s->storyKind, kStoryHeaderFooter);
    EXPECT_EQ(s->headerFooterKind, 2u);
    EXPECT_EQ(s->sectionIndex, 7u);
    EXPECT_EQ(s->anchorPosition, 40u);
    EXPECT_TRUE(Fixed(*s));
  }
  top->vertRelation = 2;
  // The same tree is anchored a second time: old anchor values must be replaced, and a mark set by
  // the earlier call must go from all three levels.
  CFIShape::SetAnchorTree(*top, kStoryMain, 0, 0, 41);
  for (const CFIShape* s : {top.get(), child.get(), grandchild.get()}) {
    EXPECT_EQ(s->anchorPosition, 41u);
    EXPECT_FALSE(Fixed(*s)) << "a paragraph relation clears the mark";
  }
  // Moves only the position, and the grandchild is checked because it is the deepest item the walk
  // has to reach.
  CFIShape::SetAnchorPosTree(*top, 50);
  EXPECT_EQ(grandchild->anchorPosition, 50u);
}

TEST(ItemTree, FrameDefaultsAreThoseOfANewItem) {
  // An untouched item serves as the reference, so the comparison follows the constructor and the
  // default values are not listed a second time.
  const CFIShape fresh;
  EXPECT_EQ(fresh.flags, 0x500u) << "stroked and filled";
  CFIShape s;
  s.graphicElement = 5;
  s.coordOriginX = s.coordOriginY = 3;
  s.coordSizeX = s.coordSizeY = 21600;
  // All bits are set to show that the reset assigns the flags and does not merely add the default
  // bits.
  s.flags = 0xFFFFFFFF;
  s.insetLeft = s.insetTop = s.insetRight = s.insetBottom = 1;
  s.distLeft = s.distTop = s.distRight = s.distBottom = 2;
  s.fillColor = s.strokeColor = 0x123456;
  s.strokeWeight = 99;
  s.lineStyle = 4;
  s.wrapType = 1;
  s.zOrder = 12;
  s.fillOpacity = 5;
  s.horzRelation = s.vertRelation = s.horzAlign = s.vertAlign = 3;
  s.horzPercent = s.vertPercent = s.sizeRelHPercent = s.sizeRelVPercent = 50000;
  s.sizeRelH = s.sizeRelV = 4;
  s.left = 11;
  s.nameId = 6;
  CFIShape::InitFrameDefaults(s, 0);
  // Lists the fields the reset has to cover. A 64-bit element takes both the signed coordinates
  // and an unsigned 32-bit value such as the flags without narrowing, which the braces would
  // reject.
  const auto frame = [](const CFIShape& x) {
    return std::vector<i64>{x.graphicElement, x.coordOriginX, x.coordOriginY, x.coordSizeX, x.coordSizeY,
                            x.flags, x.insetLeft, x.insetTop, x.insetRight, x.insetBottom, x.distLeft,
                            x.distTop, x.distRight, x.distBottom, x.fillColor, x.strokeWeight,
                            x.strokeColor, x.lineStyle, x.wrapType, x.zOrder, x.fillOpacity,
                            x.horzRelation, x.horzAlign, x.horzPercent, x.vertRelation, x.vertAlign,
                            x.vertPercent, x.sizeRelH, x.sizeRelHPercent, x.sizeRelV, x.sizeRelVPercent};
  };
  EXPECT_EQ(frame(s), frame(fresh));
  EXPECT_EQ(s.left, 11) << "the frame rectangle is the reader's, not a default";
  EXPECT_EQ(s.nameId, 6u);

  CFIShape::InitFrameDefaults(s, 1);
  // A non-zero second argument adds this one flag to the default 0x500.
  EXPECT_EQ(s.flags, 0x500u | item_flag::kMayLieInCell);
}

TEST(ItemTree, ClearPendingTextOnlyWhenAsked) {
  CFIShape s;
  s.textBlocks.push_back(std::make_shared<TBlock>());
  CFIShape::ClearPendingText(s);
  EXPECT_EQ(s.textBlocks.size(), 1u) << "without the flag the blocks stay";
  s.flags |= item_flag::kClearPendingText;
  CFIShape::ClearPendingText(s);
  EXPECT_TRUE(s.textBlocks.empty());
  // The request is used up by the call, so blocks added later stay until the flag is set again.
  EXPECT_FALSE(s.flags & item_flag::kClearPendingText);
}

// A group with a child space of 2000 x 1000 holding a shape, a nested group with its
// own child space and member, and a text frame whose inner object is no group member.
struct NestedGroup {
  std::shared_ptr<CFIShape> top = Item(item_flag::kGroup);
  std::shared_ptr<CFIShape> shape = Item();
  std::shared_ptr<CFIShape> inner = Item(item_flag::kGroup);
  std::shared_ptr<CFIShape> member = Item();
  std::shared_ptr<CFIShape> frame = Item();
  std::shared_ptr<CFIShape> inFrame = Item();

  NestedGroup() {
    top->level = 1;
    // The frame has the size of the child space, 2000 x 1000, but starts at 100, 100. A scaling
    // that touched the frame would be noticed.
    Rect(*top, 100, 100, 2100, 1100);
    ChildRect(*top, 0, 0, 2000, 1000);
    CFIShape::AddChild(*top, shape);
    Rect(*shape, 10, 20, 1001, 501);
    CFIShape::AddChild(*top, inner);
    Rect(*inner, 1000, 500, 2000, 1000);
    // The space starts at -300 so that negative coordinates take part in the scaling.
    ChildRect(*inner, -300, 0, 700, 333);
    CFIShape::AddChild(*inner, member);
    // The right edge of 3 gives 1.5 when halved, a small value on which rounding shows.
    Rect(*member, -300, 0, 3, 333);
    CFIShape::AddChild(*top, frame);
    Rect(*frame, 0, 0, 400, 400);
    CFIShape::AddChild(*frame, inFrame);
    Rect(*inFrame, 10, 10, 20, 20);
  }
};

TEST(ItemTree, OffsetTreeMapsEachAxisThroughTheNestedGroups) {
  NestedGroup g;
  // An empty slot in the list must be passed over here as well.
  g.top->children.push_back(nullptr);
  // The arguments are a multiplier and a divisor for x, then the same pair for y.
  CFIShape::OffsetTree(*g.top, 1, 2, 3, 1);  // x halved, y tripled
  EXPECT_EQ(RectOf(*g.top), (std::vector<i32>{100, 100, 2100, 1100})) << "the group's own frame stays";
  // The members are expressed in this space, so it scales along with them: the width goes from
  // 2000 to 1000 and the height from 1000 to 3000.
  EXPECT_EQ(ChildRectOf(*g.top), (std::vector<i32>{0, 0, 1000, 3000}));
  EXPECT_EQ(RectOf(*g.shape), (std::vector<i32>{5, 60, 501, 1503})) << "1001 / 2 rounds half away from zero";
  EXPECT_EQ(RectOf(*g.inner), (std::vector<i32>{500, 1500, 1000, 3000}));
  // The inner group's child space follows the same ratios: -300 and 700 are halved to -150 and
  // 350, and 333 is tripled to 999.
  EXPECT_EQ(ChildRectOf(*g.inner), (std::vector<i32>{-150, 0, 350, 999}));
  EXPECT_EQ(RectOf(*g.member), (std::vector<i32>{-150, 0, 2, 999})) << "-300 / 2 and 3 / 2";
  EXPECT_EQ(RectOf(*g.frame), (std::vector<i32>{0, 0, 200, 1200}));
  EXPECT_EQ(RectOf(*g.inFrame), (std::vector<i32>{10, 10, 20, 20})) << "only groups are walked into";
}

TEST(ItemTree, ScaleTreeIsOneRatioOnBothAxes) {
  NestedGroup scaled;
  NestedGroup offset;
  CFIShape::ScaleTree(*scaled.top, 2, 3);
  CFIShape::OffsetTree(*offset.top, 2, 3, 2, 3);
  for (const auto& [a, b] : {std::pair{scaled.top, offset.top}, std::pair{scaled.shape, offset.shape},
                             std::pair{scaled.inner, offset.inner}, std::pair{scaled.member, offset.member}}) {
    EXPECT_EQ(RectOf(*a), RectOf(*b));
    EXPECT_EQ(ChildRectOf(*a), ChildRectOf(*b));
  }
  // Fixed numbers are needed as well, because two equal results could both be wrong. At two
  // thirds, 10 gives 6.67 and so 7, 20 gives 13.33 and so 13, 1001 gives 667.33 and so 667, and
  // 501 gives exactly 334.
  EXPECT_EQ(RectOf(*scaled.shape), (std::vector<i32>{7, 13, 667, 334}));
}

TEST(ItemTree, AZeroDivisorLeavesItsAxis) {
  NestedGroup g;
  CFIShape::OffsetTree(*g.top, 5, 0, 1, 2);
  // The x values 10 and 1001 stay because their divisor is 0. The y values are still halved: 20 to
  // 10, and 501 to 250.5, which rounds to 251.
  EXPECT_EQ(RectOf(*g.shape), (std::vector<i32>{10, 10, 1001, 251}));
  EXPECT_EQ(ChildRectOf(*g.inner), (std::vector<i32>{-300, 0, 700, 167}));
}

}  // namespace
