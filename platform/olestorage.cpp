// Embedded objects' storages: opened read-write over a copy of their bytes, the
// content presentation an OLE data cache would save, written as its stream directly,
// and the reading side: the ProgID that CompObj records, and a data cache over the
// presentation streams.
#include "platform/olestorage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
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

namespace {

using qo::LoadU32;

constexpr char16_t kCompObjStreamName[] = u"\x01" u"CompObj";
constexpr char16_t kPresentationPrefix[] = u"\x02OlePres";
constexpr size_t kPresentationPrefixLength = 8;
constexpr size_t kPresentationNameLength = kPresentationPrefixLength + 3;
static_assert(sizeof kPresentationStreamName / sizeof(char16_t) - 1 == kPresentationNameLength);

// CompObj (published CompObjStream layout): a 28-byte header, the user type, the
// clipboard format, then the ProgID, each string a u32 length that counts its
// terminator followed by its bytes. The stream is small; nothing past this is read.
constexpr size_t kCompObjHeaderBytes = 28;
constexpr u64 kCompObjReadLimit = 0x10000;
constexpr u32 kMaxProgIdLength = 39;  // without the terminator

// A clipboard format's second marker form; both carry a standard format number.
constexpr u32 kStandardFormatMarkerAlt = 0xFFFFFFFE;
// A registered format's name is at most this long (with its terminator).
constexpr u32 kMaxFormatNameBytes = 0x201;
// The most of a presentation stream that is read; its data size is a u32.
constexpr u32 kMaxPresentationStreamBytes = 0xFFFFFFFF;

// A bounded reader of outside bytes: a step past the end fails and moves nothing.
class Reader {
 public:
  Reader(const u8* p, size_t n) : p_(p), left_(n) {}
  bool U32(u32* v) {
    const u8* p = Take(4);
    if (p == nullptr) return false;
    *v = LoadU32(p);
    return true;
  }
  const u8* Take(u64 n) {
    if (n > left_) return nullptr;
    const u8* p = p_;
    p_ += n;
    left_ -= static_cast<size_t>(n);
    return p;
  }
  bool Skip(u64 n) {
    if (n > left_) return false;
    p_ += n;
    left_ -= static_cast<size_t>(n);
    return true;
  }

 private:
  const u8* p_;
  size_t left_;
};

// The clipboard format of a ClipboardFormatOrAnsiString: *standard becomes the format
// number, or 0 when there is none or a registered format's name stands there.
bool SkipClipboardFormat(Reader& r, u32 maxNameBytes, u32* standard) {
  u32 marker = 0;
  *standard = 0;
  if (!r.U32(&marker)) return false;
  if (marker == kStandardFormatMarker || marker == kStandardFormatMarkerAlt) return r.U32(standard);
  return marker <= maxNameBytes && r.Skip(marker);
}

// Up to limit bytes from the start of the named stream of storage.
bool ReadStream(IStorage* storage, const char16_t* name, u64 limit, std::vector<u8>& out) {
  out.clear();
  ComPtr<IStream> stream;
  if (FAILED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Receive())) || !stream) {
    return false;
  }
  STATSTG stat;
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
  out.resize(static_cast<size_t>(std::min(stat.size, limit)));
  size_t at = 0;
  while (at < out.size()) {
    const u32 n = static_cast<u32>(std::min<size_t>(out.size() - at, 0x40000000));
    u32 got = 0;
    if (FAILED(stream->Read(out.data() + at, n, &got))) return false;
    if (got == 0) break;
    at += got;
  }
  out.resize(at);
  return true;
}

}  // namespace

