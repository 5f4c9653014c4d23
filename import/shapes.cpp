// WordprocessingML shapes (wps:wsp): the shape record with its non-visual properties,
// and at the end the item in the story: a drawing object whose markup is stored, or a
// text frame whose text-box story the import reads later. Also the item start, name and
// inline placement that groups and canvases share.
#include <string_view>

#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/emu.h"
#include "import/drawing/objectnames.h"
#include "import/drawing/records.h"
#include "import/drawing/storedmarkup.h"
#include "import/drawingnamespaces.h"
#include "import/import.h"

namespace qo {

namespace {

namespace ns = drawing_ns;

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

constexpr i32 kTextBoxShapeType = 202;

// A present boolean attribute is true unless its value parses as false.
bool OnOffAttribute(const std::u16string& value) {
  // The start value stands when the text cannot be parsed, which is what makes an odd value count
  // as true.
  bool on = true;
  ParseOnOffValue(value, &on);
  return on;
}

// The result is a borrowed pointer that lives as long as the item's records; null when there is no
// item, no records or no shape record.
ooxml::CT_WordprocessingShape* ShapeRecordOf(CFIShape* item) {
  return item && item->records ? item->records->shapeRecord.get() : nullptr;
}

bool IsOwnExtensionList(const ElementFrame& f, bool (*ownNamespace)(i32)) {
  return f.elementRow == Row(u"extLst") && (ns::IsDrawingMain(f.namespaceRow) || ownNamespace(f.namespaceRow));
}

}  // namespace

// ---- shared by shapes, groups and canvases

CFIShape* CImport::StartDrawingItem(u32 kindFlags, bool fromGraphicFrame) {
  if (fromGraphicFrame) {
    if (!currentShape) {
      CreateShapeItem(kindFlags | item_flag::kOwnGraphic);
    } else if (!(currentShape->flags & item_flag::kDropped) && (kindFlags & item_flag::kGroup)) {
      currentShape->flags |= item_flag::kGroup;
      // A group inside another container is a member there and does not count as a graphic of its
      // own.
      if (!(currentShape->flags & item_flag::kGroupMember)) currentShape->flags |= item_flag::kOwnGraphic;
    }
  } else if (!currentShape || !(currentShape->flags & item_flag::kDropped)) {
    CreateShapeItem(kindFlags);
  } else {
    // Inside a dropped container nothing is made and nothing is ended.
    return nullptr;
  }
  // Read again from the member because CreateShapeItem may have made a new item or taken over the
  // inline's.
  CFIShape* item = currentShape;
  if (!item || (item->flags & item_flag::kDropped)) return nullptr;
  // A reused item keeps the records it already has.
  if (!item->records) item->records = std::make_shared<ooxml::ItemRecords>();
  return item;
}

// Gives item and object their id, name and link once: an item that already has an id keeps it, and
// the result is still true. False is returned just for a name that is an ignore marker, and tells
// the caller to discard the item.
bool CImport::TakeDrawingName(CFIShape& item, CObject& object, const ooxml::CT_NonVisualDrawingProps* props) {
  if (item.docPrId != 0 || !props) return true;
  item.docPrId = object.id = props->id;
  std::u16string name = props->name;
  // The marker is looked for in the full name, before the id prefix is cut off.
  if (!name.empty() && IsIgnoreMarker(name)) {
    item.flags |= item_flag::kDropped;
    return false;
  }
  StripIdPrefix(name);
  item.nameId = object.nameId = assembly.objectNames.Intern(name);
  // The name is new, so the marks of an earlier name test must go; MarkShapeRegistered skips an
  // item that still has kNameTested.
  item.flags &= ~(item_flag::kNameRegistered | item_flag::kNameTested);
  object.hyperlink = props->hyperlink;
  return true;
}

bool CImport::BeginObjectLink(const CObject& object) {
  // A drawing inside a running field gets no link field of its own.
  if (fieldId != 0 || object.hyperlink.empty()) return false;
  // The link covers the drawing's characters alone.
  FlushCharFormat(flush_kind::kText);
  return BeginLinkField(field_kind::kHyperlink, object.hyperlink);
}

// The returned transform belongs to the item's record. Null for an item that is neither picture
// nor shape, or whose record has no transform.
ooxml::CT_Transform2D* CImport::MemberTransform(CFIShape& item) {
  if (!item.records) return nullptr;
  if (item.graphicElement == Row(u"pic") && item.records->pictureRecord) {
    return item.records->pictureRecord->spPr.xfrm.get();
  }
  if (item.graphicElement == Row(u"wsp") && item.records->shapeRecord) {
    return item.records->shapeRecord->spPr.xfrm.get();
  }
  return nullptr;
}

// An inch is 914400 EMU or 1440 twips. An offset of 914400 with an extent of 1828800 gives left
// 1440, width 2880 and right 4320.
void CImport::SetFrameFromTransform(CFIShape& item, const ooxml::CT_Transform2D& xfrm) {
  const i32 width = EmuToTwips(xfrm.ext.cx);
  const i32 height = EmuToTwips(xfrm.ext.cy);
  if (item.object) {
    item.object->widthTwips = width;
    item.object->heightTwips = height;
  }
  item.left = EmuToTwips(xfrm.off.x);
  // Right and bottom are built from the converted size, so they agree with the object's width and
  // height; the sum stops at the limit instead of overflowing.
  item.right = SaturatedSum(item.left, width);
  item.top = EmuToTwips(xfrm.off.y);
  item.bottom = SaturatedSum(item.top, height);
}

void CImport::AppendInlineMember(CFIShape& item) {
  if (!item.object || !story) return;
  AppendStoryChar(host_char::kObject, flush_kind::kText);
  // Taken after the character is appended, so it is that character's position counted from 1, the
  // same count CreateShapeItem uses for an anchor.
  const u32 p = story->TextLength();
  CFIShape::SetAnchorPosTree(item, p);
  item.object->anchorPosition = p;
  story->objects.push_back(item.object);
}

void CImport::AppendInlineTextFrame(const std::shared_ptr<CFIShape>& item) {
  if (!item || !story) return;
  // Records that the anchor character for this frame is already in the text.
  item->storyFlags |= kAnchorCharWritten;
  AppendObjectAnchor();
  CFIShape::SetAnchorPosTree(*item, story->TextLength());
  AddShapeToStory(item);
}

void CImport::LeaveDrawingItem(CFIShape* parent) {
  currentObject = nullptr;
  SetCurrentShape(parent);
}

// A text frame goes to the story's items with its anchor, any other member to the story's objects.
void CImport::AppendDissolvedMember(const std::shared_ptr<CFIShape>& item) {
  if (item && item->hostKind == host_kind::kTextFrame) {
    AppendInlineTextFrame(item);
  } else if (item) {
    AppendInlineMember(*item);
  }
}

// True means the element was dealt with, even if nothing came of it; false leaves it to the
// container to test its own children. The container passes its namespace test so that its own
// extension list is skipped too.
bool CImport::StartContainerMember(bool (*ownNamespace)(i32)) {
  const ElementFrame& f = CurrentFrame();
  const i32 at = f.namespaceRow;
  if (IsOwnExtensionList(f, ownNamespace)) {
    SkipUnknownDrawingChild();
  } else if (f.elementRow == Row(u"wsp") && ns::IsShape(at)) {
    OnShapeStart(false);
  } else if (f.elementRow == Row(u"pic") && ns::IsPicture(at)) {
    OnPicStart(false);
  } else {
    return false;
  }
  return true;
}

bool CImport::IsMemberObjectKind(u32 hostKind) {
  return hostKind == host_kind::kPicture || hostKind == host_kind::kOlePicture || hostKind == host_kind::kChart ||
         hostKind == host_kind::kBarcode || hostKind == host_kind::kSignatureLine;
}

void CImport::TakeMoveResizeLocks(CFIShape& item, CObject& object, bool noMove, bool noResize) {
  // Locks are added to object and item together and not removed here, so a lock set earlier
  // survives.
  if (noMove) {
    object.flags |= object_flag::kNoMove;
    item.flags |= item_flag::kNoMove;
  }
  if (noResize) {
    object.flags |= object_flag::kNoResize;
    item.flags |= item_flag::kNoResize;
  }
}

void CImport::TakeContainerAnchor(CFIShape& member, u32 anchorPosition) {
  CFIShape::SetAnchorPosTree(member, anchorPosition);
  if (member.object) member.object->anchorPosition = anchorPosition;
  // Both pointers name the same object; no second object is made.
  member.objectCopy = member.object;
}

// ---- wps:wsp

void CImport::OnGraphicDataShape() {
  const ElementFrame& f = CurrentFrame();
  if (ns::IsShape(f.namespaceRow) && f.elementRow == Row(u"wsp")) OnShapeStart(true);
}

void CImport::OnShapeStart(bool fromGraphicFrame) {
  // The record is filled before an item is asked for and attached only if there is one; otherwise
  // it is released on return.
  auto record = std::make_shared<ooxml::CT_WordprocessingShape>();
  const i32 elementNs = CurrentFrame().namespaceRow;
  if (FindAttribute(Attr(u"normalEastAsianFlow")) && attributeCursor.namespaceRow == elementNs) {
    record->normalEastAsianFlow = OnOffAttribute(attributeCursor.value);
  }
  CFIShape* item = StartDrawingItem(item_flag::kDrawingML, fromGraphicFrame);
  if (!item) {
    // The frame's dropped item is discarded at the end; inside a dropped container
    // nothing was made.
    InstallChildHandlers(nullptr, fromGraphicFrame ? AsEndHandler(&CImport::OnShapeEnd) : nullptr);
    return;
  }
  // A top-level shape starts as a drawing; TakeShapeNameAndId may still turn it into a text frame.
  // The kind of a group member is left alone here.
  if (!(item->flags & item_flag::kGroupMember)) {
    item->hostKind = host_kind::kDrawing;
    if (item->object) item->object->hostKind = host_kind::kDrawing;
  }
  item->records->shapeRecord = std::move(record);
  item->graphicElement = Row(u"wsp");
  item->flags &= ~item_flag::kStroked;
  InstallChildHandlers(&CImport::OnShapeChild, &CImport::OnShapeEnd);
}

void CImport::OnShapeChild() {
  ooxml::CT_WordprocessingShape* w = ShapeRecordOf(currentShape);
  const ElementFrame& f = CurrentFrame();
  if (!w) return;
  // Extension lists are skipped before the namespace filter, because they may also stand in the
  // main drawing namespace, which that filter would turn away.
  if (IsOwnExtensionList(f, ns::IsShape)) {
    SkipUnknownDrawingChild();
    return;
  }
  const i32 at = f.namespaceRow;
  if (!ns::IsShape(at)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"cNvPr")) {
    w->cNvPr = ooxml::MakeNonVisualDrawingProps();
    ReadDrawingProps(*w->cNvPr);
  } else if (row == Row(u"cNvSpPr")) {
    w->cNvSpPr = std::make_shared<ooxml::CT_NonVisualDrawingShapeProps>();
    if (FindAttribute(Attr(u"txBox")) && attributeCursor.namespaceRow == at) {
      w->cNvSpPr->txBox = OnOffAttribute(attributeCursor.value);
    }
    // The target reaches the child handler untyped and is cast back there, so the record set here
    // must be of the type that the handler installed next expects. The shape record owns it and
    // keeps it alive.
    SetDrawingTarget(w->cNvSpPr.get());
    InstallChildHandlers(AsChildHandler(&CImport::OnShapeNvPropsChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"cNvCnPr")) {
    w->cNvCnPr = std::make_shared<ooxml::CT_NonVisualConnectorProperties>();
    SetDrawingTarget(w->cNvCnPr.get());
    InstallChildHandlers(AsChildHandler(&CImport::OnConnectorPropsChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"spPr")) {
    BeginShapeProperties(w->spPr);
  } else if (row == Row(u"style")) {
    BeginShapeStyle();
  } else if (row == Row(u"bodyPr")) {
    OnBodyProps(w->bodyPr);
  } else if (row == Row(u"txbx") || (row == Row(u"textbox") && ns::Is(at, kNsWps2008))) {
    // The name txbx is accepted in each shape namespace, textbox just in kNsWps2008.
    InstallChildHandlers(AsChildHandler(&CImport::OnTextBoxChild), &SaxReadingCore::RestoreParentHandler);
  }
}

void CImport::OnShapeNvPropsChild() {
  auto* props = static_cast<ooxml::CT_NonVisualDrawingShapeProps*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!props || !ns::IsDrawingMain(f.namespaceRow) || f.elementRow != Row(u"spLocks")) return;
  props->spLocks = std::make_shared<ooxml::CT_ShapeLocking>();
  ooxml::CT_ShapeLocking& locks = *props->spLocks;
  while (NextAttribute()) {
    if (attributeCursor.namespaceRow != f.namespaceRow) continue;
    // This lock exists for shapes alone; the remaining ones go through the reader that connectors
    // use too.
    if (attributeCursor.attributeRow == Attr(u"noTextEdit")) {
      locks.noTextEdit = OnOffAttribute(attributeCursor.value);
    } else {
      ReadLockingAttributes(locks);
    }
  }
}

void CImport::OnConnectorPropsChild() {
  auto* props = static_cast<ooxml::CT_NonVisualConnectorProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!props || !ns::IsDrawingMain(f.namespaceRow)) return;
  if (f.elementRow == Row(u"cxnSpLocks")) {
    props->cxnSpLocks = std::make_shared<ooxml::CT_ConnectorLocking>();
    while (NextAttribute()) {
      if (attributeCursor.namespaceRow == f.namespaceRow) ReadLockingAttributes(*props->cxnSpLocks);
    }
  } else if (f.elementRow == Row(u"stCxn")) {
    ReadConnectionRef(props->stCxn);
  } else if (f.elementRow == Row(u"endCxn")) {
    ReadConnectionRef(props->endCxn);
  }
}

