// The stored document of a drawing object, byte for byte: the declaration, the root with
// its three namespaces, the shape, group and canvas forms, what is left out, and the data
// block the object carries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/colortransforms.h"
#include "foundation/vocabulary/fillwords.h"
#include "import/drawing/geometrynames.h"
#include "import/drawing/records.h"
#include "import/drawing/storedmarkup.h"
#include "platform/dom.h"
#include "tests/import/drawing/fillrecords.h"

namespace {

using namespace qo;
using namespace qo::ooxml;
using zvtest::fill_records::Colour;

// Looks the name up while compiling, so it accepts constant names only and the tests carry plain
// row numbers at run time.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }

// The comparisons are byte for byte, so the line break matters: CR LF follows the declaration, and
// the root element then runs straight into its content.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
    "xmlns:a=\"http://purl.oclc.org/ooxml/drawingml/main\" "
    "xmlns:wp=\"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing\">";
const std::string kTail = "</w:document>\r\n";

// wp:bodyPr as a record at its defaults writes it.
const std::string kDefaultBody =
    "<wp:bodyPr rot=\"0\" spcFirstLastPara=\"0\" vertOverflow=\"overflow\" horzOverflow=\"overflow\" vert=\"horz\" "
    "wrap=\"square\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" numCol=\"1\" spcCol=\"0\" "
    "rtlCol=\"0\" fromWordArt=\"0\" anchor=\"t\" anchorCtr=\"0\" forceAA=\"0\" compatLnSpc=\"0\"/>";

// Makes an item with an empty record holder. The element row says which form is to be stored, and
// the caller has to add the record that matches it; an item with the wrong record is not stored.
std::shared_ptr<CFIShape> Item(i32 graphicElement) {
  auto item = std::make_shared<CFIShape>();
  item->graphicElement = graphicElement;
  item->records = std::make_shared<ItemRecords>();
  return item;
}

// A rectangle at (x, y) of the given size, with no names.
std::shared_ptr<CFIShape> PlainShape(i64 x, i64 y, i64 cx, i64 cy) {
  auto item = Item(Row(u"wsp"));
  // Creates the record, attaches it and binds a reference to it in one expression. The item owns
  // the record, so the reference stays valid while the item keeps it.
  auto& shape = *(item->records->shapeRecord = std::make_shared<CT_WordprocessingShape>());
  // The transform is optional and starts null, so it is made before its members are set. Its
  // rotation is left unset, which is why the expected markup has no rot attribute.
  shape.spPr.xfrm = std::make_shared<CT_Transform2D>();
  shape.spPr.xfrm->off = {x, y};
  shape.spPr.xfrm->ext = {cx, cy};
  shape.spPr.geometry = Row(u"prstGeom");
  shape.spPr.prstGeom.prst = kPresetRect;
  return item;
}

// The markup PlainShape must give. The offset and extent come in as finished attribute text, such
// as x="1" y="2", so the expected text does not depend on the number formatting under test. There
// is no a:avLst, since the shape has no guide list.
std::string PlainShapeXml(const char* off, const char* ext) {
  return std::string("<wp:wsp><wp:spPr><a:xfrm><a:off ") + off + "/><a:ext " + ext +
         "/></a:xfrm><a:prstGeom prst=\"rect\"/></wp:spPr>" + kDefaultBody + "</wp:wsp>";
}

// A picture has a record but no stored form. As a child it must vanish from the output, and as the
// item itself it must make the store fail.
std::shared_ptr<CFIShape> Picture() {
  auto item = Item(Row(u"pic"));
  item->records->pictureRecord = std::make_shared<CT_Picture>();
  item->hostKind = host_kind::kPicture;
  return item;
}

// The length is dataSize and not the size of the block, since the block may be larger than the
// document in it.
std::string Bytes(const CObject& o) { return std::string(reinterpret_cast<const char*>(o.data.data), o.dataSize); }

// Every stored document parses, with a w:document root that declares exactly w, a and wp.
void ExpectStoredDocument(const CObject& o, const char* what) {
  // The fatal checks return from this helper only, not from the test that called it, so a caller
  // still goes on to its own comparison.
  EXPECT_EQ(o.dataVersion, 100u) << what;
  EXPECT_EQ(o.dataHeaderSize, 16u) << what;
  EXPECT_EQ(o.dataReserved, 0u) << what;
  ASSERT_GT(o.dataSize, 0u) << what;
  ASSERT_GE(o.data.size, o.dataSize) << what;
  // Parses just the bytes that count as the document. The parsed tree must stay in scope, because
  // root below is a plain pointer into it.
  dom::NodePtr doc = dom::LoadXmlBytes(o.data.data, o.dataSize, false);
  ASSERT_TRUE(doc) << what;
  const dom::Node* root = dom::DocumentElement(*doc);
  ASSERT_TRUE(root) << what;
  EXPECT_EQ(root->qualifiedName, u"w:document") << what;
  EXPECT_EQ(root->namespaceUri(), NamespaceTable[kNsStrictW].uri) << what;
  // Joining the prefixes checks their number, order and spelling at once: a fourth declaration or
  // a swapped pair gives a different string.
  std::u16string prefixes;
  for (const dom::NamespaceDeclaration& d : root->declarations) prefixes += d.prefix + u" ";
  EXPECT_EQ(prefixes, u"w a wp ") << what;
  ASSERT_EQ(root->children.size(), 1u) << what;
  EXPECT_EQ(root->children[0]->namespaceUri(), NamespaceTable[kNsStrictWp].uri) << what;
}

// Takes the item by non-const reference because storing changes it: the offset of the stored
// element itself is set to 0 in the record. The check is non-fatal, since the fatal form cannot be
// used in a function that returns a value.
std::string Stored(CFIShape& item, const char* what) {
  CObject o;
  EXPECT_TRUE(StoreShapeMarkup(item, o)) << what;
  ExpectStoredDocument(o, what);
  return Bytes(o);
}

// A shape with every child the stored form has.
std::shared_ptr<CFIShape> FullShape() {
  auto item = Item(Row(u"wsp"));
  auto& s = *(item->records->shapeRecord = std::make_shared<CT_WordprocessingShape>());
  s.normalEastAsianFlow = true;
  s.cNvPr = MakeNonVisualDrawingProps();
  // Above 2147483647, the largest signed 32-bit value, so the number would come out negative if
  // the writer treated the id as signed.
  s.cNvPr->id = 4000000000u;
  // Covers the escaping of an attribute value: the ampersand, the quotes and the opening bracket
  // are replaced, while the closing bracket is written as it is.
  s.cNvPr->name = u"Rounded & \"framed\" <1>";
  s.cNvPr->hidden = true;
  s.cNvPr->hyperlink = u"https://example.com/";  // never stored
  s.cNvSpPr = std::make_shared<CT_NonVisualDrawingShapeProps>();
  s.cNvSpPr->spLocks = std::make_shared<CT_ShapeLocking>();
  s.cNvSpPr->spLocks->noGrp = s.cNvSpPr->spLocks->noChangeShapeType = s.cNvSpPr->spLocks->noTextEdit = true;
  s.cNvCnPr = std::make_shared<CT_NonVisualConnectorProperties>();
  s.cNvCnPr->cxnSpLocks = std::make_shared<CT_ConnectorLocking>();
  s.cNvCnPr->cxnSpLocks->noMove = s.cNvCnPr->cxnSpLocks->noAdjustHandles = true;
  s.cNvCnPr->stCxn = {3, 1};  // never stored
  // Zero is a given mode here and is written as "auto"; only -1 leaves the attribute out.
  s.spPr.bwMode = 0;
  s.spPr.xfrm = std::make_shared<CT_Transform2D>();
  s.spPr.xfrm->off = {5000, 7000};
  s.spPr.xfrm->ext = {1828800, 914400};
  // A given 0 differs from an unset rotation, so rot="0" must appear in the markup.
  s.spPr.xfrm->rot = 0;
  s.spPr.xfrm->flipH = true;
  s.spPr.geometry = Row(u"prstGeom");
  s.spPr.prstGeom.prst =
      FindKeyword(u"roundRect", PresetShapeNames, kPresetShapeRows);
  s.spPr.prstGeom.avLst = MakeGeomGuideList();
  s.spPr.prstGeom.avLst->gd = {{u"adj", u"val 16667"}};
  // The rgb value keeps red in its lowest byte and the markup writes red first, so 0x3366FF is
  // stored as FF6633.
  SetSolidFillChoice(s.spPr.fill)->color = Colour(0x3366FF, 50000);
  s.spPr.ln = MakeLineProperties();
  s.spPr.ln->w = 12700;
  s.spPr.ln->cmpd = 1;  // sng
  SetSolidFillChoice(s.spPr.ln->fill)->color = Colour(0x000000);
  s.spPr.ln->dash = Row(u"prstDash");
  s.spPr.ln->prstDash = 0;  // dash
  s.spPr.ln->join = Row(u"round");
  // A line end of type none is left out of the markup: the expected text goes from a:round
  // straight to a:tailEnd.
  s.spPr.ln->headEnd.type = fill_words::kLineEndNone;
  s.spPr.ln->tailEnd = {4, 0, 1};  // stealth, lg, med
  s.bodyPr.lIns = 0;
  s.bodyPr.anchor = 1;  // ctr
  // Unlike the other flags of the body, which are written as "0" when false, this attribute
  // appears only when it is true, as kDefaultBody shows.
  s.bodyPr.upright = true;
  return item;
}

TEST(StoredMarkup, ShapeInFull) {
  auto item = FullShape();
  const std::string bytes = Stored(*item, "full shape");
  EXPECT_EQ(bytes,
            kHead +
                "<wp:wsp normalEastAsianFlow=\"1\">"
                "<wp:cNvPr id=\"4000000000\" name=\"Rounded &amp; &quot;framed&quot; &lt;1>\" hidden=\"1\"/>"
                "<wp:cNvSpPr><a:spLocks noGrp=\"1\" noChangeShapeType=\"1\" noTextEdit=\"1\"/></wp:cNvSpPr>"
                "<wp:cNvCnPr><a:cxnSpLocks noMove=\"1\" noAdjustHandles=\"1\"/></wp:cNvCnPr>"
                "<wp:spPr bwMode=\"auto\">"
                "<a:xfrm rot=\"0\" flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>"
                "<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 16667\"/></a:avLst></a:prstGeom>"
                "<a:solidFill><a:srgbClr val=\"FF6633\"><a:alpha val=\"50000\"/></a:srgbClr></a:solidFill>"
                "<a:ln w=\"12700\" cmpd=\"sng\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
                "<a:prstDash val=\"dash\"/><a:round/><a:tailEnd type=\"stealth\" w=\"lg\" len=\"med\"/></a:ln>"
                "</wp:spPr>"
                "<wp:bodyPr rot=\"0\" spcFirstLastPara=\"0\" vertOverflow=\"overflow\" horzOverflow=\"overflow\" "
                "vert=\"horz\" wrap=\"square\" lIns=\"0\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" numCol=\"1\" "
                "spcCol=\"0\" rtlCol=\"0\" fromWordArt=\"0\" anchor=\"ctr\" anchorCtr=\"0\" forceAA=\"0\" "
                "upright=\"1\" compatLnSpc=\"0\"/>"
                "</wp:wsp>" +
                kTail);
  // The anchor places the shape: its own offset is 0 in the record too, its extent kept.
  const CT_Transform2D& xfrm = *item->records->shapeRecord->spPr.xfrm;
  // Storing writes back into the record. The shape was at 5000, 7000 beforehand, so code that
  // still needs the old offset has to read it before the store.
  EXPECT_EQ(xfrm.off.x, 0);
  EXPECT_EQ(xfrm.off.y, 0);
  EXPECT_EQ(xfrm.ext.cx, 1828800);
  EXPECT_EQ(xfrm.ext.cy, 914400);
}

TEST(StoredMarkup, CanvasWithBackgroundOutlineAndTwoShapes) {
  auto canvas = Item(Row(u"wpc"));
  auto& k = *(canvas->records->canvasRecord = std::make_shared<CT_WordprocessingCanvas>());
  // Makes the background, attaches it to the canvas and gives it a solid fill in one step. The
  // background is itself a fill, so the fill helper works on it directly.
  SetSolidFillChoice(*MakeBackgroundFormatting(k))->color = Colour(0xFFFFFF);
  k.whole = std::make_shared<CT_WholeE2oFormatting>();
  k.whole->ln = MakeLineProperties();
  k.whole->ln->fill.kind = Row(u"noFill");
  // The picture and the null child are skipped without failing the store, and the shape behind
  // them is still written. The negative offset shows that coordinates are stored with their sign.
  canvas->children = {PlainShape(100, 200, 300, 400), Picture(), nullptr, PlainShape(-5, 6, 7, 8)};
  EXPECT_EQ(Stored(*canvas, "canvas"),
            kHead +
                "<wp:wpc><wp:bg><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></wp:bg>"
                "<wp:whole><a:ln><a:noFill/></a:ln></wp:whole>" +
                PlainShapeXml("x=\"100\" y=\"200\"", "cx=\"300\" cy=\"400\"") +
                PlainShapeXml("x=\"-5\" y=\"6\"", "cx=\"7\" cy=\"8\"") + "</wp:wpc>" + kTail);
  // The children keep their offsets in the group's coordinates.
  EXPECT_EQ(canvas->children[0]->records->shapeRecord->spPr.xfrm->off.x, 100);

  // Background and outline appear only when the canvas has them; a whole without a line is empty.
  auto bare = Item(Row(u"wpc"));
  bare->records->canvasRecord = std::make_shared<CT_WordprocessingCanvas>();
  EXPECT_EQ(Stored(*bare, "bare canvas"), kHead + "<wp:wpc/>" + kTail);
  // Creating the records is enough to bring out the elements, even with nothing in them. The
  // writer goes by the pointer and not by the content.
  bare->records->canvasRecord->whole = std::make_shared<CT_WholeE2oFormatting>();
  MakeBackgroundFormatting(*bare->records->canvasRecord);
  EXPECT_EQ(Stored(*bare, "canvas with empty parts"), kHead + "<wp:wpc><wp:bg/><wp:whole/></wp:wpc>" + kTail);
}

TEST(StoredMarkup, GroupWithNestedGroup) {
  auto group = Item(Row(u"wgp"));
  auto& g = *(group->records->groupRecord = std::make_shared<CT_WordprocessingGroup>());
  g.cNvPr = MakeNonVisualDrawingProps();
  g.cNvPr->id = 12;
  g.cNvPr->name = u"Group 12";
  g.grpSpLocks = std::make_shared<CT_GroupLocking>();
  g.grpSpLocks->noUngrp = g.grpSpLocks->noResize = true;
  g.grpSpPr.bwMode = 3;  // blackWhite
  g.grpSpPr.xfrm = std::make_shared<CT_GroupTransform2D>();
  // Chosen unlike 0 so that the reset of the outer group's offset can be seen. The child offset
  // and extent are the coordinate system of the members and must come through unchanged, or the
  // members would shift or scale.
  g.grpSpPr.xfrm->off = {914400, 457200};
  g.grpSpPr.xfrm->ext = {2000, 1000};
  g.grpSpPr.xfrm->chOff = {10, 20};
  g.grpSpPr.xfrm->chExt = {4000, 2000};
  g.grpSpPr.fill.kind = Row(u"grpFill");

  auto inner = Item(Row(u"wgp"));
  auto& n = *(inner->records->groupRecord = std::make_shared<CT_WordprocessingGroup>());
  // Only the offset and rotation are set. The expected text shows that the remaining extents and
  // child values are written as zeros once a transform exists, while the group's non-zero rotation
  // adds a rot attribute.
  n.grpSpPr.xfrm = std::make_shared<CT_GroupTransform2D>();
  n.grpSpPr.xfrm->off = {30, 40};
  n.grpSpPr.xfrm->rot = 60000;
  inner->children = {PlainShape(1, 2, 3, 4), Picture()};
  // Each level holds a picture, so skipping is tested in the nested group as well as in the outer
  // one.
  group->children = {PlainShape(10, 20, 30, 40), Picture(), inner};

  // The same kind of item is written under two names: wp:wgp for the outer group and wp:grpSp for
  // a group inside a group. The inner one has no name record or locks, yet its empty wp:cNvGrpSpPr
  // is still there.
  EXPECT_EQ(Stored(*group, "group"),
            kHead +
                "<wp:wgp><wp:cNvPr id=\"12\" name=\"Group 12\"/>"
                "<wp:cNvGrpSpPr><a:grpSpLocks noUngrp=\"1\" noResize=\"1\"/></wp:cNvGrpSpPr>"
                "<wp:grpSpPr bwMode=\"blackWhite\"><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2000\" cy=\"1000\"/>"
                "<a:chOff x=\"10\" y=\"20\"/><a:chExt cx=\"4000\" cy=\"2000\"/></a:xfrm><a:grpFill/></wp:grpSpPr>" +
                PlainShapeXml("x=\"10\" y=\"20\"", "cx=\"30\" cy=\"40\"") +
                "<wp:grpSp><wp:cNvGrpSpPr/><wp:grpSpPr><a:xfrm rot=\"60000\"><a:off x=\"30\" y=\"40\"/>"
                "<a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></wp:grpSpPr>" +
                PlainShapeXml("x=\"1\" y=\"2\"", "cx=\"3\" cy=\"4\"") + "</wp:grpSp></wp:wgp>" + kTail);
  EXPECT_EQ(g.grpSpPr.xfrm->off.x, 0);
  EXPECT_EQ(g.grpSpPr.xfrm->off.y, 0);
  EXPECT_EQ(n.grpSpPr.xfrm->off.x, 30);  // only the stored element's own offset is its anchor's

  // A group in a canvas keeps the group's own name.
  auto canvas = Item(Row(u"wpc"));
  canvas->records->canvasRecord = std::make_shared<CT_WordprocessingCanvas>();
  auto member = Item(Row(u"wgp"));
  // No transform, name or locks: both property elements must still appear, empty, and without an
  // a:xfrm.
  member->records->groupRecord = std::make_shared<CT_WordprocessingGroup>();
  canvas->children = {member};
  EXPECT_EQ(Stored(*canvas, "group in canvas"),
            kHead + "<wp:wpc><wp:wgp><wp:cNvGrpSpPr/><wp:grpSpPr/></wp:wgp></wp:wpc>" + kTail);
}

// Each case starts from a bare shape and sets only what its name says, so the expected element
// shows what a single record adds.
TEST(StoredMarkup, ShapeLevelOmissions) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*set)(CT_WordprocessingShape&);
    std::string expected;  // the wp:wsp element
  };
  const Case cases[] = {
      {"no names or locks: exactly wp:spPr and wp:bodyPr", [](CT_WordprocessingShape&) {},
       "<wp:wsp><wp:spPr/>" + kDefaultBody + "</wp:wsp>"},
      {"an empty name is written, hidden false is not",
       [](CT_WordprocessingShape& s) { s.cNvPr = MakeNonVisualDrawingProps(); },
       "<wp:wsp><wp:cNvPr id=\"0\" name=\"\"/><wp:spPr/>" + kDefaultBody + "</wp:wsp>"},
      {"non-visual properties without locks, a text box flag",
       [](CT_WordprocessingShape& s) {
         s.cNvSpPr = std::make_shared<CT_NonVisualDrawingShapeProps>();
         s.cNvSpPr->txBox = true;
         s.cNvCnPr = std::make_shared<CT_NonVisualConnectorProperties>();
       },
       "<wp:wsp><wp:cNvSpPr txBox=\"1\"/><wp:cNvCnPr/><wp:spPr/>" + kDefaultBody + "</wp:wsp>"},
      {"locks all false give empty lock elements; a connector has no noTextEdit",
       [](CT_WordprocessingShape& s) {
         s.cNvSpPr = std::make_shared<CT_NonVisualDrawingShapeProps>();
         s.cNvSpPr->spLocks = std::make_shared<CT_ShapeLocking>();
         s.cNvCnPr = std::make_shared<CT_NonVisualConnectorProperties>();
         s.cNvCnPr->cxnSpLocks = std::make_shared<CT_ConnectorLocking>();
       },
       "<wp:wsp><wp:cNvSpPr><a:spLocks/></wp:cNvSpPr><wp:cNvCnPr><a:cxnSpLocks/></wp:cNvCnPr><wp:spPr/>" +
           kDefaultBody + "</wp:wsp>"},
      {"all eleven shape locks in order",
       [](CT_WordprocessingShape& s) {
         s.cNvSpPr = std::make_shared<CT_NonVisualDrawingShapeProps>();
         // Set in one chain, so that a lock missing from the output or out of its place breaks the
         // comparison.
         auto& l = *(s.cNvSpPr->spLocks = std::make_shared<CT_ShapeLocking>());
         l.noGrp = l.noSelect = l.noRot = l.noChangeAspect = l.noMove = l.noResize = l.noEditPoints =
             l.noAdjustHandles = l.noChangeArrowheads = l.noChangeShapeType = l.noTextEdit = true;
       },
       "<wp:wsp><wp:cNvSpPr><a:spLocks noGrp=\"1\" noSelect=\"1\" noRot=\"1\" noChangeAspect=\"1\" noMove=\"1\" "
       "noResize=\"1\" noEditPoints=\"1\" noAdjustHandles=\"1\" noChangeArrowheads=\"1\" noChangeShapeType=\"1\" "
       "noTextEdit=\"1\"/></wp:cNvSpPr><wp:spPr/>" +
           kDefaultBody + "</wp:wsp>"},
  };
  for (const Case& c : cases) {
    auto item = Item(Row(u"wsp"));
    // The record is attached first and then handed to the case for its changes, so each case works
    // on a new shape.
    c.set(*(item->records->shapeRecord = std::make_shared<CT_WordprocessingShape>()));
    EXPECT_EQ(Stored(*item, c.name), kHead + c.expected + kTail) << c.name;
  }
}

