// The settings part: the flags other readers consult, the default tab width, the number
// separators (with the locale injected), the theme colour mapping, and the protection the
// caller receives as the permission string and flags word.
#include "hostdoc/numbersep.h"
#include "tests/import/openedpackage.h"
#include "tests/import/propsfixture.h"

namespace zvtest {
namespace {

// An import object over a package whose settings part holds body, read up to the
// settings step.
struct SettingsRead {
  // The package is opened only up to locating its parts, and the remaining steps run by hand. The
  // locale hook has to be set before ImportSettingsPart, which settles the number separators. The
  // open is checked with EXPECT because the ASSERT macros of GoogleTest return from the function
  // and cannot be used in a constructor.
  explicit SettingsRead(const std::string& body, const qo::LocaleSeparators* locale = nullptr,
                        const std::string& extraNs = kZvNs)
      : object(Make(body, extraNs), Through::kLocateParts) {
    EXPECT_EQ(object.code, 0u);
    object->hooks.locale = locale;
    object->LoadDocumentProperties();
    object->ImportSettingsPart();
  }
  static std::string Make(const std::string& body, const std::string& extraNs) {
    PropsParts p;
    // A body of "-" leaves the settings part out, whereas an empty body still gives a part with an
    // empty root. The two cases take different paths and must end in the same defaults.
    if (body != "-") p.settings = SettingsXml(body, extraNs);
    return PropsPackage(p);
  }
  // Forwards to the import object, so that a test can write s->field as if it held the object
  // itself.
  qo::CImport* operator->() { return object.operator->(); }
  OpenedPackage object;
};

TEST(SettingsPart, Items) {
  using namespace qo;
  struct Case {
    const char* name;
    std::string body;
    u32 revisions;
    u32 borderFlags;
    bool evenOdd, flagA, tabHang;
    u32 tabWidth;
  };
  // The markup states the border settings as negatives, so both bits are set by default and an
  // element that is on removes its own bit. With w:val="0" the element is off and both bits stay.
  constexpr u32 kBoth = page_border_flag::kSurroundsHeader | page_border_flag::kSurroundsFooter;
  // The first two rows fix the defaults, and each later row departs from them only in what its
  // markup switches. The measure "0.5in" gives 720, the same as the default, because an inch has
  // 1440 twentieths of a point. The last row shows that the compatibility children count only
  // inside w:compat.
  const Case cases[] = {
      {"no settings part", "-", 0, kBoth, false, true, true, 720},
      {"empty settings", "", 0, kBoth, false, true, true, 720},
      {"revision bits", "<w:trackRevisions/><w:doNotTrackFormatting w:val=\"true\"/><w:doNotTrackMoves w:val=\"0\"/>",
       revision_setting::kTrackRevisions | revision_setting::kDoNotTrackFormatting, kBoth, false, true, true, 720},
      {"header border off without w:val", "<w:bordersDoNotSurroundHeader/>", 0, page_border_flag::kSurroundsFooter,
       false, true, true, 720},
      {"header border with w:val 0", "<w:bordersDoNotSurroundHeader w:val=\"0\"/>", 0, kBoth, false, true, true, 720},
      {"footer border off", "<w:bordersDoNotSurroundFooter w:val=\"on\"/>", 0, page_border_flag::kSurroundsHeader,
       false, true, true, 720},
      {"even and odd headers", "<w:evenAndOddHeaders/>", 0, kBoth, true, true, true, 720},
      {"default tab 1134", "<w:defaultTabStop w:val=\"1134\"/>", 0, kBoth, false, true, true, 1134},
      {"default tab as a measure", "<w:defaultTabStop w:val=\"0.5in\"/>", 0, kBoth, false, true, true, 720},
      {"default tab that does not parse", "<w:defaultTabStop w:val=\"wide\"/>", 0, kBoth, false, true, true, 720},
      {"compat children", "<w:compat><w:doNotUseHTMLParagraphAutoSpacing/><w:noTabHangInd/>"
       "<w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>", 0, kBoth, false, false, false, 720},
      {"compat children off", "<w:compat><w:doNotUseHTMLParagraphAutoSpacing w:val=\"false\"/></w:compat>", 0, kBoth,
       false, true, true, 720},
      {"outside w:compat", "<w:noTabHangInd/><w:doNotUseHTMLParagraphAutoSpacing/>", 0, kBoth, false, true, true, 720},
  };
  for (const Case& c : cases) {
    // A new object for each row keeps flags set by one case from leaking into the next.
    SettingsRead s(c.body);
    EXPECT_EQ(s->revisionSettings, c.revisions) << c.name;
    EXPECT_EQ(s->settingsBorderFlags, c.borderFlags) << c.name;
    EXPECT_EQ((s->importFlags & import_flag::kEvenAndOddHeaders) != 0, c.evenOdd) << c.name;
    // The even-and-odd setting is kept twice, as an import flag and in the assembly, and the two
    // must agree.
    EXPECT_EQ(s->assembly.evenAndOddHeaders, c.evenOdd) << c.name;
    EXPECT_EQ((s->importFlags & import_flag::kCompatibilityA) != 0, c.flagA) << c.name;
    EXPECT_EQ(s->tabHangingIndent, c.tabHang) << c.name;
    EXPECT_EQ(s->defaultTabWidth, c.tabWidth) << c.name;
  }
}

// The Strict namespace's settings are read; its compatibility children are not.
TEST(SettingsPart, StrictNamespace) {
  PropsParts p;
  p.settings = "<w:settings xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:evenAndOddHeaders/>"
               "<w:compat><w:noTabHangInd/></w:compat></w:settings>";
  OpenedPackage object(PropsPackage(p), Through::kLocateParts);
  object->ImportSettingsPart();
  EXPECT_TRUE(object->assembly.evenAndOddHeaders);
  // True is the default, so this shows that the w:noTabHangInd inside w:compat had no effect,
  // while the line above shows that the part itself was read.
  EXPECT_TRUE(object->tabHangingIndent);
}

// The section records carry the border bits; a document that says nothing gets both.
TEST(SettingsPart, SectionBorderBits) {
  // Returns the border bits of the first border part found, masked to the two bits under test so
  // that other flags in the word do not matter.
  auto flags = [](const std::string& settings) {
    PropsParts p;
    // An empty argument leaves the settings text empty instead of wrapping it in a root element.
    p.settings = settings.empty() ? "" : SettingsXml(settings);
    const ImportResult r = ImportBlock(PropsPackage(p));
    EXPECT_EQ(r.code, 0);
    qo::HostDocView view;
    qo::ReadHostDocument(r.doc.data(), r.doc.size(), view);
    for (const qo::SectionRecordView& s : view.sections) {
      for (const qo::SectionPart& part : s.parts) {
        if (part.kind == qo::SectionPartKind::kBorders) {
          return qo::LoadU32(r.doc.data() + part.offset + qo::section_record::kBorderFlags) & 0x06u;
        }
      }
    }
    // Zero is also what the second call below expects, so a document without a border part has to
    // fail explicitly or it would pass unnoticed.
    ADD_FAILURE() << "no border part";
    return 0u;
  };
  EXPECT_EQ(flags(""), 0x06u);
  EXPECT_EQ(flags("<w:bordersDoNotSurroundHeader/><w:bordersDoNotSurroundFooter/>"), 0u);
  // Turning off the footer leaves 0x02, so that bit is the header's and 0x04 is the footer's.
  EXPECT_EQ(flags("<w:bordersDoNotSurroundFooter/>"), 0x02u);
}

TEST(NumberSeparators, Settle) {
  using qo::LocaleSeparators;
  const LocaleSeparators enUs{u'.', u',', u','};
  const LocaleSeparators german{u',', u'.', u';'};
  // All three characters are zero, which stands for locale queries that gave nothing.
  const LocaleSeparators failed{};
  // The first two characters are what the document gives, with 0 for not given. The last four
  // fields are the settled result.
  struct Case {
    const char* name;
    char16_t decimal, list;
    LocaleSeparators locale;
    char16_t d, t, l;
    bool own;
  };
  // A given symbol wins over the locale's. The thousands separator is never given: it is the point
  // for a decimal comma, the comma for a decimal point, and the locale's for any other decimal
  // symbol. In these rows own is false exactly when the result is point, comma, comma, so the
  // German locale with point and comma given is not own, while en-US with a semicolon list is.
  const Case cases[] = {
      {"nothing given, en-US", 0, 0, enUs, u'.', u',', u',', false},
      {"comma and semicolon", u',', u';', enUs, u',', u'.', u';', true},
      {"comma and comma", u',', u',', enUs, u',', u',', u',', true},
      {"point and semicolon", u'.', u';', enUs, u'.', u',', u';', true},
      {"the locale's own", u',', u';', german, u',', u'.', u';', true},
      {"German locale, point and comma given", u'.', u',', german, u'.', u',', u',', false},
      {"German locale, nothing given", 0, 0, german, u',', u'.', u';', true},
      {"another decimal takes the locale's thousands", u'\'', u';', german, u'\'', u'.', u';', true},
      {"failed queries default", 0, 0, failed, u'.', u',', u',', false},
  };
  for (const Case& c : cases) {
    const qo::NumberSeparators s = qo::SettleNumberSeparators(c.decimal, c.list, c.locale);
    EXPECT_EQ(s.decimalSymbol, c.d) << c.name;
    EXPECT_EQ(s.thousands, c.t) << c.name;
    EXPECT_EQ(s.list, c.l) << c.name;
    EXPECT_EQ(s.own, c.own) << c.name;
  }
  EXPECT_EQ(qo::PlatformLocaleSeparators().decimalSymbol, u'.') << "the platform's locale is en-US";
  EXPECT_EQ(qo::PlatformLocaleSeparators().thousands, u',');
  EXPECT_EQ(qo::PlatformLocaleSeparators().list, u',');
}

// The document's separators as the table and formula readers get them.
TEST(NumberSeparators, ThroughTheSettingsPart) {
  // The text is written with the document's separators, and normalised is the same text with point
  // as decimal and comma as both thousands and list separator.
  struct Case {
    const char* name;
    std::string body;
    const qo::LocaleSeparators* locale;
    std::u16string text, normalised;
  };
  const qo::LocaleSeparators plain{u'.', u',', u','};
  const qo::LocaleSeparators german{u',', u'.', u';'};
  // In the first row "1.234,5;2" has a decimal comma, so the point becomes a comma, the comma a
  // point and the semicolon a comma, giving "1,234.5,2". When comma is both decimal and list
  // separator, decimal takes precedence and "1,5" becomes "1.5". The last two rows show that the
  // separators are settled from the locale even when there is no settings part.
  const Case cases[] = {
      {"comma and semicolon", "<w:decimalSymbol w:val=\",\"/><w:listSeparator w:val=\";\"/>", nullptr, u"1.234,5;2",
       u"1,234.5,2"},
      {"comma and comma", "<w:decimalSymbol w:val=\",\"/><w:listSeparator w:val=\",\"/>", nullptr, u"1,5", u"1.5"},
      {"only the first character", "<w:decimalSymbol w:val=\",x\"/><w:listSeparator w:val=\";;\"/>", nullptr, u"2,5",
       u"2.5"},
      {"an empty value is not given", "<w:decimalSymbol w:val=\"\"/>", nullptr, u"1,234.5", u"1,234.5"},
      {"no settings part, plain fake locale", "-", &plain, u"1,234.5", u"1,234.5"},
      {"no settings part, German fake locale", "-", &german, u"1.234,5;2", u"1,234.5,2"},
  };
  for (const Case& c : cases) {
    SettingsRead s(c.body, c.locale);
    std::u16string text = c.text;
    // The text is rewritten in place, hence the copy of the constant case text above.
    qo::NormalizeNumberSeparators(s->blockContext.separators, text);
    EXPECT_EQ(text, c.normalised) << c.name;
    // The assembly and the block context each hold the separators, so both have to receive the
    // settled values.
    EXPECT_EQ(s->assembly.separators.own, s->blockContext.separators.own) << c.name;
  }
}

TEST(ThemeColorMapping, CopiesRecordsAndForgetsCachedColours) {
  PropsParts p;
  // Covers the three outcomes of a mapping: bg1, t1 and hyperlink point at another slot, bg2 names
  // a slot that does not exist, and accent1 points at itself.
  p.settings = SettingsXml(
      "<w:clrSchemeMapping w:bg1=\"light1\" w:t1=\"dark1\" w:bg2=\"bogus\" w:accent1=\"accent1\" "
      "w:hyperlink=\"accent2\"/>");
  OpenedPackage object(PropsPackage(p), Through::kLocateParts);
  // Records and cache entries as a theme step would have left them.
  for (u32 k = 0; k < qo::kThemeColorRows; ++k) {
    // Each row gets its own colour, 0x100000 plus the row number, so a copied record shows which
    // row it came from.
    object->themeColors[k].srgb = 0x100000 + k;
    object->themeColors[k].rgb = 0x100000 + k;
    object->themeColorCache[k] = qo::ThemeColorCacheEntry{0x100000 + k, 0xFFFFFFFF, 0xFFFFFFFF};
  }
  // The mapping overwrites records in place, so the expected values come from a copy taken
  // beforehand.
  const qo::ThemeColorSlots before = object->themeColors;
  object->ImportSettingsPart();
  const u32 bg1 = qo::ThemeColorRow(u"background1"), bg2 = qo::ThemeColorRow(u"background2");
  const u32 t1 = qo::ThemeColorRow(u"text1"), link = qo::ThemeColorRow(u"hyperlink");
  EXPECT_EQ(object->themeColors[bg1], before[qo::ThemeColorRow(u"light1")]);
  EXPECT_EQ(object->themeColors[t1], before[qo::ThemeColorRow(u"dark1")]);
  EXPECT_EQ(object->themeColors[link], before[qo::ThemeColorRow(u"accent2")]);
  // A remapped slot loses its cache entry, since the cached colour was worked out from the record
  // it had before.
  for (u32 k : {bg1, t1, link}) EXPECT_EQ(object->themeColorCache[k], qo::ThemeColorCacheEntry{}) << k;
  // An unknown target is ignored, so bg2 keeps its record and cache just as accent1 does.
  for (u32 k : {bg2, qo::ThemeColorRow(u"accent1")}) {
    EXPECT_EQ(object->themeColors[k], before[k]) << k;
    EXPECT_EQ(object->themeColorCache[k].colour, 0x100000 + k) << "a slot mapped to itself keeps its cache";
  }
}

// ---- protection

const std::string kHash(86, 'A');
// 88 base64 characters with two of padding: 88 / 4 * 3 - 2 = 64.
const std::string kHashText = kHash + "==";          // 64 bytes
// Likewise 24 characters: 24 / 4 * 3 - 2 = 16.
const std::string kSaltText = std::string(22, 'Q') + "==";  // 16 bytes

// Puts the fixed opening and closing markers around the fields, so the cases spell out only the
// part that varies.
std::string Permission(const std::string& fields) {
  return "__ZV_PERM__;__ZV_ZEL_Begin__;" + fields + "__ZV_ZEL_End__;";
}

// Asks for the protection result alone and declares the extra namespace, without which the zv25
// prefix in some bodies would not be well formed.
Results Protected(const std::string& settingsBody) {
  PropsParts p;
  p.settings = SettingsXml(settingsBody, kZvNs);
  return ImportWithResults(PropsPackage(p), ZV_FS_WANT_PROTECTION);
}

TEST(DocumentProtection, PermissionStringAndFlags) {
  const std::string modern = "w:algorithmName=\"SHA-512\" w:hashValue=\"" + kHashText + "\" w:saltValue=\"" + kSaltText +
                             "\" w:spinCount=\"100000\"";
  // The older attributes describe the same algorithm, hash, salt and spin count as the modern
  // ones, so both forms must give the same field text.
  const std::string legacy = "w:cryptProviderType=\"rsaAES\" w:cryptAlgorithmClass=\"hash\" w:cryptAlgorithmType=\"typeAny\" "
                             "w:cryptAlgorithmSid=\"14\" w:cryptSpinCount=\"100000\" w:hash=\"" + kHashText +
                             "\" w:salt=\"" + kSaltText + "\"";
  // The provider, class, type and number fields are filled in even when the markup only names the
  // algorithm, so a reader of the string need not know which form the document used.
  const std::string sha = "SHA-512;" + kHashText + ";" + kSaltText + ";100000;rsaAES;hash;typeAny;14;;;;;;24;32782;";
  struct Case {
    const char* name;
    std::string body;
    // When this is false no permission string may come back, and the flags word must keep the
    // value the caller put there.
    bool handedOut;
    std::string permission;
    uint32_t flags;
  };
  // The second field follows w:formatting, which also decides whether the edit words none and
  // trackedChanges hand out anything. The position of zv25:zvProtect matters: after
  // w:documentProtection its doch value lands in the string, but before it that value is dropped
  // and only none and perm count. With doch="7" and no doceh the string ends in "7;1;", while
  // doceh="0" beside another doch ends in 0.
  const Case cases[] = {
      {"salted SHA-512, read only", "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\" " + modern + "/>", true,
       Permission("readOnly;0;1;" + sha + ";0;"), 0x7D0},
      {"the older form, forms with formatting",
       "<w:documentProtection w:edit=\"forms\" w:formatting=\"1\" w:enforcement=\"1\" " + legacy + "/>", true,
       Permission("forms;1;1;" + sha + ";0;"), 0x6D7},
      {"comments", "<w:documentProtection w:edit=\"comments\" " + modern + "/>", true,
       Permission("comments;0;1;" + sha + ";0;"), 0x7D0},
      {"an unknown edit word is none: with formatting handed out",
       "<w:documentProtection w:edit=\"bogus\" w:formatting=\"1\" " + modern + "/>", true,
       Permission("none;1;1;" + sha + ";0;"), 0x6FF},
      {"none without formatting: nothing", "<w:documentProtection w:edit=\"none\" " + modern + "/>", false, "",
       kUntouchedFlags},
      {"trackedChanges without formatting: nothing", "<w:documentProtection w:edit=\"trackedChanges\" " + modern + "/>",
       false, "", kUntouchedFlags},
      {"read only without a known algorithm: nothing",
       "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\" w:hashValue=\"" + kHashText + "\"/>", false, "",
       kUntouchedFlags},
      {"an unparsable enforcement is on, a negative spin count 0",
       "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"maybe\" w:algorithmName=\"SHA-512\" w:hashValue=\"" +
           kHashText + "\" w:saltValue=\"" + kSaltText + "\" w:spinCount=\"-5\"/>",
       true,
       Permission("readOnly;0;1;SHA-512;" + kHashText + ";" + kSaltText + ";0;rsaAES;hash;typeAny;14;;;;;;24;32782;;0;"),
       0x7D0},
      {"zv25:zvProtect after: the legacy key and its confirmation",
       "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\" " + modern +
           "/><zv25:zvProtect zv25:doch=\"305419896\" zv25:doceh=\"0\" zv25:perm=\"3\"/>",
       true, Permission("readOnly;0;1;" + sha + "305419896;0;"), 0x500},
      {"zv25:zvProtect after, confirmed",
       "<w:documentProtection w:edit=\"readOnly\" " + modern + "/><zv25:zvProtect zv25:doch=\"7\"/>", true,
       Permission("readOnly;0;1;" + sha + "7;1;"), 0x7D0},
      {"zv25:zvProtect before: perm and none only",
       "<zv25:zvProtect zv25:doch=\"305419896\" zv25:none=\"1\" zv25:perm=\"3\"/><w:documentProtection "
       "w:edit=\"readOnly\" w:enforcement=\"1\" " + modern + "/>",
       true, Permission("none;0;1;" + sha + ";0;"), 0x403},
      {"a perm that does not parse leaves the word",
       "<w:documentProtection w:edit=\"readOnly\" " + modern + "/><zv25:zvProtect zv25:perm=\"x\"/>", true,
       Permission("readOnly;0;1;" + sha + ";0;"), 0x7D0},
  };
  for (const Case& c : cases) {
    const Results r = Protected(c.body);
    // Stops at the first failed import, because the results checked below would mean nothing
    // without one.
    ASSERT_EQ(r.code, 0) << c.name;
    EXPECT_EQ(r.permission, c.handedOut) << c.name;
    if (r.permission) {
      // The expected ending is two characters, a backslash and the digit 0, not a NUL.
      EXPECT_EQ(Narrow(r.permissionText), c.permission + "\\0") << c.name;
      // Leaving off the first letter catches the word with a capital or a small p.
      EXPECT_EQ(r.permissionText.find(u"assword"), std::u16string::npos) << c.name;
    }
    EXPECT_EQ(r.protectionFlags, c.flags) << c.name << std::hex << " flags 0x" << r.protectionFlags;
  }
}

TEST(DocumentProtection, SettingsPartResultCodes) {
  struct Case {
    const char* name;
    std::string settings;
    uint16_t code;
  };
  // An unclosed element and a document type declaration both end the import with code 2. A
  // well-formed part with a different root is passed over instead, so the import still succeeds.
  const Case cases[] = {
      {"malformed", SettingsXml("<w:evenAndOddHeaders>"), 2},
      {"DOCTYPE", "<?xml version=\"1.0\"?><!DOCTYPE w:settings [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                  "<w:settings xmlns:w=\"" + std::string(kWordNs) + "\">&e;</w:settings>", 2},
      {"another root is no settings part", "<w:document xmlns:w=\"" + std::string(kWordNs) + "\"/>", 0},
  };
  for (const Case& c : cases) {
    PropsParts p;
    p.settings = c.settings;
    EXPECT_EQ(ImportWithResults(PropsPackage(p), ZV_FS_WANT_PROTECTION).code, c.code) << c.name;
  }
}

}  // namespace
}  // namespace zvtest
