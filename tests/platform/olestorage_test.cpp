// Embedded objects' storages: opening their bytes read-write (and refusing broken ones),
// and the content presentation written into them: its exact bytes, the replacement of
// an older one and every other element kept, read back by our reader and by olefile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/compoundfile.h"
#include "platform/olestorage.h"
#include "platform/wmf.h"

namespace {

using qo::LoadU32;
using qo::StoreU32;

// Embedding writes this class to the root. The caching test expects it back in two forms, as a
// CLSID from Stat and as the text 00020820-0000-0000-C000-000000000046 in olefile's listing, so a
// change here must be made there too.
constexpr CLSID kClass = {0x00020820, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// The escape ends at 'O' because that is no hex digit. In "\x01CompObj" the 'C' would be read into
// the escape, which is why that name is written below as two joined literals.
const char16_t* const kPresentation = u"\x02OlePres000";

// Byte i is (i * 7 + seed) mod 256, so Pattern(3, 1) is 1, 8, 15. Streams made with different
// seeds differ from their first byte on, so content that lands under the wrong name fails a
// comparison even where sizes agree.
std::vector<u8> Pattern(size_t n, u8 seed) {
  std::vector<u8> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<u8>(i * 7 + seed);
  return v;
}

// A failed ASSERT leaves only this helper and the calling test runs on. ASSERT also needs a void
// function, so the helpers that return a value use EXPECT instead.
void Put(IStorage* s, const char16_t* name, const std::vector<u8>& bytes) {
  ComPtr<IStream> stream;
  ASSERT_EQ(s->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Receive()), S_OK);
  u32 written = 0;
  ASSERT_EQ(stream->Write(bytes.data(), static_cast<u32>(bytes.size()), &written), S_OK);
}

// A stream that cannot be opened gives an empty vector, the same as an empty stream. Callers
// compare with non-empty content, so a missing stream still fails them. Asking for read access
// only lets this work on a storage opened with STGM_READ as well.
std::vector<u8> Get(IStorage* s, const char16_t* name) {
  ComPtr<IStream> stream;
  if (FAILED(s->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Receive()))) return {};
  STATSTG stat;
  stream->Stat(&stat, STATFLAG_NONAME);
  std::vector<u8> out(static_cast<size_t>(stat.size));
  u32 got = 0;
  stream->Read(out.data(), static_cast<u32>(out.size()), &got);
  return out;
}

// An embedding's storage: class, "\1CompObj", "Contents", a stream past the mini-stream
// cutoff, a nested storage and an older presentation.
std::vector<u8> Embedding() {
  // Nothing here varies between calls. The caching test depends on that when it compares its input
  // with a second Embedding().
  ComPtr<IStorage> root;
  EXPECT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
  root->SetClass(kClass);
  Put(root.Get(), u"\x01" u"CompObj", Pattern(76, 1));
  Put(root.Get(), u"Contents", Pattern(100, 2));
  // The format's cutoff is 4096 bytes, so these 5000 go into ordinary sectors while the smaller
  // streams share the mini stream. Both kinds of storage are thus exercised by a save.
  Put(root.Get(), u"Big", Pattern(5000, 3));
  // 300 bytes is longer than the presentation that replaces it, so a replacement that only
  // overwrote the start would leave a tail and fail the size check.
  Put(root.Get(), kPresentation, Pattern(300, 4));
  ComPtr<IStorage> nested;
  EXPECT_EQ(root->CreateStorage(u"Nested", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, nested.Receive()),
            S_OK);
  Put(nested.Get(), u"Inner", Pattern(700, 5));
  std::vector<u8> bytes;
  EXPECT_EQ(StgSaveToBytes(root.Get(), &bytes), S_OK);
  return bytes;
}

// A metafile of three records and its bytes.
HMETAFILE SmallMetafile(std::vector<u8>& bytes) {
  // A null name records into memory instead of a file. The caller owns the returned handle and
  // must pass it to DeleteMetaFile.
  HDC dc = CreateMetaFileW(nullptr);
  SetStretchBltMode(dc, COLORONCOLOR);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 30, 20, nullptr);
  HMETAFILE mf = CloseMetaFile(dc);
  // With no buffer the call returns the size needed, and the second call then fills exactly that
  // many bytes.
  bytes.resize(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, static_cast<u32>(bytes.size()), bytes.data());
  return mf;
}

