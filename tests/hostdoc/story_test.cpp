// The story builder: paragraphs, closing the text, formats compaction, field records,
// and deletion and truncation with every position list kept in step.
#include <gtest/gtest.h>

#include "storyfixtures.h"

namespace {

using namespace qo;
using namespace sfx;

TEST(StoryBuilder, ConstructionTakesTheOwnersStoryKindAndReservations) {
  RecordingOwner owner(kStoryNote);
  StoryBuilder s(&owner);
  EXPECT_EQ(s.storyKind, kStoryNote);
  EXPECT_EQ(s.owner, &owner);
  // Capacity is compared with GE because the standard lets reserve allocate more than was asked
  // for.
  EXPECT_GE(s.paragraphs.capacity(), 1000u);
  EXPECT_GE(s.runs.capacity(), 500u);
  EXPECT_GE(s.paragraphFormats.capacity(), 20u);
  EXPECT_GE(s.charFormats.capacity(), 20u);
  EXPECT_GE(s.tables.tables.capacity(), 20u);
  // The table part keeps a pointer back to its story, so it must refer to this very builder.
  EXPECT_EQ(s.tables.story, &s);
  auto block = MakeTBlock(10, 25, 3);
  EXPECT_EQ(block->firstPosition, 10u);
  EXPECT_EQ(block->endPosition, 25u);
  EXPECT_EQ(block->specialCount, 3u);
  EXPECT_EQ(block->noteEntryCount, 0u);
  EXPECT_EQ(block->bytes.size, 0u);
}

TEST(StoryBuilder, ParagraphsFollowEachOtherAndShareInternedFormats) {
  StoryBuilder s(nullptr);
  s.text = u"ab\n";
  // Mark closes a paragraph from the character after lastParagraphEnd up to the end of the text.
  // With 3, 4 and 2 characters that gives 1..3, 4..7 and 8..9.
  Mark(s);
  s.text += u"cde\n";
  Mark(s, 0x4000);
  s.text += u"f\n";
  Mark(s);
  EXPECT_EQ(ParagraphSpans(s), (std::vector<std::pair<u32, u32>>{{1, 3}, {4, 7}, {8, 9}}));
  EXPECT_EQ(s.lastParagraphEnd, 9u);
  // The first and third formats are equal and share one entry. Format indexes are 1-based, so the
  // paragraphs hold 1, 2, 1.
  ASSERT_EQ(s.paragraphFormats.size(), 2u);
  EXPECT_EQ(s.paragraphs[0].FormatIndex(), 1u);
  EXPECT_EQ(s.paragraphs[1].FormatIndex(), 2u);
  EXPECT_EQ(s.paragraphs[2].FormatIndex(), 1u);
}

TEST(StoryBuilder, FinishLastParagraphClosesTheTextWithAResetParagraph) {
  StoryBuilder s(nullptr);
  s.text = u"ab";
  // Border, list and color fields get values that differ from the reset ones, so the checks below
  // can tell a reset field from one carried over.
  ParagraphFormatRecord bordered = ParaFormat(0x8000);
  bordered.SetU16(para_format_record::kBorderFlags, 0x000F);
  bordered.SetU16(para_format_record::kBorderWidth, 40);
  bordered.SetU16(para_format_record::kBorderDistance, 12);
  bordered.SetU16(para_format_record::kExtension + host_para_format_ext::kListKind, 3);
  bordered.SetU32(para_format_record::kBorderColor, 0x00FF0000);
  ParagraphRecord p;
  p.SetU8(paragraph_record::kExtension + 16, 7);  // the caller's extension bytes
  s.AddParagraph(p, bordered);
  ASSERT_TRUE(s.FinishLastParagraph());
  // The length is given explicitly because a string built from the bare literal would stop at the
  // NUL that closes the text.
  EXPECT_EQ(s.text, std::u16string(u"ab\0", 3));
  ASSERT_EQ(ParagraphSpans(s), (std::vector<std::pair<u32, u32>>{{1, 2}, {3, 3}}));
  EXPECT_EQ(s.lastParagraphEnd, 3u) << "the closing paragraph is the last paragraph entry";
  EXPECT_EQ(s.paragraphs[1].U8(paragraph_record::kExtension + 16), 7u) << "extension bytes of the last paragraph";
  // The closing paragraph gets a second format entry rather than a change to the first, which the
  // bordered paragraph still uses.
  ASSERT_EQ(s.paragraphFormats.size(), 2u);
  const ParagraphFormatRecord& closing = s.paragraphFormats[s.paragraphs[1].FormatIndex() - 1];
  EXPECT_EQ(closing.U16(para_format_record::kFlags), 0x8000u) << "the rest of the format stays";
  EXPECT_EQ(closing.U16(para_format_record::kBorderFlags), 0x0220u);
  EXPECT_EQ(closing.U16(para_format_record::kBorderWidth), 15u);
  EXPECT_EQ(closing.U16(para_format_record::kBorderDistance), 0u);
  EXPECT_EQ(closing.U16(para_format_record::kExtension), 1u);
  EXPECT_EQ(closing.U32(para_format_record::kBorderColor), kColorAuto);
  EXPECT_EQ(closing.U32(para_format_record::kBackgroundColor), kColorNoBackground);

  StoryBuilder empty(nullptr);
  // With no paragraph to finish the call returns false, yet it still appends the closing NUL.
  EXPECT_FALSE(empty.FinishLastParagraph());
  EXPECT_EQ(empty.text, std::u16string(u"\0", 1));
}

TEST(StoryBuilder, DeletingAParagraphMarkMergesTwoParagraphs) {
  StoryBuilder s(nullptr);
  Write(s, u"abc\n", Attrs());
  Mark(s);
  Write(s, u"de\n", Attrs());
  Mark(s, 0x4000);
  // Position 4 is the mark of the first paragraph (1..4). Without it, its three characters join
  // the second paragraph, 5..7, and the result spans 1..6.
  s.DeleteRange(4, 4, 0, 0);
  EXPECT_EQ(s.text, u"abcde\n");
  EXPECT_EQ(ParagraphSpans(s), (std::vector<std::pair<u32, u32>>{{1, 6}}));
  EXPECT_EQ(s.lastParagraphEnd, 6u);
  ASSERT_EQ(s.paragraphFormats.size(), 2u) << "a paragraph that lost only its mark leaves its format";
  EXPECT_EQ(s.paragraphFormats[s.paragraphs[0].FormatIndex() - 1].U16(para_format_record::kFlags), 0x4000u)
      << "the merged paragraph keeps the second one's format";
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 6, 0}}));
}

