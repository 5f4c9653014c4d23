// DrawingML pictures (pic:pic): the picture record, the object's identity, locks and
// picture part, and at the end the object in the story: an inline picture as U+0001
// with its object in the story's list, a floating one as its anchored item.
#include <string_view>

#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/objectnames.h"
#include "import/drawing/records.h"
#include "import/import.h"

namespace qo {

namespace {

// A picture element is read into a CT_Picture record and, once it closes, turned into an object of
// the story. OnPicStart creates or reuses currentShape and makes the record currentTarget; the
// child handlers fill that record. OnPicEnd then has LoadBlipPicture copy identity, locks and
// picture part to currentObject, and places the object inline, as a floating item, or not at all.
// Because the record is evaluated only at the end, the children must all have been read by then.
// Pending OLE objects are matched to the picture just before it is placed.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsPictureNs(i32 ns) { return ns == static_cast<i32>(kNsPic) || ns == static_cast<i32>(kNsStrictPic); }
bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }

constexpr i32 kImageT = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"image"));
constexpr i32 kImageS = static_cast<i32>(RelationshipTypeRow(kStrictRelationshipBase, u"image"));
// The later range check relies on the image types occupying one unbroken run of content type rows
// between these two.
constexpr i32 kFirstImageType = static_cast<i32>(ContentTypeRow(u"image/.png"));
constexpr i32 kLastImageType = static_cast<i32>(ContentTypeRow(u"image/x-wmf"));

void SetFlag(u32& flags, u32 bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

// A present boolean attribute is true unless its value parses as false.
bool OnOffAttribute(const std::u16string& value) {
  // The preset true remains when the parser writes nothing.
  bool on = true;
  ParseOnOffValue(value, &on);
  return on;
}

}  // namespace

// ---- elements

void CImport::OnGraphicDataPicture() {
  const ElementFrame& f = CurrentFrame();
  if (IsPictureNs(f.namespaceRow) && f.elementRow == Row(u"pic")) OnPicStart(true);
}

// Without a graphic frame a new item is made each time. Within one, the frame's current shape is
// reused, and an item marked kOwnGraphic is created only when there is none.
void CImport::OnPicStart(bool fromGraphicFrame) {
  if (!fromGraphicFrame) {
    CreateShapeItem(item_flag::kDrawingML);
  } else if (!currentShape) {
    CreateShapeItem(item_flag::kDrawingML | item_flag::kOwnGraphic);
  }
  CFIShape* item = currentShape;
  // The children are ignored, but OnPicEnd must still run: it discards the item and makes the
  // parent the current shape again.
  if (!item || (item->flags & item_flag::kDropped)) {
    InstallChildHandlers(nullptr, AsEndHandler(&CImport::OnPicEnd));
    return;
  }
  if (!item->records) item->records = std::make_shared<ooxml::ItemRecords>();
  // Existing item records are kept, but the picture record is replaced, so nothing of an earlier
  // picture carries over.
  item->records->pictureRecord = std::make_shared<ooxml::CT_Picture>();
  item->graphicElement = Row(u"pic");
  item->flags &= ~item_flag::kStroked;
  item->hostKind = host_kind::kPicture;
  if (item->object) item->object->hostKind = host_kind::kPicture;
  // The target is a raw pointer; item->records owns the record. The child handlers cast
  // currentTarget back to CT_Picture, so the type set here must match.
  SetDrawingTarget(item->records->pictureRecord.get());
  InstallChildHandlers(&CImport::OnPicChild, &CImport::OnPicEnd);
}

void CImport::OnPicChild() {
  auto* picture = static_cast<ooxml::CT_Picture*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!picture) return;
  // An a:spPr stands for pic:spPr, in the Transitional row of DrawingML main only.
  if (f.namespaceRow == static_cast<i32>(kNsA) && f.elementRow == Row(u"spPr")) {
    BeginShapeProperties(picture->spPr);
    return;
  }
  if (!IsPictureNs(f.namespaceRow)) return;
  if (f.elementRow == Row(u"nvPicPr")) {
    // No new target is set, so OnNvPicPrChild works on the same picture record.
    InstallChildHandlers(AsChildHandler(&CImport::OnNvPicPrChild), &SaxReadingCore::RestoreParentHandler);
  } else if (f.elementRow == Row(u"blipFill")) {
    BeginBlipFill(picture->blipFill);
  } else if (f.elementRow == Row(u"spPr")) {
    BeginShapeProperties(picture->spPr);
  }
}

