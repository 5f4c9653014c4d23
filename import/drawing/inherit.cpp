#include "import/drawing/inherit.h"

namespace qo::ooxml {

void InheritFillProperties(EG_FillProperties&, const EG_FillProperties&) {}
void InheritGradientFill(CT_GradientFillProperties&, const CT_GradientFillProperties&) {}
void InheritPatternFill(CT_PatternFillProperties&, const CT_PatternFillProperties&) {}
u32 InheritSolidFill(EG_ColorChoice& colour, const EG_ColorChoice&) { return colour.rgb; }
void InheritLineProperties(CT_LineProperties&, const CT_LineProperties&) {}
u32 SetDefaultSolidColor(EG_ColorChoice& colour, u32, u32) { return colour.rgb; }
void CopyFillFromStyle(EG_FillProperties&, const EG_FillProperties&) {}
void CopyFillChoice(EG_FillProperties&, const EG_FillProperties&) {}
void CopyLineFromStyle(CT_LineProperties&, const CT_LineProperties&) {}
void CopyGradientFill(CT_GradientFillProperties&, const CT_GradientFillProperties&) {}
void CopyGradientStopList(CT_GradientStopList&, const CT_GradientStopList&) {}
void CopyPatternColors(CT_PatternFillProperties&, const CT_PatternFillProperties&) {}
void CopyColorRecord(EG_ColorChoice&, const EG_ColorChoice&) {}
void CopyBlip(CT_Blip&, const CT_Blip&) {}
void CopyDashStopList(CT_DashStopList&, const CT_DashStopList&) {}
void NormalizeGradientStops(CT_GradientFillProperties&) {}
void SortGradientStops(CT_GradientStopList&) {}
std::shared_ptr<CT_GradientStopList> MakeGradientStopList() { return std::make_shared<CT_GradientStopList>(); }
void ApplyStyleRefColor(EG_ColorChoice&, const EG_ColorChoice&, const std::vector<ColorTransform>&) {}

}  // namespace qo::ooxml
