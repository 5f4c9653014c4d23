// The memory stream over global memory: exact reads, growth, seeking, the handle.
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/globalmem.h"

namespace {

// A null block with owned set is the default and gives an empty stream that can grow. The check is
// EXPECT because ASSERT cannot be used in a function that returns a value.
ComPtr<IStream> NewStream(HGLOBAL block = nullptr, BOOL owned = 1) {
  ComPtr<IStream> s;
  EXPECT_EQ(CreateStreamOnHGlobal(block, owned, s.Receive()), S_OK);
  return s;
}

// STATFLAG_NONAME asks Stat for no name, so there is no string for the caller to free.
u64 SizeOf(IStream* s) {
  STATSTG stat;
  EXPECT_EQ(s->Stat(&stat, STATFLAG_NONAME), S_OK);
  return stat.size;
}

TEST(MemoryStream, WritesGrowAndReadBackExactly) {
  ComPtr<IStream> s = NewStream();
  std::vector<u8> data(5000);
  // The pattern repeats every 256 bytes and 1000 is no multiple of 256, so a chunk stored at a
  // neighbour's place fails the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i * 7);
  u32 written = 0;
  for (size_t at = 0; at < data.size(); at += 1000) {
    ASSERT_EQ(s->Write(data.data() + at, 1000, &written), S_OK);
    EXPECT_EQ(written, 1000u);
  }
  EXPECT_EQ(SizeOf(s.Get()), 5000u);

  // Starts at 99 so that the 0 expected below must come from Seek.
  u64 position = 99;
  ASSERT_EQ(s->Seek(0, STREAM_SEEK_SET, &position), S_OK);
  EXPECT_EQ(position, 0u);
  // The buffer is 1000 bytes longer than the stream, and the 0xEE fill shows whether Read touched
  // anything past the 5000 bytes it reports.
  std::vector<u8> back(6000, 0xEE);
  u32 got = 0;
  ASSERT_EQ(s->Read(back.data(), 6000, &got), S_OK);
  EXPECT_EQ(got, 5000u);
  EXPECT_EQ(std::memcmp(back.data(), data.data(), 5000), 0);
  EXPECT_EQ(back[5000], 0xEE);
  ASSERT_EQ(s->Read(back.data(), 10, &got), S_OK);  // at the end: success, nothing read
  EXPECT_EQ(got, 0u);

  HGLOBAL block = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(s.Get(), &block), S_OK);
  // The block may be larger than the stream's contents, so only a lower bound holds here.
  ASSERT_GE(GlobalSize(block), 5000u);
  const u8* p = static_cast<const u8*>(GlobalLock(block));
  EXPECT_EQ(std::memcmp(p, data.data(), 5000), 0);
  GlobalUnlock(block);
}

TEST(MemoryStream, SeekPastEndThenWriteFillsTheGapWithZeros) {
  ComPtr<IStream> s = NewStream();
  const u8 one = 0x5A;
  ASSERT_EQ(s->Write(&one, 1, nullptr), S_OK);
  // The position is 1 after the first write, so this moves it to 10. The next write makes the size
  // 11 and leaves bytes 1 to 9 as the gap.
  ASSERT_EQ(s->Seek(9, STREAM_SEEK_CUR, nullptr), S_OK);
  ASSERT_EQ(s->Write(&one, 1, nullptr), S_OK);
  EXPECT_EQ(SizeOf(s.Get()), 11u);
  u8 back[11];
  ASSERT_EQ(s->Seek(-11, STREAM_SEEK_END, nullptr), S_OK);
  ASSERT_EQ(s->Read(back, 11, nullptr), S_OK);
  const u8 expected[11] = {0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5A};
  EXPECT_EQ(std::memcmp(back, expected, 11), 0);
  // One byte further back than the seek above would be position -1.
  EXPECT_EQ(s->Seek(-12, STREAM_SEEK_END, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Seek(0, 7, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Seek(INT64_MIN, STREAM_SEEK_END, nullptr), STG_E_INVALIDFUNCTION);
  // 11 + INT64_MAX does not fit a signed 64-bit position. The same offset from the start is
  // accepted below, since seeking alone stores nothing.
  EXPECT_EQ(s->Seek(INT64_MAX, STREAM_SEEK_END, nullptr), STG_E_INVALIDFUNCTION);
  u64 at = 0;
  ASSERT_EQ(s->Seek(INT64_MAX, STREAM_SEEK_SET, &at), S_OK);
  EXPECT_EQ(at, static_cast<u64>(INT64_MAX));
}

TEST(MemoryStream, CallersBlockIsReadAndNotFreed) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(block), "abcd", 4);
  GlobalUnlock(block);
  {
    // With owned 0 the block stays the test's to free. The inner scope releases the stream before
    // the block is examined.
    ComPtr<IStream> s = NewStream(block, 0);
    EXPECT_EQ(SizeOf(s.Get()), 4u);
    char text[4];
    u32 got = 0;
    ASSERT_EQ(s->Read(text, 4, &got), S_OK);
    EXPECT_EQ(std::memcmp(text, "abcd", 4), 0);
    // Overwriting inside the block works; growing a block the stream does not own cannot.
    ASSERT_EQ(s->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(s->Write("xy", 2, nullptr), S_OK);
    EXPECT_EQ(s->Seek(0, STREAM_SEEK_END, nullptr), S_OK);
    u32 written = 9;
    EXPECT_EQ(s->Write("z", 1, &written), STG_E_MEDIUMFULL);
    EXPECT_EQ(written, 0u);
  }
  ASSERT_TRUE(GlobalIsBlock(block));
  EXPECT_EQ(std::memcmp(GlobalLock(block), "xycd", 4), 0);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST(MemoryStream, RefusesForeignHandlesAndOtherStreams) {
  int local = 0;
  IStream* s = nullptr;
  EXPECT_EQ(CreateStreamOnHGlobal(&local, 0, &s), E_INVALIDARG);
  EXPECT_EQ(s, nullptr);
  // Starts non-null so that the failing call has to clear it.
  HGLOBAL out = &local;
  EXPECT_EQ(GetHGlobalFromStream(nullptr, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
