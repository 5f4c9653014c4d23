// Comments: the comments part becomes the main story's comment records with their
// plain text, author and date; the range markers of the main text give their ranges;
// the extension parts thread replies and replace dates; and nothing a comment holds
// reaches the main text.
#include "tests/import/fieldfixture.h"
#include "tests/import/linkfixture.h"
#include "tests/import/notesfixture.h"
#include "tests/pinnedzone.h"

namespace zvtest {
namespace {

// FILETIME of a time since 1970 in UTC.
uint64_t FileTime(uint64_t unixSeconds) { return (unixSeconds + 11644473600ull) * 10000000ull; }
// Base for the expected dates: a test adds the seconds of the day and converts with FileTime, so
// k2024March1 + 9 * 3600 is 09:00 UTC on that day.
constexpr uint64_t k2024March1 = 1709251200;  // 2024-03-01T00:00:00Z

WordPart CommentsPart(const std::string& comments) {
  return WordPart{kCommentsRelType, "comments.xml", CommentsXml(comments), ""};
}

// The options default to 0, so neither fields nor form fields are asked for unless a test sets a
// bit.
FieldImport Import(const std::string& package, uint32_t options = 0) {
  return ImportFields(package, options, nullptr, ScriptedHooks());
}

// Goes from body and parts to the parsed notes and comments in one step. An import without a
// document comes back as an empty result, so the reader is not run on an empty buffer; a test that
// needs the text, fields and comments of one import calls Import and ReadNotesAndComments itself.
MainNotesAndComments ImportComments(const std::string& body, const std::vector<WordPart>& parts,
                                    uint32_t options = 0) {
  const FieldImport f = Import(PackageWithParts(body, parts), options);
  if (f.result.doc.empty()) return {};
  return ReadNotesAndComments(f.result.doc);
}

// Empty text gives a paragraph without a run. That differs from passing no paragraph at all: the
// first is expected to give a comment holding just CR LF, the second no comment.
std::string Para(const std::string& text) { return text.empty() ? "<w:p/>" : P(Text(text)); }

// A main paragraph "x", then the comment's range over "ab", then "y".
std::string Ranged(int id) { return P(Text("x") + RangeStart(id) + Text("ab") + RangeEnd(id) + Text("y")); }

// Runs one import per case and compares the kept comments in order. A case fails on a wrong count
// before texts and authors are looked at, so a comment that should have been dropped shows up as a
// size mismatch.
TEST(Comments, TextAuthorAndRange) {
  struct Case {
    const char* name;
    std::string comment;  // the w:comment element(s)
    std::string body;
    // The kept comments in order: text and author; none when the comment is dropped.
    std::vector<std::pair<std::u16string, std::u16string>> expected;
  };
  // CR LF stands between paragraphs and not after the last, so A and B give "A\r\nB". The lone
  // empty paragraph is the exception and keeps one. The later cases keep the comment itself valid
  // and vary the markers: a range needs both ends, in order, with something between them.
  const Case cases[] = {
      {"one paragraph", Comment(1, "Ann", Para("Hi")), Ranged(1), {{u"Hi", u"Ann"}}},
      {"two paragraphs join with CR LF", Comment(1, "Ann", Para("A") + Para("B")), Ranged(1), {{u"A\r\nB", u"Ann"}}},
      {"one empty paragraph keeps its CR LF", Comment(1, "Ann", Para("")), Ranged(1), {{u"\r\n", u"Ann"}}},
      {"no paragraph: dropped", Comment(1, "Ann", ""), Ranged(1), {}},
      {"tab and non-breaking hyphen",
       Comment(1, "Ann", P(Text("a") + "<w:r><w:tab/><w:t>b</w:t><w:noBreakHyphen/><w:t>c</w:t></w:r>")), Ranged(1),
       {{u"a\tb-c", u"Ann"}}},
      {"breaks, symbols, soft hyphens and carriage returns add nothing",
       Comment(1, "Ann", P("<w:r><w:t>a</w:t><w:br/><w:cr/><w:softHyphen/><w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/>"
                           "<w:t>b</w:t></w:r>")),
       Ranged(1), {{u"ab", u"Ann"}}},
      {"deleted text is not comment text",
       Comment(1, "Ann", P(Text("a") + "<w:del w:id=\"9\" w:author=\"x\"><w:r><w:delText>gone</w:delText></w:r></w:del>" +
                           "<w:ins w:id=\"8\" w:author=\"x\">" + Text("b") + "</w:ins>")),
       Ranged(1), {{u"ab", u"Ann"}}},
      {"the author is trimmed", Comment(1, "  Ann  ", Para("t")), Ranged(1), {{u"t", u"Ann"}}},
      {"unknown is no author", Comment(1, "unknown", Para("t")), Ranged(1), {{u"t", u""}}},
      {"blanks are no author", Comment(1, "   ", Para("t")), Ranged(1), {{u"t", u""}}},
      {"no id: dropped", "<w:comment w:author=\"Ann\">" + Para("t") + "</w:comment>", Ranged(1), {}},
      {"start after end: dropped", Comment(1, "Ann", Para("t")),
       P(Text("x") + RangeEnd(1) + Text("ab") + RangeStart(1) + Text("y")), {}},
      {"both markers at one place: dropped", Comment(1, "Ann", Para("t")),
       P(Text("x") + RangeStart(1) + RangeEnd(1) + Text("y")), {}},
      {"no end marker: dropped", Comment(1, "Ann", Para("t")), P(Text("x") + RangeStart(1) + Text("y")), {}},
      {"markers between paragraphs", Comment(1, "Ann", Para("t")),
       RangeStart(1) + P(Text("ab")) + RangeEnd(1) + P(Text("c")), {{u"t", u"Ann"}}},
      {"two comments", Comment(1, "Ann", Para("one")) + Comment(2, "Bob", Para("two")),
       P(RangeStart(1) + Text("a") + RangeStart(2) + Text("b") + RangeEnd(1) + Text("c") + RangeEnd(2)),
       {{u"one", u"Ann"}, {u"two", u"Bob"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MainNotesAndComments m = ImportComments(c.body, {CommentsPart(c.comment)});
    // Must stop the case here, since the loop below indexes the expected list with the positions
    // of the imported one.
    ASSERT_EQ(m.comments.size(), c.expected.size());
    for (size_t i = 0; i < m.comments.size(); ++i) {
      EXPECT_EQ(Shown(m.comments[i].text), Shown(c.expected[i].first)) << i;
      EXPECT_EQ(Shown(m.comments[i].author), Shown(c.expected[i].second)) << i;
      // Ids count from 1 over the kept comments, so the first has id 1 and the second id 2.
      EXPECT_EQ(m.comments[i].id, i + 1) << "ids in the final order";
    }
  }
}

// Start and end are offsets into the main text, with the end exclusive. For "x", "ab", "y" the
// slice of length end minus start has to be the two characters "ab", without the neighbours on
// either side.
TEST(Comments, RangeIsTheCommentedText) {
  const MainNotesAndComments m = ImportComments(Ranged(1), {CommentsPart(Comment(1, "Ann", Para("t")))});
  ASSERT_EQ(m.comments.size(), 1u);
  EXPECT_EQ(Shown(m.text.substr(m.comments[0].start, m.comments[0].end - m.comments[0].start)), Shown(u"ab"));
  // The flags of a comment that starts a thread. A reply is expected to have 0x0608, which adds
  // the bit 0x0200.
  EXPECT_EQ(m.comments[0].flags, 0x0408);
}

// Two comments on the same range with equal text but different authors. The text names have to
// match and the author names have to differ, so a name follows the content it stands for and not
// the comment it belongs to.
TEST(Comments, SameTextSameName) {
  const MainNotesAndComments m =
      ImportComments(P(RangeStart(1) + RangeStart(2) + Text("ab") + RangeEnd(1) + RangeEnd(2)),
                     {CommentsPart(Comment(1, "Ann", Para("Same")) + Comment(2, "Bob", Para("Same")))});
  ASSERT_EQ(m.comments.size(), 2u);
  EXPECT_EQ(m.comments[0].textName, m.comments[1].textName);
  EXPECT_NE(m.comments[0].authorName, m.comments[1].authorName);
}

TEST(Comments, NothingOfACommentReachesTheMainText) {
  struct Case {
    const char* name;
    std::string paragraphs;
    std::u16string text;
  };
  // Every case has the same readable text "r" wrapped in markup that means something in a main
  // story: field marks, a list number, a table, a bookmark. Instructions such as PAGE or DATE must
  // not show up in the comment, even when the field is never closed.
  const Case cases[] = {
      {"an open begin mark", P("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>" + Instr("PAGE") + Text("r")), u"r"},
      {"a begin and separate without end", P(Begin() + Instr("DATE") + Separate() + Text("r")), u"r"},
      {"a whole field keeps its result", P(Field("DATE", "r")), u"r"},
      {"a simple field", P(Simple("DATE", "r")), u"r"},
      {"a symbol", P("<w:r><w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/><w:t>r</w:t></w:r>"), u"r"},
      {"a hyperlink", P("<w:hyperlink w:anchor=\"x\">" + Text("r") + "</w:hyperlink>"), u"r"},
      {"a direction mark", P("<w:dir w:val=\"rtl\">" + Text("r") + "</w:dir>"), u"r"},
      {"a numbered paragraph",
       "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>" + Text("r") + "</w:p>",
       u"r"},
      {"a table", "<w:tbl><w:tr><w:tc><w:p>" + Text("r") + "</w:p></w:tc></w:tr></w:tbl>", u"r"},
      {"a bookmark", P("<w:bookmarkStart w:id=\"1\" w:name=\"b\"/>" + Text("r") + "<w:bookmarkEnd w:id=\"1\"/>"), u"r"},
  };
  // Both modes are needed because the field kept from the main text makes a stray field from the
  // comment visible as an extra id.
  for (uint32_t options : {0u, static_cast<uint32_t>(ZV_FS_KEEP_FIELDS)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << ", options " << options);
      // The second paragraph has a field of its own after the commented one. An unclosed field
      // mark that leaked out of the comment would disturb this DATE field or the text "de" around
      // it.
      const std::string body = P(RangeStart(1) + Text("main") + RangeEnd(1)) + P(Field("DATE", "d") + Text("e"));
      const FieldImport f = Import(PackageWithParts(body, {CommentsPart(Comment(1, "Ann", c.paragraphs))}), options);
      ASSERT_FALSE(f.result.doc.empty());
      const MainNotesAndComments m = ReadNotesAndComments(f.result.doc);
      // Two paragraphs, each closed by a line feed, then the one NUL that ends the text as it is
      // read back. Anything leaking from the comment would lengthen this string.
      EXPECT_EQ(Shown(m.text), Shown(std::u16string(u"main\nde\n") + u'\0'));
      ASSERT_EQ(m.comments.size(), 1u);
      EXPECT_EQ(Shown(m.comments[0].text), Shown(c.text));
      // Only the main text's own field: kept in keep-fields mode, none otherwise.
      EXPECT_EQ(f.main.Ids(), options ? std::vector<uint16_t>{1} : std::vector<uint16_t>{});
      // The field data has to agree with the ids found in the runs: one entry with
      // ZV_FS_KEEP_FIELDS, none without.
      EXPECT_TRUE(f.main.fields.size() == (options ? 1u : 0u));
      qo::DocDataView d;
      ASSERT_NE(HostDocData(f.result.doc, d), nullptr);
    }
  }
}

// The zone string follows the POSIX sign rule, so CET-1 lies one hour ahead of UTC. The Z in
// w:date is not taken at its word: 10:00 is read as local time, which makes 09:00 UTC the expected
// value.
TEST(Comments, DatesAreLocalTimeTurnedToUtc) {
  const PinnedZone zone("CET-1");
  const MainNotesAndComments m =
      ImportComments(Ranged(1), {CommentsPart(Comment(1, "Ann", Para("t"), "2024-03-01T10:00:00Z"))});
  ASSERT_EQ(m.comments.size(), 1u);
  EXPECT_EQ(m.comments[0].date, FileTime(k2024March1 + 9 * 3600));
}

// The root declares the w15 prefix itself, so the children passed in can use it without a
// declaration of their own. The two helpers below do the same for their prefixes.
std::string CommentsEx(const std::string& children) {
  return std::string("<w15:commentsEx xmlns:w15=\"") + kW15Ns + "\">" + children + "</w15:commentsEx>";
}
std::string CommentsIds(const std::string& children) {
  return std::string("<w16cid:commentsIds xmlns:w16cid=\"") + kW16cidNs + "\">" + children + "</w16cid:commentsIds>";
}
std::string CommentsExtensible(const std::string& children) {
  return std::string("<w16cex:commentsExtensible xmlns:w16cex=\"") + kW16cexNs + "\">" + children +
         "</w16cex:commentsExtensible>";
}
// The paraId is the key by which the extension parts refer to a comment, through one of its
// paragraphs. The w14 prefix is not declared here and has to be in scope where the paragraph is
// placed.
std::string KeyedPara(const char* paraId, const std::string& text) {
  return "<w:p w14:paraId=\"" + std::string(paraId) + "\">" + Text(text) + "</w:p>";
}

// A reply written before its first comment, both on the same text: threading puts the
// first comment first and marks the other a reply.
TEST(Comments, CommentsExtendedThreadsReplies) {
  const std::string comments = Comment(0, "Bob", KeyedPara("00000002", "reply")) +
                               Comment(1, "Ann", KeyedPara("00000001", "first"));
  const std::string body = P(RangeStart(0) + RangeStart(1) + Text("ab") + RangeEnd(0) + RangeEnd(1));
  // The first entry links paragraph 00000002 to its parent 00000001, which makes Bob's comment the
  // reply to Ann's. The second entry has no parent and so starts the thread.
  const std::string ex = CommentsEx("<w15:commentEx w15:paraId=\"00000002\" w15:paraIdParent=\"00000001\"/>"
                                    "<w15:commentEx w15:paraId=\"00000001\"/>");
  const MainNotesAndComments m =
      ImportComments(body, {CommentsPart(comments), {kCommentsExRelType, "commentsExtended.xml", ex, ""}});
  ASSERT_EQ(m.comments.size(), 2u);
  EXPECT_EQ(Shown(m.comments[0].text), Shown(u"first"));
  EXPECT_EQ(m.comments[0].flags, 0x0408);
  EXPECT_EQ(Shown(m.comments[1].text), Shown(u"reply"));
  EXPECT_EQ(m.comments[1].flags, 0x0608) << "a reply";

  // Without the part both are first comments, in their own order.
  const MainNotesAndComments plain = ImportComments(body, {CommentsPart(comments)});
  // The same comments without the extension part: nothing links them, so the order in the comments
  // part stands and neither is marked as a reply.
  ASSERT_EQ(plain.comments.size(), 2u);
  EXPECT_EQ(Shown(plain.comments[0].text), Shown(u"reply"));
  EXPECT_EQ(plain.comments[1].flags, 0x0408);
}

// The parent key 0000000F belongs to no paragraph. The comment is then left out altogether,
// although its own text and range are complete; it does not turn into a first comment.
TEST(Comments, ReplyToAMissingCommentIsDropped) {
  const std::string comments = Comment(1, "Bob", KeyedPara("00000002", "orphan"));
  const std::string ex = CommentsEx("<w15:commentEx w15:paraId=\"00000002\" w15:paraIdParent=\"0000000F\"/>");
  const MainNotesAndComments m =
      ImportComments(Ranged(1), {CommentsPart(comments), {kCommentsExRelType, "commentsExtended.xml", ex, ""}});
  EXPECT_TRUE(m.comments.empty());
}

// The date is reached through two keys: the paraId leads to a durableId in the ids part, and that
// one to dateUtc in the extensible part. Without the ids part the chain has no middle link. The
// zone is UTC0, so w:date is expected as written.
TEST(Comments, ExtensibleDatesNeedTheIdsPart) {
  const PinnedZone zone("UTC0");
  const std::string comments = Comment(1, "Ann", KeyedPara("0000000A", "t"), "2024-03-01T10:00:00Z");
  const WordPart ids{kCommentIdsRelType, "commentsIds.xml",
                     CommentsIds("<w16cid:commentId w16cid:paraId=\"0000000A\" w16cid:durableId=\"12345678\"/>"), ""};
  const WordPart extensible{
      kCommentsExtensibleRelType, "commentsExtensible.xml",
      CommentsExtensible("<w16cex:commentExtensible w16cex:durableId=\"12345678\" w16cex:dateUtc=\"2024-03-01T12:30:00Z\"/>"),
      ""};
  struct Case {
    const char* name;
    std::vector<WordPart> extra;
    uint64_t date;
  };
  // 12 * 3600 + 1800 seconds is 12:30, the time in the extensible part; 10 * 3600 is the 10:00 of
  // w:date, which stays whenever the chain is incomplete.
  const Case cases[] = {
      {"with both parts the UTC date replaces w:date", {ids, extensible}, FileTime(k2024March1 + 12 * 3600 + 1800)},
      {"without the ids part it is ignored", {extensible}, FileTime(k2024March1 + 10 * 3600)},
      {"the ids part alone changes no date", {ids}, FileTime(k2024March1 + 10 * 3600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WordPart> parts = {CommentsPart(comments)};
    parts.insert(parts.end(), c.extra.begin(), c.extra.end());
    const MainNotesAndComments m = ImportComments(Ranged(1), parts);
    ASSERT_EQ(m.comments.size(), 1u);
    EXPECT_EQ(m.comments[0].date, c.date);
  }
}

// A comments part that is present but cannot be read fails the whole import with code 2, and so
// does a malformed extension part. A part that is named but not in the package is no error.
TEST(Comments, ResultCodesOfTheCommentsParts) {
  const std::string body = Ranged(1);
  // This prefix brings its own XML declaration, so the case using it cuts the first 38 characters
  // from what CommentsXml returns. That count has to follow any change in how CommentsXml begins
  // its output.
  const std::string doctype = "<?xml version=\"1.0\"?><!DOCTYPE x SYSTEM \"http://example.invalid/x.dtd\">";
  struct Case {
    const char* name;
    std::vector<WordPart> parts;
    uint16_t code;
  };
  const Case cases[] = {
      {"malformed comments", {{kCommentsRelType, "comments.xml", "<w:comments><w:comment", ""}}, 2},
      {"a DOCTYPE in the comments",
       {{kCommentsRelType, "comments.xml", doctype + CommentsXml(Comment(1, "A", Para("t"))).substr(38), ""}}, 2},
      {"malformed commentsExtended",
       {CommentsPart(Comment(1, "A", Para("t"))), {kCommentsExRelType, "commentsExtended.xml", "<w15:commentsEx", ""}},
       2},
      {"named but missing", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string package = PackageWithParts(body, c.parts);
    // An empty parts list marks the case with a dangling relationship: the package is built again
    // with a relationship to comments.xml and no such file in it.
    if (c.parts.empty()) {
      package = Package(Document(body), {{"word/_rels/document.xml.rels",
                                          Relationships(Relationship("rId9", kCommentsRelType, "comments.xml"))}});
    }
    EXPECT_EQ(ImportBlock(package, nullptr, 1800, ScriptedHooks()).code, c.code);
  }
}

}  // namespace
}  // namespace zvtest
