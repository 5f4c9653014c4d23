// The host's fill and line fields of the current shape item (fillColor, fillOpacity,
// strokeColor, strokeWeight, lineStyle, filled and stroked) from its DrawingML fill and
// outline; the records are left in the form the host can show: one solid colour.
#include <algorithm>

#include "foundation/keywords.h"
#include "hostdoc/objects.h"
#include "import/drawing/colortransforms.h"
#include "foundation/vocabulary/fillwords.h"
#include "import/drawing/inherit.h"
#include "import/import.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

using namespace ooxml;

// Reduces DrawingML fills and outlines to what a host shape stores: on or off, one colour, an
// opacity, a width and a line style. ConvertFillToHost and ConvertLineToHost edit the records in
// place, replacing gradients by their average colour and other fills by a default, and then copy
// the values to the current shape if there is one. MergeStyleLine brings a style's outline into
// the shape's own record, so it has to run before the line is converted: conversion fills the
// unset values that a style could still supply.
constexpr i32 kRowNoFill = static_cast<i32>(ElementRow(u"noFill"));
constexpr i32 kRowSolidFill = static_cast<i32>(ElementRow(u"solidFill"));
constexpr i32 kRowGradFill = static_cast<i32>(ElementRow(u"gradFill"));
constexpr i32 kRowCustDash = static_cast<i32>(ElementRow(u"custDash"));
constexpr i32 kRowPrstDash = static_cast<i32>(ElementRow(u"prstDash"));
constexpr i32 kRowBevel = static_cast<i32>(ElementRow(u"bevel"));
constexpr i32 kRowMiter = static_cast<i32>(ElementRow(u"miter"));
constexpr i32 kRowRound = static_cast<i32>(ElementRow(u"round"));

// Runs at compile time, where reaching the throw is an error, so a misspelt name stops the build
// instead of giving -1.
template <u32 N>
consteval i32 IndexOf(const char16_t* const (&table)[N], std::u16string_view name) {
  i32 index = FindKeywordN(name, table, N, false);
  if (index < 0) throw "not a name of the table";
  return index;
}

constexpr i32 kDashSolid = IndexOf(fill_words::PresetDashWords, u"solid");
constexpr i32 kLineEndMedium = IndexOf(fill_words::LineEndSizeWords, u"med");
constexpr i32 kCompoundSingle = IndexOf(fill_words::CompoundWords, u"sng");
constexpr i32 kCapFlat = IndexOf(fill_words::CapWords, u"flat");
constexpr i32 kPenCentred = IndexOf(fill_words::PenAlignmentWords, u"ctr");

// lineStyle of each compound name, in the table's order: 0 single, 1 double,
// 2 thick-thin, 3 thin-thick, 4 triple.
constexpr u32 kLineStyleOfCompound[] = {1, 0, 2, 3, 4};
// The array is indexed by the compound row, so a new compound name needs its line style here as
// well.
static_assert(std::size(kLineStyleOfCompound) == fill_words::kCompoundRows);

constexpr i32 kDefaultLineWidth = 9525;  // EMU: 15 twips
constexpr i32 kDefaultMiterLimit = 800000;
constexpr u32 kFullRange = 100000;  // gradient positions

// Channel 0 is the low byte: shifts of 0, 8 and 16 pick the three colours.
u32 Channel(u32 rgb, int shift) { return rgb >> shift & 0xFF; }

}  // namespace

// A negative kind means that no fill was chosen and is treated as no fill. The filled flag is set
// first and taken back in that case, so a flag left from earlier does not survive.
void CImport::ConvertFillToHost(EG_FillProperties& fill) {
  if (currentShape) currentShape->flags |= item_flag::kFilled;
  if (fill.kind < 0) fill.kind = kRowNoFill;
  if (fill.kind == kRowNoFill) {
    if (currentShape) currentShape->flags &= ~item_flag::kFilled;
    return;
  }
  if (fill.kind == kRowGradFill) {
    if (fill.gradFill) NormalizeGradientStops(*fill.gradFill);
    GradientToSolidFill(fill.gradFill, fill.solidFill);
    fill.kind = kRowSolidFill;
  } else if (fill.kind != kRowSolidFill) {
    // The host shows a picture, pattern or group fill as the default colour.
    SetSolidFillChoice(fill);
  }
  ApplySolidFillToShape(fill);
}

