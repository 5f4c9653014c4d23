// Drawing objects whose data holds a stored shape document, through the whole export:
// which payloads load and are written as their shape, group or canvas and which stay
// their preview picture, the placement taken from the stored geometry, the result codes,
// and what every written drawing must be: a sound part, a choice that names a declared
// namespace, ids of their own, the schema's child order, a preview that resolves, and a
// re-import that gives the same stored shape. The fixtures are stored documents written
// by hand and those the import stores for a small package with shapes, groups and a canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hostdoc/examine/dump.h"
#include "platform/crypto.h"
#include "tests/export/exportfixtures.h"
#include "tests/export/objectfixtures.h"
#include "tests/export/objectwriting.h"
#include "tests/export/storedshapefixtures.h"
#include "tests/import/drawingpackages.h"

namespace {

using efx::All;
using efx::Attr;
using efx::Bytes;
using efx::Children;
using efx::LocalName;
using efx::Package;
using efx::Utf8;
using qo::dom::Node;

// ---- host documents with drawing objects

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A drawing object's payload: the data block with the stored bytes, then its preview.
Bytes DrawingPayload(const std::string& stored) {
  Bytes p = fx::DataBlock(BytesOf(stored));
  const Bytes preview = ofx::Picture(ofx::PngBytes());
  p.insert(p.end(), preview.begin(), preview.end());
  return p;
}

ofx::CharObject DrawingObject(const std::string& stored, u16 nameIndex = 0) {
  ofx::CharObject o;
  o.kind = 0x8011;
  o.payload = DrawingPayload(stored);
  o.nameIndex = nameIndex;
  return o;
}

// A main story "a", one mark per object, "b".
ofx::ObjectBlock MarksBlock(const std::vector<ofx::CharObject>& objects) {
  ofx::ObjectBlock b;
  b.text = u"a" + std::u16string(objects.size(), u'\x01') + u"b";
  b.objects = objects;
  return b;
}

// The stored documents as inline drawings of the main story.
Bytes InlineDrawings(const std::vector<std::string>& stored) {
  std::vector<ofx::CharObject> objects;
  for (const std::string& s : stored) objects.push_back(DrawingObject(s));
  return ofx::DocWith(MarksBlock(objects));
}

// The stored document as a drawing anchored to the first paragraph.
Bytes AnchoredDrawing(const std::string& stored, i32 width = 1440, i32 height = 720) {
  ofx::FrameObject f;
  f.kind = 0x8011;
  f.left = 1000;
  f.top = 2000;
  f.width = width;
  f.height = height;
  f.payload = DrawingPayload(stored);
  ofx::ObjectBlock b;
  b.text = u"ab";
  b.frames = {f};
  return ofx::DocWith(b);
}

// The stored document as an item of the first section's default header.
Bytes HeaderDrawing(const std::string& stored) {
  ofx::Item item;
  item.kind = 0x8011;
  item.data = DrawingPayload(stored);
  item.name = u"Letterhead";
  sfx::Rec section;
  ofx::AddStory(section, ofx::story_bit::kDefaultHeader, sfx::Story(u"h"), {item});
  return sfx::Doc({section}, ofx::Layout(MarksBlock({})));
}

// The host document the import makes of a package.
Bytes Imported(const std::string& package) {
  std::string why;
  const Bytes doc = efx::ImportWithTool(package, &why);
  EXPECT_FALSE(doc.empty()) << why;
  return doc;
}

// ---- stored documents

const std::string kBox = ssx::Rect(7, "Box", 0, 0, 914400, 457200);

// The stored document around the element, its root binding w and wp as given.
std::string StoredWith(const std::string& element, const char* w = ssx::kStrictW, const char* wp = ssx::kStrictWp) {
  return ssx::kDeclaration + ssx::Root(w, wp) + element + "</w:document>\r\n";
}

std::string Nested(int depth, const std::string& inner) {
  std::string s = inner;
  for (int i = 0; i < depth; ++i) s = "<wp:wgp><wp:cNvGrpSpPr/>" + s + "</wp:wgp>";
  return s;
}

// Line breaks and tabs between every two tags.
std::string Spread(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '>' && i + 1 < s.size() && s[i + 1] == '<') out += "\n\t ";
  }
  return out;
}

// ---- reading the package

struct Drawing {
  const Node* choice = nullptr;  // the mc:Choice around it; null for a picture
  const Node* frame = nullptr;   // wp:inline or wp:anchor
  const Node* docPr = nullptr;
  const Node* graphicData = nullptr;
  const Node* element = nullptr;  // the graphic: wps:wsp, wpg:wgp, wpc:wpc or pic:pic
};

