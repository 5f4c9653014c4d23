// COM as the filter uses it: apartment calls that do nothing, task memory on the C
// heap, and the error raised by an interface call that fails.
#pragma once

#include "platform/stream.h"
#include "platform/winapi.h"

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
void CoTaskMemFree(void* p);

namespace qo {

// Raised by a failed COM-style call (in place of the COM support library's error).
class com_error {
 public:
  explicit com_error(HRESULT hr) noexcept : hr_(hr) {}
  HRESULT Error() const noexcept { return hr_; }

 private:
  HRESULT hr_;
};

// Throws com_error(E_POINTER) for a call through a null interface.
[[noreturn]] void ThrowNullInterface();

}  // namespace qo

// A random (version 4) GUID from the platform's random source; its failure is the call's.
HRESULT CoCreateGuid(GUID* out);
// "{8-4-4-4-12}" in upper-case hex with its terminator; the characters written (39), or
// 0 when size is below 39.
int StringFromGUID2(const GUID& guid, char16_t* out, int size);
