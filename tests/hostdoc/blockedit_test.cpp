// The in-place block editors: deleting and inserting characters and objects, frames,
// names and the footnote reference mark. Every edited block is read back and verified.
#include <tuple>

#include <gtest/gtest.h>

#include "editfixtures.h"
#include "hostdoc/blockedit.h"
#include "hostdoc/objects.h"

namespace {

using namespace qo;
using namespace section_flag;
using namespace section_flag2;
using efx::Held;
using fx::W;
using Pairs = std::vector<std::pair<u32, u32>>;

// Comparing the findings with this empty list, instead of asking whether they are empty, makes a
// failed check print the findings themselves.
const std::vector<std::string> kClean;

// A comment range record {start, end} in the layout the block writer uses.
fx::Bytes Comment(u32 start, u32 end) {
  // The fields add up to 47 bytes, the record size other tests pass when they read comment ranges.
  // Start and end are offsets between characters counted from 0, so {0, 1} covers the character at
  // position 1, while positions in the text count from 1.
  return W().U32(start).U32(end).U16(1).U16(0x0408).U32(0xFF00).U8(30).U16(0).U64(0).U16(0).Zeros(18).b;
}

// --- deleting a character --------------------------------------------------------

TEST(DeleteBlockChar, RefusedPositionsLeaveTheBlockAlone) {
  // The rich block's text is A, an object mark, B, a line feed, C and D at positions 1 to 6.
  // Position 7 is where its last paragraph ends, one beyond the text, so there is no character to
  // delete. A refusal is the return value 0, not an error code, and a deletion returns 1.
  struct Case {
    const char* name;
    u16 p;
  } cases[] = {{"paragraph end", 4}, {"object mark", 2}, {"position 0", 0}, {"beyond the text", 7}};
  for (const auto& c : cases) {
    auto b = Held(fx::RichBlock());
    const auto before = efx::BytesOf(*b);
    EXPECT_EQ(DeleteBlockChar(*b, c.p), 0u) << c.name;
    EXPECT_EQ(efx::BytesOf(*b), before) << c.name;
  }
}

// Formats and starts count from 1, and field 0 means that the run belongs to no field.
struct RunSpec {
  u32 format, start, length, field;
};

// The third of five characters goes, and it is a run of its own, so the run must go with it. Three
// things follow: field data stays while a neighbouring run still carries field 3, a format that no
// run uses is dropped, and neighbours that have become equal are joined. In the first case {1, 1,
// 2, 0} and {1, 4, 2, 0} become the one run {1, 1, 4, 0}.
TEST(DeleteBlockChar, TheOnlyCharacterOfAFieldRun) {
  struct Case {
    const char* name;
    std::vector<RunSpec> runs;
    // The last case needs the steps in order: format 1 loses its one run and is dropped, format 2
    // is renumbered to 1 in both remaining runs, and they then merge to {1, 1, 4, 0} with one
    // format left.
    u32 formats;
    std::vector<RunSpec> expected;
    u32 fieldRecords;  // field data records left
    u32 formatsLeft;
  } cases[] = {
      {"no neighbour carries the field: its data goes, the neighbours merge",
       {{1, 1, 2, 0}, {1, 3, 1, 3}, {1, 4, 2, 0}}, 1, {{1, 1, 4, 0}}, 0, 1},
      {"the run before carries it",
       {{1, 1, 2, 3}, {2, 3, 1, 3}, {1, 4, 2, 0}}, 2, {{1, 1, 2, 3}, {1, 3, 2, 0}}, 1, 1},
      {"the run after carries it",
       {{1, 1, 2, 0}, {2, 3, 1, 3}, {1, 4, 2, 3}}, 2, {{1, 1, 2, 0}, {1, 3, 2, 3}}, 1, 1},
      {"another run keeps the format",
       {{2, 1, 2, 0}, {2, 3, 1, 3}, {1, 4, 2, 0}}, 2, {{2, 1, 2, 0}, {1, 3, 2, 0}}, 0, 2},
      {"a higher format index drops when a lower format goes",
       {{2, 1, 2, 0}, {1, 3, 1, 3}, {2, 4, 2, 0}}, 2, {{1, 1, 4, 0}}, 0, 1},
  };
  for (const auto& c : cases) {
    fx::BlockLayout s = fx::SimpleBlock(u"abcde");
    s.F |= kRunExt;
    W runs, exts, formats, formatExts;
    for (const auto& r : c.runs) {
      runs.Add(fx::Run(r.format, r.start, r.length, r.field, r.field ? 3 : 0));
      // Extension sections run parallel to their records, one for each run and one for each
      // format, so both are built in the same loops.
      exts.Add(fx::RunExt());
    }
    for (u32 i = 0; i < c.formats; ++i) {
      // The differing first argument, -200 and then -220, keeps the two formats distinct.
      formats.Add(fx::CharFormat(-200 - 20 * static_cast<i32>(i)));
      formatExts.Add(fx::CharFormatExt());
    }
    s.counts[0] = static_cast<u32>(c.runs.size());
    s.counts[1] = c.formats;
    // This is the number of field data records. The block starts with one, for field 3, and the
    // expected count shows whether it outlives the deleted run.
    s.counts[7] = 1;
    s.sections[kSecRuns] = runs.b;
    s.sections[kSecRunExt] = exts.b;
    s.sections[kSecCharFormats] = formats.b;
    s.sections[kSecCharFormatExt] = formatExts.b;
    s.sections[kSecFieldData] = fx::FieldData(3, 3, {}, 0x10001);
    auto b = Held(s);
    ASSERT_EQ(DeleteBlockChar(*b, 3), 1u) << c.name;
    const auto r = efx::View(*b);
    EXPECT_EQ(efx::Text(r), u"abde") << c.name;
    ASSERT_EQ(r.runCount, c.expected.size()) << c.name;
    for (u32 i = 0; i < r.runCount; ++i) {
      const u8* run = r.Section(kSecRuns) + i * char_run::kSize;
      // A run record begins with its format, start and length as 16-bit words, and the field id is
      // read at its own offset.
      EXPECT_EQ(std::make_tuple(LoadU16(run), LoadU16(run + 2), LoadU16(run + 4), LoadU16(run + char_run::kFieldId)),
                std::make_tuple(c.expected[i].format, c.expected[i].start, c.expected[i].length, c.expected[i].field))
          << c.name << ", run " << i + 1;
    }
    EXPECT_EQ(r.fieldDataCount, c.fieldRecords) << c.name;
    EXPECT_EQ(r.charFormatCount, c.formatsLeft) << c.name;
    // The runs and formats held beside the bytes are what a later edit starts from, so their
    // counts must match the block after merging and dropping.
    EXPECT_EQ(b->runs.size(), r.runCount) << c.name << ": the run records follow the block";
    EXPECT_EQ(b->formats.size(), r.charFormatCount) << c.name;
    EXPECT_EQ(efx::Findings(*b), kClean) << c.name;
  }
}

// Deleting from the rich block, which holds every position section.
TEST(DeleteBlockChar, ShiftsEveryPositionSection) {
  // The block starts with runs {1, 3} and {4, 3}, paragraphs {1, 4} and {5, 7}, a frame at 2,
  // cells {5, 5} and {6, 6}, a note at {5, 6} and a range record at {4, 5}. Runs are pairs of
  // start and length, paragraphs and cells are first and last positions, and the range sections
  // hold offsets counted from 0. Each case lists these after one deletion.
  struct Case {
    u16 p;
    std::u16string text;
    Pairs runs, paragraphs;
    u32 frameAnchor;
    // An emptied cell is kept with its end before its start: deleting position 5 turns cell {5, 5}
    // into {5, 4}, and the next cell moves from {6, 6} to {5, 5}. Editable ranges and range
    // records that become empty are removed instead, which is why some lists below are empty.
    Pairs sectionRanges, cells, charRanges, editableRanges, rangeRecords;
    u32 position;
    Pairs namedRanges, comments, notes;
  } cases[] = {
      {1, u"\x01" u"B\nCD", {{1, 2}, {3, 3}}, {{1, 3}, {4, 6}}, 1, {{1, 6}}, {{4, 4}, {5, 5}}, {{0, 2}}, {},
       {{3, 4}}, 1, {{0, 5}}, {{0, 1}}, {{4, 5}}},
      {3, u"A\x01\nCD", {{1, 2}, {3, 3}}, {{1, 3}, {4, 6}}, 2, {{1, 6}}, {{4, 4}, {5, 5}}, {{0, 2}}, {{0, 1}},
       {{3, 4}}, 2, {{0, 5}}, {{0, 2}}, {{4, 5}}},
      {5, u"A\x01" u"B\nD", {{1, 3}, {4, 2}}, {{1, 4}, {5, 6}}, 2, {{1, 6}}, {{5, 4}, {5, 5}}, {{0, 3}}, {{0, 1}},
       {}, 2, {{0, 5}}, {{0, 2}}, {{4, 5}}},
      // The note's own character: its entry stays, empty; the cell it ends is left without text.
      {6, u"A\x01" u"B\nC", {{1, 3}, {4, 2}}, {{1, 4}, {5, 6}}, 2, {{1, 6}}, {{5, 5}, {6, 5}}, {{0, 3}}, {{0, 1}},
       {{4, 5}}, 2, {{0, 5}}, {{0, 2}}, {{5, 5}}},
  };
  for (const auto& c : cases) {
    auto b = Held(fx::RichBlock());
    const size_t before = b->bytes.size;
    ASSERT_EQ(DeleteBlockChar(*b, c.p), 1u) << "p " << c.p;
    const auto r = efx::View(*b);
    const std::string at = "p " + std::to_string(c.p);
    EXPECT_EQ(efx::Text(r), c.text) << at;
    EXPECT_EQ(efx::Runs(r), c.runs) << at;
    EXPECT_EQ(efx::Paragraphs(r), c.paragraphs) << at;
    EXPECT_EQ(LoadU16(r.Section(kSecFrames) + block_frame::kAnchor), c.frameAnchor) << at;
    EXPECT_EQ(efx::Pairs16(r.Section(kSecSectionRanges), r.sectionRangeCount, block_section_range::kSize,
                           block_section_range::kStart, block_section_range::kEnd),
              c.sectionRanges)
        << at;
    EXPECT_EQ(efx::Cells(r), c.cells) << at;
    EXPECT_EQ(efx::Pairs32(r.Section(kSecCharRanges), r.charRangeCount, block_char_range::kSize), c.charRanges) << at;
    EXPECT_EQ(efx::Pairs32(r.Section(kSecEditableRanges), r.editableRangeCount, block_char_range::kSize),
              c.editableRanges)
        << at;
    EXPECT_EQ(efx::Pairs32(r.Section(kSecRangeRecords), r.rangeRecordCount, block_range_record::kSize),
              c.rangeRecords)
        << at;
    EXPECT_EQ(LoadU32(r.Section(kSecPositions)), c.position) << at;
    EXPECT_EQ(efx::Pairs32(r.Section(kSecNamedRanges), r.namedRangeCount, block_named_range::kSize), c.namedRanges)
        << at;
    EXPECT_EQ(efx::Pairs32(r.Section(kSecCommentRanges), r.commentCount, block_comment::kSize), c.comments) << at;
    EXPECT_EQ(efx::Notes(r), c.notes) << at;
    // An emptied range section goes with its count and its flag bit.
    EXPECT_EQ((r.sectionFlags & kEditableRanges) != 0, !c.editableRanges.empty()) << at;
    EXPECT_EQ((r.sectionFlags & kRangeRecords) != 0, !c.rangeRecords.empty()) << at;
    // Two bytes go for the character, and an emptied section also takes its 2-byte count and its
    // one record. Deleting position 1 empties the editable ranges, so 2 + 2 + 37 = 41 bytes go;
    // deleting position 5 empties the range records, so 2 + 2 + 45 = 49 go.
    const size_t removed = 2 + (c.editableRanges.empty() ? 2 + block_char_range::kSize : 0) +
                           (c.rangeRecords.empty() ? 2 + block_range_record::kSize : 0);
    EXPECT_EQ(b->bytes.size, before - removed) << at;
    EXPECT_EQ(efx::Findings(*b), kClean) << at;
  }
}

// The comment covers the deleted character alone, so its section goes with it. The second flag
// word is present only while one of its bits is set: without tab leaders it is removed, together
// with the bit in the first word that announces it. The shrink is then 2 + 2 + 47 + 2 = 53 bytes,
// against 51 when the leaders keep the word.
TEST(DeleteBlockChar, TheLastCommentRangeTakesItsBitAndAnEmptySecondWord) {
  struct Case {
    const char* name;
    u32 G;
    u32 flagsAfter, secondAfter;
    size_t shrink;
  } cases[] = {
      {"comments only: the G word goes too", kCommentRanges, kCharFormatExt, 0, 2 + 2 + block_comment::kSize + 2},
      {"with tab leaders: G keeps them", kCommentRanges | kTabLeaders, kCharFormatExt | kSecondFlagWord, kTabLeaders,
       2 + 2 + block_comment::kSize},
  };
  for (const auto& c : cases) {
    fx::BlockLayout s = fx::SimpleBlock(u"ab");
    s.F |= kSecondFlagWord;
    s.G = c.G;
    // A section's bytes and its flag bit must agree, so the leaders are supplied only in the case
    // that sets their bit.
    if (c.G & kTabLeaders) s.sections[kSecTabLeaders] = fx::Leaders();
    s.sections[kSecCommentRanges] = W().U16(1).Add(Comment(0, 1)).b;
    auto b = Held(s);
    const size_t before = b->bytes.size;
    ASSERT_EQ(DeleteBlockChar(*b, 1), 1u) << c.name;
    const auto r = efx::View(*b);
    EXPECT_EQ(r.sectionFlags, c.flagsAfter) << c.name;
    EXPECT_EQ(r.sectionFlags2, c.secondAfter) << c.name;
    EXPECT_EQ(b->bytes.size, before - c.shrink) << c.name;
    EXPECT_EQ(efx::Findings(*b), kClean) << c.name;
  }
}

// Section ranges hold first and last positions, both included, so the range that contains the
// deleted character loses its last position and keeps its start. The block has {1, 2} and {3, 5}:
// deleting 2 gives {1, 1} and {2, 4}, and deleting 3 or 4 leaves the first range alone and ends
// the second at 4.
TEST(DeleteBlockChar, ASectionRangeThatLosesItsLastCharacterEndsEarlier) {
  struct Case {
    const char* name;
    u16 p;
    Pairs ranges;
  } cases[] = {
      {"the first range's last character: the ranges stay apart", 2, {{1, 1}, {2, 4}}},
      {"the second range's first character", 3, {{1, 2}, {3, 4}}},
      {"inside the second range", 4, {{1, 2}, {3, 4}}},
  };
  for (const auto& c : cases) {
    fx::BlockLayout s = fx::SimpleBlock(u"abcd");
    s.F |= kSectionRanges;
    // After the count come two records of 22 bytes: a number, the start, the end and 16 zero
    // bytes. The second range ends at 5 in a text of four characters because it includes the
    // position where the closing paragraph ends.
    s.sections[kSecSectionRanges] = W().U16(2).U16(1).U16(1).U16(2).Zeros(16).U16(2).U16(3).U16(5).Zeros(16).b;
    auto b = Held(s);
    ASSERT_EQ(DeleteBlockChar(*b, c.p), 1u) << c.name;
    const auto r = efx::View(*b);
    EXPECT_EQ(efx::Pairs16(r.Section(kSecSectionRanges), r.sectionRangeCount, block_section_range::kSize,
                           block_section_range::kStart, block_section_range::kEnd),
              c.ranges)
        << c.name;
    EXPECT_EQ(efx::Findings(*b, 2), kClean) << c.name;
  }
}

// Both ranges start as {0, 1} on the same character. The named range is kept as {0, 0}, the
// comment's section is removed, and the second flag word survives because names and tab leaders
// still need it. That makes 2 + 2 + 47 = 51 bytes less.
TEST(DeleteBlockChar, AnEmptiedNamedRangeStaysAnEmptiedCommentGoes) {
  fx::BlockLayout s = fx::SimpleBlock(u"ab");
  s.F |= kSecondFlagWord;
  s.G = kNamedRanges | kCommentRanges | kTabLeaders;
  s.sections[kSecTabLeaders] = fx::Leaders();
  s.sections[kSecNamedRanges] = W().U16(1).U32(0).U32(1).Zeros(41).b;
  s.sections[kSecCommentRanges] = W().U16(1).Add(Comment(0, 1)).b;
  auto b = Held(s);
  const size_t before = b->bytes.size;
  ASSERT_EQ(DeleteBlockChar(*b, 1), 1u);
  const auto r = efx::View(*b);
  EXPECT_EQ(efx::Pairs32(r.Section(kSecNamedRanges), r.namedRangeCount, block_named_range::kSize), (Pairs{{0, 0}}))
      << "a bookmark on a deleted character becomes a point";
  EXPECT_EQ(r.sectionFlags2, kNamedRanges | kTabLeaders);
  EXPECT_EQ(b->bytes.size, before - 2 - (2 + block_comment::kSize));
  EXPECT_EQ(efx::Findings(*b), kClean);
}

// The editors write two bytes per character; an 8-bit block is refused untouched.
TEST(BlockEditors, RefuseEightBitBlocks) {
  fx::BlockLayout s = fx::SimpleBlock(u"xyz");
  s.eightBit = true;
  s.text8 = {'a', 'b', 'c'};
  // The footnote mark is refused in a block without run and paragraph extensions, so the block
  // gets both. Along with valid positions and a valid count of 1, this leaves the 8-bit text as
  // the reason for the refusal.
  s.F |= kCodePage | kRunExt | kParagraphExt;
  s.sections[kSecCodePage] = W().Zeros(16).U32(1252).b;
  s.sections[kSecRunExt] = fx::RunExt();
  s.sections[kSecParagraphExt] = fx::ParagraphExt(0);
  struct Case {
    const char* name;
    void (*edit)(TBlock&);
  } cases[] = {
      {"deleting a character", [](TBlock& b) { DeleteBlockChar(b, 2); }},
      {"inserting an object", [](TBlock& b) { InsertObjectIntoBlock(b, 0, 2, 0, nullptr); }},
      {"the footnote mark", [](TBlock& b) { InsertNoteReferenceMark(b, 1); }},
  };
  for (const auto& c : cases) {
    auto b = Held(s);
    const auto bytes = efx::BytesOf(*b);
    EXPECT_EQ(efx::CodeOf([&] { c.edit(*b); }), kResultGeneralError) << c.name;
    EXPECT_EQ(efx::BytesOf(*b), bytes) << c.name;
  }
}

// The run is not dropped when its last character goes, because a block needs at least one: it
// stays as {1, 0}. The paragraph stays as {1, 1}, holding just its closing position.
TEST(DeleteBlockChar, TheLastCharacterLeavesOneEmptyRun) {
  auto b = Held(fx::SimpleBlock(u"x"));
  ASSERT_EQ(DeleteBlockChar(*b, 1), 1u);
  const auto r = efx::View(*b);
  EXPECT_EQ(r.charCount, 0u);
  EXPECT_EQ(efx::Runs(r), (Pairs{{1, 0}}));
  EXPECT_EQ(efx::Paragraphs(r), (Pairs{{1, 1}}));
  EXPECT_EQ(efx::Findings(*b), kClean);
}

// The run records held beside the bytes may not describe them: here there are five against the
// block's one. The editor must notice the mismatch and load them from the bytes first, or it would
// write the stale runs back.
TEST(DeleteBlockChar, LoadsRunsThatDoNotMatchTheBlock) {
  auto b = Held(fx::SimpleBlock(u"abc"));
  b->runs.resize(5);  // stale records from some other block
  ASSERT_EQ(DeleteBlockChar(*b, 2), 1u);
  const auto r = efx::View(*b);
  EXPECT_EQ(efx::Runs(r), (Pairs{{1, 2}}));
  EXPECT_EQ(efx::Findings(*b), kClean);
}

// A loaded run is the run record with its extension directly behind it, even when the block has no
// extension section. The missing extension gets defaults, and its scale must be 100, not 0.
TEST(LoadBlockRuns, RecordsWithoutRunExtensionsHaveScale100) {
  auto b = Held(fx::SimpleBlock(u"abc"));
  LoadBlockRuns(*b);
  ASSERT_EQ(b->runs.size(), 1u);
  EXPECT_EQ(LoadU16(b->runs[0].data() + char_run::kLength), 3u);
  EXPECT_EQ(LoadU16(b->runs[0].data() + char_run::kSize + char_run_ext::kScale), 100u);
  ASSERT_EQ(b->formats.size(), 1u);
  EXPECT_EQ(LoadU16(b->formats[0].data() + char_format_record::kFaceName), u'A');
  // Names hold two bytes per character, so byte 8 is the fifth character; checking it shows that
  // more than the first letter was copied.
  EXPECT_EQ(LoadU16(b->formats[0].data() + char_format_record::kFaceName + 8), u'l');
}

// The search includes its starting position, so 2 finds 2, and starting from 0 is the same as from
// the first character. Positions count from 1, which leaves 0 free to mean that nothing was found.
// U+FDD0, U+FDEF and U+FFFE all count as special.
TEST(FindObjectChar, FindsTheNextSpecialCharacter) {
  auto b = Held(fx::SimpleBlock(u"a\xFDD0" u"b\xFFFE\xFDEF"));
  struct Case {
    u32 from, found;
  } cases[] = {{0, 2}, {2, 2}, {3, 4}, {5, 5}, {6, 0}};
  for (const auto& c : cases) EXPECT_EQ(FindObjectChar(*b, c.from), c.found) << "from " << c.from;
}

// --- table positions ---------------------------------------------------------------

TEST(TableCells, ShiftAndInsert) {
  // Two tables lie back to back: a 12-byte head, then 18 bytes for each cell. The first takes 12 +
  // 2 * 18 = 48 bytes, so the second one's cell is at 48 + 12 = 60, which gives the offsets 12, 30
  // and 60 read below.
  const fx::Bytes two = W().Add(fx::Table(1, 2, {{3, 4}, {5, 7}})).Add(fx::Table(1, 1, {{9, 9}})).b;
  auto cells = [](const fx::Bytes& t) {
    Pairs out;
    for (size_t at : {12u, 30u, 60u}) out.emplace_back(LoadU16(&t[at]), LoadU16(&t[at + 2]));
    return out;
  };
  // A cell that holds p grows at its end, cells after it move whole, and cells before it stay. A p
  // equal to a cell's start counts as inside it: inserting at 3 turns {3, 4} into {3, 5}, while
  // inserting at 2 moves it to {4, 5}.
  struct Case {
    const char* name;
    u32 p;
    Pairs expected;
  } cases[] = {
      {"before the first cell", 2, {{4, 5}, {6, 8}, {10, 10}}},
      {"at the first cell's start", 3, {{3, 5}, {6, 8}, {10, 10}}},
      {"in the second cell", 6, {{3, 4}, {5, 8}, {10, 10}}},
      {"after the first table", 8, {{3, 4}, {5, 7}, {10, 10}}},
      {"after every table", 10, {{3, 4}, {5, 7}, {9, 9}}},
  };
  for (const auto& c : cases) {
    fx::Bytes t = two;
    // The return value is where the walk over the tables stopped; reaching the end shows that both
    // were visited and that the cell sizes were read correctly.
    EXPECT_EQ(InsertTableCellChar(t.data(), t.data() + t.size(), 2, c.p), t.data() + t.size()) << c.name;
    EXPECT_EQ(cells(t), c.expected) << c.name;
  }
  fx::Bytes t = two;
  // The shift is an unsigned 16-bit number, so -2 is passed as 65534 and the sum wraps: 3 + 65534
  // is 65537, which is stored as 1.
  ShiftTableCells(t.data(), t.data() + t.size(), 2, static_cast<u16>(-2));
  EXPECT_EQ(cells(t), (Pairs{{1, 2}, {3, 5}, {7, 7}}));
  EXPECT_EQ(efx::CodeOf([&] { ShiftTableCells(t.data(), t.data() + t.size() - 1, 2, 1); }), kResultGeneralError)
      << "a table beyond the section's end";
}

// --- inserting objects ---------------------------------------------------------------

// "a", an object, "b": one object record of 2 data bytes and no object extensions. Its
// kind, 1, carries none of the host's payloads, so any bytes are its data.
fx::BlockLayout OneObject() {
  // The literals are split because a hex escape takes every hex digit behind it: written in one
  // piece, \x01b would be the single character U+001B.
  fx::BlockLayout s = fx::SimpleBlock(u"a\x01" u"b");
  s.counts[4] = 1;
  // The count stands alone in the counts array, not in front of the records. The record is a
  // 20-byte head, whose last four bytes are the data length, and then the data, 22 bytes in all.
  s.sections[kSecObjects] = W().U16(1).Zeros(14).U32(2).U16(0xBEEF).b;
  return s;
}

// An extension section must hold one entry for each object, so the first object that needs one
// brings a zeroed entry for the older object too. Positions beyond the text append: 4 and 99 give
// the same block.
TEST(InsertObjectIntoBlock, AnExtensionWhereTheBlockHadNone) {
  struct Case {
    u32 p;
    std::u16string text;
    u32 newIndex;  // 0-based
  } cases[] = {{1, u"\x01" u"a\x01" u"b", 0}, {4, u"a\x01" u"b\x01", 1}, {99, u"a\x01" u"b\x01", 1}};
  for (const auto& c : cases) {
    auto b = Held(OneObject());
    const size_t before = b->bytes.size;
    u8* ext = nullptr;
    u8* rec = InsertObjectIntoBlock(*b, 3, c.p, 0, &ext);
    const auto r = efx::View(*b);
    const std::string at = "p " + std::to_string(c.p);
    EXPECT_EQ(efx::Text(r), c.text) << at;
    EXPECT_EQ(r.objectCount, 2u) << at;
    EXPECT_TRUE(r.sectionFlags & kObjectExt) << at;
    // Two bytes of text, a 20-byte head, 3 data bytes and two extensions of 42 bytes make 109. The
    // extension section has no count of its own.
    EXPECT_EQ(b->bytes.size, before + 2 + 20 + 3 + 2 * block_object_ext::kSize) << at;
    EXPECT_EQ(ext, r.Section(kSecObjectExt) + c.newIndex * block_object_ext::kSize) << at;
    EXPECT_EQ(fx::Bytes(r.Section(kSecObjectExt), r.Section(kSecObjectExt) + 84), fx::Bytes(84, 0))
        << at << ": the old object gets a zeroed extension";
    const u8* first = r.Section(kSecObjects);
    // Object records differ in length, so the second is found by stepping over the first one's
    // head and data: 23 bytes when the new record comes first, 22 when the old one does.
    const u8* second = first + 20 + LoadU32(first + block_object::kDataLength);
    EXPECT_EQ(rec, c.newIndex ? second : first) << at;
    EXPECT_EQ(LoadU32(rec + block_object::kDataLength), 3u) << at;
    EXPECT_EQ(LoadU16((c.newIndex ? first : second) + 20), 0xBEEFu) << at << ": the old record is kept";
    EXPECT_EQ(efx::Runs(r), (Pairs{{1, 4}})) << at;
    EXPECT_EQ(efx::Paragraphs(r), (Pairs{{1, 5}})) << at;
    EXPECT_EQ(efx::Findings(*b), kClean) << at;
  }
}

// Inserting in front of the text moves what lies behind the new character, but a range that starts
// at offset 0 keeps its start and takes the character in: the character range {0, 3} becomes {0,
// 4}, while the range record {4, 5} moves to {5, 6}.
TEST(InsertObjectIntoBlock, ShiftsEveryPositionSection) {
  auto b = Held(fx::RichBlock());
  u8* ext = nullptr;
  InsertObjectIntoBlock(*b, 0, 1, 0, &ext);
  const auto r = efx::View(*b);
  EXPECT_EQ(efx::Text(r), u"\x01" u"A\x01" u"B\nCD");
  EXPECT_EQ(efx::Runs(r), (Pairs{{1, 4}, {5, 3}}));
  EXPECT_EQ(efx::Paragraphs(r), (Pairs{{1, 5}, {6, 8}}));
  EXPECT_EQ(LoadU16(r.Section(kSecFrames) + block_frame::kAnchor), 3u) << "a frame after p follows";
  EXPECT_EQ(efx::Cells(r), (Pairs{{6, 6}, {7, 7}}));
  EXPECT_EQ(efx::Pairs16(r.Section(kSecSectionRanges), 1, 22, 2, 4), (Pairs{{1, 8}}));
  EXPECT_EQ(efx::Pairs32(r.Section(kSecCharRanges), 1, 37), (Pairs{{0, 4}}));
  EXPECT_EQ(efx::Pairs32(r.Section(kSecRangeRecords), 1, 45), (Pairs{{5, 6}}));
  EXPECT_EQ(LoadU32(r.Section(kSecPositions)), 3u);
  EXPECT_EQ(efx::Pairs32(r.Section(kSecNamedRanges), 1, 49), (Pairs{{0, 7}}));
  EXPECT_EQ(efx::Pairs32(r.Section(kSecCommentRanges), 1, 47), (Pairs{{0, 3}}));
  EXPECT_EQ(efx::Notes(r), (Pairs{{6, 7}}));
  EXPECT_EQ(ext, r.Section(kSecObjectExt)) << "the new object comes first";
  EXPECT_EQ(LoadU16(r.Section(kSecObjectExt) + 42 + block_object_ext::kNameIndex), 1u) << "the old extension moved on";
  EXPECT_EQ(efx::Findings(*b), kClean);

  // Inside the table: the cell holding p grows, the cells after it move on.
  auto c = Held(fx::RichBlock());
  // A null pointer is accepted when the caller has no use for the extension's address. Position 5
  // is the first cell's start, so that cell grows from {5, 5} to {5, 6}. The range record at {4,
  // 5} grows to {4, 6} for the same reason, and the note at {5, 6} moves.
  InsertObjectIntoBlock(*c, 0, 5, 0, nullptr);
  const auto rc = efx::View(*c);
  EXPECT_EQ(efx::Cells(rc), (Pairs{{5, 6}, {7, 7}}));
  EXPECT_EQ(LoadU16(rc.Section(kSecFrames) + block_frame::kAnchor), 2u) << "a frame before p stays";
  EXPECT_EQ(efx::Notes(rc), (Pairs{{6, 7}}));
  EXPECT_EQ(efx::Pairs32(rc.Section(kSecRangeRecords), 1, 45), (Pairs{{4, 6}}));
  EXPECT_EQ(efx::Findings(*c), kClean);

  // At the frame's own anchor: the new character joins the anchor's paragraph before it.
  auto d = Held(fx::RichBlock());
  InsertObjectIntoBlock(*d, 0, 2, 0, nullptr);
  const auto rd = efx::View(*d);
  EXPECT_EQ(LoadU16(rd.Section(kSecFrames) + block_frame::kAnchor), 2u) << "a frame at p stays";
  EXPECT_EQ(efx::Findings(*d), kClean);
}

// An object placed right behind a field's last character must not join the field, so a run of its
// own is opened; behind a plain run that run is lengthened. The new run needs a record, and an
// extension as well if the block has them, and the room for both must be counted in the block's
// size.
TEST(InsertObjectIntoBlock, AnAppendedRunIsPaidFor) {
  struct Case {
    const char* name;
    bool runExt;
    u32 field;
    Pairs runs;
  } cases[] = {
      {"after a field run, with run extensions", true, 3, {{1, 2}, {3, 1}}},
      {"after a field run, without run extensions", false, 3, {{1, 2}, {3, 1}}},
      {"after a plain run: it grows", true, 0, {{1, 3}}},
  };
  for (const auto& c : cases) {
    fx::BlockLayout s = fx::SimpleBlock(u"ab");
    s.sections[kSecRuns] = fx::Run(1, 1, 2, c.field, c.field ? 3 : 0);
    // The flags start out nonzero so that the zero expected in the new run proves they were
    // cleared, not copied.
    s.sections[kSecRuns][char_run::kFieldFlags] = c.field ? 0x21 : 0;
    if (c.field) {
      s.counts[7] = 1;
      s.sections[kSecFieldData] = fx::FieldData(c.field, 3, {});
    }
    if (c.runExt) {
      s.F |= kRunExt;
      // Style 7 and every field attribute set.
      s.sections[kSecRunExt] = W().U16(7).U8(8).U8(0).U16(0x409).U32(0x11223344).U8(5).U16(120).U16(100).U16(0).U8(0).b;
    }
    auto b = Held(s);
    InsertObjectIntoBlock(*b, 0, 3, 0, nullptr);
    const auto r = efx::View(*b);
    EXPECT_EQ(efx::Runs(r), c.runs) << c.name;
    // The plain case ends with a single run and has nothing to check here.
    if (r.runCount == 2) {
      const u8* run = r.Section(kSecRuns) + char_run::kSize;
      EXPECT_EQ(LoadU16(run + char_run::kFieldId), 0u) << c.name;
      EXPECT_EQ(run[char_run::kFieldKind], 0u) << c.name;
      EXPECT_EQ(run[char_run::kFieldFlags], 0u) << c.name << ": no field, so no field flags";
      EXPECT_EQ(LoadU32(run + char_run::kTextColor), kColorAuto) << c.name << ": the rest is the last run's";
      if (c.runExt) {
        const u8* ext = r.Section(kSecRunExt) + char_run_ext::kSize;
        // The extension is copied from the last run and then stripped of what belongs to the
        // field: style 7, language 0x409 and scale 100 remain, while the three field attributes
        // and the special value become 0.
        EXPECT_EQ(LoadU16(ext + char_run_ext::kStyleNumber), 7u) << c.name;
        EXPECT_EQ(LoadU16(ext + char_run_ext::kLanguageId), 0x409u) << c.name;
        EXPECT_EQ(ext[char_run_ext::kFieldAttrA], 0u) << c.name;
        EXPECT_EQ(LoadU32(ext + char_run_ext::kFieldAttrC), 0u) << c.name;
        EXPECT_EQ(ext[char_run_ext::kFieldAttrB], 0u) << c.name;
        EXPECT_EQ(LoadU16(ext + char_run_ext::kSpecialValue), 0u) << c.name;
        EXPECT_EQ(LoadU16(ext + char_run_ext::kScale), 100u) << c.name;
      }
    }
    EXPECT_EQ(efx::Findings(*b), kClean) << c.name;
  }
}

// The second argument of Held is the number of pending marks. Reusing one turns the U+FDD0 into
// the object character in place, so no position moves, no run changes and the count drops by one.
TEST(InsertObjectIntoBlock, ReusingAPendingMark) {
  auto b = Held(fx::SimpleBlock(u"a\xFDD0" u"b"), 1);
  const size_t before = b->bytes.size;
  // With no address asked for, a block without object extensions gets none, so the growth is a
  // 20-byte head and 4 data bytes.
  InsertObjectIntoBlock(*b, 4, 2, 1, nullptr);
  const auto r = efx::View(*b);
  EXPECT_EQ(efx::Text(r), u"a\x01" u"b");
  EXPECT_EQ(b->specialCount, 0u);
  EXPECT_EQ(b->bytes.size, before + 24) << "the record only; no character, no extension";
  EXPECT_EQ(efx::Runs(r), (Pairs{{1, 3}}));
  EXPECT_EQ(efx::Findings(*b), kClean);

  // Reuse needs both the count and the mark itself at p. If either is missing the call fails
  // before any byte is changed.
  struct Case {
    const char* name;
    u32 pending;
    u32 p;
  } refused[] = {{"no pending mark", 0, 2}, {"no U+FDD0 at p", 1, 1}, {"position 0", 1, 0}, {"beyond the text", 1, 4}};
  for (const auto& c : refused) {
    auto x = Held(fx::SimpleBlock(u"a\xFDD0" u"b"), c.pending);
    const auto bytes = efx::BytesOf(*x);
    EXPECT_EQ(efx::CodeOf([&] { InsertObjectIntoBlock(*x, 0, c.p, 1, nullptr); }), kResultGeneralError) << c.name;
    EXPECT_EQ(efx::BytesOf(*x), bytes) << c.name;
  }
}

// The item arguments are anchor and flags. Items anchored behind the insertion at 2 move with the
// text, their children too: 3 becomes 4, while the one at 1 stays. Flag 0x2000 marks an item that
// is already written, and its anchor is left at 3.
TEST(InsertBlockObject, FillsTheRecordAndMovesLaterItems) {
  fx::BlockLayout s = fx::SimpleBlock(u"abc");
  s.F |= kNames;
  s.sections[kSecNames] = W().U16(2).Wide(u"one").Wide(u"two").b;
  // The two name numbers passed below are places in this list, counted from 1, so the block must
  // hold at least two names.
  auto b = Held(s);
  b->endPosition = 3;
  auto item = [&](u32 anchor, u32 flags) {
    auto shape = std::make_shared<CFIShape>();
    shape->anchorPosition = anchor;
    shape->flags = flags;
    shape->children.push_back(std::make_shared<CFIShape>());
    shape->children[0]->anchorPosition = anchor;
    b->items.push_back(shape);
  };
  item(1, 0);
  item(3, 0);
  item(3, 0x2000);
  u8* rec = InsertBlockObject(*b, 0, 2, 1, 2, 0x8000, 40000, -5, 0);
  const auto r = efx::View(*b);
  // The record has 16-bit sizes and takes a clamped copy, 40000 as 32767 and -5 as 0. The
  // extension checked below keeps both values in full.
  EXPECT_EQ(LoadU16(rec + block_object::kWidth), 32767u);
  EXPECT_EQ(LoadU16(rec + block_object::kHeight), 0u);
  const u8* ext = r.Section(kSecObjectExt);
  EXPECT_EQ(LoadU16(ext + block_object_ext::kNameIndex), 1u);
  EXPECT_EQ(LoadU16(ext + block_object_ext::kTransparency), 128u) << "half transparent, rounded up";
  EXPECT_EQ(LoadU32(ext + block_object_ext::kWidth), 40000u);
  EXPECT_EQ(LoadI32(ext + block_object_ext::kHeight), -5);
  EXPECT_EQ(LoadU16(ext + block_object_ext::kNameIndex2), 2u);
  EXPECT_EQ(b->endPosition, 4u);
  EXPECT_EQ(b->items[0]->anchorPosition, 1u);
  EXPECT_EQ(b->items[1]->anchorPosition, 4u);
  EXPECT_EQ(b->items[1]->children[0]->anchorPosition, 4u) << "the subtree moves with its item";
  EXPECT_EQ(b->items[2]->anchorPosition, 3u) << "an item already written stays";
  EXPECT_EQ(efx::Findings(*b), kClean);

  auto opaque = Held(fx::SimpleBlock(u"x\xFDD0"), 1);
  opaque->endPosition = 2;
  // An opacity of 0x10000 is fully opaque and is stored as transparency 0; 0x8000 above gave 128.
  InsertBlockObject(*opaque, 0, 2, 0, 0, 0x10000, 100, 50, 1);
  EXPECT_EQ(opaque->endPosition, 2u) << "a reused mark adds no character";
  EXPECT_EQ(LoadU16(efx::View(*opaque).Section(kSecObjectExt) + block_object_ext::kTransparency), 0u);
  EXPECT_EQ(efx::Findings(*opaque), kClean);
}

// --- frames ------------------------------------------------------------------------

TEST(AppendFrameRecord, OpensTheSectionThenGrowsIt) {
  // A frame record has a head of 60 bytes, so a request for 59 returns null and leaves the block
  // as it was, while exactly 60 gives a record without data.
  auto b = Held(fx::SimpleBlock(u"ab"));
  const auto bytes = efx::BytesOf(*b);
  EXPECT_EQ(AppendFrameRecord(*b, 59), nullptr);
  EXPECT_EQ(efx::BytesOf(*b), bytes);

  u8* first = AppendFrameRecord(*b, 100);
  ASSERT_NE(first, nullptr);
  StoreU16(first + block_frame::kAnchor, 1);
  // The first record also opens the section and pays 2 bytes for its count; the second adds just
  // its own 60.
  EXPECT_EQ(b->bytes.size, bytes.size() + 102);
  u8* second = AppendFrameRecord(*b, 60);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(b->bytes.size, bytes.size() + 162);
  const auto r = efx::View(*b);
  EXPECT_TRUE(r.sectionFlags & kFrames);
  EXPECT_EQ(r.frameCount, 2u);
  EXPECT_EQ(r.frameBytes, 160u);
  EXPECT_EQ(LoadU32(r.Section(kSecFrames) + block_frame::kDataLength), 40u);
  // The first record is read through the block again, since its pointer was taken before the
  // second append and the bytes may have moved when the block grew.
  EXPECT_EQ(LoadU16(r.Section(kSecFrames) + block_frame::kAnchor), 1u) << "the first record is kept";
  EXPECT_EQ(second, r.Section(kSecFrames) + 100);
  EXPECT_EQ(efx::Findings(*b), kClean);
}

// --- names -------------------------------------------------------------------------

TEST(WriteBlockNames, GrownShrunkAndEmptied) {
  // The rich block's names are "pic" and "bm". The new list replaces the old one whole, so the
  // sections behind it must move by the difference in bytes; the notes checked below lie there.
  struct Case {
    const char* name;
    std::vector<std::u16string> names;
  } cases[] = {
      {"grown", {u"picture", u"bookmark"}},
      {"shrunk", {u"p", u"b"}},
      {"the same size", {u"cip", u"mb"}},
      {"one more", {u"pic", u"bm", u"third"}},
  };
  for (const auto& c : cases) {
    auto b = Held(fx::RichBlock());
    const auto before = efx::View(*b);
    const size_t oldSize = b->bytes.size;
    // The old sizes are copied before the write, because afterwards the view taken above no longer
    // describes the block.
    const u32 oldBytes = before.nameBytes;
    WriteBlockNames(*b, c.names);
    const auto r = efx::View(*b);
    EXPECT_EQ(r.names, c.names) << c.name;
    EXPECT_EQ(b->bytes.size, oldSize + r.nameBytes - oldBytes) << c.name;
    EXPECT_EQ(efx::Notes(r), (Pairs{{5, 6}})) << c.name << ": what follows the names is kept";
    EXPECT_EQ(efx::Findings(*b), kClean) << c.name;
  }

  fx::BlockLayout s = fx::SimpleBlock(u"ab");
  s.F |= kNames;
  s.sections[kSecNames] = W().U16(1).Wide(u"x").b;
  auto b = Held(s);
  const size_t size = b->bytes.size;
  // An empty list removes the section and its flag bit rather than leaving a count of 0. Removing
  // it again is harmless and changes no byte.
  WriteBlockNames(*b, std::vector<std::u16string>{});
  EXPECT_EQ(b->bytes.size, size - 6) << "the count and the one name";
  EXPECT_FALSE(efx::View(*b).sectionFlags & kNames);
  EXPECT_EQ(efx::Findings(*b), kClean);
  WriteBlockNames(*b, std::vector<std::u16string>{});
  EXPECT_EQ(b->bytes.size, size - 6) << "nothing to remove";
  CStringTable table;
  table.Intern(u"again");
  WriteBlockNames(*b, table);
  EXPECT_EQ(efx::View(*b).names, std::vector<std::u16string>{u"again"});
  // The section comes back with a 2-byte count and "again" as six 16-bit units, its terminator
  // included: 14 bytes.
  EXPECT_EQ(b->bytes.size, size - 6 + 2 + 12);
  EXPECT_EQ(efx::Findings(*b), kClean);
  // Names end at a zero, so one with a zero inside would be read back as two; it is refused. The
  // length 3 is given because the literal alone would stop at the zero.
  EXPECT_EQ(efx::CodeOf([&] { WriteBlockNames(*b, std::vector<std::u16string>{std::u16string(u"a\0b", 3)}); }),
            kResultGeneralError);
}

// The index goes in as a place in the caller's list, counted from 1, and comes out as the name's
// place in the block, or 0 when there is none. "bm" is 1 in the caller's list but 2 in the block;
// "new" is appended as 3. An empty name and the indexes 0 and 4, outside the list of three, add
// nothing.
TEST(AddBlockName, KnownNamesKeepTheirNumber) {
  const std::vector<std::u16string> names = {u"bm", u"new", u""};
  struct Case {
    u32 index;
    bool added;
    u32 number;
  } cases[] = {{1, false, 2}, {2, true, 3}, {3, false, 0}, {4, false, 0}, {0, false, 0}};
  for (const auto& c : cases) {
    auto b = Held(fx::RichBlock());
    u32 index = c.index;
    EXPECT_EQ(AddBlockName(*b, names, index), c.added) << "index " << c.index;
    EXPECT_EQ(index, c.number) << "index " << c.index;
    const auto r = efx::View(*b);
    EXPECT_EQ(r.nameCount, c.added ? 3u : 2u) << "index " << c.index;
    EXPECT_EQ(efx::Findings(*b), kClean) << "index " << c.index;
  }
}

// Numbers are places in the block's own list, which may hold an empty or a repeated
// name: the list is extended, never renumbered.
TEST(AddBlockName, NumbersFollowTheBlocksOwnList) {
  fx::BlockLayout s = fx::SimpleBlock(u"ab");
  s.F |= kNames;
  s.sections[kSecNames] = W().U16(4).Wide(u"pic").Wide(u"").Wide(u"bm").Wide(u"pic").b;
  const std::vector<std::u16string> names = {u"bm", u"new"};
  auto b = Held(s);
  u32 index = 1;
  // "bm" is third because the empty name before it still takes a place. Dropping it would make
  // "bm" number 2 and send records that already use 3 to another name.
  EXPECT_FALSE(AddBlockName(*b, names, index));
  EXPECT_EQ(index, 3u);
  index = 2;
  EXPECT_TRUE(AddBlockName(*b, names, index));
  // The list had four places, the repeated "pic" included, so "new" becomes the fifth.
  EXPECT_EQ(index, 5u);
  EXPECT_EQ(efx::View(*b).names, (std::vector<std::u16string>{u"pic", u"", u"bm", u"pic", u"new"}));
  EXPECT_EQ(efx::Findings(*b), kClean);
}

// --- the footnote reference mark --------------------------------------------------------

TEST(InsertNoteReferenceMark, OneOrTwoCharactersInFront) {
  // With k = 1 the mark joins the first paragraph. With k = 2 a line feed follows it, so the two
  // form the paragraph {1, 2} with a format of its own. Either way the new characters get their
  // own runs and do not lengthen the first one. The frame's anchor stays at 2 for one character
  // and moves to 4 for two.
  struct Case {
    u32 k;
    std::u16string text;
    Pairs runs, paragraphs;
    u32 frameAnchor;
  } cases[] = {
      {1, u"\xFDD1" u"A\x01" u"B\nCD", {{1, 1}, {2, 3}, {5, 3}}, {{1, 5}, {6, 8}}, 2},
      {2, u"\xFDD1\nA\x01" u"B\nCD", {{1, 1}, {2, 1}, {3, 3}, {6, 3}}, {{1, 2}, {3, 6}, {7, 9}}, 4},
  };
  for (const auto& c : cases) {
    auto b = Held(fx::RichBlock());
    const auto before = efx::View(*b);
    const size_t oldSize = b->bytes.size;
    InsertNoteReferenceMark(*b, c.k);
    const auto r = efx::View(*b);
    const std::string at = "k " + std::to_string(c.k);
    EXPECT_EQ(efx::Text(r), c.text) << at;
    EXPECT_EQ(efx::Runs(r), c.runs) << at;
    EXPECT_EQ(efx::Paragraphs(r), c.paragraphs) << at;
    // The new format is appended behind the existing ones, so the format numbers in the older runs
    // remain valid.
    EXPECT_EQ(LoadU16(r.Section(kSecRuns)), before.charFormatCount + 1) << at << ": the new runs' format is new";
    EXPECT_EQ(r.charFormatCount, before.charFormatCount + 1) << at;
    EXPECT_EQ(r.paraFormatCount, before.paraFormatCount + (c.k - 1)) << at;
    if (c.k == 2) {
      EXPECT_EQ(LoadU16(r.Section(kSecParagraphs)), before.paraFormatCount + 1) << at;
    }
    EXPECT_EQ(LoadU16(r.Section(kSecFrames) + block_frame::kAnchor), c.frameAnchor) << at;
    EXPECT_EQ(efx::Cells(r), (Pairs{{5 + c.k, 5 + c.k}, {6 + c.k, 6 + c.k}})) << at;
    EXPECT_EQ(efx::Pairs16(r.Section(kSecSectionRanges), 1, 22, 2, 4), (Pairs{{1, 7 + c.k}})) << at;
    // Ranges starting at offset 0 move whole here and do not take in the new characters: {0, 3}
    // becomes {1, 4} for k = 1. The section range above does keep its start at 1 and grows.
    EXPECT_EQ(efx::Pairs32(r.Section(kSecCharRanges), 1, 37), (Pairs{{c.k, 3 + c.k}})) << at;
    EXPECT_EQ(efx::Pairs32(r.Section(kSecEditableRanges), 1, 37), (Pairs{{c.k, 1 + c.k}})) << at;
    EXPECT_EQ(efx::Pairs32(r.Section(kSecRangeRecords), 1, 45), (Pairs{{4 + c.k, 5 + c.k}})) << at;
    EXPECT_EQ(LoadU32(r.Section(kSecPositions)), 2 + c.k) << at;
    EXPECT_EQ(efx::Pairs32(r.Section(kSecNamedRanges), 1, 49), (Pairs{{c.k, 6 + c.k}})) << at;
    EXPECT_EQ(efx::Pairs32(r.Section(kSecCommentRanges), 1, 47), (Pairs{{c.k, 2 + c.k}})) << at;
    EXPECT_EQ(efx::Notes(r), (Pairs{{5 + c.k, 6 + c.k}})) << at;
    // Each character costs 2 bytes of text and 38 for its run and extension, and the shared
    // character format costs 130: 170 bytes for k = 1. The extra paragraph and its format add 150,
    // so k = 2 costs 4 + 76 + 130 + 150 = 360.
    const size_t added = 2 * c.k + c.k * 38 + 130 + (c.k == 2 ? 6 + 18 + 62 + 32 + 32 : 0);
    EXPECT_EQ(b->bytes.size, oldSize + added) << at;
    // The mark itself is what a finished block may not hold; the rest verifies.
    EXPECT_EQ(efx::Findings(*b), std::vector<std::string>{"noncharacter: block 1: U+FDD1 at 1"}) << at;
  }
}

// A refusal must come before the first change, since the bytes are compared afterwards. The size
// limit applies to the closing paragraph's end, one beyond the text: 65533 + 2 + 1 = 65536 no
// longer fits in 16 bits, while 65533 + 1 + 1 = 65535 does.
TEST(InsertNoteReferenceMark, RefusedBlocks) {
  auto wide = [](u32 n, u32 flags) {
    fx::BlockLayout s = fx::SimpleBlock(std::u16string(n, u'a'));
    s.F |= flags;
    // The text is one run and one paragraph, so a single extension fills each section.
    if (flags & kRunExt) s.sections[kSecRunExt] = fx::RunExt();
    if (flags & kParagraphExt) s.sections[kSecParagraphExt] = fx::ParagraphExt(0);
    return Held(s);
  };
  struct Case {
    const char* name;
    u32 n, flags, k;
    u32 code;
  } cases[] = {
      {"k = 0", 3, kRunExt | kParagraphExt, 0, kResultGeneralError},
      {"k = 3", 3, kRunExt | kParagraphExt, 3, kResultGeneralError},
      {"no run extensions", 3, kParagraphExt, 1, kResultGeneralError},
      {"no paragraph extensions", 3, kRunExt, 1, kResultGeneralError},
      {"the closing paragraph would end beyond 65535", 65533, kRunExt | kParagraphExt, 2, kResultGeneralError},
      {"the closing paragraph ends at 65535", 65533, kRunExt | kParagraphExt, 1, 0},
  };
  for (const auto& c : cases) {
    auto b = wide(c.n, c.flags);
    const auto bytes = efx::BytesOf(*b);
    EXPECT_EQ(efx::CodeOf([&] { InsertNoteReferenceMark(*b, c.k); }), c.code) << c.name;
    if (c.code) {
      EXPECT_EQ(efx::BytesOf(*b), bytes) << c.name;
    } else {
      EXPECT_EQ(efx::View(*b).charCount, c.n + c.k) << c.name;
    }
  }
}

// One character more than the longest accepted text is tried first: 65534 + 1 + 1 = 65536 is
// refused. Starting from 65533 the closing paragraph ends at exactly 65535, and the block still
// verifies.
TEST(InsertObjectIntoBlock, RefusesABlockThatWouldPassTheLimit) {
  // The closing paragraph ends at n + 1 once the character is in.
  auto b = Held(fx::SimpleBlock(std::u16string(65534, u'a')));
  EXPECT_EQ(efx::CodeOf([&] { InsertObjectIntoBlock(*b, 0, 1, 0, nullptr); }), kResultGeneralError);
  auto ok = Held(fx::SimpleBlock(std::u16string(65533, u'a')));
  InsertObjectIntoBlock(*ok, 0, 1, 0, nullptr);
  EXPECT_EQ(efx::View(*ok).charCount, 65534u);
  EXPECT_EQ(efx::Findings(*ok), kClean);
}

}  // namespace
