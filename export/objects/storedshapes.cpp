#include "export/objects/storedshapes.h"

#include <string>

#include "foundation/vocabulary/vocabulary.h"
#include "markup/measures.h"
#include "platform/utf.h"

namespace qo {

namespace {

constexpr u32 kRowDocument = ElementRow(u"document");
constexpr u32 kRowWsp = ElementRow(u"wsp");
constexpr u32 kRowWgp = ElementRow(u"wgp");
constexpr u32 kRowWpc = ElementRow(u"wpc");

// The first child element named so, in any namespace; null without.
const dom::Node* FirstChildNamed(const dom::Node& node, std::u16string_view local) {
  for (const dom::NodePtr& child : node.children)
    if (child->type == dom::NodeType::kElement && child->localName() == local) return child.get();
  return nullptr;
}

const std::u16string* AttributeText(const dom::Node& node, std::u16string_view name) {
  const dom::Attribute* a = dom::FindAttribute(node, name);
  return a ? &a->value : nullptr;
}

void ReadOffset(const dom::Node& node, std::u16string_view name, i32& out) {
  i64 v = 0;
  if (const std::u16string* text = AttributeText(node, name); text && ReadCoordinate(*text, &v))
    out = static_cast<i32>(static_cast<u32>(static_cast<u64>(v)));
}

void ReadExtent(const dom::Node& node, std::u16string_view name, i32& out) {
  u64 v = 0;
  if (const std::u16string* text = AttributeText(node, name); text && ReadPositiveCoordinate64(*text, &v))
    out = static_cast<i32>(static_cast<u32>(v));
}

}  // namespace

dom::NodePtr LoadStoredShapeDocument(const u8* payload, u32 size) {
  if (!payload) return nullptr;
  std::string_view bytes(reinterpret_cast<const char*>(payload), size);
  if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::u16string text;
  AppendUtf8AsUtf16(text, bytes);
  return dom::LoadXml(text, false);
}

const dom::Node* FindStoredShapeElement(const dom::Node& document, StoredShapeKind& kind) {
  kind = StoredShapeKind::kNone;
  const dom::Node* root = dom::DocumentElement(document);
  if (!root || FindElementRow(root->localName()) != static_cast<i32>(kRowDocument)) return nullptr;
  if (root->children.empty()) return nullptr;
  const dom::Node& first = *root->children.front();
  if (first.type != dom::NodeType::kElement || first.namespaceUri() != NamespaceTable[kNsStrictWp].uri)
    return nullptr;
  const i32 row = FindElementRow(first.localName());
  if (row == static_cast<i32>(kRowWsp)) kind = StoredShapeKind::kShape;
  else if (row == static_cast<i32>(kRowWgp)) kind = StoredShapeKind::kGroup;
  else if (row == static_cast<i32>(kRowWpc)) kind = StoredShapeKind::kCanvas;
  else return nullptr;
  return &first;
}

const char16_t* StoredShapeRequirement(StoredShapeKind kind) {
  switch (kind) {
    case StoredShapeKind::kShape:
      return NamespaceTable[kNsWps].prefix;
    case StoredShapeKind::kGroup:
      return NamespaceTable[kNsWpg].prefix;
    case StoredShapeKind::kCanvas:
      return NamespaceTable[kNsWpc].prefix;
    case StoredShapeKind::kNone:
      break;
  }
  return nullptr;
}

u32 ReadCanvasLineWidth(const dom::Node& canvas) {
  const dom::Node* whole = FirstChildNamed(canvas, u"whole");
  const dom::Node* line = FirstChildNamed(whole ? *whole : canvas, u"ln");
  u32 width = 0;
  if (line) {
    if (const std::u16string* text = AttributeText(*line, u"w"); text && !ReadPositiveCoordinate(*text, &width))
      width = 0;
  }
  return width;
}

ShapeTransform ReadShapeTransform(const dom::Node& shape) {
  ShapeTransform t;
  const dom::Node* current = &shape;
  for (int level = 0; level < 3; ++level) {
    bool metOffset = false;
    bool metExtent = false;
    for (const dom::NodePtr& child : current->children) {
      if (child->type != dom::NodeType::kElement) continue;
      const std::u16string_view name = child->localName();
      if ((level == 0 && name == u"spPr") || name == u"xfrm") {
        current = child.get();
        break;
      }
      if (level != 2) continue;
      if (name == u"off") {
        ReadOffset(*child, u"x", t.x);
        ReadOffset(*child, u"y", t.y);
        metOffset = true;
      } else if (name == u"ext") {
        ReadExtent(*child, u"cx", t.cx);
        ReadExtent(*child, u"cy", t.cy);
        metExtent = true;
      }
      if (metOffset && metExtent) break;
    }
  }
  return t;
}

}  // namespace qo