void CImport::ReadConnectionRef(ooxml::CT_Connection& connection) {
  const i32 at = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != at) continue;
    u32 v = 0;
    // Stored only after a full parse, so a malformed number leaves the connection's value as it
    // was.
    if (c.attributeRow == Attr(u"id") && ParseUInt32(c.value, &v)) connection.id = v;
    else if (c.attributeRow == Attr(u"idx") && ParseUInt32(c.value, &v)) connection.idx = v;
  }
}

// Moves the collected record to item and object at the end of the shape. The name comes first
// because an ignore marker ends the work; false makes OnShapeEnd discard the item.
bool CImport::TakeShapeNameAndId() {
  CFIShape* item = currentShape;
  CObject* object = currentObject;
  ooxml::CT_WordprocessingShape* w = ShapeRecordOf(item);
  if (!item || !object || !w || (item->flags & item_flag::kDropped)) return false;
  if (!TakeDrawingName(*item, *object, w->cNvPr.get())) return false;
  if (w->cNvSpPr) {
    if (w->cNvSpPr->txBox) {
      // The text-box mark alone is enough to make a text frame, even if the box has no text.
      item->hostKind = object->hostKind = host_kind::kTextFrame;
      item->vmlShapeType = kTextBoxShapeType;
    }
    if (const ooxml::CT_ShapeLocking* locks = w->cNvSpPr->spLocks.get()) {
      TakeMoveResizeLocks(*item, *object, locks->noMove, locks->noResize);
    }
  }
  // The insets are in EMU as well: 91440 becomes 144 twips.
  item->insetLeft = EmuToTwips(w->bodyPr.lIns);
  item->insetTop = EmuToTwips(w->bodyPr.tIns);
  item->insetRight = EmuToTwips(w->bodyPr.rIns);
  item->insetBottom = EmuToTwips(w->bodyPr.bIns);
  // Text without the text-box mark is still a text box's text, as other readers show it.
  if ((item->flags & item_flag::kHasTextBoxXml) && item->hostKind != host_kind::kTextFrame) {
    item->hostKind = object->hostKind = host_kind::kTextFrame;
    item->vmlShapeType = kTextBoxShapeType;
  }
  return true;
}

