// The property elements of stored shape markup, byte for byte: which values are written,
// in which order and form, and which unset values are left out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/adjvalues.h"
#include "import/drawing/bodywords.h"
#include "import/drawing/colortransforms.h"
#include "foundation/vocabulary/fillwords.h"
#include "import/drawing/geometrynames.h"
#include "import/drawing/records.h"
#include "import/drawing/storedprops.h"
#include "markup/domtree.h"
#include "tests/import/drawing/fillrecords.h"

namespace {

using namespace qo;
using namespace qo::ooxml;
using zvtest::fill_records::Colour;
using zvtest::fill_records::kRed;

// Looks the element up while compiling: consteval makes a call that cannot be evaluated as a
// constant fail to compile. A name known only at run time has to go through FindElementRow, as
// Written does. The cast gives the signed type that Command takes for a kind.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }

// The low byte is red and the high byte blue: 0x808000 has red 00, green 80 and blue 80, so the
// markup reads 008080, not 808000.
constexpr u32 kTeal = 0x808000;

// The default alpha, with its bits all set, stands for no alpha: the colour is then written
// without an a:alpha child, as it also is at 100000.
EG_FillProperties Solid(u32 rgb, u32 alpha = 0xFFFFFFFF) {
  EG_FillProperties fill;
  SetSolidFillChoice(fill)->color = Colour(rgb, alpha);
  return fill;
}

// What a writer puts into a container (a wp element, as the stored document has them),
// with the namespaces declared once above it as in the stored document.
std::string Written(const char16_t* container, const std::function<void(dom::Node&)>& write) {
  // The root only carries the namespace declarations; its own tags are cut off again below.
  dom::NodePtr root = dom::CreateElement(u"w:document", NamespaceTable[kNsStrictW].uri);
  // Both prefixes the writers use are declared on the root. The expected strings hold no xmlns
  // attributes, so they match only while the serializer has no need to declare a prefix lower
  // down.
  constexpr u32 kDeclared[] = {kNsStrictA, kNsStrictWp};
  DeclareNamespaces(kDeclared, *root, nullptr);
  // The container is attached before the writer runs, so a writer that adds nothing still yields
  // an empty element such as <wp:spPr/>.
  dom::Node* e = AppendElementByName(*root, static_cast<u32>(FindElementRow(container)), u"wp",
                                     NamespaceTable[kNsStrictWp].uri);
  write(*e);
  const std::string all = dom::SaveNodeToString(*root);
  // The first '>' closes the root's start tag. That holds because the saved text starts with the
  // root, with no XML declaration before it, and because the root has a child and so is not
  // self-closing.
  const size_t start = all.find('>') + 1;
  const std::string end = "</w:document>";
  // Cuts the end tag off by its length, 13 characters, without comparing it: what remains is the
  // container alone, from its start tag to its end.
  return all.substr(start, all.size() - start - end.size());
}

std::string SpPr(const CT_ShapeProperties& spPr) {
  return Written(u"spPr", [&](dom::Node& e) { WriteShapeProperties(spPr, e); });
}

// Takes the fill by value and moves it in. A record the fill points to is shared with the caller's
// copy, not cloned.
CT_ShapeProperties WithFill(EG_FillProperties fill) {
  CT_ShapeProperties spPr;
  spPr.fill = std::move(fill);
  return spPr;
}

// The callback sees a fresh line record and sets only what its case is about; a field it leaves
// alone stays unset, which is how the omission cases are built.
CT_ShapeProperties WithLine(const std::function<void(CT_LineProperties&)>& set) {
  CT_ShapeProperties spPr;
  spPr.ln = MakeLineProperties();
  set(*spPr.ln);
  return spPr;
}

// Builds a custom geometry with one path and lets the callback fill it. The geometry field names
// the choice and custGeom holds its record. What the callback leaves alone keeps the defaults that
// kPathHead spells out.
CT_ShapeProperties WithPath(const std::function<void(CT_Path2D&)>& set) {
  CT_ShapeProperties spPr;
  spPr.geometry = Row(u"custGeom");
  spPr.custGeom = std::make_shared<CT_CustomGeometry2D>();
  spPr.custGeom->pathLst.emplace_back();
  set(spPr.custGeom->pathLst.back());
  return spPr;
}

// Sets the kind and leaves the points empty. That is complete for a:close; the other kinds get
// their points from the case, each in its own field: pt, lnPt, quadPts or cubicPts.
CT_Path2DCommand Command(i32 kind) {
  CT_Path2DCommand c;
  c.kind = kind;
  return c;
}

// Fills the numeric side of both coordinates and leaves their guide names empty, so the point is
// written as plain numbers.
CT_AdjPoint2D Point(i64 x, i64 y) {
  CT_AdjPoint2D p;
  p.x.value = x;
  p.y.value = y;
  return p;
}

// Starts with an empty stop list, ready for stops to be added. Cases that expect no a:gsLst reset
// the pointer first.
CT_GradientFillProperties Gradient() {
  CT_GradientFillProperties g;
  g.gsLst = std::make_shared<CT_GradientStopList>();
  return g;
}

EG_FillProperties GradientFill(const CT_GradientFillProperties& g) {
  EG_FillProperties fill;
  fill.kind = Row(u"gradFill");
  // Copies the gradient record, so later changes to the plain fields of g do not reach the fill;
  // the stop list behind its pointer stays shared by both.
  fill.gradFill = std::make_shared<CT_GradientFillProperties>(g);
  return fill;
}

// The start of a path whose attributes keep their defaults. A case that changes w, h, fill or
// stroke has to write out its own start and can share only kPathTail.
constexpr const char* kPathHead = "<wp:spPr><a:custGeom><a:pathLst><a:path w=\"0\" h=\"0\" fill=\"norm\" stroke=\"1\" "
                                  "extrusionOk=\"1\">";
constexpr const char* kPathTail = "</a:path></a:pathLst></a:custGeom></wp:spPr>";

std::string InPath(const std::string& commands) { return kPathHead + commands + kPathTail; }

// One row of the table. The record is built and written when write is called, in the loop at the
// end of the test, and the result is compared as a whole string, so attribute order counts too.
struct Case {
  const char* name;
  std::function<std::string()> write;
  std::string expected;
};

TEST(StoredProps, OmissionRulesAndValueForms) {
  const Case cases[] = {
      {"shape rot 0 is written",
       [] {
         CT_ShapeProperties spPr;
         spPr.xfrm = std::make_shared<CT_Transform2D>();
         // An explicit 0 differs from unset here: this gives rot="0", while the next case never
         // touches rot and gets no attribute.
         spPr.xfrm->rot = 0;
         spPr.xfrm->ext = {100, 200};
         return SpPr(spPr);
       },
       "<wp:spPr><a:xfrm rot=\"0\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"200\"/></a:xfrm></wp:spPr>"},
      {"shape rot unset is left out, flips only when true",
       [] {
         CT_ShapeProperties spPr;
         spPr.xfrm = std::make_shared<CT_Transform2D>();
         spPr.xfrm->flipV = true;
         spPr.xfrm->off = {-5, 6};
         return SpPr(spPr);
       },
       "<wp:spPr><a:xfrm flipV=\"1\"><a:off x=\"-5\" y=\"6\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm></wp:spPr>"},
      {"group rot 0 is left out",
       [] {
         // A group's transform gets no a:xfrm of its own: rot and the flips become attributes of
         // the container, and the four offset and extent elements its direct children, written
         // even when they are zero.
         CT_GroupTransform2D xfrm;
         xfrm.chExt = {3, 4};
         return Written(u"grpSpPr", [&](dom::Node& e) { WriteGroupTransform(xfrm, e); });
       },
       "<wp:grpSpPr><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
       "<a:chExt cx=\"3\" cy=\"4\"/></wp:grpSpPr>"},
      {"group rot other than 0 is written first",
       [] {
         CT_GroupTransform2D xfrm;
         // DrawingML angles count 60000ths of a degree, so 5400000 is 90 degrees.
         xfrm.rot = 5400000;
         xfrm.flipH = true;
         return Written(u"grpSpPr", [&](dom::Node& e) { WriteGroupTransform(xfrm, e); });
       },
       "<wp:grpSpPr rot=\"5400000\" flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
       "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></wp:grpSpPr>"},
      {"alpha 50000 is written under the colour",
       [] { return SpPr(WithFill(Solid(kRed, 50000))); },
       "<wp:spPr><a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/></a:srgbClr></a:solidFill></wp:spPr>"},
      {"alpha 99999 is still written",
       [] { return SpPr(WithFill(Solid(kTeal, 99999))); },
       "<wp:spPr><a:solidFill><a:srgbClr val=\"008080\"><a:alpha val=\"99999\"/></a:srgbClr></a:solidFill></wp:spPr>"},
      {"alpha 100000 is opaque: no a:alpha",
       [] { return SpPr(WithFill(Solid(kRed, 100000))); },
       "<wp:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></wp:spPr>"},
      {"a colour of none leaves a:solidFill empty",
       [] { return SpPr(WithFill(Solid(kNoColour, 50000))); },
       "<wp:spPr><a:solidFill/></wp:spPr>"},
      {"a picture fill is not stored",
       [] {
         EG_FillProperties fill;
         // Nothing is written although the kind and the record are both set. A line's fill of the
         // same kind does leave an empty a:blipFill; see the line case further down.
         fill.kind = Row(u"blipFill");
         fill.blipFill = std::make_shared<CT_BlipFillProperties>();
         return SpPr(WithFill(fill));
       },
       "<wp:spPr/>"},
      {"no fill and group fill are empty elements",
       [] {
         EG_FillProperties none, group;
         // The kind alone decides these two: neither has a record to fill in.
         none.kind = Row(u"noFill");
         group.kind = Row(u"grpFill");
         return SpPr(WithFill(none)) + SpPr(WithFill(group));
       },
       "<wp:spPr><a:noFill/></wp:spPr><wp:spPr><a:grpFill/></wp:spPr>"},
      {"a two-point cubic Bezier is an empty element, a three-point one keeps its points",
       [] {
         CT_Path2DCommand two = Command(Row(u"cubicBezTo")), three = Command(Row(u"cubicBezTo"));
         // With a point missing the whole list is dropped, not written in part; the command's
         // element stays, so the number of commands in the path is kept.
         two.cubicPts = {Point(1, 2), Point(3, 4)};
         three.cubicPts = {Point(1, 2), Point(3, 4), Point(5, 6)};
         return SpPr(WithPath([&](CT_Path2D& p) { p.commands = {two, three}; }));
       },
       InPath("<a:cubicBezTo/><a:cubicBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/><a:pt x=\"5\" y=\"6\"/>"
              "</a:cubicBezTo>")},
      {"a quadratic Bezier needs exactly two points",
       [] {
         CT_Path2DCommand one = Command(Row(u"quadBezTo")), two = Command(Row(u"quadBezTo"));
         one.quadPts = {Point(1, 2)};
         two.quadPts = {Point(1, 2), Point(3, 4)};
         return SpPr(WithPath([&](CT_Path2D& p) { p.commands = {one, two}; }));
       },
       InPath("<a:quadBezTo/><a:quadBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/></a:quadBezTo>")},
      {"an arc leaves out an unset stAng, writes guide names as given",
       [] {
         CT_Path2DCommand arc = Command(Row(u"arcTo"));
         // The same parser call takes a number or a guide name, with a slot for each. The radii
         // use the 64-bit form, the angles the 32-bit one. stAng is never parsed here and so is
         // left out.
         ParseInt64Attribute(u"adj1", arc.wR.value, arc.wR.guide);
         ParseInt64Attribute(u"-100", arc.hR.value, arc.hR.guide);
         ParseInt32Attribute(u"adj2", arc.swAng.value, arc.swAng.guide);
         return SpPr(WithPath([&](CT_Path2D& p) { p.commands = {arc}; }));
       },
       InPath("<a:arcTo wR=\"adj1\" hR=\"-100\" swAng=\"adj2\"/>")},
      {"an empty stAng=\"\" stays unset and is not written back",
       [] {
         CT_Path2DCommand arc = Command(Row(u"arcTo"));
         ParseInt32Attribute(u"", arc.stAng.value, arc.stAng.guide);
         // The largest value an i32 holds has to come back as a number and not be taken for unset.
         ParseInt32Attribute(u"2147483647", arc.swAng.value, arc.swAng.guide);
         return SpPr(WithPath([&](CT_Path2D& p) { p.commands = {arc}; }));
       },
       InPath("<a:arcTo swAng=\"2147483647\"/>")},
      {"move, line and close commands; a path's w, h, stroke and extrusionOk are always written",
       [] {
         CT_Path2DCommand move = Command(Row(u"moveTo")), line = Command(Row(u"lnTo"));
         move.pt = Point(0, 0);
         // The two coordinates of a point are independent: x is a guide name and y a number,
         // giving x="r" y="7".
         line.lnPt.x.guide = u"r";
         line.lnPt.y.value = 7;
         return SpPr(WithPath([&](CT_Path2D& p) {
           p.w = 21600;
           // The top of the i64 range, written in full as 9223372036854775807; a narrower type on
           // the way would change it.
           p.h = 0x7FFFFFFFFFFFFFFF;
           // An index of -1 names no keyword, so the fill attribute disappears, while the
           // untouched extrusionOk is still written as 1.
           p.fill = -1;
           p.stroke = false;
           p.commands = {move, line, Command(Row(u"close"))};
         }));
       },
       "<wp:spPr><a:custGeom><a:pathLst><a:path w=\"21600\" h=\"9223372036854775807\" stroke=\"0\" extrusionOk=\"1\">"
       "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"r\" y=\"7\"/></a:lnTo><a:close/>" +
           std::string(kPathTail)},
      {"head end none is left out; w 0 is written",
       [] {
         return SpPr(WithLine([](CT_LineProperties& l) {
           l.w = 0;
           // The type none drops the whole a:headEnd, even though the end's w is set on the next
           // line.
           l.headEnd.type = fill_words::kLineEndNone;
           l.headEnd.w = 0;
           l.tailEnd.type = 5;  // triangle
           l.tailEnd.len = 2;   // sm
         }));
       },
       "<wp:spPr><a:ln w=\"0\"><a:tailEnd type=\"triangle\" len=\"sm\"/></a:ln></wp:spPr>"},
      {"a line in full, its children in order",
       [] {
         return SpPr(WithLine([](CT_LineProperties& l) {
           l.w = 12700;
           // cap, cmpd and algn are indexes into keyword lists: 1, 0 and 1 come out as rnd, dbl
           // and in. Index 0 is a real keyword, so it cannot serve as the unset mark.
           l.cap = 1;
           l.cmpd = 0;
           l.algn = 1;
           l.fill = Solid(kTeal);
           l.dash = Row(u"custDash");
           l.custDash = std::make_shared<CT_DashStopList>();
           // Dash lengths are written as unsigned 32-bit numbers, so -1 becomes 4294967295, which
           // is 2 to the 32nd less 1.
           l.custDash->ds = {{100000, 50000}, {-1, 0}};
           l.join = Row(u"miter");
           l.lim = 800000;
           l.headEnd.type = 0;
         }));
       },
       "<wp:spPr><a:ln w=\"12700\" cap=\"rnd\" cmpd=\"dbl\" algn=\"in\"><a:solidFill><a:srgbClr val=\"008080\"/>"
       "</a:solidFill><a:custDash><a:ds d=\"100000\" sp=\"50000\"/><a:ds d=\"4294967295\" sp=\"0\"/></a:custDash>"
       "<a:miter lim=\"800000\"/><a:headEnd type=\"arrow\"/></a:ln></wp:spPr>"},
      {"an unset width and miter limit are left out; a preset dash and round join",
       [] {
         const CT_ShapeProperties a = WithLine([](CT_LineProperties& l) {
           // The join is chosen but lim is not set, which gives a bare a:miter.
           l.join = Row(u"miter");
           l.dash = Row(u"prstDash");
           l.prstDash = 6;
         });
         const CT_ShapeProperties b = WithLine([](CT_LineProperties& l) {
           l.join = Row(u"round");
           // The dash kind is set without a keyword index: a:prstDash is still written, but has no
           // val.
           l.dash = Row(u"prstDash");
         });
         return SpPr(a) + SpPr(b);
       },
       "<wp:spPr><a:ln><a:prstDash val=\"solid\"/><a:miter/></a:ln></wp:spPr>"
       "<wp:spPr><a:ln><a:prstDash/><a:round/></a:ln></wp:spPr>"},
      {"a line keeps its picture fill as an empty element",
       [] {
         // The kind is enough for the empty element; no picture record is attached.
         return SpPr(WithLine([](CT_LineProperties& l) { l.fill.kind = Row(u"blipFill"); }));
       },
       "<wp:spPr><a:ln><a:blipFill/></a:ln></wp:spPr>"},
      {"a tile rectangle with all edges unset is left out",
       [] {
         CT_GradientFillProperties g = Gradient();
         g.gsLst.reset();
         return SpPr(WithFill(GradientFill(g)));
       },
       "<wp:spPr><a:gradFill/></wp:spPr>"},
      {"a tile rectangle with l 0 writes only l",
       [] {
         CT_GradientFillProperties g = Gradient();
         g.gsLst.reset();
         // One set edge is enough to bring a:tileRect back, and 0 counts as set; the three
         // untouched edges stay out.
         g.tileRect.l = 0;
         return SpPr(WithFill(GradientFill(g)));
       },
       "<wp:spPr><a:gradFill><a:tileRect l=\"0\"/></a:gradFill></wp:spPr>"},
      {"a gradient in full: stops, linear shade, tile rectangle",
       [] {
         CT_GradientFillProperties g = Gradient();
         g.flip = 2;  // xy
         g.rotWithShape = 1;
         auto first = std::make_shared<CT_GradientStop>();
         // The position of this stop is left at its default and is still written, as pos="0".
         first->color = Colour(kRed, 30000);
         auto last = std::make_shared<CT_GradientStop>();
         last->color = Colour(kTeal);
         last->pos = 100000;
         auto unset = std::make_shared<CT_GradientStop>();
         // For a stop's position this value means unset. With no colour either, the stop becomes
         // an empty a:gs but keeps its place in the list.
         unset->pos = 0xFFFFFFFF;
         g.gsLst->gs = {first, last, unset};
         // Creates the shade record inside g and returns it, so this has to come before the lines
         // that reach through g.shade.
         MakeShadeProperties(g)->kind = Row(u"lin");
         g.shade->ang = 5400000;
         g.shade->scaled = 0;
         // The edges are in the order l, t, r, b. They are written signed, so -1000 stays -1000,
         // unlike the dash lengths above.
         g.tileRect = {-1000, 0, 0, -2000};
         return SpPr(WithFill(GradientFill(g)));
       },
       "<wp:spPr><a:gradFill flip=\"xy\" rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\">"
       "<a:alpha val=\"30000\"/></a:srgbClr></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"008080\"/></a:gs><a:gs/>"
       "</a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/><a:tileRect l=\"-1000\" t=\"0\" r=\"0\" b=\"-2000\"/>"
       "</a:gradFill></wp:spPr>"},
      {"a path shade: its keyword and fill-to rectangle; an unset angle and scale are left out",
       [] {
         CT_GradientFillProperties a = Gradient(), b = Gradient();
         a.gsLst.reset();
         b.gsLst.reset();
         MakeShadeProperties(a)->kind = Row(u"path");
         a.shade->path = 0;
         // Edges are left out one by one: r and b are unset, so only l and t appear.
         a.shade->fillToRect = {50000, 50000, kUnset32, kUnset32};
         MakeShadeProperties(b)->kind = Row(u"lin");
         return SpPr(WithFill(GradientFill(a))) + SpPr(WithFill(GradientFill(b)));
       },
       "<wp:spPr><a:gradFill><a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\"/></a:path></a:gradFill>"
       "</wp:spPr><wp:spPr><a:gradFill><a:lin/></a:gradFill></wp:spPr>"},
      {"a pattern: foreground and background colours when their kind is set",
       [] {
         EG_FillProperties fill;
         fill.kind = Row(u"pattFill");
         fill.pattFill = MakePatternFill();
         fill.pattFill->prst = 53;  // zigZag
         fill.pattFill->fgClr = Colour(kTeal);
         // The element field decides whether a:bgClr appears, the colour whether it gets a child:
         // here the first is set and the second is not, so it is written empty.
         fill.pattFill->bgClr.element = Row(u"schemeClr");  // a placeholder never resolved
         EG_FillProperties bare;
         bare.kind = Row(u"pattFill");
         bare.pattFill = MakePatternFill();
         return SpPr(WithFill(fill)) + SpPr(WithFill(bare));
       },
       "<wp:spPr><a:pattFill prst=\"zigZag\"><a:fgClr><a:srgbClr val=\"008080\"/></a:fgClr><a:bgClr/></a:pattFill>"
       "</wp:spPr><wp:spPr><a:pattFill/></wp:spPr>"},
      {"wp:bodyPr carries its eighteen attributes from the record's defaults",
       [] {
         // Nothing is set, so the expected text spells out the record's defaults. upright is
         // missing from it because it is written only when true.
         const CT_TextBodyProperties body;
         return Written(u"bodyPr", [&](dom::Node& e) { WriteTextBodyProperties(body, e); });
       },
       "<wp:bodyPr rot=\"0\" spcFirstLastPara=\"0\" vertOverflow=\"overflow\" horzOverflow=\"overflow\" vert=\"horz\" "
       "wrap=\"square\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" numCol=\"1\" spcCol=\"0\" "
       "rtlCol=\"0\" fromWordArt=\"0\" anchor=\"t\" anchorCtr=\"0\" forceAA=\"0\" compatLnSpc=\"0\"/>"},
      {"wp:bodyPr: upright only when true, before compatLnSpc; no autofit element",
       [] {
         CT_TextBodyProperties body;
         // The autofit choice is set, yet the expected element has no children: this writer
         // produces attributes only.
         body.autofit = Row(u"spAutoFit");
         body.rot = -5400000;
         body.spcFirstLastPara = body.rtlCol = body.fromWordArt = body.anchorCtr = body.forceAA = true;
         body.upright = body.compatLnSpc = true;
         // Keyword indexes again: 1, 0, 6 and 0 give ellipsis, clip, wordArtVertRtl and none. The
         // zeros are real keywords and are written.
         body.vertOverflow = 1;
         body.horzOverflow = 0;
         body.vert = 6;
         body.wrap = 0;
         body.lIns = body.tIns = body.rIns = body.bIns = 0;
         body.numCol = 16;
         // Here the full 32-bit value is an ordinary number and is written as 4294967295; a
         // gradient stop's pos treats the same bits as unset.
         body.spcCol = 0xFFFFFFFF;
         body.anchor = 1;
         return Written(u"bodyPr", [&](dom::Node& e) { WriteTextBodyProperties(body, e); });
       },
       "<wp:bodyPr rot=\"-5400000\" spcFirstLastPara=\"1\" vertOverflow=\"ellipsis\" horzOverflow=\"clip\" "
       "vert=\"wordArtVertRtl\" wrap=\"none\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" numCol=\"16\" "
       "spcCol=\"4294967295\" rtlCol=\"1\" fromWordArt=\"1\" anchor=\"ctr\" anchorCtr=\"1\" forceAA=\"1\" "
       "upright=\"1\" compatLnSpc=\"1\"/>"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports the failing cases together,
  // each by its name.
  for (const Case& c : cases) EXPECT_EQ(c.write(), c.expected) << c.name;
}

TEST(StoredProps, GeometryHandlesSitesAndGuides) {
  CT_ShapeProperties spPr;
  spPr.bwMode = 10;  // white
  spPr.geometry = Row(u"custGeom");
  // A reference to the record that spPr owns: what is set through g below is what SpPr writes, as
  // long as custGeom is not replaced.
  auto& g = *(spPr.custGeom = std::make_shared<CT_CustomGeometry2D>());
  g.avLst = MakeGeomGuideList();
  g.avLst->gd = {{u"adj", u"val 50000"}};
  g.gdLst = MakeGeomGuideList();
  // The second guide has an empty name and formula. It is still written, with both attributes
  // empty, so a guide is not dropped for lacking content.
  g.gdLst->gd = {{u"x1", u"*/ w adj 100000"}, {u"", u""}};
  g.ahLst = std::make_shared<CT_AdjustHandleList>();
  CT_AdjustHandle xy, polar, unknown;
  xy.kind = Row(u"ahXY");
  xy.xy = MakeXYAdjustHandle();
  // Only the horizontal side of the handle is set; the expected a:ahXY accordingly has no
  // attributes for the vertical one.
  xy.xy->gdRefX = u"adj";
  ParseInt64Attribute(u"0", xy.xy->minX.value, xy.xy->minX.guide);
  ParseInt64Attribute(u"adjMax", xy.xy->maxX.value, xy.xy->maxX.guide);
  xy.xy->pos = Point(10, 20);
  polar.kind = Row(u"ahPolar");
  polar.polar = MakePolarAdjustHandle();
  polar.polar->gdRefAng = u"adj2";
  ParseInt32Attribute(u"-21599999", polar.polar->minAng.value, polar.polar->minAng.guide);
  ParseInt32Attribute(u"maxA", polar.polar->maxAng.value, polar.polar->maxAng.guide);
  polar.polar->pos.x.guide = u"hc";
  polar.polar->pos.y.guide = u"vc";
  unknown.kind = Row(u"ahXY");  // no record: nothing to write
  g.ahLst->handles = {xy, polar, unknown};
  g.cxnLst = std::make_shared<CT_ConnectionSiteList>();
  CT_ConnectionSite site;
  ParseInt32Attribute(u"cd4", site.ang.value, site.ang.guide);
  site.pos = Point(0, 0);
  CT_ConnectionSite bare;  // an unset angle and point
  // The bare site keeps its element and an a:pos without attributes: unset values remove the
  // attributes, not the point itself.
  g.cxnLst->cxn = {site, bare};
  g.rect = std::make_shared<CT_GeomRect>();
  // One edge is a guide name and one a number; t and r are unset and left out.
  g.rect->l.guide = u"l";
  g.rect->b.value = 21600;
  // The order of the children is fixed: avLst, gdLst, ahLst, cxnLst, rect, pathLst. No path was
  // added, yet an empty a:pathLst is written.
  EXPECT_EQ(SpPr(spPr),
            "<wp:spPr bwMode=\"white\"><a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 50000\"/></a:avLst>"
            "<a:gdLst><a:gd name=\"x1\" fmla=\"*/ w adj 100000\"/><a:gd name=\"\" fmla=\"\"/></a:gdLst>"
            "<a:ahLst><a:ahXY gdRefX=\"adj\" minX=\"0\" maxX=\"adjMax\"><a:pos x=\"10\" y=\"20\"/></a:ahXY>"
            "<a:ahPolar gdRefAng=\"adj2\" minAng=\"-21599999\" maxAng=\"maxA\"><a:pos x=\"hc\" y=\"vc\"/></a:ahPolar>"
            "</a:ahLst><a:cxnLst><a:cxn ang=\"cd4\"><a:pos x=\"0\" y=\"0\"/></a:cxn><a:cxn><a:pos/></a:cxn></a:cxnLst>"
            "<a:rect l=\"l\" b=\"21600\"/><a:pathLst/></a:custGeom></wp:spPr>");

  CT_ShapeProperties preset;
  preset.geometry = Row(u"prstGeom");
  preset.prstGeom.prst = kPresetRect;
  // Copied before the guide list is attached, so preset itself stays without one.
  CT_ShapeProperties presetWithGuides = preset;
  // A list that exists but is empty is written as a:avLst with nothing in it; a missing list
  // writes no element. The two presets differ in this alone.
  presetWithGuides.prstGeom.avLst = MakeGeomGuideList();
  EXPECT_EQ(SpPr(preset) + SpPr(presetWithGuides),
            "<wp:spPr><a:prstGeom prst=\"rect\"/></wp:spPr>"
            "<wp:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wp:spPr>");
}

// A record's default keyword indexes name the keywords the readers start from.
TEST(StoredProps, RecordDefaultsNameTheirKeywords) {
  using namespace body_words;
  // The defaults are plain indexes, so reordering a keyword table would silently change what an
  // untouched record means. Comparing the words, not the numbers, catches that.
  const CT_TextBodyProperties body;
  EXPECT_EQ(std::u16string_view(VertOverflowWords[body.vertOverflow]), u"overflow");
  EXPECT_EQ(std::u16string_view(HorzOverflowWords[body.horzOverflow]), u"overflow");
  EXPECT_EQ(std::u16string_view(TextVerticalWords[body.vert]), u"horz");
  EXPECT_EQ(std::u16string_view(TextWrapWords[body.wrap]), u"square");
  EXPECT_EQ(std::u16string_view(TextAnchorWords[body.anchor]), u"t");
  EXPECT_EQ(std::u16string_view(PathFillNames[CT_Path2D{}.fill]), u"norm");
}

}  // namespace
