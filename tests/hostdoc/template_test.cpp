// The empty-block template and document acceptance.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "hostdoc/examine/verify.h"
#include "hostdoc/hostdoc.h"

namespace {

using namespace qo;

TEST(EmptyBlockTemplate, HasItsExactBytes) {
  // Array elements without an initialiser are zero, so the loop below compares every byte up to
  // kEmptyBlockSize.
  static const u8 kExpected[kEmptyBlockSize] = {
      0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xEC, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50,
      0x38, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x02, 0x12, 0x41, 0x72, 0x69, 0x61, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x6E, 0x04, 0x01,
      0xDC, 0x08, 0x01, 0x4A, 0x0D, 0x01, 0xB8, 0x11, 0x01, 0x26, 0x16, 0x01, 0x94, 0x1A, 0x01, 0x02,
      0x1F, 0x01, 0x70, 0x23, 0x01, 0xDE, 0x27, 0x01, 0x4C, 0x2C, 0x01, 0xBA, 0x30, 0x01, 0x28, 0x35,
      0x01, 0x96, 0x39, 0x01, 0x04, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x00, 0x72, 0x00, 0x69, 0x00, 0x61, 0x00, 0x6C, 0x00,
  };
  const u8* t = EmptyBlockTemplate();
  for (size_t i = 0; i < kEmptyBlockSize; ++i) ASSERT_EQ(t[i], kExpected[i]) << "byte " << i;
  EXPECT_EQ(EmptyBlockTemplate(), t) << "one stable address";
}

TEST(EmptyBlockTemplate, ParsesAsTheEmptyBlock) {
  const u8* t = EmptyBlockTemplate();
  CBlockReader r;
  r.Parse(t, t + kEmptyBlockSize, kParseNames);
  EXPECT_EQ(r.charCount, 0u);
  EXPECT_EQ(r.charWidth, 2u);
  // Even with no characters the block has one run and one paragraph, each with a format, because
  // the closing character needs them.
  EXPECT_EQ(r.runCount, 1u);
  EXPECT_EQ(r.charFormatCount, 1u);
  EXPECT_EQ(r.paragraphCount, 1u);
  EXPECT_EQ(r.paraFormatCount, 1u);
  // The counts are unsigned, so a sum of zero stands for zero in each of them.
  EXPECT_EQ(r.objectCount + r.legacyTableCount + r.cellFormatCount + r.fieldDataCount, 0u);
  EXPECT_EQ(r.sectionFlags, section_flag::kCharFormatExt);
  EXPECT_EQ(r.length, 236u);
  EXPECT_EQ(r.parsedSize, kEmptyBlockSize);
  // The reader has to stop exactly at the template's end, neither leaving bytes over nor reading
  // past it.
  EXPECT_EQ(r.next, t + kEmptyBlockSize);
  ASSERT_NE(r.Section(kSecCharFormatExt), nullptr);
  ParagraphView para;
  ASSERT_TRUE(r.GetParagraphAt(0, para));
  // Start and end are both 1: paragraph positions count from 1 and are inclusive, so the empty
  // paragraph holds just the closing character.
  EXPECT_EQ(LoadU16(para.paragraph + host_paragraph::kStart), 1u);
  EXPECT_EQ(LoadU16(para.paragraph + host_paragraph::kEnd), 1u);
  // Each temporary document lives until the end of the whole expression, so the pointer stays
  // valid during the call. The two are built alike, which lets one give the address and the other
  // the size.
  EXPECT_TRUE(VerifyHostDocument(fx::Doc({fx::TemplateBlock()}).data(), fx::Doc({fx::TemplateBlock()}).size()).empty());
}

TEST(HostDocument, AcceptanceTable) {
  struct Case {
    const char* name;
    size_t size;
    u32 version, blockCount, firstBlockOffset;
    u32 expected;
  };
  // A first block at offset 14 needs at least one byte there, so 14 bytes are refused and 15
  // accepted. Only version 1800 passes, and the older 1799 gets the same code as 1801.
  const Case cases[] = {
      {"14 bytes", 14, 1800, 1, 14, kResultBadInput},
      {"15 bytes", 15, 1800, 1, 14, kResultOk},
      {"version 1799", 300, 1799, 1, 14, kResultVersionTooNew},
      {"version 1800", 300, 1800, 1, 14, kResultOk},
      {"version 1801", 300, 1801, 1, 14, kResultVersionTooNew},
      {"no blocks", 300, 1800, 0, 14, kResultBadInput},
      {"first block at 13", 300, 1800, 1, 13, kResultBadInput},
  };
  for (const Case& c : cases) {
    std::vector<u8> doc(c.size);
    // All other bytes stay zero and no block is written, so an accepted case shows that this check
    // looks at the header fields and the size without reading the blocks.
    StoreU16(doc.data(), c.version);
    StoreU16(doc.data() + 2, c.blockCount);
    StoreU32(doc.data() + 4, c.firstBlockOffset);
    EXPECT_EQ(CheckHostDocHeader(doc.data(), doc.size()), c.expected) << c.name;
  }
}

TEST(HostDocument, ReadsTheLayout) {
  const auto doc = fx::RichDocument();
  HostDocView v;
  ReadHostDocument(doc.data(), doc.size(), v);
  ASSERT_EQ(v.blocks.size(), 2u);
  EXPECT_EQ(v.blocks[0], 14u);
  // The second block begins where the first one's bytes end, after the header's 14.
  EXPECT_EQ(v.blocks[1], 14 + fx::MakeBlock(fx::RichBlock()).size());
  EXPECT_EQ(v.objectArea, v.blocksEnd);
  ASSERT_EQ(v.objects.size(), 1u);
  EXPECT_EQ(v.docDataSize, 82u);
  ASSERT_EQ(v.sections.size(), 1u);
  EXPECT_EQ(v.sections[0].partsEnd, v.sections[0].offset + v.sections[0].recordSize);
  // The section record contains one empty block in addition to 122 bytes of its own.
  EXPECT_EQ(v.sections[0].recordSize, 122u + kEmptyBlockSize);
  EXPECT_EQ(v.end, doc.size());
  EXPECT_TRUE(VerifyHostDocument(doc.data(), doc.size()).empty());
}

TEST(HostDocument, WalkFailuresCarryTheCallersCode) {
  auto doc = fx::Doc({fx::TemplateBlock()});
  // One missing byte at the end is enough to make the walk fail.
  doc.pop_back();
  HostDocView v;
  for (u32 code : {kResultBadInput, kResultGeneralError}) {
    try {
      ReadHostDocument(doc.data(), doc.size(), v, code);
      // Reaching this line means that nothing was thrown; without the explicit failure the test
      // would then pass unnoticed.
      ADD_FAILURE() << "a cut document was read";
    } catch (const exception& e) {
      EXPECT_EQ(e.code, code);
    }
  }
}

}  // namespace
