// CStreamIO over memory and streams, the callbacks, and the compound-file tests.
#include "foundation/streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/errors.h"
#include "platform/com.h"

namespace qo {
namespace {

// Exercises CStreamIO, which works over a memory block or an IStream and throws on failure, then
// the callbacks that turn such throws into a byte count, and lastly the checks on compound files.
// Code runs a lambda and gives the thrown code as a number, or 0 if nothing is thrown, so failures
// compare like ordinary values. Working streams and storages are built in memory, while fakes
// return chosen results for the failure paths. CStreamIO shares its position with the stream it
// wraps, so tests rewind the stream between writing and reading.
template <typename F>
u32 Code(F&& f) {
  try {
    f();
  } catch (const exception& e) {
    return e.code;
  } catch (const com_error& e) {
    return static_cast<u32>(e.Error());
  }
  return 0;
}

TEST(IsCompoundFile, NeedsTheSignatureAndMoreThan512Bytes) {
  std::vector<u8> bytes(513, 0);
  const u8 signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(bytes.data(), signature, 8);
  // 512 bytes with a correct signature are still refused; the size must be greater than 512.
  EXPECT_FALSE(IsCompoundFile(bytes.data(), 512));
  EXPECT_TRUE(IsCompoundFile(bytes.data(), 513));
  // Changes just the last signature byte, so a shorter comparison would wrongly pass.
  bytes[7] = 0xE0;
  EXPECT_FALSE(IsCompoundFile(bytes.data(), 513));
  EXPECT_FALSE(IsCompoundFile(nullptr, 1000));
}

TEST(StreamIO, MemoryReadsAreExact) {
  const u8 data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  u8 out[16] = {};
  CStreamIO exact(data, 10);
  exact.ReadExact(out, 10);
  EXPECT_EQ(std::memcmp(out, data, 10), 0);
  // At the end of the data a plain Read gives 0, while ReadExact throws when it gets fewer bytes
  // than asked.
  EXPECT_EQ(exact.Read(out, 1), 0u);

  CStreamIO over(data, 10);
  // The filler shows whether anything is written beyond the ten bytes that exist.
  std::memset(out, 0xEE, sizeof out);
  EXPECT_EQ(Code([&] { over.ReadExact(out, 11); }), kResultReadError);
  EXPECT_EQ(std::memcmp(out, data, 10), 0);  // what came is copied before the failure
  EXPECT_EQ(out[10], 0xEE);

  CStreamIO parts(data, 10);
  EXPECT_EQ(parts.Read(out, 4), 4u);
  EXPECT_EQ(parts.Read(out, 100), 6u);
  // The second read continued at offset 4 and filled the buffer from its start.
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(parts.GetSize(), 0u);  // only a stream has a size
}

TEST(StreamIO, StreamRoundTripAndSize) {
  ComPtr<IStream> s;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, 1, s.Receive()), S_OK);
  CStreamIO io(s.Get());
  const char text[] = "exactly twenty bytes";
  io.WriteExact(text, 20);
  EXPECT_EQ(io.GetSize(), 20u);
  // Writing left the position at the end, where a read would find nothing.
  ASSERT_EQ(s->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
  char back[20];
  io.ReadExact(back, 20);
  EXPECT_EQ(std::memcmp(back, text, 20), 0);
  // All 20 bytes have been read, so even one more is an error.
  EXPECT_EQ(Code([&] { io.ReadExact(back, 1); }), kResultReadError);
  io.Close();
  EXPECT_EQ(io.stream, nullptr);
  // After Close the object can still be called, and reports the absent stream as E_POINTER.
  EXPECT_EQ(Code([&] { io.WriteExact(text, 1); }), static_cast<u32>(E_POINTER));
}

// A stream whose every call fails with the given result.
class FailingStream final : public IStream {
 public:
  explicit FailingStream(HRESULT hr) : hr_(hr) {}
  HRESULT Read(void*, u32, u32* got) override {
    // A zero count goes with the failure, so a caller that looks at the count sees no data.
    if (got) *got = 0;
    return hr_;
  }
  HRESULT Write(const void*, u32, u32* written) override {
    if (written) *written = 0;
    return hr_;
  }
  HRESULT Seek(i64, u32, u64*) override { return hr_; }
  HRESULT SetSize(u64) override { return hr_; }
  HRESULT Stat(STATSTG*, u32) override { return hr_; }
  HRESULT Commit(u32) override { return hr_; }

