// zvdocx: a stand-in host. It uses only the library's public interface, as a real
// host would, to show what the filter reports and to run its conversions. The dump
// command reads host documents with the host-side reader (zv_inspect).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostdoc/inspect/dump.h"
#include "zvdocx.h"

namespace {

const char* Meaning(unsigned code) {
  switch (code) {
    case ZV_OK: return "success";
    case ZV_BAD_INPUT: return "bad input or argument";
    case ZV_CORRUPT_DATA: return "inconsistent content";
    case ZV_OUT_OF_MEMORY: return "out of memory";
    case ZV_READ_ERROR: return "read failure or missing input";
    case ZV_WRITE_ERROR: return "write failure";
    case ZV_GENERAL_ERROR: return "internal failure";
    case ZV_VERSION_TOO_NEW: return "unsupported version";
    default: return "unknown result";
  }
}

int Fail(unsigned code) {
  std::fprintf(stderr, "error: %u %s\n", code, Meaning(code));
  return static_cast<int>(code);
}

uint32_t Load32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

int Info() {
  unsigned char record[56] = {};
  record[0] = sizeof record;
  GetFilterInfo(record);
  const uint32_t size = Load32(record);
  if (size != sizeof record) return Fail(ZV_GENERAL_ERROR);
  std::printf("size: %u\n", size);
  std::printf("format version: %u\n", Load32(record + 4));
  std::printf("second version: %u\n", Load32(record + 8));
  std::printf("value at 12: %u\n", Load32(record + 12));
  std::printf("value at 16: %u\n", Load32(record + 16));
  std::printf("flags: 0x%08X\n", Load32(record + 20));
  std::printf("value at 24: %u\n", static_cast<unsigned>(record[24] | (record[25] << 8)));
  return 0;
}

// Prints a host document read from a file, with the verifier's findings.
int Dump(const char* path, bool hex) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return Fail(ZV_READ_ERROR);
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return Fail(ZV_READ_ERROR);
  qo::DumpOptions options;
  options.hex = hex;
  const std::string text = qo::DumpHostDocument(bytes.data(), bytes.size(), options);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: zvdocx info\n       zvdocx dump [--hex] FILE\n");
  return Fail(ZV_BAD_INPUT);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::strcmp(argv[1], "info") == 0 && argc == 2) return Info();
  if (std::strcmp(argv[1], "dump") == 0) {
    if (argc == 3) return Dump(argv[2], false);
    if (argc == 4 && std::strcmp(argv[2], "--hex") == 0) return Dump(argv[3], true);
  }
  return Usage();
}
