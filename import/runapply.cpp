// Applies a run property token list (a style's, a table style part's or a list
// level's w:rPr as collected) to a run format, as the w:rPr handlers would.
#include <algorithm>

#include "import/import.h"
#include "import/runprops.h"
#include "markup/corenames.h"

namespace qo {

using namespace run_props;

namespace {

// The row of a key in either WordprocessingML namespace, or -1 for any other key.
i32 WordRow(u32 key) { return IsWordId(key) ? static_cast<i32>(IdRow(key)) : -1; }

// The (attribute row, value) pairs of a group, -1 for an attribute id of another
// namespace.
class GroupReader {
 public:
  GroupReader(const u32*& cursor, const u32* end) : pairs(cursor, end) {}
  bool Next(i32& attr, u32& value) {
    u32 id = 0;
    if (!pairs.Next(id, value)) return false;
    attr = WordRow(id);
    return true;
  }

 private:
  TokenPairReader pairs;
};

// Each group reader returns false at an attribute that its element does not have: the
// list stops there and the broken group is not applied.
bool ApplyColourGroup(CharFormat& c, GroupReader& g) {
  ColourReading r;
  i32 attr = 0;
  u32 v = 0;
  while (g.Next(attr, v)) {
    if (attr == static_cast<i32>(Attr(u"val"))) {
      r.hasVal = true;
      r.colour = v;
    } else if (attr == static_cast<i32>(Attr(u"themeColor"))) {
      r.hasTheme = true;
      r.themeColor = v;
    } else if (attr == static_cast<i32>(Attr(u"themeShade"))) {
      r.hasShade = true;
      r.shade = v;
    } else if (attr == static_cast<i32>(Attr(u"themeTint"))) {
      r.hasTint = true;
      r.tint = v;
    } else {
      return false;
    }
  }
  ApplyColour(c, r);
  return true;
}

bool ApplyFontsGroup(CharFormat& c, GroupReader& g) {
  FontsReading r;
  i32 attr = 0;
  u32 v = 0;
  while (g.Next(attr, v)) {
    const u32 row = static_cast<u32>(attr);
    if (const i32 slot = attr < 0 ? -1 : FontSlot(row); slot >= 0) {
      r.hasName[slot] = true;
      r.font[slot] = v;
    } else if (const i32 themed = attr < 0 ? -1 : ThemeFontSlot(row); themed >= 0) {
      r.hasTheme[themed] = true;
      r.theme[themed] = ThemeFontOrNone(v);
    } else if (attr == static_cast<i32>(Attr(u"hint"))) {
      r.hasHint = true;
      r.hint = v;
    } else {
      return false;
    }
  }
  ApplyFonts(c, r);
  return true;
}

bool ApplyLanguageGroup(CharFormat& c, GroupReader& g) {
  u32 lang[3] = {kLanguageNeutral, kLanguageNeutral, kLanguageNeutral};
  i32 attr = 0;
  u32 v = 0;
  while (g.Next(attr, v)) {
    const i32 slot = attr < 0 ? -1 : LanguageSlot(static_cast<u32>(attr));
    if (slot < 0) return false;
    lang[slot] = v;
  }
  c.lang = lang[0];
  c.langEastAsia = lang[1];
  c.langBidi = lang[2];
  return true;
}

bool ApplyUnderlineGroup(CharFormat& c, GroupReader& g) {
  bool hasVal = false;
  u32 row = 0;
  i32 attr = 0;
  u32 v = 0;
  while (g.Next(attr, v)) {
    if (attr != static_cast<i32>(Attr(u"val"))) return false;
    hasVal = true;
    row = v;
  }
  if (hasVal) c.underline = ClampUnderline(row);
  return true;
}

}  // namespace

void ApplyRunProps(CharFormat& to, const TokenList& list, bool toggle) {
  const u32* at = list.data();
  const u32* const end = at + list.size();
  while (at < end) {
    const i32 key = WordRow(*at++);
    if (key < 0) return;
    const u32 row = static_cast<u32>(key);
    if (row == Row(u"shd")) {
      ShadingSpec shading;
      if (!ReadShadingTokens(shading, at, end)) return;
      to.shading = shading;
      continue;
    }
    const bool group = row == Row(u"color") || row == Row(u"rFonts") || row == Row(u"lang") || row == Row(u"u");
    if (group) {
      GroupReader g(at, end);
      bool ok = true;
      if (row == Row(u"color")) {
        ok = ApplyColourGroup(to, g);
      } else if (row == Row(u"rFonts")) {
        ok = ApplyFontsGroup(to, g);
      } else if (row == Row(u"lang")) {
        ok = ApplyLanguageGroup(to, g);
      } else {
        ok = ApplyUnderlineGroup(to, g);
      }
      if (!ok) return;
      continue;
    }
    if (at == end) return;  // a simple property without its value
    const u32 v = *at++;
    if (const OnOffProperty* p = FindOnOff(row)) {
      SetOnOff(to, *p, v != 0, toggle);
      continue;
    }
    switch (row) {
      case Row(u"sz"): to.size = v; break;
      case Row(u"szCs"): to.sizeCs = v; break;
      case Row(u"position"): to.position = static_cast<i32>(v); break;
      case Row(u"spacing"): to.spacing = ClampSpacing(static_cast<i32>(v)); break;
      case Row(u"w"): to.scale = ClampScale(v); break;
      case Row(u"highlight"): to.highlight = v; break;
      case Row(u"vertAlign"): to.vertAlign = ClampVertAlign(v); break;
      default: return;  // a key this list cannot hold
    }
  }
}

}  // namespace qo
