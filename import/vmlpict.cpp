// w:pict, the container of VML in a run: its shapes, groups, shape types, text boxes
// and OLE objects, and at its end the last shape that stands in the line becomes an
// object character, or an inline text box gets its anchor.
#include <algorithm>
#include <string_view>

#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/objects.h"
#include "hostdoc/story.h"
#include "import/import.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }

bool InTree(const CFIShape* item, const CFIShape* top) {
  for (; item; item = item->parent) {
    if (item == top) return true;
  }
  return false;
}

// Shape types whose text box markup makes an inline text frame.
bool IsTextBoxShapeType(i32 type) { return type == 202 || type == 24 || type == 1; }

}  // namespace

void CImport::OnPictStart() {
  // The shapes of a w:pict are top-level items of the story.
  currentShape = nullptr;
  currentParent = nullptr;
  currentObject = nullptr;
  pictItemStart = story ? static_cast<u32>(story->items.size()) : 0;
  // A paragraph that holds only VML keeps its mark.
  paragraphState |= para_state::kKeepMark;
  InstallChildHandlers(&CImport::OnPictChild, &CImport::OnPictEnd);
}

void CImport::OnPictChild() {
  const ElementFrame& f = CurrentFrame();
  const i32 row = f.elementRow;
  const bool inObject = (importFlags & import_flag::kInObject) != 0;
  if (f.namespaceRow == static_cast<i32>(kNsV)) {
    if (row == Row(u"rect") || row == Row(u"roundrect") || row == Row(u"oval")) {
      OnVmlShapeStart(row);
    } else if (row == Row(u"shape")) {
      OnVmlShapeStart(Row(u"pict"));
    } else if (row == Row(u"shapetype")) {
      OnVmlShapeTypeStart();
    } else if (row == Row(u"textbox")) {
      if (!inObject) OnVmlTextBox(true);
    } else if (row == Row(u"group")) {
      if (!inObject) OnVmlGroupStart();
    }
  } else if (f.namespaceRow == static_cast<i32>(kNsO) && row == Row(u"OLEObject")) {
    OnOleObject();
  }
}

void CImport::RegisterVmlName(CFIShape& item) {
  if (item.nameId == 0 || (item.flags & item_flag::kNameRegistered)) return;
  item.flags |= item_flag::kNameRegistered;
  if (StripObjectNamePrefix(item.nameId)) item.flags |= item_flag::kNameTested;
}

void CImport::OnPictEnd(u32) {
  importFlags &= ~import_flag::kInObject;
  if (story) {
    auto& items = story->items;
    const size_t start = std::min<size_t>(pictItemStart, items.size());
    const std::shared_ptr<CFIShape> last = items.size() > start ? items.back() : nullptr;
    if (last && (last->flags & item_flag::kGoesInline) && last->objectCopy) {
      const std::shared_ptr<CObject> object = last->objectCopy;
      if (!object->oleObject) AttachOleObjectToShape(*object, *last);
      RegisterVmlName(*last);
      object->id = last->docPrId;
      object->nameId = last->nameId;
      object->descrId = last->descrId;
      AppendStoryChar(host_char::kObject, flush_kind::kText);
      object->anchorPosition = story->TextLength();
      SetPictureScale(*object, last->right - last->left, last->bottom - last->top);
      story->objects.push_back(object);
      // The object stands in the text now; only its own item leaves the floating list,
      // the shapes before it in the same w:pict stay.
      items.pop_back();
      CFIShape* current = currentShape;
      while (current && InTree(current, last.get())) current = current->parent;
      SetCurrentShape(current);
    } else if (last && (last->flags & item_flag::kGoesInline) && !(last->storyFlags & kAnchorCharWritten) &&
               (last->flags & item_flag::kHasTextBoxXml) && IsTextBoxShapeType(last->vmlShapeType)) {
      last->storyFlags |= kAnchorCharWritten;
      AppendObjectAnchor();
      CFIShape::SetAnchorPosTree(*last, story->TextLength());
    }
    for (size_t i = start; i < items.size(); ++i) {
      if (items[i]) RegisterVmlName(*items[i]);
    }
  }
  topShape.reset();
  currentShape = nullptr;
  currentParent = nullptr;
  currentObject = nullptr;
}

}  // namespace qo