TEST(StoryBuilder, OnlyAParagraphWhollyInsideTheSpanTakesItsUnusedFormat) {
  struct Case {
    const char* name;
    std::vector<u32> flags;  // of paragraphs 1..3, 4..6, 7..9
    u32 from, to;
    std::vector<u32> formatsAfter;  // the flags of the formats left, in order
    std::vector<u32> paragraphFlags;
  };
  const Case cases[] = {
      {"the first mark only", {1, 2, 3}, 3, 3, {1, 2, 3}, {2, 3}},
      {"a whole paragraph", {1, 2, 3}, 4, 6, {1, 3}, {1, 3}},
      {"from inside one over the next", {1, 2, 3}, 2, 6, {1, 3}, {3}},
      {"a whole paragraph whose format another one uses", {1, 2, 1}, 7, 9, {1, 2}, {1, 2}},
  };
  for (const Case& c : cases) {
    StoryBuilder s(nullptr);
    for (u32 f : c.flags) {
      Write(s, u"xy\n", Attrs());
      Mark(s, f);
    }
    // In the third case 2..6 removes the mark of paragraph 1 and the whole of paragraph 2. Format
    // 2 goes; format 1 stays although no paragraph uses it any more, and what is left of paragraph
    // 1 takes format 3.
    s.DeleteRange(c.from, c.to, 0, 0);
    std::vector<u32> formats, paragraphs;
    for (const auto& f : s.paragraphFormats) formats.push_back(f.U16(para_format_record::kFlags));
    for (const auto& p : s.paragraphs) {
      // Removing a format shifts the later ones down, so an index that was not renumbered would be
      // out of range or point to the wrong flags.
      ASSERT_GE(p.FormatIndex(), 1u) << c.name;
      ASSERT_LE(p.FormatIndex(), s.paragraphFormats.size()) << c.name;
      paragraphs.push_back(s.paragraphFormats[p.FormatIndex() - 1].U16(para_format_record::kFlags));
    }
    EXPECT_EQ(formats, c.formatsAfter) << c.name;
    EXPECT_EQ(paragraphs, c.paragraphFlags) << c.name;
  }
}

