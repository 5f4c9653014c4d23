// The process heap is the C heap; its handle is a fixed non-zero token.
#include "platform/heap.h"

#include <cstdlib>
#include <cstring>

#include "platform/lasterror.h"

namespace {
constexpr HANDLE kProcessHeap = 1;
}

HANDLE GetProcessHeap() { return kProcessHeap; }

void* HeapAlloc(HANDLE heap, u32 flags, size_t size) {
  if (heap != kProcessHeap) return nullptr;
  const size_t n = size ? size : 1;
  void* p = (flags & HEAP_ZERO_MEMORY) ? std::calloc(n, 1) : std::malloc(n);
  if (p == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

BOOL HeapFree(HANDLE heap, u32, void* block) {
  if (heap != kProcessHeap) return 0;
  std::free(block);
  return 1;
}

void SecureZeroMemory(void* p, size_t n) {
  if (p && n) explicit_bzero(p, n);
}
