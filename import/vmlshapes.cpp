// VML shape elements into shape items: rectangles, ovals and shapes with the shape
// types they name, groups with their coordinate space, the shape types themselves, and
// the children of a shape (fill, stroke, wrap, picture, text box, signature line).
#include <algorithm>
#include <string_view>

#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/objects.h"
#include "hostdoc/story.h"
#include "foundation/vocabulary/vmlwords.h"
#include "import/import.h"
#include "markup/measures.h"

namespace qo {

namespace {

using namespace vml_words;

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

constexpr i32 kPictureFrameShapeType = 75;
// The element row a v:shape directly under w:pict or w:object is started with.
constexpr i32 kTopLevelShapeRow = Row(u"pict");
constexpr i32 kGroupShapeRow = Row(u"shape");

i32 Saturated(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

void SetFlag(u32& flags, u32 bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

bool IsVml(i32 ns) { return ns == static_cast<i32>(kNsV); }
bool IsOffice(i32 ns) { return ns == static_cast<i32>(kNsO); }
bool IsRelationships(i32 ns) { return ns == static_cast<i32>(kNsR) || ns == static_cast<i32>(kNsStrictR); }

i32 ShapeTypeOfElement(i32 row) {
  if (row == Row(u"rect")) return 1;
  if (row == Row(u"roundrect")) return 2;
  if (row == Row(u"oval")) return 3;
  return 0;
}

}  // namespace

// ---- shapes

void CImport::OnVmlShapeStart(i32 elementRow) {
  CreateShapeItem(0);
  CFIShape* item = currentShape;
  if (!item) return;
  const bool isShape = elementRow == kTopLevelShapeRow || elementRow == kGroupShapeRow;
  item->vmlShapeType = ShapeTypeOfElement(elementRow);
  // A shape of its own in the text stands in the line unless something positions it.
  if (elementRow == kTopLevelShapeRow && item->level == 1 && !(item->flags & item_flag::kGroup)) {
    item->flags |= item_flag::kOwnGraphic;
  }
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (IsVml(a.namespaceRow)) {
      const i32 row = a.attributeRow;
      if (row == Attr(u"equationxml") || row == Attr(u"path") || row == Attr(u"adj") || row == Attr(u"arcsize")) {
        continue;
      }
      if (row == Attr(u"type")) {
        if (isShape) ApplyVmlShapeType(a.value);
        continue;
      }
    } else if (IsOffice(a.namespaceRow) && a.attributeRow == Attr(u"gfxdata")) {
      continue;
    }
    if (!ReadVmlCommonAttribute()) ReadVmlStrokeAttribute();
  }
  SettleVmlItem(isShape ? AsChildHandler(&CImport::OnVmlChild) : AsChildHandler(&CImport::OnVmlShapeChild),
                AsEndHandler(&CImport::OnVmlShapeEnd));
}

void CImport::ApplyVmlShapeType(const std::u16string& reference) {
  CFIShape* item = currentShape;
  if (!item) return;
  const std::u16string name = !reference.empty() && reference[0] == u'#' ? reference.substr(1) : reference;
  const u32 nameId = assembly.objectNames.Intern(name);
  if (nameId == 0) return;
  const auto found = vmlShapeTypeByName.find(nameId);
  if (found == vmlShapeTypeByName.end() || found->second >= vmlShapeTypes.size()) return;
  if (const std::shared_ptr<CFIShape>& type = vmlShapeTypes[found->second]) CopyShapeTypeAttributes(*item, *type);
}

void CImport::CopyShapeTypeAttributes(CFIShape& item, const CFIShape& type) {
  // The story, section and anchor are the shape's own: a type read elsewhere has none.
  item.hostKind = type.hostKind;
  item.vmlShapeType = type.vmlShapeType;
  constexpr u32 kTaken = item_flag::kExplicitWrap | item_flag::kHasTextBoxXml;
  item.flags = (item.flags & ~kTaken) | (type.flags & kTaken);
  // The wrap that the flag says was read comes with it.
  if (type.flags & item_flag::kExplicitWrap) item.wrapType = type.wrapType;
  item.distLeft = type.distLeft;
  item.distTop = type.distTop;
  item.distRight = type.distRight;
  item.distBottom = type.distBottom;
  item.fillColor = type.fillColor;
  item.vmlFillType = type.vmlFillType;
  item.strokeWeight = type.strokeWeight;
  item.strokeColor = type.strokeColor;
  item.lineStyle = type.lineStyle;
  if (type.flags & item_flag::kHasTextBoxXml) {
    item.textBoxXml = type.textBoxXml;
  } else {
    item.textBoxXml.clear();
  }
}

void CImport::SettleVmlItem(ChildHandler child, EndHandler end) {
  CFIShape* item = currentShape;
  if (item) {
    CFIShape::SetPlacementDefaults(*item);
    MarkShapeRegistered();
    SettleVmlSize(*item);
  }
  // A dropped item's subtree is skipped; its end still runs.
  InstallChildHandlers(item && !(item->flags & item_flag::kDropped) ? child : nullptr, end);
}

// ---- groups

void CImport::OnVmlGroupStart() {
  CreateShapeItem(item_flag::kGroup);
  CFIShape* item = currentShape;
  if (!item) return;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (IsOffice(a.namespaceRow)) {
      if (a.attributeRow == Attr(u"distB") || a.attributeRow == Attr(u"distL")) continue;
      if (a.attributeRow == Attr(u"editas")) {
        // A diagram's layout has no host form; only a canvas stays a group.
        if (FindKeyword(a.value.c_str(), EditAsWords, kEditAsRows) == EditAs(u"canvas")) {
          item->flags |= item_flag::kCanvas;
        } else {
          item->flags |= item_flag::kDropped;
        }
        continue;
      }
    }
    if (!ReadVmlCommonAttribute()) ReadVmlFillAttribute();
  }
  SettleVmlItem(AsChildHandler(&CImport::OnVmlGroupChild), AsEndHandler(&CImport::OnVmlGroupEnd));
}

void CImport::OnVmlGroupChild() {
  const ElementFrame& f = CurrentFrame();
  const i32 row = f.elementRow;
  if (IsVml(f.namespaceRow)) {
    if (row == Row(u"rect") || row == Row(u"roundrect") || row == Row(u"oval")) {
      OnVmlShapeStart(row);
    } else if (row == Row(u"shape")) {
      OnVmlShapeStart(kGroupShapeRow);
    } else if (row == Row(u"shapetype")) {
      OnVmlShapeTypeStart();
    } else if (row == Row(u"group")) {
      OnVmlGroupStart();
    } else if (row == Row(u"image")) {
      OnVmlGroupImage();
    } else if (row != Row(u"polyline") && row != Row(u"line") && row != Row(u"arc") && row != Row(u"curve")) {
      OnVmlShapeChild();
    }
    return;
  }
  if (IsOffice(f.namespaceRow) && row == Row(u"diagram")) return;
  OnVmlShapeChild();
}

void CImport::OnVmlGroupImage() {
  CFIShape* group = currentShape;
  if (!group) return;
  while (NextAttribute()) {
    if (!ReadVmlCommonAttribute()) ReadVmlStrokeAttribute();
  }
  CFIShape::SetPlacementDefaults(*group);
  if (!(group->flags & item_flag::kDropped)) {
    InstallChildHandlers(AsChildHandler(&CImport::OnVmlShapeChild), &SaxReadingCore::RestoreParentHandler);
  }
}

void CImport::OnVmlGroupEnd(u32) {
  CFIShape* group = currentShape;
  CFIShape* parent = currentParent;
  if (!group) {
    SetCurrentShape(parent);
    return;
  }
  FinishVmlShapeItem();
  bool kept = !(group->flags & item_flag::kDropped);
  if (kept) {
    const i32 w = Saturated(i64{group->right} - group->left);
    const i32 h = Saturated(i64{group->bottom} - group->top);
    const bool canvas = (group->flags & item_flag::kCanvas) != 0;
    const i32 childWidth = canvas || group->coordSizeX < 1 ? w : group->coordSizeX;
    const i32 childHeight = canvas || group->coordSizeY < 1 ? h : group->coordSizeY;
    group->childLeft = group->coordOriginX;
    group->childRight = Saturated(i64{group->childLeft} + childWidth);
    group->childTop = group->coordOriginY;
    group->childBottom = Saturated(i64{group->childTop} + childHeight);
    if (group->level == 1 && (childWidth != w || childHeight != h)) {
      CFIShape::OffsetTree(*group, w, childWidth, h, childHeight);
    }
    kept = CheckHeaderFooterItem(group);
  }
  if (!kept) {
    DiscardShapeItem(group);
  } else if (group->level == 1) {
    if (topShape && !(topShape->flags & item_flag::kDropped)) AddShapeToStory(topShape);
    topShape.reset();
  }
  SetCurrentShape(parent);
}

// ---- shape types

void CImport::OnVmlShapeTypeStart() {
  // A type inside a type is skipped with its subtree.
  if (importFlags & import_flag::kInShapeType) return;
  importFlags |= import_flag::kInShapeType;
  vmlShapeTypeStack.push_back(currentShape);
  currentParent = nullptr;
  currentObject = nullptr;
  auto type = std::make_shared<CFIShape>();
  vmlShapeTypes.push_back(type);
  currentShape = type.get();
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (IsVml(a.namespaceRow) && (a.attributeRow == Attr(u"adj") || a.attributeRow == Attr(u"path"))) continue;
    if (!ReadVmlCommonAttribute()) ReadVmlStrokeAttribute();
  }
  InstallChildHandlers((type->flags & item_flag::kDropped) ? nullptr : AsChildHandler(&CImport::OnVmlChild),
                       AsEndHandler(&CImport::OnVmlShapeTypeEnd));
}

