// The byte holders: what Resize keeps, clears and reallocates; global-block ownership;
// caller-pointer tests; whole reads and writes of file handles.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/buffers.h"
#include "foundation/errors.h"
#include "platform/globalmem.h"

namespace {

using qo::CByteBuffer;

// Fills the buffer with the bytes 1, 2, 3 up to n. For n up to 255 no filled byte is zero, so a
// cleared byte can always be told from a kept one. The buffer may already hold something: it is
// resized first and then all n bytes are overwritten.
void Fill(CByteBuffer& b, size_t n) {
  b.Resize(n, 1);
  for (size_t i = 0; i < n; ++i) b.data[i] = static_cast<u8>(i + 1);
}

// Copies n bytes from the block without looking at size, which lets a test read between size and
// capacity. The caller must keep n within the block.
std::vector<u8> Bytes(const CByteBuffer& b, size_t n) { return std::vector<u8>(b.data, b.data + n); }

TEST(ByteBufferResize, ShrinkingModes) {
  struct Case {
    const char* name;
    u32 mode;
    // 9 is 8 + 1 and comes back as 11, which is 8 + 2 + 1: the bit 2 is added. The other modes
    // must come back unchanged.
    u32 modeAfter;
    size_t capacity;
    std::vector<u8> contents;  // the whole old extent of 10 bytes after the call
  } cases[] = {
      {"zero the cut tail", 1, 1, 10, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}},
      {"keep the tail", 0, 0, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"9 acts as 11 and says so", 9, 11, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"clear", 2, 2, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CByteBuffer b;
    Fill(b, 10);
    // Resize may write the mode it acted on back through its argument, so it gets a local variable
    // and not the const row.
    u32 mode = c.mode;
    u8* data = b.Resize(4, mode);
    EXPECT_EQ(data, b.data) << c.name;
    EXPECT_EQ(b.size, 4u) << c.name;
    EXPECT_EQ(mode, c.modeAfter) << c.name;
    EXPECT_EQ(b.capacity, c.capacity) << c.name;
    // Size is 4 here, but capacity is still 10, so reading 10 bytes stays inside the block. Mode 1
    // leaves zeros in bytes 4 to 9, mode 0 leaves the old values 5 to 10 there.
    EXPECT_EQ(Bytes(b, 10), c.contents) << c.name;
  }
}

TEST(ByteBufferResize, ShrinkToFit) {
  struct Case {
    const char* name;
    // Each of these modes contains the bit 4, which cuts the capacity from 10 to 4. Alone it keeps
    // 1 to 4; with 8 added (12) or 2 added (6) the four bytes end up zero.
    u32 mode;
    std::vector<u8> kept;
  } cases[] = {
      {"keeps contents", 4, {1, 2, 3, 4}},
      {"drops contents without carry", 12, {0, 0, 0, 0}},
      {"drops contents when clearing", 6, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CByteBuffer b;
    Fill(b, 10);
    u32 mode = c.mode;
    b.Resize(4, mode);
    EXPECT_EQ(b.capacity, 4u) << c.name;
    EXPECT_EQ(b.size, 4u) << c.name;
    EXPECT_EQ(Bytes(b, 4), c.kept) << c.name;
  }
}

TEST(ByteBufferResize, GrowingCarriesUnlessToldNot) {
  CByteBuffer b;
  Fill(b, 4);
  b.Resize(8, 1);
  EXPECT_EQ(Bytes(b, 8), (std::vector<u8>{1, 2, 3, 4, 0, 0, 0, 0}));
  // 12 is 8 + 4. The old bytes are not carried into the larger block, so even 1 to 4 from the
  // first Fill read as zero afterwards.
  b.Resize(16, 12);
  EXPECT_EQ(b.size, 16u);
  EXPECT_EQ(b.capacity, 16u);
  EXPECT_EQ(Bytes(b, 16), std::vector<u8>(16, 0));
}

TEST(ByteBufferResize, GrowthSlackOnlyWhenGrowing) {
  CByteBuffer b;
  b.growth = 6;
  Fill(b, 4);
  // The slack is added to the requested size: 4 + 6 = 10.
  EXPECT_EQ(b.capacity, 10u);
  b.Resize(9, 1);
  // 9 bytes fit into the 10 already there. A fresh allocation would have given 9 + 6 = 15.
  EXPECT_EQ(b.capacity, 10u);
  b.Resize(2, 4);
  // Shrinking to fit gives exactly 2 and not 2 + 6 = 8, while the growth setting stays for later
  // calls.
  EXPECT_EQ(b.capacity, 2u);
  EXPECT_EQ(b.growth, 6u);
}

TEST(ByteBufferResize, ToZero) {
  CByteBuffer b;
  Fill(b, 10);
  // Mode 1 keeps the capacity when it shrinks to 4 bytes, but a shrink to 0 gives the block up.
  b.Resize(0, 1);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.capacity, 0u);
  // A buffer already at size 0 keeps its block.
  Fill(b, 10);
  // Setting size directly leaves the block in place, so the next Resize(0) sees no change of size
  // and must not free it.
  b.size = 0;
  u8* block = b.data;
  b.Resize(0, 1);
  EXPECT_EQ(b.data, block);
  EXPECT_EQ(b.capacity, 10u);
}

TEST(ByteBufferResize, SharedBlockIsCopiedBeforeWriting) {
  CByteBuffer a;
  Fill(a, 6);
  CByteBuffer b;
  b.ShareFrom(a);
  EXPECT_FALSE(a.IsUnique());
  // Zeroing the new tail in place would touch a block that a still uses. b therefore gets its own
  // block, with 1 to 6 carried over and six zeros behind them.
  b.Resize(12, 1);
  EXPECT_NE(b.data, a.data);
  EXPECT_EQ(Bytes(a, 6), (std::vector<u8>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Bytes(b, 12), (std::vector<u8>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}));
  // Shrinking a shared block also reallocates, to exactly the new size.
  CByteBuffer c;
  c.ShareFrom(a);
  // With mode 1 an unshared buffer would keep its capacity of 6. The shared one moves to a new
  // block of 3 bytes, and nothing is written to a's bytes.
  c.Resize(3, 1);
  EXPECT_NE(c.data, a.data);
  EXPECT_EQ(c.capacity, 3u);
  EXPECT_EQ(Bytes(a, 6), (std::vector<u8>{1, 2, 3, 4, 5, 6}));
  // b and c have both moved to blocks of their own, so a is again the only holder.
  EXPECT_TRUE(a.IsUnique());
}

TEST(ByteBufferResize, WipeMarkSurvivesInternalReleases) {
  CByteBuffer b;
  Fill(b, 10);
  b.flags = qo::kBufferWipeOnRelease;
  b.Resize(40, 12);  // reallocation without carry releases the old block inside
  EXPECT_EQ(b.flags, qo::kBufferWipeOnRelease);
  b.Resize(0, 1);
  EXPECT_EQ(b.flags, qo::kBufferWipeOnRelease);
  // A Release from outside resets the mark. The two Resize calls above also gave up a block, but
  // had to leave the mark set for the next one.
  b.Release();
  EXPECT_EQ(b.flags, 0u);
}

TEST(ByteBuffer, AssignCopiesDeepAndSurvivesSelfAssignment) {
  CByteBuffer a;
  Fill(a, 5);
  // Set after Fill, so a's own block has no slack. The copy takes over the growth value, yet its
  // capacity is 5 and not 5 + 3 = 8.
  a.growth = 3;
  CByteBuffer b;
  b.Assign(a);
  EXPECT_NE(b.data, a.data);
  EXPECT_EQ(b.capacity, 5u);
  EXPECT_EQ(b.growth, 3u);
  EXPECT_EQ(Bytes(b, 5), Bytes(a, 5));
  // Source and target are the same object here. Dropping the old block before copying would lose
  // the bytes.
  b.Assign(b);
  EXPECT_EQ(b.size, 5u);
  EXPECT_EQ(Bytes(b, 5), (std::vector<u8>{1, 2, 3, 4, 5}));
}

TEST(ByteBuffer, MoveTakesTheBlockAndEmptiesTheSource) {
  CByteBuffer a;
  Fill(a, 5);
  u8* block = a.data;
  CByteBuffer b;
  // b holds a block of its own before the move, so MoveFrom has to replace a block and not just
  // fill an empty holder.
  Fill(b, 2);
  b.MoveFrom(a);
  // The same address shows that the block was handed over and not copied.
  EXPECT_EQ(b.data, block);
  EXPECT_EQ(b.size, 5u);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.size, 0u);
  EXPECT_EQ(a.capacity, 0u);
  // Emptying the source after a move onto itself would empty the target too, so this must change
  // nothing.
  b.MoveFrom(b);
  EXPECT_EQ(b.data, block);
}

