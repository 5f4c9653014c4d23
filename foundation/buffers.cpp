// Buffers and holders. CByteBuffer::Resize follows the host's buffer rules step by
// step, because callers depend on exactly what is kept, cleared and reallocated.
#include "foundation/buffers.h"

#include <cstring>

#include "foundation/errors.h"
#include "platform/fileio.h"
#include "platform/memrange.h"

namespace qo {

namespace {

std::shared_ptr<u8> NewBlock(size_t n) {
  u8* p = static_cast<u8*>(MemAlloc(n));
  return std::shared_ptr<u8>(p, array_deleter<u8>());
}

}  // namespace

CByteBuffer::~CByteBuffer() {
  Release();
  owner.reset();
  data = nullptr;
  size = capacity = growth = 0;
  flags = 0;
}

void CByteBuffer::ReleaseBlock() noexcept {
  const u32 wipe = flags & kBufferWipeOnRelease;
  Release();
  flags = wipe;
}

void CByteBuffer::Release() noexcept {
  if (HasHeap() && data) {
    if (IsUnique() && (flags & kBufferWipeOnRelease)) SecureZero(data, capacity);
    owner.reset();
  }
  data = nullptr;
  size = 0;
  capacity = 0;
  flags = 0;
}

void CByteBuffer::Reallocate(size_t newCapacity, u32 mode) {
  size_t carried = 0;
  if (mode & (kResizeClear | kResizeNoCarry)) {
    ReleaseBlock();
  } else {
    carried = newCapacity < size ? newCapacity : size;
  }
  std::shared_ptr<u8> block = NewBlock(newCapacity);
  if (carried) std::memcpy(block.get(), data, carried);
  owner = std::move(block);
  data = owner.get();
  size = carried;
  capacity = newCapacity;
}

u8* CByteBuffer::Resize(size_t newSize, u32& mode) {
  u32 f = mode;
  if (newSize > capacity) {
    if (growth > SIZE_MAX - newSize) ThrowBadAlloc();
    Reallocate(newSize + growth, f);
  } else if (newSize > 0 && !IsUnique()) {
    Reallocate(newSize, f);
  } else if (newSize >= size) {
    // nothing moves
  } else if (newSize == 0) {
    ReleaseBlock();
  } else {
    if ((f & 0xB) == 9) {
      f |= kResizeClear;
      mode = f;
    }
    if (!(f & kResizeShrinkToFit)) {
      if (f & (kResizeZeroCut | kResizeClear)) std::memset(data + newSize, 0, size - newSize);
    } else {
      if (f & (kResizeClear | kResizeNoCarry)) {
        ReleaseBlock();
        owner = NewBlock(newSize);
        data = owner.get();
      } else {
        std::shared_ptr<u8> block = NewBlock(newSize);
        std::memcpy(block.get(), data, newSize);
        owner = std::move(block);
        data = owner.get();
      }
      capacity = newSize;
    }
  }
  if ((f & kResizeClear) && size && newSize) std::memset(data, 0, size);
  size = newSize;
  return data;
}

void CByteBuffer::ShareFrom(const CByteBuffer& source) {
  if (&source == this) return;
  owner = source.owner;
  data = source.data;
  size = source.size;
  capacity = source.capacity;
  growth = source.growth;
  flags = source.flags;
}

void CByteBuffer::Assign(const CByteBuffer& source) {
  if (&source == this) return;  // a self-assignment would otherwise empty the buffer
  std::shared_ptr<u8> block;
  if (source.size) {
    block = NewBlock(source.size);
    std::memcpy(block.get(), source.data, source.size);
  }
  if (capacity) {
    Release();
    owner.reset();
    data = nullptr;
    size = capacity = growth = 0;
    flags = 0;
  }
  if (block) {
    owner = std::move(block);
    data = owner.get();
    size = capacity = source.size;
  }
  growth = source.growth;
  flags = source.flags;
}

void CByteBuffer::MoveFrom(CByteBuffer& source) noexcept {
  if (&source == this) return;
  std::swap(owner, source.owner);
  std::swap(size, source.size);
  std::swap(capacity, source.capacity);
  std::swap(growth, source.growth);
  std::swap(flags, source.flags);
  data = owner.get();
  source.data = source.owner.get();
  source.Release();
  source.owner.reset();
  source.data = nullptr;
  source.size = source.capacity = source.growth = 0;
  source.flags = 0;
}

void CGlobalMem::Alloc(size_t size, u32 gmemFlags) {
  Free();
  if (size == 0) return;
  handle = GlobalAlloc(gmemFlags, size);
  if (handle == nullptr) ThrowBadAlloc();
  if (!(gmemFlags & GMEM_MOVEABLE)) flags |= kGlobalFixed;
}

void CGlobalMem::Attach(HGLOBAL h, const u32& holderFlags) {
  if (h == handle) return;
  Free();
  if (h == nullptr) return;
  handle = h;
  flags = holderFlags;
}

void* CGlobalMem::Lock(bool throwOnFail) {
  if (handle == nullptr || locked) return locked;
  locked = GlobalLock(handle);
  if (locked == nullptr && throwOnFail) ThrowBadAlloc();
  return locked;
}

void CGlobalMem::Unlock() {
  if (locked == nullptr) return;
  GlobalUnlock(handle);
  locked = nullptr;
}

void CGlobalMem::Free() {
  Unlock();
  if (handle && !(flags & kGlobalNotOwned)) GlobalFree(handle);
  handle = nullptr;
  locked = nullptr;
  flags = 0;
}

u8* CGlobalMem::Bytes() {
  if (locked) return static_cast<u8*>(locked);
  if (flags & kGlobalFixed) return static_cast<u8*>(handle);
  return static_cast<u8*>(Lock(true));
}

size_t CGlobalMem::Size() const { return handle ? GlobalSize(handle) : 0; }

HGLOBAL CGlobalMem::Release() {
  HGLOBAL h = handle;
  flags |= kGlobalNotOwned;
  Free();
  return h;
}

void* GlobalLockThunk(HGLOBAL h) { return GlobalLock(h); }
BOOL GlobalUnlockThunk(HGLOBAL h) { return GlobalUnlock(h); }
size_t GetGlobalSize(HGLOBAL h) { return GlobalSize(h); }

u8* CHeapBuffer::Assign(size_t n, const void* source) {
  u8* block = nullptr;
  if (n > 0) {
    // Made and filled before the old block goes: the source may lie inside it.
    block = static_cast<u8*>(MemAlloc(n));
    if (source) std::memcpy(block, source, n);
  }
  MemFree(data);
  data = block;
  size = n;
  return data;
}

u8* CSharedBuffer::Assign(u32 n, const void* source) {
  std::shared_ptr<u8> block;
  if (n > 0) {
    block = NewBlock(n);
    if (source) std::memcpy(block.get(), source, n);
  }
  owner = std::move(block);
  size = n;
  return owner.get();
}

HGLOBAL StringToGlobal(const std::u16string& s, bool emptyAsString) {
  if (s.empty() && !emptyAsString) return nullptr;
  CGlobalMem block;
  block.Alloc(s.size() * 2 + 2, GMEM_FIXED | GMEM_ZEROINIT);
  if (!s.empty()) std::memcpy(block.Bytes(), s.data(), s.size() * 2);
  return block.Release();
}

namespace {

bool BadRange(const void* p, size_t n, bool needWrite) {
  if (n == 0) return false;
  if (p == nullptr) return true;
  const u8* at = static_cast<const u8*>(p);
  const uintptr_t last = reinterpret_cast<uintptr_t>(at) + (n - 1);
  if (last < reinterpret_cast<uintptr_t>(at)) return true;  // wraps the address space
  for (;;) {
    MemoryRegion region{};
    if (!QueryMemoryRegion(at, &region)) return true;
    if (!region.readable || (needWrite && !region.writable)) return true;
    if (reinterpret_cast<uintptr_t>(region.end) - 1 >= last) return false;
    at = region.end;
  }
}

}  // namespace

bool IsBadReadRange(const void* p, size_t n) { return BadRange(p, n, false); }

bool IsBadWriteRange(void* p, size_t n) { return BadRange(p, n, true); }

size_t ReadableBytesAt(const void* p) {
  if (p == nullptr) return 0;
  MemoryRegion region{};
  if (!QueryMemoryRegion(p, &region) || !region.readable) return 0;
  return static_cast<size_t>(region.end - static_cast<const u8*>(p));
}

bool ReadFileFully(HANDLE h, void* buffer, u64 n, u32 errorCode, u64* bytesRead) {
  u64 total = 0;
  bool ok = false;
  if (n == 0) {
    ok = true;
  } else if (h != INVALID_HANDLE_VALUE && buffer != nullptr) {
    u8* at = static_cast<u8*>(buffer);
    for (;;) {
      const u64 remaining = n - total;
      const u32 ask = remaining > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(remaining);
      u32 got = 0;
      if (!ReadFile(h, at + total, ask, &got)) break;
      total += got;
      if (total == n) {
        ok = true;
        break;
      }
      if (got == 0) {  // end of file before n bytes
        ok = bytesRead != nullptr;
        break;
      }
    }
  }
  if (bytesRead) *bytesRead = total;
  if (!ok && errorCode) ThrowFilterError(errorCode);
  return ok;
}

bool WriteFileFully(HANDLE h, const void* buffer, u64 n, u32 errorCode) {
  bool ok = false;
  if (n == 0) {
    ok = true;
  } else if (h != INVALID_HANDLE_VALUE && buffer != nullptr) {
    const u8* at = static_cast<const u8*>(buffer);
    u64 total = 0;
    for (;;) {
      const u64 remaining = n - total;
      const u32 ask = remaining > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(remaining);
      u32 put = 0;
      if (!WriteFile(h, at + total, ask, &put) || put == 0) break;
      total += put;
      if (total == n) {
        ok = true;
        break;
      }
    }
  }
  if (!ok && errorCode) ThrowFilterError(errorCode);
  return ok;
}

}  // namespace qo
