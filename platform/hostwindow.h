// What the filter asks of the host window and the screen: the window's messages and
// rectangles, a client resize, the DPI, and a window's device context. A host window
// is whatever the host registered (ZV_RegisterHostWindow); any other handle is no
// window and is never dereferenced. There is no screen and no window DC on this
// platform, so every DC query fails and callers use 96 x 96 DPI.
#pragma once

#include "platform/gditypes.h"
#include "platform/winapi.h"

constexpr u32 kDefaultDpi = 96;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// True while window is a registered host window.
bool IsWindow(HWND window);
// The window's answer to a message; 0 when it is no window or has no send operation.
LRESULT SendMessageA(HWND window, u32 message, WPARAM wParam, LPARAM lParam);
// The window's rectangles in pixels; FALSE (rect untouched) when it is no window or
// the host fails.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
// Resizes the window to a client area of width x height pixels without moving it,
// changing its stacking or activating it (SetWindowPos with SWP_NOMOVE, SWP_NOZORDER
// and SWP_NOACTIVATE, the window size taken from the client size).
BOOL SetWindowClientSize(HWND window, i32 width, i32 height);

// The window's DPI, 0 when there is no such host window or it does not know
// (as GetDpiForWindow).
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
