// The footnotes part: the two separators, one note per host footnote numbered as the
// main text's references, a note without text, and bookmarks kept inside their note.
// Most documents are small packages through the import, as a host hands them over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/export/exportfixtures.h"
#include "tests/export/stylefixtures.h"
#include "tests/import/packages.h"

namespace {

using namespace efx;
using qo::dom::Node;

// Prefix shared by the content types in this file. The part's own word and "+xml" are appended, so
// kWml + "styles+xml" gives the type of the styles part.
const std::string kWml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
const std::string kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Wraps the body in a w: root element that declares just the w prefix. The body goes in as it is,
// unescaped, so a caller passes well-formed XML whose prefixes are limited to w.
std::string WordRoot(const std::string& name, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:" + name + " xmlns:w=\"" + zvtest::kWordNs + "\">" + body +
         "</w:" + name + ">";
}

// A package with a styles part and, when notes is not empty, a footnotes part that holds
// the separators and the notes (id, content).
std::string NotesPackage(const std::string& body, const std::vector<std::pair<int, std::string>>& notes) {
  // The strings for relationships and content types grow together with the list of parts: a part
  // added to one has to be added to the others, or the package contradicts itself. rId1 is taken
  // here, so the footnotes use rId2.
  std::string rels = zvtest::Relationship("rId1", kRelBase + "styles", "styles.xml");
  std::string overrides = "<Override PartName=\"/word/styles.xml\" ContentType=\"" + kWml + "styles+xml\"/>";
  std::vector<zvtest::Entry> more = {
      {"word/styles.xml", WordRoot("styles", "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                                             "<w:name w:val=\"Normal\"/></w:style>")}};
  // With no notes there is no part, no relationship and no content type for them, which is how a
  // plain document looks.
  if (!notes.empty()) {
    // The separators occupy the ids -1 and 0, so the ids passed in notes have to start at 1 to
    // stay unique.
    std::string xml =
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
        "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>"
        "</w:footnote>";
    // Notes are stored in the order given, not in the order of their references, which lets a test
    // make the two orders differ.
    for (const auto& [id, content] : notes) xml += "<w:footnote w:id=\"" + std::to_string(id) + "\">" + content + "</w:footnote>";
    more.push_back({"word/footnotes.xml", WordRoot("footnotes", xml)});
    rels += zvtest::Relationship("rId2", kRelBase + "footnotes", "footnotes.xml");
    overrides += "<Override PartName=\"/word/footnotes.xml\" ContentType=\"" + kWml + "footnotes+xml\"/>";
  }
  // This has to follow the block above, because rels is complete only once the footnotes
  // relationship may have been added.
  more.push_back({"word/_rels/document.xml.rels", zvtest::Relationships(rels)});
  return zvtest::Package(zvtest::Document(body), more, overrides);
}

// The id has to match one in the notes given to NotesPackage for the reference to lead anywhere.
std::string Reference(int id) { return "<w:r><w:footnoteReference w:id=\"" + std::to_string(id) + "\"/></w:r>"; }
// A note without a w:footnoteRef of its own, so a mark found after the export was not copied from
// this XML. The text is not escaped.
std::string TextNote(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// A default-made value stands for a failed import: an empty package and two null trees. Tests
// therefore assert on the package or the trees before they follow a pointer.
struct NoteExport {
  Bytes package;
  qo::dom::NodePtr document;
  qo::dom::NodePtr footnotes;  // null without the part
};

// Braced members are initialised from left to right, so PartTree runs after the document has been
// moved out of e. The package is copied, which leaves e still holding it for that call.
NoteExport ExportHost(const Bytes& doc) {
  ExportedDoc e = ExportSound(doc);
  return {e.package, std::move(e.document), e.PartTree("word/footnotes.xml")};
}

// A failed import is recorded with the tool's output and gives an empty NoteExport instead of
// ending the test, since a helper that returns a value cannot use ASSERT. The caller has to check
// the result.
NoteExport ExportImported(const std::string& docx, const std::string& flags = "") {
  std::string said;
  const Bytes doc = ImportWithTool(docx, &said, flags);
  EXPECT_FALSE(doc.empty()) << said;
  return doc.empty() ? NoteExport{} : ExportHost(doc);
}

// The w:footnote children of the part's root, in order.
std::vector<const Node*> Notes(const Node& footnotes) {
  // The two separators are in this list as well, so the first real note is at index 2. The
  // pointers lead into the tree, which has to outlive them.
  const auto roots = All(footnotes, u"w:footnotes");
  return roots.empty() ? std::vector<const Node*>{} : Children(*roots[0]);
}

// Joins the texts with nothing between them, so runs and paragraphs are not told apart. A
// reference mark has no w:t and leaves no trace here.
std::string TextsOf(const Node& n) {
  std::string t;
  for (const Node* x : All(n, u"w:t")) t += Text(*x);
  return t;
}

// The elements of a run after its properties.
std::string RunShape(const Node& run) {
  // Each name is followed by a space, so a run that holds the mark and nothing else gives
  // "w:footnoteRef " with the trailing space.
  std::string shape;
  for (const Node* c : Children(run))
    if (c->qualifiedName != u"w:rPr") shape += Utf8(c->qualifiedName) + " ";
  return shape;
}

TEST(FootnotesPart, WithoutNotesThereIsNoPartAndNoRelationship) {
  struct Case {
    const char* name;
    std::string docx;
  };
  // The second source does have a footnotes part, but no reference leads to its note. Both must
  // give the same result: the references decide, not the presence of the part in the source.
  const Case cases[] = {
      {"no footnotes part", NotesPackage(TextNote("plain"), {})},
      {"a footnotes part no reference uses", NotesPackage(TextNote("plain"), {{1, TextNote("unused")}})},
  };
  for (const Case& c : cases) {
    const NoteExport e = ExportImported(c.docx);
    ASSERT_FALSE(e.package.empty()) << c.name;
    Package p(e.package);
    // Absence is checked in three places, since a relationship or a content type left behind would
    // name a part the package does not hold.
    EXPECT_FALSE(p.Has("word/footnotes.xml")) << c.name;
    EXPECT_EQ(p.Text("word/_rels/document.xml.rels").find("relationships/footnotes"), std::string::npos) << c.name;
    EXPECT_EQ(p.Text("[Content_Types].xml").find("footnotes+xml"), std::string::npos) << c.name;
  }
}

// The k-th reference of the main text and the k-th note both get id k, whatever ids the
// source gave them; the separators come first, and each note opens with its mark.
TEST(FootnotesPart, NotesAreNumberedAsTheirReferences) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::pair<int, std::string>> notes;
    std::vector<std::string> expected;  // the note texts in reference order
  };
  // In the second case the references 4, 2, 9 become 1, 2, 3, while the source stores the notes as
  // 2, 4, 9; the expected texts are thus four, two, nine. Note 4 brings its own w:footnoteRef,
  // which shows that an existing mark is not doubled.
  const Case cases[] = {
      {"one note", "<w:p><w:r><w:t>Text</w:t></w:r>" + Reference(5) + "</w:p>", {{5, TextNote("only")}}, {"only"}},
      {"three notes in another order",
       "<w:p><w:r><w:t>One</w:t></w:r>" + Reference(4) + "<w:r><w:t> two</w:t></w:r>" + Reference(2) +
           "</w:p><w:p><w:r><w:t>Three</w:t></w:r>" + Reference(9) + "</w:p>",
       {{2, TextNote("two")}, {4, "<w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>four</w:t></w:r></w:p>"},
        {9, TextNote("nine")}},
       {"four", "two", "nine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NoteExport e = ExportImported(NotesPackage(c.body, c.notes));
    ASSERT_TRUE(e.document && e.footnotes);
    const auto references = All(*e.document, u"w:footnoteReference");
    ASSERT_EQ(references.size(), c.expected.size());
    // References come in document order, so position k counted from 0 must carry the id k + 1.
    for (size_t k = 0; k < references.size(); ++k) EXPECT_EQ(Attr(*references[k], u"w:id"), std::to_string(k + 1));

    const auto notes = Notes(*e.footnotes);
    // The two extra children are the separators.
    ASSERT_EQ(notes.size(), c.expected.size() + 2);
    const std::pair<const char*, const char16_t*> separators[] = {{"separator", u"w:separator"},
                                                                  {"continuationSeparator", u"w:continuationSeparator"}};
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(Attr(*notes[k], u"w:type"), separators[k].first);
      EXPECT_EQ(Attr(*notes[k], u"w:id"), k == 0 ? "-1" : "0");
      EXPECT_EQ(All(*notes[k], separators[k].second).size(), 1u);
      // A w:line of 240 with the rule auto is single line spacing, and w:after 0 adds no space
      // below the separator.
      const auto spacing = All(*notes[k], u"w:spacing");
      ASSERT_EQ(spacing.size(), 1u);
      EXPECT_EQ(Attr(*spacing[0], u"w:after") + " " + Attr(*spacing[0], u"w:line") + " " +
                    Attr(*spacing[0], u"w:lineRule"),
                "0 240 auto");
    }
    for (size_t k = 0; k < c.expected.size(); ++k) {
      const Node& note = *notes[k + 2];
      EXPECT_EQ(Attr(note, u"w:id"), std::to_string(k + 1));
      EXPECT_EQ(TextsOf(note), c.expected[k]) << "note " << k + 1;
      // The search covers the whole note, so a second mark further down would fail here. The check
      // of the first run below then fixes where the one mark stands.
      const auto marks = All(note, u"w:footnoteRef");
      ASSERT_EQ(marks.size(), 1u) << "note " << k + 1;
      EXPECT_TRUE(marks[0]->attributes.empty()) << "the mark carries no attribute";
      EXPECT_EQ(RunShape(*All(note, u"w:r")[0]), "w:footnoteRef ") << "the note's first run is its mark";
    }
    // The main text points to a note with w:footnoteReference; the mark element w:footnoteRef
    // belongs inside the notes.
    EXPECT_TRUE(All(*e.document, u"w:footnoteRef").empty());
  }
}

// pandoc reads each note at its reference.
TEST(FootnotesPart, PandocReadsTheNotesAtTheirReferences) {
  int status = 0;
  RunCommand("pandoc --version", status);
  if (status != 0) GTEST_SKIP() << "pandoc is not installed";
  // Reference 3 comes before reference 1, so the note stored last must be read first. A writer
  // that kept the stored order would swap the two texts.
  const NoteExport e = ExportImported(NotesPackage(
      "<w:p><w:r><w:t>One</w:t></w:r>" + Reference(3) + "<w:r><w:t> two</w:t></w:r>" + Reference(1) + "</w:p>",
      {{1, TextNote("second")}, {3, TextNote("first")}}));
  ASSERT_FALSE(e.package.empty());
  char path[] = "/tmp/zv_notes_pandoc_XXXXXX";
  // mkstemp creates the file under a fresh name. The descriptor is closed at once because the
  // stream below opens the same path again.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // The stream is a temporary destroyed at the end of this statement, so the data is flushed and
  // the file closed before pandoc reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(e.package.data()),
                                              static_cast<std::streamsize>(e.package.size()));
  // Without --wrap=none pandoc could break a line inside one of the strings searched for below.
  const std::string plain = RunCommand("pandoc -f docx -t plain --wrap=none " + ShellQuote(path), status);
  unlink(path);
  EXPECT_EQ(status, 0) << plain;
  EXPECT_NE(plain.find("One[1] two[2]"), std::string::npos) << plain;
  EXPECT_NE(plain.find("[1] first"), std::string::npos) << plain;
  EXPECT_NE(plain.find("[2] second"), std::string::npos) << plain;
}

