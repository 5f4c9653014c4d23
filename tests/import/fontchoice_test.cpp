// The font table and the font of each character through whole imports, with a scripted
// font service: the format runs the host reads, their faces and charsets.
#include <algorithm>

#include "tests/import/importfixture.h"
#include "tests/import/packages.h"
#include "tests/import/scriptedfonts.h"

namespace zvtest {
namespace {

// One run read back from the finished document. Everything is copied out by value: the text from
// the block's characters, the rest from the format record that the run's format index names.
struct HostRun {
  std::u16string text;
  std::string face;  // the host format's own face name
  uint8_t charset;
  uint8_t pitchAndFamily;
};

// Reads the first block only and resolves each run to its format, so a test sees what the host
// would show and not the importer's own structures.
std::vector<HostRun> MainRuns(const std::vector<uint8_t>& doc) {
  std::vector<HostRun> out;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  // A document without blocks gives no runs, which the callers' size assertions then reject.
  if (view.blocks.empty()) return out;
  qo::CBlockReader r;
  // The block is found by its offset from the start of the document, and the bound passed is the
  // end of the whole document, not the end of the block.
  r.Parse(doc.data() + view.blocks[0], doc.data() + doc.size(), 1);
  for (uint32_t i = 0; i < r.runCount; ++i) {
    const uint8_t* run = r.Section(qo::kSecRuns) + i * qo::char_run::kSize;
    // Format indexes count from 1, so index 1 is the record at offset 0 of the section; an index
    // of 0 would point before it.
    const uint8_t* f = r.Section(qo::kSecCharFormats) +
                       (qo::LoadU16(run + qo::char_run::kFormatIndex) - 1) * qo::host_char_format::kSize;
    HostRun h;
    // Starts count from 1 as well: a run with start 1 and length 3 copies units 0 to 2 of the
    // text.
    h.text.assign(r.text + qo::LoadU16(run + qo::char_run::kStart) - 1, qo::LoadU16(run + qo::char_run::kLength));
    // The face is read up to its NUL, so the field has to be terminated within the record.
    h.face = reinterpret_cast<const char*>(f + qo::host_char_format::kFaceName);
    h.charset = f[qo::host_char_format::kCharset];
    h.pitchAndFamily = f[qo::host_char_format::kPitchAndFamily];
    out.push_back(h);
  }
  return out;
}

const std::string kFontTableType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable";

// Null leaves out both the part and the relationship to it. An empty string would still add both,
// which is a different case: a part with nothing in it.
std::string WithFontTable(const std::string& body, const std::string* fontTable) {
  std::vector<Entry> more;
  if (fontTable) {
    // The importer finds the part through this relationship. Its target is relative to the folder
    // of document.xml, so "fontTable.xml" means word/fontTable.xml.
    more.push_back({"word/_rels/document.xml.rels", Relationships(Relationship("rIdF", kFontTableType, "fontTable.xml"))});
    more.push_back({"word/fontTable.xml", *fontTable});
  }
  return Package(Document(body), more);
}

// The service is taken by reference, so a test can look at its recorded requests after the import
// has returned.
ImportResult ImportWithFonts(const std::string& package, ScriptedFontService& fonts) {
  qo::ImportHooks hooks;
  hooks.fontService = &fonts;
  return ImportBlock(package, nullptr, 1800, &hooks);
}

std::string Fonts(const std::string& body) {
  return std::string("<w:fonts xmlns:w=\"") + kWordNs + "\">" + body + "</w:fonts>";
}

TEST(ImportFonts, CharactersTakeTheDefaultFontWithTheirCharsets) {
  ScriptedFontService fonts;
  // 1252 and 1251 in the signature: Cyrillic text can keep this face.
  fonts.Install({u"Times New Roman", Signature(0x5), {}, 0});
  struct Case {
    const char* name;
    std::string text;  // UTF-8
    // The paragraph end is a "\n" unit in the last run and takes that run's charset, as in {z\n,
    // 0} and {U+0401\n, 204}.
    std::vector<std::pair<std::u16string, uint8_t>> runs;  // text and charset
  };
  const Case cases[] = {
      {"Latin", "Ab", {{u"Ab\n", 0}}},
      {"accented Latin stays in the run", "A\xC3\xA9", {{u"A\u00E9\n", 0}}},
      {"CJK in a charset-0 font", "A\xE4\xB8\xAD", {{u"A\u4E2D\n", 0}}},
      {"Hebrew starts a run of its own", "a\xD7\x90z", {{u"a", 0}, {u"\u05D0", 177}, {u"z\n", 0}}},
      // The mark below U+00A0 keeps the charset in force for the same font.
      {"Cyrillic in a face that has 1251", "a\xD0\x81", {{u"a", 0}, {u"\u0401\n", 204}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = ImportWithFonts(WithFontTable("<w:p><w:r><w:t>" + c.text + "</w:t></w:r></w:p>", nullptr), fonts);
    ASSERT_EQ(r.code, 0);
    const std::vector<HostRun> runs = MainRuns(r.doc);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].first) << i;
      EXPECT_EQ(runs[i].charset, c.runs[i].second) << i;
      EXPECT_EQ(runs[i].face, "Times New Roman") << i;
      // 0x12 is the variable pitch 0x02 with the roman family 0x10.
      EXPECT_EQ(runs[i].pitchAndFamily, 0x12) << i;
    }
  }
}

TEST(ImportFonts, TheFontTableIsReadAndTimesNewRomanStaysTheDefault) {
  ScriptedFontService fonts;
  // A table that names other fonts first: the text still takes "Times New Roman".
  const std::string table = Fonts(
      "<w:font w:name=\"Arial\"><w:charset w:val=\"00\"/><w:family w:val=\"swiss\"/></w:font>"
      "<w:font w:name=\"Times New Roman\"><w:family w:val=\"roman\"/><w:pitch w:val=\"variable\"/></w:font>");
  const ImportResult r = ImportWithFonts(WithFontTable("<w:p><w:r><w:t>x</w:t></w:r></w:p>", &table), fonts);
  ASSERT_EQ(r.code, 0);
  const std::vector<HostRun> runs = MainRuns(r.doc);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].face, "Times New Roman");
  EXPECT_EQ(runs[0].pitchAndFamily, 0x12);
  // The face and the pitch would come out the same without a table, so this request is the proof
  // that the table was read.
  EXPECT_NE(std::find(fonts.requests.begin(), fonts.requests.end(), u"Arial"), fonts.requests.end())
      << "the table's fonts are asked about";
}

