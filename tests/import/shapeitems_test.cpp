// Shape items of the drawing import: a new item and its object record, the reuse of an
// inline item by its group, the w:object size, linking into the tree, dropping items and
// handing top-level items to the story.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hostdoc/objects.h"
#include "import/import.h"
#include "import/tablemodel.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using namespace qo;

constexpr u32 kDrawingInline = item_flag::kDrawingML | item_flag::kInline;

// An import object with an open main story of a few characters.
struct Drawing {
  // Declared ahead of imp because members are built in order: the constructor is given the address
  // of cell, which must already hold its value then and must outlive imp.
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};

  // The three characters matter to the anchor checks: positions count from 1, so with "abc" in the
  // story a new item is anchored at 3 + 1 = 4.
  Drawing() {
    imp.NewStory();
    imp.story->text = u"abc";
  }
  // Returns an owning copy, so a test can still compare or read an item after topShape has been
  // replaced or reset.
  std::shared_ptr<CFIShape> Top() const { return imp.topShape; }
};

TEST(ShapeItems, ATopLevelItemIsCurrentWithItsObjectAndTheStorysAnchor) {
  Drawing d;
  d.imp.storyKind = kStoryHeaderFooter;
  d.imp.headerFooterKind = 3;
  d.imp.currentSectionIndex = 2;
  d.imp.CreateShapeItem(item_flag::kDrawingML);
  const auto item = d.Top();
  ASSERT_TRUE(item);
  EXPECT_EQ(d.imp.currentShape, item.get());
  EXPECT_EQ(d.imp.currentParent, nullptr);
  ASSERT_TRUE(item->object);
  EXPECT_EQ(d.imp.currentObject, item->object.get());
  EXPECT_EQ(item->level, 1);
  EXPECT_EQ(item->anchorPosition, 4u) << "the position of the story's next character";
  EXPECT_EQ(item->storyKind, kStoryHeaderFooter);
  EXPECT_EQ(item->headerFooterKind, 3u);
  EXPECT_EQ(item->sectionIndex, 2u);
  EXPECT_EQ(item->flags, item_flag::kAtCreation | item_flag::kDrawingML | item_flag::kFloating);
  EXPECT_EQ(item->object->flags, object_flag::kDrawingML);

  // Without this the first item would still be current, and the next CreateShapeItem would link
  // its item below it instead of starting a new top-level one.
  d.imp.SetCurrentShape(nullptr);  // the drawing ended
  d.imp.CreateShapeItem(kDrawingInline & ~item_flag::kDrawingML);  // a VML inline item
  EXPECT_NE(d.Top(), item) << "a second top-level drawing replaces topShape";
  EXPECT_EQ(d.Top()->flags, item_flag::kAtCreation | item_flag::kInline) << "inline: not floating";
  EXPECT_EQ(d.Top()->object->flags, 0u);
}

TEST(ShapeItems, AFloatingItemBegunInATableLiesInACell) {
  Drawing d;
  // Opens a table at the end of the current text, which is the state in which a floating item gets
  // kInTableCell.
  PushTable(d.imp.story->tables, &d.imp, d.imp.story->TextLength());
  ASSERT_TRUE(d.imp.ReadingTable());
  d.imp.CreateShapeItem(item_flag::kDrawingML);
  EXPECT_TRUE(d.Top()->flags & item_flag::kInTableCell);
  // Both are cleared together: topShape owns the item and currentShape is a plain pointer to it,
  // so clearing only the first would leave the next call a dangling current item.
  d.imp.topShape.reset();
  d.imp.currentShape = nullptr;
  d.imp.CreateShapeItem(kDrawingInline);
  EXPECT_FALSE(d.Top()->flags & item_flag::kInTableCell) << "only floating items";
}

struct ReuseCase {
  const char* name;
  u32 currentFlags;  // of the item current when the group starts
  u32 groupFlags;
  bool reused;
};