TEST(StoryBuilder, DeletionKeepsParagraphsContiguous) {
  struct Case {
    const char* name;
    u32 from, to;
    std::vector<std::pair<u32, u32>> expected;
  };
  // Paragraphs 1..3, 4..6, 7..9.
  const Case cases[] = {
      {"a whole paragraph", 4, 6, {{1, 3}, {4, 6}}},
      {"inside the first", 1, 2, {{1, 1}, {2, 4}, {5, 7}}},
      {"from inside one into the next", 2, 5, {{1, 2}, {3, 5}}},
      {"the last mark", 9, 9, {{1, 3}, {4, 6}}},
  };
  for (const Case& c : cases) {
    StoryBuilder s(nullptr);
    for (int k = 0; k < 3; ++k) {
      Write(s, u"xy\n", Attrs());
      Mark(s);
    }
    // In the last case, deleting 9..9 leaves "xy" at 7..8 without a mark. That text stays but
    // belongs to no paragraph, so only two spans remain.
    s.DeleteRange(c.from, c.to, 0, 0);
    EXPECT_EQ(ParagraphSpans(s), c.expected) << c.name;
    EXPECT_EQ(s.TextLength(), 9 - (c.to - c.from + 1)) << c.name;
  }
}

TEST(StoryBuilder, DeletionMovesSectionsObjectsAndItemsAndTellsTheOwner) {
  RecordingOwner owner;
  StoryBuilder s(&owner);
  Write(s, u"0123456789", Attrs());
  // A section holds its number, start and end; an end of 0 means that it is still open and reaches
  // to the end of the text.
  s.sections = {{1, 1, 4}, {2, 5, 0}};
  s.lastSectionEnd = 4;
  for (u32 at : {2u, 6u, 9u}) {
    auto o = std::make_shared<CObject>();
    o->anchorPosition = at;
    s.objects.push_back(o);
  }
  auto inside = std::make_shared<CFIShape>();
  inside->level = 1;
  inside->anchorPosition = 6;
  auto after = std::make_shared<CFIShape>();
  after->level = 1;
  after->anchorPosition = 9;
  auto child = std::make_shared<CFIShape>();
  // The child is given no level and is reachable only through its parent, so it moves only if the
  // deletion walks down the tree.
  child->anchorPosition = 9;
  after->children = {child};
  s.items = {inside, after};

  // Two characters go. The object and the item at 6 lie in the span and are removed; those at 9
  // move to 7.
  s.DeleteRange(6, 7, 0, 0);
  EXPECT_EQ(s.text, u"01234789");
  EXPECT_EQ(s.sections[0].start, 1u);
  EXPECT_EQ(s.sections[0].end, 4u);
  EXPECT_EQ(s.sections[1].start, 5u) << "the open section holds the span";
  ASSERT_EQ(s.objects.size(), 2u);
  EXPECT_EQ(s.objects[0]->anchorPosition, 2u);
  EXPECT_EQ(s.objects[1]->anchorPosition, 7u);
  ASSERT_EQ(s.items.size(), 1u);
  EXPECT_EQ(s.items[0], after);
  EXPECT_EQ(child->anchorPosition, 7u) << "the whole subtree moves";
  // The owner is told the span in positions from before the deletion, so it can shift its own
  // lists by the same rule.
  EXPECT_EQ(owner.fieldShifts, (std::vector<std::pair<u32, u32>>{{6, 7}}));
  EXPECT_EQ(owner.objectShifts, (std::vector<std::pair<u32, u32>>{{6, 7}}));

  s.DeleteRange(1, 2, 0, 0);
  EXPECT_EQ(s.sections[0].end, 2u);
  EXPECT_EQ(s.sections[1].start, 3u) << "text before the open section moves its start back";
  EXPECT_EQ(s.lastSectionEnd, 2u);
}

