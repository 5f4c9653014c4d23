// The import of one package as the host calls it with a global block: a failure must
// hand nothing out, and what a success hands out must pass the host-format verifier.
#pragma once

#include <cstdint>
#include <cstring>

#include "hostdoc/examine/verify.h"
#include "import/entry.h"
#include "zvdocx.h"

inline void ImportAndVerify(const uint8_t* data, size_t size, uint8_t* settings) {
  ZV_HGLOBAL block = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE, size);
  if (!block) return;
  if (size) std::memcpy(ZV_GlobalLock(block), data, size);
  ZV_GlobalUnlock(block);
  uint64_t cell = ZV_HOST_FORMAT_VERSION;
  const uint16_t code = qo::RunImport(block, ZV_INVALID_HANDLE, nullptr, &cell, settings, nullptr, nullptr);
  ZV_GlobalFree(block);
  if (code != 0) {
    if (cell != 0) __builtin_trap();
    return;
  }
  auto result = reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(cell));
  const auto* doc = static_cast<const uint8_t*>(ZV_GlobalLock(result));
  const bool clean = qo::VerifyHostDocument(doc, ZV_GlobalSize(result)).empty();
  ZV_GlobalUnlock(result);
  ZV_GlobalFree(result);
  if (!clean) __builtin_trap();
}
