// Style inheritance of fill and line records, the deep copies of theme entries, the order
// and padding of gradient stops, and the placeholder colour of a style reference.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/vocabulary/themecolors.h"
#include "import/drawing/colortransforms.h"
#include "import/drawing/inherit.h"
#include "tests/import/drawing/fillrecords.h"

namespace {

using namespace qo;
using namespace qo::ooxml;
using namespace zvtest::fill_records;

// Record fields such as kind hold an element's row number in the element name table. The row is
// cast to i32 because those fields are signed and use -1 for "no element".
constexpr i32 kLin = static_cast<i32>(ElementRow(u"lin"));
constexpr i32 kPath = static_cast<i32>(ElementRow(u"path"));
constexpr i32 kSchemeClr = static_cast<i32>(ElementRow(u"schemeClr"));
// The largest u32, so a stop without a position sorts behind every real one with no special case:
// 20000 comes first, then 0xFFFFFFFF.
constexpr u32 kUnsetPos = 0xFFFFFFFF;
constexpr u32 kGreen = 0x00FF00, kWhite = 0xFFFFFF;

// Builds one stop. With kNoColour the colour record stays as constructed, which is how the cases
// describe a stop whose colour was never given.
std::shared_ptr<CT_GradientStop> Stop(u32 rgb, u32 pos, u32 alpha = kUnsetAlpha) {
  auto stop = std::make_shared<CT_GradientStop>();
  if (rgb != kNoColour) stop->color = Colour(rgb, alpha);
  // Set outside the condition, so that a stop without a colour carries the given alpha too.
  stop->color.alpha = alpha;
  stop->pos = pos;
  return stop;
}

// The list holds shared pointers, so comparing two lists directly would compare addresses. This
// plain triple lets the tests compare what the stops contain.
struct StopValue {
  u32 rgb, pos, alpha;
  bool operator==(const StopValue&) const = default;
};

// Takes a snapshot by value: later changes to the stops do not reach the returned vector. Each
// pointer is dereferenced, so the list must not hold a null stop.
std::vector<StopValue> Values(const CT_GradientStopList& list) {
  std::vector<StopValue> out;
  for (const auto& s : list.gs) out.push_back({s->color.rgb, s->pos, s->color.alpha});
  return out;
}

// The test library calls this when a comparison fails. The colour prints in hex, and the stream
// goes back to decimal before the position and alpha, which would otherwise come out in hex as
// well.
std::ostream& operator<<(std::ostream& os, const StopValue& v) {
  return os << "{rgb " << std::hex << v.rgb << std::dec << ", pos " << v.pos << ", alpha " << v.alpha << "}";
}

// Stops and the colour each came from: the order and which of equal positions stays.
TEST(GradientStops, SortAndNormalize) {
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<CT_GradientStop>> stops;
    std::vector<StopValue> sorted;      // SortGradientStops
    std::vector<StopValue> normalized;  // NormalizeGradientStops of the original stops
  };
  // Alpha counts in thousandths of a percent, so 100000 is fully opaque. The normalized lists show
  // it in place of an unset alpha, and also in place of 200000.
  const u32 kOpaqueAlpha = 100000;
  // Traced for the two stops at 50000: sorting drops red and keeps blue, the later one.
  // Normalizing then finds a single stop and adds white at 100000. In the case with a colourless
  // third stop at 60000, blue at 80000 goes too although it has a colour, and no white is added
  // because two stops remain.
  const Case cases[] = {
      {"out of order",
       {Stop(kBlue, 100000, 100000), Stop(kRed, 0, 100000), Stop(kGreen, 50000, 100000)},
       {{kRed, 0, 100000}, {kGreen, 50000, 100000}, {kBlue, 100000, 100000}},
       {{kRed, 0, 100000}, {kGreen, 50000, 100000}, {kBlue, 100000, 100000}}},
      {"equal positions keep the later stop, then white is added",
       {Stop(kRed, 50000), Stop(kBlue, 50000)},
       {{kBlue, 50000, kUnsetAlpha}},
       {{kBlue, 50000, kOpaqueAlpha}, {kWhite, 100000, kOpaqueAlpha}}},
      {"equal positions apart in the list keep the last",
       {Stop(kRed, 10000), Stop(kGreen, 50000), Stop(kBlue, 10000), Stop(kWhite, 50000)},
       {{kBlue, 10000, kUnsetAlpha}, {kWhite, 50000, kUnsetAlpha}},
       {{kBlue, 10000, kOpaqueAlpha}, {kWhite, 50000, kOpaqueAlpha}}},
      {"an unset position sorts last and becomes the end",
       {Stop(kRed, kUnsetPos), Stop(kBlue, 20000)},
       {{kBlue, 20000, kUnsetAlpha}, {kRed, kUnsetPos, kUnsetAlpha}},
       {{kBlue, 20000, kOpaqueAlpha}, {kRed, 100000, kOpaqueAlpha}}},
      {"a third stop without a colour ends the list",
       {Stop(kRed, 0), Stop(kGreen, 40000), Stop(kNoColour, 60000), Stop(kBlue, 80000)},
       {{kRed, 0, kUnsetAlpha}, {kGreen, 40000, kUnsetAlpha}, {kNoColour, 60000, kUnsetAlpha},
        {kBlue, 80000, kUnsetAlpha}},
       {{kRed, 0, kOpaqueAlpha}, {kGreen, 40000, kOpaqueAlpha}}},
      {"one stop gets white at the end",
       {Stop(kRed, 30000, 50000)},
       {{kRed, 30000, 50000}},
       {{kRed, 30000, 50000}, {kWhite, 100000, kOpaqueAlpha}}},
      {"no stops: black to white",
       {},
       {},
       {{0x000000, 0, kOpaqueAlpha}, {kWhite, 100000, kOpaqueAlpha}}},
      {"a second stop past the end cuts the rest",
       {Stop(kRed, 0), Stop(kGreen, kUnsetPos), Stop(kBlue, kUnsetPos)},
       {{kRed, 0, kUnsetAlpha}, {kBlue, kUnsetPos, kUnsetAlpha}},
       {{kRed, 0, kOpaqueAlpha}, {kBlue, 100000, kOpaqueAlpha}}},
      {"later alphas above opaque are limited",
       {Stop(kRed, 0), Stop(kGreen, 50000), Stop(kBlue, 70000, 200000)},
       {{kRed, 0, kUnsetAlpha}, {kGreen, 50000, kUnsetAlpha}, {kBlue, 70000, 200000}},
       {{kRed, 0, kOpaqueAlpha}, {kGreen, 50000, kOpaqueAlpha}, {kBlue, 70000, kOpaqueAlpha}}},
  };
  // Each case runs twice from the same input, once through the sort alone and once through the
  // full normalization, so a failure shows which of the two steps went wrong.
  for (const Case& c : cases) {
    CT_GradientStopList sorted;
    // The case's stops are used again below, so the sort works on a copy. Otherwise what it
    // changed could reach the input of the second half.
    CopyGradientStopList(sorted, CT_GradientStopList{c.stops});
    SortGradientStops(sorted);
    EXPECT_EQ(Values(sorted), c.sorted) << c.what;

    // This half starts from the original stops and not from the sorted list. It therefore shows
    // that normalizing sorts by itself and that callers need not sort first.
    CT_GradientFillProperties gradient;
    gradient.gsLst = MakeGradientStopList();
    CopyGradientStopList(*gradient.gsLst, CT_GradientStopList{c.stops});
    NormalizeGradientStops(gradient);
    EXPECT_EQ(Values(*gradient.gsLst), c.normalized) << c.what;
  }
}