TEST(HeapBuffer, AssignFromInsideItsOwnBlock) {
  qo::CHeapBuffer h;
  const char text[] = "abcdefgh";
  h.Assign(8, text);
  h.Assign(4, h.data + 2);  // the source lies in the block being replaced
  // Only the 8 letters were assigned, without the terminator of text, so the string is built with
  // an explicit length.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h.data), 4), "cdef");
  EXPECT_EQ(h.Assign(0, nullptr), nullptr);
  EXPECT_EQ(h.size, 0u);
  qo::CSharedBuffer s;
  s.Assign(8, text);
  // Offset 5 with length 3 covers the last three bytes of the 8-byte block, f, g and h, which must
  // be copied before that block goes away.
  s.Assign(3, s.Data() + 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.Data()), 3), "fgh");
  EXPECT_EQ(s.Assign(0, nullptr), nullptr);
}

TEST(GlobalHolder, FixedAndMoveableBlocks) {
  qo::CGlobalMem fixed;
  fixed.Alloc(16, GMEM_FIXED | GMEM_ZEROINIT);
  EXPECT_EQ(fixed.flags, qo::kGlobalFixed);
  // For a fixed block the handle is itself the address, so no lock is needed to reach the bytes.
  EXPECT_EQ(fixed.Bytes(), fixed.handle);
  EXPECT_EQ(fixed.Size(), 16u);

  qo::CGlobalMem moveable;
  moveable.Alloc(16, GMEM_MOVEABLE);
  EXPECT_EQ(moveable.flags, 0u);
  void* p = moveable.Lock(true);
  EXPECT_EQ(moveable.Lock(true), p);  // cached: locked once
  // The second Lock returned the cached pointer without locking again, so a single Unlock brings
  // the count back to 0.
  EXPECT_EQ(GlobalLockCount(moveable.handle), 1u);
  moveable.Unlock();
  EXPECT_EQ(GlobalLockCount(moveable.handle), 0u);
  moveable.Alloc(0, GMEM_MOVEABLE);
  EXPECT_EQ(moveable.handle, nullptr);
}

