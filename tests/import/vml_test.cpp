// VML in w:pict through the import: the items and object records its shapes, groups and
// shape types leave in a story, the inline picture that becomes an object character,
// header items that keep their own story when they take a shape type, group
// coordinates, and whole documents (frames, page items, links never opened, deep
// groups). Every host document is read back with the verifier.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/vocabulary/reltypes.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/objects.h"
#include "hostdoc/story.h"
#include "import/import.h"
#include "tests/import/importfixture.h"
#include "tests/import/linkfixture.h"
#include "tests/import/vmlfragment.h"
#include "tests/import/vmlpackages.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using namespace qo;

// Widens char by char with no decoding, so the input must be ASCII; a UTF-8 sequence would turn
// into several wrong code units.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

const char* const kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
// The eight signature bytes of a PNG followed by plain text: not a decodable image, but a
// distinctive byte string that a test can look for in an object record's payload.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "vml picture";

// ---- w:pict read into a story of an import object

struct PictImport {
  // Declared before imp because imp's initialiser takes its address, and members are initialised
  // in declaration order.
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  // The story has to exist before Items, Objects, ObjectMarks or a test touches it, since they all
  // dereference imp.story.
  PictImport() { imp.NewStory(); }
  // Wraps inner in a w:pict root that declares the w and VML prefixes, so fragments can use them
  // bare. ParseFragment starts that root by hand and calls OnPictStart for it; the elements inside
  // go through the import's normal dispatch.
  HRESULT Read(const std::string& inner) {
    const std::u16string xml = u"<w:pict xmlns:w=\"" + Wide(kWordNs) + u"\"" + Wide(kVmlNamespaces) + u">" +
                               Wide(inner) + u"</w:pict>";
    return ParseFragment(imp, xml, [](CImport& i) { i.OnPictStart(); });
  }
  std::vector<std::shared_ptr<CFIShape>>& Items() { return imp.story->items; }
  std::vector<std::shared_ptr<CObject>>& Objects() { return imp.story->objects; }
  std::string Name(u32 id) const { return Shown(std::u16string(imp.assembly.objectNames.GetString(id))); }
  // Counts object characters in the text, while Objects counts the records. The tests check both,
  // since an inline picture needs one of each.
  size_t ObjectMarks() const {
    const std::u16string& t = imp.story->text;
    return static_cast<size_t>(std::count(t.begin(), t.end(), host_char::kObject));
  }
};

// In twips, at 20 to the point: left and top 200, width 1000, height 500, so right is 1200 and
// bottom 700. The absolute position is what keeps a shape out of the line of text.
const std::string kFloating = "position:absolute;margin-left:10pt;margin-top:10pt;width:50pt;height:25pt";

