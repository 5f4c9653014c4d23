// Cutting a long story into blocks: where each cut falls, what each piece takes, and
// that no text is lost or left without a run.
#include <gtest/gtest.h>

#include "blockfixtures.h"

namespace {

using namespace qo;
using namespace bfx;

// Converts and reads every block back; the blocks' texts joined give the story's text.
std::vector<CBlockReader> Convert(StoryBuilder& s, BlockList& blocks) {
  // The copy is taken before the conversion, which receives the story by non-const reference. The
  // last character is left out because it is the closing character, which the blocks do not count
  // in their text.
  const std::u16string text = s.text.substr(0, s.TextLength() - 1);
  ConvertStoryToBlocks(s, blocks, BlockWriteContext{});
  std::vector<CBlockReader> readers = ReadBackAll(blocks);
  std::u16string joined;
  for (size_t i = 0; i < readers.size(); ++i) {
    const std::u16string t = BlockText(readers[i]);
    // A mark the writer added at a forced cut is not story text.
    const bool added =
        i + 1 < readers.size() && t.size() == 64001 && t.back() == u'\n' && text[joined.size() + 64000] != u'\n';
    // Added marks are dropped as they are met, so joined.size() is also the story index of the
    // current block's first character, which the test for an added mark relies on. For 70000 plain
    // characters the first block reads back as 64001, adds 64000 to joined, and the second block
    // adds the other 6000.
    joined += added ? t.substr(0, t.size() - 1) : t;
  }
  std::u16string expected = text;
  for (size_t i = 0; i < expected.size() && i < joined.size(); ++i) {
    // A cut at a line break turns that break into a paragraph mark, so this one replacement is
    // accepted, and only at the index where the block shows it. A line break that came back as a
    // line break is compared unchanged.
    if (expected[i] == host_char::kLineBreak && joined[i] == host_char::kParagraphEnd) expected[i] = joined[i];
  }
  EXPECT_EQ(joined.size(), expected.size());
  EXPECT_TRUE(joined == expected) << "the blocks hold the story's text";
  return readers;
}

// charCount includes a mark added at a forced cut but not the closing character, so the lengths of
// a story's blocks can sum to more than its text.
std::vector<u32> Lengths(const std::vector<CBlockReader>& readers) {
  std::vector<u32> out;
  for (const auto& r : readers) out.push_back(r.charCount);
  return out;
}

TEST(StoryCut, AStoryOf20000CharactersIsOneBlock) {
  StoryBuilder s(nullptr);
  // 19999 characters and the closing character make the 20000 of the test's name.
  FillStory(s, 19999, Every(100, 19999));
  BlockList blocks;
  EXPECT_EQ(Lengths(Convert(s, blocks)), (std::vector<u32>{19999}));
  EXPECT_EQ(s.blocksWritten, 0u) << "counted only during the conversion";
}

TEST(StoryCut, ALongerStoryIsCutAtTheParagraphEndAt20000) {
  StoryBuilder s(nullptr);
  FillStory(s, 20001, Every(100, 20001));
  BlockList blocks;
  const auto r = Convert(s, blocks);
  ASSERT_EQ(Lengths(r), (std::vector<u32>{20000, 1}));
  EXPECT_EQ(r[0].text[19999], u'\n') << "the first block ends with the paragraph mark at 20000";
  // Block positions count from 0 and the end is exclusive, so each block starts at the number
  // where the one before it ended.
  EXPECT_EQ(blocks[0]->firstPosition, 0u);
  EXPECT_EQ(blocks[0]->endPosition, 20000u);
  EXPECT_EQ(blocks[1]->firstPosition, 20000u);
  EXPECT_EQ(blocks[1]->endPosition, 20001u);

  // With the closing character at 20001 the mark at 20000 closes the only block's text.
  StoryBuilder exact(nullptr);
  // The story is 20001 characters long with its closing character and still gives one block: no
  // second block is made for the closing character alone.
  FillStory(exact, 20000, Every(100, 20000));
  BlockList one;
  EXPECT_EQ(Lengths(Convert(exact, one)), (std::vector<u32>{20000}));
}

TEST(StoryCut, ALongParagraphIsCutAtALineBreakOrAt64000WithAnAddedMark) {
  StoryBuilder s(nullptr);
  FillStory(s, 70000, {70000});
  // Index 50000 is the 50001st character. The break stays in the first block as its last
  // character, which leaves 70000 - 50001 = 19999 for the second.
  s.text[50000] = host_char::kLineBreak;
  BlockList blocks;
  auto r = Convert(s, blocks);
  ASSERT_EQ(Lengths(r), (std::vector<u32>{50001, 19999}));
  EXPECT_EQ(r[0].text[50000], u'\n') << "the line break became the paragraph mark";

  StoryBuilder plain(nullptr);
  FillStory(plain, 70000, {70000});
  BlockList forced;
  r = Convert(plain, forced);
  // The lengths sum to 70001, one more than the story, because of the added mark.
  ASSERT_EQ(Lengths(r), (std::vector<u32>{64001, 6000}));
  EXPECT_EQ(r[0].text[64000], u'\n') << "64000 characters and an added mark";
  EXPECT_EQ(r[0].text[63999], u'x');
  EXPECT_EQ(forced[1]->firstPosition, 64001u) << "the added mark is a character of the first block";
}

TEST(StoryCut, AParagraphBeyondABlockIsLeftForTheNextCut) {
  StoryBuilder s(nullptr);
  // The second paragraph runs from 101 to 70100. Its 70000 characters do not fit in a block, so
  // the first cut falls back to the paragraph end at 100 and the long paragraph is then split as
  // 64000 + 6000.
  FillStory(s, 70100, {100, 70100});
  BlockList blocks;
  const auto r = Convert(s, blocks);
  EXPECT_EQ(Lengths(r), (std::vector<u32>{100, 64001, 6000})) << "cut at the short paragraph, then at 64000";
}

TEST(StoryCut, TablesAreCutBeforeTheTableAndThenAtARowEnd) {
  auto story = [](StoryBuilder& s, u32 flags) {
    FillStory(s, 49999, {14999, 16000, 30000, 45000, 49999});
    // Three rows of one cell each, with positions counted from 1 and inclusive ends. The table
    // begins directly after the paragraph that ends at 14999, and its last row ends at 45000.
    AddTable(s.tables, 3, 1, {{15000, 16000}, {16001, 30000}, {30001, 45000}}, flags);
  };
  StoryBuilder s(nullptr);
  story(s, 0);
  BlockList blocks;
  auto r = Convert(s, blocks);
  // Position 20000 lies in the second row, so the first cut goes back to 14999, before the table.
  // 20000 characters further on is 34999, in the third row, so the second cut goes back to the row
  // end at 30000: 30000 - 14999 = 15001. The remaining 19999 hold the last row and the text after
  // it.
  ASSERT_EQ(Lengths(r), (std::vector<u32>{14999, 15001, 19999}));
  EXPECT_EQ(r[0].tableCount, 0u) << "the first block ends before the table";
  ASSERT_EQ(r[1].tableCount, 1u);
  EXPECT_EQ(LoadU16(r[1].section[kSecTables] + host_table::kRows), 2u) << "rows up to the cut";
  // Cell positions are relative to their block: the row that started at 15000 in the story starts
  // at 15000 - 14999 = 1 here.
  EXPECT_EQ(LoadU16(r[1].section[kSecTables] + host_table::kHeadSize + host_table_cell::kStart), 1u);
  ASSERT_EQ(r[2].tableCount, 1u);
  EXPECT_EQ(LoadU16(r[2].section[kSecTables] + host_table::kRows), 1u);
  // The last row ended at 45000 and the block begins after 30000, which gives 15000.
  EXPECT_EQ(LoadU16(r[2].section[kSecTables] + host_table::kHeadSize + host_table_cell::kEnd), 15000u);

  StoryBuilder merged(nullptr);
  story(merged, story_table::kVerticallyMerged);
  BlockList kept;
  r = Convert(merged, kept);
  // With merged rows the table stays whole even though its block grows past 20000: 45000 - 14999 =
  // 30001, then 49999 - 45000 = 4999.
  ASSERT_EQ(Lengths(r), (std::vector<u32>{14999, 30001, 4999})) << "never cut between merged rows";
  EXPECT_EQ(LoadU16(r[1].section[kSecTables] + host_table::kRows), 3u);
}

// A table with merged rows nested in a row of an outer table ends inside that row: it
// gives no cut point, so the cut cannot fall inside the outer row.
TEST(StoryCut, ANestedTableGivesNoCutPoint) {
  StoryBuilder s(nullptr);
  FillStory(s, 30000, Every(1000, 30000));
  AddTable(s.tables, 1, 1, {{1, 5000}});
  AddTable(s.tables, 1, 1, {{5001, 15000}});
  AddTable(s.tables, 2, 1, {{6001, 9000}, {9001, 12000}}, story_table::kVerticallyMerged);
  BlockList blocks;
  const auto r = Convert(s, blocks);
  // Paragraphs end at every 1000, so 20000 is a paragraph end too, yet the outer row's end at
  // 15000 is the expected cut. Taking the nested table's last row end, 12000, would split the
  // outer row that runs from 5001 to 15000.
  ASSERT_EQ(Lengths(r), (std::vector<u32>{15000, 15000})) << "cut at the outer row's end";
  EXPECT_EQ(r[0].tableCount, 3u);
  EXPECT_EQ(r[1].tableCount, 0u);
}

TEST(StoryCut, TheRestOfTheTextGetsARunAndKeepsItsSection) {
  StoryBuilder s(nullptr);
  FillStory(s, 30000, Every(100, 30000));
  s.runs[0].SetLength(20000);  // the last run ends at the cut
  // The section reaches the closing character, one past the last text character, so both pieces
  // must carry a range for it.
  s.sections.push_back({1, 1, s.TextLength()});
  BlockList blocks;
  const auto r = Convert(s, blocks);
  ASSERT_EQ(Lengths(r), (std::vector<u32>{20000, 10000}));
  for (const auto& b : r) {
    ASSERT_EQ(b.sectionRangeCount, 1u);
    const u8* range = b.section[kSecSectionRanges];
    EXPECT_EQ(LoadU16(range + block_section_range::kSectionNumber), 1u);
    EXPECT_EQ(LoadU16(range + block_section_range::kStart), 1u);
    EXPECT_EQ(LoadU16(range + block_section_range::kEnd), b.charCount + 1) << "to the closing character";
  }
  // No run of the story covers the text after 20000, so the second block's single run has to be
  // supplied by the conversion, over all 10000 characters.
  ASSERT_EQ(r[1].runCount, 1u);
  EXPECT_EQ(LoadU16(r[1].section[kSecRuns] + char_run::kLength), 10000u);
}

TEST(StoryCut, EachPieceTakesWhatIsAnchoredInItsText) {
  RecordingOwner owner;
  StoryBuilder s(&owner);
  FillStory(s, 30000, Every(100, 30000));
  s.sections = {{1, 1, 20000}, {2, 20001, 30001}};
  s.bookmarks.emplace_back();
  s.bookmarks.back().SetU32(position_record::kStart, 25000);
  s.bookmarks.back().SetU32(position_record::kName, s.bookmarkNames.Intern(u"Later"));
  // The range reaches 10 characters to either side of the cut at 20000, so both blocks must
  // receive a part of it.
  s.charRanges.push_back(MakeCharRange(19990, 20010, s.bookmarkNames.Intern(u"Across")));
  s.noteEntries.push_back(MakeNoteEntry(100, 101, 1));
  s.noteEntries.push_back(MakeNoteEntry(20100, 20101, 2));
  BlockList blocks;
  const auto r = Convert(s, blocks);
  ASSERT_EQ(Lengths(r), (std::vector<u32>{20000, 10000}));
  // The first section ends at the cut: the second gives the piece its closing character.
  ASSERT_EQ(r[0].sectionRangeCount, 2u);
  EXPECT_EQ(LoadU16(r[0].section[kSecSectionRanges] + block_section_range::kEnd), 20000u);
  const u8* closing = r[0].section[kSecSectionRanges] + block_section_range::kSize;
  EXPECT_EQ(LoadU16(closing + block_section_range::kSectionNumber), 2u);
  EXPECT_EQ(LoadU16(closing + block_section_range::kStart), 20001u);
  EXPECT_EQ(LoadU16(closing + block_section_range::kEnd), 20001u);
  ASSERT_EQ(r[1].sectionRangeCount, 1u);
  EXPECT_EQ(LoadU16(r[1].section[kSecSectionRanges] + block_section_range::kEnd), 10001u);
  // Ranges across the cut are split; later ones move back by the cut.
  ASSERT_EQ(r[0].charRangeCount, 1u);
  EXPECT_EQ(LoadU32(r[0].section[kSecCharRanges] + block_char_range::kEnd), 20000u);
  ASSERT_EQ(r[1].charRangeCount, 1u);
  EXPECT_EQ(LoadU32(r[1].section[kSecCharRanges] + block_char_range::kStart), 0u);
  EXPECT_EQ(LoadU32(r[1].section[kSecCharRanges] + block_char_range::kEnd), 10u);
  // Each block has its own list of names. "Across" is in both because its range was split, while
  // "Later" is only where its bookmark went, at 25000 - 20000 = 5000.
  EXPECT_EQ(r[1].names, (std::vector<std::u16string>{u"Across", u"Later"}));
  EXPECT_EQ(r[0].names, (std::vector<std::u16string>{u"Across"}));
  EXPECT_EQ(LoadU32(r[1].section[kSecPositions] + block_position::kPosition), 5000u);
  ASSERT_EQ(r[0].noteCount, 1u);
  ASSERT_EQ(r[1].noteCount, 1u);
  EXPECT_EQ(LoadU32(r[1].section[kSecNoteEntries] + block_note::kStart), 100u);
  EXPECT_EQ(blocks[0]->noteEntryCount, 1u);
}

// The placeholders still waiting for an object or a deletion are counted per block, so
// that each block that holds one is edited when the blocks are finished.
TEST(StoryCut, EachPieceCountsItsOwnPlaceholders) {
  StoryBuilder s(nullptr);
  FillStory(s, 30000, Every(100, 30000));
  // The index p - 2 keeps clear of the paragraph marks, which sit at indexes such as 99 and 24999.
  // Findings count from 1 within the block: index 98 is reported as 99, and index 24998 as 24999 -
  // 20000 = 4999.
  for (u32 p : {100u, 25000u, 25002u}) s.text[p - 2] = host_char::kNonCharFirst;
  // The text was changed directly, so the story's total is set by hand. The conversion has to
  // divide it into 1 for the first block and 2 for the second.
  s.specialCount = 3;
  BlockList blocks;
  ConvertStoryToBlocks(s, blocks, BlockWriteContext{});
  ASSERT_EQ(blocks.size(), 2u);
  const std::vector<std::vector<std::string>> expected = {{"U+FDD0 at 99"}, {"U+FDD0 at 4999", "U+FDD0 at 5001"}};
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i]->specialCount, expected[i].size()) << "block " << i + 1;
    CBlockReader r;
    r.SetLimit(blocks[i]->bytes.data + blocks[i]->bytes.size, kResultGeneralError);
    r.Parse(blocks[i]->bytes.data, kParseNames);
    std::vector<VerifyFinding> findings;
    VerifyBlock(r, "block", 0xFFFFFFFF, findings);
    std::vector<std::string> found;
    // A noncharacter finding is reduced to its detail and any other finding keeps its full text,
    // so a finding under another rule also makes the comparison fail.
    for (const auto& f : findings) found.push_back(f.rule == "noncharacter" ? f.detail : f.Text());
    EXPECT_EQ(found, expected[i]) << "block " << i + 1 << ": only the placeholders are left to finish";
  }
}

TEST(StoryCut, ARowEndBeyondABlockIsRefused) {
  StoryBuilder s(nullptr);
  FillStory(s, 85000, {14999, 85000});
  // The single row holds 70001 characters. A cut before the table at 14999 is possible, but the
  // row itself has no end within reach of one block and may not be split.
  AddTable(s.tables, 1, 1, {{15000, 85000}});
  BlockList blocks;
  EXPECT_EQ(CodeOf([&] { ConvertStoryToBlocks(s, blocks, BlockWriteContext{}); }), kResultGeneralError);
}

}  // namespace
