// The characters a story receives: the run children, the text filter, paragraph marks
// and the containers whose children pass on or are skipped.
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

std::u16string MainText(const std::string& body) {
  const ImportResult r = ImportBlock(Package(Document(body)));
  EXPECT_EQ(r.code, 0);
  if (r.doc.empty()) return u"<failed>";
  return ReadMainStory(r.doc).text;
}

const std::u16string kEnd(1, u'\0');

struct CharCase {
  const char* name;
  std::string run;  // children of one w:r in the only paragraph
  std::u16string expected;
};

TEST(StoryText, RunChildren) {
  const CharCase cases[] = {
      {"tab", "<w:t>a</w:t><w:tab/><w:t>b</w:t>", u"a\tb"},
      {"cr", "<w:t>a</w:t><w:cr/>", u"a\x000B"},
      {"br without type", "<w:br/>", u"\x000B"},
      {"br textWrapping", "<w:br w:type=\"textWrapping\"/>", u"\x000B"},
      {"br page", "<w:br w:type=\"page\"/>", u"\x000C"},
      {"br column", "<w:br w:type=\"column\"/>", u"\x000E"},
      {"br of an unknown type", "<w:t>a</w:t><w:br w:type=\"xyz\"/>", u"a"},
      {"soft hyphen", "<w:softHyphen/>", u"\x001F"},
      {"non-breaking hyphen", "<w:noBreakHyphen/>", u"-"},
      {"symbol", "<w:sym w:font=\"Wingdings\" w:char=\"F04A\"/>", u"J"},
      {"symbol without font", "<w:sym w:char=\"F04A\"/>", u""},
      {"tab inside text", "<w:t>a\tb</w:t>", u"a\tb"},
      {"field instruction outside a field, and deleted text",
       "<w:instrText>PAGE</w:instrText><w:delText>gone</w:delText>", u"PAGE"},
      {"note reference and drawing", "<w:footnoteReference w:id=\"1\"/><w:drawing><w:t>no</w:t></w:drawing>", u""},
  };
  for (const CharCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string body = c.expected;
    const std::u16string expected = body.empty() ? kEnd : body + u"\n" + kEnd;
    EXPECT_EQ(MainText("<w:p><w:r>" + c.run + "</w:r></w:p>"), expected);
  }
}

TEST(StoryText, DirectionMarks) {
  EXPECT_EQ(MainText("<w:p><w:dir w:val=\"rtl\"><w:r><w:t>ab</w:t></w:r></w:dir></w:p>"),
            u"\x202B" u"ab\x202C\n" + kEnd);
  EXPECT_EQ(MainText("<w:p><w:bdo w:val=\"ltr\"><w:r><w:t>ab</w:t></w:r></w:bdo></w:p>"),
            u"\x202D" u"ab\x202C\n" + kEnd);
  EXPECT_EQ(MainText("<w:p><w:dir w:val=\"up\"><w:r><w:t>ab</w:t></w:r></w:dir></w:p>"), u"ab\n" + kEnd);
}

TEST(StoryText, ContainersPassTheirTextOnAndDeletionsDoNot) {
  const std::string body =
      "<w:sdt><w:sdtPr><w:alias w:val=\"no\"/></w:sdtPr><w:sdtContent>"
      "<w:p><w:r><w:t>a</w:t></w:r><w:ins><w:r><w:t>b</w:t></w:r></w:ins>"
      "<w:del><w:r><w:delText>X</w:delText></w:r></w:del>"
      "<w:hyperlink r:id=\"rId9\"><w:r><w:t>c</w:t></w:r></w:hyperlink>"
      "<w:fldSimple w:instr=\"AUTHOR\"><w:r><w:t>d</w:t></w:r></w:fldSimple>"
      "<w:smartTag><w:smartTagPr/><w:r><w:t>e</w:t></w:r></w:smartTag>"
      "<w:moveFrom><w:r><w:t>Y</w:t></w:r></w:moveFrom></w:p></w:sdtContent></w:sdt>"
      "<w:tbl><w:tblPr/><w:tr><w:tc><w:tcPr/><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc>"
      "<w:tc><w:p><w:r><w:t>c2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p/>";
  EXPECT_EQ(MainText(body), u"abcde\nc1\nc2\n" + kEnd);
}

