// The stored shape document on the way out, below the package: the two geometry
// readers, and the copier that rebuilds a stored shape, group or canvas in the package's
// namespaces from its allow-list. Every name of the copier's table is a vocabulary row
// checked when the copier compiles, so no test repeats that.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "export/objects/hostobjects.h"
#include "export/objects/storedshapes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "markup/domtree.h"
#include "platform/utf.h"
#include "tests/export/storedshapefixtures.h"

namespace {

using namespace qo;
using dom::Node;

// Checks the geometry readers and the markup copier on small stored documents written as XML text.
// Load wraps one element in a root, parses it and finds the element with its kind; the geometry
// tests hand that element straight to a reader. Copy instead builds a new output tree, calls the
// copy function for the kind and has the Outliner turn the written tree into one line of text.
// RunCases compares that line and the copier's result with each table row, and also checks that
// written ids and names are unique. Stored text uses the prefix wp throughout, while expected
// outlines show the prefixes the copier writes.
std::string Utf8(std::u16string_view s) {
  std::string out;
  // The loop has no step of its own: NextCodePoint moves the index on, past both halves of a
  // surrogate pair where there is one.
  for (size_t i = 0; i < s.size();) AppendUtf8(out, NextCodePoint(s, i));
  return out;
}

// The element points into the tree owned by document, so the two travel together and the element
// is valid only as long as this struct lives.
struct Loaded {
  dom::NodePtr document;
  const Node* element = nullptr;
  StoredShapeKind kind = StoredShapeKind::kNone;
};

// If the text does not load, element stays null and kind stays kNone. Callers therefore look at
// the kind before they use the element.
Loaded Load(const std::string& element, const char* wp = ssx::kStrictWp) {
  const std::string text = ssx::kDeclaration + ssx::Root(ssx::kStrictW, wp) + element + "</w:document>";
  Loaded l;
  l.document = LoadStoredShapeDocument(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()));
  if (l.document) l.element = FindStoredShapeElement(*l.document, l.kind);
  return l;
}

TEST(StoredShapeGeometry, CanvasLineWidth) {
  struct Case {
    const char* name;
    std::string canvas;
    // A width of 0 stands both for no line and for a stored width that is refused, so the rows
    // cannot tell these apart. The upper limit is inclusive: 20116800 reads as itself, 20116801 as
    // 0.
    u32 width;
  };
  const auto whole = [](const std::string& w) { return "<wp:wpc><wp:whole><a:ln w=\"" + w + "\"/></wp:whole></wp:wpc>"; };
  const Case cases[] = {
      {"no outline", "<wp:wpc><wp:bg><a:noFill/></wp:bg></wp:wpc>", 0},
      {"an outline without a line", "<wp:wpc><wp:whole/></wp:wpc>", 0},
      {"a line without a width", "<wp:wpc><wp:whole><a:ln/></wp:whole></wp:wpc>", 0},
      {"25400", whole("25400"), 25400},
      {"the largest width", whole("20116800"), 20116800},
      {"above the largest", whole("20116801"), 0},
      {"negative", whole("-12700"), 0},
      {"not a number", whole("thick"), 0},
      // Without wp:whole the line is looked for on the canvas itself.
      {"a line directly under the canvas", "<wp:wpc><a:ln w=\"6350\"/></wp:wpc>", 6350},
      {"only the first whole is read", "<wp:wpc><wp:whole/><wp:whole><a:ln w=\"6350\"/></wp:whole></wp:wpc>", 0},
      {"names in any namespace", "<wp:wpc><q:whole xmlns:q=\"urn:q\"><q:ln w=\"9525\"/></q:whole></wp:wpc>", 9525},
  };
  for (const Case& c : cases) {
    const Loaded l = Load(c.canvas);
    // A fatal check is needed here: with another kind the element may be null, and the next line
    // dereferences it.
    ASSERT_EQ(l.kind, StoredShapeKind::kCanvas) << c.name;
    EXPECT_EQ(ReadCanvasLineWidth(*l.element), c.width) << c.name;
  }
}

