// Reads a DrawingML colour choice (a:srgbClr, a:scrgbClr, a:hslClr, a:sysClr,
// a:schemeClr, a:prstClr) and its transforms into a colour record.
#include <algorithm>
#include <string_view>

#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/colornames.h"
#include "import/drawing/colortransforms.h"
#include "import/import.h"
#include "markup/measures.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

// Turns one colour element into a colour record in three steps. BeginColorChoice sets the record
// as the current target, OnColorChoice reads the base colour from the element's attributes, and
// OnColorTransform collects the child transforms in document order. EndColorElement then applies
// them once the element has closed. The handlers share currentTarget and colorTransformStart, so a
// target must be set before its element is reached; a null target makes them return at once.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }

// DrawingML angles count 60000ths of a degree, so 360 * 60000 is one turn; a hue of 10800000
// becomes 0.5.
constexpr double kFullTurn = 21600000.0;
constexpr u32 kPercentMax = 100000;

// A percentage accepted from 0 to 100000 as the byte of a channel.
u32 ChannelByte(u32 v) { return static_cast<u32>(std::min(255, MulDiv(255, static_cast<i32>(v), 100000))); }

// The transform's value as its row reads it; false when it does not parse or lies
// outside what the transform accepts.
bool ReadTransformValue(u32 row, const std::u16string& text, i32* out) {
  // Wide enough for both the unsigned and the signed readers, so the range check below sees an
  // unsigned value above 2147483647 as it is and not as a negative number.
  i64 v = 0;
  bool parsed = false;
  switch (ooxml::TransformValueKind(row)) {
    case ooxml::TransformValue::kNone: return false;
    // A transform without a value succeeds whatever the text holds, and skips the range check.
    case ooxml::TransformValue::kNoValue: *out = 0; return true;
    case ooxml::TransformValue::kPositive: {
      u32 u = 0;
      parsed = ReadPositivePercentage(text, &u, false);
      v = u;
      break;
    }
    case ooxml::TransformValue::kNonNegative: {
      u32 u = 0;
      parsed = ReadNonNegativePercentage(text, &u, false);
      v = u;
      break;
    }
    case ooxml::TransformValue::kFixed: {
      i32 i = 0;
      parsed = ReadFixedPercentage(text, &i, false);
      v = i;
      break;
    }
    case ooxml::TransformValue::kPercentage: {
      i32 i = 0;
      parsed = ReadPercentage(text, &i, false);
      v = i;
      break;
    }
    case ooxml::TransformValue::kAngle: {
      u32 u = 0;
      parsed = ReadAngle(text, &u);
      v = u;
      break;
    }
    case ooxml::TransformValue::kInteger: {
      i32 i = 0;
      parsed = ParseInteger(text, &i);
      v = i;
      break;
    }
  }
  if (!parsed || !ooxml::TransformAccepts(row, v)) return false;
  *out = static_cast<i32>(v);
  return true;
}

}  // namespace

void CImport::BeginColorChoice(ooxml::EG_ColorChoice& target, EndHandler end) {
  SetDrawingTarget(&target);
  InstallChildHandlers(AsChildHandler(&CImport::OnColorChoice), end);
}

