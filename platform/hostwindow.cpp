// The host window's answers; with no message channel yet, no window is known.
#include "platform/hostwindow.h"

u32 GetDpiForWindow(HWND /*window*/) { return 0; }