TEST(OleStorage, PresentationStreamIsTheFixedHeadAndTheMetafile) {
  struct Case {
    const char* name;
    u32 cx, cy;
  };
  // A zero extent is still written, as two zero fields, and does not count as an error.
  const Case cases[] = {{"an inch by half an inch", 2540, 1270}, {"no extent", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty storage, so this covers a first write. Replacing an older
    // presentation is tested separately.
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
    std::vector<u8> wmf;
    HMETAFILE mf = SmallMetafile(wmf);
    // 18 bytes is the size of a metafile header alone, so this makes sure records follow it.
    ASSERT_GT(wmf.size(), 18u);
    ASSERT_EQ(CacheMetafilePresentation(root.Get(), mf, c.cx, c.cy), S_OK);
    DeleteMetaFile(mf);
    std::vector<u8> expected(40);
    // Ten 32-bit fields fill the 40 bytes. The extents are fields 7 and 8, at offsets 28 and 32,
    // and the metafile's size is field 9, at offset 36, directly before its bytes.
    const u32 head[] = {0xFFFFFFFF, 3, 4, 1, 0xFFFFFFFF, 2, 0, c.cx, c.cy, static_cast<u32>(wmf.size())};
    for (size_t i = 0; i < 10; ++i) StoreU32(expected.data() + 4 * i, head[i]);
    expected.insert(expected.end(), wmf.begin(), wmf.end());
    EXPECT_EQ(Get(root.Get(), kPresentation), expected);
  }
}

TEST(OleStorage, RefusesWhatItCannotWrite) {
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
  std::vector<u8> wmf;
  HMETAFILE mf = SmallMetafile(wmf);
  EXPECT_TRUE(FAILED(CacheMetafilePresentation(nullptr, mf, 1, 1)));
  EXPECT_TRUE(FAILED(CacheMetafilePresentation(root.Get(), nullptr, 1, 1)));
  // A storage opened for reading keeps what it had.
  const std::vector<u8> bytes = Embedding();
  ComPtr<IStorage> readOnly;
  ASSERT_EQ(StgOpenStorageOnMemory(bytes.data(), bytes.size(), STGM_READ, readOnly.Receive()), S_OK);
  EXPECT_TRUE(FAILED(CacheMetafilePresentation(readOnly.Get(), mf, 1, 1)));
  EXPECT_EQ(Get(readOnly.Get(), kPresentation), Pattern(300, 4));
  DeleteMetaFile(mf);
}

// The status is 0 only if the interpreter starts and the import succeeds. It is the same
// interpreter that OlefileListing runs.
bool HaveOlefile() { return std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") == 0; }

// olefile's listing: the root's class, then each stream's path, size and first bytes.
std::string OlefileListing(const std::vector<u8>& bytes) {
  // mkstemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/zv_ole_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  // Paths are sorted for a stable order, and repr shows control characters as text such as \x01.
  // The 44 bytes printed are the 40-byte head and the first 4 of the metafile.
  const std::string script =
      "import olefile,sys\n"
      "o=olefile.OleFileIO(sys.argv[1])\n"
      "print('root',o.root.clsid)\n"
      "for e in sorted(o.listdir(streams=True,storages=False)):\n"
      "  d=o.openstream(e).read()\n"
      "  print('stream',repr('/'.join(e)),len(d),d[:44].hex())\n";
  // The quoted 'PY' marker keeps the shell from expanding anything inside the script. Standard
  // error is merged in so that a Python traceback reaches the caller's check.
  const std::string command = "/usr/bin/python3 -c \"$(cat <<'PY'\n" + script + "PY\n)\" " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char line[1024];
  while (pipe && std::fgets(line, sizeof line, pipe)) out += line;
  // pclose waits for Python to end, so the file is removed only after it has been read.
  if (pipe) pclose(pipe);
  unlink(path);
  return out;
}

TEST(OleStorage, CachingReplacesThePresentationAndKeepsEveryOtherElement) {
  const std::vector<u8> original = Embedding();
  ComPtr<IStorage> storage;
  ASSERT_TRUE(OpenOleStorage(original.data(), original.size(), storage.Receive()));
  std::vector<u8> wmf;
  HMETAFILE mf = SmallMetafile(wmf);
  ASSERT_EQ(CacheMetafilePresentation(storage.Get(), mf, 2540, 1270), S_OK);
  DeleteMetaFile(mf);
  std::vector<u8> saved;
  ASSERT_EQ(StgSaveToBytes(storage.Get(), &saved), S_OK);

  ComPtr<IStorage> back;
  ASSERT_EQ(StgOpenStorageOnMemory(saved.data(), saved.size(), STGM_READ, back.Receive()), S_OK);
  STATSTG stat;
  ASSERT_EQ(back->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_TRUE(stat.clsid == kClass);
  EXPECT_EQ(Get(back.Get(), u"\x01" u"CompObj"), Pattern(76, 1));
  EXPECT_EQ(Get(back.Get(), u"Contents"), Pattern(100, 2));
  EXPECT_EQ(Get(back.Get(), u"Big"), Pattern(5000, 3));
  ComPtr<IStorage> nested;
  ASSERT_EQ(back->OpenStorage(u"Nested", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, nested.Receive()), S_OK);
  EXPECT_EQ(Get(nested.Get(), u"Inner"), Pattern(700, 5));
  const std::vector<u8> presentation = Get(back.Get(), kPresentation);
  // This must be an ASSERT, since the reads at offsets 28, 32 and 40 below need that many bytes.
  ASSERT_EQ(presentation.size(), 40 + wmf.size());
  EXPECT_EQ(LoadU32(presentation.data() + 28), 2540u);
  EXPECT_EQ(LoadU32(presentation.data() + 32), 1270u);
  EXPECT_TRUE(std::equal(wmf.begin(), wmf.end(), presentation.begin() + 40));
  // The caller's bytes were copied, not changed.
  EXPECT_EQ(original, Embedding());

  // Skipping returns from the test here, after every check made with our own reader has already
  // run.
  if (!HaveOlefile()) GTEST_SKIP() << "python3-olefile is not installed";
  const std::string out = OlefileListing(saved);
  EXPECT_NE(out.find("root 00020820-0000-0000-C000-000000000046"), std::string::npos) << out;
  EXPECT_NE(out.find("stream '\\x01CompObj' 76 "), std::string::npos) << out;
  EXPECT_NE(out.find("stream 'Contents' 100 "), std::string::npos) << out;
  EXPECT_NE(out.find("stream 'Big' 5000 "), std::string::npos) << out;
  EXPECT_NE(out.find("stream 'Nested/Inner' 700 "), std::string::npos) << out;
  // The head, then the metafile's header (type 1, 9 words).
  char size[9];
  // The size as a little-endian field in hex: one byte, then three zero bytes. It holds only while
  // the metafile is under 256 bytes.
  std::snprintf(size, sizeof size, "%02x000000", static_cast<unsigned>(wmf.size()));
  // The first nine fields in little-endian hex, ending in ec090000 for 2540 (0x9EC) and f6040000
  // for 1270 (0x4F6).
  const std::string head = "ffffffff030000000400000001000000ffffffff0200000000000000ec090000f6040000";
  EXPECT_NE(out.find("stream '\\x02OlePres000' " + std::to_string(40 + wmf.size()) + " " + head + size + "01000900"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
}

TEST(OleStorage, OpensOnlyWholeStorages) {
  const std::vector<u8> whole = Embedding();
  std::vector<u8> small(512, 0);
  std::memcpy(small.data(), kCompoundFileSignature, sizeof kCompoundFileSignature);
  std::vector<u8> badSignature = whole;
  badSignature[0] ^= 0xFF;
  // The directory's chain leads back to its own first sector.
  std::vector<u8> loop = whole;
  // Offset 76 of the header holds the number of the first FAT sector, and offset 48 that of the
  // first directory sector.
  const u32 fatSector = LoadU32(loop.data() + 76);
  const u32 directory = LoadU32(loop.data() + 48);
  // Sector n starts at 512 + 512 * n and each FAT entry takes 4 bytes. With the FAT in sector 0
  // and the directory in sector 1, the entry set to point at itself is at 516.
  StoreU32(loop.data() + 512 + 512 * size_t{fatSector} + 4 * size_t{directory}, directory);
  std::vector<u8> pastEnd = whole;
  // With 512-byte sectors this number points almost 8 GiB into the file.
  StoreU32(pastEnd.data() + 48, 0x00FFFFF0);
  struct Case {
    const char* name;
    const std::vector<u8>& bytes;
    bool opens;
  };
  const Case cases[] = {
      {"a whole storage", whole, true},
      {"one sector with the signature", small, false},
      {"a wrong signature", badSignature, false},
      {"a directory chain that loops", loop, false},
      {"a directory past the end", pastEnd, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a non-null value shows that a refusal itself sets the result to null.
    IStorage* storage = reinterpret_cast<IStorage*>(1);
    EXPECT_EQ(OpenOleStorage(c.bytes.data(), c.bytes.size(), &storage), c.opens);
    EXPECT_EQ(storage != nullptr, c.opens);
    if (!storage) continue;
    ComPtr<IStorage> held = ComPtr<IStorage>::Adopt(storage);
    // Opened for writing.
    Put(held.Get(), u"Added", Pattern(10, 9));
    EXPECT_EQ(Get(held.Get(), u"Added"), Pattern(10, 9));
  }
  IStorage* none = nullptr;
  EXPECT_FALSE(OpenOleStorage(nullptr, 0, &none));
  EXPECT_FALSE(OpenOleStorage(whole.data(), whole.size(), nullptr));
}

}  // namespace
