// Reads the document settings part: the flags other readers consult, the default tab
// width, the document's separators, the theme colour mapping, the producer version and
// the document protection that the caller receives as the permission string.
#include "foundation/keywords.h"
#include "foundation/strings.h"
#include "import/import.h"
#include "markup/corenames.h"
#include "markup/measures.h"
#include "platform/lcid.h"

namespace qo {

namespace {

constexpr u32 kSettingsPass = 8;

// Rows are worked out at compile time and made signed, so handlers compare them directly with the
// rows of the frame and the cursor.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// w:clrSchemeMapping: the slot each attribute names.
struct MappedSlot {
  i32 attribute;
  u32 slot;
};
// The attribute names differ from the slot names in places: bg1 fills background1 and t2 fills
// text2.
constexpr MappedSlot kMappedSlots[] = {
    {Attr(u"accent1"), ThemeColorRow(u"accent1")},
    {Attr(u"accent2"), ThemeColorRow(u"accent2")},
    {Attr(u"accent3"), ThemeColorRow(u"accent3")},
    {Attr(u"accent4"), ThemeColorRow(u"accent4")},
    {Attr(u"accent5"), ThemeColorRow(u"accent5")},
    {Attr(u"accent6"), ThemeColorRow(u"accent6")},
    {Attr(u"bg1"), ThemeColorRow(u"background1")},
    {Attr(u"bg2"), ThemeColorRow(u"background2")},
    {Attr(u"followedHyperlink"), ThemeColorRow(u"followedHyperlink")},
    {Attr(u"hyperlink"), ThemeColorRow(u"hyperlink")},
    {Attr(u"t1"), ThemeColorRow(u"text1")},
    {Attr(u"t2"), ThemeColorRow(u"text2")},
};

// The words a mapping's value may name, sorted; each is the theme slot of that name.
constexpr const char16_t* kMappingValueWords[] = {
    u"accent1", u"accent2", u"accent3", u"accent4", u"accent5", u"accent6", u"dark1",
    u"dark2",   u"followedHyperlink", u"hyperlink", u"light1", u"light2",
};
constexpr u32 kMappingValueRows = sizeof kMappingValueWords / sizeof kMappingValueWords[0];
// The order is checked at build time, so a new word has to go in at its sorted place.
static_assert(IsStrictlySorted(kMappingValueWords, kMappingValueRows));

// Gives the word's row, or a negative number for a word the table lacks. The length comes from the
// array type, so it cannot drift from the table.
template <size_t N>
i32 WordIndex(const std::u16string& word, const char16_t* const (&table)[N]) {
  return FindKeywordN(std::u16string_view(word), table, static_cast<u32>(N), false);
}

// A signed decimal value; negative or not a number gives 0.
u32 SpinCountOf(const std::u16string& text) {
  i32 v = 0;
  if (!ParseInteger(text, &v) || v < 0) return 0;
  return static_cast<u32>(v);
}

}  // namespace

LocaleSeparators PlatformLocaleSeparators() {
  LocaleSeparators s;
  char16_t text[8];
  // The returned count includes the terminating zero: 0 is a failure and 1 an empty text, and both
  // keep the default of LocaleSeparators. Of a longer separator the first character is taken.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) > 1) s.decimalSymbol = text[0];
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, text, 8) > 1) s.thousands = text[0];
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, text, 8) > 1) s.list = text[0];
  return s;
}

// The document's decimal and list characters win over the locale's, with 0 meaning the document
// names none. The document has no thousands character of its own, so that one comes from the
// locale unless the document's pair points to another convention.
NumberSeparators SettleNumberSeparators(char16_t documentDecimal, char16_t documentList, const LocaleSeparators& locale) {
  const char16_t decimal = documentDecimal ? documentDecimal : locale.decimalSymbol;
  const char16_t list = documentList ? documentList : locale.list;
  char16_t thousands = locale.thousands;
  // With a locale of '.', ',' and ',' and a document of ',' and ';', the thousands character
  // becomes '.'; keeping the locale's would make it equal to the decimal character. When both
  // characters match the locale, its thousands character stays, even an unusual one.
  if (decimal != locale.decimalSymbol || list != locale.list) {
    if (decimal == u'.' && list == u',') thousands = u',';
    if (decimal == u',' && list == u';') thousands = u'.';
  }
  NumberSeparators s;
  // Characters that are still 0 after document and locale fall back to '.', ',' and ','.
  s.decimalSymbol = decimal ? decimal : u'.';
  s.thousands = thousands ? thousands : u',';
  s.list = list ? list : u',';
  // False for exactly '.', ',' and ',', and true as soon as one of the three differs.
  s.own = !(s.decimalSymbol == u'.' && s.thousands == u',' && s.list == u',');
  return s;
}

void CImport::ImportSettingsPart() {
  CheckNoParse();
  const PartEntry& entry = parts[part_entry::kSettings];
  Part part;
  if (!entry.name.empty() && OpenPart(entry.name, part)) {
    std::vector<u8> xml;
    ReadPartBytes(part, xml);
    ParsePart(xml, kSettingsPass, AsChildHandler(&CImport::OnSettingsRoot));
  }
  // Must follow the parse, which collects the document's two characters. It also runs when there
  // is no settings part, so the locale's separators still reach the assembly.
  SettleNumberSeparators();
  ApplyNoteNumbering(footnoteProperties);
}

