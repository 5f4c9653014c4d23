// Raising result codes and mapping what a conversion caught to its result.
#include "foundation/errors.h"

#include <new>

#include "platform/com.h"

namespace qo {

// Carries failures as thrown result codes and turns a caught exception back into one. The named
// throwers go through ThrowFilterError, and ThrowHResultError first reduces its HRESULT with
// ResultFromHResult. MapCurrentException is the receiving end, sorting by type whatever reached
// the catch block that calls it.
const char* exception::what() const noexcept { return "Unknown exception"; }
const char* structured_exception::what() const noexcept { return "Unknown exception"; }

void ThrowFilterError(u32 code) { throw exception(code); }
void ThrowBadInput() { ThrowFilterError(kResultBadInput); }
void ThrowCorruptData() { ThrowFilterError(kResultCorruptData); }
void ThrowOutOfMemory() { ThrowFilterError(kResultOutOfMemory); }
void ThrowReadError() { ThrowFilterError(kResultReadError); }
void ThrowWriteError() { ThrowFilterError(kResultWriteError); }
void ThrowGeneralError() { ThrowFilterError(kResultGeneralError); }
void ThrowVersionTooNew() { ThrowFilterError(kResultVersionTooNew); }

u32 ResultFromHResult(HRESULT hr, u32 defaultCode) {
  // The HRESULTs tested here win over the caller's defaultCode, which covers the rest.
  if (hr == STG_E_INSUFFICIENTMEMORY || hr == E_OUTOFMEMORY) return kResultOutOfMemory;
  if (hr == STG_E_FILEALREADYEXISTS) return kResultBadInput;
  return defaultCode;
}

void ThrowHResultError(HRESULT hr, u32 defaultCode) { ThrowFilterError(ResultFromHResult(hr, defaultCode)); }

void ThrowBadAlloc() { throw std::bad_alloc(); }

u32 MapCurrentException() noexcept {
  try {
    // Rethrows the exception in flight so the handlers below can sort it; with none being handled
    // this would end the process.
    throw;
  } catch (const exception& e) {
    return e.code;
  } catch (const structured_exception&) {
    return kResultGeneralError;
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  } catch (const com_error& e) {
    return e.Error() == E_OUTOFMEMORY ? kResultOutOfMemory : kResultGeneralError;
  } catch (...) {
    return kResultGeneralError;
  }
}

}  // namespace qo
