// The VML shapes every object writer shares: the style text, the text-frame shape and
// the picture shape type.
#include <algorithm>
#include <limits>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/vmlwords.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"
#include "foundation/strings.h"

namespace qo {

namespace {

using vml_words::StyleProperty;
using vml_words::StylePropertyWords;
using vml_words::StyleValue;
using vml_words::StyleValueWords;

constexpr i64 kEmuPerTwip = 635;
constexpr u32 kBehindTextShift = 0xE2000000;  // added to a behind-text stacking value
constexpr u32 kNoColour = 0xFF000000;
constexpr u16 kWrapTopAndBottom = 2;
constexpr u16 kWrapSquare = 3;

constexpr const char16_t* kEquations[] = {
    u"if lineDrawn pixelLineWidth 0", u"sum @0 1 0",          u"sum 0 0 @1",
    u"prod @2 1 2",                   u"prod @3 21600 pixelWidth", u"prod @3 21600 pixelHeight",
    u"sum @0 0 1",                    u"prod @6 1 2",         u"prod @7 21600 pixelWidth",
    u"sum @8 21600 0",                u"prod @7 21600 pixelHeight", u"sum @10 21600 0"};
static_assert(sizeof(kEquations) / sizeof(kEquations[0]) == 12);

bool IsNoColour(u32 c) { return c == kColorNoBackground || c == kColorNoPage || c == kNoColour; }

std::u16string Widen(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// "name:" as the style writes a property.
void Property(std::wostringstream& out, i32 row) {
  for (const char16_t* p = StylePropertyWords[row]; *p; ++p) out << static_cast<wchar_t>(*p);
  out << L':';
}

void Value(std::wostringstream& out, i32 row) {
  for (const char16_t* p = StyleValueWords[row]; *p; ++p) out << static_cast<wchar_t>(*p);
  out << L';';
}

void Points(std::wostringstream& out, i32 row, i32 twips) {
  Property(out, row);
  out << twips / 20.0 << L"pt;";
}

}  // namespace

i32 ScaledObjectSize(i32 size, u16 scale) {
  if (scale == 0 || scale == 100) return size;
  return AddClamped(MulDiv64(size, scale, 100), 0);
}

i32 AddClamped(i64 a, i64 b) {
  const i64 v = a + b;
  return static_cast<i32>(
      std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

void CExport::BuildVmlStyle(std::u16string& out, const CEObjectHead& record, i32 width, i32 height, i32 x, i32 y,
                            u32 anchorKind, bool isFrame) {
  ResetStream(L' ');
  u32 z;
  if (flags & kObjectStackingFlag) {
    z = record.zValue;
    if (record.zOrder < 0) z += kBehindTextShift;
  } else {
    z = isFrame ? root->frameZCounter++ : root->objectZCounter++;
  }
  std::wostringstream& s = numberStream;
  Points(s, StyleProperty(u"width"), width);
  Points(s, StyleProperty(u"height"), height);
  if (anchorKind != anchor_kind::kCharacter) {
    Property(s, StyleProperty(u"position"));
    Value(s, StyleValue(u"absolute"));
    Points(s, StyleProperty(u"margin-left"), x);
    Points(s, StyleProperty(u"margin-top"), y);
    Property(s, StyleProperty(u"z-index"));
    s << static_cast<i32>(z) << L';';
    const u16 align = record.flags & head_flag::kAlignMask;
    if (align != 0) {
      Property(s, StyleProperty(u"mso-position-horizontal"));
      Value(s, align == head_flag::kAlignRight ? StyleValue(u"right")
               : align == head_flag::kCentred  ? StyleValue(u"center")
                                               : StyleValue(u"left"));
    }
    if (record.distTop > 0) {
      Property(s, StyleProperty(u"mso-wrap-distance-top"));
      s << record.distTop * kEmuPerTwip << L';';
    }
    Property(s, StyleProperty(u"mso-wrap-distance-right"));
    s << record.distRight * kEmuPerTwip << L';';
    if (record.distBottom > 0) {
      Property(s, StyleProperty(u"mso-wrap-distance-bottom"));
      s << record.distBottom * kEmuPerTwip << L';';
    }
    Property(s, StyleProperty(u"mso-wrap-distance-left"));
    s << record.distLeft * kEmuPerTwip << L';';
    if (anchorKind == anchor_kind::kPage || record.isDocumentFrame) {
      Property(s, StyleProperty(u"mso-position-horizontal-relative"));
      Value(s, StyleValue(u"page"));
      Property(s, StyleProperty(u"mso-position-vertical-relative"));
      Value(s, StyleValue(u"page"));
    }
  } else if (isFrame) {
    Property(s, StyleProperty(u"mso-position-horizontal-relative"));
    Value(s, StyleValue(u"char"));
    Property(s, StyleProperty(u"mso-position-vertical-relative"));
    Value(s, StyleValue(u"line"));
  }
  out = Widen(s.str());
}

DomNode* CExport::WriteTextFrameShape(DomNode* parent, CEObjectHead& record, u32 fillColor, u32 strokeWeight,
                                      u32 strokeColor, u32 doubleLine) {
  if (!parent) return nullptr;
  // 1. The border is drawn on the edge: the shape shrinks by its width and moves by half.
  const i64 weight = strokeWeight;
  const i32 w = AddClamped(ScaledObjectSize(record.width, record.scaleX), -weight);
  const i32 h = AddClamped(ScaledObjectSize(record.height, record.scaleY), -weight);
  const i64 half = (weight + 1) / 2;
  const bool page = record.anchorKind == anchor_kind::kPage;
  const i32 x = AddClamped(half + record.left, page ? 0 : record.distLeft);
  const i32 y = AddClamped(half + record.top, page ? 0 : record.distTop);

  // 2.
  const bool inlined = record.anchorKind == anchor_kind::kCharacter;
  DomNode* run = inlined ? BeginRun(parent) : AppendElement(parent, ElementRow(u"r"), u"w", NamespaceTable[kNsW].uri);
  if (!run) ThrowWriteError();
  DomNode* pict = AppendElementNs(run, ElementRow(u"pict"), kNsW);
  DomNode* shape = AppendElementNs(pict, ElementRow(u"shape"), kNsV);
  dom::Node& e = *shape->element;

  // 3.
  SetAttribute(e, u"id", record.isDocumentFrame ? std::u16string_view(u"_zv_ignore")
                                                : root->objectNames.GetString(record.nameId));
  SetAttribute(e, u"coordsize", u"21600,21600");
  SetAttribute(e, u"o:spt", u"202");
  SetAttribute(e, u"path", u"m,l,21600r21600,l21600,xe");
  const u32 fill = fillColor == kColorAuto ? windowColor : fillColor;
  if (!IsNoColour(fill)) SetAttribute(e, u"fillcolor", FormatColor(fill, true));
  if (strokeWeight == 0) SetAttribute(e, u"stroked", u"f");
  const u32 stroke = strokeColor == kColorAuto ? windowTextColor : strokeColor;
  if (!IsNoColour(stroke) && stroke != 0) SetAttribute(e, u"strokecolor", FormatColor(stroke, true));
  SetAttributeInt64(e, u"strokeweight", weight * kEmuPerTwip);
  std::u16string style;
  BuildVmlStyle(style, record, w, h, x, y, record.anchorKind, true);
  SetAttribute(e, u"style", style);

  // 4.-7.
  if (record.isDocumentFrame) {
    DomNode* lock = AppendElementNs(shape, ElementRow(u"lock"), kNsO);
    SetAttribute(*lock->element, u"v:ext", u"edit");
    SetAttribute(*lock->element, u"selection", u"t");
  }
  if (record.transparency != 0) WriteOpacityAttribute(*AppendElementNs(shape, ElementRow(u"fill"), kNsV)->element, record.transparency);
  DomNode* strokeNode = AppendElementNs(shape, ElementRow(u"stroke"), kNsV);
  if (doubleLine == 1) SetAttribute(*strokeNode->element, u"linestyle", u"thinThin");
  SetAttribute(*strokeNode->element, u"joinstyle", u"miter");
  DomNode* path = AppendElementNs(shape, ElementRow(u"path"), kNsV);
  SetAttribute(*path->element, u"gradientshapeok", u"t");
  SetAttribute(*path->element, u"o:connecttype", u"rect");

  // 8.-9.
  DomNode* textBox = AppendElementNs(shape, ElementRow(u"textbox"), kNsV);
  DomNode* wrap = AppendElementNs(shape, ElementRow(u"wrap"), kNsW10);
  if (inlined) {
    SetAttribute(*wrap->element, u"type", u"none");
    AppendElementNs(shape, ElementRow(u"anchorlock"), kNsW10);
  } else {
    SetAttribute(*wrap->element, u"type", record.wrap == kWrapTopAndBottom ? u"topAndBottom"
                                          : record.wrap == kWrapSquare     ? u"square"
                                                                           : u"none");
  }
  return textBox;
}

bool CExport::WritePictureShapeType(DomNode* parent) {
  if (!parent) return false;
  ResetStream(L' ');
  numberStream << L"_x0000_" << L't' << 75;
  DomNode* type = AppendElementNs(parent, ElementRow(u"shapetype"), kNsV);
  dom::Node& e = *type->element;
  SetAttribute(e, u"id", Widen(numberStream.str()));
  SetAttribute(e, u"coordsize", u"21600,21600");
  SetAttribute(e, u"o:spt", u"75");
  SetAttribute(e, u"o:preferrelative", u"t");
  SetAttribute(e, u"path", u"m@4@5l@4@11@9@11@9@5xe");
  SetAttribute(e, u"filled", u"f");
  SetAttribute(e, u"stroked", u"f");
  SetAttribute(*AppendElementNs(type, ElementRow(u"stroke"), kNsV)->element, u"joinstyle", u"miter");
  DomNode* formulas = AppendElementNs(type, ElementRow(u"formulas"), kNsV);
  for (const char16_t* eqn : kEquations) SetAttribute(*AppendElementNs(formulas, ElementRow(u"f"), kNsV)->element, u"eqn", eqn);
  DomNode* path = AppendElementNs(type, ElementRow(u"path"), kNsV);
  SetAttribute(*path->element, u"o:extrusionok", u"f");
  SetAttribute(*path->element, u"gradientshapeok", u"t");
  SetAttribute(*path->element, u"o:connecttype", u"rect");
  DomNode* lock = AppendElementNs(type, ElementRow(u"lock"), kNsO);
  SetAttribute(*lock->element, u"v:ext", u"edit");
  SetAttribute(*lock->element, u"aspectratio", u"t");
  flags |= kExportShapeTypeWritten;
  if (this->parent) this->parent->flags |= kExportShapeTypeWritten;
  return true;
}

}  // namespace qo
