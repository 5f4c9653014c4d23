// Table-of-contents, page-number and symbol fields: the argument and switch readers,
// the TOC switches and heading text, the SYMBOL code, and what each field gives a host
// reader: ranges and "TOC_" names in the main text, page fields in a footer, symbol
// characters.
#include "import/links.h"
#include "tests/import/fieldfixture.h"
#include "tests/import/linkfixture.h"

namespace zvtest {
namespace {

TEST(FieldArguments, ArgumentsAndSwitches) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> expected;  // "\x" for a switch, else an argument
  };
  // Reads switches while there are, else an argument, to the end.
  auto read = [](const std::u16string& text) {
    std::vector<std::u16string> out;
    const char16_t* p = text.c_str();
    std::u16string s;
    for (int guard = 0; guard < 20; ++guard) {
      if (qo::ReadFieldSwitch(p, s) != 0) {
        out.push_back(u"\\" + s);
      } else if (qo::ReadFieldArgument(p, s) != 0) {
        out.push_back(s);
      } else {
        if (*p == 0) break;
        ++p;  // a lone backslash
      }
    }
    return out;
  };
  const Case cases[] = {
      {u"  \"a b\" c", {u"a b", u"c"}},
      {u"'it\"s' x", {u"it\"s", u"x"}},
      {u"\"open", {u"open"}},
      {u"\\o \"1-3\" \\h", {u"\\o", u"1-3", u"\\h"}},
      {u"\\* MERGEFORMAT", {u"\\*", u"MERGEFORMAT"}},
      {u"\\#\"0.00\"", {u"\\#", u"0.00"}},
      {u"\\ab\"x\"", {u"\\ab", u"x"}},
      {u"\t\\l\x01x", {u"\\l", u"x"}},
      {u"a\\b c", {u"a\\b", u"c"}},
      {u"\\ ", {}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.expected) << Shown(c.text);
}

TEST(TocSwitches, LevelsAndOptions) {
  struct Case {
    std::u16string arguments;
    bool accepted;
    uint32_t first, last, options;
  };
  constexpr uint32_t kDefault = qo::kTocPageNumbers | qo::kTocAfterTab;
  const Case cases[] = {
      {u"", true, 1, 9, kDefault},
      {u"\\o \"2-4\" \\h \\z \\u", true, 2, 4, kDefault | qo::kTocHyperlinks},
      {u"\\o \" 3 - 5 \"", true, 3, 5, kDefault},
      {u"\\o \"4-2\"", true, 1, 9, kDefault},
      {u"\\o 3", true, 1, 9, kDefault},
      {u"\\o \"3-3\"", true, 3, 3, kDefault},
      {u"\\o \"0-3\"", true, 1, 9, kDefault},
      {u"\\o", true, 1, 9, kDefault},
      {u"\\O \"1-2\" \\H", true, 1, 2, kDefault | qo::kTocHyperlinks},
      {u"\\n", true, 1, 9, 0},
      {u"\\n 1-1", true, 1, 9, kDefault},
      {u"\\p \" \"", true, 1, 9, qo::kTocPageNumbers},
      {u"\\p \"\t\"", true, 1, 9, kDefault},
      {u"\\c \"Figure\"", false, 0, 0, 0},
      {u"\\t \"Heading,1\" \\c", false, 0, 0, 0},
      {u"\\o \"1-3\" stray \\h", true, 1, 3, kDefault},  // an argument where a switch stood ends them
      {u"\\hz \\h", true, 1, 9, kDefault},              // so does a switch of two letters
  };
  for (const Case& c : cases) {
    qo::TocRange record;
    const bool accepted = qo::ReadTocSwitches(record, c.arguments);
    EXPECT_EQ(accepted, c.accepted) << Shown(c.arguments);
    if (!accepted || !c.accepted) continue;
    EXPECT_EQ(record.U8(qo::block_named_range::kFirstLevel), c.first) << Shown(c.arguments);
    EXPECT_EQ(record.U8(qo::block_named_range::kLastLevel), c.last) << Shown(c.arguments);
    EXPECT_EQ(record.U16(qo::block_named_range::kOptions), c.options) << Shown(c.arguments);
  }
}

TEST(TocHeading, VisibleTextOfAWholeParagraph) {
  const std::u16string text = u"x\nHe\u0001ad\u000Bing\t\uFDD0!\n";
  std::u16string out;
  qo::CollectParagraphText(out, text, 2, static_cast<uint32_t>(text.size()));
  EXPECT_EQ(out, u"Head\u000Bing\t!");
  qo::CollectParagraphText(out, text, 3, static_cast<uint32_t>(text.size()));
  EXPECT_TRUE(out.empty()) << "not from a paragraph's start";
  qo::CollectParagraphText(out, text, 0, 1);
  EXPECT_EQ(Shown(out), "x");
  EXPECT_EQ(qo::TocBookmarkName(3, 5), u"TOC_196613");
  EXPECT_EQ(qo::TocBookmarkName(1, 0x10002), u"TOC_65538") << "the entry keeps its low 16 bits";
}

TEST(SymbolField, CodesSwitchesAndCharacters) {
  struct Case {
    std::u16string arguments;
    bool symbolFont;
    uint32_t fontCodePage;
    uint32_t expected;  // the code point; 0: the field writes nothing
  };
  const Case cases[] = {
      {u"61472 \\f \"Wingdings\"", true, 0, 0xF020},
      {u"300 \\f \"Symbol\"", true, 0, 44},
      {u"0x1F \\f Symbol", true, 0, 32},
      {u"233 \\a", false, 0, 0xE9},
      {u"128", false, 1252, 0x20AC},
      {u"233", false, 0, 0xE9},  // no code page: 1252
      {u"0x263A \\u", false, 0, 0x263A},
      {u"0X263a \\U", false, 0, 0x263A},
      {u"9 \\u", false, 0, 32},
      {u"0x1F600 \\u", false, 0, 0x1F600},
      {u"0x110000 \\u", false, 0, 32},
      {u"0xFDD0 \\u", false, 0, 0xFDD0},  // the text filter makes it a space
      {u"0xB1 \\j", false, 0, 0xFF71},    // a half-width katakana byte
      {u"0x81 \\j", false, 0, 32},        // a lead byte alone
      {u"32", false, 0, 32},
      {u"300", false, 0, 32},
      {u"4294967297 \\u", false, 0, 32},  // wraps to 1
      {u"0", false, 0, 0},
      {u"x65", false, 0, 0},
      {u"\\u 65", false, 0, 0},
      {u"", false, 0, 0},
  };
  for (const Case& c : cases) {
    qo::SymbolArguments a;
    const bool read = qo::ReadSymbolArguments(c.arguments, a);
    EXPECT_EQ(read, c.expected != 0) << Shown(c.arguments);
    if (!read) continue;
    EXPECT_EQ(qo::SymbolCodePoint(a, c.symbolFont, c.fontCodePage), c.expected) << Shown(c.arguments);
  }
  qo::SymbolArguments a;
  ASSERT_TRUE(qo::ReadSymbolArguments(u"70 \\f \"Wing dings\" \\s 12 \\h \\x skipped \\a", a));
  EXPECT_EQ(a.font, u"Wing dings");
  EXPECT_EQ(a.points, 12u);
  EXPECT_EQ(a.codePage, 1252u) << "an unknown switch's argument is passed over";
  ASSERT_TRUE(qo::ReadSymbolArguments(u"70 \\s 0 \\a", a));
  EXPECT_EQ(a.codePage, 0u) << "a zero size ends the switches";
  ASSERT_TRUE(qo::ReadSymbolArguments(u"70 \\ab \\a", a));
  EXPECT_EQ(a.codePage, 0u) << "a longer switch ends them";
}

}  // namespace
}  // namespace zvtest

