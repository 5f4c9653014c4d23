// Measuring a block through the host window: the one-block document the host gets,
// the rectangle, and the rule that turns the answer into a height.
#include <cstring>

#include <gtest/gtest.h>

#include "hostdoc/examine/verify.h"
#include "fixtures.h"
#include "hostwindow.h"
#include "hostdoc/docdata.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/sections.h"
#include "platform/globalmem.h"

namespace {

using namespace qo;
using fx::TestWindow;

// Measures blocks through a scripted host window and checks both directions of the exchange.
// MeasureBlockHeight wraps the block in a complete one-block document, sends it with a rectangle
// as wide as the text, and reads the height from the rectangle the window changed. The window
// keeps copies of what it received, since the sent memory is gone by the time the tests look. The
// other tests cover answers that give no height and conditions under which nothing is sent.
CByteBuffer Buffer(const fx::Bytes& bytes) {
  CByteBuffer b;
  u32 mode = 0;
  std::memcpy(b.Resize(bytes.size(), mode), bytes.data(), bytes.size());
  return b;
}

TEST(MeasureBlockHeight, SendsAOneBlockDocumentAndTheTextWidth) {
  TestWindow window;
  window.reply.bottom = 552;
  CDocData docData;
  docData.EnableTail();
  docData.SetApplicationName(u"Title");
  const fx::Bytes blockBytes = fx::MakeBlock(fx::SimpleBlock(u"Measure me"));
  const CByteBuffer block = Buffer(blockBytes);
  SectionContext ctx;
  ctx.hostWindow = window.Hwnd();
  ctx.textWidth = 9360;
  ctx.docData = &docData;

  EXPECT_EQ(MeasureBlockHeight(ctx, block), 552u);
  EXPECT_EQ(window.calls, 1u);
  EXPECT_EQ(window.message, 1300u);
  EXPECT_EQ(window.rect.left, 0);
  EXPECT_EQ(window.rect.top, 0);
  // The window copies the rectangle before it writes its reply, so these are the values sent: the
  // text width, with a bottom of 0 for the host to fill in.
  EXPECT_EQ(window.rect.right, 9360);
  EXPECT_EQ(window.rect.bottom, 0);
  // A moveable block the host locks itself, freed once the answer is in.
  EXPECT_EQ(window.locksHeld, 0u);
  // Only the stored handle is examined; the document itself is read from the window's copy.
  EXPECT_FALSE(GlobalIsBlock(window.block));

  // Header, the block, u32 0, the document data, section count 0.
  ASSERT_EQ(window.doc.size(), blockBytes.size() + docData.totalSize + 24);
  const u8* d = window.doc.data();
  EXPECT_EQ(LoadU16(d + hostdoc_header::kVersion), kHostDocVersion);
  EXPECT_EQ(LoadU16(d + hostdoc_header::kBlockCount), 1u);
  EXPECT_EQ(LoadU32(d + hostdoc_header::kFirstBlockOffset), 14u);
  EXPECT_EQ(LoadU16(d + hostdoc_header::kObjectRecordCount), 0u);
  EXPECT_EQ(LoadU32(d + hostdoc_header::kObjectRecordOffset), 0u);
  EXPECT_EQ(fx::Bytes(d + 14, d + 14 + blockBytes.size()), blockBytes);
  EXPECT_EQ(LoadU32(d + 14 + blockBytes.size()), 0u);
  // The document data starts at 18 past the block's length: 14 bytes of header and the 4-byte
  // zero. It ends 2 bytes before the end, where the section count stands.
  EXPECT_EQ(fx::Bytes(d + 18 + blockBytes.size(), d + window.doc.size() - 2), docData.Serialize());
  EXPECT_EQ(LoadU16(d + window.doc.size() - 2), 0u);
  EXPECT_TRUE(VerifyHostDocument(d, window.doc.size()).empty());
  HostDocView view;
  ReadHostDocument(d, window.doc.size(), view);
  EXPECT_EQ(view.sectionCount, 0u);
  // Reading must stop exactly at the last byte, so no surplus bytes follow the section count.
  EXPECT_EQ(view.end, window.doc.size());
}

TEST(MeasureBlockHeight, HeightOnlyFromAMeasuredAnswer) {
  struct Case {
    const char* name;
    intptr_t answer;
    i32 top;
    i32 bottom;
    // The height is bottom minus top, given only if the answer's low word is non-zero and the
    // bottom lies below the top. 0x20001 has low word 1, so 400 - 100 gives 300; 0x10000 has low
    // word 0 and gives 0.
    u32 height;
  };
  const Case cases[] = {
      {"measured", 1, 0, 276, 276},
      {"measured from a moved top", 0x20001, 100, 400, 300},
      {"any non-zero low word", 0xFFFF, 0, 10, 10},
      {"low word 0", 0x10000, 0, 276, 0},
      {"answer 0", 0, 0, 276, 0},
      {"bottom at the top", 1, 50, 50, 0},
      {"bottom above the top", 1, 80, 20, 0},
  };
  const CByteBuffer block = Buffer(fx::TemplateBlock());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow window;
    window.answer = c.answer;
    window.reply.top = c.top;
    window.reply.bottom = c.bottom;
    SectionContext ctx;
    ctx.hostWindow = window.Hwnd();
    EXPECT_EQ(MeasureBlockHeight(ctx, block), c.height);
    // The block was sent even where the height is 0, so the zero comes from judging the answer.
    EXPECT_EQ(window.calls, 1u);
  }
}

TEST(MeasureBlockHeight, NothingIsSentWithoutAWindowOrABlock) {
  const CByteBuffer block = Buffer(fx::TemplateBlock());
  SectionContext ctx;
  EXPECT_EQ(MeasureBlockHeight(ctx, block), 0u);

  TestWindow gone;
  ctx.hostWindow = gone.Hwnd();
  // The context keeps a handle that is not null but no longer names a window, which is a different
  // case from having no window at all.
  ZV_UnregisterHostWindow(gone.handle);
  EXPECT_EQ(MeasureBlockHeight(ctx, block), 0u);
  EXPECT_EQ(gone.calls, 0u);

  TestWindow window;
  ctx.hostWindow = window.Hwnd();
  EXPECT_EQ(MeasureBlockHeight(ctx, CByteBuffer()), 0u);
  EXPECT_EQ(window.calls, 0u);
}

}  // namespace
