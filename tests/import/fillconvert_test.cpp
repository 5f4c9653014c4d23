// The host's fill and line fields of a DrawingML shape item: a gradient as its averaged
// colour, alpha as fill opacity, the default colour, line weight and compound style, and
// a style reference's line copied into or merged with the shape's own outline.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "hostdoc/objects.h"
#include "import/drawing/colortransforms.h"
#include "import/drawing/inherit.h"
#include "import/import.h"
#include "tests/import/drawing/fillrecords.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using namespace qo;
using namespace qo::ooxml;
using namespace zvtest::fill_records;

// Runs CImport's fill and outline conversion on records built by hand, with no markup parsed. The
// conversions have two results to check: host fields on the current shape item, and the record
// passed in, which is rewritten in place. MergeStyleLine acts a step earlier, putting a style's
// line into the shape's own outline, which ConvertLineToHost can then turn into stroke fields. The
// results land on the import object's current item, so a Shape, which creates that item, has to
// exist before a conversion is called.
constexpr i32 kGrpFill = static_cast<i32>(ElementRow(u"grpFill"));
constexpr i32 kBevel = static_cast<i32>(ElementRow(u"bevel"));
constexpr u32 kDefaultColour = 0xF0E0D0;

// Appends in call order and does not sort by position, which lets a case build a gradient whose
// stops are out of order. The first call also makes the gradient and its stop list and sets the
// kind. Later calls go straight to the list, so a gradient that is already present must have one.
void AddStop(EG_FillProperties& fill, u32 rgb, u32 pos, u32 alpha = kUnsetAlpha) {
  if (!fill.gradFill) {
    fill.kind = kGrad;
    fill.gradFill = MakeGradientFill();
    fill.gradFill->gsLst = MakeGradientStopList();
  }
  auto stop = std::make_shared<CT_GradientStop>();
  stop->color = Colour(rgb, alpha);
  stop->pos = pos;
  fill.gradFill->gsLst->gs.push_back(stop);
}

// A DrawingML shape item on an import object whose theme gave the default shape colour.
struct Shape {
  // The import object is given this variable's address, so the variable is declared first: members
  // are initialised in declaration order and destroyed in reverse, and it outlives imp.
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};

  Shape() {
    imp.NewStory();
    imp.defaultShapeColor = kDefaultColour;
    imp.CreateShapeItem(item_flag::kDrawingML);
    item().records = std::make_shared<ItemRecords>();
    item().records->shapeRecord = std::make_shared<CT_WordprocessingShape>();
  }
  CFIShape& item() const { return *imp.currentShape; }
  // Follows the records and shape record pointers without a check, so it may be used only while
  // both are set. The reference leads into the item's own record, and what a test writes through
  // it is what MergeStyleLine later finds.
  CT_ShapeProperties& spPr() const { return item().records->shapeRecord->spPr; }
};