// Reuse needs four things at once: the current item is inline, is DrawingML and is not yet a
// group, and what begins is a group or canvas. Each row that expects no reuse breaks one of them.
TEST(ShapeItems, AGroupTakesOverAnEmptyInlineDrawingItem) {
  const ReuseCase cases[] = {
      {"inline DrawingML, a group begins", kDrawingInline, item_flag::kDrawingML | item_flag::kGroup, true},
      {"inline DrawingML, a canvas begins", kDrawingInline, item_flag::kDrawingML | item_flag::kCanvas, true},
      {"a floating item", item_flag::kDrawingML, item_flag::kDrawingML | item_flag::kGroup, false},
      {"a VML inline item", item_flag::kInline, item_flag::kGroup, false},
      {"an inline item that is a group already", kDrawingInline | item_flag::kGroup,
       item_flag::kDrawingML | item_flag::kGroup, false},
      {"a shape, not a group, begins", kDrawingInline, item_flag::kDrawingML, false},
  };
  for (const ReuseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Drawing d;
    d.imp.CreateShapeItem(c.currentFlags & ~item_flag::kGroup);
    const auto first = d.Top();
    // The group bit is added by hand after creation, so the row tests what the second call makes
    // of the current item's flags.
    first->flags |= c.currentFlags & item_flag::kGroup;
    // Kept to show that reuse goes on with the same object record rather than making a second one.
    CObject* object = d.imp.currentObject;
    d.imp.CreateShapeItem(c.groupFlags);
    EXPECT_EQ(d.Top(), first);
    if (c.reused) {
      EXPECT_EQ(d.imp.currentShape, first.get()) << "one item, not two";
      EXPECT_TRUE(first->children.empty());
      // This holds for the canvas row as well: the reused item carries kGroup although the caller
      // passed kCanvas.
      EXPECT_TRUE(first->flags & item_flag::kGroup);
      EXPECT_EQ(d.imp.currentObject, object);
    } else {
      ASSERT_EQ(first->children.size(), 1u);
      EXPECT_EQ(d.imp.currentShape, first->children[0].get());
      EXPECT_EQ(d.imp.currentParent, first.get());
    }
  }
}

TEST(ShapeItems, AChildIsLinkedBelowTheCurrentItemAndIsNeverInline) {
  Drawing d;
  d.imp.CreateShapeItem(item_flag::kDrawingML | item_flag::kGroup);
  const auto group = d.Top();
  // The group is set up before the child exists, because the child takes kFixedToPage from it at
  // creation and its flags are compared exactly below.
  group->vertRelation = 1;
  CFIShape::SetVerticalRelation(*group, 1);
  d.imp.CreateShapeItem(kDrawingInline);
  CFIShape* child = d.imp.currentShape;
  ASSERT_EQ(group->children.size(), 1u);
  EXPECT_EQ(child, group->children[0].get());
  EXPECT_EQ(child->parent, group.get());
  // childIndex counts from 1, so it is one more than the item's slot in children.
  EXPECT_EQ(child->childIndex, 1u);
  EXPECT_EQ(child->level, 2);
  EXPECT_EQ(child->anchorPosition, group->anchorPosition);
  EXPECT_EQ(child->flags, item_flag::kAtCreation | item_flag::kDrawingML | item_flag::kGroupMember |
                              item_flag::kFixedToPage)
      << "not inline, not floating, a member of its fixed group";
  EXPECT_EQ(d.Top(), group) << "a child does not become the top item";
  EXPECT_EQ(d.imp.currentObject, child->object.get());
}

TEST(ShapeItems, AChildOfTheTextFrameIsAGroupMemberAsAddChildMakesIt) {
  Drawing d;
  // The frame is made with no flags, so the child's kGroupMember cannot come from a kGroup bit on
  // its parent.
  d.imp.CreateShapeItem(0);
  CFIShape* frame = d.imp.currentShape;
  d.imp.textFrameShape = frame;
  d.imp.CreateShapeItem(0);
  EXPECT_TRUE(d.imp.currentShape->flags & item_flag::kGroupMember);
}

struct SizeCase {
  i32 width, height;
  i32 wantWidth, wantHeight;
};

