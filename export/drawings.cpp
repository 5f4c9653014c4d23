// Writes a picture-like object record as a DrawingML drawing: w:drawing with wp:inline
// or wp:anchor around pic:pic and its a:blip, and the program's own object extension
// that the import reads back.
#include <algorithm>
#include <cstdint>

#include "export/exporter.h"
#include "export/objects/hostobjects.h"
#include "foundation/errors.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/bytes.h"

namespace qo {

namespace {

constexpr i64 kEmuPerTwip = 635;
constexpr i64 kMaxExtent = 27273042316900;  // the largest wp:extent value
constexpr u32 kDefaultVersion = 100;        // a data block version that goes unwritten
constexpr i32 kRowSvg = static_cast<i32>(ContentTypeRow(u"image/svg+xml"));
constexpr i32 kRelCustomXml = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"customXml"));
constexpr i32 kRelImage = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"image"));

// a:ext uri values, by index.
constexpr const char16_t* kExtensionUris[] = {
    u"{85D670A6-A591-439A-A43B-84359350AC5E}",  // the object extension on a picture
    u"{96DAC541-7B7A-43D3-8B79-37D633B846F1}",  // the SVG blip
    u"{A2A0BA46-8DB7-4952-BFCE-B747086F0524}",  // the object extension on a stored shape
    u"{F385189D-CB6C-4498-A905-10932F83BE7A}",  // signature lines; never written
};
constexpr u32 kExtensionUriCount = sizeof(kExtensionUris) / sizeof(kExtensionUris[0]);
static_assert(kExtensionUriCount == 4);

// zv19:val / zv23:val by objectType 0..2.
constexpr const char16_t* kObjectTypeNames[] = {u"barcode", u"chart", u"drawing"};

const char16_t* Uri(u32 row) { return NamespaceTable[row].uri; }
const char16_t* Prefix(u32 row) { return NamespaceTable[row].prefix; }

i64 Clamp(i64 v, i64 low, i64 high) { return std::min(std::max(v, low), high); }

// A scale of 0 or 100 leaves the size; the product is formed in 64 bits.
i64 ScaledSize(i32 size, u16 scale) {
  if (scale == 0 || scale == 100) return size;
  return MulDiv64(size, scale, 100);
}

i64 Extent(i32 size, u16 scale) { return Clamp(std::max<i64>(ScaledSize(size, scale), 1) * kEmuPerTwip, 0, kMaxExtent); }

// The relationship with that number in the part, added on first use.
bool EnsureRelationship(CZelPackagePart& part, u32 number, const PartRef& target, bool external, i32 type) {
  if (number == 0 || part.HasRelationshipId(number)) return true;
  return part.AddRelationship(target, static_cast<i32>(external ? kTargetExternal : kTargetInternal), type, number) !=
         nullptr;
}

// r:link for a linked picture, else r:embed; nothing without a relationship.
void SetBlipReference(DomNode* node, u32 number, bool linked) {
  if (number == 0) return;
  SetAttribute(*node->element, linked ? u"r:link" : u"r:embed", MakeRelationshipId(number));
}

void SetEmu(DomNode* node, std::u16string_view name, i64 value) { SetAttributeInt64(*node->element, name, value); }

// What a stored shape says of its geometry; -1 where it says nothing.
struct StoredGeometry {
  i64 lineWidth = -1;
  i64 x = -1;
  i64 y = -1;
  i64 cx = -1;
  i64 cy = -1;
};

// A negative or unset reading says nothing.
i64 Given(i32 value) { return value < 0 ? -1 : value; }

StoredGeometry ReadStoredGeometry(const StoredShapeMarkup& markup) {
  StoredGeometry g;
  if (markup.kind == StoredShapeKind::kCanvas) {
    g.lineWidth = ReadCanvasLineWidth(*markup.element);
  } else if (markup.kind == StoredShapeKind::kShape) {
    const ShapeTransform t = ReadShapeTransform(*markup.element);
    g.x = Given(t.x);
    g.y = Given(t.y);
    g.cx = Given(t.cx);
    g.cy = Given(t.cy);
  }
  return g;
}

}  // namespace