// Each case gets a fresh Shape, so no colour or flag carries over from the case before. The fill
// is converted inside the shape's own record, and both the item and that record are then compared
// with the same expected colour.
TEST(FillConversion, HostFillFields) {
  struct Case {
    const char* what;
    std::function<void(EG_FillProperties&)> make;
    bool filled;
    u32 fillColor;
    u32 fillOpacity;
  };
  // The colour value an item still has when the conversion finds nothing to fill. It lies outside
  // the 24 bits of a real colour, so it can't be mistaken for black, which is 0.
  const u32 kUnsetFill = 0x80000000;
  // Red is the low byte. Red to blue averages 255 and 0 to 127 in both channels, giving 0x7F007F.
  // A lone red stop at 30000 stays red up to there and then fades to white over the other 70
  // percent, so green and blue average 0.7 * 255 / 2 = 89, or 0x59. Opacity is a fraction of
  // 0x10000: alphas 20000 and 60000 average 40000, and 0.4 * 65536 gives 26214 once cut to a whole
  // number.
  const Case cases[] = {
      {"red at 0 and blue at 100000 average to purple",
       [](EG_FillProperties& f) { AddStop(f, kRed, 0); AddStop(f, kBlue, 100000); }, true, 0x7F007F, 0x10000},
      {"stops out of order are sorted first",
       [](EG_FillProperties& f) { AddStop(f, kBlue, 100000); AddStop(f, kRed, 0); }, true, 0x7F007F, 0x10000},
      {"red at 30000 alone runs to white", [](EG_FillProperties& f) { AddStop(f, kRed, 30000); }, true,
       0x5959FF, 0x10000},
      {"a gradient without stops runs black to white",
       [](EG_FillProperties& f) {
         f.kind = kGrad;
         f.gradFill = MakeGradientFill();
       },
       true, 0x7F7F7F, 0x10000},
      {"stop alphas are averaged too",
       [](EG_FillProperties& f) { AddStop(f, kRed, 0, 20000); AddStop(f, kRed, 100000, 60000); }, true,
       kRed, 26214},
      {"half alpha", [](EG_FillProperties& f) { SetSolidFillChoice(f)->color = Colour(kBlue, 50000); }, true,
       kBlue, 0x8000},
      {"opaque", [](EG_FillProperties& f) { SetSolidFillChoice(f)->color = Colour(kBlue, 100000); }, true, kBlue,
       0x10000},
      {"a solid fill without a colour takes the default", [](EG_FillProperties& f) { SetSolidFillChoice(f); },
       true, kDefaultColour, 0x10000},
      {"a pattern shows the default colour",
       [](EG_FillProperties& f) {
         f.kind = kPatt;
         f.pattFill = MakePatternFill();
         f.pattFill->fgClr = Colour(kRed);
       },
       true, kDefaultColour, 0x10000},
      {"a picture fill shows the default colour",
       [](EG_FillProperties& f) {
         f.kind = kBlip;
         f.blipFill = std::make_shared<CT_BlipFillProperties>();
       },
       true, kDefaultColour, 0x10000},
      {"a group fill shows the default colour", [](EG_FillProperties& f) { f.kind = kGrpFill; }, true,
       kDefaultColour, 0x10000},
      {"no fill", [](EG_FillProperties& f) { f.kind = kNoFill; }, false, kUnsetFill, 0x10000},
      {"no fill element", [](EG_FillProperties&) {}, false, kUnsetFill, 0x10000},
  };
  for (const Case& c : cases) {
    Shape s;
    EG_FillProperties& fill = s.spPr().fill;
    c.make(fill);
    s.item().flags &= ~item_flag::kFilled;  // set by the conversion, not by the item
    s.imp.ConvertFillToHost(fill);
    EXPECT_EQ((s.item().flags & item_flag::kFilled) != 0, c.filled) << c.what;
    EXPECT_EQ(s.item().fillColor, c.fillColor) << c.what;
    EXPECT_EQ(s.item().fillOpacity, c.fillOpacity) << c.what;
    // An absent fill element ends as an explicit noFill, the same as a given one. There is no
    // solid record to look at in that case, so the checks below are skipped.
    if (!c.filled) {
      EXPECT_EQ(fill.kind, kNoFill) << c.what;
      continue;
    }
    // The record holds what the host shows, for the stored markup to write.
    EXPECT_EQ(fill.kind, kSolid) << c.what;
    ASSERT_TRUE(fill.solidFill) << c.what;
    EXPECT_EQ(fill.solidFill->color.rgb, c.fillColor) << c.what;
    if (fill.gradFill) {
      EXPECT_FALSE(fill.gradFill->gsLst) << c.what << ": the stops are released";
    }
  }
}

