// Reads wps:bodyPr into the shape's text body record: rotation, overflow, direction,
// wrapping, insets, columns and the autofit element.
#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "markup/measures.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }

// The keyword tables of wps:bodyPr; a field keeps its value for a word not found.
constexpr const char16_t* kVertOverflows[] = {u"clip", u"ellipsis", u"overflow"};
constexpr const char16_t* kHorzOverflows[] = {u"clip", u"overflow"};
constexpr const char16_t* kVerticalTypes[] = {u"eaVert",  u"horz",        u"mongolianVert", u"vert",
                                              u"vert270", u"wordArtVert", u"wordArtVertRtl"};
constexpr const char16_t* kWrapTypes[] = {u"none", u"square"};
constexpr const char16_t* kAnchorTypes[] = {u"b", u"ctr", u"dist", u"just", u"t"};
constexpr u32 kVertOverflowRows = 3, kHorzOverflowRows = 2, kVerticalTypeRows = 7, kWrapTypeRows = 2,
              kAnchorTypeRows = 5;
static_assert(std::size(kVertOverflows) == kVertOverflowRows && std::size(kHorzOverflows) == kHorzOverflowRows &&
              std::size(kVerticalTypes) == kVerticalTypeRows && std::size(kWrapTypes) == kWrapTypeRows &&
              std::size(kAnchorTypes) == kAnchorTypeRows);
static_assert(IsStrictlySorted(kVertOverflows, kVertOverflowRows) &&
              IsStrictlySorted(kHorzOverflows, kHorzOverflowRows) &&
              IsStrictlySorted(kVerticalTypes, kVerticalTypeRows) && IsStrictlySorted(kWrapTypes, kWrapTypeRows) &&
              IsStrictlySorted(kAnchorTypes, kAnchorTypeRows));

constexpr i32 kMinBodyColumns = 1, kMaxBodyColumns = 16;

void SetKeyword(i32& field, const std::u16string& value, const char16_t* const* table, u32 rows) {
  const i32 index = FindKeyword(value.c_str(), table, rows);
  if (index >= 0) field = index;
}

// Present sets the flag; a value the parser accepts then replaces it.
void SetBoolean(bool& field, const std::u16string& value) {
  field = true;
  ParseOnOffValue(value, &field);
}

void SetInset(i32& field, const std::u16string& value) {
  i32 v = 0;
  if (ParseIntegerOrMeasure(value, &v)) field = v < 0 ? 0 : v;
}

}  // namespace

void CImport::OnBodyProps(ooxml::CT_TextBodyProperties& body) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    const i32 row = c.attributeRow;
    const std::u16string& v = c.value;
    if (row == Attr(u"rot")) {
      ParseInteger(v, &body.rot);
    } else if (row == Attr(u"spcFirstLastPara")) {
      SetBoolean(body.spcFirstLastPara, v);
    } else if (row == Attr(u"rtlCol")) {
      SetBoolean(body.rtlCol, v);
    } else if (row == Attr(u"fromWordArt")) {
      SetBoolean(body.fromWordArt, v);
    } else if (row == Attr(u"anchorCtr")) {
      SetBoolean(body.anchorCtr, v);
    } else if (row == Attr(u"forceAA")) {
      SetBoolean(body.forceAA, v);
    } else if (row == Attr(u"upright")) {
      SetBoolean(body.upright, v);
    } else if (row == Attr(u"compatLnSpc")) {
      SetBoolean(body.compatLnSpc, v);
    } else if (row == Attr(u"vertOverflow")) {
      SetKeyword(body.vertOverflow, v, kVertOverflows, kVertOverflowRows);
    } else if (row == Attr(u"horzOverflow")) {
      SetKeyword(body.horzOverflow, v, kHorzOverflows, kHorzOverflowRows);
    } else if (row == Attr(u"vert")) {
      SetKeyword(body.vert, v, kVerticalTypes, kVerticalTypeRows);
    } else if (row == Attr(u"wrap")) {
      SetKeyword(body.wrap, v, kWrapTypes, kWrapTypeRows);
    } else if (row == Attr(u"anchor")) {
      SetKeyword(body.anchor, v, kAnchorTypes, kAnchorTypeRows);
    } else if (row == Attr(u"lIns")) {
      SetInset(body.lIns, v);
    } else if (row == Attr(u"tIns")) {
      SetInset(body.tIns, v);
    } else if (row == Attr(u"rIns")) {
      SetInset(body.rIns, v);
    } else if (row == Attr(u"bIns")) {
      SetInset(body.bIns, v);
    } else if (row == Attr(u"numCol")) {
      i32 n = 0;
      body.numCol = ParseInteger(v, &n) && n >= kMinBodyColumns && n <= kMaxBodyColumns ? n : kMinBodyColumns;
    } else if (row == Attr(u"spcCol")) {
      ReadNonNegativeInteger(v, &body.spcCol);
    }
  }
  SetDrawingTarget(&body);
  InstallChildHandlers(AsChildHandler(&CImport::OnBodyPropsChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnBodyPropsChild() {
  auto* body = static_cast<ooxml::CT_TextBodyProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!body || !IsDrawingMain(f.namespaceRow)) return;
  // The autofit element's own attributes are not kept.
  const i32 row = f.elementRow;
  if (row == Row(u"noAutofit") || row == Row(u"normAutofit") || row == Row(u"spAutoFit")) body->autofit = row;
}

}  // namespace qo
