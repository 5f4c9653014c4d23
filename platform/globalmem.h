// Global memory as the host knows it from Windows: fixed blocks whose handle is the
// data pointer, moveable blocks locked to reach their data. Exported from the library
// so that the host allocates and frees with the same code. Handles are checked
// against the live blocks: a foreign pointer is refused, never dereferenced.
#pragma once

#include "platform/winapi.h"

// The exported functions are declared in zvdocx.h (ZV_GlobalAlloc, ZV_GlobalLock,
// ZV_GlobalUnlock, ZV_GlobalSize, ZV_GlobalFree); winapi.h gives the layers above
// them under their Windows names.

// Lock count of a moveable block (0 for fixed or foreign handles); for tests.
u32 GlobalLockCount(HGLOBAL block);
// True when the handle names a live block of this module.
bool GlobalIsBlock(HGLOBAL block);
