// The small Windows replacements: MulDiv, last-error translation, the heap, files,
// library loading and the (absent) screen and window DCs.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>

#include "platform/fileio.h"
#include "platform/heap.h"
#include "platform/hostwindow.h"
#include "platform/lasterror.h"
#include "platform/library.h"
#include "platform/muldiv.h"
#include "platform/wmf.h"

namespace {

TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesOverflow) {
  struct Case {
    // Halves go away from zero: 5/-2 is -2.5 and gives -3. Failure is -1, which is also a proper
    // result, as for -1*1/2. INT_MIN is refused even where it would be exact, while
    // INT_MAX*INT_MAX/INT_MAX passes, so the product must be held in more than 32 bits.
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

// EIO and EPIPE share code 31.
TEST(LastError, ErrnoTranslatesToWin32Codes) {
  struct Case {
    int error;
    u32 code;
  } cases[] = {{0, 0}, {ENOENT, 2}, {EACCES, 5}, {EBADF, 6}, {ENOMEM, 8}, {EINVAL, 87}, {ENOSPC, 112}, {EIO, 31}, {EPIPE, 31}};
  for (const Case& c : cases) EXPECT_EQ(Win32ErrorFromErrno(c.error), c.code) << c.error;
}

// Linux has no system libraries to load and no screen: callers see the Windows
// failures and take their fallbacks (no module, 96 DPI).
TEST(NoLibrariesOrScreen, LoadsAndWindowDcsFail) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"user32.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(FreeLibrary(nullptr), 0);
  // Its address is a handle that is not null, so the calls must fail for more than the null value.
  int notAWindow = 0;
  EXPECT_EQ(GetDC(nullptr), nullptr);
  EXPECT_EQ(GetDC(&notAWindow), nullptr);
  EXPECT_EQ(GetDpiForWindow(&notAWindow), 0u);
  // A metafile recorder is a device context that needs no screen, and it reports the 96 DPI that
  // callers fall back to.
  HDC recorder = CreateMetaFileW(nullptr);
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(GetDeviceCaps(recorder, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(recorder, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
  // Closing turns the recorder into a metafile, which then has to be deleted.
  DeleteMetaFile(CloseMetaFile(recorder));
}

TEST(ProcessHeap, ZeroByteAllocationsAreDistinctAndZeroed) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, 0);
  // Both blocks stay allocated until after the comparison, since a freed address could be handed
  // out again.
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
  // The file lives on until its descriptor is closed, so nothing stays behind in /tmp even if an
  // ASSERT ends the test early.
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
  // Cuts at the current position, so the seek to 4 has to come first.
  ASSERT_TRUE(SetEndOfFile(h));
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size, 4);
  ASSERT_TRUE(SetFilePointerEx(h, 0, nullptr, FILE_BEGIN));
  char buffer[8] = {};
  u32 got = 0;
  // Asking for 8 bytes succeeds with the 4 that are left; at the end of the file a read still
  // succeeds, with 0.
  ASSERT_TRUE(ReadFile(h, buffer, 8, &got));
  EXPECT_EQ(got, 4u);
  ASSERT_TRUE(ReadFile(h, buffer, 8, &got));
  EXPECT_EQ(got, 0u);  // end of file
  // Closed directly, so the handle is now a number without an open file and reading must fail with
  // code 6.
  close(fd);
  EXPECT_FALSE(ReadFile(h, buffer, 8, &got));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 8, &got));
}

}  // namespace
