// DrawingML colour elements as their readers leave a colour record: the six elements,
// the transforms with their accepted values (applied once, the list kept), system and
// preset names, and scheme colours copied from the theme or kept as placeholders.
#include <gtest/gtest.h>

#include <string>

#include "foundation/vocabulary/themecolors.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/colortransforms.h"
#include "import/import.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using qo::ooxml::EG_ColorChoice;

// Colours are stored as 0x00BBGGRR, so a value with its top byte set cannot be mistaken for one,
// not even for black.
constexpr uint32_t kNone = 0xFF000000;
// Kept apart from 100000, although alphaMod and alphaOff start from full opacity when they meet
// it.
constexpr uint32_t kUnsetAlpha = 0xFFFFFFFF;
// The leading space matters: the string is appended directly to the tag name.
const std::u16string kA = u" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
const std::u16string kStrictA = u" xmlns:a=\"http://purl.oclc.org/ooxml/drawingml/main\"";

// A fresh import object whose accent 1 slot is red lightened by lumMod/lumOff (as a
// theme writes it) and whose accent 2 slot is empty.
struct ColorReader {
  // Readies an object that can parse a fragment without a document: the source arguments are null
  // or invalid, and the theme slots are filled by hand.
  ColorReader() : object(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr) {
    object.CreateCaptureWriter();
    EG_ColorChoice& accent1 = object.themeColors[qo::ThemeColorRow(u"accent1")];
    // Halving the lightness of red turns 0x0000FF into 0x00007F. The transform is also left in the
    // slot's list, so a colour copied from here brings both the changed value and the record of
    // how it came about.
    accent1.element = static_cast<int32_t>(qo::ElementRow(u"srgbClr"));
    qo::ooxml::SetColorRgb(accent1, 0x0000FF);
    accent1.transforms.push_back({qo::ooxml::kRowLumMod, 50000});
    qo::ooxml::ApplyColorTransformList(accent1, accent1.transforms);
  }
  // The colour child of a theme's a:accent6, read through the colour scheme's handler.
  EG_ColorChoice Read(const std::u16string& child, const std::u16string& ns = kA) {
    // The handler has to be set before parsing starts, since it receives the child element. The
    // result lands in the accent 6 slot, which the constructor leaves alone, so reading a
    // reference to accent 1 cannot overwrite its source.
    object.BeginParse(7, qo::SaxReadingCore::AsChildHandler(&qo::CImport::OnColorSchemeChild));
    object.ParseWithSaxReader(u"<a:accent6" + ns + u">" + child + u"</a:accent6>");
    return object.themeColors[qo::ThemeColorRow(u"accent6")];
  }
  // Declared before the object because members are initialized in that order: the value is already
  // set when the object's constructor receives its address.
  uint64_t cell = 1800;
  qo::CImport object;
};

