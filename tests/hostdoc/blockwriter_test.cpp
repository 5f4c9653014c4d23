// The block writer: the size it computes is the size it writes, flags follow content,
// names move into the block's own list, and values that would wrap are refused.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "blockfixtures.h"
#include "hostdoc/packers.h"

namespace {

using namespace qo;
using namespace bfx;
using namespace section_flag;
using namespace section_flag2;

// L as the writer's rule states it, from the counts of the parsed block.
u64 StatedLength(const CBlockReader& r, u64 objectBytes, u64 fieldBytes, u64 nameBytes) {
  // The counts are widened to u64 so that the products below are computed in 64 bits, and the sum
  // is compared with the block's own length without having wrapped first.
  const u64 c1 = r.runCount, c2 = r.charFormatCount, c3 = r.paragraphCount, c4 = r.paraFormatCount;
  const u32 f = r.sectionFlags, g = r.sectionFlags2;
  // Two bytes of count, 12 for each table, 80 for each cell format and 18 for each cell. One 2 x 3
  // table with one cell format gives 2 + 12 + 80 + 108 = 202.
  u64 L = 2 + 12 * u64{r.tableCount} + 80 * u64{r.cellFormatCount} + 18 * u64{r.cellCount};
  // Without the table flag the whole sum above goes, its two count bytes and the cell formats
  // included. The reset must stay ahead of the next line, which adds what a block has with or
  // without tables.
  if (!(f & kTables)) L = 0;
  // The 6-byte paragraph entries number three more than the paragraphs, so two paragraphs take 30
  // bytes. Object and field bytes come from the caller because they don't follow from the counts
  // alone.
  L += 130 * c2 + 6 * (c3 + 3) + 20 * c1 + 62 * c4 + objectBytes + fieldBytes;
  // Object extensions, like the cell extensions at the end, have no count of their own: they add
  // just their entries, with no 2 bytes on top.
  if (f & kObjectExt) L += 42 * u64{r.objectCount};
  if (f & kNames) L += nameBytes + 2;
  // From here on a flagged section pays 2 bytes besides its entries, so a flag left on over an
  // empty list would still lengthen the block by 2.
  if (f & kCharRanges) L += 37 * u64{r.charRangeCount} + 2;
  if (f & kEditableRanges) L += 37 * u64{r.editableRangeCount} + 2;
  if (f & kRangeRecords) L += 45 * u64{r.rangeRecordCount} + 2;
  if (g & kPositionRecords) L += 32 * u64{r.positionCount} + 2;
  if (g & kNamedRanges) L += 49 * u64{r.namedRangeCount} + 2;
  if (g & kCommentRanges) L += 47 * u64{r.commentCount} + 2;
  if (g & kNoteEntries) L += 43 * u64{r.noteCount} + 2;
  // Paragraph formats, runs and paragraphs are charged again for data kept apart from their
  // records above. No flag guards these terms.
  L += 32 * c4 + 18 * c1 + 18 * c3;
  if (f & kSectionRanges) L += 22 * u64{r.sectionRangeCount} + 2;
  L += 2 + 32 * c4;
  if (g & kCellExt) L += 20 * u64{r.cellCount};
  return L;
}

// A small closed story: "ab" and a paragraph mark, one run.
void SmallStory(StoryBuilder& s) {
  // The mark at position 3 is the last of the three characters, so FillStory adds no 'x' after it;
  // the closing character then makes n = 4.
  FillStory(s, 3, {3});
}

TEST(BlockWriter, APlainStoryCarriesOnlyTheImportFlags) {
  StoryBuilder s(nullptr);
  SmallStory(s);
  BlockList blocks;
  // A default context names no string tables and no object writer, which is enough for a story
  // without names or objects.
  WriteStoryBlock(s, blocks, BlockWriteContext{});
  ASSERT_EQ(blocks.size(), 1u);
  const CBlockReader r = ReadBack(*blocks[0]);
  EXPECT_EQ(r.sectionFlags, 0x801Du);
  EXPECT_EQ(r.sectionFlags2, 0x0008u);
  EXPECT_EQ(LoadU32(blocks[0]->bytes.data), 3u | 0x20000u) << "n - 1 characters, UTF-16";
  // The three zeros stand for object, field and name bytes, none of which this story has.
  EXPECT_EQ(r.length, StatedLength(r, 0, 0, 0));
  EXPECT_EQ(blocks[0]->bytes.size, r.length + 2 * 4 + 8) << "L + 2n + 8, n with the closing character";
  EXPECT_EQ(blocks[0]->firstPosition, 0u);
  EXPECT_EQ(blocks[0]->endPosition, 3u);
  // The story's offset moves on by 3, the same value as the block's end position: the closing
  // character belongs to the block and isn't counted as story text.
  EXPECT_EQ(s.storyOffset, 3u);
  EXPECT_EQ(s.blocksWritten, 1u);
}

// A story with an entry in every section the import writes.
struct FullStory {
  // The owner is declared ahead of the builder that takes its address, so it is constructed first
  // and destroyed last. Keep this order.
  RecordingOwner owner;
  StoryBuilder s{&owner};
  CStringTable shared, users, commentTexts, cellTexts;
  HeadOnlyObjects objects;
  BlockWriteContext ctx;

