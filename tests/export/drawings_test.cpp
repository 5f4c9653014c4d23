// Picture drawings: wp:inline and wp:anchor with their position, extent, wrapping and
// stacking, the picture's names and blips, the program's own object extension, and the
// relationships each part gets for the drawings written into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/export/objectfixtures.h"
#include "tests/export/objectwriting.h"

namespace {

using efx::All;
using efx::Attr;
using efx::Bytes;
using efx::Children;
using efx::LocalName;
using efx::Package;
using efx::Text;
using qo::dom::Node;

// A main story "a", an object mark, "b": one character object.
Bytes InlineDoc() {
  // The literal is in two parts because the hex escape would otherwise swallow the b.
  ofx::ObjectBlock b;
  b.text = u"a\x01" u"b";
  // One object for the one mark; the record filed by a test is written where the mark stands.
  b.objects = owx::PictureObjects(1);
  return ofx::DocWith(b);
}

// A main story of one paragraph without marks.
Bytes PlainDoc() { return efx::SkeletonDoc(u"ab"); }

// Looks for an inline drawing first and for an anchored one only if there is none, so it suits
// nodes with a single drawing. Null when there is neither.
const Node* Frame(const Node& document) {
  for (const char16_t* name : {u"wp:inline", u"wp:anchor"}) {
    auto found = All(document, name);
    if (!found.empty()) return found[0];
  }
  return nullptr;
}

// Looks at direct children only and ignores the prefix. Null when none has the name.
const Node* Child(const Node& n, const std::string& local) {
  for (const Node* c : Children(n))
    if (LocalName(*c) == local) return c;
  return nullptr;
}

// "relativeFrom:align X" or "relativeFrom:offset" of positionH and positionV; empty without.
std::string Position(const Node& frame) {
  // An axis that is missing adds nothing, so an inline drawing gives an empty string. A centred
  // page item gives "page:align center page:0": the horizontal axis first, then the vertical one.
  std::string s;
  for (const char* axis : {"positionH", "positionV"}) {
    const Node* p = Child(frame, axis);
    if (!p) continue;
    if (!s.empty()) s += " ";
    s += Attr(*p, u"relativeFrom") + ":";
    if (const Node* a = Child(*p, "align")) s += "align " + Text(*a);
    if (const Node* o = Child(*p, "posOffset")) s += Text(*o);
  }
  return s;
}

// Width and height in EMU, as written in the attributes; one twip is 635 EMU.
std::string Extent(const Node& frame) {
  const Node* e = Child(frame, "extent");
  return e ? Attr(*e, u"cx") + "x" + Attr(*e, u"cy") : "<none>";
}

std::string Wrap(const Node& frame) {
  // Wrapping is an element whose name starts with wrap, such as wrapSquare. An inline drawing has
  // none, which gives an empty string.
  for (const Node* c : Children(frame))
    if (LocalName(*c).rfind("wrap", 0) == 0) return LocalName(*c);
  return "";
}

// Keeps the order of the nodes, so a comparison also checks the order of the elements.
std::string Names(const std::vector<const Node*>& nodes) {
  std::string s;
  for (const Node* n : nodes) s += (s.empty() ? "" : " ") + LocalName(*n);
  return s;
}

std::string AttributeNames(const Node& n) {
  std::string s;
  for (const auto& a : n.attributes) s += (s.empty() ? "" : " ") + efx::Utf8(std::u16string(a.localName()));
  return s;
}

// In the same order as AttributeNames, so the two strings can be read side by side.
std::string AttributeValues(const Node& n) {
  std::string s;
  for (const auto& a : n.attributes) s += (s.empty() ? "" : " ") + efx::Utf8(a.value);
  return s;
}

// One record filed into the main list; the written package.
owx::Written WriteOne(const Bytes& doc, const owx::Record& r) {
  // The record is filed directly into the exporter's list, which lets a test set values without
  // building a host object that has them.
  return owx::ExportWithRecords(doc, [&](qo::CExport& e) { owx::File(e, qo::kObjectListMain, r); });
}

TEST(PictureDrawings, FrameExtentPositionAndWrapping) {
  using owx::Record;
  constexpr u32 kChar = qo::anchor_kind::kCharacter, kPara = qo::anchor_kind::kParagraph, kPage = qo::anchor_kind::kPage;
  struct Case {
    const char* name;
    Record record;
    const char* frame;
    const char* position;
    const char* extent;
    const char* wrap;
  };
  // Sizes are twips times the scale in percent, times 635: 1440 at 50 % is 720 twips or 457200.
  // Page items use the left value alone, 1000 * 635 = 635000, while paragraph frames add the left
  // distance, (1000 + 100) * 635 = 698500. Positions are clamped to the signed 32-bit range and
  // extents to the largest coordinate DrawingML allows. The height of 720 at 65535 % still fits:
  // 471852 twips or 299626020.
  const Case cases[] = {
      {"a character picture at 50 %", {.anchorKind = kChar, .width = 1440, .height = 720, .scaleX = 50, .scaleY = 50},
       "inline", "", "457200x228600", ""},
      {"a scale of 0 leaves the size", {.anchorKind = kChar, .scaleX = 0, .scaleY = 0}, "inline", "", "914400x457200",
       ""},
      {"a size scaled below a twip, or negative, is one twip",
       {.anchorKind = kChar, .width = 1, .height = -5, .scaleX = 10}, "inline", "", "635x635", ""},
      {"a page item: the distances are not added",
       {.anchorKind = kPage, .position = 1, .left = 1000, .top = 2000, .dist = {100, 100, 0, 0}}, "anchor",
       "page:635000 page:1270000", "914400x457200", "wrapNone"},
      {"a paragraph frame adds its distances",
       {.anchorKind = kPara, .position = 1, .left = 1000, .top = 2000, .wrap = 3, .dist = {100, 0, 0, 0}}, "anchor",
       "column:698500 paragraph:1270000", "914400x457200", "wrapSquare"},
      {"flags 0xA: left and centred give center",
       {.anchorKind = kPage, .position = 1, .left = 1000, .flags = 0xA, .wrap = 2}, "anchor", "page:align center page:0",
       "914400x457200", "wrapTopAndBottom"},
      {"flag 0x2: left", {.anchorKind = kPara, .position = 1, .flags = 0x2}, "anchor",
       "column:align left paragraph:0", "914400x457200", "wrapNone"},
      {"flag 0x4: right", {.anchorKind = kPara, .position = 1, .flags = 0x4}, "anchor",
       "column:align right paragraph:0", "914400x457200", "wrapNone"},
      {"huge values are clamped to the attributes' ranges",
       {.anchorKind = kPage, .position = 1, .left = 0x7FFFFFFF, .top = INT32_MIN, .width = 0x7FFFFFFF, .height = 720,
        .scaleX = 65535, .scaleY = 65535},
       "anchor", "page:2147483647 page:-2147483648", "27273042316900x299626020", "wrapNone"},
      {"a frame's distance on top of the largest left still fits",
       {.anchorKind = kPara, .position = 1, .left = 0x7FFFFFFF, .top = -0x7FFFFFFF, .dist = {100, 100, 0, 0}},
       "anchor", "column:2147483647 paragraph:-2147483648", "914400x457200", "wrapNone"},
  };
  for (const Case& c : cases) {
    // A character picture is written at an object mark, so it needs the document with one. The
    // other kinds are anchored by their position and do without.
    const bool inlined = c.record.anchorKind == kChar;
    const owx::Written w = WriteOne(inlined ? InlineDoc() : PlainDoc(), c.record);
    ASSERT_EQ(w.code, 0u) << c.name;
    const Package p(w.package);
    auto doc = p.Dom("word/document.xml");
    ASSERT_TRUE(doc) << c.name;
    const Node* frame = Frame(*doc);
    ASSERT_TRUE(frame) << c.name;
    EXPECT_EQ(LocalName(*frame), c.frame) << c.name;
    EXPECT_EQ(Position(*frame), c.position) << c.name;
    EXPECT_EQ(Extent(*frame), c.extent) << c.name;
    EXPECT_EQ(Wrap(*frame), c.wrap) << c.name;
    // The shape's own extent is the drawing's.
    auto ext = All(*frame, u"a:ext");
    // a:ext is the name both of an extension and of the shape's size. The shape properties come
    // after the blip, so the last one is the size.
    ASSERT_FALSE(ext.empty()) << c.name;
    EXPECT_EQ(Attr(*ext.back(), u"cx") + "x" + Attr(*ext.back(), u"cy"), c.extent) << c.name;
  }
}

TEST(PictureDrawings, AttributesAndChildrenInTheirOrder) {
  // The distances differ on all four sides, so that swapped sides would show.
  owx::Record anchored{.anchorKind = qo::anchor_kind::kParagraph, .position = 1, .flags = 0x4120,
                       .dist = {10, 20, 30, 40}};
  const owx::Written a = WriteOne(PlainDoc(), anchored);
  ASSERT_EQ(a.code, 0u);
  auto doc = Package(a.package).Dom("word/document.xml");
  const Node* frame = Frame(*doc);
  ASSERT_TRUE(frame);
  EXPECT_EQ(AttributeNames(*frame),
            "distT distB distL distR simplePos relativeHeight behindDoc locked layoutInCell hidden allowOverlap");
  // The record holds left, top, right, bottom, and the attributes stand as top, bottom, left,
  // right: 20, 40, 10 and 30 twips give 12700, 25400, 6350 and 19050. The first anchor takes the
  // stacking value 1000000.
  EXPECT_EQ(AttributeValues(*frame), "12700 25400 6350 19050 0 1000000 1 1 1 1 1");
  // The schema makes these children a sequence, so a different order would be an invalid document.
  EXPECT_EQ(Names(Children(*frame)), "simplePos positionH positionV extent wrapNone docPr graphic");
  EXPECT_EQ(AttributeValues(*Child(*frame, "simplePos")), "0 0");
  // The picture inside, and the locks of a picture that cannot be moved.
  EXPECT_EQ(Names(Children(*All(*frame, u"pic:pic")[0])), "nvPicPr blipFill spPr");
  EXPECT_EQ(Attr(*All(*frame, u"a:graphicData")[0], u"uri"), "http://schemas.openxmlformats.org/drawingml/2006/picture");
  // Flag 0x100 gives this lock; together with 0x200, as in the inline picture below, there are
  // two.
  EXPECT_EQ(AttributeNames(*All(*frame, u"a:picLocks")[0]), "noMove");
  EXPECT_EQ(Attr(*All(*frame, u"a:prstGeom")[0], u"prst"), "rect");

  const owx::Written i = WriteOne(InlineDoc(), {.flags = 0x300});
  ASSERT_EQ(i.code, 0u);
  auto idoc = Package(i.package).Dom("word/document.xml");
  const Node* inlined = Frame(*idoc);
  ASSERT_TRUE(inlined);
  // Position, stacking and overlap exist only on an anchor; an inline drawing keeps just its
  // distances.
  EXPECT_EQ(AttributeNames(*inlined), "distT distB distL distR");
  EXPECT_EQ(Names(Children(*inlined)), "extent docPr graphic");
  EXPECT_EQ(AttributeValues(*All(*inlined, u"a:picLocks")[0]), "1 1");
  // An inline drawing stands in a run between the text around its mark.
  std::vector<std::string> runs;
  // The drawing must get a run of its own, with the text before and after the mark kept in
  // separate runs.
  for (const Node* r : All(*idoc, u"w:r")) runs.push_back(All(*r, u"w:drawing").empty() ? owx::RunText(*r) : "[drawing]");
  EXPECT_EQ(runs, (std::vector<std::string>{"a", "[drawing]", "b"}));
}

// The relativeHeight of every anchor of the package, in the order of its parts' names.
std::vector<std::string> Heights(const Package& p) {
  std::vector<std::string> out;
  for (const std::string& name : p.Names()) {
    // The length is tested first, because substr with a start beyond the name's end would throw.
    // Only XML parts under word/ can hold the drawings looked for.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".xml" || name.rfind("word/", 0) != 0) continue;
    auto dom = p.Dom(name);
    if (!dom) continue;
    for (const Node* a : All(*dom, u"wp:anchor"))
      out.push_back(name.substr(5) + ":" + Attr(*a, u"relativeHeight") + "/" + Attr(*a, u"behindDoc"));
  }
  return out;
}

// A document whose first section has a default header "h" and whose body is "b" with
// one object mark.
Bytes HeaderDoc() {
  // The header has text but no object of its own; the tests file its drawings by hand.
  sfx::Rec r;
  ofx::AddStory(r, ofx::story_bit::kDefaultHeader, sfx::Story(u"h"));
  ofx::ObjectBlock body;
  body.text = u"b\x01";
  body.objects = owx::PictureObjects(1);
  return sfx::Doc({r}, ofx::Layout(body));
}

TEST(PictureDrawings, StackingCountsInWritingOrder) {
  struct Case {
    const char* name;
    bool stackingValues;  // exporter flag 0x200
    std::vector<std::string> heights;
  };
  // With the counter, the header's anchor gets 1000000 and the body's 1000001, and behindDoc
  // follows the record's flag 0x20. With the document's values, the height is zValue and a
  // negative zOrder puts the drawing behind the text. The header's -4 then gives 1, and the body's
  // flag 0x20 no longer counts.
  const Case cases[] = {
      // Headers are written before the body; an inline drawing takes no value.
      {"the counter", false, {"document.xml:1000001/1", "header0001.xml:1000000/0"}},
      {"the document's stacking values", true, {"document.xml:7/0", "header0001.xml:9/1"}},
  };
  for (const Case& c : cases) {
    const owx::Written w = owx::ExportWithRecords(HeaderDoc(), [&](qo::CExport& e) {
      if (c.stackingValues) e.flags |= 0x200;
      // The slot ties the record to the header story of section 1. Without a slot the record could
      // not be filed, and the assertion leaves the lambda.
      const i32 slot = owx::FirstSlot(e);
      ASSERT_GE(slot, 0);
      owx::File(e, qo::kObjectListHeaderFooter,
                {.anchorKind = qo::anchor_kind::kPage, .position = 1, .section = 1, .slot = slot, .zOrder = -4,
                 .zValue = 9});
      // Takes the body's object mark. It is filed before the paragraph's drawing to show that an
      // inline drawing does not move the counter.
      owx::File(e, qo::kObjectListMain, {.anchorKind = qo::anchor_kind::kCharacter});
      owx::File(e, qo::kObjectListMain,
                {.anchorKind = qo::anchor_kind::kParagraph, .position = 1, .flags = 0x20, .zValue = 7});
    });
    ASSERT_EQ(w.code, 0u) << c.name;
    EXPECT_EQ(Heights(Package(w.package)), c.heights) << c.name;
  }
}

TEST(PictureDrawings, NamesOfTheDrawingAndThePicture) {
  struct Case {
    const char* name;
    std::vector<owx::Record> records;  // the last one is looked at
    const char* docPr;                 // id, name, descr
    const char* cNvPr;                 // id, name
    const char* blip;                  // the blip's reference attribute and its target
  };
  // The drawing's name falls back to one made from its id, and the picture's name to the file name
  // of the link or to Image and the number. A linked picture also gives its full path as the
  // description. The ids run on over the drawings, so the third is 3.
  const Case cases[] = {
      {"a linked picture", {{.name = u"Logo", .linked = u"img\\photo.png"}}, "1 Logo img\\photo.png", "0 photo.png",
       "link img\\photo.png (external)"},
      {"the name after the last backslash", {{.linked = u"pictures\\a\\photo.png"}},
       "1 _zv_id_1_ pictures\\a\\photo.png", "0 photo.png", "link pictures\\a\\photo.png (external)"},
      {"the third unnamed picture", {{}, {}, {}}, "3 _zv_id_3_", "0 Image 3", "embed media/image0003.png"},
  };
  for (const Case& c : cases) {
    ofx::ObjectBlock b;
    // One mark for each record, so that all of them are written and the last record is the last
    // drawing.
    b.text = std::u16string(c.records.size(), u'\x01');
    b.objects = owx::PictureObjects(c.records.size());
    const owx::Written w = owx::ExportWithRecords(ofx::DocWith(b), [&](qo::CExport& e) {
      for (const owx::Record& r : c.records) owx::File(e, qo::kObjectListMain, r);
    });
    ASSERT_EQ(w.code, 0u) << c.name;
    const Package p(w.package);
    auto doc = p.Dom("word/document.xml");
    const auto docPr = All(*doc, u"wp:docPr");
    const auto cNvPr = All(*doc, u"pic:cNvPr");
    const auto blip = All(*doc, u"a:blip");
    ASSERT_EQ(docPr.size(), c.records.size()) << c.name;
    EXPECT_EQ(AttributeValues(*docPr.back()), c.docPr) << c.name;
    EXPECT_EQ(AttributeValues(*cNvPr.back()), c.cNvPr) << c.name;
    const auto& a = blip.back()->attributes;
    // A blip refers to its picture either by link or by embed, never by both here.
    ASSERT_EQ(a.size(), 1u) << c.name;
    EXPECT_EQ(efx::Utf8(std::u16string(a[0].localName())) + " " +
                  owx::Target(p, "word/document.xml", efx::Utf8(a[0].value)),
              c.blip)
        << c.name;
  }
}

TEST(PictureDrawings, SvgBlipsPointAtTheSvgAndItsFallback) {
  struct Case {
    const char* name;
    owx::Record record;
    const char* blip;     // the a:blip's target
    const char* svgBlip;  // the asvg:svgBlip's target, "" without one
  };
  // The SVG is stored first and its fallback second, as image0001 and image0002. The blip itself
  // points at the PNG, which programs without SVG support show, and the extension inside it points
  // at the SVG. Without a fallback the blip takes the SVG directly.
  const Case cases[] = {
      {"an SVG with its fallback", {.media = u"svg", .svgFallback = true}, "media/image0002.png", "media/image0001.svg"},
      {"an SVG without a fallback", {.media = u"svg"}, "media/image0001.svg", ""},
      // Only an SVG has its fallback written.
      {"a PNG with a fallback record", {.media = u"png", .svgFallback = true}, "media/image0001.png", ""},
  };
  for (const Case& c : cases) {
    const owx::Written w = WriteOne(InlineDoc(), c.record);
    ASSERT_EQ(w.code, 0u) << c.name;
    const Package p(w.package);
    auto doc = p.Dom("word/document.xml");
    const auto blip = All(*doc, u"a:blip");
    ASSERT_EQ(blip.size(), 1u) << c.name;
    EXPECT_EQ(owx::Target(p, "word/document.xml", Attr(*blip[0], u"r:embed")), c.blip) << c.name;
    const auto svg = All(*doc, u"asvg:svgBlip");
    // Without a second picture the blip has no extension at all, not even an empty one.
    if (std::string(c.svgBlip).empty()) {
      EXPECT_TRUE(svg.empty()) << c.name;
      EXPECT_TRUE(All(*blip[0], u"a:ext").empty()) << c.name;
      continue;
    }
    ASSERT_EQ(svg.size(), 1u) << c.name;
    EXPECT_EQ(owx::Target(p, "word/document.xml", Attr(*svg[0], u"r:embed")), c.svgBlip) << c.name;
    // A reader finds the SVG by this uri and the namespace below, so both must match exactly.
    EXPECT_EQ(Attr(*All(*blip[0], u"a:ext")[0], u"uri"), "{96DAC541-7B7A-43D3-8B79-37D633B846F1}") << c.name;
    EXPECT_EQ(svg[0]->namespaceUri(), u"http://schemas.microsoft.com/office/drawing/2016/SVG/main") << c.name;
  }
}

TEST(PictureDrawings, DataObjectsCarryTheirExtension) {
  // The records below keep only pointers into these blocks, so the blocks have to live until the
  // last export is done.
  const Bytes v100 = fx::DataBlock({'<', 'c', '/', '>'}, 100);
  const Bytes v219 = fx::DataBlock({'<', 'c', '/', '>'}, 219);
  struct Case {
    const char* name;
    owx::Record record;
    const char* control;  // NetControl's attributes, qualified, with r:id's target
  };
  // The version is written for 219 and left out for 100. The host kind chooses both the value and
  // the prefix of val, which is why the comparison uses qualified names.
  const Case cases[] = {
      {"a chart of version 100", {.hostKind = 0x8009, .dataBlob = v100.data()},
       "zv19:val=chart r:id=/customXML/chart0001.xml"},
      {"a chart of version 219", {.hostKind = 0x8009, .dataBlob = v219.data()},
       "zv19:val=chart zv19:version=219 r:id=/customXML/chart0001.xml"},
      {"a barcode", {.hostKind = 0x8010, .dataBlob = v100.data()}, "zv19:val=barcode r:id=/customXML/chart0001.xml"},
      // Its stored markup does not load: it is written as its preview picture.
      {"a drawing", {.hostKind = 0x8011, .dataBlob = v219.data()},
       "zv23:val=drawing zv19:version=219 r:id=/customXML/chart0001.xml"},
      {"a picture without data", {}, ""},
  };
  for (const Case& c : cases) {
    const owx::Written w = WriteOne(InlineDoc(), c.record);
    ASSERT_EQ(w.code, 0u) << c.name;
    const Package p(w.package);
    auto doc = p.Dom("word/document.xml");
    const auto controls = All(*doc, u"zv19:NetControl");
    if (std::string(c.control).empty()) {
      EXPECT_TRUE(controls.empty()) << c.name;
      EXPECT_TRUE(All(*doc, u"a:extLst").empty()) << c.name;
      continue;
    }
    ASSERT_EQ(controls.size(), 1u) << c.name;
    std::string s;
    for (const auto& a : controls[0]->attributes) {
      std::string v = efx::Utf8(a.value);
      // The relationship's target is compared instead of its id, so the test does not depend on
      // how the ids are numbered.
      if (a.qualifiedName == u"r:id") v = owx::Target(p, "word/document.xml", v);
      s += (s.empty() ? "" : " ") + efx::Utf8(a.qualifiedName) + "=" + v;
    }
    EXPECT_EQ(s, c.control) << c.name;
    const Node* ext = controls[0]->parent;
    ASSERT_TRUE(ext) << c.name;
    EXPECT_EQ(Attr(*ext, u"uri"), "{85D670A6-A591-439A-A43B-84359350AC5E}") << c.name;
    // Upwards from the control stand the extension, the extension list and then the picture's
    // non-visual properties.
    EXPECT_EQ(LocalName(*ext->parent->parent), "cNvPicPr") << c.name;
  }
}

TEST(PictureDrawings, EachPartGetsTheRelationshipsOfItsDrawings) {
  const Bytes data = fx::DataBlock({'<', 'c', '/', '>'}, 100);
  // One drawing of every relationship kind in the header and in the body.
  const std::vector<owx::Record> kinds = {
      {.media = u"png"},
      {.linked = u"pictures\\logo.png"},
      {.hostKind = 0x8009, .dataBlob = data.data()},
      {.media = u"svg", .svgFallback = true},
  };
  ofx::ObjectBlock body;
  // The body and the header each have one mark for every record.
  body.text = std::u16string(kinds.size(), u'\x01');
  body.objects = owx::PictureObjects(kinds.size());
  ofx::ObjectBlock header = body;
  sfx::Rec section;
  ofx::AddStory(section, ofx::story_bit::kDefaultHeader, ofx::MakeObjectBlock(header));
  const Bytes doc = sfx::Doc({section}, ofx::Layout(body));
  const owx::Written w = owx::ExportWithRecords(doc, [&](qo::CExport& e) {
    const i32 slot = owx::FirstSlot(e);
    ASSERT_GE(slot, 0);
    // A copy, because the section and slot are set only after the record has gone into the main
    // list; the header's record then differs in those two.
    for (owx::Record r : kinds) {
      owx::File(e, qo::kObjectListMain, r);
      r.section = 1;
      r.slot = slot;
      owx::File(e, qo::kObjectListHeaderFooter, r);
    }
  });
  ASSERT_EQ(w.code, 0u);
  const Package p(w.package);
  const std::string parts[] = {"word/header0001.xml", "word/document.xml"};
  for (u32 k = 0; k < 2; ++k) {
    auto dom = p.Dom(parts[k]);
    ASSERT_TRUE(dom) << parts[k];
    std::vector<const Node*> nodes;
    // Blips, SVG blips and data controls are the three elements with relationship ids, gathered
    // here into one list.
    efx::Collect(*dom, u"a:blip", nodes);
    efx::Collect(*dom, u"asvg:svgBlip", nodes);
    efx::Collect(*dom, u"zv19:NetControl", nodes);
    u32 external = 0, svg = 0, data = 0, references = 0;
    for (const Node* n : nodes) {
      for (const auto& a : n->attributes) {
        // The other attributes, such as the control's val and version, are not references.
        if (a.prefix() != u"r") continue;
        ++references;
        const std::string target = owx::Target(p, parts[k], efx::Utf8(a.value));
        EXPECT_NE(target, "<none>") << parts[k] << ": " << efx::Utf8(a.qualifiedName);
        // Looking the id up in the other part must find nothing, so an id is not shared between
        // the header and the body, even though both hold the same drawings.
        EXPECT_EQ(owx::Target(p, parts[1 - k], efx::Utf8(a.value)), "<none>")
            << parts[k] << ": the relationship belongs to the part its drawing is in";
        // Adds 1 when the text is found. One target can be counted in at most one of the three
        // groups here; the embedded PNGs are in none.
        external += target.find("(external)") != std::string::npos;
        svg += target.find(".svg") != std::string::npos;
        data += target.find("customXML/chart") != std::string::npos;
      }
    }
    // Four blips, the SVG's own blip and the chart's data.
    EXPECT_EQ(references, 6u) << parts[k];
    EXPECT_EQ(external, 1u) << parts[k];
    EXPECT_EQ(svg, 1u) << parts[k];
    EXPECT_EQ(data, 1u) << parts[k];
  }
}

TEST(PictureDrawings, AParentOutsideAPartFailsTheWrite) {
  const Bytes doc = InlineDoc();
  efx::ExpectValidHostDocument(doc);
  // Freed at the end of the test, after the inner block has destroyed the exporter that was given
  // it.
  ZV_HGLOBAL h = efx::ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  u32 code = 0;
  {
    qo::CExport e(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
    // The package has a main part, so the failure below comes from the parent node and not from a
    // missing part.
    e.CreateMainDocumentPart();
    owx::File(e, qo::kObjectListMain, {});
    // A tree of its own that is not the content of a part. A drawing written there would have no
    // part to put its relationships in.
    auto tree = qo::CZelDomTree::Create(nullptr);
    try {
      e.WriteObject(&tree->root, qo::kObjectListMain, false);
    } catch (const qo::exception& x) {
      code = x.code;
    }
    // The cursor moves on before the write fails, so the record counts as used.
    EXPECT_EQ(e.characterCursor[qo::kObjectListMain], 1u) << "the record was taken";
  }
  // The code starts as 0, so the check fails too when nothing is thrown.
  EXPECT_EQ(code, 9u);
  ZV_GlobalFree(h);
}

// The runs of each paragraph of a part: "t:text", or the drawing's frame, docPr name and
// the relativeFrom of its horizontal position.
std::vector<std::string> Runs(const Node& part) {
  std::vector<std::string> out;
  for (const Node* p : All(part, u"w:p")) {
    std::string s;
    for (const Node* r : All(*p, u"w:r")) {
      // Searches within the one run; a run with a drawing is listed by the drawing and its text is
      // not looked at.
      const Node* frame = Frame(*r);
      std::string item;
      if (frame) {
        const Node* h = Child(*frame, "positionH");
        const Node* docPr = Child(*frame, "docPr");
        item = "[" + LocalName(*frame) + " " + (docPr ? Attr(*docPr, u"name") : "<no docPr>") +
               (h ? " " + Attr(*h, u"relativeFrom") : "") + "]";
      } else {
        item = owx::RunText(*r);
        // Runs without text or drawing are left out, so they do not disturb the comparison.
        if (item.empty()) continue;
        item = "t:" + item;
      }
      s += (s.empty() ? "" : " ") + item;
    }
    out.push_back(s);
  }
  return out;
}

TEST(PictureDrawings, CollectedObjectsLandWhereTheStoriesMeetThem) {
  // Body: "a", a mark, "b" LF "c"; a frame record anchored at the second paragraph's
  // start; a header "h" with one item.
  ofx::ObjectBlock body;
  // The characters are a, the mark, b, the paragraph end and c, at 1 to 5. The frame's anchor of 5
  // is therefore the first character of the second paragraph.
  body.text = u"a\x01" u"b\nc";
  body.objects = owx::PictureObjects(1);
  // Counts from 1 into the names below: 1 is Inline and 2 is Framed.
  body.objects[0].nameIndex = 1;
  ofx::FrameObject frame;
  frame.anchor = 5;
  frame.nameIndex = 2;
  frame.payload = ofx::Picture(ofx::PngBytes());
  body.frames = {frame};
  body.names = {u"Inline", u"Framed"};
  ofx::Item item;
  item.data = ofx::Picture(ofx::PngBytes());
  item.name = u"Item";
  sfx::Rec section;
  ofx::AddStory(section, ofx::story_bit::kDefaultHeader, sfx::Story(u"h"), {item});
  const Bytes doc = sfx::Doc({section}, ofx::Layout(body));
  efx::ExpectValidHostDocument(doc);
  // Nothing is filed by hand here; the exporter has to collect the mark's object, the frame and
  // the header's item from the document itself.
  const efx::Exported out = efx::ExportToMemory(doc);
  ASSERT_EQ(out.code, 0);
  const Package p(out.package);
  auto document = p.Dom("word/document.xml");
  auto header = p.Dom("word/header0001.xml");
  ASSERT_TRUE(document && header);
  const auto body_ = Runs(*document);
  ASSERT_GE(body_.size(), 2u);
  EXPECT_EQ(body_[0], "t:a [inline Inline] t:b");
  // The frame stands before the text of the paragraph it is anchored in, placed relative to the
  // column. The header's item is placed relative to the page.
  EXPECT_EQ(body_[1], "[anchor Framed column] t:c");
  EXPECT_EQ(Runs(*header)[0], "[anchor Item page] t:h");
  // Headers are written first; every blip resolves in its own part to a PNG part.
  EXPECT_EQ(Heights(p), (std::vector<std::string>{"document.xml:1000001/0", "header0001.xml:1000000/0"}));
  for (const std::string part : {"word/document.xml", "word/header0001.xml"}) {
    auto dom = p.Dom(part);
    for (const Node* b : All(*dom, u"a:blip")) {
      const std::string target = owx::Target(p, part, Attr(*b, u"r:embed"));
      EXPECT_EQ(target.substr(0, 12), "media/image0") << part;
      // A PNG file starts with one byte that is not a letter, followed by the letters PNG, so the
      // comparison begins at the second byte.
      EXPECT_EQ(p.Text("word/" + target).substr(1, 3), "PNG") << part;
    }
  }
}

}  // namespace
