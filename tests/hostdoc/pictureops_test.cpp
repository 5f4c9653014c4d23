// The picture operations of an object record: the display scale against the natural
// size, the empty metafile of a given size and the placeholder of a picture without
// bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/vocabulary/contenttypes.h"
#include "hostdoc/objects.h"
#include "platform/bytes.h"
#include "tests/foundation/hexbytes.h"

namespace {

using namespace qo;

using zvtest::Hex;

// Runs the picture operations on bare object records and compares the whole outcome: sizes,
// scales, flags, link name, image type and the metafile bytes. The scale tests fix the arithmetic,
// the metafile tests fix the bytes and the limits of their extents, and the placeholder tests fix
// which of those metafiles, or a link marker, an object without a picture receives. The
// placeholder cases reuse the byte vectors of the metafile test, so a change to the rectangle
// shows in both.
std::vector<u8> Picture(const CObject& o) { return std::vector<u8>(o.pictureData, o.pictureData + o.pictureSize); }

// The signed cast matches imageType, which is -1 when an object has no type.
constexpr i32 kWmfRow = static_cast<i32>(ContentTypeRow(u"image/x-wmf"));

// The 58-byte rectangle of 100 x 50 and the 76-byte one filled with 0x00FF00.
const std::vector<u8> kRectangle100x50 = Hex(
    "01 00 09 00 00 03 1d 00 00 00 00 00 07 00 00 00 00 00 | 05 00 00 00 0b 02 00 00 00 00 | "
    "05 00 00 00 0c 02 32 00 64 00 | 07 00 00 00 1b 04 32 00 64 00 00 00 00 00 | 03 00 00 00 00 00");
const std::vector<u8> kFilled100x50 = Hex(
    "01 00 09 00 00 03 26 00 00 00 00 00 0b 00 00 00 00 00 | 05 00 00 00 0b 02 00 00 00 00 | "
    "05 00 00 00 0c 02 32 00 64 00 | 05 00 00 00 01 02 00 ff 00 00 | "
    "0b 00 00 00 32 0a 00 00 00 00 00 00 02 00 00 00 00 00 64 00 32 00 | 03 00 00 00 00 00");

// The want fields cover the natural size as well as the scale, because setting a scale can also
// fill in a missing natural size.
struct ScaleCase {
  const char* name;
  i32 naturalWidth, naturalHeight;
  i32 width, height;
  i32 wantNaturalWidth, wantNaturalHeight;
  u32 wantScaleX, wantScaleY;
};

// The scale is the extent times 100 over the natural size, each axis on its own. 1000 of 3000
// gives 33 and 2000 of 3000 gives 67, while 1 of 8 is 12.5 and becomes 13. An extent equal to the
// natural size leaves the old 70 x 80 in place and does not reset it to 100.
TEST(PictureOps, SetPictureScaleReckonsAgainstTheNaturalSize) {
  // The record starts at scale 70 x 80 so that an untouched axis shows.
  const ScaleCase cases[] = {
      {"no natural size: the extent becomes it at 100", 0, 0, 2000, 1000, 2000, 1000, 100, 100},
      {"a negative natural size counts as none", -5, 0, 300, 400, 300, 400, 100, 100},
      {"the natural size itself changes nothing", 2000, 1000, 2000, 1000, 2000, 1000, 70, 80},
      {"half and double", 2000, 1000, 1000, 2000, 2000, 1000, 50, 200},
      {"a third rounds down, two thirds up", 3000, 3000, 1000, 2000, 3000, 3000, 33, 67},
      {"halves round away from zero", 8, 8, 1, 3, 8, 8, 13, 38},
      {"zero and negative extents change nothing", 2000, 1000, 0, -10, 2000, 1000, 70, 80},
      {"one axis only", 0, 1000, 500, 0, 500, 1000, 100, 80},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    CObject o;
    o.widthTwips = c.naturalWidth;
    o.heightTwips = c.naturalHeight;
    o.scaleX = 70;
    o.scaleY = 80;
    SetPictureScale(o, c.width, c.height);
    EXPECT_EQ(o.widthTwips, c.wantNaturalWidth);
    EXPECT_EQ(o.heightTwips, c.wantNaturalHeight);
    EXPECT_EQ(o.scaleX, c.wantScaleX);
    EXPECT_EQ(o.scaleY, c.wantScaleY);
  }
}

TEST(PictureOps, EmptyMetafileReplacesTheLinkWithARectangleAndItsHeader) {
  CObject o;
  o.linkName = u"a.png";
  o.imageType = static_cast<i32>(ContentTypeRow(u"image/png"));
  // Two flags are set beforehand to show that the operation clears the placeable header flag but
  // keeps kNoMove, which has nothing to do with the picture.
  o.flags = object_flag::kPlaceableHeader | object_flag::kNoMove;
  SetEmptyMetafilePicture(o, 100, 50);
  EXPECT_EQ(Picture(o), kRectangle100x50);
  EXPECT_EQ(o.pictureData, o.picture.data) << "the record holds the bytes itself";
  EXPECT_EQ(o.pictureSize, kRectangleWmfSize);
  EXPECT_EQ(std::vector<u8>(o.wmfHeader.bytes, o.wmfHeader.bytes + kPlaceableHeaderSize),
            Hex("d7 cd c6 9a 00 00 | 00 00 00 00 64 00 32 00 | a0 05 | 00 00 00 00 | e7 52"))
      << "box 0, 0, 100, 50 at 1440 units per inch";
  EXPECT_EQ(o.flags, object_flag::kMetafileA | object_flag::kMetafileB | object_flag::kNoMove);
  EXPECT_TRUE(o.linkName.empty());
  EXPECT_EQ(o.imageType, kWmfRow);
}

// Both extents end up in signed 16-bit fields, so larger values are clamped to 32767. Plain
// truncation would turn 0x10000 + 50 into 50, a small and wrong height.
TEST(PictureOps, EmptyMetafileExtentsStopAtTheSigned16BitLimit) {
  CObject o;
  SetEmptyMetafilePicture(o, 40000, 0x10000 + 50);
  ASSERT_EQ(o.pictureSize, kRectangleWmfSize);
  // The height stands before the width in this record, at 34 and 36.
  EXPECT_EQ(LoadU16(o.pictureData + 36), 32767u) << "the window extent's width";
  EXPECT_EQ(LoadU16(o.pictureData + 34), 32767u) << "the height is not cut to its low 16 bits";
  EXPECT_EQ(LoadI16(o.wmfHeader.bytes + kPlaceableRightOffset), 32767);
  EXPECT_EQ(LoadI16(o.wmfHeader.bytes + kPlaceableBottomOffset), 32767);
  // The header is built from the clamped values, so it still passes its own check.
  EXPECT_TRUE(CheckPlaceableHeader(o.wmfHeader.bytes, kPlaceableHeaderSize));
}

struct PlaceholderCase {
  const char* name;
  i32 width, height;
  u32 fill;
  u32 colour;
  std::vector<u8> picture;  // empty: none, the link marker instead
};

// A rectangle needs both extents, and it is filled only when the fill is 0 and a colour is given.
// In the fourth case the colour is set but there is no size, so the colour has no effect and the
// object gets the link marker.
TEST(PictureOps, PlaceholderPictureByNaturalSizeAndFill) {
  const PlaceholderCase cases[] = {
      {"a size and a fill colour: the filled rectangle", 100, 50, 0, 0x00FF00, kFilled100x50},
      {"a size and no colour: the plain rectangle", 100, 50, 0, kNoPlaceholderColor, kRectangle100x50},
      {"a size and a fill that is not the placeholder's own", 100, 50, 1, 0x00FF00, kRectangle100x50},
      {"no size: the link marker", 0, 0, 0, 0x00FF00, {}},
      {"one axis without a size: the link marker", 100, 0, 0, 0x00FF00, {}},
  };
  for (const PlaceholderCase& c : cases) {
    SCOPED_TRACE(c.name);
    CObject o;
    o.widthTwips = c.width;
    o.heightTwips = c.height;
    o.placeholderFill = c.fill;
    o.placeholderColor = c.colour;
    MakePlaceholderPicture(o);
    // An empty expected picture selects the marker branch, where the flags must be exactly
    // kNoPicture and the image type -1.
    if (c.picture.empty()) {
      EXPECT_EQ(o.linkName, u"Unknown Format");
      EXPECT_EQ(o.flags, object_flag::kNoPicture);
      EXPECT_EQ(o.pictureSize, 0u);
      EXPECT_EQ(o.imageType, -1);
    } else {
      EXPECT_EQ(Picture(o), c.picture);
      EXPECT_EQ(o.imageType, kWmfRow);
      EXPECT_TRUE(o.linkName.empty());
      EXPECT_EQ(o.flags, 0u);
    }
  }
}

TEST(PictureOps, PlaceholderLeavesAnObjectThatHasAPicture) {
  CObject bytes;
  // With 100 x 100 this object would qualify for a rectangle, so only its picture size can keep
  // the placeholder away. A nonzero size counts as a picture even though no bytes are loaded.
  bytes.widthTwips = bytes.heightTwips = 100;
  bytes.pictureSize = 10;  // bytes that stay in the package part
  MakePlaceholderPicture(bytes);
  EXPECT_EQ(bytes.picture.size, 0u);

  CObject linked;
  linked.linkName = u"a.png";
  MakePlaceholderPicture(linked);
  EXPECT_EQ(linked.linkName, u"a.png");
  EXPECT_EQ(linked.flags, 0u);

  CObject ole;
  // An OLE object counts as content although the object has neither picture bytes nor a link name.
  ole.oleObject = std::make_shared<COleObject>();
  MakePlaceholderPicture(ole);
  EXPECT_TRUE(ole.linkName.empty());
  EXPECT_EQ(ole.flags, 0u);
}

}  // namespace
