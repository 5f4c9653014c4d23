// The export's speed against a floor on the same output: the host document imported
// from the package (not timed) is exported to a memory block, and the floor deflates
// the XML bytes of the parts that export wrote, read back out of its package, with the
// settings of the package writer's entries (raw deflate, default level, 8 memory
// level, default strategy, one call).
//
// usage: zv_bench_export [PACKAGE [ROUNDS]]   (default ../shared/bench/big.docx,
// 5 rounds; each time printed is the best of its rounds)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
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

#if defined(__SANITIZE_ADDRESS__)
// The export asks fontconfig for fonts; fontconfig keeps a few blocks of its first
// initialisation for the life of the process, which are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace zvbench {

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "zv_bench_export: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace zvbench

namespace {

using namespace zvbench;


struct Part {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The XML parts of the written package, inflated.
std::vector<Part> XmlParts(const std::vector<uint8_t>& zip) {
  std::vector<Part> parts;
  for (const Entry& e : ListEntries(zip))
    if (IsXml(e.name)) parts.push_back({e.name, Inflate(e)});
  return parts;
}

// Deflated as the package writer deflates an entry: one call into a buffer of its bound.
size_t Deflate(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
  out.resize(bytes.size() + 12 + bytes.size() * 1001 / 1000);
  z_stream s{};
  if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    Die("deflateInit2 failed");
  s.next_in = const_cast<Bytef*>(bytes.data());
  s.avail_in = static_cast<uInt>(bytes.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&s, Z_FINISH);
  deflateEnd(&s);
  if (r != Z_STREAM_END) Die("deflate failed");
  return s.total_out;
}

ZV_HGLOBAL ToBlock(const std::vector<uint8_t>& bytes) {
  ZV_HGLOBAL block = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) Die("no memory for a block");
  std::memcpy(ZV_GlobalLock(block), bytes.data(), bytes.size());
  ZV_GlobalUnlock(block);
  return block;
}

std::vector<uint8_t> FromBlock(ZV_HGLOBAL block, size_t size) {
  const auto* p = static_cast<const uint8_t*>(ZV_GlobalLock(block));
  std::vector<uint8_t> bytes(p, p + size);
  ZV_GlobalUnlock(block);
  return bytes;
}

ZV_HGLOBAL Import(const std::vector<uint8_t>& zip) {
  ZV_HGLOBAL block = ToBlock(zip);
  uint64_t cell = ZV_HOST_FORMAT_VERSION;
  const unsigned code = ZV_Import(block, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
  ZV_GlobalFree(block);
  if (code != ZV_OK) Die("the import failed with result " + std::to_string(code));
  return reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(cell));
}

// The package ZV_Export writes of the host document, to a memory block.
std::vector<uint8_t> Export(ZV_HGLOBAL host, bool keep) {
  ZV_HGLOBAL result = nullptr;
  uint32_t size = 0;
  const unsigned code = ZV_Export(host, ZV_INVALID_HANDLE, &result, nullptr, &size);
  if (code != ZV_OK) Die("the export failed with result " + std::to_string(code));
  std::vector<uint8_t> package;
  if (keep) package = FromBlock(result, size);
  ZV_GlobalFree(result);
  return package;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The resident size now, from /proc/self/statm (pages); 0 when it cannot be read.
double ResidentMegabytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long pages = 0, resident = 0;
  const bool read = std::fscanf(f, "%lu %lu", &pages, &resident) == 2;
  std::fclose(f);
  return read ? resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0 : 0;
}

bool ResetPeak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : ZV_BENCH_PACKAGE;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::vector<uint8_t> zip = ReadPackage(path);

  ZV_HGLOBAL host = Import(zip);
  const size_t hostSize = ZV_GlobalSize(host);
  const std::vector<uint8_t> package = Export(host, true);
  const std::vector<Part> parts = XmlParts(package);
  uint64_t xmlBytes = 0;
  for (const Part& p : parts) xmlBytes += p.bytes.size();

  const double importPeak = PeakMegabytes();
  // The import's peak would hide the export's: the heap the import freed goes back to the
  // system, and Linux resets the high-water mark on request.
  malloc_trim(0);
  const double before = ResidentMegabytes();
  const bool reset = ResetPeak();
  const double exportTime = Best(rounds, [&] { Export(host, false); });
  const double exportPeak = PeakMegabytes();
  std::vector<uint8_t> scratch;
  size_t deflated = 0;
  const double floor = Best(rounds, [&] {
    deflated = 0;
    for (const Part& p : parts) deflated += Deflate(p.bytes, scratch);
  });
  ZV_GlobalFree(host);

  std::printf("package          %s: %zu bytes; host document %zu bytes\n", path.c_str(), zip.size(), hostSize);
  std::printf("written          %zu bytes, %zu XML parts holding %.1f MB (%.1f MB deflated)\n", package.size(),
              parts.size(), xmlBytes / 1e6, deflated / 1e6);
  std::printf("export           %.3f s\n", exportTime);
  std::printf("floor            %.3f s (deflating the written XML parts)\n", floor);
  std::printf("ratio            %.2fx the floor\n", exportTime / floor);
  if (reset) {
    std::printf("peak memory      %.1f MB resident during the exports, from %.1f MB before them (%.1f MB after "
                "the import)\n",
                exportPeak, before, importPeak);
  } else {
    std::printf("peak memory      %.1f MB resident after the import and the exports\n", exportPeak);
  }
  return 0;
}
