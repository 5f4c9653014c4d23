// Reads w:shd into a ShadingSpec and shading groups of token lists back, and turns a
// shading into its one host colour: the pattern mixes the colour into the fill.
#include "foundation/strings.h"
#include "foundation/vocabulary/shadingpatterns.h"
#include "import/import.h"
#include "import/propertylists.h"
#include "markup/corenames.h"
#include "markup/measures.h"

namespace qo {

namespace {

consteval u32 Attr(std::u16string_view name) { return AttributeRow(name); }

// Patterns are stored as table rows and compared with these constants in ResolveShadingColor, so
// both must stay in step.
static_assert(ShadingPatternRow(u"clear") == kShadingClear && ShadingPatternRow(u"nil") == kShadingNil &&
              ShadingPatternRow(u"solid") == kShadingSolid);

struct PatternWeight {
  u32 row;
  u32 weight;  // thousandths of the colour in the mix
};

// The percentage patterns; pct12, pct37, pct62 and pct87 are eighths, not ten times
// their number.
constexpr PatternWeight kPatternWeights[] = {
    {ShadingPatternRow(u"pct5"), 50},    {ShadingPatternRow(u"pct10"), 100}, {ShadingPatternRow(u"pct12"), 125},
    {ShadingPatternRow(u"pct15"), 150},  {ShadingPatternRow(u"pct20"), 200}, {ShadingPatternRow(u"pct25"), 250},
    {ShadingPatternRow(u"pct30"), 300},  {ShadingPatternRow(u"pct35"), 350}, {ShadingPatternRow(u"pct37"), 375},
    {ShadingPatternRow(u"pct40"), 400},  {ShadingPatternRow(u"pct45"), 450}, {ShadingPatternRow(u"pct50"), 500},
    {ShadingPatternRow(u"pct55"), 550},  {ShadingPatternRow(u"pct60"), 600}, {ShadingPatternRow(u"pct62"), 625},
    {ShadingPatternRow(u"pct65"), 650},  {ShadingPatternRow(u"pct70"), 700}, {ShadingPatternRow(u"pct75"), 750},
    {ShadingPatternRow(u"pct80"), 800},  {ShadingPatternRow(u"pct85"), 850}, {ShadingPatternRow(u"pct87"), 875},
    {ShadingPatternRow(u"pct90"), 900},  {ShadingPatternRow(u"pct95"), 950},
};
// Catches a row lost or added by accident; a deliberate change to the table has to change this
// number too.
static_assert(sizeof(kPatternWeights) / sizeof(kPatternWeights[0]) == 23);

// Gives 0 for a pattern that is no percentage, and the caller takes 0 as "do not mix". A table
// entry with weight 0 would therefore have no effect.
u32 PatternWeightOf(u32 pattern) {
  for (const PatternWeight& w : kPatternWeights) {
    if (w.row == pattern) return w.weight;
  }
  return 0;
}

constexpr u32 kWhite = 0xFFFFFF;

// Mixes each 8-bit channel by itself and rounds down. Black at weight 250 on white gives 255 * 750
// / 1000 = 191 per channel, so 0xBFBFBF. The weight must not exceed 1000, or the unsigned 1000 - p
// wraps round.
u32 Mix(u32 fill, u32 colour, u32 p) {
  u32 out = 0;
  // Stops after the third channel, so a top byte in either input does not reach the result.
  for (u32 shift = 0; shift <= 16; shift += 8) {
    const u32 f = fill >> shift & 0xFF;
    const u32 c = colour >> shift & 0xFF;
    out |= ((f * (1000 - p) + c * p) / 1000) << shift;
  }
  return out;
}


}  // namespace

// Turns an attribute's text into the number that SetShadingAttribute stores. The two steps are
// apart because token lists already hold numbers and need just the second. False means the
// attribute is no shading attribute or its colour cannot be read; ReadShading then keeps the
// field's default.
bool ShadingAttributeValue(u32 attribute, const std::u16string& text, u32& value) {
  if (attribute == static_cast<u32>(kAttrVal)) {
    const i32 row = FindShadingPattern(text);
    // An unknown pattern word is no failure: it is kept as kShadingUnknown, which later resolves
    // to the default colour.
    value = row < 0 ? kShadingUnknown : static_cast<u32>(row);
  } else if (attribute == Attr(u"color") || attribute == Attr(u"fill")) {
    return ReadHexColorOrAuto(text, &value);
  } else if (attribute == Attr(u"themeColor") || attribute == Attr(u"themeFill")) {
    value = ThemeColorIndex(text);
  } else if (attribute == Attr(u"themeShade") || attribute == Attr(u"themeTint") ||
             attribute == Attr(u"themeFillShade") || attribute == Attr(u"themeFillTint")) {
    value = ThemeShadeValue(text);
  } else {
    return false;
  }
  return true;
}

bool SetShadingAttribute(ShadingSpec& out, u32 at, u32 v) {
  if (at == static_cast<u32>(kAttrVal)) {
    // A number from a token list did not pass the word lookup, so its range is checked here.
    out.pattern = v < kShadingPatternRows ? v : kShadingUnknown;
  } else if (at == Attr(u"color")) {
    out.colour = v;
  } else if (at == Attr(u"fill")) {
    out.fill = v;
  } else if (at == Attr(u"themeColor")) {
    out.themeColor = ThemeRowOrNone(v);
  } else if (at == Attr(u"themeFill")) {
    out.themeFill = ThemeRowOrNone(v);
  } else if (at == Attr(u"themeShade")) {
    out.themeShade = v;
  } else if (at == Attr(u"themeTint")) {
    out.themeTint = v;
  } else if (at == Attr(u"themeFillShade")) {
    out.themeFillShade = v;
  } else if (at == Attr(u"themeFillTint")) {
    out.themeFillTint = v;
  } else {
    return false;
  }
  return true;
}

void CImport::ReadShading(ShadingSpec& out) {
  // Starts from a fresh record, so attributes missing from the element do not keep values of an
  // earlier shading.
  out = ShadingSpec{};
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    const u32 at = static_cast<u32>(a.attributeRow);
    u32 v = 0;
    if (ShadingAttributeValue(at, a.value, v)) SetShadingAttribute(out, at, v);
  }
}