namespace zvtest {
namespace {

std::string Link(const std::string& anchor, const std::string& text) {
  return "<w:hyperlink w:anchor=\"" + anchor + "\">" + Text(text) + "</w:hyperlink>";
}
// A heading paragraph with its bookmark, the id taken from the name's digits.
std::string Heading(const std::string& bookmark, const std::string& text) {
  const std::string id = bookmark.substr(bookmark.find_first_of("0123456789"));
  return P("<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + bookmark + "\"/>" + Text(text) +
           "<w:bookmarkEnd w:id=\"" + id + "\"/>");
}
// The host flag word (alignment in its top bits) of a header or footer's first paragraph.
uint16_t FirstParagraphFlags(const std::vector<uint8_t>& doc, uint16_t bit) {
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (const auto& part : view.sections.at(0).parts) {
    if (part.kind != qo::SectionPartKind::kBlock || part.bit != bit) continue;
    qo::CBlockReader r;
    r.Parse(doc.data() + part.offset, doc.data() + doc.size(), 1);
    const uint8_t* para = r.Section(qo::kSecParagraphs);
    const uint32_t format = qo::LoadU16(para + qo::host_paragraph::kFormatIndex) - 1u;
    return qo::LoadU16(r.Section(qo::kSecParaFormats) + format * qo::host_para_format::kSize + qo::host_para_format::kFlags);
  }
  ADD_FAILURE() << "no block";
  return 0;
}
std::string TocBegin(const std::string& switches) { return Begin() + Instr(" TOC " + switches + " ") + Separate(); }
std::u16string Z(const std::u16string& s) { return s + u'\0'; }

// A table of contents over three paragraphs: one range with the switches' levels and
// options, links to the headings under "TOC_" names that the headings' bookmarks take.
TEST(TableOfContents, RangeLinksAndRenamedBookmarks) {
  const std::string body = P(TocBegin("\\o \"1-3\" \\h \\z \\u") + Link("_Toc1", "One")) + P(Link("_Toc2", "Two")) +
                           P(Link("_Toc3", "Three") + End()) + Heading("_Toc1", "One") + Heading("_Toc2", "Two") +
                           Heading("_Toc3", "Three") + Heading("_Toc4", "Four");
  const ImportResult r = ImportLinks(LinkPackage(body, ""));
  ASSERT_FALSE(r.doc.empty());
  const StoryView v = MainStoryView(r.doc);
  ASSERT_EQ(v.tocs.size(), 1u);
  const TocRangeView& t = v.tocs[0];
  EXPECT_EQ(t.start, 0u);
  EXPECT_EQ(t.end, 13u) << "up to the end mark in the third paragraph";
  EXPECT_EQ(t.number, 1u);
  EXPECT_EQ(t.firstLevel, 1u);
  EXPECT_EQ(t.lastLevel, 3u);
  EXPECT_EQ(t.options, uint32_t{qo::kTocHyperlinks | qo::kTocPageNumbers | qo::kTocAfterTab});
  EXPECT_EQ(t.flags, 1u);
  EXPECT_EQ(t.value, 60u);
  EXPECT_TRUE(t.name.empty());
  const BlockFields b = MainBlockFields(r.doc).front();
  ExpectFields(b, {{1, 2, u"One", Z(u"TOC_65537")}, {2, 2, u"Two", Z(u"TOC_65538")}, {3, 2, u"Three", Z(u"TOC_65539")}});
  for (const FieldRun& run : b.runs) EXPECT_EQ(run.attrA & 0x08, 0x08) << "a contents link's run";
  EXPECT_EQ(v.BookmarkNames(), (std::vector<std::u16string>{u"TOC_65537", u"TOC_65538", u"TOC_65539"}))
      << "the bookmark no link names goes";
}

// A heading paragraph in the contents-heading style just before the field: the range
// starts with it and carries its text as the name.
TEST(TableOfContents, HeadingNamesTheRange) {
  const std::string styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"TOCHeading\"><w:name w:val=\"TOC Heading\"/></w:style>";
  const std::string body = P("<w:pPr><w:pStyle w:val=\"TOCHeading\"/></w:pPr>" + Text("Con\ttents")) +
                           P(TocBegin("\\h") + Link("_Toc1", "One") + End()) + Heading("_Toc1", "One");
  const ImportResult r = ImportLinks(LinkPackage(body, "", styles));
  ASSERT_FALSE(r.doc.empty());
  const StoryView v = MainStoryView(r.doc);
  ASSERT_EQ(v.tocs.size(), 1u);
  EXPECT_EQ(v.tocs[0].start, 0u) << "the heading is inside";
  EXPECT_EQ(v.tocs[0].end, 13u);
  EXPECT_EQ(Shown(v.tocs[0].name), "Con\ttents");
  EXPECT_EQ(v.tocs[0].options, uint32_t{qo::kTocHyperlinks | qo::kTocPageNumbers | qo::kTocAfterTab});
}

// The counter counts every table of contents that is not a table of figures; the
// entry counts paragraphs from the field's own: the third table's fifth entry.
TEST(TableOfContents, NamesCountTablesAndEntries) {
  const std::string empty = P(TocBegin("") + End());
  const std::string figures = P(TocBegin("\\c \"Figure\"") + Text("fig") + End());
  std::string third = P(TocBegin("\\h") + Link("_Toc10", "a"));
  for (int i = 2; i <= 4; ++i) third += P(Text("e"));
  third += P(Link("_Toc42", "five") + End());
  const ImportResult r = ImportLinks(LinkPackage(empty + figures + empty + third + Heading("_Toc42", "Five"), ""));
  ASSERT_FALSE(r.doc.empty());
  const StoryView v = MainStoryView(r.doc);
  ASSERT_EQ(v.tocs.size(), 1u) << "the empty ones leave no range, the table of figures none at all";
  EXPECT_EQ(v.tocs[0].number, 3u);
  const BlockFields b = MainBlockFields(r.doc).front();
  ExpectFields(b, {{1, 2, u"a", Z(u"TOC_196609")}, {2, 2, u"five", Z(u"TOC_196613")}});
  EXPECT_EQ(v.BookmarkNames(), (std::vector<std::u16string>{u"TOC_196613"}));
  EXPECT_NE(Shown(b.text).find("fig"), std::string::npos) << "a table of figures keeps its text";
}

TEST(TableOfContents, PlacesThatGiveNoRange) {
  struct Case {
    const char* name;
    std::string body, header;
  };
  const Case cases[] = {
      {"nested in a result", P(Begin() + Instr("REF x") + Separate() + TocBegin("") + Link("_Toc1", "a") + End() + End()),
       ""},
      {"in a header", P(Text("x")), P(TocBegin("") + Link("_Toc1", "a") + End())},
      {"empty", P(TocBegin("") + End() + Text("x")), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeaderFooterParts parts;
    parts.header = c.header.empty() ? P("") : c.header;
    parts.footer = P("");
    const ImportResult r = ImportLinks(HeaderFooterPackage(c.body, parts));
    ASSERT_FALSE(r.doc.empty());
    EXPECT_TRUE(MainStoryView(r.doc).tocs.empty());
    EXPECT_TRUE(HeaderView(r.doc).tocs.empty());
    // Outside a range a reserved anchor makes no link.
    EXPECT_TRUE(MainBlockFields(r.doc).front().runs.empty());
  }
}

// GOTOBUTTON shows its button text only in a contents entry.
TEST(TableOfContents, GotoButtonInAnEntry) {
  const std::string button = Begin() + Instr("GOTOBUTTON _Toc1 Press") + End();
  const ImportResult r = ImportLinks(LinkPackage(P(TocBegin("") + Text("a ") + button + End()) + P(Text("b ") + button), ""));
  ASSERT_FALSE(r.doc.empty());
  const BlockFields b = MainBlockFields(r.doc).front();
  EXPECT_EQ(Shown(b.text), "a Press\nb \n");
  EXPECT_TRUE(b.runs.empty()) << "no host field";
}

// PAGE, NUMPAGES and w:pgNum: nothing of them in the main text; in a footer host page
// fields with their styles, the result text dropped.
TEST(PageFields, MainTextAndFooter) {
  HeaderFooterParts parts;
  parts.header = P(Text("h"));
  parts.footer = P(Text("p ") + Field("PAGE \\* ROMAN", "2") + Text(" of ") + Field("NUMPAGES", "9") + Text(" n ") +
                   "<w:r><w:pgNum/></w:r>" + Text("/") + Field("PAGE \\* alphabetic", "b") + Field("PAGE", "c"));
  const std::string body = P(Text("m ") + Field("PAGE", "1") + "<w:r><w:pgNum/></w:r>" + Field("NUMPAGES", "3"));
  const ImportResult r = ImportLinks(HeaderFooterPackage(body, parts));
  ASSERT_FALSE(r.doc.empty());
  const BlockFields m = MainBlockFields(r.doc).front();
  EXPECT_EQ(Shown(m.text), "m \n");
  EXPECT_TRUE(m.fields.empty());
  BlockFields f;
  ASSERT_TRUE(SectionBlockFields(r.doc, 0, qo::section_record::kDefaultFooterBlock, f));
  EXPECT_EQ(Shown(f.text), "p  of  n /");
  struct Expected {
    uint16_t id;
    uint8_t kind;
    uint32_t value;
  };
  const Expected expected[] = {{1, 3, 6u << 16 | 1}, {2, 9, 3u << 16}, {3, 3, 3u << 16 | 1}, {4, 3, 4u << 16 | 1}};
  ASSERT_EQ(f.fields.size(), std::size(expected));
  for (const Expected& e : expected) {
    const HostField* h = f.Find(e.id);
    ASSERT_NE(h, nullptr) << e.id;
    EXPECT_EQ(h->kind, e.kind) << e.id;
    EXPECT_EQ(h->value, e.value) << e.id;
    EXPECT_TRUE(h->data.empty()) << e.id;
  }
  EXPECT_EQ(f.Ids(), (std::vector<uint16_t>{1, 2, 3, 4})) << "each field's run, in order; a page field right after another makes none";
}

// The section's first page number (at most 65535) and the page-number style of its
// format reach PAGE; w:pgNum counts from 1.
TEST(PageFields, SectionStartAndFormat) {
  struct Case {
    const char* pgNumType;
    uint32_t page, pgNum;
  };
  const Case cases[] = {
      {"<w:pgNumType w:start=\"5\" w:fmt=\"upperRoman\"/>", 6u << 16 | 5, 3u << 16 | 1},
      {"<w:pgNumType w:start=\"70000\"/>", 3u << 16 | 0xFFFF, 3u << 16 | 1},
      {"<w:pgNumType w:fmt=\"lowerLetter\"/>", 4u << 16 | 1, 3u << 16 | 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pgNumType);
    HeaderFooterParts parts;
    parts.header = P("");
    parts.footer = P(Field("PAGE", "1") + Text(" ") + "<w:r><w:pgNum/></w:r>");
    parts.sectionProperties = c.pgNumType;
    const ImportResult r = ImportLinks(HeaderFooterPackage(P(Text("x")), parts));
    ASSERT_FALSE(r.doc.empty());
    BlockFields f;
    ASSERT_TRUE(SectionBlockFields(r.doc, 0, qo::section_record::kDefaultFooterBlock, f));
    ASSERT_EQ(f.fields.size(), 2u);
    EXPECT_EQ(f.fields[0].value, c.page);
    EXPECT_EQ(f.fields[1].value, c.pgNum);
  }
}

// A framed page number at the start of its paragraph aligns the paragraph by the
// frame's horizontal alignment.
TEST(PageFields, FramedPageNumberAlignsItsParagraph) {
  struct Case {
    const char* xAlign;
    uint16_t bits;
  };
  const Case cases[] = {{"center", 0x8000}, {"right", 0x4000}, {"outside", 0x4000}, {"inside", 0}, {"left", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xAlign);
    HeaderFooterParts parts;
    parts.header = P("");
    parts.footer = P(std::string("<w:pPr><w:framePr w:xAlign=\"") + c.xAlign + "\"/></w:pPr>" + Field("PAGE", "1"));
    const ImportResult r = ImportLinks(HeaderFooterPackage(P(Text("x")), parts));
    ASSERT_FALSE(r.doc.empty());
    EXPECT_EQ(FirstParagraphFlags(r.doc, qo::section_record::kDefaultFooterBlock) & 0xC000, c.bits);
  }
}

// SYMBOL writes its character once, in place of the result the document gives.
TEST(SymbolField, CharactersInTheText) {
  struct Case {
    std::string instruction, result;
    std::u16string text;
  };
  const Case cases[] = {
      {"SYMBOL 0x1F600 \\u", "x", u"\U0001F600\n"},
      {"SYMBOL 0xFDD0 \\u", "", u" \n"},
      {"SYMBOL 0xD800 \\u", "", u" \n"},
      {"SYMBOL 233 \\a", "\xC3\xA9", u"\u00E9\n"},
      {"SYMBOL 0x263A \\u \\s 12", "", u"\u263A\n"},
      {"SYMBOL 300 \\f \"Symbol\"", ",", u",\n"},
      {"SYMBOL 0 \\u", "r", u"r\n"},
      {"SYMBOL abc", "r", u"r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    const ImportResult r = ImportLinks(LinkPackage(P(Field(c.instruction, c.result)), ""));
    ASSERT_FALSE(r.doc.empty());
    const BlockFields b = MainBlockFields(r.doc).front();
    EXPECT_EQ(Shown(b.text), Shown(c.text));
    EXPECT_TRUE(b.runs.empty());
  }
}

}  // namespace
}  // namespace zvtest