 private:
  HRESULT hr_;
};

TEST(StreamIO, FailuresBecomeTheOperationsCode) {
  struct Case {
    HRESULT hr;
    // A general failure takes the code of the operation: 4 for reading, 5 for writing and closing,
    // 9 for the size. Lack of memory (3) and an existing file (1) keep their own code whatever the
    // operation was.
    u32 read, write, size, close;
  };
  const Case cases[] = {
      {E_FAIL, 4, 5, 9, 5},
      {E_OUTOFMEMORY, 3, 3, 3, 3},
      {STG_E_FILEALREADYEXISTS, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    ComPtr<IStream> s = ComPtr<IStream>::Adopt(new FailingStream(c.hr));
    CStreamIO io(s.Get());
    u8 buffer[4];
    EXPECT_EQ(Code([&] { io.Read(buffer, 4); }), c.read) << c.hr;
    EXPECT_EQ(Code([&] { io.ReadExact(buffer, 4); }), c.read) << c.hr;
    EXPECT_EQ(Code([&] { io.WriteExact(buffer, 4); }), c.write) << c.hr;
    EXPECT_EQ(Code([&] { io.GetSize(); }), c.size) << c.hr;
    // Close throws the failure but lets go of the stream all the same, as the next check shows.
    EXPECT_EQ(Code([&] { io.Close(); }), c.close) << c.hr;
    EXPECT_EQ(io.stream, nullptr);
  }
}

TEST(StreamIO, CallbacksReportThroughTheirResults) {
  ComPtr<IStream> s;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, 1, s.Receive()), S_OK);
  CStreamIO io(s.Get());
  StreamCallbackContext context{nullptr, &io};
  EXPECT_EQ(StreamWriteCallback(&context, "abc", 3), 3u);
  ASSERT_EQ(s->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
  char back[3];
  // Asking for 0 bytes must not move the position, since the next read still gets all of "abc".
  EXPECT_EQ(StreamReadCallback(&context, back, 0), 0u);
  EXPECT_EQ(StreamReadCallback(&context, back, 3), 3u);
  EXPECT_EQ(std::memcmp(back, "abc", 3), 0);

  ComPtr<IStream> bad = ComPtr<IStream>::Adopt(new FailingStream(E_FAIL));
  CStreamIO failing(bad.Get());
  StreamCallbackContext badContext{nullptr, &failing};
  // The failure comes back as 0 bytes written. No Code wrapper is used, so an escaping exception
  // would fail the test.
  EXPECT_EQ(StreamWriteCallback(&badContext, "abc", 3), 0u);
  CStreamIO none;
  StreamCallbackContext noneContext{nullptr, &none};
  EXPECT_EQ(StreamWriteCallback(&noneContext, "abc", 3), 0u);  // no stream: E_POINTER, caught
}

// Builds a compound file in memory with the given streams. It uses EXPECT because ASSERT can be
// used just in functions that return void.
ComPtr<IStorage> Storage(std::initializer_list<std::pair<const char16_t*, std::vector<u8>>> streams) {
  ComPtr<IStorage> root;
  EXPECT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
  for (const auto& [name, data] : streams) {
    ComPtr<IStream> s;
    EXPECT_EQ(root->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.Receive()), S_OK);
    EXPECT_EQ(s->Write(data.data(), static_cast<u32>(data.size()), nullptr), S_OK);
  }
  return root;
}

TEST(StreamIO, OpenStreamOfAMissingStream) {
  ComPtr<IStorage> root = Storage({{u"Package", {1, 2, 3}}});
  CStreamIO quiet;
  // With the flag a missing stream is an ordinary false; without it, the same lookup throws
  // kResultBadInput.
  EXPECT_FALSE(quiet.OpenStream(root.Get(), u"Missing", kOpenStreamMayBeMissing));
  CStreamIO loud;
  EXPECT_EQ(Code([&] { loud.OpenStream(root.Get(), u"Missing", 0); }), kResultBadInput);
  CStreamIO none;
  // With the flag set, having no storage at all also gives false.
  EXPECT_FALSE(none.OpenStream(nullptr, u"Package", kOpenStreamMayBeMissing));

  CStreamIO found;
  // The stream was created as "Package", so names are found regardless of case.
  ASSERT_TRUE(found.OpenStream(root.Get(), u"package", 0));
  EXPECT_EQ(found.GetSize(), 3u);
  u8 bytes[3];
  found.ReadExact(bytes, 3);
  EXPECT_EQ(bytes[2], 3);
  // Already holding a stream: true without opening another.
  EXPECT_TRUE(found.OpenStream(root.Get(), u"Missing", 0));
}

