// Byte streams in the shape of COM's IStream, and a stream over a global-memory block
// (the stand-in for CreateStreamOnHGlobal and GetHGlobalFromStream).
#pragma once

#include <atomic>
#include <cstring>
#include <string>

#include "platform/winapi.h"

// A class id in its documented layout; serialised as u32, u16, u16, 8 bytes, little-endian.
struct GUID {
  u32 data1;
  u16 data2;
  u16 data3;
  u8 data4[8];
};
using CLSID = GUID;

inline bool operator==(const GUID& a, const GUID& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}
inline constexpr GUID CLSID_NULL{};

// FILETIME as one 64-bit count of 100 ns intervals since 1601.
using FILETIME64 = u64;

// Storage element types.
constexpr u32 STGTY_STORAGE = 1;
constexpr u32 STGTY_STREAM = 2;
constexpr u32 STGTY_ROOT = 5;  // only inside compound files; Stat reports STGTY_STORAGE

// Stat flags.
constexpr u32 STATFLAG_DEFAULT = 0;
constexpr u32 STATFLAG_NONAME = 1;

// Seek origins.
constexpr u32 STREAM_SEEK_SET = 0;
constexpr u32 STREAM_SEEK_CUR = 1;
constexpr u32 STREAM_SEEK_END = 2;

// The position a seek lands on, for a stream at position of size bytes; fails with
// STG_E_INVALIDFUNCTION for an unknown origin or a position outside 0..INT64_MAX.
HRESULT SeekTarget(u64 position, u64 size, i64 move, u32 origin, u64* target);

// Commit flags.
constexpr u32 STGC_DEFAULT = 0;

// Access modes.
constexpr u32 STGM_READ = 0x0;
constexpr u32 STGM_WRITE = 0x1;
constexpr u32 STGM_READWRITE = 0x2;
constexpr u32 STGM_SHARE_EXCLUSIVE = 0x10;
constexpr u32 STGM_CREATE = 0x1000;

// Storage results not in winapi.h.
constexpr HRESULT STG_E_ACCESSDENIED = MakeHResult(0x80030005u);
constexpr HRESULT STG_E_INVALIDPARAMETER = MakeHResult(0x80030057u);
constexpr HRESULT STG_E_MEDIUMFULL = MakeHResult(0x80030070u);
constexpr HRESULT STG_E_INVALIDNAME = MakeHResult(0x800300FCu);
constexpr HRESULT STG_E_OLDFORMAT = MakeHResult(0x80030104u);

struct STATSTG {
  std::u16string name;  // empty with STATFLAG_NONAME
  u32 type = 0;
  u64 size = 0;
  FILETIME64 mtime = 0;
  FILETIME64 ctime = 0;
  FILETIME64 atime = 0;
  u32 mode = 0;
  CLSID clsid{};
  u32 stateBits = 0;
};

// Reference counting as COM does it: an object starts with one reference, the one its
// creator hands out, and deletes itself when the last is released.
class IUnknown {
 public:
  IUnknown() = default;
  IUnknown(const IUnknown&) = delete;
  IUnknown& operator=(const IUnknown&) = delete;
  u32 AddRef() noexcept { return ++refs_; }
  u32 Release() noexcept {
    const u32 left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~IUnknown() = default;

 private:
  std::atomic<u32> refs_{1};
};

class IStream : public IUnknown {
 public:
  // got (may be null) receives the bytes read; the end of the stream is S_OK with fewer.
  virtual HRESULT Read(void* buffer, u32 n, u32* got) = 0;
  virtual HRESULT Write(const void* buffer, u32 n, u32* written) = 0;
  virtual HRESULT Seek(i64 move, u32 origin, u64* newPosition) = 0;
  virtual HRESULT SetSize(u64 size) = 0;
  virtual HRESULT Stat(STATSTG* stat, u32 flags) = 0;
  virtual HRESULT Commit(u32 flags) = 0;
};

// Owns one reference; the smart pointer the layers above use for any IUnknown.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes over a reference the caller already holds.
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() noexcept {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // For out-parameters: releases what is held and gives the slot.
  T** Receive() noexcept {
    Reset();
    return &p_;
  }
  T* Detach() noexcept {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  T* p_ = nullptr;
};

// A stream over a global-memory block. With a block given, the stream starts with its
// bytes (GlobalSize of them); without, a new moveable block is made and owned. The
// block may be larger than the stream, as on Windows: readers take the size from Stat.
// A stream that owns its block grows by moving to a bigger block, so take the handle
// from GetHGlobalFromStream after the last write. A stream over a block it does not own
// cannot grow past that block (STG_E_MEDIUMFULL).
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** out);
// The block under a stream of CreateStreamOnHGlobal; E_INVALIDARG for other streams.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* out);