  FullStory() {
    // The context keeps pointers to this object's own members, so a FullStory has to stay where it
    // was built; a copy's context would still point into the first one.
    ctx.sharedNames = &shared;
    // Editor names are read from the owner's table, the same one the permissions below intern
    // into. Bookmark and range names need no entry here because their tables belong to the story.
    ctx.editorNames = &owner.editorNames;
    ctx.userNames = &users;
    ctx.commentTexts = &commentTexts;
    ctx.cellTexts = &cellTexts;
    ctx.objects = &objects;

    // Runs name these formats by 1-based index: Attrs(1) is the first and Attrs(2) the second.
    s.charFormats = {Font(-200), Font(-240)};
    ParagraphFormatRecord numbered = ParaFormat();
    // The id stored here is valid in the shared table only. The writer has to turn it into an id
    // of the block's own name list.
    numbered.SetU16(para_format_record::kExtension + host_para_format_ext::kPrefixText, shared.Intern(u"Prefix"));
    numbered.SetU16(para_format_record::kExtension + host_para_format_ext::kBulletFont, shared.Intern(u"Symbol"));
    numbered.SetU16(para_format_record::kExtension + host_para_format_ext::kSuffixText, 99);  // beyond its table
    s.text = u"ab\x0001";
    Write(s, u"", Attrs(1));
    // These letters can't be moved into the literal above: c and d are hex digits, so the \x
    // escape there would swallow them and yield another character.
    s.text += u"cd";
    // The last two arguments are the field id and field kind. They match the id 1 and kind 1 of
    // the field entry added below.
    Write(s, u"", Attrs(2, kColorAuto, 1, 1));
    s.text += u"\n";
    ParagraphRecord p;
    s.AddParagraph(p, numbered);
    s.text += u"cell1\ncell2\n";
    Write(s, u"", Attrs(1));
    Mark(s);
    s.FinishLastParagraph();  // n = 19 with the closing character

    FieldDataEntry link;
    link.id = 1;
    link.kind = 1;
    // This entry alone brings data bytes. The kind-0 entry leaves its length unset, so the field
    // bytes expected later are two heads plus 4.
    link.dataLength = 4;
    s.AddFieldRecord(link, 0);
    FieldDataEntry kind0;
    kind0.id = 1;
    kind0.kind = 0;
    kind0.value = 7;
    s.AddFieldRecord(kind0, 0);

    auto object = std::make_shared<CObject>();
    object->hostKind = 32768;
    object->anchorPosition = 3;
    // Object names live in the object writer's table, not in one the context lists.
    // RemapObjectStrings moves them into the block's names.
    object->nameId = objects.objectNames.Intern(u"Picture 1");
    object->widthTwips = 1440;
    object->heightTwips = 720;
    s.objects.push_back(object);

    // The spans are 1-based and inclusive: "ab", the control character, "cd" and the first mark
    // fill positions 1 to 6, so "cell1" and its mark take 7 to 12 and "cell2" and its mark 13 to
    // 18.
    AddTable(s.tables, 1, 2, {{7, 12}, {13, 18}});
    s.tables.cells[0].SetU16(story_cell::kFormulaName, cellTexts.Intern(u"SUM(LEFT)"));
    s.tables.cells[1].SetU16(story_cell::kCellName, cellTexts.Intern(u"B1"));
    s.tables.cells[1].SetU8(story_cell::kCellType, 1);

    // The section ends at 19, the position of the closing character.
    s.sections.push_back({1, 1, 19});
    s.charRanges.push_back(MakeCharRange(0, 2, s.bookmarkNames.Intern(u"Range")));
    auto permission = MakeRangePermData();
    permission->start = 1;
    permission->end = 4;
    permission->editor = owner.editorNames.Intern(u"Editor");
    s.permissions.push_back(permission);
    auto everyone = MakeRangePermData();
    everyone->start = 2;
    everyone->end = 3;
    everyone->editor = kNoEditor;  // negative: no name
    s.permissions.push_back(everyone);
    RevisionRecord rev;
    // The revision runs from offset 3 up to 5, which are the letters "cd": these offsets count
    // from 0, unlike the cell spans.
    rev.SetStart(3);
    rev.SetEnd(5);
    rev.SetU32(revision_record::kAuthor, users.Intern(u"Author"));
    rev.SetU32(revision_record::kKind, revision_record::kInsertion);
    rev.SetU64(revision_record::kDate, 0x01D0000000000001ull);
    s.revisions.push_back(rev);
    PositionRecord mark;
    mark.SetU32(position_record::kName, s.bookmarkNames.Intern(u"Empty"));
    mark.SetU32(position_record::kStart, 4);
    // The value is wider than 16 bits, while the block's field holds 16, so only 0x0100 can be
    // read back.
    mark.SetU32(position_record::kHostFlags, 0x10100);
    s.bookmarks.push_back(mark);
    TocRange toc;
    toc.SetU32(toc_range::kStart, 0);
    toc.SetU32(toc_range::kEnd, 5);
    toc.SetU16(toc_range::kTocNumber, 3);
    toc.SetU32(toc_range::kNameId, s.rangeNames.Intern(u"_Toc1"));
    s.tocRanges.push_back(toc);
    for (u32 id : {1u, 2u}) {
      CommentRecord& c = s.AddComment();
      c.SetU32(comment_record::kStart, 0);
      c.SetU32(comment_record::kEnd, 2);
      c.SetU32(comment_record::kCommentId, id);
      // Both comments and the revision name the same author, yet the block's list is expected to
      // hold "Author" once.
      c.SetU32(comment_record::kAuthorId, users.Intern(u"Author"));
      c.SetU32(comment_record::kTextId, commentTexts.Intern(id == 1 ? u"Note" : u"Reply"));
      // A nonzero parent id turns the second comment into a reply; the first one has 0 and stays a
      // plain comment.
      c.SetU32(comment_record::kParentParaId, id == 2 ? 0x1234 : 0);
      c.SetU64(comment_record::kDate, 0x01D0000000000002ull);
    }
    s.noteEntries.push_back(MakeNoteEntry(4, 5, 1));
  }
};

TEST(BlockWriter, EverySectionIsSizedAsWritten) {
  FullStory f;
  BlockList blocks;
  WriteStoryBlock(f.s, blocks, f.ctx);
  ASSERT_EQ(blocks.size(), 1u);
  const CBlockReader r = ReadBack(*blocks[0]);
  EXPECT_EQ(r.sectionFlags, 0x801Du | kSectionRanges | kNames | kObjectExt | kCellFormatExt | kTables | kCharRanges |
                                kEditableRanges | kRangeRecords);
  EXPECT_EQ(r.sectionFlags2, kTabLeaders | kCellExt | kPositionRecords | kNamedRanges | kCommentRanges | kNoteEntries);
  const std::vector<std::u16string> names = {u"Prefix", u"Symbol", u"Range",   u"Editor",    u"Author", u"Empty",
                                             u"_Toc1",  u"Note",   u"Reply", u"Picture 1", u"SUM(LEFT)", u"B1"};
  EXPECT_EQ(r.names, names) << "gathered in the order the records stand";
  // A name costs two bytes for each character plus two more, so "B1" takes 6. The twelve names
  // come to 160 bytes.
  u64 nameBytes = 0;
  for (const auto& n : names) nameBytes += 2 * n.size() + 2;
  const u64 fieldBytes = 2 * field_data::kHeadSize + 4;
  EXPECT_EQ(r.length, StatedLength(r, block_object::kHeadSize, fieldBytes, nameBytes));
  EXPECT_EQ(blocks[0]->bytes.size, u64{r.length} + 2 * 19 + 8);
  EXPECT_EQ(r.kind0FieldCount, 1u) << "kind-0 field data first";
  EXPECT_EQ(blocks[0]->noteEntryCount, 1u);
  // Writing consumes part of the story, so the same builder can't be written a second time with
  // the same outcome.
  EXPECT_TRUE(f.s.sections.empty()) << "the story's section list is emptied";

  // The paragraph format's name ids are the block's; one beyond its table is 0.
  const u8* ext = r.section[kSecParaFormatExt] + (r.paraFormatCount - 2) * host_para_format_ext::kSize;
  // The numbered format's extension is the second from the end, because one more paragraph format
  // follows it. Ids count from 1 in the order of the list above, which leaves 0 free to mean no
  // name.
  EXPECT_EQ(LoadU16(ext + host_para_format_ext::kPrefixText), 1u);
  EXPECT_EQ(LoadU16(ext + host_para_format_ext::kBulletFont), 2u);
  EXPECT_EQ(LoadU16(ext + host_para_format_ext::kSuffixText), 0u);
  // Editable ranges: the fixed form; no editor gives no name.
  const u8* perm = r.section[kSecEditableRanges];
  EXPECT_EQ(LoadU16(perm + block_char_range::kFlags), 0x0408u);
  EXPECT_EQ(LoadU32(perm + block_char_range::kColor), 0x0000FF00u);
  EXPECT_EQ(perm[block_char_range::kValue], 60);
  EXPECT_EQ(LoadU16(perm + block_char_range::kNameIndex), 4u);
  // The second record is the permission with kNoEditor. It keeps its place among the ranges and
  // has name index 0.
  EXPECT_EQ(LoadU16(perm + block_char_range::kSize + block_char_range::kNameIndex), 0u);
  const u8* rev = r.section[kSecRangeRecords];
  EXPECT_EQ(LoadU16(rev + block_range_record::kKind), 10u);
  // Index 5 is "Author". The revision is the first record to need that name, so it stands ahead of
  // the names of positions, named ranges and comments.
  EXPECT_EQ(LoadU16(rev + block_range_record::kNameIndex), 5u);
  EXPECT_EQ(LoadU64(rev + block_range_record::kDate), 0x01D0000000000001ull);
  EXPECT_EQ(LoadU16(rev + block_range_record::kFlags), revision_record::kInsertion);
  const u8* pos = r.section[kSecPositions];
  EXPECT_EQ(LoadU32(pos + block_position::kPosition), 4u);
  EXPECT_EQ(LoadU16(pos + block_position::kHostFlags), 0x0100u) << "the low half of the host flags";
  EXPECT_EQ(LoadU16(r.section[kSecNamedRanges] + block_named_range::kNameIndex), 7u);
  EXPECT_EQ(LoadU16(r.section[kSecNamedRanges] + block_named_range::kIdentifier), 3u);
  const u8* reply = r.section[kSecCommentRanges] + block_comment::kSize;
  EXPECT_EQ(LoadU16(r.section[kSecCommentRanges] + block_comment::kFlags), 0x0408u);
  // Compared with the plain comment's 0x0408, a reply has the bit 0x0200 as well.
  EXPECT_EQ(LoadU16(reply + block_comment::kFlags), 0x0608u) << "a reply";
  EXPECT_EQ(reply[block_comment::kValue], 30);
  EXPECT_EQ(LoadU16(reply + block_comment::kTextName), 9u);
  // The table: the formula's name in the cell, the cell's name in its extension.
  const u8* table = r.section[kSecTables];
  // The reader's table pointer already stands past the section's 2-byte count, so the first
  // table's head begins right here.
  EXPECT_EQ(LoadU16(table + host_table::kRows), 1u);
  EXPECT_EQ(LoadU16(table + host_table::kColumns), 2u);
  EXPECT_EQ(LoadU16(table + host_table::kHeadSize + host_table_cell::kFormulaName), 11u);
  // Cells follow the table's head without a gap; one cell size further on is the second cell,
  // whose span ended at 18.
  EXPECT_EQ(LoadU16(table + host_table::kHeadSize + host_table_cell::kSize + host_table_cell::kEnd), 18u);
  const u8* cellExt = r.section[kSecCellExt] + host_table_cell_ext::kSize;
  EXPECT_EQ(LoadU16(cellExt + host_table_cell_ext::kCellName), 12u);
  EXPECT_EQ(cellExt[host_table_cell_ext::kCellType], 1);
  EXPECT_EQ(LoadU16(r.section[kSecObjectExt] + block_object_ext::kNameIndex), 10u);
  EXPECT_EQ(LoadU16(r.section[kSecObjects] + block_object::kWidth), 1440u);
}

TEST(BlockWriter, HandsTheStorysShapeItemsToTheBlock) {
  StoryBuilder s(nullptr);
  SmallStory(s);
  auto item = std::make_shared<CFIShape>();
  // The test keeps its own reference to the item, so it can check that the block received this
  // very object and not a copy.
  s.items.push_back(item);
  BlockList blocks;
  WriteStoryBlock(s, blocks, BlockWriteContext{});
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0]->items.size(), 1u);
  EXPECT_EQ(blocks[0]->items[0], item) << "placed when the story's blocks are finished";
  EXPECT_TRUE(s.items.empty());
}