void CImport::OnVmlShapeTypeEnd(u32) {
  // Its name is final now: a later shape that names it finds the first of that name.
  if (currentShape && currentShape->nameId != 0 && !vmlShapeTypes.empty() &&
      vmlShapeTypes.back().get() == currentShape) {
    vmlShapeTypeByName.emplace(currentShape->nameId, vmlShapeTypes.size() - 1);
  }
  currentShape = nullptr;
  currentParent = nullptr;
  currentObject = nullptr;
  importFlags &= ~import_flag::kInShapeType;
  CFIShape* saved = nullptr;
  if (!vmlShapeTypeStack.empty()) {
    saved = vmlShapeTypeStack.back();
    vmlShapeTypeStack.pop_back();
  }
  SetCurrentShape(saved);
}

// ---- children of a shape

void CImport::OnVmlChild() { OnVmlShapeChild(); }

void CImport::OnVmlShapeChild() {
  const ElementFrame& f = CurrentFrame();
  const i32 row = f.elementRow;
  if (IsVml(f.namespaceRow)) {
    if (row == Row(u"fill")) {
      ReadVmlFill();
    } else if (row == Row(u"stroke")) {
      ReadVmlStroke();
    } else if (row == Row(u"imagedata")) {
      OnVmlImageData();
    } else if (row == Row(u"textbox")) {
      OnVmlTextBox(false);
    } else if (row == Row(u"wrap")) {
      ReadVmlWrap();
    }
  } else if (IsOffice(f.namespaceRow)) {
    if (row == Row(u"signatureline")) ReadSignatureLine();
  } else if (f.namespaceRow == static_cast<i32>(kNsW10) && row == Row(u"wrap")) {
    // The w10 border elements have nothing the host keeps.
    ReadVmlWrap();
  }
}