const Node* Child(const Node& n, const std::string& local) {
  for (const Node* c : Children(n))
    if (LocalName(*c) == local) return c;
  return nullptr;
}

std::vector<Drawing> Drawings(const Node& part) {
  std::vector<Drawing> out;
  for (const Node* d : All(part, u"w:drawing")) {
    Drawing x;
    if (d->parent && d->parent->qualifiedName == u"mc:Choice") x.choice = d->parent;
    const auto frames = Children(*d);
    if (frames.empty()) continue;
    x.frame = frames[0];
    x.docPr = Child(*x.frame, "docPr");
    const auto data = All(*x.frame, u"a:graphicData");
    if (!data.empty()) {
      x.graphicData = data[0];
      const auto graphic = Children(*x.graphicData);
      if (!graphic.empty()) x.element = graphic[0];
    }
    out.push_back(x);
  }
  return out;
}

// An element as efx::ElementShape writes it, with prefixes, its extension lists left out.
std::string Shape(const Node& n) {
  std::string s = Utf8(n.qualifiedName);
  if (!n.attributes.empty()) {
    s += "(";
    for (size_t i = 0; i < n.attributes.size(); ++i)
      s += (i ? "," : "") + Utf8(n.attributes[i].qualifiedName) + "=" + Utf8(n.attributes[i].value);
    s += ")";
  }
  std::string kids;
  for (const Node* c : Children(n))
    if (LocalName(*c) != "extLst") kids += (kids.empty() ? "" : " ") + Shape(*c);
  return kids.empty() ? s : s + "[" + kids + "]";
}

// The top-level transform's a:off and a:ext as "x,y" and "cx x cy"; "<none>" without.
std::string TopTransform(const Node& element, const char* child) {
  const Node* props = Child(element, "spPr");
  if (!props) props = Child(element, "grpSpPr");
  const Node* xfrm = props ? Child(*props, "xfrm") : nullptr;
  const Node* c = xfrm ? Child(*xfrm, child) : nullptr;
  if (!c) return "<none>";
  return std::string(child) == "off" ? Attr(*c, u"x") + "," + Attr(*c, u"y") : Attr(*c, u"cx") + "x" + Attr(*c, u"cy");
}

struct Export {
  u16 code = 0xFFFF;
  Bytes package;
  std::vector<Drawing> drawings;  // of the main document
  qo::dom::NodePtr document;
};

// The export of a host document the verifier accepts; the package went through the checker.
Export ExportOf(const Bytes& doc) {
  efx::ExpectValidHostDocument(doc);
  const efx::Exported e = efx::ExportToMemory(doc);
  Export out;
  out.code = e.code;
  out.package = e.package;
  if (e.code == 0) {
    out.document = Package(e.package).Dom("word/document.xml");
    EXPECT_TRUE(out.document) << "the document part is not well-formed";
    if (out.document) out.drawings = Drawings(*out.document);
  }
  return out;
}

// "wps", "wpg", "wpc" for a drawing written as its stored markup, "picture" for one
// written as its preview, with the checks of each form.
std::string FormOf(const Drawing& d) {
  if (!d.choice) {
    EXPECT_TRUE(d.element && d.element->qualifiedName == u"pic:pic");
    // The preview keeps the object's data for a later import.
    const auto controls = d.frame ? All(*d.frame, u"zv19:NetControl") : std::vector<const Node*>{};
    EXPECT_EQ(controls.size(), 1u);
    if (!controls.empty()) {
      EXPECT_EQ(Attr(*controls[0], u"zv23:val"), "drawing");
    }
    return "picture";
  }
  return Attr(*d.choice, u"Requires");
}

