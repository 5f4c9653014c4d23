// ZV_Export: the host's call to turn a host document into a DOCX package.
#include "zvdocx.h"

// The export road is not built yet: every call fails with the internal-failure code
// and hands nothing out.
extern "C" ZV_API uint16_t ZV_Export(ZV_HGLOBAL, ZV_HANDLE, ZV_HGLOBAL*, FilterSettings*, uint32_t*) {
  return ZV_GENERAL_ERROR;
}
