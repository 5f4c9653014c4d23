// Style inheritance between DrawingML fill and line records, and their deep copies: a
// shape's own records take what they leave unset from the theme entry its style names.
#pragma once

#include <memory>
#include <vector>

#include "import/drawing/records.h"

namespace qo::ooxml {

// Unset values of the first record are filled from the base.
void InheritFillProperties(EG_FillProperties& fill, const EG_FillProperties& base);
void InheritGradientFill(CT_GradientFillProperties& gradient, const CT_GradientFillProperties& base);
void InheritPatternFill(CT_PatternFillProperties& pattern, const CT_PatternFillProperties& base);
u32 InheritSolidFill(EG_ColorChoice& colour, const EG_ColorChoice& base);
void InheritLineProperties(CT_LineProperties& line, const CT_LineProperties& base);
// An unset colour takes `rgb` (with its HSL), an unset alpha `alpha`; the colour's rgb.
u32 SetDefaultSolidColor(EG_ColorChoice& colour, u32 rgb, u32 alpha);

// Deep copies: the copy shares no record with its source.
void CopyFillFromStyle(EG_FillProperties& to, const EG_FillProperties& from);
void CopyFillChoice(EG_FillProperties& to, const EG_FillProperties& from);
void CopyLineFromStyle(CT_LineProperties& to, const CT_LineProperties& from);
void CopyGradientFill(CT_GradientFillProperties& to, const CT_GradientFillProperties& from);
void CopyGradientStopList(CT_GradientStopList& to, const CT_GradientStopList& from);
void CopyPatternColors(CT_PatternFillProperties& to, const CT_PatternFillProperties& from);
void CopyColorRecord(EG_ColorChoice& to, const EG_ColorChoice& from);
void CopyBlip(CT_Blip& to, const CT_Blip& from);
void CopyDashStopList(CT_DashStopList& to, const CT_DashStopList& from);

// Before a gradient becomes one colour: a stop list, sorted by position.
void NormalizeGradientStops(CT_GradientFillProperties& gradient);
void SortGradientStops(CT_GradientStopList& list);
std::shared_ptr<CT_GradientStopList> MakeGradientStopList();

// A placeholder colour (phClr) takes the reference colour, then its own transforms
// (`transforms`, taken before the copy); every colour's transform list ends empty.
void ApplyStyleRefColor(EG_ColorChoice& colour, const EG_ColorChoice& reference,
                        const std::vector<ColorTransform>& transforms);

}  // namespace qo::ooxml
