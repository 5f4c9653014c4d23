// Collects the w:pPr, w:rPr, w:tblPr, w:trPr and w:tcPr of styles, table style parts
// and list levels as property token lists, without changing a current format; the
// lists are applied later, in the order their owners choose.
#include <algorithm>

#include "foundation/keywords.h"
#include "foundation/strings.h"
#include "foundation/valuetables/valuetables.h"
#include "foundation/vocabulary/shadingpatterns.h"
#include "import/import.h"
#include "import/propertylists.h"
#include "markup/corenames.h"
#include "markup/measures.h"

namespace qo {

namespace {

// Turns property elements into a flat list of 32-bit tokens held in propertyTokens.
// BeginPropertyList empties the list and picks the collector for the container; the collector then
// runs for each child element and appends either a key with its value or a key with a group that
// ends in kTokenEnd. The owner's end handler is the place to call TakePropertyTokens, before
// another list begins. Run properties also record in the style masks which formats were named, and
// ReadWidthTokens shows the reading side for width groups.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsWordNamespace(i32 ns) { return ns == kWordTransitional || ns == kWordStrict; }
// Tests a packed identifier, as stored in the token list, where IsWordNamespace tests a namespace
// row straight from the parser.
bool IsWordId(u32 id) { return IdNamespace(id) == kNsW || IdNamespace(id) == kNsStrictW; }

// In this and the keyword tables below, a word's index is the value stored in the token list. A
// new word shifts the indices of the words sorted after it, so the code that reads the tokens must
// change with the table.
constexpr const char16_t* kJustifications[] = {u"both",     u"center",        u"distribute", u"end",
                                               u"highKashida", u"left",       u"lowKashida", u"mediumKashida",
                                               u"numTab",   u"right",         u"start",      u"thaiDistribute"};
constexpr const char16_t* kTextAlignments[] = {u"auto", u"baseline", u"bottom", u"center", u"top"};
constexpr const char16_t* kTextDirections[] = {u"btLr", u"lr",    u"lrTb", u"lrTbV", u"lrV",  u"rl",
                                               u"rlV",  u"tb",    u"tbLrV", u"tbRl", u"tbRlV", u"tbV"};
constexpr const char16_t* kTightWraps[] = {u"allLines", u"firstAndLastLine", u"firstLineOnly", u"lastLineOnly",
                                           u"none"};
constexpr const char16_t* kHeightRules[] = {u"atLeast", u"auto", u"exact"};  // also w:lineRule
constexpr const char16_t* kTabTypes[] = {u"bar",  u"center", u"clear", u"decimal", u"end",
                                         u"left", u"num",    u"right", u"start"};
constexpr const char16_t* kUnderlines[] = {
    u"dash",     u"dashDotDotHeavy", u"dashDotHeavy", u"dashLong", u"dashLongHeavy", u"dashedHeavy",
    u"dotDash",  u"dotDotDash",      u"dotted",       u"dottedHeavy", u"double",     u"none",
    u"single",   u"thick",           u"wave",         u"wavyDouble",  u"wavyHeavy",  u"words"};
constexpr const char16_t* kVertAligns[] = {u"baseline", u"subscript", u"superscript"};
constexpr const char16_t* kThemeFonts[] = {u"majorAscii", u"majorBidi", u"majorEastAsia", u"majorHAnsi",
                                           u"minorAscii", u"minorBidi", u"minorEastAsia", u"minorHAnsi"};
constexpr const char16_t* kHints[] = {u"cs", u"default", u"eastAsia"};
constexpr const char16_t* kTableLayouts[] = {u"autofit", u"fixed"};
// "continue" has to stay at index 0, because CollectCellProperty uses 0 for a merge element that
// has no value.
constexpr const char16_t* kMerges[] = {u"continue", u"restart"};
constexpr const char16_t* kVerticalAlignments[] = {u"both", u"bottom", u"center", u"top"};

template <size_t N>
constexpr u32 Rows(const char16_t* const (&)[N]) {
  return static_cast<u32>(N);
}
// Sorting and, for the longer tables, the number of rows are checked at compile time, so a word
// put in the wrong place or a changed size stops the build.
static_assert(Rows(kJustifications) == 12 && IsStrictlySorted(kJustifications, 12));
static_assert(Rows(kTextAlignments) == 5 && IsStrictlySorted(kTextAlignments, 5));
static_assert(Rows(kTextDirections) == 12 && IsStrictlySorted(kTextDirections, 12));
static_assert(Rows(kTightWraps) == 5 && IsStrictlySorted(kTightWraps, 5));
static_assert(IsStrictlySorted(kHeightRules, 3) && IsStrictlySorted(kTabTypes, 9));
static_assert(Rows(kUnderlines) == 18 && IsStrictlySorted(kUnderlines, 18));
static_assert(IsStrictlySorted(kVertAligns, 3) && IsStrictlySorted(kThemeFonts, 8) && IsStrictlySorted(kHints, 3));
static_assert(IsStrictlySorted(kTableLayouts, 2) && IsStrictlySorted(kMerges, 2) &&
              IsStrictlySorted(kVerticalAlignments, 4));

struct HighlightWord {
  const char16_t* word;
  u32 colour;  // 0x00BBGGRR
};
// The red byte is the lowest, so "blue" is 0xFF0000 and "red" is 0x0000FF. "none" sets the top
// byte, which keeps it apart from "black", whose value is 0.
constexpr HighlightWord kHighlights[] = {
    {u"black", 0x000000},     {u"blue", 0xFF0000},       {u"cyan", 0xFFFF00},      {u"darkBlue", 0x800000},
    {u"darkCyan", 0x808000},  {u"darkGray", 0x808080},   {u"darkGreen", 0x008000}, {u"darkMagenta", 0x800080},
    {u"darkRed", 0x000080},   {u"darkYellow", 0x008080}, {u"green", 0x00FF00},     {u"lightGray", 0xC0C0C0},
    {u"magenta", 0xFF00FF},   {u"none", 0xFF000000},     {u"red", 0x0000FF},       {u"white", 0xFFFFFF},
    {u"yellow", 0x00FFFF},
};
// Compares neighbours and demands a strict rise, so a duplicate word fails as well as a misplaced
// one.
constexpr bool HighlightsSorted() {
  for (size_t i = 1; i < sizeof(kHighlights) / sizeof(kHighlights[0]); ++i) {
    if (keyword_detail::Compare(kHighlights[i - 1].word, kHighlights[i].word) >= 0) return false;
  }
  return true;
}
static_assert(sizeof(kHighlights) / sizeof(kHighlights[0]) == 17 && HighlightsSorted());

// Gives the word's index, or kTokenEnd if the table lacks it. Some callers store that kTokenEnd as
// a value, so a reader must step through a group in pairs: a kTokenEnd closes the group just where
// a key is expected.
template <size_t N>
u32 WordRow(const std::u16string& value, const char16_t* const (&table)[N]) {
  const i32 row = FindKeywordN(value, table, static_cast<u32>(N), false);
  return row < 0 ? kTokenEnd : static_cast<u32>(row);
}

// Matches the exact spelling, case included; an unknown word gives kColorUnset, which differs in
// meaning from the listed "none".
u32 HighlightColour(const std::u16string& value) {
  for (const HighlightWord& h : kHighlights) {
    if (value == h.word) return h.colour;
  }
  return kColorUnset;
}

// Reads a shade or tint of two hexadecimal digits, such as "BF" for 0xBF. Text that ParseHex
// refuses becomes kThemeShadeUnset, so the attribute still leaves a pair in the list.
u32 Hex2OrUnset(const std::u16string& value) {
  u32 v = 0;
  return ParseHex(value, &v, 2) ? v : kThemeShadeUnset;
}

// A negative number becomes 0, which keeps it from turning into a huge unsigned width: "-5" gives
// 0, not 0xFFFFFFFB.
u32 NonNegativeDecimal(const std::u16string& value) {
  const i32 v = ParseWideInt(value.c_str(), true);
  return v < 0 ? 0 : static_cast<u32>(v);
}

u32 OnOffToken(bool on) { return on ? 1 : 0; }

// The on/off elements of w:pPr and w:rPr: key, 0 or 1.
constexpr i32 kParaOnOff[] = {
    Row(u"adjustRightInd"), Row(u"autoSpaceDE"),      Row(u"autoSpaceDN"),         Row(u"bidi"),
    Row(u"contextualSpacing"), Row(u"keepLines"),     Row(u"keepNext"),            Row(u"kinsoku"),
    Row(u"mirrorIndents"),  Row(u"overflowPunct"),    Row(u"pageBreakBefore"),     Row(u"snapToGrid"),
    Row(u"suppressAutoHyphens"), Row(u"suppressLineNumbers"), Row(u"suppressOverlap"), Row(u"topLinePunct"),
    Row(u"widowControl"),   Row(u"wordWrap"),
};

// Ties an on/off run element to the bits it sets in the two style masks. Rows with two zeros, such
// as vanish, still give a token but leave no mark in the masks. The element iCs shares the bit of
// i, while bCs has one of its own in the second mask.
struct RunOnOff {
  i32 row;
  u32 maskA;
  u32 maskB;
};
constexpr RunOnOff kRunOnOff[] = {
    {Row(u"b"), style_mask::kBold, 0},         {Row(u"bCs"), 0, style_mask::kBoldCs},
    {Row(u"i"), style_mask::kItalic, 0},       {Row(u"iCs"), style_mask::kItalic, 0},
    {Row(u"caps"), style_mask::kCaps, 0},      {Row(u"smallCaps"), style_mask::kCaps, 0},
    {Row(u"strike"), style_mask::kStrike, 0},  {Row(u"dstrike"), style_mask::kStrike, 0},
    {Row(u"vanish"), 0, 0},                    {Row(u"specVanish"), 0, 0},
    {Row(u"noProof"), 0, 0},                   {Row(u"rtl"), 0, 0},
    {Row(u"cs"), 0, 0},
};

template <size_t N>
bool Contains(const i32 (&rows)[N], i32 row) {
  return std::find(std::begin(rows), std::end(rows), row) != std::end(rows);
}

// In twips, so 22 inches either way.
constexpr i32 kRunSpacingLimit = 31680;

}  // namespace

// ---- the token stack

bool CImport::FindValIn(i32 ns, i32 otherNs) {
  // Goes on past values in other namespaces until one matches. On success attributeCursor stands
  // on the match, and callers read its value from there.
  while (FindAttribute(kAttrVal)) {
    if (attributeCursor.namespaceRow == ns || attributeCursor.namespaceRow == otherNs) return true;
  }
  return false;
}

void CImport::PushToken(u32 token) { propertyTokens.push_back(token); }

void CImport::PushTokenPair(u32 key, u32 value) {
  propertyTokens.push_back(key);
  propertyTokens.push_back(value);
}

// Closes the innermost open group. A paragraph border with a top side of size 4 gives the pBdr
// key, the top key, the sz key, 4, kTokenEnd for the side and kTokenEnd for the border group;
// leaving one out would make a reader take the next property for part of the group.
void CImport::PushEndToken() { propertyTokens.push_back(kTokenEnd); }

void CImport::EndTokenGroup(u32) { PushEndToken(); }

// Hands the list over and leaves propertyTokens empty, so a second call in a row gives an empty
// list.
TokenList CImport::TakePropertyTokens() {
  TokenList list = std::move(propertyTokens);
  propertyTokens.clear();
  return list;
}

// Without kStyleMasks this does nothing, so the collectors can call it no matter whose properties
// they are reading.
void CImport::AddStyleMasks(u32 a, u32 b) {
  if (!(importFlags & import_flag::kStyleMasks)) return;
  styleMaskA |= a;
  styleMaskB |= b;
}

// Returns false, with the token list and handlers untouched, when the current element is not one
// of the five containers; the caller may then treat the element in another way. On true, the
// former tokens are gone and the given end handler runs when the container closes.
bool CImport::BeginPropertyList(EndHandler end) {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return false;
  const i32 row = f.elementRow;
  void (CImport::*collector)() = nullptr;
  if (row == Row(u"pPr")) {
    collector = &CImport::CollectParaProperty;
  } else if (row == Row(u"rPr")) {
    collector = &CImport::CollectRunProperty;
  } else if (row == Row(u"tblPr")) {
    collector = &CImport::CollectTableProperty;
  } else if (row == Row(u"trPr")) {
    collector = &CImport::CollectRowProperty;
  } else if (row == Row(u"tcPr")) {
    collector = &CImport::CollectCellProperty;
  }
  if (!collector) return false;
  propertyTokens.clear();
  InstallChildHandlers(AsChildHandler(collector), end);
  return true;
}

// ---- groups

void CImport::BeginBorderGroup(u32 key) {
  // Opens the group and leaves it open: the sides come as child elements through CollectBorder,
  // and EndTokenGroup closes the group at the element's end. An element without sides leaves the
  // key followed directly by kTokenEnd.
  PushToken(key);
  InstallChildHandlers(AsChildHandler(&CImport::CollectBorder), AsEndHandler(&CImport::EndTokenGroup));
}

void CImport::BeginMarginGroup(u32 key) {
  PushToken(key);
  InstallChildHandlers(AsChildHandler(&CImport::CollectMarginSide), AsEndHandler(&CImport::EndTokenGroup));
}

void CImport::CollectBorder() {
  const ElementFrame& f = CurrentFrame();
  // Must return before the push below, or an element that is no border side would leave a key with
  // no group.
  if (!IsWordNamespace(f.namespaceRow) || BorderSideOf(f.elementRow) < 0) return;
  PushToken(CurrentElementId());
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    const i32 at = a.attributeRow;
    const u32 id = CurrentAttributeId();
    u32 v = 0;
    if (at == Attr(u"color")) {
      // A colour that cannot be read leaves no pair, so the reader sees it as not given.
      if (ReadHexColorOrAuto(a.value, &v)) PushTokenPair(id, v);
    } else if (at == Attr(u"frame") || at == Attr(u"shadow")) {
      PushTokenPair(id, OnOffToken(ParseValOnOff(a.value)));
    } else if (at == Attr(u"space") || at == Attr(u"sz")) {
      PushTokenPair(id, NonNegativeDecimal(a.value));
    } else if (at == Attr(u"themeColor")) {
      PushTokenPair(id, ThemeColorIndex(a.value));
    } else if (at == Attr(u"themeShade") || at == Attr(u"themeTint")) {
      PushTokenPair(id, Hex2OrUnset(a.value));
    } else if (at == kAttrVal) {
      const i32 row = FindBorderStyle(a.value);
      // An unknown border style is stored as kTokenEnd in the value position, which tells it apart
      // from a border without a style.
      PushTokenPair(id, row < 0 ? kTokenEnd : static_cast<u32>(row));
    }
  }
  PushEndToken();
}

