// The drawing entry: wp:anchor and wp:inline with their placement children, read into
// the placement records and copied into the shape item's frame and object when the
// graphic begins (position, size, distances, wrapping, relative sizes, name, link, locks).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/errors.h"
#include "foundation/vocabulary/reltypes.h"
#include "hostdoc/objects.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "importfixture.h"
#include "packages.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using namespace qo;

// The string begins with a space because Read inserts it directly after the element name.
constexpr const char* kDrawingNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A graphic the import does not read: the frame is filled, nothing else happens.
constexpr const char* kGraphic =
    "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/></a:graphic>";

// The smallest i32 marks a percentage that was not given. It lies outside the accepted range,
// whose lower limit of -1000000 is itself a valid value.
constexpr i32 kUnset = static_cast<i32>(0x80000000);

// An import object reading one wp:anchor or wp:inline as the child of a w:drawing that
// has not ended, so the item stays the drawing's top-level item.
struct DrawingReader {
  // cell must stay declared before imp: members are built in order, so it already holds 1800 when
  // the constructor receives its address, and it is destroyed after imp.
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};

  DrawingReader() {
    imp.NewStory();
    imp.CreateCaptureWriter();
  }

  // The namespaces go in at the first space or ">", so "<wp:inline>" and "<wp:anchor distL=..."
  // both end up with them inside the start tag. A self-closing element without attributes would
  // not work here, because its first ">" comes after the slash. The element is taken by value
  // since it is changed.
  std::shared_ptr<CFIShape> Read(std::string element) {
    element.insert(element.find_first_of(" >"), kDrawingNs);
    imp.pass = import_pass::kStory;
    // The handler treats the parsed root as a child of w:drawing, so wp:anchor or wp:inline can
    // stand alone without a document around it.
    imp.InstallChildHandlers(SaxReadingCore::AsChildHandler(&CImport::OnDrawingChild), nullptr);
    // An import error becomes a test failure that shows its code, and the function still returns
    // whatever item exists, so callers must check for null.
    try {
      imp.ParseWithSaxReader(element.data(), element.size());
    } catch (const qo::exception& e) {
      ADD_FAILURE() << "code " << e.code;
    }
    // The result is null as long as no item was started. A reader used twice returns the item of
    // the later object.
    return imp.topShape;
  }
};

// attributes is either empty or starts with a space, because it is joined directly to the element
// name.
std::string Anchor(const std::string& attributes, const std::string& children) {
  return "<wp:anchor" + attributes + ">" + children + "</wp:anchor>";
}

// Both values are EMU written as text, so a case can also pass negative numbers or ones too large
// for 32 or 64-bit integer variables to be the point of the test.
std::string Extent(const std::string& cx, const std::string& cy) {
  return "<wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/>";
}

// axis is "H" or "V" and completes the name in both tags, giving wp:positionH or wp:positionV.
// Empty children are allowed and leave a position with nothing but its relativeFrom.
std::string Position(const char* axis, const std::string& relativeFrom, const std::string& children) {
  return std::string("<wp:position") + axis + " relativeFrom=\"" + relativeFrom + "\">" + children +
         "</wp:position" + axis + ">";
}

using Field = std::function<i64(const CFIShape&)>;