TEST(StoredShapeGeometry, ShapeTransform) {
  constexpr i32 kUnset = kUnsetCoordinate;
  // The unset mark is the lowest 32-bit value rather than 0 or -1, because an offset may be zero
  // or negative, as the row with y = -4000 shows.
  static_assert(kUnset == static_cast<i32>(0x80000000u));
  struct Case {
    const char* name;
    std::string spPr;  // the shape's children
    // A row written as {} expects the defaults of the struct itself. The four values are judged
    // one by one: in the row with x=\"left\" and cx=\"-1\", y = 7 and cy = 8 are still read. A
    // negative number is accepted as an offset and refused as an extent.
    ShapeTransform t;
  };
  const Case cases[] = {
      {"offset and extent", "<wp:spPr>" + ssx::Xfrm(3000, -4000, 5000, 6000) + "</wp:spPr>", {3000, -4000, 5000, 6000}},
      {"no extent", "<wp:spPr><a:xfrm><a:off x=\"1\" y=\"2\"/></a:xfrm></wp:spPr>", {1, 2, kUnset, kUnset}},
      {"no transform", "<wp:spPr><a:prstGeom prst=\"rect\"/></wp:spPr>", {}},
      {"no shape properties", "<wp:bodyPr/>", {}},
      {"values that do not read stay unset",
       "<wp:spPr><a:xfrm><a:off x=\"left\" y=\"7\"/><a:ext cx=\"-1\" cy=\"8\"/></a:xfrm></wp:spPr>",
       {kUnset, 7, kUnset, 8}},
      {"a transform directly under the shape", ssx::Xfrm(1, 2, 3, 4), {1, 2, 3, 4}},
      {"names in any namespace",
       "<wp:spPr><q:xfrm xmlns:q=\"urn:q\"><q:off x=\"9\" y=\"9\"/><q:ext cx=\"9\" cy=\"9\"/></q:xfrm></wp:spPr>",
       {9, 9, 9, 9}},
      {"the first offset and extent", "<wp:spPr>" + ssx::Xfrm(1, 2, 3, 4) + ssx::Xfrm(5, 6, 7, 8) + "</wp:spPr>",
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const Loaded l = Load("<wp:wsp>" + c.spPr + "</wp:wsp>");
    ASSERT_EQ(l.kind, StoredShapeKind::kShape) << c.name;
    const ShapeTransform t = ReadShapeTransform(*l.element);
    EXPECT_EQ(t.x, c.t.x) << c.name;
    EXPECT_EQ(t.y, c.t.y) << c.name;
    EXPECT_EQ(t.cx, c.t.cx) << c.name;
    EXPECT_EQ(t.cy, c.t.cy) << c.name;
  }
}

// ---- the copier

struct Copied {
  // What the copy function returned. The outline is filled in on false as well, so the tests can
  // see how far the copy got.
  bool result = false;
  std::string outline;
  std::vector<std::string> ids;    // of every written cNvPr, in order
  std::vector<std::string> names;  // likewise
};

// The written element as "prefix:name(attribute=value,...)[children]". A cNvPr id that
// is the drawing's own shows as "docPr", any other as "#n" in the order the ids first
// appear; a connection's id that is such an id shows the same way. A name the table
// made shows as "*", the drawing's own as "docPr".
class Outliner {
 public:
  Outliner(const std::string& drawingId, const std::string& drawingName) : drawingId_(drawingId), drawingName_(drawingName) {}

  void CollectIds(const Node& n, Copied& out) {
    if (n.type != dom::NodeType::kElement) return;
    if (n.localName() == u"cNvPr") {
      const dom::Attribute* id = dom::FindAttribute(n, u"id");
      const dom::Attribute* name = dom::FindAttribute(n, u"name");
      out.ids.push_back(id ? Utf8(id->value) : "<none>");
      out.names.push_back(name ? Utf8(name->value) : "<none>");
      // The drawing's own id and ids already numbered are skipped, so a repeated id keeps one
      // number. The right side of the assignment is evaluated before the map inserts the key: the
      // first id sees size 0 and becomes #1, the next becomes #2.
      if (id && Utf8(id->value) != drawingId_ && !masks_.count(Utf8(id->value)))
        masks_[Utf8(id->value)] = "#" + std::to_string(masks_.size() + 1);
    }
    for (const auto& c : n.children) CollectIds(*c, out);
  }

  // Elements show their prefix but attributes only their local name, so a wrong element namespace
  // changes the outline and an attribute's prefix does not. Text and other nodes that are not
  // elements are left out.
  std::string Outline(const Node& n) const {
    std::string s = Utf8(n.qualifiedName);
    const std::u16string_view local = n.localName();
    if (!n.attributes.empty()) {
      s += "(";
      for (size_t i = 0; i < n.attributes.size(); ++i) {
        const dom::Attribute& a = n.attributes[i];
        std::string value = Utf8(a.value);
        const bool idHolder = local == u"cNvPr" || local == u"stCxn" || local == u"endCxn";
        // Real ids depend on the counter, so rows compare the masks instead. Only a cNvPr can show
        // docPr; a connection shows #n when its id was given to a written cNvPr, and otherwise the
        // raw text, such as 999.
        if (idHolder && a.localName() == u"id") {
          if (local == u"cNvPr" && value == drawingId_) value = "docPr";
          else if (const auto m = masks_.find(value); m != masks_.end()) value = m->second;
        } else if (local == u"cNvPr" && a.localName() == u"name") {
          // The drawing's name is tested first; only then is the value checked for the pattern of
          // a generated name. Any other name, such as Box, shows as it was written.
          if (value == drawingName_) value = "docPr";
          else if (IsObjectIdName(a.value)) value = "*";
        }
        s += (i ? "," : "") + Utf8(a.localName()) + "=" + value;
      }
      s += ")";
    }
    std::string kids;
    for (const auto& c : n.children)
      if (c->type == dom::NodeType::kElement) kids += (kids.empty() ? "" : " ") + Outline(*c);
    if (!kids.empty()) s += "[" + kids + "]";
    return s;
  }

 private:
  std::string drawingId_;
  std::string drawingName_;
  // Maps a written id to its mask, such as #1. Filled by CollectIds and only read by Outline.
  std::map<std::string, std::string> masks_;
};

// The stored element copied as the drawing's own (top level) or as a member, with a
// name table that already holds the drawing's name and one collected after it.
Copied Copy(const std::string& element, bool topLevel, const ExtentOverride* extent = nullptr) {
  Copied out;
  const Loaded l = Load(element);
  EXPECT_NE(l.kind, StoredShapeKind::kNone) << element;
  // The expectation above does not stop the function, so this return keeps a missing element from
  // being dereferenced below. The caller then sees a false result and an empty outline.
  if (l.kind == StoredShapeKind::kNone) return out;
  CStringTable names;
  u32 counter = 0;
  ShapeIdMap ids;
  // The order matters: the drawing's name is taken first and another one after it, so the counter
  // has moved past the drawing's id. A copier that used the latest id instead of the one in the
  // state would not show docPr in the outline.
  const u32 drawingId = MakeUniqueObjectName(u"Drawing", names, counter);
  MakeUniqueObjectName(u"Later", names, counter);
  // An id of 0 says that there is no drawing id to give out, so each cNvPr of a member gets a new
  // one.
  MarkupCopyState state{names, counter, ids, topLevel ? drawingId : 0};

  auto tree = CZelDomTree::Create(nullptr);
  // The root declares the namespaces the copied elements are written in, so their prefixes resolve
  // when the saved text is loaded again.
  constexpr u32 kDeclared[] = {kNsA, kNsWps, kNsWpg, kNsWpc};
  BeginPartRoot(*tree, ElementRow(u"graphicData"), NamespaceTable[kNsA].prefix, NamespaceTable[kNsA].uri, kDeclared,
                nullptr);
  const u32 ns = l.kind == StoredShapeKind::kShape ? kNsWps : l.kind == StoredShapeKind::kGroup ? kNsWpg : kNsWpc;
  // The outermost element is made here, not by the copier: its name is the stored local name and
  // its namespace follows the kind, so a stored wp:wsp becomes wps:wsp. The copy functions then
  // add attributes and children to it. This is why a failed copy still has an outline of at least
  // this element.
  DomNode* made = AppendElement(&tree->root, static_cast<u32>(FindElementRow(l.element->localName())),
                                NamespaceTable[ns].prefix, NamespaceTable[ns].uri);
  switch (l.kind) {
    case StoredShapeKind::kShape:
      // Only a shape takes the extent override, and a canvas takes no top-level flag either, so
      // for a canvas the flag of a row acts only through the id in the state.
      out.result = CopyShape(state, made, *l.element, topLevel, extent);
      break;
    case StoredShapeKind::kGroup:
      out.result = CopyGroup(state, made, *l.element, topLevel);
      break;
    default:
      out.result = CopyCanvas(state, made, *l.element);
      break;
  }
  // The tree is finished before the document is read, outlined and saved; the steps below all work
  // on the finished document.
  tree->Finish();
  const Node* root = dom::DocumentElement(*tree->document);
  EXPECT_TRUE(root && root->children.size() == 1) << element;
  if (!root || root->children.empty()) return out;
  // The written markup is well-formed on its own.
  const std::string saved = SaveDocument(*tree->document);
  EXPECT_TRUE(dom::LoadXmlBytes(reinterpret_cast<const u8*>(saved.data()), saved.size(), false)) << saved;
  // The name here must be the one given to MakeUniqueObjectName above, or the drawing's own cNvPr
  // would not be recognised and shown as docPr.
  Outliner o(std::to_string(drawingId), "Drawing");
  o.CollectIds(*root->children[0], out);
  out.outline = o.Outline(*root->children[0]);
  return out;
}

// One row: the stored XML, whether it is copied as the drawing's own element, the result expected
// from the copier and the outline expected from what it wrote, including what is left after a
// failure.
struct CopyCase {
  const char* name;
  std::string stored;
  bool topLevel;
  bool result;
  std::string outline;
};

// The outline hides the real ids and generated names behind masks, so it cannot prove them unique.
// The sets are built from the raw values for that: a set smaller than its list means that a value
// was written twice.
void RunCases(const std::vector<CopyCase>& cases) {
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Copied out = Copy(c.stored, c.topLevel);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.outline, c.outline);
    // Whatever was stored, the written ids and names are each used once.
    EXPECT_EQ(std::set<std::string>(out.ids.begin(), out.ids.end()).size(), out.ids.size());
    EXPECT_EQ(std::set<std::string>(out.names.begin(), out.names.end()).size(), out.names.size());
  }
}

