// Builders of the shared DrawingML records.
#include "import/drawing/records.h"

namespace qo::ooxml {

// Builds shared records with their constructed values and, where a parent is passed in, hangs the
// new record into it. The pointer returned is then the parent's own, so what a caller writes
// through it shows in the parent.
std::shared_ptr<CT_NonVisualDrawingProps> MakeNonVisualDrawingProps() {
  return std::make_shared<CT_NonVisualDrawingProps>();
}

std::shared_ptr<CT_SolidColorFillProperties> MakeSolidFill() {
  return std::make_shared<CT_SolidColorFillProperties>();
}

std::shared_ptr<CT_GradientFillProperties> MakeGradientFill() {
  return std::make_shared<CT_GradientFillProperties>();
}

// Replaces an earlier shade. The new kind stays as constructed until the caller sets it, and
// InheritGradientFill needs it to tell lin from path.
std::shared_ptr<EG_ShadeProperties> MakeShadeProperties(CT_GradientFillProperties& gradient) {
  gradient.shade = std::make_shared<EG_ShadeProperties>();
  return gradient.shade;
}

std::shared_ptr<CT_PatternFillProperties> MakePatternFill() {
  return std::make_shared<CT_PatternFillProperties>();
}

std::shared_ptr<CT_LineProperties> MakeLineProperties() {
  return std::make_shared<CT_LineProperties>();
}

std::shared_ptr<CT_GeomGuideList> MakeGeomGuideList() { return std::make_shared<CT_GeomGuideList>(); }

std::shared_ptr<CT_XYAdjustHandle> MakeXYAdjustHandle() {
  return std::make_shared<CT_XYAdjustHandle>();
}

std::shared_ptr<CT_PolarAdjustHandle> MakePolarAdjustHandle() {
  return std::make_shared<CT_PolarAdjustHandle>();
}

std::shared_ptr<CT_BackgroundFormatting> MakeBackgroundFormatting(CT_WordprocessingCanvas& canvas) {
  canvas.bg = std::make_shared<CT_BackgroundFormatting>();
  return canvas.bg;
}

std::shared_ptr<CT_SolidColorFillProperties> SetSolidFillChoice(EG_FillProperties& fill) {
  fill.solidFill = MakeSolidFill();
  // kind decides which record counts: CopyLineFill copies only the one it names, so an earlier
  // gradFill may stay behind.
  fill.kind = static_cast<i32>(ElementRow(u"solidFill"));
  return fill.solidFill;
}

}  // namespace qo::ooxml
