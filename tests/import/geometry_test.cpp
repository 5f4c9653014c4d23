// Shape properties as their reader leaves the records: transforms (unset rot of a shape,
// 0 of a group), preset geometry with its rectangle fallback, custom geometry with its
// guides, handles, connection sites, text rectangle and paths, and the limits on path
// commands. A picture reads its pic:spPr through the same reader and imports as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/geometrynames.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using qo::ooxml::AdjAngle;
using qo::ooxml::AdjCoordinate;
using qo::ooxml::CT_AdjPoint2D;
using qo::ooxml::CT_CustomGeometry2D;
using qo::ooxml::CT_GeomGuideList;
using qo::ooxml::CT_GroupShapeProperties;
using qo::ooxml::CT_Path2D;
using qo::ooxml::CT_ShapeProperties;

constexpr int32_t kUnset = static_cast<int32_t>(0x80000000);
constexpr int64_t kUnset64 = static_cast<int64_t>(0x8000000000000000ull);
constexpr int32_t kGuideAngle = 0x7FFFFFFF;
const std::u16string kNs =
    u" xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    u" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    u" xmlns:sa=\"http://purl.oclc.org/ooxml/drawingml/main\"";

consteval int32_t Row(std::u16string_view name) { return static_cast<int32_t>(qo::ElementRow(name)); }
int32_t Preset(const char16_t* name) {
  return qo::FindKeyword(name, qo::ooxml::PresetShapeNames, qo::ooxml::kPresetShapeRows);
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A parse on a fresh import object whose root element goes to `root` with `target` as
// the current record.
void Parse(qo::ChildHandler root, void* target, const std::u16string& xml) {
  uint64_t cell = 1800;
  qo::CImport object(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
  object.CreateCaptureWriter();
  object.currentTarget = target;
  object.BeginParse(qo::import_pass::kStory, root);
  object.ParseWithSaxReader(xml);
  EXPECT_EQ(object.extensionDepth, 0u) << "every extension list ended";
}

// pic:spPr with the attributes and children, read as a picture's child.
CT_ShapeProperties ReadShapeProperties(const std::u16string& attributes, const std::u16string& children) {
  qo::ooxml::CT_Picture picture;
  Parse(qo::SaxReadingCore::AsChildHandler(&qo::CImport::OnPicChild), &picture,
        u"<pic:spPr" + kNs + attributes + u">" + children + u"</pic:spPr>");
  return picture.spPr;
}

// One child of wpg:grpSpPr, read into the group's properties.
CT_GroupShapeProperties ReadGroupChild(const std::u16string& child) {
  CT_GroupShapeProperties props;
  std::u16string xml = child;
  xml.insert(xml.find_first_of(u" />"), kNs);
  Parse(qo::SaxReadingCore::AsChildHandler(&qo::CImport::OnGroupShapePropsChild), &props, xml);
  return props;
}

// ---- the records as text: "unset", a number, or "@guide"

// A guide name with a value other than its marker shows "!value".
std::string GuideText(const std::u16string& guide, bool markerValue) {
  std::string out = "@";
  out += Narrow(guide);
  if (!markerValue) out += "!value";
  return out;
}
std::string Text(const AdjCoordinate& v) {
  if (!v.guide.empty()) return GuideText(v.guide, v.value == kUnset64);
  return v.value == kUnset64 ? "unset" : std::to_string(v.value);
}
std::string Text(const AdjAngle& v) {
  if (!v.guide.empty()) return GuideText(v.guide, v.value == kGuideAngle);
  return v.value == kUnset ? "unset" : std::to_string(v.value);
}
std::string Text(const CT_AdjPoint2D& p) {
  std::string out = "(";
  out += Text(p.x);
  out += ",";
  out += Text(p.y);
  out += ")";
  return out;
}
std::string Text(const CT_GeomGuideList* list) {
  if (!list) return "none";
  std::string out = "[";
  for (const auto& g : list->gd) {
    if (out.size() > 1) out += " ";
    out += Narrow(g.name);
    out += "=";
    out += Narrow(g.fmla);
  }
  out += "]";
  return out;
}
std::string Text(const CT_Path2D& path) {
  std::string out = std::to_string(path.w) + "x" + std::to_string(path.h) + " fill " + std::to_string(path.fill) +
                    (path.stroke ? " stroke" : "") + (path.extrusionOk ? " extrusionOk" : "") + ":";
  for (const auto& c : path.commands) {
    out += " ";
    if (c.kind == Row(u"moveTo")) out += "moveTo" + Text(c.pt);
    else if (c.kind == Row(u"lnTo")) out += "lnTo" + Text(c.lnPt);
    else if (c.kind == Row(u"arcTo")) out += "arcTo(" + Text(c.wR) + "," + Text(c.hR) + "," + Text(c.stAng) + "," + Text(c.swAng) + ")";
    else if (c.kind == Row(u"close")) out += "close";
    else if (c.kind == Row(u"quadBezTo") || c.kind == Row(u"cubicBezTo")) {
      out += c.kind == Row(u"quadBezTo") ? "quad" : "cubic";
      for (const auto& p : c.kind == Row(u"quadBezTo") ? c.quadPts : c.cubicPts) out += Text(p);
    } else {
      out += "kind" + std::to_string(c.kind);
    }
  }
  return out;
}

// ---- transforms and the black-and-white mode

TEST(ShapeGeometry, TransformAndBwMode) {
  struct Case {
    const char* name;
    std::u16string attributes, children;
    std::string xfrm;  // "none" without a transform
    int32_t bwMode;
  };
  const Case cases[] = {
      {"no children", u"", u"", "none", -1},
      {"rot and flipH given", u" bwMode=\"gray\"",
       u"<a:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"10\" y=\"-20\"/><a:ext cx=\"30\" cy=\"40\"/></a:xfrm>",
       "rot 5400000 flipH 1 flipV 0 off 10,-20 ext 30,40", 5},
      {"without rot the shape's rot stays unset", u" bwMode=\"auto\"", u"<a:xfrm flipV=\"true\"/>",
       "rot unset flipH 0 flipV 1 off 0,0 ext 0,0", 0},
      {"values that do not parse keep their fields", u" bwMode=\"Gray\"",
       u"<a:xfrm rot=\"90deg\" flipH=\"on\"><a:off x=\"1\"/><a:ext cx=\"-5\" cy=\"5\"/></a:xfrm>",
       "rot unset flipH 0 flipV 0 off 0,0 ext 0,0", -1},
      {"universal measures in off and ext", u"",
       u"<a:xfrm rot=\"0\"><a:off x=\"1in\" y=\"1pt\"/><a:ext cx=\"720000\" cy=\"0\"/></a:xfrm>",
       "rot 0 flipH 0 flipV 0 off 914400,12700 ext 720000,0", -1},
      {"the Strict row of DrawingML main", u" bwMode=\"white\"",
       u"<sa:xfrm rot=\"-60000\"><sa:off x=\"1\" y=\"2\"/><sa:ext cx=\"3\" cy=\"4\"/></sa:xfrm>",
       "rot -60000 flipH 0 flipV 0 off 1,2 ext 3,4", 10},
      {"a later a:xfrm is a new transform", u"",
       u"<a:xfrm rot=\"1\" flipH=\"1\"><a:off x=\"5\" y=\"5\"/></a:xfrm><a:xfrm><a:ext cx=\"7\" cy=\"8\"/></a:xfrm>",
       "rot unset flipH 0 flipV 0 off 0,0 ext 7,8", -1},
      {"children of a:xfrm in another namespace are not read", u"",
       u"<a:xfrm><pic:off x=\"5\" y=\"5\"/></a:xfrm>", "rot unset flipH 0 flipV 0 off 0,0 ext 0,0", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CT_ShapeProperties s = ReadShapeProperties(c.attributes, c.children);
    std::string xfrm = "none";
    if (s.xfrm) {
      const auto& x = *s.xfrm;
      xfrm = "rot " + (x.rot == kUnset ? std::string("unset") : std::to_string(x.rot)) + " flipH " +
             std::to_string(x.flipH) + " flipV " + std::to_string(x.flipV) + " off " + std::to_string(x.off.x) + "," +
             std::to_string(x.off.y) + " ext " + std::to_string(x.ext.cx) + "," + std::to_string(x.ext.cy);
    }
    EXPECT_EQ(xfrm, c.xfrm);
    EXPECT_EQ(s.bwMode, c.bwMode);
    EXPECT_EQ(s.geometry, -1);
    EXPECT_EQ(s.ln, nullptr);
  }
}

TEST(ShapeGeometry, GroupTransform) {
  struct Case {
    const char* name;
    std::u16string child;
    std::string xfrm;
  };
  const Case cases[] = {
      {"every child, rot absent stays 0",
       u"<a:xfrm flipH=\"1\"><a:off x=\"100\" y=\"200\"/><a:ext cx=\"1000000\" cy=\"500000\"/>"
       u"<a:chOff x=\"1000000\" y=\"0\"/><a:chExt cx=\"2000000\" cy=\"500000\"/></a:xfrm>",
       "rot 0 flipH 1 flipV 0 off 100,200 ext 1000000,500000 chOff 1000000,0 chExt 2000000,500000"},
      {"rot given; chExt that does not parse is 0 by 0",
       u"<a:xfrm rot=\"60000\" flipV=\"1\"><a:chOff x=\"-5\" y=\"-6\"/><a:chExt cx=\"1\" cy=\"x\"/></a:xfrm>",
       "rot 60000 flipH 0 flipV 1 off 0,0 ext 0,0 chOff -5,-6 chExt 0,0"},
      {"offsets near the coordinate limit",
       u"<a:xfrm><a:off x=\"27273042316900\" y=\"-27273042316900\"/><a:chOff x=\"27273042316900\" y=\"0\"/>"
       u"<a:chExt cx=\"27273042316900\" cy=\"27273042316900\"/></a:xfrm>",
       "rot 0 flipH 0 flipV 0 off 27273042316900,-27273042316900 ext 0,0 chOff 27273042316900,0 "
       "chExt 27273042316900,27273042316900"},
      {"a coordinate beyond the limit is not read", u"<a:xfrm><a:chOff x=\"27273042316901\" y=\"1\"/></a:xfrm>",
       "rot 0 flipH 0 flipV 0 off 0,0 ext 0,0 chOff 0,1 chExt 0,0"},
      {"an extension list is no transform",
       u"<a:extLst><a:ext uri=\"{00000000-0000-0000-0000-000000000000}\"><a:xfrm rot=\"1\"/></a:ext></a:extLst>",
       "none"},
      {"a 3-D scene is ignored", u"<a:scene3d><a:xfrm rot=\"1\"/></a:scene3d>", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CT_GroupShapeProperties g = ReadGroupChild(c.child);
    std::string xfrm = "none";
    if (g.xfrm) {
      const auto& x = *g.xfrm;
      auto pair = [](int64_t a, int64_t b) { return std::to_string(a) + "," + std::to_string(b); };
      xfrm = "rot " + std::to_string(x.rot) + " flipH " + std::to_string(x.flipH) + " flipV " +
             std::to_string(x.flipV) + " off " + pair(x.off.x, x.off.y) + " ext " + pair(x.ext.cx, x.ext.cy) +
             " chOff " + pair(x.chOff.x, x.chOff.y) + " chExt " + pair(x.chExt.cx, x.chExt.cy);
    }
    EXPECT_EQ(xfrm, c.xfrm);
  }
}

// ---- preset geometry

TEST(ShapeGeometry, PresetGeometry) {
  struct Case {
    const char* name;
    std::u16string children;
    int32_t prst;
    std::string avLst;
  };
  const int32_t rect = qo::ooxml::kPresetRect;
  const Case cases[] = {
      {"roundRect with one guide",
       u"<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 16667\"/></a:avLst></a:prstGeom>",
       Preset(u"roundRect"), "[adj=val 16667]"},
      {"the first name of the table", u"<a:prstGeom prst=\"accentBorderCallout1\"/>", 0, "none"},
      {"the last name", u"<a:prstGeom prst=\"wedgeRoundRectCallout\"><a:avLst/></a:prstGeom>",
       static_cast<int32_t>(qo::ooxml::kPresetShapeRows) - 1, "[]"},
      {"an unknown prst is a rectangle without its guides",
       u"<a:prstGeom prst=\"roundedRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 1\"/></a:avLst></a:prstGeom>", rect,
       "none"},
      {"names are looked up exactly", u"<a:prstGeom prst=\"RoundRect\"><a:avLst/></a:prstGeom>", rect, "none"},
      {"a missing prst is a rectangle", u"<a:prstGeom><a:avLst><a:gd name=\"a\" fmla=\"val 1\"/></a:avLst></a:prstGeom>",
       rect, "none"},
      {"guides without a name or a formula are dropped",
       u"<a:prstGeom prst=\"star5\"><a:avLst><a:gd name=\"adj\"/><a:gd fmla=\"val 1\"/><a:gd name=\"\" fmla=\"val 2\"/>"
       u"<a:gd name=\"hf\" fmla=\"val 105146\"/><a:gd name=\"vf\" fmla=\"val 110557\"/></a:avLst></a:prstGeom>",
       Preset(u"star5"), "[hf=val 105146 vf=val 110557]"},
      {"a later a:avLst replaces the earlier one",
       u"<a:prstGeom prst=\"can\"><a:avLst><a:gd name=\"a\" fmla=\"val 1\"/></a:avLst>"
       u"<a:avLst><a:gd name=\"b\" fmla=\"val 2\"/></a:avLst></a:prstGeom>",
       Preset(u"can"), "[b=val 2]"},
      {"children other than a:avLst and a:gd are ignored",
       u"<a:prstGeom prst=\"can\"><a:gdLst><a:gd name=\"a\" fmla=\"val 1\"/></a:gdLst>"
       u"<a:avLst><a:other name=\"a\" fmla=\"val 1\"/></a:avLst></a:prstGeom>",
       Preset(u"can"), "[]"},
      {"a later unknown prst drops the earlier element's guides",
       u"<a:prstGeom prst=\"can\"><a:avLst><a:gd name=\"a\" fmla=\"val 1\"/></a:avLst></a:prstGeom>"
       u"<a:prstGeom prst=\"nothing\"/>",
       rect, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CT_ShapeProperties s = ReadShapeProperties(u"", c.children);
    EXPECT_EQ(s.geometry, Row(u"prstGeom"));
    EXPECT_EQ(s.prstGeom.prst, c.prst);
    EXPECT_EQ(Text(s.prstGeom.avLst.get()), c.avLst);
    EXPECT_EQ(s.custGeom, nullptr);
  }
  // The geometry row names the element that came last; the other record stays.
  CT_ShapeProperties s = ReadShapeProperties(u"", u"<a:prstGeom prst=\"can\"/><a:custGeom/>");
  EXPECT_EQ(s.geometry, Row(u"custGeom"));
  ASSERT_NE(s.custGeom, nullptr);
  EXPECT_EQ(s.prstGeom.prst, Preset(u"can"));
  s = ReadShapeProperties(u"", u"<a:custGeom/><a:prstGeom prst=\"can\"/>");
  EXPECT_EQ(s.geometry, Row(u"prstGeom"));
}

// ---- custom geometry

TEST(ShapeGeometry, CustomGeometryListsHandlesSitesAndRect) {
  const CT_ShapeProperties s = ReadShapeProperties(
      u"",
      u"<a:custGeom>"
      u"<a:avLst><a:gd name=\"adj1\" fmla=\"val 50000\"/><a:gd name=\"adj2\"/></a:avLst>"
      u"<a:gdLst><a:gd name=\"g1\" fmla=\"*/ w adj1 100000\"/><a:gd name=\"g2\" fmla=\"+- g1 0 1\"/></a:gdLst>"
      u"<a:ahLst>"
      u"<a:ahXY gdRefX=\"adj1\" minX=\"0\" maxX=\"adj2\" minY=\"1in\"><a:pos x=\"g1\" y=\"10\"/><a:other/></a:ahXY>"
      u"<a:ahPolar gdRefR=\"adj1\" gdRefAng=\"adj2\" minR=\"-7\" maxR=\"\" minAng=\"-5\" maxAng=\"cd4\">"
      u"<a:pos x=\"1\"/></a:ahPolar>"
      u"<a:ahOther/>"
      u"<a:ahXY><a:pos x=\"1\" y=\"1\"/><a:pos y=\"2\"/></a:ahXY>"
      u"</a:ahLst>"
      u"<a:cxnLst><a:cxn ang=\"cd4\"><a:pos x=\"hc\" y=\"t\"/></a:cxn><a:cxn ang=\"5400000\"/><a:site/>"
      u"<a:cxn ang=\"\"><a:pos x=\"3\" y=\"4\"/></a:cxn></a:cxnLst>"
      u"<a:rect l=\"l\" t=\"10\" r=\"1pt\"><a:pos x=\"1\" y=\"1\"/></a:rect>"
      u"<a:pathLst/>"
      u"</a:custGeom>");
  EXPECT_EQ(s.geometry, Row(u"custGeom"));
  ASSERT_NE(s.custGeom, nullptr);
  const CT_CustomGeometry2D& g = *s.custGeom;
  EXPECT_EQ(Text(g.avLst.get()), "[adj1=val 50000]") << "a guide without a formula is dropped";
  EXPECT_EQ(Text(g.gdLst.get()), "[g1=*/ w adj1 100000 g2=+- g1 0 1]");

  ASSERT_NE(g.ahLst, nullptr);
  ASSERT_EQ(g.ahLst->handles.size(), 3u) << "an element that is no handle adds none";
  const auto& xy = g.ahLst->handles[0];
  EXPECT_EQ(xy.kind, Row(u"ahXY"));
  ASSERT_NE(xy.xy, nullptr);
  EXPECT_EQ(xy.polar, nullptr);
  EXPECT_EQ(Narrow(xy.xy->gdRefX), "adj1");
  EXPECT_EQ(Narrow(xy.xy->gdRefY), "");
  EXPECT_EQ(Text(xy.xy->minX) + " " + Text(xy.xy->maxX) + " " + Text(xy.xy->minY) + " " + Text(xy.xy->maxY),
            "0 @adj2 914400 unset");
  EXPECT_EQ(Text(xy.xy->pos), "(@g1,10)");
  const auto& polar = g.ahLst->handles[1];
  EXPECT_EQ(polar.kind, Row(u"ahPolar"));
  ASSERT_NE(polar.polar, nullptr);
  EXPECT_EQ(polar.xy, nullptr);
  EXPECT_EQ(Narrow(polar.polar->gdRefR) + " " + Narrow(polar.polar->gdRefAng), "adj1 adj2");
  EXPECT_EQ(Text(polar.polar->minR) + " " + Text(polar.polar->maxR) + " " + Text(polar.polar->minAng) + " " +
                Text(polar.polar->maxAng),
            "-7 unset -5 @cd4")
      << "an empty text leaves its value unset";
  EXPECT_EQ(Text(polar.polar->pos), "(1,unset)");
  EXPECT_EQ(Text(g.ahLst->handles[2].xy->pos), "(unset,2)") << "a later a:pos replaces the point whole";

  ASSERT_NE(g.cxnLst, nullptr);
  ASSERT_EQ(g.cxnLst->cxn.size(), 3u);
  EXPECT_EQ(Text(g.cxnLst->cxn[0].ang) + " " + Text(g.cxnLst->cxn[0].pos), "@cd4 (@hc,@t)");
  EXPECT_EQ(Text(g.cxnLst->cxn[1].ang) + " " + Text(g.cxnLst->cxn[1].pos), "5400000 (unset,unset)");
  EXPECT_EQ(Text(g.cxnLst->cxn[2].ang) + " " + Text(g.cxnLst->cxn[2].pos), "unset (3,4)");

  ASSERT_NE(g.rect, nullptr);
  EXPECT_EQ(Text(g.rect->l) + " " + Text(g.rect->t) + " " + Text(g.rect->r) + " " + Text(g.rect->b),
            "@l 10 12700 unset");
  EXPECT_TRUE(g.pathLst.empty());
}

TEST(ShapeGeometry, CustomGeometryStartsEmpty) {
  const CT_ShapeProperties s = ReadShapeProperties(
      u"", u"<a:custGeom><a:avLst><a:gd name=\"a\" fmla=\"val 1\"/></a:avLst><a:rect l=\"1\"/></a:custGeom>"
           u"<a:custGeom><a:unknown/><a:gd name=\"b\" fmla=\"val 2\"/></a:custGeom>");
  ASSERT_NE(s.custGeom, nullptr);
  EXPECT_EQ(s.custGeom->avLst, nullptr) << "a later a:custGeom is a new geometry";
  EXPECT_EQ(s.custGeom->gdLst, nullptr);
  EXPECT_EQ(s.custGeom->ahLst, nullptr);
  EXPECT_EQ(s.custGeom->cxnLst, nullptr);
  EXPECT_EQ(s.custGeom->rect, nullptr);
  EXPECT_TRUE(s.custGeom->pathLst.empty());
}

TEST(ShapeGeometry, Paths) {
  struct Case {
    const char* name;
    std::u16string paths;  // the children of a:pathLst
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a bare path takes the defaults", u"<a:path/>", {"0x0 fill 5 stroke extrusionOk:"}},
      {"path attributes", u"<a:path w=\"21600\" h=\"43200\" fill=\"none\" stroke=\"0\" extrusionOk=\"false\"/>",
       {"21600x43200 fill 4:"}},
      {"a fill word not in the table and values that do not parse",
       u"<a:path w=\"-1\" h=\"x\" fill=\"Norm\" stroke=\"off\"/>", {"0x0 fill -1 stroke extrusionOk:"}},
      {"moveTo and lnTo keep their last a:pt whole",
       u"<a:path><a:moveTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\"/></a:moveTo><a:lnTo><a:pt x=\"w\" y=\"h\"/>"
       u"<a:other x=\"9\" y=\"9\"/></a:lnTo><a:close/></a:path>",
       {"0x0 fill 5 stroke extrusionOk: moveTo(3,unset) lnTo(@w,@h) close"}},
      {"arcTo attributes; an empty angle stays unset",
       u"<a:path><a:arcTo wR=\"10\" hR=\"hd2\" stAng=\"-15\" swAng=\"\"><a:pt x=\"1\" y=\"1\"/></a:arcTo>"
       u"<a:arcTo stAng=\"cd2\" swAng=\"2147483647\"/></a:path>",
       {"0x0 fill 5 stroke extrusionOk: arcTo(10,@hd2,-15,unset) arcTo(unset,unset,@cd2,2147483647)"}},
      {"quadBezTo keeps two points, cubicBezTo three",
       u"<a:path><a:quadBezTo><a:pt x=\"1\" y=\"1\"/><a:pt x=\"2\" y=\"2\"/><a:pt x=\"3\" y=\"3\"/></a:quadBezTo>"
       u"<a:cubicBezTo><a:pt x=\"1\" y=\"1\"/><a:pt x=\"2\" y=\"2\"/><a:pt x=\"3\" y=\"3\"/><a:pt x=\"4\" y=\"4\"/>"
       u"</a:cubicBezTo></a:path>",
       {"0x0 fill 5 stroke extrusionOk: quad(1,1)(2,2) cubic(1,1)(2,2)(3,3)"}},
      {"fewer points are kept as given",
       u"<a:path><a:cubicBezTo><a:pt x=\"1\" y=\"1\"/><a:other/><a:pt y=\"2\"/></a:cubicBezTo><a:quadBezTo/></a:path>",
       {"0x0 fill 5 stroke extrusionOk: cubic(1,1)(unset,2) quad"}},
      {"an unknown command is removed, the others keep their order",
       u"<a:path><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:curveTo><a:pt x=\"5\" y=\"5\"/></a:curveTo>"
       u"<pic:close/><a:lnTo><a:pt x=\"1\" y=\"0\"/></a:lnTo><a:close/></a:path>",
       {"0x0 fill 5 stroke extrusionOk: moveTo(0,0) lnTo(1,0) close"}},
      {"several paths in order; other elements of a:pathLst are ignored",
       u"<a:path w=\"1\"><a:close/></a:path><a:other w=\"5\"/><sa:path w=\"2\" fill=\"darken\"/>",
       {"1x0 fill 5 stroke extrusionOk: close", "2x0 fill 0 stroke extrusionOk:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CT_ShapeProperties s =
        ReadShapeProperties(u"", u"<a:custGeom><a:pathLst>" + c.paths + u"</a:pathLst></a:custGeom>");
    ASSERT_NE(s.custGeom, nullptr);
    std::vector<std::string> got;
    for (const CT_Path2D& p : s.custGeom->pathLst) got.push_back(Text(p));
    EXPECT_EQ(got, c.expected);
  }
}

// The outline and the properties' other children leave the geometry reader where it
// was: what follows them is still read.
TEST(ShapeGeometry, OtherChildrenDoNotDisturbTheReader) {
  const CT_ShapeProperties s = ReadShapeProperties(
      u" bwMode=\"black\"",
      u"<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:prstGeom prst=\"can\"/></a:ln>"
      u"<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
      u"<a:effectLst><a:outerShdw><a:xfrm rot=\"9\"/></a:outerShdw></a:effectLst>"
      u"<a:scene3d><a:camera prst=\"orthographicFront\"/></a:scene3d><a:sp3d/>"
      u"<a:extLst><a:ext uri=\"{00000000-0000-0000-0000-000000000000}\"><a:xfrm rot=\"8\"/></a:ext></a:extLst>"
      u"<pic:xfrm rot=\"7\"/>"
      u"<a:xfrm rot=\"60000\"><a:off x=\"1\" y=\"2\"/></a:xfrm><a:prstGeom prst=\"ellipse\"/>");
  ASSERT_NE(s.ln, nullptr) << "a:ln makes the outline record";
  ASSERT_NE(s.xfrm, nullptr);
  EXPECT_EQ(s.xfrm->rot, 60000) << "only the properties' own a:xfrm";
  EXPECT_EQ(s.xfrm->off.y, 2);
  EXPECT_EQ(s.geometry, Row(u"prstGeom"));
  EXPECT_EQ(s.prstGeom.prst, Preset(u"ellipse"));
  EXPECT_EQ(s.bwMode, 1);
}

// A picture takes its properties from a:spPr as well, in Transitional DrawingML main only.
TEST(ShapeGeometry, PictureTakesTransitionalSpPr) {
  struct Case {
    const char* name;
    std::u16string element;
    bool read;
  };
  const Case cases[] = {
      {"pic:spPr", u"pic:spPr", true},
      {"a:spPr", u"a:spPr", true},
      {"a:spPr of Strict DrawingML main", u"sa:spPr", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qo::ooxml::CT_Picture picture;
    Parse(qo::SaxReadingCore::AsChildHandler(&qo::CImport::OnPicChild), &picture,
          u"<" + c.element + kNs + u" bwMode=\"hidden\"><a:xfrm rot=\"1\"/><a:prstGeom prst=\"can\"/></" + c.element +
              u">");
    EXPECT_EQ(picture.spPr.xfrm != nullptr, c.read);
    EXPECT_EQ(picture.spPr.geometry, c.read ? Row(u"prstGeom") : -1);
    EXPECT_EQ(picture.spPr.bwMode, c.read ? 7 : -1);
  }
}

// ---- a picture's pic:spPr through the import


// A paragraph with text and an inline picture whose pic:pic holds `before` ahead of its
// own children and `after` behind them.
std::string PicturePackage(const std::string& before, const std::string& after) {
  const std::string run =
      "<w:r><w:t>a</w:t></w:r><w:r><w:drawing" + kDrawingNs +
      "><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"5\" name=\"Picture 5\"/>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>" +
      before +
      "<pic:nvPicPr><pic:cNvPr id=\"7\" name=\"x\"/><pic:cNvPicPr/></pic:nvPicPr>"
      "<pic:blipFill><a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>" +
      after + "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r><w:r><w:t>b</w:t></w:r>";
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";
  return Package(Document("<w:p>" + run + "</w:p>"),
                 {{"word/media/image1.png", png},
                  {"word/_rels/document.xml.rels",
                   Relationships(Relationship(
                       "rIdImg", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                       "media/image1.png"))}},
                 "<Default Extension=\"png\" ContentType=\"image/png\"/>");
}

TEST(ShapeGeometry, PictureWithShapePropertiesImportsAsBefore) {
  const std::string spPr =
      "<pic:spPr bwMode=\"auto\"><a:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"0\" y=\"0\"/>"
      "<a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm>"
      "<a:custGeom><a:avLst/><a:gdLst><a:gd name=\"g\" fmla=\"val 1\"/></a:gdLst><a:ahLst><a:ahXY gdRefX=\"g\">"
      "<a:pos x=\"0\" y=\"0\"/></a:ahXY></a:ahLst><a:cxnLst><a:cxn ang=\"0\"><a:pos x=\"0\" y=\"0\"/></a:cxn>"
      "</a:cxnLst><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"10\" h=\"10\"><a:moveTo>"
      "<a:pt x=\"0\" y=\"0\"/></a:moveTo><a:cubicBezTo><a:pt x=\"1\" y=\"1\"/><a:pt x=\"2\" y=\"2\"/>"
      "<a:pt x=\"3\" y=\"3\"/><a:pt x=\"4\" y=\"4\"/></a:cubicBezTo><a:close/></a:path></a:pathLst></a:custGeom>"
      "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln w=\"12700\"><a:noFill/></a:ln>"
      "<a:effectLst/><a:extLst><a:ext uri=\"{00000000-0000-0000-0000-000000000000}\"/></a:extLst></pic:spPr>";
  const std::string aSpPr = "<a:spPr><a:xfrm><a:off x=\"1\" y=\"1\"/></a:xfrm><a:prstGeom prst=\"rect\"/></a:spPr>";
  const ImportResult bare = ImportBlock(PicturePackage("", ""));
  ASSERT_EQ(bare.code, 0);
  const MainStory story = ReadMainStory(bare.doc);
  EXPECT_EQ(story.text.substr(0, 3), std::u16string(u"a") + qo::host_char::kObject + u"b") << "the picture's mark";
  struct Case {
    const char* name;
    std::string before, after;
  };
  const Case cases[] = {
      {"pic:spPr after the picture's other children", "", spPr},
      {"pic:spPr ahead of them: the picture's record is current again after it", spPr, ""},
      {"a:spPr of Transitional DrawingML main", aSpPr, aSpPr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = ImportBlock(PicturePackage(c.before, c.after));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.doc, bare.doc) << "the same host document as without shape properties";
  }
}

}  // namespace
}  // namespace zvtest
