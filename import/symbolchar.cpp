// Symbol characters (w:sym, SYMBOL, check boxes): one character (or a surrogate pair)
// in its own format run, in the symbol font when one is named, with the run's format
// restored after it.
#include "import/import.h"

namespace qo {

void CImport::OutputSymbolChar(char16_t ch, u32 fontIndex, u32 size, bool checkBox) {
  OutputSymbolText(&ch, 1, fontIndex, size, checkBox);
}

void CImport::OutputSymbolText(const char16_t* text, i32 count, u32 fontIndex, u32 size, bool checkBox) {
  FlushCharFormat(0);
  const CharFormat kept = charFormat;
  charFormat.flags &= ~char_flag::kCaps;  // capitals would change the symbol
  u8 fontCharset = 0;
  if (fontIndex != 0 && fontIndex <= fontList.fonts.size()) {
    RunFonts& fonts = charFormat.fonts;
    fonts.ascii = fonts.eastAsia = fonts.hAnsi = fonts.cs = fontIndex - 1;
    fonts.asciiTheme = fonts.hAnsiTheme = -1;
    fontCharset = fontList.fonts[fontIndex - 1].Charset();
  } else {
    fontIndex = 0;
    checkBoxRequested = checkBox;
  }
  std::u16string units(text, static_cast<size_t>(count));
  for (char16_t& c : units) c = PrepareSymbolChar(c, fontIndex, fontCharset).c;
  if (size != 0) charFormat.size = charFormat.sizeCs = size;
  OutputText(units.data(), count);
  FlushCharFormat(0);
  charFormat = kept;
}

}  // namespace qo