void CImport::BeginColorTarget(ooxml::EG_ColorChoice& target) {
  BeginColorChoice(target, &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnColorChoice() {
  auto* target = static_cast<ooxml::EG_ColorChoice*>(currentTarget);
  if (!target) return;
  ooxml::EG_ColorChoice& c = *target;
  const ElementFrame& f = CurrentFrame();
  const i32 row = f.elementRow;
  const i32 ns = f.namespaceRow;
  // Cleared first, so an element of another namespace, an unknown one or a scheme name that is not
  // found leaves the record marked as having no colour.
  c.element = -1;
  if (!IsDrawingMain(ns)) return;
  if (row == Row(u"srgbClr")) {
    // The row is recorded even when the value does not read, and the transforms below are still
    // collected.
    c.element = row;
    if (ReadValHexColor(c.srgb)) ooxml::SetColorRgb(c, c.srgb);
  } else if (row == Row(u"scrgbClr")) {
    c.element = row;
    ReadScRgbColor(c);
  } else if (row == Row(u"hslClr")) {
    c.element = row;
    ReadHslColor(c);
  } else if (row == Row(u"sysClr")) {
    c.element = row;
    while (NextAttribute()) {
      const AttributeCursor& a = attributeCursor;
      if (a.namespaceRow == ns && a.attributeRow == Attr(u"val") && ReadSystemColor(a.value, &c.sysColor)) {
        ooxml::SetColorRgb(c, c.sysColor);
      }
    }
  } else if (row == Row(u"schemeClr")) {
    i32 scheme = -1;
    while (NextAttribute()) {
      const AttributeCursor& a = attributeCursor;
      if (a.namespaceRow == ns && a.attributeRow == Attr(u"val")) scheme = ooxml::FindSchemeColor(a.value);
    }
    // A name outside the scheme gives no colour.
    if (scheme < 0) return;
    const ooxml::EG_ColorChoice& slot = themeColors[static_cast<u32>(scheme)];
    // An unset slot, or the placeholder slot, cannot be resolved here, so the record keeps the
    // scheme index. Any other slot is copied whole, and element then names the slot's own kind of
    // colour, not schemeClr.
    if (slot.element < 0 || static_cast<u32>(scheme) == kThemeSlotPlaceholder) {
      c.element = row;
      c.schemeIndex = scheme;
    } else {
      c = slot;
    }
  } else if (row == Row(u"prstClr")) {
    c.element = row;
    while (NextAttribute()) {
      const AttributeCursor& a = attributeCursor;
      if (a.namespaceRow == ns && a.attributeRow == Attr(u"val") && ooxml::FindPresetColor(a.value, &c.presetColor)) {
        ooxml::SetColorRgb(c, c.presetColor);
      }
    }
  } else {
    return;
  }
  // Transforms that came in with a copied theme slot lie before this index and are left alone:
  // with one inherited and two of its own, EndColorElement applies entries 1 and 2.
  colorTransformStart = c.transforms.size();
  SetDrawingTarget(target);
  InstallChildHandlers(AsChildHandler(&CImport::OnColorTransform), AsEndHandler(&CImport::EndColorElement));
}

void CImport::ReadScRgbColor(ooxml::EG_ColorChoice& target) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.namespaceRow != ns) continue;
    u32* field = nullptr;
    // Red is the low byte, green the next and blue the third: g at 20000 gives the byte 51, placed
    // as 0x3300.
    int shift = 0;
    if (a.attributeRow == Attr(u"r")) field = &target.scrgbR;
    if (a.attributeRow == Attr(u"g")) field = &target.scrgbG, shift = 8;
    if (a.attributeRow == Attr(u"b")) field = &target.scrgbB, shift = 16;
    u32 v = 0;
    if (!field || !ReadPositivePercentage(a.value, &v, false)) continue;
    *field = v;
    // A channel makes an unset colour a real one; scRGB's gamma is not applied.
    target.rgb = (target.rgb & ~(0xFFu << shift) & 0x00FFFFFF) | ChannelByte(v) << shift;
  }
  // After the loop, because the conversion needs all three channels.
  ooxml::ColorRgbToHsl(target);
}

void CImport::ReadHslColor(ooxml::EG_ColorChoice& target) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.namespaceRow != ns) continue;
    u32 v = 0;
    if (a.attributeRow == Attr(u"hue")) {
      if (!ReadAngle(a.value, &v)) continue;
      target.hslHue = v;
      ooxml::SetClampedUnit(target.hue, v / kFullTurn);
    } else if (a.attributeRow == Attr(u"sat") || a.attributeRow == Attr(u"lum")) {
      if (!ReadPositivePercentage(a.value, &v, false)) continue;
      const bool sat = a.attributeRow == Attr(u"sat");
      (sat ? target.hslSat : target.hslLum) = v;
      // The cast matters: both operands are unsigned integers, and whole-number division would
      // turn 50000 / 100000 into 0 instead of 0.5.
      ooxml::SetClampedUnit(sat ? target.saturation : target.lightness, static_cast<double>(v) / kPercentMax);
    }
  }
  ooxml::HslToColorRgb(target);
}

void CImport::OnColorTransform() {
  auto* target = static_cast<ooxml::EG_ColorChoice*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!target || !IsDrawingMain(f.namespaceRow) || f.elementRow < 0) return;
  const u32 row = static_cast<u32>(f.elementRow);
  if (ooxml::TransformValueKind(row) == ooxml::TransformValue::kNone) return;
  // Stays empty when val is missing, which a transform without a value accepts.
  std::u16string text;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.namespaceRow == f.namespaceRow && a.attributeRow == Attr(u"val")) text = a.value;
  }
  i32 value = 0;
  // A value that does not read or is out of range drops this transform and leaves the others.
  if (ReadTransformValue(row, text, &value)) target->transforms.push_back({row, value});
}

void CImport::EndColorElement(u32) {
  auto* target = static_cast<ooxml::EG_ColorChoice*>(currentTarget);
  if (!target) return;
  // The list stays whole: a placeholder colour hands its transforms on to the colour
  // that replaces it.
  for (size_t i = colorTransformStart; i < target->transforms.size(); ++i) {
    // In list order, since each transform works on the colour the one before it left.
    ooxml::ApplyColorTransforms(*target, target->transforms[i]);
  }
  colorTransformStart = 0;
}

}  // namespace qo
