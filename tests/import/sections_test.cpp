// Sections from w:sectPr (the pre-scan) and their header and footer stories.
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

// Imports small packages made in memory and checks the section records and header stories in the
// resulting host document. Sections reads the stored document back through its section view and
// turns each record into a Page, so the tests compare plain numbers. The header tests build a
// package with two header parts and hook a ParseLog into the import. They then count the parser
// passes, which shows how often a header part was read, and look in the dump for the story text.
struct Page {
  uint32_t width, height;
  uint16_t left, top, right, bottom;
  uint32_t columns;
};

std::vector<Page> Sections(const std::vector<uint8_t>& doc) {
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  std::vector<Page> out;
  for (const auto& s : view.sections) {
    const uint8_t* p = doc.data() + s.offset;
    using namespace qo::section_record;
    // The four margins are consecutive 16-bit values in the order left, top, right, bottom, which
    // differs from the order of the w:pgMar attributes in the test markup. The column count lies
    // in the data after the fixed part, so its offset is added to kFixedPartSize.
    out.push_back({qo::LoadU32(p + kPageWidth), qo::LoadU32(p + kPageHeight), qo::LoadU16(p + kMargins),
                   qo::LoadU16(p + kMargins + 2), qo::LoadU16(p + kMargins + 4), qo::LoadU16(p + kMargins + 6),
                   qo::LoadU32(p + kFixedPartSize + kColumnCount)});
  }
  return out;
}

TEST(Sections, ThreeSectionsWithTheirPages) {
  // A w:sectPr inside a paragraph's properties ends the section at that paragraph, while the one
  // at the end of the body covers what is left. So "one" and "two" each close their own section
  // and "three" falls into the last.
  const std::string body =
      "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      "<w:pgMar w:top=\"1000\" w:right=\"1100\" w:bottom=\"1200\" w:left=\"1300\"/></w:sectPr></w:pPr>"
      "<w:r><w:t>one</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
      "<w:cols w:num=\"2\" w:space=\"500\"/></w:sectPr></w:pPr><w:r><w:t>two</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>three</w:t></w:r></w:p>"
      "<w:sectPr><w:pgSz w:w=\"0\"/><w:cols w:num=\"60\"/></w:sectPr>";
  const ImportResult r = ImportBlock(Package(Document(body)));
  ASSERT_EQ(r.code, 0);
  const std::vector<Page> pages = Sections(r.doc);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].width, 11906u);
  EXPECT_EQ(pages[0].height, 16838u);
  EXPECT_EQ(pages[0].left, 1300);
  EXPECT_EQ(pages[0].top, 1000);
  EXPECT_EQ(pages[0].right, 1100);
  EXPECT_EQ(pages[0].bottom, 1200);
  EXPECT_EQ(pages[1].width, 16838u);
  EXPECT_EQ(pages[1].columns, 2u);
  EXPECT_EQ(pages[2].width, 12240u) << "a zero width keeps the default";
  // The 60 columns asked for come out as 45, the largest count the import lets through.
  EXPECT_EQ(pages[2].columns, 45u);
  const MainStory m = ReadMainStory(r.doc);
  EXPECT_EQ(m.text, std::u16string(u"one\ntwo\nthree\n") + u'\0');
}

const std::string kHeaderType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";

std::string Header(const std::string& text) {
  return std::string("<w:hdr xmlns:w=\"") + kWordNs + "\"><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:hdr>";
}

std::string HeaderPackage(const std::string& body, const std::string& rels) {
  return Package(Document(body),
                 {{"word/_rels/document.xml.rels", Relationships(rels)},
                  {"word/header1.xml", Header("H1")},
                  {"word/header2.xml", Header("H2")}});
}

// Parse is static so that it fits a plain function pointer, and gets its log back through the
// context pointer. The log must therefore outlive the import call.
struct ParseLog {
  std::vector<uint32_t> passes;
  static void Parse(void* context, uint32_t pass) { static_cast<ParseLog*>(context)->passes.push_back(pass); }
};

std::string SectionWith(const std::string& refs, bool titlePage = false) {
  return "<w:p><w:pPr><w:sectPr>" + refs + (titlePage ? "<w:titlePg/>" : "") +
         "</w:sectPr></w:pPr><w:r><w:t>s</w:t></w:r></w:p>";
}

TEST(Sections, OneHeaderPartNamedTwiceIsParsedOnce) {
  const std::string ref = "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>";
  const std::string body = SectionWith(ref) + SectionWith(ref) + "<w:p/><w:sectPr>" + ref + "</w:sectPr>";
  ParseLog log;
  qo::ImportHooks hooks;
  hooks.parse = &ParseLog::Parse;
  hooks.context = &log;
  const ImportResult r =
      ImportBlock(HeaderPackage(body, Relationship("rIdH", kHeaderType, "header1.xml")), nullptr, 1800, &hooks);
  ASSERT_EQ(r.code, 0);
  // Three sections refer to the same relationship. Parsing the part for each reference would give
  // a count of 4 instead of 2.
  EXPECT_EQ(std::count(log.passes.begin(), log.passes.end(), 4u), 2) << "the main document and one header";
  EXPECT_NE(Dump(r.doc).find("1: \"H1\""), std::string::npos);
  ASSERT_EQ(Sections(r.doc).size(), 3u);
}

TEST(Sections, FirstPageHeaderWithoutTitlePageMovesOn) {
  const std::string first = "<w:headerReference w:type=\"first\" r:id=\"rIdF\"/>";
  // The first section names a first-page header but has no w:titlePg, and the last has w:titlePg
  // but names no header. The reference has to carry over for H2 to show up at all.
  const std::string body = SectionWith(first) + "<w:p/><w:sectPr><w:titlePg/></w:sectPr>";
  ParseLog log;
  qo::ImportHooks hooks;
  hooks.parse = &ParseLog::Parse;
  hooks.context = &log;
  const ImportResult r =
      ImportBlock(HeaderPackage(body, Relationship("rIdF", kHeaderType, "header2.xml")), nullptr, 1800, &hooks);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(std::count(log.passes.begin(), log.passes.end(), 4u), 2) << "imported once, for the second section";
  EXPECT_NE(Dump(r.doc).find("1: \"H2\""), std::string::npos);
}

}  // namespace
}  // namespace zvtest
