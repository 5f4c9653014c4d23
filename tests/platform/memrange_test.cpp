// The memory-map query behind the caller-pointer tests.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/memrange.h"

namespace {

TEST(MemoryRegion, ReportsProtectionPerPage) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  u8* base = static_cast<u8*>(map);
  ASSERT_EQ(mprotect(base, page, PROT_READ), 0);
  ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
  ASSERT_EQ(mprotect(base + 3 * page, page, PROT_NONE), 0);
  MemoryRegion r{};
  ASSERT_TRUE(QueryMemoryRegion(base + 10, &r));
  EXPECT_TRUE(r.readable);
  EXPECT_FALSE(r.writable);
  EXPECT_EQ(r.end, base + page);
  ASSERT_TRUE(QueryMemoryRegion(base + page, &r));
  EXPECT_FALSE(r.readable);
  EXPECT_FALSE(r.writable);
  ASSERT_TRUE(QueryMemoryRegion(base + 3 * page - 1, &r));
  EXPECT_TRUE(r.readable);
  EXPECT_TRUE(r.writable);
  EXPECT_EQ(r.start, base + 2 * page);
  EXPECT_EQ(r.end, base + 3 * page);
  munmap(base, 4 * page);
  EXPECT_FALSE(QueryMemoryRegion(base + page, &r));
}

}  // namespace