// Here the list pointer itself is null, unlike the "no stops" case, where a list exists but is
// empty. Both end as black at 0 and white at 100000.
TEST(GradientStops, AGradientWithoutAListGetsOne) {
  CT_GradientFillProperties gradient;
  NormalizeGradientStops(gradient);
  // Stops the test when no list was made, because the next check dereferences the pointer.
  ASSERT_TRUE(gradient.gsLst);
  EXPECT_EQ(Values(*gradient.gsLst),
            (std::vector<StopValue>{{0x000000, 0, 100000}, {kWhite, 100000, 100000}}));
}

TEST(FillInheritance, UnsetValuesComeFromTheStyle) {
  // A shape solidFill without a colour takes the style's colour and alpha.
  EG_FillProperties shape;
  // Sets the kind and hangs an empty record on the fill, so the element counts as given while its
  // colour does not.
  SetSolidFillChoice(shape);
  EG_FillProperties style;
  SetSolidFillChoice(style)->color = Colour(0x2F5597, 60000);
  // The first argument is completed in place and the second is the source of the missing values.
  InheritFillProperties(shape, style);
  EXPECT_EQ(shape.solidFill->color.rgb, 0x2F5597u);
  EXPECT_EQ(shape.solidFill->color.alpha, 60000u);
  EXPECT_EQ(shape.solidFill->color.hue, style.solidFill->color.hue) << "the HSL comes with the colour";
  EXPECT_NE(shape.solidFill, style.solidFill) << "an own record stays the shape's";

  // An own colour and alpha stay.
  EG_FillProperties own;
  // With both colour and alpha given, the style has nothing to add: red at 30000 must not turn
  // into 0x2F5597 at 60000.
  SetSolidFillChoice(own)->color = Colour(kRed, 30000);
  InheritFillProperties(own, style);
  EXPECT_EQ(own.solidFill->color.rgb, kRed);
  EXPECT_EQ(own.solidFill->color.alpha, 30000u);

  // An unset fill takes the style's element and records; a different element keeps its own.
  EG_FillProperties unset;
  // With no fill element at all, the shape takes over the style's pointer. The equality below
  // compares addresses, so afterwards both fills share one record and a change through either
  // shows in the other. This differs from the first case, where only the values came across.
  InheritFillProperties(unset, style);
  EXPECT_EQ(unset.kind, kSolid);
  EXPECT_EQ(unset.solidFill, style.solidFill);
  EG_FillProperties none;
  // A given noFill is a choice, not a gap. Inheriting must leave it without a solid record, or the
  // shape would be filled after all.
  none.kind = kNoFill;
  InheritFillProperties(none, style);
  EXPECT_EQ(none.kind, kNoFill);
  EXPECT_FALSE(none.solidFill);
}