TEST(StoryBuilder, ASpanThatCrossesASectionIsCode9) {
  StoryBuilder s(nullptr);
  Write(s, u"0123456789", Attrs());
  s.sections = {{1, 1, 4}, {2, 5, 0}};
  // The span 3..6 crosses the boundary between 4 and 5. CodeOf gives the code of the exception, or
  // 0 when nothing is thrown.
  EXPECT_EQ(CodeOf([&] { s.DeleteRange(3, 6, 0, 0); }), 9u);
  StoryBuilder t(nullptr);
  Write(t, u"0123456789", Attrs());
  EXPECT_EQ(CodeOf([&] { t.DeleteRange(12, 12, 0, 0); }), 9u) << "from beyond the text length + 1";
  // The text has 10 characters, so 11 is the last start accepted: one past the end, but not two.
  EXPECT_EQ(CodeOf([&] { t.DeleteRange(11, 11, 0, 0); }), 0u);
  EXPECT_EQ(CodeOf([&] { t.DeleteRange(0, 2, 0, 0); }), 9u) << "positions are 1-based";
  EXPECT_EQ(CodeOf([&] { t.DeleteRange(5, 4, 0, 0); }), 9u) << "an end before the start";
  StoryBuilder u(nullptr);
  Write(u, u"0123456789", Attrs());
  u.sections = {{1, 4, 6}, {2, 7, 0}};
  // Position 3 lies before the section at 4..6. Covering a section completely is refused too if
  // the span also reaches outside it.
  EXPECT_EQ(CodeOf([&] { u.DeleteRange(3, 6, 0, 0); }), 9u) << "a span that takes a whole section with it";
  StoryBuilder v(nullptr);
  Write(v, u"0123456789", Attrs());
  v.sections = {{1, 1, 3}, {2, 4, 6}, {3, 7, 0}};
  EXPECT_EQ(CodeOf([&] { v.DeleteRange(4, 6, 0, 0); }), 0u) << "exactly one section's text";
  // The emptied section stays in the list with its end one before its start, 4 and 3, and the next
  // one starts at 4.
  EXPECT_EQ(v.sections[1].end, 3u);
  EXPECT_EQ(v.sections[2].start, 4u);
}

TEST(StoryBuilder, AKeptTopLevelItemAtTheStartSurvivesDeleteLeadingText) {
  RecordingOwner owner(kStoryNote);
  StoryBuilder s(&owner);
  Write(s, u"\xFDD1 ", Attrs());
  s.MarkLeadingText();
  Write(s, u"note text", Attrs(2));
  // The mark is the position after the leading text: two characters, so 3.
  EXPECT_EQ(s.leadingMark, 3u);
  auto drawing = std::make_shared<CFIShape>();
  drawing->level = 1;
  drawing->anchorPosition = 1;
  s.items = {drawing};
  // Deletes 1..3, which is the two leading characters and the "n". The level 1 item anchored at 1
  // lies in that span but is kept, unlike the item at the start of the span in the plain deletion
  // above.
  s.DeleteLeadingText();
  EXPECT_EQ(s.text, u"ote text") << "positions 1 .. leadingMark go";
  ASSERT_EQ(s.items.size(), 1u);
  EXPECT_EQ(s.items[0]->anchorPosition, 1u);
  s.MarkLeadingText();
  EXPECT_EQ(s.leadingMark, 3u) << "set once";
}

