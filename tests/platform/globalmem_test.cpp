// Global memory as the host sees it: fixed and moveable blocks, locks, exact sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/globalmem.h"
#include "platform/lasterror.h"

namespace {

TEST(GlobalMemory, FixedBlockHandleIsItsPointer) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 37);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(GlobalSize(h), 37u);
  const u8* p = static_cast<const u8*>(h);
  for (int i = 0; i < 37; ++i) EXPECT_EQ(p[i], 0) << i;
  EXPECT_EQ(GlobalLockCount(h), 0u);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, MoveableBlockCountsLocks) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 5);
  ASSERT_NE(h, nullptr);
  void* p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, h);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalLockCount(h), 2u);
  EXPECT_NE(GlobalUnlock(h), 0);  // still locked once
  EXPECT_EQ(GlobalUnlock(h), 0);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(GlobalUnlock(h), 0);  // not locked any more
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(GlobalSize(h), 5u);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ZeroByteBlocksAreDistinct) {
  HGLOBAL a = GlobalAlloc(GMEM_FIXED, 0);
  HGLOBAL b = GlobalAlloc(GMEM_FIXED, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(GlobalSize(a), 0u);
  GlobalFree(a);
  GlobalFree(b);
}

TEST(GlobalMemory, ForeignPointersAreRefused) {
  u8 local[64] = {};
  HGLOBAL foreign = local + 16;
  EXPECT_EQ(GlobalLock(foreign), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalSize(foreign), 0u);
  EXPECT_EQ(GlobalFree(foreign), foreign);  // failure hands the handle back
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 8);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h);  // a second free is refused, not a double free
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(GlobalMemory, HugeRequestFailsCleanly) {
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_MAX - 4), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
