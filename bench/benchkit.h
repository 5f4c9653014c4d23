// What the benchmarks need: the few ZIP records they read for their floors (a plain
// ZIP, no ZIP64, no comment, every length checked against the end), the import's floor
// and the import itself, the timing, the package file and the ZIP writer of the
// benchmarks that generate their package. Each program defines Die.
#pragma once

#include <expat.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "zvdocx.h"

namespace zvbench {

// Gives the benchmarks one way to run the import and one to do the least work on the same package,
// both timed through Best. The floor walks the central directory with ListEntries, unpacks each
// entry with Inflate and hands the XML ones to ParseEmpty. The import side copies the package into
// a memory block, calls ZV_Import and frees both the block and the result. DeflatedZip writes
// packages in the shape ListEntries accepts, so a generated one can take either path. Failures end
// in Die, which does not return, so callers go on without testing results.
[[noreturn]] void Die(const std::string& why);

// Built byte by byte, low byte first, so the pointer needs no alignment: 0x50 0x4B gives 0x4B50.
inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The upper half is widened to unsigned before the shift; as a plain int, a half of 0x8000 or more
// would overflow.
inline uint32_t Load32(const uint8_t* p) { return Load16(p) | static_cast<uint32_t>(Load16(p + 2)) << 16; }

// Central directory record and local header, the fields the floor reads.
constexpr size_t kEndSize = 22, kEndEntries = 10, kEndDirectoryOffset = 16;
// The size covers the fixed part alone; the name, extra field and comment follow it with the
// lengths stored here.
constexpr size_t kCentralSize = 46, kCentralMethod = 10, kCentralCompressed = 20, kCentralUncompressed = 24,
                 kCentralNameLength = 28, kCentralExtraLength = 30, kCentralCommentLength = 32,
                 kCentralLocalOffset = 42;
constexpr size_t kLocalSize = 30, kLocalNameLength = 26, kLocalExtraLength = 28;

// The data pointer leads into the package's own bytes, so the vector given to ListEntries must
// outlive its entries and stay unchanged.
struct Entry {
  std::string name;
  uint16_t method = 0;
  const uint8_t* data = nullptr;
  uint32_t compressed = 0, uncompressed = 0;
};

inline std::vector<Entry> ListEntries(const std::vector<uint8_t>& zip) {
  // The size is tested first because the subtraction would wrap on a shorter file. The end record
  // must fill the last 22 bytes exactly.
  if (zip.size() < kEndSize || Load32(zip.data() + zip.size() - kEndSize) != 0x06054b50) Die("not a plain ZIP");
  const uint8_t* end = zip.data() + zip.size() - kEndSize;
  const uint16_t count = Load16(end + kEndEntries);
  // Offsets are kept in 64 bits so that a 32-bit offset plus lengths cannot wrap round and pass
  // the checks against the end.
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
    // The name is variable in length, so it needs its own check after the one on the fixed part.
    if (at + kCentralSize + nameLength > zip.size()) Die("bad central record");
    e.name.assign(reinterpret_cast<const char*>(c + kCentralSize), nameLength);
    const uint64_t local = Load32(c + kCentralLocalOffset);
    if (local + kLocalSize > zip.size()) Die("bad local header");
    const uint8_t* l = zip.data() + local;
    // The data start comes from the local header's own name and extra lengths, which may differ
    // from those in the central record.
    const uint64_t data = local + kLocalSize + Load16(l + kLocalNameLength) + Load16(l + kLocalExtraLength);
    if (data + e.compressed > zip.size()) Die("entry past the end");
    e.data = zip.data() + data;
    entries.push_back(e);
    // A record with a 17-byte name and no extra field or comment moves the walk on by 46 + 17 = 63
    // bytes.
    at += kCentralSize + nameLength + Load16(c + kCentralExtraLength) + Load16(c + kCentralCommentLength);
  }
  return entries;
}

// Stored entries are copied; deflated ones are unpacked in a single call into a buffer of the size
// the directory declares.
inline std::vector<uint8_t> Inflate(const Entry& e) {
  if (e.method == 0) return std::vector<uint8_t>(e.data, e.data + e.compressed);
  if (e.method != 8) Die("entry " + e.name + ": unknown method");
  std::vector<uint8_t> out(e.uncompressed);
  z_stream s{};
  // Negative window bits select raw deflate, since ZIP entries carry no zlib header or checksum
  // trailer.
  inflateInit2(&s, -MAX_WBITS);
  s.next_in = const_cast<Bytef*>(e.data);
  s.avail_in = e.compressed;
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&s, Z_FINISH);
  inflateEnd(&s);
  // Reaching the stream's end is not enough: an entry that unpacks to fewer bytes than declared is
  // refused too.
  if (r != Z_STREAM_END || s.total_out != out.size()) Die("entry " + e.name + ": inflate failed");
  return out;
}

inline bool IsXml(const std::string& name) {
  const auto ends = [&](const char* s) {
    // The length test comes before the subtraction, which would wrap for a name shorter than the
    // suffix. Case matters.
    const size_t n = std::strlen(s);
    return name.size() >= n && name.compare(name.size() - n, n, s) == 0;
  };
  return ends(".xml") || ends(".rels");
}

