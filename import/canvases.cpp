// Drawing canvases (wpc:wpc): the canvas record with its background and outline, and at
// the end one drawing object whose stored markup holds the canvas's plain shapes; its
// pictures and text frames become objects of their own, placed after it.
#include <string_view>

#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/emu.h"
#include "import/drawing/records.h"
#include "import/drawing/storedmarkup.h"
#include "import/drawingnamespaces.h"
#include "import/import.h"

namespace qo {

namespace {

namespace ns = drawing_ns;

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }

// Gives null when any link of the chain is absent, which lets the child handlers and OnCanvasEnd
// use one test for whether there is a canvas to work on.
ooxml::CT_WordprocessingCanvas* CanvasRecordOf(CFIShape* item) {
  return item && item->records ? item->records->canvasRecord.get() : nullptr;
}

// A released member of a floating canvas takes the canvas's place on the page.
void TakeCanvasPlacement(CFIShape& m, const CFIShape& canvas) {
  constexpr u32 kCopied = item_flag::kBehindText | item_flag::kMayLieInCell;
  m.flags |= item_flag::kFloating;
  // Both bits are cleared before copying, so a bit the canvas lacks is also removed from the
  // member; its other flags stay.
  m.flags = (m.flags & ~kCopied) | (canvas.flags & kCopied);
  m.zOrder = canvas.zOrder;
  m.horzRelation = canvas.horzRelation;
  m.horzAlign = canvas.horzAlign;
  m.horzPercent = canvas.horzPercent;
  CFIShape::SetVerticalRelation(m, canvas.vertRelation);
  m.vertAlign = canvas.vertAlign;
  m.vertPercent = canvas.vertPercent;
  m.sizeRelH = canvas.sizeRelH;
  m.sizeRelHPercent = canvas.sizeRelHPercent;
  m.sizeRelV = canvas.sizeRelV;
  m.sizeRelVPercent = canvas.sizeRelVPercent;
  // Left and right both move by the canvas's left edge, so the width is kept: a member from 100 to
  // 300 in a canvas at 1000 ends up from 1100 to 1300. Top and bottom do the same with its top
  // edge. Expects the member's frame to be relative to the canvas still.
  m.left = SaturatedSum(m.left, canvas.left);
  m.right = SaturatedSum(m.right, canvas.left);
  m.top = SaturatedSum(m.top, canvas.top);
  m.bottom = SaturatedSum(m.bottom, canvas.top);
}

}  // namespace

void CImport::OnGraphicDataCanvas() {
  const ElementFrame& f = CurrentFrame();
  if (ns::IsCanvas(f.namespaceRow) && f.elementRow == Row(u"wpc")) OnCanvasStart();
}

// Makes the current item a canvas, or creates one, and gives it a fresh record for the child
// handlers to fill. OnCanvasEnd then turns the item into story content.
void CImport::OnCanvasStart() {
  // A canvas within a group, or within an item already dropped, is not kept. With no child handler
  // its content is passed over, but the end handler is still needed to discard the item and return
  // to its parent.
  if (currentShape && (currentShape->flags & (item_flag::kDropped | item_flag::kGroupMember))) {
    currentShape->flags |= item_flag::kDropped;
    InstallChildHandlers(nullptr, AsEndHandler(&CImport::OnCanvasEnd));
    return;
  }
  if (currentShape) {
    currentShape->flags |= item_flag::kCanvas | item_flag::kOwnGraphic;
  } else {
    CreateShapeItem(item_flag::kCanvas | item_flag::kDrawingML | item_flag::kOwnGraphic);
  }
  CFIShape* item = currentShape;
  if (!item) return;
  item->hostKind = host_kind::kDrawing;
  if (item->object) item->object->hostKind = host_kind::kDrawing;
  if (!item->records) item->records = std::make_shared<ooxml::ItemRecords>();
  item->records->canvasRecord = std::make_shared<ooxml::CT_WordprocessingCanvas>();
  item->graphicElement = Row(u"wpc");
  // The canvas's fill and outline are kept in its own record, as bg and whole, so the item's own
  // flags for them are cleared.
  item->flags &= ~(item_flag::kFilled | item_flag::kStroked);
  InstallChildHandlers(&CImport::OnCanvasChild, &CImport::OnCanvasEnd);
}

