// The stored markup of a drawing object: its shape, group or canvas written back as a
// small WordprocessingML document, which the object's data holds for the export.
#pragma once

#include "hostdoc/objects.h"
#include "import/drawing/records.h"
#include "platform/dom.h"

namespace qo {

// The document of the item's graphic (graphicElement: wsp, wgp or wpc) into the
// object's data; false for any other item, and nothing is stored. The offset of a
// shape's or group's own transform is set to 0 in its record: the anchor places it.
bool StoreShapeMarkup(CFIShape& item, CObject& object);

// The namespace of the stored shape, group and canvas elements (prefix wp).
const char16_t* StoredShapeNamespace();

// The item's child shapes and groups under parent, depth first; pictures are left out.
void WriteGroupChildren(const CFIShape& item, dom::Node& parent);
// The attributes and shape-level children of a wp:wsp, wp:wgp (or wp:grpSp) and wp:wpc
// the caller has made.
void WriteWordprocessingShape(const ooxml::CT_WordprocessingShape& shape, dom::Node& element);
void WriteWordprocessingGroup(const ooxml::CT_WordprocessingGroup& group, dom::Node& element);
void WriteCanvasBackgroundAndWhole(const ooxml::CT_WordprocessingCanvas& canvas, dom::Node& element);
void WriteNonVisualDrawingProps(const ooxml::CT_NonVisualDrawingProps& props, dom::Node& element);
// The ten locks a:spLocks and a:cxnSpLocks share.
void WriteShapeLocks(const ooxml::CT_ShapeLocking& locks, dom::Node& element);
void WriteShapeLocks(const ooxml::CT_ConnectorLocking& locks, dom::Node& element);

}  // namespace qo
