// The code-page decoders: every supported page, with and without the strict flag,
// measured first and then converted into a buffer of exactly that size and a short one.
#include <cstdint>
#include <vector>

#include "platform/codepage.h"

namespace {

constexpr u32 kPages[] = {0,    42,   874,  932,  936,  949,  950,  1250,  1251, 1252,
                          1253, 1254, 1255, 1256, 1257, 1258, 1361, 10000, 65001};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const u32 page = kPages[data[0] % std::size(kPages)];
  const u32 flags = data[0] & 0x80 ? MB_ERR_INVALID_CHARS : 0;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const int n = static_cast<int>(size - 1);
  if (n == 0) return 0;
  const int needed = MultiByteToWideChar(page, flags, bytes, n, nullptr, 0);
  if (needed < 0 || needed > n * 2) __builtin_trap();
  if (needed == 0) return 0;
  std::vector<char16_t> wide(static_cast<size_t>(needed));
  if (MultiByteToWideChar(page, flags, bytes, n, wide.data(), needed) != needed) __builtin_trap();
  if (needed > 1 && MultiByteToWideChar(page, flags, bytes, n, wide.data(), needed - 1) != 0) __builtin_trap();
  return 0;
}