// Writes a shading group, or nothing at all. The return value tells CollectRunProperty whether the
// background counts as given; the other callers have no use for it.
bool CImport::CollectShading(u32 key) {
  const size_t mark = propertyTokens.size();
  PushToken(key);
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    const i32 at = a.attributeRow;
    const u32 id = CurrentAttributeId();
    u32 v = 0;
    if (at == Attr(u"color") || at == Attr(u"fill")) {
      if (ReadHexColorOrAuto(a.value, &v)) PushTokenPair(id, v);
    } else if (at == Attr(u"themeColor") || at == Attr(u"themeFill")) {
      PushTokenPair(id, ThemeColorIndex(a.value));
    } else if (at == Attr(u"themeShade") || at == Attr(u"themeTint") || at == Attr(u"themeFillShade") ||
               at == Attr(u"themeFillTint")) {
      PushTokenPair(id, Hex2OrUnset(a.value));
    } else if (at == kAttrVal) {
      const i32 row = FindShadingPattern(a.value);
      PushTokenPair(id, row < 0 ? kShadingUnknown : static_cast<u32>(row));
    }
  }
  // Just the key was pushed, so no attribute gave a pair. The list is cut back to where it stood,
  // since an empty group would look like a shading that had been set.
  if (propertyTokens.size() == mark + 1) {
    propertyTokens.resize(mark);
    return false;
  }
  PushEndToken();
  return true;
}

