// The styles part: which host style keeps a built-in name, how the others are named,
// bases and next styles, the paragraphs that name their style, and the failures a
// damaged style record gives.
#include <gtest/gtest.h>

#include "tests/export/stylefixtures.h"
#include "tests/import/packages.h"

namespace {

using namespace efx;
using qo::dom::Node;

struct Expected {
  std::string name;
  std::string id;
  bool custom;
};

// Name, id and custom flag of every written style, in order.
std::vector<Expected> WrittenStyles(const Node& styles) {
  std::vector<Expected> out;
  for (const Node* s : All(styles, u"w:style"))
    out.push_back({Attr(*First(*s, u"w:name"), u"w:val"), Attr(*s, u"w:styleId"), Attr(*s, u"w:customStyle") == "1"});
  return out;
}

StyleSpec Paragraph(const std::u16string& name, u8 outline = 0) {
  StyleSpec s;
  s.name = name;
  s.outline = outline;
  return s;
}

TEST(ExportStyles, BuiltInNamesAndNumberedCustomNames) {
  struct Case {
    const char* name;
    std::vector<StyleSpec> styles;
    std::vector<Expected> expected;
  };
  const Case cases[] = {
      {"[Normal] is the built-in Normal", {Paragraph(u"[Normal]")}, {{"Normal", "Normal", false}}},
      {"a heading whose level does not fit is custom",
       {Paragraph(u"[Normal]"), Paragraph(u"Heading 1", 2)},
       {{"Normal", "Normal", false}, {"Heading 11", "Heading 11", true}}},
      {"two equal headings: the first keeps the name",
       {Paragraph(u"[Normal]"), Paragraph(u"Heading 2", 2), Paragraph(u"Heading 2", 2)},
       {{"Normal", "Normal", false}, {"heading 2", "Heading2", false}, {"heading 21", "Heading21", true}}},
      {"reserved table-of-contents names",
       {Paragraph(u"[Normal]"), Paragraph(u"TOC_Level3"), Paragraph(u"TOC_Level10")},
       {{"Normal", "Normal", false}, {"toc 3", "TOC3", false}, {"toc 9", "TOC9", false}}},
      {"level 10 folds into level 9",
       {Paragraph(u"[Normal]"), Paragraph(u"TOC_Level9"), Paragraph(u"TOC_Level10")},
       {{"Normal", "Normal", false}, {"toc 9", "TOC9", false}}},
      {"a custom name comes back numbered",
       {Paragraph(u"[Normal]"), Paragraph(u"My Style")},
       {{"Normal", "Normal", false}, {"My Style1", "My Style1", true}}},
      {"a built-in display name gives the built-in name",
       {Paragraph(u"Normal"), Paragraph(u"Body Text"), Paragraph(u"heading 3", 3)},
       {{"Normal", "Normal", false}, {"Body Text", "BodyText", false}, {"heading 3", "Heading3", false}}},
  };
  for (const Case& c : cases) {
    const Written w = ExportChecked(StyledDoc(c.styles, {StyledBlock(u"x", 1)}));
    ASSERT_EQ(w.code, 0) << c.name;
    ASSERT_TRUE(w.styles) << c.name;
    const auto got = WrittenStyles(*w.styles);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.expected[i].name) << c.name << ", style " << i;
      EXPECT_EQ(got[i].id, c.expected[i].id) << c.name << ", style " << i;
      EXPECT_EQ(got[i].custom, c.expected[i].custom) << c.name << ", style " << i;
    }
  }
}