// Calls GradientToSolidFill directly with an empty pointer, which it must fill with a new record.
// The whole colour is compared, not just its rgb, against one built by SetColorRgb, so a result
// with the right rgb but other parts left out would fail.
TEST(FillConversion, AnAveragedColourCarriesItsHsl) {
  std::shared_ptr<CT_GradientFillProperties> gradient = MakeGradientFill();
  gradient->gsLst = MakeGradientStopList();
  gradient->gsLst->gs = {std::make_shared<CT_GradientStop>(), std::make_shared<CT_GradientStop>()};
  gradient->gsLst->gs[0]->color = Colour(kRed, 100000);
  gradient->gsLst->gs[1]->color = Colour(kBlue, 100000);
  gradient->gsLst->gs[1]->pos = 100000;
  std::shared_ptr<CT_SolidColorFillProperties> solid;
  Shape s;
  s.imp.GradientToSolidFill(gradient, solid);
  ASSERT_TRUE(solid);
  EG_ColorChoice expected;
  SetColorRgb(expected, 0x7F007F);
  expected.alpha = 100000;
  EXPECT_EQ(solid->color, expected);
  EXPECT_FALSE(gradient->gsLst);

  // Fewer than two stops leave the colour unset.
  gradient->gsLst = MakeGradientStopList();
  // The pointer still holds the purple result of the first call, so this also shows that an old
  // colour is overwritten and not left standing. ConvertFillToHost differs here: it gives a
  // gradient without a stop list the average of black to white.
  s.imp.GradientToSolidFill(gradient, solid);
  EXPECT_EQ(solid->color.rgb, kNoColour);
}

// Unlike a fill, a line can end with a host colour that differs from its record: for gradients and
// patterns the item keeps 0 while the record gets a real colour. The loop therefore asks only that
// the record's colour is set, and the averaged value is checked separately after it.
TEST(LineConversion, HostLineFields) {
  struct Case {
    const char* what;
    std::function<void(CT_LineProperties&)> make;
    bool stroked;
    u32 strokeColor;
    i32 strokeWeight;
    u32 lineStyle;
  };
  const auto solid = [](CT_LineProperties& l, u32 rgb) { SetSolidFillChoice(l.fill)->color = Colour(rgb); };
  // Weights are divided by 635, the number of EMUs in a twip: 12700 gives 20 and the default 9525
  // gives 15. The weight is converted even when nothing is stroked, so 25400 with noFill still
  // gives 40. Compound values 0 and 1 trade places in the host's numbering, while 2, 3 and 4 pass
  // through unchanged.
  const Case cases[] = {
      {"w 12700 is 20 twips", [&](CT_LineProperties& l) { solid(l, kRed); l.w = 12700; }, true, kRed, 20, 0},
      {"no w is 9525, 15 twips", [&](CT_LineProperties& l) { solid(l, kRed); }, true, kRed, 15, 0},
      {"w 0", [&](CT_LineProperties& l) { solid(l, kRed); l.w = 0; }, true, kRed, 0, 0},
      {"dbl is double", [&](CT_LineProperties& l) { solid(l, kRed); l.cmpd = 0; }, true, kRed, 15, 1},
      {"sng is single", [&](CT_LineProperties& l) { solid(l, kRed); l.cmpd = 1; }, true, kRed, 15, 0},
      {"thickThin", [&](CT_LineProperties& l) { solid(l, kRed); l.cmpd = 2; }, true, kRed, 15, 2},
      {"thinThick", [&](CT_LineProperties& l) { solid(l, kRed); l.cmpd = 3; }, true, kRed, 15, 3},
      {"tri is triple", [&](CT_LineProperties& l) { solid(l, kRed); l.cmpd = 4; }, true, kRed, 15, 4},
      {"a solid line without a colour takes the default",
       [](CT_LineProperties& l) { SetSolidFillChoice(l.fill); }, true, kDefaultColour, 15, 0},
      {"a gradient line keeps black",
       [](CT_LineProperties& l) {
         AddStop(l.fill, kRed, 0);
         AddStop(l.fill, kBlue, 100000);
       },
       true, 0, 15, 0},
      {"a pattern line keeps black",
       [](CT_LineProperties& l) {
         l.fill.kind = kPatt;
         l.fill.pattFill = MakePatternFill();
         l.fill.pattFill->fgClr = Colour(kRed);
       },
       true, 0, 15, 0},
      {"no line", [](CT_LineProperties& l) { l.fill.kind = kNoFill; l.w = 25400; }, false, 0, 40, 0},
      {"a line without a fill is none", [](CT_LineProperties&) {}, false, 0, 15, 0},
  };
  for (const Case& c : cases) {
    Shape s;
    CT_LineProperties line;
    c.make(line);
    // Cleared beforehand so that a set bit afterwards can only come from ConvertLineToHost.
    s.item().flags &= ~item_flag::kStroked;
    s.imp.ConvertLineToHost(line);
    EXPECT_EQ((s.item().flags & item_flag::kStroked) != 0, c.stroked) << c.what;
    EXPECT_EQ(s.item().strokeColor, c.strokeColor) << c.what;
    EXPECT_EQ(s.item().strokeWeight, c.strokeWeight) << c.what;
    EXPECT_EQ(s.item().lineStyle, c.lineStyle) << c.what;
    if (c.stroked) {
      EXPECT_EQ(line.fill.kind, kSolid) << c.what;
      ASSERT_TRUE(line.fill.solidFill) << c.what;
      EXPECT_NE(line.fill.solidFill->color.rgb, kNoColour) << c.what;
    }
  }

  // The line gradient's record holds its averaged colour.
  Shape s;
  CT_LineProperties line;
  AddStop(line.fill, kRed, 0);
  AddStop(line.fill, kBlue, 100000);
  s.imp.ConvertLineToHost(line);
  EXPECT_EQ(line.fill.solidFill->color.rgb, 0x7F007Fu);
}