// Wraps properties in the smallest shape that can hold them. Such a shape has no cNvPr, so these
// rows stay free of ids and names.
std::string Sp(const std::string& spPr) { return "<wp:wsp><wp:spPr>" + spPr + "</wp:spPr></wp:wsp>"; }

TEST(MarkupCopier, IdsAndNames) {
  // Used twice in some rows, which repeats both the stored id 101 and the name Box. The first copy
  // keeps the name, the second gets a generated one, and a later connection to 101 points to the
  // first.
  const std::string box = "<wp:wsp><wp:cNvPr id=\"101\" name=\"Box\"/></wp:wsp>";
  // The id and name are written after the other attributes, and only when both are there: a cNvPr
  // without a name keeps descr and shows no id although one was stored. An empty id counts as
  // missing and fails the copy, while an empty name is replaced by a generated one. Connections
  // are resolved in the same pass that copies the shapes. In the connector row 101 has already
  // been copied and becomes #1, while 103 comes later in the document and stays as stored.
  RunCases({
      {"the drawing's own cNvPr takes its wp:docPr's id and name, not the last collected",
       "<wp:wsp><wp:cNvPr id=\"5\" name=\"Box\" descr=\"\" title=\"T\" hidden=\"\"/><wp:spPr/></wp:wsp>", true, true,
       "wps:wsp[wps:cNvPr(descr=,title=T,hidden=,id=docPr,name=docPr) wps:spPr]"},
      // The drawing's id is given once: a second cNvPr of the stored element is a member's.
      {"a second cNvPr of the drawing",
       "<wp:wsp><wp:cNvPr id=\"1\" name=\"A\"/><wp:cNvPr id=\"2\" name=\"B\"/></wp:wsp>", true, true,
       "wps:wsp[wps:cNvPr(id=docPr,name=docPr) wps:cNvPr(id=#1,name=B)]"},
      {"a second cNvPr of the drawing's group",
       "<wp:wgp><wp:cNvPr id=\"1\" name=\"A\"/><wp:cNvPr id=\"1\" name=\"A\"/></wp:wgp>", true, true,
       "wpg:wgp[wpg:cNvPr(id=docPr,name=docPr) wpg:cNvPr(id=#1,name=A)]"},
      {"a member keeps its own name when it is free",
       "<wp:wpc><wp:wsp><wp:cNvPr id=\"5\" name=\"Box\" hidden=\"1\"/></wp:wsp></wp:wpc>", false, true,
       "wpc:wpc[wps:wsp[wps:cNvPr(hidden=1,id=#1,name=Box)]]"},
      {"members with one name, and one named as the drawing, get names of their own",
       "<wp:wpc>" + box + box + "<wp:wsp><wp:cNvPr id=\"102\" name=\"Drawing\"/></wp:wsp></wp:wpc>", false, true,
       "wpc:wpc[wps:wsp[wps:cNvPr(id=#1,name=Box)] wps:wsp[wps:cNvPr(id=#2,name=*)] wps:wsp[wps:cNvPr(id=#3,name=*)]]"},
      {"an empty name is made up", "<wp:wpc><wp:wsp><wp:cNvPr id=\"1\" name=\"\"/></wp:wsp></wp:wpc>", false, true,
       "wpc:wpc[wps:wsp[wps:cNvPr(id=#1,name=*)]]"},
      {"a connector refers to the new id of a shape copied before it; an unknown id and a later shape's stay",
       "<wp:wpc>" + box +
           "<wp:wsp><wp:cNvPr id=\"102\" name=\"Link\"/><wp:cNvCnPr><a:cxnSpLocks noMove=\"1\" noTextEdit=\"1\"/>"
           "<a:stCxn id=\"101\" idx=\"0\"/><a:endCxn id=\"999\" idx=\"2\"/><a:endCxn id=\"103\" idx=\"1\"/>"
           "</wp:cNvCnPr></wp:wsp><wp:wsp><wp:cNvPr id=\"103\" name=\"End\"/></wp:wsp></wp:wpc>",
       false, true,
       "wpc:wpc[wps:wsp[wps:cNvPr(id=#1,name=Box)] wps:wsp[wps:cNvPr(id=#2,name=Link) "
       "wps:cNvCnPr[a:cxnSpLocks(noMove=1) a:stCxn(id=#1,idx=0) a:endCxn(id=999,idx=2) a:endCxn(id=103,idx=1)]] "
       "wps:wsp[wps:cNvPr(id=#3,name=End)]]"},
      {"a stored id met twice keeps its first new id",
       "<wp:wpc>" + box + box +
           "<wp:wsp><wp:cNvCnPr><a:stCxn id=\"101\" idx=\"0\"/></wp:cNvCnPr></wp:wsp></wp:wpc>",
       false, true,
       "wpc:wpc[wps:wsp[wps:cNvPr(id=#1,name=Box)] wps:wsp[wps:cNvPr(id=#2,name=*)] "
       "wps:wsp[wps:cNvCnPr[a:stCxn(id=#1,idx=0)]]]"},
      {"attributes count by their local name alone",
       "<wp:wsp><wp:cNvPr xmlns:q=\"urn:q\" q:id=\"4\" q:name=\"Q\"/></wp:wsp>", false, true,
       "wps:wsp[wps:cNvPr(id=#1,name=Q)]"},
      // The DOM keeps namespace declarations apart: xmlns:id is no id.
      {"a namespace declaration is not an attribute",
       "<wp:wsp><wp:cNvPr xmlns:id=\"urn:id\" name=\"N\"/><wp:spPr/></wp:wsp>", false, false, "wps:wsp[wps:cNvPr]"},
      {"without id", "<wp:wsp><wp:cNvPr name=\"N\"/></wp:wsp>", true, false, "wps:wsp[wps:cNvPr]"},
      {"with an empty id", "<wp:wsp><wp:cNvPr id=\"\" name=\"N\"/></wp:wsp>", true, false, "wps:wsp[wps:cNvPr]"},
      {"without name", "<wp:wsp><wp:cNvPr id=\"3\" descr=\"d\"/></wp:wsp>", false, false,
       "wps:wsp[wps:cNvPr(descr=d)]"},
      {"a connection without idx", "<wp:wsp><wp:cNvCnPr><a:stCxn id=\"1\"/></wp:cNvCnPr></wp:wsp>", false, false,
       "wps:wsp[wps:cNvCnPr[a:stCxn(id=1)]]"},
      {"a connection with an empty id", "<wp:wsp><wp:cNvCnPr><a:endCxn id=\"\" idx=\"1\"/></wp:cNvCnPr></wp:wsp>",
       false, false, "wps:wsp[wps:cNvCnPr[a:endCxn(idx=1)]]"},
  });
}

