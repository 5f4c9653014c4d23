// Writes the property elements of stored shape markup from the DrawingML records. The
// export copies these bytes into packages, so attribute order and omission are the format.
#include "import/drawing/storedprops.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/bodywords.h"
#include "foundation/vocabulary/fillwords.h"
#include "import/drawing/geometrynames.h"
#include "markup/domtree.h"

namespace qo {

using namespace ooxml;

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }

// Alpha is in thousandths of a percent, so this is 100 %. WriteSolidColorFill leaves out the alpha
// element from this value upwards.
constexpr u32 kOpaqueAlpha = 100000;
// The same bits as an i32 of -1. Signed fields whose unset marker is -1, such as ang and lim, are
// cast to u32 before they are compared with it.
constexpr u32 kUnsetU32 = 0xFFFFFFFF;

dom::Node& Child(dom::Node& parent, u32 row) {
  return *AppendElementByName(parent, row, u"a", StoredDrawingNamespace());
}

// A keyword from its table; an index outside the table writes nothing.
template <u32 N>
void SetKeyword(dom::Node& e, std::u16string_view name, const char16_t* const (&table)[N], i32 index) {
  if (index >= 0 && static_cast<u32>(index) < N) SetAttribute(e, name, table[index]);
}

void SetTrue(dom::Node& e, std::u16string_view name, bool value) {
  if (value) SetAttributeBool(e, name, true);
}

// 0, 1 or unset: "1" for any positive value.
void SetTriState(dom::Node& e, std::u16string_view name, i32 value) {
  // Only kUnset32 leaves the attribute out; any other value of 0 or below is written as false.
  if (value != kUnset32) SetAttributeBool(e, name, value > 0);
}

// A guide name wins over the number. Zero is a real coordinate and is written; the attribute is
// left out only when there is no guide and the value is kUnset64.
void SetCoordinate(dom::Node& e, std::u16string_view name, const AdjCoordinate& v) {
  if (!v.guide.empty()) SetAttribute(e, name, v.guide);
  else if (v.value != kUnset64) SetAttributeInt64(e, name, v.value);
}

void SetAngle(dom::Node& e, std::u16string_view name, const AdjAngle& v) {
  // The guide has to be tested first: a named angle holds kAngleFromGuide, 2147483647, as its
  // value, and the second branch would write that as a number.
  if (!v.guide.empty()) SetAttribute(e, name, v.guide);
  else if (v.value != kUnset32) SetAttributeInt(e, name, v.value);
}

void SetUInt64(dom::Node& e, std::u16string_view name, u64 value) {
  // The longest u64 has 20 digits, so the conversion cannot run out of room and its error code
  // needs no check.
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  // to_chars adds no terminator, so r.ptr marks the end. The digits are ASCII and widen one for
  // one to char16_t.
  SetAttribute(e, name, std::u16string(digits, r.ptr));
}

void WritePoint(dom::Node& e, const CT_Point2D& p) {
  SetAttributeInt64(e, u"x", p.x);
  SetAttributeInt64(e, u"y", p.y);
}

void WriteSize(dom::Node& e, const CT_PositiveSize2D& s) {
  SetAttributeInt64(e, u"cx", s.cx);
  SetAttributeInt64(e, u"cy", s.cy);
}

// Written when any edge is 0 or more; a rectangle never read has all four unset.
bool HasRect(const CT_RelativeRect& r) { return r.l >= 0 || r.t >= 0 || r.r >= 0 || r.b >= 0; }

void WriteShapeTransform(const CT_Transform2D& xfrm, dom::Node& e) {
  // A rotation of 0 that was given is written here, unlike in WriteGroupTransform, because this
  // record can tell it from an unset one.
  if (xfrm.rot != kUnset32) SetAttributeInt(e, u"rot", xfrm.rot);
  SetTrue(e, u"flipH", xfrm.flipH);
  SetTrue(e, u"flipV", xfrm.flipV);
  WritePoint(Child(e, ElementRow(u"off")), xfrm.off);
  WriteSize(Child(e, ElementRow(u"ext")), xfrm.ext);
}

