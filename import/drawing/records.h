// The DrawingML records of the drawing import (qo::ooxml): what the elements of a
// wp:inline or wp:anchor and their graphic said, kept as read so that stored shape
// markup can write them back. Values not given keep their unset markers, which tell the
// markup writer what to leave out.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/objects.h"
#include "import/drawing/colorchoice.h"
#include "platform/winapi.h"

namespace qo::ooxml {

// Unset markers. Keyword indexes and element rows use -1.
constexpr i32 kUnset32 = std::numeric_limits<i32>::min();         // 0x80000000
constexpr i64 kUnset64 = std::numeric_limits<i64>::min();         // 0x8000000000000000
constexpr i32 kAngleFromGuide = std::numeric_limits<i32>::max();  // AdjAngle named by a guide
constexpr u32 kUnsetDistance = 0xFFFFFFFF;

// Coordinates and sizes are EMU, angles 60000ths of a degree, percentages thousandths
// of a percent.

struct CT_Point2D {
  i64 x = 0, y = 0;
};

struct CT_PositiveSize2D {
  i64 cx = 0, cy = 0;  // read as non-negative
};

struct CT_EffectExtent {
  i64 l = 0, t = 0, r = 0, b = 0;
};

// Reading the element first sets all four to 0.
struct CT_RelativeRect {
  i32 l = kUnset32, t = kUnset32, r = kUnset32, b = kUnset32;
};

// A number, or the name of a geometry guide.
struct AdjCoordinate {
  std::u16string guide;
  i64 value = kUnset64;
};

// Given as a guide name, value is kAngleFromGuide.
struct AdjAngle {
  std::u16string guide;
  i32 value = kUnset32;
};

struct CT_AdjPoint2D {
  AdjCoordinate x, y;
};

// ---- placement

struct CT_NonVisualDrawingProps {
  std::u16string hyperlink;  // resolved target of a:hlinkClick
  u32 id = 0;
  std::u16string name;
  bool hidden = false;
};

// Locking records: a present attribute sets its field true, then stores the parsed value.
struct CT_GraphicalObjectFrameLocking {
  bool noGrp = false, noDrilldown = false, noSelect = false, noChangeAspect = false,
       noMove = false, noResize = false;
};

struct CT_ShapeLocking {
  bool noGrp = false, noSelect = false, noRot = false, noChangeAspect = false, noMove = false,
       noResize = false, noEditPoints = false, noAdjustHandles = false,
       noChangeArrowheads = false, noChangeShapeType = false, noTextEdit = false;
};

struct CT_PictureLocking {
  bool noGrp = false, noSelect = false, noRot = false, noChangeAspect = false, noMove = false,
       noResize = false, noEditPoints = false, noAdjustHandles = false,
       noChangeArrowheads = false, noChangeShapeType = false, noCrop = false;
};

struct CT_ConnectorLocking {
  bool noGrp = false, noSelect = false, noRot = false, noChangeAspect = false, noMove = false,
       noResize = false, noEditPoints = false, noAdjustHandles = false,
       noChangeArrowheads = false, noChangeShapeType = false;
};

struct CT_GroupLocking {
  bool noGrp = false, noUngrp = false, noSelect = false, noRot = false,
       noChangeAspect = false, noMove = false, noResize = false;
};

struct CT_PosH {
  i32 align = -1;
  i32 posOffset = kUnset32;  // EMU
  i32 pctOffset = kUnset32;
  i32 relativeFrom = -1;
};

struct CT_PosV {
  i32 align = -1;
  i32 posOffset = kUnset32;
  i32 pctOffset = kUnset32;
  i32 relativeFrom = -1;
};

struct CT_SizeRelH {
  i32 pctWidth = -1;
  i32 relativeFrom = -1;
};

struct CT_SizeRelV {
  i32 pctHeight = -1;
  i32 relativeFrom = -1;
};

// Wrap records: a distance not given stays kUnsetDistance and leaves the item's own.
struct CT_WrapSquare {
  CT_EffectExtent effectExtent;
  i32 wrapText = -1;
  u32 distT = kUnsetDistance, distB = kUnsetDistance, distL = kUnsetDistance,
      distR = kUnsetDistance;
};

struct CT_WrapTight {
  i32 wrapText = -1;
  u32 distL = kUnsetDistance, distR = kUnsetDistance;
};

struct CT_WrapThrough {
  i32 wrapText = -1;
  u32 distL = kUnsetDistance, distR = kUnsetDistance;
};

struct CT_WrapTopBottom {
  CT_EffectExtent effectExtent;
  u32 distT = kUnsetDistance, distB = kUnsetDistance;
};

struct CT_Anchor {
  CT_Point2D simplePos;
  CT_PosH positionH;
  CT_PosV positionV;
  CT_PositiveSize2D extent;
  CT_EffectExtent effectExtent;
  CT_SizeRelH sizeRelH;
  CT_SizeRelV sizeRelV;
  i32 wrap = -1;  // element row of the wrap element
  CT_WrapSquare wrapSquare;
  CT_WrapTight wrapTight;
  CT_WrapThrough wrapThrough;
  CT_WrapTopBottom wrapTopAndBottom;
  CT_NonVisualDrawingProps docPr;
  CT_GraphicalObjectFrameLocking graphicFrameLocks;
  u32 distT = 0, distB = 0, distL = 114300, distR = 114300;  // EMU
  u32 relativeHeight = 0;
  bool useSimplePos = false;  // the attribute simplePos
  bool behindDoc = false, locked = false, layoutInCell = false, hidden = false,
       allowOverlap = false;
};

struct CT_Inline {
  CT_PositiveSize2D extent;
  CT_EffectExtent effectExtent;
  CT_NonVisualDrawingProps docPr;
  CT_GraphicalObjectFrameLocking graphicFrameLocks;
  u32 distT = 0, distB = 0, distL = 0, distR = 0;
};

// ---- fills, lines and styles

struct CT_SolidColorFillProperties {
  EG_ColorChoice color;
};

struct CT_GradientStop {
  EG_ColorChoice color;
  u32 pos = 0;  // 0 to 100000
};

struct CT_GradientStopList {
  std::vector<std::shared_ptr<CT_GradientStop>> gs;  // document order
};

struct EG_ShadeProperties {
  i32 kind = -1;  // element row: lin, path
  i32 ang = -1;   // 0 to 21600000
  i32 scaled = kUnset32;  // 0, 1 or unset
  CT_RelativeRect fillToRect;
  i32 path = -1;  // "circle", "rect", "shape"
};

struct CT_GradientFillProperties {
  std::shared_ptr<CT_GradientStopList> gsLst;
  std::shared_ptr<EG_ShadeProperties> shade;
  CT_RelativeRect tileRect;
  i32 flip = -1;               // "none", "x", "xy", "y"
  i32 rotWithShape = kUnset32;  // 0, 1 or unset
};

struct CT_Blip {
  std::u16string embed, link;  // relationship ids
  i32 pictureType = -1;       // content-type row of an SVG picture
};

struct CT_TileInfoProperties {
  i64 tx = kUnset64, ty = kUnset64;
  i32 sx = kUnset32, sy = kUnset32;
  i32 flip = -1;  // "none", "x", "xy", "y"
  i32 algn = -1;  // "b", "bl", "br", "ctr", "l", "r", "t", "tl", "tr"
};

struct CT_BlipFillProperties {
  std::shared_ptr<CT_Blip> blip;
  CT_RelativeRect srcRect;
  i32 mode = -1;  // element row: stretch, tile
  CT_TileInfoProperties tile;
  CT_RelativeRect fillRect;  // of a:stretch
  u32 dpi = 0xFFFFFFFF;
  i32 rotWithShape = kUnset32;  // 0, 1 or unset
};

struct CT_PatternFillProperties {
  EG_ColorChoice fgClr, bgClr;
  i32 prst = -1;  // index in the pattern names
};

struct EG_FillProperties {
  i32 kind = -1;  // element row: noFill, solidFill, gradFill, blipFill, pattFill, grpFill
  std::shared_ptr<CT_SolidColorFillProperties> solidFill;
  std::shared_ptr<CT_GradientFillProperties> gradFill;
  std::shared_ptr<CT_BlipFillProperties> blipFill;
  std::shared_ptr<CT_PatternFillProperties> pattFill;
};

struct CT_DashStop {
  i32 d = 0, sp = 0;  // percentages
};

struct CT_DashStopList {
  std::vector<CT_DashStop> ds;
};

struct CT_LineEndProperties {
  i32 type = -1, w = -1, len = -1;  // indexes
};

struct CT_LineProperties {
  EG_FillProperties fill;  // kind noFill, solidFill, gradFill or pattFill; blipFill stays empty
  i32 dash = -1;           // element row: prstDash, custDash
  i32 prstDash = -1;
  std::shared_ptr<CT_DashStopList> custDash;
  i32 join = -1;  // element row: round, bevel, miter
  i32 lim = -1;   // percentage of a:miter
  CT_LineEndProperties headEnd, tailEnd;
  i32 w = kUnset32;  // EMU
  i32 cap = -1, cmpd = -1, algn = -1;
};

struct CT_StyleMatrixReference {
  EG_ColorChoice color;
  i32 idx = -1;
};

struct CT_ShapeStyle {
  CT_StyleMatrixReference lnRef, fillRef, effectRef;
  EG_FillProperties fill;  // the theme fill fillRef selects
  CT_LineProperties ln;    // the theme line lnRef selects
};

// ---- geometry

struct CT_GeomGuide {
  std::u16string name, fmla;
};

struct CT_GeomGuideList {
  std::vector<CT_GeomGuide> gd;
};

struct CT_XYAdjustHandle {
  CT_AdjPoint2D pos;
  std::u16string gdRefX;
  AdjCoordinate minX, maxX;
  std::u16string gdRefY;
  AdjCoordinate minY, maxY;
};

struct CT_PolarAdjustHandle {
  CT_AdjPoint2D pos;
  std::u16string gdRefR;
  AdjCoordinate minR, maxR;
  std::u16string gdRefAng;
  AdjAngle minAng, maxAng;
};

struct CT_AdjustHandle {
  i32 kind = -1;  // element row: ahXY, ahPolar
  std::shared_ptr<CT_XYAdjustHandle> xy;
  std::shared_ptr<CT_PolarAdjustHandle> polar;
};

struct CT_AdjustHandleList {
  std::vector<CT_AdjustHandle> handles;
};

struct CT_ConnectionSite {
  CT_AdjPoint2D pos;
  AdjAngle ang;
};

struct CT_ConnectionSiteList {
  std::vector<CT_ConnectionSite> cxn;
};

struct CT_GeomRect {
  AdjCoordinate l, t, r, b;
};

struct CT_Path2DCommand {
  i32 kind = -1;  // element row: moveTo, lnTo, arcTo, quadBezTo, cubicBezTo, close
  CT_AdjPoint2D pt;    // of moveTo
  CT_AdjPoint2D lnPt;  // of lnTo
  AdjCoordinate wR, hR;
  AdjAngle stAng, swAng;
  std::vector<CT_AdjPoint2D> quadPts;   // at most 2
  std::vector<CT_AdjPoint2D> cubicPts;  // at most 3
};

struct CT_Path2D {
  std::vector<CT_Path2DCommand> commands;
  u64 w = 0, h = 0;
  i32 fill = 5;  // "darken", "darkenLess", "lighten", "lightenLess", "none", "norm"
  bool stroke = true;
  bool extrusionOk = true;
};

struct CT_CustomGeometry2D {
  std::shared_ptr<CT_GeomGuideList> avLst, gdLst;
  std::shared_ptr<CT_AdjustHandleList> ahLst;
  std::shared_ptr<CT_ConnectionSiteList> cxnLst;
  std::shared_ptr<CT_GeomRect> rect;
  std::vector<CT_Path2D> pathLst;
};

struct CT_PresetGeometry2D {
  std::shared_ptr<CT_GeomGuideList> avLst;
  i32 prst = -1;  // index in the preset names
};

struct CT_Transform2D {
  CT_Point2D off;
  CT_PositiveSize2D ext;
  i32 rot = kUnset32;
  bool flipH = false, flipV = false;
};

// Unlike a shape's transform, a group's rot starts at 0.
struct CT_GroupTransform2D {
  CT_Point2D off;
  CT_PositiveSize2D ext;
  CT_Point2D chOff;
  CT_PositiveSize2D chExt;
  i32 rot = 0;
  bool flipH = false, flipV = false;
};

struct CT_ShapeProperties {
  std::shared_ptr<CT_Transform2D> xfrm;
  i32 geometry = -1;  // element row: custGeom, prstGeom
  std::shared_ptr<CT_CustomGeometry2D> custGeom;
  CT_PresetGeometry2D prstGeom;
  EG_FillProperties fill;
  std::shared_ptr<CT_LineProperties> ln;
  i32 bwMode = -1;
};

struct CT_GroupShapeProperties {
  std::shared_ptr<CT_GroupTransform2D> xfrm;
  EG_FillProperties fill;
  i32 bwMode = -1;
};

// ---- objects

struct CT_Picture {
  CT_NonVisualDrawingProps cNvPr;
  CT_PictureLocking picLocks;
  bool preferRelativeResize = false;
  CT_BlipFillProperties blipFill;
  CT_ShapeProperties spPr;
};

struct CT_NonVisualDrawingShapeProps {
  std::shared_ptr<CT_ShapeLocking> spLocks;
  bool txBox = false;
};

struct CT_Connection {
  u32 id = 0xFFFFFFFF, idx = 0xFFFFFFFF;
};

struct CT_NonVisualConnectorProperties {
  std::shared_ptr<CT_ConnectorLocking> cxnSpLocks;
  CT_Connection stCxn, endCxn;
};

// Keyword indexes in the body-property tables; the defaults name their keyword.
struct CT_TextBodyProperties {
  i32 autofit = static_cast<i32>(ElementRow(u"noAutofit"));  // or normAutofit, spAutoFit
  i32 rot = 0;
  bool spcFirstLastPara = false;
  i32 vertOverflow = 2;  // "overflow"
  i32 horzOverflow = 1;  // "overflow"
  i32 vert = 1;          // "horz"
  i32 wrap = 1;          // "square"
  i32 lIns = 91440, tIns = 45720, rIns = 91440, bIns = 45720;  // EMU
  i32 numCol = 1;  // 1 to 16
  u32 spcCol = 0;
  bool rtlCol = false, fromWordArt = false;
  i32 anchor = 4;  // "t"
  bool anchorCtr = false, forceAA = false, upright = false, compatLnSpc = false;
};

struct CT_WordprocessingShape {
  std::shared_ptr<CT_NonVisualDrawingProps> cNvPr;
  std::shared_ptr<CT_NonVisualDrawingShapeProps> cNvSpPr;
  std::shared_ptr<CT_NonVisualConnectorProperties> cNvCnPr;
  CT_ShapeProperties spPr;
  CT_TextBodyProperties bodyPr;
  bool normalEastAsianFlow = false;
};

struct CT_WordprocessingGroup {
  std::shared_ptr<CT_NonVisualDrawingProps> cNvPr;
  std::shared_ptr<CT_GroupLocking> grpSpLocks;  // the content of cNvGrpSpPr
  CT_GroupShapeProperties grpSpPr;
};

// The fields of a fill choice.
struct CT_BackgroundFormatting : EG_FillProperties {};

struct CT_WholeE2oFormatting {
  std::shared_ptr<CT_LineProperties> ln;
};

struct CT_WordprocessingCanvas {
  std::shared_ptr<CT_BackgroundFormatting> bg;
  std::shared_ptr<CT_WholeE2oFormatting> whole;
};

// The one owning slot of a shape item.
struct ItemRecords {
  std::shared_ptr<CT_Anchor> anchor;
  std::shared_ptr<CT_Inline> inlineRecord;
  std::shared_ptr<CT_WordprocessingShape> shapeRecord;
  std::shared_ptr<CT_WordprocessingGroup> groupRecord;
  std::shared_ptr<CT_WordprocessingCanvas> canvasRecord;
  std::shared_ptr<CT_Picture> pictureRecord;
};

// ---- builders: each returns a new record with its initial values.

std::shared_ptr<CT_NonVisualDrawingProps> MakeNonVisualDrawingProps();
std::shared_ptr<CT_SolidColorFillProperties> MakeSolidFill();
std::shared_ptr<CT_GradientFillProperties> MakeGradientFill();
// Replaces the gradient's shade with a new one and returns it.
std::shared_ptr<EG_ShadeProperties> MakeShadeProperties(CT_GradientFillProperties& gradient);
std::shared_ptr<CT_PatternFillProperties> MakePatternFill();
std::shared_ptr<CT_LineProperties> MakeLineProperties();
std::shared_ptr<CT_GeomGuideList> MakeGeomGuideList();
std::shared_ptr<CT_XYAdjustHandle> MakeXYAdjustHandle();
std::shared_ptr<CT_PolarAdjustHandle> MakePolarAdjustHandle();
// Replaces the canvas's background with a new one and returns it.
std::shared_ptr<CT_BackgroundFormatting> MakeBackgroundFormatting(CT_WordprocessingCanvas& canvas);
// A new solid fill becomes the choice's solidFill, and the choice's kind solidFill.
std::shared_ptr<CT_SolidColorFillProperties> SetSolidFillChoice(EG_FillProperties& fill);

}  // namespace qo::ooxml