// Frame edges are in twips, at 635 EMU to the twip: a posOffset of 635000 gives left 1000. The
// getters widen to i64 so that fields of different types fit one table.
const Field kLeft = [](const CFIShape& s) { return s.left; };
const Field kTop = [](const CFIShape& s) { return s.top; };
// right and bottom are edges, not sizes: left plus width and top plus height. With left 1000 and
// an extent of 914400 EMU, which is 1440 twips, right is 2440.
const Field kRight = [](const CFIShape& s) { return s.right; };
const Field kBottom = [](const CFIShape& s) { return s.bottom; };
// Distances are also converted from EMU to twips, so 114300 becomes 180. Values above the i32
// maximum are first limited to 2147483647, and that divided by 635 gives the 3381864 the table
// expects.
const Field kDistLeft = [](const CFIShape& s) { return s.distLeft; };
const Field kDistTop = [](const CFIShape& s) { return s.distTop; };
const Field kDistRight = [](const CFIShape& s) { return s.distRight; };
const Field kDistBottom = [](const CFIShape& s) { return s.distBottom; };
// The codes seen in the table are 1 for top and bottom, 2 for square, 3 for none, 4 for tight and
// 5 for through.
const Field kWrapType = [](const CFIShape& s) { return s.wrapType; };
// An anchor with no wrap element and one with wp:wrapNone both have wrap type 3, so this flag is
// what tells them apart. The flag getters return 0 or 1, whatever bit the flag uses.
const Field kWrapGiven = [](const CFIShape& s) { return (s.flags & item_flag::kExplicitWrap) != 0; };
// In the cases below margin is 0, page is 1 and column is 2. Column is also the result when the
// position is missing or its relativeFrom is unknown, as with "Page" in upper case.
const Field kHorzRelation = [](const CFIShape& s) { return s.horzRelation; };
const Field kHorzAlign = [](const CFIShape& s) { return s.horzAlign; };
// Percentages are in thousandths of a percent, so 50% is stored as 50000. Values beyond 1000000 in
// size are dropped and leave kUnset, while -1000000 itself is kept.
const Field kHorzPercent = [](const CFIShape& s) { return s.horzPercent; };
// The vertical codes are a separate set: page is 1, paragraph is 2, which is also the default, and
// topMargin is 4.
const Field kVertRelation = [](const CFIShape& s) { return s.vertRelation; };
const Field kVertAlign = [](const CFIShape& s) { return s.vertAlign; };
// The relation is 1 when no usable wp14:sizeRelH came before the graphic, which is the same code
// as for page. The percentage has to be checked as well to see whether one was read.
const Field kSizeRelH = [](const CFIShape& s) { return s.sizeRelH; };
// There are three states: kUnset when no usable element was read, -1 when the element was read but
// its percentage was refused, and otherwise the percentage in thousandths.
const Field kSizeRelHPercent = [](const CFIShape& s) { return s.sizeRelHPercent; };
// topMargin is 2 here although the same word gives 4 in vertRelation, so the two sets of codes
// must not be mixed.
const Field kSizeRelV = [](const CFIShape& s) { return s.sizeRelV; };
const Field kSizeRelVPercent = [](const CFIShape& s) { return s.sizeRelVPercent; };
const Field kZOrder = [](const CFIShape& s) { return s.zOrder; };
const Field kBehind = [](const CFIShape& s) { return (s.flags & item_flag::kBehindText) != 0; };
const Field kInCell = [](const CFIShape& s) { return (s.flags & item_flag::kMayLieInCell) != 0; };
// These two getters follow item->object without a check, so the test has to assert that the object
// exists before it runs them.
const Field kObjectWidth = [](const CFIShape& s) { return s.object->widthTwips; };
const Field kObjectHeight = [](const CFIShape& s) { return s.object->heightTwips; };

// One expectation on the finished item: field names the value in the failure message, and get
// fetches it.
struct Check {
  const char* field;
  Field get;
  i64 expected;
};

struct Case {
  const char* what;
  std::string attributes;  // of wp:anchor
  // The order of the children matters. Whatever should reach the frame has to stand before
  // kGraphic, and the case with wp14:sizeRelH after it expects the preset values instead.
  std::string children;
  std::vector<Check> checks;
};

