// The styles part: document defaults, the style names, base chains, the host style
// records the document data holds, styles applied to paragraphs, runs and table cells,
// and styles parts that cannot be read.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/vocabulary/builtinstyles.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/docdataview.h"
#include "import/import.h"
#include "platform/codepage.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"
#include "tests/import/scriptedfonts.h"

namespace zvtest {
namespace {

using u32 = uint32_t;
namespace sr = qo::style_record;

// Strict documents use other URIs for the main namespace and for the relationship types, so a
// Strict package has to switch all of them together. The markup-compatibility namespace is shared
// by both forms.
const std::string kStrictNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
const std::string kMcNs = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const std::string kStylesType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const std::string kStrictStylesType = "http://purl.oclc.org/ooxml/officeDocument/relationships/styles";
const std::string kStrictOfficeDocument = "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

// Wraps the children in a w:styles root. The strict argument changes only what the w prefix is
// bound to, so the same children serve for both forms.
std::string StylesXml(const std::string& children, bool strict = false) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles xmlns:w=\"" + (strict ? kStrictNs : kWordNs) +
         "\" xmlns:mc=\"" + kMcNs + "\">" + children + "</w:styles>";
}

// The tests fill this by position, as in {styles, body, strict}, so a new field belongs at the end
// and the order of the existing ones must stay.
struct Fixture {
  std::string styles;         // the styles part's text; empty: none in the package
  std::string body;           // children of w:body
  bool strict = false;
  bool nameStyles = true;     // the main document's relationships name a styles part
};

// Builds a whole package in memory and imports it. The main document, the relationships and the
// styles part must agree on strict: this function handles the first two, while the caller passes
// the same flag to StylesXml for the third.
ImportResult Import(const Fixture& f) {
  ScriptedFontService fonts;
  fonts.Install({u"Times New Roman", Signature(0x1), {}, 0});
  fonts.Install({u"Arial", Signature(0x1), {}, 0});
  const std::string ns = f.strict ? kStrictNs : kWordNs;
  const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"" + ns + "\"><w:body>" +
                          f.body + "</w:body></w:document>";
  std::vector<Entry> entries = {
      {"[Content_Types].xml", ContentTypes(MainOverride())},
      {"_rels/.rels", Relationships(Relationship("rId1", f.strict ? kStrictOfficeDocument : OfficeDocumentType(),
                                                 "word/document.xml"))},
      {"word/document.xml", doc}};
  // The relationship and the part are added independently. An empty styles text with nameStyles
  // left true gives a relationship whose target is not in the package, a case that
  // AnUnreadablePartLeavesNoStyles relies on.
  if (f.nameStyles) {
    entries.push_back({"word/_rels/document.xml.rels",
                       Relationships(Relationship("rId1", f.strict ? kStrictStylesType : kStylesType, "styles.xml"))});
  }
  if (!f.styles.empty()) entries.push_back({"word/styles.xml", f.styles});
  qo::ImportHooks hooks;
  // The hooks hold a plain pointer to the local font service, which is valid here because the
  // service lives until the import has returned.
  hooks.fontService = &fonts;
  return ImportBlock(StoredZip(entries), nullptr, 1800, &hooks);
}

// ---- reading the host document back

using Record = std::vector<uint8_t>;

std::vector<Record> StyleRecords(const std::vector<uint8_t>& doc) { return HostStyleRecords(doc); }

std::u16string NameOf(const Record& r) { return HostStyleName(r); }

std::vector<std::u16string> Names(const std::vector<Record>& records) {
  std::vector<std::u16string> out;
  for (const Record& r : records) out.push_back(NameOf(r));
  return out;
}

// The number counts only when the flags word is 3, and then only its low 24 bits are kept. So ~0u,
// the answer for a style that is not built in, cannot be mistaken for a real number.
u32 BuiltinOf(const Record& r) {
  return qo::LoadU16(r.data() + sr::kFlags) == 3 ? (qo::LoadU32(r.data() + sr::kBuiltInNumber) & 0xFFFFFF) : ~0u;
}

// Holds copies of the bytes and not pointers into the reader, because the reader is a local of
// ReadMain and is gone when the tests look at the runs.
struct HostRun {
  std::u16string text;
  std::array<uint8_t, qo::char_format_record::kSize> format{};
  std::array<uint8_t, qo::char_run_ext::kSize> ext{};
};

struct HostParagraph {
  u32 style = 0;
  std::vector<uint8_t> format;  // the 62-byte host format and its 32-byte extension
};

struct MainText {
  std::vector<HostRun> runs;
  std::vector<HostParagraph> paragraphs;
};

// Decodes the first block of the host document, the main story, into plain vectors. Runs and
// paragraphs are fixed-size entries, each with an extension at the same index in a second section,
// while formats are shared and reached through an index stored in the entry.
MainText ReadMain(const std::vector<uint8_t>& doc) {
  MainText out;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  // A document without blocks gives empty vectors, so tests check the sizes before they index.
  if (view.blocks.empty()) return out;
  qo::CBlockReader r;
  r.Parse(doc.data() + view.blocks[0], doc.data() + doc.size(), 1);
  for (u32 i = 0; i < r.runCount; ++i) {
    HostRun h;
    const uint8_t* run = r.Section(qo::kSecRuns) + i * qo::char_run::kSize;
    std::memcpy(h.ext.data(), r.Section(qo::kSecRunExt) + i * qo::char_run_ext::kSize, h.ext.size());
    // Stored format indices count from 1, so index 1 is entry 0 of the format table. A failed
    // lookup is reported here, and the format then keeps its initial zeros unless the call wrote
    // to it.
    EXPECT_TRUE(r.GetCharFormatFont(qo::LoadU16(run + qo::char_run::kFormatIndex) - 1u, h.format.data()));
    // The start counts from 1 as well: start 1 with length 2 copies text[0] and text[1].
    h.text.assign(r.text + qo::LoadU16(run + qo::char_run::kStart) - 1, qo::LoadU16(run + qo::char_run::kLength));
    out.runs.push_back(h);
  }
  for (u32 i = 0; i < r.paragraphCount; ++i) {
    HostParagraph p;
    const uint8_t* ext = r.Section(qo::kSecParagraphExt) + i * qo::host_paragraph_ext::kSize;
    // The style number also counts from 1 in record order: 1 is the first style record, and 0
    // means no style.
    p.style = qo::LoadU16(ext + qo::host_paragraph_ext::kStyleNumber);
    const uint8_t* para = r.Section(qo::kSecParagraphs) + i * qo::host_paragraph::kSize;
    // One index serves two parallel sections, the formats and their extensions. Both entries are
    // joined in p.format, so the extension begins at host_para_format::kSize there.
    const u32 format = qo::LoadU16(para + qo::host_paragraph::kFormatIndex) - 1u;
    const uint8_t* f = r.Section(qo::kSecParaFormats) + format * qo::host_para_format::kSize;
    p.format.assign(f, f + qo::host_para_format::kSize);
    const uint8_t* e = r.Section(qo::kSecParaFormatExt) + format * qo::host_para_format_ext::kSize;
    p.format.insert(p.format.end(), e, e + qo::host_para_format_ext::kSize);
    out.paragraphs.push_back(p);
  }
  return out;
}

// In these tests 400 is the normal weight and 700 is bold.
u32 Weight(const HostRun& r) { return qo::LoadU16(r.format.data() + qo::host_char_format::kWeight); }

// With an empty style id the w:pPr is left out entirely, so the paragraph falls back to the
// default paragraph style, if there is one.
std::string Para(const std::string& style, const std::string& runs) {
  return "<w:p>" + (style.empty() ? "" : "<w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr>") + runs + "</w:p>";
}
// The text goes into the XML as it stands, so it must not hold characters that need escaping.
std::string RunXml(const std::string& rPr, const std::string& text) {
  return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t>" + text + "</w:t></w:r>";
}
// The attrs text is pasted straight after the styleId attribute and has to bring its own leading
// space, as in " w:default=\"1\"". The children follow w:name, which is where w:basedOn, w:next
// and the property lists go.
std::string Style(const std::string& type, const std::string& id, const std::string& name,
                  const std::string& children = "", const std::string& attrs = "") {
  return "<w:style w:type=\"" + type + "\" w:styleId=\"" + id + "\"" + attrs + "><w:name w:val=\"" + name + "\"/>" +
         children + "</w:style>";
}

// ---- the host style records

const std::string kNormal = Style("paragraph", "Normal", "Normal", "", " w:default=\"1\"");

// Document defaults (Arial 11 pt, 10 pt after), "Normal", "heading 1" on it and a
// bold red character style.
const std::string kBasicStyles =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" "
    "w:cs=\"Arial\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"200\"/>"
    "</w:pPr></w:pPrDefault></w:docDefaults>" +
    Style("paragraph", "Normal", "Normal", "", " w:default=\"1\"") +
    Style("paragraph", "Heading1", "heading 1",
          "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
          "<w:rPr><w:b/></w:rPr>") +
    Style("character", "Strong", "Strong", "<w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr>");

// Appends the name as little-endian UTF-16 with a closing zero, then fills in the two length
// fields. It has to come last, because the size field covers the whole record as it stands at that
// moment. For "Strong" the name takes 2 * 6 + 2 = 14 bytes.
void PutName(Record& r, const std::u16string& name) {
  for (char16_t c : name) {
    r.push_back(static_cast<uint8_t>(c & 0xFF));
    r.push_back(static_cast<uint8_t>(c >> 8));
  }
  r.push_back(0);
  r.push_back(0);
  qo::StoreU32(r.data() + sr::kSize, static_cast<u32>(r.size()));
  qo::StoreU16(r.data() + sr::kNameBytes, static_cast<u32>(2 * name.size() + 2));
}

// The unused stops of a style: {kind 1, 0x7FFF}, leaders 0.
void PutUnusedStops(Record& r) {
  // Each of the 14 stops takes 3 bytes, a kind byte and a 16-bit position, so stop k starts at
  // kTabs + 3 * k and its position follows one byte later.
  for (u32 k = 0; k < 14; ++k) {
    r[sr::kTabs + 3 * k] = 1;
    qo::StoreU16(r.data() + sr::kTabs + 3 * k + 1, 0x7FFF);
  }
}

// Builds the expected record field by field, borrowing the formats that the text itself got. This
// ties the style record to the text: a paragraph in "Heading1" and the record of "Heading 1" must
// carry the same values.
TEST(StyleRecords, AParagraphStyleByteForByte) {
  const ImportResult r = Import({StylesXml(kBasicStyles), Para("Heading1", RunXml("", "x"))});
  ASSERT_EQ(r.code, 0);
  const std::vector<Record> records = StyleRecords(r.doc);
  // The order of the records fixes the host numbers used below: "Normal" is 1, "Heading 1" is 2
  // and "Strong" is 3.
  ASSERT_EQ(Names(records), (std::vector<std::u16string>{u"Normal", u"Heading 1", u"Strong"}));
  const MainText text = ReadMain(r.doc);
  ASSERT_EQ(text.runs.size(), 1u) << "the text and the mark share one run";
  ASSERT_EQ(text.paragraphs.size(), 2u) << "the paragraph and the story's closing one";
  EXPECT_EQ(text.paragraphs[0].style, 2u) << "the paragraph's style is the host number";

  // What a paragraph and a run of the style get in the text, with the style's own parts.
  Record expected(sr::kName, 0);
  qo::StoreU16(expected.data() + sr::kType, 1);
  qo::StoreU16(expected.data() + sr::kFlags, 3);
  // Both w:basedOn and w:next name "Normal", which is host number 1.
  qo::StoreU16(expected.data() + sr::kBaseStyle, 1);
  qo::StoreU16(expected.data() + sr::kNextStyle, 1);
  std::memcpy(expected.data() + sr::kCharFormat, text.runs[0].format.data(), qo::char_format_record::kSize);
  // Only the five letters of the face name are written over the run's format. What follows them is
  // still the run's and has to match the record as it is.
  std::memcpy(expected.data() + sr::kCharFormat + qo::host_char_format::kFaceName, "Arial", 5);
  // Neither the style nor the document defaults name a colour or a shading, so the record holds
  // the two "not set" values and not zeros.
  qo::StoreU32(expected.data() + sr::kTextColor, qo::kColorAuto);
  qo::StoreU32(expected.data() + sr::kShading, qo::kColorNoBackground);
  // Only the first 20 of the 62 format bytes are taken from the text. The other 42 are as many as
  // 14 stops of 3 bytes need, and the style's stops are set separately by PutUnusedStops.
  std::memcpy(expected.data() + sr::kParaFormat, text.paragraphs[0].format.data(), 20);
  PutUnusedStops(expected);
  std::memcpy(expected.data() + sr::kParaFormatExt, text.paragraphs[0].format.data() + qo::host_para_format::kSize, 32);
  qo::StoreU32(expected.data() + sr::kBuiltInNumber, 1);
  qo::StoreU16(expected.data() + sr::kScale, 100);
  PutName(expected, u"Heading 1");
  EXPECT_EQ(records[1], expected);

  // The values themselves, so that the text and the record are not wrong alike.
  const uint8_t* f = records[1].data() + sr::kCharFormat;
  // w:sz counts half points and the host height counts twentieths of a point with a minus sign: 22
  // half points are 11 pt, or 220, stored as -220. The cast gives the 16-bit pattern that LoadU16
  // returns.
  EXPECT_EQ(qo::LoadU16(f + qo::host_char_format::kHeight), static_cast<uint16_t>(-220));
  EXPECT_EQ(qo::LoadU16(f + qo::host_char_format::kWeight), 700u);
  // The mask picks the two top bits of the flags word, where the w:jc "center" of the style shows
  // up as 0x8000.
  EXPECT_EQ(qo::LoadU16(records[1].data() + sr::kParaFormat + qo::host_para_format::kFlags) & 0xC000, 0x8000u);
  // The style names no spacing itself: the 200 is the w:after of the document defaults, which
  // shows that the record holds resolved values and not only what the style names.
  EXPECT_EQ(qo::LoadU16(records[1].data() + sr::kParaFormat + qo::host_para_format::kSpaceAfter), 200u);
  EXPECT_EQ(qo::LoadU16(records[0].data() + sr::kNextStyle), 0u) << "Normal's next is itself";
}

// A character style's record describes only the properties that it names, with a mask that tells
// which ones. The paragraph style above, by contrast, has a full format and a mask of zero.
TEST(StyleRecords, ACharacterStyleByteForByte) {
  const ImportResult r = Import({StylesXml(kBasicStyles), Para("", RunXml("<w:rStyle w:val=\"Strong\"/>", "x"))});
  ASSERT_EQ(r.code, 0);
  const std::vector<Record> records = StyleRecords(r.doc);
  ASSERT_EQ(records.size(), 3u);
  const MainText text = ReadMain(r.doc);
  // The paragraph mark does not take the run's character style, so it cannot share a run with the
  // text as it does in the test above.
  ASSERT_EQ(text.runs.size(), 2u);
  EXPECT_EQ(qo::LoadU16(text.runs[0].ext.data() + qo::char_run_ext::kStyleNumber), 3u);
  EXPECT_EQ(qo::LoadU16(text.runs[1].ext.data() + qo::char_run_ext::kStyleNumber), 1u)
      << "the mark takes the paragraph's default style";

  // Bold and colour are named: everything else of the format is cleared.
  Record expected(sr::kName, 0);
  qo::StoreU16(expected.data() + sr::kType, 2);
  qo::StoreU16(expected.data() + sr::kFlags, 3);
  uint8_t* f = expected.data() + sr::kCharFormat;
  qo::StoreU16(f + qo::host_char_format::kWeight, 700);
  // The cleared format is not all zeros: the charset is 1, and the precision and quality bytes are
  // those of the run in the text.
  f[qo::host_char_format::kCharset] = 1;
  for (size_t at : {qo::host_char_format::kOutPrecision, qo::host_char_format::kClipPrecision, qo::host_char_format::kQuality}) {
    f[at] = text.runs[0].format[at];
  }
  // Red sits in the lowest byte of a host colour, so the XML's FF0000 becomes 0x0000FF.
  qo::StoreU32(expected.data() + sr::kTextColor, 0x0000FF);
  // Two bits are set for the two properties that the style names, bold and colour.
  qo::StoreU32(expected.data() + sr::kPropertyMask, 0x84);
  // A character style's record still has a paragraph part. It equals the format of a paragraph in
  // the default style, which is what the paragraph in this text is.
  std::memcpy(expected.data() + sr::kParaFormat, text.paragraphs[0].format.data(), 20);
  PutUnusedStops(expected);
  std::memcpy(expected.data() + sr::kParaFormatExt, text.paragraphs[0].format.data() + qo::host_para_format::kSize, 32);
  qo::StoreU32(expected.data() + sr::kBuiltInNumber, qo::BuiltinStyleNumber(u"Strong"));
  qo::StoreU16(expected.data() + sr::kScale, 100);
  PutName(expected, u"Strong");
  EXPECT_EQ(records[2], expected);
}

// A paragraph style's next style is named only when it has a record of its own.
TEST(StyleRecords, TheNextStyleNeedsARecord) {
  struct Case {
    const char* name;
    const char* next;     // what the w:next of style A (2, after "Normal") names
    std::string styles;   // after A
    u32 expected;
  };
  // "Normal" is 1, A is 2 and B, when it gets a record, is 3. The result 0 stands both for a next
  // style without a record and for a style that names itself.
  const Case cases[] = {
      {"another paragraph style", "B", Style("paragraph", "B", "Style B"), 3},
      {"a character style", "B", Style("character", "B", "Style B"), 3},
      {"itself", "A", "", 0},
      {"a table style", "B", Style("table", "B", "Style B"), 0},
      {"Default Paragraph Font", "B", Style("character", "B", "Default Paragraph Font"), 0},
      {"a style that does not exist", "Z", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = Style("paragraph", "A", "Style A", std::string("<w:next w:val=\"") + c.next + "\"/>");
    const ImportResult r = Import({StylesXml(kNormal + a + c.styles), Para("A", RunXml("", "x"))});
    ASSERT_EQ(r.code, 0);
    const std::vector<Record> records = StyleRecords(r.doc);
    // The number of records differs by case: a B without a record leaves two, a B with one makes
    // three. Only A's record at index 1 is needed here.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(qo::LoadU16(records[1].data() + sr::kNextStyle), c.expected);
  }
}

// The XML names nothing but w:vertAlign, yet the effects byte must also carry the note-reference
// flag. The record is stored under the reserved name "FN_Number" and not under the name in the
// XML.
TEST(StyleRecords, TheFootnoteReferenceStyleNamesTheNoteMark) {
  const ImportResult r = Import({StylesXml(Style("paragraph", "Normal", "Normal", "", " w:default=\"1\"") +
                                           Style("character", "FR", "footnote reference",
                                                 "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>")),
                                 Para("", RunXml("", "x"))});
  ASSERT_EQ(r.code, 0);
  const std::vector<Record> records = StyleRecords(r.doc);
  ASSERT_EQ(Names(records), (std::vector<std::u16string>{u"Normal", u"FN_Number"}));
  EXPECT_EQ(qo::LoadU32(records[1].data() + sr::kPropertyMask), 0x4400u);
  EXPECT_EQ(records[1][sr::kRunEffects], 0x81) << "superscript and the note-reference flag";
  EXPECT_EQ(BuiltinOf(records[1]), 38u);
}

// A table-of-contents paragraph leaves its tab stops in its style's record, once.
TEST(StyleRecords, TheFirstTocParagraphsStopsReachItsStyle) {
  const std::string tabs1 = "<w:tabs><w:tab w:val=\"left\" w:leader=\"dot\" w:pos=\"1000\"/></w:tabs>";
  const std::string tabs2 = "<w:tabs><w:tab w:val=\"left\" w:pos=\"2000\"/></w:tabs>";
  auto toc = [](const std::string& tabs, const char* text) {
    return "<w:p><w:pPr><w:pStyle w:val=\"T1\"/>" + tabs + "</w:pPr>" + RunXml("", text) + "</w:p>";
  };
  const std::string styles = kNormal + Style("paragraph", "T1", "toc 1");
  // Both paragraphs use the same style with different stops, so the record shows which of them
  // supplied the stops. Only the first may do so: 1000 must stay when the second brings 2000.
  const ImportResult r = Import({StylesXml(styles), toc(tabs1, "a") + toc(tabs2, "b")});
  ASSERT_EQ(r.code, 0);
  const std::vector<Record> records = StyleRecords(r.doc);
  ASSERT_EQ(Names(records), (std::vector<std::u16string>{u"Normal", u"TOC_Level1"}));
  const Record& t = records[1];
  EXPECT_EQ(t[sr::kTabs], 1u) << "a left stop";
  EXPECT_EQ(qo::LoadU16(t.data() + sr::kTabs + 1), 1000u);
  // The leader of the first stop is in the low four bits of the leaders field, apart from the
  // stop's three bytes.
  EXPECT_EQ(t[sr::kLeaders] & 0xF, 1u) << "dots";
  // The second stop starts 3 bytes on, and its position one byte after that. A position of 0x7FFF
  // marks a stop that is not in use.
  EXPECT_EQ(qo::LoadU16(t.data() + sr::kTabs + 3 + 1), 0x7FFFu) << "the second slot is unused";
  const MainText text = ReadMain(r.doc);
  ASSERT_GE(text.paragraphs.size(), 2u);
  EXPECT_EQ(qo::LoadU16(text.paragraphs[1].format.data() + qo::host_para_format::kTabs + 1), 2000u)
      << "the second paragraph keeps its own stops";
}

// ---- names

struct NameCase {
  const char* name;
  std::string styles;  // after "Normal"
  std::vector<std::u16string> names;  // the host records after "Normal"
  std::vector<u32> builtIns;          // ~0u none
};

TEST(StyleNames, BuiltinAndReservedNames) {
  const u32 none = ~0u;
  // A name that is already taken, or that is not allowed for the style, gets a number appended to
  // it: a second "Foo" becomes "Foo1", and a refused "heading 1" becomes "heading 11", which is
  // "heading 1" followed by "1". The renamed styles have no built-in number.
  const NameCase cases[] = {
      {"table-of-contents and note styles take the reserved host names",
       Style("paragraph", "T1", "toc 1") + Style("paragraph", "FT", "footnote text") +
           Style("character", "FR", "footnote reference") + Style("paragraph", "TH", "TOC Heading"),
       {u"TOC_Level1", u"FN_Text", u"FN_Number", u"TOC_Title"},
       {19, 29, 38, 266}},
      {"a built-in name takes its display name; the lookup is case-sensitive",
       Style("paragraph", "H1", "heading 1") + Style("paragraph", "X", "TOC 1"),
       {u"Heading 1", u"TOC 1"},
       {1, none}},
      {"a character style with a paragraph style's name is renamed past the built-in names",
       Style("character", "H1", "heading 1"), {u"heading 11"}, {none}},
      {"a duplicate name, and a second claim on a built-in style",
       Style("paragraph", "A", "Foo") + Style("paragraph", "B", "Foo") + Style("paragraph", "H1", "heading 1") +
           Style("paragraph", "H1b", "heading 1"),
       {u"Foo", u"Foo1", u"Heading 1", u"heading 11"},
       {none, none, 1, none}},
      {"a style holding a display name gives it up to the built-in style",
       Style("paragraph", "A", "Heading 1") + Style("paragraph", "H1", "heading 1"),
       {u"Heading 11", u"Heading 1"},
       {none, 1}},
      {"a reserved host name is refused; \"[Normal]\" is taken once",
       Style("paragraph", "A", "TOC_Level3") + Style("paragraph", "B", "[Normal]") + Style("paragraph", "C", "[Normal]"),
       {u"TOC_Level31", u"[Normal]", u"[Normal]1"},
       {none, none, none}},
      {"an empty name becomes \"s\"; Default Paragraph Font has no record",
       "<w:style w:type=\"paragraph\" w:styleId=\"E\"/>" + Style("character", "DPF", "Default Paragraph Font") +
           "<w:style w:type=\"paragraph\" w:styleId=\"E2\"><w:name w:val=\"\"/></w:style>",
       {u"s", u"s1"},
       {none, none}},
      {"a second style with an id is dropped unless it is a default style",
       Style("paragraph", "A", "First") + Style("paragraph", "A", "Second") +
           Style("character", "A", "Third", "", " w:default=\"1\""),
       {u"First", u"Third"},
       {none, none}},
  };
  for (const NameCase& c : cases) {
    // Each case runs in both namespaces and has to give the same names and numbers.
    for (bool strict : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (strict ? " (Strict)" : ""));
      const ImportResult r = Import({StylesXml(kNormal + c.styles, strict), Para("", ""), strict});
      ASSERT_EQ(r.code, 0);
      const std::vector<Record> records = StyleRecords(r.doc);
      std::vector<std::u16string> names = Names(records);
      // The checks below read and erase the first name, so an empty list has to stop the test
      // here.
      ASSERT_FALSE(names.empty());
      EXPECT_EQ(names[0], u"Normal");
      EXPECT_EQ(BuiltinOf(records[0]), 0u);
      names.erase(names.begin());
      EXPECT_EQ(names, c.names);
      // The second bound keeps the loop inside the records when the import produced fewer than
      // expected. The comparison of the names has already reported that.
      for (size_t i = 0; i < c.builtIns.size() && i + 1 < records.size(); ++i) {
        EXPECT_EQ(BuiltinOf(records[i + 1]), c.builtIns[i]) << i;
      }
    }
  }
}

// w:latentStyles defines no style, so this part is readable but has none, and a "Normal" record is
// supplied. An unreadable part is different: it leaves no records at all, as
// AnUnreadablePartLeavesNoStyles checks.
TEST(StyleNames, APartWithoutStylesGetsNormal) {
  const ImportResult r = Import({StylesXml("<w:latentStyles/>"), Para("Missing", RunXml("", "x"))});
  ASSERT_EQ(r.code, 0);
  const std::vector<Record> records = StyleRecords(r.doc);
  ASSERT_EQ(Names(records), (std::vector<std::u16string>{u"Normal"}));
  EXPECT_EQ(qo::LoadU16(records[0].data() + sr::kType), 1u);
  EXPECT_EQ(ReadMain(r.doc).paragraphs[0].style, 1u) << "the paragraph takes the default style";
}

// The byte count of a name is a 16-bit field that includes the closing zero. With 32766 characters
// it is 2 * 32766 + 2 = 65534, and one more character would make 65536, which no longer fits.
TEST(StyleNames, ANameLongerThanARecordHoldsIsCut) {
  const std::string longName(40000, 'n');
  const ImportResult r = Import({StylesXml(kNormal + Style("paragraph", "L", longName)), Para("", "")});
  ASSERT_EQ(r.code, 0);
  const std::vector<Record> records = StyleRecords(r.doc);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(NameOf(records[1]), std::u16string(32766, u'n'));
  EXPECT_EQ(qo::LoadU16(records[1].data() + sr::kNameBytes), 2u * 32766 + 2);
}

// ---- base chains

// The host number of each record's base, in record order.
std::vector<u32> Bases(const std::vector<Record>& records) {
  std::vector<u32> out;
  for (const Record& r : records) out.push_back(qo::LoadU16(r.data() + sr::kBaseStyle));
  return out;
}

// The name is "Style " plus the id, which keeps these styles clear of the built-in names, so no
// renaming gets in the way of the chain tests.
std::string Based(const std::string& type, const std::string& id, const std::string& base, const std::string& rPr = "") {
  return Style(type, id, "Style " + id,
               "<w:basedOn w:val=\"" + base + "\"/>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>"));
}

