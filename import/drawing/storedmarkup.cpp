// Builds the stored document of a drawing object: the w:document root, the stored shape,
// group or canvas element with its names, locks and property containers, and the bytes
// of the object's data.
#include "import/drawing/storedmarkup.h"

#include <cstring>
#include <string>

#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/storedprops.h"
#include "markup/domtree.h"

namespace qo {

using namespace ooxml;

namespace {

// Looked up at compile time and cast to i32, so a row compares directly with the signed element
// fields of the records, where -1 stands for unset.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }

constexpr u32 kDataVersion = 100;
constexpr u32 kDataHeaderSize = 16;

dom::Node& ShapeChild(dom::Node& parent, u32 row) {
  return *AppendElementByName(parent, row, u"wp", StoredShapeNamespace());
}

dom::Node& DrawingChild(dom::Node& parent, u32 row) {
  return *AppendElementByName(parent, row, u"a", StoredDrawingNamespace());
}

// A false value leaves the attribute out, so a flag given as false and a flag not given produce
// the same markup.
void SetTrue(dom::Node& e, std::u16string_view name, bool value) {
  if (value) SetAttributeBool(e, name, true);
}

// Leaves the object with its header fields set and no bytes. StoreShapeMarkup calls this before
// anything can fail, so a false return leaves dataSize at 0 instead of keeping the bytes of an
// earlier store.
void EmptyData(CObject& object) {
  object.data.Release();
  object.dataVersion = kDataVersion;
  object.dataHeaderSize = kDataHeaderSize;
  object.dataSize = 0;
  object.dataReserved = 0;
}

// The record the item's graphic is written from; null when it has none.
const void* GraphicRecord(const CFIShape& item) {
  const ItemRecords* records = item.records.get();
  if (!records) return nullptr;
  // The record has to match graphicElement: an item marked wgp that holds only a shapeRecord gives
  // null, although it has records.
  if (item.graphicElement == Row(u"wsp")) return records->shapeRecord.get();
  if (item.graphicElement == Row(u"wgp")) return records->groupRecord.get();
  if (item.graphicElement == Row(u"wpc")) return records->canvasRecord.get();
  return nullptr;
}

// The shape and connector locking records have no common base, so the template relies on both
// using the same member names. noTextEdit exists only in the shape record and is therefore left to
// the caller.
template <typename Locks>
void WriteTenLocks(const Locks& l, dom::Node& e) {
  SetTrue(e, u"noGrp", l.noGrp);
  SetTrue(e, u"noSelect", l.noSelect);
  SetTrue(e, u"noRot", l.noRot);
  SetTrue(e, u"noChangeAspect", l.noChangeAspect);
  SetTrue(e, u"noMove", l.noMove);
  SetTrue(e, u"noResize", l.noResize);
  SetTrue(e, u"noEditPoints", l.noEditPoints);
  SetTrue(e, u"noAdjustHandles", l.noAdjustHandles);
  SetTrue(e, u"noChangeArrowheads", l.noChangeArrowheads);
  SetTrue(e, u"noChangeShapeType", l.noChangeShapeType);
}

// Child groups of a group are wp:grpSp, the only form the export takes inside a group;
// those of a canvas are wp:wgp.
void WriteChildren(const CFIShape& item, dom::Node& parent, bool inGroup) {
  for (const std::shared_ptr<CFIShape>& child : item.children) {
    // Skipping a child here drops its whole subtree, since its own children are reached only
    // through the recursion below.
    if (!child || !child->records) continue;
    // The element row and the record must both be present; a child that meets neither condition,
    // such as a picture, writes nothing.
    if (child->graphicElement == Row(u"wsp") && child->records->shapeRecord) {
      WriteWordprocessingShape(*child->records->shapeRecord, ShapeChild(parent, ElementRow(u"wsp")));
    } else if (child->graphicElement == Row(u"wgp") && child->records->groupRecord) {
      dom::Node& group = ShapeChild(parent, inGroup ? ElementRow(u"grpSp") : ElementRow(u"wgp"));
      // The group's own properties go in before its children, because elements are appended in
      // call order.
      WriteWordprocessingGroup(*child->records->groupRecord, group);
      // Below a group the flag stays true for the rest of the descent. A canvas holding a group
      // that holds another group gives wp:wpc, wp:wgp, wp:grpSp.
      WriteChildren(*child, group, true);
    }
  }
}

}  // namespace

const char16_t* StoredShapeNamespace() { return NamespaceTable[kNsStrictWp].uri; }

bool StoreShapeMarkup(CFIShape& item, CObject& object) {
  EmptyData(object);
  // Past this test item.records and the record that matches graphicElement are known to exist,
  // which the unchecked dereferences below depend on. It also limits graphicElement to three rows,
  // so the last branch can only be wpc.
  if (!GraphicRecord(item)) return false;
  dom::NodePtr document;
  if (!CreateDomDocument(document)) return false;
  AddXmlDeclaration(*document);
  // The namespaces behind the a and wp prefixes that DrawingChild and ShapeChild use, handed to
  // the root in addition to its own w.
  constexpr u32 kDeclared[] = {kNsStrictA, kNsStrictWp};
  dom::NodePtr root = CreateRootElement(*document, ElementRow(u"document"), u"w", NamespaceTable[kNsStrictW].uri,
                                        kDeclared, nullptr);
  dom::Node& stored = ShapeChild(*root, static_cast<u32>(item.graphicElement));
  ItemRecords& records = *item.records;
  if (item.graphicElement == Row(u"wsp")) {
    CT_WordprocessingShape& shape = *records.shapeRecord;
    // This changes the item's record, not a copy, so later readers see the zero offset too. Size,
    // rotation and flips stay, and child shapes keep their offsets because WriteChildren does not
    // touch them.
    if (shape.spPr.xfrm) shape.spPr.xfrm->off = CT_Point2D{};
    WriteWordprocessingShape(shape, stored);
  } else if (item.graphicElement == Row(u"wgp")) {
    CT_WordprocessingGroup& group = *records.groupRecord;
    if (group.grpSpPr.xfrm) group.grpSpPr.xfrm->off = CT_Point2D{};
    WriteWordprocessingGroup(group, stored);
    WriteChildren(item, stored, true);
  } else {
    WriteCanvasBackgroundAndWhole(*records.canvasRecord, stored);
    WriteChildren(item, stored, false);
  }
  // The root has to be in the document before it is saved. Ownership moves here, so root must not
  // be used afterwards.
  AppendChildNode(std::move(root), document.get());
  const std::string bytes = SaveDocument(*document);
  // dataSize has 32 bits, so a longer result is refused before the cast could cut it. On this path
  // dataSize is still 0 from EmptyData.
  if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return false;
  std::memcpy(object.data.Resize(bytes.size(), 0), bytes.data(), bytes.size());
  // Counts the markup bytes alone; the header size is not added.
  object.dataSize = static_cast<u32>(bytes.size());
  return true;
}

void WriteGroupChildren(const CFIShape& item, dom::Node& parent) {
  WriteChildren(item, parent, item.graphicElement == Row(u"wgp"));
}

// Children are appended in call order, so moving a call moves its element in the stored markup.
void WriteWordprocessingShape(const CT_WordprocessingShape& shape, dom::Node& element) {
  SetTrue(element, u"normalEastAsianFlow", shape.normalEastAsianFlow);
  if (shape.cNvPr) WriteNonVisualDrawingProps(*shape.cNvPr, ShapeChild(element, ElementRow(u"cNvPr")));
  if (shape.cNvSpPr) {
    dom::Node& props = ShapeChild(element, ElementRow(u"cNvSpPr"));
    SetTrue(props, u"txBox", shape.cNvSpPr->txBox);
    if (const CT_ShapeLocking* locks = shape.cNvSpPr->spLocks.get()) {
      // A locks record with every flag false still gives an empty a:spLocks; only a null record
      // leaves the element out.
      dom::Node& e = DrawingChild(props, ElementRow(u"spLocks"));
      WriteShapeLocks(*locks, e);
      SetTrue(e, u"noTextEdit", locks->noTextEdit);
    }
  }
  if (shape.cNvCnPr) {
    dom::Node& props = ShapeChild(element, ElementRow(u"cNvCnPr"));
    if (const CT_ConnectorLocking* locks = shape.cNvCnPr->cxnSpLocks.get())
      WriteShapeLocks(*locks, DrawingChild(props, ElementRow(u"cxnSpLocks")));
  }
  // spPr and bodyPr are held by value and written without a test, so even an untouched shape
  // record gets both elements, the second with its default insets such as lIns 91440.
  WriteShapeProperties(shape.spPr, ShapeChild(element, ElementRow(u"spPr")));
  WriteTextBodyProperties(shape.bodyPr, ShapeChild(element, ElementRow(u"bodyPr")));
}

void WriteWordprocessingGroup(const CT_WordprocessingGroup& group, dom::Node& element) {
  if (group.cNvPr) WriteNonVisualDrawingProps(*group.cNvPr, ShapeChild(element, ElementRow(u"cNvPr")));
  // cNvGrpSpPr and grpSpPr are written even when the group has no locks, transform or fill.
  dom::Node& props = ShapeChild(element, ElementRow(u"cNvGrpSpPr"));
  if (const CT_GroupLocking* l = group.grpSpLocks.get()) {
    dom::Node& e = DrawingChild(props, ElementRow(u"grpSpLocks"));
    SetTrue(e, u"noGrp", l->noGrp);
    SetTrue(e, u"noUngrp", l->noUngrp);
    SetTrue(e, u"noSelect", l->noSelect);
    SetTrue(e, u"noRot", l->noRot);
    SetTrue(e, u"noChangeAspect", l->noChangeAspect);
    SetTrue(e, u"noMove", l->noMove);
    SetTrue(e, u"noResize", l->noResize);
  }
  dom::Node& spPr = ShapeChild(element, ElementRow(u"grpSpPr"));
  WriteBwMode(group.grpSpPr.bwMode, spPr);
  if (group.grpSpPr.xfrm) WriteGroupTransform(*group.grpSpPr.xfrm, DrawingChild(spPr, ElementRow(u"xfrm")));
  WriteFillProperties(group.grpSpPr.fill, spPr);
}

void WriteCanvasBackgroundAndWhole(const CT_WordprocessingCanvas& canvas, dom::Node& element) {
  // The background is itself a fill choice and goes straight to the fill writer. With kind -1 the
  // bg element stays, but empty.
  if (canvas.bg) WriteFillProperties(*canvas.bg, ShapeChild(element, ElementRow(u"bg")));
  if (canvas.whole) {
    dom::Node& whole = ShapeChild(element, ElementRow(u"whole"));
    if (canvas.whole->ln) WriteLineProperties(*canvas.whole->ln, DrawingChild(whole, ElementRow(u"ln")));
  }
}

void WriteNonVisualDrawingProps(const CT_NonVisualDrawingProps& props, dom::Node& element) {
  // id and name are written even when they are 0 or empty; only hidden depends on its value.
  SetAttributeUInt(element, u"id", props.id);
  SetAttribute(element, u"name", props.name);
  SetTrue(element, u"hidden", props.hidden);
}

void WriteShapeLocks(const CT_ShapeLocking& locks, dom::Node& element) { WriteTenLocks(locks, element); }
void WriteShapeLocks(const CT_ConnectorLocking& locks, dom::Node& element) { WriteTenLocks(locks, element); }

}  // namespace qo