// Each case takes a story that can be written and changes one thing in it or in the context, so
// the refusal can be traced to that change.
TEST(BlockWriter, RefusesWhatItCannotWriteWithCode9) {
  struct Case {
    const char* name;
    std::function<void(StoryBuilder&, BlockWriteContext&)> change;
  };
  const Case cases[] = {
      {"objects without the object code",
       [](StoryBuilder& s, BlockWriteContext&) { s.objects.push_back(std::make_shared<CObject>()); }},
      {"an object writer that writes less than it measured",
       [](StoryBuilder& s, BlockWriteContext& c) {
         // The writer is static because the context keeps just a pointer to it, and the story is
         // written after this lambda has returned. It inherits the measuring, so one object is
         // announced as 20 bytes while the output moves on by 4.
         static struct Short : HeadOnlyObjects {
           u8* WriteObjectRecords(u8* out, std::vector<std::shared_ptr<CObject>>&) override { return out + 4; }
         } writer;
         c.objects = &writer;
         s.objects.push_back(std::make_shared<CObject>());
       }},
      {"a position that would wrap at 16 bits",
       [](StoryBuilder& s, BlockWriteContext&) { s.sections.push_back({1, 1, 0x10000}); }},
      {"a comment id that would wrap",
       [](StoryBuilder& s, BlockWriteContext&) { s.AddComment().SetU32(comment_record::kCommentId, 0x10000); }},
      {"a table whose cells run past the cell list",
       [](StoryBuilder& s, BlockWriteContext&) {
         // One row of two columns announces two cells, but a single span is given, so the cell
         // list holds one.
         AddTable(s.tables, 1, 2, {{1, 1}});
       }},
      {"a story without runs", [](StoryBuilder& s, BlockWriteContext&) { s.runs.clear(); }},
  };
  for (const Case& c : cases) {
    StoryBuilder s(nullptr);
    SmallStory(s);
    BlockWriteContext ctx;
    c.change(s, ctx);
    BlockList blocks;
    // The refusal comes as an exception whose code CodeOf returns. No partly written block may be
    // left in the list, which the next check confirms.
    EXPECT_EQ(CodeOf([&] { WriteStoryBlock(s, blocks, ctx); }), kResultGeneralError) << c.name;
    EXPECT_TRUE(blocks.empty()) << c.name;
  }
}