TEST(VmlPict, ATopLevelShapeWithAPictureAndNoPositionStandsInTheLine) {
  struct Case {
    const char* name;
    i32 origWidth, origHeight;  // w:dxaOrig and w:dyaOrig before the shape
    u32 scaleX, scaleY;
    i32 widthTwips;
  };
  // The shape is 50pt by 25pt, or 1000 by 500 twips. With no original size that is also the
  // natural size, at 100 percent. With an original size of 2000 by 1000 the record keeps the
  // natural width of 2000 and a scale of 1000 / 2000 = 50 percent.
  const Case cases[] = {
      {"its own size is the natural one", 0, 0, 100, 100, 1000},
      {"a natural size twice the shape's", 2000, 1000, 50, 50, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictImport p;
    // Set before Read, because the shape's size is worked out against these values while the
    // fragment is parsed.
    p.imp.objectOrigWidth = c.origWidth;
    p.imp.objectOrigHeight = c.origHeight;
    ASSERT_EQ(p.Read("<v:shape id=\"_zv_id_4_Logo\" style=\"width:50pt;height:25pt\">"
                     "<v:imagedata o:href=\"pic.png\"/></v:shape>"),
              S_OK);
    EXPECT_TRUE(p.Items().empty()) << "an object of the text, not a floating item";
    ASSERT_EQ(p.Objects().size(), 1u);
    EXPECT_EQ(p.ObjectMarks(), 1u);
    const CObject& o = *p.Objects()[0];
    EXPECT_EQ(o.hostKind, host_kind::kPicture);
    EXPECT_EQ(o.scaleX, c.scaleX);
    EXPECT_EQ(o.scaleY, c.scaleY);
    EXPECT_EQ(o.widthTwips, c.widthTwips);
    // The story holds nothing but this object character, so its position is also the story's
    // length.
    EXPECT_EQ(o.anchorPosition, p.imp.story->TextLength()) << "the character's position";
    EXPECT_EQ(p.Name(o.nameId), "Logo") << "registered without the export's id prefix";
    EXPECT_NE(Shown(o.linkName).find("pic.png"), std::string::npos) << Shown(o.linkName);
    EXPECT_TRUE(p.imp.paragraphState & para_state::kKeepMark) << "the paragraph keeps its mark";
  }
}

// A floating shape and then an inline one in the same w:pict: the inline one becomes
// the object character, the floating one stays in the story's floating items.
TEST(VmlPict, AnInlineLastShapeTakesOnlyItselfOutOfTheFloatingItems) {
  PictImport p;
  // Neither the order nor the picture decides what goes inline here: both shapes have one. The
  // first is positioned absolutely and the second, the last of the w:pict, is not.
  ASSERT_EQ(p.Read("<v:rect id=\"float\" style=\"" + kFloating + "\"><v:imagedata o:href=\"a.png\"/></v:rect>"
                   "<v:shape id=\"inline\" style=\"width:20pt;height:20pt\"><v:imagedata o:href=\"b.png\"/></v:shape>"),
            S_OK);
  ASSERT_EQ(p.Items().size(), 1u);
  EXPECT_EQ(p.Name(p.Items()[0]->nameId), "float");
  // A non-null objectCopy is the sign that the floating item still has its picture after the
  // inline shape was taken out.
  EXPECT_TRUE(p.Items()[0]->objectCopy);
  ASSERT_EQ(p.Objects().size(), 1u);
  EXPECT_EQ(p.Name(p.Objects()[0]->nameId), "inline");
  // Once the w:pict has ended, no shape may remain current.
  EXPECT_EQ(p.imp.currentShape, nullptr);
}

TEST(VmlPict, ShapesThatLeaveNoItem) {
  struct Case {
    const char* name;
    std::string inner;
  };
  // The order matters: the check after the loop picks the rule and the oval by index, as cases 0
  // and 2.
  const Case cases[] = {
      {"a horizontal rule of width 0", "<v:rect style=\"width:0;height:1.5pt\" o:hr=\"t\" o:hrstd=\"t\" stroked=\"f\"/>"},
      {"lines, polylines and curves are skipped",
       "<v:line from=\"0,0\" to=\"10pt,10pt\"/><v:polyline points=\"0,0 1,1\"/><v:curve from=\"0,0\" to=\"1,1\"/>"},
      {"a size without units", "<v:oval style=\"width:100;height:50\"/>"},
      {"a picture bullet", "<v:shape o:bullet=\"t\" style=\"width:9pt;height:9pt\"><v:imagedata o:href=\"b.png\"/></v:shape>"},
      {"an organisation chart with its children",
       "<v:group o:editas=\"orgchart\" style=\"" + kFloating + "\" coordsize=\"100,100\">"
       "<v:rect style=\"width:10;height:10\"><v:imagedata o:href=\"x.png\"/></v:rect></v:group>"},
      {"an image reference that names nothing", "<v:rect style=\"" + kFloating + "\"><v:imagedata r:id=\"rIdNone\"/></v:rect>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictImport p;
    ASSERT_EQ(p.Read(c.inner), S_OK);
    // Some of these forms may still leave an item without a picture, so the loop looks for
    // objectCopy rather than for an empty list, and tolerates null entries.
    bool anyPicture = false;
    for (const auto& i : p.Items()) anyPicture |= i && i->objectCopy != nullptr;
    EXPECT_FALSE(anyPicture);
    EXPECT_TRUE(p.Objects().empty());
    EXPECT_EQ(p.ObjectMarks(), 0u);
  }
  // The horizontal rule and the oval leave nothing at all.
  PictImport rule;
  // Both forms are read in one w:pict, so neither may leave an item even when another shape stands
  // beside it.
  ASSERT_EQ(rule.Read(cases[0].inner + cases[2].inner), S_OK);
  EXPECT_TRUE(rule.Items().empty());
}

TEST(VmlPict, AFloatingShapeKeepsItsFillWrapAndPlacement) {
  PictImport p;
  // The order of the children counts: filled="f" is read with the start tag and v:fill comes after
  // it, so the later element decides the fill. The negative z-index tests the split into a flag
  // and a magnitude.
  ASSERT_EQ(p.Read("<v:rect style=\"" + kFloating + ";z-index:-251658240\" fillcolor=\"#000000\" filled=\"f\" "
                   "strokecolor=\"red\" strokeweight=\"2pt\"><v:stroke linestyle=\"thinThick\"/>"
                   "<w10:wrap type=\"tight\"/><v:fill opacity=\"0.5\" type=\"gradient\"/>"
                   "<v:imagedata o:href=\"a.png\"/></v:rect>"),
            S_OK);
  ASSERT_EQ(p.Items().size(), 1u);
  const CFIShape& s = *p.Items()[0];
  // 10pt is 200 twips; adding the width of 1000 gives the right edge 1200, and adding the height
  // of 500 to a top of 200 gives the bottom edge 700.
  EXPECT_EQ(s.left, 200);
  EXPECT_EQ(s.right, 1200);
  EXPECT_EQ(s.bottom, 700);
  // A plain v:rect has type 1, as the shape type test below shows; v:imagedata changes it to 75.
  EXPECT_EQ(s.vmlShapeType, 75) << "a picture frame";
  EXPECT_EQ(s.hostKind, host_kind::kPicture);
  EXPECT_EQ(s.wrapType, 4u);
  EXPECT_TRUE(s.flags & item_flag::kExplicitWrap);
  EXPECT_TRUE(s.flags & item_flag::kBehindText);
  // The sign of the z-index has moved into kBehindText, so the order itself is stored positive.
  EXPECT_EQ(s.zOrder, 251658240);
  EXPECT_EQ(s.lineStyle, 3u);
  // 2pt at 20 twips to the point.
  EXPECT_EQ(s.strokeWeight, 40);
  EXPECT_EQ(s.vmlFillType, 7u);
  // Opacity is a fraction of 0x10000: 0.5 * 65536 = 32768 = 0x8000.
  EXPECT_EQ(s.fillOpacity, 0x8000u);
  // v:fill turned the fill on again, so its colour stays.
  EXPECT_TRUE(s.flags & item_flag::kFilled);
  // Black is the value 0, so it cannot double as the mark for no colour; the unfilled shape below
  // shows that mark, with the high bit set.
  EXPECT_EQ(s.fillColor, 0u);
  EXPECT_FALSE(s.flags & item_flag::kGoesInline);

  // An unfilled shape keeps no colour.
  PictImport unfilled;
  ASSERT_EQ(unfilled.Read("<v:rect style=\"" + kFloating + "\" fillcolor=\"#000000\" filled=\"f\"/>"), S_OK);
  ASSERT_EQ(unfilled.Items().size(), 1u);
  EXPECT_EQ(unfilled.Items()[0]->fillColor, 0x80000000u);
}

// A tile fill drops the fill's picture of a shape at its end; the shape's own picture
// from v:imagedata makes it a picture frame, which keeps both.
TEST(VmlPict, ATileFillDoesNotTakeTheShapesOwnPicture) {
  PictImport p;
  ASSERT_EQ(p.Read("<v:rect style=\"" + kFloating + "\"><v:fill type=\"tile\"/><v:imagedata o:href=\"a.png\"/></v:rect>"),
            S_OK);
  ASSERT_EQ(p.Items().size(), 1u);
  EXPECT_TRUE(p.Items()[0]->objectCopy);
  EXPECT_EQ(p.Items()[0]->hostKind, host_kind::kPicture);
}

// The shape is the root of the fragment here, with no w:pict around it and no picture in it. It
// stays among the items in both cases, which is why the test reads kGoesInline from the item
// instead of looking for an object character.
TEST(VmlPict, AShapeUnderAnObjectIsTopLevelAndInlineUnlessPositioned) {
  struct Case {
    const char* name;
    std::string style;
    bool inlineShape;
  };
  const Case cases[] = {
      {"no position", "width:20pt;height:10pt", true},
      {"an absolute position", kFloating, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t cell = 1800;
    CImport imp(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
    imp.NewStory();
    const std::u16string xml = u"<v:shape" + Wide(kVmlNamespaces) + u" style=\"" + Wide(c.style) + u"\"/>";
    // PictImport cannot be used because its Read adds a w:pict, so the shape's handler is called
    // directly. Its argument is an element's row, looked up by name to stay right when the element
    // table changes.
    ASSERT_EQ(ParseFragment(imp, xml, [](CImport& i) { i.OnVmlShapeStart(static_cast<i32>(ElementRow(u"pict"))); }),
              S_OK);
    ASSERT_EQ(imp.story->items.size(), 1u);
    EXPECT_EQ((imp.story->items[0]->flags & item_flag::kGoesInline) != 0, c.inlineShape);
  }
}

TEST(VmlPict, AnExternalPictureIsALinkName) {
  PictImport p;
  // Added before the parse, because r:id is looked up among the part's relationships when
  // v:imagedata is read.
  p.imp.partRelationships.push_back(
      {u"rIdFar", u"http://example.com/far.png",
       static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"image")), kTargetModeExternal});
  // Neither shape has a position, yet the first stays a floating item because another shape
  // follows it. It also carries both r:id and o:href, with different targets, to show which one is
  // used.
  ASSERT_EQ(p.Read("<v:shape style=\"width:1pt;height:1pt\"><v:imagedata r:id=\"rIdFar\" o:href=\"near.png\"/>"
                   "</v:shape><v:shape style=\"width:1pt;height:1pt\"><v:imagedata o:href=\"Unknown Format\"/>"
                   "</v:shape>"),
            S_OK);
  ASSERT_EQ(p.Objects().size(), 1u) << "the last shape of a w:pict stands in the line";
  EXPECT_EQ(Shown(p.Objects()[0]->linkName), "Unknown Format");
  // The text is still kept as the link name, but the flag marks the record as having no picture.
  EXPECT_TRUE(p.Objects()[0]->flags & object_flag::kNoPicture);
  ASSERT_EQ(p.Items().size(), 1u);
  ASSERT_TRUE(p.Items()[0]->objectCopy);
  EXPECT_EQ(Shown(p.Items()[0]->objectCopy->linkName), "http://example.com/far.png") << "the relationship wins";
  // An external target is not a part of the package, so there is no part name to read bytes from.
  EXPECT_TRUE(p.Items()[0]->objectCopy->partName.empty());
}

// ---- shape types

TEST(VmlShapeTypes, AShapeTakesTheAppearanceOfItsTypeButKeepsItsOwnStory) {
  struct Case {
    const char* name;
    u32 options;
    u32 wrapType;
  };
  // The type asks for square wrapping, which is wrap type 2. In a header the result is 3 unless
  // the option is set, so the two rows differ in wrapType alone.
  const Case cases[] = {
      {"a header item does not wrap", 0, 3},
      {"unless the caller keeps header wrapping; the type's wrap comes with its flag", ZV_FS_HEADER_FOOTER_WRAPPING, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictImport p;
    // The option is held in two places, and both are set so that code reading either one sees the
    // same choice.
    p.imp.settingsFlags = p.imp.assembly.options = c.options;
    // The header context is set before Read because the shape takes its story kind, header kind
    // and section from the import. The types are read in the same context but must not overwrite
    // these with values of their own.
    p.imp.storyKind = kStoryHeaderFooter;
    p.imp.headerFooterKind = 3;
    p.imp.currentSectionIndex = 1;
    // Five characters, so the next position is 6: positions count from 1.
    p.imp.story->text = u"logo ";
    // The types have no story: the shape keeps its own.
    ASSERT_EQ(p.Read("<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" strokeweight=\"2pt\" "
                     "fillcolor=\"#00FF00\"><w10:wrap type=\"square\"/><v:shapetype id=\"inner\"/></v:shapetype>"
                     "<v:shapetype id=\"_x0000_t75\" o:spt=\"1\"/>"
                     "<v:shape id=\"Logo\" type=\"#_x0000_t75\" style=\"position:absolute;margin-left:0;"
                     "margin-top:0;width:100pt;height:50pt;mso-position-horizontal-relative:page;"
                     "mso-position-vertical-relative:page\"><v:imagedata o:href=\"logo.png\"/></v:shape>"),
              S_OK);
    // The two are the outer types that share one id. A repeated id is stored again, not merged,
    // and the lookup takes the first; the second would have given shape type 1 instead of 75.
    EXPECT_EQ(p.imp.vmlShapeTypes.size(), 2u) << "a type inside a type is skipped";
    ASSERT_EQ(p.Items().size(), 1u);
    const CFIShape& s = *p.Items()[0];
    EXPECT_EQ(s.storyKind, kStoryHeaderFooter);
    EXPECT_EQ(s.headerFooterKind, 3u);
    EXPECT_EQ(s.sectionIndex, 1u);
    EXPECT_EQ(s.anchorPosition, 6u) << "the header's next character";
    EXPECT_TRUE(s.flags & item_flag::kFixedToPage);
    EXPECT_EQ(s.strokeWeight, 40) << "from the first type of the name";
    EXPECT_EQ(s.fillColor, 0xFF00u);
    EXPECT_TRUE(s.flags & item_flag::kExplicitWrap);
    EXPECT_EQ(s.wrapType, c.wrapType);
    EXPECT_EQ(s.vmlShapeType, 75);
    // The shape gives no coordsize and gets 1000, not the 21600 of its type.
    EXPECT_EQ(s.coordSizeX, 1000) << "a type's coordinates stay its own";
  }
}

TEST(VmlShapeTypes, LaterAttributesOverrideTheTypeAndTypesOnlyApplyToShapes) {
  PictImport p;
  // None of these shapes has a picture and all are positioned, so they stay in the items in
  // document order and can be checked by index.
  ASSERT_EQ(p.Read("<v:shapetype id=\"t\" strokeweight=\"2pt\" o:spt=\"202\"/>"
                   "<v:shape type=\"#t\" strokeweight=\"3pt\" style=\"" + kFloating + "\"/>"
                   "<v:rect type=\"#t\" style=\"" + kFloating + "\"/>"
                   "<v:shape type=\"#missing\" style=\"" + kFloating + "\"/>"),
            S_OK);
  ASSERT_EQ(p.Items().size(), 3u);
  // The shape's own 3pt gives 60 twips; the 2pt of the type would give 40.
  EXPECT_EQ(p.Items()[0]->strokeWeight, 60);
  EXPECT_EQ(p.Items()[0]->vmlShapeType, 202);
  // A v:rect ignores its type attribute, so it has the default line of 15 twips, or 0.75pt, and
  // the rectangle's own shape type 1.
  EXPECT_EQ(p.Items()[1]->strokeWeight, 15);
  EXPECT_EQ(p.Items()[1]->vmlShapeType, 1);
  // An unknown type name is no error: the shape is kept, with shape type 0.
  EXPECT_EQ(p.Items()[2]->vmlShapeType, 0);
}

// ---- groups

TEST(VmlGroups, ChildCoordinatesAreMappedIntoTheGroupsSize) {
  struct Case {
    const char* name;
    std::string groupAttributes;
    i32 childLeft, childRight, childTop, childBottom;  // of the member after the mapping
    i32 groupChildRight;
  };
  // The group is 50pt, or 1000 twips, each way. A coordinate width of 2000 halves x: 1000 becomes
  // 500 and 2000 becomes 1000, while y stays. The origin of 200 scales to 100 and shifts the
  // group's child rectangle to end at 1100, but the member itself is not shifted.
  const Case cases[] = {
      {"coordinates twice as wide as the group", "coordsize=\"2000,1000\"", 500, 1000, 500, 1000, 1000},
      {"coordinates of the group's size stay", "coordsize=\"1000,1000\"", 1000, 2000, 500, 1000, 1000},
      {"a canvas uses its own size", "coordsize=\"2000,1000\" o:editas=\"canvas\"", 1000, 2000, 500, 1000, 1000},
      {"an origin moves the child rectangle", "coordsize=\"2000,1000\" coordorigin=\"200,0\"", 500, 1000, 500, 1000,
       1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictImport p;
    // The member's lengths have no units because they are group coordinates; at the top level a
    // size without units leaves no item. The v:line and o:diagram must not be counted as members.
    ASSERT_EQ(p.Read("<v:group id=\"g\" style=\"position:absolute;left:0;top:0;width:50pt;height:50pt\" " +
                     c.groupAttributes + "><v:rect id=\"r\" style=\"left:1000;top:500;width:1000;height:500\">"
                     "<v:imagedata o:href=\"a.png\"/></v:rect><v:line/><o:diagram/></v:group>"),
              S_OK);
    ASSERT_EQ(p.Items().size(), 1u);
    const CFIShape& g = *p.Items()[0];
    EXPECT_TRUE(g.flags & item_flag::kGroup);
    ASSERT_EQ(g.children.size(), 1u);
    const CFIShape& r = *g.children[0];
    EXPECT_EQ(p.Name(r.nameId), "r");
    EXPECT_TRUE(r.objectCopy);
    EXPECT_EQ(r.left, c.childLeft);
    EXPECT_EQ(r.right, c.childRight);
    EXPECT_EQ(r.top, c.childTop);
    EXPECT_EQ(r.bottom, c.childBottom);
    EXPECT_EQ(g.childRight, c.groupChildRight);
  }
}

// A v:image inside a group is not a member: its line weight and wrap go to the group, so the
// rectangle is the single child.
TEST(VmlGroups, AnImageOfAGroupIsTheGroupsOwn) {
  PictImport p;
  ASSERT_EQ(p.Read("<v:group style=\"" + kFloating + "\"><v:image strokeweight=\"2pt\"><w10:wrap type=\"none\"/>"
                   "</v:image><v:rect style=\"width:10;height:10\"/></v:group>"),
            S_OK);
  ASSERT_EQ(p.Items().size(), 1u);
  EXPECT_EQ(p.Items()[0]->strokeWeight, 40);
  EXPECT_TRUE(p.Items()[0]->flags & item_flag::kExplicitWrap);
  EXPECT_EQ(p.Items()[0]->children.size(), 1u);
}

// ---- whole documents

// The VML namespaces on w:document, which declares r itself.
std::string VmlDocument(const std::string& body) {
  // XML forbids the same attribute twice on an element, so the r declaration is cut out of the
  // shared list. The search text must match that list exactly, or erase throws because nothing was
  // found.
  std::string ns = kVmlNamespaces;
  const std::string r = std::string(" xmlns:r=\"") + kRelNs + "\"";
  ns.erase(ns.find(r), r.size());
  return Document(body, ns);
}

std::string Para(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }

// The relationship's target is relative to the word folder, so media/image1.png names the part
// word/media/image1.png. more takes further ready-made relationship elements.
std::vector<Entry> PictureParts(const std::string& relsPath, const std::string& more = "") {
  return {{relsPath, Relationships(Relationship("rIdImg", kImageType, "media/image1.png") + more)},
          {"word/media/image1.png", kPng}};
}
const std::string kPngType = "<Default Extension=\"png\" ContentType=\"image/png\"/>";

// Per block of the main story: its frames' kinds and its object records' kinds.
struct BlockContent {
  std::vector<uint32_t> frames, objects;
  std::string payloads;
};
// Walks the main story's blocks and appends what it finds, so the lists follow document order. The
// payloads are joined without separators, which suits a search for one known byte string.
BlockContent MainBlockContent(const std::vector<uint8_t>& doc) {
  BlockContent out;
  ForEachMainBlock(doc, kParseNames, [&](const CBlockReader& b) {
    // Section may return null; the loop condition then skips the frames whatever the count says.
    // The objects below are treated the same way.
    const uint8_t* f = b.Section(kSecFrames);
    for (uint32_t i = 0; f && i < b.frameCount; ++i) {
      out.frames.push_back(LoadU16(f + block_frame::kKind));
      // Records vary in length: the next one starts after the fixed head plus the data length
      // stored in that head.
      f += block_frame::kHeadSize + LoadU32(f + block_frame::kDataLength);
    }
    const uint8_t* o = b.Section(kSecObjects);
    for (uint32_t i = 0; o && i < b.objectCount; ++i) {
      out.objects.push_back(LoadU32(o + block_object::kObjectType));
      const uint32_t length = LoadU32(o + block_object::kDataLength);
      out.payloads.append(reinterpret_cast<const char*>(o) + block_object::kHeadSize, length);
      o += block_object::kHeadSize + length;
    }
  });
  return out;
}

TEST(VmlDocuments, PicturesBecomeFramesAndObjectCharacters) {
  const std::string floating = "<w:r><w:pict><v:rect style=\"" + kFloating + "\"><w10:wrap type=\"square\"/>"
                               "<v:imagedata r:id=\"rIdImg\" o:title=\"\"/></v:rect></w:pict></w:r>";
  const std::string inlineShape = "<w:r><w:pict><v:shapetype id=\"_x0000_t75\" o:spt=\"75\"/>"
                                  "<v:shape type=\"#_x0000_t75\" style=\"width:30pt;height:20pt\">"
                                  "<v:imagedata r:id=\"rIdImg\"/></v:shape></w:pict></w:r>";
  // One picture part serves both shapes. The positioned rectangle should become a frame and the
  // unpositioned shape, which follows its type in the w:pict, an object record.
  const ImportResult r = ImportBlock(
      Package(VmlDocument(Para("<w:r><w:t>a</w:t></w:r>" + floating) + Para(inlineShape + "<w:r><w:t>b</w:t></w:r>")),
              PictureParts("word/_rels/document.xml.rels"), kPngType),
      nullptr, 1800, ScriptedHooks());
  ASSERT_EQ(r.code, 0);
  const BlockContent b = MainBlockContent(r.doc);
  EXPECT_EQ(b.frames, std::vector<uint32_t>{host_kind::kPicture});
  EXPECT_EQ(b.objects, std::vector<uint32_t>{host_kind::kPicture});
  EXPECT_NE(b.payloads.find(kPng), std::string::npos) << "the part's bytes";
  const MainStory m = ReadMainStory(r.doc);
  // The frame puts no object character into the text, so the single one belongs to the inline
  // shape.
  EXPECT_EQ(std::count(m.text.begin(), m.text.end(), host_char::kObject), 1);
}

TEST(VmlDocuments, AHeaderLogoOfAShapeTypeIsAPageItemOfTheHeader) {
  HeaderFooterParts parts;
  // Neither the header part nor the body is built with VmlDocument here, so each w:pict declares
  // the VML prefixes itself.
  const std::string ns = kVmlNamespaces;
  parts.header = Para("<w:r><w:t>H</w:t></w:r><w:r><w:pict" + ns + ">"
                      "<v:shape id=\"Logo\" type=\"#_x0000_t75\" style=\"position:absolute;margin-left:20pt;"
                      "margin-top:20pt;width:100pt;height:50pt;mso-position-horizontal-relative:page;"
                      "mso-position-vertical-relative:page\"><v:imagedata r:id=\"rIdImg\"/></v:shape></w:pict></w:r>");
  parts.footer = Para("<w:r><w:t>F</w:t></w:r>");
  // rIdImg exists in the header's relationships and not in the document's, so the picture is found
  // only if ids are resolved against the part being read.
  parts.headerRels = Relationship("rIdImg", kImageType, "media/image1.png");
  // The type stands in the main story, before the header is read.
  const std::string body = Para("<w:r><w:pict" + ns + "><v:shapetype id=\"_x0000_t75\" o:spt=\"75\" "
                                "coordsize=\"21600,21600\"/></w:pict></w:r><w:r><w:t>Body</w:t></w:r>");
  const std::string full = Package(Document(body + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
                                                   "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>"),
                                   {{"word/_rels/document.xml.rels",
                                     Relationships(Relationship("rIdH", kHeaderRelationship, "header1.xml") +
                                                   Relationship("rIdF", kFooterRelationship, "footer1.xml"))},
                                    {"word/header1.xml", HeaderFooterPart("hdr", parts.header)},
                                    {"word/footer1.xml", HeaderFooterPart("ftr", parts.footer)},
                                    {"word/_rels/header1.xml.rels", Relationships(parts.headerRels)},
                                    {"word/media/image1.png", kPng}},
                                   kPngType);
  const ImportResult r = ImportBlock(full, nullptr, 1800, ScriptedHooks());
  ASSERT_EQ(r.code, 0);
  HostDocView view;
  ReadHostDocument(r.doc.data(), r.doc.size(), view);
  ASSERT_EQ(view.sections.size(), 1u);
  u32 headerItems = 0;
  for (const SectionPart& part : view.sections[0].parts) {
    // Both tests are needed: other parts of the section record can belong to a different header or
    // hold something other than an object list.
    if (part.kind == SectionPartKind::kObjectList && part.bit == section_record::kDefaultHeaderObjects) {
      headerItems += part.count;
    }
  }
  EXPECT_EQ(headerItems, 1u) << "the logo is a page item of the header";
  EXPECT_TRUE(MainBlockContent(r.doc).frames.empty()) << "nothing of it in the main story";
}

// An empty paragraph that ends a section loses its mark; one holding only a floating
// VML shape keeps it.
TEST(VmlDocuments, AParagraphHoldingOnlyAFloatingShapeKeepsItsMark) {
  // Returns the paragraph count of a document whose middle paragraph ends a section and holds the
  // given content.
  const auto paragraphs = [](const std::string& content) {
    const std::string body = "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:pPr><w:sectPr/></w:pPr>" + content +
                             "</w:p><w:p><w:r><w:t>two</w:t></w:r></w:p><w:sectPr/>";
    const ImportResult r = ImportBlock(Package(VmlDocument(body)), nullptr, 1800, ScriptedHooks());
    EXPECT_EQ(r.code, 0);
    // EXPECT does not stop the lambda, and ASSERT cannot be used where a value is returned, so a
    // failed import is turned into 0 here before the document is read.
    return r.doc.empty() ? size_t{0} : ReadMainStory(r.doc).paragraphs.size();
  };
  const size_t empty = paragraphs("");
  const size_t withShape =
      paragraphs("<w:r><w:pict><v:rect style=\"" + kFloating + "\"><v:imagedata o:href=\"a.png\"/></v:rect></w:pict></w:r>");
  // Comparing two counts avoids relying on how many paragraphs the rest of the document yields.
  // Two failed imports would give 0 and 0, which does not pass either.
  EXPECT_EQ(withShape, empty + 1);
}

TEST(VmlDocuments, GroupsNestedAsDeepAsTheReaderAllows) {
  struct Case {
    const char* name;
    int levels;
    uint16_t code;
  };
  // w:document, w:body, w:p, w:r and w:pict hold the groups; the last one holds a
  // rectangle with its picture.
  const Case cases[] = {
      {"as deep as the reader goes", 256 - 5 - 2, 0},
      {"deeper than the reader goes", 300, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string inner = "<v:rect style=\"width:10;height:10\"><v:imagedata o:href=\"a.png\"/></v:rect>";
    // The nesting is built from the inside out, so the last round makes the outermost group. That
    // one needs a position with units; the inner groups are sized in their parent's coordinates.
    for (int i = 0; i < c.levels; ++i) {
      inner = "<v:group style=\"" + std::string(i + 1 == c.levels ? kFloating : "width:100;height:100") +
              "\" coordsize=\"100,100\">" + inner + "</v:group>";
    }
    const ImportResult r = ImportBlock(Package(VmlDocument(Para("<w:r><w:pict>" + inner + "</w:pict></w:r>"))),
                                       nullptr, 1800, ScriptedHooks());
    EXPECT_EQ(r.code, c.code);
  }
}

// A picture linked to a named pipe: the import stores the name and never opens it (an
// open for reading would wait for a writer).
TEST(VmlDocuments, ALinkedPictureIsNeverOpened) {
  // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters in
  // place.
  char dir[] = "/tmp/zvvmlpipeXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string pipe = std::string(dir) + "/picture.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> done{false}, readerSeen{false};
  // A non-blocking open for writing succeeds on a pipe only while some reader has it open, so
  // success proves that the import opened the file. It also releases a reader blocked in open, and
  // the close lets it see the end of the data, so a regression fails the test instead of hanging
  // it.
  std::thread watch([&] {
    while (!done) {
      const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        readerSeen = true;
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const std::string run = "<w:r><w:pict><v:shape style=\"width:20pt;height:20pt\"><v:imagedata o:href=\"file://" +
                          pipe + "\"/></v:shape></w:pict></w:r>";
  const auto start = std::chrono::steady_clock::now();
  const ImportResult r = ImportBlock(Package(VmlDocument(Para(run))), nullptr, 1800, ScriptedHooks());
  const auto took = std::chrono::steady_clock::now() - start;
  // Set before join, or the loop would never end. No ASSERT may stand between the thread's start
  // and the join: its early return would destroy a joinable thread and terminate the program.
  done = true;
  watch.join();
  // Removed before the checks so that a failing ASSERT leaves nothing behind; the directory must
  // be empty for rmdir.
  unlink(pipe.c_str());
  rmdir(dir);
  ASSERT_EQ(r.code, 0);
  EXPECT_FALSE(readerSeen);
  // Catches a wait on the file that the watcher did not notice; the bound is generous so that a
  // slow machine does not fail.
  EXPECT_LT(took, std::chrono::seconds(5));
  const BlockContent b = MainBlockContent(r.doc);
  ASSERT_EQ(b.objects, std::vector<uint32_t>{host_kind::kPicture});
  // The record stores the name as little-endian UTF-16, so a zero byte follows each ASCII
  // character. Only the last path component is searched for, which leaves the stored form of the
  // directory open.
  std::string leaf;
  for (char ch : std::string("picture.png")) {
    leaf.push_back(ch);
    leaf.push_back('\0');
  }
  EXPECT_NE(b.payloads.find(leaf), std::string::npos) << "the record holds the name";
}

}  // namespace
}  // namespace zvtest
