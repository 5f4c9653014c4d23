// VML attributes of a shape item: the CSS-like style attribute with its placement
// keywords, the common, stroke, fill and coordinate readers, and the size rule that
// turns a width and height into far edges.
#include <algorithm>
#include <string_view>

#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/objects.h"
#include "foundation/vocabulary/vmlwords.h"
#include "import/import.h"
#include "markup/measures.h"

namespace qo {

namespace {

using namespace vml_words;

consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

constexpr i32 kUnsetPercent = static_cast<i32>(0x80000000);
constexpr i32 kUnsetPercentWord = -10001;
constexpr i32 kPercentLimit = 10000;
// z-index values from this to -1 are behind the text, counted from the front class.
constexpr i32 kBehindTextBase = 503316480;

i32 Saturated(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

void SetFlag(u32& flags, u32 bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

bool IsVml(i32 ns) { return ns == static_cast<i32>(kNsV); }
bool IsOffice(i32 ns) { return ns == static_cast<i32>(kNsO); }

// Attributes the readers take without a use for them.
constexpr i32 kIgnoredCommon[] = {Attr(u"alt"),   Attr(u"class"),  Attr(u"href"),      Attr(u"print"),
                                  Attr(u"target"), Attr(u"title"), Attr(u"wrapcoords")};
constexpr i32 kIgnoredCommonOffice[] = {
    Attr(u"regroupid"),      Attr(u"spid"),           Attr(u"userdrawn"),         Attr(u"userhidden"),
    Attr(u"allowoverlap"),   Attr(u"borderbottomcolor"), Attr(u"borderleftcolor"), Attr(u"borderrightcolor"),
    Attr(u"bordertopcolor"), Attr(u"button"),         Attr(u"dgmlayout"),         Attr(u"dgmlayoutmru"),
    Attr(u"dgmnodekind"),    Attr(u"doubleclicknotify"), Attr(u"hr"),             Attr(u"hralign"),
    Attr(u"hrnoshade"),      Attr(u"hrpct"),          Attr(u"hrstd"),             Attr(u"insetmode"),
    Attr(u"oned")};
constexpr i32 kIgnoredStroke[] = {Attr(u"chromakey"), Attr(u"insetpen")};
constexpr i32 kIgnoredStrokeOffice[] = {Attr(u"bwmode"),        Attr(u"bwnormal"),  Attr(u"bwpure"),
                                        Attr(u"clip"),          Attr(u"cliptowrap"), Attr(u"connectortype"),
                                        Attr(u"forcedash"),     Attr(u"oleicon"),   Attr(u"preferrelative")};

template <size_t N>
bool Holds(const i32 (&rows)[N], i32 row) {
  return std::find(std::begin(rows), std::end(rows), row) != std::end(rows);
}

// A percent word: "400" is 40.0 % and gives 40000; -10001 unsets; outside +-10000 the
// field stays.
bool ReadPercent(const std::u16string& value, i32& field) {
  const i32 p = ParseMeasure(value, 0, 100, kUnitPercent);
  if (p == kUnsetPercentWord) {
    field = kUnsetPercent;
    return false;
  }
  if (p < -kPercentLimit || p > kPercentLimit) return false;
  field = p * 100;
  return true;
}

void SetCoded(i32& field, i32 code) {
  if (code >= 0) field = code;
}

// One declaration of the style attribute on item.
void ApplyStyleDeclaration(CFIShape& item, const std::u16string& name, const std::u16string& value, u32 unit,
                           u32 dpiX, u32 dpiY) {
  const i32 property = FindKeyword(name.c_str(), StylePropertyWords, kStylePropertyRows);
  if (property < 0) return;
  const i32 word = FindKeyword(value.c_str(), StyleValueWords, kStyleValueRows);
  const bool automatic = word == StyleValue(u"auto");
  const bool topLevel = item.level < 2;
  switch (property) {
    case StyleProperty(u"height"):
      if (!automatic) item.bottom = ParseMeasure(value, dpiY, 0, unit);
      break;
    case StyleProperty(u"left"):
    case StyleProperty(u"margin-left"):
      if (!automatic) item.left = ParseMeasure(value, dpiX, 0, unit);
      break;
    case StyleProperty(u"top"):
    case StyleProperty(u"margin-top"):
      if (!automatic) item.top = ParseMeasure(value, dpiY, 0, unit);
      break;
    case StyleProperty(u"width"):
      if (!automatic) item.right = ParseMeasure(value, dpiX, 0, unit);
      break;
    case StyleProperty(u"mso-width-percent"):
      ReadPercent(value, item.sizeRelHPercent);
      break;
    case StyleProperty(u"mso-height-percent"):
      ReadPercent(value, item.sizeRelVPercent);
      break;
    case StyleProperty(u"mso-width-relative"):
      SetCoded(item.sizeRelH, StyleCodeOf(SizeRelHCodes, word));
      break;
    case StyleProperty(u"mso-height-relative"):
      SetCoded(item.sizeRelV, StyleCodeOf(SizeRelVCodes, word));
      break;
    case StyleProperty(u"mso-left-percent"):
      if (ReadPercent(value, item.horzPercent)) item.horzAlign = -1;
      break;
    case StyleProperty(u"mso-top-percent"):
      if (ReadPercent(value, item.vertPercent)) item.vertAlign = -1;
      break;
    case StyleProperty(u"mso-position-horizontal"):
      if (const i32 code = StyleCodeOf(HorzAlignCodes, word); code >= 0) {
        item.horzAlign = code;
        item.horzPercent = kUnsetPercent;
      }
      break;
    case StyleProperty(u"mso-position-vertical"):
      if (const i32 code = StyleCodeOf(VertAlignCodes, word); code >= 0) {
        item.vertAlign = code;
        item.vertPercent = kUnsetPercent;
      }
      break;
    case StyleProperty(u"mso-position-horizontal-relative"):
      SetCoded(item.horzRelation, StyleCodeOf(HorzRelationCodes, word));
      break;
    case StyleProperty(u"mso-position-vertical-relative"):
      if (const i32 code = StyleCodeOf(VertRelationCodes, word); code >= 0) CFIShape::SetVerticalRelation(item, code);
      break;
    case StyleProperty(u"mso-wrap-distance-left"):
      item.distLeft = ParseMeasure(value, dpiX, 0, kUnitEmu);
      break;
    case StyleProperty(u"mso-wrap-distance-right"):
      item.distRight = ParseMeasure(value, dpiX, 0, kUnitEmu);
      break;
    case StyleProperty(u"mso-wrap-distance-top"):
      item.distTop = ParseMeasure(value, dpiY, 0, kUnitEmu);
      break;
    case StyleProperty(u"mso-wrap-distance-bottom"):
      item.distBottom = ParseMeasure(value, dpiY, 0, kUnitEmu);
      break;
    case StyleProperty(u"position"):
      if (word == StyleValue(u"absolute")) {
        if (topLevel) {
          item.flags &= ~(item_flag::kInline | item_flag::kGoesInline | item_flag::kOwnGraphic);
          item.flags |= item_flag::kFloating;
        } else {
          item.flags |= item_flag::kGroupMember;
        }
      } else if (word == StyleValue(u"static") && topLevel) {
        item.flags &= ~(item_flag::kFloating | item_flag::kGoesInline | item_flag::kOwnGraphic);
        item.flags |= item_flag::kInline;
      }
      break;
    case StyleProperty(u"z-index"): {
      i32 z = ParseWideInt(value.c_str(), true);
      if (z < 0) {
        item.flags |= item_flag::kBehindText;
        if (z >= -kBehindTextBase) z += kBehindTextBase;
      }
      item.zOrder = z;
      break;
    }
    default:  // margin-bottom, margin-right, mso-wrap-style, visibility
      break;
  }
}

}  // namespace

void CImport::ParseVmlStyle(const std::u16string& style) {
  CFIShape* item = currentShape;
  if (!item) return;
  // Inside a group a bare number is a group coordinate; elsewhere it has no unit.
  const u32 unit = (item->flags & item_flag::kGroupMember) ? kUnitTwips : kUnitNone;
  const size_t n = style.size();
  size_t at = 0;
  std::u16string name, value;
  while (at < n) {
    while (at < n && style[at] == u' ') ++at;
    const size_t colon = style.find(u':', at);
    if (colon == std::u16string::npos) return;
    name.assign(style, at, colon - at);
    size_t v = colon + 1;
    while (v < n && style[v] == u' ') ++v;
    size_t next = n;
    bool quoted = false;
    if (v < n && (style[v] == u'"' || style[v] == u'\'')) {
      // A quoted value may hold ";": it runs to its quote, the declaration to the next ";".
      quoted = true;
      const size_t close = style.find(style[v], v + 1);
      const size_t end = close == std::u16string::npos ? n : close;
      value.assign(style, v + 1, end - v - 1);
      const size_t semicolon = end < n ? style.find(u';', end) : std::u16string::npos;
      if (semicolon != std::u16string::npos) next = semicolon + 1;
    } else {
      const size_t semicolon = style.find(u';', v);
      const size_t end = semicolon == std::u16string::npos ? n : semicolon;
      value.assign(style, v, end - v);
      if (semicolon != std::u16string::npos) next = semicolon + 1;
    }
    TrimBlanks(name);
    TrimBlanks(value);
    if (name.empty() || (value.empty() && !quoted)) return;
    ApplyStyleDeclaration(*item, name, value, unit, assembly.dpiX, assembly.dpiY);
    at = next;
  }
}

bool CImport::ReadVmlCommonAttribute() {
  CFIShape* item = currentShape;
  if (!item) return false;
  const AttributeCursor& a = attributeCursor;
  const i32 row = a.attributeRow;
  if (IsVml(a.namespaceRow)) {
    if (row == Attr(u"id") || (row == Attr(u"ID") && item->nameId == 0)) {
      item->nameId = assembly.objectNames.Intern(a.value);
      item->flags &= ~(item_flag::kNameRegistered | item_flag::kNameTested);
      return true;
    }
    if (row == Attr(u"ID")) return true;
    if (row == Attr(u"coordorigin") || row == Attr(u"coordsize")) return ReadVmlCoordAttribute(row);
    if (row == Attr(u"style")) {
      ParseVmlStyle(a.value);
      return true;
    }
    return Holds(kIgnoredCommon, row);
  }
  if (!IsOffice(a.namespaceRow)) return false;
  if (row == Attr(u"allowincell")) {
    SetFlag(item->flags, item_flag::kMayLieInCell, vml_words::ParseVmlBoolean(a.value, false));
    return true;
  }
  if (row == Attr(u"bullet")) {
    // A picture bullet is not imported.
    if (vml_words::ParseVmlBoolean(a.value, true)) item->flags |= item_flag::kDropped;
    return true;
  }
  return Holds(kIgnoredCommonOffice, row);
}

bool CImport::ReadVmlStrokeAttribute() {
  CFIShape* item = currentShape;
  if (!item) return false;
  const AttributeCursor& a = attributeCursor;
  const i32 row = a.attributeRow;
  if (IsOffice(a.namespaceRow)) {
    if (row == Attr(u"spt")) {
      const i32 type = ParseWideInt(a.value.c_str(), true);
      if (type <= 202) item->vmlShapeType = type;
      return true;
    }
    if (row == Attr(u"ole")) {
      SetFlag(item->flags, item_flag::kVmlOle, !a.value.empty() && vml_words::ParseVmlBoolean(a.value, true));
      return true;
    }
    if (Holds(kIgnoredStrokeOffice, row)) return true;
  } else if (IsVml(a.namespaceRow)) {
    if (row == Attr(u"opacity")) {
      u32 opacity = 0;
      if (VmlFractionToFixed(a.value, &opacity)) item->fillOpacity = opacity;
      return true;
    }
    if (row == Attr(u"strokecolor")) {
      u32 colour = 0;
      if (ParseVmlColor(a.value, &colour)) item->strokeColor = colour;
      return true;
    }
    if (row == Attr(u"stroked")) {
      SetFlag(item->flags, item_flag::kStroked, vml_words::ParseVmlBoolean(a.value, false));
      return true;
    }
    if (row == Attr(u"strokeweight")) {
      const i32 weight = ParseMeasure(a.value, assembly.dpiY, 0, kUnitEmu);
      if (weight >= 0) item->strokeWeight = weight;
      return true;
    }
    if (Holds(kIgnoredStroke, row)) return true;
  }
  return ReadVmlFillAttribute();
}

bool CImport::ReadVmlFillAttribute() {
  CFIShape* item = currentShape;
  const AttributeCursor& a = attributeCursor;
  if (!item || !IsVml(a.namespaceRow)) return false;
  if (a.attributeRow == Attr(u"fillcolor")) {
    u32 colour = 0;
    if (ParseVmlColor(a.value, &colour)) item->fillColor = colour;
    return true;
  }
  if (a.attributeRow == Attr(u"filled")) {
    SetFlag(item->flags, item_flag::kFilled, a.value == u"t" || a.value == u"true");
    return true;
  }
  return false;
}

bool CImport::ReadVmlCoordAttribute(i32 attributeRow) {
  CFIShape* item = currentShape;
  if (!item) return false;
  // Up to two integers, separated by commas or blanks; a missing one is 0.
  const std::u16string& text = attributeCursor.value;
  const auto separator = [](char16_t c) { return c == u',' || c == u' ' || c == u'\t'; };
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  const size_t firstEnd = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), separator) - text.begin();
  const std::u16string first = text.substr(at, firstEnd - at);
  size_t second = firstEnd;
  // One comma, with blanks around it, or blanks alone, part the two numbers.
  while (second < text.size() && (text[second] == u' ' || text[second] == u'\t')) ++second;
  if (second < text.size() && text[second] == u',') ++second;
  const std::u16string rest = second < text.size() ? text.substr(second) : std::u16string();
  const i32 x = first.empty() ? 0 : ParseWideInt(first.c_str(), true);
  const i32 y = rest.empty() ? 0 : ParseWideInt(rest.c_str(), true);
  if (attributeRow == Attr(u"coordorigin")) {
    item->coordOriginX = x;
    item->coordOriginY = y;
    return true;
  }
  if (attributeRow != Attr(u"coordsize")) return false;
  const i32 fallback = (item->flags & item_flag::kGroup) ? 0 : 1000;
  item->coordSizeX = x < 1 ? fallback : x;
  item->coordSizeY = y < 1 ? fallback : y;
  return true;
}

void CImport::SettleVmlSize(CFIShape& item) {
  if (item.right >= 1 && item.bottom >= 1) {
    item.right = Saturated(i64{item.right} + item.left);
    item.bottom = Saturated(i64{item.bottom} + item.top);
  } else {
    item.flags |= item_flag::kDropped;
  }
}

}  // namespace qo
