// The host-window channel: only a registered window is a window, its operations get
// the host's context and the filter's arguments, and any other handle is refused
// without being touched.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/hostwindow.h"

namespace {

// A host window that records what it was asked and answers from its settings.
struct Window {
  u32 message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  intptr_t answer = 1;
  ZvRect rect = {1, 2, 300, 400};
  ZvRect client = {0, 0, 280, 360};
  i32 width = 0;
  i32 height = 0;
  u32 dpi = 120;
  bool unregisterWhileSending = false;
  ZV_HWND self = nullptr;
};

Window& Of(void* context) { return *static_cast<Window*>(context); }

ZvHostWindowOps FullOps() {
  ZvHostWindowOps ops{};
  ops.send = [](void* c, uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
    Window& win = Of(c);
    win.message = m;
    win.wParam = w;
    win.lParam = l;
    // A host may call back into the library from a message.
    if (win.unregisterWhileSending) {
      EXPECT_EQ(ZV_UnregisterHostWindow(win.self), 1);
    }
    return win.answer;
  };
  ops.getWindowRect = [](void* c, ZvRect* r) { *r = Of(c).rect; return 1; };
  ops.getClientRect = [](void* c, ZvRect* r) { *r = Of(c).client; return 1; };
  ops.setClientSize = [](void* c, int32_t w, int32_t h) {
    Of(c).width = w;
    Of(c).height = h;
    return 1;
  };
  ops.dpi = [](void* c) { return Of(c).dpi; };
  return ops;
}

HWND AsHwnd(ZV_HWND h) { return reinterpret_cast<HWND>(h); }

TEST(HostWindow, RegisteredWindowAnswersWithItsContext) {
  Window win;
  ZvHostWindowOps ops = FullOps();
  ZV_HWND handle = ZV_RegisterHostWindow(&ops, &win);
  ASSERT_NE(handle, nullptr);
  ops = ZvHostWindowOps{};  // the registration keeps its own copy
  const HWND h = AsHwnd(handle);
  EXPECT_TRUE(IsWindow(h));

  RECT r{7, 7, 7, 7};
  win.answer = 0x10001;
  EXPECT_EQ(SendMessageA(h, 1300, 42, reinterpret_cast<LPARAM>(&r)), 0x10001);
  EXPECT_EQ(win.message, 1300u);
  EXPECT_EQ(win.wParam, 42u);
  EXPECT_EQ(win.lParam, reinterpret_cast<intptr_t>(&r));

  ASSERT_TRUE(GetWindowRect(h, &r));
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 400);
  ASSERT_TRUE(GetClientRect(h, &r));
  EXPECT_EQ(r.right, 280);
  EXPECT_EQ(r.bottom, 360);
  EXPECT_TRUE(SetWindowClientSize(h, 640, 480));
  EXPECT_EQ(win.width, 640);
  EXPECT_EQ(win.height, 480);
  EXPECT_EQ(GetDpiForWindow(h), 120u);
  EXPECT_EQ(ZV_UnregisterHostWindow(handle), 1);
}

// Foreign values are looked up, never followed: an address that is not mapped would
// fault if it were read.
TEST(HostWindow, AnyOtherHandleIsNoWindow) {
  int local = 0;
  const HWND foreign[] = {nullptr, &local, reinterpret_cast<HWND>(uintptr_t{0xdead0000}),
                          reinterpret_cast<HWND>(~uintptr_t{0})};
  for (HWND h : foreign) {
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessageA(h, 1300, 0, 0), 0);
    RECT r{5, 6, 7, 8};
    EXPECT_FALSE(GetWindowRect(h, &r));
    EXPECT_FALSE(GetClientRect(h, &r));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 8);
    EXPECT_FALSE(SetWindowClientSize(h, 1, 1));
    EXPECT_EQ(GetDpiForWindow(h), 0u);
    EXPECT_EQ(ZV_UnregisterHostWindow(reinterpret_cast<ZV_HWND>(h)), 0);
  }
  EXPECT_EQ(ZV_RegisterHostWindow(nullptr, &local), nullptr);
}

TEST(HostWindow, UnregisteredHandleIsNeverGivenOutAgain) {
  Window win;
  const ZvHostWindowOps ops = FullOps();
  ZV_HWND first = ZV_RegisterHostWindow(&ops, &win);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ZV_UnregisterHostWindow(first), 1);
  EXPECT_EQ(ZV_UnregisterHostWindow(first), 0);
  EXPECT_FALSE(IsWindow(AsHwnd(first)));
  win.message = 0;
  EXPECT_EQ(SendMessageA(AsHwnd(first), 1300, 0, 0), 0);
  EXPECT_EQ(win.message, 0u);  // the old registration's operations are not called

  ZV_HWND second = ZV_RegisterHostWindow(&ops, &win);
  EXPECT_NE(second, first);
  EXPECT_FALSE(IsWindow(AsHwnd(first)));
  EXPECT_EQ(ZV_UnregisterHostWindow(second), 1);
}

TEST(HostWindow, MissingOperationsFail) {
  Window win;
  const ZvHostWindowOps none{};
  ZV_HWND handle = ZV_RegisterHostWindow(&none, &win);
  ASSERT_NE(handle, nullptr);
  const HWND h = AsHwnd(handle);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(SendMessageA(h, 1300, 0, 0), 0);
  RECT r{};
  EXPECT_FALSE(GetWindowRect(h, &r));
  EXPECT_FALSE(GetClientRect(h, &r));
  EXPECT_FALSE(SetWindowClientSize(h, 1, 1));
  EXPECT_EQ(GetDpiForWindow(h), 0u);
  EXPECT_EQ(ZV_UnregisterHostWindow(handle), 1);
}

TEST(HostWindow, OperationMayCallBackIntoTheLibrary) {
  Window win;
  const ZvHostWindowOps ops = FullOps();
  win.self = ZV_RegisterHostWindow(&ops, &win);
  win.unregisterWhileSending = true;
  EXPECT_EQ(SendMessageA(AsHwnd(win.self), 1169, 16, 0), 1);
  EXPECT_FALSE(IsWindow(AsHwnd(win.self)));
}

TEST(HostWindow, ConcurrentRegistrationsGetDistinctHandles) {
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::vector<ZV_HWND>> handles(kThreads);
  std::atomic<int> misses{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Window win;
      const ZvHostWindowOps ops = FullOps();
      for (int i = 0; i < kEach; ++i) {
        ZV_HWND h = ZV_RegisterHostWindow(&ops, &win);
        if (SendMessageA(AsHwnd(h), 1300, 0, 0) != 1) ++misses;
        handles[t].push_back(h);
        if (i % 2) ZV_UnregisterHostWindow(h);
      }
      for (int i = 0; i < kEach; i += 2) ZV_UnregisterHostWindow(handles[t][i]);
    });
  }
  for (std::thread& th : threads) th.join();
  std::set<ZV_HWND> all;
  for (const auto& list : handles) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), size_t{kThreads * kEach});
  EXPECT_EQ(misses.load(), 0);
  for (ZV_HWND h : all) EXPECT_FALSE(IsWindow(AsHwnd(h)));
}

}  // namespace
