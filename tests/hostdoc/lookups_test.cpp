// The reader's lookups, block chains and the in-memory format records it produces.
#include <tuple>

#include <gtest/gtest.h>

#include "fixtures.h"

namespace {

using namespace qo;
using fx::W;

// Builds blocks from small layouts, parses them and looks up the run, paragraph, table cell or
// font at a position or index. A reader has to be parsed before it can answer, and the lookups
// report failure through their return value. Further tests turn stored formats into in-memory
// records and walk chains of blocks, where text positions run on from one block to the next. The
// last ones edit a reader's section ranges and check that copied and moved readers stand on their
// own.
TEST(Lookups, RunsAndParagraphs) {
  const auto block = fx::MakeBlock(fx::RichBlock());
  CBlockReader r;
  r.Parse(block.data(), block.data() + block.size(), kParseNames);
  RunView run;
  ASSERT_TRUE(r.GetRunAt(4, run));
  EXPECT_EQ(run.index, 2u);
  EXPECT_EQ(LoadU16(run.ext), 2u);
  // Position 3 is still in run 1 and position 4 already in run 2, so the two lookups pin the
  // boundary between the runs.
  ASSERT_TRUE(r.GetRunAt(3, run));
  EXPECT_EQ(run.index, 1u);
  EXPECT_FALSE(r.GetRunAt(7, run)) << "beyond the text";
  // The view still held run 1 from the lookup before, so a failed lookup must clear it.
  EXPECT_EQ(run.run, nullptr);
  ParagraphView para;
  ASSERT_TRUE(r.GetParagraphAt(5, para));
  EXPECT_EQ(para.index, 2u);
  EXPECT_EQ(ParagraphStyleNumber(para.ext), 0u);
  ASSERT_TRUE(r.GetParagraphAt(4, para));
  EXPECT_EQ(ParagraphStyleNumber(para.ext), 3u);
  EXPECT_NE(para.leaders, nullptr);
}

TEST(Lookups, RunWithABadFormatIndex) {
  auto layout = fx::SimpleBlock(u"abc");
  // The run's range 1 to 3 covers position 2, so the lookup below has to fail because of the
  // format index and not because of the position.
  layout.sections[kSecRuns] = fx::Run(2, 1, 3);
  const auto block = fx::MakeBlock(layout);
  CBlockReader r;
  r.Parse(block.data(), block.data() + block.size(), 0);
  RunView run;
  EXPECT_FALSE(r.GetRunAt(2, run));
}

TEST(Lookups, NestedTableCellGivesDepthTwo) {
  auto layout = fx::SimpleBlock(u"abcdefgh");
  layout.F |= section_flag::kTables | section_flag::kCellFormatExt;
  layout.counts[6] = 1;
  layout.sections[kSecCellFormats] = fx::CellFormat();
  layout.sections[kSecCellFormatExt] = fx::CellFormatExt();
  // An outer 1 x 2 table over 1..8 whose first cell holds a 1 x 2 table over 2..5.
  layout.sections[kSecTables] = W().U16(2).Add(fx::Table(1, 2, {{1, 6}, {7, 8}})).Add(fx::Table(1, 2, {{2, 3}, {4, 5}})).b;
  const auto block = fx::MakeBlock(layout);
  CBlockReader r;
  r.Parse(block.data(), block.data() + block.size(), 0);
  CellView cell;
  ASSERT_TRUE(r.GetTableCellAt(4, cell));
  EXPECT_EQ(cell.depth, 2u);
  // Position 4 lies in the inner table's second cell, 4 to 5, which is index 1 in its table.
  // Across the block the two outer cells are counted first as 0 and 1, so the inner cells are 2
  // and 3.
  EXPECT_EQ(cell.indexInTable, 1u);
  EXPECT_EQ(cell.indexInBlock, 3u);
  // The inner table's record starts 48 bytes into the section, after the 16-bit table count and
  // the whole outer table.
  EXPECT_EQ(cell.table, r.Section(kSecTables) + 12 + 36);
  // Position 7 is in the outer table's second cell and outside the nested one, so the depth falls
  // back to 1.
  ASSERT_TRUE(r.GetTableCellAt(7, cell));
  EXPECT_EQ(cell.depth, 1u);
  EXPECT_EQ(cell.indexInBlock, 1u);
  u8 format[cell_format::kSize];
  GetCellFormat(format, cell.cellFormat, cell.cellFormatExt);
  EXPECT_EQ(LoadU32(format + cell_format::kShading), kColorNoBackground);
  EXPECT_EQ(LoadU32(format + cell_format::kBorderColors + 12), kColorAuto);
}

TEST(Lookups, CellFormatWithoutExtensionHasAutomaticColours) {
  u8 host[cell_format::kHostSize];
  for (u8& b : host) b = 0x11;
  u8 format[cell_format::kSize];
  GetCellFormat(format, host, nullptr);
  for (size_t i = 0; i < cell_format::kHostSize; ++i) EXPECT_EQ(format[i], 0x11);
  for (size_t i = cell_format::kHostSize; i < cell_format::kSize; ++i) {
    // Below kBorderColors this unsigned subtraction wraps to a huge number, so k has a meaning
    // only together with the lower bound tested in the next line.
    const size_t k = i - cell_format::kBorderColors;
    const bool colour = i >= cell_format::kBorderColors && k < 16;
    // Each automatic colour is stored as 00 00 00 40, so only the fourth byte of a colour is
    // non-zero.
    const u8 expected = colour ? ((k % 4 == 3) ? 0x40 : 0) : 0;
    EXPECT_EQ(format[i], expected) << "byte " << i;
  }
}

TEST(Lookups, CharFormatFont) {
  auto layout = fx::SimpleBlock(u"a");
  layout.sections[kSecCharFormats] = fx::CharFormat(-240, "Times");
  layout.sections[kSecCharFormatExt] = fx::CharFormatExt(u"Cambria");
  const auto block = fx::MakeBlock(layout);
  CBlockReader r;
  r.Parse(block.data(), block.data() + block.size(), 0);
  u8 font[char_format_record::kSize];
  ASSERT_TRUE(r.GetCharFormatFont(0, font));
  // The failing call comes before the checks on purpose of order: the values read below must still
  // be those of format 0.
  EXPECT_FALSE(r.GetCharFormatFont(1, font));
  EXPECT_EQ(LoadI16(font), -240);
  EXPECT_EQ(font[host_char_format::kQuality], 2);
  EXPECT_EQ(font[host_char_format::kPitchAndFamily], 0x12);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(font + host_char_format::kFaceName)), "Times");
  std::u16string face;
  // The face name ends at the first zero 16-bit unit, so the loop depends on the record being
  // terminated.
  for (size_t i = char_format_record::kFaceName; LoadU16(font + i); i += 2) face.push_back(LoadU16(font + i));
  EXPECT_EQ(face, u"Cambria");
  // "Cambria" takes 7 units or 14 bytes. Everything after it, the terminator included, must be
  // zero.
  for (size_t i = char_format_record::kFaceName + 14; i < char_format_record::kSize; ++i) EXPECT_EQ(font[i], 0);
}

