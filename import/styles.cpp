// Reads the styles part: the document defaults, one StyleDef per accepted w:style with
// its property token lists, the name rules with the built-in and reserved host names,
// and at the end the base chains and each style's full formats. The styles applied to
// paragraphs, runs and table cells are found here too.
#include <algorithm>

#include "foundation/keywords.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/builtinstyles.h"
#include "import/import.h"
#include "markup/corenames.h"

namespace qo {

namespace {

// Both lookups run at compile time, so the handlers below compare plain integers while parsing.
// The result is cast to i32 to match the signed row fields of the frames and the attribute cursor.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

static_assert(IsStrictlySorted(ConditionalPartTable, kConditionalPartCount));
static_assert(BuiltinStyleNumber(u"Normal") == 0 && BuiltinStyleNumber(u"Default Paragraph Font") == 65);

constexpr u32 kNormalBuiltin = 0;
constexpr u32 kDefaultParagraphFontBuiltin = 65;
constexpr u32 kFootnoteTextBuiltin = BuiltinStyleNumber(u"footnote text");
constexpr u32 kFootnoteReferenceBuiltin = BuiltinStyleNumber(u"footnote reference");
constexpr u32 kToc1Builtin = BuiltinStyleNumber(u"toc 1");
constexpr u32 kToc9Builtin = BuiltinStyleNumber(u"toc 9");
constexpr u32 kTocHeadingBuiltin = BuiltinStyleNumber(u"TOC Heading");
// ReservedKindOfBuiltin turns a TOC style into its level by subtraction, which needs the nine TOC
// rows to be consecutive in the built-in table.
static_assert(kToc9Builtin == kToc1Builtin + 8);

// Reserved host names by kind (foundation/strings.h): 0 "[Normal]", 1-9 the TOC levels,
// 11 "TOC_Title", 12 "FN_Number", 13 "FN_Text".
constexpr u32 kReservedNormal = 0, kReservedTocTitle = 11, kReservedFootnoteNumber = 12, kReservedFootnoteText = 13;

// The reserved host name a built-in style takes, or kNoReservedStyle.
u32 ReservedKindOfBuiltin(u32 builtIn) {
  // The nine levels map to kinds 1 to 9: "toc 3" lies two rows after "toc 1", so it gives 2 + 1 =
  // 3.
  if (builtIn >= kToc1Builtin && builtIn <= kToc9Builtin) return builtIn - kToc1Builtin + 1;
  if (builtIn == kTocHeadingBuiltin) return kReservedTocTitle;
  if (builtIn == kFootnoteReferenceBuiltin) return kReservedFootnoteNumber;
  if (builtIn == kFootnoteTextBuiltin) return kReservedFootnoteText;
  return kNoReservedStyle;
}

// The built-in table's type for a style type row.
u32 BuiltinTypeOf(u32 type) {
  switch (type) {
    case kStyleParagraph: return kStyleTypeParagraph;
    case kStyleCharacter: return kStyleTypeCharacter;
    case kStyleTable: return kStyleTypeTable;
    case kStyleNumbering: return kStyleTypeNumbering;
    default: return 0;
  }
}

// BeginStyle stores the row found here directly as the style's type, so the order must agree with
// the kStyle constants: "paragraph" is row 2 and is later compared with kStyleParagraph. Inserting
// a word would shift the rows after it.
constexpr const char16_t* kStyleTypes[] = {u"character", u"numbering", u"paragraph", u"table"};
static_assert(IsStrictlySorted(kStyleTypes, 4));


bool IsWordElement(const ElementFrame& f, i32 row) { return IsWordNamespace(f.namespaceRow) && f.elementRow == row; }

// A name that the host or the built-in table already gives a meaning.
bool IsTakenStyleName(const std::u16string& name, bool allowNormal) {
  const char16_t* p = name.c_str();
  const size_t n = name.size();
  if (n == 0) return false;
  // A style can be known by its name, its id or its display name, so a candidate is refused when
  // it matches any of the three. The reserved host names are a separate set, tested afterwards;
  // allowNormal exempts "[Normal]" alone.
  if (FindBuiltinStyleByName(p, n) >= 0 || FindBuiltinStyleById(p, n) >= 0 ||
      FindBuiltinStyleByDisplayName(p, n) >= 0) {
    return true;
  }
  const u32 kind = LookupReservedStyleName(p, n);
  return kind != kNoReservedStyle && !(allowNormal && kind == kReservedNormal);
}

void CutStyleName(std::u16string& name) {
  if (name.size() > kMaxStyleNameLength) name.resize(kMaxStyleNameLength);
}

}  // namespace

// ---- the step

void CImport::ImportStylesPart() {
  CheckNoParse();
  bool read = false;
  try {
    const PartEntry& entry = parts[part_entry::kStyles];
    Part part;
    if (!entry.name.empty() && OpenPart(entry.name, part)) {
      std::vector<u8> xml;
      ReadPartBytes(part, xml);
      // kReadingStyles stays set through WriteStyleSheet, which makes CopyTabsToParagraphStyle
      // return at once while the records are still being built. kStyleMasks covers just the parse.
      importFlags |= import_flag::kReadingStyles | import_flag::kStyleMasks;
      styleElementCount = 0;
      ParsePart(xml, import_pass::kStyles, AsChildHandler(&CImport::OnStylesRoot));
      importFlags &= ~import_flag::kStyleMasks;
      // EndStylesPart leaves at least one record behind, adding a "Normal" if the part had no
      // usable style. An empty vector therefore means that the root was not accepted.
      if (!styles.empty()) {
        WriteStyleSheet();
        read = true;
      }
    }
  } catch (const exception& e) {
    // A styles part that cannot be read or parsed leaves a document without styles;
    // exhausted memory is no property of the part and ends the import.
    if (e.code == kResultOutOfMemory) throw;
  }
  // An exception jumps over the clearing above and can leave kCharacterStyleRecord set from the
  // middle of WriteStyleSheet, so the flags are cleared again on the common path.
  importFlags &= ~(import_flag::kReadingStyles | import_flag::kCharacterStyleRecord | import_flag::kStyleMasks);
  if (!read) ClearStyles();
  // The parse and WriteStyleSheet use paraFormat and charFormat as working copies. They go back to
  // the document defaults here so that the last style's formats do not carry over into what is
  // imported next.
  CopyParaFormat(paraFormat, defaultParaFormat);
  CopyCharFormat(charFormat, defaultCharFormat);
}

// Styles are referred to by 1-based number, with 0 for none, so whatever holds such a number has
// to be emptied together with the vector. Document defaults read before a failure keep their
// values and lose just their style number.
void CImport::ClearStyles() {
  importFlags |= import_flag::kNoStyles;
  ClearRecordBuffer(assembly.docData);
  ClearNumberingLevelText(assembly.docData);
  styles.clear();
  styles.shrink_to_fit();
  hostStyles.clear();
  documentStrings.Clear();
  styleIds.Clear();
  styleNames.Clear();
  styleRefs.Clear();
  stylesById.clear();
  numberedNames.clear();
  currentStyle = 0;
  styleCount = styleElementCount = hostStyleCount = 0;
  defaultParagraphStyle = normalStyle = defaultCharacterStyle = defaultParagraphFont = 0;
  builtinSlots.fill(0);
  reservedSlots.fill(0);
  defaultParaFormat.style = 0;
  defaultCharFormat.style = 0;
}

// ---- root and children

void CImport::OnStylesRoot() {
  if (!IsWordElement(CurrentFrame(), Row(u"styles"))) return;
  eventFlags |= kEventRootAccepted;
  InstallChildHandlers(AsChildHandler(&CImport::OnStylesChild), AsEndHandler(&CImport::EndStylesPart));
}

void CImport::OnStylesChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsWordElement(f, Row(u"docDefaults"))) {
    InstallChildHandlers(AsChildHandler(&CImport::OnDocDefaultsChild), &SaxReadingCore::RestoreParentHandler);
  } else if (IsWordElement(f, Row(u"style"))) {
    BeginStyle();
  }
  // w:latentStyles and everything else is skipped.
}

