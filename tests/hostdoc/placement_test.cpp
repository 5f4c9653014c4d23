// The anchored object placement: stacking order, page placement and its anchor words,
// floating positions, frame records and page items, text frames measured through the
// host window, and header and footer objects. Every document built is verified.
#include <gtest/gtest.h>

#include "hostdoc/placementmath.h"
#include "platform/muldiv.h"
#include "placementfixtures.h"
#include "zvdocx.h"

namespace {

using namespace qo;
using pfx::Floating;
using pfx::Picture;

// The first block's frame records of a document.
std::vector<const u8*> Frames(const fx::Bytes& doc, CBlockReader& r) {
  // The block is parsed from behind the document header. The returned pointers lead into the
  // document's bytes, so the caller has to keep the document alive while it reads them.
  r.Parse(doc.data() + hostdoc_header::kSize, doc.data() + doc.size(), kParseNames);
  std::vector<const u8*> out;
  // The frame records are the last frameBytes bytes of their section, so the first one is found by
  // stepping back from the section's end. A block without that section gives a null pointer and an
  // empty result.
  const u8* p = r.sectionEnd[kSecFrames] ? r.sectionEnd[kSecFrames] - r.frameBytes : nullptr;
  for (u32 i = 0; p && i < r.frameCount; ++i) {
    out.push_back(p);
    // Each record is a fixed head followed by its own payload, so the next one can only be reached
    // through the length stored in this one.
    p += block_frame::kHeadSize + LoadU32(p + block_frame::kDataLength);
  }
  return out;
}

// Items get consecutive values by class. Items behind the text with wrap type 3 are numbered
// downwards from -1, with the highest z nearest to the text: z 9 becomes -1 and z 4 becomes -2.
// Wrapped items behind the text start at 1, and the front items continue from there. In the first
// case z 200 and 500 become 1 and 2, and the front item becomes 3 although its own z is 0.
TEST(StackingOrder, ClassesBehindThenFront) {
  struct Item {
    bool behind;
    u32 wrap;
    i32 z;
    bool group = false;
  };
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::vector<i32> want;  // per item; a group's value is its first member's
  } cases[] = {
      {"behind and wrapped by z, then front", {{true, 2, 500}, {true, 2, 200}, {false, 3, 0}}, {2, 1, 3}},
      {"one behind the text run over", {{true, 3, 7}}, {-1}},
      {"run over below wrapped", {{true, 3, 9}, {true, 2, 1}, {true, 3, 4}, {false, 2, 0}}, {-1, 1, -2, 2}},
      {"equal values keep document order", {{false, 3, 5}, {false, 3, 5}}, {1, 2}},
      {"group members take the group's order", {{false, 3, 10, true}, {false, 3, 3}}, {2, 1}},
  };
  for (const Case& c : cases) {
    auto block = MakeTBlock(0, 0, 0);
    // The probes keep the shape whose result is checked. For a group that is its member, which
    // proves that the order reaches the children.
    std::vector<std::shared_ptr<CFIShape>> probes;
    for (const Item& i : c.items) {
      auto s = Floating(0, 0, 10, 10, 1);
      if (i.behind) s->flags |= item_flag::kBehindText;
      s->wrapType = i.wrap;
      s->zOrder = i.z;
      std::shared_ptr<CFIShape> probe = s;
      if (i.group) {
        s->flags |= item_flag::kGroup;
        auto member = Floating(0, 0, 5, 5, 1);
        member->level = 2;
        // The value 99 is there to be overwritten. If the member kept its own order, it would end
        // up apart from its group.
        member->zOrder = 99;
        s->children.push_back(member);
        probe = member;
      }
      block->items.push_back(s);
      probes.push_back(probe);
    }
    NormalizeStackingOrder(std::vector<std::shared_ptr<TBlock>>{block}, nullptr);
    for (size_t k = 0; k < probes.size(); ++k) EXPECT_EQ(probes[k]->zOrder, c.want[k]) << c.name << " item " << k;
  }
}

