// The theme step: colour slots with background and text copied from light and dark,
// theme fonts in the font list (hAnsi from Latin, empty faces the default font), the
// style lists, the default shape colour; no theme and a malformed theme.
#include <string>

#include "foundation/vocabulary/themecolors.h"
#include "tests/import/importfixture.h"
#include "tests/import/openedpackage.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

// Builds small packages in memory around a theme text and checks what the import makes of them.
// Most checks use ThemeRead, which stops after the theme step and leaves the import object open to
// inspection; the others run a whole import with ImportBlock and look at its code or dump.
// ThemeRead stores the code of a raised exception instead of failing, so a test has to look at
// that code before it relies on the state.
const std::string kThemeType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";

// The gaps matter as much as the values. The colour scheme stops at accent1, and the colour inside
// its extLst must not fill a slot; the ea and cs faces are empty; the Jpan face belongs to none of
// the expected slots. FFFFF0 reads differently backwards, so a wrong byte order shows.
const std::string kSmallTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"t\"><a:themeElements>"
    "<a:clrScheme name=\"c\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:srgbClr val=\"FFFFF0\"/></a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2>"
    "<a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>"
    "<a:extLst><a:ext uri=\"x\"><a:srgbClr val=\"123456\"/></a:ext></a:extLst></a:clrScheme>"
    "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Major Face\"/><a:ea typeface=\"\"/>"
    "<a:cs typeface=\"\"/><a:font script=\"Jpan\" typeface=\"Script Face\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Minor Face\" charset=\"-122\" pitchFamily=\"34\"/><a:ea typeface=\"\"/>"
    "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
    "<a:fmtScheme name=\"s\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:noFill/><a:gradFill/></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"9525\"/><a:ln/><a:ln/></a:lnStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:noFill/><a:noFill/>"
    "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";

// An empty theme text leaves out both the part and its relationship, which is the no-theme case.
// Any other text, even broken XML, is packed and linked.
std::string ThemedPackage(const std::string& themeXml, const std::string& body) {
  std::vector<Entry> more;
  if (!themeXml.empty()) {
    more.push_back({"word/_rels/document.xml.rels", Relationships(Relationship("rId1", kThemeType, "theme/theme1.xml"))});
    more.push_back({"word/theme/theme1.xml", themeXml});
  }
  return Package(Document(body), more);
}

// The import object after the driver's theme step.
struct ThemeRead {
  explicit ThemeRead(const std::string& themeXml) : object(ThemedPackage(themeXml, "<w:p/>"), Through::kLocateParts) {
    // ASSERT macros cannot be used in a constructor, so a failed opening is reported here and the
    // steps below still run.
    EXPECT_EQ(object.code, 0u);
    try {
      object->LoadDocumentProperties();
      object->ImportFontTable();
      object->ImportThemePart();
    } catch (const qo::exception& e) {
      code = e.code;
    }
  }
  // Goes from slot to font index to record; at() throws on a bad index.
  std::u16string Face(uint32_t slot) { return object->fontList.fonts.at(object->themeFonts.at(slot)).FaceName(); }
  qo::CImport* operator->() { return object.operator->(); }
  OpenedPackage object;
  uint32_t code = 0;
};

