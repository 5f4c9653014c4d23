// The system font service against a font the setup installs.
#include "platform/fontservice.h"

#include <gtest/gtest.h>

// fontconfig keeps a few blocks of its first initialisation for the life of the
// process; they are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace {

TEST(FontService, ResolvesInstalledFaceAndReadsItsNameTable) {
  FontService& fonts = SystemFontService();
  FontRequest request;
  request.faceName = u"dejavu sans";
  request.weight = 400;
  FontFace face;
  ASSERT_TRUE(fonts.Resolve(request, face));
  EXPECT_EQ(face.faceName, u"DejaVu Sans");
  EXPECT_TRUE(face.outline);
  EXPECT_EQ(face.weight, 400u);
  EXPECT_EQ(face.charset, ANSI_CHARSET);
  EXPECT_EQ(face.pitchAndFamily & 0xF0, FF_SWISS);
  EXPECT_NE(face.pitchAndFamily & TMPF_FIXED_PITCH, 0);  // variable pitch
  EXPECT_NE(face.signature.fsCsb[0] & 1u, 0u);
  EXPECT_EQ(face.panose[0], 2);  // Latin text

  std::vector<u8> name;
  ASSERT_TRUE(fonts.GetTable(face, kNameTableTag, name));
  ASSERT_GE(name.size(), 6u);
  EXPECT_EQ(name[0] << 8 | name[1], 0);  // format 0
  EXPECT_TRUE(fonts.HasGlyph(face, U'A'));
  EXPECT_FALSE(fonts.GetTable(face, 0x7A7A7A7A, name));
}

TEST(FontService, SubstitutesUnknownFaces) {
  FontRequest request;
  request.faceName = u"No Such Face 1234";
  FontFace face;
  ASSERT_TRUE(SystemFontService().Resolve(request, face));
  EXPECT_FALSE(face.faceName.empty());
  EXPECT_NE(face.faceName, request.faceName);
}

TEST(FontService, TakesFaceNamesLiterally) {
  // A pattern parser would read ":" and "," as syntax; the name must stay one family.
  FontRequest request;
  request.faceName = u"DejaVu Sans:bold,Mono";
  FontFace face;
  ASSERT_TRUE(SystemFontService().Resolve(request, face));
  EXPECT_NE(face.faceName, u"DejaVu Sans Mono");
}

}  // namespace