TEST(ExportStyles, BaseAndNextStyles) {
  StyleSpec body = Paragraph(u"Body Text");
  body.base = 1;
  body.next = 3;
  StyleSpec own = Paragraph(u"Own");  // no next style: itself
  StyleSpec far = Paragraph(u"Far");  // numbers beyond the table count as none
  far.base = 99;
  far.next = 99;
  StyleSpec character = Paragraph(u"Strong");
  character.type = 2;
  const Written w = ExportChecked(StyledDoc({Paragraph(u"[Normal]"), body, own, far, character}, {StyledBlock(u"x", 2)}));
  ASSERT_EQ(w.code, 0);
  ASSERT_TRUE(w.styles);
  struct Case {
    const char* id;
    std::string basedOn;
    std::string next;
  };
  const Case cases[] = {
      {"Normal", "<none>", "Normal"},
      {"BodyText", "Normal", "Own1"},
      {"Own1", "Normal", "Own1"},
      {"Far1", "Normal", "Normal"},
      {"Strong", "<none>", "<none>"},  // a character style is never based on a paragraph style
  };
  for (const Case& c : cases) {
    const Node* s = StyleById(*w.styles, c.id);
    ASSERT_TRUE(s) << c.id;
    const Node* basedOn = First(*s, u"w:basedOn");
    const Node* next = First(*s, u"w:next");
    EXPECT_EQ(basedOn ? Attr(*basedOn, u"w:val") : "<none>", c.basedOn) << c.id;
    EXPECT_EQ(next ? Attr(*next, u"w:val") : "<none>", c.next) << c.id;
  }
  EXPECT_EQ(Attr(*StyleById(*w.styles, "Strong"), u"w:type"), "character");
  // The docDefaults come first.
  const auto top = Children(*qo::dom::DocumentElement(*w.styles));
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(Shape(First(*top[0], u"w:rPr")), "w:rFonts w:sz=24");
  EXPECT_EQ(Attr(*First(*top[0], u"w:rFonts"), u"w:ascii"), "Arial");
}

TEST(ExportStyles, ParagraphsNameTheirStyle) {
  const Written w = ExportChecked(StyledDoc({Paragraph(u"[Normal]"), Paragraph(u"Heading 1", 1), Paragraph(u"Quote")},
                                            {StyledParagraphs({2, 0, 7})}));
  ASSERT_EQ(w.code, 0);
  std::vector<std::string> styles;
  for (const Node* p : All(*w.document, u"w:p")) {
    const Node* pStyle = First(*p, u"w:pStyle");
    styles.push_back(pStyle ? Attr(*pStyle, u"w:val") : "<none>");
    // w:pStyle is the first child of w:pPr.
    if (pStyle) {
      EXPECT_EQ(Children(*First(*p, u"w:pPr"))[0], pStyle);
    }
  }
  // Style number 0 takes style 1; a number beyond the table the default style.
  EXPECT_EQ(styles, (std::vector<std::string>{"Heading1", "Normal", "Normal"}));
}

TEST(ExportStyles, WithoutStyleRecordsNoStylesPartAndNoStyleNames) {
  const Written w = ExportChecked(StyledDoc({}, {StyledBlock(u"plain", 3)}));
  ASSERT_EQ(w.code, 0);
  EXPECT_FALSE(w.styles);
  EXPECT_TRUE(All(*w.document, u"w:pStyle").empty());
  EXPECT_TRUE(All(*w.document, u"w:rStyle").empty());
  EXPECT_EQ(ParagraphTexts(*w.document), std::vector<std::string>{"plain"});
}

TEST(ExportStyles, DamagedStyleRecordsFail) {
  StyleSpec shortRecord = Paragraph(u"Short");
  shortRecord.sizeDelta = 2;  // the name's terminator lies outside the record
  StyleSpec table = Paragraph(u"Grid");
  table.type = 3;
  struct Case {
    const char* name;
    StyleSpec style;
    u16 code;
  };
  const Case cases[] = {{"record shorter than its name", shortRecord, 9}, {"a table style", table, 9}};
  for (const Case& c : cases) {
    // The host format leaves a style record's contents to its reader: the verifier
    // accepts these documents, and the export refuses them.
    const Bytes doc = StyledDoc({Paragraph(u"[Normal]"), c.style}, {StyledBlock(u"x", 1)});
    ExpectValidHostDocument(doc);
    EXPECT_EQ(ExportToMemory(doc).code, c.code) << c.name;
  }
}

TEST(ExportStyles, CharacterStylesAreNamedByRuns) {
  StyleSpec strong = Paragraph(u"Strong");
  strong.type = 2;
  strong.weight = 700;
  strong.mask = 0x4;  // bold only
  RunSpec run;
  run.weight = 700;
  run.characterStyle = 2;
  const Written w = ExportChecked(StyledDoc({Paragraph(u"[Normal]"), strong}, {StyledBlock(u"x", 1, run)}));
  ASSERT_EQ(w.code, 0);
  const Node* r = First(*w.document, u"w:r");
  ASSERT_TRUE(r);
  // The style gives the bold; the run names it and writes nothing else it shares.
  EXPECT_EQ(Shape(First(*r, u"w:rPr")), "w:rStyle=Strong");
  // Based on no other character style, it compares with nothing and states its direction.
  EXPECT_EQ(Shape(First(*StyleById(*w.styles, "Strong"), u"w:rPr")), "w:b w:bCs w:rtl=off");
}