TEST(FillInheritance, Gradient) {
  struct Case {
    const char* what;
    i32 ownRot, baseRot, rot;
  };
  // Zero is a given value here. The field counts as absent only when it holds kUnset32, so 0 must
  // survive a style that says 1.
  const Case cases[] = {
      {"rotWithShape absent takes the style's", kUnset32, 1, 1},
      {"rotWithShape 0 stays", 0, 1, 0},
  };
  for (const Case& c : cases) {
    EG_FillProperties shape, style;
    // Both sides need the same kind before single values are merged; with different kinds the
    // shape's fill stays as it is.
    shape.kind = style.kind = kGrad;
    shape.gradFill = MakeGradientFill();
    style.gradFill = MakeGradientFill();
    shape.gradFill->rotWithShape = c.ownRot;
    style.gradFill->rotWithShape = c.baseRot;
    InheritFillProperties(shape, style);
    EXPECT_EQ(shape.gradFill->rotWithShape, c.rot) << c.what;
  }

  CT_GradientFillProperties own, base;
  // The base sets each value that is checked below, while the own gradient leaves out the stops,
  // the angle and the flip. What it ends up with thus shows where each value came from.
  base.gsLst = MakeGradientStopList();
  base.gsLst->gs.push_back(Stop(kRed, 0));
  MakeShadeProperties(base)->kind = kLin;
  // Angles count in 60000ths of a degree, so 5400000 is 90 degrees.
  base.shade->ang = 5400000;
  base.shade->scaled = 1;
  base.tileRect = {1, 2, 3, 4};
  base.flip = 2;
  MakeShadeProperties(own)->kind = kLin;
  own.shade->scaled = 0;
  own.tileRect.l = 0;  // one value given: the rectangle is the shape's own
  InheritGradientFill(own, base);
  // The pointer is taken over, so both gradients now share one stop list. Code that wants to sort
  // or normalize the inherited list without touching the style has to copy it first.
  EXPECT_EQ(own.gsLst, base.gsLst) << "no own stops: the style's list";
  // The shades are of the same kind, so they merge value by value: the missing angle comes from
  // the style, while the given scaled of 0 stays although the style has 1.
  EXPECT_EQ(own.shade->ang, 5400000);
  EXPECT_EQ(own.shade->scaled, 0);
  // The tile rectangle is inherited as a whole or not at all. Since l was given as 0, t stays
  // unset and does not become the style's 2.
  EXPECT_EQ(own.tileRect.t, kUnset32);
  EXPECT_EQ(own.flip, 2);

  // A path shade takes the whole fill rectangle only when none of it is given; a shade
  // of another kind stays.
  CT_GradientFillProperties pathOwn, pathBase, linOwn;
  MakeShadeProperties(pathOwn)->kind = kPath;
  MakeShadeProperties(pathBase)->kind = kPath;
  // An inset of 50000, or 50 percent, from each of the four sides shrinks the rectangle to the
  // centre point.
  pathBase.shade->fillToRect = {50000, 50000, 50000, 50000};
  pathBase.shade->path = 0;
  InheritGradientFill(pathOwn, pathBase);
  EXPECT_EQ(pathOwn.shade->fillToRect.r, 50000);
  // Path 0 is a real value, as unset is -1, so it must be passed on like the others.
  EXPECT_EQ(pathOwn.shade->path, 0);
  MakeShadeProperties(linOwn)->kind = kLin;
  InheritGradientFill(linOwn, pathBase);
  EXPECT_EQ(linOwn.shade->kind, kLin);
  // Mixing in the path rectangle would give a linear shade a value that belongs to the other kind,
  // so it stays unset.
  EXPECT_EQ(linOwn.shade->fillToRect.r, kUnset32);
}