TEST(StoryBuilder, TruncateToZeroLeavesOneEmptyParagraphAndOneRun) {
  StoryBuilder s(nullptr);
  s.charFormats = {Font(-200), Font(-240)};
  Write(s, u"abc\n", Attrs(1));
  Mark(s);
  Write(s, u"def\n", Attrs(2, kColorAuto, 1, 3));
  Mark(s, 0x4000);
  FieldDataEntry e;
  e.id = 1;
  e.kind = 3;
  s.AddFieldRecord(e, 0);
  s.objects.push_back(std::make_shared<CObject>());
  s.charRanges.push_back(MakeCharRange(0, 3, 1));
  // Everything tied to a text position goes: field records, objects and character ranges. What
  // remains is the closing NUL with one paragraph and one run, and the format lists shrink to one
  // entry each.
  s.Truncate(0);
  EXPECT_EQ(s.text, std::u16string(u"\0", 1));
  EXPECT_EQ(ParagraphSpans(s), (std::vector<std::pair<u32, u32>>{{1, 1}}));
  ASSERT_EQ(s.paragraphFormats.size(), 1u);
  EXPECT_EQ(s.paragraphFormats[0].U16(para_format_record::kExtension), 1u);
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 0, 0}}));
  EXPECT_EQ(s.charFormats.size(), 1u);
  EXPECT_EQ(s.fieldDataOther.Count(), 0u);
  EXPECT_TRUE(s.objects.empty());
  EXPECT_TRUE(s.charRanges.empty());
  // Stays 0 although the closing paragraph is 1..1; after FinishLastParagraph the same field does
  // count the closing paragraph.
  EXPECT_EQ(s.lastParagraphEnd, 0u);
}

TEST(StoryBuilder, TruncateCutsAtAParagraphEndAndClosesTheText) {
  StoryBuilder s(nullptr);
  Write(s, u"abc\n", Attrs());
  Mark(s);
  Write(s, u"defgh\n", Attrs(1, 0x0000FF));
  Mark(s);
  auto late = std::make_shared<CObject>();
  late->anchorPosition = 6;
  s.objects.push_back(late);
  // Position 6 falls inside the second paragraph, 5..10. The cut moves back to 4, the end of the
  // first, and the closing NUL becomes position 5; the object at 6 is dropped.
  s.Truncate(6);
  EXPECT_EQ(s.text, std::u16string(u"abc\n\0", 5)) << "cut back to the end of the last whole paragraph";
  EXPECT_EQ(ParagraphSpans(s), (std::vector<std::pair<u32, u32>>{{1, 4}, {5, 5}}));
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 4, 0}}));
  EXPECT_TRUE(s.objects.empty());
  EXPECT_EQ(s.flushPosition, 4u);

  StoryBuilder one(nullptr);
  Write(one, u"abcdefgh\n", Attrs());
  Mark(one);
  // No whole paragraph ends at or before 5, so there is nothing to fall back to. The cut stays at
  // 5 and the only paragraph is shortened to 1..5.
  one.Truncate(5);
  EXPECT_EQ(one.text, std::u16string(u"abcde\0", 6));
  EXPECT_EQ(ParagraphSpans(one), (std::vector<std::pair<u32, u32>>{{1, 5}, {6, 6}}))
      << "the kept first paragraph reaches the closing one";
}