void WritePresetGeometry(const CT_PresetGeometry2D& preset, dom::Node& e) {
  SetKeyword(e, u"prst", PresetShapeNames, preset.prst);
  // A list that is present but holds no guides still gives an empty a:avLst; only a null pointer
  // leaves it out.
  if (preset.avLst) WriteGeomGuide(*preset.avLst, Child(e, ElementRow(u"avLst")));
}

void WriteCustomRect(const CT_GeomRect& rect, dom::Node& e) {
  SetCoordinate(e, u"l", rect.l);
  SetCoordinate(e, u"t", rect.t);
  SetCoordinate(e, u"r", rect.r);
  SetCoordinate(e, u"b", rect.b);
}

void WritePath(const CT_Path2D& path, dom::Node& e) {
  SetUInt64(e, u"w", path.w);
  SetUInt64(e, u"h", path.h);
  SetKeyword(e, u"fill", PathFillNames, path.fill);
  // stroke and extrusionOk start as true in the record, so false is the value that carries
  // information. SetTrue would lose it, hence both are written either way.
  SetAttributeBool(e, u"stroke", path.stroke);
  SetAttributeBool(e, u"extrusionOk", path.extrusionOk);
  for (const CT_Path2DCommand& command : path.commands) WritePathCommand(command, e);
}

void WritePoints(const std::vector<CT_AdjPoint2D>& points, size_t exactly, dom::Node& e) {
  // All or nothing: a cubicBezTo with 2 points instead of 3 keeps its element but gets no a:pt
  // children, so no partial curve is stored.
  if (points.size() != exactly) return;
  for (const CT_AdjPoint2D& p : points) WriteAdjPoint(p, Child(e, ElementRow(u"pt")));
}

void WriteShade(const EG_ShadeProperties& shade, dom::Node& parent) {
  if (shade.kind == Row(u"lin")) {
    dom::Node& lin = Child(parent, ElementRow(u"lin"));
    // The cast turns an unset -1 into 0xFFFFFFFF; an angle of 0 passes the test and is written.
    if (static_cast<u32>(shade.ang) != kUnsetU32) SetAttributeInt(lin, u"ang", shade.ang);
    SetTriState(lin, u"scaled", shade.scaled);
  } else if (shade.kind == Row(u"path")) {
    dom::Node& path = Child(parent, ElementRow(u"path"));
    SetKeyword(path, u"path", fill_words::ShadePathWords, shade.path);
    if (HasRect(shade.fillToRect)) WriteGeomRect(shade.fillToRect, Child(path, ElementRow(u"fillToRect")));
  }
}

// The fill element of a choice; a shape's picture fill is dropped, a line's kept empty.
void WriteFillChoice(const EG_FillProperties& fill, dom::Node& parent, bool keepPicture) {
  const i32 kind = fill.kind;
  if (kind == Row(u"noFill") || kind == Row(u"grpFill")) {
    // These two elements have no content, so the kind, which is itself an element row, is passed
    // on as the name.
    Child(parent, static_cast<u32>(kind));
  } else if (kind == Row(u"solidFill")) {
    // The element is made before its record is tested, so a choice whose record is missing still
    // states its kind through an empty element. The gradient and pattern branches work the same
    // way.
    dom::Node& e = Child(parent, ElementRow(u"solidFill"));
    if (fill.solidFill) WriteSolidColorFill(fill.solidFill->color, e);
  } else if (kind == Row(u"gradFill")) {
    dom::Node& e = Child(parent, ElementRow(u"gradFill"));
    if (fill.gradFill) WriteGradientFill(*fill.gradFill, e);
  } else if (kind == Row(u"pattFill")) {
    dom::Node& e = Child(parent, ElementRow(u"pattFill"));
    if (fill.pattFill) WritePatternFillProperties(*fill.pattFill, e);
  } else if (kind == Row(u"blipFill") && keepPicture) {
    Child(parent, ElementRow(u"blipFill"));
  }
}

}  // namespace

const char16_t* StoredDrawingNamespace() { return NamespaceTable[kNsStrictA].uri; }

