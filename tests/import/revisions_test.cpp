// Tracked changes: insertions, deletions and moves around runs, on paragraph marks and
// on rows become revision ranges with their authors and UTC dates; deleted text stays in
// the story under a deletion and never reads as live text.
#include "tests/import/packages.h"
#include "tests/import/revisionranges.h"
#include "tests/pinnedzone.h"

namespace zvtest {
namespace {

// Checks how tracked changes in a document body come out as revision ranges over the imported
// story. Each test composes body XML from R (live run), D (deleted run) and Rev (a revision
// element around content), and Import wraps it in a package, imports it and reads the story back
// with its ranges. The text checks compare the whole story with its live and deleted shares; the
// range checks look at kind, author, date and covered characters. Tests that compare dates pin the
// time zone first, because w:date is read as local time.
constexpr uint32_t kIns = qo::revision_record::kInsertion;
constexpr uint32_t kDel = qo::revision_record::kDeletion;
// Built by count because a null inside a literal would end the string when it is converted. Every
// expected story closes with this one character.
const std::u16string kEnd(1, u'\0');

// The w16du prefix is declared for every body so that dateUtc attributes can be used in any of
// them. A failed import only records a failure and may return an empty story, so callers must
// assert the number of revisions before indexing them.
RevisedStory Import(const std::string& body) {
  const ImportResult r = ImportBlock(Package(Document(body, " xmlns:w16du=\"http://schemas.microsoft.com/office/word/2023/wordml/word16du\"")));
  EXPECT_EQ(r.code, 0);
  if (r.doc.empty()) return {};
  return ReadRevisedStory(r.doc);
}

// xml:space keeps leading and trailing blanks of the text, which goes in unescaped.
std::string R(const std::string& t) { return "<w:r><w:t xml:space=\"preserve\">" + t + "</w:t></w:r>"; }
std::string D(const std::string& t) { return "<w:r><w:delText xml:space=\"preserve\">" + t + "</w:delText></w:r>"; }
// The attributes follow the element name directly and so need a leading space. Passing "" drops
// the id as well as the author, which is how the cases without an id are made; empty content gives
// the bare marker used for paragraph marks and rows.
std::string Rev(const char* element, const std::string& content, const std::string& attributes = " w:id=\"1\" w:author=\"Ann\"") {
  return std::string("<w:") + element + attributes + ">" + content + "</w:" + element + ">";
}

// 2024-01-05 09:00 UTC as FILETIME.
constexpr uint64_t kJan5At9 = 133489188000000000ull;
// FILETIME counts 100 ns steps: 3600 s times 10,000,000 is 36,000,000,000.
constexpr uint64_t kHour = 36000000000ull;

// Live and deleted text split the story between them: each character is in exactly one, so their
// lengths add up to the story's.
struct LiveCase {
  const char* name;
  std::string body;
  std::u16string story;    // every character, deleted ones included
  std::u16string live;     // outside the deletions
  std::u16string deleted;  // under them, in order
};

// For "axb" the deletion covers position 1 alone, giving "ab" live and "x" deleted. The nested
// case guards the return from an inner deletion: if its end also ended the outer move, "c" would
// read as live. Live text looks the same with or without an insertion range, so insertion ranges
// themselves are checked in the tests below.
TEST(TrackedChanges, LiveAndDeletedText) {
  const LiveCase cases[] = {
      {"an insertion is live", "<w:p>" + R("a") + Rev("ins", R("b")) + "</w:p>", u"ab\n" + kEnd, u"ab\n" + kEnd, u""},
      {"an insertion without an id is plain text", "<w:p>" + Rev("ins", R("b"), "") + "</w:p>", u"b\n" + kEnd,
       u"b\n" + kEnd, u""},
      {"a deletion stays under its range", "<w:p>" + R("a") + Rev("del", D("x")) + R("b") + "</w:p>",
       u"axb\n" + kEnd, u"ab\n" + kEnd, u"x"},
      {"a deletion without an id counts as accepted", "<w:p>" + R("a") + Rev("del", D("x"), "") + R("b") + "</w:p>",
       u"ab\n" + kEnd, u"ab\n" + kEnd, u""},
      {"a move away without an id too", "<w:p>" + R("a") + Rev("moveFrom", R("x"), " w:id=\"z\"") + "</w:p>",
       u"a\n" + kEnd, u"a\n" + kEnd, u""},
      {"w:delText outside any deletion is not written", "<w:p>" + R("a") + D("x") + "</w:p>", u"a\n" + kEnd,
       u"a\n" + kEnd, u""},
      {"moved text reads once", "<w:p>" + Rev("moveFrom", R("mv")) + R("-") + Rev("moveTo", R("mv"), " w:id=\"2\"") +
                                    "</w:p>",
       u"mv-mv\n" + kEnd, u"-mv\n" + kEnd, u"mv"},
      {"after a deletion nested in a move away the text is still deleted",
       "<w:p>" + Rev("moveFrom", R("a") + Rev("del", D("b"), " w:id=\"2\"") + R("c")) + R("d") + "</w:p>",
       u"abcd\n" + kEnd, u"d\n" + kEnd, u"abc"},
      {"the paragraph after a deleted mark is live",
       "<w:p><w:pPr><w:rPr>" + Rev("del", "") + "</w:rPr></w:pPr>" + R("a") + "</w:p><w:p>" + R("b") + "</w:p>",
       u"a\nb\n" + kEnd, u"ab\n" + kEnd, u"\n"},
      {"a deleted paragraph: its text and its mark", "<w:p>" + R("a") + "</w:p><w:p><w:pPr><w:rPr>" + Rev("del", "") +
                                                      "</w:rPr></w:pPr>" + Rev("del", D("gone")) + "</w:p><w:p>" +
                                                      R("b") + "</w:p>",
       u"a\ngone\nb\n" + kEnd, u"a\nb\n" + kEnd, u"gone\n"},
      {"a deleted field keeps its result under the deletion",
       "<w:p>" + Rev("del", "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:delInstrText>AUTHOR</w:delInstrText></w:r>"
                            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + D("Ann") +
                            "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>") + R("!") + "</w:p>",
       u"Ann!\n" + kEnd, u"!\n" + kEnd, u"Ann"},
  };
  for (const LiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RevisedStory s = Import(c.body);
    EXPECT_EQ(s.text, c.story);
    EXPECT_EQ(s.Live(), c.live);
    EXPECT_EQ(s.UnderDeletion(), c.deleted);
  }
}

TEST(TrackedChanges, RangesCarryKindAuthorAndDate) {
  // With local time equal to UTC, the w:date of 09:00 must come out as kJan5At9 without a shift.
  PinnedZone zone("UTC0");
  const RevisedStory s = Import("<w:p>" + R("a") +
                                Rev("ins", R("bc"), " w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-05T09:00:00Z\"") +
                                Rev("del", D("d"), " w:id=\"2\" w:author=\"unknown\"") + "</w:p>");
  // The story is "abcd", so the insertion is 1 to 3 and the deletion 3 to 4, ends excluded.
  ASSERT_EQ(s.revisions.size(), 2u);
  EXPECT_EQ(s.Covered(s.revisions[0]), u"bc");
  EXPECT_EQ(s.revisions[0].kind, kIns);
  EXPECT_EQ(s.revisions[0].author, u"Ann");
  EXPECT_EQ(s.revisions[0].date, kJan5At9);
  EXPECT_EQ(s.Covered(s.revisions[1]), u"d");
  EXPECT_EQ(s.revisions[1].kind, kDel);
  EXPECT_EQ(s.revisions[1].author, u"") << "\"UNKNOWN\" in any case is nobody";
  EXPECT_EQ(s.revisions[1].date, 0u);
}

TEST(TrackedChanges, TheUtcDateWinsInEitherOrder) {
  // UTC+1: a local 10:00 is 09:00 UTC.
  PinnedZone zone("XXX-1");
  struct Case {
    const char* name;
    const char* attributes;
    uint64_t date;
  };
  // Each outcome has its own value. If w:date won in the two middle cases, local 12:00 would give
  // 11:00 UTC, two hours past kJan5At9; in the last case local 11:00 gives 10:00 UTC, hence the
  // one added hour.
  const Case cases[] = {
      {"w:date alone is local time", " w:id=\"1\" w:date=\"2024-01-05T10:00:00Z\"", kJan5At9},
      {"dateUtc after w:date", " w:id=\"1\" w:date=\"2024-01-05T12:00:00Z\" w16du:dateUtc=\"2024-01-05T09:00:00Z\"",
       kJan5At9},
      {"dateUtc before w:date", " w:id=\"1\" w16du:dateUtc=\"2024-01-05T09:00:00Z\" w:date=\"2024-01-05T12:00:00Z\"",
       kJan5At9},
      {"a dateUtc that does not read leaves w:date", " w:id=\"1\" w16du:dateUtc=\"soon\" w:date=\"2024-01-05T11:00:00Z\"",
       kJan5At9 + kHour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RevisedStory s = Import("<w:p>" + Rev("del", D("x"), c.attributes) + "</w:p>");
    ASSERT_EQ(s.revisions.size(), 1u);
    EXPECT_EQ(s.revisions[0].date, c.date);
  }
}

TEST(TrackedChanges, ADeletionInsideAnInsertionGivesBothRanges) {
  const RevisedStory s =
      Import("<w:p>" + Rev("ins", R("a") + Rev("del", D("b"), " w:id=\"2\" w:author=\"Bob\"") + R("c")) + "</w:p>");
  EXPECT_EQ(s.text, u"abc\n" + kEnd);
  EXPECT_EQ(s.Live(), u"ac\n" + kEnd);
  // Who changed each character: the insertion covers all three, the deletion only b.
  std::u16string inserted, deletedBy;
  // The number of ranges is left open: the insertion may come as one range or in pieces. A
  // character covered twice by the same kind and author would be appended twice, so the comparison
  // also demands that coverage does not overlap.
  for (size_t i = 0; i < 3; ++i) {
    for (const HostRevision& r : s.revisions) {
      if (i < r.start || i >= r.end) continue;
      if (r.kind == kIns && r.author == u"Ann") inserted.push_back(s.text[i]);
      if (r.kind == kDel && r.author == u"Bob") deletedBy.push_back(s.text[i]);
    }
  }
  EXPECT_EQ(inserted, u"abc");
  EXPECT_EQ(deletedBy, u"b");
}

// The two move forms fold into the two kinds, so no separate kind for moves is expected. The w:b
// beside the revision makes sure it is found among other mark formatting.
TEST(TrackedChanges, ParagraphMarks) {
  struct Case {
    const char* name;
    const char* mark;
    uint32_t kind;
  };
  const Case cases[] = {
      {"an inserted mark", "ins", kIns},
      {"a mark moved to", "moveTo", kIns},
      {"a deleted mark", "del", kDel},
      {"a mark moved away counts as deleted", "moveFrom", kDel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RevisedStory s = Import("<w:p><w:pPr><w:rPr><w:b/>" + Rev(c.mark, "") + "</w:rPr></w:pPr>" + R("a") +
                                  "</w:p><w:p>" + R("b") + "</w:p>");
    EXPECT_EQ(s.text, u"a\nb\n" + kEnd);
    // In "a\nb\n" the range is 1 to 2, so neither paragraph's text is touched.
    ASSERT_EQ(s.revisions.size(), 1u);
    EXPECT_EQ(s.revisions[0].kind, c.kind);
    EXPECT_EQ(s.Covered(s.revisions[0]), u"\n") << "the mark alone";
  }
  // A revised last mark is a line feed: the story closes after it.
  const RevisedStory last = Import("<w:p>" + R("a") + "</w:p><w:p><w:pPr><w:rPr>" + Rev("ins", "") + "</w:rPr></w:pPr></w:p>");
  EXPECT_EQ(last.text, u"a\n\n" + kEnd);
  ASSERT_EQ(last.revisions.size(), 1u);
  // Position 0 is "a", 1 its line feed, 2 the revised mark and 3 the closing null, which stays
  // outside the range.
  EXPECT_EQ(last.revisions[0].start, 2u);
  EXPECT_EQ(last.revisions[0].end, 3u);
  // A mark revision without an id is none.
  EXPECT_TRUE(Import("<w:p><w:pPr><w:rPr><w:ins/></w:rPr></w:pPr>" + R("a") + "</w:p>").revisions.empty());
}

TEST(TrackedChanges, RowRevisionsSpanTheirRows) {
  const std::string cell1 = "<w:tc><w:p>" + R("c1") + "</w:p></w:tc>";
  const std::string cell2 = "<w:tc><w:p>" + R("c2") + "</w:p></w:tc>";
  const std::string body = "<w:tbl><w:tr>" + cell1 + cell2 + "</w:tr><w:tr><w:trPr>" + Rev("del", "", " w:id=\"7\" w:author=\"Cy\"") +
                           "</w:trPr>" + cell1 + cell2 + "</w:tr></w:tbl><w:p/>";
  const RevisedStory s = Import(body);
  // The empty last paragraph adds no line feed of its own; it shows only as the closing null. Each
  // row is 6 characters long, so the deleted one runs from 6 to 12.
  EXPECT_EQ(s.text, u"c1\nc2\nc1\nc2\n" + kEnd);
  ASSERT_EQ(s.revisions.size(), 1u);
  EXPECT_EQ(s.revisions[0].kind, kDel);
  EXPECT_EQ(s.revisions[0].author, u"Cy");
  EXPECT_EQ(s.Covered(s.revisions[0]), u"c1\nc2\n") << "the second row, both cells";
  EXPECT_EQ(s.Live(), u"c1\nc2\n" + kEnd);
  // The row's deleted runs add nothing outside it.
  const std::string deletedRuns = "<w:tc><w:p>" + Rev("del", D("d1"), " w:id=\"8\" w:author=\"Cy\"") + "</w:p></w:tc>";
  const RevisedStory t = Import("<w:tbl><w:tr><w:trPr>" + Rev("del", "", " w:id=\"7\" w:author=\"Cy\"") + "</w:trPr>" +
                                deletedRuns + "</w:tr></w:tbl><w:p>" + R("z") + "</w:p>");
  // The row's range and the run's range both cover "d1", but a character counts as deleted once
  // however many ranges hold it. The line feed is deleted through the row alone, since the run's
  // deletion does not reach the mark.
  EXPECT_EQ(t.Live(), u"z\n" + kEnd);
  EXPECT_EQ(t.UnderDeletion(), u"d1\n");
  // A row revision without an id is none.
  EXPECT_TRUE(Import("<w:tbl><w:tr><w:trPr><w:ins/></w:trPr>" + cell1 + "</w:tr></w:tbl><w:p/>").revisions.empty());
}

// Here the revision elements stand around whole paragraphs, and the paragraphs carry no revision
// on their own marks. The deletion must still take in the mark, covering 0 to 2, unlike a deletion
// around runs, which leaves the mark live.
TEST(TrackedChanges, BlockLevelRevisionsHoldParagraphs) {
  const RevisedStory s = Import(Rev("del", "<w:p>" + D("x") + "</w:p>") + "<w:p>" + R("y") + "</w:p>" +
                                Rev("ins", "<w:p>" + R("z") + "</w:p>", " w:id=\"3\""));
  EXPECT_EQ(s.text, u"x\ny\nz\n" + kEnd);
  EXPECT_EQ(s.Live(), u"y\nz\n" + kEnd);
  EXPECT_EQ(s.UnderDeletion(), u"x\n") << "the paragraph written inside the deletion, its mark too";
}

}  // namespace
}  // namespace zvtest