TEST(ColorElements, OneTable) {
  struct Case {
    const char* what;
    std::u16string xml;
    const char16_t* element;  // null: no colour element
    uint32_t rgb;
    uint32_t alpha;
  };
  // On an unset alpha, an offset of -30000 gives 70000. A hue offset of a full turn on blue is
  // clamped at the upper end and gives red; wrapping would give blue again. After lum 100000 the
  // lumMod brings red back, while the reverse order would end at white. Both sysClr cases carry a
  // lastClr that disagrees, so the name decides. Accent 1 is stored as 0x7F and halves once to
  // 0x3F; repeating the theme's own lumMod would go lower. The copied colour reports the theme's
  // element, srgbClr.
  const Case cases[] = {
      {"srgbClr", u"<a:srgbClr val=\"FF8000\"/>", u"srgbClr", 0x0080FF, kUnsetAlpha},
      {"lumMod 50000 on red", u"<a:srgbClr val=\"FF0000\"><a:lumMod val=\"50000\"/></a:srgbClr>", u"srgbClr",
       0x00007F, kUnsetAlpha},
      {"lumMod on black leaves no colour", u"<a:srgbClr val=\"000000\"><a:lumMod val=\"75000\"/></a:srgbClr>",
       u"srgbClr", kNone, kUnsetAlpha},
      {"a srgbClr value that does not parse", u"<a:srgbClr val=\"FF00\"/>", u"srgbClr", kNone, kUnsetAlpha},
      {"alpha 120000 is ignored", u"<a:srgbClr val=\"FF0000\"><a:alpha val=\"120000\"/></a:srgbClr>", u"srgbClr",
       0x0000FF, kUnsetAlpha},
      {"alpha as a percent", u"<a:srgbClr val=\"FF0000\"><a:alpha val=\"50%\"/></a:srgbClr>", u"srgbClr", 0x0000FF,
       50000},
      {"alphaMod on an unset alpha", u"<a:srgbClr val=\"FF0000\"><a:alphaMod val=\"50000\"/></a:srgbClr>",
       u"srgbClr", 0x0000FF, 50000},
      {"alphaOff -30000 on an unset alpha", u"<a:srgbClr val=\"FF0000\"><a:alphaOff val=\"-30000\"/></a:srgbClr>",
       u"srgbClr", 0x0000FF, 70000},
      {"alphaOff beyond its range is ignored",
       u"<a:srgbClr val=\"FF0000\"><a:alphaOff val=\"-100001\"/></a:srgbClr>", u"srgbClr", 0x0000FF, kUnsetAlpha},
      {"inv of grey", u"<a:srgbClr val=\"404040\"><a:inv/></a:srgbClr>", u"srgbClr", 0xBFBFBF, kUnsetAlpha},
      {"comp of grey changes nothing", u"<a:srgbClr val=\"404040\"><a:comp/></a:srgbClr>", u"srgbClr", 0x404040,
       kUnsetAlpha},
      {"gray of grey changes nothing", u"<a:srgbClr val=\"808080\"><a:gray/></a:srgbClr>", u"srgbClr", 0x808080,
       kUnsetAlpha},
      {"inv, comp and gray of no colour", u"<a:sysClr val=\"nope\"><a:inv/><a:comp/><a:gray/></a:sysClr>",
       u"sysClr", kNone, kUnsetAlpha},
      {"comp of a colour", u"<a:srgbClr val=\"102030\"><a:comp/></a:srgbClr>", u"srgbClr", 0x001020, kUnsetAlpha},
      {"hueOff is clamped, not wrapped", u"<a:srgbClr val=\"0000FF\"><a:hueOff val=\"21600000\"/></a:srgbClr>",
       u"srgbClr", 0x0000FF, kUnsetAlpha},
      {"transforms apply in document order", u"<a:srgbClr val=\"FF0000\"><a:lum val=\"100000\"/>"
       u"<a:lumMod val=\"50000\"/></a:srgbClr>", u"srgbClr", 0x0000FF, kUnsetAlpha},
      {"gamma is ignored", u"<a:srgbClr val=\"FF0000\"><a:gamma/><a:invGamma/></a:srgbClr>", u"srgbClr", 0x0000FF,
       kUnsetAlpha},
      {"scrgbClr without gamma", u"<a:scrgbClr r=\"50000\" g=\"0\" b=\"100000\"/>", u"scrgbClr", 0xFF0080,
       kUnsetAlpha},
      {"scrgbClr channel beyond 100000 is left out", u"<a:scrgbClr r=\"100001\" g=\"100000\"/>", u"scrgbClr",
       0x00FF00, kUnsetAlpha},
      {"hslClr", u"<a:hslClr hue=\"14400000\" sat=\"100000\" lum=\"50000\"/>", u"hslClr", 0xFF0000, kUnsetAlpha},
      {"hslClr of three zeros is no colour, not black", u"<a:hslClr hue=\"0\" sat=\"0\" lum=\"0\"/>", u"hslClr",
       kNone, kUnsetAlpha},
      {"sysClr windowText", u"<a:sysClr val=\"windowText\" lastClr=\"123456\"/>", u"sysClr", 0x000000,
       kUnsetAlpha},
      {"sysClr window", u"<a:sysClr val=\"window\" lastClr=\"000000\"/>", u"sysClr", 0xFFFFFF, kUnsetAlpha},
      {"prstClr dkGray", u"<a:prstClr val=\"dkGray\"/>", u"prstClr", 0xA9A9A9, kUnsetAlpha},
      {"prstClr gray", u"<a:prstClr val=\"gray\"/>", u"prstClr", 0x808080, kUnsetAlpha},
      {"prstClr ltGray", u"<a:prstClr val=\"ltGray\"/>", u"prstClr", 0xD3D3D3, kUnsetAlpha},
      {"prstClr medPurple", u"<a:prstClr val=\"medPurple\"/>", u"prstClr", 0xDB7093, kUnsetAlpha},
      {"prstClr in another case", u"<a:prstClr val=\"Gray\"/>", u"prstClr", kNone, kUnsetAlpha},
      {"schemeClr takes the theme colour and applies its own transforms once",
       u"<a:schemeClr val=\"accent1\"><a:lumMod val=\"50000\"/></a:schemeClr>", u"srgbClr", 0x00003F,
       kUnsetAlpha},
      {"schemeClr of an empty slot stays a placeholder", u"<a:schemeClr val=\"accent2\"/>", u"schemeClr", kNone,
       kUnsetAlpha},
      {"schemeClr with a name outside the scheme", u"<a:schemeClr val=\"accent7\"/>", nullptr, kNone,
       kUnsetAlpha},
      {"an element that is no colour", u"<a:extLst/>", nullptr, kNone, kUnsetAlpha},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh reader for each case, so a child that is not read leaves an empty slot and not the
    // colour of the case before.
    ColorReader reader;
    const EG_ColorChoice got = reader.Read(c.xml);
    // A null name stands for the row -1, the value the slot has when no colour element was read.
    const int32_t element = c.element ? qo::FindElementRow(c.element) : -1;
    EXPECT_EQ(got.element, element);
    EXPECT_EQ(got.rgb, c.rgb) << std::hex << got.rgb;
    EXPECT_EQ(got.alpha, c.alpha);
  }
}

