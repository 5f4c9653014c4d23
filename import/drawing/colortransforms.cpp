/*
 * Applies DrawingML colour transforms to a colour record in list order, so each one works on the
 * result of the one before. The arithmetic does not check its values; a transform has to pass
 * TransformAccepts, which goes by the kind of its row, before it is applied. A channel change
 * edits rgb and recomputes the HSL triple, while a change of hue, saturation or lightness
 * recomputes rgb, so the two forms stay in step. Alpha is kept apart from both.
 */
#include "import/drawing/colortransforms.h"

#include <algorithm>

#include "foundation/gdi.h"
#include "platform/muldiv.h"

namespace qo::ooxml {

namespace {

struct TransformKind {
  u32 row;
  TransformValue kind;
};

// A row without an entry here is kNone and is refused by TransformAccepts, so a new transform
// needs an entry as well as a branch in ApplyColorTransforms.
constexpr TransformKind kTransformKinds[] = {
    {kRowAlpha, TransformValue::kPositive},     {kRowAlphaMod, TransformValue::kNonNegative},
    {kRowAlphaOff, TransformValue::kFixed},     {kRowRed, TransformValue::kPositive},
    {kRowRedMod, TransformValue::kNonNegative}, {kRowRedOff, TransformValue::kPercentage},
    {kRowGreen, TransformValue::kPositive},     {kRowGreenMod, TransformValue::kNonNegative},
    {kRowGreenOff, TransformValue::kPercentage}, {kRowBlue, TransformValue::kPositive},
    {kRowBlueMod, TransformValue::kNonNegative}, {kRowBlueOff, TransformValue::kPercentage},
    {kRowHue, TransformValue::kAngle},          {kRowHueMod, TransformValue::kNonNegative},
    {kRowHueOff, TransformValue::kInteger},     {kRowSat, TransformValue::kPositive},
    {kRowSatMod, TransformValue::kPercentage},  {kRowSatOff, TransformValue::kPercentage},
    {kRowLum, TransformValue::kPositive},       {kRowLumMod, TransformValue::kPercentage},
    {kRowLumOff, TransformValue::kPercentage},  {kRowShade, TransformValue::kPositive},
    {kRowTint, TransformValue::kPositive},      {kRowInv, TransformValue::kNoValue},
    {kRowComp, TransformValue::kNoValue},       {kRowGray, TransformValue::kNoValue},
};

// 360 degrees in 60000ths of a degree; an angle of 5400000 becomes the hue 0.25.
constexpr double kFullTurn = 21600000.0;

u32 Channel(u32 rgb, int shift) { return rgb >> shift & 0xFF; }

// A channel change also makes an unset colour a real one (high byte 0).
void SetChannel(EG_ColorChoice& c, int shift, i64 value) {
  u32 v = static_cast<u32>(std::clamp<i64>(value, 0, 255));
  // The old channel is cut out before the new one goes in: kNoColour given red 128 becomes
  // 0x00000080.
  c.rgb = (c.rgb & ~(0xFFu << shift) & 0x00FFFFFF) | v << shift;
  ColorRgbToHsl(c);
}

// Rows that are neither red nor green fall through to blue, so pass only channel rows.
int ChannelShift(u32 row) {
  if (row == kRowRed || row == kRowRedMod || row == kRowRedOff) return 0;
  if (row == kRowGreen || row == kRowGreenMod || row == kRowGreenOff) return 8;
  return 16;
}

// An unset alpha counts as opaque, so alphaOff -30000 on it gives 70000.
u32 UnsetAlphaOpaque(u32 alpha) { return std::min(alpha, kOpaque); }

bool IsGrey(u32 rgb) { return Channel(rgb, 0) == Channel(rgb, 8) && Channel(rgb, 8) == Channel(rgb, 16); }

// field must be a member of c, because rgb is then rebuilt from c's own triple.
void SetHsl(EG_ColorChoice& c, double& field, double value) {
  SetClampedUnit(field, value);
  HslToColorRgb(c);
}

}  // namespace

TransformValue TransformValueKind(u32 row) {
  for (const TransformKind& k : kTransformKinds)
    if (k.row == row) return k.kind;
  return TransformValue::kNone;
}

// The value is an i64 so that a number beyond the 32-bit range can be refused here, before it has
// to fit ColorTransform's i32.
bool TransformAccepts(u32 row, i64 value) {
  switch (TransformValueKind(row)) {
    case TransformValue::kNone: return false;
    case TransformValue::kNoValue: return true;
    case TransformValue::kPositive: return value >= 0 && value <= 100000;
    case TransformValue::kNonNegative: return value >= 0 && value <= INT32_MAX;
    case TransformValue::kFixed: return value >= -100000 && value <= 100000;
    case TransformValue::kAngle: return value >= 0 && value <= 21600000;
    case TransformValue::kPercentage:
    case TransformValue::kInteger: return value >= INT32_MIN && value <= INT32_MAX;
  }
  return false;
}

void SetClampedUnit(double& field, double value) { field = std::clamp(value, 0.0, 1.0); }

void SetColorRgb(EG_ColorChoice& c, u32 rgb) {
  c.rgb = rgb;
  ColorRgbToHsl(c);
}

void ColorRgbToHsl(EG_ColorChoice& c) {
  // Caught before the conversion, since the low three bytes of kNoColour would otherwise be read
  // as black.
  if (c.rgb == kNoColour) {
    c.hue = c.saturation = c.lightness = 0;
    return;
  }
  RgbToHsl(c.rgb, &c.hue, &c.saturation, &c.lightness);
}

void HslToColorRgb(EG_ColorChoice& c) {
  // The counterpart of ColorRgbToHsl: three zeros stand for no colour.
  if (c.hue == 0 && c.saturation == 0 && c.lightness == 0) {
    c.rgb = kNoColour;
    return;
  }
  c.rgb = HslToRgb(c.hue, c.saturation, c.lightness);
}

void ApplyColorTransforms(EG_ColorChoice& c, const ColorTransform& t) {
  const u32 row = t.element;
  const i32 v = t.value;
  const double pct = v / 100000.0;
  if (row == kRowAlpha) {
    // v is not negative for an accepted alpha; a negative one would wrap to a large number and end
    // up opaque.
    c.alpha = std::min(static_cast<u32>(v), kOpaque);
  } else if (row == kRowAlphaMod) {
    // 80000 modulated by 50000 gives 40000; a factor above 100000 can raise alpha no further than
    // kOpaque.
    c.alpha = std::min(static_cast<u32>(MulDiv(static_cast<i32>(UnsetAlphaOpaque(c.alpha)), v, 100000)),
                       kOpaque);
  } else if (row == kRowAlphaOff) {
    c.alpha = static_cast<u32>(std::clamp<i64>(i64{UnsetAlphaOpaque(c.alpha)} + v, 0, kOpaque));
  } else if (row == kRowRed || row == kRowGreen || row == kRowBlue) {
    SetChannel(c, ChannelShift(row), std::min(255, MulDiv(255, v, 100000)));
  } else if (row == kRowRedMod || row == kRowGreenMod || row == kRowBlueMod) {
    int shift = ChannelShift(row);
    SetChannel(c, shift, std::min(255, MulDiv(static_cast<i32>(Channel(c.rgb, shift)), v, 100000)));
  } else if (row == kRowRedOff || row == kRowGreenOff || row == kRowBlueOff) {
    int shift = ChannelShift(row);
    // The offset is a share of the full 255, not of the present channel: 100 with an offset of
    // 20000 becomes 100 + 51 = 151.
    SetChannel(c, shift, i64{Channel(c.rgb, shift)} + MulDiv(255, v, 100000));
  } else if (row == kRowHue) {
    SetHsl(c, c.hue, v / kFullTurn);
  } else if (row == kRowHueMod) {
    SetHsl(c, c.hue, c.hue * pct);
  } else if (row == kRowHueOff) {
    // Hue stops at the ends and does not wrap: 0.9 plus a quarter turn gives 1.0, not 0.15.
    SetHsl(c, c.hue, c.hue + v / kFullTurn);
  } else if (row == kRowSat) {
    SetHsl(c, c.saturation, pct);
  } else if (row == kRowSatMod) {
    SetHsl(c, c.saturation, c.saturation * pct);
  } else if (row == kRowSatOff) {
    SetHsl(c, c.saturation, c.saturation + pct);
  } else if (row == kRowLum) {
    SetHsl(c, c.lightness, pct);
  } else if (row == kRowLumMod || row == kRowShade) {
    SetHsl(c, c.lightness, c.lightness * pct);
  } else if (row == kRowLumOff) {
    SetHsl(c, c.lightness, c.lightness + pct);
  } else if (row == kRowTint) {
    // Moves lightness toward 1: 0.4 with 50000 gives 0.2 + 0.5 = 0.7, and 100000 changes nothing.
    SetHsl(c, c.lightness, c.lightness * pct + (1 - pct));
  } else if (row == kRowInv) {
    // Without this test the inversion would turn no colour into white.
    if (c.rgb == kNoColour) return;
    SetColorRgb(c, ~c.rgb & 0x00FFFFFF);
  } else if (row == kRowComp || row == kRowGray) {
    // A grey stays as it is; the complement below would make it black, as its three differences
    // are all 0.
    if (c.rgb == kNoColour || IsGrey(c.rgb)) return;
    u32 r = Channel(c.rgb, 0), g = Channel(c.rgb, 8), b = Channel(c.rgb, 16);
    if (row == kRowComp) {
      // Each channel becomes its distance from the largest: (200, 100, 50) gives (0, 100, 150).
      u32 m = std::max({r, g, b});
      SetColorRgb(c, (m - r) | (m - g) << 8 | (m - b) << 16);
    } else {
      // A plain average, cut to a whole number: (200, 100, 50) gives 350 / 3 = 116 in each
      // channel.
      u32 grey = (r + g + b) / 3;
      SetColorRgb(c, grey | grey << 8 | grey << 16);
    }
  }
}

void ApplyColorTransformList(EG_ColorChoice& c, const std::vector<ColorTransform>& list) {
  for (const ColorTransform& t : list) ApplyColorTransforms(c, t);
}

}  // namespace qo::ooxml
