// OLE compound files (structured storage) in memory: a reader of the published format,
// versions 3 (512-byte sectors) and 4 (4096-byte sectors), and a writer that gives
// back the whole file. The model loads every element into memory, lets streams be added
// or replaced, and serialises a fresh file, keeping class ids, state bits and times.
#pragma once

#include <vector>

#include "platform/stream.h"

class IStorage : public IUnknown {
 public:
  // Names compare as the format does, without case (letters of the Latin, Greek and
  // Cyrillic blocks fold).
  virtual HRESULT OpenStream(const char16_t* name, void* reserved1, u32 mode, u32 reserved2, IStream** out) = 0;
  // STGM_CREATE replaces an element of that name; without it an existing name fails
  // with STG_E_FILEALREADYEXISTS.
  virtual HRESULT CreateStream(const char16_t* name, u32 mode, u32 reserved1, u32 reserved2, IStream** out) = 0;
  virtual HRESULT OpenStorage(const char16_t* name, IStorage* priority, u32 mode, void* exclude, u32 reserved,
                              IStorage** out) = 0;
  virtual HRESULT CreateStorage(const char16_t* name, u32 mode, u32 reserved1, u32 reserved2, IStorage** out) = 0;
  virtual HRESULT DestroyElement(const char16_t* name) = 0;
  // The storage's children in directory order.
  virtual HRESULT EnumElements(std::vector<STATSTG>* out) = 0;
  virtual HRESULT Stat(STATSTG* stat, u32 flags) = 0;
  virtual HRESULT SetClass(const CLSID& clsid) = 0;
  virtual HRESULT SetStateBits(u32 bits, u32 mask) = 0;
  virtual HRESULT SetElementTimes(const char16_t* name, const FILETIME64* ctime, const FILETIME64* atime,
                                  const FILETIME64* mtime) = 0;
  // Changes live in memory; there is nothing further to commit to.
  virtual HRESULT Commit(u32 flags) = 0;
};

// The first eight bytes of every compound file.
inline constexpr u8 kCompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Format limits, for callers and tests.
constexpr u32 kCompoundFileMiniStreamCutoff = 4096;
constexpr u32 kCompoundFileMaxNameLength = 31;  // UTF-16 units, without the terminator

// Opens the compound file in bytes (copied; the caller's block is not kept). STGM_READ
// gives a storage whose streams cannot be written; STGM_READWRITE allows changes. A
// file that breaks the format fails with STG_E_INVALIDHEADER (not a compound file or an
// unknown version) or STG_E_DOCFILECORRUPT (chains, sectors, sizes or directory).
HRESULT StgOpenStorageOnMemory(const void* bytes, u64 size, u32 mode, IStorage** out);

// A new, empty compound file of major version 3 or 4, open read-write.
HRESULT StgCreateStorageOnMemory(u32 majorVersion, IStorage** out);

// The whole file of the storage's root, in the version it was opened or made with.
HRESULT StgSaveToBytes(IStorage* storage, std::vector<u8>* out);
// The same in a new moveable global-memory block that becomes the caller's.
HRESULT StgSaveToGlobal(IStorage* storage, HGLOBAL* out);