void CImport::OnDocDefaultsChild() {
  const ElementFrame& f = CurrentFrame();
  const bool para = IsWordElement(f, Row(u"pPrDefault"));
  if (!para && !IsWordElement(f, Row(u"rPrDefault"))) return;
  // The property handlers collect into paraFormat and charFormat, and the end handler copies the
  // matching one into the defaults. Paragraph defaults start from a reset format, run defaults
  // from the current character defaults.
  paraFormat.tabs.clear();
  ResetParaFormat(paraFormat);
  CopyCharFormat(charFormat, defaultCharFormat);
  if (para) {
    InstallChildHandlers(AsChildHandler(&CImport::OnParaDefaultChild), AsEndHandler(&CImport::EndParaDefault));
  } else {
    InstallChildHandlers(AsChildHandler(&CImport::OnRunDefaultChild), AsEndHandler(&CImport::EndRunDefault));
  }
}

void CImport::OnParaDefaultChild() {
  if (!IsWordElement(CurrentFrame(), Row(u"pPr"))) return;
  InstallChildHandlers(AsChildHandler(&CImport::OnParaPropChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::EndParaDefault(u32) { CopyParaFormat(defaultParaFormat, paraFormat); }

void CImport::OnRunDefaultChild() {
  if (!IsWordElement(CurrentFrame(), Row(u"rPr"))) return;
  InstallChildHandlers(AsChildHandler(&CImport::OnRunPropChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::EndRunDefault(u32) {
  // Theme fonts become fonts here.
  RunFonts& r = charFormat.fonts;
  // The two arrays run in parallel, one entry per script slot. A theme row of 0 or more replaces
  // the slot's explicit font, while a negative row means that no theme is named. Resolving it now
  // gives the styles that copy these defaults a plain font index.
  u32* fonts[4] = {&r.ascii, &r.eastAsia, &r.hAnsi, &r.cs};
  i32* themes[4] = {&r.asciiTheme, &r.eastAsiaTheme, &r.hAnsiTheme, &r.csTheme};
  for (u32 s = 0; s < 4; ++s) {
    if (*themes[s] < 0) continue;
    *fonts[s] = ThemeSlotFont(static_cast<u32>(*themes[s]));
    *themes[s] = -1;
  }
  CopyCharFormat(defaultCharFormat, charFormat);
}

u32 CImport::ThemeSlotFont(u32 themeRow) const {
  // A row beyond the theme's slots falls back to the font list's default font.
  return themeRow < kThemeFontSlotCount ? themeFonts[themeRow] : fontList.defaultFontIndex;
}

// ---- a style

void CImport::BeginStyle() {
  styles.emplace_back();
  StyleDef& s = styles.back();
  // Each style takes a copy of the document defaults as they stand at its start tag, and
  // EndStylesPart later applies the style's lists on top of it. Defaults read after this point
  // would not reach this style.
  CopyParaFormat(s.paraFormat, defaultParaFormat);
  CopyCharFormat(s.charFormat, defaultCharFormat);
  // currentStyle is the 1-based number, so the record is styles[currentStyle - 1]. The reference s
  // stays valid here because nothing is appended to the vector before the function returns.
  currentStyle = static_cast<u32>(styles.size());
  bool newId = false;
  while (NextAttribute()) {
    if (!IsWordNamespace(attributeCursor.namespaceRow)) continue;
    const i32 at = attributeCursor.attributeRow;
    const std::u16string& value = attributeCursor.value;
    bool on = false;
    if (at == Attr(u"type")) {
      const i32 row = FindKeywordN(value, kStyleTypes, 4, false);
      s.type = row < 0 ? kStyleUnknownType : static_cast<u32>(row);
    } else if (at == Attr(u"styleId")) {
      s.styleId = styleIds.InternEx(value, &newId);
    } else if (at == Attr(u"default")) {
      if (ParseOnOff(value, &on) && on) s.flags |= style_flag::kDefault;
    } else if (at == Attr(u"customStyle")) {
      if (ParseOnOff(value, &on) && on) s.flags |= style_flag::kCustom;
    }
  }
  // Decided after the loop because the attributes may come in any order. A style without an id, or
  // with one already seen, is dropped unless it is marked as default. A kept one is not entered in
  // stylesById, so a repeated id still leads to the first style that had it.
  if (s.styleId == 0 || !newId) {
    if (!(s.flags & style_flag::kDefault)) {
      styles.pop_back();
      currentStyle = 0;
      return;  // the element is skipped whole
    }
    s.flags |= style_flag::kDuplicateDefault;
  } else {
    // The vector is indexed by interned id and grows with zeros, so an id without a style reads as
    // 0.
    if (stylesById.size() <= s.styleId) stylesById.resize(s.styleId + 1, 0);
    stylesById[s.styleId] = currentStyle;
  }
  if (s.type == kStyleCharacter || s.type == kStyleParagraph) {
    s.flags |= style_flag::kHostRecord;
    if (s.flags & style_flag::kDefault) {
      u32& current = s.type == kStyleCharacter ? defaultCharacterStyle : defaultParagraphStyle;
      // The last default of a type wins. With default paragraph styles 1 and 4, style 1 loses its
      // flag and defaultParagraphStyle becomes 4. If style 1 was kept merely for being a default,
      // without an id entry of its own, it gives up its host record too.
      if (current != 0) {
        StyleDef& previous = styles[current - 1];
        previous.flags &= ~style_flag::kDefault;
        if (previous.flags & style_flag::kDuplicateDefault) previous.flags &= ~style_flag::kHostRecord;
      }
      current = currentStyle;
    }
  }
  InstallChildHandlers(AsChildHandler(&CImport::OnStyleChild), AsEndHandler(&CImport::EndStyle));
}

void CImport::EndStyle(u32) {
  ++styleElementCount;
  currentStyle = 0;
}

void CImport::OnStyleChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  StyleDef& s = styles[currentStyle - 1];
  const i32 row = f.elementRow;
  // The target may be a style further on in the part, so just the reference is interned here and
  // EndStylesPart looks it up once every style is known. An element without a value stores 0,
  // which means no link.
  if (row == Row(u"basedOn") || row == Row(u"next") || row == Row(u"link")) {
    if (row == Row(u"basedOn") && s.type == kStyleNumbering) return;
    u32 ref = 0;
    if (FindValIn(kWordTransitional, kWordStrict)) ref = styleRefs.Intern(attributeCursor.value);
    (row == Row(u"basedOn") ? s.basedOnRef : row == Row(u"next") ? s.nextRef : s.linkRef) = ref;
  } else if (row == Row(u"name")) {
    OnStyleName();
  } else if (row == Row(u"tblStylePr")) {
    // currentPart tells StoreStyleList where a list belongs: -1 means the style itself, 0 or more
    // a conditional part. An unknown w:type leaves it at -1 and returns before a handler is
    // installed, so that element's lists are not taken for the style's own.
    s.currentPart = -1;
    while (NextAttribute()) {
      if (IsWordNamespace(attributeCursor.namespaceRow) && attributeCursor.attributeRow == Attr(u"type")) {
        s.currentPart = FindKeywordN(attributeCursor.value, ConditionalPartTable, kConditionalPartCount, false);
      }
    }
    if (s.currentPart < 0) return;
    InstallChildHandlers(AsChildHandler(&CImport::OnTableStylePartChild), AsEndHandler(&CImport::EndTableStylePart));
  } else {
    BeginStyleList();
  }
  // w:aliases, w:uiPriority, w:qFormat, w:semiHidden ... are skipped.
}

void CImport::OnTableStylePartChild() {
  if (IsWordNamespace(CurrentFrame().namespaceRow)) BeginStyleList();
}

void CImport::EndTableStylePart(u32) { styles[currentStyle - 1].currentPart = -1; }

void CImport::BeginStyleList() {
  // The masks are gathered afresh for each list. StoreStyleList merges them into the style for its
  // own rPr alone, so properties named in a conditional part do not count as the style's.
  styleMaskA = styleMaskB = 0;
  BeginPropertyList(AsEndHandler(&CImport::StoreStyleList));
}

void CImport::StoreStyleList(u32 depth) {
  StyleDef& s = styles[currentStyle - 1];
  const i32 row = frames[depth].elementRow;
  TokenList list = TakePropertyTokens();
  if (s.currentPart >= 0) {
    const u32 part = static_cast<u32>(s.currentPart);
    const u32 bit = kConditionalPartBits[part];
    u32 kind = kCondRPr;
    u32* mask = &s.rPrCondMask;
    if (row == Row(u"pPr")) {
      kind = kCondPPr, mask = &s.pPrCondMask;
    } else if (row == Row(u"tblPr")) {
      kind = kCondTblPr, mask = &s.tblPrCondMask;
    } else if (row == Row(u"trPr")) {
      kind = kCondTrPr, mask = &s.trPrCondMask;
    } else if (row == Row(u"tcPr")) {
      kind = kCondTcPr, mask = &s.tcPrCondMask;
    }
    // An empty list sets no bit and allocates nothing. ApplyConditionalFormatting relies on this:
    // a set bit means that the lists exist and that this part has one.
    if (list.empty()) return;
    if (!s.conditional) s.conditional = std::make_unique<ConditionalLists>();
    (*s.conditional)[kind][part] = std::move(list);
    *mask |= bit;
    if (kind <= kCondTcPr) s.tableCondMask |= bit;
    return;
  }
  if (row == Row(u"pPr")) {
    s.pPr = std::move(list);
  } else if (row == Row(u"rPr")) {
    s.rPr = std::move(list);
    s.maskA |= styleMaskA;
    s.maskB |= styleMaskB;
  } else if (row == Row(u"tblPr")) {
    s.tblPr = std::move(list);
  } else if (row == Row(u"trPr")) {
    s.trPr = std::move(list);
  } else {
    s.tcPr = std::move(list);
  }
}

// ---- the style name

void CImport::OnStyleName() {
  StyleDef& s = styles[currentStyle - 1];
  std::u16string value;
  if (HasWordValAttribute()) value = attributeCursor.value;
  // Cut before interning, so two long names that differ only beyond the limit count as the same
  // name, and the second is marked for renaming.
  CutStyleName(value);
  bool added = false;
  s.name = styleNames.InternEx(value, &added);
  // The style keeps the refused name's id, because EndStylesPart uses that name as the stem for a
  // numbered one. Renaming waits until then, when the names of all styles are in the table.
  if (s.name == 0 || !added) {
    s.flags |= style_flag::kRename;
    return;
  }
  // 1. Not a built-in name: a reserved host name is refused, "[Normal]" taken once.
  const i32 found = FindBuiltinStyleByName(value.c_str(), value.size());
  if (found < 0) {
    const u32 kind = LookupReservedStyleName(value.c_str(), value.size());
    if (kind == kNoReservedStyle) return;
    if (kind == kReservedNormal && s.type == kStyleParagraph && reservedSlots[kReservedNormal] == 0) {
      reservedSlots[kReservedNormal] = currentStyle;
      s.flags |= style_flag::kReservedNormal;
      return;
    }
    s.flags |= style_flag::kRename;
    return;
  }
  // 2. One style per built-in style, of its type.
  const u32 builtIn = static_cast<u32>(found);
  if (builtinSlots[builtIn] != 0 || BuiltinStyleTable[builtIn].type != BuiltinTypeOf(s.type)) {
    s.flags |= style_flag::kRename;
    return;
  }
  // 3, 4.
  if (builtIn == kNormalBuiltin && s.type == kStyleParagraph) normalStyle = currentStyle;
  if (builtIn == kDefaultParagraphFontBuiltin && s.type == kStyleCharacter) {
    // Default Paragraph Font gets no host record of its own. WriteStyleSheet then gives it the
    // number of the default paragraph style, as it does for the other styles without a record.
    defaultParagraphFont = currentStyle;
    s.flags &= ~style_flag::kHostRecord;
  }
  s.builtIn = builtIn;
  s.flags &= ~(style_flag::kToc | style_flag::kTocHeading);
  if (builtIn >= kToc1Builtin && builtIn <= kToc9Builtin) s.flags |= style_flag::kToc;
  if (builtIn == kTocHeadingBuiltin) s.flags |= style_flag::kTocHeading;
  builtinSlots[builtIn] = currentStyle;
  // 5. The host name: reserved, or the display name; whoever held it gives it up.
  const u32 kind = ReservedKindOfBuiltin(builtIn);
  const std::u16string host = kind != kNoReservedStyle ? ReservedStyleName(kind) : BuiltinStyleTable[builtIn].displayName;
  const u32 had = s.name;
  bool isNew = false;
  s.name = styleNames.InternEx(host, &isNew);
  // The name is free if it was just added. It is also free if it has the id the style already
  // held, which happens when the host name equals the name in the part; the table then reports it
  // as present although no other style has it.
  if (isNew || s.name == had) {
    if (kind != kNoReservedStyle) reservedSlots[kind] = currentStyle;
    return;
  }
  if (kind != kNoReservedStyle && reservedSlots[kind] != 0) {
    styles[reservedSlots[kind] - 1].flags |= style_flag::kRename;
    reservedSlots[kind] = currentStyle;
    return;
  }
  // Another style may have taken the display name earlier, since the first check compares just the
  // built-in names. That style is marked and gets a numbered name in EndStylesPart, while the
  // built-in style keeps this one.
  for (u32 i = 0; i < styles.size(); ++i) {
    if (i + 1 == currentStyle || styles[i].name != s.name) continue;
    styles[i].flags |= style_flag::kRename;
    if (kind != kNoReservedStyle) reservedSlots[kind] = currentStyle;
    return;
  }
}

u32 CImport::MakeUniqueStyleName(const std::u16string& name, bool findFirst, bool allowNormal) {
  u32 id = 0;
  bool present = false;
  if (findFirst) {
    id = styleNames.Find(name);
    present = id != 0;
  } else {
    bool added = false;
    id = styleNames.InternEx(name, &added);
    present = !added;
  }
  // With findFirst the name has only been looked up, so a free one is interned now; otherwise
  // InternEx has already added it and its id is returned. A style's own refused name is in the
  // table, so it goes on to the numbering.
  if (!present && !IsTakenStyleName(name, allowNormal)) return id != 0 ? id : styleNames.Intern(name);
  // A candidate already in the table belongs to another style (or was refused): the
  // numbering goes on past it. Numbers already tried for this name are not tried again.
  u32& n = numberedNames[name];
  if (n == 0) n = 1;
  std::u16string candidate;
  for (;;) {
    n = MakeNumberedName(name, candidate, n);
    bool added = false;
    id = styleNames.InternEx(candidate, &added);
    // A candidate that was added but turns out to be taken stays in the table, so it cannot be
    // handed out for another stem either.
    if (added && !IsTakenStyleName(candidate, allowNormal)) return id;
  }
}

// Turns the spare record at the end of the vector into a real style. With 12 styles the vector
// holds 13 records, and raising styleCount to 13 makes the spare style 13. A second call would
// find no spare and throws.
void CImport::EnsureNormalStyle() {
  if (styles.empty()) {
    styles.emplace_back();
    CopyParaFormat(styles.back().paraFormat, defaultParaFormat);
    CopyCharFormat(styles.back().charFormat, defaultCharFormat);
  } else if (styles.size() == styleCount) {
    ThrowGeneralError();  // no spare record
  }
  styleCount = static_cast<u32>(styles.size());
  StyleDef& s = styles.back();
  s.flags |= style_flag::kHostRecord;
  s.styleId = styleIds.Intern(u"Normal");
  if (stylesById.size() <= s.styleId) stylesById.resize(s.styleId + 1, 0);
  // A style that already has the id "Normal" keeps it, so references from the text still reach
  // that style and not this one.
  if (stylesById[s.styleId] == 0) stylesById[s.styleId] = styleCount;
  s.name = styleNames.InternUnique(u"Normal");
  defaultParagraphStyle = styleCount;
}

// ---- the end of the part

void CImport::EndStylesPart(u32) {
  // 1. The count, and a spare record for a "Normal" the writer may need.
  styleCount = static_cast<u32>(styles.size());
  if (styleCount == 0) {
    EnsureNormalStyle();
  } else {
    styles.emplace_back();
    CopyParaFormat(styles.back().paraFormat, defaultParaFormat);
    CopyCharFormat(styles.back().charFormat, defaultCharFormat);
  }
  // 2. Links.
  auto byRef = [this](u32 ref) { return ref == 0 ? 0u : FindStyleById(std::u16string(styleRefs.GetString(ref))); };
  for (u32 i = 1; i <= styleCount; ++i) {
    StyleDef& s = styles[i - 1];
    const u32 base = byRef(s.basedOnRef);
    // A base counts only if it is another style of the same type, and numbering styles take none.
    // This catches a style based on itself; longer cycles are left to ResolveStyleInheritance.
    if (base != 0 && base != i && styles[base - 1].type == s.type &&
        (s.type == kStyleCharacter || s.type == kStyleParagraph || s.type == kStyleTable)) {
      s.base = base;
    }
    s.next = byRef(s.nextRef);
    const u32 link = byRef(s.linkRef);
    s.link = link != i ? link : 0;
  }
  // 3. Refused names, and missing ones: a host record needs a name of its own.
  for (u32 i = 0; i < styleCount; ++i) {
    StyleDef& s = styles[i];
    if (!(s.flags & style_flag::kRename) && s.name != 0) continue;
    const std::u16string name = s.name != 0 ? std::u16string(styleNames.GetString(s.name)) : u"s";
    s.name = MakeUniqueStyleName(name, true, false);
  }
  // 4. Base chains, then each style's formats from its lists, root first.
  for (u32 i = 1; i <= styleCount; ++i) {
    if (styles[i - 1].base != 0 && !(styles[i - 1].flags & style_flag::kResolved)) ResolveStyleInheritance(i);
  }
  // The chains must be resolved first: a style's pPr and rPr then start with its bases'
  // properties, and one pass over the document defaults gives the full format. The copy named base
  // keeps those defaults so that PutListLevelUnderStyle can start over.
  for (u32 i = 0; i < styleCount; ++i) {
    StyleDef& s = styles[i];
    if (s.type == kStyleParagraph) {
      const ParaFormat base = s.paraFormat;
      ApplyParagraphProperties(s.paraFormat, s.pPr);
      PutListLevelUnderStyle(s, base);
    } else if (s.type != kStyleCharacter) {
      ApplyParagraphProperties(s.paraFormat, s.pPr);
    }
    ApplyRunProps(s.charFormat, s.rPr, true);
  }
}

// The list the resolved chain names gives its level once, under the whole chain: a
// style based on a numbered one inherits the list, not a second copy of the level over
// its own properties; a numId 0 further down the chain ends the list.
void CImport::PutListLevelUnderStyle(StyleDef& style, const ParaFormat& base) {
  const ParaFormat& own = style.paraFormat;
  const NumLevel* v = own.numId != 0 ? ListLevelOf(own.numId, own.level) : nullptr;
  if (!v || v->pPr.empty()) return;
  // The format without the level is kept, then the format is rebuilt in the order defaults, level,
  // style. If the level indents by 720 and the style chain by 360, the result is 360; if the chain
  // sets no indent, 720 remains. The list number and level come from the first pass, as they chose
  // the level.
  style.listFreeFormat = std::make_unique<ParaFormat>(own);
  ParaFormat& p = style.paraFormat;
  CopyParaFormat(p, base);
  ApplyParagraphProperties(p, v->pPr);
  ApplyParagraphProperties(p, style.pPr);
  p.numId = style.listFreeFormat->numId;
  p.level = style.listFreeFormat->level;
}

// Walks up from style to the first resolved or base-less style (a loop: no recursion
// however long the chain), then prefixes the lists from the top down. A base already
// being resolved closes a cycle; a chain deeper than kMaxStyleChainDepth counts as one.
// Either way the link at the far end is dropped.
bool CImport::ResolveStyleInheritance(u32 style) {
  StyleDef& first = styles[style - 1];
  if (first.flags & style_flag::kResolving) return false;
  if ((first.flags & style_flag::kResolved) || first.base == 0) return true;
  std::vector<u32> path{style};
  first.flags |= style_flag::kResolving;
  for (;;) {
    StyleDef& top = styles[path.back() - 1];
    if (top.base == 0) break;
    StyleDef& base = styles[top.base - 1];
    // For A based on B and B based on A, the path is A, B when the walk meets A again. B loses its
    // link and becomes the root, and A still inherits from B.
    if (base.flags & style_flag::kResolving) {
      top.base = 0;
      break;
    }
    const bool settled = (base.flags & style_flag::kResolved) || base.base == 0;
    // The sum is the depth the starting style would reach. With 3 styles on the path and a settled
    // base of depth 2, the top gets 3, the next 4 and the first 5. A base not yet settled adds
    // nothing, because its own chain is still to be walked.
    if (path.size() + (settled ? base.chainDepth : 0) > kMaxStyleChainDepth) {
      top.base = 0;
      break;
    }
    if (settled) break;
    base.flags |= style_flag::kResolving;
    path.push_back(top.base);
  }
  // Going from the top down, each base is complete before it is copied. Its tokens go in front so
  // that the style's own, applied later, override them. The masks are united because a character
  // style's record must also name the properties it inherits.
  for (size_t k = path.size(); k-- > 0;) {
    StyleDef& s = styles[path[k] - 1];
    if (s.base != 0) {
      const StyleDef& b = styles[s.base - 1];
      s.pPr.insert(s.pPr.begin(), b.pPr.begin(), b.pPr.end());
      s.rPr.insert(s.rPr.begin(), b.rPr.begin(), b.rPr.end());
      s.maskA |= b.maskA;
      s.maskB |= b.maskB;
      s.chainDepth = b.chainDepth + 1;
    }
    s.flags = (s.flags & ~style_flag::kResolving) | style_flag::kResolved;
  }
  return true;
}

// ---- styles as the text finds them

u32 CImport::FindStyleById(const std::u16string& id) const {
  const u32 n = styleIds.Find(id);
  // An unknown id is found as 0, and entry 0 is not given to a style, so the result is 0 for no
  // style.
  return n < stylesById.size() ? stylesById[n] : 0;
}

const StyleDef* CImport::StyleAt(u32 style) const {
  return style >= 1 && style <= styleCount ? &styles[style - 1] : nullptr;
}

const TokenList* CImport::StyleRunProperties(u32 style) const {
  const StyleDef* s = StyleAt(style);
  return s ? &s->rPr : nullptr;
}

u32 CImport::StyleHostNumber(u32 style) const {
  const StyleDef* s = StyleAt(style);
  return s ? s->hostNumber : 0;
}

u32 CImport::DefaultCharacterStyle() const { return defaultCharacterStyle; }

bool CImport::ApplyParagraphStyle(u32 style) {
  const StyleDef* s = StyleAt(style);
  if (!s) return false;
  // Set before the type is tested, so in the main story the built-in number is noted even for a
  // style whose formats are not applied.
  if (storyKind == kStoryMain) currentParagraph.style = s->builtIn;
  if (s->type != kStyleParagraph && s->type != kStyleTable) return false;
  CopyParaFormat(paraFormat, s->paraFormat);
  CopyCharFormat(charFormat, s->charFormat);
  paragraphState &= ~para_state::kStyleListLevel;
  // Both versions of the format are kept, with the list level's properties and without them. The
  // flag tells that the two copies belong to the current style, which is why it is cleared first
  // for a style without a list.
  if (s->listFreeFormat) {
    paragraphState |= para_state::kStyleListLevel;
    CopyParaFormat(styleListFormat, s->paraFormat);
    CopyParaFormat(styleListFreeFormat, *s->listFreeFormat);
  }
  return true;
}

void CImport::ReapplyParagraphStyleInTable() {
  if (paragraphState & para_state::kStyleApplied) return;
  paragraphState |= para_state::kStyleApplied;
  const StyleDef* s = StyleAt(paraFormat.style);
  if (!s) return;
  if (storyKind == kStoryMain) currentParagraph.style = s->builtIn;
  // In a table the formats started from the table style's: the paragraph style's own
  // lists go on top of them.
  if (story && story->tables.current) {
    if (s->listFreeFormat) {
      // The style's list level lies between the table's formats and the style's.
      CopyParaFormat(styleListFreeFormat, paraFormat);
      // The list-free copy is taken from the table's formats before the level is applied.
      // paraFormat then gets the level and, once more, the style's own list, so that the style
      // still overrides the level.
      ApplyParagraphProperties(styleListFreeFormat, s->pPr);
      if (const NumLevel* v = ListLevelOf(s->paraFormat.numId, s->paraFormat.level)) {
        ApplyParagraphProperties(paraFormat, v->pPr);
      }
      ApplyParagraphProperties(paraFormat, s->pPr);
      // The number and level are set before styleListFormat is copied, so both saved formats name
      // the same list.
      paraFormat.numId = styleListFreeFormat.numId;
      paraFormat.level = styleListFreeFormat.level;
      CopyParaFormat(styleListFormat, paraFormat);
      paragraphState |= para_state::kStyleListLevel;
    } else {
      ApplyParagraphProperties(paraFormat, s->pPr);
    }
    ApplyRunProps(charFormat, s->rPr, true);
  }
}

u32 CImport::ParagraphStyleFlags() const {
  const StyleDef* s = StyleAt(CurrentParagraphStyle());
  return s ? s->flags : 0;
}

void CImport::CopyTabsToParagraphStyle(const ParagraphFormatRecord& format, u32 written, bool flagOnly) {
  if (importFlags & import_flag::kReadingStyles) return;
  const u32 n = CurrentParagraphStyle();
  if (n < 1 || n > styleCount) return;
  StyleDef& s = styles[n - 1];
  // The flag is set even when no stops are copied, for flagOnly as well as for a style without a
  // record of its own.
  s.flags |= style_flag::kTabsCopied;
  if (flagOnly || !(s.flags & style_flag::kHostRecord)) return;
  // The document data holds the written records; the stops go into its copy.
  std::vector<u8>& records = assembly.docData.styles;
  // The sum is formed in 64 bits so that it cannot wrap, and the whole fixed part of the record
  // must lie inside the buffer before it is written to.
  if (static_cast<u64>(s.hostOffset) + style_record::kName > records.size()) return;
  CopyTabStopsToStyleRecord(records.data() + s.hostOffset, format, written != 0);
}

void CImport::ApplyConditionalFormatting() {
  if (cellConditionalMask == 0 || !story || !story->tables.current) return;
  const StyleDef* s = StyleAt(story->tables.current->style);
  if (!s || !s->conditional) return;
  // Keeps the parts that the style defines and the cell lies in, without the whole-table part.
  // With a paragraph mask of binary 0110, a run mask of 0010 and a cell mask of 0011, 0010
  // remains: one part, whose two lists are both applied.
  u32 m = (s->pPrCondMask | s->rPrCondMask) & ~kWholeTableBit & cellConditionalMask;
  for (u32 part : kConditionalPartOrder) {
    // Each part handled clears its bit, so the loop ends as soon as none is left. Where two parts
    // set the same property, the one later in kConditionalPartOrder wins, because it is applied on
    // top.
    if (m == 0) break;
    const u32 bit = kConditionalPartBits[part];
    if (!(m & bit)) continue;
    if (s->pPrCondMask & bit) ApplyParagraphProperties(paraFormat, (*s->conditional)[kCondPPr][part]);
    if (s->rPrCondMask & bit) ApplyRunProps(charFormat, (*s->conditional)[kCondRPr][part], false);
    m &= ~bit;
  }
}

}  // namespace qo
