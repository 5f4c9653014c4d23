// A host window for the tests that send the host a document to measure.
#pragma once

#include <cstdint>

#include "platform/globalmem.h"
#include "tests/hostdoc/fixtures.h"
#include "zvdocx.h"

namespace fx {

// A host window registered through the public call: it keeps a copy of each document
// and rectangle it is sent and answers as scripted.
struct TestWindow {
  intptr_t answer = 1;
  ZvRect reply = {0, 0, 0, 0};
  u32 calls = 0;
  u32 message = 0;
  ZV_HGLOBAL block = nullptr;
  size_t blockSize = 0;
  u32 locksHeld = 0;
  fx::Bytes doc;
  ZvRect rect = {-1, -1, -1, -1};
  ZV_HWND handle = nullptr;

  TestWindow() {
    ZvHostWindowOps ops{};
    ops.send = [](void* context, uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
      auto& self = *static_cast<TestWindow*>(context);
      ++self.calls;
      self.message = m;
      self.block = reinterpret_cast<ZV_HGLOBAL>(w);
      self.locksHeld = GlobalLockCount(self.block);
      self.blockSize = ZV_GlobalSize(self.block);
      const u8* p = static_cast<const u8*>(ZV_GlobalLock(self.block));
      if (p) self.doc.assign(p, p + self.blockSize);
      ZV_GlobalUnlock(self.block);
      auto* r = reinterpret_cast<ZvRect*>(l);
      self.rect = *r;
      r->right = self.reply.right ? self.reply.right : r->right;
      r->top = self.reply.top;
      r->bottom = self.reply.bottom;
      return self.answer;
    };
    handle = ZV_RegisterHostWindow(&ops, this);
  }
  ~TestWindow() { ZV_UnregisterHostWindow(handle); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND Hwnd() const { return reinterpret_cast<HWND>(handle); }
};

}  // namespace fx
