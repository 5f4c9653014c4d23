// The PNG decoder and the preview metafile drawn from it: any bytes decode within the
// limits or fail, and every metafile drawn goes to bytes and back unchanged.
#include <cstdint>
#include <vector>

#include "platform/olepreview.h"
#include "platform/png.h"
#include "platform/wmf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BgrImage image;
  const bool decoded = DecodePngToBgr(data, size, image);
  if (decoded) {
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide || image.height > kMaxPngSide)
      __builtin_trap();
    if (image.stride != (3 * image.width + 3) / 4 * 4 || image.rows.size() != size_t{image.stride} * image.height ||
        image.rows.size() > kMaxPngPixelBytes)
      __builtin_trap();
  } else if (image.width != 0 || !image.rows.empty()) {
    __builtin_trap();
  }
  image = BgrImage{};

  HMETAFILE mf = RenderImageToMetafile(data, size);
  if ((mf != nullptr) != decoded) __builtin_trap();
  if (mf == nullptr) return 0;
  const u32 n = GetMetaFileBitsEx(mf, 0, nullptr);
  std::vector<u8> bytes(n);
  if (n == 0 || GetMetaFileBitsEx(mf, n, bytes.data()) != n) __builtin_trap();
  HMETAFILE again = SetMetaFileBitsEx(n, bytes.data());
  if (again == nullptr || GetMetaFileBitsEx(again, 0, nullptr) != n) __builtin_trap();
  std::vector<u8> back(n);
  GetMetaFileBitsEx(again, n, back.data());
  if (back != bytes) __builtin_trap();
  DeleteMetaFile(again);
  DeleteMetaFile(mf);
  return 0;
}
