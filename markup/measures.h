// Typed attribute readers for lengths (twips, half-points, EMU, universal measures),
// percentages, angles, VML fractions, colours and language ids. Every reader returns
// false and leaves its output unchanged when the text is not of an accepted form.
#pragma once

#include <string>

#include "platform/winapi.h"

namespace qo {

// What "auto" reads as: no colour of its own (the host format has its own marker).
constexpr u32 kColorValueAuto = 0xFF000000;

struct UniversalUnit {
  const char16_t* name;
  u32 emuPerUnit;
};
inline constexpr UniversalUnit UniversalUnitTable[] = {
    {u"cm", 360000}, {u"in", 914400}, {u"mm", 36000}, {u"pc", 152400}, {u"pi", 152400}, {u"pt", 12700},
};

struct HtmlColor {
  const char16_t* name;
  u32 color;  // COLORREF 0x00BBGGRR
};
inline constexpr HtmlColor HtmlColorTable[] = {
    {u"aqua", 0xFFFF00},   {u"black", 0x000000}, {u"blue", 0xFF0000},   {u"fuchsia", 0xFF00FF},
    {u"gray", 0x808080},   {u"green", 0x008000}, {u"lime", 0x00FF00},   {u"maroon", 0x000080},
    {u"navy", 0x800000},   {u"olive", 0x008080}, {u"purple", 0x800080}, {u"red", 0x0000FF},
    {u"silver", 0xC0C0C0}, {u"teal", 0x808000},  {u"white", 0xFFFFFF},  {u"yellow", 0x00FFFF},
};

struct SystemColor {
  const char16_t* name;
  i32 index;  // GetSysColor index
};
inline constexpr SystemColor SystemColorTable[] = {
    {u"3dDkShadow", 21},
    {u"3dLight", 22},
    {u"activeBorder", 10},
    {u"activeCaption", 2},
    {u"appWorkspace", 12},
    {u"background", 1},
    {u"btnFace", 15},
    {u"btnHighlight", 20},
    {u"btnShadow", 16},
    {u"btnText", 18},
    {u"captionText", 9},
    {u"gradientActiveCaption", 27},
    {u"gradientInactiveCaption", 28},
    {u"grayText", 17},
    {u"highlight", 13},
    {u"highlightText", 14},
    {u"hotLight", 26},
    {u"inactiveBorder", 11},
    {u"inactiveCaption", 3},
    {u"inactiveCaptionText", 19},
    {u"infoBk", 24},
    {u"infoText", 23},
    {u"menu", 4},
    {u"menuBar", 30},
    {u"menuHighlight", 29},
    {u"menuText", 7},
    {u"scrollBar", 0},
    {u"window", 5},
    {u"windowFrame", 6},
    {u"windowText", 8},
};

// Core conversions. factor is the EMU per unit of a number without unit; 0 requires one.
bool ParseUniversalMeasure(const char16_t* text, u64* emu, u32 factor);
bool UniversalMeasureToTwips(const std::u16string& text, u32* twips, u32 factor);
bool SignedUniversalMeasureToTwips(const std::u16string& text, i32* twips, u32 factor);
// (emu + 317) / 635 truncated toward zero; false when the sum leaves the 32-bit range.
bool TwipsFromEmu(i64 emu, i32* twips);
i32 SystemColorId(u32 row);

bool ReadTwipsMeasure(const std::u16string& text, u32* out);
bool ReadSignedTwipsMeasure(const std::u16string& text, i32* out);
bool ReadHalfPointsOrMeasure(const std::u16string& text, u32* out);
bool ReadSignedHalfPointsMeasure(const std::u16string& text, i32* out);
bool ParseIntegerOrMeasure(const std::u16string& text, i32* out);
bool ReadNonNegativeInteger(const std::u16string& text, u32* out);
bool ReadCoordinate(const std::u16string& text, i64* out);
bool ReadPositiveCoordinate(const std::u16string& text, u32* out);
bool ReadPositiveCoordinate64(const std::u16string& text, u64* out);
bool ReadAngle(const std::u16string& text, u32* out);
bool ReadPercentage(const std::u16string& text, i32* out, bool percentOnly);
bool ReadFixedPercentage(const std::u16string& text, i32* out, bool percentOnly);
bool ReadPositivePercentage(const std::u16string& text, u32* out, bool percentOnly);
bool ReadNonNegativePercentage(const std::u16string& text, u32* out, bool percentOnly);
// type: 0 plain number, 1 twips, 2 thousandths of a percent.
bool ParseMeasurementOrPercent(const std::u16string& text, u32* value, u32* type);
bool ReadMeasurementOrPercent(const std::u16string& text, u32* value, u32* type);
bool ReadZoomPercent(const std::u16string& text, u32* out, bool percentOnly);
bool VmlFractionToFixed(const std::u16string& text, u32* out);
bool ReadHexColorOrAuto(const std::u16string& text, u32* out);
bool ParseHexColor(const std::u16string& text, u32* out);
bool ParseVmlColor(const std::u16string& text, u32* out);
bool ReadSystemColor(const std::u16string& text, u32* out);
bool ReadLanguageId(const std::u16string& text, u32* out);

}  // namespace qo
