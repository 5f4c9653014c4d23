// ZV_Export over whole host documents, the package written to a memory block. Every
// outcome is a result code; the caller's block stays as it was; a package handed out
// has the reported size and opens as a ZIP archive with its main document.
#include <cstdint>
#include <cstring>
#include <vector>

#include "markup/package/zip.h"
#include "platform/winapi.h"
#include "zvdocx.h"

// The export asks fontconfig for the faces it meets: fontconfig keeps a few blocks of
// its first initialisation for the life of the process; they are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL document = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!document) return 0;
  if (size) std::memcpy(GlobalLock(document), data, size);
  GlobalUnlock(document);

  HGLOBAL package = nullptr;
  uint32_t packageSize = 0;
  const uint16_t code = ZV_Export(document, ZV_INVALID_HANDLE, &package, nullptr, &packageSize);
  if (code != ZV_OK && package) __builtin_trap();  // a failing call hands nothing out
  if (code == ZV_OK) {
    if (!package || packageSize == 0 || GlobalSize(package) != packageSize) __builtin_trap();
    const auto* bytes = static_cast<const u8*>(GlobalLock(package));
    ZipPackage zip;
    if (!zip.Open(bytes, packageSize)) __builtin_trap();
    Part main;
    std::vector<u8> xml;
    if (!zip.FindPart("word/document.xml", main) || main.GetData(xml) != 0 || xml.empty()) __builtin_trap();
    GlobalUnlock(package);
    GlobalFree(package);
  }

  const auto* kept = static_cast<const u8*>(GlobalLock(document));
  if (size && std::memcmp(kept, data, size) != 0) __builtin_trap();  // the caller's bytes never change
  GlobalUnlock(document);
  GlobalFree(document);
  return 0;
}
