// Run properties: the host character formats and runs that w:rPr gives through whole
// imports (with a scripted font service), the w:rPr handlers on the run format, and
// the applier of run property token lists.
#include <array>
#include <cstring>

#include "foundation/vocabulary/vocabulary.h"
#include "import/import.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"
#include "tests/import/scriptedfonts.h"

namespace zvtest {
namespace {

using qo::CharFormat;
using u32 = uint32_t;

// This namespace and the relationship type below go together: ImportBody picks both with one flag,
// so a Strict package is Strict in its relationships as well as in its markup.
const std::string kStrictNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
const std::string kStrictOfficeDocument = "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

// One run as raw record bytes, so that a test compares whole records and also notices a field that
// nobody expected to change. The arrays start zeroed, and ext stays so if the block has no such
// section.
struct HostRun {
  std::u16string text;
  std::array<uint8_t, qo::char_format_record::kSize> format{};
  std::array<uint8_t, qo::char_run::kSize> run{};
  std::array<uint8_t, qo::char_run_ext::kSize> ext{};
};

// formatCount is the number of distinct formats in the block. It can be smaller than the number of
// runs, because runs share formats by index.
struct HostStory {
  std::vector<HostRun> runs;
  uint32_t formatCount = 0;
};

// Reads the first block only, which is enough for the short bodies used here. A document without
// blocks gives an empty story, and the size checks in the tests then fail.
HostStory MainRuns(const std::vector<uint8_t>& doc) {
  HostStory out;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  if (view.blocks.empty()) return out;
  qo::CBlockReader r;
  r.Parse(doc.data() + view.blocks[0], doc.data() + doc.size(), 1);
  out.formatCount = r.charFormatCount;
  for (uint32_t i = 0; i < r.runCount; ++i) {
    HostRun h;
    const uint8_t* run = r.Section(qo::kSecRuns) + i * qo::char_run::kSize;
    std::memcpy(h.run.data(), run, h.run.size());
    // An expectation does not stop the function, so the copy below tests the pointer again rather
    // than read from null.
    EXPECT_NE(r.Section(qo::kSecRunExt), nullptr);
    if (r.Section(qo::kSecRunExt)) std::memcpy(h.ext.data(), r.Section(qo::kSecRunExt) + i * h.ext.size(), h.ext.size());
    // Runs store the format index counted from 1, while the reader takes it from 0, hence the
    // subtraction.
    EXPECT_TRUE(r.GetCharFormatFont(qo::LoadU16(run + qo::char_run::kFormatIndex) - 1u, h.format.data()));
    // The start is counted from 1 too: a run with start 1 and length 2 covers the characters at
    // offsets 0 and 1.
    h.text.assign(r.text + qo::LoadU16(run + qo::char_run::kStart) - 1, qo::LoadU16(run + qo::char_run::kLength));
    out.runs.push_back(h);
  }
  return out;
}

// The import of a body in the Transitional or Strict namespace, with the fonts the
// host has installed scripted.
ImportResult ImportBody(const std::string& body, bool strict = false) {
  ScriptedFontService fonts;
  // Both faces that the tests expect are installed here, Times New Roman for runs that name no
  // font and Arial for those that do. A test that names another face has to install it here first.
  fonts.Install({u"Times New Roman", Signature(0x1), {}, 0});
  fonts.Install({u"Arial", Signature(0x1), {}, 0});
  const std::string ns = strict ? kStrictNs : kWordNs;
  // Prefixes used in test bodies must be declared here or on the element itself. The w14 case
  // below declares its own, and the prefix zz is left undeclared on purpose for the compatibility
  // test.
  const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"" + ns +
                          "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                          " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
                          " xmlns:w16se=\"http://schemas.microsoft.com/office/word/2015/wordml/symex\"><w:body>" +
                          body + "</w:body></w:document>";
  const std::string package =
      StoredZip({{"[Content_Types].xml", ContentTypes(MainOverride())},
                 {"_rels/.rels", Relationships(Relationship("rId1", strict ? kStrictOfficeDocument : OfficeDocumentType(),
                                                            "word/document.xml"))},
                 {"word/document.xml", doc}});
  // The hooks hold only a pointer to the font service, which is a local, so the import has to
  // finish before this function returns.
  qo::ImportHooks hooks;
  hooks.fontService = &fonts;
  return ImportBlock(package, nullptr, 1800, &hooks);
}

// The code is checked with EXPECT because the ASSERT macros can only be used in functions that
// return void.
HostStory ImportRuns(const std::string& body, bool strict = false) {
  const ImportResult r = ImportBody(body, strict);
  EXPECT_EQ(r.code, 0);
  return MainRuns(r.doc);
}

// Both strings go into the XML unescaped, so the text must not contain markup characters. The
// properties come before the text, as they have to be known when the text is read.
std::string RunXml(const std::string& rPr, const std::string& text) {
  return "<w:r><w:rPr>" + rPr + "</w:rPr><w:t>" + text + "</w:t></w:r>";
}

// What the host sees of one run: its character format and run attributes.
struct Expect {
  // Ten units for each half-point, with a negative sign: the default size of 20 half-points gives
  // -200, and 24 gives -240.
  int16_t height = -200;
  uint16_t weight = 400;
  uint8_t italic = 0, underline = 0, strike = 0, charset = 0;
  const char* face = "Times New Roman";
  uint8_t pitchAndFamily = 0x12;
  int16_t baseline = 0;
  uint32_t text = 0x40000000;        // automatic
  uint32_t background = 0x50000000;  // none
  uint16_t language = 0;
  uint16_t scale = 100;
  int16_t spacing = 0;
  // Bits as the cases below use them: 0x01 superscript, 0x02 subscript, 0x10 caps, 0x20 small
  // caps.
  uint8_t flags = 0;
  // Equality with a default Expect tells the property table that the run will merge with its mark.
  // A new field therefore needs the plain run's value as its default, or the table expects the
  // wrong number of runs.
  bool operator==(const Expect&) const = default;
};

// Builds the complete record from zeroes, so bytes not set here are expected to be zero in the
// import as well.
std::array<uint8_t, qo::char_format_record::kSize> FormatBytes(const Expect& e) {
  namespace f = qo::host_char_format;
  std::array<uint8_t, qo::char_format_record::kSize> b{};
  qo::StoreU16(&b[f::kHeight], static_cast<uint16_t>(e.height));
  qo::StoreU16(&b[f::kWeight], e.weight);
  b[f::kItalic] = e.italic;
  b[f::kUnderline] = e.underline;
  b[f::kStrikeOut] = e.strike;
  b[f::kCharset] = e.charset;
  b[f::kQuality] = 2;
  b[f::kPitchAndFamily] = e.pitchAndFamily;
  // The face name is held twice, as single bytes and as 16-bit characters, and both copies must
  // agree. The terminating null comes from the zeroed array. Widening byte by byte is right for
  // ASCII names only.
  for (size_t i = 0; e.face[i]; ++i) {
    b[f::kFaceName + i] = static_cast<uint8_t>(e.face[i]);
    qo::StoreU16(&b[qo::char_format_record::kFaceName + 2 * i], static_cast<uint8_t>(e.face[i]));
  }
  return b;
}

// Format and start are both counted from 1, as the host stores them. They are parameters rather
// than fields of Expect because they depend on the run's place in the story, not on its
// properties.
std::array<uint8_t, qo::char_run::kSize> RunBytes(const Expect& e, uint16_t format, uint16_t start, uint16_t length) {
  namespace r = qo::char_run;
  std::array<uint8_t, r::kSize> b{};
  qo::StoreU16(&b[r::kFormatIndex], format);
  qo::StoreU16(&b[r::kStart], start);
  qo::StoreU16(&b[r::kLength], length);
  qo::StoreU16(&b[r::kBaselineShift], static_cast<uint16_t>(e.baseline));
  qo::StoreU32(&b[r::kTextColor], e.text);
  qo::StoreU32(&b[r::kBackgroundColor], e.background);
  return b;
}

// Scale is 100 for a plain run, not 0, so an ext record left all zero does not pass as a default
// one.
std::array<uint8_t, qo::char_run_ext::kSize> ExtBytes(const Expect& e) {
  namespace x = qo::char_run_ext;
  std::array<uint8_t, x::kSize> b{};
  qo::StoreU16(&b[x::kLanguageId], e.language);
  qo::StoreU16(&b[x::kScale], e.scale);
  qo::StoreU16(&b[x::kSpacing], static_cast<uint16_t>(e.spacing));
  b[x::kRunFlags] = e.flags;
  return b;
}

// Checks the three records separately, so a failure shows whether the format, the run or its
// extension differs.
void ExpectRun(const HostRun& run, const Expect& e, uint16_t format, uint16_t start, uint16_t length) {
  EXPECT_EQ(run.format, FormatBytes(e));
  EXPECT_EQ(run.run, RunBytes(e, format, start, length));
  EXPECT_EQ(run.ext, ExtBytes(e));
}

// The paragraph mark is a character with a format of its own. As it equals the run's, both end up
// in one run of length 2 that starts at 1.
TEST(RunProperties, ARunWithoutPropertiesTakesTheDefaultFormatAndMergesWithItsMark) {
  const HostStory s = ImportRuns("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
  ASSERT_EQ(s.runs.size(), 1u);
  EXPECT_EQ(s.runs[0].text, u"x\n");
  ExpectRun(s.runs[0], Expect{}, 1, 1, 2);
  EXPECT_EQ(s.formatCount, 1u);
}

struct RunCase {
  const char* name;
  std::string rPr;
  Expect expect;
};

// Starts from the plain run and changes only what a case is about. The parameter is a plain
// function pointer, so the lambdas passed in cannot capture anything.
Expect With(void (*edit)(Expect&)) {
  Expect e;
  edit(e);
  return e;
}

// Limits worth knowing: 3276 half-points times ten is 32760, the last multiple that fits a signed
// 16-bit height. Position is also multiplied by ten and then held within 960 either way, so 6
// gives 60 and -200 gives -960. With 2147483647 the product would overflow 32 bits, so the limit
// has to work without it. Spacing counts twentieths of a point, so 2pt gives 40.
TEST(RunProperties, EachPropertyReachesTheHostFormatOrRun) {
  // Host colours have red in the lowest byte, so the fill 000080 in the XML is expected as
  // 0x800000. For pct25 a quarter black over white leaves 255 * 0.75 = 191, which is 0xBF in each
  // channel. Where a case repeats an element, the first one sets a value that the second must
  // undo; otherwise the default result would prove nothing.
  const RunCase cases[] = {
      {"bold", "<w:b/>", With([](Expect& e) { e.weight = 700; })},
      {"bold switched off again", "<w:b/><w:b w:val=\"0\"/>", Expect{}},
      {"on/off word false", "<w:i/><w:i w:val=\"false\"/>", Expect{}},
      {"a value that is no on/off word is on", "<w:i w:val=\"maybe\"/>", With([](Expect& e) { e.italic = 1; })},
      {"size 24 half-points", "<w:sz w:val=\"24\"/>", With([](Expect& e) { e.height = -240; })},
      {"size as a measure", "<w:sz w:val=\"12pt\"/>", With([](Expect& e) { e.height = -240; })},
      {"a size above 3276 counts as 3276", "<w:sz w:val=\"4000\"/>", With([](Expect& e) { e.height = -32760; })},
      {"complex script: bCs, iCs and szCs decide",
       "<w:b/><w:i/><w:sz w:val=\"24\"/><w:szCs w:val=\"32\"/><w:rtl/>",
       // A right-to-left run without a language takes the Arabic charset.
       With([](Expect& e) { e.height = -320; e.charset = 178; })},
      {"w:cs takes the complex-script bold and italic", "<w:bCs/><w:iCs/><w:cs/>",
       With([](Expect& e) { e.weight = 700; e.italic = 1; })},
      {"strike", "<w:strike/>", With([](Expect& e) { e.strike = 1; })},
      {"double strike", "<w:dstrike/>", With([](Expect& e) { e.strike = 1; })},
      {"single underline", "<w:u w:val=\"single\"/>", With([](Expect& e) { e.underline = 1; })},
      {"thick underline", "<w:u w:val=\"thick\"/>", With([](Expect& e) { e.underline = 1; })},
      {"double underline", "<w:u w:val=\"double\"/>", With([](Expect& e) { e.underline = 2; })},
      {"word underline", "<w:u w:val=\"words\"/>", With([](Expect& e) { e.underline = 5; })},
      {"dotted has no host underline", "<w:u w:val=\"dotted\"/>", Expect{}},
      {"an unknown underline word is single", "<w:u w:val=\"xyz\"/>", With([](Expect& e) { e.underline = 1; })},
      {"colour", "<w:color w:val=\"FF0000\"/>", With([](Expect& e) { e.text = 0x0000FF; })},
      {"auto colour", "<w:color w:val=\"FF0000\"/><w:color w:val=\"auto\"/>", Expect{}},
      {"a theme colour decides over the value (and resolves to none)",
       "<w:color w:themeColor=\"accent1\" w:val=\"FF0000\"/>", Expect{}},
      {"highlight", "<w:highlight w:val=\"yellow\"/>", With([](Expect& e) { e.background = 0x00FFFF; })},
      {"a dark highlight leaves automatic text as it is", "<w:highlight w:val=\"darkBlue\"/>",
       With([](Expect& e) { e.background = 0x800000; })},
      {"an unknown highlight is none", "<w:highlight w:val=\"xyz\"/>", Expect{}},
      {"automatic text on a dark shading is white", "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"000080\"/>",
       With([](Expect& e) { e.background = 0x800000; e.text = 0xFFFFFF; })},
      {"on a light fill it stays automatic", "<w:shd w:val=\"clear\" w:fill=\"FFFF00\"/>",
       With([](Expect& e) { e.background = 0x00FFFF; })},
      {"a colour of its own stays on a dark fill", "<w:color w:val=\"FF0000\"/><w:shd w:val=\"clear\" w:fill=\"000080\"/>",
       With([](Expect& e) { e.background = 0x800000; e.text = 0x0000FF; })},
      {"a percentage pattern mixes colour and fill", "<w:shd w:val=\"pct25\" w:color=\"000000\" w:fill=\"FFFFFF\"/>",
       With([](Expect& e) { e.background = 0xBFBFBF; })},
      {"a highlight wins over the shading", "<w:highlight w:val=\"yellow\"/><w:shd w:val=\"clear\" w:fill=\"000080\"/>",
       With([](Expect& e) { e.background = 0x00FFFF; })},
      {"spacing clamped up", "<w:spacing w:val=\"40000\"/>", With([](Expect& e) { e.spacing = 31680; })},
      {"spacing clamped down", "<w:spacing w:val=\"-40000\"/>", With([](Expect& e) { e.spacing = -31680; })},
      {"spacing as a measure", "<w:spacing w:val=\"2pt\"/>", With([](Expect& e) { e.spacing = 40; })},
      {"position in half-points", "<w:position w:val=\"6\"/>", With([](Expect& e) { e.baseline = 60; })},
      {"position clamped", "<w:position w:val=\"-200\"/>", With([](Expect& e) { e.baseline = -960; })},
      {"ten times the largest position does not overflow", "<w:position w:val=\"2147483647\"/>",
       With([](Expect& e) { e.baseline = 960; })},
      {"scale", "<w:w w:val=\"150\"/>", With([](Expect& e) { e.scale = 150; })},
      {"scale 0 is 100", "<w:w w:val=\"50\"/><w:w w:val=\"0\"/>", Expect{}},
      {"scale above 600", "<w:w w:val=\"900\"/>", With([](Expect& e) { e.scale = 600; })},
      {"scale without a value is 100", "<w:w w:val=\"50\"/><w:w/>", Expect{}},
      {"superscript", "<w:vertAlign w:val=\"superscript\"/>", With([](Expect& e) { e.flags = 0x01; })},
      {"subscript", "<w:vertAlign w:val=\"subscript\"/>", With([](Expect& e) { e.flags = 0x02; })},
      {"caps", "<w:caps/>", With([](Expect& e) { e.flags = 0x10; })},
      {"small caps", "<w:smallCaps/>", With([](Expect& e) { e.flags = 0x20; })},
      {"caps win over small caps", "<w:smallCaps/><w:caps/>", With([](Expect& e) { e.flags = 0x10; })},
      {"language", "<w:lang w:val=\"de-DE\"/>", With([](Expect& e) { e.language = 0x0407; })},
      {"a named font", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>",
       With([](Expect& e) { e.face = "Arial"; e.pitchAndFamily = 0; })},
      {"the properties a change replaced are not read",
       "<w:rPrChange w:id=\"1\" w:author=\"A\"><w:rPr><w:b/></w:rPr></w:rPrChange>", Expect{}},
      {"a foreign child is skipped",
       "<w14:glow xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:b/></w14:glow>", Expect{}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HostStory s = ImportRuns("<w:p>" + RunXml(c.rPr, "x") + "</w:p>");
    // Has to stop here on an empty story, since the next lines index the first run.
    ASSERT_FALSE(s.runs.empty());
    // A run the host cannot tell from the plain mark merges with it.
    const bool plain = c.expect == Expect{};
    EXPECT_EQ(s.runs[0].text, plain ? u"x\n" : u"x");
    // The tested run comes first in the story, so its format is always number 1. Its length is 2
    // when the mark has merged into it.
    ExpectRun(s.runs[0], c.expect, 1, 1, plain ? 2 : 1);
    ASSERT_EQ(s.runs.size(), plain ? 1u : 2u);
    // The mark shares the format when only the run's own attributes differ.
    const uint16_t markFormat = FormatBytes(c.expect) == FormatBytes(Expect{}) ? 1 : 2;
    if (!plain) ExpectRun(s.runs[1], Expect{}, markFormat, 2, 1);
  }
}

// An explicit w:i of 0 equals an absent one, so a and b become one run of length 2. Later, d finds
// the bold format again by content and reuses index 1, but stays a separate run because c stands
// between them.
TEST(RunProperties, EqualRunsInternOneFormatAndMerge) {
  const HostStory s = ImportRuns("<w:p>" + RunXml("<w:b/>", "a") + RunXml("<w:b/><w:i w:val=\"0\"/>", "b") +
                                 "<w:r><w:t>c</w:t></w:r>" + RunXml("<w:b/>", "d") + "</w:p>");
  ASSERT_EQ(s.runs.size(), 4u);
  const Expect bold = With([](Expect& e) { e.weight = 700; });
  EXPECT_EQ(s.runs[0].text, u"ab");
  ExpectRun(s.runs[0], bold, 1, 1, 2);
  EXPECT_EQ(s.runs[1].text, u"c");
  // The plain format is number 2 here because bold was met first: formats are numbered in order of
  // first use. The start of 3 follows from the two merged characters before it.
  ExpectRun(s.runs[1], Expect{}, 2, 3, 1);
  EXPECT_EQ(s.runs[2].text, u"d");
  ExpectRun(s.runs[2], bold, 1, 4, 1);
  EXPECT_EQ(s.runs[3].text, u"\n");
  // Four runs, but only bold and plain as formats.
  EXPECT_EQ(s.formatCount, 2u);
}

TEST(RunProperties, AHiddenRunWritesNothing) {
  // Holds each kind of content that could write a character by a path of its own: text, tab,
  // break, hyphen and symbol. The hidden flag has to stop all of them.
  const std::string hidden = "<w:r><w:rPr><w:vanish/></w:rPr><w:t>hidden</w:t><w:tab/><w:br/><w:noBreakHyphen/>"
                             "<w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/></w:r>";
  for (bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "Strict" : "Transitional");
    // Three paragraphs: hidden text between visible text, hidden text alone, and a run whose
    // second w:vanish switches the first off. Only the last shows that the flag can be cleared
    // again.
    const ImportResult r = ImportBody("<w:p><w:r><w:t>a</w:t></w:r>" + hidden + "<w:r><w:t>b</w:t></w:r></w:p>" +
                                          "<w:p>" + hidden + "</w:p>" + "<w:p>" +
                                          RunXml("<w:vanish/><w:vanish w:val=\"off\"/>", "c") + "</w:p>",
                                      strict);
    ASSERT_EQ(r.code, 0);
    const MainStory m = ReadMainStory(r.doc);
    // The paragraph with only hidden text loses its mark as well.
    EXPECT_EQ(m.text, std::u16string(u"ab\nc\n") + u'\0');
    EXPECT_EQ(m.paragraphs.size(), 3u) << "two and the closing one";
  }
}

// The same properties written in either namespace, Strict with its own value forms.
std::string TwinFixture(bool strict) {
  // Strict writes switches as true or false and scale with a percent sign, so these two values
  // must differ between the twins for both readings to be tested.
  const std::string off = strict ? "false" : "off";
  const std::string scale = strict ? "150%" : "150";
  // Neighbouring runs have different properties, so none of them merge and each set stays visible
  // in the result. Run e is hidden and must leave nothing behind, which is why five runs of XML
  // give four in the document.
  return "<w:p>" + RunXml("<w:b/><w:i w:val=\"" + off + "\"/><w:sz w:val=\"28\"/><w:color w:val=\"00FF00\"/>", "a") +
         RunXml("<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:u w:val=\"double\"/><w:w w:val=\"" + scale + "\"/>",
             "b") +
         RunXml("<w:highlight w:val=\"cyan\"/><w:position w:val=\"-3\"/><w:spacing w:val=\"20\"/>"
             "<w:vertAlign w:val=\"subscript\"/><w:lang w:val=\"fr-FR\"/>",
             "c") +
         RunXml("<w:caps/><w:strike/><w:rtl/><w:bCs/><w:szCs w:val=\"18\"/><w:shd w:val=\"pct50\" w:fill=\"000080\"/>",
                "d") +
         RunXml("<w:vanish/>", "e") + "</w:p>";
}

TEST(RunProperties, AStrictTwinGivesTheSameHostDocument) {
  const ImportResult t = ImportBody(TwinFixture(false));
  const ImportResult s = ImportBody(TwinFixture(true), true);
  ASSERT_EQ(t.code, 0);
  ASSERT_EQ(s.code, 0);
  // Checked before the comparison below, because two documents that had both lost their runs would
  // be equal as well.
  EXPECT_EQ(MainRuns(t.doc).runs.size(), 5u) << "four runs and the mark";
  EXPECT_EQ(t.doc, s.doc);
}

TEST(RunProperties, MarkupCompatibilityInRunProperties) {
  // Closes the mc:AlternateContent that each case opens. The Choice sets bold and the Fallback
  // italic, so the resulting format tells which branch was read, and both together would show up
  // too.
  const std::string fallbackItalic = "<mc:Fallback><w:i/></mc:Fallback></mc:AlternateContent>";
  const RunCase cases[] = {
      // An unknown extension's Choice is passed over; its Fallback is read.
      {"unknown Choice", "<mc:AlternateContent><mc:Choice Requires=\"w16se\"><w:b/></mc:Choice>" + fallbackItalic,
       With([](Expect& e) { e.italic = 1; })},
      {"undeclared prefix", "<mc:AlternateContent><mc:Choice Requires=\"zz\"><w:b/></mc:Choice>" + fallbackItalic,
       With([](Expect& e) { e.italic = 1; })},
      // A shape Choice is read only where its parent is a run, not in w:rPr.
      {"shape Choice under w:rPr", "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:b/></mc:Choice>" + fallbackItalic,
       With([](Expect& e) { e.italic = 1; })},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HostStory s = ImportRuns("<w:p>" + RunXml(c.rPr, "x") + "</w:p>");
    // The italic run and the plain mark. If neither branch were read, they would merge into one.
    ASSERT_EQ(s.runs.size(), 2u);
    ExpectRun(s.runs[0], c.expect, 1, 1, 1);
  }
  // In a run, a supported Choice is read, w:rPr included, and its Fallback is not.
  const HostStory s = ImportRuns(
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:rPr><w:b/></w:rPr><w:t>x</w:t></mc:Choice>"
      "<mc:Fallback><w:t>y</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>");
  // Here the same wps Choice that was passed over inside w:rPr is taken, since its parent is now a
  // run. The text x instead of xy shows that the Fallback was left out.
  ASSERT_EQ(s.runs.size(), 2u);
  EXPECT_EQ(s.runs[0].text, u"x");
  ExpectRun(s.runs[0], With([](Expect& e) { e.weight = 700; }), 1, 1, 1);
}

// ---- the handlers on the run format

// The run format after w:rPr with the children, starting from start.
CharFormat ReadRunProperties(const std::string& children, const CharFormat* start = nullptr) {
  // Runs the w:rPr handlers alone, without package, styles or output document. The cell still has
  // to hold an accepted version, and it is passed by address, so it must outlive the object.
  uint64_t cell = 1800;
  qo::CImport object(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
  // The format is set after construction and before parsing, so the children act on the values
  // given here. Without a start, the format that the object was built with is used.
  if (start) object.charFormat = *start;
  object.CreateCaptureWriter();
  object.pass = qo::import_pass::kStory;
  // w:rPr is the root of this small text, and OnRunChild is installed to receive it, so it is
  // handled as it would be inside a run.
  object.InstallChildHandlers(qo::SaxReadingCore::AsChildHandler(&qo::CImport::OnRunChild), nullptr);
  const std::string xml = "<w:rPr xmlns:w=\"" + std::string(kWordNs) + "\">" + children + "</w:rPr>";
  try {
    object.ParseWithSaxReader(xml.data(), xml.size());
  } catch (const qo::exception& e) {
    // A parse error becomes a test failure, and the format is returned as far as it had got.
    ADD_FAILURE() << "code " << e.code;
  }
  return object.charFormat;
}

CharFormat Initial() {
  CharFormat c;
  qo::InitCharFormat(c);
  return c;
}

TEST(RunPropertyHandlers, FontsAndTheirThemeSlots) {
  CharFormat themed = Initial();
  // Two slots get the same theme font, so the test can tell whether naming one of them also clears
  // the other.
  themed.fonts.asciiTheme = themed.fonts.hAnsiTheme = 4;  // minorAscii
  themed.fonts.ascii = 99;
  const CharFormat named = ReadRunProperties("<w:rFonts w:ascii=\"Arial\"/>", &themed);
  // Only the change is checked, because the number a font name gets is not fixed here. The later
  // comparison with this value shows that the same name gives the same number again.
  EXPECT_NE(named.fonts.ascii, themed.fonts.ascii);
  EXPECT_EQ(named.fonts.asciiTheme, -1) << "a named slot without a theme attribute loses its theme font";
  EXPECT_EQ(named.fonts.hAnsiTheme, 4) << "other slots keep theirs";
  const CharFormat both = ReadRunProperties("<w:rFonts w:ascii=\"Arial\" w:asciiTheme=\"minorHAnsi\"/>", &themed);
  EXPECT_EQ(both.fonts.ascii, named.fonts.ascii);
  EXPECT_EQ(both.fonts.asciiTheme, 7);
  // The complex-script slot takes a theme font while its named font stays at the initial value. An
  // unknown theme word gives -1, the value for no theme font.
  const CharFormat theme = ReadRunProperties("<w:rFonts w:cstheme=\"majorBidi\" w:eastAsiaTheme=\"xyz\"/>");
  EXPECT_EQ(theme.fonts.csTheme, 1);
  EXPECT_EQ(theme.fonts.eastAsiaTheme, -1);
  EXPECT_EQ(theme.fonts.cs, Initial().fonts.cs);
  EXPECT_EQ(ReadRunProperties("<w:rFonts w:hint=\"eastAsia\"/>").fonts.hint, 2u);
  // An unknown hint does not keep the earlier 2 but sets 1, so the first element is needed to show
  // the reset.
  EXPECT_EQ(ReadRunProperties("<w:rFonts w:hint=\"eastAsia\"/><w:rFonts w:hint=\"xyz\"/>").fonts.hint, 1u);
}

TEST(RunPropertyHandlers, ColourAndItsThemeColour) {
  CharFormat themed = Initial();
  // The theme colour and shade are both set so that the cases can tell dropping them from leaving
  // them. The unreadable value at the end must leave this 0 in place.
  themed.themeColor = 0;
  themed.themeShade = 0x80;
  const CharFormat val = ReadRunProperties("<w:color w:val=\"112233\"/>", &themed);
  EXPECT_EQ(val.colour, 0x332211u);
  EXPECT_EQ(val.themeColor, qo::kThemeColorNone) << "a value of its own drops the theme colour the run had";
  EXPECT_EQ(val.themeShade, qo::kThemeShadeUnset);
  // The theme colour wins although the value is written before it, so attribute order does not
  // matter. Tint is read as hexadecimal, 99 giving 0x99, while zz cannot be read and leaves the
  // shade unset.
  const CharFormat theme =
      ReadRunProperties("<w:color w:val=\"112233\" w:themeColor=\"text2\" w:themeTint=\"99\" w:themeShade=\"zz\"/>");
  EXPECT_EQ(theme.colour, qo::kColorUnset);
  EXPECT_EQ(theme.themeColor, 16u);
  EXPECT_EQ(theme.themeTint, 0x99u);
  EXPECT_EQ(theme.themeShade, qo::kThemeShadeUnset);
  const CharFormat unknown = ReadRunProperties("<w:color w:val=\"112233\" w:themeColor=\"purple\"/>", &themed);
  EXPECT_EQ(unknown.colour, 0x332211u) << "an unknown theme colour is none, and the value stands";
  EXPECT_EQ(unknown.themeColor, qo::kThemeColorNone);
  // Two digits are not a colour. The element is then ignored as a whole, so the theme colour
  // survives where a readable value would have dropped it.
  const CharFormat bad = ReadRunProperties("<w:color w:val=\"12\"/>", &themed);
  EXPECT_EQ(bad.colour, qo::kColorUnset) << "a value that does not parse changes nothing";
  EXPECT_EQ(bad.themeColor, 0u);
}

TEST(RunPropertyHandlers, ValuesMissingOrUnreadable) {
  // Every field set here differs from the value that a reset would give, so a case can tell
  // "changes nothing" from "goes back to the default".
  CharFormat set = Initial();
  set.position = 5;
  set.spacing = 7;
  set.scale = 50;
  set.highlight = 0xFF;
  set.underline = 10;
  set.vertAlign = 2;
  set.size = 30;
  set.lang = 0x409;
  set.langEastAsia = 0x411;
  struct Case {
    const char* name;
    std::string children;
    bool (*holds)(const CharFormat&);
  };
  // The rule differs by property: a missing value usually means a default, while an unreadable one
  // leaves the run as it was. Underline keeps its value when none is given, and an unknown
  // vertical alignment resets it. The spacing 3000000000 is unreadable because it exceeds
  // 2147483647, the largest signed 32-bit number. Languages are set as a group, so naming only
  // bidi turns the other two into 1024.
  const Case cases[] = {
      {"position without a value is 0", "<w:position/>", [](const CharFormat& c) { return c.position == 0; }},
      {"an unreadable position changes nothing", "<w:position w:val=\"up\"/>",
       [](const CharFormat& c) { return c.position == 5; }},
      {"spacing without a value is 0", "<w:spacing/>", [](const CharFormat& c) { return c.spacing == 0; }},
      {"an unreadable spacing changes nothing", "<w:spacing w:val=\"3000000000\"/>",
       [](const CharFormat& c) { return c.spacing == 7; }},
      {"scale without a value is 100", "<w:w/>", [](const CharFormat& c) { return c.scale == 100; }},
      {"highlight without a value is none", "<w:highlight/>",
       [](const CharFormat& c) { return c.highlight == qo::kColorUnset; }},
      {"underline without a value is unchanged", "<w:u w:color=\"FF0000\"/>",
       [](const CharFormat& c) { return c.underline == 10; }},
      {"an unknown vertical alignment is baseline", "<w:vertAlign w:val=\"high\"/>",
       [](const CharFormat& c) { return c.vertAlign == 0; }},
      {"an unreadable size changes nothing", "<w:sz w:val=\"-4\"/>", [](const CharFormat& c) { return c.size == 30; }},
      {"languages not named become neutral", "<w:lang w:bidi=\"ar-SA\"/>",
       [](const CharFormat& c) { return c.lang == 1024 && c.langEastAsia == 1024 && c.langBidi == 0x401; }},
      {"without styles w:rStyle changes nothing", "<w:rStyle w:val=\"Strong\"/>",
       [](const CharFormat& c) { return c.style == 0; }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds(ReadRunProperties(c.children, &set))) << c.name;
}

// ---- token lists

using qo::kNsStrictW;
using qo::kNsW;
// Closes a group of attribute and value pairs. In the place of a value the same number is data:
// after cstheme it means no theme font, so a walk must read in pairs and not search for the end
// token.
constexpr u32 kEnd = 0xFFFFFFFF;
// Keys are worked out at compile time from the Transitional namespace. Tests that need a key from
// another namespace call ElementIdOf themselves.
consteval u32 E(std::u16string_view name) { return qo::ElementIdOf(kNsW, name); }
consteval u32 A(std::u16string_view name) { return qo::AttributeIdOf(kNsW, name); }

// A list is a flat row of tokens: an element key with one value, or an element key with attribute
// and value pairs up to kEnd. The format is taken by value, so the caller's start stays unchanged
// between cases.
CharFormat Apply(const std::vector<u32>& list, bool toggle, CharFormat c = Initial()) {
  qo::ApplyRunProps(c, list, toggle);
  return c;
}

TEST(RunPropertyTokens, ToggleFlipsTheToggledFlagsOnly) {
  CharFormat bold = Initial();
  // Holds one flag that toggles and one that does not, so each case also shows that the other flag
  // is left alone.
  bold.flags = qo::char_flag::kBold | qo::char_flag::kDoubleStrike;
  struct Case {
    const char* name;
    std::vector<u32> list;
    bool toggle;
    CharFormat start;
    u32 flags;
  };
  // When toggling, an "on" flips the flag rather than setting it. Two bold entries in one list
  // therefore go from 0 to bold and back to 0, while an "off" clears in both modes.
  const Case cases[] = {
      {"on over on toggles off", {E(u"b"), 1}, true, bold, qo::char_flag::kDoubleStrike},
      {"on over on without toggling stays on", {E(u"b"), 1}, false, bold, bold.flags},
      {"base and style both bold give not bold", {E(u"b"), 1, E(u"b"), 1}, true, Initial(), 0},
      {"off clears, toggling or not", {E(u"b"), 0}, true, bold, qo::char_flag::kDoubleStrike},
      {"a flag that does not toggle is set", {E(u"dstrike"), 1}, true, bold, bold.flags},
      {"hidden toggles", {E(u"vanish"), 1}, true, Initial(), qo::char_flag::kVanish},
      {"Strict keys", {qo::ElementIdOf(kNsStrictW, u"i"), 1}, false, Initial(), qo::char_flag::kItalic},
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(c.list, c.toggle, c.start).flags, c.flags) << c.name;
}

TEST(RunPropertyTokens, ValuesAndGroupsLandAsTheHandlersPutThem) {
  // Starts with a theme font and a theme colour, so cases that must drop them have something to
  // drop. The other cases start from the plain format.
  CharFormat themed = Initial();
  themed.fonts.asciiTheme = 4;
  themed.themeColor = 3;
  struct Case {
    const char* name;
    std::vector<u32> list;
    CharFormat start;
    bool (*holds)(const CharFormat&);
  };
  // Tokens are unsigned, so a negative value travels as its 32-bit pattern and must be read back
  // as signed: -6 is stored as 0xFFFFFFFA. Values out of range are brought back into it, as with
  // underline 99, which becomes 12. Within a group the pairs may come in either order, so theme
  // colour row 40 is dropped and the value after it still counts.
  const Case cases[] = {
      {"size", {E(u"sz"), 24, E(u"szCs"), 30}, Initial(),
       [](const CharFormat& c) { return c.size == 24 && c.sizeCs == 30; }},
      {"a negative position", {E(u"position"), static_cast<u32>(-6)}, Initial(),
       [](const CharFormat& c) { return c.position == -6; }},
      {"spacing clamped", {E(u"spacing"), static_cast<u32>(-40000)}, Initial(),
       [](const CharFormat& c) { return c.spacing == -31680; }},
      {"scale 0 is 100, above 600 is 600", {E(u"w"), 0}, Initial(), [](const CharFormat& c) { return c.scale == 100; }},
      {"scale above 600", {E(u"w"), 900}, Initial(), [](const CharFormat& c) { return c.scale == 600; }},
      {"vertical alignment above 2 is baseline", {E(u"vertAlign"), 5}, Initial(),
       [](const CharFormat& c) { return c.vertAlign == 0; }},
      {"highlight", {E(u"highlight"), 0xFF00}, Initial(), [](const CharFormat& c) { return c.highlight == 0xFF00; }},
      {"underline above 17 is single", {E(u"u"), A(u"val"), 99, kEnd}, Initial(),
       [](const CharFormat& c) { return c.underline == 12; }},
      {"colour value drops the theme colour", {E(u"color"), A(u"val"), 0xFF, kEnd}, themed,
       [](const CharFormat& c) { return c.colour == 0xFF && c.themeColor == qo::kThemeColorNone; }},
      {"theme colour over a value", {E(u"color"), A(u"val"), 0xFF, A(u"themeColor"), 1, kEnd}, Initial(),
       [](const CharFormat& c) { return c.colour == qo::kColorUnset && c.themeColor == 1; }},
      {"a theme colour row above 16 is none", {E(u"color"), A(u"themeColor"), 40, A(u"val"), 0xFF, kEnd}, themed,
       [](const CharFormat& c) { return c.colour == 0xFF && c.themeColor == qo::kThemeColorNone; }},
      {"a named font clears its theme slot", {E(u"rFonts"), A(u"ascii"), 3, kEnd}, themed,
       [](const CharFormat& c) { return c.fonts.ascii == 3 && c.fonts.asciiTheme == -1; }},
      {"unless the group names the theme slot", {E(u"rFonts"), A(u"ascii"), 3, A(u"asciiTheme"), 7, kEnd}, themed,
       [](const CharFormat& c) { return c.fonts.ascii == 3 && c.fonts.asciiTheme == 7; }},
      {"theme font none and hint above 2", {E(u"rFonts"), A(u"cstheme"), kEnd, A(u"hint"), 9, kEnd}, Initial(),
       [](const CharFormat& c) { return c.fonts.csTheme == -1 && c.fonts.hint == 1; }},
      {"languages not named become neutral", {E(u"lang"), A(u"eastAsia"), 0x411, kEnd}, Initial(),
       [](const CharFormat& c) { return c.lang == 1024 && c.langEastAsia == 0x411 && c.langBidi == 1024; }},
      {"shading", {E(u"shd"), A(u"val"), 0, A(u"fill"), 0x800000, kEnd, E(u"b"), 1}, Initial(),
       [](const CharFormat& c) {
         // Bold follows the shading group in the list, so this also checks that the walk goes on
         // at the right token after the group's end.
         return c.shading.pattern == 0 && c.shading.fill == 0x800000 && c.flags == qo::char_flag::kBold;
       }},
      {"a group at the end of the list needs no end token", {E(u"b"), 1, E(u"color"), A(u"val"), 0xFF}, Initial(),
       [](const CharFormat& c) { return c.colour == 0xFF && c.flags == qo::char_flag::kBold; }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds(Apply(c.list, false, c.start))) << c.name;
}

TEST(RunPropertyTokens, AKeyTheListCannotHoldEndsTheWalk) {
  struct Case {
    const char* name;
    std::vector<u32> list;
  };
  // Each list has bold before the bad key and italic after it. Bold alone in the result shows that
  // the walk stopped there, neither undoing what came before nor skipping ahead to the next key.
  const Case cases[] = {
      {"an element the list never holds", {E(u"b"), 1, E(u"kern"), 5, E(u"i"), 1}},
      {"a key of another namespace", {E(u"b"), 1, qo::ElementIdOf(qo::kNsMc, u"Choice"), 1, E(u"i"), 1}},
      {"an attribute its group does not have", {E(u"b"), 1, E(u"color"), A(u"fill"), 5, kEnd, E(u"i"), 1}},
      {"an attribute the shading does not have", {E(u"b"), 1, E(u"shd"), A(u"val"), 30, A(u"ascii"), 1, kEnd, E(u"i"), 1}},
  };
  for (const Case& c : cases) {
    const CharFormat out = Apply(c.list, false);
    EXPECT_EQ(out.flags, qo::char_flag::kBold) << c.name << ": the tokens before stay applied";
    // A group's pairs must be collected before any of them is written: the shading case gives a
    // readable pattern of 30 first, and even that may not reach the format.
    EXPECT_EQ(out.colour, qo::kColorUnset) << c.name << ": a broken group is not applied";
    EXPECT_EQ(out.shading.pattern, qo::kShadingNil) << c.name;
  }
  // The list ends right after the key, so the walk must check that a value follows before reading
  // it. The size stays at the initial 20 half-points.
  EXPECT_EQ(Apply({E(u"sz")}, false).size, 20u) << "a simple key without its value";
}

}  // namespace
}  // namespace zvtest