TEST(Lookups, ParagraphTabs) {
  u8 format[para_format_record::kSize] = {};
  // Without stops of its own the format gets the default ones, and the result is the pointer to
  // the source used. That is why addresses are compared here and with the caller's array below.
  EXPECT_EQ(SetParagraphTabs(format, nullptr), DefaultParagraphTabs());
  for (size_t k = 0; k < 14; ++k) {
    const u8* stop = format + para_format_record::kTabs + 4 * k;
    EXPECT_EQ(stop[0], 0);
    EXPECT_EQ(stop[1], 1);
    EXPECT_EQ(LoadU16(stop + 2), 0x7FFFu);
  }
  u8 tabs[56];
  for (size_t i = 0; i < 56; ++i) tabs[i] = static_cast<u8>(i);
  EXPECT_EQ(SetParagraphTabs(format, tabs), tabs);
  EXPECT_EQ(format[para_format_record::kTabs + 55], 55);
  EXPECT_EQ(format[para_format_record::kOutlineLevel], 0);
}

TEST(BlockChains, ListAndSkip) {
  const auto doc = fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"abc")), fx::TemplateBlock(), fx::MakeBlock(fx::SimpleBlock(u"de"))});
  // The first block follows the 14-byte document header.
  const u8* first = doc.data() + 14;
  const u8* end = doc.data() + doc.size();
  CBlockList list;
  CBlockReader* r = list.Build(first, 3, kParseNames, end);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->index, 1u);
  EXPECT_EQ(r->firstPosition, 0u);
  EXPECT_EQ(r->endPosition, 3u);
  r = list.Next();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->index, 2u);
  // The second block starts where the text of the first ended. It adds no text itself, so the
  // third block starts at 3 too.
  EXPECT_EQ(r->firstPosition, 3u);
  r = list.Next();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->firstPosition, 3u);
  EXPECT_EQ(r->endPosition, 5u);
  EXPECT_EQ(r->isLast, 1u);
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.positioned, 0u);
  // Running off the end of the chain does not discard the list; the first reader can still be
  // fetched.
  EXPECT_EQ(list.First()->index, 1u);
  EXPECT_EQ(list.Build(first, 0, 0, end), nullptr);

  EXPECT_EQ(SkipBlocks(first, 0, end), first);
  // The sizes of the three blocks. Text takes two bytes a character on top of 246, so "abc" gives
  // 252 and "de" gives 250.
  EXPECT_EQ(SkipBlocks(first, 3, end), first + 252 + 246 + 250);
  CBlockReader two = CBlockReader::Open(first, 2, end);
  // Open passes over the given number of blocks, here two, and leaves next at the third.
  EXPECT_EQ(two.next, first + 252 + 246);
  EXPECT_THROW(SkipBlocks(first, 4, end), exception);
}

}  // namespace

