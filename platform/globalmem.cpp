// Global-memory blocks: a header before the data keeps the exact size, the lock
// count and the flags; a table of live handles lets every call refuse what it did
// not hand out.
#include "platform/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/lasterror.h"

namespace {

constexpr u32 kErrorNotLocked = 158;

// The 16-byte size puts the data right after the header at the alignment malloc gave the block;
// DataOf relies on it.
struct alignas(16) BlockHeader {
  size_t size;
  u32 flags;
  u32 lockCount;
};
static_assert(sizeof(BlockHeader) == 16);

// The handle table; guarded because the host may convert on several threads.
struct HandleTable {
  // Guards the map and also the lockCount in each block's header.
  std::mutex lock;
  std::unordered_map<void*, BlockHeader*> blocks;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

u8* DataOf(BlockHeader* header) { return reinterpret_cast<u8*>(header + 1); }

// The header of a live block, or null (last error set) for anything else.
BlockHeader* Find(HGLOBAL block) {
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.blocks.find(block);
  if (it == table.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

}  // namespace

extern "C" ZV_API HGLOBAL ZV_GlobalAlloc(uint32_t flags, size_t bytes) {
  // Adding the header to a larger request would wrap round and allocate far too little.
  if (bytes > SIZE_MAX - sizeof(BlockHeader)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A zero-byte block still gets storage so that its handle is distinct.
  const size_t total = sizeof(BlockHeader) + (bytes ? bytes : 1);
  void* raw = (flags & GMEM_ZEROINIT) ? std::calloc(1, total) : std::malloc(total);
  if (raw == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(raw);
  header->size = bytes;
  header->flags = flags & (GMEM_MOVEABLE | GMEM_ZEROINIT);
  header->lockCount = 0;
  // A moveable handle is the header's address, so the caller must lock it to get the data 16 bytes
  // further on.
  HGLOBAL handle = (flags & GMEM_MOVEABLE) ? static_cast<HGLOBAL>(header) : static_cast<HGLOBAL>(DataOf(header));
  HandleTable& table = Handles();
  // The map insert can throw; the exception must not cross the C interface, and the unlisted block
  // must be freed here.
  try {
    std::lock_guard<std::mutex> guard(table.lock);
    table.blocks.emplace(handle, header);
  } catch (...) {
    std::free(raw);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return handle;
}

extern "C" ZV_API void* ZV_GlobalLock(HGLOBAL block) {
  BlockHeader* header = Find(block);
  if (header == nullptr) return nullptr;
  // Fixed blocks keep no count; locking one just returns its data pointer, which equals the
  // handle.
  if (header->flags & GMEM_MOVEABLE) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    ++header->lockCount;
  }
  return DataOf(header);
}

extern "C" ZV_API int ZV_GlobalUnlock(HGLOBAL block) {
  BlockHeader* header = Find(block);
  if (header == nullptr) return 0;
  if (!(header->flags & GMEM_MOVEABLE)) return 0;
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  if (header->lockCount == 0) {
    SetLastError(kErrorNotLocked);
    return 0;
  }
  --header->lockCount;
  // Zero is also the failure result, so the last error tells them apart. After two locks, the
  // unlocks return 1, then 0 with ERROR_SUCCESS; a third returns 0 with kErrorNotLocked.
  if (header->lockCount == 0) {
    SetLastError(ERROR_SUCCESS);
    return 0;
  }
  return 1;
}

extern "C" ZV_API size_t ZV_GlobalSize(HGLOBAL block) {
  BlockHeader* header = Find(block);
  return header ? header->size : 0;
}

extern "C" ZV_API HGLOBAL ZV_GlobalFree(HGLOBAL block) {
  if (block == nullptr) return nullptr;
  HandleTable& table = Handles();
  BlockHeader* header = nullptr;
  {
    // The entry goes before the memory does. Once freed, the address may be handed out again, and
    // emplace would not replace a stale entry under the same key.
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.blocks.find(block);
    if (it != table.blocks.end()) {
      header = it->second;
      table.blocks.erase(it);
    }
  }
  if (header == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    // Handing the handle back signals failure; null means success.
    return block;
  }
  // The lock count is not consulted, so a block that is still locked is freed too.
  std::free(header);
  return nullptr;
}

u32 GlobalLockCount(HGLOBAL block) {
  BlockHeader* header = Find(block);
  if (header == nullptr) return 0;
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  return header->lockCount;
}

// Unlike Find, this leaves the last error alone, so it can be used as a plain test.
bool GlobalIsBlock(HGLOBAL block) {
  if (block == nullptr) return false;
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.blocks.count(block) != 0;
}
