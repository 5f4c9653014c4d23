// Reads a:ln (a shape's outline, or an entry of the theme's line styles) into its line
// record: width, cap, compound and alignment, the line fill, dash, join and line ends.
#include <memory>
#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/vocabulary.h"
#include "foundation/vocabulary/fillwords.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "markup/measures.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }

// A percentage of 0 or more; `absent` when it is missing or rejected.
i32 NonNegativePercentage(const std::u16string& value, i32 absent) {
  u32 v;
  return ReadNonNegativePercentage(value, &v, false) ? static_cast<i32>(v) : absent;
}

}  // namespace

void CImport::BeginLineProperties(ooxml::CT_LineProperties& line) {
  BeginThemeLineProperties(line, &SaxReadingCore::RestoreParentHandler);
}

void CImport::BeginThemeLineProperties(ooxml::CT_LineProperties& line, EndHandler end) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    const i32 at = c.attributeRow;
    if (at == Attr(u"w")) {
      u32 w;
      if (ReadPositiveCoordinate(c.value, &w)) line.w = static_cast<i32>(w);
    } else if (at == Attr(u"cap")) {
      line.cap = FindKeywordN(c.value, fill_words::CapWords, fill_words::kCapRows, false);
    } else if (at == Attr(u"cmpd")) {
      line.cmpd = FindKeywordN(c.value, fill_words::CompoundWords, fill_words::kCompoundRows, false);
    } else if (at == Attr(u"algn")) {
      line.algn = FindKeywordN(c.value, fill_words::PenAlignmentWords, fill_words::kPenAlignmentRows, false);
    }
  }
  SetDrawingTarget(&line);
  InstallChildHandlers(AsChildHandler(&CImport::OnLinePropertiesChild), end);
}

void CImport::OnLinePropertiesChild() {
  auto* line = static_cast<ooxml::CT_LineProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!line || !IsDrawingMain(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"noFill")) {
    line->fill.kind = row;
  } else if (row == Row(u"solidFill")) {
    BeginColorTarget(ooxml::SetSolidFillChoice(line->fill)->color);
  } else if (row == Row(u"gradFill")) {
    line->fill.kind = row;
    line->fill.gradFill = ooxml::MakeGradientFill();
    BeginGradientFill(*line->fill.gradFill);
  } else if (row == Row(u"pattFill")) {
    line->fill.kind = row;
    line->fill.pattFill = ooxml::MakePatternFill();
    BeginPatternFill(*line->fill.pattFill);
  } else if (row == Row(u"prstDash")) {
    // Without val the dash stays as it was.
    while (NextAttribute()) {
      const AttributeCursor& c = attributeCursor;
      if (c.namespaceRow != f.namespaceRow || c.attributeRow != Attr(u"val")) continue;
      line->dash = row;
      line->prstDash = FindKeywordN(c.value, fill_words::PresetDashWords, fill_words::kPresetDashRows, false);
    }
  } else if (row == Row(u"custDash")) {
    line->dash = row;
    line->custDash = std::make_shared<ooxml::CT_DashStopList>();
    SetDrawingTarget(line->custDash.get());
    InstallChildHandlers(AsChildHandler(&CImport::OnDashStop), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"round") || row == Row(u"bevel")) {
    line->join = row;
  } else if (row == Row(u"miter")) {
    line->join = row;
    while (NextAttribute()) {
      const AttributeCursor& c = attributeCursor;
      if (c.namespaceRow == f.namespaceRow && c.attributeRow == Attr(u"lim"))
        line->lim = NonNegativePercentage(c.value, line->lim);
    }
  } else if (row == Row(u"headEnd")) {
    ReadLineEndAttributes(line->headEnd);
  } else if (row == Row(u"tailEnd")) {
    ReadLineEndAttributes(line->tailEnd);
  }
}

void CImport::ReadLineEndAttributes(ooxml::CT_LineEndProperties& end) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    const i32 at = c.attributeRow;
    if (at == Attr(u"type")) {
      end.type = FindKeywordN(c.value, fill_words::LineEndTypeWords, fill_words::kLineEndTypeRows, false);
    } else if (at == Attr(u"w")) {
      end.w = FindKeywordN(c.value, fill_words::LineEndSizeWords, fill_words::kLineEndSizeRows, false);
    } else if (at == Attr(u"len")) {
      end.len = FindKeywordN(c.value, fill_words::LineEndSizeWords, fill_words::kLineEndSizeRows, false);
    }
  }
}

void CImport::OnDashStop() {
  auto* list = static_cast<ooxml::CT_DashStopList*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!list || !IsDrawingMain(f.namespaceRow) || f.elementRow != Row(u"ds")) return;
  ooxml::CT_DashStop stop;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != f.namespaceRow) continue;
    if (c.attributeRow == Attr(u"d")) stop.d = NonNegativePercentage(c.value, 0);
    if (c.attributeRow == Attr(u"sp")) stop.sp = NonNegativePercentage(c.value, 0);
  }
  list->ds.push_back(stop);
}

}  // namespace qo
