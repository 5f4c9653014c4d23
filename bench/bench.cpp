// The import's speed against a floor on the same package: the floor inflates every
// entry once and runs expat with empty handlers over the XML parts, the main document
// twice (the import reads it in its pre-scan and again in its import pass).
//
// usage: zv_bench [PACKAGE [ROUNDS]]   (default ../shared/bench/big.docx, 5 rounds;
// each time printed is the best of its rounds)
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

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : ZV_BENCH_PACKAGE;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::vector<uint8_t> zip = ReadPackage(path);

  uint64_t xmlBytes = 0;
  for (const Entry& e : ListEntries(zip)) xmlBytes += IsXml(e.name) ? e.uncompressed : 0;

  const double import = Best(rounds, [&] { ImportAndFree(zip); });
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