// Writes a width as a group of at most two pairs. The attributes may come in either order and the
// number's meaning depends on the type, so both are held until the loop ends.
void CImport::CollectWidthGroup(u32 key) {
  PushToken(key);
  u32 type = kWidthDxa, typeId = 0, wId = 0, value = 0, kind = 0;
  bool typeGiven = false, valueRead = false;
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    if (a.attributeRow == Attr(u"type")) {
      const i32 row = FindKeywordN(a.value, WidthTypeTable, kWidthTypeRows, false);
      // An unknown type word counts as kWidthDxa and is still written; a missing type also counts
      // as kWidthDxa for the conversion below but leaves no pair.
      type = row < 0 ? kWidthDxa : static_cast<u32>(row);
      typeId = CurrentAttributeId();
      typeGiven = true;
    } else if (a.attributeRow == Attr(u"w")) {
      wId = CurrentAttributeId();
      valueRead = ReadMeasurementOrPercent(a.value, &value, &kind);
    }
  }
  if (valueRead) {
    const u32 kept = WidthValueOf(type, value, kind);
    // A zero width leaves no pair, and ReadWidthTokens then keeps the default value of TableWidth.
    if (kept != 0) PushTokenPair(wId, kept);
  }
  if (typeGiven) PushTokenPair(typeId, type);
  PushEndToken();
}

