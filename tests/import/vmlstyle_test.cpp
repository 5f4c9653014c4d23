// VML attributes on a shape item: the style attribute's declarations (stop rules,
// default units, pixels by the window's dots per inch, percents, placement keywords,
// z-index) and the common, stroke, fill and coordinate readers.
#include <gtest/gtest.h>

#include <string>

#include "hostdoc/objects.h"
#include "foundation/vocabulary/vmlwords.h"
#include "import/import.h"
#include "tests/import/linkfixture.h"
#include "tests/import/vmlfragment.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using namespace qo;

constexpr i32 kUnset = static_cast<i32>(0x80000000);

// The fields a style can set, those at their defaults left out.
std::string Describe(const CFIShape& s) {
  std::string out = std::to_string(s.left) + " " + std::to_string(s.top) + " " + std::to_string(s.right) + " " +
                    std::to_string(s.bottom);
  const auto flag = [&](u32 bit, const char* word) {
    if (s.flags & bit) out += std::string(" ") + word;
  };
  const auto field = [&](const char* name, i32 value, i32 unset) {
    if (value != unset) out += std::string(" ") + name + "=" + std::to_string(value);
  };
  flag(item_flag::kDropped, "dropped");
  flag(item_flag::kInline, "inline");
  flag(item_flag::kFloating, "floating");
  flag(item_flag::kOwnGraphic, "own");
  flag(item_flag::kBehindText, "behind");
  flag(item_flag::kFixedToPage, "page");
  field("z", s.zOrder, 0);
  field("wpct", s.sizeRelHPercent, kUnset);
  field("hpct", s.sizeRelVPercent, kUnset);
  field("wrel", s.sizeRelH, 1);
  field("hrel", s.sizeRelV, 1);
  field("xpct", s.horzPercent, kUnset);
  field("ypct", s.vertPercent, kUnset);
  field("xalign", s.horzAlign, -1);
  field("yalign", s.vertAlign, -1);
  field("xrel", s.horzRelation, -1);
  field("yrel", s.vertRelation, -1);
  field("distL", s.distLeft, 180);
  field("distT", s.distTop, 0);
  return out;
}

struct StyleCase {
  const char* name;
  std::u16string style;
  bool inGroup;
  std::string expected;  // after the size rule
};

// A top-level item starts as a v:shape of a w:pict: floating, and inline unless placed.
std::string ParsedStyle(const std::u16string& style, bool inGroup, u32 dpiX = 96, u32 dpiY = 96) {
  uint64_t cell = 1800;
  CImport imp(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
  imp.NewStory();
  imp.assembly.dpiX = dpiX;
  imp.assembly.dpiY = dpiY;
  if (inGroup) imp.CreateShapeItem(item_flag::kGroup);
  imp.CreateShapeItem(0);
  CFIShape& item = *imp.currentShape;
  if (!inGroup) item.flags |= item_flag::kOwnGraphic;
  imp.ParseVmlStyle(style);
  CImport::SettleVmlSize(item);
  std::string out = Describe(item);
  if (inGroup) {
    // Every group member carries its parent's story and the member flag.
    EXPECT_TRUE(item.flags & item_flag::kGroupMember);
  }
  return out;
}

TEST(VmlStyle, DeclarationsIntoTheItem) {
  const StyleCase cases[] = {
      {"absolute position with margins in points", u"position:absolute;margin-left:10pt;margin-top:20pt;width:100pt;height:50pt",
       false, "200 400 2200 1400 floating"},
      {"numbers without a unit are no lengths at top level", u"width:100;height:50", false, "0 0 0 0 dropped floating own"},
      {"inside a group a number is a coordinate", u"left:10800;width:10800;top:0;height:100", true, "10800 0 21600 100"},
      {"a group coordinate with a unit is the number, rounded", u"left:10.6pt;width:100pt;height:1in", true,
       "11 0 111 1"},
      {"an ignored property between two lengths", u"width:100pt;visibility:hidden;height:50pt", false,
       "0 0 2000 1000 floating own"},
      {"an empty value ends the declarations", u"top:5pt;width: ;height:50pt", false, "0 100 0 0 dropped floating own"},
      {"a name runs to the next colon, over a semicolon", u"width:1pt;height;height:2pt", false,
       "0 0 20 0 dropped floating own"},
      {"a quoted value runs past its semicolon", u"font-family:\"a;b\";width:1pt;height:1pt", false,
       "0 0 20 20 floating own"},
      {"a single-quoted value, blanks before the next name", u"mso-fit:'x;y' ; width:2pt ; height:1pt", false,
       "0 0 40 20 floating own"},
      {"auto leaves the size", u"width:auto;height:auto", false, "0 0 0 0 dropped floating own"},
      {"unknown names are ignored", u"foo:bar;width:1pt;height:1pt", false, "0 0 20 20 floating own"},
      {"percents of the relative size", u"mso-width-percent:1000;mso-height-percent:400;width:1pt;height:1pt", false,
       "0 0 20 20 floating own wpct=100000 hpct=40000"},
      {"-10001 unsets a percent, one out of range leaves it",
       u"mso-width-percent:500;mso-width-percent:-10001;mso-height-percent:300;mso-height-percent:20000;width:1pt;"
       u"height:1pt",
       false, "0 0 20 20 floating own hpct=30000"},
      {"relative sizes by their own words only",
       u"mso-width-relative:margin;mso-height-relative:bottom-margin-area;width:1pt;height:1pt", false,
       "0 0 20 20 floating own wrel=0 hrel=3"},
      {"a word of the other axis leaves the size relation", u"mso-width-relative:top-margin-area;width:1pt;height:1pt",
       false, "0 0 20 20 floating own"},
      {"alignment and relation words",
       u"mso-position-horizontal:center;mso-position-horizontal-relative:text;mso-position-vertical:from-top;"
       u"mso-position-vertical-relative:line;width:1pt;height:1pt",
       false, "0 0 20 20 floating own xalign=2 yalign=1 xrel=2 yrel=3"},
      {"a page relation fixes the item to the page", u"mso-position-vertical-relative:page;width:1pt;height:1pt", false,
       "0 0 20 20 floating own page yrel=1"},
      {"percent positions clear their alignment",
       u"mso-position-horizontal:right;mso-left-percent:250;mso-top-percent:-10001;width:1pt;height:1pt", false,
       "0 0 20 20 floating own xpct=25000"},
      {"an alignment after a percent unsets the percent",
       u"mso-top-percent:100;mso-position-vertical:bottom;width:1pt;height:1pt", false,
       "0 0 20 20 floating own yalign=3"},
      {"wrap distances default to EMU", u"mso-wrap-distance-left:10pt;mso-wrap-distance-top:12700;width:1pt;height:1pt",
       false, "0 0 20 20 floating own distL=200 distT=20"},
      {"z-index behind the text counts from the front class", u"z-index:-251658240;width:1pt;height:1pt", false,
       "0 0 20 20 floating own behind z=251658240"},
      {"z-index below the class range stays negative", u"z-index:-600000000;width:1pt;height:1pt", false,
       "0 0 20 20 floating own behind z=-600000000"},
      {"z-index saturates", u"z-index:99999999999;width:1pt;height:1pt", false,
       "0 0 20 20 floating own z=2147483647"},
      {"static places a top-level item in the line", u"position:static;width:1pt;height:1pt", false,
       "0 0 20 20 inline"},
      {"another position word changes nothing", u"position:relative;width:1pt;height:1pt", false,
       "0 0 20 20 floating own"},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParsedStyle(c.style, c.inGroup), c.expected);
  }
}

