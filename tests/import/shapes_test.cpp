// Shapes, groups and canvases of the drawing import: which reader a graphic's uri picks,
// the kind a shape's item takes, groups flattened through their transform (members
// mapped, a group in a group giving its members to its parent in its place, an inline
// group dissolved into characters) and canvases that release their pictures and text
// frames after their own object. Host documents are read back with the verifier.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "hostdoc/objects.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "importfixture.h"
#include "linkfixture.h"
#include "packages.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using namespace qo;

constexpr const char* kNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:wps8=\"http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingShape\""
    " xmlns:wpS=\"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\"";

const std::string kPictureUri = "http://schemas.openxmlformats.org/drawingml/2006/picture";
const std::string kShapeUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
const std::string kShape2008Uri = "http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingShape";
const std::string kGroupUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
const std::string kCanvasUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";
const std::string kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";

std::string GraphicData(const std::string& uri, const std::string& content) {
  return "<a:graphic><a:graphicData uri=\"" + uri + "\">" + content + "</a:graphicData></a:graphic>";
}
std::string Anchor(const std::string& graphic) {
  return "<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\""
         " behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
         "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
         "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
         "<wp:extent cx=\"914400\" cy=\"457200\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"Frame\"/>" +
         graphic + "</wp:anchor>";
}
std::string Inline(const std::string& graphic, const std::string& docPr = "<wp:docPr id=\"1\" name=\"Frame\"/>") {
  return "<wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/>" + docPr + graphic + "</wp:inline>";
}
// A picture named by its own properties; embed names its a:blip's relationship.
std::string Pic(const std::string& name, const std::string& embed = "") {
  const std::string blip = embed.empty() ? "" : "<pic:blipFill><a:blip r:embed=\"" + embed + "\"/></pic:blipFill>";
  return "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"7\" name=\"" + name + "\"/><pic:cNvPicPr/></pic:nvPicPr>" + blip +
         "</pic:pic>";
}
// A shape in the namespace of prefix p; a text box with txBox.
std::string Shape(const std::string& p, const std::string& name, bool txBox) {
  return "<" + p + ":wsp><" + p + ":cNvPr id=\"9\" name=\"" + name + "\"/><" + p + ":cNvSpPr" +
         (txBox ? " txBox=\"1\"" : "") + "><a:spLocks noMove=\"1\"/></" + p + ":cNvSpPr><" + p + ":spPr/><" + p +
         ":bodyPr/></" + p + ":wsp>";
}

// An import object reading one wp:anchor or wp:inline as the child of a w:drawing that
// has not ended: the story keeps what the drawing gave it.
struct DrawingReader {
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};

  DrawingReader() {
    imp.NewStory();
    imp.CreateCaptureWriter();
  }
  void Read(std::string element) {
    element.insert(element.find_first_of(" >"), kNs);
    imp.pass = import_pass::kStory;
    imp.InstallChildHandlers(SaxReadingCore::AsChildHandler(&CImport::OnDrawingChild), nullptr);
    try {
      imp.ParseWithSaxReader(element.data(), element.size());
    } catch (const qo::exception& e) {
      ADD_FAILURE() << "code " << e.code;
    }
  }
  std::u16string Name(const CFIShape& item) const { return std::u16string(imp.assembly.objectNames.GetString(item.nameId)); }
  std::string Names(const std::vector<std::shared_ptr<CFIShape>>& items) const {
    std::string out;
    for (const auto& i : items) {
      if (!out.empty()) out.push_back(' ');
      out.append(Shown(Name(*i)));
    }
    return out;
  }
};

// ---- the graphic's reader, and the kind of a shape's item