// Shows both ways to place an item. With a section the position is computed: right on the page is
// 12240 - 2000 = 10240. Without one the left edge stays at 100 and the anchor word tells the host
// which alignment to apply. Half the page then travels as 500 tenths of a percent in placedLeft,
// while the computed form gives 12240 / 2 = 6120. The last case aligns a 2000 wide item to the
// right of the 1800 wide left margin area, hence -200.
TEST(PlaceObject, PositionsAgainstTheSectionAndWritesTheAnchorWords) {
  struct Case {
    const char* name;
    i32 horzRelation, horzAlign, horzPercent, vertRelation, vertAlign;
    bool withSection;
    i32 wantLeft, wantPlacedLeft;
    u16 wantHorz, wantVert;
  } cases[] = {
      // Page 12240 wide, margins 1800: text area 8640; the item is 2000 wide at 100.
      {"centred on the margin", 0, 2, kPercentUnset, 1, 0, true, 3320, 3320, 0x102, 0x101},
      {"right on the page", 1, 3, kPercentUnset, 1, 0, true, 10240, 10240, 0x101, 0x101},
      {"right on the page, left to the host", 1, 3, kPercentUnset, 1, 0, false, 100, 100, 0x801, 0x101},
      {"centred on the right margin, left to the host", 5, 2, kPercentUnset, 1, 0, false, 100, 100, 0x1008, 0x101},
      {"50 % of the page in tenths", 1, -1, 50000, 1, 0, false, 100, 500, 0x201, 0x101},
      {"50 % of the page computed", 1, -1, 50000, 1, 0, true, 6120, 6120, 0x101, 0x101},
      {"a column stays where it is", 2, 2, kPercentUnset, 2, 0, true, 100, 100, 0x102, 0x102},
      {"inside is the left margin area", 6, 3, kPercentUnset, 4, 1, true, -200, -200, 0x110, 0x104},
  };
  for (const Case& c : cases) {
    AssemblyContext context;
    context.sections.resize(1);
    // The block starts at 40 and the item sits at 7 within it, which gives the story position 47
    // expected below.
    auto block = MakeTBlock(40, 60, 0);
    auto item = Floating(100, 50, 2000, 500, 7);
    auto child = Floating(0, 0, 1, 1, 7);
    child->level = 2;
    item->children.push_back(child);
    item->horzRelation = c.horzRelation;
    item->horzAlign = c.horzAlign;
    item->horzPercent = c.horzPercent;
    item->vertRelation = c.vertRelation;
    item->vertAlign = c.vertAlign;
    PlaceObject(context, *item, *block, c.withSection);
    EXPECT_EQ(item->left, c.wantLeft) << c.name;
    // The right edge has to move along with the left one, or a placed item would change its width.
    EXPECT_EQ(item->right - item->left, 2000) << c.name;
    EXPECT_EQ(item->placedLeft, c.wantPlacedLeft) << c.name;
    EXPECT_EQ(item->horzPlacementCode, c.wantHorz) << c.name;
    EXPECT_EQ(item->vertPlacementCode, c.wantVert) << c.name;
    EXPECT_EQ(item->anchorStoryPos, 47u) << c.name;
    // The child's words are compared only where the position was computed from the section.
    if (c.withSection) {
      EXPECT_EQ(child->horzPlacementCode, c.wantHorz) << c.name << ": copied to the descendants";
      EXPECT_EQ(child->anchorStoryPos, 47u) << c.name;
    }
  }
}

// Positions in a frame record count from the text area and not from the page edge. Centred on the
// page is (12240 - 2000) / 2 = 5120, less the left margin of 1800, which gives 3320. An offset of
// 2500 from the page becomes 700 in the same way. Alignment within the column is also passed on as
// a flag, 4 for right and 8 for centred, while the other cases must leave the flags at 0.
TEST(FloatingItems, FrameRecordsTakeTheirPositionFromTheTables) {
  struct Case {
    const char* name;
    i32 horzRelation, horzAlign, vertRelation, vertAlign;
    i32 left, top;
    i32 wantX, wantY;
    u16 wantAlignFlags;
  } cases[] = {
      // Page 12240 x 15840, margins 1800 and 1440; the picture is 2000 x 1000.
      {"centred on the page", 1, 2, 2, 0, 0, 300, 3320, 300, 0},
      {"right on the margin", 0, 3, 2, 0, 0, 0, 8640 - 2000, 0, 0},
      {"offset from the page", 1, 0, 2, 0, 2500, 0, 700, 0, 0},
      {"right in the column", 2, 3, 2, 0, 0, 0, 8640 - 2000, 0, 4},
      {"centred in the column", 2, 2, 2, 0, 0, 0, (8640 - 2000) / 2, 0, 8},
      {"bottom of the page: stacked, y from the anchor", 1, 0, 1, 3, 0, 0, -1800, 0, 0},
  };
  for (const Case& c : cases) {
    pfx::PlacedDocument d;
    auto item = Floating(c.left, c.top, 2000, 1000, 13);
    item->horzRelation = c.horzRelation;
    item->horzAlign = c.horzAlign;
    item->vertRelation = c.vertRelation;
    item->vertAlign = c.vertAlign;
    // The distances are set to 0 so that the expected positions contain nothing but the alignment.
    item->distLeft = 0;
    item->distRight = 0;
    item->wrapType = 2;
    // The object is twice as large as its frame in both directions. The record keeps the 4000 and
    // reaches the 2000 wide frame through a scale of 50. The 5 marks the payload so that it can be
    // recognised behind the head.
    item->objectCopy = Picture(5, 4000, 2000);
    d.Story({item});
    const fx::Bytes doc = d.Build();
    CBlockReader r;
    const auto frames = Frames(doc, r);
    ASSERT_EQ(frames.size(), 1u) << c.name;
    const u8* f = frames[0];
    EXPECT_EQ(LoadU16(f + block_frame::kKind), host_kind::kPicture) << c.name;
    EXPECT_EQ(LoadU16(f + block_frame::kFrameKind), 3u) << c.name << ": square wrap";
    // Anchor 13 is the first position of the second paragraph.
    EXPECT_EQ(LoadU16(f + block_frame::kAnchor), 13u) << c.name << ": the paragraph's start";
    EXPECT_EQ(LoadI32(f + block_frame::kLeft), c.wantX) << c.name;
    EXPECT_EQ(LoadI32(f + block_frame::kTop), c.wantY) << c.name;
    EXPECT_EQ(LoadI32(f + block_frame::kWidth), 4000) << c.name << ": the object's own size";
    EXPECT_EQ(LoadU16(f + block_frame::kScaleX), 50u) << c.name << ": scaled to the frame";
    EXPECT_EQ(LoadU16(f + block_frame::kAlignFlags), c.wantAlignFlags) << c.name;
    EXPECT_EQ(f[block_frame::kHeadSize + picture_record::kHeadSize], 5) << c.name << ": the payload follows the head";
  }
}

