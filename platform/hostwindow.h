// What the filter asks of the host window. Only the DPI query lives here for now;
// the message channel to the host window is added with the section records. Until
// then there is never a window, and callers use 96 x 96 DPI.
#pragma once

#include "platform/winapi.h"

constexpr u32 kDefaultDpi = 96;

// The window's DPI, 0 when there is no such host window (as GetDpiForWindow).
u32 GetDpiForWindow(HWND window);
