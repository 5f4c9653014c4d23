// Embedded objects' storages: opened from their bytes, and their cached presentation.
#pragma once

#include <string>
#include <vector>

#include "platform/compoundfile.h"
#include "platform/gditypes.h"

// The compound file in bytes opened read-write (a copy); false for one that breaks the format.
bool OpenOleStorage(const void* bytes, u64 size, IStorage** out);
// Writes the storage's content presentation "\2OlePres000" (replacing one of that name) as
// a Windows metafile of cx by cy HIMETRIC, and commits.
HRESULT CacheMetafilePresentation(IStorage* storage, HMETAFILE metafile, u32 cx, u32 cy);

// The ProgID that the storage's "\1CompObj" stream records for class clsid (printable
// ASCII, at most 39 characters); false, with out empty, when there is none (class all
// zero, no stream, a stream that breaks its layout). There is no class registry here.
bool ProgIDFromCLSID(IStorage* storage, const CLSID& clsid, std::u16string* out);

// The data cache over a storage's presentation streams "\2OlePres000".."\2OlePres999".
constexpr u16 CF_METAFILEPICT = 3;
constexpr u16 CF_DIB = 8;
constexpr u16 CF_ENHMETAFILE = 14;
constexpr u32 DVASPECT_CONTENT = 1;
constexpr u32 TYMED_HGLOBAL = 1;
constexpr u32 TYMED_MFPICT = 32;
constexpr u32 TYMED_ENHMF = 64;
constexpr u32 DATADIR_GET = 1;
constexpr HRESULT DV_E_FORMATETC = MakeHResult(0x80040064u);
constexpr HRESULT OLE_E_BLANK = MakeHResult(0x80040007u);

struct FORMATETC {
  u16 cfFormat = 0;
  void* ptd = nullptr;  // target device; always null here
  u32 dwAspect = DVASPECT_CONTENT;
  i32 lindex = -1;
  u32 tymed = 0;
};

// CF_METAFILEPICT's medium: a global-memory block holding this record.
struct METAFILEPICT {
  i32 mm;
  i32 xExt;
  i32 yExt;
  HMETAFILE hMF;
};

struct STGMEDIUM {
  u32 tymed = 0;
  HGLOBAL hGlobal = nullptr;  // TYMED_HGLOBAL: the packed DIB; TYMED_MFPICT: a METAFILEPICT
  IUnknown* pUnkForRelease = nullptr;
};

// Frees what GetData handed out (the metafile of a METAFILEPICT too).
void ReleaseStgMedium(STGMEDIUM* medium);

class IDataObject : public IUnknown {
 public:
  // The cached formats (DATADIR_GET only), in stream order.
  virtual HRESULT EnumFormatEtc(u32 direction, std::vector<FORMATETC>* out) = 0;
  virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
};

class IPersistStorage : public IUnknown {
 public:
  // Reads the storage's presentation streams; a stream that does not parse is left out.
  virtual HRESULT Load(IStorage* storage) = 0;
};

// A new, empty data cache; both pointers hold a reference to the same object.
HRESULT CreateDataCache(IDataObject** data, IPersistStorage** persist);
