// The host window's answers; with no message channel yet, no window is known, and
// there is no screen to take a DC of.
#include "platform/hostwindow.h"

u32 GetDpiForWindow(HWND /*window*/) { return 0; }

HDC GetDC(HWND /*window*/) { return nullptr; }

int ReleaseDC(HWND /*window*/, HDC dc) { return dc != nullptr ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
  if (dc == nullptr || (index != LOGPIXELSX && index != LOGPIXELSY)) return 0;
  return static_cast<int>(kDefaultDpi);
}
