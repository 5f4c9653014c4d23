#include "platform/png.h"

bool DecodePngToBgr(const u8*, size_t, BgrImage& out) {
  out = BgrImage{};
  return false;
}