TEST(GlobalHolder, NotOwnedBlocksOutliveTheHolder) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  {
    qo::CGlobalMem holder;
    holder.Attach(h, qo::kGlobalNotOwned);
    EXPECT_NE(holder.Bytes(), nullptr);
    // If the flags were taken over here, the holder would become the owner and free the block at
    // the end of the scope, and the GlobalIsBlock check below would fail.
    holder.Attach(h, 0);  // the same handle: nothing changes
    EXPECT_EQ(holder.flags, qo::kGlobalNotOwned);
  }
  EXPECT_TRUE(GlobalIsBlock(h));
  // The holder's destructor must leave no lock behind, even when it does not free the block.
  EXPECT_EQ(GlobalLockCount(h), 0u);
  {
    qo::CGlobalMem holder;
    // Attached with flags 0 the holder owns the block, so its destructor frees it and h is no
    // longer valid after the scope.
    holder.Attach(h, 0);
  }
  EXPECT_FALSE(GlobalIsBlock(h));
  qo::CGlobalMem handed;
  handed.Alloc(4, GMEM_FIXED);
  // Release passes ownership to the caller, so the destructor of handed leaves the block alone and
  // the test frees it itself.
  HGLOBAL out = handed.Release();
  EXPECT_EQ(handed.handle, nullptr);
  EXPECT_TRUE(GlobalIsBlock(out));
  GlobalFree(out);
}

