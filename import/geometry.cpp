// Reads the shape properties of pictures and shapes (spPr) and of groups (grpSpPr):
// transforms, preset and custom geometry, with the outline and fill handed to their
// readers. Nothing is evaluated; the records are kept for the stored markup.
#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/adjvalues.h"
#include "import/drawing/geometrynames.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "markup/measures.h"

namespace qo {

namespace {

using ooxml::CT_AdjPoint2D;
using ooxml::CT_Path2D;

// Evaluated at compile time, so a handler compares integers and never looks up a string while
// reading. The cast to i32 matches the frame and cursor fields, which are compared with it
// directly.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// DrawingML main has one namespace row for transitional documents and another for strict ones.
// Both must be accepted, or the shapes of one kind of document would lose their geometry.
bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }

// The current element is a:<row> in either row of DrawingML main.
bool IsA(const ElementFrame& f, i32 row) { return f.elementRow == row && IsDrawingMain(f.namespaceRow); }

// At most this many control points; further a:pt children are not read.
constexpr size_t kQuadBezierPoints = 2, kCubicBezierPoints = 3;

// bwMode of spPr and grpSpPr: an index, -1 for a word not in the table.
i32 ReadBwMode(CImport& in) {
  // An attribute counts when its namespace row equals that of its element, so the element's row is
  // taken once before the loop. The other attribute loops here apply the same test, and it keeps
  // out a foreign attribute that shares the local name.
  const i32 ns = in.CurrentFrame().namespaceRow;
  i32 mode = -1;
  while (in.NextAttribute()) {
    const AttributeCursor& c = in.attributeCursor;
    if (c.namespaceRow == ns && c.attributeRow == Attr(u"bwMode")) {
      mode = FindKeywordN(c.value, ooxml::BwModeNames, ooxml::kBwModeRows, false);
    }
  }
  // Still -1 when the attribute is absent, so a missing mode and an unknown word look the same to
  // whoever reads the record.
  return mode;
}

// flipH, flipV and rot of an a:xfrm; an absent or unreadable value keeps the field.
template <typename Transform>
void ReadTransformAttributes(CImport& in, Transform& xfrm) {
  // A template because the shape and group transforms are separate types that share these three
  // field names. The off and ext children are not touched here; the transform child handlers read
  // them later.
  const i32 ns = in.CurrentFrame().namespaceRow;
  while (in.NextAttribute()) {
    const AttributeCursor& c = in.attributeCursor;
    if (c.namespaceRow != ns) continue;
    if (c.attributeRow == Attr(u"flipH")) ParseOnOffValue(c.value, &xfrm.flipH);
    else if (c.attributeRow == Attr(u"flipV")) ParseOnOffValue(c.value, &xfrm.flipV);
    else if (c.attributeRow == Attr(u"rot")) ParseInteger(c.value, &xfrm.rot);
  }
}

// A new guide list in `slot` whose a:gd children are read.
void BeginGuideList(CImport& in, std::shared_ptr<ooxml::CT_GeomGuideList>& slot) {
  // A second list element for the same slot replaces the first one instead of adding to it. The
  // slot owns the list, so the raw pointer set as target stays valid while the children are read.
  slot = ooxml::MakeGeomGuideList();
  // Target and handler go together: OnGeomGuide casts currentTarget to a guide list without
  // checking its type. Installing a handler without setting its matching target would make it
  // write through a pointer to another record.
  in.SetDrawingTarget(slot.get());
  in.InstallChildHandlers(CImport::AsChildHandler(&CImport::OnGeomGuide), &SaxReadingCore::RestoreParentHandler);
}

// A Bezier segment's control points, in document order, up to `limit`.
void ReadBezierPoint(CImport& in, size_t limit) {
  // The size is tested before a point is added, so with a limit of 2 a third a:pt finds size 2 and
  // is ignored. An element other than a:pt adds no empty point.
  auto* points = static_cast<std::vector<CT_AdjPoint2D>*>(in.currentTarget);
  if (!points || points->size() >= limit || !IsA(in.CurrentFrame(), Row(u"pt"))) return;
  in.ReadAdjPoint(points->emplace_back());
}

}  // namespace

