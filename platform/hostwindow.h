// What the filter asks of the host window and the screen: the DPI and a window's
// device context. Only the DPI query has a real host behind it later (the message
// channel to the host window is added with the section records); there is no screen
// and no window DC on this platform, so every DC query fails and callers use 96 x 96 DPI.
#pragma once

#include "platform/gditypes.h"
#include "platform/winapi.h"

constexpr u32 kDefaultDpi = 96;

// The window's DPI, 0 when there is no such host window (as GetDpiForWindow).
u32 GetDpiForWindow(HWND window);

// The DC of a window, or of the screen for a null window: always null here.
HDC GetDC(HWND window);
// 1 when a DC was given back; with no window DCs, every non-null DC counts as released.
int ReleaseDC(HWND window, HDC dc);

constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// LOGPIXELSX and LOGPIXELSY of a DC: 96 for any DC (the recorder's DCs stand for a
// 96-DPI reference device); 0 for a null DC or another index.
int GetDeviceCaps(HDC dc, int index);