void CImport::ReadVmlFill() {
  CFIShape* item = currentShape;
  if (!item) return;
  item->flags |= item_flag::kFilled;
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.namespaceRow != ns) continue;
    if (a.attributeRow == Attr(u"color")) {
      u32 colour = 0;
      item->fillColor = ParseVmlColor(a.value, &colour) ? colour : 0x80000000;
    } else if (a.attributeRow == Attr(u"on")) {
      SetFlag(item->flags, item_flag::kFilled, ParseVmlBoolean(a.value, false));
    } else if (a.attributeRow == Attr(u"opacity")) {
      u32 opacity = 0;
      if (VmlFractionToFixed(a.value, &opacity)) item->fillOpacity = opacity;
    } else if (a.attributeRow == Attr(u"type")) {
      const i32 type = FindKeyword(a.value.c_str(), FillTypeWords, kFillTypeRows);
      if (type >= 0) item->vmlFillType = FillTypeCodes[type];
    }
  }
}

void CImport::ReadVmlStroke() {
  CFIShape* item = currentShape;
  if (!item) return;
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.namespaceRow != ns) continue;
    if (a.attributeRow == Attr(u"color")) {
      u32 colour = 0;
      if (ParseVmlColor(a.value, &colour)) item->strokeColor = colour;
    } else if (a.attributeRow == Attr(u"linestyle")) {
      const i32 style = FindKeyword(a.value.c_str(), LineStyleWords, kLineStyleRows);
      item->lineStyle = style >= 0 ? LineStyleCodes[style] : 0;
    } else if (a.attributeRow == Attr(u"on")) {
      SetFlag(item->flags, item_flag::kStroked, ParseVmlBoolean(a.value, false));
    } else if (a.attributeRow == Attr(u"weight")) {
      const i32 weight = ParseMeasure(a.value, assembly.dpiY, 0, kUnitEmu);
      if (weight >= 0) item->strokeWeight = weight;
    }
  }
}