// ---- transforms and the properties elements

void CImport::BeginShapeProperties(ooxml::CT_ShapeProperties& props) {
  // bwMode is an attribute of the properties element itself, so it is read while that element is
  // still the current one, before its children are handed to OnShapePropsChild.
  props.bwMode = ReadBwMode(*this);
  // Only a raw pointer is kept, so the caller's record must stay at the same address until the
  // element ends.
  SetDrawingTarget(&props);
  InstallChildHandlers(AsChildHandler(&CImport::OnShapePropsChild), &SaxReadingCore::RestoreParentHandler);
}

// Dispatches one child of the shape properties. Each branch that has children of its own sets a
// new target and handler, and RestoreParentHandler is installed as the end handler for the way
// back. The order of the children is not checked.
void CImport::OnShapePropsChild() {
  auto* props = static_cast<ooxml::CT_ShapeProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!props || !IsDrawingMain(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"xfrm")) {
    // A repeated a:xfrm starts from a fresh record, so nothing of the earlier one is left. The
    // attributes go in first, then OnTransformChild adds offset and extent to the same record.
    props->xfrm = std::make_shared<ooxml::CT_Transform2D>();
    ReadTransformAttributes(*this, *props->xfrm);
    SetDrawingTarget(props->xfrm.get());
    InstallChildHandlers(AsChildHandler(&CImport::OnTransformChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"custGeom")) {
    // geometry holds the row of the last geometry element met and so tells which record applies.
    // Both can be filled: after a:prstGeom followed by a:custGeom the preset is still there, but
    // geometry names custGeom.
    props->geometry = row;
    props->custGeom = std::make_shared<ooxml::CT_CustomGeometry2D>();
    SetDrawingTarget(props->custGeom.get());
    InstallChildHandlers(AsChildHandler(&CImport::OnCustomGeometryChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"prstGeom")) {
    props->geometry = row;
    // The element's own adjust values only: an earlier a:prstGeom's do not carry over.
    ooxml::CT_PresetGeometry2D& preset = props->prstGeom;
    preset = ooxml::CT_PresetGeometry2D{};
    while (NextAttribute()) {
      const AttributeCursor& c = attributeCursor;
      if (c.namespaceRow == f.namespaceRow && c.attributeRow == Attr(u"prst")) {
        // Gives the index of the shape name in PresetShapeNames, or a negative value for an
        // unknown name, which the test after the loop replaces.
        preset.prst = FindKeywordN(c.value, ooxml::PresetShapeNames, ooxml::kPresetShapeRows, false);
      }
    }
    if (preset.prst < 0) {
      // A shape the table does not know is drawn as a rectangle; its values mean nothing there.
      preset.prst = ooxml::kPresetRect;
      return;
    }
    // The preset is a member of props and not a separate allocation, so this target lives exactly
    // as long as props does.
    SetDrawingTarget(&preset);
    InstallChildHandlers(AsChildHandler(&CImport::OnPresetGeometryChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"ln")) {
    props->ln = ooxml::MakeLineProperties();
    BeginLineProperties(*props->ln);
  } else if (row == Row(u"scene3d") || row == Row(u"sp3d") || row == Row(u"extLst")) {
    // 3-D scenes and extensions are not kept.
  } else {
    // Fills are picked by exclusion: any other child in the DrawingML main namespace reaches the
    // fill reader, even one that is no fill. A new child element that should not go there needs
    // its own branch above.
    BeginFillProperties(props->fill);
  }
}

// The target was set to the transform record by OnShapePropsChild, so offset and extent land
// beside the flips and rotation already read. Other children are ignored.
void CImport::OnTransformChild() {
  auto* xfrm = static_cast<ooxml::CT_Transform2D*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!xfrm) return;
  if (IsA(f, Row(u"off"))) ReadPoint2D(xfrm->off);
  else if (IsA(f, Row(u"ext"))) ReadPositiveSize2D(xfrm->ext);
}

// Works like BeginShapeProperties but for a group, whose children go to OnGroupShapePropsChild.
// The group reader calls it for wpg:grpSpPr.
void CImport::BeginGroupShapeProperties(ooxml::CT_GroupShapeProperties& props) {
  props.bwMode = ReadBwMode(*this);
  SetDrawingTarget(&props);
  InstallChildHandlers(AsChildHandler(&CImport::OnGroupShapePropsChild), &SaxReadingCore::RestoreParentHandler);
}

// A group has no outline or geometry branch, so an element such as a:ln would go on to the fill
// reader here. a:scene3d matches no branch and is dropped.
void CImport::OnGroupShapePropsChild() {
  auto* props = static_cast<ooxml::CT_GroupShapeProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!props || !IsDrawingMain(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"xfrm")) {
    props->xfrm = std::make_shared<ooxml::CT_GroupTransform2D>();
    ReadTransformAttributes(*this, *props->xfrm);
    SetDrawingTarget(props->xfrm.get());
    InstallChildHandlers(AsChildHandler(&CImport::OnGroupTransformChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"extLst")) {
    SkipUnknownDrawingChild();
  } else if (row != Row(u"scene3d")) {
    BeginFillProperties(props->fill);
  }
}

// Besides its own place, a group carries chOff and chExt, the coordinate space its members are
// written in. OnGroupEnd uses all four values to map the members, so a field left at its default
// changes where they end up.
void CImport::OnGroupTransformChild() {
  auto* xfrm = static_cast<ooxml::CT_GroupTransform2D*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!xfrm) return;
  if (IsA(f, Row(u"off"))) ReadPoint2D(xfrm->off);
  else if (IsA(f, Row(u"ext"))) ReadPositiveSize2D(xfrm->ext);
  else if (IsA(f, Row(u"chOff"))) ReadPoint2D(xfrm->chOff);
  else if (IsA(f, Row(u"chExt"))) ReadPositiveSize2D(xfrm->chExt);
}