void WriteBwMode(i32 index, dom::Node& element) { SetKeyword(element, u"bwMode", BwModeNames, index); }

// Transform, geometry, fill and line are appended in the sequence DrawingML expects of a shape's
// properties, so these calls cannot be reordered freely. A null xfrm leaves the element out rather
// than writing a transform of zeros.
void WriteShapeProperties(const CT_ShapeProperties& spPr, dom::Node& element) {
  WriteBwMode(spPr.bwMode, element);
  if (spPr.xfrm) WriteShapeTransform(*spPr.xfrm, Child(element, ElementRow(u"xfrm")));
  if (spPr.geometry == Row(u"custGeom")) {
    dom::Node& e = Child(element, ElementRow(u"custGeom"));
    if (spPr.custGeom) WriteCustomGeometry(*spPr.custGeom, e);
    else Child(e, ElementRow(u"pathLst"));  // the element's one required child
  } else if (spPr.geometry == Row(u"prstGeom")) {
    WritePresetGeometry(spPr.prstGeom, Child(element, ElementRow(u"prstGeom")));
  }
  WriteFillProperties(spPr.fill, element);
  if (spPr.ln) WriteLineProperties(*spPr.ln, Child(element, ElementRow(u"ln")));
}

void WriteGroupTransform(const CT_GroupTransform2D& xfrm, dom::Node& element) {
  // A group's rotation starts at 0, so 0 cannot be told from not given and is left out, as is the
  // unset marker.
  if (xfrm.rot != 0 && xfrm.rot != kUnset32) SetAttributeInt(element, u"rot", xfrm.rot);
  SetTrue(element, u"flipH", xfrm.flipH);
  SetTrue(element, u"flipV", xfrm.flipV);
  WritePoint(Child(element, ElementRow(u"off")), xfrm.off);
  WriteSize(Child(element, ElementRow(u"ext")), xfrm.ext);
  // chOff and chExt give the coordinate space in which the children's own offsets and sizes are
  // expressed. Both are written even when zero.
  WritePoint(Child(element, ElementRow(u"chOff")), xfrm.chOff);
  WriteSize(Child(element, ElementRow(u"chExt")), xfrm.chExt);
}

void WriteCustomGeometry(const CT_CustomGeometry2D& geometry, dom::Node& element) {
  if (geometry.avLst) WriteGeomGuide(*geometry.avLst, Child(element, ElementRow(u"avLst")));
  if (geometry.gdLst) WriteGeomGuide(*geometry.gdLst, Child(element, ElementRow(u"gdLst")));
  if (geometry.ahLst) {
    dom::Node& list = Child(element, ElementRow(u"ahLst"));
    for (const CT_AdjustHandle& h : geometry.ahLst->handles) {
      // XY and polar handles share one list and keep their order in it. A handle whose kind does
      // not match a record it holds is skipped, while a:ahLst itself stays even if that empties
      // it.
      if (h.kind == Row(u"ahXY") && h.xy) {
        WriteXYAdjustHandle(*h.xy, Child(list, ElementRow(u"ahXY")));
      } else if (h.kind == Row(u"ahPolar") && h.polar) {
        WritePolarAdjustHandle(*h.polar, Child(list, ElementRow(u"ahPolar")));
      }
    }
  }
  if (geometry.cxnLst) {
    dom::Node& list = Child(element, ElementRow(u"cxnLst"));
    for (const CT_ConnectionSite& site : geometry.cxnLst->cxn) {
      dom::Node& cxn = Child(list, ElementRow(u"cxn"));
      SetAngle(cxn, u"ang", site.ang);
      WriteAdjPoint(site.pos, Child(cxn, ElementRow(u"pos")));
    }
  }
  if (geometry.rect) WriteCustomRect(*geometry.rect, Child(element, ElementRow(u"rect")));
  // Written even without any paths, in line with WriteShapeProperties, which adds an empty
  // a:pathLst when the geometry record is missing.
  dom::Node& paths = Child(element, ElementRow(u"pathLst"));
  for (const CT_Path2D& path : geometry.pathLst) WritePath(path, Child(paths, ElementRow(u"path")));
}