TEST(ColorElements, TransformListIsKeptInDocumentOrder) {
  ColorReader reader;
  // The alpha lies beyond its accepted range and must vanish from the list, while the negative hue
  // offset is valid and stays.
  const EG_ColorChoice got = reader.Read(
      u"<a:schemeClr val=\"accent1\"><a:alpha val=\"120000\"/><a:satMod val=\"110%\"/><a:hueOff val=\"-5\"/>"
      u"<a:inv/></a:schemeClr>");
  using qo::ooxml::ColorTransform;
  // The theme colour's transforms come first because they are already worked into the copied
  // colour; the scheme reference's own follow. "110%" is stored as 110000, in the same thousandths
  // of a percent as plain numbers, and inv, which has no val, gets 0.
  const std::vector<ColorTransform> expected = {
      {qo::ooxml::kRowLumMod, 50000},  // the theme colour's own
      {qo::ooxml::kRowSatMod, 110000},
      {qo::ooxml::kRowHueOff, -5},
      {qo::ooxml::kRowInv, 0},
  };
  EXPECT_EQ(got.transforms, expected) << "a value out of range leaves its transform out";
}

TEST(ColorElements, PlaceholderAndStrictNamespace) {
  ColorReader reader;
  // There is no colour yet for the shade to act on, so rgb stays unset and the transform waits in
  // the list.
  const EG_ColorChoice ph = reader.Read(u"<a:schemeClr val=\"phClr\"><a:shade val=\"50000\"/></a:schemeClr>");
  EXPECT_EQ(ph.element, static_cast<int32_t>(qo::ElementRow(u"schemeClr")));
  EXPECT_EQ(ph.schemeIndex, 14);
  ASSERT_EQ(ph.transforms.size(), 1u) << "kept for the colour that replaces the placeholder";
  EXPECT_EQ(ph.rgb, kNone);

  ColorReader strict;
  EXPECT_EQ(strict.Read(u"<a:srgbClr val=\"00FF00\"><a:alpha val=\"40000\"/></a:srgbClr>", kStrictA).alpha, 40000u);
  ColorReader other;
  // The declaration on the child overrides the one on its parent for that same element, so the
  // prefix a means another namespace there. The slot keeps its initial -1.
  EXPECT_EQ(other.Read(u"<a:srgbClr xmlns:a=\"urn:other\" val=\"00FF00\"/>").element, -1)
      << "a colour element outside DrawingML is not read";
}

}  // namespace
}  // namespace zvtest