// A pair with one zero is dropped whole: {2000, 0} gives 0 and 0, not a width of 2000. The pending
// fields are cleared in either case, so a half pair cannot reach a later record.
TEST(ShapeItems, TheObjectSizeIsTakenOnlyAsANonZeroPair) {
  const SizeCase cases[] = {{2000, 1000, 2000, 1000}, {2000, 0, 0, 0}, {0, 1000, 0, 0}, {0, 0, 0, 0}};
  for (const SizeCase& c : cases) {
    // Folds the pair into one number for the trace: 2000 and 1000 show as 20001000, 0 and 1000 as
    // 1000.
    SCOPED_TRACE(c.width * 10000 + c.height);
    Drawing d;
    d.imp.objectOrigWidth = c.width;
    d.imp.objectOrigHeight = c.height;
    d.imp.CreateShapeItem(0);
    EXPECT_EQ(d.imp.currentObject->widthTwips, c.wantWidth);
    EXPECT_EQ(d.imp.currentObject->heightTwips, c.wantHeight);
    EXPECT_EQ(d.imp.objectOrigWidth, 0);
    EXPECT_EQ(d.imp.objectOrigHeight, 0);
    d.imp.CreateShapeItem(0);
    EXPECT_EQ(d.imp.currentObject->widthTwips, 0) << "the next record starts without it";
  }
}

TEST(ShapeItems, SetCurrentShapeTakesTheParentAndObject) {
  Drawing d;
  d.imp.CreateShapeItem(item_flag::kGroup);
  CFIShape* group = d.imp.currentShape;
  d.imp.CreateShapeItem(0);
  CFIShape* child = d.imp.currentShape;
  d.imp.SetCurrentShape(group);
  EXPECT_EQ(d.imp.currentShape, group);
  EXPECT_EQ(d.imp.currentParent, nullptr);
  EXPECT_EQ(d.imp.currentObject, group->object.get());
  d.imp.SetCurrentShape(child);
  EXPECT_EQ(d.imp.currentParent, group);
  EXPECT_EQ(d.imp.currentObject, child->object.get());
  d.imp.SetCurrentShape(nullptr);
  EXPECT_EQ(d.imp.currentShape, nullptr);
  EXPECT_EQ(d.imp.currentParent, nullptr);
  EXPECT_EQ(d.imp.currentObject, nullptr);
}

// A group of four children a, b, c, e.
struct Family {
  Drawing d;
  std::shared_ptr<CFIShape> group;
  // Plain pointers in creation order, not updated by a discard. The tree owns the items, so a
  // discarded entry may be compared but not dereferenced.
  std::vector<CFIShape*> kids;

  Family() {
    d.imp.CreateShapeItem(item_flag::kGroup);
    group = d.Top();
    for (int k = 0; k < 4; ++k) {
      // Each new item goes below the current one, so the group must be made current again;
      // otherwise the four would form a chain, each the child of the one before.
      d.imp.SetCurrentShape(group.get());
      d.imp.CreateShapeItem(0);
      kids.push_back(d.imp.currentShape);
    }
  }
  std::vector<CFIShape*> Children() const {
    std::vector<CFIShape*> out;
    for (const auto& c : group->children) out.push_back(c.get());
    return out;
  }
  void ExpectNumbered() const {
    for (size_t k = 0; k < group->children.size(); ++k) {
      EXPECT_EQ(group->children[k]->childIndex, k + 1);
      EXPECT_EQ(group->children[k]->parent, group.get());
    }
  }
};

// Removing the second child moves the last one from index 4 to 3, and the second discard then
// starts from that renewed index.
TEST(ShapeItems, DiscardByIndexRenumbersTheLaterChildren) {
  Family f;
  f.d.imp.DiscardShapeItem(f.kids[1]);
  EXPECT_EQ(f.Children(), (std::vector<CFIShape*>{f.kids[0], f.kids[2], f.kids[3]}));
  f.ExpectNumbered();
  f.d.imp.DiscardShapeItem(f.kids[3]);
  EXPECT_EQ(f.Children(), (std::vector<CFIShape*>{f.kids[0], f.kids[2]}));
  f.ExpectNumbered();
}