TEST(FillInheritance, Pattern) {
  CT_PatternFillProperties own, base;
  base.fgClr = Colour(kRed, 40000);
  base.bgClr = Colour(kBlue);
  base.prst = 7;
  // Only the background is given. The foreground with its alpha and the preset must come from the
  // base, while green at 20000 stays, which shows that the two colours are decided separately.
  own.bgClr = Colour(kGreen, 20000);
  InheritPatternFill(own, base);
  EXPECT_EQ(own.fgClr.rgb, kRed);
  EXPECT_EQ(own.fgClr.alpha, 40000u);
  EXPECT_EQ(own.bgClr.rgb, kGreen);
  EXPECT_EQ(own.bgClr.alpha, 20000u);
  EXPECT_EQ(own.prst, 7);
}

// SetDefaultSolidColor fills the colour only when it is unset and returns the rgb that holds
// afterwards, so its result tells which of the two colours was used.
TEST(SolidColour, DefaultsOfAnUnsetColour) {
  EG_ColorChoice unset;
  EXPECT_EQ(SetDefaultSolidColor(unset, kRed, 100000), kRed);
  EXPECT_EQ(unset.alpha, 100000u);
  EXPECT_EQ(unset.hue, Colour(kRed).hue);
  // A hue can itself be 0, so the hue check alone could pass on an unfilled record. A saturation
  // above zero shows that the HSL values were worked out with the colour.
  EXPECT_GT(unset.saturation, 0.0);

  EG_ColorChoice own = Colour(kBlue, 50000);
  EXPECT_EQ(SetDefaultSolidColor(own, kRed, 100000), kBlue);
  EXPECT_EQ(own.alpha, 50000u);

  // Starts from a real colour and then clears its rgb, so that old HSL values are left in the
  // record. A fresh record would already have a lightness of 0 and the last check would prove
  // nothing.
  EG_ColorChoice fromUnset = Colour(kBlue);
  fromUnset.rgb = kNoColour;
  EXPECT_EQ(InheritSolidFill(fromUnset, EG_ColorChoice{}), kNoColour);
  EXPECT_EQ(fromUnset.lightness, 0.0) << "an unset colour goes with zeros";
}

// A line with a given value in each field that the inheritance test compares, so an inherited
// value can be told from an unset one. The ends are written as type, width, length.
CT_LineProperties StyleLine() {
  CT_LineProperties line;
  // Widths are in EMU, 12700 to the point.
  line.w = 12700;
  line.cap = 1;
  line.cmpd = 2;
  line.algn = 1;
  SetSolidFillChoice(line.fill)->color = Colour(kRed, 80000);
  line.dash = kPrstDash;
  line.prstDash = 3;
  line.join = kMiter;
  line.lim = 300000;
  line.headEnd = {5, 0, 2};
  line.tailEnd = {1, 0, 0};
  return line;
}