bool ProgIDFromCLSID(IStorage* storage, const CLSID& clsid, std::u16string* out) {
  if (out == nullptr) return false;
  out->clear();
  if (storage == nullptr || clsid == CLSID_NULL) return false;
  try {
    std::vector<u8> bytes;
    if (!ReadStream(storage, kCompObjStreamName, kCompObjReadLimit, bytes)) return false;
    Reader r(bytes.data(), bytes.size());
    u32 userType = 0;
    u32 format = 0;
    u32 length = 0;
    if (!r.Skip(kCompObjHeaderBytes) || !r.U32(&userType) || !r.Skip(userType) ||
        !SkipClipboardFormat(r, UINT32_MAX, &format) || !r.U32(&length)) {
      return false;
    }
    if (length < 2 || length > kMaxProgIdLength + 1) return false;
    const u8* text = r.Take(length);
    if (text == nullptr || text[length - 1] != 0) return false;
    std::u16string progId;
    for (u32 i = 0; i + 1 < length; ++i) {
      if (text[i] < 0x20 || text[i] > 0x7E) return false;
      progId.push_back(static_cast<char16_t>(text[i]));
    }
    *out = std::move(progId);
    return true;
  } catch (...) {
    out->clear();
    return false;
  }
}

namespace {

// One presentation the cache offers.
struct Presentation {
  u32 number = 0;  // of its stream's name
  u16 format = 0;
  u32 aspect = 0;
  i32 lindex = -1;
  u32 width = 0;
  u32 height = 0;
  std::vector<u8> data;
};

// The number of a "\2OlePresNNN" name; false for any other name.
bool PresentationNumber(const std::u16string& name, u32* number) {
  if (name.size() != kPresentationNameLength) return false;
  for (size_t i = 0; i < kPresentationPrefixLength; ++i) {
    char16_t c = name[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    char16_t want = kPresentationPrefix[i];
    if (want >= u'a' && want <= u'z') want = static_cast<char16_t>(want - u'a' + u'A');
    if (c != want) return false;
  }
  *number = 0;
  for (size_t i = kPresentationPrefixLength; i < kPresentationNameLength; ++i) {
    if (name[i] < u'0' || name[i] > u'9') return false;
    *number = *number * 10 + static_cast<u32>(name[i] - u'0');
  }
  return true;
}

// The published OLEPresentationStream layout up to its data; what follows the data
// (reserved bytes, a table of contents) is not needed. False for a stream that breaks
// the layout or holds nothing this cache can offer.
bool ParsePresentation(const std::vector<u8>& bytes, Presentation& out) {
  Reader r(bytes.data(), bytes.size());
  u32 format = 0;
  u32 targetDeviceSize = 0;
  u32 lindex = 0;
  u32 advise = 0;
  u32 reserved = 0;
  u32 size = 0;
  if (!SkipClipboardFormat(r, kMaxFormatNameBytes, &format) || !r.U32(&targetDeviceSize) ||
      targetDeviceSize < kNoTargetDevice || !r.Skip(targetDeviceSize - kNoTargetDevice) || !r.U32(&out.aspect) ||
      !r.U32(&lindex) || !r.U32(&advise) || !r.U32(&reserved) || !r.U32(&out.width) || !r.U32(&out.height) ||
      !r.U32(&size) || size == 0) {
    return false;
  }
  if (format != CF_METAFILEPICT && format != CF_DIB && format != CF_ENHMETAFILE) return false;
  const u8* data = r.Take(size);
  if (data == nullptr) return false;
  if (format == CF_METAFILEPICT) {
    HMETAFILE mf = SetMetaFileBitsEx(size, data);
    if (mf == nullptr) return false;
    DeleteMetaFile(mf);
  }
  out.format = static_cast<u16>(format);
  out.lindex = static_cast<i32>(lindex);
  out.data.assign(data, data + size);
  return true;
}

u32 MediumOf(u16 format) {
  return format == CF_METAFILEPICT ? TYMED_MFPICT : format == CF_DIB ? TYMED_HGLOBAL : TYMED_ENHMF;
}

// A moveable block holding n bytes from data; null when memory ran out.
HGLOBAL GlobalCopy(const void* data, size_t n) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
  if (block == nullptr) return nullptr;
  void* p = GlobalLock(block);
  if (p == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, data, n);
  GlobalUnlock(block);
  return block;
}

class DataCache final : public IDataObject, public IPersistStorage {
 public:
  HRESULT Load(IStorage* storage) override {
    if (storage == nullptr) return E_POINTER;
    try {
      std::vector<STATSTG> elements;
      const HRESULT hr = storage->EnumElements(&elements);
      if (FAILED(hr)) return hr;
      presentations_.clear();
      std::vector<u8> bytes;
      for (const STATSTG& element : elements) {
        Presentation p;
        if (element.type != STGTY_STREAM || !PresentationNumber(element.name, &p.number)) continue;
        if (!ReadStream(storage, element.name.c_str(), kMaxPresentationStreamBytes, bytes)) continue;
        if (ParsePresentation(bytes, p)) presentations_.push_back(std::move(p));
      }
      std::stable_sort(presentations_.begin(), presentations_.end(),
                       [](const Presentation& a, const Presentation& b) { return a.number < b.number; });
      loaded_ = true;
      return S_OK;
    } catch (const std::bad_alloc&) {
      presentations_.clear();
      return E_OUTOFMEMORY;
    }
  }

