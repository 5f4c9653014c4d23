// Previews as metafiles: a PNG becomes one stretched DIB of its own size, the same for every
// encoding of the picture; what cannot be drawn gives no metafile.
#include "platform/olepreview.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/png.h"
#include "platform/wmf.h"
#include "tests/platform/pngfixtures.h"
#include "tests/platform/pngwriter.h"

namespace {

u16 At16(const std::vector<u8>& b, size_t o) { return static_cast<u16>(b[o] | (b[o + 1] << 8)); }
u32 At32(const std::vector<u8>& b, size_t o) { return At16(b, o) | (static_cast<u32>(At16(b, o + 2)) << 16); }

std::vector<u8> MetafileBytes(HMETAFILE mf) {
  const u32 n = GetMetaFileBitsEx(mf, 0, nullptr);
  std::vector<u8> bytes(n);
  EXPECT_EQ(GetMetaFileBitsEx(mf, n, bytes.data()), n);
  return bytes;
}

std::vector<u8> Render(const zvtest::PngFixture& f) {
  HMETAFILE mf = RenderImageToMetafile(f.bytes, f.size);
  EXPECT_NE(mf, nullptr) << f.name;
  if (mf == nullptr) return {};
  std::vector<u8> bytes = MetafileBytes(mf);
  EXPECT_TRUE(DeleteMetaFile(mf));
  return bytes;
}

TEST(OlePreview, PngBecomesOneStretchedDibOfItsSize) {
  const std::vector<u8> b = Render(zvtest::kEncodings3X2[0]);
  // Header 9 words; stretch mode 4, window origin 5, extent 5; STRETCHDIB 14 words of
  // parameters and 32 of DIB (a 40-byte header and two 12-byte rows); end 3.
  ASSERT_EQ(b.size(), 2u * (9 + 4 + 5 + 5 + 46 + 3));
  EXPECT_EQ(At16(b, 0), kMetaMemoryType);
  EXPECT_EQ(At16(b, 2), 9);
  EXPECT_EQ(At16(b, 4), kMetaVersion);
  EXPECT_EQ(At32(b, 6), b.size() / 2);
  EXPECT_EQ(At32(b, 12), 46u);

  const struct {
    u32 words;
    u16 function;
    std::vector<u16> params;
  } records[] = {
      {4, META_SETSTRETCHBLTMODE, {COLORONCOLOR}},
      {5, META_SETWINDOWORG, {0, 0}},
      {5, META_SETWINDOWEXT, {2, 3}},  // height, then width
      // rop (two words), usage, then source height, width, y, x and destination likewise.
      {46, META_STRETCHDIB, {0x0020, 0x00CC, DIB_RGB_COLORS, 2, 3, 0, 0, 2, 3, 0, 0}},
      {3, META_EOF, {}},
  };
  size_t o = kMetaHeaderBytes;
  for (const auto& r : records) {
    ASSERT_EQ(At32(b, o), r.words) << std::hex << r.function;
    EXPECT_EQ(At16(b, o + 4), r.function);
    for (size_t i = 0; i < r.params.size(); ++i) EXPECT_EQ(At16(b, o + 6 + 2 * i), r.params[i]) << r.function << i;
    o += r.words * 2;
  }
  EXPECT_EQ(o, b.size());

  // The DIB: a top-down 24-bit header, then rows of 9 BGR bytes padded to 12.
  const size_t dib = kMetaHeaderBytes + 2 * (4 + 5 + 5) + 28;
  EXPECT_EQ(At32(b, dib), kBitmapInfoHeaderBytes);
  EXPECT_EQ(static_cast<i32>(At32(b, dib + 4)), 3);
  EXPECT_EQ(static_cast<i32>(At32(b, dib + 8)), -2);
  EXPECT_EQ(At16(b, dib + 12), 1);
  EXPECT_EQ(At16(b, dib + 14), 24);
  EXPECT_EQ(At32(b, dib + 16), BI_RGB);
  const std::vector<u8> rows = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,  // red, green, blue
                                3, 2, 1, 255, 255, 255, 32, 64, 128, 0, 0, 0};
  EXPECT_EQ(std::vector<u8>(b.begin() + dib + 40, b.begin() + dib + 64), rows);

  // The bytes make a metafile again.
  HMETAFILE again = SetMetaFileBitsEx(static_cast<u32>(b.size()), b.data());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(MetafileBytes(again), b);
  EXPECT_TRUE(DeleteMetaFile(again));
}

TEST(OlePreview, EveryEncodingDrawsTheSameMetafile) {
  for (const zvtest::PngPicture& picture : zvtest::kPngPictures) {
    const std::vector<u8> twin = Render(picture.encodings[0]);
    ASSERT_FALSE(twin.empty()) << picture.name;
    for (size_t i = 1; i < picture.encodingCount; ++i)
      EXPECT_EQ(Render(picture.encodings[i]), twin) << picture.encodings[i].name;
  }
}

TEST(OlePreview, NothingThatCannotBeDrawnGivesAMetafile) {
  const std::vector<u8> wide = zvtest::MakeRgbPng(kMaxPngSide + 1, 1, zvtest::PngRows::kZeros);
  EXPECT_EQ(RenderImageToMetafile(wide.data(), wide.size()), nullptr);
  const std::vector<u8> bare = zvtest::MakeRgbPng(3, 2, zvtest::PngRows::kNone);
  EXPECT_EQ(RenderImageToMetafile(bare.data(), bare.size()), nullptr);
  const u8 text[] = "not a picture";
  EXPECT_EQ(RenderImageToMetafile(text, sizeof text), nullptr);
  EXPECT_EQ(RenderImageToMetafile(nullptr, 0), nullptr);

  // An enhanced metafile of a header and its end record: no converter, so no metafile.
  std::vector<u8> emf(108 + 20, 0);
  emf[0] = 1;      // EMR_HEADER
  emf[4] = 108;    // its size
  emf[40] = ' ';   // signature " EMF"
  emf[41] = 'E';
  emf[42] = 'M';
  emf[43] = 'F';
  emf[46] = 1;     // version 0x10000
  emf[48] = 128;   // total bytes
  emf[52] = 2;     // records
  emf[108] = 14;   // EMR_EOF
  emf[112] = 20;
  EXPECT_EQ(ConvertMetafilePresentation(emf.data(), emf.size()), nullptr);
}

}  // namespace
