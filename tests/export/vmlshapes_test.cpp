// The VML shapes every object writer shares: the style text of text frames and other
// shapes, the text-frame shape around its text box, and the picture shape type.
#include <gtest/gtest.h>

#include <locale>

#include "foundation/vocabulary/vocabulary.h"
#include "tests/export/objectwriting.h"

namespace {

using efx::All;
using efx::Attr;

// An exporter over a one-paragraph document whose main part has a body paragraph to
// write shapes into; the tree is finished on demand.
struct ShapeBench {
  efx::Bytes doc = owx::ParagraphsDoc(u"a");
  ZV_HGLOBAL h = efx::ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  std::unique_ptr<qo::CExport> e;
  std::shared_ptr<qo::CZelDomTree> tree;
  qo::DomNode* paragraph = nullptr;

  ShapeBench() {
    e = std::make_unique<qo::CExport>(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
    e->CreateMainDocumentPart();
    e->LoadDocumentData();
    tree = e->documentPart->GetDomTree();
    std::vector<u32> rows;
    qo::BuildRootNamespaces(rows);
    const char16_t* w = qo::NamespaceTable[qo::kNsW].uri;
    qo::BeginPartRoot(*tree, qo::ElementRow(u"document"), u"w", w, rows, qo::kRootIgnorable);
    qo::DomNode* body = qo::AppendElement(&tree->root, qo::ElementRow(u"body"), u"w", w);
    paragraph = qo::AppendElement(body, qo::ElementRow(u"p"), u"w", w);
  }
  ~ShapeBench() {
    e.reset();
    ZV_GlobalFree(h);
  }
  const qo::dom::Node& Finish() {
    tree->Finish();
    return *tree->document;
  }
};

qo::CEObjectHead Frame(u32 anchorKind, i32 left, i32 top, i32 width, i32 height) {
  qo::CEObjectHead f;
  f.recordKind = qo::record_kind::kTextFrame;
  f.anchorKind = anchorKind;
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  f.scaleX = f.scaleY = 100;
  return f;
}

constexpr u32 kPara = qo::anchor_kind::kParagraph;
constexpr u32 kPage = qo::anchor_kind::kPage;
constexpr u32 kInline = qo::anchor_kind::kCharacter;

// ElementShape with the style's value left out: the style cases test it whole.
std::string ShapeWithoutStyle(const qo::dom::Node& n) {
  std::string s = efx::LocalName(n) + "(";
  for (size_t i = 0; i < n.attributes.size(); ++i) {
    const std::string name = efx::Utf8(std::u16string(n.attributes[i].localName()));
    s += (i ? "," : "") + name + "=" + (name == "style" ? std::string("*") : efx::Utf8(n.attributes[i].value));
  }
  s += ")[";
  const auto kids = efx::Children(n);
  for (size_t i = 0; i < kids.size(); ++i) s += (i ? " " : "") + efx::ElementShape(*kids[i]);
  return s + "]";
}

struct FrameCase {
  const char* name;
  qo::CEObjectHead frame;
  u32 weight;
  bool stacking;
  const char* style;
};

qo::CEObjectHead With(qo::CEObjectHead f, const std::function<void(qo::CEObjectHead&)>& change) {
  change(f);
  return f;
}

TEST(VmlStyle, TextFrameStylesAreWrittenWhole) {
  const FrameCase cases[] = {
      {"paragraph frame", Frame(kPara, 1440, 720, 2880, 1440), 0, false,
       "width:144pt;height:72pt;position:absolute;margin-left:72pt;margin-top:36pt;z-index:1;"
       "mso-wrap-distance-right:0;mso-wrap-distance-left:0;"},
      {"page item keeps its offset and writes the top distance",
       With(Frame(kPage, 1440, 720, 2880, 1440), [](auto& f) { f.distTop = 100, f.distLeft = 40, f.distBottom = 0; }),
       0, false,
       "width:144pt;height:72pt;position:absolute;margin-left:72pt;margin-top:36pt;z-index:1;"
       "mso-wrap-distance-top:63500;mso-wrap-distance-right:0;mso-wrap-distance-left:25400;"
       "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;"},
      {"paragraph distances move the shape",
       With(Frame(kPara, 0, 0, 2880, 1440), [](auto& f) { f.distLeft = 20, f.distTop = 40, f.distBottom = 60; }), 0,
       false,
       "width:144pt;height:72pt;position:absolute;margin-left:1pt;margin-top:2pt;z-index:1;"
       "mso-wrap-distance-top:25400;mso-wrap-distance-right:0;mso-wrap-distance-bottom:38100;"
       "mso-wrap-distance-left:12700;"},
      {"inline frame", Frame(kInline, 500, 500, 2880, 1440), 0, false,
       "width:144pt;height:72pt;mso-position-horizontal-relative:char;mso-position-vertical-relative:line;"},
      {"border of 30 twips", Frame(kPara, 1440, 720, 2880, 1440), 30, false,
       "width:142.5pt;height:70.5pt;position:absolute;margin-left:72.75pt;margin-top:36.75pt;z-index:1;"
       "mso-wrap-distance-right:0;mso-wrap-distance-left:0;"},
      {"scaled to half", With(Frame(kInline, 0, 0, 2880, 1440), [](auto& f) { f.scaleX = f.scaleY = 50; }), 0, false,
       "width:72pt;height:36pt;mso-position-horizontal-relative:char;mso-position-vertical-relative:line;"},
      {"behind text with stacking values",
       With(Frame(kPara, 0, 0, 20, 1), [](auto& f) { f.zValue = 0x0F0003FF, f.zOrder = -1; }), 0, true,
       "width:1pt;height:0.05pt;position:absolute;margin-left:0pt;margin-top:0pt;z-index:-251657217;"
       "mso-wrap-distance-right:0;mso-wrap-distance-left:0;"},
      {"in front with stacking values", With(Frame(kPara, 0, 0, 20, 20), [](auto& f) { f.zValue = 0x0F000400; }), 0,
       true,
       "width:1pt;height:1pt;position:absolute;margin-left:0pt;margin-top:0pt;z-index:251659264;"
       "mso-wrap-distance-right:0;mso-wrap-distance-left:0;"},
      {"right aligned", With(Frame(kPara, 0, 0, 20, 20), [](auto& f) { f.flags = qo::head_flag::kAlignRight; }), 0,
       false,
       "width:1pt;height:1pt;position:absolute;margin-left:0pt;margin-top:0pt;z-index:1;"
       "mso-position-horizontal:right;mso-wrap-distance-right:0;mso-wrap-distance-left:0;"},
      {"centred", With(Frame(kPara, 0, 0, 20, 20), [](auto& f) { f.flags = qo::head_flag::kCentred; }), 0, false,
       "width:1pt;height:1pt;position:absolute;margin-left:0pt;margin-top:0pt;z-index:1;"
       "mso-position-horizontal:center;mso-wrap-distance-right:0;mso-wrap-distance-left:0;"},
      {"two alignment bits mean left",
       With(Frame(kPara, 0, 0, 20, 20), [](auto& f) { f.flags = qo::head_flag::kAlignRight | qo::head_flag::kCentred; }),
       0, false,
       "width:1pt;height:1pt;position:absolute;margin-left:0pt;margin-top:0pt;z-index:1;"
       "mso-position-horizontal:left;mso-wrap-distance-right:0;mso-wrap-distance-left:0;"},
      {"document frame is placed on the page",
       With(Frame(kPara, 1440, 1440, 2880, 1440), [](auto& f) { f.isDocumentFrame = 1; }), 0, false,
       "width:144pt;height:72pt;position:absolute;margin-left:72pt;margin-top:72pt;z-index:1;"
       "mso-wrap-distance-right:0;mso-wrap-distance-left:0;"
       "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;"},
      {"a size beyond the range is clamped, not wrapped",
       With(Frame(kInline, 0, 0, 0x7FFFFFFF, 20), [](auto& f) { f.scaleX = 400; }), 0, false,
       "width:1.07374e+08pt;height:1pt;mso-position-horizontal-relative:char;mso-position-vertical-relative:line;"},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeBench b;
    if (c.stacking) b.e->flags |= qo::CExport::kObjectStackingFlag;
    qo::CEObjectHead f = c.frame;
    ASSERT_NE(b.e->WriteTextFrameShape(b.paragraph, f, 0xFF000000, c.weight, 0, 0), nullptr);
    const auto shapes = All(b.Finish(), u"v:shape");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(Attr(*shapes[0], u"style"), c.style);
  }
}

TEST(VmlStyle, CountersAdvanceOnEveryCallAndAreKeptApart) {
  ShapeBench b;
  qo::CEObjectHead inlined = Frame(kInline, 0, 0, 20, 20);
  qo::CEObjectHead anchored = Frame(kPara, 0, 0, 20, 20);
  std::u16string style;
  b.e->BuildVmlStyle(style, inlined, 20, 20, 0, 0, kInline, true);
  EXPECT_EQ(style.find(u"z-index"), std::u16string::npos);
  b.e->BuildVmlStyle(style, anchored, 20, 20, 0, 0, kPara, true);
  EXPECT_NE(style.find(u"z-index:2;"), std::u16string::npos) << efx::Utf8(style);
  // Other shapes draw from the object counter, which drawings share.
  b.e->BuildVmlStyle(style, anchored, 20, 20, 0, 0, kPara, false);
  EXPECT_NE(style.find(u"z-index:1000000;"), std::u16string::npos) << efx::Utf8(style);
  EXPECT_EQ(b.e->frameZCounter, 3u);
  EXPECT_EQ(b.e->objectZCounter, 1000001u);
  // An inline shape that is not a frame says nothing of its position.
  b.e->BuildVmlStyle(style, inlined, 2880, 1440, 0, 0, kInline, false);
  EXPECT_EQ(style, u"width:144pt;height:72pt;");
}

// A decimal comma in the process locale must not reach the document.
struct CommaPoint : std::numpunct<wchar_t> {
  wchar_t do_decimal_point() const override { return L','; }
  std::string do_grouping() const override { return "\3"; }
  wchar_t do_thousands_sep() const override { return L'.'; }
};

TEST(VmlStyle, NumbersIgnoreTheProcessLocale) {
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  std::u16string style;
  {
    ShapeBench b;
    qo::CEObjectHead f = Frame(kPara, 1, 0, 144, 20000);
    b.e->BuildVmlStyle(style, f, 144, 20000, 1, 0, kPara, true);
  }
  std::locale::global(previous);
  EXPECT_EQ(style,
            u"width:7.2pt;height:1000pt;position:absolute;margin-left:0.05pt;margin-top:0pt;z-index:1;"
            u"mso-wrap-distance-right:0;mso-wrap-distance-left:0;");
}

TEST(TextFrameShape, AttributesChildrenAndWrap) {
  struct Case {
    const char* name;
    qo::CEObjectHead frame;
    u32 fill, weight, stroke, doubleLine;
    const char* shape;  // v:shape's attributes other than style, and its children
  };
  const Case cases[] = {
      {"no border, no fill", Frame(kPara, 0, 0, 20, 20), 0xFF000000, 0, 0, 0,
       "shape(id=,coordsize=21600,21600,spt=202,path=m,l,21600r21600,l21600,xe,stroked=f,strokeweight=0,style=*)"
       "[stroke(joinstyle=miter) path(gradientshapeok=t,connecttype=rect) textbox wrap(type=none)]"},
      {"grey fill, black border of 30, square wrap", With(Frame(kPara, 0, 0, 200, 200), [](auto& f) { f.wrap = 3; }),
       0xCCCCCC, 30, 0, 0,
       "shape(id=,coordsize=21600,21600,spt=202,path=m,l,21600r21600,l21600,xe,fillcolor=#CCCCCC,strokeweight=19050,"
       "style=*)[stroke(joinstyle=miter) path(gradientshapeok=t,connecttype=rect) textbox wrap(type=square)]"},
      {"red double border, top and bottom", With(Frame(kPage, 0, 0, 200, 200), [](auto& f) { f.wrap = 2; }),
       0x80000000, 30, 0x0000FF, 1,
       "shape(id=,coordsize=21600,21600,spt=202,path=m,l,21600r21600,l21600,xe,strokecolor=#FF0000,"
       "strokeweight=19050,style=*)[stroke(linestyle=thinThin,joinstyle=miter) "
       "path(gradientshapeok=t,connecttype=rect) textbox wrap(type=topAndBottom)]"},
      {"automatic colours are the window's", Frame(kInline, 0, 0, 200, 200), 0x40000000, 10, 0x40000000, 0,
       "shape(id=,coordsize=21600,21600,spt=202,path=m,l,21600r21600,l21600,xe,fillcolor=#FFFFFF,"
       "strokeweight=6350,style=*)[stroke(joinstyle=miter) path(gradientshapeok=t,connecttype=rect) textbox "
       "wrap(type=none) anchorlock]"},
      {"half transparent", With(Frame(kPara, 0, 0, 200, 200), [](auto& f) { f.transparency = 51; }), 0x50000000, 0,
       0, 0,
       "shape(id=,coordsize=21600,21600,spt=202,path=m,l,21600r21600,l21600,xe,stroked=f,strokeweight=0,style=*)"
       "[fill(opacity=0.8) stroke(joinstyle=miter) path(gradientshapeok=t,connecttype=rect) textbox "
       "wrap(type=none)]"},
      {"document frame", With(Frame(kPara, 0, 0, 200, 200), [](auto& f) { f.isDocumentFrame = 1; }), 0x00FFFF, 0, 0,
       0,
       "shape(id=_zv_ignore,coordsize=21600,21600,spt=202,path=m,l,21600r21600,l21600,xe,fillcolor=#FFFF00,"
       "stroked=f,strokeweight=0,style=*)[lock(ext=edit,selection=t) stroke(joinstyle=miter) "
       "path(gradientshapeok=t,connecttype=rect) textbox wrap(type=none)]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeBench b;
    qo::CEObjectHead f = c.frame;
    qo::DomNode* textBox = b.e->WriteTextFrameShape(b.paragraph, f, c.fill, c.weight, c.stroke, c.doubleLine);
    ASSERT_NE(textBox, nullptr);
    EXPECT_EQ(textBox->elementId, qo::ElementRow(u"textbox"));
    const auto& document = b.Finish();
    const auto picts = All(document, u"w:pict");
    ASSERT_EQ(picts.size(), 1u);
    EXPECT_EQ(efx::LocalName(*picts[0]->parent), "r");
    const auto shapes = All(document, u"v:shape");
    ASSERT_EQ(shapes.size(), 1u);
    const std::string shape = ShapeWithoutStyle(*shapes[0]);
    EXPECT_EQ(shape, c.shape);
  }
}

TEST(TextFrameShape, NamedShapeTakesItsNameAndMissingArgumentsGiveNull) {
  ShapeBench b;
  qo::CEObjectHead f = Frame(kPara, 0, 0, 20, 20);
  f.nameId = qo::MakeUniqueObjectName(u"Box", b.e->objectNames, b.e->objectNameCounter);
  EXPECT_EQ(b.e->WriteTextFrameShape(nullptr, f, 0, 0, 0, 0), nullptr);
  ASSERT_NE(b.e->WriteTextFrameShape(b.paragraph, f, 0, 0, 0, 0), nullptr);
  const auto shapes = All(b.Finish(), u"v:shape");
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(Attr(*shapes[0], u"id"), efx::Utf8(std::u16string(b.e->objectNames.GetString(f.nameId))));
  EXPECT_NE(Attr(*shapes[0], u"id"), "");
}

TEST(PictureShapeType, FixedContentAndTheFlagOnTheExporter) {
  ShapeBench b;
  EXPECT_FALSE(b.e->WritePictureShapeType(nullptr));
  EXPECT_EQ(b.e->flags & qo::kExportShapeTypeWritten, 0u);
  ASSERT_TRUE(b.e->WritePictureShapeType(b.paragraph));
  EXPECT_NE(b.e->flags & qo::kExportShapeTypeWritten, 0u);
  const auto& document = b.Finish();
  const auto types = All(document, u"v:shapetype");
  ASSERT_EQ(types.size(), 1u);
  const auto& t = *types[0];
  EXPECT_EQ(Attr(t, u"id"), "_x0000_t75");
  EXPECT_EQ(Attr(t, u"o:spt"), "75");
  EXPECT_EQ(Attr(t, u"path"), "m@4@5l@4@11@9@11@9@5xe");
  std::string equations;
  for (const auto* f : All(t, u"v:f")) equations += Attr(*f, u"eqn") + "|";
  EXPECT_EQ(equations,
            "if lineDrawn pixelLineWidth 0|sum @0 1 0|sum 0 0 @1|prod @2 1 2|prod @3 21600 pixelWidth|"
            "prod @3 21600 pixelHeight|sum @0 0 1|prod @6 1 2|prod @7 21600 pixelWidth|sum @8 21600 0|"
            "prod @7 21600 pixelHeight|sum @10 21600 0|");
  std::string children;
  for (const auto* c : efx::Children(t)) children += efx::LocalName(*c) + " ";
  EXPECT_EQ(children, "stroke formulas path lock ");
  EXPECT_EQ(Attr(*All(t, u"o:lock")[0], u"aspectratio"), "t");
  EXPECT_EQ(Attr(*All(t, u"v:path")[0], u"o:extrusionok"), "f");
}

}  // namespace
