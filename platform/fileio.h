// File handles as descriptors, with the Windows call shapes. Every call retries on
// EINTR and sets the last error from errno when it fails.
#pragma once

#include "platform/winapi.h"

constexpr u32 FILE_BEGIN = 0;
constexpr u32 FILE_CURRENT = 1;
constexpr u32 FILE_END = 2;

// One read of at most n bytes; *got is 0 at end of file.
BOOL ReadFile(HANDLE h, void* buffer, u32 n, u32* got);
// One write of at most n bytes; *put may be short on pipes.
BOOL WriteFile(HANDLE h, const void* buffer, u32 n, u32* put);
BOOL SetFilePointerEx(HANDLE h, i64 distance, i64* newPosition, u32 method);
BOOL GetFileSizeEx(HANDLE h, i64* size);
// Cuts the file at its current position.
BOOL SetEndOfFile(HANDLE h);