// Each side becomes a width group inside the margin group. The names left and right count in the
// transitional namespace alone, start and end in both.
void CImport::CollectMarginSide() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  const bool transitional = f.namespaceRow == kWordTransitional;
  if (row == Row(u"top") || row == Row(u"bottom") || row == Row(u"start") || row == Row(u"end") ||
      (transitional && (row == Row(u"left") || row == Row(u"right")))) {
    CollectWidthGroup(CurrentElementId());
  }
}

// Reads what CollectWidthGroup wrote, with the cursor just past the group's key. For a value pair,
// a type pair and kTokenEnd it moves the cursor on by five and returns true. The end of the list
// also closes the group. On false the cursor stays at the token that did not fit, and out may be
// partly filled.
bool ReadWidthTokens(TableWidth& out, const u32*& cursor, const u32* end) {
  out = TableWidth{};
  while (cursor < end) {
    const u32 id = *cursor;
    // Tested before the pair check, since the end token stands alone and may be the last one in
    // the list.
    if (id == kTokenEnd) {
      ++cursor;
      return true;
    }
    if (end - cursor < 2 || !IsWordId(id)) return false;
    const u32 v = cursor[1];
    if (IdRow(id) == static_cast<u32>(Attr(u"type"))) {
      // Keeps out.type within the width type table, whatever number the list holds.
      out.type = v < kWidthTypeRows ? v : kWidthDxa;
    } else if (IdRow(id) == static_cast<u32>(Attr(u"w"))) {
      out.value = v;
    } else {
      return false;
    }
    cursor += 2;
  }
  return true;
}

// ---- masks of w:cnfStyle and w:tblLook

u32 CImport::ReadCnfStyle() {
  // Accepts two spellings of one mask. A transitional value of twelve binary digits gives it
  // directly, so "100000000000" is 0x800, the first row. Otherwise the single attributes add up:
  // firstRow and oddHBand switched on give 0x800 + 0x20 = 0x820.
  struct Bit {
    i32 attribute;
    u32 bit;
  };
  static constexpr Bit kBits[] = {
      {Attr(u"firstRow"), 0x800},           {Attr(u"lastRow"), 0x400},
      {Attr(u"firstColumn"), 0x200},        {Attr(u"lastColumn"), 0x100},
      {Attr(u"oddVBand"), 0x80},            {Attr(u"evenVBand"), 0x40},
      {Attr(u"oddHBand"), 0x20},            {Attr(u"evenHBand"), 0x10},
      {Attr(u"firstRowLastColumn"), 0x8},   {Attr(u"firstRowFirstColumn"), 0x4},
      {Attr(u"lastRowLastColumn"), 0x2},    {Attr(u"lastRowFirstColumn"), 0x1},
  };
  constexpr i32 kDigits = 12;
  u32 mask = 0;
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    u32 v = 0;
    if (a.attributeRow == kAttrVal && a.namespaceRow == kWordTransitional && a.value.size() == kDigits &&
        ParseBinaryDigits(a.value, &v, kDigits)) {
      // The digits replace the bits gathered from attributes before them, and those after them are
      // not read.
      return v;
    }
    for (const Bit& b : kBits) {
      if (a.attributeRow == b.attribute && ParseValOnOff(a.value)) mask |= b.bit;
    }
  }
  return mask;
}