TEST(StoryBuilder, CompactingParagraphFormatsRenumbersInOrder) {
  StoryBuilder s(nullptr);
  s.paragraphFormats = {ParaFormat(1), ParaFormat(2), ParaFormat(3)};
  ParagraphRecord a, b;
  a.SetFormatIndex(3);
  b.SetFormatIndex(1);
  s.paragraphs = {a, b};
  // Paragraph a still refers to format 3, so the call changes nothing.
  s.RemoveParagraphFormat(3);
  EXPECT_EQ(s.paragraphFormats.size(), 3u) << "a used format stays";
  s.CompactParagraphFormats(false);
  ASSERT_EQ(s.paragraphFormats.size(), 2u);
  EXPECT_EQ(s.paragraphFormats[0].U16(para_format_record::kFlags), 1u);
  EXPECT_EQ(s.paragraphFormats[1].U16(para_format_record::kFlags), 3u);
  // Format 2 had no user and is dropped, so format 3 becomes 2 while format 1 keeps its number.
  // The order of the remaining formats does not change.
  EXPECT_EQ(s.paragraphs[0].FormatIndex(), 2u);
  EXPECT_EQ(s.paragraphs[1].FormatIndex(), 1u);
  EXPECT_EQ(s.slotGeneration, 0);
  s.paragraphFormats.push_back(ParaFormat(9));
  // The format just added is number 3 again and no paragraph refers to it, so this time it is
  // removed.
  s.RemoveParagraphFormat(3);
  EXPECT_EQ(s.paragraphFormats.size(), 2u);
}

TEST(StoryBuilder, FieldRecordsGoToTheirListAndAFormulaIsRemembered) {
  StoryBuilder s(nullptr);
  FieldDataEntry kind0;
  kind0.id = 1;
  FieldDataEntry formula;
  formula.id = 2;
  formula.kind = 7;
  FieldDataEntry kept;
  kept.id = 3;
  kept.kind = 7;
  s.AddFieldRecord(kind0, 0);
  // Kind 0 goes to fieldData and other kinds to fieldDataOther. Both records with kind 7 go to the
  // same list, but only the one added with 34 is remembered in formulaFieldId; 12 leaves it alone.
  s.AddFieldRecord(formula, 34);
  s.AddFieldRecord(kept, 12);
  EXPECT_EQ(s.fieldData.Count(), 1u);
  EXPECT_EQ(s.fieldDataOther.Count(), 2u);
  EXPECT_EQ(s.formulaFieldId, 2u);
  // Removing a record clears formulaFieldId only when the ids match: 3 leaves it at 2, and
  // removing 2 resets it to 0.
  s.RemoveFieldRecord(3);
  EXPECT_EQ(s.formulaFieldId, 2u);
  s.RemoveFieldRecord(2);
  EXPECT_EQ(s.formulaFieldId, 0u);
  EXPECT_EQ(s.fieldDataOther.Count(), 0u);
  EXPECT_EQ(s.fieldData.Count(), 1u);
}

TEST(StoryBuilder, CloseTextDropsTheMarkWrittenAfterANestedTable) {
  StoryBuilder s(nullptr);
  Write(s, u"cell\n", Attrs());
  Mark(s);
  // The nested table ends at 4, so the mark at 5 is the one character right after it. CloseText
  // removes that mark, returns the new text length and clears the field.
  s.nestedTableEnd = 4;
  EXPECT_EQ(s.CloseText(), 4u);
  EXPECT_EQ(s.text, u"cell");
  EXPECT_EQ(s.nestedTableEnd, 0u);
  EXPECT_TRUE(s.paragraphs.empty()) << "the mark and its paragraph go";
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 4, 0}}));
  // The text now ends at 4, not at 1 + 1 = 2, so nothing is removed.
  s.nestedTableEnd = 1;
  EXPECT_EQ(s.CloseText(), 4u) << "only the one character right after the table";
}

TEST(StoryBuilder, SlotVectorGenerations) {
  StoryBuilder s(nullptr);
  // A generation below zero is not simply counted up: the reset starts again at 1, and the next
  // reset gives 2.
  s.slotGeneration = -3;
  u32* slot = s.ResetSlotVector(4);
  EXPECT_EQ(s.slotGeneration, 1);
  // One more entry than asked for, so that slots 1 to 4 can be used directly as 1-based numbers.
  EXPECT_EQ(s.slots.size(), 5u);
  // Leaves a value behind, so the last check shows that the next reset clears the entries as well
  // as changing the size.
  slot[2] = 9;
  s.ResetSlotVector(2);
  EXPECT_EQ(s.slotGeneration, 2);
  EXPECT_EQ(s.slots, std::vector<u32>(3, 0));
}

}  // namespace