TEST(MarkupCopier, TransformsAndOverrides) {
  // The same transform is copied as the drawing's own and as a canvas member, so the two outlines
  // differ only in the offset: (0, 0) for the first, (3000, 4000) for the second.
  const std::string offset = "<a:xfrm><a:off x=\"3000\" y=\"4000\"/><a:ext cx=\"100\" cy=\"200\"/></a:xfrm>";
  // The top-level rule reaches only the element's own transform. In the group row the offset (10,
  // 20) becomes (0, 0), while the member's (5, 6), the nested group's (7, 8) and the child offset
  // (1, 2) stay. As the own offset is replaced without being read, an empty a:off passes there,
  // but in a member it fails for lack of x and y. A group nested in a group is kept as grpSp and
  // dropped as wgp, whereas a canvas accepts both and writes both as wgp.
  RunCases({
      {"an empty rot is 0, an empty flipH stays empty",
       Sp("<a:xfrm rot=\"\" flipH=\"\" flipV=\"1\" foo=\"1\"><a:off x=\"1\" y=\"2\"/></a:xfrm>"), false, true,
       "wps:wsp[wps:spPr[a:xfrm(rot=0,flipH=,flipV=1)[a:off(x=1,y=2)]]]"},
      {"the drawing's own offset is (0, 0)", Sp(offset), true, true,
       "wps:wsp[wps:spPr[a:xfrm[a:off(x=0,y=0) a:ext(cx=100,cy=200)]]]"},
      {"inside a canvas the offset is kept", "<wp:wpc>" + Sp(offset) + "</wp:wpc>", false, true,
       "wpc:wpc[wps:wsp[wps:spPr[a:xfrm[a:off(x=3000,y=4000) a:ext(cx=100,cy=200)]]]]"},
      {"the drawing's own offset is not read", Sp("<a:xfrm><a:off/></a:xfrm>"), true, true,
       "wps:wsp[wps:spPr[a:xfrm[a:off(x=0,y=0)]]]"},
      {"a member's offset needs both values", "<wp:wpc>" + Sp("<a:xfrm><a:off x=\"1\"/></a:xfrm>") + "</wp:wpc>", false,
       false, "wpc:wpc[wps:wsp[wps:spPr[a:xfrm[a:off(x=1)]]]]"},
      // Required attributes are counted one by one: x twice is not x and y.
      {"an attribute repeated in another namespace stands in for no other",
       "<wp:wpc>" + Sp("<a:xfrm><a:off xmlns:q=\"urn:q\" x=\"1\" q:x=\"2\"/></a:xfrm>") + "</wp:wpc>", false, false,
       "wpc:wpc[wps:wsp[wps:spPr[a:xfrm[a:off(x=2)]]]]"},
      {"values are copied as text", Sp("<a:xfrm rot=\"abc\"><a:ext cx=\"1in\" cy=\"-5\"/></a:xfrm>"), false, true,
       "wps:wsp[wps:spPr[a:xfrm(rot=abc)[a:ext(cx=1in,cy=-5)]]]"},
      {"a group's own offset is (0, 0); its child space, its members' and a nested group's are kept",
       "<wp:wgp><wp:cNvGrpSpPr><a:grpSpLocks noUngrp=\"1\" noTextEdit=\"1\"/></wp:cNvGrpSpPr>"
       "<wp:grpSpPr bwMode=\"auto\"><a:xfrm rot=\"\"><a:off x=\"10\" y=\"20\"/><a:ext cx=\"30\" cy=\"40\"/>"
       "<a:chOff x=\"1\" y=\"2\"/><a:chExt cx=\"3\" cy=\"4\"/></a:xfrm><a:grpFill/></wp:grpSpPr>" +
           Sp("<a:xfrm><a:off x=\"5\" y=\"6\"/></a:xfrm>") +
           "<wp:grpSp><wp:cNvGrpSpPr/><wp:grpSpPr><a:xfrm><a:off x=\"7\" y=\"8\"/></a:xfrm></wp:grpSpPr></wp:grpSp>"
           "<wp:wgp><wp:cNvGrpSpPr/></wp:wgp></wp:wgp>",
       true, true,
       "wpg:wgp[wpg:cNvGrpSpPr[a:grpSpLocks(noUngrp=1)] wpg:grpSpPr(bwMode=auto)[a:xfrm(rot=0)[a:off(x=0,y=0) "
       "a:ext(cx=30,cy=40) a:chOff(x=1,y=2) a:chExt(cx=3,cy=4)]] wps:wsp[wps:spPr[a:xfrm[a:off(x=5,y=6)]]] "
       "wpg:grpSp[wpg:cNvGrpSpPr wpg:grpSpPr[a:xfrm[a:off(x=7,y=8)]]]]"},
      {"a canvas takes groups in both forms and keeps their offsets",
       "<wp:wpc><wp:bg><a:noFill/><a:gradFill/></wp:bg><wp:whole><a:ln w=\"12700\"/></wp:whole>"
       "<wp:wgp><wp:grpSpPr><a:xfrm><a:off x=\"7\" y=\"8\"/></a:xfrm></wp:grpSpPr></wp:wgp>"
       "<wp:grpSp><wp:cNvPr id=\"1\" name=\"G\"/></wp:grpSp></wp:wpc>",
       false, true,
       "wpc:wpc[wpc:bg[a:noFill] wpc:whole[a:ln(w=12700)] wpg:wgp[wpg:grpSpPr[a:xfrm[a:off(x=7,y=8)]]] "
       "wpg:wgp[wpg:cNvPr(id=#1,name=G)]]"},
  });

  // The computed extent replaces the stored one, and only where there is one.
  const ExtentOverride extent{914400, 457200};
  EXPECT_EQ(Copy(Sp(offset), true, &extent).outline,
            "wps:wsp[wps:spPr[a:xfrm[a:off(x=0,y=0) a:ext(cx=914400,cy=457200)]]]");
  // The stored transform has no a:ext, and none is added: the override replaces values but does
  // not create the element.
  EXPECT_EQ(Copy(Sp("<a:xfrm><a:off x=\"1\" y=\"2\"/></a:xfrm>"), true, &extent).outline,
            "wps:wsp[wps:spPr[a:xfrm[a:off(x=0,y=0)]]]");
  // The stored extent has only cx, and that negative, yet both computed values are written, so the
  // stored pair is not needed when an override is given.
  EXPECT_EQ(Copy(Sp("<a:xfrm><a:ext cx=\"-1\"/></a:xfrm>"), true, &extent).outline,
            "wps:wsp[wps:spPr[a:xfrm[a:ext(cx=914400,cy=457200)]]]");
}

