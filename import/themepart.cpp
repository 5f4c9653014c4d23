// The driver's theme step: the theme part's colour scheme into the 17 theme colour
// slots, its major and minor fonts into the eight theme font slots (the fonts join the
// font list), and its fill, background-fill and line style lists.
#include <string_view>

#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/colornames.h"
#include "import/import.h"

namespace qo {

namespace {

constexpr u32 kThemePass = 7;

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }
consteval u32 Slot(std::u16string_view name) {
  const i32 row = ooxml::FindSchemeColor(name);
  if (row < 0) throw "not a scheme colour";
  return static_cast<u32>(row);
}

bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }

// The colour scheme's children and the slots they fill.
struct SchemeElement {
  i32 row;
  u32 slot;
};
constexpr SchemeElement kSchemeElements[] = {
    {Row(u"dk1"), Slot(u"dk1")},           {Row(u"lt1"), Slot(u"lt1")},
    {Row(u"dk2"), Slot(u"dk2")},           {Row(u"lt2"), Slot(u"lt2")},
    {Row(u"accent1"), Slot(u"accent1")},   {Row(u"accent2"), Slot(u"accent2")},
    {Row(u"accent3"), Slot(u"accent3")},   {Row(u"accent4"), Slot(u"accent4")},
    {Row(u"accent5"), Slot(u"accent5")},   {Row(u"accent6"), Slot(u"accent6")},
    {Row(u"hlink"), Slot(u"hlink")},       {Row(u"folHlink"), Slot(u"folHlink")},
};
static_assert(std::size(kSchemeElements) == 12);

// The slots the theme's colour map fills from others: background from light, text
// from dark.
struct MappedSlot {
  u32 to, from;
};
constexpr MappedSlot kMappedSlots[] = {
    {Slot(u"bg1"), Slot(u"lt1")},
    {Slot(u"bg2"), Slot(u"lt2")},
    {Slot(u"tx1"), Slot(u"dk1")},
    {Slot(u"tx2"), Slot(u"dk2")},
};

// Theme font slots: major fonts from 0, minor fonts from 4, in the order Ascii, Bidi,
// East Asia, hAnsi.
constexpr u32 kMajorFonts = 0;
constexpr u32 kMinorFonts = 4;
constexpr u32 kAsciiFont = 0, kBidiFont = 1, kEastAsiaFont = 2, kHAnsiFont = 3;

}  // namespace

void CImport::ImportThemePart() {
  themeFonts.fill(kNoThemeFont);
  CheckNoParse();
  const PartEntry& entry = parts[part_entry::kTheme];
  Part part;
  if (!entry.name.empty() && OpenPart(entry.name, part)) {
    std::vector<u8> xml;
    ReadPartBytes(part, xml);
    ParsePart(xml, kThemePass, AsChildHandler(&CImport::OnThemeRoot));
    for (u32 base : {kMajorFonts, kMinorFonts}) themeFonts[base + kHAnsiFont] = themeFonts[base + kAsciiFont];
    for (const MappedSlot& m : kMappedSlots) CopyThemeColorSlot(themeColors, themeColorCache, m.to, m.from);
    // The first untinted lookup of background 1 is answered at once; it is the
    // colour of a solid fill that names none.
    const u32 bg1 = Slot(u"bg1");
    ThemeColorCacheEntry& cached = themeColorCache[bg1];
    if (cached.shade != kThemeKeyAbsent || cached.tint != kThemeKeyAbsent) {
      if (themeColors[bg1].rgb != kNoColour) cached.colour = themeColors[bg1].rgb;
      cached.shade = cached.tint = kThemeKeyAbsent;
    }
    if (cached.colour != kNoColour) defaultShapeColor = cached.colour;
  }
  for (u32& font : themeFonts) {
    if (font == kNoThemeFont) font = fontList.defaultFontIndex;
  }
  fontSlotContext.themeFontSlots = themeFonts.data();
}

void CImport::OnThemeRoot() {
  const ElementFrame& f = CurrentFrame();
  if ((eventFlags & kEventRootAccepted) || !IsDrawingMain(f.namespaceRow) || f.elementRow != Row(u"theme")) return;
  eventFlags |= kEventRootAccepted;
  InstallChildHandlers(AsChildHandler(&CImport::OnThemeChild), &SaxReadingCore::RestoreParentHandler);
}