bool CExport::WritePictureDrawing(DomNode* parent, CEObject& record) {
  CExport& top = root ? *root : *this;

  // 1. A drawing with stored markup is written as its stored shape when the markup loads.
  StoredShapeMarkup stored;
  const bool markup = record.objectType == object_type::kDrawing && LoadStoredShapeMarkup(record, stored);
  const StoredGeometry geometry = markup ? ReadStoredGeometry(stored) : StoredGeometry{};

  // 2.-5. Offset, extent and position in EMU.
  const i64 x0 = geometry.x > 0 ? geometry.x : 0;
  const i64 y0 = geometry.y > 0 ? geometry.y : 0;
  i64 cx = geometry.cx >= 0 ? geometry.cx : Extent(record.width, record.scaleX);
  i64 cy = geometry.cy >= 0 ? geometry.cy : Extent(record.height, record.scaleY);
  // The shape's a:ext takes the computed size only where the stored one said nothing.
  const bool overrideExtent = geometry.cx < 0 || geometry.cy < 0;
  const bool page = record.anchorKind == anchor_kind::kPage;
  i64 x = (page ? i64{record.left} : i64{record.distLeft} + record.left) * kEmuPerTwip + x0;
  i64 y = (page ? i64{record.top} : i64{record.distTop} + record.top) * kEmuPerTwip + y0;
  if (geometry.lineWidth > 0) {
    cx = cx - geometry.lineWidth < 1 ? 0 : cx - geometry.lineWidth;
    cy = cy - geometry.lineWidth < 1 ? 0 : cy - geometry.lineWidth;
    x += geometry.lineWidth / 2;
    y += geometry.lineWidth / 2;
  }
  // wp:posOffset is an xsd:int.
  x = Clamp(x, INT32_MIN, INT32_MAX);
  y = Clamp(y, INT32_MIN, INT32_MAX);

  // 6. The relationships of the part being written.
  CZelPackagePart* part = parent ? parent->owner : nullptr;
  if (!part) return false;
  if (!EnsureRelationship(*part, record.partIds[1], record.dataPart, false, kRelCustomXml)) return false;
  if (!EnsureRelationship(*part, record.partIds[0], record.picturePart, !record.fileName.empty(), kRelImage))
    return false;
  const CEObject* fallback = record.contentType == kRowSvg ? record.fallback : nullptr;
  if (fallback &&
      !EnsureRelationship(*part, fallback->partIds[0], fallback->picturePart, !fallback->fileName.empty(), kRelImage))
    return false;

  // 7.-8. The run, and in markup mode the alternate content around the drawing.
  const bool inlined = record.anchorKind == anchor_kind::kCharacter;
  DomNode* run = inlined ? BeginRun(parent) : AppendElement(parent, ElementRow(u"r"), u"w", NamespaceTable[kNsW].uri);
  if (!run) ThrowWriteError();
  DomNode* holder = run;
  if (markup) {
    DomNode* alternate = AppendElementNs(run, ElementRow(u"AlternateContent"), kNsMc);
    holder = AppendElementNs(alternate, ElementRow(u"Choice"), kNsMc);
    SetAttribute(*holder->element, u"Requires", stored.requirement);
  }

  // 9. The drawing and its frame.
  DomNode* drawing = AppendElement(holder, ElementRow(u"drawing"), u"w", NamespaceTable[kNsW].uri);
  if (!drawing) ThrowWriteError();
  DomNode* frame = AppendElementNs(drawing, inlined ? ElementRow(u"inline") : ElementRow(u"anchor"), kNsWp);
  dom::Node& f = *frame->element;
  SetEmu(frame, u"distT", i64{record.distTop} * kEmuPerTwip);
  SetEmu(frame, u"distB", i64{record.distBottom} * kEmuPerTwip);
  SetEmu(frame, u"distL", i64{record.distLeft} * kEmuPerTwip);
  SetEmu(frame, u"distR", i64{record.distRight} * kEmuPerTwip);

  // 10. Stacking, flags and the position of a floating drawing.
  if (!inlined) {
    u32 height = 0;
    bool behind = false;
    if (flags & kObjectStackingFlag) {
      height = record.zValue;
      behind = record.zOrder < 0;
    } else {
      height = top.objectZCounter++;
      behind = (record.flags & head_flag::kBehindText) != 0;
    }
    SetAttribute(f, u"simplePos", u"0");
    SetAttributeUInt(f, u"relativeHeight", height);
    SetAttributeUInt(f, u"behindDoc", behind ? 1 : 0);
    SetAttributeUInt(f, u"locked", (record.flags & head_flag::kNoMove) ? 1 : 0);
    SetAttribute(f, u"layoutInCell", u"1");
    SetAttributeUInt(f, u"hidden", (record.flags & head_flag::kHidden) ? 1 : 0);
    SetAttribute(f, u"allowOverlap", u"1");
    DomNode* simplePos = AppendElementNs(frame, ElementRow(u"simplePos"), kNsWp);
    SetAttribute(*simplePos->element, u"x", u"0");
    SetAttribute(*simplePos->element, u"y", u"0");

    DomNode* positionH = AppendElementNs(frame, ElementRow(u"positionH"), kNsWp);
    SetAttribute(*positionH->element, u"relativeFrom", page ? u"page" : u"column");
    if (record.flags & head_flag::kAlignMask) {
      DomNode* align = AppendElementNs(positionH, ElementRow(u"align"), kNsWp);
      AppendText(align, (record.flags & head_flag::kCentred)     ? u"center"
                        : (record.flags & head_flag::kAlignLeft) ? u"left"
                                                                 : u"right");
    } else {
      AppendTextInt(AppendElementNs(positionH, ElementRow(u"posOffset"), kNsWp), static_cast<i32>(x));
    }
    DomNode* positionV = AppendElementNs(frame, ElementRow(u"positionV"), kNsWp);
    SetAttribute(*positionV->element, u"relativeFrom", page ? u"page" : u"paragraph");
    AppendTextInt(AppendElementNs(positionV, ElementRow(u"posOffset"), kNsWp), static_cast<i32>(y));
  }

  // 11.-12. Extent and wrapping.
  DomNode* extent = AppendElementNs(frame, ElementRow(u"extent"), kNsWp);
  SetEmu(extent, u"cx", cx);
  SetEmu(extent, u"cy", cy);
  if (!inlined) {
    if (record.wrap == 2) {
      AppendElementNs(frame, ElementRow(u"wrapTopAndBottom"), kNsWp);
    } else if (record.wrap == 3) {
      SetAttribute(*AppendElementNs(frame, ElementRow(u"wrapSquare"), kNsWp)->element, u"wrapText", u"bothSides");
    } else {
      AppendElementNs(frame, ElementRow(u"wrapNone"), kNsWp);
    }
  }

  // 13. The drawing's id is its unique name's.
  DomNode* docPr = AppendElementNs(frame, ElementRow(u"docPr"), kNsWp);
  SetAttributeUInt(*docPr->element, u"id", record.nameId);
  SetAttribute(*docPr->element, u"name", top.objectNames.GetString(record.nameId));
  if (!record.fileName.empty()) SetAttribute(*docPr->element, u"descr", record.fileName);

  // 14.-15. The stored shape, or the picture.
  DomNode* graphic = AppendElementNs(frame, ElementRow(u"graphic"), kNsA);
  DomNode* graphicData = AppendElementNs(graphic, ElementRow(u"graphicData"), kNsA);
  if (markup) {
    const ExtentOverride extent{cx, cy};
    return WriteStoredShape(record, graphicData, *stored.element, stored.kind, overrideExtent ? &extent : nullptr);
  }
  SetAttribute(*graphicData->element, u"uri", Uri(kNsPic));
  DomNode* pic = AppendElementNs(graphicData, ElementRow(u"pic"), kNsPic);
  DomNode* nvPicPr = AppendElementNs(pic, ElementRow(u"nvPicPr"), kNsPic);
  DomNode* cNvPr = AppendElementNs(nvPicPr, ElementRow(u"cNvPr"), kNsPic);
  SetAttribute(*cNvPr->element, u"id", u"0");
  if (!record.fileName.empty()) {
    SetAttribute(*cNvPr->element, u"name", ExtractFileName(record));
  } else {
    std::u16string name = u"Image ";
    AppendUnsigned(name, record.nameId);
    SetAttribute(*cNvPr->element, u"name", name);
  }
  DomNode* cNvPicPr = AppendElementNs(nvPicPr, ElementRow(u"cNvPicPr"), kNsPic);
  if (record.flags & (head_flag::kNoMove | head_flag::kNoResize)) {
    DomNode* locks = AppendElementNs(cNvPicPr, ElementRow(u"picLocks"), kNsA);
    if (record.flags & head_flag::kNoMove) SetAttribute(*locks->element, u"noMove", u"1");
    if (record.flags & head_flag::kNoResize) SetAttribute(*locks->element, u"noResize", u"1");
  }

  // 16. Data objects carry the program's own extension.
  if (record.dataBlob) WriteObjectExtension(record, cNvPicPr, 0, true, false);

  // 17. The blip: an SVG points at its fallback and carries its own part in svgBlip.
  DomNode* blipFill = AppendElementNs(pic, ElementRow(u"blipFill"), kNsPic);
  DomNode* blip = AppendElementNs(blipFill, ElementRow(u"blip"), kNsA);
  if (fallback) {
    SetBlipReference(blip, fallback->partIds[0], !fallback->fileName.empty());
    DomNode* ext = AppendElementNs(AppendElementNs(blip, ElementRow(u"extLst"), kNsA), ElementRow(u"ext"), kNsA);
    SetAttribute(*ext->element, u"uri", kExtensionUris[1]);
    SetBlipReference(AppendElementNs(ext, ElementRow(u"svgBlip"), kNsAsvg), record.partIds[0], !record.fileName.empty());
  } else {
    SetBlipReference(blip, record.partIds[0], !record.fileName.empty());
  }

  // 18. Stretch, shape properties and geometry.
  AppendElementNs(AppendElementNs(blipFill, ElementRow(u"stretch"), kNsA), ElementRow(u"fillRect"), kNsA);
  DomNode* spPr = AppendElementNs(pic, ElementRow(u"spPr"), kNsPic);
  DomNode* xfrm = AppendElementNs(spPr, ElementRow(u"xfrm"), kNsA);
  DomNode* off = AppendElementNs(xfrm, ElementRow(u"off"), kNsA);
  SetAttribute(*off->element, u"x", u"0");
  SetAttribute(*off->element, u"y", u"0");
  DomNode* ext = AppendElementNs(xfrm, ElementRow(u"ext"), kNsA);
  SetEmu(ext, u"cx", cx);
  SetEmu(ext, u"cy", cy);
  DomNode* preset = AppendElementNs(spPr, ElementRow(u"prstGeom"), kNsA);
  SetAttribute(*preset->element, u"prst", u"rect");
  AppendElementNs(preset, ElementRow(u"avLst"), kNsA);
  return true;
}