TEST(FloatingItems, ItemsStackedOnOneAnchorMoveDown) {
  // Both items stand on the page's bottom edge. Being 2000 and 1000 high, their tops would be 1000
  // apart, so the first gets 0 and the second 1000. Only the difference between the two counts,
  // not the height of the page.
  pfx::PlacedDocument d;
  // Two items of the second paragraph against the page's bottom: the second sits
  // lower (a greater value) and is moved down by the difference.
  auto a = Floating(0, 0, 1000, 2000, 14);
  auto b = Floating(0, 0, 1000, 1000, 15);
  for (auto& s : {a, b}) {
    s->horzRelation = 1;
    s->vertRelation = 1;
    s->vertAlign = 3;
    // The upper distance is removed so that the difference comes from the heights alone.
    s->distTop = 0;
    s->objectCopy = Picture(1, 1000, 1000);
  }
  d.Story({a, b});
  const fx::Bytes doc = d.Build();
  CBlockReader r;
  const auto frames = Frames(doc, r);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(LoadI32(frames[0] + block_frame::kTop), 0);
  EXPECT_EQ(LoadI32(frames[1] + block_frame::kTop), 1000);
  EXPECT_TRUE(a->flags & item_flag::kStacked);
}

// The tail is the 44-byte extension plus the strings in UTF-16 with their terminators. "Pic" takes
// 4 x 2 = 8 bytes and "Signer" takes 7 x 2 = 14, while a missing string takes nothing, not even a
// terminator.
TEST(PageItems, ObjectEntriesInAnchorOrderWithTheirStrings) {
  struct Case {
    const char* name;
    std::u16string name1, name2;
    u32 wantTail;
  } cases[] = {
      {"no names", u"", u"", 44},
      {"a name only", u"Pic", u"", 44 + 8},
      {"a description only", u"", u"Signer", 44 + 14},
      {"both", u"Pic", u"Signer", 44 + 8 + 14},
  };
  for (const Case& c : cases) {
    pfx::PlacedDocument d;
    std::vector<std::shared_ptr<CFIShape>> items;
    // The later anchor is made first, and each picture carries its anchor as its marker byte, so
    // the order of the entries can be read from their payloads.
    for (u32 p : {15u, 3u}) {
      auto s = Floating(300, -200, 2000, 1000, p);
      s->horzRelation = 1;
      s->vertRelation = 1;
      s->flags |= item_flag::kFixedToPage;
      s->nameId = d.context.objectNames.Intern(c.name1);
      s->descrId = d.context.objectDescriptions.Intern(c.name2);
      s->objectCopy = Picture(p, 2000, 1000);
      items.push_back(s);
    }
    // The shapes are sorted by anchor before the story receives them, so entry 0 must hold picture
    // 3 and entry 1 picture 15.
    std::sort(items.begin(), items.end(), [](auto& x, auto& y) { return x->anchorPosition < y->anchorPosition; });
    d.Story(items);
    // The entries appear in the context as soon as the blocks are finished, so their count can be
    // checked before the document is built.
    FinishBlocks(d.context, d.context.mainBlocks, true);
    ASSERT_EQ(d.context.objectEntries.Count(), 2u) << c.name;
    for (size_t k = 0; k < 2; ++k) {
      const CByteBuffer& e = d.context.objectEntries.entries[k];
      EXPECT_EQ(LoadU32(e.data + page_item::kTailBytes), c.wantTail) << c.name;
      EXPECT_EQ(e.data[page_item::kHeadSize + picture_record::kHeadSize], k == 0 ? 3 : 15) << c.name << ": in anchor order";
    }
    d.Build();
  }
  // The records themselves, before the document takes them.
  pfx::PlacedDocument d;
  auto s = Floating(300, -200, 2000, 1000, 15);
  s->horzRelation = 1;
  s->vertRelation = 1;
  s->flags |= item_flag::kFixedToPage;
  s->nameId = d.context.objectNames.Intern(u"Pic");
  s->objectCopy = Picture(9, 4000, 1000);
  d.Story({s});
  FinishBlocks(d.context, d.context.mainBlocks, true);
  ASSERT_EQ(d.context.objectEntries.Count(), 1u);
  const CByteBuffer& e = d.context.objectEntries.entries[0];
  EXPECT_EQ(LoadU32(e.data + page_item::kTailBytes), 44u + 8);
  EXPECT_EQ(LoadU16(e.data + page_item::kKind), host_kind::kPicture);
  EXPECT_EQ(LoadU16(e.data + page_item::kLeft), 300u);
  EXPECT_EQ(LoadI32(e.data + page_item::kTop), -200) << "sign-extended";
  EXPECT_EQ(LoadU16(e.data + page_item::kWidth), 4000u);
  EXPECT_EQ(LoadU16(e.data + page_item::kScaleX), 50u);
  // The body length leaves out the head itself. A reader finds the end of the record from it, and
  // the start of the extension by stepping back over the tail.
  EXPECT_EQ(LoadU32(e.data + page_item::kBodyBytes), e.size - page_item::kHeadSize);
  EXPECT_EQ(e.data[page_item::kHeadSize + picture_record::kHeadSize], 9);
  // Steps over the item's head, the picture record's head and the 4 picture bytes to the
  // extension.
  const u8* ext = e.data + page_item::kHeadSize + picture_record::kHeadSize + 4;
  // The character count includes the terminator, so "Pic" counts 4, and the missing second string
  // counts 0.
  EXPECT_EQ(LoadU32(ext + page_item_ext::kNameChars), 4u);
  EXPECT_EQ(LoadU16(ext + page_item_ext::kSecondChars), 0u);
  EXPECT_EQ(LoadU32(ext + page_item_ext::kAnchor), 15u);
  EXPECT_EQ(LoadU16(ext + page_item_ext::kHorzCode), 0x101u);
  EXPECT_EQ(LoadI32(ext + page_item_ext::kWidth), 4000);
}