TEST(Shapes, GraphicReaderByUriAndShapeNamespaces) {
  struct Case {
    const char* name;
    std::string graphic;
    bool textFrame;  // one item in the story, a text frame from the shape
  };
  const Case cases[] = {
      {"a text box in the 2010 shape namespace", GraphicData(kShapeUri, Shape("wps", "Box", true)), true},
      {"a text box in the 2008 shape namespace", GraphicData(kShape2008Uri, Shape("wps8", "Box", true)), true},
      {"a text box in the Strict drawing namespace", GraphicData(kShapeUri, Shape("wpS", "Box", true)), true},
      {"the chart uri leaves nothing", GraphicData(kChartUri, Shape("wps", "Box", true)), false},
      {"no uri leaves nothing", "<a:graphic><a:graphicData>" + Shape("wps", "Box", true) + "</a:graphicData></a:graphic>",
       false},
      {"the picture uri reads no shape", GraphicData(kPictureUri, Shape("wps", "Box", true)), false},
      {"the group uri reads no lone shape", GraphicData(kGroupUri, Shape("wps", "Box", true)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingReader r;
    r.Read(Anchor(c.graphic));
    const StoryBuilder& s = *r.imp.story;
    EXPECT_TRUE(s.objects.empty());
    EXPECT_TRUE(s.text.empty());
    ASSERT_EQ(s.items.size(), c.textFrame ? 1u : 0u);
    if (!c.textFrame) continue;
    const CFIShape& item = *s.items[0];
    EXPECT_EQ(item.hostKind, host_kind::kTextFrame);
    EXPECT_EQ(item.object->hostKind, host_kind::kTextFrame);
    EXPECT_EQ(item.vmlShapeType, 202);
    EXPECT_EQ(item.graphicElement, static_cast<int32_t>(ElementRow(u"wsp")));
    EXPECT_TRUE(item.flags & item_flag::kNoMove);
    EXPECT_TRUE(item.object->flags & object_flag::kNoMove);
    EXPECT_EQ(Shown(r.Name(item)), "Frame") << "wp:docPr names it";
    EXPECT_EQ(item.insetLeft, 144) << "the body's default insets";
    EXPECT_EQ(item.insetTop, 72);
  }
}

// A shape whose w:txbxContent was captured without txBox="1" keeps its text as a text
// frame; a shape with neither stays a drawing object.
TEST(Shapes, CapturedTextMakesATextFrame) {
  struct Case {
    const char* name;
    bool txBox, captured;
    uint32_t kind;
  };
  const Case cases[] = {
      {"captured text without the text-box mark", false, true, host_kind::kTextFrame},
      {"the text-box mark without text", true, false, host_kind::kTextFrame},
      {"neither", false, false, host_kind::kDrawing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingReader r;
    CImport& imp = r.imp;
    imp.CreateShapeItem(item_flag::kDrawingML);
    CFIShape& item = *imp.currentShape;
    item.hostKind = item.object->hostKind = host_kind::kDrawing;
    item.records = std::make_shared<ooxml::ItemRecords>();
    item.records->shapeRecord = std::make_shared<ooxml::CT_WordprocessingShape>();
    item.records->shapeRecord->cNvSpPr = std::make_shared<ooxml::CT_NonVisualDrawingShapeProps>();
    item.records->shapeRecord->cNvSpPr->txBox = c.txBox;
    item.records->shapeRecord->bodyPr.lIns = 0;
    item.records->shapeRecord->bodyPr.bIns = 914400;
    if (c.captured) {
      item.flags |= item_flag::kHasTextBoxXml;
      item.textBoxXml = u"<w:txbxContent><w:p/></w:txbxContent>";
    }
    ASSERT_TRUE(imp.TakeShapeNameAndId());
    EXPECT_EQ(item.hostKind, c.kind);
    EXPECT_EQ(item.object->hostKind, c.kind);
    EXPECT_EQ(item.vmlShapeType, c.kind == host_kind::kTextFrame ? 202 : 0);
    EXPECT_EQ(item.insetLeft, 0);
    EXPECT_EQ(item.insetBottom, 1440);
    if (!c.captured) continue;
    EXPECT_TRUE(item.flags & item_flag::kHasTextBoxXml) << "the text stays";
    EXPECT_EQ(Shown(item.textBoxXml), "<w:txbxContent><w:p/></w:txbxContent>");
    imp.OnShapeEnd(0);
    ASSERT_EQ(imp.story->items.size(), 1u) << "the frame goes to the story";
    EXPECT_EQ(imp.story->items[0]->textBoxXml, u"<w:txbxContent><w:p/></w:txbxContent>");
  }
}

// A name that marks the shape for dropping drops it, on the frame or on the shape.
TEST(Shapes, IgnoreMarkerDropsTheShape) {
  struct Case {
    const char* name;
    std::string docPr, cNvPr;
  };
  const Case cases[] = {
      {"on wp:docPr", "<wp:docPr id=\"1\" name=\"_zv_ignore\"/>", "Box"},
      {"on the shape's own properties", "", "_zv_ignore_2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingReader r;
    r.Read(Inline(GraphicData(kShapeUri, Shape("wps", c.cNvPr, true)), c.docPr));
    EXPECT_TRUE(r.imp.story->items.empty());
    EXPECT_TRUE(r.imp.story->text.empty());
    EXPECT_EQ(r.imp.topShape, nullptr);
  }
}

// ---- groups through their transform, by direct call on a built item tree

struct Xfrm {
  int64_t offX, offY, extX, extY;
};
struct GroupXfrm {
  int64_t offX, offY, extX, extY, chOffX, chOffY, chExtX, chExtY;
};

// A floating group holding one picture with the transform; the group ends.
struct OneMemberGroup {
  DrawingReader r;
  CFIShape* group = nullptr;
  CFIShape* member = nullptr;

  OneMemberGroup(const GroupXfrm* g, const Xfrm& m) {
    CImport& imp = r.imp;
    imp.CreateShapeItem(item_flag::kDrawingML | item_flag::kGroup);
    group = imp.currentShape;
    group->records = std::make_shared<ooxml::ItemRecords>();
    group->records->groupRecord = std::make_shared<ooxml::CT_WordprocessingGroup>();
    group->graphicElement = static_cast<int32_t>(ElementRow(u"wgp"));
    if (g) {
      auto x = std::make_shared<ooxml::CT_GroupTransform2D>();
      *x = {{g->offX, g->offY}, {g->extX, g->extY}, {g->chOffX, g->chOffY}, {g->chExtX, g->chExtY}};
      group->records->groupRecord->grpSpPr.xfrm = x;
    }
    imp.CreateShapeItem(item_flag::kDrawingML);
    member = imp.currentShape;
    member->hostKind = member->object->hostKind = host_kind::kPicture;
    member->graphicElement = static_cast<int32_t>(ElementRow(u"pic"));
    member->records = std::make_shared<ooxml::ItemRecords>();
    member->records->pictureRecord = std::make_shared<ooxml::CT_Picture>();
    auto x = std::make_shared<ooxml::CT_Transform2D>();
    x->off = {m.offX, m.offY};
    x->ext = {m.extX, m.extY};
    member->records->pictureRecord->spPr.xfrm = x;
    imp.SetCurrentShape(group);
    imp.OnGroupEnd(0);
  }
  const ooxml::CT_Transform2D& X() const { return *member->records->pictureRecord->spPr.xfrm; }
};

TEST(Groups, MembersMappedByTheGroupTransform) {
  constexpr int64_t kMax = 27273042316900;  // the largest coordinate the reader takes
  struct Case {
    const char* name;
    bool hasXfrm;
    GroupXfrm g;
    Xfrm m;
    Xfrm mapped;                     // the member's record afterwards, EMU
    int32_t left, top, width, height;  // twips
  };
  const Case cases[] = {
      {"ext 1000000 x 500000 over chExt 2000000 x 500000: x halved, y kept", true,
       {635000, 1270000, 1000000, 500000, 1000000, 0, 2000000, 500000},
       {2000000, 100000, 914400, 457200},
       {500000 + 635000, 100000 + 1270000, 457200, 457200},
       1787, 2157, 720, 720},
      {"chExt.cx 0: x moved by the offsets only, y scaled", true,
       {635000, 0, 1000000, 500000, 1000000, 0, 0, 250000},
       {2000000, 100000, 914400, 457200},
       {1000000 + 635000, 200000, 914400, 914400},
       2575, 315, 1440, 1440},
      {"no transform: the member as it is", false, {}, {635000, 1270000, 914400, 457200},
       {635000, 1270000, 914400, 457200}, 1000, 2000, 1440, 720},
      {"offsets near the coordinate limit saturate", true,
       {kMax, -kMax, kMax, kMax, -kMax, kMax, 1, 1},
       {kMax, -kMax, kMax, kMax},
       {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
        std::numeric_limits<int64_t>::max()},
       3381864, -3381863, 3381864, 3381864},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneMemberGroup t(c.hasXfrm ? &c.g : nullptr, c.m);
    const ooxml::CT_Transform2D& x = t.X();
    EXPECT_EQ(x.off.x, c.mapped.offX) << "the record itself is changed";
    EXPECT_EQ(x.off.y, c.mapped.offY);
    EXPECT_EQ(x.ext.cx, c.mapped.extX);
    EXPECT_EQ(x.ext.cy, c.mapped.extY);
    EXPECT_EQ(t.member->left, c.left);
    EXPECT_EQ(t.member->top, c.top);
    EXPECT_EQ(int64_t{t.member->right} - t.member->left, std::min<int64_t>(c.width, int64_t{INT32_MAX} - c.left));
    EXPECT_EQ(int64_t{t.member->bottom} - t.member->top, c.height);
    EXPECT_EQ(t.member->object->widthTwips, c.width);
    EXPECT_EQ(t.member->object->heightTwips, c.height);
    // A floating group stays the story's item holding its member, which it places.
    const StoryBuilder& s = *t.r.imp.story;
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(s.items[0].get(), t.group);
    ASSERT_EQ(t.group->children.size(), 1u);
    EXPECT_EQ(t.group->children[0].get(), t.member);
    EXPECT_EQ(t.member->objectCopy, t.member->object);
    EXPECT_EQ(t.member->anchorPosition, t.group->anchorPosition);
  }
}

// The group's own child rectangle comes from its offset and extent.
TEST(Groups, ChildRectangleFromTheGroupTransform) {
  const GroupXfrm g{635000, 1270000, 1270000, 635000, 0, 0, 1270000, 635000};
  OneMemberGroup t(&g, {0, 0, 635, 635});
  EXPECT_EQ(t.group->childLeft, 1000);
  EXPECT_EQ(t.group->childTop, 2000);
  EXPECT_EQ(t.group->childRight, 3000);
  EXPECT_EQ(t.group->childBottom, 3000);
}

// ---- groups and canvases read from their markup

std::string Group(const std::string& members) {
  return "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr/>" + members + "</wpg:wgp>";
}
std::string Nested(const std::string& members) {
  return "<wpg:grpSp><wpg:cNvPr id=\"3\" name=\"Inner\"/><wpg:cNvGrpSpPr/><wpg:grpSpPr/>" + members + "</wpg:grpSp>";
}

TEST(Groups, NestedGroupFlattenedInItsPlace) {
  DrawingReader r;
  r.Read(Anchor(GraphicData(
      kGroupUri, Group(Pic("A") + Nested(Pic("B") + Nested(Pic("C")) + Pic("D")) + "<wpg:extLst/>" + Pic("E")))));
  const StoryBuilder& s = *r.imp.story;
  ASSERT_EQ(s.items.size(), 1u);
  const CFIShape& group = *s.items[0];
  EXPECT_TRUE(group.flags & item_flag::kGroup);
  EXPECT_EQ(r.Names(group.children), "A B C D E");
  for (size_t i = 0; i < group.children.size(); ++i) {
    const CFIShape& m = *group.children[i];
    EXPECT_EQ(m.parent, &group);
    EXPECT_EQ(m.childIndex, i + 1);
    EXPECT_EQ(m.level, 2) << Shown(r.Name(m));
    EXPECT_EQ(m.objectCopy, m.object);
    EXPECT_TRUE(m.flags & item_flag::kGroupMember);
  }
  EXPECT_TRUE(s.objects.empty());
  EXPECT_TRUE(s.text.empty());
}

// An inline group is dissolved: its pictures and shapes become U+0001 and its text
// frames U+FDD0 in member order; the group itself is gone.
TEST(Groups, InlineGroupDissolvedIntoCharacters) {
  DrawingReader r;
  r.Read(Inline(GraphicData(kGroupUri, Group(Pic("A") + Shape("wps", "T", true) + Nested(Pic("B")) +
                                             Shape("wps", "Plain", false)))));
  const StoryBuilder& s = *r.imp.story;
  EXPECT_EQ(Shown(s.text), Shown(std::u16string{host_char::kObject, host_char::kPending, host_char::kObject,
                                                 host_char::kObject}));
  ASSERT_EQ(s.objects.size(), 3u);
  EXPECT_EQ(s.objects[0]->anchorPosition, 1u);
  EXPECT_EQ(s.objects[1]->anchorPosition, 3u);
  EXPECT_EQ(Shown(std::u16string(r.imp.assembly.objectNames.GetString(s.objects[1]->nameId))), "B");
  EXPECT_EQ(s.objects[2]->hostKind, host_kind::kDrawing) << "the plain shape, its markup stored";
  EXPECT_EQ(s.objects[2]->anchorPosition, 4u);
  ASSERT_EQ(s.items.size(), 1u);
  const CFIShape& frame = *s.items[0];
  EXPECT_EQ(Shown(r.Name(frame)), "T");
  EXPECT_EQ(frame.hostKind, host_kind::kTextFrame);
  EXPECT_EQ(frame.storyFlags & kAnchorCharWritten, kAnchorCharWritten);
  EXPECT_EQ(frame.anchorPosition, 2u);
  EXPECT_TRUE(frame.flags & item_flag::kInline);
  EXPECT_FALSE(frame.flags & item_flag::kGroupMember);
  EXPECT_EQ(frame.level, 1);
  EXPECT_EQ(frame.parent, nullptr);
  EXPECT_EQ(r.imp.topShape, nullptr) << "the group's item is gone";
}

// A group whose members were all dropped leaves nothing.
TEST(Groups, GroupWithoutMembersIsDiscarded) {
  DrawingReader r;
  r.Read(Anchor(GraphicData(kGroupUri, Group(Pic("_zv_ignore_A") + "<wpg:graphicFrame/>"))));
  EXPECT_TRUE(r.imp.story->items.empty());
  EXPECT_EQ(r.imp.topShape, nullptr);
}

// A floating canvas releases its pictures and text frames as items of their own, which
// take the canvas's placement.
TEST(Canvases, FloatingCanvasReleasesPicturesAndTextFrames) {
  DrawingReader r;
  r.Read(Anchor(GraphicData(kCanvasUri, "<wpc:wpc><wpc:bg/><wpc:whole><a:ln/></wpc:whole>" + Pic("A") +
                                            Shape("wps", "T", true) + Shape("wps", "Plain", false) +
                                            "<wpc:extLst/></wpc:wpc>")));
  const StoryBuilder& s = *r.imp.story;
  EXPECT_TRUE(s.text.empty());
  EXPECT_TRUE(s.objects.empty());
  // The canvas itself is stored markup: without it only the released members remain.
  std::vector<std::shared_ptr<CFIShape>> released;
  for (const auto& i : s.items) {
    if (i->graphicElement != static_cast<int32_t>(ElementRow(u"wpc"))) released.push_back(i);
  }
  EXPECT_EQ(r.Names(released), "A T");
  for (const auto& m : released) {
    EXPECT_TRUE(m->flags & item_flag::kFloating);
    EXPECT_FALSE(m->flags & item_flag::kGroupMember);
    EXPECT_EQ(m->level, 1);
    EXPECT_EQ(m->parent, nullptr);
  }
  EXPECT_EQ(released[0]->objectCopy, released[0]->object);
}

// An inline canvas: its own object (the plain shape in its markup) is the first U+0001,
// its picture the second.
TEST(Canvases, InlineCanvasWithPictureAndShapeGivesTwoCharacters) {
  DrawingReader r;
  r.Read(Inline(GraphicData(kCanvasUri, "<wpc:wpc>" + Pic("A") + Shape("wps", "Plain", false) + "</wpc:wpc>")));
  const StoryBuilder& s = *r.imp.story;
  EXPECT_EQ(Shown(s.text), Shown(std::u16string{host_char::kObject, host_char::kObject}));
  ASSERT_EQ(s.objects.size(), 2u);
  EXPECT_EQ(s.objects[0]->hostKind, host_kind::kDrawing);
  EXPECT_GT(s.objects[0]->data.size, 0u) << "the stored markup";
  EXPECT_EQ(s.objects[0]->anchorPosition, 1u);
  EXPECT_EQ(s.objects[1]->hostKind, host_kind::kPicture);
  EXPECT_EQ(s.objects[1]->anchorPosition, 2u);
  EXPECT_TRUE(s.items.empty());
}

// A plain shape is a drawing object: inline as U+0001, floating as the story's item.
TEST(Shapes, PlainShapeBecomesADrawingObject) {
  for (const bool floating : {false, true}) {
    SCOPED_TRACE(floating ? "floating" : "inline");
    DrawingReader r;
    const std::string graphic = GraphicData(kShapeUri, Shape("wps", "Plain", false));
    r.Read(floating ? Anchor(graphic) : Inline(graphic));
    const StoryBuilder& s = *r.imp.story;
    const CObject* o = nullptr;
    if (floating) {
      ASSERT_EQ(s.items.size(), 1u);
      EXPECT_TRUE(s.text.empty());
      o = s.items[0]->objectCopy.get();
    } else {
      EXPECT_TRUE(s.items.empty());
      EXPECT_EQ(Shown(s.text), Shown(std::u16string(1, host_char::kObject)));
      ASSERT_EQ(s.objects.size(), 1u);
      o = s.objects[0].get();
    }
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->hostKind, host_kind::kDrawing);
    EXPECT_GT(o->data.size, 0u) << "the stored markup";
    EXPECT_TRUE(o->flags & object_flag::kNoMove);
  }
}

// ---- through the import

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";

std::string DrawingPackage(const std::string& drawing) {
  const std::string body = "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:drawing>" + drawing + "</w:drawing></w:r></w:p>";
  std::string doc = Document(body, kNs);
  std::vector<Entry> more = {
      {"word/media/image1.png", kPng},
      {"word/_rels/document.xml.rels",
       Relationships(Relationship("rIdImg", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                                  "media/image1.png"))},
  };
  return Package(doc, more, "<Default Extension=\"png\" ContentType=\"image/png\"/>");
}

// Groups nested as deep as the XML reader allows: the innermost picture reaches the text
// of an inline group, and nothing recurses per level.
TEST(Groups, NestedAsDeepAsTheReaderAllows) {
  // w:document, w:body, w:p, w:r, w:drawing, wp:inline, a:graphic, a:graphicData and
  // wpg:wgp hold the nested groups; the picture's a:blip is three below the last one.
  constexpr int kLevels = 256 - 9 - 3;
  std::string inner = Pic("Deep", "rIdImg");
  for (int i = 0; i < kLevels; ++i) inner = "<wpg:grpSp>" + inner + "</wpg:grpSp>";
  const ImportResult r = ImportBlock(DrawingPackage(Inline(GraphicData(kGroupUri, Group(inner + Pic("Top", "rIdImg"))))));
  ASSERT_EQ(r.code, 0);
  const MainStory m = ReadMainStory(r.doc);
  EXPECT_EQ(m.text.substr(0, 3), std::u16string(u"a") + host_char::kObject + host_char::kObject);
}

// A chart frame leaves nothing of the graphic: the paragraph's text alone.
TEST(Groups, ChartUriLeavesNothingInTheDocument) {
  const ImportResult r = ImportBlock(DrawingPackage(Anchor(GraphicData(kChartUri, "<c:chart xmlns:c=\"" + kChartUri +
                                                                                       "\" r:id=\"rIdImg\"/>"))));
  ASSERT_EQ(r.code, 0);
  uint32_t frames = 0;
  const MainStory m = ReadMainStory(r.doc);
  ForEachMainBlock(r.doc, qo::kParseNames, [&](const qo::CBlockReader& b) { frames += b.frameCount + b.objectCount; });
  EXPECT_EQ(frames, 0u);
  EXPECT_EQ(m.text.find(host_char::kObject), std::u16string::npos);
}

}  // namespace
}  // namespace zvtest