void CImport::OnCanvasChild() {
  ooxml::CT_WordprocessingCanvas* k = CanvasRecordOf(currentShape);
  const ElementFrame& f = CurrentFrame();
  // StartContainerMember gets the first look at each child; only what it does not take is matched
  // below.
  if (!k || StartContainerMember(ns::IsCanvas)) return;
  const i32 at = f.namespaceRow;
  const i32 row = f.elementRow;
  if (row == Row(u"wgp") && ns::IsGroup(at)) {
    OnGroupStart(false);
  } else if (row == Row(u"bg") && ns::IsCanvas(at)) {
    ooxml::MakeBackgroundFormatting(*k);
    InstallChildHandlers(AsChildHandler(&CImport::OnCanvasBackgroundChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"whole") && ns::IsCanvas(at)) {
    // The line record stays null until an ln child arrives, which is why OnCanvasEnd tests both
    // whole and whole->ln.
    k->whole = std::make_shared<ooxml::CT_WholeE2oFormatting>();
    InstallChildHandlers(AsChildHandler(&CImport::OnCanvasOutlineChild), &SaxReadingCore::RestoreParentHandler);
  }
  // wpc:graphicFrame (charts and other content) is not read.
}

void CImport::OnCanvasBackgroundChild() {
  ooxml::CT_WordprocessingCanvas* k = CanvasRecordOf(currentShape);
  if (k && k->bg) BeginFillProperties(*k->bg);
}

void CImport::OnCanvasOutlineChild() {
  ooxml::CT_WordprocessingCanvas* k = CanvasRecordOf(currentShape);
  const ElementFrame& f = CurrentFrame();
  if (!k || !k->whole || !ns::IsDrawingMain(f.namespaceRow) || f.elementRow != Row(u"ln")) return;
  // A fresh record each time, so a second ln replaces the first rather than mixing with it.
  k->whole->ln = ooxml::MakeLineProperties();
  BeginLineProperties(*k->whole->ln);
}

// Works in a fixed order: convert fill and line, take out the released members, store the rest as
// markup, place the canvas object, then place the released members in child order.
void CImport::OnCanvasEnd(u32) {
  CFIShape* canvas = currentShape;
  // Read before any discard, because the parent is still needed once the canvas item may be gone.
  CFIShape* parent = canvas ? canvas->parent : nullptr;
  ooxml::CT_WordprocessingCanvas* k = CanvasRecordOf(canvas);
  if (!k || (canvas->flags & item_flag::kDropped)) {
    DiscardShapeItem(canvas);
    LeaveDrawingItem(parent);
    return;
  }
  // Both conversions come before StoreShapeMarkup, so the markup is written from the converted
  // values.
  if (k->bg) ConvertFillToHost(*k->bg);
  if (k->whole && k->whole->ln) ConvertLineToHost(*k->whole->ln);

  // Members with a host form of their own leave the canvas; plain shapes stay in its markup.
  std::vector<std::shared_ptr<CFIShape>> released;
  // Gathered in a list of their own so that discarding them cannot disturb this walk over the
  // children; the shared pointers keep them alive until they are placed below.
  for (const std::shared_ptr<CFIShape>& held : canvas->children) {
    if (held && held->hostKind != 0) released.push_back(held);
  }
  for (const std::shared_ptr<CFIShape>& held : released) DiscardShapeItem(held.get());

  const bool floating = (canvas->flags & item_flag::kFloating) != 0;
  std::shared_ptr<CObject> object = canvas->object;
  // Only an inline canvas opens a link here. It stays open while the canvas object and the
  // released members are appended, and ResetFieldState closes it after the loop.
  const bool linked = !floating && object && BeginObjectLink(*object);
  const bool stored = object && StoreShapeMarkup(*canvas, *object);
  if (stored) {
    // The plain shapes now live in the object's markup, so their items are let go.
    canvas->children.clear();
    canvas->flags &= ~item_flag::kGroup;
    if (floating) {
      object->anchorPosition = canvas->anchorPosition;
      canvas->objectCopy = object;
      AddShapeToStory(topShape);
    } else {
      AppendInlineMember(*canvas);
      object->hyperlink.clear();
    }
  }

  for (const std::shared_ptr<CFIShape>& held : released) {
    CFIShape& m = *held;
    // Members move up to the canvas's own parent, since the canvas may be discarded after this
    // loop.
    m.parent = parent;
    // The frame must be set from the transform first, because TakeCanvasPlacement adds the
    // canvas's offset to it.
    if (const ooxml::CT_Transform2D* xfrm = MemberTransform(m)) SetFrameFromTransform(m, *xfrm);
    m.flags &= ~item_flag::kGroupMember;
    m.level = 1;
    m.flags |= canvas->flags & (item_flag::kNoMove | item_flag::kNoResize);
    const bool textFrame = m.hostKind == host_kind::kTextFrame;
    // A member that is neither a text frame nor a member object kind gets no place in the story.
    if (!textFrame && !IsMemberObjectKind(m.hostKind)) continue;
    if (floating) {
      TakeCanvasPlacement(m, *canvas);
      if (!textFrame) TakeContainerAnchor(m, canvas->anchorPosition);
      // A released picture is placed only as an item of the story, as a text frame is.
      AddShapeToStory(held);
    } else {
      m.flags |= item_flag::kInline;
      AppendDissolvedMember(held);
    }
  }
  if (linked) ResetFieldState();
  // Without stored markup the canvas item itself goes, though its released members have been
  // placed. This has to follow the loop, which still reads the canvas's flags, placement and
  // anchor.
  if (!stored) DiscardShapeItem(canvas);
  LeaveDrawingItem(parent);
}

}  // namespace qo
