// The font list over the system's font service: the one test that depends on the
// fonts of the machine, so it asks only for a face the setup installs.
#include <gtest/gtest.h>

#include "import/fonts.h"

// fontconfig keeps a few blocks of its first initialisation for the life of the
// process; they are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace {

using namespace qo;

TEST(FontServiceSmoke, InstalledAndMissingFaces) {
  FontList list(&SystemFontService());
  const u32 installed = list.FindOrAddFont(u"DejaVu Sans");
  const u32 missing = list.FindOrAddFont(u"No Such Face 1234");
  list.SettleDefaultFonts();
  const FontRecord& dejavu = list.fonts[installed - 1];
  EXPECT_EQ(dejavu.queried, 1);
  EXPECT_EQ(dejavu.signatureValid, 1);
  EXPECT_NE(dejavu.signature.fsCsb[0] & 1u, 0u);  // Latin 1
  const FontRecord& none = list.fonts[missing - 1];
  EXPECT_EQ(none.queried, 1);
  EXPECT_EQ(none.signatureValid, 0);
  EXPECT_EQ(none.hasCheckBoxGlyphs, 0);
  // Whatever the machine has, the defaults are in place.
  EXPECT_EQ(list.fonts[list.defaultFontIndex].FaceName(), u"Times New Roman");
  if (list.checkBoxFont != 0) {
    EXPECT_EQ(list.fonts[list.checkBoxFont - 1].hasCheckBoxGlyphs, 1);
  }
}

}  // namespace