void CImport::ReadVmlWrap() {
  CFIShape* item = currentShape;
  if (!item) return;
  item->flags |= item_flag::kExplicitWrap;
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.namespaceRow != ns || a.attributeRow != Attr(u"type")) continue;
    const i32 type = FindKeyword(a.value.c_str(), WrapTypeWords, kWrapTypeRows);
    if (type >= 0) item->wrapType = WrapTypeCodes[type];
  }
}

void CImport::OnVmlImageData() {
  CFIShape* item = currentShape;
  CObject* object = currentObject;
  if (!item || (item->flags & item_flag::kGroup) || item->objectCopy || !object) return;
  std::u16string link;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (IsRelationships(a.namespaceRow) && a.attributeRow == Attr(u"id")) {
      ResolvePictureTarget(*object, a.value, -1);
    } else if (IsOffice(a.namespaceRow) && a.attributeRow == Attr(u"href")) {
      link = a.value;
    }
  }
  bool load = !object->partName.empty() || !object->linkName.empty();
  if (!load && !link.empty()) {
    // Only the name is kept; the target is never opened.
    object->linkName = link;
    if (object->linkName == kUnknownFormatLink) {
      object->flags |= object_flag::kNoPicture;
    } else {
      object->flags &= ~object_flag::kNoPicture;
      ResolveLinkTarget(object->linkName);
    }
    load = !object->linkName.empty();
  }
  if (load) {
    if (!object->oleObject) AttachOleObjectToShape(*object, *item);
    LoadPicturePart(*object);
    item->objectCopy = item->object;
    if (object->oleObject) {
      item->hostKind = object->hostKind = host_kind::kOlePicture;
    } else if (item->hostKind != host_kind::kSignatureLine) {
      item->hostKind = object->hostKind = host_kind::kPicture;
    }
    item->vmlShapeType = kPictureFrameShapeType;
    // A picture shape keeps no text.
    if (item->flags & item_flag::kHasTextBoxXml) {
      item->textBoxXml.clear();
      item->flags &= ~item_flag::kHasTextBoxXml;
    }
  }
  item->object.reset();
  currentObject = nullptr;
}

}  // namespace qo
