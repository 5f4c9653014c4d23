// No apartments exist on Linux: initialisation always succeeds and balances itself.
#include "platform/com.h"

#include <cstdlib>

HRESULT CoInitialize(void*) { return S_OK; }

void CoUninitialize() {}

void CoTaskMemFree(void* p) { std::free(p); }

namespace qo {

void ThrowNullInterface() { throw com_error(E_POINTER); }

}  // namespace qo

// Stand-ins until the random GUID is built.
HRESULT CoCreateGuid(GUID* out) {
  if (out) *out = GUID{};
  return E_NOTIMPL;
}

int StringFromGUID2(const GUID&, char16_t* out, int size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}