// A host footnote without a payload is written as the mark alone.
TEST(FootnotesPart, AnEmptyPayloadGivesOnlyTheMark) {
  StyleSpec normal;
  normal.name = u"Normal";
  fx::BlockLayout b = StyledBlock(u"ab*", 1);
  // The bit for note entries sits in G, and F carries kSecondFlagWord along with it.
  b.F |= qo::section_flag::kSecondFlagWord;
  b.G |= qo::section_flag2::kNoteEntries;
  // The anchor is the third character (offsets 2 to 3); the record holds no block.
  b.sections[qo::kSecNoteEntries] = W().U16(1).U32(2).U32(3).U32(0x04000000).U32(255).U8(60).U32(0).U16(0).U32(0)
                                        .Zeros(16).b;
  const NoteExport e = ExportHost(StyledDoc({normal}, {b}));
  ASSERT_TRUE(e.document && e.footnotes);
  // The anchor character is replaced by the reference and must not show up as text: "ab*" comes
  // out as "ab".
  EXPECT_EQ(ParagraphTexts(*e.document)[0], "ab");
  ASSERT_EQ(All(*e.document, u"w:footnoteReference").size(), 1u);
  const auto notes = Notes(*e.footnotes);
  // Two separators and the one note, which is at index 2.
  ASSERT_EQ(notes.size(), 3u);
  const auto paragraphs = All(*notes[2], u"w:p");
  // One paragraph with one run, and in it nothing but the mark.
  ASSERT_EQ(paragraphs.size(), 1u);
  const auto runs = All(*paragraphs[0], u"w:r");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(RunShape(*runs[0]), "w:footnoteRef ");
}

