// The arithmetic of DrawingML colour transforms (a:lumMod, a:tint, a:alpha ...) on a colour
// record. Pure: the readers parse the values and call these.
#pragma once

#include <vector>

#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/colorchoice.h"

namespace qo::ooxml {

inline constexpr u32 kRowAlpha = ElementRow(u"alpha");
inline constexpr u32 kRowAlphaMod = ElementRow(u"alphaMod");
inline constexpr u32 kRowAlphaOff = ElementRow(u"alphaOff");
inline constexpr u32 kRowRed = ElementRow(u"red");
inline constexpr u32 kRowRedMod = ElementRow(u"redMod");
inline constexpr u32 kRowRedOff = ElementRow(u"redOff");
inline constexpr u32 kRowGreen = ElementRow(u"green");
inline constexpr u32 kRowGreenMod = ElementRow(u"greenMod");
inline constexpr u32 kRowGreenOff = ElementRow(u"greenOff");
inline constexpr u32 kRowBlue = ElementRow(u"blue");
inline constexpr u32 kRowBlueMod = ElementRow(u"blueMod");
inline constexpr u32 kRowBlueOff = ElementRow(u"blueOff");
inline constexpr u32 kRowHue = ElementRow(u"hue");
inline constexpr u32 kRowHueMod = ElementRow(u"hueMod");
inline constexpr u32 kRowHueOff = ElementRow(u"hueOff");
inline constexpr u32 kRowSat = ElementRow(u"sat");
inline constexpr u32 kRowSatMod = ElementRow(u"satMod");
inline constexpr u32 kRowSatOff = ElementRow(u"satOff");
inline constexpr u32 kRowLum = ElementRow(u"lum");
inline constexpr u32 kRowLumMod = ElementRow(u"lumMod");
inline constexpr u32 kRowLumOff = ElementRow(u"lumOff");
inline constexpr u32 kRowShade = ElementRow(u"shade");
inline constexpr u32 kRowTint = ElementRow(u"tint");
inline constexpr u32 kRowInv = ElementRow(u"inv");
inline constexpr u32 kRowComp = ElementRow(u"comp");
inline constexpr u32 kRowGray = ElementRow(u"gray");

inline constexpr u32 kOpaque = 100000;

// How a transform's value is read and which values it accepts.
enum class TransformValue : u8 {
  kNone,         // not a transform this import applies (gamma, invGamma ...)
  kNoValue,      // inv, comp, gray
  kPositive,     // percentage 0..100000
  kNonNegative,  // percentage 0 and above
  kFixed,        // percentage -100000..100000
  kPercentage,   // any percentage
  kAngle,        // 0..21600000
  kInteger,      // any integer (hueOff)
};
TransformValue TransformValueKind(u32 row);
// True when the transform of that row takes the value (the parsed number).
bool TransformAccepts(u32 row, i64 value);

void SetClampedUnit(double& field, double value);
void SetColorRgb(EG_ColorChoice& c, u32 rgb);
void ColorRgbToHsl(EG_ColorChoice& c);
void HslToColorRgb(EG_ColorChoice& c);

// Applies one accepted transform; rows of other elements change nothing.
void ApplyColorTransforms(EG_ColorChoice& c, const ColorTransform& t);
void ApplyColorTransformList(EG_ColorChoice& c, const std::vector<ColorTransform>& list);

}  // namespace qo::ooxml
