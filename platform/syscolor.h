// GetSysColor with fixed values: the Windows 10 default scheme, since no desktop colour
// scheme exists to ask.
#pragma once

#include "platform/winapi.h"

// COLORREF 0x00BBGGRR of a system colour index 0..30; 0 for others.
u32 GetSysColor(i32 index);
