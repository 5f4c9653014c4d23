// The byte holders that data moves through: the growable CByteBuffer, the global
// block holder CGlobalMem, the scratch CHeapBuffer and the shared CSharedBuffer;
// plus the caller-pointer tests and whole-file reads and writes.
#pragma once

#include <memory>
#include <string>

#include "foundation/module.h"
#include "platform/winapi.h"

namespace qo {

// Resize mode bits.
constexpr u32 kResizeZeroCut = 1;       // zero what is cut off
constexpr u32 kResizeClear = 2;         // clear the kept contents
constexpr u32 kResizeShrinkToFit = 4;   // reallocate to exactly the new size
constexpr u32 kResizeNoCarry = 8;       // do not carry contents over when reallocating

constexpr u32 kBufferWipeOnRelease = 1;  // flags bit 0

class CByteBuffer {
 public:
  CByteBuffer() = default;
  ~CByteBuffer();
  CByteBuffer(const CByteBuffer&) = delete;
  CByteBuffer& operator=(const CByteBuffer&) = delete;
  CByteBuffer(CByteBuffer&& other) noexcept { MoveFrom(other); }
  CByteBuffer& operator=(CByteBuffer&& other) noexcept {
    MoveFrom(other);
    return *this;
  }

  u8* Resize(size_t newSize, u32& mode);
  u8* Resize(size_t newSize, u32&& mode) { return Resize(newSize, mode); }
  void Release() noexcept;
  void ShareFrom(const CByteBuffer& source);
  void Assign(const CByteBuffer& source);
  void MoveFrom(CByteBuffer& source) noexcept;
  bool IsUnique() const noexcept { return !owner || owner.use_count() < 2; }

  std::shared_ptr<u8> owner;
  u8* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  size_t growth = 0;
  u32 flags = 0;

 private:
  void Reallocate(size_t newCapacity, u32 mode);
  void ReleaseBlock() noexcept;  // Release that keeps the wipe mark
};

// Holder of one global-memory block.
constexpr u32 kGlobalNotOwned = 1;  // flags bit 0
constexpr u32 kGlobalFixed = 2;     // flags bit 1: the handle is the pointer

class CGlobalMem {
 public:
  CGlobalMem() = default;
  ~CGlobalMem() { Free(); }
  CGlobalMem(const CGlobalMem&) = delete;
  CGlobalMem& operator=(const CGlobalMem&) = delete;

  void Alloc(size_t size, u32 gmemFlags);
  void Attach(HGLOBAL h, const u32& holderFlags);
  void* Lock(bool throwOnFail);
  void Unlock();
  void Free();
  // The holder's bytes: the cached pointer, the handle of a fixed block, or a lock.
  u8* Bytes();
  size_t Size() const;
  // Hands the block to the caller: marks it not owned, empties the holder.
  HGLOBAL Release();

  HGLOBAL handle = nullptr;
  void* locked = nullptr;
  u32 flags = 0;
};

void* GlobalLockThunk(HGLOBAL h);
BOOL GlobalUnlockThunk(HGLOBAL h);
size_t GetGlobalSize(HGLOBAL h);

// A uniquely owned, zero-filled scratch block.
class CHeapBuffer {
 public:
  CHeapBuffer() = default;
  ~CHeapBuffer() { MemFree(data); }
  CHeapBuffer(const CHeapBuffer&) = delete;
  CHeapBuffer& operator=(const CHeapBuffer&) = delete;

  u8* Assign(size_t n, const void* source);

  u8* data = nullptr;
  size_t size = 0;
};

// A reference-counted block with a 32-bit size.
class CSharedBuffer {
 public:
  u8* Assign(u32 n, const void* source);
  u8* Data() const { return owner.get(); }

  std::shared_ptr<u8> owner;
  u32 size = 0;
};

// A new fixed block with s and its terminator, the caller's to free; an empty s gives
// a 2-byte block when emptyAsString, else null.
HGLOBAL StringToGlobal(const std::u16string& s, bool emptyAsString);

// Caller-pointer tests over the process's memory map (true means bad).
bool IsBadReadRange(const void* p, size_t n);
bool IsBadWriteRange(void* p, size_t n);
size_t ReadableBytesAt(const void* p);

// Reads n bytes, looping over partial reads. A short total at end of file is success
// only when bytesRead is given; a failure raises errorCode when it is non-zero.
bool ReadFileFully(HANDLE h, void* buffer, u64 n, u32 errorCode, u64* bytesRead);
bool WriteFileFully(HANDLE h, const void* buffer, u64 n, u32 errorCode);

}  // namespace qo