TEST(AnchorFrame, PositionSizeDistancesAndWrapping) {
  // This extent is 1440 by 720 twips, the size behind most of the right and bottom values below.
  const std::string square = Extent("914400", "457200");
  // The extent limits differ in outcome. 1099511627776 is 2^40, whose low 32 bits are zero, and
  // 4295882096 is 2^32 + 914800, so cutting them to 32 bits would give plausible small sizes; both
  // must become 3381864. A negative value, or one past the coordinate range, makes width and
  // height 0 even if the other value is good. For distances, 4294967295 still fits u32 and
  // saturates, while 4294967296 does not and leaves the default of 180.
  const Case cases[] = {
      {"simplePos places against the page whatever the positions say",
       " simplePos=\"1\"",
       "<wp:simplePos x=\"914400\" y=\"-635\"/>" +
           Position("H", "column", "<wp:posOffset>1270000</wp:posOffset>") +
           Position("V", "paragraph", "<wp:align>bottom</wp:align>") + square + kGraphic,
       {{"left", kLeft, 1440},
        {"top", kTop, 0},
        {"right", kRight, 2880},
        {"bottom", kBottom, 720},
        {"horzRelation", kHorzRelation, 1},
        {"horzAlign", kHorzAlign, 0},
        {"horzPercent", kHorzPercent, kUnset},
        {"vertRelation", kVertRelation, 1},
        {"vertAlign", kVertAlign, 0}}},
      {"a partial simplePos point is 0, 0",
       " simplePos=\"1\"", "<wp:simplePos x=\"914400\"/>" + square + kGraphic,
       {{"left", kLeft, 0}, {"top", kTop, 0}, {"right", kRight, 1440}}},
      {"posOffset beats align; the other axis aligns",
       "",
       Position("H", "margin", "<wp:align>right</wp:align><wp:posOffset>635000</wp:posOffset>") +
           Position("V", "topMargin", "<wp:align>bottom</wp:align>") + square + kGraphic,
       {{"left", kLeft, 1000},
        {"right", kRight, 2440},
        {"horzAlign", kHorzAlign, 0},
        {"horzRelation", kHorzRelation, 0},
        {"vertRelation", kVertRelation, 4},
        {"vertAlign", kVertAlign, 3},
        {"top", kTop, 0}}},
      {"without positions the object follows column and paragraph",
       "", square + kGraphic,
       {{"horzRelation", kHorzRelation, 2}, {"vertRelation", kVertRelation, 2}, {"horzAlign", kHorzAlign, 0}}},
      {"an unknown relativeFrom leaves the relation to the default",
       "", Position("H", "Page", "") + kGraphic, {{"horzRelation", kHorzRelation, 2}}},
      {"pctPosHOffset beyond 1000000 is ignored",
       "", Position("H", "page", "<wp14:pctPosHOffset>1000001</wp14:pctPosHOffset>") + kGraphic,
       {{"horzPercent", kHorzPercent, kUnset}}},
      {"pctPosHOffset as a percent",
       "", Position("H", "page", "<wp14:pctPosHOffset>50%</wp14:pctPosHOffset>") + kGraphic,
       {{"horzPercent", kHorzPercent, 50000}}},
      {"pctPosHOffset at its lower limit",
       "", Position("H", "page", "<wp14:pctPosHOffset>-1000000</wp14:pctPosHOffset>") + kGraphic,
       {{"horzPercent", kHorzPercent, -1000000}}},
      {"anchor distances and no wrap element",
       " distT=\"12700\" distB=\"25400\" distL=\"114300\" distR=\"0\" relativeHeight=\"251659264\"", kGraphic,
       {{"distTop", kDistTop, 20},
        {"distBottom", kDistBottom, 40},
        {"distLeft", kDistLeft, 180},
        {"distRight", kDistRight, 0},
        {"zOrder", kZOrder, 251659264},
        {"wrapType", kWrapType, 3},
        {"wrap given", kWrapGiven, 0}}},
      {"the default distances of an anchor without attributes",
       "", kGraphic, {{"distLeft", kDistLeft, 180}, {"distRight", kDistRight, 180}, {"distTop", kDistTop, 0}}},
      {"a distance of 2^31 EMU and more saturates",
       " distL=\"3000000000\" distR=\"4294967295\"", kGraphic,
       {{"distLeft", kDistLeft, 3381864}, {"distRight", kDistRight, 3381864}}},
      {"a distance beyond u32 is not read",
       " distL=\"4294967296\"", kGraphic, {{"distLeft", kDistLeft, 180}}},
      {"wrapSquare distL 0 replaces the anchor's distance",
       "", "<wp:wrapSquare wrapText=\"bothSides\" distL=\"0\"/>" + std::string(kGraphic),
       {{"distLeft", kDistLeft, 0}, {"distRight", kDistRight, 180}, {"wrapType", kWrapType, 2}, {"wrap given", kWrapGiven, 1}}},
      {"wrapTight without distL keeps the anchor's",
       "", "<wp:wrapTight distR=\"635\"><wp:wrapPolygon/></wp:wrapTight>" + std::string(kGraphic),
       {{"distLeft", kDistLeft, 180}, {"distRight", kDistRight, 1}, {"wrapType", kWrapType, 4}, {"wrap given", kWrapGiven, 1}}},
      {"wrapThrough",
       "", "<wp:wrapThrough distL=\"1270\"/>" + std::string(kGraphic),
       {{"distLeft", kDistLeft, 2}, {"wrapType", kWrapType, 5}}},
      {"wrapTopAndBottom replaces top and bottom only",
       " distL=\"0\"", "<wp:wrapTopAndBottom distT=\"6350\" distB=\"0\"/>" + std::string(kGraphic),
       {{"distTop", kDistTop, 10}, {"distBottom", kDistBottom, 0}, {"distLeft", kDistLeft, 0}, {"wrapType", kWrapType, 1}}},
      {"wrapNone",
       "", "<wp:wrapNone/>" + std::string(kGraphic), {{"wrapType", kWrapType, 3}, {"wrap given", kWrapGiven, 1}}},
      {"the largest i32 extent",
       "", Extent("2147483647", "914400") + kGraphic,
       {{"right", kRight, 3381864}, {"object width", kObjectWidth, 3381864}, {"object height", kObjectHeight, 1440}}},
      {"a 64-bit extent saturates instead of taking its low bits",
       "", Extent("1099511627776", "4295882096") + kGraphic,
       {{"right", kRight, 3381864}, {"bottom", kBottom, 3381864}}},
      {"a negative extent makes both 0",
       "", Extent("-5", "914400") + kGraphic, {{"right", kRight, 0}, {"bottom", kBottom, 0}}},
      {"an extent beyond the coordinate range makes both 0",
       "", Extent("914400", "27273042316901") + kGraphic, {{"right", kRight, 0}, {"bottom", kBottom, 0}}},
      {"the size follows the position",
       "", Position("H", "page", "<wp:posOffset>-635317</wp:posOffset>") +
               Position("V", "page", "<wp:posOffset>1270000</wp:posOffset>") + square + kGraphic,
       {{"left", kLeft, -1000}, {"right", kRight, 440}, {"top", kTop, 2000}, {"bottom", kBottom, 2720},
        {"object width", kObjectWidth, 1440}, {"object height", kObjectHeight, 720}}},
      {"booleans: present is true unless it parses as off",
       " behindDoc=\"maybe\" layoutInCell=\"0\"", kGraphic, {{"behind", kBehind, 1}, {"in cell", kInCell, 0}}},
      {"behindDoc and layoutInCell",
       " behindDoc=\"true\" layoutInCell=\"1\"", kGraphic, {{"behind", kBehind, 1}, {"in cell", kInCell, 1}}},
      {"sizeRelH and sizeRelV before the graphic",
       "",
       "<wp14:sizeRelH relativeFrom=\"page\"><wp14:pctWidth>40000</wp14:pctWidth></wp14:sizeRelH>"
       "<wp14:sizeRelV relativeFrom=\"topMargin\"><wp14:pctHeight>25%</wp14:pctHeight></wp14:sizeRelV>" +
           std::string(kGraphic),
       {{"sizeRelH", kSizeRelH, 1}, {"sizeRelHPercent", kSizeRelHPercent, 40000},
        {"sizeRelV", kSizeRelV, 2}, {"sizeRelVPercent", kSizeRelVPercent, 25000}}},
      {"sizeRelH after the graphic does not reach the frame",
       "",
       std::string(kGraphic) + "<wp14:sizeRelH relativeFrom=\"margin\"><wp14:pctWidth>40000</wp14:pctWidth></wp14:sizeRelH>",
       {{"sizeRelH", kSizeRelH, 1}, {"sizeRelHPercent", kSizeRelHPercent, kUnset}}},
      {"a wp14 Choice is read as if it stood in the anchor",
       "",
       "<mc:AlternateContent><mc:Choice Requires=\"wp14\">"
       "<wp14:sizeRelH relativeFrom=\"margin\"><wp14:pctWidth>40000</wp14:pctWidth></wp14:sizeRelH>"
       "</mc:Choice><mc:Fallback><wp:extent cx=\"1\" cy=\"1\"/></mc:Fallback></mc:AlternateContent>" + square +
           std::string(kGraphic),
       {{"sizeRelH", kSizeRelH, 0}, {"sizeRelHPercent", kSizeRelHPercent, 40000}, {"right", kRight, 1440}}},
      {"a relation the host has no code for is ignored",
       "", "<wp14:sizeRelH relativeFrom=\"parentContainer\"><wp14:pctWidth>40000</wp14:pctWidth></wp14:sizeRelH>" +
               std::string(kGraphic),
       {{"sizeRelH", kSizeRelH, 1}, {"sizeRelHPercent", kSizeRelHPercent, kUnset}}},
      {"a negative pctWidth leaves the preset",
       "", "<wp14:sizeRelH relativeFrom=\"margin\"><wp14:pctWidth>-5</wp14:pctWidth></wp14:sizeRelH>" +
               std::string(kGraphic),
       {{"sizeRelH", kSizeRelH, 0}, {"sizeRelHPercent", kSizeRelHPercent, -1}}},
  };
  for (const Case& c : cases) {
    // A new reader per case keeps the item, the records and the import state of one row from
    // reaching the next.
    DrawingReader r;
    const auto item = r.Read(Anchor(c.attributes, c.children));
    // The assertion ends the whole test on a missing item, because the getters below would follow
    // a null pointer.
    ASSERT_TRUE(item && item->object) << c.what;
    for (const Check& k : c.checks) EXPECT_EQ(k.get(*item), k.expected) << c.what << ": " << k.field;
  }
}