// Works like ReadCnfStyle but with four hexadecimal digits and another bit layout. "04A0" is
// 0x4A0: first row 0x20, first column 0x80 and noVBand 0x400. Note that the last two attributes
// switch banding off, so a mask of 0 leaves both kinds of bands on.
u32 CImport::ReadTableLook() {
  struct Bit {
    i32 attribute;
    u32 bit;
  };
  static constexpr Bit kBits[] = {
      {Attr(u"firstRow"), 0x20},    {Attr(u"lastRow"), 0x40},  {Attr(u"firstColumn"), 0x80},
      {Attr(u"lastColumn"), 0x100}, {Attr(u"noHBand"), 0x200}, {Attr(u"noVBand"), 0x400},
  };
  constexpr u32 kDigits = 4;
  u32 mask = 0;
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    u32 v = 0;
    if (a.attributeRow == kAttrVal && a.namespaceRow == kWordTransitional && a.value.size() == kDigits &&
        ParseHex(a.value, &v, kDigits)) {
      // As in ReadCnfStyle, the digits win over the single attributes wherever they stand in the
      // element.
      return v;
    }
    for (const Bit& b : kBits) {
      if (a.attributeRow == b.attribute && ParseValOnOff(a.value)) mask |= b.bit;
    }
  }
  return mask;
}

// ---- w:pPr

void CImport::CollectNumPrChild() {
  // The level and the list number are stored as two plain pairs at the top of the list. The
  // enclosing numPr leaves no token of its own, so a reader finds them by their own keys.
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow) || (f.elementRow != Row(u"ilvl") && f.elementRow != Row(u"numId"))) return;
  const u32 key = CurrentElementId();
  i32 v = 0;
  if (FindAttribute(kAttrVal) && ParseInteger(attributeCursor.value, &v)) PushTokenPair(key, static_cast<u32>(v));
}

// Each tab stop is a group of its own inside the tabs group, so several stops stay apart. A
// position that cannot be read is left out, while an unknown leader or type is stored as
// kTokenEnd.
void CImport::CollectTab() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow) || f.elementRow != Row(u"tab")) return;
  PushToken(CurrentElementId());
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    const u32 id = CurrentAttributeId();
    i32 pos = 0;
    if (a.attributeRow == Attr(u"leader")) {
      PushTokenPair(id, WordRow(a.value, TabLeaderTable));
    } else if (a.attributeRow == Attr(u"pos")) {
      // The sign survives the cast as a bit pattern: -720 is stored as 0xFFFFFD30 and has to be
      // read back as a signed number.
      if (ReadSignedTwipsMeasure(a.value, &pos)) PushTokenPair(id, static_cast<u32>(pos));
    } else if (a.attributeRow == kAttrVal) {
      PushTokenPair(id, WordRow(a.value, kTabTypes));
    }
  }
  PushEndToken();
}

