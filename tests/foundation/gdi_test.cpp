// Placeholder metafiles, the placeable header, HSL, rectangle scaling and DPI.
#include "foundation/gdi.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "platform/muldiv.h"
#include "tests/foundation/hexbytes.h"

namespace qo {
namespace {

using zvtest::Hex;

// Pins down the drawing helpers by their exact results. The metafile tests compare whole byte
// strings built with Hex, so a single changed byte in a template fails. The placeable header is
// built once and then altered in copies to see which changes the check refuses. The colour and
// scaling tests fix how fractions are cut or rounded, and what comes back for values out of range.
// The last test follows a device context through its holder, to a closed metafile or to disposal
// by the destructor.
TEST(Metafiles, RectangleTemplate) {
  CByteBuffer out;
  const u8* p = MakeRectangleWmf(out, 100, 50);
  ASSERT_EQ(out.size, kRectangleWmfSize);
  // Numbers are stored low byte first, and the height stands before the width: 50 and 100 appear
  // as 32 00 64 00.
  const std::vector<u8> expected = Hex(
      "01 00 09 00 00 03 1d 00 00 00 00 00 07 00 00 00 00 00 | 05 00 00 00 0b 02 00 00 00 00 | "
      "05 00 00 00 0c 02 32 00 64 00 | 07 00 00 00 1b 04 32 00 64 00 00 00 00 00 | 03 00 00 00 00 00");
  EXPECT_EQ(std::vector<u8>(p, p + out.size), expected);
}

TEST(Metafiles, FilledRectangleTemplate) {
  CByteBuffer out;
  const u8* p = MakeFilledRectWmf(out, 100, 50, 0x00FF00);
  ASSERT_EQ(out.size, kFilledRectWmfSize);
  // The colour 0x00FF00 takes four bytes, 00 ff 00 00. The last record but one stores width before
  // height (64 00 32 00), the reverse of the extent record.
  const std::vector<u8> expected = Hex(
      "01 00 09 00 00 03 26 00 00 00 00 00 0b 00 00 00 00 00 | 05 00 00 00 0b 02 00 00 00 00 | "
      "05 00 00 00 0c 02 32 00 64 00 | 05 00 00 00 01 02 00 ff 00 00 | "
      "0b 00 00 00 32 0a 00 00 00 00 00 00 02 00 00 00 00 00 64 00 32 00 | 03 00 00 00 00 00");
  EXPECT_EQ(std::vector<u8>(p, p + out.size), expected);
}

TEST(Metafiles, TemplateReplacesLargerContents) {
  CByteBuffer out;
  // Starting with 500 bytes shows that the template sets the size exactly and does not just write
  // over the front of a larger buffer.
  out.Resize(500, 0u);
  MakeRectangleWmf(out, 40000, 1);  // sizes above 32767 are written as they are
  ASSERT_EQ(out.size, kRectangleWmfSize);
  // 40000 is 0x9C40, so the low byte 40 comes first. As a signed 16-bit number it would be
  // negative; no clamping takes place.
  EXPECT_EQ(out.data[36], 0x40);  // the window extent's width
  EXPECT_EQ(out.data[37], 0x9C);
}

TEST(Metafiles, PlaceableHeader) {
  PlaceableMetafileHeader h{};
  MakePlaceableHeader(&h, 0, 0, 100, 50, 1440);
  // The last two bytes are the XOR of the ten 16-bit words before them: 0xCDD7 ^ 0x9AC6 ^ 0x0064 ^
  // 0x0032 ^ 0x05A0 = 0x52E7, stored as e7 52. 1440 is the 0x05A0.
  const std::vector<u8> expected = Hex("d7 cd c6 9a 00 00 00 00 00 00 64 00 32 00 a0 05 00 00 00 00 e7 52");
  EXPECT_EQ(std::vector<u8>(h.bytes, h.bytes + kPlaceableHeaderSize), expected);
  EXPECT_TRUE(CheckPlaceableHeader(h.bytes, kPlaceableHeaderSize));
  EXPECT_FALSE(CheckPlaceableHeader(h.bytes, kPlaceableHeaderSize - 1));

  PlaceableMetafileHeader changed = h;
  changed.bytes[10] ^= 1;  // the box's right edge
  EXPECT_FALSE(CheckPlaceableHeader(changed.bytes, kPlaceableHeaderSize));
  PlaceableMetafileHeader badKey = h;
  badKey.bytes[0] ^= 1;
  EXPECT_FALSE(CheckPlaceableHeader(badKey.bytes, kPlaceableHeaderSize));

  // A stored checksum of 0 is accepted. With the third argument true the check also writes the
  // computed sum into the caller's bytes, so they must be writable.
  PlaceableMetafileHeader zero = h;
  zero.bytes[20] = zero.bytes[21] = 0;
  EXPECT_TRUE(CheckPlaceableHeader(zero.bytes, kPlaceableHeaderSize, false));
  EXPECT_EQ(zero.bytes[20], 0);
  EXPECT_TRUE(CheckPlaceableHeader(zero.bytes, kPlaceableHeaderSize, true));
  EXPECT_EQ(zero.bytes[20], 0xe7);
  EXPECT_EQ(zero.bytes[21], 0x52);
  EXPECT_FALSE(CheckPlaceableHeader(nullptr, 0));
}

// Hue is a fraction of a full turn, and a COLORREF keeps red in its low byte. Channels are
// truncated, not rounded: 0.5 * 255 = 127.5 gives 0x7F. For (0.9, 0.5, 0.5) the channels are 0.75,
// 0.25 and 0.55, so BF, 3F and 8C.
TEST(Colours, HslToRgb) {
  const struct {
    double h, s, l;
    COLORREF expected;
  } cases[] = {
      {0, 1, 0.5, 0x0000FF},         {1.0 / 3, 1, 0.5, 0x00FF00}, {2.0 / 3, 1, 0.5, 0xFF0000},
      {0, 1, 0.25, 0x00007F},        {0, 0, 0.5, 0x7F7F7F},       {0, 0, 1, 0xFFFFFF},
      {0.5, 1, 0.75, 0xFFFE7F},  // green's 1.0 is computed just below 1 and truncated
           {0, 1, 1, 0xFFFFFF},         {0.9, 0.5, 0.5, 0x8C3FBF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HslToRgb(c.h, c.s, c.l), c.expected) << c.h << " " << c.s << " " << c.l;
  }
  // Values out of range do not trap; they are masked as truncated.
  (void)HslToRgb(1e300, 1, -1e300);
  // 2 * 255 = 510 = 0x1FE, and the mask leaves 0xFE in each channel.
  EXPECT_EQ(HslToRgb(0, 0, 2), 0xFEFEFEu);
}

TEST(Colours, HueToChannelWraps) {
  EXPECT_DOUBLE_EQ(HueToChannel(0, 1, -0.5), 1);  // -0.5 + 1 = 0.5 is not below 1/2
  EXPECT_DOUBLE_EQ(HueToChannel(0, 1, 1.25), 1);  // 0.25 gives m2
  // 0.1 is below 1/6, so the value lies on the rising ramp between the two bounds: 0.56.
  EXPECT_DOUBLE_EQ(HueToChannel(0.2, 0.8, 0.1), 0.2 + 0.6 * 0.1 * 6);
}

TEST(Colours, RgbToHsl) {
  const struct {
    COLORREF c;
    double h, s, l;
  } cases[] = {
      {0x00FF00, 1.0 / 3, 1, 0.5},
      {0x0000FF, 0, 1, 0.5},
      {0xFF0000, 2.0 / 3, 1, 0.5},
      {0x808080, 0, 0, 128 / 255.0},
      {0x0080FF, 128 / 255.0 / 6, 1, 0.5},          // orange: red max
      {0xFF00FF, 5.0 / 6, 1, 0.5},                  // magenta: hue wraps below 0
      {0x404080, 0, 64 / 255.0 / (192 / 255.0), 96 / 255.0},  // dark red
  };
  for (const auto& c : cases) {
    // The -1 start values reveal an output that is not written; grey must still set hue and
    // saturation to 0.
    double h = -1, s = -1, l = -1;
    RgbToHsl(c.c, &h, &s, &l);
    EXPECT_NEAR(h, c.h, 1e-12) << std::hex << c.c;
    EXPECT_NEAR(s, c.s, 1e-12) << std::hex << c.c;
    EXPECT_NEAR(l, c.l, 1e-12) << std::hex << c.c;
  }
}

TEST(Colours, HslRoundTrip) {
  for (COLORREF c : {0x0000FFu, 0x00FF00u, 0x123456u, 0xFEDCBAu, 0x808080u}) {
    double h, s, l;
    RgbToHsl(c, &h, &s, &l);
    const COLORREF back = HslToRgb(h, s, l);
    for (int shift = 0; shift < 24; shift += 8) {
      // HslToRgb truncates, so a tiny floating-point error can lower a channel by one.
      EXPECT_NEAR(static_cast<int>((back >> shift) & 0xFF), static_cast<int>((c >> shift) & 0xFF), 1)
          << std::hex << c;
    }
  }
}

// Halves round away from zero: 7.5 becomes 8 and -7.5 becomes -8. A zero divisor or a result that
// does not fit gives -1, which -2 * 1 / 3 also gives, so -1 alone does not prove failure. INT_MAX
// * 2 / 2 needs a product wider than 32 bits.
TEST(Scaling, MulDivRounding) {
  const struct {
    i32 a, b, c, expected;
  } cases[] = {
      {5, 3, 2, 8},   {-5, 3, 2, -8},  {5, 3, -2, -8},  {-5, -3, 2, 8},   {7, 1, 2, 4},  {-7, 1, 2, -4},
      {1, 1, 3, 0},   {2, 1, 3, 1},    {-2, 1, 3, -1},  {1440, 254, 144, 2540},        {1, 1, 0, -1},
      {INT_MAX, 2, 2, INT_MAX},        {INT_MAX, 2, 1, -1},            {INT_MIN, 1, 1, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// Edges are scaled one by one with MulDiv's rounding: -15 * 254 / 144 = -26.46 gives -26, and
// -1.76 gives -2. The rectangle need not be ordered.
TEST(Scaling, ScaleRect) {
  RECT r{-15, 5, 1440, -1};
  ScaleRect(&r, 254, 144);
  EXPECT_EQ(r.left, -26);
  EXPECT_EQ(r.top, 9);
  EXPECT_EQ(r.right, 2540);
  EXPECT_EQ(r.bottom, -2);
  RECT z{1, 2, 3, 4};
  ScaleRect(&z, 1, 0);
  EXPECT_EQ(z.left, -1);
  EXPECT_EQ(z.bottom, -1);
}

TEST(Dpi, NoHostWindowGives96) {
  EXPECT_EQ(GetWindowDpi(nullptr), (u64{96} << 32) | 96);
  // The address of a plain int stands for a handle that is no window; it gets the same 96 in both
  // halves of the result as null does.
  int notAWindow = 0;
  EXPECT_EQ(GetWindowDpi(&notAWindow), (u64{96} << 32) | 96);
}

TEST(MetafileHolders, CloseAndDiscard) {
  CMetafileDC holder(CreateMetafileDC(0, nullptr));
  ASSERT_NE(holder.dc, nullptr);
  // Closing empties the holder, so its destructor has nothing left to discard, and the metafile
  // now belongs to the test.
  HMETAFILE mf = CloseMetafileDC(holder);
  EXPECT_EQ(holder.dc, nullptr);
  ASSERT_NE(mf, nullptr);
  DeleteMetafileSafe(mf);
  DeleteMetafileSafe(nullptr);
  DeleteEnhMetafileSafe(nullptr);
  DeleteObjectSafe(nullptr);
  DiscardMetafileDC(nullptr);
  CMetafileDC discarded(CreateMetafileDC(0, nullptr));  // discarded by the destructor
  EXPECT_EQ(CreateMetafileDC(0, u"file.wmf"), nullptr);
  try {
    // With a file name, a nonzero first argument becomes the code of the exception; with 0 the
    // call above just returns null.
    CreateMetafileDC(5, u"file.wmf");
    FAIL() << "no exception";
  } catch (const qo::exception& e) {
    EXPECT_EQ(e.code, 5u);
  }
  CWindowDC windowDc;
  EXPECT_FALSE(windowDc.Attach(nullptr, 0));
  EXPECT_EQ(windowDc.dc, nullptr);
}

}  // namespace
}  // namespace qo
