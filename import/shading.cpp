// The one host colour of a shading: its pattern mixes the colour into the fill.
#include "foundation/keywords.h"
#include "import/import.h"

namespace qo {

namespace {

struct PatternWord {
  const char16_t* word;
  u32 weight;  // thousandths of the colour in a percentage pattern, 0 for the others
};

// ST_Shd in code-unit order; the row of a pattern is its position.
constexpr PatternWord kShadingPatterns[] = {
    {u"clear", 0},       {u"diagCross", 0},  {u"diagStripe", 0}, {u"horzCross", 0}, {u"horzStripe", 0},
    {u"nil", 0},         {u"pct10", 100},    {u"pct12", 125},    {u"pct15", 150},   {u"pct20", 200},
    {u"pct25", 250},     {u"pct30", 300},    {u"pct35", 350},    {u"pct37", 375},   {u"pct40", 400},
    {u"pct45", 450},     {u"pct5", 50},      {u"pct50", 500},    {u"pct55", 550},   {u"pct60", 600},
    {u"pct62", 625},     {u"pct65", 650},    {u"pct70", 700},    {u"pct75", 750},   {u"pct80", 800},
    {u"pct85", 850},     {u"pct87", 875},    {u"pct90", 900},    {u"pct95", 950},
    {u"reverseDiagStripe", 0}, {u"solid", 0}, {u"thinDiagCross", 0}, {u"thinDiagStripe", 0},
    {u"thinHorzCross", 0}, {u"thinHorzStripe", 0}, {u"thinReverseDiagStripe", 0}, {u"thinVertStripe", 0},
    {u"vertStripe", 0},
};
constexpr u32 kShadingPatternRows = sizeof(kShadingPatterns) / sizeof(kShadingPatterns[0]);
static_assert(kShadingPatternRows == 38);

constexpr bool PatternsSorted() {
  for (u32 i = 1; i < kShadingPatternRows; ++i) {
    if (keyword_detail::Compare(kShadingPatterns[i - 1].word, kShadingPatterns[i].word) >= 0) return false;
  }
  return true;
}
static_assert(PatternsSorted());

consteval u32 PatternRow(std::u16string_view word) {
  for (u32 i = 0; i < kShadingPatternRows; ++i) {
    if (word == kShadingPatterns[i].word) return i;
  }
  throw "not an ST_Shd word";
}
static_assert(PatternRow(u"clear") == kShadingClear && PatternRow(u"nil") == kShadingNil &&
              PatternRow(u"solid") == kShadingSolid);

constexpr u32 kWhite = 0xFFFFFF;

u32 Mix(u32 fill, u32 colour, u32 p) {
  u32 out = 0;
  for (u32 shift = 0; shift <= 16; shift += 8) {
    const u32 f = fill >> shift & 0xFF;
    const u32 c = colour >> shift & 0xFF;
    out |= ((f * (1000 - p) + c * p) / 1000) << shift;
  }
  return out;
}

}  // namespace

// No theme part is read yet: no theme colour resolves, and the element's own value
// stands.
bool CImport::ResolveThemeColor(u32, u32, u32, u32&) const { return false; }

u32 CImport::ResolveShadingColor(const ShadingSpec& shading, u32 defaultColour) const {
  u32 fill = kColorUnset;
  if (!ResolveThemeColor(shading.themeFill, shading.themeFillShade, shading.themeFillTint, fill)) fill = shading.fill;
  u32 colour = kColorUnset;
  if (!ResolveThemeColor(shading.themeColor, shading.themeShade, shading.themeTint, colour)) colour = shading.colour;
  if (colour == kColorUnset) colour = windowTextColour;
  const bool fillSet = fill != kColorUnset;
  if (shading.pattern == kShadingUnknown) return defaultColour;
  if (shading.pattern == kShadingSolid) return colour;
  if (shading.pattern < kShadingPatternRows && kShadingPatterns[shading.pattern].weight != 0) {
    return Mix(fillSet ? fill : kWhite, colour, kShadingPatterns[shading.pattern].weight);
  }
  return fillSet ? fill : defaultColour;
}

}  // namespace qo