// Appends the tokens for one child of w:pPr and ignores the elements it does not list. On/off and
// keyword properties give one pair; indents, spacing, tabs, borders and shading give groups whose
// inner keys are attribute or element identifiers.
void CImport::CollectParaProperty() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  const u32 key = CurrentElementId();
  const AttributeCursor& a = attributeCursor;
  if (Contains(kParaOnOff, row)) {
    PushTokenPair(key, OnOffToken(ReadValOnOff()));
  } else if (row == Row(u"outlineLvl") || row == Row(u"divId")) {
    i32 v = 0;
    if (FindAttribute(kAttrVal) && ParseInteger(a.value, &v)) PushTokenPair(key, static_cast<u32>(v));
  } else if (row == Row(u"cnfStyle")) {
    PushTokenPair(key, ReadCnfStyle());
  } else if (row == Row(u"jc") || row == Row(u"textAlignment") || row == Row(u"textDirection") ||
             row == Row(u"textboxTightWrap")) {
    // Only a w:val in the element's own namespace; an unknown word gives nothing.
    if (!FindValIn(f.namespaceRow)) return;
    const u32 v = row == Row(u"jc")              ? WordRow(a.value, kJustifications)
                  : row == Row(u"textAlignment") ? WordRow(a.value, kTextAlignments)
                  : row == Row(u"textDirection") ? WordRow(a.value, kTextDirections)
                                                 : WordRow(a.value, kTightWraps);
    // Dropping an unknown word leaves the property as if it were absent, so a value from elsewhere
    // can still apply.
    if (v != kTokenEnd) PushTokenPair(key, v);
  } else if (row == Row(u"numPr")) {
    // The parent handler is restored without an end token, because no group was opened here.
    InstallChildHandlers(AsChildHandler(&CImport::CollectNumPrChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"ind")) {
    PushToken(key);
    while (NextAttribute()) {
      if (!IsWordNamespace(a.namespaceRow)) continue;
      const i32 at = a.attributeRow;
      const u32 id = CurrentAttributeId();
      i32 s = 0;
      u32 u = 0;
      if (at == Attr(u"start") || at == Attr(u"left") || at == Attr(u"end") || at == Attr(u"right")) {
        if (ReadSignedTwipsMeasure(a.value, &s)) PushTokenPair(id, static_cast<u32>(s));
      } else if (at == Attr(u"firstLine")) {
        if (ReadTwipsMeasure(a.value, &u)) PushTokenPair(id, u);
      } else if (at == Attr(u"hanging")) {
        // Styles keep a negative hanging indent as its size.
        const std::u16string text = !a.value.empty() && a.value[0] == u'-' ? a.value.substr(1) : a.value;
        // "-360" and "360" both store 360 for a hanging indent, while a first-line indent is
        // passed on with its sign.
        if (ReadTwipsMeasure(text, &u)) PushTokenPair(id, u);
      } else if (at == Attr(u"startChars") || at == Attr(u"leftChars") || at == Attr(u"endChars") ||
                 at == Attr(u"rightChars") || at == Attr(u"firstLineChars") || at == Attr(u"hangingChars")) {
        // The values in characters are plain signed numbers without a unit, so they do not go
        // through the measure readers.
        if (ParseInteger(a.value, &s)) PushTokenPair(id, static_cast<u32>(s));
      }
    }
    // Written even if no attribute was usable: the key went out before the loop, and its group has
    // to be closed.
    PushEndToken();
  } else if (row == Row(u"spacing")) {
    PushToken(key);
    while (NextAttribute()) {
      if (!IsWordNamespace(a.namespaceRow)) continue;
      const i32 at = a.attributeRow;
      const u32 id = CurrentAttributeId();
      i32 s = 0;
      u32 u = 0;
      if (at == Attr(u"before") || at == Attr(u"after")) {
        if (ReadTwipsMeasure(a.value, &u)) PushTokenPair(id, u);
      } else if (at == Attr(u"beforeLines") || at == Attr(u"afterLines")) {
        if (ParseInteger(a.value, &s)) PushTokenPair(id, static_cast<u32>(s));
      } else if (at == Attr(u"line")) {
        if (ReadSignedTwipsMeasure(a.value, &s)) PushTokenPair(id, static_cast<u32>(s));
      } else if (at == Attr(u"lineRule")) {
        // An unknown line rule is kept as kTokenEnd, unlike an unknown alignment word, which is
        // dropped.
        PushTokenPair(id, WordRow(a.value, kHeightRules));
      } else if (at == Attr(u"beforeAutospacing") || at == Attr(u"afterAutospacing")) {
        PushTokenPair(id, OnOffToken(ParseValOnOff(a.value)));
      }
    }
    PushEndToken();
  } else if (row == Row(u"tabs")) {
    PushToken(key);
    InstallChildHandlers(AsChildHandler(&CImport::CollectTab), AsEndHandler(&CImport::EndTokenGroup));
  } else if (row == Row(u"pBdr")) {
    BeginBorderGroup(key);
  } else if (row == Row(u"shd")) {
    CollectShading(key);
  }
}

// ---- w:rPr