// Children left unclaimed (a:extLst, the object defaults, extra colour schemes) are
// skipped with their subtrees.
void CImport::OnThemeChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsDrawingMain(f.namespaceRow) && f.elementRow == Row(u"themeElements")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnThemeElementsChild), &SaxReadingCore::RestoreParentHandler);
  }
}

void CImport::OnThemeElementsChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingMain(f.namespaceRow)) return;
  ChildHandler child = nullptr;
  if (f.elementRow == Row(u"clrScheme")) child = AsChildHandler(&CImport::OnColorSchemeChild);
  if (f.elementRow == Row(u"fontScheme")) child = AsChildHandler(&CImport::OnFontSchemeChild);
  if (f.elementRow == Row(u"fmtScheme")) child = AsChildHandler(&CImport::OnFormatSchemeChild);
  if (child) InstallChildHandlers(child, &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnColorSchemeChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingMain(f.namespaceRow)) return;
  for (const SchemeElement& e : kSchemeElements) {
    if (e.row == f.elementRow) {
      BeginColorTarget(themeColors[e.slot]);
      return;
    }
  }
}

void CImport::OnFontSchemeChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingMain(f.namespaceRow)) return;
  if (f.elementRow != Row(u"majorFont") && f.elementRow != Row(u"minorFont")) return;
  themeFontBase = f.elementRow == Row(u"majorFont") ? kMajorFonts : kMinorFonts;
  InstallChildHandlers(AsChildHandler(&CImport::OnThemeFontChild), &SaxReadingCore::RestoreParentHandler);
}

// a:font (a face per script) and a:extLst are skipped.
void CImport::OnThemeFontChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingMain(f.namespaceRow)) return;
  u32 slot = 0;
  if (f.elementRow == Row(u"latin")) {
    slot = kAsciiFont;
  } else if (f.elementRow == Row(u"cs")) {
    slot = kBidiFont;
  } else if (f.elementRow == Row(u"ea")) {
    slot = kEastAsiaFont;
  } else {
    return;
  }
  fontList.current = fontList.NewRecord();
  ReadThemeFont(themeFontBase + slot);
}

void CImport::ReadThemeFont(u32 slot) {
  FontRecord& rec = fontList.current;
  const i32 ns = CurrentFrame().namespaceRow;
  std::u16string typeface;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.namespaceRow != ns) continue;
    i32 byte = 0;
    if (a.attributeRow == Attr(u"typeface")) {
      typeface = a.value;
    } else if (a.attributeRow == Attr(u"charset")) {
      // Written as a signed decimal byte ("-122" for charset 134).
      if (ParseInt8(a.value, &byte)) rec.SetCharset(static_cast<u8>(byte));
    } else if (a.attributeRow == Attr(u"pitchFamily")) {
      if (ParseInt8(a.value, &byte)) rec.SetPitchAndFamily(static_cast<u8>(byte));
    }
  }
  rec.SetFaceName(typeface.empty() ? kDefaultFontName : std::u16string_view(typeface));
  if (slot < kThemeFontSlotCount) themeFonts[slot] = fontList.CurrentFontIndex();
}

void CImport::OnFormatSchemeChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingMain(f.namespaceRow)) return;
  ChildHandler child = nullptr;
  if (f.elementRow == Row(u"fillStyleLst")) child = AsChildHandler(&CImport::OnFillStyleListChild);
  if (f.elementRow == Row(u"bgFillStyleLst")) child = AsChildHandler(&CImport::OnBgFillStyleListChild);
  if (f.elementRow == Row(u"lnStyleLst")) child = AsChildHandler(&CImport::OnLineStyleListChild);
  if (child) InstallChildHandlers(child, &SaxReadingCore::RestoreParentHandler);
}

// Only fill elements take a place in the list: style references count fills.
void CImport::OnFillStyleListChild() {
  auto fill = std::make_shared<ooxml::EG_FillProperties>();
  if (BeginFillProperties(*fill)) themeFillStyles.push_back(std::move(fill));
}

void CImport::OnBgFillStyleListChild() {
  auto fill = std::make_shared<ooxml::EG_FillProperties>();
  if (BeginFillProperties(*fill)) themeBgFillStyles.push_back(std::move(fill));
}

void CImport::OnLineStyleListChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingMain(f.namespaceRow) || f.elementRow != Row(u"ln")) return;
  themeLineStyles.push_back(ooxml::MakeLineProperties());
  BeginThemeLineProperties(*themeLineStyles.back(), &SaxReadingCore::RestoreParentHandler);
}

}  // namespace qo
