// The copier of stored shape markup. One table says, per stored element kind, which
// attributes are written and how, which children are accepted and into what, and when
// the copy fails; one engine runs it. Names are rows of the vocabulary, so a name the
// vocabulary lacks does not compile.
#include <cstddef>

#include "export/objects/hostobjects.h"
#include "export/objects/markupnodes.h"
#include "export/objects/storedshapes.h"
#include "foundation/errors.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/fillwords.h"
#include "foundation/vocabulary/vocabulary.h"

namespace qo {

namespace {

// Copies stored Strict shape markup into new output nodes by looking up tables. CopyCanvas,
// CopyGroup and CopyShape enter Copy with a copier, whose value picks a row of kRows;
// CopyAttributes writes the attributes that row lists, and CopyChildren appends an output element
// for each accepted child and calls Copy on it again. What the tables do not list is skipped with
// its subtree and is no error. A missing required attribute, a wrong point count or an empty group
// makes the copy return false all the way up, and what was appended by then stays under the output
// node. MarkupCopyState is shared by the whole walk: it hands out unique names and ids and maps
// stored shape ids to new ones for the connectors.
enum class Copier : u8 {
  // The named copiers, in the order of the family.
  kCanvas,
  kGroup,
  kShape,
  kNonVisualProps,
  kShapeLocks,
  kConnectorProps,
  kConnectionRef,
  kGroupLocks,
  kGroupShapeProps,
  kGroupTransform,
  kShapeProps,
  kTransform,
  kOffset,
  kExtent,
  kPresetGeometry,
  kCustomGeometry,
  kGuideList,
  kXYHandle,
  kPolarHandle,
  kConnectionSite,
  // Uses the same x and y rules as kOffset but is a value of its own, because Copy applies the
  // position override to kOffset and must leave path and handle points alone.
  kPoint,
  kPath,
  kColor,
  kSrgbColor,
  kScrgbColor,
  kHslColor,
  kColorTransform,
  kLine,
  kCustomDash,
  kLineEnd,
  kBodyProps,
  // Elements that a copier above accepts with their own attributes or children.
  kCanvasBackground,
  kCanvasWhole,
  kSpLocks,
  kCxnSpLocks,
  kGrpSpLocks,
  kHandleList,
  kSiteList,
  kTextRect,
  kPathList,
  kGuide,
  kOnePoint,
  kTwoPoints,
  kThreePoints,
  kArc,
  kPresetDash,
  kMiter,
  kDashStop,
  kEmpty,  // written empty, its attributes dropped
  kCount
};

// Only kRequired and kMappedId can make a copy fail. The other modes act on an attribute that is
// present and say nothing when it is absent, so kZeroIfEmpty does not add a missing attribute.
enum class Mode : u8 {
  kCopy,         // written unless empty
  kKeepEmpty,    // written also when empty
  kRequired,     // written unless empty, and the copy fails without it
  kZeroIfEmpty,  // an empty value is written as "0"
  kDashKeyword,  // written only when it is a preset dash keyword
  kMappedId,     // required; a copied shape's stored id becomes its new id
};

// The row serves twice, to recognise the stored attribute and to name the written one, so an
// attribute cannot change its name on the way.
struct AttributeRule {
  u16 row;
  Mode mode;
};

// What a child is handed of the caller's top-level state.
enum class Pass : u8 {
  // The child starts from a default Context, so a shape or group nested in another is copied as
  // not top level and gets a new name and id.
  kNothing,
  kTopLevel,        // the flag and the extent override
  kOffsetOverride,  // (0, 0) when the caller is top level
  kExtentOverride,  // the caller's extent override
};

// The values index kOutNamespaces, so both must keep the same order.
enum class Out : u8 { kWps, kWpg, kWpc, kA };

// drawingMain and row together are the key a stored child is matched by; out and outRow say which
// element is made for it, and copier says how that element is filled.
struct ChildRule {
  bool drawingMain;  // stored in Strict a, else in Strict wp
  u16 row;
  Out out;
  // Equal to row except where an element is renamed, as a grpSp directly in a canvas that becomes
  // a wgp.
  u16 outRow;
  Copier copier;
  Pass pass = Pass::kNothing;
  bool counted = false;
};

// One line of the table. The entries are filled by position, so a new field belongs at the end,
// with a default that suits the existing rows.
struct CopierRow {
  Copier copier;
  const AttributeRule* attributes;
  u8 attributeCount;
  const ChildRule* children;
  u8 childCount;
  // With the defaults 0 and 0xFF, a row without counted children passes the test at the end of
  // CopyChildren, since its count stays 0.
  u8 minCounted = 0;  // children marked counted that must be met
  u8 maxCounted = 0xFF;
  // Tested before anything of the element is copied, so a group stored without child nodes fails
  // at once.
  bool needsChildNodes = false;
};

// The lookup happens at compile time, which leaves plain integer comparisons for the run.
// Attribute rows and element rows number different tables, so a value from A must not stand in a
// ChildRule.
consteval u16 A(std::u16string_view name) { return static_cast<u16>(AttributeRow(name)); }
consteval u16 E(std::u16string_view name) { return static_cast<u16>(ElementRow(name)); }
consteval AttributeRule Plain(std::u16string_view name) { return {A(name), Mode::kCopy}; }
consteval AttributeRule Keep(std::u16string_view name) { return {A(name), Mode::kKeepEmpty}; }
consteval AttributeRule Need(std::u16string_view name) { return {A(name), Mode::kRequired}; }

// A stored element in wp and in a, and what it becomes.
consteval ChildRule Wp(std::u16string_view name, Out out, Copier copier, Pass pass = Pass::kNothing) {
  return {false, E(name), out, E(name), copier, pass, false};
}
// The renaming form: name is what is stored and outName what is written, and the child gets
// nothing of the top-level state.
consteval ChildRule Wp(std::u16string_view name, Out out, std::u16string_view outName, Copier copier) {
  return {false, E(name), out, E(outName), copier, Pass::kNothing, false};
}
// For drawing elements that keep their own name and stay in the a namespace.
consteval ChildRule Dml(std::u16string_view name, Copier copier, Pass pass = Pass::kNothing) {
  return {true, E(name), Out::kA, E(name), copier, pass, false};
}
// Like Dml, but each match adds to the number that the row's minCounted and maxCounted limit.
consteval ChildRule Counted(std::u16string_view name, Copier copier) {
  return {true, E(name), Out::kA, E(name), copier, Pass::kNothing, true};
}

// ---- attributes
constexpr AttributeRule kShapeAttributes[] = {Keep(u"normalEastAsianFlow")};
constexpr AttributeRule kConnectionRefAttributes[] = {{A(u"id"), Mode::kMappedId}, Need(u"idx")};
constexpr AttributeRule kBwMode[] = {Plain(u"bwMode")};
// An empty flip is written empty while an empty rot becomes "0".
constexpr AttributeRule kTransformAttributes[] = {Keep(u"flipH"), Keep(u"flipV"), {A(u"rot"), Mode::kZeroIfEmpty}};
// The order matters: Copy writes an override's first number to entry 0 and its second to entry 1,
// here x and then y.
constexpr AttributeRule kOffsetAttributes[] = {Need(u"x"), Need(u"y")};
// cx must stay before cy, for the same reason as x before y in the offset rules.
constexpr AttributeRule kExtentAttributes[] = {Need(u"cx"), Need(u"cy")};
constexpr AttributeRule kPresetAttributes[] = {Need(u"prst")};
// The limits and guide references are all optional; what a handle cannot lack is its one pos
// child, which the row's count of 1 to 1 demands.
constexpr AttributeRule kXYHandleAttributes[] = {Plain(u"gdRefX"), Plain(u"gdRefY"), Plain(u"maxX"),
                                                 Plain(u"maxY"),   Plain(u"minX"),   Plain(u"minY")};
constexpr AttributeRule kPolarHandleAttributes[] = {Plain(u"gdRefAng"), Plain(u"gdRefR"), Plain(u"maxAng"),
                                                    Plain(u"maxR"),     Plain(u"minAng"), Plain(u"minR")};
constexpr AttributeRule kSiteAttributes[] = {Need(u"ang")};
constexpr AttributeRule kPathAttributes[] = {Keep(u"extrusionOk"), Keep(u"stroke"), Plain(u"fill"), Plain(u"h"),
                                             Plain(u"w")};
constexpr AttributeRule kSrgbAttributes[] = {Need(u"val")};
constexpr AttributeRule kScrgbAttributes[] = {Need(u"b"), Need(u"g"), Need(u"r")};
constexpr AttributeRule kHslAttributes[] = {Need(u"hue"), Need(u"lum"), Need(u"sat")};
constexpr AttributeRule kAlphaAttributes[] = {Need(u"val")};
constexpr AttributeRule kLineAttributes[] = {Plain(u"algn"), Plain(u"cap"), Plain(u"cmpd"), Plain(u"w")};
constexpr AttributeRule kLineEndAttributes[] = {Plain(u"len"), Plain(u"type"), Plain(u"w")};
// The on/off settings are kept even when empty, while measures and keywords are dropped when
// empty. Here rot is one of the dropped ones, unlike the rot of a transform.
constexpr AttributeRule kBodyAttributes[] = {Keep(u"anchorCtr"),     Keep(u"compatLnSpc"), Keep(u"forceAA"),
                                             Keep(u"fromWordArt"),   Keep(u"rtlCol"),      Keep(u"spcFirstLastPara"),
                                             Keep(u"upright"),       Plain(u"anchor"),     Plain(u"bIns"),
                                             Plain(u"horzOverflow"), Plain(u"lIns"),       Plain(u"numCol"),
                                             Plain(u"rIns"),         Plain(u"rot"),        Plain(u"spcCol"),
                                             Plain(u"tIns"),         Plain(u"vert"),       Plain(u"vertOverflow"),
                                             Plain(u"wrap")};
// noTextEdit must stay last, because the connector row reuses this array and reads just its first
// 10 entries.
constexpr AttributeRule kSpLocksAttributes[] = {Keep(u"noAdjustHandles"), Keep(u"noChangeArrowheads"),
                                                Keep(u"noChangeAspect"),  Keep(u"noChangeShapeType"),
                                                Keep(u"noEditPoints"),    Keep(u"noGrp"),
                                                Keep(u"noMove"),          Keep(u"noResize"),
                                                Keep(u"noRot"),           Keep(u"noSelect"),
                                                Keep(u"noTextEdit")};
// a:cxnSpLocks: the same without noTextEdit.
constexpr u8 kCxnSpLocksAttributeCount = 10;
// Stops the build when a lock is inserted or removed ahead of noTextEdit without adjusting the
// count, which would otherwise give connectors the wrong set.
static_assert(kSpLocksAttributes[kCxnSpLocksAttributeCount].row == A(u"noTextEdit"));
constexpr AttributeRule kGrpSpLocksAttributes[] = {Keep(u"noChangeAspect"), Keep(u"noGrp"), Keep(u"noMove"),
                                                   Keep(u"noResize"),       Keep(u"noRot"), Keep(u"noSelect"),
                                                   Keep(u"noUngrp")};
constexpr AttributeRule kRectAttributes[] = {Need(u"b"), Need(u"l"), Need(u"r"), Need(u"t")};
constexpr AttributeRule kGuideAttributes[] = {Need(u"fmla"), Need(u"name")};
constexpr AttributeRule kArcAttributes[] = {Need(u"hR"), Need(u"stAng"), Need(u"swAng"), Need(u"wR")};
// The value is not required: a dash word outside the preset list is left out and the copy goes on.
constexpr AttributeRule kPresetDashAttributes[] = {{A(u"val"), Mode::kDashKeyword}};
constexpr AttributeRule kMiterAttributes[] = {Plain(u"lim")};
constexpr AttributeRule kDashStopAttributes[] = {Need(u"d"), Need(u"sp")};

// ---- children
constexpr ChildRule kCanvasChildren[] = {Wp(u"bg", Out::kWpc, Copier::kCanvasBackground),
                                         Wp(u"whole", Out::kWpc, Copier::kCanvasWhole),
                                         Wp(u"wsp", Out::kWps, Copier::kShape), Wp(u"wgp", Out::kWpg, Copier::kGroup),
                                         Wp(u"grpSp", Out::kWpg, u"wgp", Copier::kGroup)};
// Nested groups and shapes get no top-level state; only the group's own cNvPr and grpSpPr do, so
// one element of the drawing takes the drawing's id.
constexpr ChildRule kGroupChildren[] = {Wp(u"cNvPr", Out::kWpg, Copier::kNonVisualProps, Pass::kTopLevel),
                                        Wp(u"cNvGrpSpPr", Out::kWpg, Copier::kGroupLocks),
                                        Wp(u"grpSpPr", Out::kWpg, Copier::kGroupShapeProps, Pass::kTopLevel),
                                        Wp(u"grpSp", Out::kWpg, Copier::kGroup), Wp(u"wsp", Out::kWps, Copier::kShape)};
// The flag reaches the position and size in steps, from wsp through spPr and xfrm to off and ext,
// so each rule on that path has to pass it on.
constexpr ChildRule kShapeChildren[] = {
    Wp(u"cNvPr", Out::kWps, Copier::kNonVisualProps, Pass::kTopLevel), Wp(u"cNvSpPr", Out::kWps, Copier::kShapeLocks),
    Wp(u"cNvCnPr", Out::kWps, Copier::kConnectorProps), Wp(u"spPr", Out::kWps, Copier::kShapeProps, Pass::kTopLevel),
    Wp(u"bodyPr", Out::kWps, Copier::kBodyProps)};
constexpr ChildRule kShapeLocksChildren[] = {Dml(u"spLocks", Copier::kSpLocks)};
constexpr ChildRule kConnectorChildren[] = {Dml(u"cxnSpLocks", Copier::kCxnSpLocks),
                                            Dml(u"stCxn", Copier::kConnectionRef),
                                            Dml(u"endCxn", Copier::kConnectionRef)};
constexpr ChildRule kGroupLocksChildren[] = {Dml(u"grpSpLocks", Copier::kGrpSpLocks)};
constexpr ChildRule kGroupPropsChildren[] = {Dml(u"xfrm", Copier::kGroupTransform, Pass::kTopLevel),
                                             Dml(u"noFill", Copier::kEmpty), Dml(u"solidFill", Copier::kColor)};
// chOff and chExt take no override: the group's inner coordinate system keeps its stored numbers
// even when the group itself is moved to (0, 0).
constexpr ChildRule kGroupTransformChildren[] = {Dml(u"off", Copier::kOffset, Pass::kOffsetOverride),
                                                 Dml(u"ext", Copier::kExtent, Pass::kExtentOverride),
                                                 Dml(u"chOff", Copier::kOffset), Dml(u"chExt", Copier::kExtent)};
// Of the fills, noFill and solidFill are accepted; another kind is skipped and the shape is
// written without it.
constexpr ChildRule kShapePropsChildren[] = {Dml(u"xfrm", Copier::kTransform, Pass::kTopLevel),
                                             Dml(u"prstGeom", Copier::kPresetGeometry),
                                             Dml(u"custGeom", Copier::kCustomGeometry),
                                             Dml(u"noFill", Copier::kEmpty),
                                             Dml(u"solidFill", Copier::kColor),
                                             Dml(u"ln", Copier::kLine)};
constexpr ChildRule kTransformChildren[] = {Dml(u"off", Copier::kOffset, Pass::kOffsetOverride),
                                            Dml(u"ext", Copier::kExtent, Pass::kExtentOverride)};
constexpr ChildRule kPresetChildren[] = {Dml(u"avLst", Copier::kGuideList)};
constexpr ChildRule kCustomChildren[] = {Dml(u"avLst", Copier::kGuideList),  Dml(u"gdLst", Copier::kGuideList),
                                         Dml(u"ahLst", Copier::kHandleList), Dml(u"cxnLst", Copier::kSiteList),
                                         Dml(u"rect", Copier::kTextRect),    Dml(u"pathLst", Copier::kPathList)};
constexpr ChildRule kGuideListChildren[] = {Dml(u"gd", Copier::kGuide)};
constexpr ChildRule kHandleChildren[] = {Counted(u"pos", Copier::kPoint)};
// Each drawing command goes to the copier that demands its number of points: one for moveTo and
// lnTo, two for quadBezTo, three for cubicBezTo. arcTo carries its data in attributes and close
// has none.
constexpr ChildRule kPathChildren[] = {Dml(u"moveTo", Copier::kOnePoint),     Dml(u"lnTo", Copier::kOnePoint),
                                       Dml(u"quadBezTo", Copier::kTwoPoints), Dml(u"cubicBezTo", Copier::kThreePoints),
                                       Dml(u"arcTo", Copier::kArc),           Dml(u"close", Copier::kEmpty)};
// Colours given as numbers are accepted. A colour in another form is skipped, while the fill
// element around it is still written.
constexpr ChildRule kColorChildren[] = {Dml(u"srgbClr", Copier::kSrgbColor), Dml(u"scrgbClr", Copier::kScrgbColor),
                                        Dml(u"hslClr", Copier::kHslColor)};
// Of the colour transforms only a:alpha is kept; the others are skipped.
constexpr ChildRule kColorTransformChildren[] = {Dml(u"alpha", Copier::kColorTransform)};
constexpr ChildRule kLineChildren[] = {
    Dml(u"noFill", Copier::kEmpty),    Dml(u"round", Copier::kEmpty),         Dml(u"bevel", Copier::kEmpty),
    Dml(u"solidFill", Copier::kColor), Dml(u"prstDash", Copier::kPresetDash), Dml(u"custDash", Copier::kCustomDash),
    Dml(u"miter", Copier::kMiter),     Dml(u"headEnd", Copier::kLineEnd),     Dml(u"tailEnd", Copier::kLineEnd)};
constexpr ChildRule kCustomDashChildren[] = {Dml(u"ds", Copier::kDashStop)};
// The autofit choice is kept but, as kEmpty has no attribute rules, any scaling stored on
// normAutofit is dropped.
constexpr ChildRule kBodyChildren[] = {Dml(u"noAutofit", Copier::kEmpty), Dml(u"normAutofit", Copier::kEmpty),
                                       Dml(u"spAutoFit", Copier::kEmpty)};
constexpr ChildRule kBackgroundChildren[] = {Dml(u"noFill", Copier::kEmpty), Dml(u"solidFill", Copier::kColor)};
constexpr ChildRule kWholeChildren[] = {Dml(u"ln", Copier::kLine)};
constexpr ChildRule kHandleListChildren[] = {Dml(u"ahXY", Copier::kXYHandle), Dml(u"ahPolar", Copier::kPolarHandle)};
constexpr ChildRule kSiteListChildren[] = {Dml(u"cxn", Copier::kConnectionSite)};
constexpr ChildRule kPathListChildren[] = {Dml(u"path", Copier::kPath)};
// Shared by all commands made of points; how many pt elements are right is set by each command's
// row and not here.
constexpr ChildRule kCommandChildren[] = {Counted(u"pt", Copier::kPoint)};

// The length is taken from the array's type, so a rule added to an array is counted without
// touching kRows.
template <size_t N>
constexpr u8 Count(const AttributeRule (&)[N]) {
  // Keeps the cast to u8 from cutting the number, since a count of 256 would turn into 0 and
  // switch off all the rules.
  static_assert(N < 0xFF);
  return static_cast<u8>(N);
}
template <size_t N>
constexpr u8 Count(const ChildRule (&)[N]) {
  static_assert(N < 0xFF);
  return static_cast<u8>(N);
}

// Expands to two initialisers, the pointer and its count, so the two cannot come from different
// arrays.
#define ATTRS(a) a, Count(a)
#define KIDS(c) c, Count(c)
// Goes with a count of 0, so the loops over the rules never read through the null pointer.
constexpr const AttributeRule* kNoAttributes = nullptr;
constexpr const ChildRule* kNoChildren = nullptr;

// Indexed by the Copier value. The numbers after the children are minCounted, maxCounted and
// needsChildNodes: kThreePoints has 3 and 3, so a cubicBezTo with two points fails, while
// kConnectionSite gives just the minimum 1 and leaves the maximum at 0xFF.
constexpr CopierRow kRows[] = {
    {Copier::kCanvas, kNoAttributes, 0, KIDS(kCanvasChildren)},
    {Copier::kGroup, kNoAttributes, 0, KIDS(kGroupChildren), 0, 0xFF, true},
    {Copier::kShape, ATTRS(kShapeAttributes), KIDS(kShapeChildren)},
    {Copier::kNonVisualProps, kNoAttributes, 0, kNoChildren, 0},  // its own routine
    {Copier::kShapeLocks, kNoAttributes, 0, KIDS(kShapeLocksChildren)},
    {Copier::kConnectorProps, kNoAttributes, 0, KIDS(kConnectorChildren)},
    {Copier::kConnectionRef, ATTRS(kConnectionRefAttributes), kNoChildren, 0},
    {Copier::kGroupLocks, kNoAttributes, 0, KIDS(kGroupLocksChildren)},
    {Copier::kGroupShapeProps, ATTRS(kBwMode), KIDS(kGroupPropsChildren)},
    {Copier::kGroupTransform, ATTRS(kTransformAttributes), KIDS(kGroupTransformChildren)},
    {Copier::kShapeProps, ATTRS(kBwMode), KIDS(kShapePropsChildren)},
    {Copier::kTransform, ATTRS(kTransformAttributes), KIDS(kTransformChildren)},
    {Copier::kOffset, ATTRS(kOffsetAttributes), kNoChildren, 0},
    {Copier::kExtent, ATTRS(kExtentAttributes), kNoChildren, 0},
    {Copier::kPresetGeometry, ATTRS(kPresetAttributes), KIDS(kPresetChildren)},
    {Copier::kCustomGeometry, kNoAttributes, 0, KIDS(kCustomChildren)},
    {Copier::kGuideList, kNoAttributes, 0, KIDS(kGuideListChildren)},
    {Copier::kXYHandle, ATTRS(kXYHandleAttributes), KIDS(kHandleChildren), 1, 1},
    {Copier::kPolarHandle, ATTRS(kPolarHandleAttributes), KIDS(kHandleChildren), 1, 1},
    {Copier::kConnectionSite, ATTRS(kSiteAttributes), KIDS(kHandleChildren), 1},
    {Copier::kPoint, ATTRS(kOffsetAttributes), kNoChildren, 0},
    {Copier::kPath, ATTRS(kPathAttributes), KIDS(kPathChildren)},
    {Copier::kColor, kNoAttributes, 0, KIDS(kColorChildren)},
    {Copier::kSrgbColor, ATTRS(kSrgbAttributes), KIDS(kColorTransformChildren)},
    {Copier::kScrgbColor, ATTRS(kScrgbAttributes), KIDS(kColorTransformChildren)},
    {Copier::kHslColor, ATTRS(kHslAttributes), KIDS(kColorTransformChildren)},
    {Copier::kColorTransform, ATTRS(kAlphaAttributes), kNoChildren, 0},
    {Copier::kLine, ATTRS(kLineAttributes), KIDS(kLineChildren)},
    {Copier::kCustomDash, kNoAttributes, 0, KIDS(kCustomDashChildren)},
    {Copier::kLineEnd, ATTRS(kLineEndAttributes), kNoChildren, 0},
    {Copier::kBodyProps, ATTRS(kBodyAttributes), KIDS(kBodyChildren)},
    {Copier::kCanvasBackground, kNoAttributes, 0, KIDS(kBackgroundChildren)},
    {Copier::kCanvasWhole, kNoAttributes, 0, KIDS(kWholeChildren)},
    {Copier::kSpLocks, ATTRS(kSpLocksAttributes), kNoChildren, 0},
    {Copier::kCxnSpLocks, kSpLocksAttributes, kCxnSpLocksAttributeCount, kNoChildren, 0},
    {Copier::kGrpSpLocks, ATTRS(kGrpSpLocksAttributes), kNoChildren, 0},
    {Copier::kHandleList, kNoAttributes, 0, KIDS(kHandleListChildren)},
    {Copier::kSiteList, kNoAttributes, 0, KIDS(kSiteListChildren)},
    {Copier::kTextRect, ATTRS(kRectAttributes), kNoChildren, 0},
    {Copier::kPathList, kNoAttributes, 0, KIDS(kPathListChildren)},
    {Copier::kGuide, ATTRS(kGuideAttributes), kNoChildren, 0},
    {Copier::kOnePoint, kNoAttributes, 0, KIDS(kCommandChildren), 1, 1},
    {Copier::kTwoPoints, kNoAttributes, 0, KIDS(kCommandChildren), 2, 2},
    {Copier::kThreePoints, kNoAttributes, 0, KIDS(kCommandChildren), 3, 3},
    {Copier::kArc, ATTRS(kArcAttributes), kNoChildren, 0},
    {Copier::kPresetDash, ATTRS(kPresetDashAttributes), kNoChildren, 0},
    {Copier::kMiter, ATTRS(kMiterAttributes), kNoChildren, 0},
    {Copier::kDashStop, ATTRS(kDashStopAttributes), kNoChildren, 0},
    {Copier::kEmpty, kNoAttributes, 0, kNoChildren, 0},
};
#undef ATTRS
#undef KIDS

constexpr bool RowsInOrder() {
  for (size_t i = 0; i < sizeof(kRows) / sizeof(kRows[0]); ++i)
    if (static_cast<size_t>(kRows[i].copier) != i) return false;
  // The loop alone would accept a table that lacks its last rows; comparing the length with kCount
  // catches a copier added to the enum without a row.
  return sizeof(kRows) / sizeof(kRows[0]) == static_cast<size_t>(Copier::kCount);
}
static_assert(RowsInOrder(), "one row per copier, in the enum's order");

// At most 32 attributes per row: which required ones were written is kept in a mask.
constexpr bool FewAttributes() {
  // The mask is a u32 filled with 1u << k, and a shift by 32 or more is undefined. The longest
  // list now, that of the body properties, has 19 entries.
  for (const CopierRow& r : kRows)
    if (r.attributeCount > 32) return false;
  return true;
}
static_assert(FewAttributes());

// Signed, to compare directly with the namespace row from the iterator, which is an i32.
constexpr i32 kStrictWp = static_cast<i32>(kNsStrictWp);
constexpr i32 kStrictA = static_cast<i32>(kNsStrictA);
constexpr u32 kOutNamespaces[] = {kNsWps, kNsWpg, kNsWpc, kNsA};

// What a copier gets of its caller's top-level state.
struct Context {
  bool topLevel = false;
  // Borrowed from the caller and handed down through spPr and xfrm; null means the stored size is
  // kept.
  const ExtentOverride* extent = nullptr;
  bool hasOverride = false;  // offset or extent written from override
  // The pair to write, x and y or cx and cy. Their default of 0 is itself used, as the (0, 0) of
  // an offset override.
  i64 first = 0;
  i64 second = 0;
};

// Failing to make a node raises an error, whereas stored markup that breaks a rule is reported by
// a false return.
DomNode* AppendOut(DomNode* parent, Out out, u16 row) {
  const u32 ns = kOutNamespaces[static_cast<u8>(out)];
  DomNode* node = AppendElement(parent, row, NamespaceTable[ns].prefix, NamespaceTable[ns].uri);
  if (!node || !node->element) ThrowGeneralError();
  return node;
}

void Write(DomNode* out, u16 row, std::u16string_view value) {
  SetAttribute(*out->element, AttributeNameTable[row], value);
}

// An empty value takes a call of its own so that the attribute is present in the output with no
// text.
void WriteKeptEmpty(DomNode* out, u16 row, std::u16string_view value) {
  if (value.empty())
    AddEmptyAttribute(*out->element, AttributeNameTable[row]);
  else
    Write(out, row, value);
}

void WriteNumber(DomNode* out, u16 row, i64 value) { SetAttributeInt64(*out->element, AttributeNameTable[row], value); }

bool IsPresetDash(std::u16string_view value) {
  return FindKeywordN(value, fill_words::PresetDashWords, fill_words::kPresetDashRows, false) >= 0;
}

// Writes the listed attributes; true when every required one was written.
bool CopyAttributes(MarkupCopyState& state, const CopierRow& row, DomNode* out, const dom::Node& stored) {
  // Bit k stands for rule k of the row in both masks, which is why the number of rules per row is
  // limited.
  u32 required = 0;
  u32 written = 0;
  for (u8 k = 0; k < row.attributeCount; ++k) {
    const Mode mode = row.attributes[k].mode;
    if (mode == Mode::kRequired || mode == Mode::kMappedId) required |= 1u << k;
  }
  MarkupNodeIterator it;
  it.InitAttributes(&stored);
  i32 attributeRow = -1;
  i32 namespaceRow = -1;
  std::u16string_view value;
  while (NextMarkupAttribute(it, attributeRow, namespaceRow, value)) {
    // A negative row is an attribute name the vocabulary does not have, so no rule could match it.
    if (attributeRow < 0) continue;
    for (u8 k = 0; k < row.attributeCount; ++k) {
      const AttributeRule& rule = row.attributes[k];
      if (rule.row != attributeRow) continue;
      switch (rule.mode) {
        case Mode::kKeepEmpty:
          WriteKeptEmpty(out, rule.row, value);
          break;
        case Mode::kZeroIfEmpty:
          Write(out, rule.row, value.empty() ? std::u16string_view(u"0") : value);
          break;
        case Mode::kDashKeyword:
          if (IsPresetDash(value)) Write(out, rule.row, value);
          break;
        case Mode::kMappedId:
          if (value.empty()) break;
          // The map holds the shapes copied so far. If the stored id 7 was given the new id 12, a
          // connection to "7" is written as "12"; an id not in the map is written as stored.
          if (const auto found = state.shapeIds.find(value); found != state.shapeIds.end()) {
            WriteNumber(out, rule.row, found->second);
          } else {
            Write(out, rule.row, value);
          }
          written |= 1u << k;
          break;
        case Mode::kCopy:
        case Mode::kRequired:
          // An empty value leaves the bit unset, so a required attribute that is present but empty
          // fails like a missing one.
          if (value.empty()) break;
          Write(out, rule.row, value);
          written |= 1u << k;
          break;
      }
      break;
    }
  }
  // For an arc all four rules are required, giving 0xF; without swAng, rule 2, written is 0xB and
  // the copy fails.
  return (written & required) == required;
}

// Has its own routine because id and name depend on each other: they are gathered first and
// replaced together, while the description, title and hidden flag are written as they are met.
bool CopyNonVisualProps(MarkupCopyState& state, DomNode* out, const dom::Node& stored, bool topLevel) {
  constexpr u16 kId = A(u"id");
  constexpr u16 kName = A(u"name");
  constexpr u16 kDescr = A(u"descr");
  constexpr u16 kTitle = A(u"title");
  constexpr u16 kHidden = A(u"hidden");
  bool hasId = false;
  bool hasName = false;
  std::u16string_view id;
  std::u16string_view name;
  MarkupNodeIterator it;
  it.InitAttributes(&stored);
  i32 attributeRow = -1;
  i32 namespaceRow = -1;
  std::u16string_view value;
  while (NextMarkupAttribute(it, attributeRow, namespaceRow, value)) {
    if (attributeRow == kDescr || attributeRow == kTitle || attributeRow == kHidden) {
      WriteKeptEmpty(out, static_cast<u16>(attributeRow), value);
    } else if (attributeRow == kId && !value.empty()) {
      // An empty id counts as missing, but an empty name is accepted further down, because
      // MakeUniqueObjectName makes one up for it.
      hasId = true;
      id = value;
    } else if (attributeRow == kName) {
      hasName = true;
      name = value;
    }
  }
  if (!hasId || !hasName) return false;

  // The top level is the drawing itself: it takes its wp:docPr's id and name, once, so
  // that a repeated cNvPr cannot double the id.
  u32 newId = 0;
  // 0 means that there is no drawing id or that it has been used; the element then gets a unique
  // name like any nested one.
  if (topLevel && state.drawingNameId != 0) {
    newId = state.drawingNameId;
    state.drawingNameId = 0;
  } else {
    // The id of the name in the string table also becomes the shape's id, so unique names give
    // unique ids.
    newId = MakeUniqueObjectName(std::u16string(name), state.names, state.nameCounter);
  }
  const std::u16string newName(state.names.GetString(newId));
  // Recorded under the stored id so that a connector copied afterwards can find this shape's new
  // one.
  state.shapeIds.emplace(std::u16string(id), newId);
  WriteNumber(out, kId, newId);
  Write(out, kName, newName);
  return true;
}

// Declared ahead because CopyChildren and Copy call each other, once per level of nesting.
bool Copy(MarkupCopyState& state, Copier copier, DomNode* out, const dom::Node& stored, const Context& context);

// Appends and copies the accepted children; false at the first that fails or when the
// counted children are not as many as the row asks.
bool CopyChildren(MarkupCopyState& state, const CopierRow& row, DomNode* out, const dom::Node& stored,
                  const Context& context) {
  u32 counted = 0;
  MarkupNodeIterator it;
  it.InitChildren(&stored);
  const dom::Node* child = nullptr;
  i32 elementRow = -1;
  i32 namespaceRow = -1;
  while (NextMarkupElement(it, child, elementRow, namespaceRow)) {
    // Elements outside the vocabulary or the two Strict namespaces are passed over and do not fail
    // the copy.
    if (elementRow < 0 || (namespaceRow != kStrictWp && namespaceRow != kStrictA)) continue;
    const bool drawingMain = namespaceRow == kStrictA;
    const ChildRule* rule = nullptr;
    for (u8 k = 0; k < row.childCount; ++k) {
      // The namespace must agree as well as the name, so a wsp stored in the a namespace is not
      // taken for a shape.
      if (row.children[k].row == elementRow && row.children[k].drawingMain == drawingMain) {
        rule = &row.children[k];
        break;
      }
    }
    if (!rule) continue;
    // Made afresh for each child, so nothing granted to one sibling leaks to the next and a rule
    // without a pass hands down nothing.
    Context next;
    switch (rule->pass) {
      case Pass::kNothing:
        break;
      case Pass::kTopLevel:
        next.topLevel = context.topLevel;
        next.extent = context.extent;
        break;
      case Pass::kOffsetOverride:
        // first and second are left at 0, so a top-level off element is written as (0, 0) whatever
        // was stored.
        next.hasOverride = context.topLevel;
        break;
      case Pass::kExtentOverride:
        // Without an extent the stored size is copied by the normal rules. With cx 300 and cy 200,
        // those two numbers replace the stored ones.
        if (context.extent) {
          next.hasOverride = true;
          next.first = context.extent->cx;
          next.second = context.extent->cy;
        }
        break;
    }
    if (rule->counted) ++counted;
    // The element is attached before its content is copied, in the stored order of the children,
    // so a failure below leaves it in the output partly filled.
    DomNode* made = AppendOut(out, rule->out, rule->outRow);
    if (!Copy(state, rule->copier, made, *child, next)) return false;
  }
  // Checked after the loop, so surplus points have already been written when the copy is turned
  // down.
  return counted >= row.minCounted && counted <= row.maxCounted;
}

bool Copy(MarkupCopyState& state, Copier copier, DomNode* out, const dom::Node& stored, const Context& context) {
  // Must come before the table is used: the row of kNonVisualProps is empty and would write no id
  // or name.
  if (copier == Copier::kNonVisualProps) return CopyNonVisualProps(state, out, stored, context.topLevel);
  const CopierRow& row = kRows[static_cast<size_t>(copier)];
  // An override replaces the stored attributes entirely: they are not read, so an off without x or
  // y passes here although both are otherwise required. It needs a stored element to act on, as
  // none is created for it.
  if ((copier == Copier::kOffset || copier == Copier::kExtent) && context.hasOverride) {
    WriteNumber(out, row.attributes[0].row, context.first);
    WriteNumber(out, row.attributes[1].row, context.second);
    return true;
  }
  if (row.needsChildNodes && stored.children.empty()) return false;
  // Both steps run before their results are joined, so the children are copied, and their names
  // and ids used up, even when a required attribute is missing.
  const bool attributes = CopyAttributes(state, row, out, stored);
  const bool children = CopyChildren(state, row, out, stored, context);
  return attributes && children;
}

}  // namespace

// The caller provides the canvas element and this fills it. No top-level state is passed, so the
// shapes inside all get new ids and the drawing's own id in the state is left unused.
bool CopyCanvas(MarkupCopyState& state, DomNode* out, const dom::Node& stored) {
  return Copy(state, Copier::kCanvas, out, stored, Context{});
}

// A top-level group takes the drawing's id and the position (0, 0) but keeps its stored size,
// since no extent is set here.
bool CopyGroup(MarkupCopyState& state, DomNode* out, const dom::Node& stored, bool topLevel) {
  Context context;
  context.topLevel = topLevel;
  return Copy(state, Copier::kGroup, out, stored, context);
}

// extent may be null, which keeps the stored size; otherwise it must stay valid until the call
// returns, as the Context holds just the pointer.
bool CopyShape(MarkupCopyState& state, DomNode* out, const dom::Node& stored, bool topLevel,
               const ExtentOverride* extent) {
  Context context;
  context.topLevel = topLevel;
  // The size rule in CopyChildren looks at the pointer and not at the flag, so clearing it here is
  // what keeps a shape that is not top level at its stored size.
  context.extent = topLevel ? extent : nullptr;
  return Copy(state, Copier::kShape, out, stored, context);
}

}  // namespace qo
