// Reads the DrawingML fill elements (a:noFill, a:solidFill, a:gradFill, a:blipFill,
// a:pattFill, a:grpFill) into a fill choice, as read: the host colours come later.
#include <memory>
#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "foundation/vocabulary/fillwords.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "markup/measures.h"

namespace qo {

namespace {

// Turns the fill element being read into a record inside the caller's fill choice, matching names
// as table rows worked out at compile time. BeginFillProperties picks the kind and hands over to a
// Begin method, which reads the attributes, names its record as the drawing target and installs a
// handler for the children. That handler gets the record back from currentTarget by an unchecked
// cast, so the type given to SetDrawingTarget and the type in the handler must change together.
// Colours are handed to BeginColorChoice, with RestoreParentHandler to run at the end.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// Transitional and strict documents use different namespaces for the same elements; both lead to
// the same records.
bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }

// A boolean attribute stored 0 or 1; a value the parser rejects counts as true.
i32 OnOffAttribute(const std::u16string& value) {
  bool on = true;
  ParseOnOffValue(value, &on);
  return on ? 1 : 0;
}

}  // namespace

// False means the element is no fill known here: fill and eventFlags are as they were. On true the
// kind is set and the event is marked consumed; noFill and grpFill are told by the kind alone and
// get no record.
bool CImport::BeginFillProperties(ooxml::EG_FillProperties& fill) {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingMain(f.namespaceRow)) return false;
  const i32 row = f.elementRow;
  if (row == Row(u"noFill") || row == Row(u"grpFill")) {
    // Nothing more to read.
  } else if (row == Row(u"solidFill")) {
    // The record is stored in fill before its colour is passed on by reference, because later
    // parser events write through that reference after this method has returned.
    fill.solidFill = ooxml::MakeSolidFill();
    BeginColorChoice(fill.solidFill->color, &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"gradFill")) {
    fill.gradFill = ooxml::MakeGradientFill();
    BeginGradientFill(*fill.gradFill);
  } else if (row == Row(u"blipFill")) {
    fill.blipFill = std::make_shared<ooxml::CT_BlipFillProperties>();
    BeginBlipFill(*fill.blipFill);
  } else if (row == Row(u"pattFill")) {
    fill.pattFill = ooxml::MakePatternFill();
    BeginPatternFill(*fill.pattFill);
  } else {
    return false;
  }
  // A later fill element replaces the kind only; the records of other forms stay.
  fill.kind = row;
  eventFlags |= kEventConsumed;
  return true;
}

void CImport::BeginGradientFill(ooxml::CT_GradientFillProperties& gradient) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    // An attribute counts when its namespace row equals that of the element itself; the same name
    // in another namespace is passed over.
    if (c.namespaceRow != ns) continue;
    if (c.attributeRow == Attr(u"flip")) {
      gradient.flip = FindKeywordN(c.value, fill_words::FlipWords, fill_words::kFlipRows, false);
    } else if (c.attributeRow == Attr(u"rotWithShape")) {
      gradient.rotWithShape = OnOffAttribute(c.value);
    }
  }
  SetDrawingTarget(&gradient);
  InstallChildHandlers(AsChildHandler(&CImport::OnGradientFillChild), &SaxReadingCore::RestoreParentHandler);
}

// gsLst and path open a further level with a target and handler of their own, while lin is
// finished within this call. An unknown child changes nothing.
void CImport::OnGradientFillChild() {
  auto* gradient = static_cast<ooxml::CT_GradientFillProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!gradient || !IsDrawingMain(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"gsLst")) {
    // A second gsLst replaces the first one together with its stops.
    gradient->gsLst = std::make_shared<ooxml::CT_GradientStopList>();
    SetDrawingTarget(gradient->gsLst.get());
    InstallChildHandlers(AsChildHandler(&CImport::OnGradientStopListChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"lin")) {
    // lin and path use the same record type; kind holds the element row and tells them apart.
    ooxml::EG_ShadeProperties& shade = *ooxml::MakeShadeProperties(*gradient);
    shade.kind = row;
    while (NextAttribute()) {
      const AttributeCursor& c = attributeCursor;
      if (c.namespaceRow != f.namespaceRow) continue;
      if (c.attributeRow == Attr(u"ang")) {
        u32 angle;
        // angle has no value until ReadAngle succeeds, so text it refuses leaves ang untouched.
        if (ReadAngle(c.value, &angle)) shade.ang = static_cast<i32>(angle);
      } else if (c.attributeRow == Attr(u"scaled")) {
        shade.scaled = OnOffAttribute(c.value);
      }
    }
  } else if (row == Row(u"path")) {
    ooxml::EG_ShadeProperties& shade = *ooxml::MakeShadeProperties(*gradient);
    shade.kind = row;
    while (NextAttribute()) {
      const AttributeCursor& c = attributeCursor;
      if (c.namespaceRow == f.namespaceRow && c.attributeRow == Attr(u"path"))
        shade.path = FindKeywordN(c.value, fill_words::ShadePathWords, fill_words::kShadePathRows, false);
    }
    // fillToRect is a child of path, so the shade takes over as target from the gradient.
    SetDrawingTarget(&shade);
    InstallChildHandlers(AsChildHandler(&CImport::OnFillToRectChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"tileRect")) {
    ReadRelativeRect(gradient->tileRect);
  }
}

void CImport::OnGradientStopListChild() {
  auto* list = static_cast<ooxml::CT_GradientStopList*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (list && IsDrawingMain(f.namespaceRow) && f.elementRow == Row(u"gs")) OnGradientStop(*list);
}

void CImport::OnGradientStop(ooxml::CT_GradientStopList& list) {
  // Stops stay in document order; the conversion sorts a copy of its own.
  auto stop = std::make_shared<ooxml::CT_GradientStop>();
  // The list shares ownership from here on, which keeps the stop alive while later events fill its
  // colour and the local pointer is gone.
  list.gs.push_back(stop);
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow == ns && c.attributeRow == Attr(u"pos")) ReadPositivePercentage(c.value, &stop->pos, false);
  }
  BeginColorChoice(stop->color, &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnFillToRectChild() {
  auto* shade = static_cast<ooxml::EG_ShadeProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (shade && IsDrawingMain(f.namespaceRow) && f.elementRow == Row(u"fillToRect")) ReadRelativeRect(shade->fillToRect);
}

void CImport::BeginPatternFill(ooxml::CT_PatternFillProperties& pattern) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow == ns && c.attributeRow == Attr(u"prst"))
      pattern.prst = FindKeywordN(c.value, fill_words::PatternWords, fill_words::kPatternRows, false);
  }
  SetDrawingTarget(&pattern);
  InstallChildHandlers(AsChildHandler(&CImport::OnPatternFillChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnPatternFillChild() {
  auto* pattern = static_cast<ooxml::CT_PatternFillProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!pattern || !IsDrawingMain(f.namespaceRow)) return;
  // An element row can equal one of these two at most, so a single colour choice begins. Both
  // colours are members of the pattern, which has to outlive their reading.
  if (f.elementRow == Row(u"fgClr")) BeginColorChoice(pattern->fgClr, &SaxReadingCore::RestoreParentHandler);
  if (f.elementRow == Row(u"bgClr")) BeginColorChoice(pattern->bgClr, &SaxReadingCore::RestoreParentHandler);
}

}  // namespace qo