TEST(StoryText, ParagraphMarks) {
  EXPECT_EQ(MainText("<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/>"), u"a\n" + kEnd) << "an empty last paragraph closes";
  EXPECT_EQ(MainText("<w:p/><w:p><w:r><w:t>a</w:t></w:r></w:p>"), u"\na\n" + kEnd);
  // The body's w:sectPr follows the last paragraph: that paragraph is still the last.
  const ImportResult r = ImportBlock(
      Package(Document("<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/><w:sectPr><w:pgSz w:w=\"12000\"/></w:sectPr>")));
  ASSERT_EQ(r.code, 0);
  const MainStory m = ReadMainStory(r.doc);
  EXPECT_EQ(m.text, u"a\n" + kEnd);
  EXPECT_EQ(m.paragraphs.size(), 2u);
  EXPECT_EQ(MainText("<w:p><w:r><w:t>a</w:t></w:r></w:p></w:body><w:body><w:p><w:r><w:t>b</w:t></w:r></w:p>"),
            u"a\n" + kEnd)
      << "a second body is skipped";
}

TEST(StoryText, StrictPictIsSkipped) {
  const std::string strict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
  const std::string doc = "<w:document xmlns:w=\"" + strict +
                          "\"><w:body><w:p><w:r><w:t>a</w:t><w:pict><w:t>no</w:t></w:pict></w:r></w:p>"
                          "</w:body></w:document>";
  const ImportResult r = ImportBlock(Package(doc));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(ReadMainStory(r.doc).text, u"a\n" + kEnd);
}

TEST(StoryText, BackgroundWithAVmlFillLeavesNoPageColour) {
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  const std::string doc = std::string("<w:document xmlns:w=\"") + kWordNs +
                          "\" xmlns:v=\"urn:schemas-microsoft-com:vml\"><w:background w:color=\"FF0000\">"
                          "<v:background/></w:background><w:body><w:p/></w:body></w:document>";
  ASSERT_EQ(ImportBlock(Package(doc), settings.data()).code, 0);
  EXPECT_EQ(qo::LoadU32(settings.data() + ZV_FS_PAGE_COLOR_OFFSET), 0x80000000u);
  const std::string red = std::string("<w:document xmlns:w=\"") + kWordNs +
                          "\"><w:background w:color=\"FF0000\"/><w:body><w:p/></w:body></w:document>";
  ASSERT_EQ(ImportBlock(Package(red), settings.data()).code, 0);
  EXPECT_EQ(qo::LoadU32(settings.data() + ZV_FS_PAGE_COLOR_OFFSET), 0x0000FFu);
}

// The text filter, called as the characters handler is.
struct FilterCase {
  const char* name;
  std::u16string in;
  std::u16string out;
};

TEST(StoryText, Filter) {
  const FilterCase cases[] = {
      {"controls but TAB dropped", u"a\x0001" u"b\x000B" u"c\t", u"abc\t"},
      {"lone high surrogate", u"\xD800x", u" x"},
      {"lone low surrogate", u"\xDC00x", u" x"},
      {"surrogate at the end", u"x\xD83D", u"x "},
      {"valid pair", u"\xD83D\xDE00", u"\xD83D\xDE00"},
      {"pair of a plane's FFFE", u"\xD83F\xDFFE", u" "},
      {"non-characters", u"\xFDD5\xFFFF\xFFFE", u"   "},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t cell = 1800;
    qo::CImport object(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
    object.NewStory();
    object.OutputText(c.in.data(), static_cast<int32_t>(c.in.size()));
    EXPECT_EQ(object.story->text, c.out);
  }
}

}  // namespace
}  // namespace zvtest
