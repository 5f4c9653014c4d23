// The structural checker itself (check_package.py) over small hand-made packages: a sound
// one passes, and each broken one is caught by the rule it breaks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/export/exportfixtures.h"
#include "tests/import/packages.h"

namespace {

using Parts = std::map<std::string, std::string>;

const std::string kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const std::string kNs = std::string(" xmlns:w=\"") + zvtest::kWordNs + "\" xmlns:r=\"" + zvtest::kRelNs +
                        "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                        " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
                        " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" mc:Ignorable=\"w14 w15\"";
const std::string kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kWml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

std::string Override(const std::string& part, const std::string& type) {
  return "<Override PartName=\"/" + part + "\" ContentType=\"" + kWml + type + "\"/>";
}

// A sound package that uses every parent the order check knows, a paragraph and a
// character style, a header and a footer reached from both section properties, and
// children the order check passes over (mc:AlternateContent, an ignorable namespace).
Parts SoundParts() {
  Parts p;
  p["[Content_Types].xml"] =
      zvtest::ContentTypes(zvtest::MainOverride() + Override("word/styles.xml", "styles+xml") +
                           Override("word/fontTable.xml", "fontTable+xml") +
                           Override("word/header1.xml", "header+xml") + Override("word/footer1.xml", "footer+xml"));
  p["_rels/.rels"] = zvtest::Relationships(zvtest::Relationship("rId1", zvtest::OfficeDocumentType(), "word/document.xml"));
  p["word/_rels/document.xml.rels"] = zvtest::Relationships(
      zvtest::Relationship("rId1", kRelTypes + "styles", "styles.xml") +
      zvtest::Relationship("rId2", kRelTypes + "fontTable", "fontTable.xml") +
      zvtest::Relationship("rId3", kRelTypes + "header", "header1.xml") +
      zvtest::Relationship("rId4", kRelTypes + "footer", "footer1.xml"));
  p["word/document.xml"] =
      kXmlHead + "<w:document" + kNs + "><w:body>"
      "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:keepNext/>"
      "<w:pBdr><w:top w:val=\"single\"/><w:bottom w:val=\"single\"/><w:between w:val=\"single\"/></w:pBdr>"
      "<w:spacing w:after=\"120\"/><w:jc w:val=\"center\"/><w:rPr><w:ins w:id=\"1\" w:author=\"a\"/><w:b/></w:rPr>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId3\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>"
      "</w:pPr>"
      "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/><w:b/><w:i/>"
      "<mc:AlternateContent><mc:Choice Requires=\"w14\"/><mc:Fallback/></mc:AlternateContent>"
      "<w:sz w:val=\"24\"/><w:lang w:val=\"en-US\"/>"
      "<w:rPrChange w:id=\"2\" w:author=\"a\"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>Title</w:t></w:r></w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId3\"/><w:footerReference w:type=\"default\" r:id=\"rId4\"/>"
      "<w:headerReference w:type=\"first\" r:id=\"rId3\"/>"
      "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\""
      " w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\"/><w:titlePg/><w:docGrid w:linePitch=\"360\"/>"
      "<w15:footnoteColumns w:val=\"1\"/></w:sectPr></w:body></w:document>";
  p["word/styles.xml"] =
      kXmlHead + "<w:styles" + kNs + "><w:docDefaults>"
      "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
      "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
      "<w:style w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
      "<w:next w:val=\"Normal\"/><w:uiPriority w:val=\"9\"/><w:qFormat/>"
      "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/><w:tblPr/>"
      "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"lastRow\"><w:rPr><w:i/></w:rPr></w:tblStylePr></w:style></w:styles>";
  p["word/fontTable.xml"] =
      kXmlHead + "<w:fonts" + kNs + "><w:font w:name=\"Arial\"><w:panose1 w:val=\"020B0604020202020204\"/>"
      "<w:charset w:val=\"00\"/><w:family w:val=\"swiss\"/><w:pitch w:val=\"variable\"/></w:font></w:fonts>";
  p["word/header1.xml"] = kXmlHead + "<w:hdr" + kNs + "><w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr></w:p></w:hdr>";
  p["word/footer1.xml"] = kXmlHead + "<w:ftr" + kNs + "><w:p/></w:ftr>";
  return p;
}

std::string Zip(const Parts& parts) {
  std::vector<zvtest::Entry> entries;
  for (const auto& [name, data] : parts) entries.push_back({name, data});
  return zvtest::StoredZip(entries);
}

efx::CheckerRun Check(const Parts& parts) {
  const std::string zip = Zip(parts);
  return efx::RunChecker(zip.data(), zip.size());
}

TEST(StructuralChecker, AcceptsTheSoundPackage) {
  const efx::CheckerRun run = Check(SoundParts());
  ASSERT_TRUE(run.written);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
}

// One edit of the sound package (the first occurrence of `from` in `part` becomes `to`;
// an empty `from` drops the part) and the finding it must bring.
struct Case {
  const char* name;
  const char* part;
  std::string from;
  std::string to;
  const char* finding;
};

const std::vector<Case> kCases = {
    // Order inside the property elements.
    {"run properties out of order", "word/document.xml", "<w:b/><w:i/>", "<w:i/><w:b/>", "w:rPr: w:b after w:i"},
    {"run property given twice", "word/document.xml", "<w:b/><w:i/>", "<w:b/><w:b/>", "w:rPr: w:b after w:b"},
    {"unknown run property", "word/document.xml", "<w:b/><w:i/>", "<w:b/><w:bold/>",
     "w:rPr: unknown child {http://schemas.openxmlformats.org/wordprocessingml/2006/main}bold"},
    {"change record before the properties", "word/document.xml", "<w:sz w:val=\"24\"/><w:lang w:val=\"en-US\"/>"
     "<w:rPrChange w:id=\"2\" w:author=\"a\"><w:rPr><w:i/></w:rPr></w:rPrChange>",
     "<w:rPrChange w:id=\"2\" w:author=\"a\"><w:rPr><w:i/></w:rPr></w:rPrChange><w:sz w:val=\"24\"/>",
     "w:rPr: w:sz after w:rPrChange"},
    {"change record inside the original run properties", "word/document.xml", "<w:rPr><w:i/></w:rPr></w:rPrChange>",
     "<w:rPr><w:i/><w:rPrChange/></w:rPr></w:rPrChange>", "w:rPr in rPrChange: unknown child"},
    {"paragraph mark's insertion after its properties", "word/document.xml", "<w:ins w:id=\"1\" w:author=\"a\"/><w:b/>",
     "<w:b/><w:ins w:id=\"1\" w:author=\"a\"/>", "w:rPr in pPr: w:ins after w:b"},
    {"paragraph properties out of order", "word/document.xml", "<w:spacing w:after=\"120\"/><w:jc w:val=\"center\"/>",
     "<w:jc w:val=\"center\"/><w:spacing w:after=\"120\"/>", "w:pPr: w:spacing after w:jc"},
    {"paragraph style not first", "word/document.xml", "<w:pStyle w:val=\"Heading1\"/><w:keepNext/>",
     "<w:keepNext/><w:pStyle w:val=\"Heading1\"/>", "w:pPr: w:pStyle after w:keepNext"},
    {"paragraph mark's run properties before the borders", "word/document.xml", "<w:pBdr>",
     "<w:rPr/><w:pBdr>", "w:pPr: w:pBdr after w:rPr"},
    {"borders out of order", "word/document.xml", "<w:top w:val=\"single\"/><w:bottom w:val=\"single\"/>",
     "<w:bottom w:val=\"single\"/><w:top w:val=\"single\"/>", "w:pBdr: w:top after w:bottom"},
    {"unknown border", "word/document.xml", "<w:between w:val=\"single\"/>", "<w:inside w:val=\"single\"/>",
     "w:pBdr: unknown child"},
    {"header reference after the page size", "word/document.xml",
     "<w:headerReference w:type=\"first\" r:id=\"rId3\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>",
     "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:headerReference w:type=\"first\" r:id=\"rId3\"/>",
     "w:sectPr: w:headerReference after w:pgSz"},
    {"margins before the page size", "word/document.xml", "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar",
     "<w:pgMar w:top=\"1\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar", "w:sectPr: w:pgSz after w:pgMar"},
    {"title page after the grid", "word/document.xml", "<w:titlePg/><w:docGrid w:linePitch=\"360\"/>",
     "<w:docGrid w:linePitch=\"360\"/><w:titlePg/>", "w:sectPr: w:titlePg after w:docGrid"},
    {"section properties in a style's paragraph properties", "word/styles.xml", "<w:outlineLvl w:val=\"0\"/>",
     "<w:outlineLvl w:val=\"0\"/><w:sectPr/>", "w:pPr general: unknown child"},
    {"style's run properties before its paragraph properties", "word/styles.xml",
     "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr>",
     "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr><w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr>",
     "w:style: w:pPr after w:rPr"},
    {"style's name after its base", "word/styles.xml",
     "<w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>", "<w:basedOn w:val=\"Normal\"/><w:name w:val=\"heading 1\"/>",
     "w:style: w:name after w:basedOn"},
    {"table style's conditional formatting before its table properties", "word/styles.xml",
     "<w:tblPr/><w:tblStylePr w:type=\"firstRow\">", "<w:tblStylePr w:type=\"firstRow\"><w:rPr/></w:tblStylePr><w:tblPr/>"
     "<w:tblStylePr w:type=\"firstRow\">", "w:style: w:tblPr after w:tblStylePr"},
    {"defaults out of order", "word/styles.xml",
     "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
     "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault>",
     "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault>"
     "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>",
     "w:docDefaults: w:rPrDefault after w:pPrDefault"},
    {"default run properties out of order", "word/styles.xml", "<w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"22\"/>",
     "<w:sz w:val=\"22\"/><w:rFonts w:ascii=\"Arial\"/>", "w:rPr: w:rFonts after w:sz"},
    {"unknown child of the default run properties", "word/styles.xml", "</w:rPr></w:rPrDefault>",
     "</w:rPr><w:b/></w:rPrDefault>", "w:rPrDefault: unknown child"},
    {"default paragraph properties given twice", "word/styles.xml", "</w:pPr></w:pPrDefault>",
     "</w:pPr><w:pPr/></w:pPrDefault>", "w:pPrDefault: w:pPr after w:pPr"},
    {"paragraph mark's run properties in the default paragraph properties", "word/styles.xml",
     "<w:spacing w:after=\"160\"/>", "<w:spacing w:after=\"160\"/><w:rPr/>", "w:pPr general: unknown child"},
    {"font's family before its character set", "word/fontTable.xml",
     "<w:charset w:val=\"00\"/><w:family w:val=\"swiss\"/>", "<w:family w:val=\"swiss\"/><w:charset w:val=\"00\"/>",
     "w:font: w:charset after w:family"},
    {"extension element of a namespace that is not ignorable", "word/document.xml", " mc:Ignorable=\"w14 w15\"", "",
     "w:sectPr: unknown child {http://schemas.microsoft.com/office/word/2012/wordml}footnoteColumns"},
    {"unknown font child", "word/fontTable.xml", "<w:pitch w:val=\"variable\"/>", "<w:pitch w:val=\"variable\"/><w:name/>",
     "w:font: unknown child"},
    // Style references.
    {"paragraph style that is not there", "word/document.xml", "<w:pStyle w:val=\"Heading1\"/>",
     "<w:pStyle w:val=\"Heading2\"/>", "word/document.xml: w:pStyle Heading2 is no paragraph style of word/styles.xml"},
    {"paragraph style naming a character style", "word/header1.xml", "<w:pStyle w:val=\"Normal\"/>",
     "<w:pStyle w:val=\"Strong\"/>", "word/header1.xml: w:pStyle Strong is no paragraph style of word/styles.xml"},
    {"character style naming a paragraph style", "word/document.xml", "<w:rStyle w:val=\"Strong\"/>",
     "<w:rStyle w:val=\"Normal\"/>", "word/document.xml: w:rStyle Normal is no character style of word/styles.xml"},
    {"character style naming a table style", "word/document.xml", "<w:rStyle w:val=\"Strong\"/>",
     "<w:rStyle w:val=\"Grid\"/>", "w:rStyle Grid is no character style"},
    {"style named without a styles part", "word/styles.xml", "", "",
     "word/document.xml: w:pStyle Heading1 named without word/styles.xml"},
    // Header and footer references.
    {"header reference without a relationship", "word/document.xml", "r:id=\"rId3\"", "r:id=\"rId9\"",
     "w:headerReference rId9 has no relationship"},
    {"header reference to the footer", "word/document.xml", "r:id=\"rId3\"", "r:id=\"rId4\"",
     "w:headerReference rId4 is no header relationship"},
    {"footer reference to the styles", "word/document.xml", "r:id=\"rId4\"", "r:id=\"rId1\"",
     "w:footerReference rId1 is no footer relationship"},
    {"header part with a footer root", "word/header1.xml", "<w:hdr", "<w:ftr",
     "w:headerReference rId3: word/header1.xml has no w:hdr root"},
    {"footer part with a document root", "word/footer1.xml", "<w:ftr" + kNs + "><w:p/></w:ftr>",
     "<w:document" + kNs + "/>", "w:footerReference rId4: word/footer1.xml has no w:ftr root"},
    {"header part of the footer type", "[Content_Types].xml", kWml + "header+xml", kWml + "footer+xml",
     "w:headerReference rId3: word/header1.xml is not of the header type"},
    {"footer part of the plain XML type", "[Content_Types].xml", Override("word/footer1.xml", "footer+xml"), "",
     "w:footerReference rId4: word/footer1.xml is not of the footer type"},
};

TEST(StructuralChecker, CatchesEachBrokenRule) {
  for (const Case& c : kCases) {
    Parts parts = SoundParts();
    ASSERT_EQ(parts.count(c.part), 1u) << c.name;
    std::string& text = parts[c.part];
    if (c.from.empty()) {
      parts.erase(c.part);
    } else {
      const size_t at = text.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.name << ": the sound package holds no " << c.from;
      text.replace(at, c.from.size(), c.to);
    }
    const efx::CheckerRun run = Check(parts);
    ASSERT_TRUE(run.written) << c.name;
    EXPECT_NE(run.status, 0) << c.name;
    EXPECT_NE(run.out.find(c.finding), std::string::npos) << c.name << ": no \"" << c.finding << "\" in:\n" << run.out;
  }
}

// The checks that came before the order and reference checks keep their findings.
TEST(StructuralChecker, KeepsThePackageChecks) {
  Parts unsorted = SoundParts();
  std::vector<zvtest::Entry> entries;
  for (auto it = unsorted.rbegin(); it != unsorted.rend(); ++it) entries.push_back({it->first, it->second});
  const std::string zip = zvtest::StoredZip(entries);
  const efx::CheckerRun run = efx::RunChecker(zip.data(), zip.size());
  EXPECT_NE(run.out.find("entries are not in name order"), std::string::npos) << run.out;

  Parts noSection = SoundParts();
  std::string& doc = noSection["word/document.xml"];
  doc.erase(doc.rfind("<w:sectPr>"), doc.rfind("</w:sectPr>") + 11 - doc.rfind("<w:sectPr>"));
  EXPECT_NE(Check(noSection).out.find("w:sectPr is not the last child of w:body"), std::string::npos);
}

}  // namespace