// Sections switch on only with something to hold: a default bit for a section the
// import never writes is dropped, and cell formats no table uses are not counted.
TEST(BlockWriter, SectionsWithoutContentTakeNoBytes) {
  struct Case {
    const char* name;
    std::function<void(StoryBuilder&, BlockWriteContext&)> change;
    // The flag words expected in the written block: f for sectionFlags, g for sectionFlags2.
    u32 f, g;
  };
  const Case cases[] = {
      {"defaults naming the code page, second legacy tables, frames, second variable records",
       [](StoryBuilder&, BlockWriteContext& c) {
         // The bits are added to the context's defaults rather than replacing them, so the usual
         // import flags must still appear in the result.
         c.sectionFlags |= kCodePage | kSecondLegacyTables | kFrames;
         c.sectionFlags2 |= kSecondVariable;
       },
       0x801D, kTabLeaders},
      {"cell formats no table uses",
       [](StoryBuilder& s, BlockWriteContext&) { s.tables.cellFormats.push_back(DefaultCellFormat()); },
       0x801D, kTabLeaders},
      {"a default cell-format extension bit with cell formats and no table",
       [](StoryBuilder& s, BlockWriteContext& c) {
         // Unlike the bits of the first case, this one is expected to stay on. It costs nothing,
         // because with no table the block counts 0 cell formats.
         c.sectionFlags |= kCellFormatExt;
         s.tables.cellFormats.push_back(DefaultCellFormat());
       },
       0x801Du | kCellFormatExt, kTabLeaders},
  };
  for (const Case& c : cases) {
    StoryBuilder s(nullptr);
    SmallStory(s);
    BlockWriteContext ctx;
    c.change(s, ctx);
    BlockList blocks;
    WriteStoryBlock(s, blocks, ctx);
    ASSERT_EQ(blocks.size(), 1u) << c.name;
    const CBlockReader r = ReadBack(*blocks[0], c.name);
    EXPECT_EQ(r.sectionFlags, c.f) << c.name;
    EXPECT_EQ(r.sectionFlags2, c.g) << c.name;
    EXPECT_EQ(r.cellFormatCount, 0u) << c.name;
    EXPECT_EQ(r.length, StatedLength(r, 0, 0, 0)) << c.name;
    EXPECT_EQ(blocks[0]->bytes.size, u64{r.length} + 2 * 4 + 8) << c.name;
  }
}

