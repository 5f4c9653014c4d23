// The filter's error type and result codes. Failures travel as qo::exception and
// become a 16-bit result only at the conversion entries.
#pragma once

#include <exception>

#include "platform/winapi.h"

namespace qo {

// The codes of the public header; no other code is ever produced.
enum FilterResult : u32 {
  kResultOk = ZV_OK,
  kResultBadInput = ZV_BAD_INPUT,
  kResultCorruptData = ZV_CORRUPT_DATA,
  kResultOutOfMemory = ZV_OUT_OF_MEMORY,
  kResultReadError = ZV_READ_ERROR,
  kResultWriteError = ZV_WRITE_ERROR,
  kResultGeneralError = ZV_GENERAL_ERROR,
  kResultVersionTooNew = ZV_VERSION_TOO_NEW,
};

// Carries a result code and no message: what() is "Unknown exception".
class exception : public std::exception {
 public:
  explicit exception(u32 resultCode) noexcept : code(resultCode) {}
  exception(const exception& other) noexcept = default;
  const char* what() const noexcept override;

  u32 code;
};

// A processor fault as an exception object; it always ends as result 9.
class structured_exception : public std::exception {
 public:
  structured_exception(u32 faultCode, void* faultAddress) noexcept
      : code(faultCode), address(faultAddress) {}
  structured_exception(const structured_exception& other) noexcept = default;
  const char* what() const noexcept override;

  u32 code;
  void* address;
};

[[noreturn]] void ThrowFilterError(u32 code);
[[noreturn]] void ThrowBadInput();
[[noreturn]] void ThrowCorruptData();
[[noreturn]] void ThrowOutOfMemory();
[[noreturn]] void ThrowReadError();
[[noreturn]] void ThrowWriteError();
[[noreturn]] void ThrowGeneralError();
[[noreturn]] void ThrowVersionTooNew();
// Only for an hr already known to be a failure.
[[noreturn]] void ThrowHResultError(HRESULT hr, u32 defaultCode);
[[noreturn]] void ThrowBadAlloc();

// The code ThrowHResultError would raise.
u32 ResultFromHResult(HRESULT hr, u32 defaultCode);

// Processor faults are not turned into exceptions on Linux: a signal handler cannot
// throw safely and would take over the host's own handlers. Faults are prevented
// instead (bounded readers, depth limits). The guard keeps the entry's shape.
class StructuredExceptionGuard {
 public:
  StructuredExceptionGuard() noexcept = default;
  StructuredExceptionGuard(const StructuredExceptionGuard&) = delete;
  StructuredExceptionGuard& operator=(const StructuredExceptionGuard&) = delete;
};

// The result a conversion entry returns for the exception being handled; call only
// inside a catch block.
u32 MapCurrentException() noexcept;

}  // namespace qo
