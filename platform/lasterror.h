// The thread's last Windows error, set by the platform calls that fail.
#pragma once

#include "platform/winapi.h"

u32 GetLastError();
void SetLastError(u32 error);
// Translates an errno value to the Win32 code that stands for it.
u32 Win32ErrorFromErrno(int error);
// Sets the last error from errno; returns the code set.
u32 SetLastErrorFromErrno();
