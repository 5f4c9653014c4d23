// A drawing's stored shape document on the way out: loading and checking it, the two
// geometry readings its placement needs, and the copier that rebuilds the shape, group
// or canvas in the package's namespaces from an allow-list, never copying markup as text.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "foundation/stringtable.h"
#include "markup/domtree.h"
#include "platform/dom.h"
#include "platform/winapi.h"

namespace qo {

enum class StoredShapeKind : u8 { kNone, kShape, kGroup, kCanvas };

// A stored cNvPr id text to the id its shape or group received in the package.
using ShapeIdMap = std::map<std::u16string, u32, std::less<>>;

// The stored document of a data block's payload: cut at a NUL, without a byte-order
// mark, read as UTF-8, whitespace between elements dropped. Null when it does not load.
dom::NodePtr LoadStoredShapeDocument(const u8* payload, u32 size);
// The stored shape, group or canvas: the first child of a root named "document", in the
// Strict drawing namespace. Null (kind kNone) for any other form.
const dom::Node* FindStoredShapeElement(const dom::Node& document, StoredShapeKind& kind);
// "wps", "wpg" or "wpc"; null for kNone.
const char16_t* StoredShapeRequirement(StoredShapeKind kind);

// A loaded stored document and its shape, group or canvas, held until the copy is done.
struct StoredShapeMarkup {
  dom::NodePtr document;
  const dom::Node* element = nullptr;
  StoredShapeKind kind = StoredShapeKind::kNone;
  const char16_t* requirement = nullptr;  // the mc:Choice Requires prefix
};

constexpr i32 kUnsetCoordinate = INT32_MIN;
struct ShapeTransform {
  i32 x = kUnsetCoordinate;
  i32 y = kUnsetCoordinate;
  i32 cx = kUnsetCoordinate;
  i32 cy = kUnsetCoordinate;
};
// The canvas outline width in EMU, 0 without a valid one.
u32 ReadCanvasLineWidth(const dom::Node& canvas);
ShapeTransform ReadShapeTransform(const dom::Node& shape);

// What the copier takes from the exporter: the object name table and its counter, the
// id map, and the name id of the drawing's wp:docPr, which the first top-level cNvPr
// takes (the copy then sets it to 0).
struct MarkupCopyState {
  CStringTable& names;
  u32& nameCounter;
  ShapeIdMap& shapeIds;
  u32 drawingNameId = 0;
};

// The size written for the top-level shape's a:ext in place of the stored one.
struct ExtentOverride {
  i64 cx = 0;
  i64 cy = 0;
};

// Each copies the stored element's allowed content into out, which the caller made;
// false when the stored markup breaks a rule of the allow-list. Elements written before
// the failure stay. A failing write raises code 9.
bool CopyCanvas(MarkupCopyState& state, DomNode* out, const dom::Node& stored);
bool CopyGroup(MarkupCopyState& state, DomNode* out, const dom::Node& stored, bool topLevel);
bool CopyShape(MarkupCopyState& state, DomNode* out, const dom::Node& stored, bool topLevel,
               const ExtentOverride* extent);

}  // namespace qo
