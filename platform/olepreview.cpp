// An embedded object's preview as the Windows metafile its cached presentation holds: a
// PNG becomes one StretchDIBits of its pixels at their own size.
#include "platform/olepreview.h"

#include <vector>

#include "platform/bytes.h"
#include "platform/png.h"
#include "platform/wmf.h"

namespace {

// BITMAPINFOHEADER fields.
constexpr size_t kBiSize = 0;
constexpr size_t kBiWidth = 4;
constexpr size_t kBiHeight = 8;
constexpr size_t kBiPlanes = 12;
constexpr size_t kBiBitCount = 14;
constexpr size_t kBiCompression = 16;
static_assert(kBiCompression + 24 == kBitmapInfoHeaderBytes);

// Draws the picture into a new recorder; null when any call fails.
HMETAFILE Draw(BgrImage& image) {
  u8 info[kBitmapInfoHeaderBytes] = {};
  const int w = static_cast<int>(image.width);
  const int h = static_cast<int>(image.height);
  qo::StoreU32(info + kBiSize, kBitmapInfoHeaderBytes);
  qo::StoreI32(info + kBiWidth, w);
  qo::StoreI32(info + kBiHeight, -h);  // top-down rows
  qo::StoreU16(info + kBiPlanes, 1);
  qo::StoreU16(info + kBiBitCount, 24);
  qo::StoreU32(info + kBiCompression, BI_RGB);

  HDC dc = CreateMetaFileW(nullptr);
  if (dc == nullptr) return nullptr;
  bool ok = SetStretchBltMode(dc, COLORONCOLOR) != 0 && SetWindowOrgEx(dc, 0, 0, nullptr) != 0 &&
            SetWindowExtEx(dc, w, h, nullptr) != 0 &&
            StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, image.rows.data(), info, DIB_RGB_COLORS, SRCCOPY) != 0;
  // The record holds its own copy of the pixels.
  std::vector<u8>().swap(image.rows);
  HMETAFILE mf = CloseMetaFile(dc);
  if (!ok && mf != nullptr) {
    DeleteMetaFile(mf);
    mf = nullptr;
  }
  return mf;
}

}  // namespace

HMETAFILE RenderImageToMetafile(const u8* bytes, size_t size) {
  BgrImage image;
  if (!DecodePngToBgr(bytes, size, image)) return nullptr;
  return Draw(image);
}

HMETAFILE ConvertMetafilePresentation(const u8* /*bytes*/, size_t /*size*/) { return nullptr; }
