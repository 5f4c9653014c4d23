// The property elements of stored shape markup: transforms, geometry, fills, colours,
// lines and text-body properties written back from the DrawingML records. A value at its
// record's unset marker is left out; what is always written is written from the record.
#pragma once

#include "import/drawing/records.h"
#include "platform/dom.h"

namespace qo {

// The namespace of every property element (prefix a).
const char16_t* StoredDrawingNamespace();

// Each writer reads its record and writes into the element it is given: attributes on
// it, children under it.
// bwMode of wp:spPr and wp:grpSpPr, when its index is set.
void WriteBwMode(i32 index, dom::Node& element);
void WriteShapeProperties(const ooxml::CT_ShapeProperties& spPr, dom::Node& element);
void WriteGroupTransform(const ooxml::CT_GroupTransform2D& xfrm, dom::Node& element);
void WriteCustomGeometry(const ooxml::CT_CustomGeometry2D& geometry, dom::Node& element);
void WriteGeomGuide(const ooxml::CT_GeomGuideList& guides, dom::Node& element);
void WriteXYAdjustHandle(const ooxml::CT_XYAdjustHandle& handle, dom::Node& element);
void WritePolarAdjustHandle(const ooxml::CT_PolarAdjustHandle& handle, dom::Node& element);
void WriteAdjPoint(const ooxml::CT_AdjPoint2D& point, dom::Node& element);
// l, t, r, b of a:fillToRect and a:tileRect, each unless unset.
void WriteGeomRect(const ooxml::CT_RelativeRect& rect, dom::Node& element);
// The command's element under element.
void WritePathCommand(const ooxml::CT_Path2DCommand& command, dom::Node& element);
// The fill element of the record's kind under element; a picture fill is never stored.
void WriteFillProperties(const ooxml::EG_FillProperties& fill, dom::Node& element);
// The colour as a:srgbClr with its a:alpha under element; nothing for no colour.
void WriteSolidColorFill(const ooxml::EG_ColorChoice& color, dom::Node& element);
void WriteGradientFill(const ooxml::CT_GradientFillProperties& gradient, dom::Node& element);
void WritePatternFillProperties(const ooxml::CT_PatternFillProperties& pattern, dom::Node& element);
void WriteLineProperties(const ooxml::CT_LineProperties& line, dom::Node& element);
void WriteLineEndProperties(const ooxml::CT_LineEndProperties& end, dom::Node& element);
void WriteTextBodyProperties(const ooxml::CT_TextBodyProperties& body, dom::Node& element);

}  // namespace qo
