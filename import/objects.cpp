// w:object, the legacy container of an embedded object and its preview: its VML shapes,
// o:OLEObject, a DrawingML w:drawing or the w:objectEmbed that names the embedding of
// a DrawingML picture; and the w:object or w:pict of a taken markup-compatibility branch.
#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/placement.h"
#include "import/import.h"
#include "markup/measures.h"
#include "zvdocx.h"

namespace qo {

namespace {

// Reads the container's original size, sends its children to the VML, OLE or drawing handlers and
// ties an embedding to the picture that shows it. OnObjectStart sets the in-object flag and
// installs OnObjectChild, which consults that flag for each group or text box. ReadObjectEmbed
// checks the relationship and content type, then looks for the picture by shape id and otherwise
// queues the embedding in the assembly. OnAlternateContentObject leads a taken branch into the
// same start methods.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsWord(i32 ns) { return ns == static_cast<i32>(kNsW) || ns == static_cast<i32>(kNsStrictW); }
bool IsRelationshipNs(i32 ns) { return ns == static_cast<i32>(kNsR) || ns == static_cast<i32>(kNsStrictR); }

// The relationship type has a transitional and a strict form with separate rows, so every test
// must accept both.
constexpr i32 kOleObjectRelT = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"oleObject"));
constexpr i32 kOleObjectRelS = static_cast<i32>(RelationshipTypeRow(kStrictRelationshipBase, u"oleObject"));
constexpr i32 kOleObjectContentType =
    static_cast<i32>(ContentTypeRow(u"application/vnd.openxmlformats-officedocument.oleObject"));

// w:objectEmbed drawAspect, by index.
constexpr const char16_t* kEmbedAspects[] = {u"content", u"icon"};
static_assert(IsStrictlySorted(kEmbedAspects, 2));

}  // namespace

void CImport::OnObjectStart() {
  // Reset first, so an object without these attributes does not inherit the size of the one
  // before.
  objectOrigWidth = objectOrigHeight = 0;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (!IsWord(c.namespaceRow)) continue;
    // A size past the signed range of the record's fields is not read.
    u32 twips = 0;
    // A measure that cannot be read or exceeds 2147483647 leaves the size at 0.
    const bool read = ReadTwipsMeasure(c.value, &twips) && twips <= 0x7FFFFFFF;
    if (c.attributeRow == Attr(u"dxaOrig")) {
      if (read) objectOrigWidth = static_cast<i32>(twips);
    } else if (c.attributeRow == Attr(u"dyaOrig")) {
      if (read) objectOrigHeight = static_cast<i32>(twips);
    }
  }
  importFlags |= import_flag::kInObject;
  // The number of items the story holds now, which is the index of the first one this object may
  // add.
  pictItemStart = story ? static_cast<u32>(story->items.size()) : 0;
  InstallChildHandlers(&CImport::OnObjectChild, &CImport::OnPictEnd);
}

// Also works with the in-object flag clear: groups and text boxes are handled only then, and
// inside an object they are passed over.
void CImport::OnObjectChild() {
  const ElementFrame& f = CurrentFrame();
  const i32 ns = f.namespaceRow, row = f.elementRow;
  const bool inObject = (importFlags & import_flag::kInObject) != 0;
  if (ns == static_cast<i32>(kNsV)) {
    if (row == Row(u"rect") || row == Row(u"roundrect") || row == Row(u"oval")) {
      OnVmlShapeStart(row);
    } else if (row == Row(u"shape")) {
      OnVmlShapeStart(Row(u"pict"));  // a top-level shape, as under w:pict, not a group member
    } else if (row == Row(u"shapetype")) {
      OnVmlShapeTypeStart();
    } else if (row == Row(u"group")) {
      if (!inObject) OnVmlGroupStart();
    } else if (row == Row(u"textbox")) {
      if (!inObject) OnVmlTextBox(true);
    }
  } else if (ns == static_cast<i32>(kNsO)) {
    if (row == Row(u"OLEObject")) OnOleObject();
  } else if (IsWord(ns)) {
    if (row == Row(u"objectEmbed")) {
      ReadObjectEmbed();
    } else if (row == Row(u"drawing")) {
      // From here the drawing's own children go to the drawing handlers.
      InstallChildHandlers(AsChildHandler(&CImport::OnDrawingChild), AsEndHandler(&CImport::OnDrawingEnd));
    }
  }
}