TEST(MarkupCopier, PropertiesKeptAndDropped) {
  // Stands among Transitional elements in the row below, to show that skipping those does not stop
  // the copy of a Strict neighbour.
  const std::string rect = "<a:prstGeom prst=\"rect\"/>";
  // Each row here expects true: leaving out something that is not on the allow-list is no failure.
  // A parent stays when its content is dropped, so a solidFill holding only scheme, preset and
  // system colours is written empty. The same goes for values: the dash DASH is not a known
  // keyword, since case counts, and its prstDash is written without val. A skipped element takes
  // its children with it, as the Transitional transform and its offset show.
  RunCases({
      {"gradient, pattern, picture and group fills, effects and styles are dropped",
       "<wp:wsp><wp:spPr><a:gradFill><a:gsLst/></a:gradFill><a:pattFill prst=\"pct5\"/><a:blipFill/><a:grpFill/>"
       "<a:effectLst/><a:scene3d/><a:noFill/></wp:spPr><wp:style/><wp:txbx/><wp:extLst/></wp:wsp>",
       false, true, "wps:wsp[wps:spPr[a:noFill]]"},
      {"of the colour transforms only alpha stays",
       Sp("<a:solidFill><a:srgbClr val=\"FF0000\"><a:lumMod val=\"75000\"/><a:alpha val=\"50000\"/></a:srgbClr>"
          "</a:solidFill>"),
       false, true, "wps:wsp[wps:spPr[a:solidFill[a:srgbClr(val=FF0000)[a:alpha(val=50000)]]]]"},
      {"scheme, preset and system colours are dropped",
       Sp("<a:solidFill><a:schemeClr val=\"accent1\"/><a:prstClr val=\"red\"/><a:sysClr val=\"window\"/>"
          "</a:solidFill>"),
       false, true, "wps:wsp[wps:spPr[a:solidFill]]"},
      {"scRGB and HSL colours", Sp("<a:solidFill><a:scrgbClr r=\"1\" g=\"2\" b=\"3\"/><a:hslClr hue=\"1\" sat=\"2\" lum=\"3\"/></a:solidFill>"),
       false, true, "wps:wsp[wps:spPr[a:solidFill[a:scrgbClr(r=1,g=2,b=3) a:hslClr(hue=1,sat=2,lum=3)]]]"},
      {"Transitional DrawingML and elements of other namespaces are skipped",
       "<wp:wsp xmlns:t=\"" + std::string(ssx::kTransitionalA) + "\" xmlns:tw=\"" + ssx::kTransitionalWp +
           "\"><tw:cNvPr id=\"1\" name=\"T\"/><wp:spPr><t:xfrm><t:off x=\"1\" y=\"2\"/></t:xfrm>" + rect +
           "<t:solidFill/></wp:spPr></wp:wsp>",
       false, true, "wps:wsp[wps:spPr[a:prstGeom(prst=rect)]]"},
      {"a preset dash keyword is exact; the element stays without it",
       Sp("<a:ln w=\"9525\" cap=\"rnd\" foo=\"1\"><a:prstDash val=\"DASH\"/><a:prstDash val=\"sysDashDotDot\"/>"
          "<a:prstDash val=\"\"/><a:custDash><a:ds d=\"1\" sp=\"2\"/></a:custDash><a:miter lim=\"800000\"/>"
          "<a:headEnd type=\"arrow\" w=\"\" len=\"sm\"/><a:tailEnd/><a:round/><a:bevel/></a:ln>"),
       false, true,
       "wps:wsp[wps:spPr[a:ln(w=9525,cap=rnd)[a:prstDash a:prstDash(val=sysDashDotDot) a:prstDash "
       "a:custDash[a:ds(d=1,sp=2)] a:miter(lim=800000) a:headEnd(type=arrow,len=sm) a:tailEnd a:round a:bevel]]]"},
      {"bodyPr: kept-empty attributes stay, the others go when empty; autofit elements lose their attributes",
       "<wp:wsp><wp:bodyPr anchorCtr=\"\" upright=\"1\" compatLnSpc=\"\" anchor=\"\" lIns=\"0\" rot=\"\" vert=\"vert\" "
       "wrap=\"\" foo=\"1\"><a:normAutofit fontScale=\"90000\"/><a:scene3d/><a:spAutoFit/></wp:bodyPr></wp:wsp>",
       false, true,
       "wps:wsp[wps:bodyPr(anchorCtr=,upright=1,compatLnSpc=,lIns=0,vert=vert)[a:normAutofit a:spAutoFit]]"},
      {"locks: listed attributes, kept when empty; txBox dropped",
       "<wp:wsp normalEastAsianFlow=\"\"><wp:cNvSpPr txBox=\"1\"><a:spLocks noGrp=\"1\" noMove=\"\" noTextEdit=\"1\" "
       "noUngrp=\"1\"/></wp:cNvSpPr></wp:wsp>",
       false, true, "wps:wsp(normalEastAsianFlow=)[wps:cNvSpPr[a:spLocks(noGrp=1,noMove=,noTextEdit=1)]]"},
      {"a custom geometry in full",
       Sp("<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 1\"/></a:avLst><a:gdLst/><a:ahLst>"
          "<a:ahXY gdRefX=\"adj\" minX=\"0\" maxX=\"9\"><a:pos x=\"1\" y=\"2\"/></a:ahXY>"
          "<a:ahPolar gdRefAng=\"a\" minAng=\"0\"><a:pos x=\"3\" y=\"4\"/></a:ahPolar></a:ahLst>"
          "<a:cxnLst><a:cxn ang=\"0\"><a:pos x=\"0\" y=\"0\"/></a:cxn></a:cxnLst><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/>"
          "<a:pathLst><a:path w=\"10\" h=\"10\" fill=\"none\" stroke=\"\" extrusionOk=\"0\"><a:moveTo><a:pt x=\"0\" y=\"0\"/>"
          "</a:moveTo><a:lnTo><a:pt x=\"1\" y=\"1\"/></a:lnTo><a:quadBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/>"
          "</a:quadBezTo><a:cubicBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/><a:pt x=\"5\" y=\"6\"/></a:cubicBezTo>"
          "<a:arcTo wR=\"1\" hR=\"2\" stAng=\"3\" swAng=\"4\"/><a:close/></a:path></a:pathLst></a:custGeom>"),
       false, true,
       "wps:wsp[wps:spPr[a:custGeom[a:avLst[a:gd(name=adj,fmla=val 1)] a:gdLst a:ahLst["
       "a:ahXY(gdRefX=adj,minX=0,maxX=9)[a:pos(x=1,y=2)] a:ahPolar(gdRefAng=a,minAng=0)[a:pos(x=3,y=4)]] "
       "a:cxnLst[a:cxn(ang=0)[a:pos(x=0,y=0)]] a:rect(l=l,t=t,r=r,b=b) a:pathLst[a:path(w=10,h=10,fill=none,stroke=,"
       "extrusionOk=0)[a:moveTo[a:pt(x=0,y=0)] a:lnTo[a:pt(x=1,y=1)] a:quadBezTo[a:pt(x=1,y=2) a:pt(x=3,y=4)] "
       "a:cubicBezTo[a:pt(x=1,y=2) a:pt(x=3,y=4) a:pt(x=5,y=6)] a:arcTo(wR=1,hR=2,stAng=3,swAng=4) a:close]]]]]"},
  });
}