// One table of 2 x 3 cells: 2 + 12 + 6 x 18 bytes in the table section and, with a
// named cell, six 20-byte cell extensions.
TEST(BlockWriter, ATableOfTwoByThreeCells) {
  StoryBuilder s(nullptr);
  // Every(2, 12) puts a mark at 2, 4 and so on up to 12, giving six paragraphs of "x" and a mark.
  // Each is the content of one cell below.
  FillStory(s, 12, Every(2, 12));
  AddTable(s.tables, 2, 3, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}});
  CStringTable cellTexts;
  // Cells are stored row by row, so index 4 = 1 x 3 + 1 is the second row's second column. Naming
  // one cell is enough to give all six an extension.
  s.tables.cells[4].SetU16(story_cell::kCellName, cellTexts.Intern(u"B2"));
  BlockWriteContext ctx;
  ctx.cellTexts = &cellTexts;
  BlockList blocks;
  WriteStoryBlock(s, blocks, ctx);
  const CBlockReader r = ReadBack(*blocks[0]);
  ASSERT_EQ(r.tableCount, 1u);
  EXPECT_EQ(r.cellCount, 6u);
  // The reader's section starts after the table count, so those 2 bytes are added back: 2 + 12 +
  // 108 = 122.
  EXPECT_EQ(2 + (r.sectionEnd[kSecTables] - r.section[kSecTables]), 122);
  ASSERT_TRUE(r.sectionFlags2 & kCellExt);
  EXPECT_EQ(r.sectionEnd[kSecCellExt] - r.section[kSecCellExt], 6 * 20);
  // The extensions run in cell order, which puts the named cell's at index 4. Its name is the only
  // one in the block and so has id 1.
  EXPECT_EQ(LoadU16(r.section[kSecCellExt] + 4 * host_table_cell_ext::kSize + host_table_cell_ext::kCellName), 1u);
  EXPECT_EQ(r.cellFormatCount, 1u);
  EXPECT_EQ(r.sectionFlags & (kCellFormatExt | kTables), kCellFormatExt | kTables);
}

