// Shape items of the drawing import: making an item with its object record, the current
// item, linking into the item tree, dropping an item and handing top-level items to the
// story.
#include "hostdoc/objects.h"
#include "import/drawing/objectnames.h"
#include "import/import.h"

namespace qo {

void CImport::CreateShapeItem(u32 kindFlags) {
  constexpr u32 kGroupOrCanvas = item_flag::kGroup | item_flag::kCanvas;
  constexpr u32 kEmptyInline = item_flag::kDrawingML | item_flag::kInline;
  // A group or canvas that is the graphic of a wp:inline takes over the inline's item.
  if ((kindFlags & kGroupOrCanvas) && currentShape && !(currentShape->flags & kGroupOrCanvas) &&
      (currentShape->flags & kEmptyInline) == kEmptyInline) {
    currentShape->flags |= item_flag::kGroup;
    return;
  }
  currentParent = currentShape;
  auto item = std::make_shared<CFIShape>();
  item->flags |= kindFlags;
  currentShape = item.get();

  item->object = std::make_shared<CObject>();
  currentObject = item->object.get();
  // The w:object size is the next record's natural size only as a pair.
  if (objectOrigWidth != 0 && objectOrigHeight != 0) {
    item->object->widthTwips = objectOrigWidth;
    item->object->heightTwips = objectOrigHeight;
  }
  objectOrigWidth = objectOrigHeight = 0;
  if (kindFlags & item_flag::kDrawingML) item->object->flags |= object_flag::kDrawingML;

  if (!currentParent) {
    item->level = 1;
    // The anchor is the position of the story's next character.
    const u32 anchor = story ? story->TextLength() + 1 : 0;
    CFIShape::SetAnchorTree(*item, storyKind, headerFooterKind, currentSectionIndex, anchor);
    if (!(item->flags & item_flag::kInline)) {
      item->flags |= item_flag::kFloating;
      if (ReadingTable()) item->flags |= item_flag::kInTableCell;
    }
    topShape = std::move(item);
    return;
  }
  item->flags &= ~item_flag::kInline;
  // AddChild marks every child a group member, an object in the text of the text frame
  // too.
  CFIShape::AddChild(*currentParent, item);
}

void CImport::SetCurrentShape(CFIShape* item) {
  currentShape = item;
  currentParent = item ? item->parent : nullptr;
  currentObject = item ? item->object.get() : nullptr;
}

void CImport::DiscardShapeItem(CFIShape* item) {
  if (!item) return;
  // Nothing may point into the item once its last owner lets it go.
  if (item == currentShape) currentShape = nullptr;
  if (item == currentParent) currentParent = nullptr;
  if (currentObject && currentObject == item->object.get()) currentObject = nullptr;
  CFIShape* parent = item->parent;
  if (!parent) {
    if (item == topShape.get()) topShape.reset();
    return;
  }
  auto& children = parent->children;
  if (children.empty()) return;
  const auto eraseAt = [&](size_t at) {
    const bool last = at + 1 == children.size();
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(at));
    if (!last) CFIShape::CompactChildren(*parent);
  };
  const u32 index = item->childIndex;
  if (index >= 1 && index <= children.size() && children[index - 1].get() == item) {
    eraseAt(index - 1);
    return;
  }
  CFIShape::CompactChildren(*parent);
  for (size_t at = 0; at < children.size(); ++at) {
    if (children[at].get() == item) {
      eraseAt(at);
      return;
    }
  }
}

void CImport::MarkShapeRegistered() {
  CFIShape* item = currentShape;
  if (!item || item->nameId == 0 || (item->flags & item_flag::kNameTested)) return;
  item->flags |= item_flag::kNameTested;
  if (IsIgnoreMarker(assembly.objectNames.GetString(item->nameId))) item->flags |= item_flag::kDropped;
}

void CImport::AddShapeToStory(const std::shared_ptr<CFIShape>& item) {
  if (!item || (item->flags & item_flag::kDropped) || !story) return;
  story->items.push_back(item);
}

}  // namespace qo
