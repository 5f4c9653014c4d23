// The built-in signature image is a well-formed 800 x 400 one-bit PNG of exactly 524
// bytes: every chunk's CRC holds and its pixel data inflates to 400 filtered rows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "foundation/signatureimage.h"

namespace {

// Takes the built-in PNG apart by hand: a chunk reader checks lengths and CRCs, then the test
// checks the header and palette, joins the pixel data and inflates it with zlib to count rows and
// black pixels. A second test checks that the matcher wants the exact length and the exact bytes.
u32 Be32(const u8* p) { return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3]; }

struct Chunk {
  std::string type;
  std::vector<u8> data;
};

// The chunks after the signature; a bad length or CRC fails the test.
std::vector<Chunk> ReadChunks(const u8* p, size_t n) {
  std::vector<Chunk> chunks;
  // Skips the 8-byte PNG signature, which the caller has already checked.
  size_t at = 8;
  // A chunk takes at least 12 bytes: length, type and CRC at 4 bytes each, around its data.
  while (at + 12 <= n) {
    const u32 length = Be32(p + at);
    EXPECT_LE(at + 12 + length, n);
    // EXPECT_LE lets the function go on, so this break is what stops a read past the end.
    if (at + 12 + length > n) break;
    Chunk c{std::string(reinterpret_cast<const char*>(p + at + 4), 4),
            std::vector<u8>(p + at + 8, p + at + 8 + length)};
    // The CRC covers the type and the data but not the length field, hence 4 + length bytes.
    const uLong crc = crc32(0, p + at + 4, 4 + length);
    EXPECT_EQ(crc, Be32(p + at + 8 + length)) << c.type;
    chunks.push_back(std::move(c));
    at += 12 + length;
  }
  EXPECT_EQ(at, n) << "bytes after the last chunk";
  return chunks;
}

TEST(SignatureImage, IsAnEightHundredByFourHundredOneBitPng) {
  const auto image = qo::SignatureImage();
  ASSERT_EQ(image.size(), 524u);
  const u8 signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  ASSERT_TRUE(std::equal(signature, signature + 8, image.data()));
  const std::vector<Chunk> chunks = ReadChunks(image.data(), image.size());
  ASSERT_GE(chunks.size(), 4u);
  ASSERT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  const std::vector<u8>& ihdr = chunks.front().data;
  ASSERT_EQ(ihdr.size(), 13u);
  EXPECT_EQ(Be32(ihdr.data()), 800u);
  EXPECT_EQ(Be32(ihdr.data() + 4), 400u);
  EXPECT_EQ(ihdr[8], 1) << "bit depth";
  EXPECT_EQ(ihdr[9], 3) << "palette colour";

  std::vector<u8> compressed;
  for (const Chunk& c : chunks) {
    if (c.type == "PLTE") {
      EXPECT_EQ(c.data, (std::vector<u8>{255, 255, 255, 0, 0, 0})) << "white, black";
    }
    // PNG lets one zlib stream be split over several IDAT chunks, so they are joined before
    // inflating.
    if (c.type == "IDAT") compressed.insert(compressed.end(), c.data.begin(), c.data.end());
  }
  // One filter byte and 800 / 8 = 100 bytes of pixels make 101 bytes a row.
  const size_t rowBytes = 1 + 800 / 8;
  // The spare byte lets data that is one byte too long show up as a wrong count.
  std::vector<u8> pixels(rowBytes * 400 + 1);
  uLongf produced = pixels.size();
  ASSERT_EQ(uncompress(pixels.data(), &produced, compressed.data(), compressed.size()), Z_OK);
  EXPECT_EQ(produced, rowBytes * 400);
  size_t black = 0;
  for (size_t row = 0; row < 400; ++row) {
    EXPECT_EQ(pixels[row * rowBytes], 0) << "filter of row " << row;
    // A set bit is palette entry 1, which is black.
    for (size_t i = 1; i < rowBytes; ++i) black += __builtin_popcount(pixels[row * rowBytes + i]);
  }
  EXPECT_GT(black, 0u) << "a blank image";
}

TEST(SignatureImage, OnlyTheWholeImageMatches) {
  const auto image = qo::SignatureImage();
  std::vector<u8> copy(image.begin(), image.end());
  EXPECT_TRUE(qo::IsSignatureImage(copy.data(), copy.size()));
  EXPECT_FALSE(qo::IsSignatureImage(copy.data(), copy.size() - 1));
  copy.push_back(0);
  EXPECT_FALSE(qo::IsSignatureImage(copy.data(), copy.size()));
  copy.pop_back();
  // The length is right again here, so the one flipped bit alone must cause the mismatch.
  copy[300] ^= 1;
  EXPECT_FALSE(qo::IsSignatureImage(copy.data(), copy.size()));
}

}  // namespace
