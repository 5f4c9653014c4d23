// Finishing a story's blocks: positions renumbered, leftover special characters
// deleted, object entries and editable ranges told of each deletion at its current
// story position, and the final byte size returned.
#include <numeric>

#include <gtest/gtest.h>

#include "editfixtures.h"
#include "hostdoc/finishblocks.h"
#include "hostdoc/objects.h"

namespace {

using namespace qo;
using namespace section_flag;
using fx::W;

// A page item whose first data byte names it.
CByteBuffer Entry(u32 anchor) {
  const fx::Bytes item = fx::PageItem(0x8000, {static_cast<u8>(anchor), 2, 3}, u"shape");
  CByteBuffer b;
  std::memcpy(b.Resize(item.size(), 0u), item.data(), item.size());
  SetObjectEntryAnchor(b, anchor);
  return b;
}

// The story "a", U+FDD0, "b" | "cd", U+FDD0, "e" in two blocks; the second mark is a
// field run of its own with field data.
std::vector<std::shared_ptr<TBlock>> TwoBlocks() {
  auto a = efx::Held(fx::SimpleBlock(u"a\xFDD0" u"b"), 1);
  fx::BlockLayout s = fx::SimpleBlock(u"cd\xFDD0" u"e");
  s.F |= kRunExt;
  s.counts[0] = 3;
  s.counts[7] = 1;
  s.sections[kSecRuns] = W().Add(fx::Run(1, 1, 2)).Add(fx::Run(1, 3, 1, 5, 1)).Add(fx::Run(1, 4, 1)).b;
  s.sections[kSecRunExt] = W().Add(fx::RunExt()).Add(fx::RunExt()).Add(fx::RunExt()).b;
  s.sections[kSecFieldData] = fx::FieldData(5, 1, fx::WideBytes(u"x", true));
  auto b = efx::Held(s, 1);
  b->firstPosition = 99;  // stale: renumbered from the first block
  return {a, b};
}

// {the entry's first anchor, its anchor now}.
std::vector<std::pair<u32, u32>> Anchors(const AssemblyContext& context) {
  std::vector<std::pair<u32, u32>> out;
  for (const auto& e : context.objectEntries.entries)
    out.emplace_back(e.data[page_item::kHeadSize], ObjectEntryAnchor(e));
  return out;
}

TEST(FinishBlocks, ReturnsTheSizesAfterItsDeletions) {
  struct Case {
    const char* name;
    bool mainStory;
    std::vector<std::pair<u32, u32>> anchors;
    u32 rangeStart, rangeEnd;
  } cases[] = {
      // Story positions: the marks at 2 and 6; the second is at 5 once the first is gone,
      // so the entry anchored on it goes and the one on "e" ends at 5.
      {"main story", true, {{0, 0}, {4, 3}, {7, 5}}, 3, 5},
      {"a header or footer: nothing is reported", false, {{0, 0}, {2, 2}, {4, 4}, {6, 6}, {7, 7}}, 4, 7},
  };
  for (const auto& c : cases) {
    AssemblyContext context;
    for (u32 anchor : {0u, 2u, 4u, 6u, 7u}) AddObjectEntry(context, Entry(anchor));
    DocDataRange range{};
    StoreU32(range.data() + block_char_range::kStart, 4);
    StoreU32(range.data() + block_char_range::kEnd, 7);
    context.docData.SetEditableRanges({range}, {});
    auto blocks = TwoBlocks();
    const size_t before = blocks[0]->bytes.size + blocks[1]->bytes.size;

    const u64 total = FinishBlocks(context, blocks, c.mainStory);
    EXPECT_EQ(total, blocks[0]->bytes.size + blocks[1]->bytes.size) << c.name;
    // One character each; the second block also loses two runs with their extensions
    // (the field run, then the merge of its neighbours) and the field's data record.
    EXPECT_EQ(total, before - 2 - (2 + 2 * 38 + 18)) << c.name;
    EXPECT_EQ(efx::Text(efx::View(*blocks[0])), u"ab") << c.name;
    EXPECT_EQ(efx::Text(efx::View(*blocks[1])), u"cde") << c.name;
    EXPECT_EQ(efx::Runs(efx::View(*blocks[1])), (std::vector<std::pair<u32, u32>>{{1, 3}})) << c.name;
    EXPECT_EQ(blocks[0]->firstPosition, 0u) << c.name;
    EXPECT_EQ(blocks[0]->endPosition, 2u) << c.name;
    EXPECT_EQ(blocks[1]->firstPosition, 2u) << c.name << ": renumbered after the deletions";
    EXPECT_EQ(blocks[1]->endPosition, 5u) << c.name;
    for (const auto& b : blocks) {
      EXPECT_EQ(b->specialCount, 0u) << c.name;
      EXPECT_TRUE(b->runs.empty() && b->formats.empty()) << c.name;
    }
    EXPECT_EQ(Anchors(context), c.anchors) << c.name;
    EXPECT_EQ(LoadU32(context.docData.ranges[0].data() + block_char_range::kStart), c.rangeStart) << c.name;
    EXPECT_EQ(LoadU32(context.docData.ranges[0].data() + block_char_range::kEnd), c.rangeEnd) << c.name;
    EXPECT_EQ(efx::Findings({blocks[0].get(), blocks[1].get()}), std::vector<std::string>{}) << c.name;
  }
}

TEST(FinishBlocks, ABlockWithoutSpecialCharactersIsOnlyRenumbered) {
  AssemblyContext context;
  auto a = efx::Held(fx::SimpleBlock(u"abc"));
  auto b = efx::Held(fx::TemplateBlock());
  a->firstPosition = 10;
  const std::vector<std::shared_ptr<TBlock>> blocks = {a, nullptr, b};
  const auto bytes = efx::BytesOf(*a);
  EXPECT_EQ(FinishBlocks(context, blocks, true), a->bytes.size + b->bytes.size);
  EXPECT_EQ(efx::BytesOf(*a), bytes);
  EXPECT_EQ(a->endPosition, 13u) << "the first block keeps its first position";
  EXPECT_EQ(b->firstPosition, 13u);
  EXPECT_EQ(b->endPosition, 13u);
}

TEST(FinishBlocks, ShapeItemsArePlacedAndTheirListsEmptied) {
  AssemblyContext context;
  auto plain = TwoBlocks();
  const u64 size = FinishBlocks(context, plain, true);
  auto blocks = TwoBlocks();
  auto item = std::make_shared<CFIShape>();
  item->level = 1;
  blocks[1]->items.push_back(item);
  EXPECT_EQ(FinishBlocks(context, blocks, true), size) << "an item without an object writes nothing";
  EXPECT_TRUE(blocks[1]->items.empty());

  // An object to write needs the object code.
  blocks = TwoBlocks();
  item->objectCopy = std::make_shared<CObject>();
  blocks[1]->items.push_back(item);
  EXPECT_EQ(efx::CodeOf([&] { FinishBlocks(context, blocks, true); }), kResultGeneralError);
}

}  // namespace
