// The DrawingML records start at their unset markers, which the stored-markup writer
// reads as "not given"; the builders hang new records where their parents expect them.
#include <gtest/gtest.h>

#include <string_view>

#include "import/drawing/records.h"
#include "import/themecolors.h"

namespace {

using namespace qo;
using namespace qo::ooxml;

// Both numbers are i64 so that signed and unsigned 32-bit fields fit one table without changing
// value: an i32 of -1 stays -1, while a u32 of 0xFFFFFFFF becomes 4294967295.
struct Case {
  const char* field;
  i64 actual;
  i64 expected;
};

constexpr i64 kUnsetI32 = -2147483648LL;  // 0x80000000 as a signed field
// The unset value of unsigned fields. Written as -1 it would not match, since such a field widens
// to 4294967295.
constexpr i64 kAllOnes = 0xFFFFFFFFLL;

// Changing one of these defaults changes what counts as "not given", both for inheritance and for
// the stored markup. A changed row here is therefore a change of behaviour and not just of a
// number.
TEST(DrawingRecords, StartAtTheirInitialValues) {
  const CT_Anchor anchor;
  const CT_Inline inlined;
  const CT_WrapSquare square;
  const CT_WrapTight tight;
  const CT_WrapThrough through;
  const CT_WrapTopBottom topBottom;
  const CT_TextBodyProperties body;
  const CT_Transform2D shapeXfrm;
  const CT_GroupTransform2D groupXfrm;
  const CT_RelativeRect rect;
  const AdjCoordinate coordinate;
  const AdjAngle angle;
  const CT_Path2D path;
  const CT_Path2DCommand command;
  const CT_TileInfoProperties tile;
  const CT_BlipFillProperties blipFill;
  const CT_Blip blip;
  const CT_LineProperties line;
  const EG_ShadeProperties shade;
  const CT_GradientFillProperties gradient;
  const CT_ShapeStyle style;
  const CT_NonVisualConnectorProperties connector;
  const CT_ShapeProperties spPr;
  const CT_GroupShapeProperties grpSpPr;
  const EG_ColorChoice colour;
  const CT_SizeRelH sizeRelH;
  const CT_SizeRelV sizeRelV;
  // The unset marker depends on the field: -1 for most row numbers, 0x80000000 for many signed
  // values, all ones for unsigned ones and INT64_MIN for coordinates. Other fields start at a real
  // default, such as side insets of 91440 EMU, a tenth of an inch. The two rotations differ: a
  // shape's starts unset, a group's at 0, so only a shape can tell a given 0 from none.
  const Case cases[] = {
      {"anchor distT", anchor.distT, 0},
      {"anchor distB", anchor.distB, 0},
      {"anchor distL", anchor.distL, 114300},
      {"anchor distR", anchor.distR, 114300},
      {"anchor relativeHeight", anchor.relativeHeight, 0},
      {"anchor wrap", anchor.wrap, -1},
      {"anchor simplePos attribute", anchor.useSimplePos, 0},
      {"anchor behindDoc", anchor.behindDoc, 0},
      {"anchor layoutInCell", anchor.layoutInCell, 0},
      {"anchor allowOverlap", anchor.allowOverlap, 0},
      {"positionH align", anchor.positionH.align, -1},
      {"positionH posOffset", anchor.positionH.posOffset, kUnsetI32},
      {"positionH pctOffset", anchor.positionH.pctOffset, kUnsetI32},
      {"positionH relativeFrom", anchor.positionH.relativeFrom, -1},
      {"positionV posOffset", anchor.positionV.posOffset, kUnsetI32},
      {"positionV pctOffset", anchor.positionV.pctOffset, kUnsetI32},
      {"positionV relativeFrom", anchor.positionV.relativeFrom, -1},
      {"sizeRelH pctWidth", sizeRelH.pctWidth, -1},
      {"sizeRelH relativeFrom", sizeRelH.relativeFrom, -1},
      {"sizeRelV pctHeight", sizeRelV.pctHeight, -1},
      {"sizeRelV relativeFrom", sizeRelV.relativeFrom, -1},
      {"wrapSquare wrapText", square.wrapText, -1},
      {"wrapSquare distT", square.distT, kAllOnes},
      {"wrapSquare distL", square.distL, kAllOnes},
      {"wrapSquare extent l", square.effectExtent.l, 0},
      {"wrapTight distL", tight.distL, kAllOnes},
      {"wrapTight distR", tight.distR, kAllOnes},
      {"wrapThrough wrapText", through.wrapText, -1},
      {"wrapThrough distR", through.distR, kAllOnes},
      {"wrapTopAndBottom distT", topBottom.distT, kAllOnes},
      {"wrapTopAndBottom distB", topBottom.distB, kAllOnes},
      {"inline distL", inlined.distL, 0},
      {"inline distR", inlined.distR, 0},
      {"inline extent cx", inlined.extent.cx, 0},
      {"inline docPr id", inlined.docPr.id, 0},
      {"bodyPr autofit is noAutofit", body.autofit, ElementRow(u"noAutofit")},
      {"bodyPr rot", body.rot, 0},
      {"bodyPr vertOverflow overflow", body.vertOverflow, 2},
      {"bodyPr horzOverflow overflow", body.horzOverflow, 1},
      {"bodyPr vert horz", body.vert, 1},
      {"bodyPr wrap square", body.wrap, 1},
      {"bodyPr lIns", body.lIns, 91440},
      {"bodyPr tIns", body.tIns, 45720},
      {"bodyPr rIns", body.rIns, 91440},
      {"bodyPr bIns", body.bIns, 45720},
      {"bodyPr numCol", body.numCol, 1},
      {"bodyPr spcCol", body.spcCol, 0},
      {"bodyPr anchor t", body.anchor, 4},
      {"bodyPr upright", body.upright, 0},
      {"shape xfrm rot", shapeXfrm.rot, kUnsetI32},
      {"group xfrm rot", groupXfrm.rot, 0},
      {"relative rect l", rect.l, kUnsetI32},
      {"relative rect b", rect.b, kUnsetI32},
      {"coordinate value", coordinate.value, INT64_MIN},
      {"angle value", angle.value, kUnsetI32},
      {"path fill norm", path.fill, 5},
      {"path stroke", path.stroke, 1},
      {"path extrusionOk", path.extrusionOk, 1},
      {"path w", static_cast<i64>(path.w), 0},
      {"command kind", command.kind, -1},
      {"command wR", command.wR.value, INT64_MIN},
      {"command stAng", command.stAng.value, kUnsetI32},
      {"tile tx", tile.tx, INT64_MIN},
      {"tile sy", tile.sy, kUnsetI32},
      {"tile flip", tile.flip, -1},
      {"tile algn", tile.algn, -1},
      {"blipFill mode", blipFill.mode, -1},
      {"blipFill dpi", blipFill.dpi, kAllOnes},
      {"blipFill rotWithShape", blipFill.rotWithShape, kUnsetI32},
      {"blipFill srcRect t", blipFill.srcRect.t, kUnsetI32},
      {"blipFill fillRect r", blipFill.fillRect.r, kUnsetI32},
      {"blip pictureType", blip.pictureType, -1},
      {"line w", line.w, kUnsetI32},
      {"line fill kind", line.fill.kind, -1},
      {"line dash", line.dash, -1},
      {"line prstDash", line.prstDash, -1},
      {"line join", line.join, -1},
      {"line lim", line.lim, -1},
      {"line headEnd type", line.headEnd.type, -1},
      {"line tailEnd len", line.tailEnd.len, -1},
      {"line cap", line.cap, -1},
      {"line cmpd", line.cmpd, -1},
      {"line algn", line.algn, -1},
      {"shade kind", shade.kind, -1},
      {"shade ang", shade.ang, -1},
      {"shade scaled", shade.scaled, kUnsetI32},
      {"shade path", shade.path, -1},
      {"gradient flip", gradient.flip, -1},
      {"gradient rotWithShape", gradient.rotWithShape, kUnsetI32},
      {"style lnRef idx", style.lnRef.idx, -1},
      {"style fillRef idx", style.fillRef.idx, -1},
      {"style effectRef idx", style.effectRef.idx, -1},
      {"style line w", style.ln.w, kUnsetI32},
      {"connector stCxn id", connector.stCxn.id, kAllOnes},
      {"connector endCxn idx", connector.endCxn.idx, kAllOnes},
      {"spPr geometry", spPr.geometry, -1},
      {"spPr fill kind", spPr.fill.kind, -1},
      {"spPr bwMode", spPr.bwMode, -1},
      {"spPr prst", spPr.prstGeom.prst, -1},
      {"grpSpPr bwMode", grpSpPr.bwMode, -1},
      {"colour element", colour.element, -1},
      {"colour srgb", colour.srgb, 0xFF000000LL},
      {"colour sysColor", colour.sysColor, 0xFF000000LL},
      {"colour presetColor", colour.presetColor, 0xFF000000LL},
      {"colour schemeIndex", colour.schemeIndex, 0},
      {"colour rgb", colour.rgb, 0xFF000000LL},
      {"colour alpha", colour.alpha, kAllOnes},
  };
  // The field name goes into the message, since the two numbers alone would not tell which of the
  // many rows failed.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.field;
  // The transform list and the HSL values do not fit the integer table, so they are checked apart.
  EXPECT_TRUE(colour.transforms.empty());
  EXPECT_EQ(colour.hue + colour.saturation + colour.lightness, 0.0) << "no colour has HSL zeros";
  // Reads the name back through the row number, which ties the stored index to the table: the
  // field holds a row that can be used directly as a subscript.
  EXPECT_EQ(std::u16string_view(ElementNameTable[body.autofit]), u"noAutofit");
}

TEST(DrawingRecords, ThemeSlotsHoldTheSameColourRecord) {
  // Checked while compiling. As long as both names mean one type, a theme slot can be assigned to
  // a drawing colour without a conversion.
  static_assert(std::is_same_v<ThemeColorRecord, EG_ColorChoice>);
  ThemeColorSlots slots;
  // Compares against a default-built colour with the record's own equality, so the slots need no
  // separate list of expected values.
  EXPECT_EQ(slots[0], EG_ColorChoice{}) << "a fresh theme slot is no colour";
}

TEST(DrawingRecords, BuildersHangNewRecordsOnTheirParents) {
  CT_GradientFillProperties gradient;
  // The maker creates the shade, hangs it on the gradient and returns it, so writing through the
  // returned pointer changes the gradient.
  auto first = MakeShadeProperties(gradient);
  first->kind = static_cast<i32>(ElementRow(u"lin"));
  auto second = MakeShadeProperties(gradient);
  EXPECT_EQ(gradient.shade, second) << "a second shade replaces the first";
  // The first shade was given a kind, so -1 here shows a new record and not the old one handed out
  // again. Values set on an earlier shade are lost when a second is made.
  EXPECT_EQ(second->kind, -1);

  EG_FillProperties fill;
  // Sets the kind and the record together. Code that set only one of them would leave a fill whose
  // element and data disagree.
  auto solid = SetSolidFillChoice(fill);
  EXPECT_EQ(fill.kind, static_cast<i32>(ElementRow(u"solidFill")));
  EXPECT_EQ(std::u16string_view(ElementNameTable[fill.kind]), u"solidFill");
  EXPECT_EQ(fill.solidFill, solid);
  EXPECT_EQ(solid->color.element, -1);

  CT_WordprocessingCanvas canvas;
  // The canvas has no background until this is called, and calling it is enough to make one: the
  // new record is attached while its kind is still -1.
  auto bg = MakeBackgroundFormatting(canvas);
  EXPECT_EQ(canvas.bg, bg);
  EXPECT_EQ(bg->kind, -1);

  // The makers from here on take no parent. They return a record that the caller has to attach,
  // and each is checked on one field for its unset or empty start.
  EXPECT_EQ(MakeXYAdjustHandle()->maxX.value, INT64_MIN);
  EXPECT_EQ(MakePolarAdjustHandle()->maxAng.value, kUnset32);
  EXPECT_EQ(MakeLineProperties()->w, kUnset32);
  EXPECT_EQ(MakeNonVisualDrawingProps()->id, 0u);
  EXPECT_TRUE(MakeGeomGuideList()->gd.empty());
  EXPECT_EQ(MakePatternFill()->fgClr.rgb, kNoColour);
  // A new gradient has no stop list, so the pointer must be given a list or tested before it is
  // used.
  EXPECT_EQ(MakeGradientFill()->gsLst, nullptr);
  EXPECT_EQ(MakeSolidFill()->color.alpha, 0xFFFFFFFFu);
}

}  // namespace
