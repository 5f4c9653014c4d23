// Font records and the font list: normalisation against the known fonts, the lookups
// by name, the font table part and what the scripted font service reports.
#include "import/fonts.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/errors.h"
#include "scriptedfonts.h"

namespace {

using namespace qo;
using zvtest::ScriptedFace;
using zvtest::ScriptedFontService;
using zvtest::Signature;

// Makes names printable in failure labels: ASCII units stay, any other unit becomes its code, so
// U+30B4 prints as "<30B4>".
std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Two brackets, four digits and the NUL take 7 bytes; a char16_t has at most four
      // hexadecimal digits.
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%04X>", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// The two faces the default-font step asks for, as a machine with both would have them.
ScriptedFontService WithGothic(bool ballotBoxes) {
  ScriptedFontService fonts;
  fonts.Install({u"Times New Roman", Signature(0x1FF), {}, 0});
  // With just the letter A in its glyph list this face lacks the ballot boxes. An empty list, as
  // for Times New Roman above, does not count as lacking them; the query test shows this.
  ScriptedFace gothic{u"MS Gothic", Signature(0x20000), {U'A'}, 128};
  if (ballotBoxes) gothic.glyphs = {kBallotBox, kBallotBoxWithX};
  fonts.Install(gothic);
  return fonts;
}

TEST(FontRecords, NormalisationAgainstTheKnownFonts) {
  struct Case {
    const char16_t* name;
    u8 charset;
    u8 pitch;
    const char16_t* wantName;
    u8 wantCharset;
    u8 wantPitch;
    const char16_t* wantAlt;
    // When set, MS Gothic keeps the charset it was given: 0 stays 0, where the row before it turns
    // 0 into 128.
    bool keepJapanese = false;
  };
  // A pitch is filled in only while the low four bits are empty: Symbol's 0x10 becomes 0x12, but
  // 0x11 and 0x08 stay. Courier is different, as its 0x22 is replaced whole by 0x30. Charsets
  // outside the known set, such as 3, 254 and 255, fall to 0, and 78 becomes 128. Courier New
  // gives up 128 but keeps 204, and Russian Baltica keeps a given 1 where Symbol does not.
  const Case cases[] = {
      {u"wingdings 3", 0, 0, u"Wingdings 3", 2, 0x02, u""},
      {u"WINGDINGS2", 0, 0, u"Wingdings2", 2, 0x02, u""},
      {u"Wingdings-Regular", 0, 0, u"Wingdings", 2, 0x02, u""},
      // Plain "Wingdings" and other continuations match no row.
      {u"Wingdings", 0, 0, u"Wingdings", 0, 0, u""},
      {u"Wingdings 0", 0, 0, u"Wingdings 0", 0, 0, u""},
      {u"Wingdings Bold", 2, 0, u"Wingdings Bold", 2, 0, u""},
      {u"MS Gothic", 128, 0, u"MS Gothic", 128, 0, kGothicJapanese.data()},
      {u"ms gothic", 0, 0, u"ms gothic", 128, 0, kGothicJapanese.data()},
      {u"MS Gothic", 0, 0, u"MS Gothic", 0, 0, kGothicJapanese.data(), true},
      {kMinchoJapanese.data(), 0, 0, kMinchoJapanese.data(), 128, 0, u"MS Mincho"},
      {u"Courier New", 128, 0, u"Courier New", 0, 0, u""},
      {u"Courier New", 204, 0, u"Courier New", 204, 0, u""},
      {u"Courier", 161, 0x22, u"Courier", 161, 0x30, u""},
      {u"Times New Roman", 0, 0, u"Times New Roman", 0, 0x12, u""},
      {u"Symbol", 77, 0, u"Symbol", 77, 0x02, u""},
      {u"Symbol", 0, 0, u"Symbol", 2, 0x02, u""},
      {u"Symbol", 1, 0x10, u"Symbol", 2, 0x12, u""},  // a given charset below 2 is not kept
      {u"Symbol", 0, 0x11, u"Symbol", 2, 0x11, u""},  // a pitch is there already
      {u"Symbol", 0, 0x08, u"Symbol", 2, 0x08, u""},
      {u"MS LineDraw", 0, 0x30, u"MS LineDraw", 2, 0x31, u""},
      {u"Zapf Dingbats", 0, 0, u"ZapfDingbats", 2, 0x02, u""},
      {u"Bookshelf Symbol 7", 0, 0, u"Bookshelf Symbol 7", 2, 0x02, u""},
      {u"ZvFntN3", 0, 0, u"ZvFntN3", 2, 0x02, u""},
      {u"ER Kurier 1251", 0, 0, u"ER Kurier 1251", 204, 0, u""},
      {u"Russian Baltica", 1, 0, u"Russian Baltica", 1, 0, u""},
      {u"Arial", 255, 0, u"Arial", 0, 0, u""},
      {u"Arial", 254, 0, u"Arial", 0, 0, u""},
      {u"Arial", 78, 0, u"Arial", 128, 0, u""},
      {u"Arial", 186, 0, u"Arial", 186, 0, u""},
      {u"Arial", 3, 0, u"Arial", 0, 0, u""},
  };
  for (const Case& c : cases) {
    FontRecord rec = NewFontRecord(nullptr);
    rec.SetFaceName(c.name);
    rec.SetCharset(c.charset);
    rec.SetPitchAndFamily(c.pitch);
    // A leftover value shows that the alternative name is written in every case: rows without one
    // expect it emptied, not left as it was.
    rec.SetAltName(u"stale");
    // The second argument is where the alternative name goes, here the record's own field. The
    // next test passes null for it, when none is wanted.
    NormalizeFontRecord(rec, rec.altName, c.keepJapanese);
    const std::string label = Narrow(c.name) + " charset " + std::to_string(c.charset);
    EXPECT_EQ(rec.FaceName(), c.wantName) << label;
    EXPECT_EQ(rec.Charset(), c.wantCharset) << label;
    EXPECT_EQ(rec.PitchAndFamily(), c.wantPitch) << label;
    EXPECT_EQ(rec.AltName(), c.wantAlt) << label;
  }
}

TEST(FontRecords, WeightNamesAndTheRecordHead) {
  FontRecord rec = NewFontRecord(nullptr);
  EXPECT_EQ(rec.Height(), -200);
  EXPECT_EQ(rec.Weight(), 400);
  EXPECT_EQ(rec.Quality(), 2);
  EXPECT_EQ(rec.scriptIndex, -1);
  // The script tag is four characters, so it is read with an explicit length. "Zzzz" is the ISO
  // 15924 code for an uncoded script.
  EXPECT_EQ(std::string(rec.script, 4), "Zzzz");
  rec.SetWeight(1000);
  // A face name is kept to 31 units, in the host format's UTF-16 face-name field.
  rec.SetFaceName(u"An Extraordinarily Long Font Face Name");
  NormalizeFontRecord(rec, nullptr, false);
  // A weight beyond the accepted range is reset to 0 and not clamped; the 901 further down tries a
  // value just above 900.
  EXPECT_EQ(rec.Weight(), 0);
  EXPECT_EQ(rec.FaceName(), u"An Extraordinarily Long Font Fa");
  EXPECT_EQ(rec.head.U16(char_format_record::kFaceName), u'A');
  // The last unit of the record is the terminator: 31 units of name and one NUL fill the field.
  EXPECT_EQ(rec.head.U16(char_format_record::kSize - 2), 0);
  // The comparison ignores case and sees the 31 units that were kept. The full 38-unit name
  // therefore fails to match the very record it was cut down to.
  EXPECT_TRUE(rec.HasName(u"an extraordinarily long font fa"));
  EXPECT_FALSE(rec.HasName(u"An Extraordinarily Long Font Face Name"));  // 32 units or more
  EXPECT_FALSE(rec.HasNameChars(nullptr));

  // Without a face name nothing is normalised, not even the charset.
  FontRecord nameless = NewFontRecord(nullptr);
  nameless.SetCharset(255);
  nameless.SetWeight(901);
  NormalizeFontRecord(nameless, nullptr, false);
  EXPECT_EQ(nameless.Charset(), 255);
  // The weight is reset even so: that step does not depend on a face name, while the charset of
  // 255 above stays.
  EXPECT_EQ(nameless.Weight(), 0);
}

TEST(FontList, LookupsByNameAndCharset) {
  ScriptedFontService service;
  FontList list(&service);
  auto add = [&list](const char16_t* name, u8 charset) {
    FontRecord rec = list.NewRecord();
    rec.SetFaceName(name);
    rec.SetCharset(charset);
    return list.AddFontRecord(rec);
  };
  EXPECT_EQ(add(u"Arial", 161), 1u);
  EXPECT_EQ(add(u"Arial", 204), 2u);
  EXPECT_EQ(add(u"Arial", 0), 3u);
  EXPECT_EQ(add(u"Arial", 0), 4u);  // no duplicate check
  EXPECT_EQ(add(kGothicJapanese.data(), 128), 5u);
  EXPECT_EQ(add(u"Symbol", 2), 6u);
  EXPECT_EQ(add(u"Tahoma", 204), 7u);
  EXPECT_EQ(add(u"Tahoma", 238), 8u);

  // The name's own charset (0 here) first, else the first candidate of charset 0.
  EXPECT_EQ(list.FindOrAddFont(u"arial"), 3u);
  // Only the first candidate is remembered when none has charset 0.
  EXPECT_EQ(list.FindOrAddFont(u"TAHOMA"), 7u);
  // "MS Gothic" normalises to charset 128 with the Japanese spelling, which the list has.
  EXPECT_EQ(list.FindOrAddFont(u"MS Gothic"), 5u);
  // Symbol normalises to charset 2, which is the charset of the sixth entry, so no new entry is
  // needed.
  EXPECT_EQ(list.FindOrAddFont(u"Symbol"), 6u);
  // A counted name, and a NUL-terminated one with length 0.
  EXPECT_EQ(list.FindOrAddFont(u"Symbolic", 6), 6u);
  // A length of 0 does not mean an empty name: the name is then read up to its NUL.
  EXPECT_EQ(list.FindOrAddFont(u"Symbol", 0), 6u);
  // Eight entries still: none of the lookups so far has added one. Verdana is the first name that
  // is missing, and it is appended as the ninth.
  EXPECT_EQ(list.fonts.size(), 8u);
  EXPECT_EQ(list.FindOrAddFont(u"Verdana"), 9u);
  EXPECT_EQ(list.fonts.size(), 9u);

  EXPECT_EQ(list.FindFontByName(u"ARIAL"), 0u);  // the first of the same name
  // The Japanese spelling written out in fullwidth letters and katakana. It is the fifth entry, so
  // its index is 4.
  EXPECT_EQ(list.FindFontByName(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"), 4u);
  // A name that is not found is appended here too. The list had nine entries, so the new one has
  // index 9.
  EXPECT_EQ(list.FindFontByName(u"Georgia"), 9u);
  EXPECT_EQ(list.fonts.back().FaceName(), u"Georgia");

  // The current record: same name and charset; an entry without pitch takes its pitch.
  list.current = list.NewRecord();
  list.current.SetFaceName(u"arial");
  list.current.SetCharset(204);
  list.current.SetPitchAndFamily(0x22);
  // Both Arial with 161 and Arial with 204 match by name; the charset decides for index 1. That
  // entry had pitch 0 and so takes over 0x22.
  EXPECT_EQ(list.CurrentFontIndex(), 1u);
  EXPECT_EQ(list.fonts[1].PitchAndFamily(), 0x22);
  list.current.SetCharset(162);
  // No Arial has charset 162, so the current record is appended as the eleventh entry, index 10.
  EXPECT_EQ(list.CurrentFontIndex(), 10u);
  EXPECT_EQ(list.fonts[10].Charset(), 162);
  // Every entry was asked about exactly once.
  EXPECT_EQ(service.requests.size(), list.fonts.size());
}

// The signature and the check-box glyphs are judged apart: a face without code-page bits can still
// have the glyphs, and a face with valid bits can lack one of them. When the name asked for is not
// the face that answers, nothing at all is learned from it.
TEST(FontList, QueryLearnsOnlyFromTheFaceItsNameGets) {
  struct Case {
    const char* name;
    ScriptedFace installed;
    const char16_t* asked;
    u8 valid;
    u8 checkBoxes;
    u32 csb0;
  };
  // "arial" is answered by Arial, so case does not matter to the match. The third row has one
  // ballot box of the two, which is not enough for the flag.
  const Case cases[] = {
      {"installed", {u"Arial", Signature(0x1FF), {}, 0}, u"arial", 1, 1, 0x1FF},
      {"substituted", {u"Arial", Signature(0x1FF), {}, 0}, u"Helvetica", 0, 0, 0},
      {"no ballot boxes", {u"Arial", Signature(0x1FF), {U'A', kBallotBox}, 0}, u"Arial", 1, 0, 0x1FF},
      {"no code-page bits", {u"Arial", Signature(0), {}, 0}, u"Arial", 0, 1, 0},
  };
  for (const Case& c : cases) {
    ScriptedFontService service;
    service.Install(c.installed);
    FontRecord rec = NewFontRecord(nullptr);
    rec.SetFaceName(c.asked);
    // Cleared first, so that bits found afterwards can only have come from the service.
    rec.signature.fsCsb[0] = 0;
    QueryFontInfo(rec, &service);
    // The record counts as asked in all the cases, also when the answer was of no use.
    EXPECT_EQ(rec.queried, 1) << c.name;
    EXPECT_EQ(rec.signatureValid, c.valid) << c.name;
    EXPECT_EQ(rec.hasCheckBoxGlyphs, c.checkBoxes) << c.name;
    EXPECT_EQ(rec.signature.fsCsb[0], c.csb0) << c.name;
  }
  // A failing service ends the query; the record keeps what it had.
  struct Failing : ScriptedFontService {
    // Throws on any request, to show that QueryFontInfo keeps the exception to itself.
    bool Resolve(const FontRequest&, FontFace&) override { throw std::runtime_error("no fonts"); }
  } failing;
  FontRecord rec = NewFontRecord(nullptr);
  rec.SetFaceName(u"Arial");
  // A value to recognise afterwards: the failed query must leave these bits as they are.
  rec.signature.fsCsb[0] = 4;
  QueryFontInfo(rec, &failing);
  // A query that failed still marks the record as asked.
  EXPECT_EQ(rec.queried, 1);
  EXPECT_EQ(rec.signature.fsCsb[0], 4u);
  FontRecord none = NewFontRecord(nullptr);
  // The failing service is passed on purpose, although a record without a face name never gets as
  // far as a request.
  QueryFontInfo(none, &failing);  // no face name: nothing is asked
  EXPECT_EQ(none.queried, 1);
}

// What a list entry should hold after normalisation, not the attribute values as written: a
// w:charset of "FF" on Arial is expected as 0.
struct TableFont {
  std::u16string name;
  u8 charset;
  u8 pitch;
  u32 csb0;
};

// Reads a font table and settles the defaults; the result code of the read.
u32 ReadTable(FontList& list, std::string_view xml) {
  // Whatever the reader throws ends here as a result code, so the tests compare numbers and need
  // no exception types.
  try {
    FontTableReader reader(list);
    reader.Read(xml.data(), xml.size());
  } catch (...) {
    // This has to be called inside the handler, because it works on the exception being handled.
    return MapCurrentException();
  }
  // The defaults come after the table, so that the table's own Times New Roman and MS Gothic are
  // found instead of being added a second time. After a failed read they are not settled at all.
  list.SettleDefaultFonts();
  return 0;
}

constexpr std::string_view kW = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

// The namespace declaration is a parameter so that one case can bind the same w prefix to the
// Strict namespace.
std::string Fonts(std::string_view body, std::string_view ns = kW) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:fonts ";
  s.append(ns).append(">").append(body).append("</w:fonts>");
  return s;
}

TEST(FontTable, FontElementsBecomeListEntries) {
  struct Case {
    const char* name;
    std::string xml;
    std::vector<TableFont> fonts;  // before the default entries
    size_t defaults = 2;            // Times New Roman, and MS Gothic unless the table has it
  };
  // Charsets are hexadecimal, so "CC" is 204 and "80" is 128. Family and pitch are joined in one
  // byte: swiss 0x20 and variable 0x02 give 0x22, modern 0x30 and fixed 0x01 give 0x31, in either
  // order of the elements. A later family replaces an earlier one, so C ends with decorative, 0x52
  // with its pitch, but "auto" leaves B's roman 0x10 in place.
  const Case cases[] = {
      {"name, charset, family, pitch and signature",
       Fonts(R"(<w:font w:name="Arial"><w:panose1 w:val="020B0604020202020204"/><w:charset w:val="CC"/>
                <w:family w:val="swiss"/><w:pitch w:val="variable"/>
                <w:sig w:usb0="E0002AFF" w:usb1="C0007843" w:usb2="00000009" w:usb3="00000000"
                       w:csb0="000001FF" w:csb1="00000000"/></w:font>)"),
       {{u"Arial", 204, 0x22, 0x1FF}}},
      // "128" is 0x12, no charset (as decimal it would be Shift-JIS); "A1B" is 0xA1;
      // "X1" and "-50" are read as decimal: 0 and 206, no charset.
      {"w:val: two hexadecimal digits, else a decimal number",
       Fonts(R"(<w:font w:name="A"><w:charset w:val="128"/></w:font>
                <w:font w:name="B"><w:charset w:val="X1"/></w:font>
                <w:font w:name="C"><w:charset w:val="-50"/></w:font>
                <w:font w:name="D"><w:charset w:val="A1B"/></w:font>
                <w:font w:name="E"><w:charset w:val="4D"/></w:font>)"),
       {{u"A", 0, 0, 0}, {u"B", 0, 0, 0}, {u"C", 0, 0, 0}, {u"D", 161, 0, 0}, {u"E", 77, 0, 0}}},
      {"characterSet by name; w:val after a hexadecimal one is not read",
       Fonts(R"(<w:font w:name="Tahoma"><w:charset w:characterSet="windows-1251"/></w:font>
                <w:font w:name="Verdana"><w:charset w:val="A1" w:characterSet="windows-1250"/></w:font>
                <w:font w:name="Georgia"><w:charset w:characterSet="no-such-set"/></w:font>)"),
       {{u"Tahoma", 204, 0, 0}, {u"Verdana", 161, 0, 0}, {u"Georgia", 0, 0, 0}}},
      {"the edge cases of the known fonts",
       Fonts(R"(<w:font w:name="wingdings 3"/><w:font w:name="Wingdings-Regular"/>
                <w:font w:name="MS Gothic"><w:charset w:val="80"/></w:font>
                <w:font w:name="Courier New"><w:charset w:val="80"/></w:font>
                <w:font w:name="Symbol"><w:charset w:val="4D"/></w:font>
                <w:font w:name="Symbol"><w:charset w:val="00"/></w:font>
                <w:font w:name="Arial"><w:charset w:val="FF"/></w:font>
                <w:font w:name="Arial"><w:charset w:val="FE"/></w:font>
                <w:font w:name="Arial"><w:charset w:val="4E"/></w:font>)"),
       {{u"Wingdings 3", 2, 0x02, 0},
        {u"Wingdings", 2, 0x02, 0},
        {u"MS Gothic", 128, 0, 0},
        {u"Courier New", 0, 0, 0},
        {u"Symbol", 77, 0x02, 0},
        {u"Symbol", 2, 0x02, 0},
        {u"Arial", 0, 0, 0},
        {u"Arial", 0, 0, 0},
        {u"Arial", 128, 0, 0}},
       1},
      {"family and pitch words",
       Fonts(R"(<w:font w:name="A"><w:pitch w:val="fixed"/><w:family w:val="modern"/></w:font>
                <w:font w:name="B"><w:family w:val="roman"/><w:family w:val="auto"/><w:pitch w:val="default"/></w:font>
                <w:font w:name="C"><w:family w:val="Script"/><w:pitch w:val="variable"/><w:family w:val="decorative"/></w:font>)"),
       {{u"A", 0, 0x31, 0}, {u"B", 0, 0x10, 0}, {u"C", 0, 0x52, 0}}},
      {"fonts without a name are skipped with their children",
       Fonts(R"(<w:font><w:charset w:val="CC"/></w:font><w:font w:name=""/><w:font w:name="Arial"/>)"),
       {{u"Arial", 0, 0, 0}}},
      {"Strict namespace; its w:charset has no w:val",
       Fonts(R"(<w:font w:name="Arial"><w:charset w:val="CC"/><w:family w:val="swiss"/></w:font>
                <w:font w:name="Tahoma"><w:charset w:characterSet="windows-1253"/></w:font>)",
             R"(xmlns:w="http://purl.oclc.org/ooxml/wordprocessingml/main")"),
       {{u"Arial", 0, 0x20, 0}, {u"Tahoma", 161, 0, 0}}},
      {"another root reads nothing",
       R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:font w:name="Arial"/></w:settings>)",
       {}},
      {"elements of other namespaces are ignored",
       Fonts(R"(<w:font w:name="Arial"><x:charset xmlns:x="urn:other" w:val="CC"/></w:font><x:font xmlns:x="urn:other" w:name="B"/>)"),
       {{u"Arial", 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    // Both default faces are installed, so the number of default entries varies with the table
    // alone.
    ScriptedFontService service = WithGothic(true);
    FontList list(&service);
    ASSERT_EQ(ReadTable(list, c.xml), 0u) << c.name;
    // For the known fonts this is 9 entries and 1 default, because the table already has an MS
    // Gothic with charset 128.
    ASSERT_EQ(list.fonts.size(), c.fonts.size() + c.defaults) << c.name;
    for (size_t i = 0; i < c.fonts.size(); ++i) {
      const FontRecord& got = list.fonts[i];
      EXPECT_EQ(got.FaceName(), c.fonts[i].name) << c.name << " #" << i;
      EXPECT_EQ(got.Charset(), c.fonts[i].charset) << c.name << " #" << i;
      EXPECT_EQ(got.PitchAndFamily(), c.fonts[i].pitch) << c.name << " #" << i;
      // Once the service has supplied a valid signature, the bits are the service's and no longer
      // the table's. That is the case for MS Gothic here, so the table's value is compared just
      // for faces that are not installed.
      if (got.signatureValid == 0) {
        EXPECT_EQ(got.signature.fsCsb[0], c.fonts[i].csb0) << c.name << " #" << i;
      }
    }
    EXPECT_EQ(list.fonts[c.fonts.size()].FaceName(), u"Times New Roman") << c.name;
    // None of these tables has a Times New Roman, so the default is appended right after their
    // entries. With three table fonts it has index 3.
    EXPECT_EQ(list.defaultFontIndex, c.fonts.size()) << c.name;
  }
}

// The default font is an index from 0, while checkBoxFont counts from 1 and uses 0 for none. When
// MS Gothic is first in the table and Times New Roman second, both values are therefore 1.
TEST(FontTable, DefaultsWithAndWithoutATable) {
  struct Case {
    const char* name;
    std::string xml;  // empty: no font table part
    bool gothicInstalled;
    bool ballotBoxes;
    u32 defaultIndex;
    u32 checkBoxFont;
    size_t count;
  };
  // MS Gothic is listed even where it is not installed, so the count stays 2, but it becomes the
  // check-box font only when it has the ballot boxes. Times New Roman is no substitute: in the
  // second case it has the glyphs and checkBoxFont is still 0. In the last case the Times New
  // Roman with charset 161 stays first, the default is added at index 1, and MS Gothic comes
  // third.
  const Case cases[] = {
      {"no table, MS Gothic with ballot boxes", "", true, true, 0, 2, 2},
      {"no table, MS Gothic without them", "", true, false, 0, 0, 2},
      {"no table, no MS Gothic", "", false, false, 0, 0, 2},
      {"an empty table", Fonts(""), true, true, 0, 2, 2},
      {"the table's own Times New Roman and MS Gothic",
       Fonts(R"(<w:font w:name="MS Gothic"><w:charset w:val="80"/></w:font><w:font w:name="Times New Roman"/>)"), true,
       true, 1, 1, 2},
      {"a Times New Roman of another charset is not the default",
       Fonts(R"(<w:font w:name="Times New Roman"><w:charset w:val="A1"/></w:font>)"), true, true, 1, 3, 3},
  };
  for (const Case& c : cases) {
    ScriptedFontService service = c.gothicInstalled ? WithGothic(c.ballotBoxes) : ScriptedFontService();
    FontList list(&service);
    if (c.xml.empty()) {
      list.SettleDefaultFonts();
    } else {
      ASSERT_EQ(ReadTable(list, c.xml), 0u) << c.name;
    }
    ASSERT_EQ(list.fonts.size(), c.count) << c.name;
    const FontRecord& def = list.fonts[list.defaultFontIndex];
    EXPECT_EQ(list.defaultFontIndex, c.defaultIndex) << c.name;
    EXPECT_EQ(def.FaceName(), u"Times New Roman") << c.name;
    EXPECT_EQ(def.Charset(), 0) << c.name;
    EXPECT_EQ(def.PitchAndFamily(), 0x12) << c.name;
    EXPECT_EQ(list.checkBoxFont, c.checkBoxFont) << c.name;
    // The check-box charset is 128 together with a check-box font and 0 without one.
    EXPECT_EQ(list.checkBoxCharset, c.checkBoxFont ? 128 : 0) << c.name;
  }
}

TEST(FontTable, MalformedPartsGiveCorruptData) {
  // An element left open, a part cut off, an attribute given twice, and plain text. The XML
  // declaration takes 55 characters, so cutting at 60 leaves "<w:fo", in the middle of the root's
  // start tag.
  const std::string cases[] = {
      Fonts(R"(<w:font w:name="Arial">)"),
      Fonts(R"(<w:font w:name="Arial"/>)").substr(0, 60),
      "<w:fonts " + std::string(kW) + "><w:font w:name=\"A\" w:name=\"B\"/></w:fonts>",
      "not xml at all",
  };
  for (const std::string& xml : cases) {
    ScriptedFontService service;
    FontList list(&service);
    EXPECT_EQ(ReadTable(list, xml), kResultCorruptData) << xml;
  }
}

}  // namespace