TEST(StoredShapes, PayloadsThatLoadAndPayloadsThatDoNot) {
  const std::string compact = ssx::Stored(kBox);
  struct Case {
    const char* name;
    std::string payload;
    const char* form;
    bool sameAsCompact;
  };
  const Case cases[] = {
      {"the import's form", compact, "wps", true},
      {"a leading byte-order mark", "\xEF\xBB\xBF" + compact, "wps", true},
      {"a NUL after the root", compact + std::string("\0<wp:wpc>", 9), "wps", true},
      {"whitespace and line breaks between elements", Spread(compact), "wps", true},
      {"a root in the Transitional WordprocessingML namespace", StoredWith(kBox, ssx::kTransitionalW), "wps", true},
      {"a group", ssx::Stored(ssx::Group(1, "G", ssx::GroupXfrm(0, 0, 914400, 457200), kBox)), "wpg", false},
      {"a canvas", ssx::Stored(ssx::Canvas(-1, kBox)), "wpc", false},
      {"a shape in the Transitional drawing namespace", StoredWith(kBox, ssx::kStrictW, ssx::kTransitionalWp),
       "picture", false},
      {"a comment before the shape", StoredWith("<!-- shape -->" + kBox), "picture", false},
      {"text before the shape", StoredWith("x" + kBox), "picture", false},
      {"another drawing element first", StoredWith("<wp:inline/>" + kBox), "picture", false},
      {"a root of another name", ssx::kDeclaration + "<w:body xmlns:w=\"" + ssx::kStrictW + "\" xmlns:wp=\"" +
                                     ssx::kStrictWp + "\" xmlns:a=\"" + ssx::kStrictA + "\">" + kBox + "</w:body>",
       "picture", false},
      {"a root without children", StoredWith(""), "picture", false},
      {"a DOCTYPE", ssx::kDeclaration + "<!DOCTYPE w:document>" + compact.substr(ssx::kDeclaration.size()), "picture",
       false},
      {"not well-formed", compact.substr(0, compact.size() - 8), "picture", false},
      {"a NUL inside the shape", compact.substr(0, 400) + std::string(1, '\0') + compact.substr(400), "picture", false},
      {"a byte-order mark alone", "\xEF\xBB\xBF", "picture", false},
      {"300 nested groups", ssx::Stored(Nested(300, kBox)), "picture", false},
  };
  const Export reference = ExportOf(InlineDrawings({compact}));
  ASSERT_EQ(reference.code, 0);
  ASSERT_EQ(reference.drawings.size(), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Export e = ExportOf(InlineDrawings({c.payload}));
    ASSERT_EQ(e.code, 0);
    ASSERT_EQ(e.drawings.size(), 1u);
    EXPECT_EQ(FormOf(e.drawings[0]), c.form);
    if (c.sameAsCompact) {
      EXPECT_EQ(Shape(*e.drawings[0].element), Shape(*reference.drawings[0].element));
    }
    if (std::string(c.form) == "picture") {
      EXPECT_TRUE(All(*e.document, u"mc:AlternateContent").empty());
    }
  }

  // A member's name outside ASCII comes out as it was stored.
  const std::string name = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x98\x80";
  const Export e = ExportOf(InlineDrawings({ssx::Stored(ssx::Canvas(-1, ssx::Rect(3, name, 0, 0, 1, 1)))}));
  ASSERT_EQ(e.code, 0);
  const auto names = All(*e.document, u"wps:cNvPr");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(Attr(*names[0], u"name"), name);
}