namespace {

using namespace qo;

TEST(SectionRanges, MovingABreakSwallowsEmptiedRanges) {
  auto layout = fx::SimpleBlock(u"abcdefghij");
  layout.F |= section_flag::kSectionRanges;
  fx::W ranges;
  ranges.U16(4);
  // The ranges adjoin without gaps. A record is 22 bytes long: number, start and end at offsets 0,
  // 2 and 4, then 16 zero bytes.
  for (auto [number, start, end] : {std::tuple{1, 1, 3}, {2, 4, 5}, {3, 6, 7}, {4, 8, 11}})
    ranges.U16(number).U16(start).U16(end).Zeros(16);
  layout.sections[kSecSectionRanges] = ranges.b;
  const auto block = fx::MakeBlock(layout);
  const auto before = block;
  CBlockReader r;
  r.Parse(block.data(), block.data() + block.size(), 0);
  // Non-zero starting values show that the calls really write both results.
  u32 first = 9, last = 9;
  // The end of the first range moves from 3 to 7. The ranges 4 to 5 and 6 to 7 then lie wholly
  // inside it and are dropped, and their numbers 2 and 3 come back as first and last.
  MoveSectionBreak(r, 0, 7, first, last);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(last, 3u);
  ASSERT_EQ(r.sectionRangeCount, 2u);
  const u8* p = r.Section(kSecSectionRanges);
  EXPECT_EQ(LoadU16(p + 4), 7u);
  // The surviving range moves up to the second record but keeps its number 4 and its start 8.
  EXPECT_EQ(LoadU16(p + 22), 4u);
  EXPECT_EQ(LoadU16(p + 22 + 2), 8u);
  EXPECT_EQ(block, before) << "the block itself is not written";
  AdjustListLevels(r, 0, 7, first, last);
  EXPECT_EQ(first + last, 0u) << "an unchanged end does nothing";
  AdjustListLevels(r, 5, 1, first, last);
  EXPECT_EQ(first + last, 0u) << "beyond the ranges";
}

}  // namespace

namespace {

using namespace qo;

TEST(BlockChains, CopiedReadersKeepTheirOwnText) {
  const auto doc = fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"short")), fx::MakeBlock(fx::SimpleBlock(u"second"))});
  CBlockReader opened = CBlockReader::Open(doc.data() + 14, 1, doc.data() + doc.size());
  // With a null start the reader goes on at the block Open stopped before, which is the second
  // one.
  opened.Parse(nullptr, 0);
  CBlockReader copy = opened;
  CBlockReader moved = std::move(opened);
  EXPECT_EQ(std::u16string(copy.text, copy.charCount), u"second");
  // The text pointer refers to the reader's own store, so copying or moving a reader has to point
  // it at the new store. Otherwise it would depend on the lifetime of the old reader.
  EXPECT_EQ(copy.text, copy.textStore.data());
  EXPECT_EQ(std::u16string(moved.text, moved.charCount), u"second");
  EXPECT_EQ(moved.text, moved.textStore.data());
}

}  // namespace