TEST(GlobalHolder, StringToGlobal) {
  HGLOBAL h = qo::StringToGlobal(u"ab", false);
  ASSERT_NE(h, nullptr);
  // Two characters and the terminator make 3 units of 2 bytes each.
  EXPECT_EQ(GlobalSize(h), 6u);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(h)), u"ab");
  GlobalFree(h);
  EXPECT_EQ(qo::StringToGlobal(u"", false), nullptr);
  // An empty string gives no block by default. With true it gives a block holding just the 2-byte
  // terminator.
  h = qo::StringToGlobal(u"", true);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 2u);
  EXPECT_EQ(static_cast<const u8*>(h)[0] | static_cast<const u8*>(h)[1], 0);
  GlobalFree(h);
}

class PointerRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // The four pages are mapped in one piece so that they lie next to each other. The range tests
    // need one page to run straight into another with a different protection.
    void* map = mmap(nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    base = static_cast<u8*>(map);
    ASSERT_EQ(mprotect(base, page, PROT_READ), 0);
    ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
    ASSERT_EQ(mprotect(base + 3 * page, page, PROT_NONE), 0);
  }
  void TearDown() override { munmap(base, 4 * page); }
  size_t page = 0;
  // Read-only, inaccessible, read-write, inaccessible: the guard keeps the kernel from
  // merging the read-write page with a neighbouring mapping.
  u8* base = nullptr;
};

TEST_F(PointerRanges, ReadAndWriteTests) {
  u8* ro = base;
  u8* none = base + page;
  u8* rw = base + 2 * page;
  // An empty range is never bad, not even at null. With one byte the null pointer counts as bad.
  EXPECT_FALSE(qo::IsBadReadRange(nullptr, 0));
  EXPECT_TRUE(qo::IsBadReadRange(nullptr, 1));
  EXPECT_FALSE(qo::IsBadReadRange(ro, page));
  EXPECT_TRUE(qo::IsBadWriteRange(ro, 1));
  // The first 4 bytes are readable and the next 4 are not, so checking only the start of the range
  // would miss this.
  EXPECT_TRUE(qo::IsBadReadRange(ro + page - 4, 8));  // runs into the inaccessible page
  EXPECT_TRUE(qo::IsBadReadRange(none, 1));
  EXPECT_FALSE(qo::IsBadWriteRange(rw, page));
  EXPECT_TRUE(qo::IsBadWriteRange(rw, page + 1));  // past the mapping
  std::vector<u8> heap(100);
  EXPECT_FALSE(qo::IsBadWriteRange(heap.data(), heap.size()));
  // The count runs from the given address to the end of the readable pages, so starting 10 bytes
  // in leaves page - 10.
  EXPECT_EQ(qo::ReadableBytesAt(ro + 10), page - 10);
  EXPECT_EQ(qo::ReadableBytesAt(none), 0u);
  EXPECT_EQ(qo::ReadableBytesAt(rw + 1), page - 1);
}