  HRESULT EnumFormatEtc(u32 direction, std::vector<FORMATETC>* out) override {
    if (out == nullptr) return E_POINTER;
    out->clear();
    if (direction != DATADIR_GET) return E_NOTIMPL;
    try {
      for (const Presentation& p : presentations_) {
        out->push_back(FORMATETC{p.format, nullptr, p.aspect, p.lindex, MediumOf(p.format)});
      }
    } catch (const std::bad_alloc&) {
      out->clear();
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override {
    if (format == nullptr || medium == nullptr) return E_POINTER;
    *medium = STGMEDIUM{};
    if (!loaded_) return OLE_E_BLANK;
    if (format->cfFormat != CF_METAFILEPICT && format->cfFormat != CF_DIB) return DV_E_FORMATETC;
    if ((format->tymed & MediumOf(format->cfFormat)) == 0) return DV_E_FORMATETC;
    for (const Presentation& p : presentations_) {
      if (p.format != format->cfFormat || p.aspect != format->dwAspect || p.lindex != format->lindex) continue;
      return format->cfFormat == CF_DIB ? AnswerDib(p, medium) : AnswerMetafile(p, medium);
    }
    return DV_E_FORMATETC;
  }

 private:
  static HRESULT AnswerDib(const Presentation& p, STGMEDIUM* medium) {
    HGLOBAL block = GlobalCopy(p.data.data(), p.data.size());
    if (block == nullptr) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    return S_OK;
  }

  static HRESULT AnswerMetafile(const Presentation& p, STGMEDIUM* medium) {
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<u32>(p.data.size()), p.data.data());
    if (mf == nullptr) return E_OUTOFMEMORY;  // the bits were a metafile when loaded
    const METAFILEPICT pict{MM_ANISOTROPIC, static_cast<i32>(p.width), static_cast<i32>(p.height), mf};
    HGLOBAL block = GlobalCopy(&pict, sizeof pict);
    if (block == nullptr) {
      DeleteMetaFile(mf);
      return E_OUTOFMEMORY;
    }
    medium->tymed = TYMED_MFPICT;
    medium->hGlobal = block;
    return S_OK;
  }

  std::vector<Presentation> presentations_;
  bool loaded_ = false;
};

}  // namespace

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  if (medium->pUnkForRelease != nullptr) {
    medium->pUnkForRelease->Release();
  } else if (medium->hGlobal != nullptr) {
    if (medium->tymed == TYMED_MFPICT && GlobalSize(medium->hGlobal) >= sizeof(METAFILEPICT)) {
      if (const void* p = GlobalLock(medium->hGlobal)) {
        METAFILEPICT pict;
        std::memcpy(&pict, p, sizeof pict);
        GlobalUnlock(medium->hGlobal);
        if (pict.hMF != nullptr) DeleteMetaFile(pict.hMF);
      }
    }
    GlobalFree(medium->hGlobal);
  }
  *medium = STGMEDIUM{};
}

HRESULT CreateDataCache(IDataObject** data, IPersistStorage** persist) {
  if (data != nullptr) *data = nullptr;
  if (persist != nullptr) *persist = nullptr;
  if (data == nullptr || persist == nullptr) return E_POINTER;
  DataCache* cache = new (std::nothrow) DataCache;
  if (cache == nullptr) return E_OUTOFMEMORY;
  cache->AddRef();
  *data = cache;
  *persist = cache;
  return S_OK;
}