TEST(LineInheritance, UnsetValuesComeFromTheStyle) {
  struct Case {
    const char* what;
    CT_LineProperties own;
    CT_LineProperties expected;
  };
  const CT_LineProperties base = StyleLine();
  // Each case holds its own line and the wanted result. The expected lines begin as copies of the
  // style, so each block spells out only where the result differs from it.
  std::vector<Case> cases;
  {
    CT_LineProperties inherited = base;
    cases.push_back({"nothing set: everything from the style", CT_LineProperties{}, inherited});
  }
  {
    CT_LineProperties own;
    // Zero is a given width, as unset is kUnset32, so the line must not fall back to 12700. The
    // same goes for cmpd, whose unset value is -1.
    own.w = 0;
    own.cmpd = 0;
    own.dash = kPrstDash;  // without a value
    own.join = kMiter;     // without a limit
    // The style's head end has type 5 too, so the missing length comes from it: {5, 2, -1} with
    // {5, 0, 2} gives {5, 2, 2}. The given width of 2 stays.
    own.headEnd = {5, 2, -1};
    own.tailEnd = {3, -1, -1};  // another type keeps its unset sizes
    CT_LineProperties expected = base;
    expected.w = 0;
    expected.cmpd = 0;
    expected.headEnd = {5, 2, 2};
    expected.tailEnd = {3, -1, -1};
    cases.push_back({"own values stay, sizes of the same end type inherited", own, expected});
  }
  {
    CT_LineProperties own;
    // The style's preset dash value and miter limit belong to elements this line does not use.
    // They must stay at -1 and not slip in beside a custom dash and a round join.
    own.dash = kCustDash;
    own.join = kRound;
    own.fill.kind = kNoFill;
    CT_LineProperties expected = base;
    expected.dash = kCustDash;
    expected.prstDash = -1;
    expected.join = kRound;
    expected.lim = -1;
    // The copy of the style carries its solid record. A fresh fill drops that pointer, since the
    // wanted result is noFill with no solid record behind it.
    expected.fill = EG_FillProperties{};
    expected.fill.kind = kNoFill;
    cases.push_back({"other dash, join and fill elements keep theirs", own, expected});
  }
  for (Case& c : cases) {
    InheritLineProperties(c.own, base);
    const CT_LineProperties& got = c.own;
    const CT_LineProperties& want = c.expected;
    EXPECT_EQ(got.w, want.w) << c.what;
    EXPECT_EQ(got.cap, want.cap) << c.what;
    EXPECT_EQ(got.cmpd, want.cmpd) << c.what;
    EXPECT_EQ(got.algn, want.algn) << c.what;
    EXPECT_EQ(got.dash, want.dash) << c.what;
    EXPECT_EQ(got.prstDash, want.prstDash) << c.what;
    EXPECT_EQ(got.join, want.join) << c.what;
    EXPECT_EQ(got.lim, want.lim) << c.what;
    EXPECT_EQ(got.headEnd.type, want.headEnd.type) << c.what;
    EXPECT_EQ(got.headEnd.w, want.headEnd.w) << c.what;
    EXPECT_EQ(got.headEnd.len, want.headEnd.len) << c.what;
    EXPECT_EQ(got.tailEnd.type, want.tailEnd.type) << c.what;
    EXPECT_EQ(got.tailEnd.w, want.tailEnd.w) << c.what;
    EXPECT_EQ(got.tailEnd.len, want.tailEnd.len) << c.what;
    EXPECT_EQ(got.fill.kind, want.fill.kind) << c.what;
    // Compares only whether a solid record is present. The inherited colour and the ownership of
    // the record are checked after the loop.
    EXPECT_EQ(got.fill.solidFill != nullptr, want.fill.solidFill != nullptr) << c.what;
  }

  // A solid line without a colour takes the style's colour into its own record.
  CT_LineProperties own;
  SetSolidFillChoice(own.fill);
  InheritLineProperties(own, base);
  EXPECT_NE(own.fill.solidFill, base.fill.solidFill);
  EXPECT_EQ(own.fill.solidFill->color.rgb, kRed);
  EXPECT_EQ(own.fill.solidFill->color.alpha, 80000u);
}