// "Anchor one.\nIn the cell.\nAfter." in one section of the default page (text width
// 8640), its first two paragraphs a table of one row: cell 1 over 1-12, cell 2 over
// 13-25 at 1440, 3000 wide, borders 20 and 30 and margins 100, 120 and top 50.
struct CellDocument : pfx::PlacedDocument {
  // With the numbers filled in, the text starts at 1560 and ends at 4290, and the width between
  // the margins and borders is 2730. The cases below use these values directly.
  static constexpr i64 kQ = 1440 + 20 + 100;           // the cell's text start
  static constexpr i64 kWPrime = 1440 + 3000 - 120 - 30;  // its text end
  static constexpr i64 kWc = 3000 - 100 - 120 - 20 - 30;

  // Builds the story by hand instead of through Story, because the table and its cell format have
  // to be in place before the story is converted to blocks. The first two paragraphs are 12 and 13
  // characters long, which gives the cell spans 1-12 and 13-25.
  void CellStory(const std::vector<std::shared_ptr<CFIShape>>& items) {
    sfx::RecordingOwner owner(kStoryMain);
    StoryBuilder s(&owner);
    s.charFormats = {sfx::Font(-200)};
    for (const char16_t* para : {u"Anchor one.\n", u"In the cell.\n", u"After."}) {
      sfx::Write(s, para, sfx::Attrs());
      sfx::Mark(s);
    }
    // The last text has no line break to end its paragraph, so it is closed here.
    s.FinishLastParagraph();
    bfx::AddTable(s.tables, 1, 2, {{1, 12}, {13, 25}});
    s.tables.cells[1].SetU32(story_cell::kLeft, 1440);
    s.tables.cells[1].SetU32(story_cell::kWidth, 3000);
    CellFormatRecord format = DefaultCellFormat();
    // The left border is at offset 0 and the right one at 4. The margins below follow the same
    // order, with the top margin in between at 2.
    format.SetU16(cell_format::kBorderWidths + 0, 20);
    format.SetU16(cell_format::kBorderWidths + 4, 30);
    format.SetU16(cell_format::kMargins + 0, 100);
    format.SetU16(cell_format::kMargins + 2, 50);
    format.SetU16(cell_format::kMargins + 4, 120);
    s.tables.cellFormats.push_back(format);
    s.tables.cells[1].SetU16(story_cell::kCellFormatIndex, 2);
    // The single section runs from position 1 to the end of the text, so each anchor used in the
    // tests lies inside it.
    s.sections = {{1, 1, s.TextLength()}};
    s.items = items;
    ConvertStoryToBlocks(s, context.mainBlocks, MakeBlockWriteContext(context));
  }
};