void CImport::SettleNumberSeparators() {
  // A locale given through the hooks replaces the user's system locale entirely.
  const LocaleSeparators locale = hooks.locale ? *hooks.locale : PlatformLocaleSeparators();
  // The qualifier is needed: inside the class the plain name finds this member and hides the free
  // function.
  numberSeparators = qo::SettleNumberSeparators(documentDecimalSymbol, documentListSeparator, locale);
  // The assembly and the block context hold their own copies, so a later change to
  // numberSeparators would have to be repeated in both.
  assembly.separators = numberSeparators;
  blockContext.separators = numberSeparators;
}

void CImport::OnSettingsRoot() {
  const ElementFrame& f = CurrentFrame();
  // Any other root gets neither the accepted flag nor a child handler from here, so its children
  // are not taken for settings.
  if (!IsWordNamespace(f.namespaceRow) || f.elementRow != Row(u"settings")) return;
  eventFlags |= kEventRootAccepted;
  InstallChildHandlers(AsChildHandler(&CImport::OnSettingsChild), &SaxReadingCore::RestoreParentHandler);
}

// Handles one child of w:settings. Simple settings are read from the attributes at once, while
// compat and footnotePr install a handler for their own children. An element that appears twice is
// applied twice, so for plain values the later one wins.
void CImport::OnSettingsChild() {
  const ElementFrame& f = CurrentFrame();
  const i32 row = f.elementRow;
  if (f.namespaceRow == static_cast<i32>(kNsZv24) && row == Row(u"zvVer")) {
    while (NextAttribute()) {
      if (attributeCursor.namespaceRow == static_cast<i32>(kNsZv24) && attributeCursor.attributeRow == kAttrVal) {
        TakeProducerVersion(attributeCursor.value, true);
        break;
      }
    }
    return;
  }
  if (f.namespaceRow == static_cast<i32>(kNsZv25) && row == Row(u"zvProtect")) {
    ReadProtectionExtension();
    return;
  }
  // The two extension elements have namespaces of their own, so they have to be tested before this
  // filter.
  if (!IsWordNamespace(f.namespaceRow)) return;
  // Clears as well as sets, so an element with an explicit off value undoes a bit that was on.
  auto setBit = [](u32& word, u32 bit, bool on) { word = on ? word | bit : word & ~bit; };
  if (row == Row(u"trackRevisions")) {
    setBit(revisionSettings, revision_setting::kTrackRevisions, ReadValOnOff());
  } else if (row == Row(u"doNotTrackFormatting")) {
    setBit(revisionSettings, revision_setting::kDoNotTrackFormatting, ReadValOnOff());
  } else if (row == Row(u"doNotTrackMoves")) {
    setBit(revisionSettings, revision_setting::kDoNotTrackMoves, ReadValOnOff());
  } else if (row == Row(u"evenAndOddHeaders")) {
    const bool on = ReadValOnOff();
    setBit(importFlags, import_flag::kEvenAndOddHeaders, on);
    assembly.evenAndOddHeaders = on;
  } else if (row == Row(u"bordersDoNotSurroundHeader")) {
    // The element says "do not surround" and the flag says "surrounds", hence the negation: an on
    // value clears the bit.
    setBit(settingsBorderFlags, page_border_flag::kSurroundsHeader, !ReadValOnOff());
  } else if (row == Row(u"bordersDoNotSurroundFooter")) {
    setBit(settingsBorderFlags, page_border_flag::kSurroundsFooter, !ReadValOnOff());
  } else if (row == Row(u"defaultTabStop")) {
    u32 width = kDefaultTabWidth;
    // A missing or unreadable measure gives the default width, set again because the reader was
    // handed the variable itself.
    if (!FindAttribute(kAttrVal) || !ReadTwipsMeasure(attributeCursor.value, &width)) width = kDefaultTabWidth;
    SetDefaultTabStops(width);
  } else if (row == Row(u"decimalSymbol") || row == Row(u"listSeparator")) {
    // An empty value is passed over, so the character stays 0 if none was read before and the
    // locale decides later.
    if (FindAttribute(kAttrVal) && !attributeCursor.value.empty()) {
      (row == Row(u"decimalSymbol") ? documentDecimalSymbol : documentListSeparator) = attributeCursor.value[0];
    }
  } else if (row == Row(u"documentProtection")) {
    ReadDocumentProtection();
  } else if (row == Row(u"compat")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnCompatChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"clrSchemeMapping")) {
    ReadColorSchemeMapping();
  } else if (row == Row(u"footnotePr")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnNotePropsInSettings), &SaxReadingCore::RestoreParentHandler);
  }
}

void CImport::OnCompatChild() {
  const ElementFrame& f = CurrentFrame();
  if (f.namespaceRow != kWordTransitional) return;
  if (f.elementRow == Row(u"doNotUseHTMLParagraphAutoSpacing")) {
    // An on value clears the flag; an off value leaves it as it is and does not set it.
    if (ReadValOnOff()) importFlags &= ~import_flag::kCompatibilityA;
  } else if (f.elementRow == Row(u"noTabHangInd")) {
    if (ReadValOnOff()) tabHangingIndent = false;
  }
}

