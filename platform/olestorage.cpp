#include "platform/olestorage.h"

bool OpenOleStorage(const void*, u64, IStorage** out) {
  *out = nullptr;
  return false;
}

HRESULT CacheMetafilePresentation(IStorage*, HMETAFILE, u32, u32) { return E_NOTIMPL; }
