// The font slot, charset and code page of each character of run text.
#include "import/fontslots.h"

#include <array>
#include <iterator>

#include "foundation/codepages.h"
#include "platform/codepage.h"
#include "platform/lcid.h"

namespace qo {

namespace {

// Picks, for one character at a time, a font of the run and then the charset, code page and
// signature bit that go with it. ChooseFontForChar drives the work: SlotForChar names the slot
// from a range table, CodePageForCharset answers for fonts with a nonzero charset, and
// right-to-left rules may then override the result. The new selection is compared with the one in
// force but is not stored here. InitCodePageBits must have filled the shared CodePageState first,
// since the choice masks candidate code pages with its installed and default bits.
constexpr u16 kChineseTraditional = 0x0404;
constexpr u16 kChineseSimplified = 0x0804;
constexpr u8 kChineseGbCharset = 134;
constexpr u8 kChineseBig5Charset = 136;
constexpr u32 kLatinCodePage = 1252;
constexpr u32 kLatinBit = 0x1;
constexpr u32 kHebrewCodePage = 1255;
constexpr u32 kHebrewBit = 0x20;
constexpr u32 kArabicCodePage = 1256;
constexpr u32 kArabicBit = 0x40;

enum class SlotRule : u8 {
  kAscii,
  kHAnsi,
  kEastAsia,
  kEastAsiaWithHint,   // hAnsi; eastAsia with the eastAsia hint
  kLatin1,             // hAnsi; with the hint by the Latin-1 hint table
  kLatinExtended,      // hAnsi; with the hint eastAsia for Chinese or a Chinese eastAsia font
  kLatinAdditional,    // hAnsi; with the hint eastAsia for Chinese
};

struct SlotRange {
  char16_t first;  // the range runs to the next row's first - 1
  SlotRule rule;
};

// A row gives just its start, so adding one also shortens the range before it. U+3100 falls in the
// row at 0x2FF0 and takes eastAsia, while U+31A0 starts the next row and takes hAnsi. The last row
// runs to U+FFFF.
constexpr SlotRange kSlotRanges[] = {
    {0x0000, SlotRule::kAscii},         {0x0080, SlotRule::kHAnsi},
    {0x00A0, SlotRule::kLatin1},        {0x0100, SlotRule::kLatinExtended},
    {0x02B0, SlotRule::kEastAsiaWithHint}, {0x0500, SlotRule::kHAnsi},
    {0x0590, SlotRule::kAscii},         {0x07C0, SlotRule::kHAnsi},
    {0x1100, SlotRule::kEastAsia},      {0x1200, SlotRule::kHAnsi},
    {0x1E00, SlotRule::kLatinAdditional}, {0x1F00, SlotRule::kHAnsi},
    {0x2000, SlotRule::kEastAsiaWithHint}, {0x27C0, SlotRule::kHAnsi},
    {0x2E80, SlotRule::kEastAsiaWithHint}, {0x2F00, SlotRule::kEastAsia},
    {0x2FE0, SlotRule::kHAnsi},         {0x2FF0, SlotRule::kEastAsia},
    {0x31A0, SlotRule::kHAnsi},         {0x3200, SlotRule::kEastAsia},
    {0x4DC0, SlotRule::kHAnsi},         {0x4E00, SlotRule::kEastAsia},
    {0x9FB0, SlotRule::kHAnsi},         {0xA000, SlotRule::kEastAsia},
    {0xA4D0, SlotRule::kHAnsi},         {0xAC00, SlotRule::kEastAsia},
    {0xD7B0, SlotRule::kHAnsi},         {0xD800, SlotRule::kEastAsia},
    {0xE000, SlotRule::kEastAsiaWithHint}, {0xF900, SlotRule::kEastAsia},
    {0xFB00, SlotRule::kEastAsiaWithHint}, {0xFB1D, SlotRule::kAscii},
    {0xFE00, SlotRule::kHAnsi},         {0xFE30, SlotRule::kEastAsia},
    {0xFE70, SlotRule::kAscii},         {0xFEFF, SlotRule::kHAnsi},
    {0xFF00, SlotRule::kEastAsia},      {0xFFF0, SlotRule::kHAnsi},
};

// RuleFor's binary search depends on both conditions: strictly rising starts, and a first row at 0
// so that no character lies before the table. Checking them at compile time makes a misplaced row
// a build error.
constexpr bool SlotRangesAscend() {
  for (size_t i = 0; i + 1 < std::size(kSlotRanges); ++i) {
    if (kSlotRanges[i].first >= kSlotRanges[i + 1].first) return false;
  }
  return kSlotRanges[0].first == 0;
}
static_assert(SlotRangesAscend());

// U+00A0..U+00FF with the eastAsia hint: 1 eastAsia, 2 eastAsia for Chinese, 0 hAnsi.
constexpr std::array<u8, 96> MakeLatin1Hints() {
  // The index is the distance from U+00A0, so U+00D7 sets t[0x37]. Entries not named below stay 0
  // and mean hAnsi even with the hint.
  std::array<u8, 96> t{};
  for (char16_t c : {0xA1, 0xA4, 0xA7, 0xA8, 0xAA, 0xAD, 0xAF, 0xD7, 0xF7}) t[c - 0xA0] = 1;
  for (char16_t c = 0xB0; c <= 0xB4; ++c) t[c - 0xA0] = 1;
  for (char16_t c = 0xB6; c <= 0xBA; ++c) t[c - 0xA0] = 1;
  for (char16_t c = 0xBC; c <= 0xBF; ++c) t[c - 0xA0] = 1;
  for (char16_t c : {0xE0, 0xE1, 0xE8, 0xE9, 0xEA, 0xEC, 0xED, 0xF2, 0xF3, 0xF9, 0xFA, 0xFC}) t[c - 0xA0] = 2;
  return t;
}
constexpr std::array<u8, 96> kLatin1Hints = MakeLatin1Hints();

// Row lo starts at or before c, and row hi, when it is not the table's end, starts after c. When
// the two are neighbours, lo is the row that holds c: U+0416 ends on the row at 0x02B0, because
// the next one starts at 0x0500.
SlotRule RuleFor(char16_t c) {
  size_t lo = 0;
  size_t hi = std::size(kSlotRanges);
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (kSlotRanges[mid].first <= c) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return kSlotRanges[lo].rule;
}

// Null stands for an index outside the list, so callers must test the result.
const FontRecord* Entry(const FontList& fonts, u32 index) {
  return index < fonts.fonts.size() ? &fonts.fonts[index] : nullptr;
}

void SetHebrew(FontSelection& s) {
  s.charset = kHebrewCharset;
  s.codePage = kHebrewCodePage;
  s.signatureBit = kHebrewBit;
}

void SetArabic(FontSelection& s) {
  s.charset = kArabicCharset;
  s.codePage = kArabicCodePage;
  s.signatureBit = kArabicBit;
}

void SetLatin(FontSelection& s) {
  s.charset = 0;
  s.codePage = kLatinCodePage;
  s.signatureBit = kLatinBit;
}

// 177 or 178 from the language's default ANSI code page, else 0.
u8 RtlCharsetOfLanguage(u16 language) {
  char16_t text[16]{};
  // The system gives the code page as decimal text, which the loop below turns into a number up to
  // the first non-digit. For a Hebrew language "1255" becomes 1255 and translates to charset 177.
  // A failed query or translation returns 0, which leaves the decision to the caller.
  if (GetLocaleInfoW(language, LOCALE_IDEFAULTANSICODEPAGE, text, 16) <= 0) return 0;
  u32 codePage = 0;
  for (const char16_t* p = text; *p >= u'0' && *p <= u'9'; ++p) codePage = codePage * 10 + (*p - u'0');
  CHARSETINFO info{};
  if (!TranslateCharsetInfo(codePage, &info, TCI_SRCCODEPAGE)) return 0;
  return info.ciCharset == kHebrewCharset || info.ciCharset == kArabicCharset ? static_cast<u8>(info.ciCharset) : 0;
}

}  // namespace

void InitCodePageBits(CodePageState& state) {
  state.defaultCodePage = GetACP();
  state.installedBits = GetInstalledCodePageBits();
  const u32 bit = CodePageToSignatureBit(state.defaultCodePage);
  // A default page whose bit is not installed counts as no default, so ChooseFontForChar cannot
  // prefer it.
  state.defaultBit = (bit & state.installedBits) != 0 ? bit : 0;
}

// A charset is looked up in the cache first and worked out just on a miss, which then adds an
// entry. Three fields of sel are written; its font, slot and language stay as they were.
void CodePageForCharset(FontSelection& sel, CodePageState& state) {
  const u8 c = sel.fontCharset;
  // The search runs from the back, so the newest entries are met first. An entry with code page 0
  // does not count as an answer.
  for (auto it = state.cache.rbegin(); it != state.cache.rend(); ++it) {
    if (it->charset == c && it->codePage != 0) {
      sel.charset = c;
      sel.codePage = it->codePage;
      sel.signatureBit = it->signatureBit;
      return;
    }
  }
  u32 codePage = state.defaultCodePage;
  u32 bit = 0;
  if (c == SYMBOL_CHARSET) {
    codePage = kLatinCodePage;
  } else {
    CHARSETINFO info{};
    if (TranslateCharsetInfo(c, &info, TCI_SRCCHARSET)) {
      // A charset whose page the system cannot use keeps the default code page set above.
      if (IsValidCodePage(info.ciACP)) codePage = info.ciACP;
    } else if (c == kMacCharset) {
      // The Mac page is tested once per state. Until it is found valid, macCodePage holds the
      // placeholder 2.
      if (!state.macCodePageChecked) {
        state.macCodePageChecked = true;
        if (IsValidCodePage(kMacCodePage)) state.macCodePage = kMacCodePage;
      }
      codePage = state.macCodePage;
      bit = 0xFFFFFFFF;
    }
  }
  // A page without a signature bit leaves the earlier value standing: all ones for the Mac
  // charset, otherwise 0.
  if (const u32 found = CodePageToSignatureBit(codePage); found != 0) bit = found;
  const CharsetCodePage entry{codePage, bit, c};
  // Symbol answers go to the front, which the backward search reaches last.
  if (c == SYMBOL_CHARSET) {
    state.cache.insert(state.cache.begin(), entry);
  } else {
    state.cache.push_back(entry);
  }
  sel.charset = c;
  sel.codePage = codePage;
  sel.signatureBit = bit;
}

u32 SlotForChar(char16_t c, const RunFontContext& run, const FontList& fonts) {
  if (c < 0x80) return kSlotAscii;
  const bool hint = run.hint == kHintEastAsia;
  const u32 eastAsiaLanguage = run.languages[kLanguageEastAsia];
  // The comparison is with these two whole language ids, so 0x0C04 does not count as Chinese here.
  const bool chinese = eastAsiaLanguage == kChineseTraditional || eastAsiaLanguage == kChineseSimplified;
  switch (RuleFor(c)) {
    case SlotRule::kAscii: return kSlotAscii;
    case SlotRule::kHAnsi: return kSlotHAnsi;
    case SlotRule::kEastAsia: return kSlotEastAsia;
    case SlotRule::kEastAsiaWithHint: return hint ? kSlotEastAsia : kSlotHAnsi;
    case SlotRule::kLatin1: {
      if (!hint) return kSlotHAnsi;
      // The kLatin1 row covers exactly U+00A0 to U+00FF, which keeps the index within the 96
      // entries. U+00E9 has value 2 and so takes eastAsia with the hint just when the language is
      // Chinese.
      const u8 v = kLatin1Hints[c - 0xA0];
      return v == 1 || (v == 2 && chinese) ? kSlotEastAsia : kSlotHAnsi;
    }
    case SlotRule::kLatinExtended: {
      if (!hint) return kSlotHAnsi;
      // This looks at the run's own eastAsia font; a theme font replaces it later, in
      // ChooseFontForChar, and has no say here.
      const FontRecord* ea = Entry(fonts, run.fonts[kSlotEastAsia]);
      const bool chineseFont = ea && (ea->Charset() == kChineseGbCharset || ea->Charset() == kChineseBig5Charset);
      return chinese || chineseFont ? kSlotEastAsia : kSlotHAnsi;
    }
    case SlotRule::kLatinAdditional: return hint && chinese ? kSlotEastAsia : kSlotHAnsi;
  }
  return kSlotHAnsi;
}

// The steps build on one another: the slot picks the font and language, the font gives the
// charset, and the right-to-left step may replace that charset. ctx.fonts and ctx.codePages must
// not be null. Besides the run's check-box request, the call can change the font entry it queries
// and the charset cache.
FontChoice ChooseFontForChar(char16_t c, RunFontContext& run, const FontSelection& inForce, FontSlotContext& ctx) {
  FontList& fonts = *ctx.fonts;
  FontSelection s;
  // 1. Slot.
  u8 r = 0;
  // Complex-script and right-to-left runs use the cs slot whatever the character is. In other runs
  // r stays 0 below U+0590.
  if (run.complexScript || run.rightToLeft) {
    s.slot = kSlotCs;
    s.languageSelector = kLanguageBidi;
    r = GetRtlCharset(c);
  } else {
    s.slot = SlotForChar(c, run, fonts);
    s.languageSelector = s.slot == kSlotEastAsia ? kLanguageEastAsia : kLanguageVal;
    if (c >= 0x0590) r = GetRtlCharset(c);
  }
  // 2. Font.
  const i32 theme = run.themes[s.slot];
  s.fontIndex = run.fonts[s.slot];
  if (theme >= 0 && static_cast<u32>(theme) < kThemeFontSlotCount && ctx.themeFontSlots &&
      ctx.themeFontSlots[theme] != kNoThemeFont) {
    s.fontIndex = ctx.themeFontSlots[theme];
  }
  // An index past the list falls back to the default font. If that is past it too, entry is null
  // and the font charset is 0.
  if (s.fontIndex >= fonts.fonts.size()) s.fontIndex = fonts.defaultFontIndex;
  FontRecord* entry = s.fontIndex < fonts.fonts.size() ? &fonts.fonts[s.fontIndex] : nullptr;
  s.fontCharset = entry ? entry->Charset() : 0;
  s.languageId = static_cast<u16>(run.languages[s.languageSelector]);
  // 3. A check box in a font without the ballot-box glyphs takes the check-box font.
  if (run.checkBoxRequested) {
    // Cleared even when the font turns out to have the glyphs, so the request serves one
    // character.
    run.checkBoxRequested = false;
    if (entry && !entry->queried) QueryFontInfo(*entry, fonts.service);
    if (entry && !entry->hasCheckBoxGlyphs && fonts.checkBoxFont != 0 && fonts.checkBoxFont <= fonts.fonts.size()) {
      // checkBoxFont counts from 1 with 0 for none, hence the bound with <= above: 3 means list
      // position 2.
      s.fontIndex = fonts.checkBoxFont - 1;
      s.fontCharset = fonts.checkBoxCharset;
      entry = &fonts.fonts[s.fontIndex];
    }
  }
  // 4. Charset.
  const bool same =
      s.fontIndex == inForce.fontIndex && s.languageId == inForce.languageId && s.fontCharset == inForce.fontCharset;
  // Below U+00A0 a charset-0 font keeps the charset in force only when that is this
  // font's: another font's (a CJK font's before Latin text) would misname this one.
  const bool keepBelowLatin1 = c < 0xA0 && s.fontIndex == inForce.fontIndex && inForce.charset != kNoCharset;
  if (!same && s.fontCharset != 0) {
    CodePageForCharset(s, *ctx.codePages);
  } else if ((same && s.fontCharset != 0) || keepBelowLatin1) {
    // What is carried over may be a charset that step 5 set for an earlier character; step 5 below
    // looks at it again for this one.
    s.charset = inForce.charset;
    s.codePage = inForce.codePage;
    s.signatureBit = inForce.signatureBit;
  } else {
    // Latin is the answer unless the signature test below finds better. That test keeps the pages
    // that encode c, are installed and are claimed by the font.
    SetLatin(s);
    u32 m = entry && entry->signatureValid ? CodePageMask(c) : 0;
    if (m != 0) {
      m &= ctx.codePages->installedBits & entry->signature.fsCsb[0];
      if (m != 0) {
        // Keeping a charset that already covers the character avoids a needless format change.
        if (inForce.fontIndex == s.fontIndex && (inForce.signatureBit & m) != 0) {
          s.charset = inForce.charset;
          s.codePage = inForce.codePage;
          s.signatureBit = inForce.signatureBit;
        } else if ((m & kLatinBit) == 0) {
          const u32 preferred = ctx.codePages->defaultBit & m;
          FindCharsetBySignature(preferred != 0 ? preferred : m, &s.codePage, &s.charset, &s.signatureBit);
        }
      }
    }
  }
  // 5. Right to left.
  bool forceChange = false;
  // The character has no right-to-left charset of its own, as with a digit or space, so the run's
  // language decides between Hebrew and Arabic.
  if (r == 0 && run.rightToLeft) {
    if (!ctx.readingStyles && s.charset != kHebrewCharset && s.charset != kArabicCharset &&
        s.charset != SYMBOL_CHARSET) {
      const u16 language = s.languageId;
      // The low ten bits are the primary language: 0x040D gives 13 for Hebrew, 0x0401 gives 1 for
      // Arabic and 0x0429 gives 41 for Persian.
      const u16 primary = language & 0x3FF;
      const bool consulted = language != 0 && language != 0x0400 && language != 0xFFFF;
      u8 rtl = 0;
      if (consulted && primary == 13) {
        rtl = kHebrewCharset;
      } else if (consulted && (primary == 1 || primary == 41)) {
        rtl = kArabicCharset;
      } else if (consulted) {
        rtl = RtlCharsetOfLanguage(language);
      }
      // With no answer from the language, the story's last charset decides. Anything but Hebrew
      // there, or no callback, means Arabic.
      if (rtl == 0) rtl = ctx.lastStoryCharset && ctx.lastStoryCharset() == kHebrewCharset ? kHebrewCharset : kArabicCharset;
      if (rtl == kHebrewCharset) {
        SetHebrew(s);
      } else {
        SetArabic(s);
      }
    }
  } else if (r == 0) {
    if (s.charset == kHebrewCharset || s.charset == kArabicCharset) {
      SetLatin(s);
      // In a Hebrew or Arabic font the format ends here even if font, charset and language all
      // equal those in force.
      if (s.fontCharset == kHebrewCharset || s.fontCharset == kArabicCharset) forceChange = true;
    }
  } else if (r != s.charset) {
    if (r == kHebrewCharset) {
      SetHebrew(s);
    } else {
      SetArabic(s);
    }
  }
  // 6. Changed or not.
  s.codePageInEffect = s.codePage;
  // Slot, code page and signature bit are not compared, so an unchanged choice can still differ
  // from inForce in them.
  const bool unchanged = !forceChange && s.fontIndex == inForce.fontIndex && s.charset == inForce.charset &&
                         s.languageId == inForce.languageId;
  return {s, !unchanged};
}

bool ChoiceSettlesAscii(char16_t c, const RunFontContext& run, const FontSelection& inForce, const FontChoice& choice) {
  // The unchanged flag is not enough, so the fields are compared one by one. After an eastAsia
  // character, an "a" in the same font and language may leave the format unchanged yet move the
  // slot from 1 to 0. A field added to FontSelection belongs in this comparison too.
  if (c >= 0x80 || run.complexScript || run.rightToLeft || choice.changed) return false;
  const FontSelection& s = choice.selection;
  return s.slot == inForce.slot && s.languageSelector == inForce.languageSelector && s.fontIndex == inForce.fontIndex &&
         s.codePage == inForce.codePage && s.codePageInEffect == inForce.codePageInEffect &&
         s.signatureBit == inForce.signatureBit && s.languageId == inForce.languageId && s.charset == inForce.charset &&
         s.fontCharset == inForce.fontCharset;
}

SymbolChar PrepareSymbolChar(char16_t c, u32 fontIndex, u8 fontCharset) {
  // Characters in this range are symbols even when fontIndex is 0.
  const bool privateSymbol = c >= 0xF020 && c <= 0xF0FF;
  const bool symbol = privateSymbol || (fontIndex != 0 && fontCharset == SYMBOL_CHARSET);
  if (!symbol) return {c, false};
  // U+F080 has the low byte 0x80 and becomes U+20AC. In a symbol font, a character from U+0100 up
  // and outside the private range is marked but not converted.
  if (privateSymbol || (fontIndex != 0 && c < 0x100)) c = Windows1252Table()[c & 0xFF];
  return {c, true};
}

}  // namespace qo
