// The font table part: outside XML read into the document's font list, then the
// default fonts settled over it, as the import does.
#include <cstdint>

#include "foundation/errors.h"
#include "import/fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qo::FontList fonts;
  try {
    qo::FontTableReader(fonts).Read(data, size);
  } catch (const qo::exception&) {
    return 0;
  }
  fonts.SettleDefaultFonts();
  if (fonts.defaultFontIndex >= fonts.fonts.size()) __builtin_trap();
  return 0;
}
