// The host windows the host registered, and the DC queries that have no screen behind
// them. The registry is the one process-wide table of host windows: a handle is a
// number never given out twice, looked up under the lock for every call, and the
// host's operation runs outside the lock so that it may call back into the library.
#include "platform/hostwindow.h"

#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct Registration {
  ZvHostWindowOps ops;
  void* context;
};

struct WindowTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, Registration> windows;
  uintptr_t lastHandle = 0;
};

WindowTable& Windows() {
  static WindowTable table;
  return table;
}

uintptr_t Key(const void* window) { return reinterpret_cast<uintptr_t>(window); }

// A copy of the window's registration; false for anything that is not registered.
bool Find(const void* window, Registration& out) {
  if (window == nullptr) return false;
  WindowTable& table = Windows();
  std::lock_guard<std::mutex> guard(table.lock);
  const auto it = table.windows.find(Key(window));
  if (it == table.windows.end()) return false;
  out = it->second;
  return true;
}

ZvRect ToZvRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

using RectOp = int (*)(void*, ZvRect*);

BOOL QueryRect(HWND window, RECT* rect, RectOp ZvHostWindowOps::*op) {
  Registration w;
  if (rect == nullptr || !Find(window, w) || w.ops.*op == nullptr) return 0;
  ZvRect r = ToZvRect(*rect);
  if ((w.ops.*op)(w.context, &r) == 0) return 0;
  *rect = {r.left, r.top, r.right, r.bottom};
  return 1;
}

}  // namespace

extern "C" ZV_API ZV_HWND ZV_RegisterHostWindow(const ZvHostWindowOps* ops, void* context) {
  if (ops == nullptr) return nullptr;
  WindowTable& table = Windows();
  try {
    std::lock_guard<std::mutex> guard(table.lock);
    const uintptr_t handle = table.lastHandle + 1;
    table.windows.emplace(handle, Registration{*ops, context});
    table.lastHandle = handle;
    return reinterpret_cast<ZV_HWND>(handle);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

extern "C" ZV_API int ZV_UnregisterHostWindow(ZV_HWND window) {
  WindowTable& table = Windows();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.windows.erase(Key(window)) != 0 ? 1 : 0;
}

bool IsWindow(HWND window) {
  Registration w;
  return Find(window, w);
}

LRESULT SendMessageA(HWND window, u32 message, WPARAM wParam, LPARAM lParam) {
  Registration w;
  if (!Find(window, w) || w.ops.send == nullptr) return 0;
  return w.ops.send(w.context, message, wParam, lParam);
}

BOOL GetWindowRect(HWND window, RECT* rect) { return QueryRect(window, rect, &ZvHostWindowOps::getWindowRect); }

BOOL GetClientRect(HWND window, RECT* rect) { return QueryRect(window, rect, &ZvHostWindowOps::getClientRect); }

BOOL SetWindowClientSize(HWND window, i32 width, i32 height) {
  Registration w;
  if (!Find(window, w) || w.ops.setClientSize == nullptr) return 0;
  return w.ops.setClientSize(w.context, width, height) != 0 ? 1 : 0;
}

u32 GetDpiForWindow(HWND window) {
  Registration w;
  if (!Find(window, w) || w.ops.dpi == nullptr) return 0;
  return w.ops.dpi(w.context);
}

HDC GetDC(HWND /*window*/) { return nullptr; }

int ReleaseDC(HWND /*window*/, HDC dc) { return dc != nullptr ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
  if (dc == nullptr || (index != LOGPIXELSX && index != LOGPIXELSY)) return 0;
  return static_cast<int>(kDefaultDpi);
}