void WriteGeomGuide(const CT_GeomGuideList& guides, dom::Node& element) {
  // List order is kept because a guide's formula can refer to guides defined before it. Names and
  // formulas are copied as text, without evaluation.
  for (const CT_GeomGuide& g : guides.gd) {
    dom::Node& gd = Child(element, ElementRow(u"gd"));
    SetAttribute(gd, u"name", g.name);
    SetAttribute(gd, u"fmla", g.fmla);
  }
}

void WriteXYAdjustHandle(const CT_XYAdjustHandle& handle, dom::Node& element) {
  // An empty guide reference means that the handle does not adjust this axis, so the attribute is
  // left out. The limits are tested separately and do not depend on it.
  if (!handle.gdRefX.empty()) SetAttribute(element, u"gdRefX", handle.gdRefX);
  SetCoordinate(element, u"minX", handle.minX);
  SetCoordinate(element, u"maxX", handle.maxX);
  if (!handle.gdRefY.empty()) SetAttribute(element, u"gdRefY", handle.gdRefY);
  SetCoordinate(element, u"minY", handle.minY);
  SetCoordinate(element, u"maxY", handle.maxY);
  // The position is a child element, not an attribute, and is written without a condition.
  WriteAdjPoint(handle.pos, Child(element, ElementRow(u"pos")));
}

void WritePolarAdjustHandle(const CT_PolarAdjustHandle& handle, dom::Node& element) {
  if (!handle.gdRefR.empty()) SetAttribute(element, u"gdRefR", handle.gdRefR);
  SetCoordinate(element, u"minR", handle.minR);
  SetCoordinate(element, u"maxR", handle.maxR);
  if (!handle.gdRefAng.empty()) SetAttribute(element, u"gdRefAng", handle.gdRefAng);
  // Radius limits are coordinates but these are angles, and the two types have different unset
  // markers, kUnset64 and kUnset32, so each needs its own setter.
  SetAngle(element, u"minAng", handle.minAng);
  SetAngle(element, u"maxAng", handle.maxAng);
  WriteAdjPoint(handle.pos, Child(element, ElementRow(u"pos")));
}

void WriteAdjPoint(const CT_AdjPoint2D& point, dom::Node& element) {
  SetCoordinate(element, u"x", point.x);
  SetCoordinate(element, u"y", point.y);
}

// Each edge stands alone: with l at 0 and the other three unset, only l is written. Callers test
// HasRect first, so that an unread rectangle does not leave an empty element behind.
void WriteGeomRect(const CT_RelativeRect& rect, dom::Node& element) {
  if (rect.l != kUnset32) SetAttributeInt(element, u"l", rect.l);
  if (rect.t != kUnset32) SetAttributeInt(element, u"t", rect.t);
  if (rect.r != kUnset32) SetAttributeInt(element, u"r", rect.r);
  if (rect.b != kUnset32) SetAttributeInt(element, u"b", rect.b);
}

void WritePathCommand(const CT_Path2DCommand& command, dom::Node& element) {
  const i32 kind = command.kind;
  // The kind becomes an element row below, so -1 has to be stopped before the cast turns it into
  // 4294967295.
  if (kind < 0 || static_cast<u32>(kind) >= kElementNameRows) return;
  // The element is created for the row as given, before its content is chosen. That is how close,
  // which has no content and no branch below, gets written.
  dom::Node& e = Child(element, static_cast<u32>(kind));
  if (kind == Row(u"moveTo")) {
    WriteAdjPoint(command.pt, Child(e, ElementRow(u"pt")));
  } else if (kind == Row(u"lnTo")) {
    // moveTo and lnTo keep their points in different fields of the command, though both are
    // written as a:pt.
    WriteAdjPoint(command.lnPt, Child(e, ElementRow(u"pt")));
  } else if (kind == Row(u"quadBezTo")) {
    WritePoints(command.quadPts, 2, e);
  } else if (kind == Row(u"cubicBezTo")) {
    WritePoints(command.cubicPts, 3, e);
  } else if (kind == Row(u"arcTo")) {
    SetCoordinate(e, u"wR", command.wR);
    SetCoordinate(e, u"hR", command.hR);
    SetAngle(e, u"stAng", command.stAng);
    SetAngle(e, u"swAng", command.swAng);
  }
}