TEST(ShapeItems, DiscardByPointerWhenTheIndexIsStale) {
  Family f;
  // kids[2] still says childIndex 3, but the third slot now holds kids[1], so going by the index
  // alone would remove the wrong child. The expected list also shows the null entry gone after the
  // discard.
  f.group->children.insert(f.group->children.begin(), nullptr);  // every index is off by one now
  f.d.imp.DiscardShapeItem(f.kids[2]);
  EXPECT_EQ(f.Children(), (std::vector<CFIShape*>{f.kids[0], f.kids[1], f.kids[3]}));
  f.ExpectNumbered();

  Family g;
  // Index 3 is in range but belongs to kids[2], so a range check is not enough: the slot has to
  // hold the item being discarded.
  g.kids[0]->childIndex = 3;  // points at another child
  g.d.imp.DiscardShapeItem(g.kids[0]);
  EXPECT_EQ(g.Children(), (std::vector<CFIShape*>{g.kids[1], g.kids[2], g.kids[3]}));
  g.ExpectNumbered();
}

TEST(ShapeItems, DiscardTheCurrentItemLeavesNothingPointingIntoIt) {
  Family f;
  f.d.imp.SetCurrentShape(f.kids[3]);
  f.d.imp.DiscardShapeItem(f.kids[3]);
  EXPECT_EQ(f.d.imp.currentShape, nullptr);
  EXPECT_EQ(f.d.imp.currentObject, nullptr);
  EXPECT_EQ(f.group->children.size(), 3u);

  // Makes the group currentParent, so discarding the group has to clear that pointer too. f.group
  // keeps the whole tree alive, which is why kids[0] may stay current.
  f.d.imp.SetCurrentShape(f.kids[0]);
  f.d.imp.DiscardShapeItem(f.group.get());  // the top item: topShape lets it go
  EXPECT_EQ(f.d.imp.topShape, nullptr);
  EXPECT_EQ(f.d.imp.currentParent, nullptr);
  EXPECT_EQ(f.d.imp.currentShape, f.kids[0]) << "still held by the caller's reference";
  f.d.imp.DiscardShapeItem(nullptr);
}

TEST(ShapeItems, NamesAreTestedOnceAndOnlyWhenSet) {
  Drawing d;
  d.imp.CreateShapeItem(0);
  CFIShape* item = d.imp.currentShape;
  d.imp.MarkShapeRegistered();
  // A call without a name must not set kNameTested, or the name given later would never be tested.
  EXPECT_FALSE(item->flags & item_flag::kNameTested) << "no name yet";
  item->nameId = d.imp.assembly.objectNames.Intern(u"Picture 1");
  d.imp.MarkShapeRegistered();
  EXPECT_EQ(item->flags & (item_flag::kNameTested | item_flag::kDropped), item_flag::kNameTested);

  // The item was already tested under its first name, so the marker in the new one has no effect.
  // The second item below shares this nameId but has fresh flags, and is dropped.
  item->nameId = d.imp.assembly.objectNames.Intern(u"_zv_ignore Picture 2");
  d.imp.MarkShapeRegistered();
  EXPECT_FALSE(item->flags & item_flag::kDropped) << "tested once";

  d.imp.CreateShapeItem(0);
  d.imp.currentShape->nameId = item->nameId;
  d.imp.MarkShapeRegistered();
  EXPECT_EQ(d.imp.currentShape->flags & (item_flag::kNameTested | item_flag::kDropped),
            item_flag::kNameTested | item_flag::kDropped)
      << "the ignore marker drops the object";
}

TEST(ShapeItems, TheStoryTakesTopLevelItemsThatAreNotDropped) {
  Drawing d;
  // A null item is ignored; the exact list compared at the end shows that it left no entry.
  d.imp.AddShapeToStory(nullptr);
  auto kept = std::make_shared<CFIShape>();
  auto dropped = std::make_shared<CFIShape>();
  dropped->flags |= item_flag::kDropped;
  d.imp.AddShapeToStory(kept);
  d.imp.AddShapeToStory(dropped);
  // Comparing shared pointers compares addresses, so the story must hold the very item passed in,
  // not a copy.
  EXPECT_EQ(d.imp.story->items, (std::vector<std::shared_ptr<CFIShape>>{kept}));
}

}  // namespace
}  // namespace zvtest