TEST(StoredMarkup, StoringTwiceGivesTheSameBytes) {
  auto item = FullShape();
  CObject o;
  ASSERT_TRUE(StoreShapeMarkup(*item, o));
  const std::string first = Bytes(o);
  // The first store has already set the shape's offset to 0, which must not show in the output.
  // The same object is used again, so the new document has to replace the old one and not be added
  // to it.
  ASSERT_TRUE(StoreShapeMarkup(*item, o));
  EXPECT_EQ(Bytes(o), first);
  EXPECT_EQ(o.dataSize, first.size());
}

// Whatever the item, a store that writes nothing leaves the data empty with its head.
TEST(StoredMarkup, ItemsWithoutStoredFormLeaveTheDataEmpty) {
  struct Case {
    const char* name;
    std::shared_ptr<CFIShape> item;
  };
  auto noRecords = Item(Row(u"wsp"));
  // Without the holder the store must report failure and not reach for a record through a null
  // pointer.
  noRecords->records.reset();
  auto wrongRecord = Item(Row(u"wgp"));
  // The element says group but only a shape record is present. The element decides which record is
  // looked for, so a record of another kind does not stand in for it.
  wrongRecord->records->shapeRecord = std::make_shared<CT_WordprocessingShape>();
  const Case cases[] = {
      {"a picture", Picture()},
      {"no graphic", Item(-1)},
      {"a shape without records", noRecords},
      {"a group without its record", wrongRecord},
  };
  for (const Case& c : cases) {
    CObject o;
    auto shape = FullShape();
    // Fills the object with a real document first. The empty data checked below is then the work
    // of the failing store and not just the state of a new object.
    ASSERT_TRUE(StoreShapeMarkup(*shape, o));
    // Two wrong header values, so the checks show that even a store that writes nothing sets the
    // head again.
    o.dataVersion = 7;
    o.dataReserved = 9;
    EXPECT_FALSE(StoreShapeMarkup(*c.item, o)) << c.name;
    EXPECT_EQ(o.dataVersion, 100u) << c.name;
    EXPECT_EQ(o.dataHeaderSize, 16u) << c.name;
    EXPECT_EQ(o.dataSize, 0u) << c.name;
    EXPECT_EQ(o.dataReserved, 0u) << c.name;
    EXPECT_EQ(o.data.size, 0u) << c.name;
    // And a store after it starts from that head.
    ASSERT_TRUE(StoreShapeMarkup(*shape, o)) << c.name;
    // A failed store must not spoil the object for the next one. The shape was already stored once
    // above, so this also covers a repeated store with a failure in between.
    ExpectStoredDocument(o, c.name);
  }
}

}  // namespace
