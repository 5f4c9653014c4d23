// The placement's item-tree rules: placement defaults, the page mark over a tree, the
// header and footer check, the text area, group frames, and the search by id.
#include <gtest/gtest.h>

#include "hostdoc/placement.h"
#include "hostdoc/placementmath.h"
#include "zvdocx.h"

namespace {

using namespace qo;

// Takes the four edges, unlike pfx::Floating, which takes a size, so a width is right minus left.
// Neither kDrawingML nor an object is set here; a test that needs one adds it, since the search by
// id and the group frame both depend on them.
std::shared_ptr<CFIShape> Item(i32 left, i32 top, i32 right, i32 bottom) {
  auto s = std::make_shared<CFIShape>();
  s->level = 1;
  s->left = left;
  s->top = top;
  s->right = right;
  s->bottom = bottom;
  return s;
}

// Each axis is settled on its own. An unset relation (-1) becomes 2. An alignment of 0 or more
// wins over a percentage, which goes back to kPercentUnset; a percentage with no alignment leaves
// the alignment at -1; with neither, the alignment becomes 0. A missing vertical relation also
// clears the page mark 0x8 but no other bit, so 0x8 | 0x400 ends as 0x400.
TEST(PlacementDefaults, FillUnsetRelationsAndSettleEachAxis) {
  struct Case {
    const char* name;
    i32 horzRelation, horzAlign, horzPercent, vertRelation, vertAlign, vertPercent;
    u32 flags;
    i32 wantHorzRelation, wantHorzAlign, wantHorzPercent, wantVertRelation, wantVertAlign, wantVertPercent;
    u32 wantFlags;
  } cases[] = {
      {"all unset: column and paragraph, aligned none", -1, -1, kPercentUnset, -1, -1, kPercentUnset, 0, 2, 0,
       kPercentUnset, 2, 0, kPercentUnset, 0},
      {"an alignment unsets the percentage", 1, 2, 50000, 0, 3, 20000, 0, 1, 2, kPercentUnset, 0, 3, kPercentUnset, 0},
      {"a percentage keeps the alignment unset", 1, -1, 50000, 1, -1, 7, 0, 1, -1, 50000, 1, -1, 7, 0},
      {"no vertical relation: no longer on the page", 1, 0, kPercentUnset, -1, 0, kPercentUnset, 0x8 | 0x400, 1, 0,
       kPercentUnset, 2, 0, kPercentUnset, 0x400},
      {"a vertical relation keeps the page mark", 1, 0, kPercentUnset, 1, 0, kPercentUnset, 0x8, 1, 0, kPercentUnset,
       1, 0, kPercentUnset, 0x8},
  };
  for (const Case& c : cases) {
    auto item = Item(0, 0, 10, 10);
    auto child = Item(0, 0, 5, 5);
    child->level = 2;
    // The child starts with the same bits as its parent, so a page mark cleared on the parent
    // alone would show up in the last check of the loop.
    child->flags = c.flags;
    item->children.push_back(child);
    item->horzRelation = c.horzRelation;
    item->horzAlign = c.horzAlign;
    item->horzPercent = c.horzPercent;
    item->vertRelation = c.vertRelation;
    item->vertAlign = c.vertAlign;
    item->vertPercent = c.vertPercent;
    item->flags = c.flags;
    CFIShape::SetPlacementDefaults(*item);
    EXPECT_EQ(item->horzRelation, c.wantHorzRelation) << c.name;
    EXPECT_EQ(item->horzAlign, c.wantHorzAlign) << c.name;
    EXPECT_EQ(item->horzPercent, c.wantHorzPercent) << c.name;
    EXPECT_EQ(item->vertRelation, c.wantVertRelation) << c.name;
    EXPECT_EQ(item->vertAlign, c.wantVertAlign) << c.name;
    EXPECT_EQ(item->vertPercent, c.wantVertPercent) << c.name;
    EXPECT_EQ(item->flags, c.wantFlags) << c.name;
    EXPECT_EQ(child->flags & 0x8, c.wantFlags & 0x8) << c.name << ": the tree keeps one page mark";
  }
}

TEST(PlacementDefaults, SetFixedToPageMarksTheWholeTree) {
  auto top = Item(0, 0, 1, 1);
  auto group = Item(0, 0, 1, 1);
  auto leaf = Item(0, 0, 1, 1);
  // The null entry ahead of the leaf checks that the marking steps over an empty child slot and
  // still reaches what follows it.
  group->children = {nullptr, leaf};
  top->children = {group};
  CFIShape::SetFixedToPage(*top, true);
  EXPECT_TRUE(leaf->flags & item_flag::kFixedToPage);
  EXPECT_TRUE(group->flags & item_flag::kFixedToPage);
  CFIShape::SetFixedToPage(*top, false);
  // Or-ing the three flag words makes this fail if even one level of the tree keeps the mark.
  EXPECT_FALSE((top->flags | group->flags | leaf->flags) & item_flag::kFixedToPage);
}

// A level 1 header or footer item that is not fixed to the page is dropped when its bottom or its
// height exceeds half the page. The row from -8000 to -70 isolates the height: its bottom is above
// 7920's limit, yet -70 + 8000 = 7930 is past it. The result is false exactly where the item ends
// up with kDropped, including one that arrived with it.
TEST(CheckHeaderFooterItem, DropsParagraphObjectsPastHalfThePage) {
  struct Case {
    const char* name;
    u32 storyKind;
    u32 flags;
    i32 level, top, bottom;
    u32 options;
    bool want;
    bool wantDropped;
    u32 wantWrap;
  } cases[] = {
      // The section's page is 15840 high: half is 7920.
      {"paragraph object, bottom past half", kStoryHeaderFooter, 0, 1, 0, 7921, 0, false, true, 3},
      {"paragraph object, bottom at half", kStoryHeaderFooter, 0, 1, 0, 7920, 0, true, false, 3},
      {"paragraph object, height past half", kStoryHeaderFooter, 0, 1, -8000, -70, 0, false, true, 3},
      {"the same on the page is kept", kStoryHeaderFooter, item_flag::kFixedToPage, 1, 0, 9000, 0, true, false, 3},
      {"a group member is kept", kStoryHeaderFooter, 0, 2, 0, 9000, 0, true, false, 3},
      {"option bit 2 keeps the wrap", kStoryHeaderFooter, 0, 1, 0, 100, ZV_FS_HEADER_FOOTER_WRAPPING, true, false, 2},
      {"the main story is not checked", kStoryMain, 0, 1, 0, 9000, 0, true, false, 2},
      {"a dropped item stays dropped", kStoryMain, item_flag::kDropped, 1, 0, 10, 0, false, true, 2},
  };
  for (const Case& c : cases) {
    AssemblyContext context;
    // One default section supplies the page height that the limits in the table are built on;
    // InitSectionRecord is not called, so they rest on the record's own initial values.
    context.sections.resize(1);
    context.options = c.options;
    auto item = Item(0, c.top, 100, c.bottom);
    item->storyKind = c.storyKind;
    item->flags = c.flags;
    item->level = c.level;
    // Starting from 2 makes the change to 3 visible. Header and footer items get 3 whether kept or
    // dropped, unless the option is set; main story items keep 2.
    item->wrapType = 2;
    EXPECT_EQ(CheckHeaderFooterItem(context, item.get()), c.want) << c.name;
    EXPECT_EQ((item->flags & item_flag::kDropped) != 0, c.wantDropped) << c.name;
    EXPECT_EQ(item->wrapType, c.wantWrap) << c.name;
  }
  AssemblyContext context;
  // A null item counts as acceptable, so a caller gets true without any item being touched.
  EXPECT_TRUE(CheckHeaderFooterItem(context, nullptr));
}

// The text area is the frame less its insets and less twice the border. The border is the larger
// of one pixel in twips (1440 / divisor) and, only with kStroked, the stroke weight. At 96 that is
// 15, so a stroked weight of 20 takes 40 and the width is 2000 - 288 - 40 = 1672.
TEST(ItemTree, TextAreaTakesTheInsetsAndTheLargerBorder) {
  struct Case {
    const char* name;
    i32 divisor;
    u32 flags;
    i32 strokeWeight;
    i32 wantWidth, wantHeight;
  } cases[] = {
      // 2000 x 1000 frame, insets 144/72/144/72.
      {"96 dpi: 30 twips", 96, 0, 15, 2000 - 288 - 30, 1000 - 144 - 30},
      {"120 dpi: 24 twips", 120, 0, 15, 2000 - 288 - 24, 1000 - 144 - 24},
      {"a thick border counts twice", 96, item_flag::kStroked, 20, 2000 - 288 - 40, 1000 - 144 - 40},
      {"without the border flag it does not", 96, 0, 20, 2000 - 288 - 30, 1000 - 144 - 30},
  };
  for (const Case& c : cases) {
    // The frame sits off the origin so that the size has to come from the edge differences; using
    // right and bottom directly would give 2100 and 1050.
    auto item = Item(100, 50, 2100, 1050);
    item->flags = c.flags;
    item->strokeWeight = c.strokeWeight;
    CFIShape::ComputeTextArea(*item, c.divisor);
    EXPECT_EQ(item->textWidth, c.wantWidth) << c.name;
    EXPECT_EQ(item->textHeight, c.wantHeight) << c.name;
  }
}

// Placing a child adds the group's corner and subtracts the child origin, here 150 + 1000 - 100 =
// 1050. The group's wrap then moves to the first child with an object, whose distances grow by the
// gap to the group's edges so that text still keeps clear of the whole group.
TEST(ItemTree, GroupFrameGivesItsFirstDrawableChildTheGroupsWrap) {
  // A group at (1000, 500) of 4000 x 2000 with the child space 0..400 x 0..200.
  auto group = Item(1000, 500, 5000, 2500);
  group->flags |= item_flag::kGroup;
  group->childLeft = 100;
  group->childTop = 50;
  group->distLeft = 300;
  group->distTop = 100;
  group->distRight = 200;
  group->distBottom = 40;
  group->wrapType = 2;
  // It comes first in the list on purpose: the wrap must pass it by and go to the picture.
  auto shape = Item(100, 50, 200, 100);  // no object: not drawable
  auto picture = Item(150, 100, 300, 150);
  picture->objectCopy = std::make_shared<CObject>();
  // The top gap plus the group's distance is only 550 - 500 + 100 = 150, so this larger value has
  // to survive.
  picture->distTop = 500;
  group->children = {shape, picture};
  CFIShape::PrepareGroupFrame(*group);
  EXPECT_EQ(group->placedLeft, 1000);
  EXPECT_EQ(picture->placedLeft, 150 + 1000 - 100);
  EXPECT_EQ(picture->placedTop, 100 + 500 - 50);
  EXPECT_EQ(picture->wrapType, 2u);
  EXPECT_EQ(picture->distLeft, 1050 - 1000 + 300);
  EXPECT_EQ(picture->distTop, 500) << "its own distance is larger";
  // The gap runs from the picture's placed right edge, 1050 + 150 = 1200, to the group's at 5000,
  // which with the group's 200 gives 4000.
  EXPECT_EQ(picture->distRight, 200 + 5000 - (1050 + 150));
  EXPECT_EQ(picture->distBottom, 40 + 2500 - (550 + 50));
  EXPECT_EQ(shape->distLeft, 0) << "children of a wrapped group lose their side distances";
  EXPECT_EQ(shape->wrapType, 3u);
}

// The last argument picks the key: true compares docPrId, false compares nameId and passes over
// kDrawingML items. Both items answer to 4, each under its own key, so the flag alone decides
// which is returned.
TEST(ItemTree, FindShapeItemSearchesGroupsByNameOrDocPrId) {
  auto vml = Item(0, 0, 1, 1);
  vml->nameId = 4;
  auto drawing = Item(0, 0, 1, 1);
  drawing->flags |= item_flag::kDrawingML;
  drawing->docPrId = 4;
  drawing->nameId = 9;
  auto group = Item(0, 0, 1, 1);
  group->children = {nullptr, drawing, vml};
  // Nulls stand both at the top level and inside the group, and the search has to get past each to
  // reach the items.
  std::vector<std::shared_ptr<CFIShape>> items{nullptr, group};
  EXPECT_EQ(FindShapeItem(items, 4, false), vml.get());
  EXPECT_EQ(FindShapeItem(items, 4, true), drawing.get());
  EXPECT_EQ(FindShapeItem(items, 9, false), nullptr) << "names find VML items only";
  // Zero means no id, so it finds nothing even though the group was never given one.
  EXPECT_EQ(FindShapeItem(items, 0, false), nullptr);
  EXPECT_EQ(FindShapeItem({}, 4, true), nullptr);
}

}  // namespace