class FileReads : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkstemp writes the chosen name over the six X characters, so the path must be a writable
    // array.
    char path[] = "/tmp/zvdocx-read-XXXXXX";
    fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The file stays usable through the open descriptor after its name is gone, so nothing is left
    // behind even when a test fails.
    unlink(path);
    ASSERT_EQ(write(fd, "abcdef", 6), 6);
    // The write left the offset at 6. ReadFileFully reads from the current position, so it would
    // find nothing without this.
    lseek(fd, 0, SEEK_SET);
  }
  void TearDown() override { close(fd); }
  int fd = -1;
};

TEST_F(FileReads, ShortFile) {
  u8 buffer[10] = {};
  u64 got = 99;
  // With a count pointer a short read succeeds and reports 6, even though an error code of 4 is
  // given.
  EXPECT_TRUE(qo::ReadFileFully(fd, buffer, 10, 4, &got));
  EXPECT_EQ(got, 6u);
  lseek(fd, 0, SEEK_SET);
  // Without a count pointer the caller could not learn that 4 bytes are missing, so the short read
  // is a failure. Error code 0 returns false; the nonzero code below is thrown.
  EXPECT_FALSE(qo::ReadFileFully(fd, buffer, 10, 0, nullptr));
  lseek(fd, 0, SEEK_SET);
  try {
    qo::ReadFileFully(fd, buffer, 10, 4, nullptr);
    FAIL() << "no throw";
  } catch (const qo::exception& e) {
    EXPECT_EQ(e.code, 4u);
  }
  lseek(fd, 0, SEEK_SET);
  EXPECT_TRUE(qo::ReadFileFully(fd, buffer, 6, 4, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "abcdef");
  // The offset is at the end of the file, but asking for 0 bytes is not a short read.
  EXPECT_TRUE(qo::ReadFileFully(fd, buffer, 0, 4, nullptr));
}

TEST(FileIO, InvalidHandleAndNullBuffer) {
  u8 buffer[4];
  // A start value other than 0 shows that the failing call really sets the count.
  u64 got = 7;
  EXPECT_FALSE(qo::ReadFileFully(INVALID_HANDLE_VALUE, buffer, 4, 0, &got));
  EXPECT_EQ(got, 0u);
  // 0 is a usable descriptor number, so the refusal must come from the null buffer.
  EXPECT_FALSE(qo::ReadFileFully(0, nullptr, 4, 0, nullptr));
  EXPECT_FALSE(qo::WriteFileFully(INVALID_HANDLE_VALUE, buffer, 4, 0));
  EXPECT_THROW(qo::WriteFileFully(INVALID_HANDLE_VALUE, buffer, 4, 5), qo::exception);
}

TEST(FileIO, PipeDeliveringInPieces) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    const char* pieces[] = {"abc", "de", "fghij"};
    for (const char* p : pieces) {
      ASSERT_EQ(write(fds[1], p, strlen(p)), static_cast<ssize_t>(strlen(p)));
      // The pause lets the reader catch up, so one read will usually return a single piece. The
      // pieces are 3, 2 and 5 bytes long, and ReadFileFully has to go on until it has all 10.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fds[1]);
  });
  u8 buffer[10] = {};
  EXPECT_TRUE(qo::ReadFileFully(fds[0], buffer, 10, 4, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), "abcdefghij");
  writer.join();
  close(fds[0]);
}

TEST(FileIO, WriteToAPipeWholly) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // 1 MiB is more than a pipe holds by default. The data is therefore drained by a second thread
  // while it is written; without a reader the write would wait forever.
  std::vector<u8> data(1 << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i * 7);
  std::vector<u8> received;
  std::thread reader([&] {
    u8 chunk[4096];
    ssize_t r;
    while ((r = read(fds[0], chunk, sizeof chunk)) > 0) received.insert(received.end(), chunk, chunk + r);
  });
  EXPECT_TRUE(qo::WriteFileFully(fds[1], data.data(), data.size(), 5));
  // The reader's loop ends only when read returns 0, which needs the write end closed. Joining
  // first would hang.
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(received, data);
}

}  // namespace
