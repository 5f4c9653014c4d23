// The end of a VML shape: the item's name, fill and inline decision are settled, a
// header or footer object that does not fit is dropped, a kept top-level item goes to
// the story, and the parent becomes current again.
#include "hostdoc/objects.h"
#include "import/import.h"
#include "zvdocx.h"

namespace qo {

namespace {

constexpr i32 kPictureFrameShapeType = 75;
constexpr u32 kPatternFill = 1;
constexpr u32 kTileFill = 2;
constexpr i32 kCharacterRelation = 3;  // horizontally the character, vertically the line
constexpr u32 kNoWrap = 3;
constexpr u32 kUnsetColour = 0x80000000;

}  // namespace

void CImport::FinishVmlShapeItem() {
  CFIShape* item = currentShape;
  if (!item) return;
  MarkShapeRegistered();

  // A pattern or tile fill of a shape that is no picture has no host form: the shape
  // loses its fill and the fill's picture.
  const bool isPicture = item->hostKind == host_kind::kPicture || item->hostKind == host_kind::kOlePicture;
  if (item->vmlShapeType != kPictureFrameShapeType && !isPicture && (item->flags & item_flag::kFilled) &&
      item->objectCopy && (item->vmlFillType == kPatternFill || item->vmlFillType == kTileFill)) {
    item->vmlFillType = 0;
    item->flags &= ~item_flag::kFilled;
    item->objectCopy.reset();
  }

  // A top-level shape that nothing positions stands in the line.
  if (!(item->flags & (item_flag::kGoesInline | item_flag::kGroupMember)) && item->left == 0 && item->top == 0) {
    const bool atCharacter = item->horzRelation == kCharacterRelation && item->vertRelation == kCharacterRelation;
    const u32 placing = item->flags & (item_flag::kOwnGraphic | item_flag::kExplicitWrap);
    if (atCharacter || placing == item_flag::kOwnGraphic) item->flags |= item_flag::kGoesInline;
  }

  if (item->storyKind == kStoryHeaderFooter && !(settingsFlags & ZV_FS_HEADER_FOOTER_WRAPPING)) {
    item->wrapType = kNoWrap;
  }

  // A colour stays only on a filled shape, and only as a plain RGB value.
  if (item->fillColor != kUnsetColour &&
      (!(item->flags & item_flag::kFilled) || item->fillColor >= 0x1000000)) {
    item->fillColor = kUnsetColour;
  }
}

void CImport::OnVmlShapeEnd(u32) {
  CFIShape* parent = currentParent;
  if (CFIShape* item = currentShape) {
    FinishVmlShapeItem();
    if (CheckHeaderFooterItem(item)) {
      // A top-level item, or an object in the text of the frame being read, completes
      // the drawing.
      if (item->level == 1 || (textFrameShape && textFrameShape == parent)) AddShapeToStory(topShape);
    } else {
      DiscardShapeItem(item);
    }
  }
  SetCurrentShape(parent);
}

}  // namespace qo
