// The whole import with every result block asked for (title, property strings, custom
// properties, protection), so that the custom properties part is read and the blocks are
// built: a failure hands nothing out; a success's blocks have the sizes their texts say.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/importrun.h"
#include "platform/bytes.h"

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace {

constexpr size_t kOffsets[] = {ZV_FS_TITLE_OFFSET, ZV_FS_PROPERTIES_OFFSET, ZV_FS_CUSTOM_PROPERTIES_OFFSET,
                               ZV_FS_PERMISSION_RESULT_OFFSET};

// Units of a block up to and including its last U+0000; a block must end with one.
void CheckEndsWithTerminator(ZV_HGLOBAL h) {
  const size_t size = ZV_GlobalSize(h);
  if (size < 2 || size % 2 != 0) __builtin_trap();
  const auto* p = static_cast<const uint8_t*>(ZV_GlobalLock(h));
  if (qo::LoadU16(p + size - 2) != 0) __builtin_trap();
  ZV_GlobalUnlock(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  qo::StoreU16(settings.data() + ZV_FS_VERSION_OFFSET, ZV_HOST_FORMAT_VERSION);
  qo::StoreU32(settings.data() + ZV_FS_OPTIONS_OFFSET, ZV_FS_WANT_TITLE | ZV_FS_WANT_PROPERTIES |
                                                           ZV_FS_WANT_CUSTOM_PROPERTIES | ZV_FS_WANT_PROTECTION);
  ImportAndVerify(data, size, settings.data());
  for (size_t offset : kOffsets) {
    auto h = reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(qo::LoadU64(settings.data() + offset)));
    if (!h) continue;
    CheckEndsWithTerminator(h);
    ZV_GlobalFree(h);
  }
  return 0;
}
