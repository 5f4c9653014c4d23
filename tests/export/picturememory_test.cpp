// The export references a picture's bytes where the host document holds them: a host
// document with one 30 MB picture is exported by the command-line tool in a child
// process, whose peak resident size stays below what a second copy of the picture
// would need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/export/exportfixtures.h"
#include "tests/export/objectfixtures.h"

// The sanitizers' shadow memory and quarantine make a peak meaningless.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZV_TEST_SANITIZED 1
#endif
#endif

namespace fs = std::filesystem;

namespace {

using fx::Bytes;

constexpr size_t kPictureSize = size_t{30} << 20;
constexpr size_t kMiB = size_t{1} << 20;

// One paragraph "a" and an object mark holding an embedded PNG-typed picture of n
// bytes: the PNG signature, then bytes of a linear congruential sequence, which
// deflate cannot shrink, as the compressed data of a real PNG.
Bytes PictureDocument(size_t n) {
  Bytes picture = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  picture.resize(n);
  u32 state = 12345;
  for (size_t i = 8; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    picture[i] = static_cast<u8>(state >> 24);
  }
  ofx::ObjectBlock block;
  block.text = u"a\x0001";
  ofx::CharObject object;
  object.payload = ofx::Picture(picture, "png");
  block.objects = {object};
  return ofx::DocWith(block);
}

struct Peak {
  int status = -1;
  size_t bytes = 0;  // the child's peak resident size
};

// `zvdocx export IN OUT` as the child of a small python3 that prints the child's exit
// status and getrusage(RUSAGE_CHILDREN).ru_maxrss. A child forked from this test would
// start its figure at the test's own resident size, which holds the documents.
Peak ExportInChild(const fs::path& in, const fs::path& out) {
  static constexpr char kScript[] =
      "import resource, subprocess, sys\n"
      "code = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL)\n"
      "print(code, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n";
  int status = -1;
  const std::string printed =
      efx::RunCommand(efx::PythonCommand() + " -c " + efx::ShellQuote(kScript) + " " + efx::ShellQuote(ZV_TOOL_PATH) +
                          " export " + efx::ShellQuote(in.string()) + " " + efx::ShellQuote(out.string()),
                      status);
  Peak peak;
  unsigned long kib = 0;  // ru_maxrss counts KiB
  if (status != 0 || std::sscanf(printed.c_str(), "%d %lu", &peak.status, &kib) != 2) {
    ADD_FAILURE() << "the measuring child printed: " << printed;
    return Peak{};
  }
  peak.bytes = static_cast<size_t>(kib) * 1024;
  return peak;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

TEST(ExportPictureMemory, A30MegabytePictureIsNotCopied) {
#ifdef ZV_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers' own memory hides the figure";
#endif
  const fs::path dir = fs::temp_directory_path() / ("zvpicmem" + std::to_string(getpid()));
  fs::create_directories(dir);
  const Bytes small = PictureDocument(1024);
  const Bytes large = PictureDocument(kPictureSize);
  efx::ExpectValidHostDocument(small);
  efx::ExpectValidHostDocument(large);
  WriteFile(dir / "small.zvd", small);
  WriteFile(dir / "large.zvd", large);

  const Peak baseline = ExportInChild(dir / "small.zvd", dir / "small.docx");
  const Peak peak = ExportInChild(dir / "large.zvd", dir / "large.docx");
  ASSERT_EQ(baseline.status, 0);
  ASSERT_EQ(peak.status, 0);
  const size_t output = fs::file_size(dir / "large.docx");
  const Bytes package = [&] {
    std::ifstream f(dir / "large.docx", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }();
  fs::remove_all(dir);
  efx::ExpectSoundPackage(package);

  // Above the small export's peak the tool holds at once, at most: the host document
  // (its global block; while reading, the file's bytes too), the picture's deflated
  // entry, which the ZIP writer keeps until it lays out the archive (while deflating,
  // its buffer of zlib's bound and the entry cut to size), and the archive itself:
  // input + 2 x output, the picture's bytes being as incompressible as a real PNG's.
  // A copy of the picture adds 30 MB to that; 8 MB of margin covers the allocator's
  // rounding and zlib's state.
  const size_t input = large.size();
  const size_t grown = peak.bytes > baseline.bytes ? peak.bytes - baseline.bytes : 0;
  const size_t bound = input + 2 * output + 8 * kMiB;
  std::cout << "picture memory: input " << input / kMiB << " MiB, output " << output / kMiB << " MiB, peak "
            << peak.bytes / kMiB << " MiB, baseline " << baseline.bytes / kMiB << " MiB, grown " << grown / kMiB
            << " MiB, bound " << bound / kMiB << " MiB\n";
  ::testing::Test::RecordProperty("peak_grown_kib", static_cast<int>(grown / 1024));
  EXPECT_GE(output, kPictureSize) << "the picture is not in the package";
  EXPECT_LT(grown, bound);
}

}  // namespace
