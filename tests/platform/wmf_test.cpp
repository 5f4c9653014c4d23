// The WMF recorder: records, header totals and the round trip through bytes.
#include "platform/wmf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

u16 At16(const std::vector<u8>& b, size_t o) { return static_cast<u16>(b[o] | (b[o + 1] << 8)); }
u32 At32(const std::vector<u8>& b, size_t o) { return At16(b, o) | (static_cast<u32>(At16(b, o + 2)) << 16); }

// A 3 x 2 bottom-up 24-bit DIB: rows of 9 bytes padded to 12.
struct SmallDib {
  u8 info[40] = {};
  u8 bits[24] = {};
  SmallDib() {
    info[0] = 40;
    info[4] = 3;   // width
    info[8] = 2;   // height
    info[12] = 1;  // planes
    info[14] = 24;
    for (int i = 0; i < 24; ++i) bits[i] = static_cast<u8>(i + 1);
  }
};

std::vector<u8> Record(const SmallDib& dib) {
  HDC dc = CreateMetaFileW(nullptr);
  EXPECT_NE(dc, nullptr);
  EXPECT_TRUE(SetWindowOrgEx(dc, 0, 0, nullptr));
  EXPECT_TRUE(SetWindowExtEx(dc, 3, 2, nullptr));
  EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, dib.bits, dib.info, DIB_RGB_COLORS, SRCCOPY), 2);
  HMETAFILE mf = CloseMetaFile(dc);
  EXPECT_NE(mf, nullptr);
  const u32 n = GetMetaFileBitsEx(mf, 0, nullptr);
  std::vector<u8> bytes(n);
  EXPECT_EQ(GetMetaFileBitsEx(mf, n, bytes.data()), n);
  EXPECT_TRUE(DeleteMetaFile(mf));
  return bytes;
}

TEST(Wmf, RecordsStretchedDib) {
  const SmallDib dib;
  const std::vector<u8> b = Record(dib);
  // Header 9 words, window origin 5, extent 5, stretch mode 4, STRETCHDIB 14 + 32
  // (40 header bytes and 24 bits), end 3.
  ASSERT_EQ(b.size(), 2u * (9 + 5 + 5 + 4 + 46 + 3));
  EXPECT_EQ(At16(b, 0), 1);
  EXPECT_EQ(At16(b, 2), 9);
  EXPECT_EQ(At16(b, 4), 0x0300);
  EXPECT_EQ(At32(b, 6), 72u);   // mtSize in words
  EXPECT_EQ(At16(b, 10), 0);    // no objects
  EXPECT_EQ(At32(b, 12), 46u);  // mtMaxRecord
  EXPECT_EQ(At16(b, 16), 0);

  size_t o = 18;
  const struct {
    u32 words;
    u16 function;
  } records[] = {{5, META_SETWINDOWORG}, {5, META_SETWINDOWEXT}, {4, META_SETSTRETCHBLTMODE},
                 {46, META_STRETCHDIB},  {3, META_EOF}};
  for (const auto& r : records) {
    EXPECT_EQ(At32(b, o), r.words) << std::hex << r.function;
    EXPECT_EQ(At16(b, o + 4), r.function);
    o += r.words * 2;
  }
  EXPECT_EQ(o, b.size());

  // Window extent is height then width; the stretch mode word.
  EXPECT_EQ(At16(b, 28 + 6), 2);
  EXPECT_EQ(At16(b, 28 + 8), 3);
  EXPECT_EQ(At16(b, 38 + 6), COLORONCOLOR);
  // STRETCHDIB: rop, usage, then source and destination in reverse order, then the DIB.
  const size_t s = 46;
  EXPECT_EQ(At32(b, s + 6), SRCCOPY);
  EXPECT_EQ(At16(b, s + 10), DIB_RGB_COLORS);
  const u16 params[] = {2, 3, 0, 0, 2, 3, 0, 0};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(At16(b, s + 12 + 2 * i), params[i]) << i;
  EXPECT_TRUE(std::equal(dib.info, dib.info + 40, b.begin() + s + 28));
  EXPECT_TRUE(std::equal(dib.bits, dib.bits + 24, b.begin() + s + 68));
}

TEST(Wmf, RoundTripsThroughBytes) {
  const std::vector<u8> b = Record(SmallDib());
  HMETAFILE mf = SetMetaFileBitsEx(static_cast<u32>(b.size()), b.data());
  ASSERT_NE(mf, nullptr);
  std::vector<u8> again(GetMetaFileBitsEx(mf, 0, nullptr));
  EXPECT_EQ(GetMetaFileBitsEx(mf, static_cast<u32>(again.size()), again.data()), b.size());
  EXPECT_EQ(again, b);
  EXPECT_EQ(GetMetaFileBitsEx(mf, 10, again.data()), 0u);  // too small
  DeleteMetaFile(mf);
}

TEST(Wmf, RefusesBadBytes) {
  std::vector<u8> b = Record(SmallDib());
  EXPECT_EQ(SetMetaFileBitsEx(static_cast<u32>(b.size() - 2), b.data()), nullptr);  // shorter than mtSize
  EXPECT_EQ(SetMetaFileBitsEx(17, b.data()), nullptr);
  b[2] = 8;  // header size
  EXPECT_EQ(SetMetaFileBitsEx(static_cast<u32>(b.size()), b.data()), nullptr);
  EXPECT_EQ(SetMetaFileBitsEx(0, nullptr), nullptr);
}

TEST(Wmf, SizesDibs) {
  SmallDib dib;
  u32 info = 0, bits = 0;
  ASSERT_TRUE(DibInfoSize(dib.info, &info, &bits));
  EXPECT_EQ(info, 40u);
  EXPECT_EQ(bits, 24u);
  dib.info[14] = 8;  // 256-colour table, rows of 3 bytes padded to 4
  ASSERT_TRUE(DibInfoSize(dib.info, &info, &bits));
  EXPECT_EQ(info, 40u + 1024u);
  EXPECT_EQ(bits, 8u);
  dib.info[8] = 0xFE;  // height -2: top-down
  dib.info[9] = dib.info[10] = dib.info[11] = 0xFF;
  ASSERT_TRUE(DibInfoSize(dib.info, &info, &bits));
  EXPECT_EQ(bits, 8u);
  dib.info[0] = 12;  // an old core header is not taken
  EXPECT_FALSE(DibInfoSize(dib.info, &info, &bits));
}

TEST(Wmf, NullHandlesFail) {
  EXPECT_EQ(CreateMetaFileW(u"x.wmf"), nullptr);
  EXPECT_EQ(CloseMetaFile(nullptr), nullptr);
  EXPECT_FALSE(DeleteMetaFile(nullptr));
  EXPECT_FALSE(SetWindowExtEx(nullptr, 1, 1, nullptr));
  EXPECT_EQ(GetMetaFileBitsEx(nullptr, 0, nullptr), 0u);
}

}  // namespace
