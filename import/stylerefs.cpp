// Reads wps:style: a line or fill reference into the theme's style lists copies that
// entry with the reference colour in its placeholders, and at the style's end the shape
// takes from it what its own outline and fill leave unset.
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/inherit.h"
#include "import/drawing/records.h"
#include "import/import.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }

// fillRef indexes from 1001 name the background fills.
constexpr u32 kBackgroundFillBase = 1000;

// The placeholders of a copied fill take the reference colour, each with the transforms
// its theme colour carried.
void ApplyReferenceColor(ooxml::EG_FillProperties& fill, const ooxml::EG_FillProperties& theme,
                         const ooxml::EG_ColorChoice& reference) {
  if (fill.kind == Row(u"gradFill")) {
    if (!fill.gradFill || !fill.gradFill->gsLst || !theme.gradFill || !theme.gradFill->gsLst) return;
    const auto& stops = fill.gradFill->gsLst->gs;
    const auto& themeStops = theme.gradFill->gsLst->gs;
    for (size_t i = 0; i < stops.size() && i < themeStops.size(); ++i) {
      if (!stops[i] || !themeStops[i]) break;
      ooxml::ApplyStyleRefColor(stops[i]->color, reference, themeStops[i]->color.transforms);
    }
  } else if (fill.kind == Row(u"solidFill")) {
    if (fill.solidFill && theme.solidFill)
      ooxml::ApplyStyleRefColor(fill.solidFill->color, reference, theme.solidFill->color.transforms);
  }
}

}  // namespace

const ooxml::EG_FillProperties* CImport::ThemeFillOfReference(u32 idx) const {
  // 0 and 1000 ask for no fill.
  if (idx == 0 || idx == kBackgroundFillBase) return nullptr;
  const std::vector<std::shared_ptr<ooxml::EG_FillProperties>>* list = &themeFillStyles;
  if (idx > kBackgroundFillBase) {
    list = &themeBgFillStyles;
    idx -= kBackgroundFillBase;
  }
  if (idx > list->size()) return nullptr;
  return (*list)[idx - 1].get();
}

const ooxml::CT_LineProperties* CImport::ThemeLineOfReference(u32 idx) const {
  if (idx == 0 || idx > themeLineStyles.size()) return nullptr;
  return themeLineStyles[idx - 1].get();
}

void CImport::BeginShapeStyle() {
  currentShapeStyle = std::make_shared<ooxml::CT_ShapeStyle>();
  SetDrawingTarget(currentShapeStyle.get());
  InstallChildHandlers(&CImport::OnStyleMatrixRef, &CImport::ApplyShapeStyle);
}

void CImport::OnStyleMatrixRef() {
  ooxml::CT_ShapeStyle* style = currentShapeStyle.get();
  const ElementFrame& f = CurrentFrame();
  if (!style || !IsDrawingMain(f.namespaceRow)) return;
  const bool line = f.elementRow == Row(u"lnRef");
  if (!line && f.elementRow != Row(u"fillRef")) return;
  bool found = false;
  u32 idx = 0;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow == f.namespaceRow && c.attributeRow == Attr(u"idx")) found = ParseUInt32(c.value, &idx);
  }
  if (!found) return;
  ooxml::CT_StyleMatrixReference& reference = line ? style->lnRef : style->fillRef;
  reference.idx = static_cast<i32>(idx);  // read back as unsigned
  if (line ? !ThemeLineOfReference(idx) : !ThemeFillOfReference(idx)) return;
  BeginColorChoice(reference.color, AsEndHandler(line ? &CImport::OnLineRefEnd : &CImport::OnFillRefEnd));
}

void CImport::OnFillRefEnd(u32) {
  ooxml::CT_ShapeStyle* style = currentShapeStyle.get();
  if (!style) return;
  const ooxml::EG_FillProperties* theme = ThemeFillOfReference(static_cast<u32>(style->fillRef.idx));
  if (!theme) return;
  ooxml::CopyFillFromStyle(style->fill, *theme);
  if (style->fillRef.color.element >= 0) ApplyReferenceColor(style->fill, *theme, style->fillRef.color);
}

void CImport::OnLineRefEnd(u32) {
  ooxml::CT_ShapeStyle* style = currentShapeStyle.get();
  if (!style) return;
  const ooxml::CT_LineProperties* theme = ThemeLineOfReference(static_cast<u32>(style->lnRef.idx));
  if (!theme) return;
  ooxml::CopyLineFromStyle(style->ln, *theme);
  if (style->lnRef.color.element >= 0) ApplyReferenceColor(style->ln.fill, theme->fill, style->lnRef.color);
}

void CImport::ApplyShapeStyle(u32) {
  const std::shared_ptr<ooxml::CT_ShapeStyle> style = std::move(currentShapeStyle);
  if (!style) return;
  // A reference outside the theme's lists contributes nothing: the shape keeps its own line.
  if (ThemeLineOfReference(static_cast<u32>(style->lnRef.idx))) MergeStyleLine(style->ln);
  if (currentShape && currentShape->records && currentShape->records->shapeRecord)
    ooxml::InheritFillProperties(currentShape->records->shapeRecord->spPr.fill, style->fill);
}

}  // namespace qo
