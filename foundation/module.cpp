// The process-wide module record and the library's allocator. Every allocation of
// the library, containers included, comes zero-filled from the process heap.
#include "foundation/module.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/errors.h"
#include "platform/com.h"
#include "platform/heap.h"
#include "platform/lasterror.h"

namespace qo {

namespace {
// Holds one shared record, the module handle and its heap, and routes the library's memory through
// it. Loading and unloading call ModuleEntry, which fills or resets the record; plain operator new
// then reaches the heap through MemAlloc and HeapAllocRaw. Over-aligned requests take a separate
// path through aligned_alloc and are cleared by hand. The last-error helpers keep a copy per
// thread and turn it, or the exception in flight, into an HRESULT.
ModuleState moduleState{};
// Per thread, outside the shared record.
thread_local u32 savedLastError = 0;

// The library is attached when it is loaded and detached when it is unloaded.
__attribute__((constructor)) void AttachAtLoad() { ModuleEntry(reinterpret_cast<HMODULE>(&moduleState), kProcessAttach); }
// A null handle will do here, because the detach branch of ModuleEntry does not read it.
__attribute__((destructor)) void DetachAtUnload() { ModuleEntry(nullptr, kProcessDetach); }
}  // namespace

ModuleState& GetModuleState() { return moduleState; }

bool InitProcessHeap() {
  if (moduleState.heap) return true;
  moduleState.heap = GetProcessHeap();
  return moduleState.heap != 0;
}

void ResetProcessHeap() { moduleState.heap = 0; }

bool HasHeap() { return moduleState.heap != 0; }

// A second attach without a detach starts afresh: the old heap handle and this thread's saved
// error are dropped before the new module is recorded.
bool InitModuleState(HMODULE module) {
  if (moduleState.module) {
    ResetProcessHeap();
    savedLastError = 0;
  }
  moduleState.module = module;
  // Clears an error left over from before the load, so that HResultFromLastError does not report
  // it as the library's own. It comes before InitProcessHeap so that an error set there survives.
  SetLastError(0);
  return InitProcessHeap();
}

// savedLastError is thread-local, so this clears the calling thread's copy and leaves those of
// other threads as they are.
void ResetModuleState() {
  ResetProcessHeap();
  moduleState = ModuleState{};
  savedLastError = 0;
}

BOOL ModuleEntry(HMODULE module, u32 reason) {
  if (reason == kProcessAttach) return InitModuleState(module) ? 1 : 0;
  if (reason == kProcessDetach) ResetModuleState();
  return 1;
}

// Fetches the heap on first use, so static initializers that allocate before the attach step has
// run are served too.
void* HeapAllocRaw(size_t size, u32 flags) {
  if (!moduleState.heap && !InitProcessHeap()) return nullptr;
  return HeapAlloc(moduleState.heap, flags, size);
}

void* MemAlloc(size_t size) {
  void* p = HeapAllocRaw(size, HEAP_ZERO_MEMORY);
  if (p == nullptr) ThrowBadAlloc();
  return p;
}

void MemFree(void* p) noexcept {
  if (p != nullptr && moduleState.heap) HeapFree(moduleState.heap, 0, p);
}

u32 SaveLastError() {
  savedLastError = GetLastError();
  return savedLastError;
}

u32 SavedLastError() { return savedLastError; }

// Refreshes the saved error as a side effect. A plain Win32 code is wrapped, so 5 becomes
// 0x80070005; a value with the top bit set is already a failure HRESULT and passes unchanged.
HRESULT HResultFromLastError(HRESULT fallback) {
  const u32 e = SaveLastError();
  if (e == 0) return fallback;
  if (e & 0x80000000u) return static_cast<HRESULT>(e);
  return static_cast<HRESULT>(0x80070000u | (e & 0xFFFFu));
}

HRESULT HResultFromCurrentException() noexcept {
  try {
    // Rethrows the exception being handled so that its type can be told apart; with none in flight
    // this would end the process.
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return HResultFromLastError(E_FAIL);
  }
}

void SecureZero(void* p, size_t n) noexcept { SecureZeroMemory(p, n); }

bool ComInitialize() {
  const HRESULT hr = CoInitialize(nullptr);
  // S_FALSE means COM was already initialized on this thread; it still counts as a success that
  // needs its own ComUninitialize.
  return hr == S_OK || hr == S_FALSE;
}

void ComUninitialize() { CoUninitialize(); }

void ComTaskMemFree(void* p) { CoTaskMemFree(p); }

}  // namespace qo

// The library's global allocator. The version script keeps these local to the
// library, so the host's own operators are never replaced. Frees after detach are
// kept rather than dropped: on Linux the C heap outlives the module.
void* operator new(size_t n) { return qo::MemAlloc(n); }
void* operator new[](size_t n) { return qo::MemAlloc(n); }
// Goes to HeapAllocRaw and not MemAlloc: an exception leaving a noexcept function would end the
// process, where callers expect null.
void* operator new(size_t n, const std::nothrow_t&) noexcept { return qo::HeapAllocRaw(n, HEAP_ZERO_MEMORY); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return qo::HeapAllocRaw(n, HEAP_ZERO_MEMORY); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {
void* AlignedZeroAlloc(size_t n, std::align_val_t alignment) noexcept {
  const size_t a = static_cast<size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment, and zero bytes must still give
  // a block. For 100 bytes at alignment 64 this gives 163 / 64 * 64 = 128.
  const size_t rounded = ((n ? n : 1) + a - 1) / a * a;
  void* p = std::aligned_alloc(a, rounded);
  if (p) std::memset(p, 0, rounded);
  return p;
}
void* AlignedZeroAllocOrThrow(size_t n, std::align_val_t alignment) {
  void* p = AlignedZeroAlloc(n, alignment);
  if (p == nullptr) qo::ThrowBadAlloc();
  return p;
}
}  // namespace

void* operator new(size_t n, std::align_val_t a) { return AlignedZeroAllocOrThrow(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return AlignedZeroAllocOrThrow(n, a); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return AlignedZeroAlloc(n, a); }
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return AlignedZeroAlloc(n, a); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
