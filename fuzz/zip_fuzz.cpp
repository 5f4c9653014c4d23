// The ZIP reader: open an archive from outside bytes, then find and read every entry.
#include <cstdint>
#include <vector>

#include "markup/package/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  ZipPackage zip;
  if (!zip.Open(data, static_cast<u32>(size))) return 0;
  for (const auto& entry : zip.Entries()) {
    // A stored name that begins with "/" is out of reach by design.
    Part found;
    const bool reachable = entry.first.empty() || entry.first[0] != '/';
    if (reachable && !zip.FindPart(entry.first, found)) __builtin_trap();
    std::vector<u8> out;
    entry.second.GetData(out);
  }
  return 0;
}