bool ReadShadingTokens(ShadingSpec& out, const u32*& cursor, const u32* end) {
  out = ShadingSpec{};
  return ReadTokenPairs(cursor, end, [&out](u32 at, u32 v) { return SetShadingAttribute(out, at, v); });
}

// A theme colour that resolves wins over the literal one, for fill and colour alike. The pattern
// then decides: unknown gives the default, solid the colour, a percentage the mix, and anything
// else the plain fill.
u32 CImport::ResolveShadingColor(const ShadingSpec& shading, u32 defaultColour) const {
  u32 fill = kColorUnset;
  if (!ResolveThemeColor(shading.themeFill, shading.themeFillShade, shading.themeFillTint, fill)) fill = shading.fill;
  u32 colour = kColorUnset;
  if (!ResolveThemeColor(shading.themeColor, shading.themeShade, shading.themeTint, colour)) colour = shading.colour;
  // An unset colour becomes the window text colour, so solid and percentage patterns have a colour
  // to work with.
  if (colour == kColorUnset) colour = windowTextColour;
  const bool fillSet = fill != kColorUnset;
  if (shading.pattern == kShadingUnknown) return defaultColour;
  if (shading.pattern == kShadingSolid) return colour;
  if (const u32 weight = PatternWeightOf(shading.pattern); weight != 0) {
    // An unset fill counts as white here, not as defaultColour: pct25 in black without a fill
    // gives 0xBFBFBF.
    return Mix(fillSet ? fill : kWhite, colour, weight);
  }
  // Patterns without a weight, such as clear and nil, show the fill alone.
  return fillSet ? fill : defaultColour;
}

}  // namespace qo
