// wps:style's references into the theme's style lists: which entry an index names, the
// copy a reference makes, and what the shape takes from it at the style's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fillreader.h"
#include "foundation/vocabulary/themecolors.h"
#include "import/themecolors.h"
#include "import/drawing/colortransforms.h"
#include "import/drawing/records.h"

namespace zvtest {
namespace {

using qo::ooxml::CT_LineProperties;
using qo::ooxml::EG_ColorChoice;
using qo::ooxml::EG_FillProperties;

// Red is in the low byte, so the XML value FF0000 is 0x0000FF here and 0000FF is 0xFF0000.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;  // COLORREF
// Pure red has luminance 0.5; half of that is 0.25, which at full saturation gives a red of 127.5,
// cut to 0x7F.
constexpr uint32_t kHalfRed = 0x00007F;  // red at lumMod 50000

// A theme's fill or line as the readers leave it, read from a fragment of wps:spPr.
std::shared_ptr<EG_FillProperties> ThemeFill(const std::u16string& xml) {
  FillReader r;
  r.Read(xml);
  return std::make_shared<EG_FillProperties>(r.fill);
}
// The fragment must be an a:ln element, since the result is taken from the reader's line and not
// from its fill.
std::shared_ptr<CT_LineProperties> ThemeLine(const std::u16string& xml) {
  FillReader r;
  r.Read(xml);
  return std::make_shared<CT_LineProperties>(r.line);
}

// The placeholder colour of theme entries, halved in luminance by its own transform.
const std::u16string kHalvedPlaceholder = u"<a:schemeClr val=\"phClr\"><a:lumMod val=\"50000\"/></a:schemeClr>";

// True only while the colour is still unresolved. Once a reference has put its own colour in, the
// tests expect an RGB value in its place.
bool IsPlaceholder(const EG_ColorChoice& c) {
  return c.element == RowOf(u"schemeClr") && c.schemeIndex == static_cast<int32_t>(qo::kThemeSlotPlaceholder);
}

// The theme row needs its element kind as well as its value, so that a scheme colour naming
// accent1 finds an RGB colour there.
void GiveAccent1(qo::CImport& object, uint32_t rgb) {
  EG_ColorChoice& accent1 = object.themeColors[qo::ThemeColorRow(u"accent1")];
  accent1.element = RowOf(u"srgbClr");
  qo::ooxml::SetColorRgb(accent1, rgb);
}

// A theme with three fill styles, two background fills and two line styles, each
// told apart by its kind or width.
void GiveTheme(qo::CImport& object) {
  for (const char16_t* kind : {u"noFill", u"grpFill", u"noFill"}) {
    object.themeFillStyles.push_back(std::make_shared<EG_FillProperties>());
    object.themeFillStyles.back()->kind = RowOf(kind);
  }
  // These two are blank and alike; the index test compares addresses, so it can still tell them
  // apart.
  for (int i = 0; i < 2; ++i) object.themeBgFillStyles.push_back(std::make_shared<EG_FillProperties>());
  for (int32_t w : {6350, 12700}) {
    object.themeLineStyles.push_back(std::make_shared<CT_LineProperties>());
    object.themeLineStyles.back()->w = w;
  }
}

// Indexes from 1 count through the fill styles and those from 1001 through the background fills: 3
// is entry 2 of the first list and 1002 is entry 1 of the second. 0, 1000 and anything past the
// end of its list name no entry.
TEST(StyleRefs, FillReferenceIndexes) {
  FillReader r;
  GiveTheme(*r);
  struct Case {
    const char* idx;
    const EG_FillProperties* entry;
  };
  const Case cases[] = {
      {"0", nullptr},
      {"1000", nullptr},
      {"1", r->themeFillStyles[0].get()},
      {"3", r->themeFillStyles[2].get()},
      {"4", nullptr},
      {"999", nullptr},
      {"1001", r->themeBgFillStyles[0].get()},
      {"1002", r->themeBgFillStyles[1].get()},
      {"1003", nullptr},
      {"2001", nullptr},
      {"4294967295", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idx);
    const uint32_t idx = static_cast<uint32_t>(std::stoul(c.idx));
    EXPECT_EQ(r->ThemeFillOfReference(idx), c.entry);
    // This reader has no theme at all, which shows that the index is stored whether or not an
    // entry exists for it.
    FillReader read;
    read.Read(u"<wps:style><a:fillRef idx=\"" + std::u16string(c.idx, c.idx + std::char_traits<char>::length(c.idx)) +
              u"\"/></wps:style>");
    ASSERT_NE(read.style, nullptr);
    // The record holds the index as a signed number, so 4294967295 is kept as -1 and the cast
    // brings it back.
    EXPECT_EQ(static_cast<uint32_t>(read.style->fillRef.idx), idx) << "the index is kept as read";
  }
}

// Line indexes also start at 1, so 2 is entry 1. The first index past the two entries gives null,
// just like 0.
TEST(StyleRefs, LineReferenceIndexes) {
  FillReader r;
  GiveTheme(*r);
  EXPECT_EQ(r->ThemeLineOfReference(0), nullptr);
  EXPECT_EQ(r->ThemeLineOfReference(1), r->themeLineStyles[0].get());
  EXPECT_EQ(r->ThemeLineOfReference(2), r->themeLineStyles[1].get());
  EXPECT_EQ(r->ThemeLineOfReference(3), nullptr);
  EXPECT_EQ(r->ThemeLineOfReference(1001), nullptr) << "lines have no background list";
}

// An index stays at -1 when the attribute is missing, when it is not an unsigned number, or when
// the reference is in a namespace other than DrawingML's.
TEST(StyleRefs, ReferencesWithoutAnIndexReadNothing) {
  struct Case {
    const char* name;
    std::u16string children;
    int32_t lnRef, fillRef;
  };
  const Case cases[] = {
      {"no index", u"<a:lnRef/><a:fillRef/>", -1, -1},
      {"an index that does not parse", u"<a:lnRef idx=\"one\"/><a:fillRef idx=\"-1\"/>", -1, -1},
      {"indexes", u"<a:lnRef idx=\"2\"/><a:fillRef idx=\"1\"/><a:effectRef idx=\"3\"/><a:fontRef idx=\"minor\"/>", 2, 1},
      {"references outside DrawingML", u"<wps:lnRef idx=\"2\"/><w:fillRef idx=\"1\"/>", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillReader r;
    // With this theme the indexes 2 and 1 do name entries, so the -1 of the last case comes from
    // the namespace alone.
    GiveTheme(*r);
    r.Read(u"<wps:style>" + c.children + u"</wps:style>");
    ASSERT_NE(r.style, nullptr);
    EXPECT_EQ(r.style->lnRef.idx, c.lnRef);
    EXPECT_EQ(r.style->fillRef.idx, c.fillRef);
    EXPECT_EQ(r.style->effectRef.idx, -1) << "effect references are not read";
    // The import drops its current style, while the test reader still holds the record that is
    // checked here.
    EXPECT_EQ(r->currentShapeStyle, nullptr) << "the style is released at its end";
  }
}

TEST(StyleRefs, TheReferenceColourIsReadOnlyForAnEntry) {
  FillReader r;
  GiveTheme(*r);
  r.Read(u"<wps:style><a:lnRef idx=\"2\"><a:srgbClr val=\"FF0000\"/></a:lnRef>"
         u"<a:fillRef idx=\"4\"><a:srgbClr val=\"00FF00\"/></a:fillRef></wps:style>");
  ASSERT_NE(r.style, nullptr);
  EXPECT_EQ(r.style->lnRef.color.rgb, 0x0000FFu);
  // Element -1 means that no colour was read. The theme has three fill styles, so index 4 names
  // none and its colour child is passed over, though the index itself is kept.
  EXPECT_EQ(r.style->fillRef.color.element, -1) << "an index past the list reads no colour";
  EXPECT_EQ(r.style->fillRef.idx, 4);
}

// The second background fill is copied whole: the copy's placeholders take the
// reference colour while the theme's entry keeps its placeholders for the next shape.
TEST(StyleRefs, SecondBackgroundFillIsADeepCopy) {
  FillReader r;
  // The first entry is a plain solid fill, so taking the wrong entry would show in the kind of the
  // copy.
  r->themeBgFillStyles.push_back(ThemeFill(u"<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"));
  r->themeBgFillStyles.push_back(
      ThemeFill(u"<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\">" + kHalvedPlaceholder +
                u"</a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"/></a:gs></a:gsLst>"
                u"<a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>"));
  const EG_FillProperties& theme = *r->themeBgFillStyles[1];
  ASSERT_NE(theme.gradFill, nullptr);
  ASSERT_NE(theme.gradFill->gsLst, nullptr);
  ASSERT_EQ(theme.gradFill->gsLst->gs.size(), 2u);
  r.Read(u"<wps:style><a:fillRef idx=\"1002\"><a:srgbClr val=\"FF0000\"/></a:fillRef></wps:style>");
  ASSERT_NE(r.style, nullptr);
  const EG_FillProperties& copy = r.style->fill;
  EXPECT_EQ(copy.kind, RowOf(u"gradFill")) << "the second background fill, not the first";
  ASSERT_NE(copy.gradFill, nullptr);
  // Equal contents are not enough. Each nested record must be a separate object, or colouring the
  // copy would also colour the theme's entry.
  EXPECT_NE(copy.gradFill, theme.gradFill);
  EXPECT_EQ(copy.gradFill->rotWithShape, theme.gradFill->rotWithShape);
  ASSERT_NE(copy.gradFill->shade, nullptr);
  EXPECT_NE(copy.gradFill->shade, theme.gradFill->shade);
  EXPECT_EQ(copy.gradFill->shade->ang, 5400000);
  ASSERT_NE(copy.gradFill->gsLst, nullptr);
  EXPECT_NE(copy.gradFill->gsLst, theme.gradFill->gsLst);
  const auto& stops = copy.gradFill->gsLst->gs;
  ASSERT_EQ(stops.size(), 2u);
  // The first stop's placeholder halves the luminance of the red reference, and the second takes
  // it as it is.
  const uint32_t expected[] = {kHalfRed, kRed};
  for (size_t i = 0; i < stops.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& themeStop = theme.gradFill->gsLst->gs[i];
    EXPECT_NE(stops[i], themeStop);
    EXPECT_EQ(stops[i]->pos, themeStop->pos);
    EXPECT_EQ(stops[i]->color.rgb, expected[i]);
    EXPECT_TRUE(stops[i]->color.transforms.empty());
    EXPECT_TRUE(IsPlaceholder(themeStop->color)) << "the theme's stop is untouched";
  }
  EXPECT_EQ(theme.gradFill->gsLst->gs[0]->color.transforms.size(), 1u);

  // The next shape's reference finds the theme's placeholders as they were.
  FillReader next;
  // Copying the list copies only its pointers, so both readers use the same entries and any change
  // the first shape had made would show in the second.
  next->themeBgFillStyles = r->themeBgFillStyles;
  next.Read(u"<wps:style><a:fillRef idx=\"1002\"><a:srgbClr val=\"00FF00\"/></a:fillRef></wps:style>");
  ASSERT_NE(next.style, nullptr);
  ASSERT_NE(next.style->fill.gradFill, nullptr);
  ASSERT_NE(next.style->fill.gradFill->gsLst, nullptr);
  ASSERT_EQ(next.style->fill.gradFill->gsLst->gs.size(), 2u);
  EXPECT_EQ(next.style->fill.gradFill->gsLst->gs[1]->color.rgb, kGreen);
  EXPECT_EQ(stops[1]->color.rgb, kRed) << "the first copy is not the second's";
}

// A line reference over a placeholder line: the reference colour (with its own
// transforms) then the placeholder's transforms, and no transform left to apply again.
TEST(StyleRefs, LineReferenceColourTakesThePlaceholdersTransforms) {
  struct Case {
    const char* name;
    std::u16string reference;  // the colour child of a:lnRef
    uint32_t rgb;
    // 0xFFFFFFFF means that no alpha was given; 50% is kept as 50000 thousandths.
    uint32_t alpha;
  };
  // In the last case the reference is blue, 0xFF0000 as a COLORREF, and the placeholder's lumMod
  // brings it to 0x7F0000.
  const Case cases[] = {
      {"a scheme colour", u"<a:schemeClr val=\"accent1\"/>", kHalfRed, 0xFFFFFFFF},
      {"a scheme colour with its own alpha", u"<a:schemeClr val=\"accent1\"><a:alpha val=\"50%\"/></a:schemeClr>",
       kHalfRed, 50000},
      {"an RGB colour", u"<a:srgbClr val=\"0000FF\"/>", 0x7F0000, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillReader r;
    GiveAccent1(*r, kRed);
    // The first line is green and has another width, so an index that was off by one would show in
    // both the width and the colour.
    r->themeLineStyles.push_back(ThemeLine(u"<a:ln w=\"6350\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln>"));
    r->themeLineStyles.push_back(
        ThemeLine(u"<a:ln w=\"12700\"><a:solidFill>" + kHalvedPlaceholder + u"</a:solidFill></a:ln>"));
    r.Read(u"<wps:style><a:lnRef idx=\"2\">" + c.reference + u"</a:lnRef></wps:style>");
    ASSERT_NE(r.style, nullptr);
    const CT_LineProperties& line = r.style->ln;
    EXPECT_EQ(line.w, 12700) << "the second line";
    ASSERT_NE(line.fill.solidFill, nullptr);
    // The fill record inside the line has to be a copy too, since the colour is written into it.
    ASSERT_NE(line.fill.solidFill, r->themeLineStyles[1]->fill.solidFill);
    const EG_ColorChoice& colour = line.fill.solidFill->color;
    EXPECT_EQ(colour.rgb, c.rgb);
    EXPECT_EQ(colour.alpha, c.alpha);
    EXPECT_TRUE(colour.transforms.empty()) << "the transforms are spent";
    const EG_ColorChoice& theme = r->themeLineStyles[1]->fill.solidFill->color;
    EXPECT_TRUE(IsPlaceholder(theme));
    EXPECT_EQ(theme.transforms.size(), 1u) << "the theme's line keeps its transform";
  }
}

// At the end of wps:style the shape's own fill takes what it leaves unset from the
// style's fill; what it sets stays.
TEST(StyleRefs, ShapeTakesTheStylesFillOnlyWhereItHasNone) {
  struct Case {
    const char* name;
    std::u16string own;  // the shape's own fill before its style
    const char16_t* kind;
    uint32_t rgb;  // of the solid fill
  };
  // A solid fill without a colour still counts as unset and takes the green of the style. An
  // explicit noFill counts as set, so nothing replaces it.
  const Case cases[] = {
      {"no fill of its own", u"", u"solidFill", kGreen},
      {"a solid fill of its own", u"<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>", u"solidFill", kBlue},
      {"an empty solid fill takes the colour", u"<a:solidFill/>", u"solidFill", kGreen},
      {"no fill stays no fill", u"<a:noFill/>", u"noFill", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillReader r;
    r->themeFillStyles.push_back(ThemeFill(u"<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"));
    // The shape must be there before the fragment is read, because its fill is completed when
    // wps:style ends.
    qo::ooxml::CT_ShapeProperties& spPr = r.GiveShape();
    r.Read(c.own + u"<wps:style><a:fillRef idx=\"1\"><a:srgbClr val=\"00FF00\"/></a:fillRef></wps:style>");
    EXPECT_EQ(spPr.fill.kind, RowOf(c.kind));
    // An rgb of 0 marks the case that ends without a solid fill, so there is no colour to compare.
    if (c.rgb) {
      ASSERT_NE(spPr.fill.solidFill, nullptr);
      EXPECT_EQ(spPr.fill.solidFill->color.rgb, c.rgb);
      EXPECT_NE(spPr.fill.solidFill, r->themeFillStyles[0]->solidFill) << "the theme's record is not shared";
    }
    EXPECT_TRUE(IsPlaceholder(r->themeFillStyles[0]->solidFill->color));
  }
}

}  // namespace
}  // namespace zvtest
