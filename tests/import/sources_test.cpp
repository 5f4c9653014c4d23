// The sources of a package besides a global block: a file from its current position,
// the caller's memory, and a compound file holding the ZIP in its "Package" stream.
#include <sys/mman.h>
#include <unistd.h>

#include "platform/compoundfile.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

const std::string kPackage = Package(Document("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>"));
// The story's text ends with the paragraph's line end and a zero character. The zero is appended
// on its own because a constructor from a literal would stop at it.
const std::u16string kHelloText = std::u16string(u"Hello\n") + u'\0';

// Calls the import without a global block, so the package comes from the file handle or from
// memory. On success the cell holds the handle of the result, which is copied out before it is
// unlocked and freed; on any other code the cell is not read.
uint16_t RunSource(ZV_HANDLE file, const void* bytes, uint8_t* settings, std::vector<uint8_t>* doc = nullptr) {
  uint64_t cell = 1800;
  const uint16_t code = qo::RunImport(nullptr, file, bytes, &cell, settings, nullptr, nullptr);
  if (code == 0) {
    auto h = reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(cell));
    const auto* p = static_cast<const uint8_t*>(ZV_GlobalLock(h));
    if (doc) doc->assign(p, p + ZV_GlobalSize(h));
    ZV_GlobalUnlock(h);
    ZV_GlobalFree(h);
  }
  return code;
}

TEST(ImportSources, FileFromItsPosition) {
  char path[] = "/tmp/zv-import-source-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The open descriptor keeps the file usable, and no name stays in /tmp even when an assertion
  // ends the test early.
  unlink(path);
  const std::string junk(100, 'j');
  ASSERT_EQ(write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  ASSERT_EQ(write(fd, kPackage.data(), kPackage.size()), static_cast<ssize_t>(kPackage.size()));
  // The writes left the position at the end of the file. Moving it just past the 100 junk bytes
  // means that an import reading from offset 0 would find no ZIP there.
  ASSERT_EQ(lseek(fd, static_cast<off_t>(junk.size()), SEEK_SET), static_cast<off_t>(junk.size()));
  std::vector<uint8_t> doc;
  ASSERT_EQ(RunSource(fd, nullptr, nullptr, &doc), 0);
  EXPECT_EQ(ReadMainStory(doc).text, kHelloText);
  ASSERT_GE(lseek(fd, 0, SEEK_END), 0);
  EXPECT_EQ(RunSource(fd, nullptr, nullptr), 1) << "a handle at the end of its file";
  close(fd);
}

TEST(ImportSources, MemoryWithAndWithoutSize) {
  // The package ends its mapping; a guard page follows, so nothing beyond it is read.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with pages of 4096 bytes, a package of 5000 bytes gets 8192. The
  // package is then placed so that its last byte is the last one readable.
  const size_t span = (kPackage.size() + page - 1) / page * page;
  auto* base = static_cast<uint8_t*>(mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(base, MAP_FAILED);
  ASSERT_EQ(mprotect(base + span, page, PROT_NONE), 0);
  uint8_t* at = base + span - kPackage.size();
  std::memcpy(at, kPackage.data(), kPackage.size());
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  // The settings give the size of the input in memory. The second run passes no settings, so the
  // import has to find the end of the readable bytes for itself.
  qo::StoreU32(settings.data() + ZV_FS_INPUT_SIZE_OFFSET, static_cast<uint32_t>(kPackage.size()));
  std::vector<uint8_t> doc;
  EXPECT_EQ(RunSource(ZV_INVALID_HANDLE, at, settings.data(), &doc), 0);
  EXPECT_EQ(ReadMainStory(doc).text, kHelloText);
  EXPECT_EQ(RunSource(ZV_INVALID_HANDLE, at, nullptr, &doc), 0) << "read to the end of the mapping";
  EXPECT_EQ(ReadMainStory(doc).text, kHelloText);
  munmap(base, span + page);
}

// The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and so needs a
// void function.
std::string CompoundFile(const std::string& zip, const CLSID& clsid, const char16_t* stream) {
  IStorage* storage = nullptr;
  EXPECT_EQ(StgCreateStorageOnMemory(3, &storage), S_OK);
  IStream* s = nullptr;
  EXPECT_EQ(storage->CreateStream(stream, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
  u32 put = 0;
  EXPECT_EQ(s->Write(zip.data(), static_cast<u32>(zip.size()), &put), S_OK);
  s->Release();
  EXPECT_EQ(storage->SetClass(clsid), S_OK);
  std::vector<u8> bytes;
  EXPECT_EQ(StgSaveToBytes(storage, &bytes), S_OK);
  storage->Release();
  return std::string(bytes.begin(), bytes.end());
}

// The class and the stream name must both match: the same ZIP gives code 1 under another class or
// in a stream called "Other".
TEST(ImportSources, CompoundFileWithThePackageStream) {
  constexpr CLSID kPackageClass{0xF4754C9B, 0x64F5, 0x4B40, {0x8A, 0xF4, 0x67, 0x97, 0x32, 0xAC, 0x06, 0x07}};
  // A ZIP of 4096 bytes or more keeps the stream out of the mini stream.
  const std::string big = Package(Document("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>"), {{"pad.bin", std::string(5000, 'p')}});
  const ImportResult r = ImportBlock(CompoundFile(big, kPackageClass, u"Package"));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(ReadMainStory(r.doc).text, kHelloText);
  EXPECT_EQ(ImportBlock(CompoundFile(kPackage, kPackageClass, u"Package")).code, 0) << "a small stream";
  EXPECT_EQ(ImportBlock(CompoundFile(big, CLSID{}, u"Package")).code, 1) << "another class";
  EXPECT_EQ(ImportBlock(CompoundFile(big, kPackageClass, u"Other")).code, 1) << "no Package stream";
}

}  // namespace
}  // namespace zvtest