// ConvertLineToHost also completes the record, writing a default into a field that is still -1 and
// leaving given values alone. These lines have no fill, so the defaults are applied even to a line
// that is not drawn.
TEST(LineConversion, DashJoinAndEndsGetTheirDefaults) {
  struct Case {
    const char* what;
    i32 dash, prstDash, join, lim;
    i32 wantDash, wantPrstDash, wantJoin, wantLim;
  };
  const i32 kSolidDash = 6, kSysDot = 10;
  // Some defaults depend on the choice made. A miter join without a limit gets 800000, but round
  // and bevel joins keep -1. A custom dash gets no preset name, while a preset dash without one
  // becomes solid.
  const Case cases[] = {
      {"nothing given", -1, -1, -1, -1, kPrstDash, kSolidDash, kRound, -1},
      {"prstDash without a value", kPrstDash, -1, kBevel, -1, kPrstDash, kSolidDash, kBevel, -1},
      {"prstDash sysDot stays", kPrstDash, kSysDot, kRound, -1, kPrstDash, kSysDot, kRound, -1},
      {"custDash stays", kCustDash, -1, kMiter, -1, kCustDash, -1, kMiter, 800000},
      {"a miter limit stays", -1, -1, kMiter, 300000, kPrstDash, kSolidDash, kMiter, 300000},
  };
  for (const Case& c : cases) {
    Shape s;
    CT_LineProperties line;
    line.dash = c.dash;
    line.prstDash = c.prstDash;
    line.join = c.join;
    line.lim = c.lim;
    // Only the length is left unset here, and headEnd is not touched at all. Together they show
    // that defaults go in member by member: the tail keeps 0 and 2 and gains a length of 1.
    line.tailEnd = {0, 2, -1};
    s.imp.ConvertLineToHost(line);
    EXPECT_EQ(line.dash, c.wantDash) << c.what;
    EXPECT_EQ(line.prstDash, c.wantPrstDash) << c.what;
    EXPECT_EQ(line.join, c.wantJoin) << c.what;
    EXPECT_EQ(line.lim, c.wantLim) << c.what;
    EXPECT_EQ(line.headEnd.type, 2) << c.what << ": none";
    EXPECT_EQ(line.headEnd.w, 1) << c.what << ": medium";
    EXPECT_EQ(line.headEnd.len, 1) << c.what;
    EXPECT_EQ(line.tailEnd.type, 0) << c.what;
    EXPECT_EQ(line.tailEnd.w, 2) << c.what;
    EXPECT_EQ(line.tailEnd.len, 1) << c.what;
    EXPECT_EQ(line.cap, 0) << c.what;
    EXPECT_EQ(line.algn, 0) << c.what;
    EXPECT_EQ(line.w, 9525) << c.what;
    EXPECT_EQ(line.cmpd, 1) << c.what;
  }
}