// Flag 0x20 makes the placement look for the table, and 0x200 on top of it lays the item out in
// the cell. Centred on the margin is (2730 - 1000) / 2 = 865 in the cell, but (8640 - 1000) / 2 -
// 1560 = 2260 with 0x20 alone, where the cell's text start is taken off again. Right in the column
// is 4290 - 1000 - 1560 = 1730 both ways. A 3000 wide item would land at -270 and is bounded to
// -100 unless its wrap type is 3, and the column flag is dropped in both cases.
TEST(FloatingItems, PositionedAgainstTheirTableCell) {
  struct Case {
    const char* name;
    u32 flags;
    // The cell starts at 13. An item anchored there takes its top from the page less the cell's
    // top margin, 300 - 50 = 250, while one anchored at 15 is stacked and starts at 0.
    u32 anchor;
    i32 width;
    i32 horzRelation, horzAlign, vertRelation;
    i32 left;
    u32 wrap;
    i32 wantX, wantY;
    u32 wantPlacementFlag;
  } cases[] = {
      // Laid out in the cell (0x20 | 0x200): Wc = 2730, x at most 3000 - w - 150.
      {"in the cell: centred on the margin", 0x220, 13, 1000, 0, 2, 2, 0, 2, (2730 - 1000) / 2, 300, 0},
      {"in the cell: right on the margin, less the right distance", 0x220, 13, 1000, 0, 3, 2, 0, 2, 2730 - 1000 - 50,
       300, 0},
      {"in the cell: an offset past the cell is bounded", 0x220, 13, 1000, 0, 0, 2, 2500, 2, 3000 - 1000 - 150, 300, 0},
      {"in the cell: not bounded with wrap none", 0x220, 13, 1000, 0, 0, 2, 2500, 3, 2500, 300, 0},
      {"in the cell: before the cell is bounded to -mL", 0x220, 13, 1000, 1, 1, 2, 0, 2, -100, 300, 0},
      {"in the cell: centred in the column", 0x220, 13, 1000, 2, 2, 2, 0, 2, (4290 - 1000 - 1560) / 2, 300, 8},
      {"in the cell: right in the column", 0x220, 13, 1000, 2, 3, 2, 0, 2, 4290 - 1000 - 1560, 300, 4},
      {"in the cell: too wide for the column, bounded, flag cleared", 0x220, 13, 3000, 2, 3, 2, 0, 2, -100, 300, 0},
      {"in the cell: too wide with wrap none keeps x, flag cleared", 0x220, 13, 3000, 2, 3, 2, 0, 3, 2730 - 3000, 300, 0},
      {"in the cell: at the cell start, page top less mT", 0x220, 13, 1000, 0, 2, 1, 0, 2, (2730 - 1000) / 2, 300 - 50, 0},
      {"in the cell: at the cell start, margin top as given", 0x220, 13, 1000, 0, 2, 0, 0, 2, (2730 - 1000) / 2, 300, 0},
      {"in the cell, not at its start: stacked on the page", 0x220, 15, 1000, 0, 2, 1, 0, 2, (2730 - 1000) / 2, 0, 0},
      // In a table only (0x20): Q = 1560 and W' = 4290 outside the cell's table.
      {"in a table: centred on the margin less Q", 0x20, 13, 1000, 0, 2, 2, 0, 2, (8640 - 1000) / 2 - 1560, 300, 0},
      {"in a table: offset from the page less L and Q", 0x20, 13, 1000, 1, 0, 2, 500, 2, 500 - 1800 - 1560, 300, 0},
      {"in a table: right in the column", 0x20, 13, 1000, 2, 3, 2, 0, 2, 4290 - 1000 - 1560, 300, 4},
      {"in a table: centred in the column", 0x20, 13, 1000, 2, 2, 2, 0, 2, (4290 - 1000 - 1560) / 2, 300, 8},
      {"in a table: no cell start, stacked on the page", 0x20, 13, 1000, 1, 0, 1, 500, 2, 500 - 1800 - 1560, 0, 0},
      // Without 0x20 the table is not searched: Q = 0, W' = W.
      {"cell flag alone: the text area", 0x200, 13, 1000, 0, 2, 2, 0, 2, (8640 - 1000) / 2, 300, 0},
      {"cell flag alone: right in the column", 0x200, 13, 1000, 2, 3, 2, 0, 2, 8640 - 1000, 300, 4},
  };
  for (const Case& c : cases) {
    CellDocument d;
    auto item = Floating(c.left, 300, c.width, 500, c.anchor);
    item->flags |= c.flags;
    item->hostAlignFlags = kPlacedColumnStart;  // a flag from before is never kept
    item->horzRelation = c.horzRelation;
    item->horzAlign = c.horzAlign;
    item->vertRelation = c.vertRelation;
    item->vertAlign = kAlignNone;
    // The right distance matters for the alignment on the margin, 2730 - 1000 - 50 = 1680.
    // Alignment in the column does not subtract it.
    item->distRight = 50;
    item->wrapType = c.wrap;
    d.CellStory({item});
    // The placement below takes block 0, so it must be the only one.
    ASSERT_EQ(d.context.mainBlocks.size(), 1u) << c.name;
    PlaceFloatingItems(d.context, *d.context.mainBlocks[0]);
    EXPECT_EQ(item->placedLeft, c.wantX) << c.name;
    EXPECT_EQ(item->placedTop, c.wantY) << c.name;
    // The mask limits the comparison to the three column flags. Together with the flag set
    // beforehand it shows that old ones are cleared.
    EXPECT_EQ(item->hostAlignFlags & (kPlacedColumnStart | kPlacedColumnEnd | kPlacedColumnCentre), c.wantPlacementFlag)
        << c.name;
    d.Build();
  }
}

