// Numbered and bulleted paragraphs: the 32-byte numbering record of each paragraph's
// host format, byte for byte, through ZV_Import with a numbering part; the counting of
// consecutive, restarted and nested lists, bullets and their fonts, the text a level
// writes, headers, styles, and numbering parts that cannot be read.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "hostdoc/blockreader.h"
#include "hostdoc/docdataview.h"
#include "import/import.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"
#include "tests/import/scriptedfonts.h"

namespace zvtest {
namespace {

using u32 = uint32_t;
namespace ext = qo::host_para_format_ext;

// The Strict forms of the namespace and the relationship types; kWordNs and kRelTypes are the
// Transitional ones. A fixture has to switch all of them together, or its parts and the
// relationships naming them would belong to different standards.
const std::string kStrictNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
const std::string kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kStrictRelTypes = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// ---- packages

struct Fixture {
  // "-" and an empty string differ: "-" writes no part at all, while an empty string still writes
  // a well-formed part whose root has no children.
  std::string numbering;  // children of w:numbering; the part is left out when "-"
  std::string body;
  std::string styles;     // children of w:styles; none when empty
  std::string header;     // children of w:hdr, named by the last section; none when empty
  // Chooses the namespaces of the XML parts and the relationship types in Build; the content stays
  // the same, so a fixture can be imported in both forms and compared.
  bool strict = false;
  // The local name of the numbering part's root. Another name gives a part that is well formed and
  // properly related but is not a numbering part.
  std::string numberingRoot = "numbering";
};

// Wraps children in a w: root with its namespace declaration. The children are inserted as they
// stand, which lets a test pass broken XML; extra holds further attributes and has to begin with a
// space.
std::string Part(const std::string& root, const std::string& children, bool strict, const std::string& extra = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:" + root + " xmlns:w=\"" + (strict ? kStrictNs : kWordNs) +
         "\"" + extra + ">" + children + "</w:" + root + ">";
}

// Builds the whole package in memory. Styles and header get both a relationship and a part, or
// neither.
std::string Build(const Fixture& f) {
  const std::string types = f.strict ? kStrictRelTypes : kRelTypes;
  // This relationship is written even when the numbering part is left out, so a fixture with "-"
  // has a relationship whose target is not in the package.
  std::string rels = Relationship("rId1", types + "numbering", "numbering.xml");
  std::string body = f.body;
  if (!f.styles.empty()) rels += Relationship("rId2", types + "styles", "styles.xml");
  if (!f.header.empty()) {
    rels += Relationship("rId3", types + "header", "header1.xml");
    // The section properties go after the fixture's own body because w:sectPr has to be the last
    // child of w:body. The r: prefix used here is declared on the document's root below.
    body += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId3\"/></w:sectPr>";
  }
  std::vector<Entry> entries = {
      {"[Content_Types].xml", ContentTypes(MainOverride())},
      {"_rels/.rels", Relationships(Relationship("rId1", types + "officeDocument", "word/document.xml"))},
      {"word/document.xml", Part("document", "<w:body>" + body + "</w:body>", f.strict,
                                 " xmlns:r=\"" + std::string(f.strict ? "http://purl.oclc.org/ooxml/officeDocument/relationships"
                                                                      : kRelNs) + "\"")},
      {"word/_rels/document.xml.rels", Relationships(rels)}};
  // The root name comes from the fixture here, unlike the fixed roots of the other parts.
  if (f.numbering != "-") entries.push_back({"word/numbering.xml", Part(f.numberingRoot, f.numbering, f.strict)});
  if (!f.styles.empty()) entries.push_back({"word/styles.xml", Part("styles", f.styles, f.strict)});
  if (!f.header.empty()) entries.push_back({"word/header1.xml", Part("hdr", f.header, f.strict)});
  return StoredZip(entries);
}

// Imports a fixture with scripted fonts in place of the machine's own, so the bullet fonts in the
// records do not depend on what is installed. Symbol and Webdings get another signature than the
// two text faces, and the bullet cases rely on that difference.
ImportResult Import(const Fixture& f) {
  ScriptedFontService fonts;
  fonts.Install({u"Times New Roman", Signature(0x1), {}, 0});
  fonts.Install({u"Courier New", Signature(0x1), {}, 0});
  fonts.Install({u"Symbol", Signature(0x80000000), {}, 2});
  fonts.Install({u"Webdings", Signature(0x80000000), {}, 2});
  qo::ImportHooks hooks;
  // The hooks hold a pointer to the local font service, which therefore has to live until
  // ImportBlock returns.
  hooks.fontService = &fonts;
  return ImportBlock(Build(f), nullptr, 1800, &hooks);
}

// One w:lvl: its index, format, text and further children.
std::string Lvl(int ilvl, const std::string& format, const std::string& text, const std::string& more = "") {
  // An empty format leaves w:numFmt out, but w:lvlText is written even for an empty text, which
  // the empty bullet cases need. The further children come last, so a w:start or w:suff passed in
  // more stands after w:lvlText, later than the schema's order has it.
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\">" +
         (format.empty() ? "" : "<w:numFmt w:val=\"" + format + "\"/>") + "<w:lvlText w:val=\"" + text + "\"/>" +
         more + "</w:lvl>";
}
// The children are given whole, so w:tmpl, w:styleLink or w:numStyleLink can be put before the
// levels.
std::string Abstract(int id, const std::string& children) {
  return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" + children + "</w:abstractNum>";
}
// Nothing checks that abstractId exists. Num(2, 7) beside a single list 0 is a deliberate way to
// get an instance without a list.
std::string Num(int numId, int abstractId, const std::string& overrides = "") {
  return "<w:num w:numId=\"" + std::to_string(numId) + "\"><w:abstractNumId w:val=\"" + std::to_string(abstractId) +
         "\"/>" + overrides + "</w:num>";
}
// A paragraph of list numId at level ilvl with one run.
std::string P(const std::string& numId, const std::string& ilvl, const std::string& text) {
  // The ids are strings so that a test can write whatever value it wants into the attributes, in
  // or out of range. The text is not escaped, so it must not contain markup characters.
  return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + ilvl + "\"/><w:numId w:val=\"" + numId +
         "\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}
std::string P(int numId, int ilvl, const std::string& text) { return P(std::to_string(numId), std::to_string(ilvl), text); }

// ---- reading the records back

struct Numbered {
  std::u16string text;  // the paragraph's text without its mark
  // The raw bytes of the record, with text ids that mean something only within the block they were
  // read from; the strings below are those ids resolved.
  std::array<uint8_t, ext::kSize> record{};
  std::u16string prefix, suffix, font;  // the texts the record's ids name
};

// Parses one block and follows each paragraph to its format index, from there to the numbering
// record, and from the record's ids to the block's names. The block pointer has to point into doc,
// whose end is the limit handed to the parser.
std::vector<Numbered> ReadBlock(const uint8_t* block, const std::vector<uint8_t>& doc) {
  std::vector<Numbered> out;
  qo::CBlockReader r;
  r.Parse(block, doc.data() + doc.size(), qo::kParseNames);
  for (u32 i = 0; i < r.paragraphCount; ++i) {
    Numbered n;
    const uint8_t* para = r.Section(qo::kSecParagraphs) + i * qo::host_paragraph::kSize;
    const u32 start = qo::LoadU16(para + qo::host_paragraph::kStart);
    const u32 end = qo::LoadU16(para + qo::host_paragraph::kEnd);
    // Positions are 1-based and end is that of the mark. A paragraph with start 1 and end 2 gives
    // 2 - 1 = 1 character from index 0; an empty paragraph has end equal to start and keeps an
    // empty text.
    if (end > start) n.text.assign(r.text + start - 1, end - start);
    // Format indexes are 1-based: index 1 is the record at offset 0. An index of 0 must not occur,
    // because the subtraction is unsigned.
    const u32 format = qo::LoadU16(para + qo::host_paragraph::kFormatIndex) - 1u;
    // The numbering records run parallel to the paragraph formats, so the same index selects both;
    // FirstParagraph uses it for the indents.
    std::memcpy(n.record.data(), r.Section(qo::kSecParaFormatExt) + format * ext::kSize, ext::kSize);
    // Ids are numbers given out per block, so they are turned into texts here, while the block's
    // reader is at hand, and compared as texts later.
    r.GetName(qo::LoadU16(n.record.data() + ext::kPrefixText), n.prefix);
    r.GetName(qo::LoadU16(n.record.data() + ext::kSuffixText), n.suffix);
    r.GetName(qo::LoadU16(n.record.data() + ext::kBulletFont), n.font);
    out.push_back(n);
  }
  return out;
}

// The main story's paragraphs, the closing one left out.
std::vector<Numbered> MainParagraphs(const std::vector<uint8_t>& doc) {
  std::vector<Numbered> out;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (size_t at : view.blocks) {
    // The blocks are joined in the view's order, so a test can index paragraphs across the whole
    // story without knowing where a block ends.
    for (Numbered& n : ReadBlock(doc.data() + at, doc)) out.push_back(std::move(n));
  }
  // The host document has one paragraph more than the body given: three list paragraphs come back
  // as four. The check is needed because pop_back on an empty vector is undefined.
  if (!out.empty()) out.pop_back();
  return out;
}

// Returns the paragraphs of the first section part that is a block, and nothing when there is
// none. The closing paragraph is kept here, unlike in MainParagraphs, so callers must not expect
// an exact count.
std::vector<Numbered> HeaderParagraphs(const std::vector<uint8_t>& doc) {
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (const auto& s : view.sections) {
    for (const auto& part : s.parts) {
      if (part.kind == qo::SectionPartKind::kBlock) return ReadBlock(doc.data() + part.offset, doc);
    }
  }
  return {};
}

// An expected record; the text ids are expected where a text is.
struct Rec {
  std::array<uint8_t, ext::kSize> b{};
  std::u16string prefix, suffix, font;
  Rec() {
    // These three values are the record of a paragraph without numbering, the remaining bytes
    // being 0. List kind 1 stands for no list, so a plain Rec() is what the unnumbered cases
    // expect.
    qo::StoreU16(b.data() + ext::kListKind, 1);
    qo::StoreU32(b.data() + ext::kBorderColor, qo::kColorAuto);
    qo::StoreU32(b.data() + ext::kBackgroundColor, qo::kColorNoBackground);
  }
  // A numbered record: style, 1-based level, flags and start; a tab after the number.
  static Rec Number(u32 style, u32 level, u32 flags, u32 start) {
    // Starts from the unnumbered record, so the colors carry over and just the list fields change.
    // Character 9 is the tab, the default suffix of a level; After replaces it.
    Rec r;
    qo::StoreU16(r.b.data() + ext::kListKind, style);
    qo::StoreU16(r.b.data() + ext::kListLevel, level);
    r.b[ext::kCharAfterNumber] = 9;
    qo::StoreU16(r.b.data() + ext::kListFlags, flags);
    qo::StoreU16(r.b.data() + ext::kStartValue, start);
    return r;
  }
  // A bullet is list kind 2 with flags and start both 0, since it counts nothing. Size 0xFFFF is
  // expected where the level sets no w:sz. The font is kept as a text, and ExpectRecord supplies
  // its id.
  static Rec Bullet(u32 level, char16_t ch, const std::u16string& font, u32 size = 0xFFFF, uint8_t byte = 183) {
    Rec r = Number(2, level, 0, 0);
    r.b[ext::kBulletSymbol] = byte;
    qo::StoreU16(r.b.data() + ext::kBulletSize, size);
    qo::StoreU16(r.b.data() + ext::kBulletChar, ch);
    r.font = font;
    return r;
  }
  // For a prefix or suffix of exactly one character, which is stored in the record itself; 0 means
  // there is none. Longer texts go through Texts, as ids.
  Rec& Chars(char16_t prefix, char16_t suffix) {
    qo::StoreU16(b.data() + ext::kPrefixChar, prefix);
    qo::StoreU16(b.data() + ext::kSuffixChar, suffix);
    return *this;
  }
  // The id fields in b stay 0 here, because the import chooses the ids; ExpectRecord fills them in
  // from the record it got.
  Rec& Texts(const std::u16string& p, const std::u16string& s) {
    prefix = p;
    suffix = s;
    return *this;
  }
  // The cases use 32 for a space suffix and 1 for "nothing".
  Rec& After(uint8_t c) {
    b[ext::kCharAfterNumber] = c;
    return *this;
  }
};

// Turns the record into text so that a failed comparison prints both records in full and the
// differing byte can be found. A byte of 183 prints as B7.
std::string Hex(const std::array<uint8_t, ext::kSize>& b) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i) s += ' ';
    s += kDigits[b[i] >> 4];
    s += kDigits[b[i] & 15];
  }
  return s;
}