// ---- preset and custom geometry

void CImport::OnPresetGeometryChild() {
  // a:avLst is the one child read here. Its guides replace the preset's adjust values by name.
  auto* preset = static_cast<ooxml::CT_PresetGeometry2D*>(currentTarget);
  if (preset && IsA(CurrentFrame(), Row(u"avLst"))) BeginGuideList(*this, preset->avLst);
}

// Serves the preset's avLst and the avLst and gdLst of custom geometry, since all three are set up
// by BeginGuideList. Guides keep document order, which matters because a formula may refer to
// guides defined before it.
void CImport::OnGeomGuide() {
  auto* list = static_cast<ooxml::CT_GeomGuideList*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!list || !IsA(f, Row(u"gd"))) return;
  // Built locally and added after the loop, because the two attributes can come in either order
  // and a half-filled guide must not enter the list.
  ooxml::CT_GeomGuide guide;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != f.namespaceRow) continue;
    if (c.attributeRow == Attr(u"name")) guide.name = c.value;
    else if (c.attributeRow == Attr(u"fmla")) guide.fmla = c.value;
  }
  // A guide is a name bound to a formula; either alone defines nothing.
  if (!guide.name.empty() && !guide.fmla.empty()) list->gd.push_back(std::move(guide));
}

// The guide, handle and connection lists and the text rectangle are created anew for each such
// element, so a repeated one wins. pathLst differs: its vector is filled in place, and a second
// a:pathLst would add its paths to those of the first.
void CImport::OnCustomGeometryChild() {
  auto* geometry = static_cast<ooxml::CT_CustomGeometry2D*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!geometry || !IsDrawingMain(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"avLst")) {
    BeginGuideList(*this, geometry->avLst);
  } else if (row == Row(u"gdLst")) {
    BeginGuideList(*this, geometry->gdLst);
  } else if (row == Row(u"ahLst")) {
    geometry->ahLst = std::make_shared<ooxml::CT_AdjustHandleList>();
    SetDrawingTarget(geometry->ahLst.get());
    InstallChildHandlers(AsChildHandler(&CImport::OnAdjustHandle), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"cxnLst")) {
    geometry->cxnLst = std::make_shared<ooxml::CT_ConnectionSiteList>();
    SetDrawingTarget(geometry->cxnLst.get());
    InstallChildHandlers(AsChildHandler(&CImport::OnConnectionSite), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"rect")) {
    geometry->rect = std::make_shared<ooxml::CT_GeomRect>();
    ooxml::CT_GeomRect& rect = *geometry->rect;
    while (NextAttribute()) {
      const AttributeCursor& c = attributeCursor;
      if (c.namespaceRow != f.namespaceRow) continue;
      const i32 at = c.attributeRow;
      // An edge can be a plain number or the name of a guide, so the parser is given a slot for
      // each. The guide name is kept as text and not resolved.
      if (at == Attr(u"l")) ooxml::ParseInt64Attribute(c.value, rect.l.value, rect.l.guide);
      else if (at == Attr(u"t")) ooxml::ParseInt64Attribute(c.value, rect.t.value, rect.t.guide);
      else if (at == Attr(u"r")) ooxml::ParseInt64Attribute(c.value, rect.r.value, rect.r.guide);
      else if (at == Attr(u"b")) ooxml::ParseInt64Attribute(c.value, rect.b.value, rect.b.guide);
    }
  } else if (row == Row(u"pathLst")) {
    // The target is the vector itself, which is the type OnPathList casts back to.
    SetDrawingTarget(&geometry->pathLst);
    InstallChildHandlers(AsChildHandler(&CImport::OnPathList), &SaxReadingCore::RestoreParentHandler);
  }
}