// The record holds the values as written in the XML, while the frame holds converted, limited ones
// taken when the graphic begins. This test reads both sides of the same element and checks where
// they differ.
TEST(AnchorFrame, TheRecordKeepsWhatTheFrameDoesNotTake) {
  DrawingReader r;
  const auto item = r.Read(Anchor(
      " distL=\"3000000000\" locked=\"1\" allowOverlap=\"0\"",
      "<wp:wrapSquare wrapText=\"largest\" distT=\"5\"><wp:effectExtent l=\"1\" t=\"2\" r=\"3\" b=\"4\"/></wp:wrapSquare>" +
          Position("H", "page", "<wp:align>outside</wp:align>") + std::string(kGraphic) +
          "<wp14:sizeRelV relativeFrom=\"page\"><wp14:pctHeight>5000</wp14:pctHeight></wp14:sizeRelV>"));
  ASSERT_TRUE(item && item->records && item->records->anchor);
  // The reference points into the record owned through item, so item has to stay alive while a is
  // used.
  const ooxml::CT_Anchor& a = *item->records->anchor;
  // The unlimited EMU value stays in the record, although the same input gives a frame distance of
  // 3381864 twips.
  EXPECT_EQ(a.distL, 3000000000u);
  EXPECT_TRUE(a.locked);
  EXPECT_FALSE(a.allowOverlap);
  // wrap stores the row of the element's name in ElementNameTable, not the wrap code of the frame.
  // The next check looks the name up again from that row.
  EXPECT_EQ(a.wrap, static_cast<i32>(ElementRow(u"wrapSquare")));
  EXPECT_EQ(std::u16string_view(ElementNameTable[a.wrap]), u"wrapSquare");
  EXPECT_EQ(a.wrapSquare.wrapText, 1) << "largest";
  EXPECT_EQ(a.wrapSquare.distT, 5u);
  // All bits set means the wrap element gave no distance, which lets the frame keep the anchor's
  // value. A plain 0 could not serve for this, as distL="0" is a real distance that replaces the
  // anchor's.
  EXPECT_EQ(a.wrapSquare.distL, 0xFFFFFFFFu);
  EXPECT_EQ(a.wrapSquare.effectExtent.b, 4);
  // The record keeps the keyword's index and the item a host code, so one word gives 3 here and 5
  // there.
  EXPECT_EQ(a.positionH.align, 3) << "index of outside";
  EXPECT_EQ(item->horzAlign, 5) << "code of outside";
  EXPECT_EQ(a.sizeRelV.pctHeight, 5000) << "kept in the record after the graphic";
  EXPECT_EQ(item->sizeRelV, 1) << "but not in the frame";
  // The percentage is what proves the late element was not taken, since the relation of 1 is both
  // the preset and the code that page would give.
  EXPECT_EQ(item->sizeRelVPercent, kUnset);
}

