// ZV_Import: the host's call to turn a DOCX package into a host document.
#include "zvdocx.h"

// The import road is not built yet: every call fails with the internal-failure code
// and hands nothing out.
extern "C" ZV_API uint16_t ZV_Import(ZV_HGLOBAL, ZV_HANDLE, const void*, uint64_t*, FilterSettings*, void*) {
  return ZV_GENERAL_ERROR;
}