void CImport::CollectRunProperty() {
  // Besides the tokens, this notes in the style masks which properties the element names. Most
  // branches return before the mask is touched if the value cannot be read, so that a failed
  // element does not count as given.
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  const u32 key = CurrentElementId();
  const AttributeCursor& a = attributeCursor;
  for (const RunOnOff& o : kRunOnOff) {
    if (o.row != row) continue;
    PushTokenPair(key, OnOffToken(ReadValOnOff()));
    // The mask records that the property was named, not that it is on: a bold element switched off
    // still sets kBold.
    AddStyleMasks(o.maskA, o.maskB);
    return;
  }
  u32 u = 0;
  i32 s = 0;
  if (row == Row(u"sz") || row == Row(u"szCs")) {
    // A size of 0 is refused along with missing and unreadable ones, and then neither a token nor
    // a mask is left.
    if (!FindAttribute(kAttrVal) || !ReadHalfPointsOrMeasure(a.value, &u) || u == 0) return;
    PushTokenPair(key, u);
    if (row == Row(u"sz")) {
      AddStyleMasks(style_mask::kSize, 0);
    } else {
      AddStyleMasks(0, style_mask::kSizeCs);
    }
  } else if (row == Row(u"position")) {
    // A missing value falls through with s at 0, while one that cannot be read ends the branch.
    // Spacing and w below follow the same pattern, the latter with 100 as its default.
    if (FindAttribute(kAttrVal) && !ReadSignedHalfPointsMeasure(a.value, &s)) return;
    PushTokenPair(key, static_cast<u32>(s));
    AddStyleMasks(style_mask::kPosition, 0);
  } else if (row == Row(u"spacing")) {
    if (FindAttribute(kAttrVal) && !ReadSignedTwipsMeasure(a.value, &s)) return;
    // Out-of-range spacing is cut to the limit, not dropped: 40000 becomes 31680.
    PushTokenPair(key, static_cast<u32>(std::clamp(s, -kRunSpacingLimit, kRunSpacingLimit)));
    AddStyleMasks(style_mask::kSpacing, 0);
  } else if (row == Row(u"w")) {
    u = 100;
    if (FindAttribute(kAttrVal) && !ReadZoomPercent(a.value, &u, false)) return;
    PushTokenPair(key, u);
    AddStyleMasks(style_mask::kScale, 0);
  } else if (row == Row(u"highlight")) {
    // A highlight without a value, or with an unknown word, still gives a pair, holding
    // kColorUnset.
    PushTokenPair(key, FindAttribute(kAttrVal) ? HighlightColour(a.value) : kColorUnset);
    AddStyleMasks(style_mask::kBackground, 0);
  } else if (row == Row(u"vertAlign")) {
    if (!FindAttribute(kAttrVal)) return;
    PushTokenPair(key, WordRow(a.value, kVertAligns));
    AddStyleMasks(style_mask::kVertAlign, 0);
  } else if (row == Row(u"color")) {
    PushToken(key);
    // Set for a known attribute even when its value gave no pair, so a colour that could not be
    // read still marks the style mask.
    bool any = false;
    while (NextAttribute()) {
      if (!IsWordNamespace(a.namespaceRow)) continue;
      const i32 at = a.attributeRow;
      const u32 id = CurrentAttributeId();
      if (at == kAttrVal) {
        if (ReadHexColorOrAuto(a.value, &u)) PushTokenPair(id, u);
      } else if (at == Attr(u"themeColor")) {
        const i32 theme = FindThemeColor(a.value);
        PushTokenPair(id, theme < 0 ? kTokenEnd : static_cast<u32>(theme));
      } else if (at == Attr(u"themeShade") || at == Attr(u"themeTint")) {
        PushTokenPair(id, Hex2OrUnset(a.value));
      } else {
        continue;
      }
      any = true;
    }
    PushEndToken();
    if (any) AddStyleMasks(style_mask::kColour, 0);
  } else if (row == Row(u"rFonts")) {
    PushToken(key);
    while (NextAttribute()) {
      if (!IsWordNamespace(a.namespaceRow)) continue;
      const i32 at = a.attributeRow;
      const u32 id = CurrentAttributeId();
      if (at == Attr(u"ascii") || at == Attr(u"eastAsia") || at == Attr(u"hAnsi") || at == Attr(u"cs")) {
        // The font's place in the list is stored, not its name, so the tokens have meaning just
        // together with this fontList.
        PushTokenPair(id, fontList.FindFontByName(a.value));
      } else if (at == Attr(u"asciiTheme") || at == Attr(u"eastAsiaTheme") || at == Attr(u"hAnsiTheme") ||
                 at == Attr(u"cstheme")) {
        PushTokenPair(id, WordRow(a.value, kThemeFonts));
      } else if (at == Attr(u"hint")) {
        const u32 hint = WordRow(a.value, kHints);
        // An unknown hint is dropped, whereas an unknown theme font is kept as kTokenEnd.
        if (hint != kTokenEnd) PushTokenPair(id, hint);
        continue;
      } else {
        continue;
      }
      // Only the ascii and cs fonts, given by name or by theme, reach the masks; eastAsia and
      // hAnsi leave tokens alone.
      if (at == Attr(u"ascii") || at == Attr(u"asciiTheme")) AddStyleMasks(style_mask::kAsciiFont, 0);
      if (at == Attr(u"cs") || at == Attr(u"cstheme")) AddStyleMasks(0, style_mask::kComplexFont);
    }
    PushEndToken();
  } else if (row == Row(u"lang")) {
    PushToken(key);
    while (NextAttribute()) {
      if (!IsWordNamespace(a.namespaceRow)) continue;
      const i32 at = a.attributeRow;
      if (at != kAttrVal && at != Attr(u"eastAsia") && at != Attr(u"bidi")) continue;
      // Set anew for each attribute, so the language of one attribute cannot carry over to the
      // next.
      u = kLanguageNeutral;
      ReadLanguageId(a.value, &u);
      PushTokenPair(CurrentAttributeId(), u);
    }
    PushEndToken();
    AddStyleMasks(style_mask::kLanguage, 0);
  } else if (row == Row(u"u")) {
    PushToken(key);
    while (NextAttribute()) {
      if (IsWordNamespace(a.namespaceRow) && a.attributeRow == kAttrVal) {
        PushTokenPair(CurrentAttributeId(), WordRow(a.value, kUnderlines));
      }
    }
    PushEndToken();
    // The mask is set for the element itself, even if it has no value and its group is empty.
    AddStyleMasks(style_mask::kUnderline, 0);
  } else if (row == Row(u"shd")) {
    if (CollectShading(key)) AddStyleMasks(style_mask::kBackground, 0);
  }
}