// The values set here differ from the defaults that ConvertLineToHost would write, such as 19050
// against 9525 and a limit of 500000 against 800000. A field lost in a merge therefore can't pass
// by picking up its default.
CT_LineProperties StyleLine() {
  CT_LineProperties line;
  SetSolidFillChoice(line.fill)->color = Colour(kBlue, 70000);
  line.w = 19050;
  line.cmpd = 0;
  line.cap = 2;
  line.dash = kCustDash;
  line.custDash = std::make_shared<CT_DashStopList>();
  line.custDash->ds = {{300000, 100000}};
  line.join = kMiter;
  line.lim = 500000;
  line.headEnd = {0, 0, 2};
  return line;
}

TEST(StyleLineMerge, AShapeWithoutAnOutlineTakesACopy) {
  Shape s;
  const CT_LineProperties style = StyleLine();
  // The new record has no outline yet, so the merge has to create one. The fill needs its own
  // solid record: sharing the style's pointer would let a change to this shape's colour reach the
  // style.
  s.imp.MergeStyleLine(style);
  const auto& ln = s.spPr().ln;
  ASSERT_TRUE(ln);
  EXPECT_EQ(ln->fill.kind, kSolid);
  ASSERT_TRUE(ln->fill.solidFill);
  EXPECT_NE(ln->fill.solidFill, style.fill.solidFill) << "the fill is the shape's own";
  EXPECT_EQ(ln->fill.solidFill->color, style.fill.solidFill->color);
  EXPECT_EQ(ln->w, 19050);
  EXPECT_EQ(ln->cmpd, 0);
  EXPECT_EQ(ln->cap, 2);
  EXPECT_EQ(ln->dash, kCustDash);
  ASSERT_TRUE(ln->custDash);
  EXPECT_EQ(ln->custDash->ds.size(), 1u);
  EXPECT_EQ(ln->lim, 500000);
  EXPECT_EQ(ln->headEnd.len, 2);

  // Converting the shape's outline leaves the style's line as it was.
  s.imp.ConvertLineToHost(*ln);
  // The copied values convert like any others: 19050 / 635 = 30 twips, and compound value 0
  // becomes host style 1.
  EXPECT_EQ(s.item().strokeColor, kBlue);
  EXPECT_EQ(s.item().strokeWeight, 30);
  EXPECT_EQ(s.item().lineStyle, 1u);
  ln->fill.solidFill->color.rgb = kRed;
  EXPECT_EQ(style.fill.solidFill->color.rgb, kBlue);
}

// The merge works field by field on the existing outline and takes from the style only what is
// unset. The fill is merged at a finer level: a solid fill without a colour keeps its form and
// receives the style's rgb and alpha.
TEST(StyleLineMerge, AShapesOwnOutlineKeepsWhatItSets) {
  Shape s;
  auto own = MakeLineProperties();
  own->w = 6350;
  SetSolidFillChoice(own->fill);  // a colour left to the style
  own->join = kRound;
  s.spPr().ln = own;
  s.imp.MergeStyleLine(StyleLine());
  // The shape must still hold the same object, filled in and not replaced. The checks below read
  // through own and depend on this.
  ASSERT_EQ(s.spPr().ln, own);
  EXPECT_EQ(own->w, 6350);
  EXPECT_EQ(own->cmpd, 0) << "unset: the style's";
  EXPECT_EQ(own->join, kRound);
  // The limit stays unset although the style has 500000, because that value goes with the style's
  // miter join and this outline keeps its round one.
  EXPECT_EQ(own->lim, -1);
  EXPECT_EQ(own->fill.solidFill->color.rgb, kBlue);
  EXPECT_EQ(own->fill.solidFill->color.alpha, 70000u);
  EXPECT_EQ(own->dash, kCustDash);

  // Without a shape record nothing happens.
  Shape bare;
  bare.item().records->shapeRecord.reset();
  bare.imp.MergeStyleLine(StyleLine());
  EXPECT_FALSE(bare.item().records->shapeRecord);
}

}  // namespace
}  // namespace zvtest