// Collects the attributes first and judges them together afterwards, since they may come in any
// order and the shape id is needed to find the picture.
void CImport::ReadObjectEmbed() {
  if (settingsFlags & ZV_FS_NO_OLE_OBJECTS) return;
  auto ole = std::make_shared<COleObject>();
  ole->isDrawingML = true;
  ole->kind = 0;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.attributeRow == Attr(u"drawAspect")) {
      // The index is the value: "content" gives 0 and "icon" gives 1, and only 0 passes the check
      // below.
      ole->drawAspect = FindKeyword(c.value.c_str(), kEmbedAspects, 2);
    } else if (c.attributeRow == Attr(u"id") && IsRelationshipNs(c.namespaceRow)) {
      const RelationshipRecord* rel = nullptr;
      // An empty, unknown or external relationship leaves the type and part name unset, so the
      // check after the loop drops the embedding.
      if (c.value.empty() || !FindRelationship(c.value, rel) || !rel || rel->targetMode != kTargetModeInternal) {
        continue;
      }
      ole->relType = rel->type >= 0 && rel->type < static_cast<i32>(kRelationshipTypeRows) ? rel->type : -1;
      if ((rel->type == kOleObjectRelT || rel->type == kOleObjectRelS) && !rel->target.empty()) {
        std::u16string name = rel->target;
        ResolveTargetName(name);
        // The name is kept only if the part's declared content type is that of an OLE object; an
        // empty name later stands for a failure of either test.
        if (GetPartContentType(name) == kOleObjectContentType) ole->partName = std::move(name);
      }
    } else if (c.attributeRow == Attr(u"shapeId")) {
      u32 id = 0;
      if (ParseUInt32(c.value, &id)) ole->shapeId = id;
    }
  }
  if (ole->kind != 0 || ole->drawAspect != 0 || (ole->relType != kOleObjectRelT && ole->relType != kOleObjectRelS) ||
      ole->partName.empty() || !story) {
    return;
  }
  // The picture that shows the object may have ended already: as a floating item of
  // the story, or as an inline object of its object list.
  if (!story->items.empty()) {
    // Floating items are searched before inline objects, and a match here ends the search even if
    // the embedding cannot be attached.
    if (CFIShape* item = FindShapeItem(story->items, ole->shapeId, true)) {
      if (item->objectCopy && !item->objectCopy->oleObject) {
        item->objectCopy->oleObject = std::move(ole);
      } else {
        // The item has no object copy, or its copy already holds an OLE object, which is not
        // replaced.
        assembly.pendingOleObjects.push_back(std::move(ole));
      }
      return;
    }
  }
  for (const auto& o : story->objects) {
    if (!o || o->id != ole->shapeId) continue;
    if (!o->oleObject) {
      o->oleObject = std::move(ole);
      return;
    }
    // The first object with this id decides; if it already has an OLE object, later ones are not
    // tried and the embedding is queued.
    break;
  }
  // No picture could take it yet, so the assembly keeps the embedding with its shape id.
  assembly.pendingOleObjects.push_back(std::move(ole));
}

void CImport::OnAlternateContentObject() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f.namespaceRow)) return;
  const bool object = f.elementRow == Row(u"object");
  if (!object && f.elementRow != Row(u"pict")) return;
  // In comment mode or where text cannot be output, no start method runs, so no child handlers are
  // installed for the element from here.
  if ((importFlags & import_flag::kCommentMode) || !CanOutputText()) return;
  if (object) {
    OnObjectStart();
  } else {
    OnPictStart();
  }
}

}  // namespace qo