// ---- adjust handles and connection sites

void CImport::ReadAdjPoint(CT_AdjPoint2D& point) {
  // The reset matters when an element is repeated: after a point with x=10 and y=20, a second one
  // with just x=5 must not keep the old y of 20.
  point = CT_AdjPoint2D{};
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    if (c.attributeRow == Attr(u"x")) ooxml::ParseInt64Attribute(c.value, point.x.value, point.x.guide);
    else if (c.attributeRow == Attr(u"y")) ooxml::ParseInt64Attribute(c.value, point.y.value, point.y.guide);
  }
}

// gdRefX and gdRefY name the guides that dragging the handle changes, so they are copied as text.
// The limits can be numbers or guide names and go through the parser.
void CImport::ReadXYHandleAttributes(ooxml::CT_XYAdjustHandle& handle) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    const i32 at = c.attributeRow;
    if (at == Attr(u"gdRefX")) handle.gdRefX = c.value;
    else if (at == Attr(u"gdRefY")) handle.gdRefY = c.value;
    else if (at == Attr(u"minX")) ooxml::ParseInt64Attribute(c.value, handle.minX.value, handle.minX.guide);
    else if (at == Attr(u"maxX")) ooxml::ParseInt64Attribute(c.value, handle.maxX.value, handle.maxX.guide);
    else if (at == Attr(u"minY")) ooxml::ParseInt64Attribute(c.value, handle.minY.value, handle.minY.guide);
    else if (at == Attr(u"maxY")) ooxml::ParseInt64Attribute(c.value, handle.maxY.value, handle.maxY.guide);
  }
}