// Every record the copy holds is its own: changing the copy leaves the theme entry as it was.
TEST(RecordCopies, ShareNothingWithTheSource) {
  EG_FillProperties gradient;
  gradient.kind = kGrad;
  gradient.gradFill = MakeGradientFill();
  gradient.gradFill->gsLst = MakeGradientStopList();
  gradient.gradFill->gsLst->gs = {Stop(kRed, 0), Stop(kBlue, 100000)};
  gradient.gradFill->gsLst->gs[0]->color.transforms = {{kRowLumMod, 50000}};
  MakeShadeProperties(*gradient.gradFill)->kind = kLin;
  gradient.gradFill->shade->ang = 5400000;
  gradient.gradFill->tileRect = {1, 2, 3, 4};
  gradient.gradFill->flip = 1;
  gradient.gradFill->rotWithShape = 1;
  // This copy is shallow: its vector holds the same stop pointers as the source, so it would
  // follow a change to them. The values taken on the next line are what the later checks can rely
  // on.
  const CT_GradientStopList stopsBefore = *gradient.gradFill->gsLst;
  const std::vector<StopValue> valuesBefore = Values(stopsBefore);

  EG_FillProperties copy;
  CopyFillFromStyle(copy, gradient);
  ASSERT_EQ(copy.kind, kGrad);
  ASSERT_TRUE(copy.gradFill && copy.gradFill->gsLst && copy.gradFill->shade);
  EXPECT_NE(copy.gradFill, gradient.gradFill);
  EXPECT_NE(copy.gradFill->gsLst, gradient.gradFill->gsLst);
  EXPECT_NE(copy.gradFill->shade, gradient.gradFill->shade);
  EXPECT_EQ(Values(*copy.gradFill->gsLst), valuesBefore);
  EXPECT_EQ(copy.gradFill->gsLst->gs[0]->color.transforms, stopsBefore.gs[0]->color.transforms);
  EXPECT_EQ(copy.gradFill->shade->ang, 5400000);
  EXPECT_EQ(copy.gradFill->tileRect.b, 4);
  EXPECT_EQ(copy.gradFill->flip, 1);
  EXPECT_EQ(copy.gradFill->rotWithShape, 1);
  // From here on the copy is changed in each record it holds: stop order, a stop's colour and
  // position, the shade, and then a normalization. Had one of these records been shared, the
  // checks on the source below would fail.
  SortGradientStops(*copy.gradFill->gsLst);
  copy.gradFill->gsLst->gs[0]->color.rgb = kGreen;
  copy.gradFill->gsLst->gs[0]->pos = 70000;
  copy.gradFill->shade->ang = 0;
  NormalizeGradientStops(*copy.gradFill);
  EXPECT_EQ(Values(*gradient.gradFill->gsLst), valuesBefore);
  EXPECT_EQ(gradient.gradFill->shade->ang, 5400000);

  EG_FillProperties blip;
  blip.kind = kBlip;
  blip.blipFill = std::make_shared<CT_BlipFillProperties>();
  blip.blipFill->blip = std::make_shared<CT_Blip>();
  blip.blipFill->blip->embed = u"rId7";
  blip.blipFill->dpi = 96;
  EG_FillProperties blipCopy;
  CopyFillFromStyle(blipCopy, blip);
  ASSERT_TRUE(blipCopy.blipFill && blipCopy.blipFill->blip);
  EXPECT_NE(blipCopy.blipFill, blip.blipFill);
  EXPECT_NE(blipCopy.blipFill->blip, blip.blipFill->blip);
  EXPECT_EQ(blipCopy.blipFill->blip->embed, u"rId7");
  EXPECT_EQ(blipCopy.blipFill->dpi, 96u);
  // CopyFillChoice and CopyFillFromStyle part ways on pictures: the first brings over the kind
  // alone, the second the picture records too. Code that reads a line fill must therefore expect
  // kBlip with a null blipFill.
  EG_FillProperties lineFill;
  CopyFillChoice(lineFill, blip);
  EXPECT_EQ(lineFill.kind, kBlip) << "a line keeps the element only";
  EXPECT_FALSE(lineFill.blipFill);

  EG_FillProperties pattern;
  pattern.kind = kPatt;
  pattern.pattFill = MakePatternFill();
  pattern.pattFill->fgClr = Colour(kRed);
  pattern.pattFill->prst = 12;
  EG_FillProperties patternCopy;
  SetSolidFillChoice(patternCopy);  // the copy is a new fill choice: this goes
  CopyFillChoice(patternCopy, pattern);
  ASSERT_TRUE(patternCopy.pattFill);
  EXPECT_FALSE(patternCopy.solidFill);
  EXPECT_NE(patternCopy.pattFill, pattern.pattFill);
  EXPECT_EQ(patternCopy.pattFill->fgClr, pattern.pattFill->fgClr);
  EXPECT_EQ(patternCopy.pattFill->prst, 12);

  CT_LineProperties line = StyleLine();
  line.dash = kCustDash;
  line.custDash = std::make_shared<CT_DashStopList>();
  line.custDash->ds = {{100000, 50000}};
  CT_LineProperties lineCopy;
  CopyLineFromStyle(lineCopy, line);
  EXPECT_NE(lineCopy.fill.solidFill, line.fill.solidFill);
  EXPECT_EQ(lineCopy.fill.solidFill->color, line.fill.solidFill->color);
  ASSERT_TRUE(lineCopy.custDash);
  EXPECT_NE(lineCopy.custDash, line.custDash);
  EXPECT_EQ(lineCopy.custDash->ds.size(), 1u);
  EXPECT_EQ(lineCopy.w, 12700);
  EXPECT_EQ(lineCopy.lim, 300000);
  EXPECT_EQ(lineCopy.headEnd.type, 5);

  // A copy onto itself keeps its records.
  const auto ownList = gradient.gradFill->gsLst;
  // When target and source are the same object, clearing the target first would destroy what is
  // about to be copied. The record-level copy has to withstand this as well.
  CopyFillFromStyle(gradient, gradient);
  CopyGradientFill(*gradient.gradFill, *gradient.gradFill);
  EXPECT_EQ(gradient.gradFill->gsLst, ownList);
  EXPECT_EQ(Values(*ownList), valuesBefore);
}

