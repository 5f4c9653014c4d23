// Embedded objects' storages: opened read-write over a copy of their bytes, and the
// content presentation an OLE data cache would save, written as its stream directly.
#include "platform/olestorage.h"

#include <algorithm>
#include <vector>

#include "platform/bytes.h"
#include "platform/wmf.h"

namespace {

using qo::StoreU32;

constexpr char16_t kPresentationStreamName[] = u"\x02OlePres000";

// The presentation stream's fixed head (published OLEPresentationStream layout): the
// clipboard format as a marker and a standard format number, the target-device size
// (4: none follows), aspect, lindex, advise flags, a reserved word, the extents and
// the size of the data that follows. Nothing follows the data.
constexpr size_t kFormatMarkerOffset = 0;
constexpr size_t kFormatOffset = 4;
constexpr size_t kTargetDeviceSizeOffset = 8;
constexpr size_t kAspectOffset = 12;
constexpr size_t kLindexOffset = 16;
constexpr size_t kAdviseOffset = 20;
constexpr size_t kReservedOffset = 24;
constexpr size_t kWidthOffset = 28;
constexpr size_t kHeightOffset = 32;
constexpr size_t kDataSizeOffset = 36;
constexpr size_t kHeadBytes = 40;
static_assert(kDataSizeOffset + 4 == kHeadBytes);

constexpr u32 kStandardFormatMarker = 0xFFFFFFFF;
constexpr u32 kNoTargetDevice = 4;
constexpr u32 kAllPieces = 0xFFFFFFFF;  // lindex -1
constexpr u32 ADVF_PRIMEFIRST = 2;

}  // namespace

bool OpenOleStorage(const void* bytes, u64 size, IStorage** out) {
  if (out == nullptr) return false;
  *out = nullptr;
  if (bytes == nullptr) return false;
  try {
    IStorage* storage = nullptr;
    if (FAILED(StgOpenStorageOnMemory(bytes, size, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &storage)) || !storage) {
      return false;
    }
    *out = storage;
    return true;
  } catch (...) {
    return false;
  }
}

HRESULT CacheMetafilePresentation(IStorage* storage, HMETAFILE metafile, u32 cx, u32 cy) {
  if (storage == nullptr || metafile == nullptr) return E_INVALIDARG;
  try {
    const u32 size = GetMetaFileBitsEx(metafile, 0, nullptr);
    if (size == 0) return E_FAIL;
    std::vector<u8> stream(kHeadBytes + size);
    u8* p = stream.data();
    StoreU32(p + kFormatMarkerOffset, kStandardFormatMarker);
    StoreU32(p + kFormatOffset, CF_METAFILEPICT);
    StoreU32(p + kTargetDeviceSizeOffset, kNoTargetDevice);
    StoreU32(p + kAspectOffset, DVASPECT_CONTENT);
    StoreU32(p + kLindexOffset, kAllPieces);
    StoreU32(p + kAdviseOffset, ADVF_PRIMEFIRST);
    StoreU32(p + kReservedOffset, 0);
    StoreU32(p + kWidthOffset, cx);
    StoreU32(p + kHeightOffset, cy);
    StoreU32(p + kDataSizeOffset, size);
    if (GetMetaFileBitsEx(metafile, size, p + kHeadBytes) != size) return E_FAIL;

    IStream* raw = nullptr;
    HRESULT hr = storage->CreateStream(kPresentationStreamName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                       0, 0, &raw);
    if (FAILED(hr)) return hr;
    if (raw == nullptr) return E_FAIL;
    ComPtr<IStream> presentation = ComPtr<IStream>::Adopt(raw);
    // Written in pieces a u32 count can carry.
    for (size_t at = 0; at < stream.size();) {
      const u32 n = static_cast<u32>(std::min<size_t>(stream.size() - at, 0x40000000));
      u32 written = 0;
      hr = presentation->Write(p + at, n, &written);
      if (FAILED(hr)) return hr;
      if (written != n) return STG_E_MEDIUMFULL;
      at += n;
    }
    hr = presentation->Commit(STGC_DEFAULT);
    if (FAILED(hr)) return hr;
    return storage->Commit(STGC_DEFAULT);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// Until the readers of CompObj and of the presentation streams exist: no ProgID, and a
// cache that offers no format.
bool ProgIDFromCLSID(IStorage*, const CLSID&, std::u16string* out) {
  if (out) out->clear();
  return false;
}

namespace {

class EmptyDataCache final : public IDataObject {
 public:
  class Persist final : public IPersistStorage {
   public:
    HRESULT Load(IStorage* storage) override {
      if (!storage) return E_POINTER;
      std::vector<STATSTG> elements;
      return storage->EnumElements(&elements);
    }
  };
  HRESULT EnumFormatEtc(u32, std::vector<FORMATETC>* out) override {
    if (out) out->clear();
    return S_OK;
  }
  HRESULT GetData(const FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
};

}  // namespace

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium) *medium = STGMEDIUM{};
}

HRESULT CreateDataCache(IDataObject** data, IPersistStorage** persist) {
  if (!data || !persist) return E_POINTER;
  *data = new EmptyDataCache;
  *persist = new EmptyDataCache::Persist;
  return S_OK;
}