// Makes UTF-16 printable for gtest. Each unit from 0x80 up becomes '?', so texts compared through
// this function are told apart by their ASCII characters alone.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// The record byte for byte, the text ids as the texts they name.
void ExpectRecord(const Numbered& got, const Rec& want, const std::string& what) {
  // A copy, because the ids the import chose are written into it; want is shared between cases and
  // stays unchanged.
  std::array<uint8_t, ext::kSize> expected = want.b;
  for (const auto& [at, text] : {std::pair{ext::kPrefixText, &want.prefix}, std::pair{ext::kSuffixText, &want.suffix},
                                 std::pair{ext::kBulletFont, &want.font}}) {
    const uint16_t id = qo::LoadU16(got.record.data() + at);
    // Where no text is expected, the expected id stays 0, so an id the import set needlessly still
    // shows up in the comparison of the bytes. Where one is expected, the id has to be nonzero,
    // and its value is taken over.
    if (!text->empty()) {
      EXPECT_NE(id, 0) << what << ": a text id at " << at;
      qo::StoreU16(expected.data() + at, id);
    }
  }
  EXPECT_EQ(Hex(got.record), Hex(expected)) << what;
  // The bytes now agree on the ids by construction, so the texts behind them have to be compared
  // separately.
  EXPECT_EQ(Narrow(got.prefix), Narrow(want.prefix)) << what;
  EXPECT_EQ(Narrow(got.suffix), Narrow(want.suffix)) << what;
  EXPECT_EQ(Narrow(got.font), Narrow(want.font)) << what;
}

