// What the export keeps of the caller's settings record: the host window.
#include <gtest/gtest.h>

#include "export/exporter.h"
#include "export/settingsrecord.h"
#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;

// The host window the exporter keeps after opening the document with these settings.
HWND KeptWindow(ZV_HWND window) {
  const Bytes doc = SkeletonDoc();
  ExpectValidHostDocument(doc);
  Settings settings;
  settings.Ptr(qo::filter_settings::kHostWindow, window);
  ZV_HGLOBAL h = ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  HWND kept = nullptr;
  {
    qo::CExport exporter(h, ZV_INVALID_HANDLE, &result, settings.get(), nullptr);
    exporter.OpenHostDocument();
    kept = exporter.hostWindow;
  }
  ZV_GlobalFree(h);
  return kept;
}

// A registered window is kept whether or not it knows its DPI (unknown means 96); a
// handle the host never registered is no window.
TEST(ExportSettings, TheHostWindowIsKeptWhenRegistered) {
  struct Case {
    const char* name;
    uint32_t (*dpi)(void*);
  };
  const Case cases[] = {
      {"no DPI operation", nullptr},
      {"DPI unknown", [](void*) -> uint32_t { return 0; }},
      {"DPI 120", [](void*) -> uint32_t { return 120; }},
  };
  for (const Case& c : cases) {
    ZvHostWindowOps ops{};
    ops.dpi = c.dpi;
    int context = 0;
    ZV_HWND window = ZV_RegisterHostWindow(&ops, &context);
    ASSERT_NE(window, nullptr) << c.name;
    EXPECT_EQ(KeptWindow(window), reinterpret_cast<HWND>(window)) << c.name;
    ZV_UnregisterHostWindow(window);
    EXPECT_EQ(KeptWindow(window), nullptr) << c.name << ": unregistered";
  }
}

}  // namespace