TEST(BlockWriter, TheLongestBlockEndsItsClosingParagraphAt65535) {
  StoryBuilder s(nullptr);
  // With 65534 characters the closing one stands at 65535, the largest value a 16-bit position can
  // hold.
  FillStory(s, 65534, {65534});
  BlockList blocks;
  WriteStoryBlock(s, blocks, BlockWriteContext{});
  const CBlockReader r = ReadBack(*blocks[0]);
  EXPECT_EQ(r.charCount, 65534u);

  StoryBuilder longer(nullptr);
  FillStory(longer, 65535, {65535});
  // The longer story is filled outside CodeOf, so the code checked here can come from the writer
  // alone.
  EXPECT_EQ(CodeOf([&] { WriteStoryBlock(longer, blocks, BlockWriteContext{}); }), kResultGeneralError)
      << "its closing paragraph would end at 65536";
}

}  // namespace

namespace {

using namespace qo;
using namespace bfx;

TEST(BlockPackers, EachFieldGoesToItsHostPlace) {
  FormatRun run = Attrs(2, 0x00112233, 5, 7);
  run.SetStart(40);
  run.SetLength(3);
  // 0xFFF6 is -10 as a signed 16-bit number; the packed field is read back as signed below.
  run.SetU16(format_run::kBaselineShift, 0xFFF6);
  run.SetU8(format_run::kFieldDataFlags, format_run::kHasKind0Data);
  run.SetU16(format_run::kStyleNumber, 12);
  run.SetU16(format_run::kLanguage, 0x0409);
  run.SetU8(format_run::kFlags, 0x80);
  std::array<u8, char_run::kSize + char_run_ext::kSize> out{};
  OutCursor cursor(out.data(), out.data() + out.size());
  // Both packers share one cursor, so the order of the calls fixes the layout: first the run
  // record, then its extension, which is read at char_run::kSize.
  PackCharRuns({run}, cursor);
  PackCharRunExtensions({run}, cursor);
  // Finish demands that the cursor stand exactly at the end, which also proves that the two
  // packers together wrote a full record and extension.
  cursor.Finish();
  EXPECT_EQ(LoadU16(out.data() + char_run::kFormatIndex), 2u);
  EXPECT_EQ(LoadU16(out.data() + char_run::kStart), 40u);
  EXPECT_EQ(LoadU16(out.data() + char_run::kLength), 3u);
  EXPECT_EQ(LoadI16(out.data() + char_run::kBaselineShift), -10);
  EXPECT_EQ(LoadU32(out.data() + char_run::kTextColor), 0x00112233u);
  EXPECT_EQ(LoadU16(out.data() + char_run::kFieldId), 5u);
  EXPECT_EQ(out[char_run::kFieldFlags], format_run::kHasKind0Data);
  EXPECT_EQ(out[char_run::kFieldKind], 7);
  EXPECT_EQ(LoadU32(out.data() + char_run::kBackgroundColor), kColorNoBackground);
  const u8* ext = out.data() + char_run::kSize;
  EXPECT_EQ(LoadU16(ext + char_run_ext::kStyleNumber), 12u);
  EXPECT_EQ(LoadU16(ext + char_run_ext::kLanguageId), 0x0409u);
  EXPECT_EQ(ext[char_run_ext::kRunFlags], 0x80);

  ParagraphFormatRecord f = ParaFormat(0x8000);
  // The second stop: dot leader, decimal, at 720.
  u8* stop = f.data() + para_format_record::kTabs + para_format_record::kTabSize;
  // In the story's format a stop holds its leader, then its alignment, then its position at byte
  // 2. The host's stop has no leader, so packing has to split these apart.
  stop[0] = 1;
  stop[1] = 4;
  StoreU16(stop + 2, 720);
  f.SetU8(para_format_record::kOutlineLevel, 2);
  std::array<u8, host_para_format::kSize + host_tab_leaders::kSize> host{};
  OutCursor formats(host.data(), host.data() + host.size());
  PackParagraphFormats({f}, formats);
  PackTabLeaders({f}, formats);
  formats.Finish();
  EXPECT_EQ(LoadU16(host.data() + host_para_format::kFlags), 0x8000u);
  EXPECT_EQ(LoadU16(host.data() + host_para_format::kLineSpacing), 100u);
  const u8* hostStop = host.data() + host_para_format::kTabs + host_para_format::kTabSize;
  // Without the leader, the alignment moves to byte 0 and the position to byte 1.
  EXPECT_EQ(hostStop[0], 4);
  EXPECT_EQ(LoadU16(hostStop + 1), 720u);
  EXPECT_EQ(hostStop[host_para_format::kTabSize], 1) << "an unused stop";
  EXPECT_EQ(LoadU16(hostStop + host_para_format::kTabSize + 1), 0x7FFFu);
  const u8* leaders = host.data() + host_para_format::kSize;
  EXPECT_EQ(leaders[host_tab_leaders::kOutlineLevel], 2);
  // The leader of the second stop, index 1, lands in the separate leader record, which carries the
  // outline level too.
  EXPECT_EQ(leaders[host_tab_leaders::kLeaders + 1], 1);

  // A cursor that would step past its end, or stop short of it, is an internal failure.
  std::array<u8, char_run::kSize - 1> small{};
  // The buffer is one byte shorter than a run record, so the very first record can't fit.
  OutCursor tight(small.data(), small.data() + small.size());
  EXPECT_EQ(CodeOf([&] { PackCharRuns({run}, tight); }), kResultGeneralError);
  // This buffer has room for a record and its extension, but only the record is packed. Packing
  // succeeds, and Finish is the call that fails.
  OutCursor shortOf(out.data(), out.data() + out.size());
  PackCharRuns({run}, shortOf);
  EXPECT_EQ(CodeOf([&] { shortOf.Finish(); }), kResultGeneralError);
}

}  // namespace