// The best time of `rounds` runs, in seconds.
inline double Best(int rounds, const std::function<void()>& run) {
  // Larger than a real run, so the first round replaces it; with no rounds it would be returned as
  // it is, so callers pass at least 1.
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Empty, but registered all the same, so that expat's cost of calling handlers counts in the
// floor.
inline void XMLCALL OnStart(void*, const XML_Char*, const XML_Char**) {}
inline void XMLCALL OnEnd(void*, const XML_Char*) {}
inline void XMLCALL OnText(void*, const XML_Char*, int) {}

// Expat as the import runs it (namespaces resolved), with empty handlers.
inline void ParseEmpty(const std::vector<uint8_t>& xml, const std::string& name) {
  // The separator character joins a namespace URI to the local name in the names expat reports.
  XML_Parser p = XML_ParserCreateNS(nullptr, '\x01');
  XML_SetElementHandler(p, OnStart, OnEnd);
  XML_SetCharacterDataHandler(p, OnText);
  // The final 1 marks this as the whole input, so an element left open at the end is an error.
  const bool ok = XML_Parse(p, reinterpret_cast<const char*>(xml.data()), static_cast<int>(xml.size()), 1) ==
                  XML_STATUS_OK;
  XML_ParserFree(p);
  if (!ok) Die("part " + name + " is not well-formed");
}

// The import's floor: every entry inflated once, every XML part parsed once and the
// main document `mainParses` times.
inline void Floor(const std::vector<uint8_t>& zip, int mainParses) {
  for (const Entry& e : ListEntries(zip)) {
    const std::vector<uint8_t> bytes = Inflate(e);
    // Other entries, such as images, cost the floor their inflation and nothing more.
    if (!IsXml(e.name)) continue;
    const int parses = e.name == "word/document.xml" ? mainParses : 1;
    for (int i = 0; i < parses; ++i) ParseEmpty(bytes, e.name);
  }
}

// The package copied into a new global-memory block, for an import to read.
inline ZV_HGLOBAL PackageBlock(const std::vector<uint8_t>& zip) {
  // The caller owns the block and frees it with ZV_GlobalFree.
  ZV_HGLOBAL block = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE, zip.size());
  if (block == nullptr) Die("no memory for the package");
  std::memcpy(ZV_GlobalLock(block), zip.data(), zip.size());
  ZV_GlobalUnlock(block);
  return block;
}

// The filter settings record of the host format's version with the given option word.
inline std::vector<uint8_t> ImportSettings(uint32_t options) {
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  settings[ZV_FS_VERSION_OFFSET] = ZV_HOST_FORMAT_VERSION & 0xFF;
  settings[ZV_FS_VERSION_OFFSET + 1] = ZV_HOST_FORMAT_VERSION >> 8;
  // The option word is stored low byte first whatever the machine's order: 0x01020304 becomes 04
  // 03 02 01.
  for (unsigned i = 0; i < 4; ++i) settings[ZV_FS_OPTIONS_OFFSET + i] = static_cast<uint8_t>(options >> (8 * i));
  return settings;
}

// One import through ZV_Import with the given option word, its result freed.
inline void ImportAndFree(const std::vector<uint8_t>& zip, uint32_t options = 0) {
  ZV_HGLOBAL block = PackageBlock(zip);
  std::vector<uint8_t> settings = ImportSettings(options);
  // The cell goes in holding the format version and comes back holding the handle of the result.
  uint64_t cell = ZV_HOST_FORMAT_VERSION;
  const unsigned code =
      ZV_Import(block, ZV_INVALID_HANDLE, nullptr, &cell, reinterpret_cast<FilterSettings*>(settings.data()), nullptr);
  // Freed before the result code is looked at, so the package block goes on success and failure
  // alike.
  ZV_GlobalFree(block);
  if (code != ZV_OK) Die("the import failed with result " + std::to_string(code));
  ZV_GlobalFree(reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(cell)));
}

inline void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8 & 0xFF));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A ZIP of raw-deflated entries, as word processors write them.
inline std::vector<uint8_t> DeflatedZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, central;
  for (const auto& [name, data] : entries) {
    // Room for the worst case, as the single deflate call below must finish the stream.
    std::string packed(compressBound(static_cast<uLong>(data.size())) + 64, '\0');
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      Die("deflateInit2 failed");
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) Die("deflate failed");
    // Cut to the real length before the headers are written, since they take the compressed size
    // from it.
    packed.resize(z.total_out);
    deflateEnd(&z);
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // Taken before the local header is appended, so the central record points at that header.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    // Both headers share the same run of fields; the central one adds fields before and after it,
    // making 46 bytes against 30 before the name.
    auto header = [&](std::string& s, bool isCentral) {
      Put32(s, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) Put16(s, 20);
      Put16(s, 20);
      Put16(s, 0);
      Put16(s, 8);
      Put32(s, 0);
      Put32(s, crc);
      Put32(s, static_cast<uint32_t>(packed.size()));
      Put32(s, static_cast<uint32_t>(data.size()));
      Put16(s, static_cast<uint32_t>(name.size()));
      Put16(s, 0);
      if (isCentral) {
        Put16(s, 0);
        Put16(s, 0);
        Put16(s, 0);
        Put32(s, 0);
        Put32(s, offset);
      }
      s += name;
    };
    header(out, false);
    out += packed;
    header(central, true);
  }
  // Taken once all entries are in place, which is where the directory starts.
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralOffset);
  // A zero comment length ends the file, leaving the end record in the last 22 bytes, where
  // ListEntries looks for it.
  Put16(out, 0);
  return std::vector<uint8_t>(out.begin(), out.end());
}

// The stream iterators read raw characters, so bytes that look like white space are kept.
inline std::vector<uint8_t> ReadPackage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Die("cannot read " + path);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace zvbench