// A storage whose "Contents" stream fails in a chosen way.
class FakeStorage final : public IStorage {
 public:
  explicit FakeStorage(IStream* contents) : contents_(contents) {}
  HRESULT OpenStream(const char16_t*, void*, u32, u32, IStream** out) override {
    // The pointer handed out carries its own reference, which the receiver releases; without this
    // the test's own reference would be used up.
    contents_->AddRef();
    *out = contents_;
    return S_OK;
  }
  HRESULT CreateStream(const char16_t*, u32, u32, u32, IStream**) override { return E_NOTIMPL; }
  HRESULT OpenStorage(const char16_t*, IStorage*, u32, void*, u32, IStorage**) override { return E_NOTIMPL; }
  HRESULT CreateStorage(const char16_t*, u32, u32, u32, IStorage**) override { return E_NOTIMPL; }
  HRESULT DestroyElement(const char16_t*) override { return E_NOTIMPL; }
  HRESULT EnumElements(std::vector<STATSTG>*) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, u32) override { return E_NOTIMPL; }
  HRESULT SetClass(const CLSID&) override { return E_NOTIMPL; }
  HRESULT SetStateBits(u32, u32) override { return E_NOTIMPL; }
  HRESULT SetElementTimes(const char16_t*, const FILETIME64*, const FILETIME64*, const FILETIME64*) override {
    return E_NOTIMPL;
  }
  HRESULT Commit(u32) override { return E_NOTIMPL; }

 private:
  // Held without a reference, so the test's ComPtr must outlive this storage.
  IStream* contents_;
};

// Stat works and says 10 bytes; Read fails.
class UnreadableStream final : public IStream {
 public:
  HRESULT Read(void*, u32, u32*) override { return STG_E_READFAULT; }
  HRESULT Write(const void*, u32, u32*) override { return E_NOTIMPL; }
  HRESULT Seek(i64, u32, u64*) override { return E_NOTIMPL; }
  HRESULT SetSize(u64) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG* s, u32) override {
    *s = STATSTG{};
    s->size = size;
    return S_OK;
  }
  HRESULT Commit(u32) override { return S_OK; }
  // Public so that a test can change the reported size between checks.
  u64 size = 10;
};

TEST(CheckContentsStream, TellsWhetherContentsMayBeUsed) {
  struct Case {
    const char* name;
    // The contents are refused when they start with "CPT" and something follows: exactly those
    // three bytes pass, five bytes starting with them do not.
    std::vector<u8> contents;
    bool expected;
  };
  const Case cases[] = {
      {"three bytes", {'C', 'P', 'T'}, true},
      {"starts with CPT", {'C', 'P', 'T', 'x', 'y'}, false},
      {"other bytes", {'C', 'P', 'X', 'x'}, true},
      {"empty", {}, true},
      {"long, CPT at the start",
       [] {
         // 5000 bytes is above the 4096-byte cutoff of the compound-file format, so this stream
         // belongs in ordinary sectors, not the mini stream.
         std::vector<u8> v(5000, 7);
         v[0] = 'C';
         v[1] = 'P';
         v[2] = 'T';
         return v;
       }(),
       false},
  };
  for (const Case& c : cases) {
    ComPtr<IStorage> root = Storage({{u"Contents", c.contents}});
    EXPECT_EQ(CheckContentsStream(root.Get()), c.expected) << c.name;
  }
  // A file with no "Contents" stream has nothing to object to, unlike one whose stream exists but
  // fails.
  ComPtr<IStorage> without = Storage({{u"Package", {1}}});
  EXPECT_TRUE(CheckContentsStream(without.Get()));

  ComPtr<IStream> failingStat = ComPtr<IStream>::Adopt(new FailingStream(E_FAIL));
  ComPtr<IStorage> a = ComPtr<IStorage>::Adopt(new FakeStorage(failingStat.Get()));
  EXPECT_FALSE(CheckContentsStream(a.Get()));
  ComPtr<UnreadableStream> unreadable = ComPtr<UnreadableStream>::Adopt(new UnreadableStream);
  ComPtr<IStorage> b = ComPtr<IStorage>::Adopt(new FakeStorage(unreadable.Get()));
  EXPECT_FALSE(CheckContentsStream(b.Get()));
  // The low 32 bits of this size are 0, so a check that cut it to 32 bits would take the stream
  // for empty and accept it.
  unreadable->size = 0x100000000ull;  // 4 GB or more
  EXPECT_FALSE(CheckContentsStream(b.Get()));
  // The result is true although Read would fail, which shows that a stream this short is accepted
  // without reading.
  unreadable->size = 2;  // too short to read at all
  EXPECT_TRUE(CheckContentsStream(b.Get()));
}

}  // namespace
}  // namespace qo
