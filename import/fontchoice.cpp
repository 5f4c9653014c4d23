// The font of each stored character: the run's slots, languages and direction choose a
// font-list entry and the charset the host format records; a different answer ends
// the character format in force first.
#include <algorithm>

#include "import/import.h"
#include "platform/codepage.h"

namespace qo {

namespace {

constexpr u8 kOemCharset = 254;  // and above: a choice that names no host charset

}  // namespace

char16_t CImport::SelectFontForChar(char16_t ch) {
  SelectFontSettling(ch);
  return ch;
}

bool CImport::SelectFontSettling(char16_t ch) {
  const CharFormat& f = charFormat;
  RunFontContext run;
  run.fonts[kSlotAscii] = f.fonts.ascii;
  run.fonts[kSlotEastAsia] = f.fonts.eastAsia;
  run.fonts[kSlotHAnsi] = f.fonts.hAnsi;
  run.fonts[kSlotCs] = f.fonts.cs;
  run.themes[kSlotAscii] = f.fonts.asciiTheme;
  run.themes[kSlotEastAsia] = f.fonts.eastAsiaTheme;
  run.themes[kSlotHAnsi] = f.fonts.hAnsiTheme;
  run.themes[kSlotCs] = f.fonts.csTheme;
  run.hint = f.fonts.hint;
  run.languages[kLanguageVal] = f.lang;
  run.languages[kLanguageEastAsia] = f.langEastAsia;
  run.languages[kLanguageBidi] = f.langBidi;
  run.complexScript = (f.flags & char_flag::kComplexScript) != 0;
  run.rightToLeft = (f.flags & char_flag::kRtl) != 0;
  run.checkBoxRequested = checkBoxRequested;
  const bool checkBox = checkBoxRequested;
  checkBoxRequested = false;
  fontSlotContext.readingStyles = (importFlags & import_flag::kReadingStyles) != 0;
  const FontChoice choice = ChooseFontForChar(ch, run, fontSelection, fontSlotContext);
  const bool settles = !checkBox && ChoiceSettlesAscii(ch, run, fontSelection, choice);
  // The object's own first choice comes before any story exists.
  if (choice.changed && story) FlushCharFormat(0);
  fontSelection = choice.selection;
  return settles;
}

CharacterFormatRecord CImport::ChosenFontFormat() {
  const FontSelection& sel = fontSelection;
  if (sel.fontIndex >= fontList.fonts.size()) return CharacterFormatRecord{};
  const CharacterFormatRecord& head = fontList.fonts[sel.fontIndex].head;
  const u32 codePage = codePageState.defaultCodePage;
  ChosenFontCache& cache = chosenFont;
  if (cache.valid && cache.charset == sel.charset && cache.codePage == codePage && cache.head == head) {
    return cache.format;
  }
  CharacterFormatRecord rec = head;
  u8 charset = rec.U8(host_char_format::kCharset);
  if (charset == 0 && sel.charset < kOemCharset) charset = sel.charset;
  if (charset == kMacCharset || sel.charset == kOemCharset) charset = 0;
  rec.SetU8(host_char_format::kCharset, charset);
  // The host format's own face name is the wide one in the ANSI code page.
  const std::u16string face = fontList.fonts[sel.fontIndex].FaceName();
  char ansi[2 * font_record::kNameUnits] = {};
  const int n = WideCharToMultiByte(codePage, 0, face.data(), static_cast<int>(face.size()), ansi,
                                    static_cast<int>(sizeof ansi), nullptr, nullptr);
  const size_t kept = std::min<size_t>(n > 0 ? static_cast<size_t>(n) : 0, host_char_format::kFaceNameBytes - 1);
  for (size_t i = 0; i < host_char_format::kFaceNameBytes; ++i) {
    rec.SetU8(host_char_format::kFaceName + i, i < kept ? static_cast<u8>(ansi[i]) : 0);
  }
  cache = {true, head, sel.charset, codePage, rec};
  return rec;
}

// The charset of the format of the story's last run: a right-to-left run whose language
// names no script keeps Hebrew after Hebrew.
u8 CImport::LastStoryCharset() const {
  if (!story || story->runs.empty()) return 0;
  const u32 index = story->runs.back().FormatIndex();
  if (index == 0 || index > story->charFormats.size()) return 0;
  return story->charFormats[index - 1].U8(host_char_format::kCharset);
}

}  // namespace qo