TEST(VmlStyle, PixelsUseTheWindowsDotsPerInchOfTheirAxis) {
  EXPECT_EQ(ParsedStyle(u"width:96px;height:96px", false), "0 0 1440 1440 floating own");
  // 120 across, 96 down: a width in pixels is narrower, a height the same.
  EXPECT_EQ(ParsedStyle(u"left:12px;width:96px;top:12px;height:96px", false, 120, 96),
            "144 180 1296 1620 floating own");
}

// ---- the attribute readers, through the cursor of a v:rect or v:group element

struct ReaderImport {
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  CFIShape* item = nullptr;

  // The element's attributes read as a shape's (group: as a group's, without the fill
  // reader's fallback being any different).
  void Read(const std::u16string& attributes, bool group) {
    imp.NewStory();
    const std::u16string xml = u"<v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\""
                               u" xmlns:o=\"urn:schemas-microsoft-com:office:office\" " +
                               attributes + u"/>";
    ParseFragment(imp, xml, [&](CImport& i) {
      i.CreateShapeItem(group ? item_flag::kGroup : 0);
      item = i.currentShape;
      while (i.NextAttribute()) {
        if (!i.ReadVmlCommonAttribute()) i.ReadVmlStrokeAttribute();
      }
    });
  }
  std::string Name() const { return Shown(std::u16string(imp.assembly.objectNames.GetString(item->nameId))); }
};

