// Reads wps:bodyPr into the shape's text body record: rotation, overflow, direction,
// wrapping, insets, columns and the autofit element.
#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/bodywords.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "markup/measures.h"

namespace qo {

namespace {

// Attributes of the body properties element are copied one by one into a caller's record, and then
// a child handler is installed to pick up the autofit choice. Names are matched as vocabulary row
// numbers looked up at compile time, so the parsing loop compares integers, not strings. The
// record becomes the drawing target before the children are read, because the child handler gets
// back to it through currentTarget. Attributes that are absent leave their fields as the caller
// set them.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// Accepts either of two namespace rows, so both forms of the drawing namespace are handled alike.
bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }

constexpr i32 kMinBodyColumns = 1, kMaxBodyColumns = 16;

// A field keeps its value for a word not in the table.
void SetKeyword(i32& field, const std::u16string& value, const char16_t* const* table, u32 rows) {
  // The stored value is the word's position in its table, so reordering a table changes what the
  // field means.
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
  // Negative insets become 0, while text that fails to parse leaves the field as it was.
  if (ParseIntegerOrMeasure(value, &v)) field = v < 0 ? 0 : v;
}

}  // namespace

void CImport::OnBodyProps(ooxml::CT_TextBodyProperties& body) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    // Skips attributes whose namespace row differs from the element's own, even if the local name
    // matches.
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
      SetKeyword(body.vertOverflow, v, body_words::VertOverflowWords, body_words::kVertOverflowRows);
    } else if (row == Attr(u"horzOverflow")) {
      SetKeyword(body.horzOverflow, v, body_words::HorzOverflowWords, body_words::kHorzOverflowRows);
    } else if (row == Attr(u"vert")) {
      SetKeyword(body.vert, v, body_words::TextVerticalWords, body_words::kTextVerticalRows);
    } else if (row == Attr(u"wrap")) {
      SetKeyword(body.wrap, v, body_words::TextWrapWords, body_words::kTextWrapRows);
    } else if (row == Attr(u"anchor")) {
      SetKeyword(body.anchor, v, body_words::TextAnchorWords, body_words::kTextAnchorRows);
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
      // Out-of-range counts are not clamped to the nearest bound: 16 is kept, but 17, 0 or
      // unparsable text all give 1.
      body.numCol = ParseInteger(v, &n) && n >= kMinBodyColumns && n <= kMaxBodyColumns ? n : kMinBodyColumns;
    } else if (row == Attr(u"spcCol")) {
      ReadNonNegativeInteger(v, &body.spcCol);
    }
  }
  SetDrawingTarget(&body);
  InstallChildHandlers(AsChildHandler(&CImport::OnBodyPropsChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnBodyPropsChild() {
  // The cast is unchecked, so the target must still be the record set by OnBodyProps.
  auto* body = static_cast<ooxml::CT_TextBodyProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!body || !IsDrawingMain(f.namespaceRow)) return;
  // The autofit element's own attributes are not kept.
  const i32 row = f.elementRow;
  // The element's row number is itself the stored value, and if several autofit children appear
  // the last one wins.
  if (row == Row(u"noAutofit") || row == Row(u"normAutofit") || row == Row(u"spAutoFit")) body->autofit = row;
}

}  // namespace qo
