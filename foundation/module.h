// Module state, the zero-filling allocator on the process heap, last-error helpers,
// the wipe routine and the COM wrappers the entries use.
#pragma once

#include <memory>

#include "platform/winapi.h"

namespace qo {

struct ModuleState {
  HMODULE module;
  HANDLE heap;  // 0 before attach and after detach
};

ModuleState& GetModuleState();

bool InitModuleState(HMODULE module);
void ResetModuleState();
bool InitProcessHeap();
void ResetProcessHeap();
bool HasHeap();

// The load and unload steps of the module entry (reasons 1 attach, 0 detach).
constexpr u32 kProcessDetach = 0;
constexpr u32 kProcessAttach = 1;
BOOL ModuleEntry(HMODULE module, u32 reason);

// Never throws; null when no heap can be had or the heap is exhausted.
void* HeapAllocRaw(size_t size, u32 flags);
// Zero-filled; raises std::bad_alloc on failure. The library's operator new (and
// new[]) allocate through it.
void* MemAlloc(size_t size);
// Frees a MemAlloc block; a no-op for null or when the module has no heap (after
// detach the block is left to the process). The library's operator delete does not
// call it: it frees with std::free even after detach, since the C heap outlives the
// module.
void MemFree(void* p) noexcept;

// The saved last error belongs to the calling thread, as the last error itself does:
// conversions and password calls may run on several threads at once.
u32 SaveLastError();
// What SaveLastError last stored on this thread.
u32 SavedLastError();
HRESULT HResultFromLastError(HRESULT fallback);
// For routines that report through an HRESULT: call only inside a catch block.
// std::bad_alloc gives E_OUTOFMEMORY, anything else the last error or E_FAIL.
HRESULT HResultFromCurrentException() noexcept;

void SecureZero(void* p, size_t n) noexcept;

bool ComInitialize();
void ComUninitialize();
void ComTaskMemFree(void* p);

// Frees arrays made with MemAlloc; the deleter of the shared buffer owners.
template <typename T>
struct array_deleter {
  void operator()(T* p) const noexcept { MemFree(p); }
};

}  // namespace qo
