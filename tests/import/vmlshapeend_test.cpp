// The end of a VML shape: fill, inline decision, header and footer wrapping and fill
// colour of the finished item, and the step back to its parent.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hostdoc/objects.h"
#include "import/import.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using namespace qo;

// An import object with an open main story and one current VML item.
struct VmlShape {
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  CFIShape* item = nullptr;

  explicit VmlShape(u32 kindFlags = 0) {
    imp.NewStory();
    imp.CreateShapeItem(kindFlags);
    item = imp.currentShape;
  }
};

struct FillCase {
  const char* name;
  i32 shapeType;
  u32 hostKind;
  u32 fillType;
  bool withPicture;
  bool dropped;
};

TEST(VmlShapeEnd, APatternOrTileFillOfAShapeLosesFillAndPicture) {
  const FillCase cases[] = {
      {"tile on a rectangle", 1, 0, 2, true, true},
      {"pattern on a text box", 202, host_kind::kTextFrame, 1, true, true},
      {"a picture frame keeps it", 75, 0, 2, true, false},
      {"a picture keeps it", 1, host_kind::kPicture, 2, true, false},
      {"an OLE picture keeps it", 1, host_kind::kOlePicture, 1, true, false},
      {"a frame fill is no picture fill", 1, 0, 3, true, false},
      {"nothing to lose", 1, 0, 2, false, false},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    VmlShape v;
    v.item->vmlShapeType = c.shapeType;
    v.item->hostKind = c.hostKind;
    v.item->vmlFillType = c.fillType;
    if (c.withPicture) v.item->objectCopy = std::make_shared<CObject>();
    v.imp.FinishVmlShapeItem();
    EXPECT_EQ(v.item->objectCopy == nullptr, c.dropped || !c.withPicture);
    EXPECT_EQ((v.item->flags & item_flag::kFilled) == 0, c.dropped);
    EXPECT_EQ(v.item->vmlFillType, c.dropped ? 0u : c.fillType);
  }
}

struct InlineCase {
  const char* name;
  u32 flags;
  i32 left, top;
  i32 horzRelation, vertRelation;
  bool goesInline;
};

TEST(VmlShapeEnd, AnUnpositionedTopLevelShapeGoesInline) {
  constexpr u32 kUnplaced = item_flag::kOwnGraphic;
  const InlineCase cases[] = {
      {"nothing positions it", kUnplaced, 0, 0, -1, -1, true},
      {"an explicit wrap places it", kUnplaced | item_flag::kExplicitWrap, 0, 0, -1, -1, false},
      {"at the character and the line", 0, 0, 0, 3, 3, true},
      {"at the character, the paragraph", 0, 0, 0, 3, 2, false},
      {"an offset places it", kUnplaced, 10, 0, -1, -1, false},
      {"a top offset places it", kUnplaced, 0, -5, 3, 3, false},
      {"a group member stays in its group", kUnplaced | item_flag::kGroupMember, 0, 0, 3, 3, false},
      {"positioned, no inline mark", 0, 0, 0, -1, -1, false},
  };
  for (const InlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    VmlShape v;
    v.item->flags |= c.flags;
    v.item->left = c.left;
    v.item->top = c.top;
    v.item->horzRelation = c.horzRelation;
    v.item->vertRelation = c.vertRelation;
    v.imp.FinishVmlShapeItem();
    EXPECT_EQ((v.item->flags & item_flag::kGoesInline) != 0, c.goesInline);
  }
}

TEST(VmlShapeEnd, HeaderAndFooterObjectsLoseTheirWrapUnlessTheCallerKeepsIt) {
  struct Case {
    u32 storyKind;
    u32 options;
    u32 wrap;
  };
  for (const Case& c : {Case{kStoryHeaderFooter, 0, 3}, Case{kStoryHeaderFooter, ZV_FS_HEADER_FOOTER_WRAPPING, 2},
                        Case{kStoryMain, 0, 2}}) {
    SCOPED_TRACE(c.storyKind * 10 + c.options);
    VmlShape v;
    v.imp.settingsFlags = c.options;
    v.item->storyKind = c.storyKind;
    v.item->wrapType = 2;
    v.imp.FinishVmlShapeItem();
    EXPECT_EQ(v.item->wrapType, c.wrap);
  }
}

struct ColourCase {
  const char* name;
  bool filled;
  u32 colour;
  u32 kept;
};

