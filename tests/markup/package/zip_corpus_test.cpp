// Real packages written by other programs: each opens, and each of its entries
// inflates to its recorded size with a matching CRC-32.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "markup/package/zip.h"

namespace {

namespace fs = std::filesystem;

TEST(ZipCorpus, EveryPackageReadsBack) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  // A missing corpus skips the test, whereas a corpus directory without any .docx file fails at
  // the final count.
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  size_t packages = 0;
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(corpus)) {
    if (!file.is_regular_file() || file.path().extension() != ".docx") continue;
    std::ifstream in(file.path(), std::ios::binary);
    // The extra parentheses keep the compiler from reading this line as a function declaration.
    const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = file.path().filename().string();
    ZipPackage zip;
    ASSERT_TRUE(zip.Open(bytes.data(), static_cast<u32>(bytes.size()))) << name;
    Part types;
    EXPECT_TRUE(zip.FindPart("/[Content_Types].xml", types)) << name;
    for (const auto& [entry, part] : zip.Entries()) {
      std::vector<u8> out;
      // The result code stands for both checks, size and CRC-32, so the bytes need no comparison
      // of their own.
      EXPECT_EQ(part.GetData(out), qo::zip::kEntryOk) << name << ": " << entry;
    }
    ++packages;
  }
  // Without this, a loop that found nothing would pass.
  EXPECT_GT(packages, 0u);
}

}  // namespace