void CImport::OnNvPicPrChild() {
  auto* picture = static_cast<ooxml::CT_Picture*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!picture || !IsPictureNs(f.namespaceRow)) return;
  if (f.elementRow == Row(u"cNvPr")) {
    ReadDrawingProps(picture->cNvPr);
  } else if (f.elementRow == Row(u"cNvPicPr")) {
    // An attribute of the same name from another namespace is ignored, and an absent one leaves
    // the record's value as it was.
    if (FindAttribute(Attr(u"preferRelativeResize")) && attributeCursor.namespaceRow == f.namespaceRow) {
      picture->preferRelativeResize = OnOffAttribute(attributeCursor.value);
    }
    InstallChildHandlers(AsChildHandler(&CImport::OnPicNvPropsChild), &SaxReadingCore::RestoreParentHandler);
  }
}

void CImport::OnPicNvPropsChild() {
  auto* picture = static_cast<ooxml::CT_Picture*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!picture || !IsDrawingMain(f.namespaceRow)) return;
  if (f.elementRow == Row(u"picLocks")) {
    ooxml::CT_PictureLocking& locks = picture->picLocks;
    while (NextAttribute()) {
      if (attributeCursor.namespaceRow != f.namespaceRow) continue;
      if (attributeCursor.attributeRow == Attr(u"noCrop")) {
        locks.noCrop = OnOffAttribute(attributeCursor.value);
      } else {
        // noCrop is handled above; the other locks are left to the reader of locking attributes,
        // which works on the attribute at the cursor.
        ReadLockingAttributes(locks);
      }
    }
    if (currentShape) {
      // This also clears: an item that was already kNoMove loses the flag when picLocks does not
      // set noMove. LoadBlipPicture, by contrast, only adds locks.
      SetFlag(currentShape->flags, item_flag::kNoMove, locks.noMove);
      SetFlag(currentShape->flags, item_flag::kNoResize, locks.noResize);
    }
  } else if (f.elementRow == Row(u"extLst")) {
    SkipUnknownDrawingChild();
  }
}

// ---- the picture's object

bool CImport::LoadBlipPicture() {
  // False means the item must be discarded. True does not promise a picture: a missing blip or an
  // unresolved link also returns true, and OnPicEnd decides whether there is something to show.
  CFIShape* item = currentShape;
  CObject* object = currentObject;
  if (!item || !object || !item->records || !item->records->pictureRecord || (item->flags & item_flag::kDropped)) {
    return false;
  }
  const ooxml::CT_Picture& picture = *item->records->pictureRecord;
  if (item->docPrId == 0) {
    // No wp:docPr reached the item: the picture's own properties name it.
    const ooxml::CT_NonVisualDrawingProps& props = picture.cNvPr;
    item->docPrId = object->id = props.id;
    std::u16string name = props.name;
    // The marker is looked for in the name as read, before StripIdPrefix changes it.
    if (!name.empty() && IsIgnoreMarker(name)) {
      item->flags |= item_flag::kDropped;
      return false;
    }
    StripIdPrefix(name);
    item->nameId = object->nameId = assembly.objectNames.Intern(name);
    // The item has just received a new nameId, so the marks made under its previous name are taken
    // off.
    item->flags &= ~(item_flag::kNameRegistered | item_flag::kNameTested);
    object->hyperlink = props.hyperlink;
  }
  if (picture.picLocks.noMove) {
    object->flags |= object_flag::kNoMove;
    item->flags |= item_flag::kNoMove;
  }
  if (picture.picLocks.noResize) {
    object->flags |= object_flag::kNoResize;
    item->flags |= item_flag::kNoResize;
  }
  const ooxml::CT_Blip* blip = picture.blipFill.blip.get();
  if (!blip) return true;
  object->imageType = blip->pictureType;
  const RelationshipRecord* rel = nullptr;
  // All conditions must hold: a known id, an image relationship of either flavour, an internal
  // target and a nonempty name. An embedded id with an external target, for instance, goes on to
  // the link below.
  if (!blip->embed.empty() && FindRelationship(blip->embed, rel) && rel && (rel->type == kImageT || rel->type == kImageS) &&
      rel->targetMode == kTargetModeInternal && !rel->target.empty()) {
    object->partName = rel->target;
    ResolveTargetName(object->partName);
    const i32 type = GetPartContentType(object->partName);
    // A type given by the blip wins; the part's content type only fills in -1, and only when it is
    // an image type.
    if (object->imageType == -1 && type >= kFirstImageType && type <= kLastImageType) object->imageType = type;
    // The link is not tried after this, even when the part cannot be opened; LoadPicturePart then
    // clears the part name and may make a placeholder.
    LoadPicturePart(*object);
    return true;
  }
  // An embedded id that names no picture part of the package falls back to the link.
  if (!blip->link.empty() && ResolvePictureTarget(*object, blip->link, -1)) LoadPicturePart(*object);
  return true;
}