// python3-docx reads the style names and the run formatting back.
TEST(ExportStyles, AnotherReaderSeesNamesAndRunFormatting) {
  int status = -1;
  if (FILE* p = popen((PythonCommand() + " -c 'import docx' 2>/dev/null").c_str(), "r")) status = pclose(p);
  if (status != 0) GTEST_SKIP() << "python3-docx is not installed";
  RunSpec bold;
  bold.weight = 700;
  bold.height = -280;
  RunSpec italic;
  italic.italic = 1;
  const Written w = ExportChecked(StyledDoc({Paragraph(u"[Normal]"), Paragraph(u"My Style"), Paragraph(u"Heading 1", 1)},
                                            {StyledParagraphs({2, 3}, {bold, italic})}));
  ASSERT_EQ(w.code, 0);
  char path[] = "/tmp/zv_styles_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, w.package.data(), w.package.size()), static_cast<ssize_t>(w.package.size()));
  close(fd);
  const std::string command = PythonCommand() +
                              " -c 'import docx,sys\n"
                              "d=docx.Document(sys.argv[1])\n"
                              "for p in d.paragraphs:\n"
                              "  r=p.runs[0]\n"
                              "  print(p.style.name, r.bold, r.italic, r.font.size.pt if r.font.size else None)\n"
                              "f=d.styles[\"Normal\"].font\n"
                              "print(f.bold, f.italic, f.size.pt)' " +
                              path + " 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  unlink(path);
  // Runs state what differs from their style, styles what differs from their base, and
  // the default style all.
  EXPECT_EQ(out, "My Style1 True None 14.0\nHeading 1 None True None\nFalse False 12.0\n");
}


// The empty paragraph that carries a section break mid-document writes its properties as
// differences from the style of the paragraph it closes, so it names that style too.
TEST(StylesRoundTrip, SectionBreakParagraphNamesTheCurrentStyle) {
  const std::string styles =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles xmlns:w=\"") + zvtest::kWordNs +
      "\"><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Note\"><w:name w:val=\"Note\"/><w:basedOn w:val=\"Normal\"/>"
      "<w:pPr><w:spacing w:before=\"480\" w:line=\"360\" w:lineRule=\"auto\"/></w:pPr></w:style></w:styles>";
  const std::string body =
      "<w:p><w:pPr><w:pStyle w:val=\"Note\"/><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr>"
      "<w:r><w:t>First</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Second</w:t></w:r></w:p><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
  const std::string package = zvtest::Package(
      zvtest::Document(body),
      {{"word/_rels/document.xml.rels",
        zvtest::Relationships(zvtest::Relationship(
            "rId9", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles", "styles.xml"))},
       {"word/styles.xml", styles}},
      "<Override PartName=\"/word/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>");
  std::string said;
  const Bytes doc = ImportWithTool(package, &said);
  ASSERT_FALSE(doc.empty()) << said;
  const Written w = ExportChecked(doc);
  ASSERT_EQ(w.code, 0);
  std::vector<const Node*> paragraphs = All(*w.document, u"w:p");
  const Node* noteStyle = nullptr;
  const Node* breakParagraph = nullptr;
  for (const Node* p : paragraphs) {
    const Node* pPr = First(*p, u"w:pPr");
    if (!pPr) continue;
    if (First(*pPr, u"w:sectPr")) {
      breakParagraph = p;
      break;
    }
    noteStyle = First(*pPr, u"w:pStyle");
  }
  ASSERT_NE(noteStyle, nullptr);
  ASSERT_NE(breakParagraph, nullptr);
  const Node* breakStyle = First(*First(*breakParagraph, u"w:pPr"), u"w:pStyle");
  ASSERT_NE(breakStyle, nullptr) << "the break paragraph names no style";
  EXPECT_EQ(Attr(*breakStyle, u"w:val"), Attr(*noteStyle, u"w:val"));
}

}  // namespace