TEST(VmlShapeEnd, AFillColourStaysOnlyOnAFilledShapeAsRgb) {
  const ColourCase cases[] = {
      {"filled black", true, 0x000000, 0x000000},
      {"filled green", true, 0x00FF00, 0x00FF00},
      {"not filled", false, 0x000000, 0x80000000},
      {"a marked colour", true, 0x1000000, 0x80000000},
      {"unset stays", true, 0x80000000, 0x80000000},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    VmlShape v;
    if (!c.filled) v.item->flags &= ~item_flag::kFilled;
    v.item->fillColor = c.colour;
    v.imp.FinishVmlShapeItem();
    EXPECT_EQ(v.item->fillColor, c.kept);
  }
}

TEST(VmlShapeEnd, AnIgnoredNameDropsTheShape) {
  VmlShape v;
  v.item->nameId = v.imp.assembly.objectNames.Intern(u"_zv_ignore");
  v.imp.OnVmlShapeEnd(1);
  EXPECT_TRUE(v.imp.story->items.empty());
  EXPECT_EQ(v.imp.topShape, nullptr);
}

TEST(VmlShapeEnd, AKeptTopLevelShapeGoesToTheStoryAndTheDrawingEnds) {
  VmlShape v;
  const auto top = v.imp.topShape;
  v.imp.OnVmlShapeEnd(1);
  EXPECT_EQ(v.imp.story->items, (std::vector<std::shared_ptr<CFIShape>>{top}));
  EXPECT_EQ(v.imp.currentShape, nullptr);
  EXPECT_EQ(v.imp.currentObject, nullptr);
}

TEST(VmlShapeEnd, AMemberHandsBackToItsGroup) {
  VmlShape v(item_flag::kGroup);
  CFIShape* group = v.item;
  v.imp.CreateShapeItem(0);
  v.imp.OnVmlShapeEnd(2);
  EXPECT_TRUE(v.imp.story->items.empty()) << "the group goes when it ends";
  EXPECT_EQ(v.imp.currentShape, group);
  EXPECT_EQ(v.imp.currentParent, nullptr);
  EXPECT_EQ(v.imp.currentObject, group->object.get());
  EXPECT_EQ(group->children.size(), 1u);
  v.imp.OnVmlShapeEnd(1);
  EXPECT_EQ(v.imp.story->items.size(), 1u);
}

TEST(VmlShapeEnd, AnObjectInTheFramesTextCompletesTheDrawing) {
  VmlShape v;
  const auto frame = v.imp.topShape;
  v.imp.textFrameShape = frame.get();
  v.imp.CreateShapeItem(0);
  v.imp.OnVmlShapeEnd(2);
  EXPECT_EQ(v.imp.story->items, (std::vector<std::shared_ptr<CFIShape>>{frame}));
  EXPECT_EQ(v.imp.currentShape, frame.get());
}

TEST(VmlShapeEnd, AHeaderShapeTallerThanHalfThePageIsDiscarded) {
  for (const i32 bottom : {8000, 7000}) {
    SCOPED_TRACE(bottom);
    VmlShape v(item_flag::kGroup);
    v.imp.assembly.sections.emplace_back();
    v.imp.assembly.sections[0].pageHeight = 15000;
    v.item->storyKind = kStoryHeaderFooter;
    v.item->bottom = bottom;
    const bool kept = bottom <= 7500;
    v.imp.CreateShapeItem(0);  // a member, discarded with its group
    v.imp.OnVmlShapeEnd(2);
    v.imp.OnVmlShapeEnd(1);
    EXPECT_EQ(v.imp.story->items.size(), kept ? 1u : 0u);
    EXPECT_EQ(v.imp.topShape == nullptr, !kept) << "topShape lets a dropped item go";
    EXPECT_EQ(v.imp.currentShape, nullptr);
  }
}

TEST(VmlShapeEnd, ADroppedMemberLeavesItsGroup) {
  VmlShape v(item_flag::kGroup);
  CFIShape* group = v.item;
  std::vector<CFIShape*> kept;
  for (int k = 0; k < 3; ++k) {
    v.imp.CreateShapeItem(0);
    if (k == 1) {
      v.imp.currentShape->flags |= item_flag::kDropped;
    } else {
      kept.push_back(v.imp.currentShape);
    }
    v.imp.OnVmlShapeEnd(2);
    ASSERT_EQ(v.imp.currentShape, group);
  }
  ASSERT_EQ(group->children.size(), 2u);
  for (u32 k = 0; k < 2; ++k) {
    EXPECT_EQ(group->children[k].get(), kept[k]);
    EXPECT_EQ(group->children[k]->childIndex, k + 1);
  }
}

}  // namespace
}  // namespace zvtest
