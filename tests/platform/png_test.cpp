// The PNG decoder: every encoding of a picture gives the same top-down BGR rows, alpha is
// dropped without compositing, and sizes a metafile cannot carry or broken files fail.
#include "platform/png.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/pngfixtures.h"
#include "tests/platform/pngwriter.h"

namespace {

using zvtest::kPngPictures;

// The DIB rows a picture's RGB pixels make: B, G, R, padded with zeros to 4 bytes.
std::vector<u8> ExpectedRows(const zvtest::PngPicture& p) {
  // Rounds the row up to a multiple of 4: a width of 3 gives 9 bytes and a stride of 12, a width
  // of 2 gives 6 and 8.
  const u32 stride = (3 * p.width + 3) / 4 * 4;
  // The padding starts as zeros and is never written below, so comparing whole vectors also
  // requires zero padding from the decoder.
  std::vector<u8> rows(size_t{stride} * p.height, 0);
  for (u32 y = 0; y < p.height; ++y) {
    for (u32 x = 0; x < p.width; ++x) {
      // Source pixels are packed without row padding, so the two pointers advance differently from
      // row to row.
      const u8* rgb = p.rgb + 3 * (y * p.width + x);
      u8* bgr = rows.data() + y * stride + 3 * x;
      bgr[0] = rgb[2];
      bgr[1] = rgb[1];
      bgr[2] = rgb[0];
    }
  }
  return rows;
}

TEST(Png, EveryEncodingGivesTheRowsOfItsRgbTwin) {
  for (const zvtest::PngPicture& picture : kPngPictures) {
    const std::vector<u8> expected = ExpectedRows(picture);
    // One encoding alone would not show that different encodings agree.
    ASSERT_GE(picture.encodingCount, 2u);
    for (size_t i = 0; i < picture.encodingCount; ++i) {
      const zvtest::PngFixture& f = picture.encodings[i];
      BgrImage image;
      ASSERT_TRUE(DecodePngToBgr(f.bytes, f.size, image)) << f.name;
      EXPECT_EQ(image.width, picture.width) << f.name;
      EXPECT_EQ(image.height, picture.height) << f.name;
      EXPECT_EQ(image.stride, (3 * picture.width + 3) / 4 * 4) << f.name;
      EXPECT_EQ(image.rows, expected) << f.name;
    }
  }
}

TEST(Png, AlphaIsDroppedNotComposited) {
  // 3 x 2 RGBA: a red of alpha 128 first, a blue of alpha 0 third.
  const zvtest::PngFixture& rgba = zvtest::kEncodings3X2[1];
  // The fixture is picked by index, so this stops the test if the table's order changes.
  ASSERT_STREQ(rgba.name, "3x2_rgba8");
  BgrImage image;
  ASSERT_TRUE(DecodePngToBgr(rgba.bytes, rgba.size, image));
  // Red at half alpha must stay 255. Blending it would have given a value near 128 on black, or
  // raised blue and green on white.
  EXPECT_EQ(std::vector<u8>(image.rows.begin(), image.rows.begin() + 3), (std::vector<u8>{0, 0, 255}));
  // The third pixel starts at byte 6 of the first row. Its blue stays 255 although it is fully
  // transparent.
  EXPECT_EQ(std::vector<u8>(image.rows.begin() + 6, image.rows.begin() + 9), (std::vector<u8>{255, 0, 0}));
}

TEST(Png, SizesBeyondTheLimitsFail) {
  using zvtest::MakeRgbPng;
  using zvtest::PngRows;
  // For a case that must fail, stride is 0, which stands for the empty image expected afterwards.
  struct Case {
    const char* name;
    u32 width;
    u32 height;
    PngRows rows;
    bool decodes;
    u32 stride;
  };
  const Case cases[] = {
      {"widest", kMaxPngSide, 1, PngRows::kZeros, true, 98304},
      {"one pixel wider", kMaxPngSide + 1, 1, PngRows::kZeros, false, 0},
      {"tallest", 1, kMaxPngSide, PngRows::kZeros, true, 4},
      {"one pixel taller", 1, kMaxPngSide + 1, PngRows::kZeros, false, 0},
      // 65535 bytes of pixels, 65536 with padding: 1024 rows are exactly the most decoded.
      {"64 MiB of rows", 21845, 1024, PngRows::kZeros, true, 65536},
      {"one row more", 21845, 1025, PngRows::kZeros, false, 0},
      // Refused from the header alone: 3 GiB of rows are never allocated.
      {"largest header, no pixels", kMaxPngSide, kMaxPngSide, PngRows::kNone, false, 0},
      {"rows missing", 4, 4, PngRows::kTooFew, false, 0},
      {"no width", 0, 1, PngRows::kZeros, false, 0},
  };
  for (const Case& c : cases) {
    const std::vector<u8> png = MakeRgbPng(c.width, c.height, c.rows);
    // The clock starts once the PNG is built, so only decoding is timed. The limit is loose and
    // meant to catch runaway work, not small slowdowns.
    const auto start = std::chrono::steady_clock::now();
    BgrImage image;
    EXPECT_EQ(DecodePngToBgr(png.data(), png.size(), image), c.decodes) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.name;
    EXPECT_EQ(image.stride, c.stride) << c.name;
    // Widening before the product keeps it in size_t. The largest case is 65536 * 1024 = 67108864
    // bytes, and a refused one must hold no rows.
    EXPECT_EQ(image.rows.size(), size_t{c.stride} * (c.decodes ? c.height : 0)) << c.name;
    if (!c.decodes) {
      EXPECT_EQ(image.width, 0u) << c.name;
    }
  }
}

TEST(Png, BrokenFilesFail) {
  const zvtest::PngFixture& good = zvtest::kEncodings3X2[0];
  const std::vector<u8> bytes(good.bytes, good.bytes + good.size);
  size_t idat = 0;
  // Finds the offset of the chunk's type, not of its length field. The bound keeps the 4-byte
  // compare inside the file, and 0 can mean "not found" because the signature is there.
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, "IDAT", 4) == 0) idat = i;
  }
  ASSERT_GT(idat, 0u);
  // 8 bytes of signature, 8 of length and type and 13 of header data put the first checksum byte
  // at offset 29.
  constexpr size_t kIhdrCrc = 8 + 8 + 13;
  struct Case {
    const char* name;
    std::vector<u8> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"signature only", std::vector<u8>(bytes.begin(), bytes.begin() + 8)});
  // Keeps the chunk's type and six bytes after it.
  cases.push_back({"IDAT cut short", std::vector<u8>(bytes.begin(), bytes.begin() + idat + 10)});
  Case ihdrCrc{"IHDR checksum", bytes};
  ihdrCrc.bytes[kIhdrCrc] ^= 1;
  cases.push_back(ihdrCrc);
  Case idatCrc{"IDAT checksum", bytes};
  // The chunk's length is the big-endian number in the 4 bytes before its type. The checksum
  // follows the data, so a length of 20 puts it at idat + 24.
  const u32 idatLength = (bytes[idat - 4] << 24) | (bytes[idat - 3] << 16) | (bytes[idat - 2] << 8) | bytes[idat - 1];
  idatCrc.bytes[idat + 4 + idatLength] ^= 0x80;
  cases.push_back(idatCrc);
  Case deflate{"IDAT not deflate", bytes};
  deflate.bytes[idat + 4] = 0xFF;
  cases.push_back(deflate);
  Case notPng{"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1}};
  cases.push_back(notPng);

  for (const Case& c : cases) {
    BgrImage image;
    // A leftover width shows that a failed decode clears the image and does not merely leave it
    // alone.
    image.width = 7;
    EXPECT_FALSE(DecodePngToBgr(c.bytes.data(), c.bytes.size(), image)) << c.name;
    EXPECT_EQ(image.width, 0u) << c.name;
    EXPECT_TRUE(image.rows.empty()) << c.name;
  }
  BgrImage image;
  // A null pointer is refused even when a length comes with it.
  EXPECT_FALSE(DecodePngToBgr(nullptr, 100, image));
}

}  // namespace
