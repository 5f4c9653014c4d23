// Run-time library loading in its Windows shape. No system library is loaded at run
// time on Linux: every load fails, so callers take their no-library path.
#pragma once

#include "platform/winapi.h"

constexpr u32 ERROR_MOD_NOT_FOUND = 126;

// Always null, with the last error ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryW(const char16_t* name);
// Nothing is ever loaded, so there is nothing to free: FALSE with ERROR_INVALID_HANDLE.
BOOL FreeLibrary(HMODULE module);
