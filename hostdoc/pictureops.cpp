// The picture operations of an object record: its display scale against its natural
// size, and the metafiles that stand in for a picture without bytes.
#include <algorithm>

#include "foundation/gdi.h"
#include "foundation/vocabulary/contenttypes.h"
#include "hostdoc/objects.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

constexpr i32 kWindowsMetafileRow = static_cast<i32>(ContentTypeRow(u"image/x-wmf"));
constexpr u16 kTwipsPerInch = 1440;
// Metafile extents and the placeable box are 16-bit and signed.
constexpr u32 kMaxMetafileExtent = 0x7FFF;

u16 MetafileExtent(u32 v) { return static_cast<u16>(std::min(v, kMaxMetafileExtent)); }

// One axis: a new extent other than the natural one sets the scale against it; the
// first extent of an object without a natural size becomes that size.
void ScaleAxis(i32 extent, i32& natural, u32& scale) {
  if (extent <= 0 || extent == natural) return;
  if (natural < 1) {
    natural = extent;
    scale = 100;
  } else {
    scale = static_cast<u32>(MulDiv(extent, 100, natural));
  }
}

void HoldPicture(CObject& object) {
  object.pictureData = object.picture.data;
  object.pictureSize = static_cast<u32>(object.picture.size);
  object.imageType = kWindowsMetafileRow;
}

}  // namespace

void SetPictureScale(CObject& object, i32 width, i32 height) {
  ScaleAxis(width, object.widthTwips, object.scaleX);
  ScaleAxis(height, object.heightTwips, object.scaleY);
}

void SetEmptyMetafilePicture(CObject& object, u32 width, u32 height) {
  const u16 w = MetafileExtent(width);
  const u16 h = MetafileExtent(height);
  MakeRectangleWmf(object.picture, w, h);
  HoldPicture(object);
  MakePlaceableHeader(&object.wmfHeader, 0, 0, static_cast<i16>(w), static_cast<i16>(h), kTwipsPerInch);
  object.flags |= object_flag::kMetafileA | object_flag::kMetafileB;
  object.flags &= ~object_flag::kPlaceableHeader;
  object.linkName.clear();
}

void MakePlaceholderPicture(CObject& object) {
  if (object.pictureSize != 0 || object.picture.size != 0 || !object.linkName.empty() || object.oleObject) return;
  if (object.widthTwips > 0 && object.heightTwips > 0) {
    const u16 w = MetafileExtent(static_cast<u32>(object.widthTwips));
    const u16 h = MetafileExtent(static_cast<u32>(object.heightTwips));
    if (object.placeholderFill == 0 && object.placeholderColor != kNoPlaceholderColor) {
      MakeFilledRectWmf(object.picture, w, h, object.placeholderColor);
    } else {
      MakeRectangleWmf(object.picture, w, h);
    }
    HoldPicture(object);
  } else {
    object.linkName = kUnknownFormatLink;
    object.flags |= object_flag::kNoPicture;
  }
}

}  // namespace qo
