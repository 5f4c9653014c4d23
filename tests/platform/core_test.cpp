// The small Windows replacements: MulDiv, last-error translation, the heap, files.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>

#include "platform/fileio.h"
#include "platform/heap.h"
#include "platform/lasterror.h"
#include "platform/muldiv.h"

namespace {

TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesOverflow) {
  struct Case {
    i32 a, b, c, expected;
  } cases[] = {
      {1, 1, 2, 1},          {-1, 1, 2, -1},         {1, -1, 2, -1},    {3, 1, 2, 2},
      {-3, 1, 2, -2},        {5, 1, -2, -3},         {-5, 1, -2, 3},    {2, 1, 3, 1},
      {1, 1, 3, 0},          {-2, 1, 3, -1},         {7, 0, 5, 0},      {100, 254, 144, 176},
      {1, 1, 0, -1},         {INT_MAX, 2, 1, -1},    {INT_MIN, 1, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, 1, -1, -1},  {-2147483647, 1, 1, -2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
  }
}

TEST(LastError, ErrnoTranslatesToWin32Codes) {
  struct Case {
    int error;
    u32 code;
  } cases[] = {{0, 0}, {ENOENT, 2}, {EACCES, 5}, {EBADF, 6}, {ENOMEM, 8}, {EINVAL, 87}, {ENOSPC, 112}, {EIO, 31}, {EPIPE, 31}};
  for (const Case& c : cases) EXPECT_EQ(Win32ErrorFromErrno(c.error), c.code) << c.error;
}

TEST(ProcessHeap, ZeroByteAllocationsAreDistinctAndZeroed) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, 0);
  void* a = HeapAlloc(heap, HEAP_ZERO_MEMORY, 0);
  void* b = HeapAlloc(heap, HEAP_ZERO_MEMORY, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  HeapFree(heap, 0, a);
  HeapFree(heap, 0, b);
}

TEST(FileCalls, SeekSizeAndCut) {
  char path[] = "/tmp/zvdocx-fileio-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  const HANDLE h = fd;
  u32 put = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &put));
  EXPECT_EQ(put, 10u);
  i64 size = 0;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size, 10);
  i64 at = 0;
  ASSERT_TRUE(SetFilePointerEx(h, 4, &at, FILE_BEGIN));
  EXPECT_EQ(at, 4);
  ASSERT_TRUE(SetEndOfFile(h));
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size, 4);
  ASSERT_TRUE(SetFilePointerEx(h, 0, nullptr, FILE_BEGIN));
  char buffer[8] = {};
  u32 got = 0;
  ASSERT_TRUE(ReadFile(h, buffer, 8, &got));
  EXPECT_EQ(got, 4u);
  ASSERT_TRUE(ReadFile(h, buffer, 8, &got));
  EXPECT_EQ(got, 0u);  // end of file
  close(fd);
  EXPECT_FALSE(ReadFile(h, buffer, 8, &got));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 8, &got));
}

}  // namespace