void WriteFillProperties(const EG_FillProperties& fill, dom::Node& element) {
  // With false a picture fill writes nothing at all. Shapes, groups and canvas backgrounds come
  // through here, while lines call WriteFillChoice themselves.
  WriteFillChoice(fill, element, false);
}

void WriteSolidColorFill(const EG_ColorChoice& color, dom::Node& element) {
  // Without a colour the caller's element stays in place, but empty.
  if (color.rgb == kNoColour) return;
  char text[8];
  // Red is in the lowest byte and has to come first in the text: 0x00336699 gives 99, 66 and 33,
  // so "996633". Six digits and the terminator fit the eight characters.
  std::snprintf(text, sizeof text, "%02X%02X%02X", color.rgb & 0xFF, (color.rgb >> 8) & 0xFF,
                (color.rgb >> 16) & 0xFF);
  dom::Node& srgb = Child(element, ElementRow(u"srgbClr"));
  SetAttributeAnsi(srgb, u"val", text);
  // The alpha element belongs inside a:srgbClr, not beside it. A value of 50000 is written; 100000
  // is opaque and is left out.
  if (color.alpha < kOpaqueAlpha) SetAttributeUInt(Child(srgb, ElementRow(u"alpha")), u"val", color.alpha);
}

void WriteGradientFill(const CT_GradientFillProperties& gradient, dom::Node& element) {
  SetKeyword(element, u"flip", fill_words::FlipWords, gradient.flip);
  SetTriState(element, u"rotWithShape", gradient.rotWithShape);
  if (gradient.gsLst) {
    dom::Node& list = Child(element, ElementRow(u"gsLst"));
    for (const auto& stop : gradient.gsLst->gs) {
      if (!stop) continue;
      dom::Node& gs = Child(list, ElementRow(u"gs"));
      // A stop at position 0 is written, as 0 is a real position at the start of the gradient.
      if (stop->pos != kUnsetU32) SetAttributeUInt(gs, u"pos", stop->pos);
      WriteSolidColorFill(stop->color, gs);
    }
  }
  // The shade has to fall between the stop list and the tile rectangle, since the children are
  // appended in this order.
  if (gradient.shade) WriteShade(*gradient.shade, element);
  if (HasRect(gradient.tileRect)) WriteGeomRect(gradient.tileRect, Child(element, ElementRow(u"tileRect")));
}

void WritePatternFillProperties(const CT_PatternFillProperties& pattern, dom::Node& element) {
  SetKeyword(element, u"prst", fill_words::PatternWords, pattern.prst);
  // Whether a colour was given is judged by its element, not by its rgb value. A colour with an
  // element but with rgb equal to kNoColour gives an empty a:fgClr.
  if (pattern.fgClr.element >= 0) WriteSolidColorFill(pattern.fgClr, Child(element, ElementRow(u"fgClr")));
  if (pattern.bgClr.element >= 0) WriteSolidColorFill(pattern.bgClr, Child(element, ElementRow(u"bgClr")));
}

