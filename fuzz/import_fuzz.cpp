// The whole import over an outside package, as the host calls it with a global block;
// what it hands back must be a host document the verifier accepts.
#include <cstdint>
#include <cstring>

#include "hostdoc/examine/verify.h"
#include "import/entry.h"
#include "zvdocx.h"

// fontconfig keeps its configuration for the life of the process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZV_HGLOBAL block = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE, size);
  if (!block) return 0;
  if (size) std::memcpy(ZV_GlobalLock(block), data, size);
  ZV_GlobalUnlock(block);
  uint64_t cell = 1800;
  const uint16_t code = qo::RunImport(block, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr, nullptr);
  ZV_GlobalFree(block);
  if (code != 0) {
    if (cell != 0) __builtin_trap();  // a failure hands nothing out
    return 0;
  }
  auto result = reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(cell));
  const auto* doc = static_cast<const uint8_t*>(ZV_GlobalLock(result));
  const bool clean = qo::VerifyHostDocument(doc, ZV_GlobalSize(result)).empty();
  ZV_GlobalUnlock(result);
  ZV_GlobalFree(result);
  if (!clean) __builtin_trap();
  return 0;
}
