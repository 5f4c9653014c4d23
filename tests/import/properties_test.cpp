// Document properties: the six strings and the title the caller receives, the dates in
// their typed form only, the hyperlink base, the producer version's compatibility flags
// and the result codes of the property parts.
#include "tests/import/openedpackage.h"
#include "tests/import/propsfixture.h"

namespace zvtest {
namespace {

// A test of one result alone passes the single flag, so that the other result can be checked as
// absent.
constexpr uint32_t kStringsAndTitle = ZV_FS_WANT_PROPERTIES | ZV_FS_WANT_TITLE;

// Each byte becomes one UTF-16 unit, which is right for ASCII only; a multi-byte UTF-8 character
// would come out as several wrong units.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The six strings, each ended by U+0000, and the block's own final U+0000.
std::u16string Block(const std::vector<std::string>& six) {
  std::u16string out;
  // The terminator is added as a character, so an empty string still takes its place: six empty
  // strings give six U+0000 here and a seventh from the return.
  for (const std::string& s : six) out += U(s) + u'\0';
  return out + u'\0';
}

TEST(PropertyStrings, SixStringBlockByteExact) {
  PropsParts p;
  // The elements stand in another order than the block, which has the two dates first, so the
  // order handed out can't come from the order of reading. The +02:00 offset turns 12:04:05 into
  // 10:04:05, and the modified date, given to the minute, gains ":00".
  p.core = CoreXml(
      "<dc:creator>Ann</dc:creator><dc:subject>Plans</dc:subject><cp:keywords>a, b,c</cp:keywords>"
      "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-02T12:04:05+02:00</dcterms:created>"
      "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-02-29T10:30Z</dcterms:modified>"
      "<dc:title>Report</dc:title>");
  p.app = AppXml("<Application>ZV_ZEL 30.0.500.3</Application>");
  const Results r = ImportWithResults(PropsPackage(p), kStringsAndTitle);
  ASSERT_EQ(r.code, 0);
  ASSERT_TRUE(r.strings);
  // Dates in the seconds form, in UTC, without a zone letter; commas as TABs.
  const std::u16string want = Block({"2024-01-02T10:04:05", "2024-02-29T10:30:00", "Ann", "Plans",
                                     "ZV_ZEL 30.0.500.3", "a\t b\tc"});
  EXPECT_EQ(Narrow(r.stringsText), Narrow(want));
  size_t sum = 0;
  for (const char* s : {"2024-01-02T10:04:05", "2024-02-29T10:30:00", "Ann", "Plans", "ZV_ZEL 30.0.500.3", "a\t b\tc"}) {
    sum += std::strlen(s);
  }
  // The length is counted in bytes on the UTF-16 text itself. The six strings have 19, 19, 3, 5,
  // 17 and 6 characters, 69 in all, so 138 bytes; six terminators and the final one add 7 units,
  // or 14 bytes, for a total of 152.
  EXPECT_EQ(r.stringsText.size() * 2, 2 * sum + 14);
  ASSERT_TRUE(r.title);
  // The title carries one terminator and no block end. The terminator is built with a count
  // because a literal u"\0" would be taken as an empty C string and add nothing.
  EXPECT_EQ(r.titleText, u"Report" + std::u16string(1, u'\0'));
  qo::DocDataView d;
  ASSERT_NE(HostDocData(r.doc, d), nullptr);
}

TEST(PropertyStrings, DatesNeedTheirType) {
  struct Case {
    const char* name;
    std::string core;
    // An empty string means that the date is dropped while its place in the block stays.
    const char* created;  // as handed out
  };
  // The type is a qualified name, so its prefix counts by the namespace it is bound to and not by
  // its spelling: "t:W3CDTF" works once t is bound to the terms namespace. In the case that
  // rebinds dcterms, the declaration also covers the element's own name, which leaves the terms
  // namespace together with the type. A plain date gets midnight as its time.
  const Case cases[] = {
      {"typed", "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2023-05-01T10:30:15Z</dcterms:created>",
       "2023-05-01T10:30:15"},
      {"no type", "<dcterms:created>2023-05-01T10:30:15Z</dcterms:created>", ""},
      {"another prefix for the terms namespace",
       "<dcterms:created xmlns:t=\"http://purl.org/dc/terms/\" xsi:type=\"t:W3CDTF\">2023-05-01T10:30:15Z</dcterms:created>",
       "2023-05-01T10:30:15"},
      {"dcterms bound elsewhere where the type is read",
       "<dcterms:created xmlns:d=\"http://purl.org/dc/terms/\" xmlns:dcterms=\"urn:other\" "
       "xsi:type=\"dcterms:W3CDTF\">2023-05-01T10:30:15Z</dcterms:created>",
       ""},
      {"another type name", "<dcterms:created xsi:type=\"dcterms:Period\">2023-05-01T10:30:15Z</dcterms:created>", ""},
      {"a date that is none", "<dcterms:created xsi:type=\"dcterms:W3CDTF\">yesterday</dcterms:created>", ""},
      {"a date without time", "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-02-29</dcterms:created>",
       "2024-02-29T00:00:00"},
  };
  for (const Case& c : cases) {
    PropsParts p;
    // The creator follows the date in each case and must arrive in the third place, which shows
    // that a dropped date neither ends the reading nor shifts the later strings.
    p.core = CoreXml(c.core + "<dc:creator>x</dc:creator>");
    const Results r = ImportWithResults(PropsPackage(p), ZV_FS_WANT_PROPERTIES);
    ASSERT_EQ(r.code, 0) << c.name;
    EXPECT_EQ(Narrow(r.stringsText), Narrow(Block({c.created, "", "x", "", "", ""}))) << c.name;
  }
}

TEST(PropertyStrings, TitleOnlyWithItsBitAndNotFromAnotherNamespace) {
  PropsParts p;
  p.core = CoreXml("<cp:title>Wrong</cp:title>");
  Results r = ImportWithResults(PropsPackage(p), kStringsAndTitle);
  ASSERT_EQ(r.code, 0);
  // Asking for the title isn't enough: without a dc:title nothing is reported, not even an empty
  // title.
  EXPECT_FALSE(r.title);
  p.core = CoreXml("<dc:title>T</dc:title>");
  r = ImportWithResults(PropsPackage(p), ZV_FS_WANT_PROPERTIES);
  EXPECT_FALSE(r.title) << "bit 7 not asked";
  r = ImportWithResults(PropsPackage(p), ZV_FS_WANT_TITLE);
  EXPECT_EQ(r.titleText, u"T" + std::u16string(1, u'\0'));
  EXPECT_FALSE(r.strings);
}

// The hyperlink base of the app part is the second base, after the caller's own.
TEST(PropertyStrings, HyperlinkBaseResolvesLinks) {
  PropsParts p;
  p.app = AppXml("<HyperlinkBase>http://example.com/docs/</HyperlinkBase>");
  {
    // The object stops once the parts are located, so the test runs the next steps by hand. The
    // properties are loaded before the base is resolved, because the app part's base is known only
    // then.
    OpenedPackage object(PropsPackage(p), Through::kLocateParts);
    ASSERT_EQ(object.code, 0u);
    object->LoadDocumentProperties();
    object->ResolveBasePath();
    EXPECT_EQ(object->assembly.docData.hyperlinkBase, u"http://example.com/docs/");
  }
  {
    OpenedPackage object(PropsPackage(p), Through::kLocateParts);
    object->hyperlinkBase = u"http://caller.example/";
    object->LoadDocumentProperties();
    object->ResolveBasePath();
    EXPECT_EQ(object->assembly.docData.hyperlinkBase, u"http://caller.example/");
  }
}

TEST(ProducerVersion, ParsesUpToFourNumbers) {
  struct Case {
    const char16_t* text;
    bool wellFormed;
    std::array<u32, 4> numbers;
  };
  // A number counts once a dot closes it or it is the fourth. "30." therefore gives 30 and three
  // zeros, while "30.0.500" fails for its open third number. Text after the fourth number is
  // ignored, as in "1.2.3.4.5x"; an empty number or a letter before that point makes the text
  // malformed.
  const Case cases[] = {
      {u"27.0.500.3", true, {27, 0, 500, 3}},
      {u"30.0.500.", true, {30, 0, 500, 0}},
      {u"30.", true, {30, 0, 0, 0}},
      {u"1.2.3.4.5x", true, {1, 2, 3, 4}},
      {u"30.0.500", false, {}},
      {u"30", false, {}},
      {u".1", false, {}},
      {u"1..2", false, {}},
      {u"1.x", false, {}},
  };
  for (const Case& c : cases) {
    std::array<u32, 4> v{};
    const std::u16string text = c.text;
    EXPECT_EQ(qo::ParseProducerVersion(text, v), c.wellFormed) << Narrow(text);
    // After a failure the contents of the array are left unchecked, so callers can't count on
    // them.
    if (c.wellFormed) {
      EXPECT_EQ(v, c.numbers) << Narrow(text);
    }
  }
}

// The application property's version wins over the settings element's; a malformed one
// is still taken.
TEST(ProducerVersion, CompatibilityFlags) {
  struct Case {
    const char* application;  // null: no app part
    const char* settings;     // null: no zv24:zvVer
    // Where no version is taken, both flags are expected set; a version that is taken can only
    // clear them.
    bool taken, flagA, flagB;
  };
  const Case cases[] = {
      {"ZV_ZEL 27.0.500.3", nullptr, true, false, true},
      {"ZV_ZEL 30.0.500.3", nullptr, true, true, true},
      {"ZV_ZEL 30.0.399.3", nullptr, true, false, true},
      {"ZV_ZEL 14.0.100.500", nullptr, true, false, false},
      {"  ZV_ZEL 30.0.500.3  ", nullptr, true, true, true},
      {"ZV_ZEL 30.0.500", "27.0.500.1", true, true, true},
      {"ZV_ZEL 30.0.500.", "27.0.500.1", true, true, true},
      {"ZV_ZEL", "27.0.500.1", true, false, true},
      {"ZV_ZELX 30.0.500.3", "27.0.500.1", true, false, true},
      {"Some Other Writer 14.0.100.500", nullptr, false, true, true},
      {nullptr, "23.9.900.1", false, true, true},
      {nullptr, "30.0.300.1", false, true, true},
      {nullptr, "28.0.400.0", true, true, true},
      {nullptr, "14.0.100.500", false, true, true},
  };
  for (const Case& c : cases) {
    PropsParts p;
    if (c.application) p.app = AppXml(std::string("<Application>") + c.application + "</Application>");
    if (c.settings) p.settings = SettingsXml(std::string("<zv24:zvVer zv24:val=\"") + c.settings + "\"/>", kZvNs);
    OpenedPackage object(PropsPackage(p), Through::kLocateParts);
    ASSERT_EQ(object.code, 0u);
    // This order lets the application's version win: the settings step comes second and finds
    // whether a version was already taken.
    object->LoadDocumentProperties();
    object->ImportSettingsPart();
    const u32 f = object->importFlags;
    const std::string name = std::string(c.application ? c.application : "-") + " / " + (c.settings ? c.settings : "-");
    EXPECT_EQ((f & qo::import_flag::kProducerVersionTaken) != 0, c.taken) << name;
    EXPECT_EQ((f & qo::import_flag::kCompatibilityA) != 0, c.flagA) << name;
    EXPECT_EQ((f & qo::import_flag::kCompatibilityB) != 0, c.flagB) << name;
  }
}

// Flag A reaches the paragraph formats: automatic spacing counts as none under it.
TEST(ProducerVersion, OldVersionKeepsAutomaticSpacing) {
  auto spaceBefore = [](const char* application) {
    PropsParts p;
    p.app = AppXml(std::string("<Application>") + application + "</Application>");
    p.body = "<w:p><w:pPr><w:spacing w:before=\"240\" w:beforeAutospacing=\"1\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
    const ImportResult r = ImportBlock(PropsPackage(p));
    // EXPECT is used because ASSERT returns without a value, which a lambda with a result can't
    // do.
    EXPECT_EQ(r.code, 0);
    qo::HostDocView view;
    qo::ReadHostDocument(r.doc.data(), r.doc.size(), view);
    qo::CBlockReader b;
    b.Parse(r.doc.data() + view.blocks[0], r.doc.data() + r.doc.size(), 1);
    const uint8_t* para = b.Section(qo::kSecParagraphs);
    // The stored index counts from 1, so 1 means row 0 of the formats. The paragraph must have a
    // format, since 0 would wrap to a huge row number.
    const uint32_t index = qo::LoadU16(para + qo::host_paragraph::kFormatIndex) - 1u;
    return qo::LoadU16(b.Section(qo::kSecParaFormats) + index * qo::host_para_format::kSize +
                       qo::host_para_format::kSpaceBefore);
  };
  EXPECT_EQ(spaceBefore("ZV_ZEL 30.0.500.3"), 0) << "automatic spacing is none";
  EXPECT_EQ(spaceBefore("ZV_ZEL 27.0.500.3"), 240) << "flag A cleared: the given spacing";
}

TEST(PropertyParts, ResultCodes) {
  struct Case {
    const char* name;
    PropsParts parts;
    uint32_t options;
    uint16_t code;
  };
  // These parts are put together by hand because the XML declaration and the DOCTYPE must precede
  // the root. The roots added below are well-formed, so broken markup isn't what these cases test.
  const std::string doctype = "<?xml version=\"1.0\"?><!DOCTYPE x SYSTEM \"http://example.com/x.dtd\">";
  PropsParts malformedCore, doctypeCore, malformedApp, doctypeApp, malformedCustom, doctypeCustom;
  malformedCore.core = CoreXml("<dc:creator>x</dc:subject>");
  doctypeCore.core = doctype + "<cp:coreProperties xmlns:cp=\"urn:x\"/>";
  malformedApp.app = AppXml("<Application>x");
  doctypeApp.app = doctype + "<Properties/>";
  malformedCustom.custom = CustomXml("<property>");
  doctypeCustom.custom = doctype + "<Properties/>";
  // The core and app parts are read even with no option set, so their errors fail the import. The
  // custom part is read only on request: the same malformed part gives 2 with its option and 0
  // without.
  const Case cases[] = {
      {"malformed core", malformedCore, 0, 2},
      {"DOCTYPE in core", doctypeCore, 0, 2},
      {"malformed app", malformedApp, 0, 2},
      {"DOCTYPE in app", doctypeApp, 0, 2},
      {"malformed custom, asked for", malformedCustom, ZV_FS_WANT_CUSTOM_PROPERTIES, 2},
      {"DOCTYPE in custom, asked for", doctypeCustom, ZV_FS_WANT_CUSTOM_PROPERTIES, 2},
      {"malformed custom, not asked for", malformedCustom, ZV_FS_WANT_PROPERTIES, 0},
  };
  for (const Case& c : cases) {
    const Results r = ImportWithResults(PropsPackage(c.parts), c.options);
    EXPECT_EQ(r.code, c.code) << c.name;
    if (c.code != 0) {
      EXPECT_FALSE(r.strings || r.custom) << c.name << ": nothing is handed out by a failed import";
    }
  }
  // Named by the content types but not in the package: skipped.
  const std::string named =
      "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
      "<Override PartName=\"/docProps/app.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
      "<Override PartName=\"/docProps/custom.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>"
      "<Override PartName=\"/word/settings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>";
  const Results r = ImportWithResults(Package(Document(Paragraphs({"x"})), {}, named),
                                      kStringsAndTitle | ZV_FS_WANT_CUSTOM_PROPERTIES | ZV_FS_WANT_PROTECTION);
  EXPECT_EQ(r.code, 0);
  // Missing parts don't suppress the block: the caller still gets six empty strings, which is
  // seven U+0000 units.
  EXPECT_EQ(Narrow(r.stringsText), Narrow(Block({"", "", "", "", "", ""})));
}

}  // namespace
}  // namespace zvtest