// The alignment uses the grown bounds, 1400 x 800, and not the group's own rectangle. The
// rectangle starts 500 - 400 = 100 to the right of the bounds and 100 below their top, so 100 is
// added back after aligning. Centred on the margin thus gives (8640 - 1400) / 2 + 100 = 3720.
TEST(FloatingItems, GroupChildrenPlacedFromTheGroupAndBoundsGrown) {
  // The group's rectangle is 1000 x 500 at 500, 300; its children's coordinates start
  // at 100, 200, so they are placed 400, 100 further. C reaches left of and above the
  // rectangle, B right of and below it: bounds 400, 200 to 1800, 1000.
  struct Child {
    i32 left, top, right, bottom;
    i32 wantLeft, wantTop;  // placed, before the group's own position
  };
  const Child children[] = {
      {100, 200, 600, 700, 500, 300},
      {400, 500, 1400, 900, 800, 600},
      {0, 100, 200, 300, 400, 200},
  };
  struct Case {
    const char* name;
    i32 horzRelation, horzAlign, vertRelation, vertAlign;
    i32 wantX, wantY;
  } cases[] = {
      // w = 1400, h = 800, displacements 100 and 100.
      {"centred on the margin", 0, 2, 2, 1, (8640 - 1400) / 2 + 100, 100},
      {"right on the page", 1, 3, 2, 0, 12240 - 1400 - 1800 + 100, 300},
      {"offset from the margin", 0, 0, 2, 0, 500 + 100, 300},
      {"bottom of the page", 1, 0, 1, 3, 500 - 1800 + 100, 100},
  };
  for (const Case& c : cases) {
    pfx::PlacedDocument d;
    auto group = Floating(500, 300, 1000, 500, 13);
    group->flags |= item_flag::kGroup;
    group->childLeft = 100;
    group->childTop = 200;
    // The child extent is 1400 x 800 while the rectangle is 1000 x 500. The expected positions
    // show that the children are only displaced and not scaled to fit.
    group->childRight = 1500;
    group->childBottom = 1000;
    group->horzRelation = c.horzRelation;
    group->horzAlign = c.horzAlign;
    group->vertRelation = c.vertRelation;
    group->vertAlign = c.vertAlign;
    group->wrapType = 2;
    std::vector<std::shared_ptr<CFIShape>> members;
    for (const Child& k : children) {
      auto m = Floating(k.left, k.top, k.right - k.left, k.bottom - k.top, 13);
      m->level = 2;
      group->children.push_back(m);
      members.push_back(m);
    }
    group->placedLeft = group->left;  // where the placement starts a group
    group->placedTop = group->top;
    // Besides returning the bounds, this call writes the children's placed positions, which is why
    // they are compared before the group itself is placed.
    const GroupBounds b = ComputeGroupBounds(*group, false);
    EXPECT_EQ(b.left, 400) << c.name;
    EXPECT_EQ(b.top, 200) << c.name;
    EXPECT_EQ(b.right, 1800) << c.name;
    EXPECT_EQ(b.bottom, 1000) << c.name;
    for (size_t k = 0; k < members.size(); ++k) {
      EXPECT_EQ(members[k]->placedLeft, children[k].wantLeft) << c.name << " child " << k;
      EXPECT_EQ(members[k]->placedTop, children[k].wantTop) << c.name << " child " << k;
    }
    d.Story({group});
    PlaceFloatingItems(d.context, *d.context.mainBlocks[0]);
    EXPECT_EQ(group->placedLeft, c.wantX) << c.name;
    EXPECT_EQ(group->placedTop, c.wantY) << c.name;
    EXPECT_EQ(group->hostAlignFlags, 0u) << c.name << ": a group takes no placement flag";
    // Has to run after PlaceFloatingItems, since the children follow the group's final position.
    // With the group at 3720 the first child, whose left is 100, ends at 100 + 3720 - 100 = 3720.
    PlaceGroup(d.context, *group, *d.context.mainBlocks[0], nullptr);
    for (size_t k = 0; k < members.size(); ++k) {
      EXPECT_EQ(members[k]->placedLeft, children[k].left + c.wantX - 100) << c.name << " child " << k;
      EXPECT_EQ(members[k]->placedTop, children[k].top + c.wantY - 200) << c.name << " child " << k;
    }
    d.Build();
  }
}

// The percentage is in thousandths, so 25000 is a quarter. Of a 3960 wide column that is 990, and
// the item's left of 100 is added. A wider gap makes the columns narrower: (8640 - 1440) / 2 =
// 3600. With unequal columns there is no single width to take a share of, and the result is 0
// without the 100.
TEST(FloatingItems, PercentageOfTheColumnWidth) {
  struct Case {
    const char* name;
    u32 columns;
    bool equal;
    u32 gap;
    i32 percent;
    i32 wantX;
  } cases[] = {
      // Text width 8640: two equal columns 720 apart are (8640 - 720) / 2 = 3960 wide.
      {"a quarter of a column of two", 2, true, 720, 25000, 100 + 990},
      {"a whole column of two, a wider gap", 2, true, 1440, 100000, 100 + (8640 - 1440) / 2},
      {"one column: the text width", 1, true, 720, 25000, 100 + 2160},
      {"unequal columns: no width, the indent", 2, false, 720, 25000, 0},
  };
  for (const Case& c : cases) {
    pfx::PlacedDocument d;
    SectionRecord& s = d.context.sections[0];
    s.columnCount = c.columns;
    s.columnGaps[0] = c.gap;
    if (c.equal) {
      s.sectionFlags |= section_props::kEqualWidth;
    } else {
      // The unequal widths and their gap still fill the text area: 4000 + 3920 + 720 = 8640.
      s.sectionFlags &= ~section_props::kEqualWidth;
      s.columnWidths[0] = 4000;
      s.columnWidths[1] = 3920;
      s.columnGaps[0] = 720;
    }
    auto item = Floating(100, 0, 1000, 500, 13);
    item->horzRelation = kHorzColumn;
    // An alignment of -1 leaves the position to the percentage.
    item->horzAlign = -1;
    item->horzPercent = c.percent;
    item->vertRelation = kVertParagraph;
    d.Story({item});
    PlaceFloatingItems(d.context, *d.context.mainBlocks[0]);
    EXPECT_EQ(item->placedLeft, c.wantX) << c.name;
    EXPECT_EQ(item->hostAlignFlags & (kPlacedColumnStart | kPlacedColumnEnd | kPlacedColumnCentre), 0u) << c.name;
    d.Build();
  }
}

// A text frame whose story is one block, anchored at 13.
std::shared_ptr<CFIShape> TextFrame(i32 width, i32 height) {
  auto s = Floating(0, 0, width, height, 13);
  s->hostKind = host_kind::kTextFrame;
  s->horzRelation = 0;
  s->vertRelation = 2;
  // The frame owns its story as a block, which is the text that gets measured when the frame may
  // grow.
  s->textBlocks.push_back(efx::Held(fx::SimpleBlock(u"Boxed")));
  s->flags &= ~item_flag::kStroked;  // an outline would grow it by half its stroke
  return s;
}