void CImport::OnPicEnd(u32) {
  CFIShape* item = currentShape;
  // The parent is fetched first because the item is not touched again after DiscardShapeItem,
  // while finish still needs the parent.
  CFIShape* parent = item ? item->parent : nullptr;
  auto finish = [&] {
    currentObject = nullptr;
    SetCurrentShape(parent);
  };
  // The order matters: LoadBlipPicture runs only for a live item, and may itself drop it because
  // of its name.
  if (!item || (item->flags & item_flag::kDropped) || !LoadBlipPicture()) {
    DiscardShapeItem(item);
    finish();
    return;
  }
  CFIShape::SetPlacementDefaults(*item);
  if ((item->flags & item_flag::kFloating) && !CheckHeaderFooterItem(item)) {
    DiscardShapeItem(item);
    finish();
    return;
  }
  std::shared_ptr<CObject> object = item->object;
  // A picture whose part is missing keeps the placeholder its loading made; one that
  // names no picture at all has nothing to show.
  if (!object || (object->partName.empty() && object->linkName.empty() && object->pictureSize == 0)) {
    finish();
    return;
  }
  if (!object->oleObject) AttachOleObjectToShape(*object, *item);
  // A group member gets no character or anchored item of its own; its object stays with the item.
  if (item->flags & item_flag::kGroupMember) {
    finish();
    return;
  }
  if (item->flags & item_flag::kFloating) {
    object->anchorPosition = item->anchorPosition;
    // objectCopy shares the same CObject, so later changes to the object are seen through both
    // pointers.
    item->objectCopy = object;
    AddShapeToStory(topShape);
  } else {
    AddInlineObject(*item, object);
  }
  finish();
}

void CImport::AddInlineObject(CFIShape& item, const std::shared_ptr<CObject>& object) {
  bool linked = false;
  // Inside an open field no link field is started, so links do not nest.
  if (fieldId == 0 && !object->hyperlink.empty()) {
    // The link covers the object's character alone.
    FlushCharFormat(flush_kind::kText);
    linked = BeginLinkField(field_kind::kHyperlink, object->hyperlink);
  }
  AppendStoryChar(host_char::kObject, flush_kind::kText);
  // The position is taken after the character is appended, then given to both the item tree and
  // the object so that they agree.
  const u32 p = story->TextLength();
  CFIShape::SetAnchorPosTree(item, p);
  object->anchorPosition = p;
  // The address is dropped whether or not a link field was begun.
  object->hyperlink.clear();
  // Objects are added in the order of their characters, so the append and this push must stay
  // paired.
  story->objects.push_back(object);
  if (linked) ResetFieldState();
}

// ---- pending OLE objects

void CImport::TakePendingOleObject(CObject& object, u32 key, bool drawingML) {
  auto& pending = assembly.pendingOleObjects;
  // Key 0 identifies nothing outside DrawingML, so it is refused there, but a DrawingML item may
  // still match with 0.
  if (pending.empty() || (key == 0 && !drawingML)) return;
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    // Both the key and the kind must match, since a docPrId of 5 and a nameId of 5 are unrelated.
    if (*it && (*it)->shapeId == key && (*it)->isDrawingML == drawingML) {
      object.oleObject = *it;
      // Removing the entry gives an OLE object to one picture only. The erase invalidates the
      // iterator, so the function returns at once.
      pending.erase(it);
      return;
    }
  }
}

void CImport::AttachOleObjectToShape(CObject& object, const CFIShape& item) {
  // DrawingML items are matched by docPrId, the others by the index of their name.
  if (item.flags & item_flag::kDrawingML) {
    TakePendingOleObject(object, item.docPrId, true);
  } else {
    TakePendingOleObject(object, item.nameId, false);
  }
}

}  // namespace qo