TEST(VmlAttributes, ReadersTakeTheirAttributes) {
  struct Case {
    const char* name;
    std::u16string attributes;
    bool group;
    void (*check)(const ReaderImport&);
  };
  const Case cases[] = {
      {"o:spt up to 202 is the shape type", u"o:spt=\"202\"", false,
       [](const ReaderImport& r) { EXPECT_EQ(r.item->vmlShapeType, 202); }},
      {"o:spt above 202 is ignored", u"o:spt=\"203\"", false,
       [](const ReaderImport& r) { EXPECT_EQ(r.item->vmlShapeType, 0); }},
      {"o:ole with any text is set", u"o:ole=\"x\"", false,
       [](const ReaderImport& r) { EXPECT_TRUE(r.item->flags & item_flag::kVmlOle); }},
      {"o:ole empty is clear", u"o:ole=\"\"", false,
       [](const ReaderImport& r) { EXPECT_FALSE(r.item->flags & item_flag::kVmlOle); }},
      {"filled f clears the fill", u"filled=\"f\"", false,
       [](const ReaderImport& r) { EXPECT_FALSE(r.item->flags & item_flag::kFilled); }},
      {"filled with another word clears it too", u"filled=\"yes\"", false,
       [](const ReaderImport& r) { EXPECT_FALSE(r.item->flags & item_flag::kFilled); }},
      {"stroked with an unknown word drops the line", u"stroked=\"maybe\"", false,
       [](const ReaderImport& r) { EXPECT_FALSE(r.item->flags & item_flag::kStroked); }},
      {"strokeweight in points", u"strokeweight=\"1pt\"", false,
       [](const ReaderImport& r) { EXPECT_EQ(r.item->strokeWeight, 20); }},
      {"strokeweight as a bare number is EMU", u"strokeweight=\"12700\"", false,
       [](const ReaderImport& r) { EXPECT_EQ(r.item->strokeWeight, 20); }},
      {"a negative strokeweight is ignored", u"strokeweight=\"-1pt\"", false,
       [](const ReaderImport& r) { EXPECT_EQ(r.item->strokeWeight, 15); }},
      {"colours that parse", u"fillcolor=\"#000000\" strokecolor=\"black\"", false,
       [](const ReaderImport& r) {
         EXPECT_EQ(r.item->fillColor, 0u);
         EXPECT_EQ(r.item->strokeColor, 0u);
       }},
      {"a fill colour that does not parse is left", u"fillcolor=\"no colour\"", false,
       [](const ReaderImport& r) { EXPECT_EQ(r.item->fillColor, 0x80000000u); }},
      {"opacity is a 16.16 fraction of the fill", u"opacity=\"0.5\"", false,
       [](const ReaderImport& r) { EXPECT_EQ(r.item->fillOpacity, 0x8000u); }},
      {"coordsize 0,0 of a group stays 0", u"coordsize=\"0,0\"", true,
       [](const ReaderImport& r) {
         EXPECT_EQ(r.item->coordSizeX, 0);
         EXPECT_EQ(r.item->coordSizeY, 0);
       }},
      {"coordsize 0,0 of a shape becomes 1000", u"coordsize=\"0,0\"", false,
       [](const ReaderImport& r) {
         EXPECT_EQ(r.item->coordSizeX, 1000);
         EXPECT_EQ(r.item->coordSizeY, 1000);
       }},
      {"coordsize parted by blanks", u"coordsize=\"21600 10800\"", true,
       [](const ReaderImport& r) {
         EXPECT_EQ(r.item->coordSizeX, 21600);
         EXPECT_EQ(r.item->coordSizeY, 10800);
       }},
      {"coordorigin with its first number missing", u"coordorigin=\",-7\"", true,
       [](const ReaderImport& r) {
         EXPECT_EQ(r.item->coordOriginX, 0);
         EXPECT_EQ(r.item->coordOriginY, -7);
       }},
      {"id names the item", u"id=\"a\" ID=\"b\"", false, [](const ReaderImport& r) { EXPECT_EQ(r.Name(), "a"); }},
      {"ID only when nothing named it", u"ID=\"b\" id=\"a\"", false,
       [](const ReaderImport& r) { EXPECT_EQ(r.Name(), "a"); }},
      {"ID alone names it", u"ID=\"b\"", false, [](const ReaderImport& r) { EXPECT_EQ(r.Name(), "b"); }},
      {"o:allowincell", u"o:allowincell=\"t\"", false,
       [](const ReaderImport& r) { EXPECT_TRUE(r.item->flags & item_flag::kMayLieInCell); }},
      {"a picture bullet is dropped", u"o:bullet=\"x\"", false,
       [](const ReaderImport& r) { EXPECT_TRUE(r.item->flags & item_flag::kDropped); }},
      {"o:bullet false keeps the shape", u"o:bullet=\"f\"", false,
       [](const ReaderImport& r) { EXPECT_FALSE(r.item->flags & item_flag::kDropped); }},
      {"the style attribute goes to the style parser", u"style=\"width:1pt;height:2pt\"", false,
       [](const ReaderImport& r) {
         EXPECT_EQ(r.item->right, 20);
         EXPECT_EQ(r.item->bottom, 40);
       }},
      {"an unprefixed attribute of another name is not taken", u"spt=\"202\" o:filled=\"f\"", false,
       [](const ReaderImport& r) {
         EXPECT_EQ(r.item->vmlShapeType, 0);
         EXPECT_TRUE(r.item->flags & item_flag::kFilled);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderImport r;
    r.Read(c.attributes, c.group);
    ASSERT_NE(r.item, nullptr);
    c.check(r);
  }
}

TEST(VmlAttributes, VmlBooleans) {
  using vml_words::ParseVmlBoolean;
  EXPECT_FALSE(ParseVmlBoolean(u"f", true));
  EXPECT_FALSE(ParseVmlBoolean(u"false", true));
  EXPECT_TRUE(ParseVmlBoolean(u"t", false));
  EXPECT_TRUE(ParseVmlBoolean(u"true", false));
  // ST_OnOff words and other case are not VML's.
  EXPECT_TRUE(ParseVmlBoolean(u"0", true));
  EXPECT_FALSE(ParseVmlBoolean(u"True", false));
}

}  // namespace
}  // namespace zvtest