// Ends a shape. Its fill, line, name and insets are moved to the item, which then stays with its
// container, goes to the story or is discarded. Each way out goes through LeaveDrawingItem, so the
// parent becomes current again.
void CImport::OnShapeEnd(u32) {
  CFIShape* item = currentShape;
  // Read before anything else, because discarding the item may free it and the parent could no
  // longer be asked for.
  CFIShape* parent = item ? item->parent : nullptr;
  ooxml::CT_WordprocessingShape* w = ShapeRecordOf(item);
  if (!w) {
    DiscardShapeItem(item);
    LeaveDrawingItem(parent);
    return;
  }
  // Both marks start cleared, so what the item ends with comes from the conversions that follow; a
  // shape without a line record skips the second.
  item->flags &= ~(item_flag::kFilled | item_flag::kStroked);
  ConvertFillToHost(w->spPr.fill);
  if (w->spPr.ln) ConvertLineToHost(*w->spPr.ln);
  if (!TakeShapeNameAndId()) {
    DiscardShapeItem(item);
    LeaveDrawingItem(parent);
    return;
  }
  CFIShape::SetPlacementDefaults(*item);
  // A member stays in its container's tree and gets no story entry here.
  if (item->flags & item_flag::kGroupMember) {
    LeaveDrawingItem(parent);
    return;
  }
  const bool floating = (item->flags & item_flag::kFloating) != 0;
  if (floating && !CheckHeaderFooterItem(item)) {
    DiscardShapeItem(item);
    LeaveDrawingItem(parent);
    return;
  }
  // A second owner, so the object stays alive through the calls below whatever happens to the
  // item.
  std::shared_ptr<CObject> object = item->object;
  if (item->hostKind == host_kind::kTextFrame) {
    // An inline frame writes its anchor character now and takes that position; a floating one
    // keeps the anchor it got when the item was made.
    if ((item->flags & item_flag::kInline) && story) {
      item->storyFlags |= kAnchorCharWritten;
      AppendObjectAnchor();
      CFIShape::SetAnchorPosTree(*item, story->TextLength());
    }
    // Members have already left above, so the item is the one topShape owns. The story needs that
    // shared owner, not the raw pointer.
    AddShapeToStory(topShape);
  } else if (item->hostKind == host_kind::kDrawing && object && StoreShapeMarkup(*item, *object)) {
    object->hostKind = host_kind::kDrawing;
    if (floating) {
      // The object takes over the position the item was given at its start.
      object->anchorPosition = item->anchorPosition;
      item->objectCopy = object;
      AddShapeToStory(topShape);
    } else {
      AddInlineObject(*item, object);
    }
  } else {
    // Reached for any other host kind, for an item without an object, and when the markup could
    // not be stored.
    DiscardShapeItem(item);
  }
  LeaveDrawingItem(parent);
}

}  // namespace qo