struct ListCase {
  const char* name;
  std::string numbering;
  std::string body;
  // One record for each paragraph of the body in order, unnumbered ones included; RunCases
  // requires equal counts.
  std::vector<Rec> records;  // per paragraph
  std::vector<std::u16string> texts = {};  // when given, the paragraphs' texts
};

// Imports each case on its own, so no counter carries over from one case to the next. A failed
// ASSERT returns from this function and skips the cases after it.
void RunCases(const std::vector<ListCase>& cases) {
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.numbering = c.numbering;
    f.body = c.body;
    const ImportResult r = Import(f);
    ASSERT_EQ(r.code, 0);
    const std::vector<Numbered> paras = MainParagraphs(r.doc);
    // Must stop the run on a mismatch, since the loop below indexes records, and texts when given,
    // by paragraph.
    ASSERT_EQ(paras.size(), c.records.size());
    for (size_t i = 0; i < paras.size(); ++i) {
      ExpectRecord(paras[i], c.records[i], "paragraph " + std::to_string(i + 1));
      if (!c.texts.empty()) {
        EXPECT_EQ(Narrow(paras[i].text), Narrow(c.texts[i])) << "paragraph " << i + 1;
      }
    }
  }
}

// Flags of the record.
constexpr u32 kRestart = 1, kContinue = 2, kAlone = 4, kHigher = 8;

