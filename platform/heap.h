// The process heap and the wipe call, in their Windows shapes.
#pragma once

#include "platform/winapi.h"

HANDLE GetProcessHeap();
// HEAP_ZERO_MEMORY zero-fills; a zero-byte request gives a distinct block.
void* HeapAlloc(HANDLE heap, u32 flags, size_t size);
BOOL HeapFree(HANDLE heap, u32 flags, void* block);
// A wipe the compiler may not drop.
void SecureZeroMemory(void* p, size_t n);
