// Library loading: the filter's optional system libraries do not exist here.
#include "platform/library.h"

#include "platform/lasterror.h"

HMODULE LoadLibraryW(const char16_t* /*name*/) {
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE /*module*/) {
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}