TEST(StoredShapes, PlacementFromTheStoredGeometry) {
  const auto shape = [](const std::string& xfrm) { return ssx::Stored(ssx::Shape(1, "S", xfrm)); };
  const std::string noExtent = shape("<a:xfrm><a:off x=\"3000\" y=\"4000\"/></a:xfrm>");
  struct Case {
    const char* name;
    Bytes doc;
    const char* extent;    // wp:extent
    const char* position;  // the two wp:posOffset values; empty inline
    const char* off;       // of the top-level transform
    const char* ext;
  };
  const Case cases[] = {
      {"a shape's stored offset and extent", AnchoredDrawing(shape(ssx::Xfrm(3000, 4000, 2000000, 1000000))),
       "2000000x1000000", "638000 1274000", "0,0", "2000000x1000000"},
      {"a negative stored offset counts as 0", AnchoredDrawing(shape(ssx::Xfrm(-3000, 4000, 2000000, 1000000))),
       "2000000x1000000", "635000 1274000", "0,0", "2000000x1000000"},
      {"inline, the stored extent", InlineDrawings({shape(ssx::Xfrm(3000, 4000, 2000000, 1000000))}),
       "2000000x1000000", "", "0,0", "2000000x1000000"},
      // The object's size stands in, and reaches a:ext only where the stored one is.
      {"a transform without a:ext", AnchoredDrawing(noExtent), "914400x457200", "638000 1274000", "0,0", "<none>"},
      {"a negative stored width",
       AnchoredDrawing(shape("<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"-5\" cy=\"100\"/></a:xfrm>")),
       "914400x100", "635000 1270000", "0,0", "914400x100"},
      {"an object wider than 32 bits of EMU",
       AnchoredDrawing(shape("<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"\" cy=\"\"/></a:xfrm>"), 0x7FFFFFFF),
       "1363652115845x457200", "635000 1270000", "0,0", "1363652115845x457200"},
      {"no transform", AnchoredDrawing(shape("")), "914400x457200", "635000 1270000", "<none>", "<none>"},
      {"a group: its own position and size",
       AnchoredDrawing(ssx::Stored(ssx::Group(1, "G", ssx::GroupXfrm(5000, 6000, 3000000, 2000000), kBox))),
       "914400x457200", "635000 1270000", "0,0", "3000000x2000000"},
      {"a canvas's outline of 12700 EMU", AnchoredDrawing(ssx::Stored(ssx::Canvas(12700, kBox))), "901700x444500",
       "641350 1276350", "<none>", "<none>"},
      {"a canvas without outline", AnchoredDrawing(ssx::Stored(ssx::Canvas(-1, kBox))), "914400x457200",
       "635000 1270000", "<none>", "<none>"},
      {"a canvas outline above the largest width", AnchoredDrawing(ssx::Stored(ssx::Canvas(20116801, kBox))),
       "914400x457200", "635000 1270000", "<none>", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Export e = ExportOf(c.doc);
    ASSERT_EQ(e.code, 0);
    ASSERT_EQ(e.drawings.size(), 1u);
    const Drawing& d = e.drawings[0];
    ASSERT_TRUE(d.choice && d.element);
    const Node* extent = Child(*d.frame, "extent");
    ASSERT_TRUE(extent);
    EXPECT_EQ(Attr(*extent, u"cx") + "x" + Attr(*extent, u"cy"), c.extent);
    std::string position;
    for (const Node* o : All(*d.frame, u"wp:posOffset")) position += (position.empty() ? "" : " ") + efx::Text(*o);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(TopTransform(*d.element, "off"), c.off);
    EXPECT_EQ(TopTransform(*d.element, "ext"), c.ext);
  }
}

// Loaded documents whose copy breaks the allow-list end the export with 9; what the
// import writes all the time copies.
TEST(StoredShapes, ResultCodes) {
  const auto path = [](const std::string& commands) {
    return ssx::Stored(ssx::Shape(1, "F", "<a:custGeom><a:pathLst><a:path w=\"1\" h=\"1\">" + commands +
                                              "</a:path></a:pathLst></a:custGeom>"));
  };
  const std::string pt = "<a:pt x=\"1\" y=\"1\"/>";
  struct Case {
    const char* name;
    std::string stored;
    u16 code;
    const char* form;
  };
  const Case cases[] = {
      {"does not load", StoredWith("<!---->" + kBox), 0, "picture"},
      {"a point without y", path("<a:moveTo><a:pt x=\"1\"/></a:moveTo>"), 9, ""},
      {"an arc without swAng", path("<a:arcTo wR=\"1\" hR=\"1\" stAng=\"0\"/>"), 9, ""},
      {"a text rectangle with three edges",
       ssx::Stored(ssx::Shape(1, "F", "<a:custGeom><a:rect l=\"0\" t=\"0\" r=\"1\"/></a:custGeom>")), 9, ""},
      {"a quadratic Bezier with one point", path("<a:quadBezTo>" + pt + "</a:quadBezTo>"), 9, ""},
      {"a group without children", ssx::Stored("<wp:wgp/>"), 9, ""},
      {"a group without children in a canvas", ssx::Stored(ssx::Canvas(-1, "<wp:wgp/>")), 9, ""},
      {"a cNvPr without id", ssx::Stored("<wp:wsp><wp:cNvPr name=\"N\"/></wp:wsp>"), 9, ""},
      // Only a source the schema refuses gives these two.
      {"a preset without prst", ssx::Stored(ssx::Shape(1, "P", "<a:prstGeom/>")), 9, ""},
      {"a cubic Bezier without points", path("<a:cubicBezTo/>"), 9, ""},
      {"an opaque colour", ssx::Stored(ssx::Shape(1, "C", "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>")), 0,
       "wps"},
      {"a colour of none", ssx::Stored(ssx::Shape(1, "C", "<a:solidFill/><a:ln><a:solidFill/></a:ln>")), 0, "wps"},
      {"a preset without adjust values", ssx::Stored(ssx::Shape(1, "C", "<a:prstGeom prst=\"ellipse\"/>")), 0, "wps"},
      {"a shape", ssx::Stored(kBox), 0, "wps"},
      {"a group", ssx::Stored(ssx::Group(1, "G", ssx::GroupXfrm(0, 0, 1, 1), kBox)), 0, "wpg"},
      {"a canvas", ssx::Stored(ssx::Canvas(0, kBox)), 0, "wpc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Bytes& doc : {InlineDrawings({c.stored}), HeaderDrawing(c.stored)}) {
      const Export e = ExportOf(doc);
      EXPECT_EQ(e.code, c.code);
      if (c.code != 0) {
        EXPECT_TRUE(e.package.empty()) << "a failed export hands nothing out";
        continue;
      }
      const Package p(e.package);
      const auto part = p.Has("word/header0001.xml") ? p.Dom("word/header0001.xml") : p.Dom("word/document.xml");
      ASSERT_TRUE(part);
      const auto drawings = Drawings(*part);
      ASSERT_EQ(drawings.size(), 1u);
      EXPECT_EQ(FormOf(drawings[0]), c.form);
    }
  }
}

// ---- what every written drawing must be

std::string Sha256(const std::string& bytes) {
  u8 digest[32];
  if (CryptHashBytes(PROV_RSA_AES, CALG_SHA_256, bytes.data(), bytes.size(), digest, sizeof digest) != 0)
    return "unavailable";
  static const char hex[] = "0123456789abcdef";
  std::string s;
  for (u8 b : digest) s += std::string{hex[b >> 4], hex[b & 15]};
  return s;
}

// The schema's order of the children of a shape, a group and a canvas: a child's rank
// never falls, and the extension list stands where the schema puts it.
const std::map<std::string, std::map<std::string, int>> kChildOrder = {
    {"wsp", {{"cNvPr", 0}, {"cNvSpPr", 1}, {"cNvCnPr", 1}, {"spPr", 2}, {"style", 3}, {"extLst", 4}, {"txbx", 5},
             {"linkedTxbx", 5}, {"bodyPr", 6}}},
    {"wgp", {{"cNvPr", 0}, {"cNvGrpSpPr", 1}, {"grpSpPr", 2}, {"wsp", 3}, {"grpSp", 3}, {"extLst", 4}}},
    {"grpSp", {{"cNvPr", 0}, {"cNvGrpSpPr", 1}, {"grpSpPr", 2}, {"wsp", 3}, {"grpSp", 3}, {"extLst", 4}}},
    {"wpc", {{"bg", 0}, {"whole", 1}, {"wsp", 2}, {"wgp", 2}, {"extLst", 3}}},
};

void ExpectSchemaOrder(const Node& element) {
  const auto order = kChildOrder.find(LocalName(element));
  if (order == kChildOrder.end()) return;
  int rank = -1;
  for (const Node* c : Children(element)) {
    const auto r = order->second.find(LocalName(*c));
    if (r == order->second.end()) {
      ADD_FAILURE() << LocalName(element) << " holds " << LocalName(*c);
      continue;
    }
    EXPECT_GE(r->second, rank) << LocalName(*c) << " in " << LocalName(element) << " is out of order";
    rank = r->second;
    ExpectSchemaOrder(*c);
  }
}

// The stored shapes' elements and their namespaces, as the drawing's Choice requires them.
const std::map<std::string, std::pair<std::string, std::string>> kRequirements = {
    {"wps", {"wsp", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"}},
    {"wpg", {"wgp", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"}},
    {"wpc", {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"}},
};

struct PartDrawings {
  std::string part;
  qo::dom::NodePtr dom;
  std::vector<Drawing> drawings;  // in dom
};

// Checks every drawing written as its stored markup; adds their previews as PreviewOf
// names them.
void ExpectSoundDrawings(const Package& p, const std::vector<PartDrawings>& parts, std::vector<std::string>& previews) {
  std::set<std::string> docPrIds;
  for (const PartDrawings& part : parts)
    for (const Drawing& d : part.drawings)
      if (d.docPr) docPrIds.insert(Attr(*d.docPr, u"id"));
  std::set<std::string> memberIds;
  for (const PartDrawings& part : parts) {
    for (const Drawing& d : part.drawings) {
      if (!d.choice) continue;
      SCOPED_TRACE(part.part + ": " + Attr(*d.docPr, u"name"));
      ASSERT_TRUE(d.element && d.docPr);
      // The Choice requires a prefix the part declares, the namespace of the graphic.
      const std::string requires_ = Attr(*d.choice, u"Requires");
      const auto known = kRequirements.find(requires_);
      ASSERT_NE(known, kRequirements.end()) << requires_;
      const Node* root = qo::dom::DocumentElement(*part.dom);
      ASSERT_TRUE(root);
      std::string declared = "<undeclared>";
      for (const auto& decl : root->declarations)
        if (Utf8(decl.prefix) == requires_) declared = Utf8(decl.uri);
      EXPECT_EQ(declared, known->second.second);
      EXPECT_EQ(Attr(*d.graphicData, u"uri"), known->second.second);
      EXPECT_EQ(Utf8(std::u16string(d.element->namespaceUri())), known->second.second);
      EXPECT_EQ(LocalName(*d.element), known->second.first);

      // The drawing's own cNvPr is its wp:docPr; every other one has an id of its own.
      if (const Node* own = Child(*d.element, "cNvPr")) {
        EXPECT_EQ(Attr(*own, u"id"), Attr(*d.docPr, u"id"));
        EXPECT_EQ(Attr(*own, u"name"), Attr(*d.docPr, u"name"));
      }
      std::vector<const Node*> members;
      for (const char16_t* name : {u"wps:cNvPr", u"wpg:cNvPr"})
        for (const Node* n : All(*d.element, name))
          if (n != Child(*d.element, "cNvPr")) members.push_back(n);
      for (const Node* m : members) {
        const std::string id = Attr(*m, u"id");
        EXPECT_EQ(docPrIds.count(id), 0u) << "a member has the id of a wp:docPr: " << id;
        EXPECT_TRUE(memberIds.insert(id).second) << "two members have the id " << id;
      }

      // The schema's order, and the one extension list with the preview's relationship.
      ExpectSchemaOrder(*d.element);
      std::vector<const Node*> lists;
      for (const Node* c : Children(*d.element))
        if (LocalName(*c) == "extLst") lists.push_back(c);
      ASSERT_EQ(lists.size(), 1u);
      EXPECT_EQ(lists[0]->namespaceUri(), d.element->namespaceUri());
      // A shape's stands right before its bodyPr, any other's last.
      const auto kids = Children(*d.element);
      const Node* body = LocalName(*d.element) == "wsp" ? Child(*d.element, "bodyPr") : nullptr;
      EXPECT_EQ(kids.back(), body ? body : lists[0]);
      if (body) {
        EXPECT_EQ(kids[kids.size() - 2], lists[0]);
      }
      EXPECT_TRUE(All(*d.element, u"a:extLst").empty());
      const auto ext = Children(*lists[0]);
      ASSERT_EQ(ext.size(), 1u);
      EXPECT_EQ(Attr(*ext[0], u"uri"), "{A2A0BA46-8DB7-4952-BFCE-B747086F0524}");
      const auto controls = All(*ext[0], u"zv19:NetControl");
      ASSERT_EQ(controls.size(), 1u);
      EXPECT_EQ(Attr(*controls[0], u"zv23:val"), "drawing");
      EXPECT_EQ(Attr(*controls[0], u"r:id"), "<none>");
      const std::string target = owx::Target(p, part.part, Attr(*controls[0], u"zv23:pict"));
      ASSERT_EQ(target.rfind("media/", 0), 0u) << target;
      const std::string folder = part.part.substr(0, part.part.rfind('/') + 1);
      const std::string preview = p.Text(folder + target);
      EXPECT_FALSE(preview.empty()) << "the preview part " << target << " is missing";
      const std::string type = target.substr(target.rfind('.') + 1);
      previews.push_back(type == "png" ? type + ":" + Sha256(preview) : type);
    }
  }
}

// ---- the stored documents of a host document, from its dump

struct StoredDrawing {
  std::string document;
  std::string picture;  // the preview's type, and for a PNG the hash of its bytes
};

std::string Unescaped(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += line[i];
    }
  }
  return out;
}

// A picture record's line: "none" without picture bytes, else the type and for a PNG,
// which the import keeps byte for byte, its hash.
std::string PreviewOf(const std::string& line) {
  const size_t type = line.find("type ");
  const size_t sha = line.rfind("sha256 ");
  if (type == std::string::npos || sha == std::string::npos || line.find(", 0 bytes,") != std::string::npos)
    return "none";
  const std::string t = line.substr(type + 5, line.find(',', type) - type - 5);
  return t == "png" ? t + ":" + line.substr(sha + 7) : t;
}

std::vector<StoredDrawing> StoredDrawings(const Bytes& doc) {
  const std::string dump = qo::DumpHostDocument(doc.data(), doc.size(), qo::DumpOptions{});
  std::vector<std::string> lines;
  for (size_t at = 0; at < dump.size();) {
    const size_t end = std::min(dump.find('\n', at), dump.size());
    const std::string line = dump.substr(at, end - at);
    const size_t text = line.find_first_not_of(' ');
    lines.push_back(text == std::string::npos ? std::string() : line.substr(text));
    at = end + 1;
  }
  std::vector<StoredDrawing> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("stored document: ", 0) != 0) continue;
    StoredDrawing d;
    const size_t n = std::stoul(lines[i].substr(17));
    for (size_t k = 0; k < n && i + 1 < lines.size(); ++k) {
      const std::string& l = lines[++i];
      d.document += Unescaped(l.size() > 2 ? l.substr(2) : std::string()) + "\n";
    }
    if (i + 1 < lines.size() && lines[i + 1].rfind("picture record: ", 0) == 0) d.picture = PreviewOf(lines[i + 1]);
    out.push_back(d);
  }
  return out;
}

// A stored document's element as "prefix:name(attribute=value,...)[children]", without
// the cNvPr ids and names, which the export gives anew.
std::string StoredOutline(const Node& n) {
  std::string s = Utf8(n.qualifiedName);
  std::string attributes;
  for (const auto& a : n.attributes) {
    if (LocalName(n) == "cNvPr" && (a.localName() == u"id" || a.localName() == u"name")) continue;
    attributes += (attributes.empty() ? "" : ",") + Utf8(a.qualifiedName) + "=" + Utf8(a.value);
  }
  if (!attributes.empty()) s += "(" + attributes + ")";
  std::string kids;
  for (const Node* c : Children(n)) kids += (kids.empty() ? "" : " ") + StoredOutline(*c);
  return kids.empty() ? s : s + "[" + kids + "]";
}

std::string StoredShape(const std::string& document) {
  const auto doc = qo::dom::LoadXmlBytes(reinterpret_cast<const u8*>(document.data()), document.size(), false);
  const Node* root = doc ? qo::dom::DocumentElement(*doc) : nullptr;
  if (!root || Children(*root).empty()) return "<does not load>";
  return StoredOutline(*Children(*root)[0]);
}

// ---- fixtures

// A shape named as the main story's first name, a canvas whose members take the names
// of other objects, and a picture collected after both.
Bytes NamedObjectsDoc() {
  ofx::CharObject picture;
  picture.payload = ofx::Picture(ofx::PngBytes());
  picture.nameIndex = 2;
  ofx::ObjectBlock b = MarksBlock(
      {DrawingObject(ssx::Stored(kBox), 1),
       DrawingObject(ssx::Stored(ssx::Canvas(-1, ssx::Rect(2, "Photo", 0, 0, 1, 1) + ssx::Rect(3, "Plan", 1, 1, 1, 1) +
                                                     ssx::Rect(4, "Photo", 2, 2, 1, 1)))),
       picture});
  b.names = {u"Plan", u"Photo"};
  return ofx::DocWith(b);
}

// What a re-import of the written package gives for the fixture's stored documents.
enum class Again {
  kSame,       // the same stored shapes: the form is the import's own
  kShapes,     // as many, with what the copier drops or the import does not store left out
  kFlattened,  // the import flattens groups: one shape for each member, without preview
};

struct Fixture {
  const char* name;
  Bytes doc;
  Again again;
};

std::vector<Fixture> Fixtures() {
  const std::string nested = "<wp:grpSp><wp:cNvGrpSpPr/><wp:grpSpPr>" + ssx::GroupXfrm(457200, 0, 457200, 457200) +
                             "</wp:grpSpPr>" + ssx::Rect(3, "Inner", 0, 0, 457200, 457200) + "</wp:grpSp>";
  return {
      {"a shape", InlineDrawings({ssx::Stored(kBox)}), Again::kSame},
      {"an anchored shape", AnchoredDrawing(ssx::Stored(ssx::Rect(7, "Box", 0, 0, 2000000, 1000000))), Again::kSame},
      {"a shape in a header", HeaderDrawing(ssx::Stored(kBox)), Again::kSame},
      {"a group with a nested group",
       InlineDrawings({ssx::Stored(ssx::Group(1, "G", ssx::GroupXfrm(0, 0, 914400, 457200),
                                              ssx::Rect(2, "Outer", 0, 0, 457200, 457200) + nested))}),
       Again::kFlattened},
      {"a canvas", InlineDrawings({ssx::Stored(ssx::Canvas(12700, kBox + ssx::Rect(8, "Box", 10, 10, 5, 5)))}), Again::kSame},
      {"the import's plain forms",
       InlineDrawings({ssx::Stored(ssx::Shape(1, "C",
                                              "<a:prstGeom prst=\"ellipse\"/><a:solidFill><a:srgbClr val=\"00FF00\"/>"
                                              "</a:solidFill><a:ln><a:solidFill/></a:ln>"))}),
       Again::kShapes},
      // The import stores no connection and no style: these come back without them.
      {"a canvas with a connector",
       InlineDrawings({ssx::Stored(ssx::Canvas(-1, ssx::Rect(2, "A", 0, 0, 9, 9) + ssx::Rect(3, "B", 20, 0, 9, 9) +
                                                       ssx::Connector(4, "Link", 2, 3)))}),
       Again::kShapes},
      {"a shape with what the copier drops",
       InlineDrawings({ssx::Stored("<wp:wsp><wp:cNvPr id=\"1\" name=\"D\" descr=\"d\"/><wp:spPr><a:gradFill/>"
                                   "<a:solidFill><a:srgbClr val=\"FF0000\"><a:lumMod val=\"1\"/></a:srgbClr></a:solidFill>"
                                   "</wp:spPr><wp:style/><wp:txbx/>" + ssx::kBody + "</wp:wsp>")}),
       Again::kShapes},
      {"drawings named like other objects", NamedObjectsDoc(), Again::kSame},
      {"a shape stored with two cNvPr",
       InlineDrawings({ssx::Stored("<wp:wsp>" + ssx::NonVisual(1, "A") + ssx::NonVisual(1, "A") + "<wp:spPr/>" +
                                   ssx::kBody + "</wp:wsp>")}),
       Again::kShapes},
      {"shapes as the import stores them", Imported(zvtest::DrawingPackage(zvtest::ShapeBody())), Again::kSame},
      {"a group as the import stores it", Imported(zvtest::DrawingPackage(zvtest::GroupBody())), Again::kSame},
      {"a nested group as the import stores it", Imported(zvtest::DrawingPackage(zvtest::NestedGroupBody())), Again::kSame},
      {"a canvas as the import stores it", Imported(zvtest::DrawingPackage(zvtest::CanvasBody())), Again::kSame},
  };
}

TEST(StoredShapes, EveryWrittenDrawingIsSound) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    ASSERT_FALSE(f.doc.empty());
    const std::vector<StoredDrawing> before = StoredDrawings(f.doc);
    ASSERT_FALSE(before.empty()) << "the fixture holds no stored document";
    const Export e = ExportOf(f.doc);
    ASSERT_EQ(e.code, 0);
    const Package p(e.package);
    std::vector<PartDrawings> parts;
    size_t written = 0;
    for (const std::string& name : p.Names()) {
      if (name.rfind("word/", 0) != 0 || name.find('/', 5) != std::string::npos || name.size() < 4 ||
          name.substr(name.size() - 4) != ".xml")
        continue;
      auto dom = p.Dom(name);
      ASSERT_TRUE(dom) << name << " is not well-formed";
      std::vector<Drawing> drawings = Drawings(*dom);
      parts.push_back({name, std::move(dom), std::move(drawings)});
      for (const Drawing& d : parts.back().drawings) written += d.choice != nullptr;
    }
    EXPECT_EQ(written, before.size()) << "each stored document is written as its shape";
    std::vector<std::string> previews;
    ExpectSoundDrawings(p, parts, previews);

    // A re-import finds each preview and stores the same shape again (the import
    // flattens groups).
    const Bytes again = Imported(std::string(e.package.begin(), e.package.end()));
    ASSERT_FALSE(again.empty());
    efx::ExpectValidHostDocument(again);
    const std::vector<StoredDrawing> after = StoredDrawings(again);
    if (f.again == Again::kFlattened) {
      size_t shapes = 0;
      for (const StoredDrawing& d : before) {
        const std::string outline = StoredShape(d.document);
        for (size_t at = 0; (at = outline.find("wp:wsp", at)) != std::string::npos; ++at) ++shapes;
      }
      ASSERT_EQ(after.size(), shapes);
      for (const StoredDrawing& d : after) EXPECT_EQ(StoredShape(d.document).rfind("wp:wsp", 0), 0u);
      continue;
    }
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::string> found;
    for (size_t k = 0; k < after.size(); ++k) {
      found.push_back(after[k].picture);
      if (f.again == Again::kSame) {
        EXPECT_EQ(StoredShape(after[k].document), StoredShape(before[k].document)) << k;
      } else {
        // The same element: wp:wsp, wp:wgp or wp:wpc.
        EXPECT_EQ(StoredShape(after[k].document).substr(0, 6), StoredShape(before[k].document).substr(0, 6)) << k;
      }
    }
    std::sort(previews.begin(), previews.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, previews);
  }
}

TEST(StoredShapes, TheDrawingsOwnIdAndNameAreItsDocPrs) {
  const Export e = ExportOf(NamedObjectsDoc());
  ASSERT_EQ(e.code, 0);
  ASSERT_EQ(e.drawings.size(), 3u);
  const Drawing& shape = e.drawings[0];
  const Drawing& canvas = e.drawings[1];
  const Drawing& picture = e.drawings[2];
  ASSERT_TRUE(shape.choice && canvas.choice && !picture.choice);
  const Node* own = Child(*shape.element, "cNvPr");
  ASSERT_TRUE(own);
  EXPECT_EQ(Attr(*own, u"name"), "Plan");
  EXPECT_EQ(Attr(*own, u"id"), Attr(*shape.docPr, u"id"));
  // Not the last name collected, which is the picture's.
  EXPECT_NE(Attr(*own, u"id"), Attr(*picture.docPr, u"id"));
  EXPECT_EQ(Attr(*picture.docPr, u"name"), "Photo");
  // Members never take a name another object has, nor each other's.
  std::set<std::string> names = {"Plan", "Photo", Attr(*canvas.docPr, u"name")};
  for (const Node* m : All(*canvas.element, u"wps:cNvPr")) EXPECT_TRUE(names.insert(Attr(*m, u"name")).second);
  EXPECT_EQ(names.size(), 6u);
}

}  // namespace
