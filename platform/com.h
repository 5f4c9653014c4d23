// COM as the filter uses it: apartment calls that do nothing, task memory on the C
// heap, and the error raised by an interface call that fails.
#pragma once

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
