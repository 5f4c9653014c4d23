// The section walk of the block reader: one hand-built block per optional section.
#include <functional>

#include <gtest/gtest.h>

#include "fixtures.h"

namespace {

using namespace qo;
using fx::BlockLayout;
using fx::W;

// One row of the table-driven test below: build edits a fresh simple block, the result is
// serialized and parsed, and extraBytes and check say what the reader must then report.
struct Case {
  const char* name;
  std::function<void(BlockLayout&)> build;
  u32 extraBytes;  // beyond the simple block
  // May be null when the byte count is the whole expectation. The loop tests it before the call,
  // because calling an empty std::function throws.
  std::function<void(const CBlockReader&)> check;
};

const Case kCases[] = {
    {"objects", [](BlockLayout& s) {
       // Objects, legacy tables, cell formats and field data are announced by counts[4] to
       // counts[7] rather than by a flag bit, so their bytes start without a count. The first
       // object has a tail of 3 bytes, 2 + 14 + 4 + 3 = 23, and the second has none, 20, which
       // gives 43.
       s.counts[4] = 2;
       s.sections[kSecObjects] = W().U16(1).Zeros(14).U32(3).Zeros(3).U16(2).Zeros(14).U32(0).b;
     }, 43, [](const CBlockReader& r) { EXPECT_EQ(r.objectBytes, 43u); }},
    {"legacy tables", [](BlockLayout& s) {
       s.counts[5] = 1;
       // A table takes 12 bytes plus 18 for each cell: 30 here, 48 for the 1 x 2 table and 120 for
       // the 2 x 3 tables further down.
       s.sections[kSecLegacyTables] = fx::Table(1, 1, {{1, 2}});
     }, 30, [](const CBlockReader& r) { EXPECT_EQ(r.legacyTableBytes, 30u); }},
    {"cell formats", [](BlockLayout& s) {
       s.counts[6] = 2;
       s.sections[kSecCellFormats] = W().Add(fx::CellFormat()).Add(fx::CellFormat()).b;
     }, 56, nullptr},
    {"field data split at the first other kind", [](BlockLayout& s) {
       s.counts[7] = 3;
       // The arguments are id, kind and payload, and a record takes 14 bytes plus its payload. Ids
       // 1 and 2 have kind 0 and take 15 + 14 = 29 bytes; id 3 has kind 2 and takes 16.
       s.sections[kSecFieldData] = W().Add(fx::FieldData(1, 0, {9})).Add(fx::FieldData(2, 0, {})).Add(fx::FieldData(3, 2, {1, 2})).b;
     }, 14 * 3 + 3, [](const CBlockReader& r) {
       EXPECT_EQ(r.kind0FieldCount, 2u);
       EXPECT_EQ(r.otherFieldCount, 1u);
       EXPECT_EQ(r.kind0FieldBytes, 29u);
       EXPECT_EQ(r.otherFieldBytes, 16u);
       EXPECT_NE(FindVariableRecord(r, 2, 0), nullptr);
       // A lookup must match both id and kind: record 3 exists, but under kind 2.
       EXPECT_EQ(FindVariableRecord(r, 3, 0), nullptr);
       EXPECT_NE(FindVariableRecord(r, 3, 2), nullptr);
     }},
    {"field data led by another kind", [](BlockLayout& s) {
       s.counts[7] = 2;
       // The split goes by position. Once a record of another kind is met, the rest counts as
       // other, so the kind 0 record with id 2 lands there and a lookup for kind 0 misses it. Kind
       // 0 records have to come first to be found.
       s.sections[kSecFieldData] = W().Add(fx::FieldData(1, 3, {})).Add(fx::FieldData(2, 0, {})).b;
     }, 28, [](const CBlockReader& r) {
       EXPECT_EQ(r.kind0FieldCount, 0u);
       EXPECT_EQ(r.otherFieldCount, 2u);
       EXPECT_EQ(r.Section(kSecFieldDataKind0), nullptr);
       EXPECT_EQ(FindVariableRecord(r, 2, 0), nullptr);
     }},
    {"code page", [](BlockLayout& s) {
       s.F |= section_flag::kCodePage;
       s.sections[kSecCodePage] = W().Zeros(16).U32(1250).b;
     }, 20, [](const CBlockReader& r) { EXPECT_EQ(r.codePage, 1250u); }},
    {"paragraph format extensions", [](BlockLayout& s) {
       s.F |= section_flag::kParaFormatExt;
       s.sections[kSecParaFormatExt] = fx::ParaFormatExt();
     }, 32, nullptr},
    {"run extensions", [](BlockLayout& s) {
       s.F |= section_flag::kRunExt;
       s.sections[kSecRunExt] = fx::RunExt(4);
     }, 18, [](const CBlockReader& r) {
       RunView run;
       ASSERT_TRUE(r.GetRunAt(1, run));
       ASSERT_NE(run.ext, nullptr);
       EXPECT_EQ(LoadU16(run.ext), 4u);
     }},
    {"paragraph extensions", [](BlockLayout& s) {
       s.F |= section_flag::kParagraphExt;
       s.sections[kSecParagraphExt] = fx::ParagraphExt(7);
     }, 18, [](const CBlockReader& r) {
       ParagraphView p;
       ASSERT_TRUE(r.GetParagraphAt(1, p));
       EXPECT_EQ(ParagraphStyleNumber(p.ext), 7u);
     }},
    {"second legacy tables", [](BlockLayout& s) {
       s.F |= section_flag::kSecondLegacyTables;
       // Unlike the first legacy tables, this section is announced by a flag and so brings its own
       // 16-bit count, the leading 2 in the sum.
       s.sections[kSecLegacyTables2] = W().U16(1).Add(fx::Table(1, 2, {{1, 1}, {2, 2}})).b;
     }, 2 + 12 + 36, [](const CBlockReader& r) { EXPECT_EQ(r.legacyTable2Count, 1u); }},
    {"frames", [](BlockLayout& s) {
       s.F |= section_flag::kFrames;
       // frameBytes leaves out the 2-byte count: 56 + 4 + 5 = 65 of the 67 bytes.
       s.sections[kSecFrames] = W().U16(1).Zeros(56).U32(5).Zeros(5).b;
     }, 67, [](const CBlockReader& r) { EXPECT_EQ(r.frameBytes, 65u); }},
    {"section ranges", [](BlockLayout& s) {
       s.F |= section_flag::kSectionRanges;
       s.sections[kSecSectionRanges] = W().U16(2).Zeros(44).b;
     }, 46, [](const CBlockReader& r) { EXPECT_EQ(r.sectionRangeCount, 2u); }},
    {"names with a count of 0", [](BlockLayout& s) {
       s.F |= section_flag::kNames;
       // The flag alone decides that a count is present, so a count of 0 still takes 2 bytes.
       s.sections[kSecNames] = W().U16(0).b;
     }, 2, [](const CBlockReader& r) { EXPECT_EQ(r.nameCount, 0u); }},
    {"names", [](BlockLayout& s) {
       s.F |= section_flag::kNames;
       // A name takes 2 bytes beyond its characters, even when it is empty: 2 for the count, 4 + 2
       // for "ab" and 2 for the empty name make 10.
       s.sections[kSecNames] = W().U16(2).Wide(u"ab").Wide(u"").b;
     }, 10, [](const CBlockReader& r) {
       std::u16string name;
       EXPECT_TRUE(r.GetName(1, name));
       EXPECT_EQ(name, u"ab");
       EXPECT_TRUE(r.GetName(2, name));
       EXPECT_EQ(name, u"");
       // Name numbers run from 1 to the count, so both 3 and 0 are refused.
       EXPECT_FALSE(r.GetName(3, name));
       EXPECT_FALSE(r.GetName(0, name));
     }},
    {"object extensions without objects", [](BlockLayout& s) { s.F |= section_flag::kObjectExt; }, 0, nullptr},
    {"cell format extensions without cell formats", [](BlockLayout& s) { s.F |= section_flag::kCellFormatExt; }, 0, nullptr},
    {"table of 2 x 3 cells", [](BlockLayout& s) {
       s.F |= section_flag::kTables;
       s.sections[kSecTables] = W().U16(1).Add(fx::Table(2, 3, {{1, 1}, {2, 2}, {3, 3}, {1, 1}, {2, 2}, {3, 3}})).b;
     }, 122, [](const CBlockReader& r) { EXPECT_EQ(r.cellCount, 6u); }},
    {"table cell extensions", [](BlockLayout& s) {
       s.F |= section_flag::kTables | section_flag::kSecondFlagWord;
       // A section announced in G also needs kSecondFlagWord in F. The word itself takes 2 bytes,
       // which is the separate 2 in the sum below.
       s.G = section_flag2::kCellExt;
       s.sections[kSecTables] = W().U16(1).Add(fx::Table(2, 3, {{1, 1}, {2, 2}, {3, 3}, {1, 1}, {2, 2}, {3, 3}})).b;
       // No count here: the size follows from the cells already read, 6 x 20 = 120. A later row
       // sets the same flag without tables and adds nothing but the flag word.
       s.sections[kSecCellExt] = W().Zeros(120).b;
     }, 122 + 2 + 120, nullptr},
    {"character ranges", [](BlockLayout& s) {
       s.F |= section_flag::kCharRanges;
       s.sections[kSecCharRanges] = W().U16(1).Add(fx::CharRange(0, 1, 0)).b;
     }, 39, nullptr},
    {"editable ranges", [](BlockLayout& s) {
       s.F |= section_flag::kEditableRanges;
       // A range takes 37 bytes, so two of them and the count make 76.
       s.sections[kSecEditableRanges] = W().U16(2).Add(fx::CharRange(0, 1, 0)).Add(fx::CharRange(0, 2, 0)).b;
     }, 76, [](const CBlockReader& r) { EXPECT_EQ(r.editableRangeCount, 2u); }},
    {"range records", [](BlockLayout& s) {
       s.F |= section_flag::kRangeRecords;
       s.sections[kSecRangeRecords] = W().U16(1).Zeros(45).b;
     }, 47, nullptr},
    {"second flag word alone", [](BlockLayout& s) { s.F |= section_flag::kSecondFlagWord; }, 2, nullptr},
    {"cell extensions without cells", [](BlockLayout& s) {
       s.F |= section_flag::kSecondFlagWord;
       s.G = section_flag2::kCellExt;
     }, 2, nullptr},
    {"second variable records", [](BlockLayout& s) {
       s.F |= section_flag::kSecondFlagWord;
       s.G = section_flag2::kSecondVariable;
       s.sections[kSecVariable2] = W().U16(1).Add(fx::FieldData(1, 1, {1, 2, 3, 4})).b;
     }, 2 + 2 + 18, [](const CBlockReader& r) { EXPECT_EQ(r.variable2Bytes, 18u); }},
    {"position records", [](BlockLayout& s) {
       s.F |= section_flag::kSecondFlagWord;
       s.G = section_flag2::kPositionRecords;
       s.sections[kSecPositions] = W().U16(1).Zeros(32).b;
     }, 2 + 34, nullptr},
    {"tab leaders", [](BlockLayout& s) {
       s.F |= section_flag::kSecondFlagWord;
       s.G = section_flag2::kTabLeaders;
       s.sections[kSecTabLeaders] = fx::Leaders(2);
     }, 2 + 32, [](const CBlockReader& r) {
       ParagraphView p;
       ASSERT_TRUE(r.GetParagraphAt(1, p));
       ASSERT_NE(p.leaders, nullptr);
       EXPECT_EQ(p.leaders[0], 2u);
     }},
    {"named ranges", [](BlockLayout& s) {
       s.F |= section_flag::kSecondFlagWord;
       s.G = section_flag2::kNamedRanges;
       s.sections[kSecNamedRanges] = W().U16(1).Zeros(49).b;
     }, 2 + 51, nullptr},
    {"comment ranges", [](BlockLayout& s) {
       s.F |= section_flag::kSecondFlagWord;
       s.G = section_flag2::kCommentRanges;
       s.sections[kSecCommentRanges] = W().U16(1).Zeros(47).b;
     }, 2 + 49, nullptr},
    {"note entries", [](BlockLayout& s) {
       s.F |= section_flag::kSecondFlagWord;
       s.G = section_flag2::kNoteEntries;
       // The entry has 23 + 4 + 16 = 43 bytes of its own, and its 32-bit field holds 246, the size
       // of the nested block that follows. noteBytes covers both parts but not the count.
       s.sections[kSecNoteEntries] = W().U16(1).Zeros(23).U32(246).Zeros(16).Add(fx::TemplateBlock()).b;
     }, 2 + 2 + 43 + 246, [](const CBlockReader& r) { EXPECT_EQ(r.noteBytes, 43u + 246u); }},
};

TEST(BlockSections, EachOptionalSectionTakesItsBytes) {
  const auto base = fx::MakeBlock(fx::SimpleBlock(u"Hi"));
  // Pins the size that extraBytes is added to; if the simple block changed, every row would fail
  // for a reason unrelated to its section.
  ASSERT_EQ(base.size(), 250u);
  for (const Case& c : kCases) {
    BlockLayout layout = fx::SimpleBlock(u"Hi");
    c.build(layout);
    const auto block = fx::MakeBlock(layout);
    CBlockReader r;
    r.Parse(block.data(), block.data() + block.size(), kParseNames);
    // parsedSize adds up the sections walked, while next follows the length stored in the block.
    // They agree here, but the last test in this file shows them apart, so both are checked.
    EXPECT_EQ(r.parsedSize, base.size() + c.extraBytes) << c.name;
    EXPECT_EQ(r.next, block.data() + block.size()) << c.name;
    if (c.check) {
      // The check functions do not know which row they belong to, so the trace adds its name. A
      // failing ASSERT inside one leaves only that function, and the loop goes on to the next row.
      SCOPED_TRACE(c.name);
      c.check(r);
    }
  }
}

TEST(BlockSections, InsertPointsForAbsentSections) {
  BlockLayout layout = fx::SimpleBlock(u"Hi");
  // The block becomes 250 + 6 + 2 = 258 bytes: a count and the name "x" take 2 + 4, and the second
  // flag word takes 2.
  layout.F |= section_flag::kNames | section_flag::kSecondFlagWord;
  layout.sections[kSecNames] = W().U16(1).Wide(u"x").b;
  const auto block = fx::MakeBlock(layout);
  CBlockReader r;
  r.Parse(block.data(), block.data() + block.size(), kParseInsertPoints);
  // Absent sections before the names stand where the names begin (before their count).
  const u8* formatExtEnd = block.data() + 250;
  EXPECT_EQ(r.Section(kSecObjects), r.Section(kSecParaFormats) + 62);
  EXPECT_EQ(r.Section(kSecFrames), formatExtEnd);
  // A section that is present points past its count, at its first record, hence 2 bytes further
  // than the absent frames before it.
  EXPECT_EQ(r.Section(kSecNames), formatExtEnd + 2);
  // The tables would follow the names, so their insert point is where the names end: 2 + 4 = 6
  // bytes on.
  EXPECT_EQ(r.Section(kSecTables), formatExtEnd + 6);
  EXPECT_EQ(r.Section(kSecNoteEntries), block.data() + block.size());
  // The kind 0 part of the field data gets no insert point and stays null when there are no such
  // records.
  EXPECT_EQ(r.Section(kSecFieldDataKind0), nullptr);
}

TEST(BlockSections, ZeroMandatoryCountsAreRefused) {
  // The first four counts are mandatory; counts[4] and up may be 0, as the simple block shows.
  for (int k = 0; k < 4; ++k) {
    BlockLayout layout = fx::SimpleBlock(u"Hi");
    layout.counts[k] = 0;
    const auto block = fx::MakeBlock(layout);
    CBlockReader r;
    // Caught by hand because the error code matters as well as the throw; an accepted block is
    // reported without ending the loop.
    try {
      r.Parse(block.data(), block.data() + block.size(), 0);
      ADD_FAILURE() << "count " << k + 1 << " of 0 accepted";
    } catch (const exception& e) {
      EXPECT_EQ(e.code, kResultBadInput);
    }
  }
}

TEST(BlockSections, SectionsPastTheBlockLengthInsideTheDocumentAreAccepted) {
  BlockLayout layout = fx::SimpleBlock(u"Hi");
  // The block states 246 bytes while its sections really take 250.
  layout.lengthDelta = -4;
  const auto doc = fx::Doc({fx::MakeBlock(layout)});
  CBlockReader r;
  // The end passed in is the end of the document, so the last 4 bytes are still in range for the
  // walk. The block starts after 14 bytes of document header.
  r.Parse(doc.data() + 14, doc.data() + doc.size(), 0);
  EXPECT_EQ(r.parsedSize, 250u);
  // The next block is found from the stated length, 14 + 246, not from the 250 bytes walked.
  EXPECT_EQ(r.next, doc.data() + 14 + 246);
}

}  // namespace
