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
constexpr i32 MM_ANISOTROPIC = 8;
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

// Both interfaces derive virtually so that one cache object answers for the two and
// keeps one reference count.
class IDataObject : public virtual IUnknown {
 public:
  // The cached formats (DATADIR_GET only) in the order of the streams' numbers:
  // CF_METAFILEPICT with TYMED_MFPICT, CF_DIB with TYMED_HGLOBAL, CF_ENHMETAFILE with
  // TYMED_ENHMF, each with its stream's aspect and lindex.
  virtual HRESULT EnumFormatEtc(u32 direction, std::vector<FORMATETC>* out) = 0;
  // The first presentation of the format, aspect and lindex asked for, in a new medium
  // that ReleaseStgMedium frees: a METAFILEPICT (MM_ANISOTROPIC, the stream's extents
  // in HIMETRIC) over a metafile of the stream's bits, or the packed DIB. No enhanced
  // metafile is ever made here, nor a Windows metafile from one: DV_E_FORMATETC.
  virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
};

class IPersistStorage : public virtual IUnknown {
 public:
  // Reads the storage's presentation streams (replacing what an earlier Load read). A
  // stream that does not parse, holds no data, or holds metafile bits that are not a
  // metafile is left out; only a storage whose elements cannot be listed fails.
  virtual HRESULT Load(IStorage* storage) = 0;
};

// A new, empty data cache; both pointers hold a reference to the same object.
HRESULT CreateDataCache(IDataObject** data, IPersistStorage** persist);
