// Enters a w:drawing: its wp:anchor or wp:inline starts a shape item, and a:graphicData
// hands the graphic to the reader of its kind: picture, shape, group or canvas.
#include "foundation/keywords.h"
#include "import/drawing/records.h"
#include "import/import.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsWp(i32 ns) { return ns == static_cast<i32>(kNsWp) || ns == static_cast<i32>(kNsStrictWp); }
bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }

}  // namespace

void CImport::OnDrawingChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWp(f.namespaceRow)) return;
  if (f.elementRow == Row(u"anchor")) {
    OnAnchorStart();
  } else if (f.elementRow == Row(u"inline")) {
    OnInlineStart();
  }
}

void CImport::OnDrawingEnd(u32) {
  topShape.reset();
  currentShape = nullptr;
  // The parent pointer would otherwise outlive the tree that topShape held.
  currentParent = nullptr;
  currentObject = nullptr;
}

// Child handler of a:graphic: the uri names the reader of the graphic. Charts, diagrams
// and any other graphic are skipped, and w:drawing's end leaves nothing of them.
void CImport::OnGraphicData() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingMain(f.namespaceRow) || f.elementRow != Row(u"graphicData")) return;
  const i32 ns = f.namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.attributeRow != Attr(u"uri") || a.namespaceRow != ns) continue;
    const u32 row = static_cast<u32>(LookupNamespaceRow(a.value));
    ChildHandler reader = nullptr;
    if (row == kNsPic || row == kNsStrictPic) {
      reader = AsChildHandler(&CImport::OnGraphicDataPicture);
    } else if (row == kNsWpg || row == kNsWpg2008) {
      reader = AsChildHandler(&CImport::OnGraphicDataGroup);
    } else if (row == kNsWps || row == kNsWps2008) {
      reader = AsChildHandler(&CImport::OnGraphicDataShape);
    } else if (row == kNsWpc) {
      reader = AsChildHandler(&CImport::OnGraphicDataCanvas);
    }
    if (reader) InstallChildHandlers(reader, &SaxReadingCore::RestoreParentHandler);
    return;
  }
}

}  // namespace qo