// The host window receives a fixed conversation per frame, and the script answers each frame with
// one height of 900. The second frame repeats the five messages of the first but not 1169, which
// is sent ahead of both. A change in the order shows as a different sequence.
TEST(TextFrames, MeasuredThroughTheWindowInOrder) {
  pfx::ScriptedWindow window;
  pfx::PlacedDocument d;
  d.context.hostWindow = window.Hwnd();
  window.measures = {{0, 900}, {0, 900}};
  auto fixed = TextFrame(3000, 1000);
  fixed->flags |= item_flag::kGrowsToText;
  auto other = TextFrame(3000, 1000);
  other->flags |= item_flag::kGrowsToText;
  d.Story({fixed, other});
  d.Build();
  using Seq = std::vector<std::pair<u32, uintptr_t>>;
  Seq got = window.Sequence();
  // The handle differs from run to run, so it is checked to be nonzero and then set to 0 to make
  // the sequences comparable.
  for (auto& m : got) {
    if (m.first == 1300) {
      EXPECT_NE(m.second, 0u) << "the frame document's handle";
      m.second = 0;
    }
  }
  const Seq one = {{1625, 0}, {1908, 0}, {1301, 21}, {1300, 0}, {1301, 11}};
  Seq want = {{1169, 16}};
  want.insert(want.end(), one.begin(), one.end());
  want.insert(want.end(), one.begin(), one.end());
  EXPECT_EQ(got, want) << "1169 once per import";
  // The width record: 3000 twips less insets and the 2-pixel inset at 96 dpi.
  const i32 textWidth = 3000 - 288 - 30;
  // Message 3 is the first 1301, after 1169, 1625 and 1908. The text width of 2682 twips is 178.8
  // pixels, which rounds to 179, and one is added to make 180.
  const fx::Bytes& layout = window.messages[3].record;
  EXPECT_EQ(LoadI32(layout.data()), MulDiv(textWidth, 96, 1440) + 1);
  EXPECT_EQ(LoadI32(layout.data() + 8), MulDiv(textWidth, 96, 1440) + 1);
  EXPECT_EQ(LoadU16(window.messages[1].record.data() + frame_load_record::kMode), 10u);
  EXPECT_EQ(window.resizes.back(), (std::pair<i32, i32>(800, 600))) << "the window's size comes back";
  // Text height 1000 - 144 - 30 = 826; the host laid it out at 900.
  EXPECT_EQ(fixed->bottom, 1000 + 900 - 826 + 1);
}

// The insets take 318 twips, so a frame 100 wide has a text width of -218. Without a window it
// grows just enough to bring that to 0. With one it also takes the measured 1500 and one more,
// which gives 1819. A frame with room for text keeps its width.
TEST(TextFrames, GrowthWithAndWithoutTheWindow) {
  struct Case {
    const char* name;
    bool window;
    i32 width;
    std::pair<i32, i32> measured;
    i32 wantRight;
  } cases[] = {
      // Insets 288 plus 30: a frame 100 wide lacks 218 twips of text width.
      {"negative width, no window: grows by what it lacked", false, 100, {0, 0}, 100 + 218},
      // First what it lacked, then the measured width + 1 more.
      {"negative width: as wide as the text + 1", true, 100, {1500, 500}, 100 + 218 + 1500 + 1},
      {"positive width, no window: keeps its size", false, 3000, {0, 0}, 3000},
  };
  for (const Case& c : cases) {
    pfx::ScriptedWindow window;
    window.measures = {c.measured};
    pfx::PlacedDocument d;
    if (c.window) d.context.hostWindow = window.Hwnd();
    auto frame = TextFrame(c.width, 2000);
    frame->distRight = 0;
    d.Story({frame});
    d.Build();
    EXPECT_EQ(frame->right, c.wantRight) << c.name;
    if (c.window) {
      // A measurement for width ends with 1300, whereas the one for height goes on to a further
      // 1301.
      EXPECT_EQ(window.Sequence().back().first, 1300u) << c.name << ": measured for width";
    }
  }
}

// A section whose default header holds one paragraph and the items.
struct HeaderSection {
  AssemblyContext context;
  pfx::PayloadObjects objects;
  SectionRecord& s;

  // The context is declared before the reference, so it exists when Init runs. The reference leads
  // into the context's section vector, so adding a section later could move the element and leave
  // it dangling. The object writer is a member as well and must not outlive this struct.
  HeaderSection() : s(Init(context)) { context.objectWriter = &objects; }
  static SectionRecord& Init(AssemblyContext& c) {
    SectionRecord section;
    InitSectionRecord(section);
    ClampSectionMargins(section, 0);
    c.sections.push_back(std::move(section));
    return c.sections.back();
  }
  std::shared_ptr<CFIShape> Item(i32 width, i32 height) {
    auto item = Floating(0, 100, width, height, 1);
    item->storyKind = kStoryHeaderFooter;
    item->headerFooterKind = header_footer::kDefaultHeader;
    item->objectCopy = Picture(3, width, height);
    item->wrapType = 2;
    return item;
  }
  // The order matters. The block and its kind bit are entered first, FinishBlocks then makes the
  // first pass over the block, and PlaceHeaderFooterObjects makes the second pass, which can use
  // the measured height of the header.
  void Place(const std::vector<std::shared_ptr<CFIShape>>& items) {
    auto block = efx::Held(fx::SimpleBlock(u"Header"));
    block->items = items;
    s.blocks[header_footer::kDefaultHeader] = {block};
    s.kindMask |= kHeaderFooterBits[header_footer::kDefaultHeader].block;
    FinishBlocks(context, s.blocks[header_footer::kDefaultHeader], false, &s);
    PlaceHeaderFooterObjects(context, s, header_footer::kDefaultHeader, header_footer::kDefaultFooter);
  }
  // The pointer leads into the section's stored item, and at() throws if no such item was made.
  const u8* Record(size_t i) const { return s.items[header_footer::kDefaultHeader].at(i).data; }
};