void WriteLineProperties(const CT_LineProperties& line, dom::Node& element) {
  // The unset marker is negative, so this one test covers it along with other negative widths. A
  // width of 0 is written.
  if (line.w >= 0) SetAttributeInt(element, u"w", line.w);
  SetKeyword(element, u"cap", fill_words::CapWords, line.cap);
  SetKeyword(element, u"cmpd", fill_words::CompoundWords, line.cmpd);
  SetKeyword(element, u"algn", fill_words::PenAlignmentWords, line.algn);
  // With true a picture fill is kept as an empty a:blipFill, because the line record holds no
  // picture data to go with it.
  WriteFillChoice(line.fill, element, true);
  if (line.dash == Row(u"prstDash")) {
    // The element is made before the keyword is looked up, so an index outside the table gives
    // a:prstDash without val.
    SetKeyword(Child(element, ElementRow(u"prstDash")), u"val", fill_words::PresetDashWords, line.prstDash);
  } else if (line.dash == Row(u"custDash")) {
    dom::Node& dash = Child(element, ElementRow(u"custDash"));
    if (line.custDash) {
      for (const CT_DashStop& stop : line.custDash->ds) {
        dom::Node& ds = Child(dash, ElementRow(u"ds"));
        SetAttributeUInt(ds, u"d", static_cast<u32>(stop.d));
        SetAttributeUInt(ds, u"sp", static_cast<u32>(stop.sp));
      }
    }
  }
  if (line.join == Row(u"round") || line.join == Row(u"bevel")) {
    // Round and bevel joins have no attributes, so their row is enough to write them; a miter join
    // may also carry a limit.
    Child(element, static_cast<u32>(line.join));
  } else if (line.join == Row(u"miter")) {
    dom::Node& miter = Child(element, ElementRow(u"miter"));
    if (static_cast<u32>(line.lim) != kUnsetU32) SetAttributeInt(miter, u"lim", line.lim);
  }
  const auto stored = [](const CT_LineEndProperties& end) {
    // A line end of type none is left out altogether, just like one with no valid type. Its w and
    // len count for nothing then: type -1 with a width set writes no element.
    return end.type >= 0 && static_cast<u32>(end.type) < fill_words::kLineEndTypeRows && end.type != fill_words::kLineEndNone;
  };
  if (stored(line.headEnd)) WriteLineEndProperties(line.headEnd, Child(element, ElementRow(u"headEnd")));
  if (stored(line.tailEnd)) WriteLineEndProperties(line.tailEnd, Child(element, ElementRow(u"tailEnd")));
}

void WriteLineEndProperties(const CT_LineEndProperties& end, dom::Node& element) {
  SetKeyword(element, u"type", fill_words::LineEndTypeWords, end.type);
  SetKeyword(element, u"w", fill_words::LineEndSizeWords, end.w);
  SetKeyword(element, u"len", fill_words::LineEndSizeWords, end.len);
}

// Most values are written even when they equal the record's defaults, so an untouched body still
// states lIns 91440 and numCol 1. Keywords are the exception when their index lies outside the
// table.
void WriteTextBodyProperties(const CT_TextBodyProperties& body, dom::Node& element) {
  SetAttributeInt(element, u"rot", body.rot);
  SetAttributeBool(element, u"spcFirstLastPara", body.spcFirstLastPara);
  SetKeyword(element, u"vertOverflow", body_words::VertOverflowWords, body.vertOverflow);
  SetKeyword(element, u"horzOverflow", body_words::HorzOverflowWords, body.horzOverflow);
  SetKeyword(element, u"vert", body_words::TextVerticalWords, body.vert);
  SetKeyword(element, u"wrap", body_words::TextWrapWords, body.wrap);
  SetAttributeInt(element, u"lIns", body.lIns);
  SetAttributeInt(element, u"tIns", body.tIns);
  SetAttributeInt(element, u"rIns", body.rIns);
  SetAttributeInt(element, u"bIns", body.bIns);
  SetAttributeInt(element, u"numCol", body.numCol);
  SetAttributeUInt(element, u"spcCol", body.spcCol);
  SetAttributeBool(element, u"rtlCol", body.rtlCol);
  SetAttributeBool(element, u"fromWordArt", body.fromWordArt);
  SetKeyword(element, u"anchor", body_words::TextAnchorWords, body.anchor);
  SetAttributeBool(element, u"anchorCtr", body.anchorCtr);
  SetAttributeBool(element, u"forceAA", body.forceAA);
  // Unlike the flags around it, upright appears only when true, so a body without it has no such
  // attribute in its stored bytes.
  SetTrue(element, u"upright", body.upright);
  SetAttributeBool(element, u"compatLnSpc", body.compatLnSpc);
}

}  // namespace qo