// noMove and noResize are set as flags on the item and again on its object, so both places are
// checked. The second half makes sure that an explicit "0" leaves noMove clear in both.
TEST(AnchorFrame, LocksReachItemAndObject) {
  DrawingReader r;
  const auto item = r.Read(Anchor(
      "", "<wp:cNvGraphicFramePr><a:graphicFrameLocks noMove=\"1\" noResize=\"yes\" noChangeAspect=\"1\"/>"
          "</wp:cNvGraphicFramePr>" + std::string(kGraphic)));
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->flags & item_flag::kNoMove);
  EXPECT_TRUE(item->flags & item_flag::kNoResize) << "a value that is no on/off word counts as on";
  // The mask is compared with the full value, because a plain truth test would pass with one of
  // the two bits set.
  EXPECT_EQ(item->object->flags & (object_flag::kNoMove | object_flag::kNoResize),
            object_flag::kNoMove | object_flag::kNoResize);
  // The aspect lock is checked in the record, where it is kept as read.
  EXPECT_TRUE(item->records->anchor->graphicFrameLocks.noChangeAspect);

  DrawingReader unlocked;
  const auto free = unlocked.Read(Anchor(
      "", "<wp:cNvGraphicFramePr><a:graphicFrameLocks noMove=\"0\"/></wp:cNvGraphicFramePr>" + std::string(kGraphic)));
  EXPECT_FALSE(free->flags & item_flag::kNoMove);
  EXPECT_FALSE(free->object->flags & object_flag::kNoMove);
}

