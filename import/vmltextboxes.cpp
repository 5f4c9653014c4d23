// VML text boxes (v:textbox): a child of w:pict or w:object is a text frame of its own,
// one inside a shape gives that shape its text; either way w:txbxContent is kept as
// markup on the item and read as the frame's story after the holding story.
#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/objects.h"
#include "import/import.h"

namespace qo {

namespace {

consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

constexpr i32 kTextBoxShapeType = 202;

// o:insetmode; only "custom" keeps the insets the element gives.
constexpr u32 kInsetModeRows = 2;
constexpr const char16_t* InsetModeWords[kInsetModeRows] = {u"auto", u"custom"};
constexpr i32 kInsetModeCustom = 1;
static_assert(IsStrictlySorted(InsetModeWords, kInsetModeRows));

// Blanks are spaces, as for the other VML lists.
bool IsInsetBlank(char16_t c) { return c == u' '; }

void SetTextFrameKind(CFIShape& item) {
  item.hostKind = host_kind::kTextFrame;
  if (item.object) item.object->hostKind = host_kind::kTextFrame;
}

}  // namespace

void CImport::OnVmlTextBox(bool topLevel) {
  if (topLevel) {
    CreateShapeItem(0);
    CFIShape* made = currentShape;
    if (!made) return;
    made->flags |= item_flag::kFloating;
    made->vmlShapeType = kTextBoxShapeType;
    SetTextFrameKind(*made);
  } else {
    const CFIShape* shape = currentShape;
    // A picture shows no text, and a shape keeps the first text it is given.
    if (!shape || (shape->flags & (item_flag::kGroup | item_flag::kHasTextBoxXml)) ||
        shape->hostKind == host_kind::kPicture) {
      return;
    }
  }
  CFIShape& item = *currentShape;
  if (item.vmlShapeType == kTextBoxShapeType) SetTextFrameKind(item);

  // Attribute names count in any namespace.
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    const i32 row = c.attributeRow;
    if (row == Attr(u"id")) {
      item.nameId = assembly.objectNames.Intern(c.value);
      item.flags &= ~(item_flag::kNameRegistered | item_flag::kNameTested);
    } else if (row == Attr(u"inset")) {
      ParseVmlTextBoxInset(c.value);
    } else if (row == Attr(u"insetmode")) {
      if (FindKeyword(c.value.c_str(), InsetModeWords, kInsetModeRows) != kInsetModeCustom) {
        item.insetLeft = item.insetTop = item.insetRight = item.insetBottom = 0;
      }
    } else if (row == Attr(u"style")) {
      ParseVmlStyle(c.value);
    }
  }
  CFIShape::SetPlacementDefaults(item);
  MarkShapeRegistered();

  if (topLevel) {
    SettleVmlSize(item);
    if (item.flags & item_flag::kDropped) {
      InstallChildHandlers(nullptr, AsEndHandler(&CImport::OnVmlShapeEnd));
    } else {
      InstallChildHandlers(&CImport::OnVmlTextBoxChild, &CImport::OnVmlShapeEnd);
    }
    return;
  }
  if (item.flags & item_flag::kDropped) return;
  InstallChildHandlers(AsChildHandler(&CImport::OnVmlTextBoxChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnVmlTextBoxChild() {
  // The same content in the same three namespaces as a DrawingML text box.
  OnTextBoxChild();
}

void CImport::ParseVmlTextBoxInset(const std::u16string& inset) {
  CFIShape* item = currentShape;
  if (!item) return;
  i32* const sides[] = {&item->insetLeft, &item->insetTop, &item->insetRight, &item->insetBottom};
  *sides[0] = 144;
  *sides[1] = 72;
  *sides[2] = 144;
  *sides[3] = 72;
  const size_t n = inset.size();
  size_t at = 0;
  for (i32* side : sides) {
    while (at < n && IsInsetBlank(inset[at])) ++at;
    if (at >= n) return;
    const size_t start = at;
    while (at < n && inset[at] != u',' && !IsInsetBlank(inset[at])) ++at;
    // An empty token (two commas in a row) keeps the default of its place.
    if (at > start) {
      const i32 v = ParseMeasure(inset.substr(start, at - start), assembly.dpiY, 0, kUnitNone);
      *side = v < 0 ? 0 : v;
    }
    if (at < n) ++at;  // the comma or blank that ended the token
  }
}

}  // namespace qo