TEST(ImportFonts, AMalformedFontTableGivesCorruptData) {
  ScriptedFontService fonts;
  // The w:font element is never closed, so the part is not well-formed XML. That has to fail the
  // whole import instead of falling back to the default font.
  const std::string table = Fonts("<w:font w:name=\"Arial\">");
  const ImportResult r = ImportWithFonts(WithFontTable("<w:p><w:r><w:t>x</w:t></w:r></w:p>", &table), fonts);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.cell, 0u);
}

TEST(ImportFonts, SymbolsTakeTheirFontAndTheRunGoesOnAfterThem) {
  ScriptedFontService fonts;
  const ImportResult r = ImportWithFonts(
      WithFontTable("<w:p><w:r><w:t>a</w:t><w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/><w:t>b</w:t></w:r></w:p>", nullptr),
      fonts);
  ASSERT_EQ(r.code, 0);
  const std::vector<HostRun> runs = MainRuns(r.doc);
  // The symbol splits its run in three: the text before it, the symbol in its own face, and the
  // text after it.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, u"a");
  EXPECT_EQ(runs[0].face, "Times New Roman");
  EXPECT_EQ(runs[1].text, u"\u00FC") << "the low byte read in Windows-1252";
  EXPECT_EQ(runs[1].face, "Wingdings");
  EXPECT_EQ(runs[2].text, u"b\n");
  // The symbol's font holds for that one character: the text after it returns to the run's own
  // face, with charset 0.
  EXPECT_EQ(runs[2].face, "Times New Roman");
  EXPECT_EQ(runs[2].charset, 0);
}

}  // namespace
}  // namespace zvtest