// Radius limits are coordinates and use the 64-bit parser; angle limits use the 32-bit one. The
// fields differ in width accordingly, so the two calls cannot be swapped.
void CImport::ReadPolarHandleAttributes(ooxml::CT_PolarAdjustHandle& handle) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    const i32 at = c.attributeRow;
    if (at == Attr(u"gdRefR")) handle.gdRefR = c.value;
    else if (at == Attr(u"gdRefAng")) handle.gdRefAng = c.value;
    else if (at == Attr(u"minR")) ooxml::ParseInt64Attribute(c.value, handle.minR.value, handle.minR.guide);
    else if (at == Attr(u"maxR")) ooxml::ParseInt64Attribute(c.value, handle.maxR.value, handle.maxR.guide);
    else if (at == Attr(u"minAng")) ooxml::ParseInt32Attribute(c.value, handle.minAng.value, handle.minAng.guide);
    else if (at == Attr(u"maxAng")) ooxml::ParseInt32Attribute(c.value, handle.maxAng.value, handle.maxAng.guide);
  }
}

void CImport::OnAdjustHandle() {
  auto* list = static_cast<ooxml::CT_AdjustHandleList*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!list || !IsDrawingMain(f.namespaceRow)) return;
  // Filled locally first: an element that is neither ahXY nor ahPolar returns before anything is
  // added, so the list gets no entry without a kind.
  ooxml::CT_AdjustHandle handle;
  CT_AdjPoint2D* pos = nullptr;
  if (f.elementRow == Row(u"ahXY")) {
    // kind records which of the two pointers is set: xy for ahXY, polar for ahPolar.
    handle.kind = f.elementRow;
    handle.xy = ooxml::MakeXYAdjustHandle();
    ReadXYHandleAttributes(*handle.xy);
    pos = &handle.xy->pos;
  } else if (f.elementRow == Row(u"ahPolar")) {
    handle.kind = f.elementRow;
    handle.polar = ooxml::MakePolarAdjustHandle();
    ReadPolarHandleAttributes(*handle.polar);
    pos = &handle.polar->pos;
  } else {
    return;
  }
  // The handle records are shared, so pos stays where it is when the list grows.
  list->handles.push_back(std::move(handle));
  // Both handle kinds store their position in the same point type, so one child handler can fill
  // either without knowing which it has.
  SetDrawingTarget(pos);
  InstallChildHandlers(AsChildHandler(&CImport::OnHandlePosChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnConnectionSite() {
  auto* list = static_cast<ooxml::CT_ConnectionSiteList*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!list || !IsA(f, Row(u"cxn"))) return;
  // The site is added before its attributes are read, so a connection site with no angle or
  // position still takes its place. Connection sites are referred to by index, and leaving one out
  // would shift those after it.
  ooxml::CT_ConnectionSite& site = list->cxn.emplace_back();
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow == f.namespaceRow && c.attributeRow == Attr(u"ang")) {
      ooxml::ParseInt32Attribute(c.value, site.ang.value, site.ang.guide);
    }
  }
  // The entry is the last while its children are read: no sibling is added meanwhile.
  SetDrawingTarget(&site.pos);
  InstallChildHandlers(AsChildHandler(&CImport::OnHandlePosChild), &SaxReadingCore::RestoreParentHandler);
}

// Shared by adjust handles and connection sites, which both hold an a:pos child. The target is the
// point itself, not the handle or site around it.
void CImport::OnHandlePosChild() {
  auto* point = static_cast<CT_AdjPoint2D*>(currentTarget);
  if (point && IsA(CurrentFrame(), Row(u"pos"))) ReadAdjPoint(*point);
}

// ---- paths