void CImport::ReadDocumentProtection() {
  ProtectionInfo& p = protection;
  // A reference to the reader's cursor, so after each NextAttribute it shows the new attribute.
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    const i32 at = a.attributeRow;
    const std::u16string& v = a.value;
    if (at == Attr(u"edit")) {
      const i32 edit = WordIndex(v, kEditWords);
      // An unknown word counts as no edit restriction, whereas the lookups for provider type,
      // class and type keep their negative row.
      p.edit = edit < 0 ? kEditNone : edit;
    } else if (at == Attr(u"enforcement")) {
      p.enforcement = ParseValOnOff(v) ? 1 : 0;
    } else if (at == Attr(u"formatting")) {
      p.formatting = ParseValOnOff(v) ? 1 : 0;
    } else if (at == Attr(u"cryptProviderType")) {
      p.providerTypeRow = WordIndex(v, kProviderTypeWords);
    } else if (at == Attr(u"cryptAlgorithmClass")) {
      p.classRow = WordIndex(v, kAlgorithmClassWords);
    } else if (at == Attr(u"cryptAlgorithmType")) {
      p.typeRow = WordIndex(v, kAlgorithmTypeWords);
    } else if (at == Attr(u"cryptAlgorithmSid")) {
      i32 sid = 0;
      if (!ParseInteger(v, &sid)) sid = 0;
      p.SetAlgorithmSid(sid);
    } else if (at == Attr(u"cryptSpinCount") || at == Attr(u"spinCount")) {
      // Older and newer attribute names share one field, here as with hash and hashValue or salt
      // and saltValue. If an element carries both, the later one wins.
      p.spinCount = SpinCountOf(v);
    } else if (at == Attr(u"hash") || at == Attr(u"hashValue")) {
      p.SetHashValue(v);
    } else if (at == Attr(u"salt") || at == Attr(u"saltValue")) {
      p.SetSaltValue(v);
    } else if (at == Attr(u"algorithmName")) {
      p.SetAlgorithmName(v);
    } else if (at == Attr(u"algIdExt")) {
      p.SetAlgIdExt(v);
    } else if (at == Attr(u"cryptProviderTypeExt")) {
      p.SetProviderTypeExt(v);
    } else if (at == Attr(u"cryptProvider")) {
      p.cryptProvider = v;
    } else if (at == Attr(u"algIdExtSource")) {
      p.algIdExtSource = v;
    } else if (at == Attr(u"cryptProviderTypeExtSource")) {
      p.providerTypeExtSource = v;
    }
  }
  // The legacy key is still 0 here (zv25:zvProtect follows), so nothing is hashed.
  p.Complete(true);
}

// Reads what zv25:zvProtect adds to the document protection. The attributes may come in any order,
// so the key and its hash flag are collected first and applied together after the loop, while the
// unprotected mark and the permission bits are stored at once.
void CImport::ReadProtectionExtension() {
  const AttributeCursor& a = attributeCursor;
  bool hashOk = true;
  u32 legacyKey = 0;
  while (NextAttribute()) {
    if (a.namespaceRow != static_cast<i32>(kNsZv25)) continue;
    const i32 at = a.attributeRow;
    u32 v = 0;
    if (at == Attr(u"doceh")) {
      hashOk = ParseValOnOff(a.value);
    } else if (at == Attr(u"doch")) {
      if (!ParseUnsignedDigits(a.value, &legacyKey)) legacyKey = 0;
    } else if (at == Attr(u"none")) {
      unprotected = ParseValOnOff(a.value) ? 1 : 0;
    } else if (at == Attr(u"perm") && ParseUnsignedDigits(a.value, &v)) {
      // Keeps the low ten bits and always sets 0x400: 0x24 becomes 0x424 and 0xFFFF becomes 0x7FF.
      // ReturnResultHandles starts from this value.
      permissionFlags = (v & 0x3FF) | 0x400;
    }
  }
  // The key belongs to a w:documentProtection read before, never to one that follows.
  if (legacyKey != 0 && !protection.hashText.empty()) {
    protection.legacyKey = legacyKey;
    protection.hashOk = hashOk ? 1 : 0;
  }
}

void CImport::ReadColorSchemeMapping() {
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    const i32 value = WordIndex(a.value, kMappingValueWords);
    // An unknown colour word leaves the slot as it was.
    if (value < 0) continue;
    // The row is used below without a check, so each word in kMappingValueWords has to be a theme
    // colour name.
    const i32 from = FindThemeColor(kMappingValueWords[value]);
    for (const MappedSlot& m : kMappedSlots) {
      // For bg1="light1" the light1 slot is copied to background1. The copy takes the slots as
      // they stand now, so the theme colours must be in place before this part is parsed.
      if (m.attribute == a.attributeRow) CopyThemeColorSlot(themeColors, themeColorCache, m.slot, static_cast<u32>(from));
    }
  }
}

}  // namespace qo