TEST(InlineFrame, SizeFromTheExtentAloneAndNoDistances) {
  DrawingReader plain;
  // The reference has the same extent but no distance attributes. Comparing with it shows that the
  // attributes have no effect, without writing the default distances into this test.
  const auto reference = plain.Read("<wp:inline>" + Extent("914400", "1828800") + kGraphic + "</wp:inline>");
  DrawingReader r;
  const auto item = r.Read("<wp:inline distT=\"114300\" distB=\"114300\" distL=\"114300\" distR=\"114300\">" +
                           Extent("914400", "1828800") + "<wp:docPr id=\"7\" name=\"Picture 2\"/>" + kGraphic +
                           "</wp:inline>");
  ASSERT_TRUE(item && reference);
  EXPECT_TRUE(item->flags & item_flag::kInline);
  EXPECT_TRUE(item->flags & item_flag::kDrawingML);
  EXPECT_EQ(item->left, 0);
  EXPECT_EQ(item->top, 0);
  // 914400 EMU divided by 635 is 1440 twips, and 1828800 gives 2880. With left and top at 0, the
  // edges equal the size.
  EXPECT_EQ(item->right, 1440);
  EXPECT_EQ(item->bottom, 2880);
  EXPECT_EQ(item->object->widthTwips, 1440);
  EXPECT_EQ(item->object->heightTwips, 2880);
  EXPECT_EQ(item->distLeft, reference->distLeft) << "wp:inline's distances are not read";
  EXPECT_EQ(item->distTop, reference->distTop);
  // Even the record stays at 0 although distL was given as 114300, so the attribute is skipped
  // while reading and not just when the frame is filled.
  EXPECT_EQ(item->records->inlineRecord->distL, 0u);
  EXPECT_EQ(item->docPrId, 7u);
  EXPECT_EQ(item->object->id, 7u);
  // nameId refers to an entry of the import's objectNames, and item and object share the same one.
  EXPECT_EQ(r.imp.assembly.objectNames.GetString(item->nameId), u"Picture 2");
  EXPECT_EQ(item->object->nameId, item->nameId);
  EXPECT_TRUE(r.imp.paragraphState & para_state::kKeepMark) << "an otherwise empty paragraph keeps its mark";
}