TEST(StyleRefColour, APlaceholderTakesTheReferenceThenItsOwnTransforms) {
  EG_ColorChoice placeholder;
  placeholder.element = kSchemeClr;
  // The "none" scheme row is what makes this a placeholder. With accent1 in the last part of the
  // test, the reference colour is not taken.
  placeholder.schemeIndex = static_cast<i32>(ThemeColorRow(u"none"));
  placeholder.transforms = {{kRowShade, 50000}};
  EG_ColorChoice reference = Colour(0x0000C8);
  reference.transforms = {{kRowAlpha, 40000}};

  // Copied beforehand because the call empties the placeholder's own list, while the expected
  // colour still needs it.
  const std::vector<ColorTransform> own = placeholder.transforms;
  ApplyStyleRefColor(placeholder, reference, own);
  // The expected colour comes from the same transform code, so this test pins down the order of
  // the steps and not the arithmetic of a shade.
  EG_ColorChoice expected = Colour(0x0000C8);
  ApplyColorTransformList(expected, own);
  EXPECT_EQ(placeholder.rgb, expected.rgb);
  EXPECT_NE(placeholder.rgb, 0x0000C8u) << "the shade was applied";
  EXPECT_EQ(placeholder.element, reference.element);
  // The list ends empty, so the shade cannot be applied a second time later, and the reference's
  // alpha transform has not moved in either.
  EXPECT_TRUE(placeholder.transforms.empty());

  // Its own list may be passed as the list to apply.
  EG_ColorChoice sameList;
  sameList.element = kSchemeClr;
  sameList.schemeIndex = static_cast<i32>(ThemeColorRow(u"none"));
  sameList.transforms = {{kRowShade, 50000}};
  // The list passed belongs to the colour being overwritten. The call has to take it in before it
  // replaces the record, or the shade would be lost and the result would be plain 0x0000C8.
  ApplyStyleRefColor(sameList, reference, sameList.transforms);
  EXPECT_EQ(sameList.rgb, expected.rgb);

  // Another colour, a theme colour too, keeps its value and loses its list.
  EG_ColorChoice accent = Colour(kGreen);
  accent.element = kSchemeClr;
  accent.schemeIndex = static_cast<i32>(ThemeColorRow(u"accent1"));
  accent.transforms = {{kRowShade, 50000}};
  // Although a shade is passed, green stays exactly as it was: the transforms are applied only
  // together with the reference colour. The list is emptied all the same.
  ApplyStyleRefColor(accent, reference, accent.transforms);
  EXPECT_EQ(accent.rgb, kGreen);
  EXPECT_TRUE(accent.transforms.empty());
}

}  // namespace
