// Footnotes: referenced notes become note stories that travel behind their note entries
// in the main story's block, everything else of the footnotes part is dropped, the
// sections' w:footnotePr gives the document's note numbering, and endnotes are never
// imported.
#include "tests/import/fieldfixture.h"
#include "tests/import/linkfixture.h"
#include "tests/import/notesfixture.h"
#include "tests/import/openedpackage.h"

namespace zvtest {
namespace {

// The part's own relationships default to none; only the link test passes some. Tests that also
// need a header list this part first and the header second, and their section then names the
// header as rIdP1, so swapping the two in the parts list would make that id reach the footnotes
// instead.
WordPart Footnotes(const std::string& notes, const std::string& rels = "") {
  return WordPart{kFootnotesRelType, "footnotes.xml", FootnotesXml(notes), rels};
}

// The tests that look at the header or at the raw document bytes call this directly; those that
// need only the main story and its notes go through ImportNotes(). With options left at 0,
// ZV_FS_KEEP_FIELDS is off.
FieldImport Import(const std::string& package, uint32_t options = 0) {
  return ImportFields(package, options, nullptr, ScriptedHooks());
}

MainNotesAndComments ImportNotes(const std::string& package, uint32_t options = 0) {
  const FieldImport f = Import(package, options);
  // A failed import yields no document, and the empty value returned then fails the caller's own
  // checks: the table test expects a non-empty main text in each case, and the other callers
  // assert a note count above zero before they index the notes.
  if (f.result.doc.empty()) return {};
  return ReadNotesAndComments(f.result.doc);
}

// The main story's text without its final characters (each block's closing one).
std::u16string MainText(const MainNotesAndComments& m) {
  std::u16string t;
  for (char16_t c : m.text) {
    // Zeros are dropped wherever they stand and not just at the end, so a main story spread over
    // several blocks compares as one string. Expected texts therefore end with the last
    // paragraph's "\n" and hold no closing character.
    if (c != 0) t.push_back(c);
  }
  return t;
}

// Each case imports a one-paragraph body with its own footnotes part, then compares the main text
// and the note behind each entry. A written reference is the single character '1' whichever note
// it names: the case with two different notes expects "11", not "12", so the character is no
// running number. A reference that writes nothing leaves neither a character nor an entry.
TEST(Footnotes, ReferencedNotesFollowTheirEntries) {
  struct Case {
    const char* name;
    std::string notes;
    std::string body;
    std::u16string mainText;                 // without the closing character
    // Matched to the entries by index, in the order of the references in the body. A note
    // referenced twice is therefore listed twice, once behind each entry.
    std::vector<std::u16string> noteTexts;  // by entry; "-" for an entry without a block
  };
  // The two special notes that Word keeps in a footnotes part, with ids -1 and 0. They are real
  // w:footnote elements with ids, so a lookup by id alone would find them; the cases that
  // reference them check that their type keeps them out.
  const std::string separators = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                                 "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r>"
                                 "<w:continuationSeparator/></w:r></w:p></w:footnote>";
  // The duplicate-id case fixes that the first note with an id wins. In the nested case note 1
  // refers to note 2, and both the character and note 2 must be missing: the main story has one
  // entry, and its text is "In" alone.
  const Case cases[] = {
      {"one note", separators + Note(1, "First"), P(Text("a") + NoteReference(1) + Text("b")), u"a1b\n", {u"First"}},
      {"a duplicate id drops the second note", Note(1, "First") + Note(1, "Second"),
       P(Text("a") + NoteReference(1)), u"a1\n", {u"First"}},
      {"a reference to a separator writes nothing", separators + Note(1, "First"),
       P(Text("a") + NoteReference(-1) + NoteReference(0) + Text("b")), u"ab\n", {}},
      {"only separators: no note", separators, P(Text("a") + NoteReference(0)), u"a\n", {}},
      {"an unknown id writes nothing", Note(1, "First"), P(Text("a") + NoteReference(7)), u"a\n", {}},
      {"a note referenced twice follows both entries", Note(1, "Twice"),
       P(NoteReference(1) + Text("x") + NoteReference(1)), u"1x1\n", {u"Twice", u"Twice"}},
      {"two paragraphs", "<w:footnote w:id=\"2\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>A</w:t></w:r></w:p>"
                         "<w:p><w:r><w:t>B</w:t></w:r></w:p></w:footnote>",
       P(NoteReference(2)), u"1\n", {u"A\nB"}},
      {"notes in reference order, not part order", Note(1, "One") + Note(2, "Two"),
       P(NoteReference(2) + NoteReference(1)), u"11\n", {u"Two", u"One"}},
      {"a reference inside a note writes nothing",
       "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>In</w:t></w:r>" + NoteReference(2) +
           "</w:p></w:footnote>" + Note(2, "Two"),
       P(NoteReference(1)), u"1\n", {u"In"}},
      {"an unreferenced note appears nowhere", Note(1, "One") + Note(2, "Unseen"), P(NoteReference(1)), u"1\n",
       {u"One"}},
  };
  for (const Case& c : cases) {
    // The trace puts the case name into each failure message, as the checks below are shared by
    // the whole table.
    SCOPED_TRACE(c.name);
    const MainNotesAndComments m = ImportNotes(PackageWithParts(c.body, {Footnotes(c.notes)}));
    EXPECT_EQ(Shown(MainText(m)), Shown(c.mainText));
    // The sizes must agree before the loop, because noteTexts is indexed with the entry's
    // position. An ASSERT failure leaves the whole test, so the cases after it do not run, while a
    // failed EXPECT goes on.
    ASSERT_EQ(m.notes.size(), c.noteTexts.size());
    for (size_t i = 0; i < m.notes.size(); ++i) {
      // An entry in the main story is not enough: its note story must have been found too, or
      // comparing the text would say nothing about where the note went.
      ASSERT_TRUE(m.notes[i].hasBlock) << "entry " << i;
      EXPECT_EQ(Shown(m.notes[i].text), Shown(c.noteTexts[i])) << "entry " << i;
    }
  }
}

// The w:footnoteRef mark is where the note's own text begins. The run in front of it must vanish,
// while the run behind it must survive.
TEST(Footnotes, TextBeforeTheNumberMarkIsDropped) {
  const std::string note = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>lost</w:t></w:r><w:r><w:footnoteRef/></w:r>"
                           "<w:r><w:t xml:space=\"preserve\">  kept</w:t></w:r></w:p></w:footnote>";
  const MainNotesAndComments m = ImportNotes(PackageWithParts(P(NoteReference(1)), {Footnotes(note)}));
  ASSERT_EQ(m.notes.size(), 1u);
  const std::u16string& text = m.notes[0].text;
  EXPECT_EQ(text.find(u"lost"), std::u16string::npos) << Shown(text);
  // Guards the subtraction below: with fewer than four characters, size() - 4 would wrap around
  // and substr() would throw.
  ASSERT_GE(text.size(), 4u);
  // Only the last four characters are compared, so the test does not fix what becomes of the two
  // preserved spaces between the mark and "kept".
  EXPECT_EQ(Shown(text.substr(text.size() - 4)), "kept");
}

// The note ids are 5 and 6, so an importer that took ids for positions in the part would not find
// them. The entries must come out in text order, with the same flags, colour and value for both.
TEST(Footnotes, EntryLayout) {
  const std::string body = P(Text("ab") + NoteReference(5) + Text("c") + NoteReference(6));
  const MainNotesAndComments m = ImportNotes(PackageWithParts(body, {Footnotes(Note(5, "x") + Note(6, "yz"))}));
  ASSERT_EQ(m.notes.size(), 2u);
  struct Want {
    uint32_t start, end;
  };
  // Traced through the body: "ab" fills two characters, so the first reference takes the text from
  // length 2 to 3; "c" makes it 4, and the second reference takes it to 5. An entry thus spans
  // exactly its reference character.
  const Want want[] = {{2, 3}, {4, 5}};  // text lengths before and after the reference character
  for (size_t i = 0; i < 2; ++i) {
    const HostNote& n = m.notes[i];
    EXPECT_EQ(n.start, want[i].start) << i;
    EXPECT_EQ(n.end, want[i].end) << i;
    EXPECT_EQ(n.flags, 0x04000000u) << i;
    EXPECT_EQ(n.color, 255u) << i;
    EXPECT_EQ(n.value, 60u) << i;
    // The id is needed only until the note's story is found, so a finished document must hold 0
    // here, not the 5 or 6 of the source.
    EXPECT_EQ(n.noteId, 0u) << "cleared when the note's block is appended";
  }
  // The second note is checked by its text as well, so that two entries with the right layout but
  // the same note behind both would still fail.
  EXPECT_EQ(Shown(m.notes[1].text), Shown(u"yz"));
}

// The only reference to note 1 stands in the header. The note must then be dropped like an
// unreferenced one, and the header must keep its own text.
TEST(Footnotes, ReferencesOutsideTheMainTextWriteNothing) {
  const std::string header = std::string("<w:hdr xmlns:w=\"") + kWordNs + "\">" + P(Text("h") + NoteReference(1)) +
                             "</w:hdr>";
  const std::string body =
      P(Text("a")) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdP1\"/></w:sectPr>";
  // The header is the second element of the parts list, which is what the body's rIdP1 refers to.
  // The footnotes part has to be present, or the test would pass merely because there was no note
  // to import.
  const FieldImport f = Import(
      PackageWithParts(body, {Footnotes(Note(1, "Only from the header")), {kHeaderRelType, "header1.xml", header, ""}}));
  ASSERT_FALSE(f.result.doc.empty());
  const MainNotesAndComments m = ReadNotesAndComments(f.result.doc);
  EXPECT_TRUE(m.notes.empty());
  // Without this check an import that lost the header altogether would also show no reference
  // character in it.
  ASSERT_TRUE(f.hasHeader);
  EXPECT_EQ(Shown(f.header.text), Shown(u"h")) << "no reference character in the header";
  // The search covers the dump of the finished document, so a note story that was written but
  // hangs on no entry would be found as well.
  EXPECT_EQ(Dump(f.result.doc).find("Only from"), std::string::npos) << "the note is nowhere";
}

// The endnote and the footnote share the id 1 on purpose: if endnote references were looked up
// among the footnotes, the main text would read "a1b1" and there would be two entries instead of
// one.
TEST(Footnotes, EndnotesAreNotImported) {
  const std::string endnotes = std::string("<w:endnotes xmlns:w=\"") + kWordNs +
                               "\"><w:endnote w:id=\"1\"><w:p><w:r><w:endnoteRef/></w:r><w:r><w:t>Endnote text</w:t>"
                               "</w:r></w:p></w:endnote></w:endnotes>";
  const std::string body = P(Text("a") + "<w:r><w:endnoteReference w:id=\"1\"/></w:r>" + Text("b") + NoteReference(1));
  const FieldImport f = Import(PackageWithParts(
      body, {Footnotes(Note(1, "Footnote text")), {kEndnotesRelType, "endnotes.xml", endnotes, ""}}));
  ASSERT_FALSE(f.result.doc.empty());
  const MainNotesAndComments m = ReadNotesAndComments(f.result.doc);
  EXPECT_EQ(Shown(MainText(m)), Shown(u"ab1\n")) << "the endnote reference leaves no character";
  ASSERT_EQ(m.notes.size(), 1u);
  EXPECT_EQ(Shown(m.notes[0].text), Shown(u"Footnote text"));
  // "Endnote" appears only in the endnote's text, so its absence from the dump shows that the
  // story was not stored unreferenced either.
  EXPECT_EQ(Dump(f.result.doc).find("Endnote"), std::string::npos);
}

// Host field ids run on from one note to the next and start again at 1 in the header
// read after the notes.
TEST(Footnotes, FieldIdsContinueAcrossTheNotes) {
  // Two fields in the first note and one in the second give ids 1, 2 and 3. With a single field in
  // each, counting fields and counting notes would give the same ids.
  const std::string note1 = "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>" + Field("DATE", "d1") +
                            Field("TIME", "t1") + "</w:p></w:footnote>";
  const std::string note2 = "<w:footnote w:id=\"2\"><w:p><w:r><w:footnoteRef/></w:r>" + Field("DATE", "d2") +
                            "</w:p></w:footnote>";
  const std::string header = std::string("<w:hdr xmlns:w=\"") + kWordNs + "\">" + P(Field("DATE", "h")) + "</w:hdr>";
  const std::string body = P(Field("DATE", "m") + NoteReference(1) + NoteReference(2)) +
                           "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdP1\"/></w:sectPr>";
  // The fields are read back as host fields with ids, so the import is asked to keep them; the
  // other tests of this file leave that option off.
  const FieldImport f = Import(
      PackageWithParts(body, {Footnotes(note1 + note2), {kHeaderRelType, "header1.xml", header, ""}}), ZV_FS_KEEP_FIELDS);
  ASSERT_FALSE(f.result.doc.empty());
  const MainNotesAndComments m = ReadNotesAndComments(f.result.doc);
  ASSERT_EQ(m.notes.size(), 2u);
  EXPECT_EQ(m.notes[0].fields.Ids(), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(m.notes[1].fields.Ids(), (std::vector<uint16_t>{3}));
  // Ties the id to its field: 3 must be the second note's DATE with the result "d2", not just an
  // unused number.
  EXPECT_EQ(Shown(m.notes[1].fields.TextOf(3)), Shown(u"d2"));
  ASSERT_TRUE(f.hasHeader);
  EXPECT_EQ(f.header.Ids(), (std::vector<uint16_t>{1}));
  // The main story has one field and the first note starts at 1 again, so the notes do not carry
  // on from the main story's ids. An id is therefore unique only within the main story, the notes
  // together or the header.
  EXPECT_EQ(f.main.Ids(), (std::vector<uint16_t>{1}));
}

// A note's link target comes from the footnotes part's relationships, not the main
// document's, whose rId of the same name points elsewhere.
TEST(Footnotes, LinksResolveThroughTheNotesPartsRelationships) {
  const std::string note = "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:hyperlink r:id=\"rIdL\">" +
                           Text("link") + "</w:hyperlink></w:p></w:footnote>";
  const std::string hyperlinkType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
  // These relationships travel with the footnotes part itself through the second argument of
  // Footnotes(). The target mode is external, as the target is a web address and not a part of the
  // package.
  const std::string notesRels =
      Relationships(Relationship("rIdL", hyperlinkType, "http://notes.example/", " TargetMode=\"External\""));
  std::string package = PackageWithParts(P(NoteReference(1)), {Footnotes(note, notesRels)});
  const MainNotesAndComments m = ImportNotes(package);
  ASSERT_EQ(m.notes.size(), 1u);
  const BlockFields& fields = m.notes[0].fields;
  // No field option is set here: a hyperlink becomes a host field even when other fields are not
  // asked to be kept.
  ASSERT_EQ(fields.Ids(), (std::vector<uint16_t>{1}));
  const HostField* link = fields.Find(1);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->kind, 1);
  // The data is the target followed by a closing NUL. The NUL is added as a separate character,
  // since one written inside the literal would end the string there.
  EXPECT_EQ(Shown(link->data), Shown(std::u16string(u"http://notes.example/") + u'\0'));
  EXPECT_EQ(Shown(fields.TextOf(1)), Shown(u"link"));
}

// The packages have no footnotes part at all, so the numbering must come from the section alone.
// The start is stored in 16 bits and both ends of that range are refused: 1 to 65534 are kept,
// while 0 and 65535 give 1. An unknown or unsupported format falls back to decimal, style 3.
TEST(Footnotes, SectionPropertiesGiveTheDocumentsNoteNumbering) {
  struct Case {
    const char* name;
    std::string footnotePr;  // children of the first section's w:footnotePr; "" none
    uint16_t start;
    uint8_t style;
  };
  const Case cases[] = {
      {"defaults", "", 1, 3},
      {"start 0 gives 1", "<w:numStart w:val=\"0\"/>", 1, 3},
      {"start 3", "<w:numStart w:val=\"3\"/>", 3, 3},
      {"start 65534", "<w:numStart w:val=\"65534\"/>", 65534, 3},
      {"start 65535 gives 1", "<w:numStart w:val=\"65535\"/>", 1, 3},
      {"an unparsable start leaves it", "<w:numStart w:val=\"x\"/>", 1, 3},
      {"lowerRoman", "<w:numFmt w:val=\"lowerRoman\"/>", 1, 7},
      {"upperLetter", "<w:numFmt w:val=\"upperLetter\"/>", 1, 5},
      {"an unknown format leaves decimal", "<w:numFmt w:val=\"bogus\"/>", 1, 3},
      {"chicago is none of the five", "<w:numFmt w:val=\"chicago\"/>", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty entry means no w:footnotePr element, which is not the same input as an element
    // without children.
    const std::string sectPr =
        c.footnotePr.empty() ? "<w:sectPr/>" : "<w:sectPr><w:footnotePr>" + c.footnotePr + "</w:footnotePr></w:sectPr>";
    const FieldImport f = Import(Package(Document(P(Text("a")) + sectPr)));
    ASSERT_FALSE(f.result.doc.empty());
    qo::DocDataView d;
    ASSERT_NE(HostDocData(f.result.doc, d), nullptr);
    // Both values below are read at offsets from this pointer, so it must be checked before they
    // are.
    ASSERT_NE(d.tail, nullptr);
    EXPECT_EQ(qo::LoadU16(d.tail + qo::doc_data::kTailNoteStart), c.start);
    EXPECT_EQ(d.tail[qo::doc_data::kTailNoteNumberStyle], c.style);
  }
}

// The first section decides; a later one keeps its own values in its record.
TEST(Footnotes, TheFirstSectionDecides) {
  // A w:sectPr inside a paragraph's properties ends a section with that paragraph; the one at the
  // end of the body belongs to the last section. So 4 is the first section's start and 9 the
  // second's, and a reader that let the last one win would store 9.
  const std::string body = P("<w:pPr><w:sectPr><w:footnotePr><w:numStart w:val=\"4\"/></w:footnotePr></w:sectPr></w:pPr>" +
                             Text("a")) +
                           P(Text("b")) + "<w:sectPr><w:footnotePr><w:numStart w:val=\"9\"/></w:footnotePr></w:sectPr>";
  const FieldImport f = Import(Package(Document(body)));
  ASSERT_FALSE(f.result.doc.empty());
  qo::DocDataView d;
  ASSERT_NE(HostDocData(f.result.doc, d), nullptr);
  EXPECT_EQ(qo::LoadU16(d.tail + qo::doc_data::kTailNoteStart), 4);
}

// The settings' w:footnotePr is the document's record, which every section starts
// from; the first section's record then decides the document's start and style.
TEST(Footnotes, SettingsNumberingMeetsTheFirstSections) {
  using qo::NoteProperties;
  // The arguments are table rows, not the words or the style numbers of the document data. All
  // four are plain integers, so a swapped pair would still compile: the order is start, restart,
  // position, format.
  const auto record = [](uint32_t start, uint32_t restart, uint32_t position, uint32_t format) {
    NoteProperties r;
    r.startNumber = start;
    r.restart = restart;
    r.position = position;
    r.numberFormat = format;
    return r;
  };
  // The rows are looked up by word at compile time, so the expected records stay right when a
  // table is reordered.
  constexpr uint32_t kContinuous = qo::NoteRestartRow(u"continuous"), kEachPage = qo::NoteRestartRow(u"eachPage"),
                     kEachSect = qo::NoteRestartRow(u"eachSect");
  constexpr uint32_t kPageBottom = qo::NotePositionRow(u"pageBottom"), kDocEnd = qo::NotePositionRow(u"docEnd"),
                     kSectEnd = qo::NotePositionRow(u"sectEnd");
  constexpr uint32_t kDecimal = qo::NumberFormatRow(u"decimal"), kLowerRoman = qo::NumberFormatRow(u"lowerRoman"),
                     kUpperLetter = qo::NumberFormatRow(u"upperLetter");
  // Each case checks three things that can differ: the document's record from the settings, the
  // first section's record built on it, and the start and style finally stored. With settings
  // start 5 and section start 3 they are 5, 3 and 3.
  struct Case {
    const char* name;
    std::string settings;  // children of the settings' w:footnotePr; "-" none
    std::string first;     // children of the first section's w:footnotePr; "-" none
    std::string second;    // of a second section's; "-" one section only
    uint16_t start;        // the document data's
    uint8_t style;
    NoteProperties document, firstSection;
  };
  // In the override case the section gives only a format and a position, so its record keeps start
  // 2 and eachPage from the settings, and the stored pair is 2 and 5. In the start 0 case both
  // records keep the 0 and only the stored start becomes 1, so the correction belongs to writing
  // the document data and not to reading the settings.
  const Case cases[] = {
      {"settings alone: start 5", "<w:numStart w:val=\"5\"/>", "-", "-", 5, 3,
       record(5, kContinuous, kPageBottom, kDecimal), record(5, kContinuous, kPageBottom, kDecimal)},
      {"the first section's start 3 wins over the settings' 5", "<w:numStart w:val=\"5\"/>", "<w:numStart w:val=\"3\"/>",
       "-", 3, 3, record(5, kContinuous, kPageBottom, kDecimal), record(3, kContinuous, kPageBottom, kDecimal)},
      {"a second section's start does not count", "<w:numStart w:val=\"5\"/>", "-", "<w:numStart w:val=\"3\"/>", 5, 3,
       record(5, kContinuous, kPageBottom, kDecimal), record(5, kContinuous, kPageBottom, kDecimal)},
      {"the settings' format, restart and position reach the section",
       "<w:numFmt w:val=\"lowerRoman\"/><w:numRestart w:val=\"eachSect\"/><w:pos w:val=\"docEnd\"/>", "-", "-", 1, 7,
       record(1, kEachSect, kDocEnd, kLowerRoman), record(1, kEachSect, kDocEnd, kLowerRoman)},
      {"the section overrides some and keeps the settings' others",
       "<w:numFmt w:val=\"lowerRoman\"/><w:numRestart w:val=\"eachPage\"/><w:numStart w:val=\"2\"/>",
       "<w:numFmt w:val=\"upperLetter\"/><w:pos w:val=\"sectEnd\"/>", "-", 2, 5,
       record(2, kEachPage, kPageBottom, kLowerRoman), record(2, kEachPage, kSectEnd, kUpperLetter)},
      {"unknown words in the section leave the settings' values",
       "<w:numFmt w:val=\"lowerRoman\"/><w:numRestart w:val=\"eachPage\"/><w:pos w:val=\"docEnd\"/>",
       "<w:numFmt w:val=\"bogus\"/><w:numRestart w:val=\"never\"/><w:pos w:val=\"margin\"/>", "-", 1, 7,
       record(1, kEachPage, kDocEnd, kLowerRoman), record(1, kEachPage, kDocEnd, kLowerRoman)},
      {"the settings' start 0 is kept, the document starts at 1", "<w:numStart w:val=\"0\"/>", "-", "-", 1, 3,
       record(0, kContinuous, kPageBottom, kDecimal), record(0, kContinuous, kPageBottom, kDecimal)},
      {"the separator notes named in the settings are ignored",
       "<w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/><w:numStart w:val=\"4\"/>", "-", "-", 4, 3,
       record(4, kContinuous, kPageBottom, kDecimal), record(4, kContinuous, kPageBottom, kDecimal)},
  };
  const auto sectPr = [](const std::string& children) {
    return children == "-" ? std::string("<w:sectPr/>")
                           : "<w:sectPr><w:footnotePr>" + children + "</w:footnotePr></w:sectPr>";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With two sections the first one's properties move into the first paragraph, because the end
    // of the body always describes the last section.
    const std::string body = c.second == "-" ? P(Text("a")) + sectPr(c.first)
                                             : P("<w:pPr>" + sectPr(c.first) + "</w:pPr>" + Text("a")) + P(Text("b")) +
                                                   sectPr(c.second);
    std::vector<WordPart> parts;
    if (c.settings != "-") {
      parts.push_back({"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings", "settings.xml",
                       std::string("<w:settings xmlns:w=\"") + kWordNs + "\"><w:footnotePr>" + c.settings +
                           "</w:footnotePr></w:settings>",
                       ""});
    }
    // The package is kept in a variable because it is used twice: imported as a whole for the
    // stored values, then opened again to look at the importer's records.
    const std::string package = PackageWithParts(body, parts);
    const FieldImport f = Import(package);
    ASSERT_FALSE(f.result.doc.empty());
    qo::DocDataView d;
    ASSERT_NE(HostDocData(f.result.doc, d), nullptr);
    ASSERT_NE(d.tail, nullptr);
    EXPECT_EQ(qo::LoadU16(d.tail + qo::doc_data::kTailNoteStart), c.start);
    EXPECT_EQ(d.tail[qo::doc_data::kTailNoteNumberStyle], c.style);

    // The records themselves, after the main document's pre-scan made the sections.
    OpenedPackage opened(package, Through::kLocateParts);
    ASSERT_EQ(opened.code, 0u);
    // The settings must be read before the main document: sections start from the document's
    // record when the pre-scan makes them, so in the other order they would start without the
    // settings' values.
    opened->ImportSettingsPart();
    opened->ImportMainDocument(qo::import_pass::kPrescan);
    EXPECT_EQ(opened->footnoteProperties, c.document);
    // Checked before sections[0] is read. It also shows that a case with a second section really
    // made two, without which "a second section's start does not count" would prove nothing.
    ASSERT_EQ(opened->assembly.sections.size(), c.second == "-" ? 1u : 2u);
    EXPECT_EQ(opened->assembly.sections[0].noteProperties, c.firstSection);
  }
}

// Works on the raw package bytes, so the text must be stored uncompressed to be found. The first
// match is changed; the caller therefore picks a text that occurs once. If there is no match the
// package comes back unchanged and the case expecting code 4 fails.
std::string Corrupted(std::string package, const std::string& inside) {
  const size_t at = package.find(inside);
  // Flipping this bit turns the 'U' of the test's text into 'u'. The XML stays well formed, so
  // only the checksum can be what the import objects to.
  if (at != std::string::npos) package[at] ^= 0x20;  // the stored CRC no longer holds
  return package;
}

TEST(Footnotes, ResultCodesOfTheFootnotesPart) {
  const std::string body = P(Text("a") + NoteReference(1));
  struct Case {
    const char* name;
    std::string package;
    uint16_t code;
  };
  // The relationship names footnotes.xml but no such part is added. This is no error: the import
  // ends with 0, as it would without footnotes.
  const std::string named = Package(Document(body), {{"word/_rels/document.xml.rels",
                                                      Relationships(Relationship("rId9", kFootnotesRelType, "footnotes.xml"))}});
  // An unreadable part gives 4 and one that cannot be parsed gives 2. The part with the DOCTYPE is
  // well formed otherwise and holds a usable note, so the declaration alone causes its 2.
  const Case cases[] = {
      {"unreadable", Corrupted(PackageWithParts(body, {Footnotes(Note(1, "UNIQUE-NOTE-TEXT"))}), "UNIQUE-NOTE-TEXT"), 4},
      {"malformed", PackageWithParts(body, {{kFootnotesRelType, "footnotes.xml", "<w:footnotes><w:footnote", ""}}), 2},
      {"a DOCTYPE", PackageWithParts(body, {{kFootnotesRelType, "footnotes.xml",
                                             "<?xml version=\"1.0\"?><!DOCTYPE x SYSTEM \"http://example.invalid/x.dtd\"><w:footnotes "
                                             "xmlns:w=\"" + std::string(kWordNs) + "\">" + Note(1, "n") + "</w:footnotes>",
                                             ""}}),
       2},
      {"named but missing", named, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = ImportBlock(c.package, nullptr, 1800, ScriptedHooks());
    EXPECT_EQ(r.code, c.code);
  }
}

}  // namespace
}  // namespace zvtest
