// The limits a package puts on what it hands out: entry bytes committed only as the
// stream produces them, one read budget per package, and sources the format cannot
// address refused.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <random>

#include "zip_fixture.h"

using namespace ziptest;
using namespace qo::zip;

namespace {

// The process's peak resident size in bytes.
u64 PeakResident() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<u64>(usage.ru_maxrss) * 1024;
}

std::string Incompressible(size_t n) {
  std::mt19937 random(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

u32 Read(const ZipPackage& zip, const std::string& name, std::vector<u8>& out) {
  Part part;
  if (!zip.FindPart(name, part)) return 0xFFFF;
  return part.GetData(out);
}

TEST(ZipLimits, ALyingDeclaredSizeCommitsNoMemory) {
  struct Case {
    const char* name;
    size_t content;  // incompressible bytes in the entry
    u32 declared;
    u32 code;
    u64 readable;  // the size a reader may plan with before reading
  };
  // A 4 MB stream passes the deflate-ratio check for either size, a 1 KB one for
  // neither; a size within the read budget is refused only once the stream ends short.
  const Case cases[] = {
      {"4 MB package declaring 4 GiB", 4u << 20, 0xFFFFFFFFu, kEntryReadLimit, 0},
      {"4 MB package declaring 1 GiB", 4u << 20, static_cast<u32>(kMaxBytesReadPerPackage), kEntryStreamFailed,
       kMaxBytesReadPerPackage},
      {"1 KB package declaring 4 GiB", 1000, 0xFFFFFFFFu, kEntryStreamFailed, 0},
  };
  for (const Case& c : cases) {
    FixtureArchive a = BuildArchive({{"word/document.xml", Incompressible(c.content), true}});
    Patch32(a.bytes, a.central[0] + kCentralUncompressedSize, c.declared);
    ZipPackage zip;
    ASSERT_TRUE(zip.Open(a.bytes.data(), a.bytes.size())) << c.name;
    Part part;
    ASSERT_TRUE(zip.FindPart("word/document.xml", part)) << c.name;
    EXPECT_EQ(part.ReadableSize(), c.readable) << c.name;
    const u64 before = PeakResident();
    std::vector<u8> out;
    EXPECT_EQ(Read(zip, "word/document.xml", out), c.code) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
    EXPECT_LT(PeakResident() - before, u64{256} << 20) << c.name << ": the declared size was committed";
  }
}

TEST(ZipLimits, EntriesGrowToTheirTrueSizeAndNoFurther) {
  struct Case {
    const char* name;
    std::string content;
    i64 declaredDelta;  // added to the true size in the central record
    u32 code;
  };
  const std::string many(3 * kInflateStep + 17, 'x');
  const Case cases[] = {
      {"several growth steps", many, 0, kEntryOk},
      {"exactly one step", std::string(kInflateStep, 'y'), 0, kEntryOk},
      {"stream longer than declared", many, -1, kEntryStreamFailed},
      {"stream shorter than declared", many, 1, kEntryStreamFailed},
  };
  for (const Case& c : cases) {
    FixtureArchive a = BuildArchive({{"e", c.content, true}});
    Patch32(a.bytes, a.central[0] + kCentralUncompressedSize, static_cast<u32>(c.content.size() + c.declaredDelta));
    ZipPackage zip;
    ASSERT_TRUE(zip.Open(a.bytes.data(), a.bytes.size())) << c.name;
    std::vector<u8> out;
    ASSERT_EQ(Read(zip, "e", out), c.code) << c.name;
    if (c.code == kEntryOk) {
      EXPECT_EQ(std::string(out.begin(), out.end()), c.content) << c.name;
    } else {
      EXPECT_TRUE(out.empty()) << c.name;
    }
  }
}

TEST(ZipLimits, OnePackageHandsOutAtMostItsReadBudget) {
  const std::string block(600 * 1024, 'z');
  const FixtureArchive a = BuildArchive({{"a", block, true}, {"b", block, true}, {"s", "stored text"}});
  ZipPackage zip;
  ASSERT_TRUE(zip.Open(a.bytes.data(), a.bytes.size()));
  EXPECT_EQ(zip.ReadBudgetLeft(), kMaxBytesReadPerPackage);
  zip.SetReadLimit(1 << 20);
  std::vector<u8> out;
  EXPECT_EQ(Read(zip, "a", out), kEntryOk);
  EXPECT_EQ(out.size(), block.size());
  // Copies of an entry draw on the same budget: the second read would pass 1 MiB.
  EXPECT_EQ(Read(zip, "a", out), kEntryReadLimit);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(Read(zip, "b", out), kEntryReadLimit);
  // Stored bytes count too, and what is left still serves a small entry.
  EXPECT_EQ(Read(zip, "s", out), kEntryOk);
  EXPECT_EQ(zip.ReadBudgetLeft(), (1u << 20) - block.size() - 11);
  // A read that fails after inflating still spends what it produced.
  FixtureArchive bad = BuildArchive({{"c", block, true}});
  qo::StoreU32(bad.bytes.data() + bad.central[0] + kCentralCrc, 0);
  qo::StoreU32(bad.bytes.data() + bad.local[0] + kLocalCrc, 0);
  ZipPackage other;
  ASSERT_TRUE(other.Open(bad.bytes.data(), bad.bytes.size()));
  EXPECT_EQ(Read(other, "c", out), kEntryBadCrc);
  EXPECT_EQ(other.ReadBudgetLeft(), kMaxBytesReadPerPackage - block.size());
}

TEST(ZipLimits, SourcesOfFourGibibytesOrMoreAreRefused) {
  const FixtureArchive a = BuildArchive({{"e", "text"}});
  ZipPackage zip;
  // Cut to 32 bits, these lengths would name the small archive itself; nothing past
  // its bytes may be read, so the refusal must come first.
  EXPECT_FALSE(zip.Open(a.bytes.data(), (u64{1} << 32) + a.bytes.size()));
  EXPECT_FALSE(zip.Open(a.bytes.data(), u64{1} << 32));
  EXPECT_TRUE(zip.Entries().empty());
  EXPECT_TRUE(zip.Open(a.bytes.data(), a.bytes.size()));
}

}  // namespace
