// Drawings whose data holds a stored shape document are written as that shape, group or
// canvas, rebuilt through the copier's allow-list.
#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/objectrecord.h"
#include "platform/bytes.h"

namespace qo {

namespace {

constexpr u32 kShapeExtension = 2;  // the object extension's index on a stored shape

DomNode* LastChildWithRow(DomNode* parent, u32 elementRow) {
  for (DomNode* c = parent->lastChild; c; c = c->previous)
    if (c->elementId == elementRow) return c;
  return nullptr;
}

}  // namespace

bool CExport::LoadStoredShapeMarkup(const CEObject& record, StoredShapeMarkup& out) {
  out = StoredShapeMarkup{};
  if (!record.dataBlob) return false;
  // The collection checked that the block's head and payload lie inside the object.
  const u32 head = LoadU32(record.dataBlob + data_block::kHeadBytes);
  const u32 size = LoadU32(record.dataBlob + data_block::kDataLength);
  dom::NodePtr document = LoadStoredShapeDocument(record.dataBlob + head, size);
  if (!document) return false;
  StoredShapeKind kind = StoredShapeKind::kNone;
  const dom::Node* element = FindStoredShapeElement(*document, kind);
  if (!element) return false;
  out.document = std::move(document);
  out.element = element;
  out.kind = kind;
  out.requirement = StoredShapeRequirement(kind);
  return true;
}

bool CExport::WriteStoredShape(const CEObject& record, DomNode* graphicData, const dom::Node& stored,
                               StoredShapeKind kind, const ExtentOverride* extent) {
  CExport& top = root ? *root : *this;
  top.shapeIdMap.clear();
  MarkupCopyState state{top.objectNames, top.objectNameCounter, top.shapeIdMap, record.nameId};
  u32 ns = 0;
  u32 row = 0;
  switch (kind) {
    case StoredShapeKind::kGroup:
      ns = kNsWpg;
      row = ElementRow(u"wgp");
      break;
    case StoredShapeKind::kShape:
      ns = kNsWps;
      row = ElementRow(u"wsp");
      break;
    case StoredShapeKind::kCanvas:
      ns = kNsWpc;
      row = ElementRow(u"wpc");
      break;
    case StoredShapeKind::kNone:
      return false;
  }
  SetAttribute(*graphicData->element, u"uri", NamespaceTable[ns].uri);
  DomNode* element = AppendElement(graphicData, row, NamespaceTable[ns].prefix, NamespaceTable[ns].uri);
  if (!element || !element->element) ThrowGeneralError();
  const bool copied = kind == StoredShapeKind::kGroup   ? CopyGroup(state, element, stored, true)
                      : kind == StoredShapeKind::kShape ? CopyShape(state, element, stored, true, extent)
                                                        : CopyCanvas(state, element, stored);
  if (!copied) return false;

  // The schema's own extension list of the element: a shape's stands before its
  // bodyPr, a group's and a canvas's last.
  DomNode* before = kind == StoredShapeKind::kShape ? LastChildWithRow(element, ElementRow(u"bodyPr")) : nullptr;
  DomNode* list = InsertElementBefore(element, before, ElementRow(u"extLst"), NamespaceTable[ns].prefix,
                                      NamespaceTable[ns].uri);
  if (!list || !list->element) ThrowGeneralError();
  WriteObjectExtensionEntry(record, list, kShapeExtension, false, true);
  return true;
}

}  // namespace qo