void CImport::ApplySolidFillToShape(EG_FillProperties& fill) {
  // Without a solid fill record the shape keeps the colour and opacity it had.
  if (!fill.solidFill) return;
  EG_ColorChoice& colour = fill.solidFill->color;
  // Comes before the shape test, so the record gets its default colour even when no shape is
  // current.
  SetDefaultSolidColor(colour, defaultShapeColor, kOpaque);
  if (!currentShape) return;
  // The opacity below is scaled from kOpaque to 0x10000: half of kOpaque gives 0x8000, and kOpaque
  // or more gives 0x10000.
  currentShape->fillColor = colour.rgb;
  // 16.16 fixed point.
  currentShape->fillOpacity = colour.alpha < kOpaque
                                  ? static_cast<u32>(MulDiv(0x10000, static_cast<i32>(colour.alpha), static_cast<i32>(kOpaque)))
                                  : 0x10000;
}

void CImport::GradientToSolidFill(std::shared_ptr<CT_GradientFillProperties>& gradient,
                                  std::shared_ptr<CT_SolidColorFillProperties>& solid) {
  // Made before the checks, so a missing gradient or one with fewer than two stops still leaves
  // the caller a solid fill to work with.
  solid = MakeSolidFill();
  if (!gradient) return;
  // Takes the stop list out of the gradient, which has no stops afterwards.
  const std::shared_ptr<CT_GradientStopList> list = std::move(gradient->gsLst);
  if (!list || list->gs.size() < 2) return;

  // The area under each channel over positions 0..100000, the stops' values joined by
  // straight lines and held flat before the first and after the last.
  u32 sum[3] = {0, 0, 0};
  // A colour channel's area over the full range is at most 255 * 100000 = 25500000 and fits 32
  // bits; alpha runs up to kOpaque and is summed in 64.
  u64 alphaSum = 0;
  const auto valueAt = [](const CT_GradientStop& stop, int channel) {
    return channel < 3 ? Channel(stop.color.rgb, 8 * channel) : std::min(stop.color.alpha, kOpaque);
  };
  const auto add = [&](u64 area, int channel) {
    if (channel < 3) sum[channel] += static_cast<u32>(area);
    else alphaSum += area;
  };
  const auto pos = [](const CT_GradientStop& stop) { return std::min(stop.pos, kFullRange); };
  const auto& stops = list->gs;
  for (int channel = 0; channel < 4; ++channel) {
    // Three parts make up the area. With value 100 at 25000 and 200 at 75000 they are 100 * 25000
    // = 2500000, (100 + 200) * 50000 / 2 = 7500000 and 200 * 25000 = 5000000; the sum divided by
    // 100000 gives 150.
    add(u64{valueAt(*stops.front(), channel)} * pos(*stops.front()), channel);
    for (size_t i = 1; i < stops.size(); ++i) {
      const u32 p1 = pos(*stops[i - 1]), p2 = pos(*stops[i]);
      // Two stops at one position form a hard edge with no area. For a stop that lies before its
      // predecessor, the unsigned difference below would wrap round.
      if (p2 <= p1) continue;
      add((u64{valueAt(*stops[i - 1], channel)} + valueAt(*stops[i], channel)) * (p2 - p1) / 2, channel);
    }
    add(u64{valueAt(*stops.back(), channel)} * (kFullRange - pos(*stops.back())), channel);
  }
  // The divisions cut off the fraction: an even run from 0 to 255 averages 127.5 and is stored as
  // 127.
  SetColorRgb(solid->color, sum[0] / kFullRange | (sum[1] / kFullRange) << 8 | (sum[2] / kFullRange) << 16);
  solid->color.alpha = static_cast<u32>(alphaSum / kFullRange);
}