// What the import writes all the time copies; a shape the schema refuses does not, and
// its first false result ends every walk above it, leaving what was written.
TEST(MarkupCopier, Results) {
  // Puts path commands into the smallest custom geometry that holds them, so a row shows only the
  // command under test and its outline ends inside that path.
  const auto path = [](const std::string& commands) {
    return Sp("<a:custGeom><a:pathLst><a:path w=\"1\" h=\"1\">" + commands + "</a:path></a:pathLst></a:custGeom>");
  };
  // A complete point, so that rows using it fail because of the number of points and not because
  // of a missing coordinate.
  const std::string pt = "<a:pt x=\"1\" y=\"1\"/>";
  // The outlines show when each check happens. Missing attributes are found after the present ones
  // are written, so an arc without swAng keeps wR, hR and stAng. Child counts are checked after
  // the children are copied, so a move with two points still shows both. Nothing that follows the
  // failure is written: in the row with a point lacking y, the copy stops at pt(x=0), and the
  // lnTo, the second path, the rect, the line and the bodyPr are all absent. An empty group fails,
  // while an empty shape or canvas passes.
  RunCases({
      {"an opaque colour, a colour of none, a preset without adjust values",
       Sp("<a:prstGeom prst=\"ellipse\"/><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
          "<a:ln><a:solidFill/></a:ln>"),
       false, true,
       "wps:wsp[wps:spPr[a:prstGeom(prst=ellipse) a:solidFill[a:srgbClr(val=00FF00)] a:ln[a:solidFill]]]"},
      {"a shape without children", "<wp:wsp/>", true, true, "wps:wsp"},
      {"a canvas without children", "<wp:wpc/>", false, true, "wpc:wpc"},
      {"a group with only its properties", "<wp:wgp><wp:cNvGrpSpPr/><wp:grpSpPr/></wp:wgp>", true, true,
       "wpg:wgp[wpg:cNvGrpSpPr wpg:grpSpPr]"},
      {"a group without children", "<wp:wgp/>", true, false, "wpg:wgp"},
      {"a group inside a canvas without children", "<wp:wpc><wp:wgp/>" + Sp("") + "</wp:wpc>", false, false,
       "wpc:wpc[wpg:wgp]"},
      {"a point without y: the copy of everything above it ends there",
       "<wp:wsp><wp:cNvPr id=\"1\" name=\"A\"/><wp:spPr><a:custGeom><a:pathLst><a:path w=\"1\" h=\"1\"><a:moveTo>"
       "<a:pt x=\"0\"/></a:moveTo><a:lnTo>" + pt + "</a:lnTo></a:path><a:path/></a:pathLst><a:rect l=\"0\" t=\"0\" "
       "r=\"1\" b=\"1\"/></a:custGeom><a:ln/></wp:spPr><wp:bodyPr/></wp:wsp>",
       false, false,
       "wps:wsp[wps:cNvPr(id=#1,name=A) wps:spPr[a:custGeom[a:pathLst[a:path(w=1,h=1)[a:moveTo[a:pt(x=0)]]]]]]"},
      {"an arc without swAng", path("<a:arcTo wR=\"1\" hR=\"1\" stAng=\"0\"/>"), false, false,
       "wps:wsp[wps:spPr[a:custGeom[a:pathLst[a:path(w=1,h=1)[a:arcTo(wR=1,hR=1,stAng=0)]]]]]"},
      {"a quadratic Bezier with one point", path("<a:quadBezTo>" + pt + "</a:quadBezTo>"), false, false,
       "wps:wsp[wps:spPr[a:custGeom[a:pathLst[a:path(w=1,h=1)[a:quadBezTo[a:pt(x=1,y=1)]]]]]]"},
      {"a cubic Bezier without points", path("<a:cubicBezTo/>"), false, false,
       "wps:wsp[wps:spPr[a:custGeom[a:pathLst[a:path(w=1,h=1)[a:cubicBezTo]]]]]"},
      {"a move with two points", path("<a:moveTo>" + pt + pt + "</a:moveTo>"), false, false,
       "wps:wsp[wps:spPr[a:custGeom[a:pathLst[a:path(w=1,h=1)[a:moveTo[a:pt(x=1,y=1) a:pt(x=1,y=1)]]]]]]"},
      {"a text rectangle with three edges", Sp("<a:custGeom><a:rect l=\"0\" t=\"0\" r=\"1\"/></a:custGeom>"), false,
       false, "wps:wsp[wps:spPr[a:custGeom[a:rect(l=0,t=0,r=1)]]]"},
      {"a preset without prst", Sp("<a:prstGeom/>"), false, false, "wps:wsp[wps:spPr[a:prstGeom]]"},
      {"a guide without its formula", Sp("<a:prstGeom prst=\"rect\"><a:avLst><a:gd name=\"adj\"/></a:avLst></a:prstGeom>"),
       false, false, "wps:wsp[wps:spPr[a:prstGeom(prst=rect)[a:avLst[a:gd(name=adj)]]]]"},
      {"a handle with two positions",
       Sp("<a:custGeom><a:ahLst><a:ahXY><a:pos x=\"1\" y=\"1\"/><a:pos x=\"1\" y=\"1\"/></a:ahXY></a:ahLst></a:custGeom>"),
       false, false, "wps:wsp[wps:spPr[a:custGeom[a:ahLst[a:ahXY[a:pos(x=1,y=1) a:pos(x=1,y=1)]]]]]"},
      {"a polar handle without a position", Sp("<a:custGeom><a:ahLst><a:ahPolar/></a:ahLst></a:custGeom>"), false,
       false, "wps:wsp[wps:spPr[a:custGeom[a:ahLst[a:ahPolar]]]]"},
      {"a connection site without ang",
       Sp("<a:custGeom><a:cxnLst><a:cxn><a:pos x=\"1\" y=\"1\"/></a:cxn></a:cxnLst></a:custGeom>"), false, false,
       "wps:wsp[wps:spPr[a:custGeom[a:cxnLst[a:cxn[a:pos(x=1,y=1)]]]]]"},
      {"a connection site without a position", Sp("<a:custGeom><a:cxnLst><a:cxn ang=\"0\"/></a:cxnLst></a:custGeom>"),
       false, false, "wps:wsp[wps:spPr[a:custGeom[a:cxnLst[a:cxn(ang=0)]]]]"},
      {"an RGB colour without val", Sp("<a:solidFill><a:srgbClr/></a:solidFill>"), false, false,
       "wps:wsp[wps:spPr[a:solidFill[a:srgbClr]]]"},
      {"an scRGB colour without b", Sp("<a:solidFill><a:scrgbClr r=\"1\" g=\"1\"/></a:solidFill>"), false, false,
       "wps:wsp[wps:spPr[a:solidFill[a:scrgbClr(r=1,g=1)]]]"},
      {"an alpha without val", Sp("<a:solidFill><a:srgbClr val=\"000000\"><a:alpha/></a:srgbClr></a:solidFill>"),
       false, false, "wps:wsp[wps:spPr[a:solidFill[a:srgbClr(val=000000)[a:alpha]]]]"},
      {"a dash stop without sp", Sp("<a:ln><a:custDash><a:ds d=\"1\"/></a:custDash></a:ln>"), false, false,
       "wps:wsp[wps:spPr[a:ln[a:custDash[a:ds(d=1)]]]]"},
      {"a member's failure ends the canvas",
       "<wp:wpc><wp:wsp><wp:cNvPr name=\"A\"/></wp:wsp><wp:wsp><wp:cNvPr id=\"2\" name=\"B\"/></wp:wsp></wp:wpc>",
       false, false, "wpc:wpc[wps:wsp[wps:cNvPr]]"},
  });
}

}  // namespace