void CImport::OnPathList() {
  // The target is the path vector of the custom geometry. Each a:path adds one entry, even when it
  // turns out to hold no commands.
  auto* paths = static_cast<std::vector<CT_Path2D>*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!paths || !IsA(f, Row(u"path"))) return;
  CT_Path2D& path = paths->emplace_back();
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != f.namespaceRow) continue;
    const i32 at = c.attributeRow;
    if (at == Attr(u"w")) {
      // w and h give the size of the path's own coordinate space. They are plain numbers without a
      // guide slot, unlike the points inside the path.
      ReadPositiveCoordinate64(c.value, &path.w);
    } else if (at == Attr(u"h")) {
      ReadPositiveCoordinate64(c.value, &path.h);
    } else if (at == Attr(u"fill")) {
      path.fill = FindKeywordN(c.value, ooxml::PathFillNames, ooxml::kPathFillRows, false);
    } else if (at == Attr(u"stroke")) {
      ParseOnOffValue(c.value, &path.stroke);
    } else if (at == Attr(u"extrusionOk")) {
      ParseOnOffValue(c.value, &path.extrusionOk);
    }
  }
  // The path is the last entry while its commands are read.
  SetDrawingTarget(&path);
  InstallChildHandlers(AsChildHandler(&CImport::OnPathCommand), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnPathCommand() {
  auto* path = static_cast<CT_Path2D*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!path) return;
  // The entry is added before its kind is known, and the last branch takes it off again. Between
  // the two nothing else may be appended to commands, since the reference would then be invalid.
  ooxml::CT_Path2DCommand& command = path->commands.emplace_back();
  // Element rows depend on the local name alone, so a moveTo from another namespace has the same
  // row as a:moveTo. Turning it into -1 makes it match no command, and it ends in the branch that
  // removes the entry.
  const i32 row = IsDrawingMain(f.namespaceRow) ? f.elementRow : -1;
  command.kind = row;
  if (row == Row(u"moveTo") || row == Row(u"lnTo")) {
    // Move and line points are stored in separate fields, so a reader of the record must look at
    // kind to know whether pt or lnPt was filled.
    SetDrawingTarget(row == Row(u"moveTo") ? &command.pt : &command.lnPt);
    InstallChildHandlers(AsChildHandler(&CImport::OnPathPointChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"arcTo")) {
    // An arc is described by its attributes alone, two radii and two angles, so no child handler
    // is installed. Each can be a number or a guide name.
    while (NextAttribute()) {
      const AttributeCursor& c = attributeCursor;
      if (c.namespaceRow != f.namespaceRow) continue;
      const i32 at = c.attributeRow;
      if (at == Attr(u"wR")) ooxml::ParseInt64Attribute(c.value, command.wR.value, command.wR.guide);
      else if (at == Attr(u"hR")) ooxml::ParseInt64Attribute(c.value, command.hR.value, command.hR.guide);
      else if (at == Attr(u"stAng")) ooxml::ParseInt32Attribute(c.value, command.stAng.value, command.stAng.guide);
      else if (at == Attr(u"swAng")) ooxml::ParseInt32Attribute(c.value, command.swAng.value, command.swAng.guide);
    }
  } else if (row == Row(u"quadBezTo") || row == Row(u"cubicBezTo")) {
    // Both curves differ here just in the target vector and in the limit their handler applies. A
    // curve with too few points is stored as it is, so the count must be checked before the points
    // are used.
    const bool quad = row == Row(u"quadBezTo");
    SetDrawingTarget(quad ? &command.quadPts : &command.cubicPts);
    InstallChildHandlers(AsChildHandler(quad ? &CImport::OnQuadBezierChild : &CImport::OnCubicBezierChild),
                         &SaxReadingCore::RestoreParentHandler);
  } else if (row != Row(u"close")) {
    // Not a path command: nothing of it is kept.
    path->commands.pop_back();
  }
}

// A move or line has one point, and ReadAdjPoint starts by clearing it, so with several a:pt
// children the last one counts.
void CImport::OnPathPointChild() {
  auto* point = static_cast<CT_AdjPoint2D*>(currentTarget);
  if (point && IsA(CurrentFrame(), Row(u"pt"))) ReadAdjPoint(*point);
}

// Child handlers are member functions without parameters, so the limit cannot be passed when one
// is installed. These two wrappers fix it for each curve.
void CImport::OnQuadBezierChild() { ReadBezierPoint(*this, kQuadBezierPoints); }
void CImport::OnCubicBezierChild() { ReadBezierPoint(*this, kCubicBezierPoints); }

}  // namespace qo