// Works like ConvertFillToHost for the colour, then replaces every unset outline property by its
// default. The width and line style are copied to the shape last, because they depend on those
// defaults.
void CImport::ConvertLineToHost(CT_LineProperties& line) {
  if (currentShape) currentShape->flags |= item_flag::kStroked;
  EG_FillProperties& fill = line.fill;
  if (fill.kind < 0) fill.kind = kRowNoFill;
  if (fill.kind == kRowNoFill) {
    if (currentShape) currentShape->flags &= ~item_flag::kStroked;
  } else if (fill.kind == kRowSolidFill) {
    if (fill.solidFill) {
      const u32 rgb = SetDefaultSolidColor(fill.solidFill->color, defaultShapeColor, kOpaque);
      // kNoColour is not written, so the shape keeps its previous stroke colour.
      if (rgb != kNoColour && currentShape) currentShape->strokeColor = rgb;
    }
  } else {
    // A gradient or pattern line is kept as one colour in the record; the host draws it
    // in the stroke colour it already has.
    if (fill.kind == kRowGradFill) {
      if (fill.gradFill) NormalizeGradientStops(*fill.gradFill);
      GradientToSolidFill(fill.gradFill, fill.solidFill);
      fill.kind = kRowSolidFill;
    } else {
      SetSolidFillChoice(fill);
    }
    SetDefaultSolidColor(fill.solidFill->color, defaultShapeColor, kOpaque);
  }

  // Custom dashes stay as they are; with neither kind of dash chosen, the line becomes a solid
  // preset.
  if (line.dash == kRowPrstDash) {
    if (line.prstDash < 0) line.prstDash = kDashSolid;
  } else if (line.dash != kRowCustDash) {
    line.dash = kRowPrstDash;
    line.prstDash = kDashSolid;
  }

  // The limit matters for mitred corners only, and -1 marks it as unset. A missing or unknown join
  // becomes round.
  if (line.join == kRowMiter) {
    if (line.lim == -1) line.lim = kDefaultMiterLimit;
  } else if (line.join != kRowBevel && line.join != kRowRound) {
    line.join = kRowRound;
  }

  for (CT_LineEndProperties* end : {&line.headEnd, &line.tailEnd}) {
    if (end->type < 0) end->type = fill_words::kLineEndNone;
    if (end->w < 0) end->w = kLineEndMedium;
    if (end->len < 0) end->len = kLineEndMedium;
  }

  if (line.cap < 0) line.cap = kCapFlat;
  if (line.algn < 0) line.algn = kPenCentred;
  if (line.w < 0) line.w = kDefaultLineWidth;
  if (line.cmpd < 0) line.cmpd = kCompoundSingle;
  // The defaults above are filled in even without a shape, so the record is complete for other
  // readers.
  if (!currentShape) return;
  // There are 635 EMU to a twip, and adding 317 rounds to the nearest: 12700 gives 13017 / 635 =
  // 20, 317 gives 0 and 318 gives 1. The sum is taken in 64 bits so that a large width cannot
  // overflow. A compound index outside the table falls back to a single line.
  currentShape->strokeWeight = static_cast<i32>((i64{line.w} + 317) / 635);
  currentShape->lineStyle = static_cast<size_t>(line.cmpd) < std::size(kLineStyleOfCompound)
                                ? kLineStyleOfCompound[line.cmpd]
                                : 0;
}

void CImport::MergeStyleLine(const CT_LineProperties& styleLine) {
  if (!currentShape || !currentShape->records || !currentShape->records->shapeRecord) return;
  // A reference to the shape's own pointer, so the assignment at the end puts the new record into
  // the shape.
  std::shared_ptr<CT_LineProperties>& own = currentShape->records->shapeRecord->spPr.ln;
  if (own) {
    InheritLineProperties(*own, styleLine);
    return;
  }
  // The shape has no outline of its own, so it gets a new record with the style's values. Handing
  // it the style's record would let ConvertLineToHost write its defaults into the style.
  auto line = MakeLineProperties();
  CopyFillChoice(line->fill, styleLine.fill);
  line->dash = styleLine.dash;
  line->prstDash = styleLine.prstDash;
  line->custDash = styleLine.custDash;  // dash stops are never changed once read
  line->join = styleLine.join;
  line->lim = styleLine.lim;
  line->headEnd = styleLine.headEnd;
  line->tailEnd = styleLine.tailEnd;
  line->w = styleLine.w;
  line->cap = styleLine.cap;
  line->cmpd = styleLine.cmpd;
  line->algn = styleLine.algn;
  own = std::move(line);
}

}  // namespace qo
