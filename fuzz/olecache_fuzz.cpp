// An embedding's storage as the export reads it: the ProgID from "\1CompObj", then the
// data cache over its presentation streams, every offered format asked for and the
// media released. What is handed out must lie inside the stream it came from. The
// bitmap, drawn into a metafile as the export's fallback, gives a whole metafile or none.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "export/oleobjects.h"
#include "platform/compoundfile.h"
#include "platform/olestorage.h"
#include "platform/wmf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<IStorage> storage;
  if (FAILED(StgOpenStorageOnMemory(data, size, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, storage.Receive()))) return 0;
  STATSTG stat;
  if (SUCCEEDED(storage->Stat(&stat, STATFLAG_NONAME))) {
    std::u16string progId;
    const bool found = ProgIDFromCLSID(storage.Get(), stat.clsid, &progId);
    if (found ? progId.empty() || progId.size() > 39 : !progId.empty()) __builtin_trap();
    for (char16_t c : progId) {
      if (c < 0x20 || c > 0x7E) __builtin_trap();
    }
  }

  ComPtr<IDataObject> cache;
  ComPtr<IPersistStorage> persist;
  if (FAILED(CreateDataCache(cache.Receive(), persist.Receive()))) __builtin_trap();
  if (FAILED(persist->Load(storage.Get()))) return 0;
  std::vector<FORMATETC> formats;
  if (FAILED(cache->EnumFormatEtc(DATADIR_GET, &formats))) __builtin_trap();
  // Ask for what a caller would, offered or not.
  formats.push_back(FORMATETC{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT});
  formats.push_back(FORMATETC{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
  for (const FORMATETC& format : formats) {
    STGMEDIUM medium;
    if (FAILED(cache->GetData(&format, &medium))) {
      if (medium.hGlobal != nullptr) __builtin_trap();
      continue;
    }
    if (medium.hGlobal == nullptr || GlobalSize(medium.hGlobal) > size) __builtin_trap();
    if (medium.tymed == TYMED_MFPICT) {
      METAFILEPICT pict;
      std::memcpy(&pict, GlobalLock(medium.hGlobal), sizeof pict);
      GlobalUnlock(medium.hGlobal);
      const u32 bytes = GetMetaFileBitsEx(pict.hMF, 0, nullptr);
      if (bytes == 0 || bytes > size) __builtin_trap();
    }
    ReleaseStgMedium(&medium);
  }
  qo::CByteBuffer drawn;
  const u32 n = qo::RenderOleDibToMetafile(cache.Get(), drawn);
  if (n != drawn.size) __builtin_trap();
  if (n != 0) {
    HMETAFILE mf = SetMetaFileBitsEx(n, drawn.data);
    if (mf == nullptr || GetMetaFileBitsEx(mf, 0, nullptr) != n) __builtin_trap();
    DeleteMetaFile(mf);
  }
  return 0;
}