// A cycle is broken at the link that would lead back to a style already on the chain, and only
// that link becomes 0. With A (2) based on B (3) and B based on A, A keeps base 3 and B gets 0. A
// base of another type or one that does not exist gives 0 as well.
TEST(StyleChains, CyclesEndAndKeepTheirNearLinks) {
  struct Case {
    const char* name;
    std::string styles;
    std::vector<u32> bases;  // after Normal (1)
  };
  const Case cases[] = {
      {"a self reference", Based("paragraph", "A", "A"), {0}},
      {"two styles", Based("paragraph", "A", "B") + Based("paragraph", "B", "A"), {3, 0}},
      {"three styles", Based("paragraph", "A", "B") + Based("paragraph", "B", "C") + Based("paragraph", "C", "A"), {3, 4, 0}},
      {"a base of another type", Based("paragraph", "A", "C") + Style("character", "C", "Style C"), {0, 0}},
      {"a base that does not exist", Based("paragraph", "A", "Nowhere"), {0}},
      {"a chain", Based("paragraph", "A", "Normal") + Based("paragraph", "B", "A"), {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = Import({StylesXml(kNormal + c.styles), Para("", "")});
    ASSERT_EQ(r.code, 0);
    std::vector<u32> bases = Bases(StyleRecords(r.doc));
    ASSERT_FALSE(bases.empty());
    // Drops the entry of "Normal", so that the expected lists begin with the first style of the
    // case.
    bases.erase(bases.begin());
    EXPECT_EQ(bases, c.bases);
  }
}

// Bold is named three times on the way down, so it goes on at A, off at B and on again at C.
// Italic is named once, at A, and so is passed on unchanged. The text is checked too, because the
// paragraphs must get the same resolved weights as the records.
TEST(StyleChains, TogglingPropertiesFlipDownTheChain) {
  const ImportResult r = Import({StylesXml(kNormal + Based("paragraph", "A", "Normal", "<w:b/><w:i/>") +
                                           Based("paragraph", "B", "A", "<w:b/>") + Based("paragraph", "C", "B", "<w:b/>")),
                                 Para("B", RunXml("", "b")) + Para("C", RunXml("", "c"))});
  ASSERT_EQ(r.code, 0);
  const std::vector<Record> records = StyleRecords(r.doc);
  ASSERT_EQ(records.size(), 4u);
  auto weight = [&](size_t i) { return qo::LoadU16(records[i].data() + sr::kCharFormat + qo::host_char_format::kWeight); };
  auto italic = [&](size_t i) { return records[i][sr::kCharFormat + qo::host_char_format::kItalic]; };
  EXPECT_EQ(weight(1), 700u);
  EXPECT_EQ(weight(2), 400u) << "bold on a bold base is not bold";
  EXPECT_EQ(weight(3), 700u);
  EXPECT_EQ(italic(3), 1u) << "what a base names reaches the end of the chain";
  const MainText text = ReadMain(r.doc);
  ASSERT_EQ(text.runs.size(), 2u) << "each paragraph's text runs on into its mark";
  EXPECT_EQ(text.runs[0].text, u"b\n");
  EXPECT_EQ(Weight(text.runs[0]), 400u);
  EXPECT_EQ(Weight(text.runs[1]), 700u);
}

// Style k is based on style k + 1: resolving the first walks the whole chain.
TEST(StyleChains, AHundredThousandStylesInBoundedDepth) {
  // More styles than 16-bit numbers can count, so this one input reaches both the limit on records
  // and the limit on chain depth.
  constexpr u32 kCount = 100000;
  std::string styles = kNormal;
  styles.reserve(kCount * 120);
  for (u32 k = 1; k <= kCount; ++k) {
    std::string id = "S";
    id += std::to_string(k);
    styles += "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + id + "\"/>";
    if (k < kCount) styles.append("<w:basedOn w:val=\"S").append(std::to_string(k + 1)).append("\"/>");
    styles += "<w:rPr><w:i/></w:rPr></w:style>";
  }
  const ImportResult r = Import({StylesXml(styles), Para("S1", RunXml("", "x"))});
  ASSERT_EQ(r.code, 0);
  const std::vector<Record> records = StyleRecords(r.doc);
  // These are "Normal" and S1 to S65534, as 65535 is the largest number that 16 bits hold.
  ASSERT_EQ(records.size(), 65535u) << "host numbers are 16 bits";
  size_t deepest = 0;
  // Indexed by host number, which is the record index plus 1. Entry 0 stays unused.
  std::vector<u32> depth(records.size() + 1, 0);
  // Runs from the last record to the first. A base has a higher number than the style based on it,
  // so its depth is already known when it is needed, and no recursion over the chain is required.
  for (size_t i = records.size(); i-- > 0;) {
    const u32 base = qo::LoadU16(records[i].data() + sr::kBaseStyle);
    // A base without a record of its own counts as the default style (1).
    if (base <= 1) continue;
    ASSERT_GT(base, i + 1) << "bases come later in this chain";
    depth[i + 1] = depth[base] + 1;
    deepest = std::max<size_t>(deepest, depth[i + 1]);
  }
  // The depth counts links and not styles: 64 links join 65 styles.
  EXPECT_EQ(deepest, 64u);
  // 65 styles each toggling italic: the first's chain is 64 deep, so it ends italic.
  EXPECT_EQ(records[1][sr::kCharFormat + qo::host_char_format::kItalic], 1u);
}

// ---- styles in the text

const std::string kBoldStyles = kNormal + Style("paragraph", "BoldPara", "Bold Para", "<w:rPr><w:b/></w:rPr>") +
                                Style("character", "BoldChar", "Bold Char", "<w:rPr><w:b/></w:rPr>") +
                                Style("character", "Hidden", "Hidden", "<w:rPr><w:vanish/></w:rPr>");

// The paragraph style makes all of the text bold, so "a" is 700. The bold character style flips
// that to 400 for "b", and the direct w:b on "c" sets it back to 700 whatever the styles add up
// to.
TEST(StylesInText, CharacterStylesToggleOverParagraphStyles) {
  const ImportResult r = Import({StylesXml(kBoldStyles),
                                 Para("BoldPara", RunXml("", "a") + RunXml("<w:rStyle w:val=\"BoldChar\"/>", "b") +
                                                      RunXml("<w:rStyle w:val=\"BoldChar\"/><w:b/>", "c"))});
  ASSERT_EQ(r.code, 0);
  const MainText text = ReadMain(r.doc);
  // Three text runs and the paragraph mark. The mark stays apart from "c" because it does not have
  // the character style.
  ASSERT_EQ(text.runs.size(), 4u);
  EXPECT_EQ(text.runs[0].text, u"a");
  EXPECT_EQ(Weight(text.runs[0]), 700u);
  EXPECT_EQ(Weight(text.runs[1]), 400u) << "a bold character style over a bold paragraph style";
  EXPECT_EQ(Weight(text.runs[2]), 700u) << "a direct w:b is set, not toggled";
  EXPECT_EQ(qo::LoadU16(text.runs[1].ext.data() + qo::char_run_ext::kStyleNumber), 3u);
  EXPECT_EQ(qo::LoadU16(text.runs[0].ext.data() + qo::char_run_ext::kStyleNumber), 2u)
      << "a run without a character style takes the paragraph's";
  EXPECT_EQ(text.paragraphs[0].style, 2u);
}

// The "h" run is hidden both by its style and directly, and the "v" run by its style alone. If
// direct w:vanish toggled the style's, "h" would become visible and its text would stand between
// "a" and "b".
TEST(StylesInText, AHiddenRunAlsoHiddenByItsStyleWritesNothing) {
  const ImportResult r = Import({StylesXml(kBoldStyles),
                                 Para("", RunXml("", "a") + RunXml("<w:rStyle w:val=\"Hidden\"/><w:vanish/>", "h") +
                                              RunXml("<w:rStyle w:val=\"Hidden\"/>", "v") + RunXml("", "b"))});
  ASSERT_EQ(r.code, 0);
  const MainStory m = ReadMainStory(r.doc);
  // Only the first two characters are compared, since the paragraph end follows them. Any text
  // left by a hidden run would push "b" out of this range.
  EXPECT_EQ(m.text.substr(0, 2), u"ab") << "both hidden runs leave no text";
}

// Without a theme every theme font is the default font, in the defaults and in styles.
TEST(StylesInText, ThemeFontsAreTheDefaultFont) {
  const std::string styles =
      "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:asciiTheme=\"minorHAnsi\"/></w:rPr>"
      "</w:rPrDefault></w:docDefaults>" +
      kNormal + Style("paragraph", "A", "A", "<w:rPr><w:rFonts w:ascii=\"Arial\" w:asciiTheme=\"majorHAnsi\"/></w:rPr>") +
      Style("paragraph", "B", "B", "<w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr>");
  // Three paragraphs for three sources of the font: the document defaults, a style with a theme
  // font and a style with a plain one.
  const ImportResult r = Import({StylesXml(styles), Para("", RunXml("", "n")) + Para("A", RunXml("", "a")) +
                                                        Para("B", RunXml("", "b"))});
  ASSERT_EQ(r.code, 0);
  const MainText text = ReadMain(r.doc);
  ASSERT_EQ(text.runs.size(), 3u);
  // The full face name is in the extension that follows the base format, as up to 32 UTF-16 units.
  // A name that fills all 32 has no closing zero, so the loop is bounded by the count as well.
  auto face = [](const HostRun& run) {
    std::u16string f;
    for (size_t i = 0; i < 32; ++i) {
      const char16_t c = static_cast<char16_t>(
          qo::LoadU16(run.format.data() + qo::host_char_format::kSize + qo::host_char_format_ext::kFaceName + 2 * i));
      if (c == 0) break;
      f.push_back(c);
    }
    return f;
  };
  // "Arial" stands beside the theme attribute in the defaults and in style A, but the theme
  // attribute wins and gives the default font. Style B names "Arial" alone and gets it, which
  // shows that the font is available and was passed over in the other two.
  EXPECT_EQ(face(text.runs[0]), u"Times New Roman");
  EXPECT_EQ(face(text.runs[1]), u"Times New Roman");
  EXPECT_EQ(face(text.runs[2]), u"Arial");
}

// ---- styles parts that give no styles

TEST(StylesPartResults, AnUnreadablePartLeavesNoStyles) {
  const std::string styles = kNormal + Style("paragraph", "BoldPara", "Bold Para", "<w:rPr><w:b/></w:rPr>");
  const std::string body = Para("BoldPara", RunXml("", "x"));
  struct Case {
    const char* name;
    Fixture fixture;
  };
  // The first part is cut before its closing w:styles tag, the second is empty and so never added
  // to the package, and the third is well-formed with usable styles under the wrong root element.
  const Case cases[] = {
      {"not well-formed", {StylesXml(styles).substr(0, 300), body}},
      {"named but not in the package", {"", body}},
      {"another root", {"<w:document xmlns:w=\"" + std::string(kWordNs) + "\">" + styles + "</w:document>", body}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = Import(c.fixture);
    // Losing the styles does not fail the import: the text still arrives, only without their
    // formatting.
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(StyleRecords(r.doc).empty());
    const MainText text = ReadMain(r.doc);
    ASSERT_FALSE(text.runs.empty());
    EXPECT_EQ(Weight(text.runs[0]), 400u) << "w:pStyle is ignored";
    // Style 0 means no style at all. The default style would be 1, but there is no "Normal" record
    // for it to refer to.
    EXPECT_EQ(text.paragraphs[0].style, 0u);
  }
}

// ---- markup compatibility and namespaces

// A style's w:rPr takes markup compatibility as a run's w:rPr does: no Choice is taken
// below w:rPr, so an unknown extension's Choice and a shape Choice give their Fallback.
TEST(StylesPartReading, AlternateContentInAStylesRunProperties) {
  for (const char* prefix : {"w14", "wps"}) {
    SCOPED_TRACE(prefix);
    // Bold can come only from the Choice and italic only from the Fallback, so the resulting
    // format tells which branch was read. The w:u after the block shows that reading goes on once
    // the alternate content has ended.
    const std::string ac =
        std::string("<w:rPr><mc:AlternateContent><mc:Choice Requires=\"") + prefix +
        "\" xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
        "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><w:b/></mc:Choice>"
        "<mc:Fallback><w:i/></mc:Fallback></mc:AlternateContent><w:u w:val=\"single\"/></w:rPr>";
    const ImportResult r = Import({StylesXml(kNormal + Style("paragraph", "A", "Alt", ac)), Para("A", RunXml("", "x"))});
    ASSERT_EQ(r.code, 0);
    const std::vector<Record> records = StyleRecords(r.doc);
    ASSERT_EQ(records.size(), 2u);
    const uint8_t* f = records[1].data() + sr::kCharFormat;
    EXPECT_EQ(qo::LoadU16(f + qo::host_char_format::kWeight), 400u) << "the Choice";
    EXPECT_EQ(f[qo::host_char_format::kItalic], 1u) << "the Fallback";
    EXPECT_EQ(f[qo::host_char_format::kUnderline], 1u) << "what follows is read";
  }
}

// Compares the entire host documents byte for byte, so the choice of namespace may not leave a
// trace anywhere in the output.
TEST(StylesPartReading, AStrictTwinGivesTheSameHostDocument) {
  const std::string styles = kBasicStyles + Style("paragraph", "T1", "toc 1", "<w:basedOn w:val=\"Heading1\"/>");
  const std::string body = Para("Heading1", RunXml("<w:rStyle w:val=\"Strong\"/>", "x")) + Para("T1", RunXml("", "y"));
  const ImportResult t = Import({StylesXml(styles), body});
  const ImportResult s = Import({StylesXml(styles, true), body, true});
  ASSERT_EQ(t.code, 0);
  ASSERT_EQ(s.code, 0);
  // Two imports that both missed the styles part would also be equal. The count rules that out:
  // "Normal", "Heading 1", "Strong" and the contents style.
  EXPECT_EQ(StyleRecords(t.doc).size(), 4u);
  EXPECT_EQ(t.doc, s.doc);
}

// ---- table styles on a table made by hand

// An import object that has read a styles part, with one story whose current table has
// the table style "Grid".
struct TableStyleFixture {
  // Declared before imp, which is given its address: members are built in the order of declaration
  // and destroyed in reverse, so the value is there for as long as imp is.
  uint64_t cell = 1800;
  qo::CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};

  // Parses the styles first and makes the story and its table afterwards, because the table's
  // style is a number that FindStyleById can give only once the styles have been read.
  explicit TableStyleFixture(const std::string& children) {
    imp.CreateCaptureWriter();
    const std::string xml = StylesXml(children);
    // Both flags are up only while the styles part is parsed. They are taken down again right
    // after it, so the formatting calls of the tests run in the ordinary state.
    imp.importFlags |= qo::import_flag::kReadingStyles | qo::import_flag::kStyleMasks;
    imp.ParsePart(std::vector<uint8_t>(xml.begin(), xml.end()), qo::import_pass::kStyles,
                  qo::SaxReadingCore::AsChildHandler(&qo::CImport::OnStylesRoot));
    imp.importFlags &= ~(qo::import_flag::kReadingStyles | qo::import_flag::kStyleMasks);
    imp.NewStory();
    imp.story->tables.current = std::make_shared<qo::CTbl>();
    imp.story->tables.current->style = imp.FindStyleById(u"Grid");
    // 0 means that the id was not found. This has to be an EXPECT, since the ASSERT macros return
    // from the function and cannot be used in a constructor.
    EXPECT_NE(imp.story->tables.current->style, 0u);
  }
};

// Each part names an alignment and some run properties, so a test can see from the paragraph
// format and from the character format which part came last.
std::string Part(const char* type, const std::string& jc, const std::string& rPr) {
  return std::string("<w:tblStylePr w:type=\"") + type + "\"><w:pPr><w:jc w:val=\"" + jc + "\"/></w:pPr><w:rPr>" +
         rPr + "</w:rPr></w:tblStylePr>";
}

// Each part centres, right-aligns or justifies and colours the text its own way; the
// parts are written in an order unlike the one they are applied in.
const std::string kGrid =
    "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/>" +
    Part("nwCell", "both", "<w:color w:val=\"000003\"/>") + Part("firstRow", "center", "<w:color w:val=\"000001\"/>") +
    Part("firstCol", "right", "<w:color w:val=\"000002\"/><w:b/>") + Part("band1Horz", "left", "<w:i/>") +
    "<w:tblStylePr w:type=\"wholeTable\"><w:pPr><w:ind w:left=\"100\"/></w:pPr><w:rPr><w:b/></w:rPr></w:tblStylePr>"
    "<w:tblStylePr w:type=\"lastRow\"><w:pPr/></w:tblStylePr></w:style>";

TEST(TableStyles, ConditionalPartsApplyInTheirFixedOrder) {
  struct Case {
    const char* name;
    u32 mask;  // the cell's conditional mask
    u32 jc;    // row of the alignment
    u32 colour;
    bool bold;
  };
  // These are the values of paraFormat.jc for the w:jc words used in kGrid. The value for left is
  // also what InitParaFormat sets, as the case with no mask shows.
  const u32 center = 1, right = 9, both = 0, left = 5;
  // With 0x800 | 0x200, firstCol goes first and sets right, 000002 and bold, then firstRow puts
  // centre and 000001 over it. Bold survives because firstRow does not name it, which proves that
  // both parts were applied. Adding 0x4 puts nwCell on top of both. The XML's 000001 reads as
  // 0x010000 because blue is the highest of the three colour bytes.
  const Case cases[] = {
      {"firstRow after firstCol", 0x800 | 0x200, center, 0x010000, true},
      {"firstCol alone", 0x200, right, 0x020000, true},
      {"nwCell after firstRow and firstCol", 0x800 | 0x200 | 0x4, both, 0x030000, true},
      {"a banded row", 0x20, left, qo::kColorUnset, false},
      {"wholeTable is no cell part", 0x1000, left, qo::kColorUnset, false},
      {"no mask", 0, left, qo::kColorUnset, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableStyleFixture f(kNormal + kGrid);
    // Both formats start from their initial values, so whatever differs afterwards was set by a
    // conditional part.
    qo::InitParaFormat(f.imp.paraFormat);
    qo::InitCharFormat(f.imp.charFormat);
    f.imp.cellConditionalMask = c.mask;
    f.imp.ApplyConditionalFormatting();
    EXPECT_EQ(f.imp.paraFormat.jc, c.jc);
    EXPECT_EQ(f.imp.charFormat.colour, c.colour);
    EXPECT_EQ((f.imp.charFormat.flags & qo::char_flag::kBold) != 0, c.bold);
    // Only band1Horz names italic, so italic must appear for the mask 0x20 and for no other case.
    EXPECT_EQ((f.imp.charFormat.flags & qo::char_flag::kItalic) != 0, c.mask == 0x20);
  }
  // A bold cell stays bold under a bold part: the parts do not toggle.
  TableStyleFixture f(kNormal + kGrid);
  f.imp.charFormat.flags |= qo::char_flag::kBold;
  // Only firstCol is applied here, and it names bold. Were the parts to toggle, the bold set by
  // hand would be switched off.
  f.imp.cellConditionalMask = 0x200;
  f.imp.ApplyConditionalFormatting();
  EXPECT_TRUE(f.imp.charFormat.flags & qo::char_flag::kBold);
  // Without a table nothing is applied.
  f.imp.story->tables.current.reset();
  qo::InitParaFormat(f.imp.paraFormat);
  f.imp.cellConditionalMask = 0x800;
  f.imp.ApplyConditionalFormatting();
  EXPECT_EQ(f.imp.paraFormat.jc, left);
}

TEST(TableStyles, AStylesFormatsWithItsWholeTableLists) {
  TableStyleFixture f(kNormal + kGrid);
  const qo::StyleDef* grid = f.imp.StyleAt(f.imp.FindStyleById(u"Grid"));
  ASSERT_NE(grid, nullptr);
  // One bit for each part whose paragraph properties hold something. The wholeTable part has its
  // bit here, although that bit has no effect in a cell's mask. The lastRow part has an empty
  // w:pPr and adds none.
  EXPECT_EQ(grid->pPrCondMask, 0x800u | 0x200 | 0x4 | 0x20 | 0x1000) << "an empty list sets no bit";
  // Set by hand and named by neither the style nor its wholeTable part, so it can disappear only
  // if the formats are replaced and not merged.
  f.imp.charFormat.flags |= qo::char_flag::kItalic;
  f.imp.ApplyStyleFormats(*grid);
  EXPECT_EQ(f.imp.paraFormat.left, 100);
  EXPECT_TRUE(f.imp.charFormat.flags & qo::char_flag::kBold);
  EXPECT_FALSE(f.imp.charFormat.flags & qo::char_flag::kItalic) << "the style's formats replace the current ones";
}

TEST(TableStyles, AParagraphStyleGoesOnTopOfTheTableFormats) {
  TableStyleFixture f(kNormal + kGrid + Style("paragraph", "P", "P", "<w:pPr><w:ind w:right=\"50\"/></w:pPr><w:rPr><w:b/></w:rPr>"));
  const u32 p = f.imp.FindStyleById(u"P");
  // The table's formats go in first and the paragraph style is laid over them. In the other order
  // the table's formats would replace the paragraph style's, as the test above shows.
  f.imp.ApplyStyleFormats(*f.imp.StyleAt(f.imp.FindStyleById(u"Grid")));
  f.imp.paraFormat.style = p;
  // Clears the mark that the style has been applied, without which the call below would do
  // nothing.
  f.imp.paragraphState = 0;
  f.imp.ReapplyParagraphStyleInTable();
  EXPECT_EQ(f.imp.paraFormat.left, 100) << "the table's";
  EXPECT_EQ(f.imp.paraFormat.right, 50) << "the paragraph style's";
  // Bold from the table and bold from the paragraph style cancel out, unlike the conditional
  // parts, which only set it.
  EXPECT_FALSE(f.imp.charFormat.flags & qo::char_flag::kBold) << "the style's w:b toggles the table's";
  EXPECT_TRUE(f.imp.paragraphState & qo::para_state::kStyleApplied);
  // Changes a value that the style would set, so that a second application could be seen: it would
  // bring back the 50.
  f.imp.paraFormat.right = 0;
  f.imp.ReapplyParagraphStyleInTable();
  EXPECT_EQ(f.imp.paraFormat.right, 0) << "once per paragraph";
}

}  // namespace
}  // namespace zvtest