// A prefix of "_zv_id_", digits and "_" is cut from the stored name. A name that starts with
// "_zv_ignore" drops the object, whatever follows; "_zv_ignor" is one letter short and passes as
// an ordinary name.
TEST(DrawingProps, NamesAreCleanedOrDropTheObject) {
  struct NameCase {
    const char* name;
    const char16_t* stored;  // null: the object is dropped
  };
  const NameCase cases[] = {
      {"_zv_id_12_Picture 1", u"Picture 1"},
      {"_zv_id__Picture 1", u"_zv_id__Picture 1"},  // no digits: not the prefix
      {"_zv_ignore", nullptr},
      {"_zv_ignore that one", nullptr},
      {"_zv_ignor", u"_zv_ignor"},
  };
  for (const NameCase& c : cases) {
    DrawingReader r;
    // The noMove lock is in the input of each case so that the dropped ones can show it is not
    // applied.
    const auto item = r.Read(Anchor("", std::string("<wp:docPr id=\"3\" name=\"") + c.name + "\"/>" +
                                            "<wp:cNvGraphicFramePr><a:graphicFrameLocks noMove=\"1\"/>"
                                            "</wp:cNvGraphicFramePr>" + kGraphic));
    // A dropped object still yields an item with its docPrId; it is marked by a flag and not by a
    // null result.
    ASSERT_TRUE(item) << c.name;
    EXPECT_EQ(item->docPrId, 3u) << c.name;
    if (!c.stored) {
      EXPECT_TRUE(item->flags & item_flag::kDropped) << c.name;
      EXPECT_EQ(item->nameId, 0u) << c.name;
      EXPECT_FALSE(item->object->flags & object_flag::kNoMove) << c.name << ": a dropped object takes no locks";
      // The checks below build a string view from c.stored, which must not be null.
      continue;
    }
    EXPECT_FALSE(item->flags & item_flag::kDropped) << c.name;
    EXPECT_EQ(r.imp.assembly.objectNames.GetString(item->nameId), std::u16string_view(c.stored)) << c.name;
    // For the first case the record's name has 19 characters, while the stored one has the 9 of
    // "Picture 1".
    EXPECT_EQ(item->records->anchor->docPr.name.size(), std::string(c.name).size()) << "the record keeps the name";
  }
}

TEST(DrawingProps, OnlyAnExternalHyperlinkRelationshipIsALink) {
  // A relationship's type is held as a table row, so the expected rows are looked up by base and
  // name instead of being written as numbers.
  constexpr i32 kHyperlink = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"hyperlink"));
  constexpr i32 kImage = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"image"));
  struct LinkCase {
    const char* what;
    RelationshipRecord relationship;
    const char16_t* hyperlink;
  };
  // The first row meets all conditions, and each later row breaks one of them: the target mode,
  // the type, or the id that the element asks for. A link that is refused is an empty string, not
  // an error.
  const LinkCase cases[] = {
      {"external hyperlink", {u"rId5", u"http://example.com/a", kHyperlink, kTargetModeExternal}, u"http://example.com/a"},
      {"internal target", {u"rId5", u"media/a.html", kHyperlink, kTargetModeInternal}, u""},
      {"not the hyperlink type", {u"rId5", u"http://example.com/a", kImage, kTargetModeExternal}, u""},
      {"another id", {u"rId6", u"http://example.com/a", kHyperlink, kTargetModeExternal}, u""},
  };
  for (const LinkCase& c : cases) {
    DrawingReader r;
    // The relationship has to be in place before Read, because the id is resolved during the
    // parse.
    r.imp.partRelationships.push_back(c.relationship);
    const auto item =
        r.Read("<wp:inline><wp:docPr id=\"1\" name=\"P\"><a:hlinkClick r:id=\"rId5\"/></wp:docPr>" +
               std::string(kGraphic) + "</wp:inline>");
    ASSERT_TRUE(item) << c.what;
    EXPECT_EQ(item->object->hyperlink, std::u16string(c.hyperlink)) << c.what;
    EXPECT_EQ(item->records->inlineRecord->docPr.hyperlink, std::u16string(c.hyperlink)) << c.what;
  }
}