// ---- w:tblPr, w:trPr, w:tcPr

void CImport::CollectTableProperty() {
  // Fills the table's list in the same form as the paragraph one, but keeps an unknown alignment
  // or layout word as kTokenEnd where paragraphs and rows drop an unknown alignment.
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  const u32 key = CurrentElementId();
  const AttributeCursor& a = attributeCursor;
  if (row == Row(u"bidiVisual")) {
    PushTokenPair(key, OnOffToken(ReadValOnOff()));
  } else if (row == Row(u"jc")) {
    if (FindValIn(kWordTransitional, kWordStrict)) PushTokenPair(key, WordRow(a.value, kJustifications));
  } else if (row == Row(u"tblW") || row == Row(u"tblInd")) {
    CollectWidthGroup(key);
  } else if (row == Row(u"tblLayout")) {
    while (NextAttribute()) {
      // The type must be in the same namespace as the element. The first match ends the search,
      // and without one no token is left.
      if (a.attributeRow == Attr(u"type") && a.namespaceRow == f.namespaceRow) {
        PushTokenPair(key, WordRow(a.value, kTableLayouts));
        return;
      }
    }
  } else if (row == Row(u"tblLook")) {
    PushTokenPair(key, ReadTableLook());
  } else if (row == Row(u"tblStyleRowBandSize") || row == Row(u"tblStyleColBandSize")) {
    i32 v = 0;
    // Band sizes below 1 are raised to 1, so a stored 0 cannot reach code that divides rows or
    // columns into bands.
    if (FindAttribute(kAttrVal) && ParseInteger(a.value, &v)) PushTokenPair(key, static_cast<u32>(std::max(v, 1)));
  } else if (row == Row(u"tblBorders")) {
    BeginBorderGroup(key);
  } else if (row == Row(u"tblCellMar")) {
    BeginMarginGroup(key);
  } else if (row == Row(u"shd")) {
    CollectShading(key);
  }
}

// Collects the row's flags, grid gaps, widths and height. The height is a group because its rule
// and its value are separate attributes, and either may be missing.
void CImport::CollectRowProperty() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  const u32 key = CurrentElementId();
  const AttributeCursor& a = attributeCursor;
  if (row == Row(u"cantSplit") || row == Row(u"tblHeader")) {
    PushTokenPair(key, OnOffToken(ReadValOnOff()));
  } else if (row == Row(u"gridBefore") || row == Row(u"gridAfter")) {
    i32 v = 0;
    if (FindAttribute(kAttrVal) && ParseInteger(a.value, &v)) PushTokenPair(key, static_cast<u32>(v));
  } else if (row == Row(u"jc")) {
    if (!FindAttribute(kAttrVal)) return;
    const u32 v = WordRow(a.value, kJustifications);
    // An unknown alignment word is dropped here, so the row keeps whatever alignment it gets from
    // elsewhere.
    if (v != kTokenEnd) PushTokenPair(key, v);
  } else if (row == Row(u"wBefore") || row == Row(u"wAfter")) {
    CollectWidthGroup(key);
  } else if (row == Row(u"trHeight")) {
    PushToken(key);
    while (NextAttribute()) {
      if (!IsWordNamespace(a.namespaceRow)) continue;
      u32 u = 0;
      if (a.attributeRow == Attr(u"hRule")) {
        PushTokenPair(CurrentAttributeId(), WordRow(a.value, kHeightRules));
      } else if (a.attributeRow == kAttrVal && ReadTwipsMeasure(a.value, &u)) {
        PushTokenPair(CurrentAttributeId(), u);
      }
    }
    PushEndToken();
  }
}

// Collects one child of w:tcPr. Margins and borders use the same group forms as the table's, so
// one reader can serve both, and the enclosing key tells them apart.
void CImport::CollectCellProperty() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  const u32 key = CurrentElementId();
  const AttributeCursor& a = attributeCursor;
  if (row == Row(u"tcW")) {
    CollectWidthGroup(key);
  } else if (row == Row(u"gridSpan")) {
    i32 v = 0;
    if (FindAttribute(kAttrVal) && ParseInteger(a.value, &v)) PushTokenPair(key, static_cast<u32>(v));
  } else if (row == Row(u"hMerge") || row == Row(u"vMerge")) {
    // A merge without w:val continues.
    const u32 v = FindAttribute(kAttrVal) ? WordRow(a.value, kMerges) : 0;
    // An unknown merge word leaves no token, so the cell is not taken as part of a merge on that
    // account.
    if (v != kTokenEnd) PushTokenPair(key, v);
  } else if (row == Row(u"vAlign")) {
    // Unlike the merges above, this needs a value to give a token, and it keeps an unknown word as
    // kTokenEnd.
    if (FindAttribute(kAttrVal)) PushTokenPair(key, WordRow(a.value, kVerticalAlignments));
  } else if (row == Row(u"tcMar")) {
    BeginMarginGroup(key);
  } else if (row == Row(u"tcBorders")) {
    BeginBorderGroup(key);
  } else if (row == Row(u"shd")) {
    CollectShading(key);
  }
}

}  // namespace qo
