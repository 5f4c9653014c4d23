// A block whose object records would pass the u32 sizes is refused as out of memory
// (code 3) before anything is allocated: one small picture part can be named by
// thousands of pictures.
#include <gtest/gtest.h>

#include "blockfixtures.h"

namespace {

using namespace qo;
using namespace bfx;

// Measures as if every object were huge and fails if asked to write.
struct HugeObjects : HeadOnlyObjects {
  u64 bytes = 0;
  u64 MeasureObjectRecords(std::vector<std::shared_ptr<CObject>>&) override { return bytes; }
  u8* WriteObjectRecords(u8* out, std::vector<std::shared_ptr<CObject>>&) override {
    ADD_FAILURE() << "written";
    return out;
  }
};

TEST(BlockSize, ObjectsPastFourGigabytesAreOutOfMemory) {
  struct Case {
    u64 objectBytes;
    u32 code;
  } cases[] = {
      {u64{500} * 10 * 1024 * 1024, kResultOutOfMemory},
      {0xFFFFFFFFu, kResultOutOfMemory},  // the block's text and sections come on top
      {u64{1} << 40, kResultOutOfMemory},
  };
  for (const Case& c : cases) {
    StoryBuilder s(nullptr);
    FillStory(s, 3, {3});
    HugeObjects objects;
    objects.bytes = c.objectBytes;
    BlockWriteContext ctx;
    ctx.objects = &objects;
    s.objects.push_back(std::make_shared<CObject>());
    BlockList blocks;
    EXPECT_EQ(CodeOf([&] { WriteStoryBlock(s, blocks, ctx); }), c.code) << c.objectBytes;
    EXPECT_TRUE(blocks.empty());
  }
}

}  // namespace
