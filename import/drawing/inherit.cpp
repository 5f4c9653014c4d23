// Completes a shape's fill and line records from the theme entry its style names, copies
// theme entries without sharing their records, and puts gradient stops in the order the
// reduction to one colour expects.
#include "import/drawing/inherit.h"

#include <algorithm>

#include "foundation/vocabulary/themecolors.h"
#include "import/drawing/colortransforms.h"

namespace qo::ooxml {

namespace {

// Two families of calls work on the same records: the Inherit ones fill in what is unset, the Copy
// ones replace the target's values whether set or not. Inheriting may hand over the base's shared
// pointers, so a later change made in place reaches the base as well; copying first gives separate
// records. A negative index, an rgb of kNoColour and an alpha above kOpaque mean unset. Stop
// normalising writes in place and so belongs on records that are no longer shared.
constexpr i32 kRowSolidFill = static_cast<i32>(ElementRow(u"solidFill"));
constexpr i32 kRowGradFill = static_cast<i32>(ElementRow(u"gradFill"));
constexpr i32 kRowBlipFill = static_cast<i32>(ElementRow(u"blipFill"));
constexpr i32 kRowPattFill = static_cast<i32>(ElementRow(u"pattFill"));
constexpr i32 kRowPrstDash = static_cast<i32>(ElementRow(u"prstDash"));
constexpr i32 kRowMiter = static_cast<i32>(ElementRow(u"miter"));
constexpr i32 kRowLin = static_cast<i32>(ElementRow(u"lin"));
constexpr i32 kRowPath = static_cast<i32>(ElementRow(u"path"));
constexpr i32 kRowSchemeClr = static_cast<i32>(ElementRow(u"schemeClr"));
// The scheme row of phClr, which a style entry leaves to the reference's colour.
constexpr i32 kPlaceholderScheme = static_cast<i32>(ThemeColorRow(u"none"));

// Lies above 100000, so a stop without a position sorts behind the placed ones and fails the range
// tests of NormalizeGradientStops.
constexpr u32 kUnsetPos = 0xFFFFFFFF;
constexpr u32 kBlack = 0x000000;
constexpr u32 kWhite = 0xFFFFFF;

// A rectangle counts as one value: with l set and the other three sides unset it is kept as it is,
// and no side comes from the base.
bool AllUnset(const CT_RelativeRect& r) {
  return r.l == kUnset32 && r.t == kUnset32 && r.r == kUnset32 && r.b == kUnset32;
}

// Zero is a set value, being the first row of a keyword table, so only negative numbers give way
// to the base.
bool Unset(i32 value) { return value < 0; }

// Width and length belong to the type. An unset type takes the base's whole record, even over an
// own w or len; an equal type only fills gaps; with type 0 against a base of type 5, an unset w
// stays unset.
void InheritLineEnd(CT_LineEndProperties& end, const CT_LineEndProperties& base) {
  if (Unset(end.type)) {
    end = base;
  } else if (end.type == base.type) {
    if (Unset(end.w)) end.w = base.w;
    if (Unset(end.len)) end.len = base.len;
  }
}

void InheritSolidRecord(EG_FillProperties& fill, const EG_FillProperties& base) {
  if (fill.solidFill && base.solidFill) InheritSolidFill(fill.solidFill->color, base.solidFill->color);
}

template <typename T>
std::shared_ptr<T> CopyOf(const std::shared_ptr<T>& from) {
  return from ? std::make_shared<T>(*from) : nullptr;
}

std::shared_ptr<CT_GradientFillProperties> CopyGradient(const std::shared_ptr<CT_GradientFillProperties>& from) {
  if (!from) return nullptr;
  auto to = MakeGradientFill();
  CopyGradientFill(*to, *from);
  return to;
}

std::shared_ptr<CT_PatternFillProperties> CopyPattern(const std::shared_ptr<CT_PatternFillProperties>& from) {
  if (!from) return nullptr;
  auto to = MakePatternFill();
  CopyPatternColors(*to, *from);
  return to;
}

std::shared_ptr<CT_SolidColorFillProperties> CopySolid(const std::shared_ptr<CT_SolidColorFillProperties>& from) {
  if (!from) return nullptr;
  auto to = MakeSolidFill();
  CopyColorRecord(to->color, from->color);
  return to;
}

// The line fill choice: the fill of one element without a picture.
void CopyLineFill(EG_FillProperties& to, const EG_FillProperties& from) {
  EG_FillProperties copy;
  copy.kind = from.kind;
  // Only the record that kind names is copied. A picture fill keeps its kind here but gets no
  // record; CopyFillFromStyle adds it afterwards.
  if (from.kind == kRowGradFill) copy.gradFill = CopyGradient(from.gradFill);
  else if (from.kind == kRowPattFill) copy.pattFill = CopyPattern(from.pattFill);
  else if (from.kind == kRowSolidFill) copy.solidFill = CopySolid(from.solidFill);
  to = std::move(copy);
}

std::shared_ptr<CT_GradientStop> MakeUnsetStop() {
  auto stop = std::make_shared<CT_GradientStop>();
  stop->pos = kUnsetPos;
  return stop;
}

void LimitAlpha(EG_ColorChoice& c) { c.alpha = std::min(c.alpha, kOpaque); }

}  // namespace

void InheritFillProperties(EG_FillProperties& fill, const EG_FillProperties& base) {
  if (Unset(fill.kind)) {
    fill = base;
    return;
  }
  // Another kind of own fill wins outright: a solid fill takes nothing from a base gradient.
  // Picture fills of equal kind are not merged either.
  if (fill.kind != base.kind) return;
  if (fill.kind == kRowGradFill) {
    if (fill.gradFill && base.gradFill) InheritGradientFill(*fill.gradFill, *base.gradFill);
  } else if (fill.kind == kRowPattFill) {
    if (fill.pattFill && base.pattFill) InheritPatternFill(*fill.pattFill, *base.pattFill);
  } else if (fill.kind == kRowSolidFill) {
    InheritSolidRecord(fill, base);
  }
}

void InheritGradientFill(CT_GradientFillProperties& gradient, const CT_GradientFillProperties& base) {
  if (&gradient == &base) return;
  // The stop list is taken whole or not at all; own stops are not mixed with the base's.
  if (!gradient.gsLst) gradient.gsLst = base.gsLst;
  if (base.shade) {
    if (!gradient.shade) {
      gradient.shade = base.shade;
    } else if (gradient.shade != base.shade && gradient.shade->kind == base.shade->kind) {
      // Both records exist, differ and have the same kind, so fields can be filled singly. With
      // lin, an own ang of -1 and scaled of 1 against a base of 5400000 and 0 gives 5400000 and 1.
      EG_ShadeProperties& own = *gradient.shade;
      const EG_ShadeProperties& from = *base.shade;
      if (own.kind == kRowLin) {
        if (Unset(own.ang)) own.ang = from.ang;
        if (Unset(own.scaled)) own.scaled = from.scaled;
      } else if (own.kind == kRowPath) {
        if (AllUnset(own.fillToRect)) own.fillToRect = from.fillToRect;
        if (Unset(own.path)) own.path = from.path;
      }
    }
  }
  if (AllUnset(gradient.tileRect)) gradient.tileRect = base.tileRect;
  if (Unset(gradient.flip)) gradient.flip = base.flip;
  if (Unset(gradient.rotWithShape)) gradient.rotWithShape = base.rotWithShape;
}

void InheritPatternFill(CT_PatternFillProperties& pattern, const CT_PatternFillProperties& base) {
  // As a solid colour: the HSL comes along, so that it keeps describing the rgb.
  InheritSolidFill(pattern.fgClr, base.fgClr);
  InheritSolidFill(pattern.bgClr, base.bgClr);
  if (Unset(pattern.prst)) pattern.prst = base.prst;
}

// Colour and alpha are filled independently: an own rgb with an unset alpha keeps its rgb and
// takes the base's alpha. When the base's rgb is unset too, the result stays kNoColour, which the
// return value shows.
u32 InheritSolidFill(EG_ColorChoice& colour, const EG_ColorChoice& base) {
  if (colour.rgb == kNoColour) {
    colour.rgb = base.rgb;
    // Zeros go with an unset colour.
    colour.hue = base.rgb == kNoColour ? 0 : base.hue;
    colour.saturation = base.rgb == kNoColour ? 0 : base.saturation;
    colour.lightness = base.rgb == kNoColour ? 0 : base.lightness;
  }
  if (colour.alpha > kOpaque) colour.alpha = base.alpha;
  return colour.rgb;
}

void InheritLineProperties(CT_LineProperties& line, const CT_LineProperties& base) {
  if (&line == &base) return;
  if (Unset(line.w)) line.w = base.w;
  if (Unset(line.cap)) line.cap = base.cap;
  if (Unset(line.cmpd)) line.cmpd = base.cmpd;
  if (Unset(line.algn)) line.algn = base.algn;

  EG_FillProperties& fill = line.fill;
  if (Unset(fill.kind)) {
    fill.kind = base.fill.kind;
    fill.solidFill = base.fill.solidFill;
    fill.gradFill = base.fill.gradFill;
    fill.pattFill = base.fill.pattFill;
  } else {
    InheritFillProperties(fill, base.fill);
  }

  // With no own choice, the kind moves together with both its values. An own preset dash without a
  // keyword takes just the base's keyword, and only if the base is a preset dash too.
  if (Unset(line.dash)) {
    line.dash = base.dash;
    line.prstDash = base.prstDash;
    line.custDash = base.custDash;
  } else if (line.dash == kRowPrstDash && base.dash == kRowPrstDash && Unset(line.prstDash)) {
    line.prstDash = base.prstDash;
  }

  if (Unset(line.join)) {
    line.join = base.join;
    line.lim = base.lim;
  } else if (line.join == kRowMiter && base.join == kRowMiter && line.lim == -1) {
    line.lim = base.lim;
  }

  InheritLineEnd(line.headEnd, base.headEnd);
  InheritLineEnd(line.tailEnd, base.tailEnd);
}

// Belongs after inheritance: once the default is in, InheritSolidFill finds the colour set and the
// base no longer gets through.
u32 SetDefaultSolidColor(EG_ColorChoice& colour, u32 rgb, u32 alpha) {
  if (colour.rgb == kNoColour) SetColorRgb(colour, rgb);
  if (colour.alpha > kOpaque) colour.alpha = alpha;
  return colour.rgb;
}

void CopyFillFromStyle(EG_FillProperties& to, const EG_FillProperties& from) {
  if (&to == &from) return;
  std::shared_ptr<CT_BlipFillProperties> blip;
  if (from.kind == kRowBlipFill && from.blipFill) {
    // This copy still points at the source's blip, so the next step gives it one of its own.
    blip = std::make_shared<CT_BlipFillProperties>(*from.blipFill);
    if (from.blipFill->blip) {
      blip->blip = std::make_shared<CT_Blip>();
      CopyBlip(*blip->blip, *from.blipFill->blip);
    }
  }
  // Replaces all of `to`, blipFill included, so the picture record can be put in only afterwards.
  CopyLineFill(to, from);
  to.blipFill = std::move(blip);
}

void CopyFillChoice(EG_FillProperties& to, const EG_FillProperties& from) {
  if (&to == &from) return;
  CopyLineFill(to, from);
}

void CopyLineFromStyle(CT_LineProperties& to, const CT_LineProperties& from) {
  if (&to == &from) return;
  CopyFillChoice(to.fill, from.fill);
  to.dash = from.dash;
  to.prstDash = from.prstDash;
  to.custDash = CopyOf(from.custDash);
  to.join = from.join;
  to.lim = from.lim;
  to.headEnd = from.headEnd;
  to.tailEnd = from.tailEnd;
  to.w = from.w;
  to.cap = from.cap;
  to.cmpd = from.cmpd;
  to.algn = from.algn;
}

void CopyGradientFill(CT_GradientFillProperties& to, const CT_GradientFillProperties& from) {
  if (&to == &from) return;
  if (from.gsLst) {
    auto list = MakeGradientStopList();
    CopyGradientStopList(*list, *from.gsLst);
    to.gsLst = std::move(list);
  } else {
    to.gsLst.reset();
  }
  to.shade = CopyOf(from.shade);
  to.tileRect = from.tileRect;
  to.flip = from.flip;
  to.rotWithShape = from.rotWithShape;
}

void CopyGradientStopList(CT_GradientStopList& to, const CT_GradientStopList& from) {
  if (&to == &from) return;
  std::vector<std::shared_ptr<CT_GradientStop>> stops;
  stops.reserve(from.gs.size());
  for (const auto& stop : from.gs) {
    if (!stop) continue;
    auto copy = std::make_shared<CT_GradientStop>();
    CopyColorRecord(copy->color, stop->color);
    copy->pos = stop->pos;
    stops.push_back(std::move(copy));
  }
  to.gs = std::move(stops);
}

void CopyPatternColors(CT_PatternFillProperties& to, const CT_PatternFillProperties& from) {
  if (&to == &from) return;
  CopyColorRecord(to.fgClr, from.fgClr);
  CopyColorRecord(to.bgClr, from.bgClr);
  to.prst = from.prst;
}

void CopyColorRecord(EG_ColorChoice& to, const EG_ColorChoice& from) {
  if (&to != &from) to = from;
}

void CopyBlip(CT_Blip& to, const CT_Blip& from) {
  if (&to != &from) to = from;
}

void CopyDashStopList(CT_DashStopList& to, const CT_DashStopList& from) {
  if (&to != &from) to = from;
}

// Leaves at least two stops, in ascending position and with alpha no higher than kOpaque. The
// first two are repaired, later ones are dropped when unusable. An empty list becomes a stop at 0
// and one at 100000. The list and its stops change in place, for every gradient that shares them.
void NormalizeGradientStops(CT_GradientFillProperties& gradient) {
  if (!gradient.gsLst) gradient.gsLst = MakeGradientStopList();
  auto& stops = gradient.gsLst->gs;
  std::erase(stops, nullptr);
  // Sorting merges equal positions and can bring two stops down to one, so the filling up to two
  // comes after it.
  if (stops.size() > 1) SortGradientStops(*gradient.gsLst);
  while (stops.size() < 2) stops.push_back(MakeUnsetStop());

  CT_GradientStop& first = *stops[0];
  if (first.pos > 100000) first.pos = 0;
  if (first.color.rgb == kNoColour) SetColorRgb(first.color, kBlack);
  LimitAlpha(first.color);

  CT_GradientStop& second = *stops[1];
  if (second.color.rgb == kNoColour) SetColorRgb(second.color, kWhite);
  LimitAlpha(second.color);
  // Positions ascend, so all stops behind this one are out of range too and can go.
  if (second.pos > 100000) {
    second.pos = 100000;
    stops.resize(2);
    return;
  }
  // The first unusable stop ends the list, even if good ones follow: 0, 50000, 70000 without a
  // colour and 100000 leave 0 and 50000.
  for (size_t i = 2; i < stops.size(); ++i) {
    if (stops[i]->color.rgb == kNoColour || stops[i]->pos > 100000) {
      stops.resize(i);
      return;
    }
    LimitAlpha(stops[i]->color);
  }
}

void SortGradientStops(CT_GradientStopList& list) {
  auto& stops = list.gs;
  std::erase(stops, nullptr);
  // Stability keeps stops of equal position in list order, which the merging below relies on: A at
  // 0, B at 50000 and C at 50000 end as A and C.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const auto& a, const auto& b) { return a->pos < b->pos; });
  // Of equal positions the stop that came last stays.
  std::vector<std::shared_ptr<CT_GradientStop>> kept;
  kept.reserve(stops.size());
  for (auto& stop : stops) {
    if (!kept.empty() && kept.back()->pos == stop->pos) kept.back() = std::move(stop);
    else kept.push_back(std::move(stop));
  }
  stops = std::move(kept);
}

std::shared_ptr<CT_GradientStopList> MakeGradientStopList() { return std::make_shared<CT_GradientStopList>(); }

void ApplyStyleRefColor(EG_ColorChoice& colour, const EG_ColorChoice& reference,
                        const std::vector<ColorTransform>& transforms) {
  if (colour.element == kRowSchemeClr && colour.schemeIndex == kPlaceholderScheme) {
    // The transforms may be the colour's own list, which the copy replaces.
    const std::vector<ColorTransform> own = transforms;
    // The assignment brings the reference's own transform list along; the final clear drops it
    // again.
    colour = reference;
    if (!own.empty()) ApplyColorTransformList(colour, own);
  }
  colour.transforms.clear();
}

}  // namespace qo::ooxml