// A bookmark of a note stays in that note, and the main text's in the main text.
TEST(FootnotesPart, ABookmarkStaysInsideItsNote) {
  // The bookmark in the main text has the id 0 and the one in the note has 5; the names are what
  // the checks go by.
  const std::string body = "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"inMain\"/><w:r><w:t>Main</w:t></w:r>"
                           "<w:bookmarkEnd w:id=\"0\"/>" + Reference(1) + Reference(2) + "</w:p>";
  const NoteExport e = ExportImported(
      NotesPackage(body, {{1, TextNote("plain")},
                          {2, "<w:p><w:r><w:t>a </w:t></w:r><w:bookmarkStart w:id=\"5\" w:name=\"inNote\"/>"
                              "<w:r><w:t>marked</w:t></w:r><w:bookmarkEnd w:id=\"5\"/></w:p>"}}),
      "4000000");
  ASSERT_TRUE(e.document && e.footnotes);
  // The cast on the last line is needed: both returns of the lambda must have the same type, and a
  // bare nullptr would not match const Node*.
  auto named = [](const Node& n, const std::string& name) {
    for (const Node* s : All(n, u"w:bookmarkStart"))
      if (Attr(*s, u"w:name") == name) return s;
    return static_cast<const Node*>(nullptr);
  };
  // Each name is looked for in both parts, so a bookmark that is lost fails as well as one that
  // lands in the wrong part.
  EXPECT_TRUE(named(*e.document, "inMain"));
  EXPECT_FALSE(named(*e.document, "inNote"));
  EXPECT_FALSE(named(*e.footnotes, "inMain"));
  const auto notes = Notes(*e.footnotes);
  // Two separators, the plain note and the marked one, which is therefore at index 3.
  ASSERT_EQ(notes.size(), 4u);
  const Node* start = named(*notes[3], "inNote");
  ASSERT_TRUE(start) << "the bookmark is in the second note";
  // The id is taken from the output, since the export need not keep the source's 5. Start and end
  // only have to agree with each other.
  const std::string id = Attr(*start, u"w:id");
  size_t ends = 0;
  for (const Node* end : All(*notes[3], u"w:bookmarkEnd")) ends += Attr(*end, u"w:id") == id;
  EXPECT_EQ(ends, 1u);
  // The range keeps the text it marked.
  const std::string noteXml = Package(e.package).Text("word/footnotes.xml");
  // A missing start gives npos, which fails the comparison below. A missing end has already failed
  // the count above.
  const size_t from = noteXml.find("w:name=\"inNote\""), to = noteXml.find("<w:bookmarkEnd w:id=\"" + id + "\"");
  ASSERT_LT(from, to);
  EXPECT_NE(noteXml.substr(from, to - from).find(">marked<"), std::string::npos);
}

}  // namespace
