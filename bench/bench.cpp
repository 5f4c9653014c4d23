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

#include "zvdocx.h"

namespace {

uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Load32(const uint8_t* p) { return Load16(p) | static_cast<uint32_t>(Load16(p + 2)) << 16; }

// Central directory record and local header, the fields the floor reads.
constexpr size_t kEndSize = 22, kEndEntries = 10, kEndDirectoryOffset = 16;
constexpr size_t kCentralSize = 46, kCentralMethod = 10, kCentralCompressed = 20, kCentralUncompressed = 24,
                 kCentralNameLength = 28, kCentralExtraLength = 30, kCentralCommentLength = 32,
                 kCentralLocalOffset = 42;
constexpr size_t kLocalSize = 30, kLocalNameLength = 26, kLocalExtraLength = 28;

struct Entry {
  std::string name;
  uint16_t method = 0;
  const uint8_t* data = nullptr;
  uint32_t compressed = 0, uncompressed = 0;
};

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "zv_bench: %s\n", why.c_str());
  std::exit(1);
}

// The entries of a plain ZIP (no ZIP64, no comment), every length checked against the end.
std::vector<Entry> ListEntries(const std::vector<uint8_t>& zip) {
  if (zip.size() < kEndSize || Load32(zip.data() + zip.size() - kEndSize) != 0x06054b50) Die("not a plain ZIP");
  const uint8_t* end = zip.data() + zip.size() - kEndSize;
  const uint16_t count = Load16(end + kEndEntries);
  uint64_t at = Load32(end + kEndDirectoryOffset);
  std::vector<Entry> entries;
  for (uint16_t i = 0; i < count; ++i) {
    if (at + kCentralSize > zip.size() || Load32(zip.data() + at) != 0x02014b50) Die("bad central record");
    const uint8_t* c = zip.data() + at;
    Entry e;
    e.method = Load16(c + kCentralMethod);
    e.compressed = Load32(c + kCentralCompressed);
    e.uncompressed = Load32(c + kCentralUncompressed);
    const uint64_t nameLength = Load16(c + kCentralNameLength);
    if (at + kCentralSize + nameLength > zip.size()) Die("bad central record");
    e.name.assign(reinterpret_cast<const char*>(c + kCentralSize), nameLength);
    const uint64_t local = Load32(c + kCentralLocalOffset);
    if (local + kLocalSize > zip.size()) Die("bad local header");
    const uint8_t* l = zip.data() + local;
    const uint64_t data = local + kLocalSize + Load16(l + kLocalNameLength) + Load16(l + kLocalExtraLength);
    if (data + e.compressed > zip.size()) Die("entry past the end");
    e.data = zip.data() + data;
    entries.push_back(e);
    at += kCentralSize + nameLength + Load16(c + kCentralExtraLength) + Load16(c + kCentralCommentLength);
  }
  return entries;
}

std::vector<uint8_t> Inflate(const Entry& e) {
  if (e.method == 0) return std::vector<uint8_t>(e.data, e.data + e.compressed);
  if (e.method != 8) Die("entry " + e.name + ": unknown method");
  std::vector<uint8_t> out(e.uncompressed);
  z_stream s{};
  inflateInit2(&s, -MAX_WBITS);
  s.next_in = const_cast<Bytef*>(e.data);
  s.avail_in = e.compressed;
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&s, Z_FINISH);
  inflateEnd(&s);
  if (r != Z_STREAM_END || s.total_out != out.size()) Die("entry " + e.name + ": inflate failed");
  return out;
}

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

bool IsXml(const std::string& name) {
  const auto ends = [&](const char* s) {
    const size_t n = std::strlen(s);
    return name.size() >= n && name.compare(name.size() - n, n, s) == 0;
  };
  return ends(".xml") || ends(".rels");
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

// The best time of `rounds` runs, in seconds.
double Best(int rounds, const std::function<void()>& run) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : ZV_BENCH_PACKAGE;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::ifstream in(path, std::ios::binary);
  if (!in) Die("cannot read " + path);
  const std::vector<uint8_t> zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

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
