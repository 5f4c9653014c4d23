// Which of a run's four fonts a character takes, and the charset and code page the
// host format records for it; the charset answers are cached per import. Also the
// character a symbol font gets for w:sym, check boxes and SYMBOL fields.
#pragma once

#include <functional>
#include <vector>

#include "import/fonts.h"
#include "platform/winapi.h"

namespace qo {

// Slots in the order of w:rFonts' indexes; language selectors of the three w:lang values.
constexpr u32 kSlotAscii = 0;
constexpr u32 kSlotEastAsia = 1;
constexpr u32 kSlotHAnsi = 2;
constexpr u32 kSlotCs = 3;
constexpr u32 kLanguageVal = 0;
constexpr u32 kLanguageEastAsia = 1;
constexpr u32 kLanguageBidi = 2;
constexpr u32 kHintEastAsia = 2;
constexpr u32 kThemeFontSlotCount = 8;
constexpr u32 kNoThemeFont = 0xFFFFFFFF;
// The charset of a selection that has chosen nothing yet, so the first character
// always counts as a change.
constexpr u8 kNoCharset = 0xFF;
constexpr u8 kHebrewCharset = 177;
constexpr u8 kArabicCharset = 178;
constexpr u8 kMacCharset = 77;
constexpr u32 kMacCodePagePlaceholder = 2;  // CP_MACCP until 10000 is found valid
constexpr u32 kMacCodePage = 10000;

struct FontSelection {
  u32 slot = kSlotAscii;
  u32 languageSelector = kLanguageVal;
  u32 fontIndex = 0;  // 0-based
  u32 codePage = 0;
  u32 codePageInEffect = 0;
  u32 signatureBit = 0;  // the FONTSIGNATURE code-page bit of codePage
  u16 languageId = 0;
  u8 charset = kNoCharset;  // written to the host format
  u8 fontCharset = 0;       // the font-list entry's
};

// What the run's properties say about fonts (the character format's w:rFonts, w:lang,
// w:cs and w:rtl), in slot order.
struct RunFontContext {
  u32 fonts[4] = {0, 0, 0, 0};           // 0-based font-list positions
  i32 themes[4] = {-1, -1, -1, -1};      // theme font slots, -1 none
  u32 hint = 1;                          // 2: eastAsia
  u32 languages[3] = {1024, 1024, 1024};  // val, eastAsia, bidi
  bool complexScript = false;
  bool rightToLeft = false;
  bool symbolChar = false;
  bool checkBoxRequested = false;  // set for one character by the symbol output
};

struct CharsetCodePage {
  u32 codePage;
  u32 signatureBit;
  u8 charset;
};

// The import's code pages: the default (GetACP), the Mac page, the installed and the
// default signature bits, and the charset answers found so far.
struct CodePageState {
  u32 defaultCodePage = 0;
  u32 macCodePage = kMacCodePagePlaceholder;
  bool macCodePageChecked = false;
  u32 installedBits = 0;
  u32 defaultBit = 0;
  std::vector<CharsetCodePage> cache;
};

// Fills the code pages and bits as the import object does when it is made.
void InitCodePageBits(CodePageState& state);

// From sel.fontCharset: sel.charset, sel.codePage and sel.signatureBit.
void CodePageForCharset(FontSelection& sel, CodePageState& state);

// The FONTSIGNATURE bits of the pages that encode c strictly (generated data); 0 for
// the characters outside U+00A0..U+06FF, U+0E00..U+0E7F, U+2000..U+20CF, U+2116, U+2122.
u32 CodePageMask(char16_t c);

// The slot a character takes outside complex-script and right-to-left runs.
u32 SlotForChar(char16_t c, const RunFontContext& run, const FontList& fonts);

// What the choice reads besides the run.
struct FontSlotContext {
  FontList* fonts = nullptr;
  const u32* themeFontSlots = nullptr;  // eight positions, or null before the theme step
  CodePageState* codePages = nullptr;
  bool readingStyles = false;
  // The charset of the current story's last character format; asked only for a
  // right-to-left run whose language names no script.
  std::function<u8()> lastStoryCharset;
};

struct FontChoice {
  FontSelection selection;
  bool changed;  // the current character format must end before it is stored
};

// The selection for c given the one in force; clears run.checkBoxRequested. The caller
// ends its character format when the choice changed, then stores the selection.
FontChoice ChooseFontForChar(char16_t c, RunFontContext& run, const FontSelection& inForce, FontSlotContext& ctx);

// True when `choice`, made for c with `inForce` in force and run.checkBoxRequested
// clear, is a fixed point for every character below U+0080: c is one of them, the run
// is neither complex script nor right to left (their choice reads the character and
// the story), and the choice kept the selection in force unchanged. Such a character's
// choice reads the run and the selection only, so the run's next ASCII characters
// would choose the same again.
bool ChoiceSettlesAscii(char16_t c, const RunFontContext& run, const FontSelection& inForce, const FontChoice& choice);

// How the symbol output writes a character: in a symbol font the characters of
// U+F020..U+F0FF (and, with a symbol charset, those below U+0100) become the
// Windows-1252 reading of their low byte and are marked as symbol characters.
struct SymbolChar {
  char16_t c;
  bool symbol;
};
// fontIndex is 1-based, 0 when the run's fonts stay; fontCharset is that font's.
SymbolChar PrepareSymbolChar(char16_t c, u32 fontIndex, u8 fontCharset);

}  // namespace qo
