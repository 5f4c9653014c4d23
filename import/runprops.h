// The rules that w:rPr's element handlers, its token collector and the run property
// applier share, so that a property read from the text and one read from a style's
// token list land alike.
#pragma once

#include <algorithm>

#include "foundation/vocabulary/runwords.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/formatrecords.h"
#include "import/propertylists.h"

namespace qo::run_props {

consteval u32 Row(std::u16string_view name) { return ElementRow(name); }
consteval u32 Attr(std::u16string_view name) { return AttributeRow(name); }

// The on/off properties; `toggles` marks those that style inheritance toggles, the
// masks are the run property families (style_mask A and B) a style naming one has.
struct OnOffProperty {
  u32 row;
  u32 flag;
  bool toggles;
  u32 maskA;
  u32 maskB;
};
inline constexpr OnOffProperty kOnOffProperties[] = {
    {Row(u"b"), char_flag::kBold, true, style_mask::kBold, 0},
    {Row(u"bCs"), char_flag::kBoldCs, true, 0, style_mask::kBoldCs},
    {Row(u"i"), char_flag::kItalic, true, style_mask::kItalic, 0},
    {Row(u"iCs"), char_flag::kItalicCs, true, style_mask::kItalic, 0},
    {Row(u"caps"), char_flag::kCaps, true, style_mask::kCaps, 0},
    {Row(u"smallCaps"), char_flag::kSmallCaps, true, style_mask::kCaps, 0},
    {Row(u"strike"), char_flag::kStrike, true, style_mask::kStrike, 0},
    {Row(u"dstrike"), char_flag::kDoubleStrike, false, style_mask::kStrike, 0},
    {Row(u"noProof"), char_flag::kNoProof, false, 0, 0},
    {Row(u"vanish"), char_flag::kVanish, true, 0, 0},
    {Row(u"rtl"), char_flag::kRtl, false, 0, 0},
    {Row(u"cs"), char_flag::kComplexScript, false, 0, 0},
    {Row(u"specVanish"), char_flag::kSpecVanish, false, 0, 0},
};

constexpr const OnOffProperty* FindOnOff(u32 row) {
  for (const OnOffProperty& p : kOnOffProperties) {
    if (p.row == row) return &p;
  }
  return nullptr;
}

// With toggling, an "on" flips a toggling flag instead of setting it.
inline void SetOnOff(CharFormat& c, const OnOffProperty& p, bool on, bool toggle) {
  if (on && toggle && p.toggles) {
    c.flags ^= p.flag;
  } else if (on) {
    c.flags |= p.flag;
  } else {
    c.flags &= ~p.flag;
  }
}

constexpr i64 kSpacingLimit = 31680;  // twips either way
constexpr u32 kScaleDefault = 100;
constexpr u32 kScaleMax = 600;

// The colour of a highlight word; an unknown word has none, as "none" has.
inline u32 HighlightColour(std::u16string_view word) {
  const i32 row = FindHighlight(word);
  return row < 0 ? kColorUnset : HighlightTable[row].colour;
}

inline i32 ClampSpacing(i64 twips) { return static_cast<i32>(std::clamp(twips, -kSpacingLimit, kSpacingLimit)); }
inline u32 ClampScale(u32 percent) { return percent == 0 ? kScaleDefault : std::min(percent, kScaleMax); }
inline u32 ClampVertAlign(u32 row) { return row < kVertAlignRows ? row : 0; }
inline u32 ClampUnderline(u32 row) { return row < kUnderlineRows ? row : UnderlineRow(u"single"); }
inline u32 ClampHint(u32 row) { return row < kFontHintRows ? row : 1; }
inline i32 ThemeFontOrNone(u32 row) { return row < kThemeFontRows ? static_cast<i32>(row) : -1; }

// What one w:color gave. Its theme colour decides over its own value; a value alone
// drops any theme colour the run had.
struct ColourReading {
  bool hasVal = false, hasTheme = false, hasShade = false, hasTint = false;
  u32 colour = kColorUnset, themeColor = kThemeColorNone, shade = kThemeShadeUnset, tint = kThemeShadeUnset;
};

inline void ApplyColour(CharFormat& c, const ColourReading& r) {
  if (r.hasVal) c.colour = r.colour;
  if (r.hasTheme) c.themeColor = ThemeRowOrNone(r.themeColor);
  if (r.hasShade) c.themeShade = r.shade;
  if (r.hasTint) c.themeTint = r.tint;
  if (r.hasTheme && c.themeColor != kThemeColorNone) {
    c.colour = kColorUnset;
  } else if (r.hasVal) {
    c.themeColor = kThemeColorNone;
    c.themeShade = kThemeShadeUnset;
    c.themeTint = kThemeShadeUnset;
  }
}

// What one w:rFonts gave, by slot (ascii, eastAsia, hAnsi, cs). A slot named without
// a theme font of its own in the same element loses the theme font it had.
struct FontsReading {
  bool hasName[4] = {}, hasTheme[4] = {}, hasHint = false;
  u32 font[4] = {}, hint = 1;
  i32 theme[4] = {-1, -1, -1, -1};
};

inline void ApplyFonts(CharFormat& c, const FontsReading& r) {
  u32* fonts[4] = {&c.fonts.ascii, &c.fonts.eastAsia, &c.fonts.hAnsi, &c.fonts.cs};
  i32* themes[4] = {&c.fonts.asciiTheme, &c.fonts.eastAsiaTheme, &c.fonts.hAnsiTheme, &c.fonts.csTheme};
  for (u32 s = 0; s < 4; ++s) {
    if (r.hasName[s]) *fonts[s] = r.font[s];
    if (r.hasTheme[s]) {
      *themes[s] = r.theme[s];
    } else if (r.hasName[s]) {
      *themes[s] = -1;
    }
  }
  if (r.hasHint) c.fonts.hint = ClampHint(r.hint);
}

// The slot of a w:rFonts attribute row, or -1.
constexpr i32 FontSlot(u32 attr) {
  return attr == Attr(u"ascii") ? 0 : attr == Attr(u"eastAsia") ? 1 : attr == Attr(u"hAnsi") ? 2 : attr == Attr(u"cs") ? 3 : -1;
}
constexpr i32 ThemeFontSlot(u32 attr) {
  return attr == Attr(u"asciiTheme")      ? 0
         : attr == Attr(u"eastAsiaTheme") ? 1
         : attr == Attr(u"hAnsiTheme")    ? 2
         : attr == Attr(u"cstheme")       ? 3
                                          : -1;
}

// The three languages of w:lang: val, eastAsia, bidi; each unnamed one is neutral.
constexpr i32 LanguageSlot(u32 attr) {
  return attr == Attr(u"val") ? 0 : attr == Attr(u"eastAsia") ? 1 : attr == Attr(u"bidi") ? 2 : -1;
}
inline u32* LanguageField(CharFormat& c, i32 slot) {
  return slot == 0 ? &c.lang : slot == 1 ? &c.langEastAsia : &c.langBidi;
}

}  // namespace qo::run_props