TEST(DrawingEntry, OtherChildrenAndASecondObjectStartANewItem) {
  // One reader serves all three calls on purpose, since the test is about what an earlier object
  // leaves behind for the next.
  DrawingReader r;
  // The wp:inline inside the unknown element must not be found either, so topShape is still null
  // afterwards.
  EXPECT_EQ(r.Read("<wp:other><wp:inline/></wp:other>"), nullptr) << "only wp:anchor and wp:inline start an item";
  const auto first = r.Read(Anchor("", kGraphic));
  const auto second = r.Read("<wp:inline>" + std::string(kGraphic) + "</wp:inline>");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(second->level, 1) << "a second object is top-level, not a child of the first";
  EXPECT_EQ(second->parent, nullptr);
  EXPECT_TRUE(first->flags & item_flag::kFloating);
}

// Through ZV_Import: a graphic the import does not read (chart, diagram) leaves nothing,
// wherever its w:drawing stands, and the text around it is kept.
TEST(DrawingEntry, UnreadGraphicsLeaveTheTextAsItWas) {
  std::string ns = kDrawingNs;
  // This cuts from the r declaration to the end of the string, which is right only while r stays
  // the last namespace in kDrawingNs.
  ns.erase(ns.find(" xmlns:r="));  // the document declares r itself
  const std::string chart = kGraphic;
  const std::string diagram =
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/></a:graphic>";
  // The drawing is placed once between two texts of a run and once as the sole content of a
  // paragraph, where losing the paragraph along with the drawing would show up in the story text.
  const auto body = [](const std::string& drawing) {
    return "<w:p><w:r><w:t>one</w:t></w:r><w:r>" + drawing + "<w:t>two</w:t></w:r></w:p><w:p><w:r>" + drawing +
           "</w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p>";
  };
  // The same body without a drawing gives the expected text, including its empty middle paragraph.
  const ImportResult plain = ImportBlock(Package(Document(body(""), ns)));
  ASSERT_EQ(plain.code, 0);
  const std::u16string expected = ReadMainStory(plain.doc).text;
  // The rows cover an inline chart, a floating diagram with wrapping, an empty a:graphic followed
  // by an unknown child, and an object whose name drops it.
  const std::string cases[] = {
      "<w:drawing><wp:inline>" + Extent("914400", "914400") + "<wp:docPr id=\"1\" name=\"Chart 1\"/>" + chart +
          "</wp:inline></w:drawing>",
      "<w:drawing>" + Anchor(" simplePos=\"0\" behindDoc=\"1\"",
                             Position("H", "page", "<wp:posOffset>914400</wp:posOffset>") + "<wp:wrapSquare/>" +
                                 "<wp:docPr id=\"2\" name=\"Diagram 1\"/>" + diagram) +
          "</w:drawing>",
      "<w:drawing><wp:inline><a:graphic/></wp:inline><wp:unknown/></w:drawing>",
      "<w:drawing><wp:anchor><wp:docPr id=\"3\" name=\"_zv_ignore\"/>" + chart + "</wp:anchor></w:drawing>",
  };
  for (const std::string& drawing : cases) {
    const ImportResult r = ImportBlock(Package(Document(body(drawing), ns)));
    ASSERT_EQ(r.code, 0) << drawing;
    EXPECT_EQ(ReadMainStory(r.doc).text, expected) << drawing;
  }
}

}  // namespace
}  // namespace zvtest
