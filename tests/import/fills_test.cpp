// Fill elements as the fill reader leaves them in a fill choice: the kind of the last
// one, the records of each form read, gradients with their stops in document order and
// their shade, patterns by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "import/drawing/records.h"
#include "fillreader.h"

namespace zvtest {
namespace {

using qo::ooxml::CT_GradientFillProperties;
using qo::ooxml::CT_RelativeRect;
using qo::ooxml::EG_FillProperties;

// Parses small fragments through FillReader and compares the records left behind with expected
// values, mostly by turning them into short strings. A FillReader keeps one fill choice for its
// whole fragment, so sibling fill elements act on the same records in document order, and a new
// reader is made for each case to start empty. Two marks stand for a missing value: -1 where a
// negative number can't occur in the field, and this constant for rectangle edges and for
// booleans, so that a given 0 or a negative edge stays distinct.
constexpr int32_t kUnset = static_cast<int32_t>(0x80000000);

// The kind by name and the records that exist: "gradFill solid grad".
std::string Describe(const EG_FillProperties& f) {
  struct Kind {
    const char16_t* row;
    const char* name;
  };
  const Kind kinds[] = {{u"noFill", "noFill"},     {u"solidFill", "solidFill"}, {u"gradFill", "gradFill"},
                        {u"blipFill", "blipFill"}, {u"pattFill", "pattFill"},   {u"grpFill", "grpFill"}};
  std::string s = "none";
  for (const Kind& k : kinds) {
    if (f.kind == RowOf(k.row)) s = k.name;
  }
  if (f.solidFill) s += " solid";
  if (f.gradFill) s += " grad";
  if (f.blipFill) s += " blip";
  if (f.pattFill) s += " patt";
  return s;
}

// Edges come out as left, top, right, bottom. "unset" means the rectangle's element was never
// read; once it has been read, an edge without an attribute is 0, so r="-5000" alone gives "0 0
// -5000 0".
std::string Rect(const CT_RelativeRect& r) {
  auto v = [](int32_t x) { return x == kUnset ? std::string("unset") : std::to_string(x); };
  return v(r.l) + " " + v(r.t) + " " + v(r.r) + " " + v(r.b);
}

// The consumed count shows which children the fill reader claimed, including those whose kind was
// later replaced. Names are matched together with their namespace: the Strict form of DrawingML
// counts as the same element, but solidFill in the w namespace does not.
TEST(Fills, ChoiceKindsAndRecords) {
  struct Case {
    const char* name;
    std::u16string children;
    std::string fill;
    int consumed;
  };
  const Case cases[] = {
      {"no fill", u"<a:noFill/>", "noFill", 1},
      {"a group fill has its own row", u"<a:grpFill/>", "grpFill", 1},
      {"a solid fill without a colour", u"<a:solidFill/>", "solidFill solid", 1},
      {"a later fill replaces the kind and the earlier record stays", u"<a:solidFill/><a:gradFill/>",
       "gradFill solid grad", 2},
      {"a later fill of the same form replaces the record", u"<a:pattFill prst=\"horz\"/><a:pattFill/>",
       "pattFill patt", 2},
      {"no fill after a picture fill keeps the picture's record", u"<a:blipFill/><a:noFill/>", "noFill blip", 2},
      {"the Strict namespace", u"<s:gradFill/>", "gradFill grad", 1},
      {"other elements are left alone", u"<a:prstGeom prst=\"rect\"/><a:ln/><a:effectLst/>", "none", 0},
      {"a fill name outside DrawingML is no fill", u"<w:solidFill/><wps:noFill/>", "none", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillReader r;
    r.Read(c.children);
    EXPECT_EQ(Describe(r.fill), c.fill);
    EXPECT_EQ(r.consumed, c.consumed);
  }
}

// The embed value is kept as the relationship id's text. The empty fillRect must give four zeros
// and not the unset mark, since the element is present.
TEST(Fills, PictureFillGoesToTheBlipReader) {
  FillReader r;
  r.Read(u"<a:blipFill rotWithShape=\"0\"><a:blip r:embed=\"rId7\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>");
  ASSERT_NE(r.fill.blipFill, nullptr);
  ASSERT_NE(r.fill.blipFill->blip, nullptr);
  EXPECT_EQ(r.fill.blipFill->blip->embed, u"rId7");
  EXPECT_EQ(r.fill.blipFill->rotWithShape, 0);
  EXPECT_EQ(r.fill.blipFill->mode, RowOf(u"stretch"));
  EXPECT_EQ(Rect(r.fill.blipFill->fillRect), "0 0 0 0");
}

TEST(Fills, GradientStopsShadeAndTile) {
  struct Case {
    const char* name;
    std::u16string gradient;
    std::string positions;  // the stops in document order
    // The shade is the element row of lin or path, or -1 for none. When it is -1, the angle,
    // scaled, path and fillToRect columns are not compared.
    int32_t shade, ang, scaled, path;
    std::string fillToRect, tileRect;
    int32_t flip, rotWithShape;
  };
  const int32_t lin = RowOf(u"lin"), path = RowOf(u"path");
  const std::string unset = "unset unset unset unset";
  // In the first case 50% becomes 50000, while 100001, -1 and a missing position leave 0; a:other
  // adds no stop. An angle of 5400000 is 90 degrees at 60000 to the degree, and 21600001 is just
  // past a full turn, so it stays -1. A boolean that can't be read becomes 1, but an absent one
  // stays unset. A path after a lin starts a new shade, which is why the earlier angle of 60000 is
  // gone.
  const Case cases[] = {
      {"stops stay in document order; a position out of range keeps 0",
       u"<a:gradFill><a:gsLst><a:gs pos=\"100000\"/><a:gs pos=\"0\"/><a:gs pos=\"100001\"/><a:gs pos=\"50%\"/>"
       u"<a:gs/><a:gs pos=\"-1\"/><a:other pos=\"7\"/></a:gsLst></a:gradFill>",
       "100000 0 0 50000 0 0", -1, -1, kUnset, -1, unset, unset, -1, kUnset},
      {"a linear shade", u"<a:gradFill flip=\"xy\" rotWithShape=\"1\"><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>",
       "", lin, 5400000, 0, -1, unset, unset, 2, 1},
      {"an angle out of range and a rejected boolean",
       u"<a:gradFill flip=\"XY\" rotWithShape=\"often\"><a:lin ang=\"21600001\" scaled=\"x\"/></a:gradFill>", "", lin,
       -1, 1, -1, unset, unset, -1, 1},
      {"a path shade replaces the linear one",
       u"<a:gradFill><a:lin ang=\"60000\"/><a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50%\"/></a:path>"
       u"</a:gradFill>",
       "", path, -1, kUnset, 0, "50000 50000 0 0", unset, -1, kUnset},
      {"a path without its rectangle", u"<a:gradFill><a:path path=\"shape\"/></a:gradFill>", "", path, -1, kUnset, 2,
       unset, unset, -1, kUnset},
      {"the tile rectangle; a fill rectangle outside a:path is not read",
       u"<a:gradFill><a:tileRect r=\"-5000\"/><a:fillToRect l=\"1\"/></a:gradFill>", "", -1, -1, kUnset, -1, unset,
       "0 0 -5000 0", -1, kUnset},
      {"a second stop list replaces the first",
       u"<a:gradFill><a:gsLst><a:gs pos=\"1\"/></a:gsLst><a:gsLst><a:gs pos=\"2\"/><a:gs pos=\"3\"/></a:gsLst>"
       u"</a:gradFill>",
       "2 3", -1, -1, kUnset, -1, unset, unset, -1, kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillReader r;
    r.Read(c.gradient);
    ASSERT_NE(r.fill.gradFill, nullptr);
    const CT_GradientFillProperties& g = *r.fill.gradFill;
    std::string positions;
    if (g.gsLst) {
      for (const auto& stop : g.gsLst->gs) {
        if (!positions.empty()) positions += ' ';
        positions += std::to_string(stop->pos);
      }
    }
    EXPECT_EQ(positions, c.positions);
    // No case has an empty stop list, so an empty expected string stands for no list at all.
    EXPECT_EQ(g.gsLst != nullptr, !c.positions.empty());
    EXPECT_EQ(g.shade ? g.shade->kind : -1, c.shade);
    if (g.shade) {
      EXPECT_EQ(g.shade->ang, c.ang);
      EXPECT_EQ(g.shade->scaled, c.scaled);
      EXPECT_EQ(g.shade->path, c.path);
      EXPECT_EQ(Rect(g.shade->fillToRect), c.fillToRect);
    }
    EXPECT_EQ(Rect(g.tileRect), c.tileRect);
    EXPECT_EQ(g.flip, c.flip);
    EXPECT_EQ(g.rotWithShape, c.rotWithShape);
  }
}

// Names must match in full and in case: "pct" is only a prefix of table entries, "zigZags" runs
// past one, and "Cross" differs in its capital. The child elements in the fragment check that
// reading colours or an unknown child leaves the index alone.
TEST(Fills, PatternNames) {
  struct Case {
    std::u16string prst;
    int32_t index;
  };
  // The first, the last, neighbours that share a prefix, and words not in the table.
  const Case cases[] = {{u"cross", 0},      {u"zigZag", 53}, {u"pct5", 32},  {u"pct50", 33},
                        {u"ltHorz", 21},    {u"smConfetti", 42}, {u"Cross", -1}, {u"pct", -1},
                        {u"zigZags", -1},   {u"", -1}};
  for (const Case& c : cases) {
    // Copying char by char narrows UTF-16 to bytes, which works because the names here are plain
    // ASCII.
    SCOPED_TRACE(std::string(c.prst.begin(), c.prst.end()));
    FillReader r;
    r.Read(u"<a:pattFill prst=\"" + c.prst + u"\"><a:fgClr/><a:bgClr/><a:other/></a:pattFill>");
    ASSERT_NE(r.fill.pattFill, nullptr);
    EXPECT_EQ(r.fill.pattFill->prst, c.index);
  }
  FillReader r;
  r.Read(u"<a:pattFill/>");
  ASSERT_NE(r.fill.pattFill, nullptr);
  EXPECT_EQ(r.fill.pattFill->prst, -1) << "no name stays unset";
}

// One fragment can cover three forms because each keeps its own record after the kind moves on to
// pattFill. Markup colours are written red first but stored with red in the low byte, so "102030"
// becomes 0x302010. The alpha stays in the markup's scale, 40000 for 40 percent, and is not turned
// into a host opacity at this stage.
TEST(Fills, ColoursOfEachForm) {
  FillReader r;
  r.Read(u"<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
         u"<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"00FF00\"/></a:gs>"
         u"<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"><a:alpha val=\"40000\"/></a:srgbClr></a:gs></a:gsLst></a:gradFill>"
         u"<a:pattFill prst=\"pct5\"><a:fgClr><a:srgbClr val=\"102030\"/></a:fgClr><a:bgClr><a:srgbClr val=\"405060\"/></a:bgClr></a:pattFill>");
  ASSERT_NE(r.fill.solidFill, nullptr);
  EXPECT_EQ(r.fill.solidFill->color.rgb, 0x0000FFu);
  ASSERT_NE(r.fill.gradFill, nullptr);
  ASSERT_NE(r.fill.gradFill->gsLst, nullptr);
  ASSERT_EQ(r.fill.gradFill->gsLst->gs.size(), 2u);
  EXPECT_EQ(r.fill.gradFill->gsLst->gs[0]->color.rgb, 0x00FF00u);
  EXPECT_EQ(r.fill.gradFill->gsLst->gs[1]->color.rgb, 0xFF0000u);
  EXPECT_EQ(r.fill.gradFill->gsLst->gs[1]->color.alpha, 40000u);
  ASSERT_NE(r.fill.pattFill, nullptr);
  EXPECT_EQ(r.fill.pattFill->fgClr.rgb, 0x302010u);
  EXPECT_EQ(r.fill.pattFill->bgClr.rgb, 0x605040u);
  EXPECT_EQ(r.fill.kind, RowOf(u"pattFill"));
}

}  // namespace
}  // namespace zvtest