TEST(ThemePart, ColourSlotsAndCopies) {
  ThemeRead t(kSmallTheme);
  ASSERT_EQ(t.code, 0u);
  // Expected values have blue in the high byte: 4F81BD in the theme is 0xBD814F here. 0xFF000000
  // stands for a slot without colour.
  struct Case {
    const char* slot;
    uint32_t rgb;
  } const cases[] = {
      {"dark1", 0x000000},      {"light1", 0xF0FFFF}, {"dark2", 0x7D491F},  {"light2", 0xE1ECEE},
      {"accent1", 0xBD814F},    {"background1", 0xF0FFFF}, {"background2", 0xE1ECEE},
      {"text1", 0x000000},      {"text2", 0x7D491F},  {"accent2", 0xFF000000}, {"none", 0xFF000000},
  };
  for (const Case& c : cases) {
    // Widens the name char by char, which is right for ASCII names only.
    EXPECT_EQ(t->themeColors[qo::FindThemeColor(std::u16string(c.slot, c.slot + strlen(c.slot)))].rgb, c.rgb)
        << c.slot;
  }
  EXPECT_EQ(t->themeColors[qo::ThemeColorRow(u"text1")], t->themeColors[qo::ThemeColorRow(u"dark1")])
      << "the whole record is copied";
  EXPECT_EQ(t->defaultShapeColor, 0xF0FFFFu) << "background 1";
  // After the theme step this slot's cache entry already holds the answer for a lookup without
  // shade or tint.
  const qo::ThemeColorCacheEntry primed{0xF0FFFF, qo::kThemeKeyAbsent, qo::kThemeKeyAbsent};
  EXPECT_EQ(t->themeColorCache[qo::ThemeColorRow(u"background1")], primed);
  uint32_t colour = 0;
  EXPECT_TRUE(t->ResolveThemeColor(qo::ThemeColorRow(u"accent1"), qo::kThemeKeyAbsent, qo::kThemeKeyAbsent, colour));
  EXPECT_EQ(colour, 0xBD814Fu) << "the first untinted lookup computes";
}

TEST(ThemePart, FontSlotsAndStyleLists) {
  ThemeRead t(kSmallTheme);
  ASSERT_EQ(t.code, 0u);
  // Slots 0 to 3 belong to the major font and 4 to 7 to the minor one. In each four the first and
  // last carry the Latin face, and the middle two come from the empty ea and cs faces.
  const char16_t* const faces[8] = {u"Major Face",      u"Times New Roman", u"Times New Roman", u"Major Face",
                                    u"Minor Face",      u"Times New Roman", u"Times New Roman", u"Minor Face"};
  for (uint32_t s = 0; s < 8; ++s) EXPECT_EQ(t.Face(s), faces[s]) << "slot " << s;
  const qo::FontRecord& minor = t->fontList.fonts.at(t->themeFonts[4]);
  // The theme says -122, and -122 + 256 = 134.
  EXPECT_EQ(minor.Charset(), 134) << "charset is a signed decimal byte";
  EXPECT_EQ(minor.PitchAndFamily(), 34);
  EXPECT_EQ(t->themeFonts[1], t->fontList.defaultFontIndex) << "an empty face is the default font";

  // Each child element makes one entry, so a:noFill and an a:ln without attributes count too.
  EXPECT_EQ(t->themeLineStyles.size(), 3u);
  EXPECT_EQ(t->themeFillStyles.size(), 3u);
  EXPECT_EQ(t->themeBgFillStyles.size(), 3u);
}

TEST(ThemePart, NoThemeAndMalformedTheme) {
  ThemeRead none("");
  ASSERT_EQ(none.code, 0u);
  for (uint32_t s = 0; s < 8; ++s) EXPECT_EQ(none->themeFonts[s], none->fontList.defaultFontIndex) << s;
  EXPECT_EQ(none->themeColors[qo::ThemeColorRow(u"accent1")].rgb, 0xFF000000u);
  EXPECT_EQ(none->defaultShapeColor, 0u) << "the window-text colour stays";

  // The elements are never closed; the step raises and ThemeRead keeps the code.
  ThemeRead malformed("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>");
  EXPECT_EQ(malformed.code, 2u);
  // A whole import must report the same code, here for a text cut off inside its first tag.
  EXPECT_EQ(ImportBlock(ThemedPackage("<a:theme", "<w:p/>")).code, 2u);
}

// A run's theme font and theme colour reach the host document.
TEST(ThemePart, RunTakesThemeFontAndColour) {
  const ImportResult r = ImportBlock(ThemedPackage(
      kSmallTheme, "<w:p><w:r><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/>"
                   "<w:color w:val=\"FF0000\" w:themeColor=\"accent1\"/></w:rPr><w:t>x</w:t></w:r></w:p>"));
  ASSERT_EQ(r.code, 0);
  const std::string dump = Dump(r.doc);
  EXPECT_NE(dump.find("Minor Face"), std::string::npos) << dump;
  // accent1 is 4F81BD, dumped with blue first; the run's own FF0000 would appear as 0x000000FF.
  EXPECT_NE(dump.find("color 0x00BD814F"), std::string::npos) << "accent 1 wins over the value";
}

}  // namespace
}  // namespace zvtest
