// The import's speed against a floor on the same package: the floor inflates every
// entry once and runs expat with empty handlers over the XML parts, the main document
// twice (the import reads it in its pre-scan and again in its import pass).
//
// usage: zv_bench [PACKAGE [ROUNDS]]   (default ../shared/bench/big.docx, 5 rounds;
// each time printed is the best of its rounds)
#include <expat.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "benchkit.h"
#include "zvdocx.h"

namespace zvbench {

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "zv_bench: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace zvbench

namespace {

using namespace zvbench;

void XMLCALL OnStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL OnEnd(void*, const XML_Char*) {}
void XMLCALL OnText(void*, const XML_Char*, int) {}

// Expat as the import runs it (namespaces resolved), with empty handlers.
void ParseEmpty(const std::vector<uint8_t>& xml, const std::string& name) {
  XML_Parser p = XML_ParserCreateNS(nullptr, '\x01');
  XML_SetElementHandler(p, OnStart, OnEnd);
  XML_SetCharacterDataHandler(p, OnText);
  const bool ok = XML_Parse(p, reinterpret_cast<const char*>(xml.data()), static_cast<int>(xml.size()), 1) ==
                  XML_STATUS_OK;
  XML_ParserFree(p);
  if (!ok) Die("part " + name + " is not well-formed");
}

// The floor: every entry inflated once, every XML part parsed once and the main
// document `mainParses` times.
void Floor(const std::vector<uint8_t>& zip, int mainParses) {
  for (const Entry& e : ListEntries(zip)) {
    const std::vector<uint8_t> bytes = Inflate(e);
    if (!IsXml(e.name)) continue;
    const int parses = e.name == "word/document.xml" ? mainParses : 1;
    for (int i = 0; i < parses; ++i) ParseEmpty(bytes, e.name);
  }
}

void Import(const std::vector<uint8_t>& zip) {
  ZV_HGLOBAL block = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE, zip.size());
  if (block == nullptr) Die("no memory for the package");
  std::memcpy(ZV_GlobalLock(block), zip.data(), zip.size());
  ZV_GlobalUnlock(block);
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  settings[ZV_FS_VERSION_OFFSET] = ZV_HOST_FORMAT_VERSION & 0xFF;
  settings[ZV_FS_VERSION_OFFSET + 1] = ZV_HOST_FORMAT_VERSION >> 8;
  uint64_t cell = ZV_HOST_FORMAT_VERSION;
  const unsigned code =
      ZV_Import(block, ZV_INVALID_HANDLE, nullptr, &cell, reinterpret_cast<FilterSettings*>(settings.data()), nullptr);
  ZV_GlobalFree(block);
  if (code != ZV_OK) Die("the import failed with result " + std::to_string(code));
  ZV_GlobalFree(reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(cell)));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : ZV_BENCH_PACKAGE;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::vector<uint8_t> zip = ReadPackage(path);

  uint64_t xmlBytes = 0;
  for (const Entry& e : ListEntries(zip)) xmlBytes += IsXml(e.name) ? e.uncompressed : 0;

  const double import = Best(rounds, [&] { Import(zip); });
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double twoPass = Best(rounds, [&] { Floor(zip, 2); });
  const double onePass = Best(rounds, [&] { Floor(zip, 1); });

  std::printf("package          %s: %zu bytes, %.1f MB of XML\n", path.c_str(), zip.size(), xmlBytes / 1e6);
  std::printf("import           %.3f s\n", import);
  std::printf("floor, two-pass  %.3f s (main document parsed twice)\n", twoPass);
  std::printf("floor, one-pass  %.3f s\n", onePass);
  std::printf("ratio            %.2fx the two-pass floor, %.2fx the one-pass floor\n", import / twoPass,
              import / onePass);
  std::printf("peak memory      %.1f MB resident after the imports\n", usage.ru_maxrss / 1024.0);
  return 0;
}
