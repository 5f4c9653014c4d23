// No apartments exist on Linux: initialisation always succeeds and balances itself.
#include "platform/com.h"

#include <cstdlib>

HRESULT CoInitialize(void*) { return S_OK; }

void CoUninitialize() {}

void CoTaskMemFree(void* p) { std::free(p); }

namespace qo {

void ThrowNullInterface() { throw com_error(E_POINTER); }

}  // namespace qo
