// wps:style's references into the theme's style lists: which entry an index names, the
// copy a reference makes, and what the shape takes from it at the style's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fillreader.h"
#include "import/drawing/records.h"

namespace zvtest {
namespace {

using qo::ooxml::CT_LineProperties;
using qo::ooxml::EG_FillProperties;

// A theme with three fill styles, two background fills and two line styles, each
// told apart by its kind or width.
void GiveTheme(qo::CImport& object) {
  for (const char16_t* kind : {u"noFill", u"grpFill", u"noFill"}) {
    object.themeFillStyles.push_back(std::make_shared<EG_FillProperties>());
    object.themeFillStyles.back()->kind = RowOf(kind);
  }
  for (int i = 0; i < 2; ++i) object.themeBgFillStyles.push_back(std::make_shared<EG_FillProperties>());
  for (int32_t w : {6350, 12700}) {
    object.themeLineStyles.push_back(std::make_shared<CT_LineProperties>());
    object.themeLineStyles.back()->w = w;
  }
}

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
    FillReader read;
    read.Read(u"<wps:style><a:fillRef idx=\"" + std::u16string(c.idx, c.idx + std::char_traits<char>::length(c.idx)) +
              u"\"/></wps:style>");
    ASSERT_NE(read.style, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(read.style->fillRef.idx), idx) << "the index is kept as read";
  }
}

TEST(StyleRefs, LineReferenceIndexes) {
  FillReader r;
  GiveTheme(*r);
  EXPECT_EQ(r->ThemeLineOfReference(0), nullptr);
  EXPECT_EQ(r->ThemeLineOfReference(1), r->themeLineStyles[0].get());
  EXPECT_EQ(r->ThemeLineOfReference(2), r->themeLineStyles[1].get());
  EXPECT_EQ(r->ThemeLineOfReference(3), nullptr);
  EXPECT_EQ(r->ThemeLineOfReference(1001), nullptr) << "lines have no background list";
}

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
    GiveTheme(*r);
    r.Read(u"<wps:style>" + c.children + u"</wps:style>");
    ASSERT_NE(r.style, nullptr);
    EXPECT_EQ(r.style->lnRef.idx, c.lnRef);
    EXPECT_EQ(r.style->fillRef.idx, c.fillRef);
    EXPECT_EQ(r.style->effectRef.idx, -1) << "effect references are not read";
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
  EXPECT_EQ(r.style->fillRef.color.element, -1) << "an index past the list reads no colour";
  EXPECT_EQ(r.style->fillRef.idx, 4);
}

}  // namespace
}  // namespace zvtest