void CExport::WriteObjectExtension(const CEObject& record, DomNode* parent, u32 uriIndex, bool withData,
                                   bool withPicture) {
  WriteObjectExtensionEntry(record, AppendElementNs(parent, ElementRow(u"extLst"), kNsA), uriIndex, withData, withPicture);
}

void CExport::WriteObjectExtensionEntry(const CEObject& record, DomNode* extensionList, u32 uriIndex, bool withData,
                                        bool withPicture) {
  if (uriIndex >= kExtensionUriCount) ThrowGeneralError();
  DomNode* ext = AppendElementNs(extensionList, ElementRow(u"ext"), kNsA);
  SetAttribute(*ext->element, u"uri", kExtensionUris[uriIndex]);
  DomNode* control = AppendElementNs(ext, ElementRow(u"NetControl"), kNsZv19);
  dom::Node& e = *control->element;
  if (record.objectType >= object_type::kBarcode && record.objectType <= object_type::kDrawing) {
    const u32 ns = record.objectType == object_type::kDrawing ? kNsZv23 : kNsZv19;
    SetAttributeNS(e, u"val", Prefix(ns), kObjectTypeNames[record.objectType]);
  }
  if (record.dataBlob) {
    const u32 version = LoadU32(record.dataBlob);
    char16_t number[kIntTextSize];
    if (version != kDefaultVersion) SetAttributeNS(e, u"version", Prefix(kNsZv19), FormatUInt(number, version));
  }
  if (withData && record.partIds[1] != 0) SetAttribute(e, u"r:id", MakeRelationshipId(record.partIds[1]));
  if (withPicture && record.partIds[0] != 0)
    SetAttributeNS(e, u"pict", Prefix(kNsZv23), MakeRelationshipId(record.partIds[0]));
}

}  // namespace qo