// The item fixed to the page becomes a page item of the section, and the floating one a frame
// record inside the header block. Both places have to show the same wrap: 3 with the option and 1
// without it, whatever the item's own wrap type says.
TEST(HeaderFooterObjects, WrapFollowsOptionBit2) {
  for (const u32 options : {0u, static_cast<u32>(ZV_FS_HEADER_FOOTER_WRAPPING)}) {
    HeaderSection h;
    h.context.options = options;
    auto fixed = h.Item(1000, 500);
    fixed->vertRelation = 1;
    fixed->flags |= item_flag::kFixedToPage;
    auto floating = h.Item(1000, 500);
    floating->vertRelation = 2;
    h.Place({fixed, floating});
    const u16 want = options ? 3 : 1;
    ASSERT_EQ(h.s.items[header_footer::kDefaultHeader].size(), 1u);
    EXPECT_EQ(LoadU16(h.Record(0) + page_item::kWrap), want) << options;
    CBlockReader r;
    // The frame record is read from the finished block, not from the shape, so the value checked
    // is the one that was written.
    r.Parse(h.s.blocks[1][0]->bytes.data, h.s.blocks[1][0]->bytes.data + h.s.blocks[1][0]->bytes.size, 0);
    ASSERT_EQ(r.frameCount, 1u);
    EXPECT_EQ(LoadU16(r.sectionEnd[kSecFrames] - r.frameBytes + block_frame::kFrameKind), want) << options;
  }
}

// The size has to be settled before the alignment. At 100 percent the item becomes 12240 wide, so
// centring it puts its left at 0 on the page, which is -1800 from the margin. With its original
// width of 1000 it would land elsewhere.
TEST(HeaderFooterObjects, CentredOnThePageSizedToItAndPlacedInTheSecondRun) {
  pfx::ScriptedWindow window;
  HeaderSection h;
  h.context.hostWindow = window.Hwnd();
  window.measures = {{0, 600}};  // the header is 600 high
  auto item = h.Item(1000, 500);
  item->flags |= item_flag::kFixedToPage;
  item->horzRelation = 1;
  item->horzAlign = 2;
  item->sizeRelH = 1;
  item->sizeRelHPercent = 100000;  // the page's width
  item->vertRelation = 4;           // the top margin area, below the measured header
  item->vertAlign = 3;
  h.Place({item});
  ASSERT_EQ(h.s.items[1].size(), 1u);
  const u8* r = h.Record(0);
  EXPECT_EQ(LoadU16(r + page_item::kWidth), 12240u);
  EXPECT_EQ(static_cast<i16>(LoadU16(r + page_item::kLeft)), -1800) << "from the left margin";
  // The top margin area ends at max(1440, 720 + 600); bottom-aligned, from the header's top.
  EXPECT_EQ(LoadI32(r + page_item::kTop), 1440 - 500 - 720);
  EXPECT_EQ(window.Sequence(), (std::vector<std::pair<u32, uintptr_t>>{{1300, window.messages[0].wParam}}))
      << "measured once, when the second run asked for it";
  EXPECT_EQ(item->headerFooterItem, 1u);
}

// Here the blocks are not finished by hand. BuildHostDocument has to place the header's item
// itself, and the verifier then reads the complete document.
TEST(HeaderFooterObjects, AssembledSectionsPassTheVerifier) {
  HeaderSection h;
  auto item = h.Item(1000, 500);
  item->flags |= item_flag::kFixedToPage;
  item->vertRelation = 1;
  auto block = efx::Held(fx::SimpleBlock(u"Header"));
  block->items = {item};
  h.s.blocks[header_footer::kDefaultHeader] = {block};
  h.s.kindMask |= kHeaderFooterBits[header_footer::kDefaultHeader].block;
  h.context.docData.EnableTail();
  h.context.mainBlocks = {efx::Held(fx::SimpleBlock(u"Body"))};
  BuildHostDocument(h.context);
  const u8* p = h.context.result.Bytes();
  const auto findings = VerifyHostDocument(p, h.context.result.Size());
  // The findings are joined into one text so that a failure prints all of them at once.
  std::string text;
  for (const auto& f : findings) text += f.Text() + "\n";
  EXPECT_TRUE(findings.empty()) << text;
  EXPECT_EQ(h.objects.written[2], 1u);
}

// The item is 9000 high, too tall for a footer that holds it in a paragraph. The check returns
// true for an item to keep, so the result equals onPage: only the item fixed to the page remains.
TEST(HeaderFooterObjects, TallParagraphFooterObjectsAreDroppedPageOnesKept) {
  for (const bool onPage : {false, true}) {
    AssemblyContext context;
    context.sections.resize(1);
    auto item = Floating(0, 0, 1000, 9000, 1);
    item->storyKind = kStoryHeaderFooter;
    item->headerFooterKind = header_footer::kDefaultFooter;
    if (onPage) item->flags |= item_flag::kFixedToPage;
    EXPECT_EQ(CheckHeaderFooterItem(context, item.get()), onPage) << onPage;
  }
}

}  // namespace