// The smallest list: one abstract list with a single level and instance 1 of it. Levels 1 to 8 are
// not defined, which other tests use.
const std::string kDecimal = Abstract(0, Lvl(0, "decimal", "%1.")) + Num(1, 0);
// "1." and "1.1." in one list.
const std::string kOutline =
    Abstract(0, Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%1.%2.")) + Num(1, 0);

// The expected kinds are 3 decimal, 4 lowerLetter, 5 upperLetter, 6 upperRoman and 7 lowerRoman. A
// list's first paragraph has kRestart and carries its start. "Chapter %1 of 9" is split at %1 into
// two texts stored by id, while "(%1)" fits the two character fields. ".a%1" loses its '.', and
// the 'a' left over is a single character again.
TEST(NumberedParagraphs, TheRecordOfOneNumberedParagraph) {
  RunCases({
      {"decimal", kDecimal, P(1, 0, "a"), {Rec::Number(3, 1, kRestart | kAlone, 1).Chars(0, '.')}},
      {"the texts around the number", Abstract(0, Lvl(0, "decimal", "Chapter %1 of 9")) + Num(1, 0), P(1, 0, "a"),
       {Rec::Number(3, 1, kRestart | kAlone, 1).Texts(u"Chapter ", u" of 9")}},
      {"one character each side", Abstract(0, Lvl(0, "decimal", "(%1)")) + Num(1, 0), P(1, 0, "a"),
       {Rec::Number(3, 1, kRestart | kAlone, 1).Chars('(', ')')}},
      {"a first level's prefix loses its leading '.'", Abstract(0, Lvl(0, "decimal", ".a%1")) + Num(1, 0),
       P(1, 0, "a"), {Rec::Number(3, 1, kRestart | kAlone, 1).Chars('a', 0)}},
      {"lowerRoman from 4001 counts from 1", Abstract(0, Lvl(0, "lowerRoman", "%1.", "<w:start w:val=\"4001\"/>")) + Num(1, 0),
       P(1, 0, "a"), {Rec::Number(7, 1, kRestart | kAlone, 1).Chars(0, '.')}},
      {"upperRoman 4000 shows 1", Abstract(0, Lvl(0, "upperRoman", "%1", "<w:start w:val=\"4000\"/>")) + Num(1, 0),
       P(1, 0, "a"), {Rec::Number(6, 1, kRestart | kAlone, 1)}},
      {"letters", Abstract(0, Lvl(0, "lowerLetter", "%1", "<w:start w:val=\"3\"/>")) + Num(1, 0) +
                      Abstract(1, Lvl(0, "upperLetter", "%1", "<w:suff w:val=\"space\"/>")) + Num(2, 1),
       P(1, 0, "a") + P(2, 0, "b"),
       {Rec::Number(4, 1, kRestart | kAlone, 3), Rec::Number(5, 1, kRestart | kAlone, 1).After(32)}},
      {"a legal level counts in decimal", Abstract(0, Lvl(0, "lowerRoman", "%1", "<w:isLgl/>")) + Num(1, 0),
       P(1, 0, "a"), {Rec::Number(3, 1, kRestart | kAlone, 1)}},
      {"an unknown format word counts in decimal, nothing after the number",
       Abstract(0, Lvl(0, "Decimal", "%1", "<w:suff w:val=\"nothing\"/>")) + Num(1, 0), P(1, 0, "a"),
       {Rec::Number(3, 1, kRestart | kAlone, 1).After(1)}},
      {"a start below 1 is 1", Abstract(0, Lvl(0, "decimal", "%1", "<w:start w:val=\"-3\"/>")) + Num(1, 0),
       P(1, 0, "a"), {Rec::Number(3, 1, kRestart | kAlone, 1)}},
      {"a list that links to a numbering style numbers with the levels of its template code",
       Abstract(0, "<w:tmpl w:val=\"1A2B3C4D\"/><w:styleLink w:val=\"Outline\"/>" + Lvl(0, "upperLetter", "%1)")) +
           Abstract(1, "<w:tmpl w:val=\"1A2B3C4D\"/><w:numStyleLink w:val=\"Outline\"/>") + Num(1, 1),
       P(1, 0, "a"), {Rec::Number(5, 1, kRestart | kAlone, 1).Chars(0, ')')}},
  });
}

// A continued record repeats the start of its run, not the number it shows: in a, b, c the third
// shows 3 but holds start 1, and after an override to 5 the second paragraph still holds 5. When
// another list comes between, the run is broken: the paragraph gets kRestart, with the number
// reached, 2, as its start.
TEST(NumberedParagraphs, ConsecutiveNumbersContinueInTheHost) {
  RunCases({
      {"two paragraphs of one list: the second continues from the first's start", kDecimal,
       P(1, 0, "a") + P(1, 0, "b") + P(1, 0, "c"),
       {Rec::Number(3, 1, kRestart | kAlone, 1).Chars(0, '.'), Rec::Number(3, 1, kContinue | kAlone, 1).Chars(0, '.'),
        Rec::Number(3, 1, kContinue | kAlone, 1).Chars(0, '.')}},
      {"a start override on a new instance restarts at its number", kDecimal + Num(2, 0,
       "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride>"),
       P(1, 0, "a") + P(1, 0, "b") + P(2, 0, "c") + P(2, 0, "d"),
       {Rec::Number(3, 1, kRestart | kAlone, 1).Chars(0, '.'), Rec::Number(3, 1, kContinue | kAlone, 1).Chars(0, '.'),
        Rec::Number(3, 1, kRestart | kAlone, 5).Chars(0, '.'), Rec::Number(3, 1, kContinue | kAlone, 5).Chars(0, '.')}},
      {"a start at the i32 limit twice: no overflow, each shows 1",
       Abstract(0, Lvl(0, "decimal", "%1", "<w:start w:val=\"2147483647\"/>")) + Num(1, 0), P(1, 0, "a") + P(1, 0, "b"),
       {Rec::Number(3, 1, kRestart | kAlone, 1), Rec::Number(3, 1, kRestart | kAlone, 1)}},
      {"another list in between restarts the first", kDecimal + Abstract(1, Lvl(0, "decimal", "%1.")) + Num(2, 1),
       P(1, 0, "a") + P(2, 0, "b") + P(1, 0, "c"),
       {Rec::Number(3, 1, kRestart | kAlone, 1).Chars(0, '.'), Rec::Number(3, 1, kRestart | kAlone, 1).Chars(0, '.'),
        Rec::Number(3, 1, kRestart | kAlone, 2).Chars(0, '.')}},
  });
}

// kHigher replaces kAlone when numbers include the level above. In kOutline both levels have it,
// although "%1." shows just its own number. A sublevel also counts its parent: after 1.1 the first
// level shows 2. With w:lvlRestart 0, the sublevel counts a, b as 1, 2 and d, past the first
// level, as 3, so d continues and holds start 3.
TEST(NumberedParagraphs, NestedLevels) {
  RunCases({
      {"\"%1.%2.\" after \"%1.\": the number includes the level above, no prefix", kOutline,
       P(1, 0, "a") + P(1, 1, "b"),
       {Rec::Number(3, 1, kRestart | kHigher, 1).Chars(0, '.'), Rec::Number(3, 2, kContinue | kHigher, 1).Chars(0, '.')}},
      {"after 1.1 first, the first level shows 2, and its next sublevel starts again", kOutline,
       P(1, 1, "a") + P(1, 0, "b") + P(1, 1, "c"),
       {Rec::Number(3, 2, kRestart | kHigher, 1).Chars(0, '.'), Rec::Number(3, 1, kRestart | kHigher, 2).Chars(0, '.'),
        Rec::Number(3, 2, kRestart | kHigher, 1).Chars(0, '.')}},
      {"a sublevel restarts after its level above",
       Abstract(0, Lvl(0, "decimal", "%1") + Lvl(1, "lowerLetter", "%2")) + Num(1, 0),
       P(1, 1, "a") + P(1, 1, "b") + P(1, 0, "c") + P(1, 1, "d"),
       {Rec::Number(4, 2, kRestart | kAlone, 1), Rec::Number(4, 2, kContinue | kAlone, 1),
        Rec::Number(3, 1, kRestart | kAlone, 2), Rec::Number(4, 2, kRestart | kAlone, 1)}},
      {"w:lvlRestart 0 keeps counting across the level above",
       Abstract(0, Lvl(0, "decimal", "%1") + Lvl(1, "lowerLetter", "%2", "<w:lvlRestart w:val=\"0\"/>")) + Num(1, 0),
       P(1, 1, "a") + P(1, 1, "b") + P(1, 0, "c") + P(1, 1, "d"),
       {Rec::Number(4, 2, kRestart | kAlone, 1), Rec::Number(4, 2, kContinue | kAlone, 1),
        Rec::Number(3, 1, kRestart | kAlone, 2), Rec::Number(4, 2, kContinue | kAlone, 3)}},
  });
}

TEST(NumberedParagraphs, ParagraphsWithoutALevelGetNoNumbering) {
  // Each paragraph fails in its own way: a has numId 0, which means no list; b and c name
  // instances that do not exist; e and f are outside the levels 0 to 8. The ids are strings to
  // allow such values.
  const std::string body = P("0", "0", "a") + P("-1", "0", "b") + P("2147483647", "0", "c") + P("2", "0", "d") +
                           P("1", "9", "e") + P("1", "-1", "f") + P("3", "0", "g") + P("1", "2", "h");
  // numId 2's list is past the end of the lists, numId 3's abstractNumId -1; level 2 is
  // not defined.
  const std::string numbering = kDecimal + Num(2, 7) + Num(3, -1);
  Fixture f;
  f.numbering = numbering;
  f.body = body;
  const ImportResult r = Import(f);
  ASSERT_EQ(r.code, 0);
  const std::vector<Numbered> paras = MainParagraphs(r.doc);
  // The paragraphs lose their numbering but have to stay in the document, so the count is checked
  // first.
  ASSERT_EQ(paras.size(), 8u);
  const std::u16string texts[] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"};
  for (size_t i = 0; i < paras.size(); ++i) {
    // The plain record proves that a failed lookup leaves nothing half filled in, such as a level
    // or a suffix character.
    ExpectRecord(paras[i], Rec(), "paragraph " + std::to_string(i + 1));
    EXPECT_EQ(Narrow(paras[i].text), Narrow(texts[i])) << "no text of a list";
  }
}

// With no number to show, the level's text becomes ordinary characters of the paragraph and the
// record stays the unnumbered one. "Note %1:" is cut at %1, so "Note " is put before "x". A second
// level whose text is "%1." has no %2 of its own, and just its suffix is written: a tab by
// default, a space when w:suff says so.
TEST(NumberedParagraphs, LevelsThatShowNoNumber) {
  RunCases({
      {"format none writes the text before its number",
       Abstract(0, Lvl(0, "none", "Note %1:")) + Num(1, 0), P(1, 0, "x"), {Rec()}, {u"Note x"}},
      {"a level without its own number writes its tab",
       Abstract(0, Lvl(0, "decimal", "%1.") + Lvl(1, "decimal", "%1.")) + Num(1, 0), P(1, 1, "x"), {Rec()}, {u"\tx"}},
      {"an empty bullet text gives no bullet, its tab written",
       Abstract(0, Lvl(0, "bullet", "")) + Num(1, 0), P(1, 0, "x"), {Rec()}, {u"\tx"}},
      {"and a space suffix the same way",
       Abstract(0, Lvl(0, "bullet", "", "<w:suff w:val=\"space\"/>")) + Num(1, 0), P(1, 0, "x"), {Rec()}, {u" x"}},
  });
}

// Names the same face in all four slots, so the result does not depend on which slot the bullet's
// character selects.
std::string Fonts(const std::string& face) {
  return "<w:rPr><w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face + "\" w:eastAsia=\"" + face + "\" w:cs=\"" +
         face + "\"/></w:rPr>";
}

// In symbol fonts the expected character drops the 0xF000 offset: U+F0B7 becomes 0x00B7, and
// U+F0A7 becomes 0x00A7. w:sz counts half-points and the record twentieths of a point, so 28 gives
// 28 * 10 = 280. 9999 would give 99990, which 16 bits cannot hold, and 32760 is expected. A level
// without fonts of its own gets Times New Roman.
TEST(NumberedParagraphs, Bullets) {
  RunCases({
      {"a face other than Symbol keeps its face and character",
       Abstract(0, Lvl(0, "bullet", "o", Fonts("Courier New"))) + Num(1, 0), P(1, 0, "x"),
       {Rec::Bullet(1, u'o', u"Courier New")}},
      {"a character of the symbol area in Symbol becomes its Latin-1 one",
       Abstract(0, Lvl(0, "bullet", "\xEF\x82\xB7", Fonts("Symbol"))) + Num(1, 0), P(1, 0, "x"),
       {Rec::Bullet(1, 0x00B7, u"Symbol", 0xFFFF, 0xB7)}},
      {"and in another symbol font, which it keeps",
       Abstract(0, Lvl(0, "bullet", "\xEF\x82\xA7", Fonts("Webdings"))) + Num(1, 0), P(1, 0, "x"),
       {Rec::Bullet(1, 0x00A7, u"Webdings")}},
      {"half a surrogate pair in a symbol font is a dot in Symbol",
       Abstract(0, Lvl(0, "bullet", "\xF0\x9F\x98\x80", Fonts("Webdings"))) + Num(1, 0), P(1, 0, "x"),
       {Rec::Bullet(1, 0x00B7, u"Symbol")}},
      {"a text without a number is a bullet", Abstract(0, Lvl(0, "decimal", "-")) + Num(1, 0), P(1, 0, "x"),
       {Rec::Bullet(1, u'-', u"Times New Roman")}},
      {"the level's own size, held in 16 bits",
       Abstract(0, Lvl(0, "bullet", "o", "<w:rPr><w:sz w:val=\"28\"/></w:rPr>") +
                       Lvl(1, "bullet", "o", "<w:rPr><w:sz w:val=\"9999\"/></w:rPr>")) + Num(1, 0),
       P(1, 0, "x") + P(1, 1, "y"), {Rec::Bullet(1, u'o', u"Times New Roman", 280), Rec::Bullet(2, u'o', u"Times New Roman", 32760)}},
  });
}

TEST(NumberedParagraphs, AnOverrideLevelStaysWithItsInstance) {
  // numId 2 shows the list's first level in upper roman; numId 1 keeps decimal, counting on.
  const std::string numbering =
      kDecimal + Num(2, 0, "<w:lvlOverride w:ilvl=\"0\">" + Lvl(0, "upperRoman", "%1)") + "</w:lvlOverride>");
  // Both instances share the counter of abstract list 0, so b is number 2 after a. It still
  // restarts, with 2 as its start, because its format differs from that of the paragraph before
  // it.
  RunCases({{"override, then the plain instance", numbering, P(2, 0, "a") + P(1, 0, "b"),
             {Rec::Number(6, 1, kRestart | kAlone, 1).Chars(0, ')'), Rec::Number(3, 1, kRestart | kAlone, 2).Chars(0, '.')}}});
}

// The body uses up numbers 1 and 2 of the same list, so a counter shared with the header would
// give 3 here instead of 1.
TEST(NumberedParagraphs, AHeadersListStartsAgain) {
  Fixture f;
  f.numbering = kDecimal;
  f.body = P(1, 0, "a") + P(1, 0, "b");
  f.header = P(1, 0, "h");
  const ImportResult r = Import(f);
  ASSERT_EQ(r.code, 0);
  const std::vector<Numbered> header = HeaderParagraphs(r.doc);
  // The header's closing paragraph is in the result too, so at least one is required rather than
  // exactly one.
  ASSERT_GE(header.size(), 1u);
  ExpectRecord(header[0], Rec::Number(3, 1, kRestart | kAlone, 1).Chars(0, '.'), "the header's first paragraph");
}

// ---- styles

struct StyleText {
  std::u16string name;
  std::array<uint8_t, ext::kSize> record{};
};

// Each host style record's name and numbering record; the document's strings.
std::vector<StyleText> StyleRecords(const std::vector<uint8_t>& doc, std::vector<std::u16string>& strings) {
  // Appends to strings without clearing it, so the caller has to pass an empty vector for ids to
  // match positions. The records keep the order of the host's style table.
  std::vector<StyleText> out;
  for (const std::vector<uint8_t>& record : HostStyleRecords(doc)) {
    StyleText t;
    t.name = HostStyleName(record);
    std::memcpy(t.record.data(), record.data() + qo::style_record::kParaFormatExt, ext::kSize);
    out.push_back(t);
  }
  qo::DocDataView d;
  const uint8_t* p = HostDocData(doc, d);
  // Without document data the pointer stays null, and the loop below tests it before reading the
  // count through p; strings is then left as it was.
  const uint8_t* c = p ? d.strings : nullptr;
  for (u32 i = 0; c && i < qo::LoadU16(p + qo::doc_data::kStringCount); ++i) {
    std::u16string one;
    // The strings lie one after another, each ended by a zero unit. An empty string is just its
    // terminator and is still added, which keeps the later ids in step.
    for (; qo::LoadU16(c) != 0; c += 2) one.push_back(qo::LoadU16(c));
    c += 2;
    strings.push_back(one);
  }
  return out;
}

// Gives the list without w:ilvl, so the style relies on the first level being the default. The id
// serves as the name as well.
std::string ListStyle(const std::string& id, int numId) {
  return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + id +
         "\"/><w:pPr><w:numPr><w:numId w:val=\"" + std::to_string(numId) + "\"/></w:numPr></w:pPr></w:style>";
}

// Checks that style records carry the numbering and that writing them does not advance the list.
// The three records are expected in the order the styles part defines them.
TEST(NumberedParagraphs, AStylesNumberingIsInItsHostStyleRecord) {
  Fixture f;
  f.numbering = Abstract(0, Lvl(0, "bullet", "o", Fonts("Courier New"))) + Num(1, 0) +
                Abstract(1, Lvl(0, "decimal", "%1.")) + Num(2, 1);
  f.styles = "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>" +
             ListStyle("ListBullet", 1) + ListStyle("ListNumber", 2);
  f.body = "<w:p><w:pPr><w:pStyle w:val=\"ListNumber\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>";
  const ImportResult r = Import(f);
  ASSERT_EQ(r.code, 0);
  std::vector<std::u16string> strings;
  const std::vector<StyleText> records = StyleRecords(r.doc, strings);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(Hex(records[0].record), Hex(Rec().b)) << "Normal has no list";

  // The font text is left empty because this record is compared directly through Hex, not by
  // ExpectRecord; the id is put in by hand below.
  Rec bullet = Rec::Bullet(1, u'o', u"");
  // In a style record the font id is a 1-based index into the document's strings, whereas a
  // paragraph's record refers to its block's names.
  const uint16_t font = qo::LoadU16(records[1].record.data() + ext::kBulletFont);
  // Has to be an ASSERT: font - 1 is used as an index on the next line, and an id of 0 would fall
  // before the first string.
  ASSERT_TRUE(font >= 1 && font <= strings.size()) << "the bullet font is one of the document's strings";
  EXPECT_EQ(Narrow(strings[font - 1]), "Courier New");
  qo::StoreU16(bullet.b.data() + ext::kBulletFont, font);
  EXPECT_EQ(Hex(records[1].record), Hex(bullet.b));
  EXPECT_EQ(Hex(records[2].record), Hex(Rec::Number(3, 1, kContinue | kAlone, 1).Chars(0, '.').b))
      << "a style's number continues";

  // The style's numbering counted for no paragraph: the first one starts the list.
  const std::vector<Numbered> paras = MainParagraphs(r.doc);
  ASSERT_EQ(paras.size(), 1u);
  // The style's own record says continue, but the paragraph using it is the first of its list, so
  // the import has to work out the flags anew.
  ExpectRecord(paras[0], Rec::Number(3, 1, kRestart | kAlone, 1).Chars(0, '.'), "the styled paragraph");
}

// ---- a list level's indent and the style that names the list

// The left and first-line indents of a host paragraph format (20 attribute bytes).
struct Indent {
  // Uses the sign convention of the host format: a hanging indent of 360 is first = -360.
  int left = 0, first = 0;
  bool operator==(const Indent&) const = default;
};
// The fields are 16 bits read as unsigned, so the cast restores the sign: 65176 becomes -360. It
// works on a paragraph's format and on the one inside a style record, which share this layout.
Indent IndentAt(const uint8_t* format) {
  return {static_cast<int16_t>(qo::LoadU16(format + qo::host_para_format::kLeftIndent)),
          static_cast<int16_t>(qo::LoadU16(format + qo::host_para_format::kFirstLineIndent))};
}
// Gives "720/-360", so that a failed comparison shows both indents at once.
std::string Show(const Indent& i) { return std::to_string(i.left) + "/" + std::to_string(i.first); }

// The main story's first paragraph: its indents and its numbering record.
std::pair<Indent, Numbered> FirstParagraph(const std::vector<uint8_t>& doc) {
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  // An empty result stands for a document without a usable first paragraph. Its indent of 0/0 can
  // equal an expected one, but its record has no colors set and so does not match a Rec().
  if (view.blocks.empty()) return {};
  const uint8_t* block = doc.data() + view.blocks[0];
  qo::CBlockReader r;
  r.Parse(block, doc.data() + doc.size(), qo::kParseNames);
  if (r.paragraphCount == 0 || !r.Section(qo::kSecParaFormats)) return {};
  // The paragraph section's start is the first paragraph's record, so no offset is added. The
  // 1-based index is turned into an offset as in ReadBlock.
  const u32 format = qo::LoadU16(r.Section(qo::kSecParagraphs) + qo::host_paragraph::kFormatIndex) - 1u;
  const Indent indent = IndentAt(r.Section(qo::kSecParaFormats) + format * qo::host_para_format::kSize);
  // Taking front() relies on the paragraph count having been checked above.
  return {indent, ReadBlock(block, doc).front()};
}

// The host style record named name: its indents.
Indent StyleIndent(const std::vector<uint8_t>& doc, const std::u16string& name) {
  for (const std::vector<uint8_t>& record : HostStyleRecords(doc))
    if (HostStyleName(record) == name) return IndentAt(record.data() + qo::style_record::kParaFormat);
  ADD_FAILURE() << "no style " << Narrow(name);
  // No case expects -1/-1, so the caller's comparison fails too and cannot pass by chance.
  return {-1, -1};
}

std::string Style(const std::string& id, const std::string& pPr, const std::string& basedOn = "") {
  return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + id + "\"/>" +
         (basedOn.empty() ? "" : "<w:basedOn w:val=\"" + basedOn + "\"/>") + "<w:pPr>" + pPr + "</w:pPr></w:style>";
}
// A negative ilvl leaves the element out, which is not the same as writing level 0: a derived
// style without w:ilvl can take the level from its base.
std::string NumPr(int numId, int ilvl = -1) {
  return "<w:numPr>" + (ilvl < 0 ? std::string() : "<w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/>") +
         "<w:numId w:val=\"" + std::to_string(numId) + "\"/></w:numPr>";
}
std::string StyleRef(const std::string& id) { return "<w:pStyle w:val=\"" + id + "\"/>"; }
std::string Ind(const std::string& attributes) { return "<w:ind " + attributes + "/>"; }

// Lists 1 ("%1." at 720/-360, "%2." at 1440/-360) and 2 (a bullet at 2160/-360).
const std::string kIndentedLists =
    Abstract(0, Lvl(0, "decimal", "%1.", "<w:pPr>" + Ind("w:left=\"720\" w:hanging=\"360\"") + "</w:pPr>") +
                    Lvl(1, "decimal", "%2.", "<w:pPr>" + Ind("w:left=\"1440\" w:hanging=\"360\"") + "</w:pPr>")) +
    Num(1, 0) +
    Abstract(1, Lvl(0, "bullet", "o", Fonts("Courier New") + "<w:pPr>" + Ind("w:left=\"2160\" w:hanging=\"360\"") +
                                          "</w:pPr>")) +
    Num(2, 1);
// Styles numbered through list 1: without an indent of their own, with a left indent,
// based on that (a hanging indent of its own), ending the list, and at the second level.
const std::string kListStyles =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>" +
    Style("Plain", NumPr(1)) + Style("Own", NumPr(1) + Ind("w:left=\"1000\"")) +
    Style("Derived", Ind("w:hanging=\"200\""), "Own") + Style("Ended", NumPr(0), "Plain") +
    Style("Second", NumPr(1, 1), "Plain");

// Indents are layered: list level, then the style that names it, then the paragraph. "Own" starts
// at 720/-360 and sets left 1000, giving 1000/-360; "Derived" adds hanging 200 for 1000/-200. A
// list named by the paragraph itself lies over the style instead, so Own with list 1 named again
// goes back to 720/-360. numId 0 removes the level's share and leaves 1000/0.
TEST(NumberedParagraphs, AStylesListLevelLiesUnderTheStyle) {
  struct Case {
    const char* name;
    std::string pPr;
    Indent indent;
    Rec record;
    const char* style = nullptr;  // a style whose host record shows the paragraph's indents
  };
  // Each case imports a single paragraph, hence kRestart with start 1. The second level has kAlone
  // because its text "%2." does not show the level above.
  const Rec first = Rec::Number(3, 1, kRestart | kAlone, 1).Chars(0, '.');
  const Rec second = Rec::Number(3, 2, kRestart | kAlone, 1).Chars(0, '.');
  const Rec bullet = Rec::Bullet(1, u'o', u"Courier New");
  const Case cases[] = {
      {"the level's indent for a style without one", StyleRef("Plain"), {720, -360}, first, "Plain"},
      {"the style's own left indent over the level's, the level's hanging kept", StyleRef("Own"), {1000, -360}, first,
       "Own"},
      {"a paragraph's own indent over both", StyleRef("Own") + Ind("w:firstLine=\"100\""), {1000, 100}, first},
      {"a style based on a numbered one: the level once, under both", StyleRef("Derived"), {1000, -200}, first,
       "Derived"},
      {"numId 0 in a derived style: no list, no level", StyleRef("Ended"), {0, 0}, Rec(), "Ended"},
      {"another level of the inherited list", StyleRef("Second"), {1440, -360}, second, "Second"},
      {"numId 0 in the paragraph: the style's own indent only", StyleRef("Own") + NumPr(0), {1000, 0}, Rec()},
      {"the paragraph's own list lies over the style", StyleRef("Own") + NumPr(2, 0), {2160, -360}, bullet},
      {"and so does the style's list named again", StyleRef("Own") + NumPr(1, 0), {720, -360}, first},
      {"and its explicit indent over that", StyleRef("Own") + NumPr(2, 0) + Ind("w:left=\"500\""), {500, -360},
       bullet},
      {"w:numPr before w:pStyle: the style is the list's base", NumPr(1, 0) + StyleRef("Own"), {720, -360}, first},
      {"and numId 0 before it ends the style's list", NumPr(0) + StyleRef("Own"), {1000, 0}, Rec()},
      {"w:numPr before w:pStyle, its level kept", NumPr(2, 0) + StyleRef("Second"), {2160, -360}, bullet},
      {"w:numPr without a style, its indent after it", NumPr(1, 0) + Ind("w:left=\"500\""), {500, -360}, first},
      {"w:numPr without a style or indent", "<w:keepNext/>" + NumPr(1, 1), {1440, -360}, second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.numbering = kIndentedLists;
    f.styles = kListStyles;
    f.body = "<w:p><w:pPr>" + c.pPr + "</w:pPr><w:r><w:t>a</w:t></w:r></w:p>";
    const ImportResult r = Import(f);
    ASSERT_EQ(r.code, 0);
    const auto [indent, numbered] = FirstParagraph(r.doc);
    EXPECT_EQ(Show(indent), Show(c.indent));
    ExpectRecord(numbered, c.record, "the paragraph's record");
    if (c.style) {
      const std::string id = c.style;
      // The style's record can be compared with the paragraph's indents because these cases add
      // nothing beyond the style reference. Widening the id unit by unit is enough for its ASCII
      // letters.
      EXPECT_EQ(Show(StyleIndent(r.doc, std::u16string(id.begin(), id.end()))), Show(c.indent))
          << "the style's record";
    }
  }
}

TEST(NumberedParagraphs, ANumberedDefaultStyleInATableCell) {
  // A cell's paragraph takes its default style's lists over the table's formats: the
  // list level lies between them.
  struct Case {
    const char* name;
    std::string pPr;
    bool inCell;
    Indent indent;
    bool numbered;
  };
  // The first two cases expect the same indents, so being in a cell must not change the result.
  // With numId 0 the level's hanging indent goes and the style's left indent of 1000 stays.
  const Case cases[] = {
      {"outside a table", "", false, {1000, -360}, true},
      {"in a cell", "", true, {1000, -360}, true},
      {"in a cell, numId 0", NumPr(0), true, {1000, 0}, false},
      {"in a cell, the paragraph's own list", NumPr(2, 0), true, {2160, -360}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.numbering = kIndentedLists;
    f.styles = "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:pPr>" +
               NumPr(1) + Ind("w:left=\"1000\"") + "</w:pPr></w:style>";
    const std::string p = "<w:p><w:pPr>" + c.pPr + "</w:pPr><w:r><w:t>a</w:t></w:r></w:p>";
    // The table is closed off by an empty paragraph, as a body has to end in one after a table.
    // The cell's paragraph comes first, which is where FirstParagraph looks.
    f.body = c.inCell ? "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc>" + p +
                            "</w:tc></w:tr></w:tbl><w:p/>"
                      : p;
    const ImportResult r = Import(f);
    ASSERT_EQ(r.code, 0);
    const auto [indent, numbered] = FirstParagraph(r.doc);
    EXPECT_EQ(Show(indent), Show(c.indent));
    // Kind 1 is the unnumbered one, so both a decimal number and a bullet count as numbered; which
    // list applied shows in the indents.
    EXPECT_EQ(qo::LoadU16(numbered.record.data() + ext::kListKind) != 1, c.numbered);
    EXPECT_EQ(Narrow(numbered.text), "a");
  }
}

// ---- parts that give no numbering, and the Strict namespace

TEST(NumberingPartResults, MissingForeignAndMalformedParts) {
  struct Case {
    const char* name;
    std::string numbering;
    std::string root;
    uint16_t code;
    bool numbered;
  };
  // A missing part or a foreign root costs the numbering but not the document, so the import still
  // returns 0. XML that cannot be parsed fails the whole import with code 2; here the open
  // "<w:num" runs into the root's end tag.
  const Case cases[] = {
      {"a numbering part", kDecimal, "numbering", 0, true},
      {"none in the package", "-", "numbering", 0, false},
      {"another root", kDecimal, "styles", 0, false},
      {"malformed", kDecimal + "<w:num", "numbering", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.numbering = c.numbering;
    f.numberingRoot = c.root;
    f.body = P(1, 0, "a");
    const ImportResult r = Import(f);
    ASSERT_EQ(r.code, c.code);
    // A failed import has no document to read back, so the checks below apply to the successful
    // cases.
    if (c.code != 0) continue;
    const std::vector<Numbered> paras = MainParagraphs(r.doc);
    ASSERT_EQ(paras.size(), 1u);
    ExpectRecord(paras[0], c.numbered ? Rec::Number(3, 1, kRestart | kAlone, 1).Chars(0, '.') : Rec(), c.name);
    EXPECT_EQ(Narrow(paras[0].text), "a");
  }
}

TEST(NumberingPartResults, AStrictTwinGivesTheSameHostDocument) {
  Fixture f;
  // Mixes what could be read differently under the other namespace: a prefix and suffix, a number
  // showing two levels, a space suffix, a bullet with its font, and a start override.
  f.numbering = Abstract(0, Lvl(0, "decimal", "(%1)") + Lvl(1, "lowerRoman", "%1.%2", "<w:suff w:val=\"space\"/>") +
                            Lvl(2, "bullet", "o", Fonts("Courier New"))) +
                Num(1, 0, "<w:lvlOverride w:ilvl=\"1\"><w:startOverride w:val=\"3\"/></w:lvlOverride>");
  f.body = P(1, 0, "a") + P(1, 1, "b") + P(1, 2, "c") + P(1, 0, "d");
  const ImportResult transitional = Import(f);
  // Only the flag changes between the two imports, so a difference in the results can come from
  // nothing but the namespaces and relationship types.
  f.strict = true;
  const ImportResult strict = Import(f);
  ASSERT_EQ(transitional.code, 0);
  ASSERT_EQ(strict.code, 0);
  // Compares the whole host documents byte for byte, ids and formats included, not just the
  // numbering records.
  EXPECT_EQ(transitional.doc, strict.doc);
  const std::vector<Numbered> paras = MainParagraphs(strict.doc);
  ASSERT_EQ(paras.size(), 4u);
  // Equality alone would also hold if neither import had read any numbering. Kind 7 is lowerRoman
  // from level 1, and the 3 below comes from that level's w:startOverride.
  EXPECT_EQ(qo::LoadU16(paras[1].record.data() + ext::kListKind), 7) << "the Strict levels are read";
  EXPECT_EQ(qo::LoadU16(paras[1].record.data() + ext::kStartValue), 3);
}

}  // namespace
}  // namespace zvtest
