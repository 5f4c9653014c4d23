// Compound files: the writer's output read back by our reader and by olefile, changes
// to an existing file, and the reader on broken and hostile files.
#include "platform/compoundfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/globalmem.h"

namespace {

// The olefile checks search for this class in its text form, F4754C9B-64F5-4B40-8AF4-679732AC0607,
// so a change here has to be made in those strings too.
constexpr CLSID kRootClass{0xF4754C9B, 0x64F5, 0x4B40, {0x8A, 0xF4, 0x67, 0x97, 0x32, 0xAC, 0x06, 0x07}};
constexpr CLSID kSubClass{0x00020906, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The step of 31 alone would repeat every 256 bytes, so the block number is added to tell equal
// offsets in different blocks apart. With seed 1, byte 0 is 1, byte 1 is 32 and byte 256 is 2.
// Sectors read in the wrong order therefore show up as different data; the pattern repeats only
// after 65536 bytes.
std::vector<u8> Pattern(size_t n, u8 seed) {
  std::vector<u8> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<u8>(seed + i * 31 + (i >> 8));
  return v;
}

// The default mode replaces a stream that already has this name. A failed ASSERT leaves only this
// helper, and the calling test goes on with the failure recorded.
void PutStream(IStorage* storage, const char16_t* name, const std::vector<u8>& data, u32 mode = STGM_CREATE) {
  ComPtr<IStream> s;
  ASSERT_EQ(storage->CreateStream(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | mode, 0, 0, s.Receive()), S_OK);
  u32 written = 0;
  ASSERT_EQ(s->Write(data.data(), static_cast<u32>(data.size()), &written), S_OK);
  ASSERT_EQ(written, data.size());
}

// Takes the size from Stat and expects a single Read to deliver all of it. A stream that cannot be
// opened gives an empty vector and no test failure, so a caller that must tell this from an empty
// stream passes a result pointer.
std::vector<u8> GetStream(IStorage* storage, const char16_t* name, HRESULT* result = nullptr) {
  ComPtr<IStream> s;
  const HRESULT hr = storage->OpenStream(name, nullptr, STGM_SHARE_EXCLUSIVE, 0, s.Receive());
  if (result) *result = hr;
  if (FAILED(hr)) return {};
  STATSTG stat;
  EXPECT_EQ(s->Stat(&stat, STATFLAG_NONAME), S_OK);
  std::vector<u8> data(static_cast<size_t>(stat.size));
  u32 got = 0;
  EXPECT_EQ(s->Read(data.data(), static_cast<u32>(data.size()), &got), S_OK);
  EXPECT_EQ(got, data.size());
  return data;
}

std::vector<u8> Save(IStorage* storage) {
  std::vector<u8> bytes;
  EXPECT_EQ(StgSaveToBytes(storage, &bytes), S_OK);
  return bytes;
}

// Returns the storage even when the result was not the expected one, so callers test the pointer
// before they use it.
ComPtr<IStorage> Open(const std::vector<u8>& bytes, u32 mode = STGM_READ, HRESULT expected = S_OK) {
  ComPtr<IStorage> storage;
  EXPECT_EQ(StgOpenStorageOnMemory(bytes.data(), bytes.size(), mode, storage.Receive()), expected);
  return storage;
}

// A file with every kind of element: mini-stream and regular streams, an empty
// stream, a sub-storage with a class, state bits and times.
std::vector<u8> MakeSample(u32 version) {
  // The stream sizes sit around the 4096-byte cutoff: 4095 bytes is the longest that goes to the
  // mini stream and 4096 the shortest that gets regular sectors. The names, sizes and seeds are
  // repeated in ExpectSample and in the olefile checks, and the damage cases rely on the layout,
  // so all of these change together.
  ComPtr<IStorage> root;
  EXPECT_EQ(StgCreateStorageOnMemory(version, root.Receive()), S_OK);
  EXPECT_EQ(root->SetClass(kRootClass), S_OK);
  // The second argument is the mask of bits to change; all ones sets the whole value.
  EXPECT_EQ(root->SetStateBits(0x12345678, 0xFFFFFFFF), S_OK);
  PutStream(root.Get(), u"Package", Pattern(10000, 1));
  PutStream(root.Get(), u"Contents", Pattern(100, 2));
  PutStream(root.Get(), u"\1CompObj", Pattern(4095, 3));
  PutStream(root.Get(), u"Exactly4096", Pattern(4096, 4));
  PutStream(root.Get(), u"Empty", {});
  PutStream(root.Get(), u"Filler", Pattern(60000, 7));
  ComPtr<IStorage> sub;
  EXPECT_EQ(root->CreateStorage(u"ObjectPool", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, sub.Receive()), S_OK);
  EXPECT_EQ(sub->SetClass(kSubClass), S_OK);
  PutStream(sub.Get(), u"Inner", Pattern(700, 5));
  const FILETIME64 created = 0x01D9000011112222ull, modified = 0x01DA000033334444ull;
  EXPECT_EQ(root->SetElementTimes(u"ObjectPool", &created, nullptr, &modified), S_OK);
  // A null name addresses the storage itself, here the root. Null times are left alone, so only
  // the modification time is set.
  EXPECT_EQ(root->SetElementTimes(nullptr, nullptr, nullptr, &modified), S_OK);
  return Save(root.Get());
}

// The ASSERTs leave only this function, so a caller that loops over versions still runs the next
// one.
void ExpectSample(const std::vector<u8>& bytes) {
  ComPtr<IStorage> root = Open(bytes);
  ASSERT_TRUE(root);
  STATSTG stat;
  ASSERT_EQ(root->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_TRUE(stat.clsid == kRootClass);
  EXPECT_EQ(stat.stateBits, 0x12345678u);
  EXPECT_EQ(stat.mtime, 0x01DA000033334444ull);
  EXPECT_EQ(GetStream(root.Get(), u"Package"), Pattern(10000, 1));
  EXPECT_EQ(GetStream(root.Get(), u"CONTENTS"), Pattern(100, 2));  // ASCII letters fold
  EXPECT_EQ(GetStream(root.Get(), u"\1CompObj"), Pattern(4095, 3));
  EXPECT_EQ(GetStream(root.Get(), u"Exactly4096"), Pattern(4096, 4));
  // Starts as a failure so that S_OK below can only come from the open call. The data alone would
  // not tell an empty stream from a missing one.
  HRESULT hr = E_FAIL;
  EXPECT_TRUE(GetStream(root.Get(), u"Empty", &hr).empty());
  EXPECT_EQ(hr, S_OK);
  GetStream(root.Get(), u"Missing", &hr);
  EXPECT_EQ(hr, STG_E_FILENOTFOUND);
  GetStream(root.Get(), u"ObjectPool", &hr);  // a storage is not a stream
  EXPECT_EQ(hr, STG_E_FILENOTFOUND);

  std::vector<STATSTG> list;
  ASSERT_EQ(root->EnumElements(&list), S_OK);
  // Six streams and ObjectPool; Inner is one level down and is not listed.
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(GetStream(root.Get(), u"Filler"), Pattern(60000, 7));
  ComPtr<IStorage> sub;
  // Opened in lower case, while Stat below must return the name as it was written.
  ASSERT_EQ(root->OpenStorage(u"objectpool", nullptr, STGM_SHARE_EXCLUSIVE, nullptr, 0, sub.Receive()), S_OK);
  ASSERT_EQ(sub->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.name, u"ObjectPool");
  EXPECT_TRUE(stat.clsid == kSubClass);
  EXPECT_EQ(stat.ctime, 0x01D9000011112222ull);
  EXPECT_EQ(stat.mtime, 0x01DA000033334444ull);
  EXPECT_EQ(GetStream(sub.Get(), u"Inner"), Pattern(700, 5));
}

// ---- An independent reader ----

bool HaveOlefile() { return std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") == 0; }

// Writes the bytes to a temporary file, lets a Python script list it, and returns everything
// printed. Standard error is merged in, so an exception reaches the caller as text with
// "Traceback" in it.
std::string RunOlefile(const std::vector<u8>& bytes) {
  char path[] = "/tmp/zv_cfb_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  // Elements are sorted, and neither the file's path nor its version is printed, so the listings
  // of two files with equal contents can be compared as whole strings.
  const std::string script =
      "import olefile,sys,hashlib\n"
      "o=olefile.OleFileIO(sys.argv[1])\n"
      "print('root',o.root.clsid)\n"
      "for e in sorted(o.listdir(streams=True,storages=True)):\n"
      "  p='/'.join(e)\n"
      "  if o.get_type(e)==olefile.STGTY_STREAM:\n"
      "    d=o.openstream(e).read()\n"
      "    print('stream',repr(p),len(d),hashlib.sha1(d).hexdigest())\n"
      "  else:\n"
      "    print('storage',repr(p),o.getclsid(e),o.getctime(e) is not None)\n";
  // The quoted here-document keeps the shell from touching the quotes inside the script. The
  // script must end with a line break, because the closing PY has to stand at the start of a line.
  const std::string command = "/usr/bin/python3 -c \"$(cat <<'PY'\n" + script + "PY\n)\" " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char line[512];
  while (pipe && std::fgets(line, sizeof line, pipe)) out += line;
  if (pipe) pclose(pipe);
  // The script opens the file by its path, so it can be removed only after pclose has waited for
  // it.
  unlink(path);
  return out;
}

TEST(CompoundFile, WriterOutputReadsBackInBothVersions) {
  for (u32 version : {3u, 4u}) {
    SCOPED_TRACE(version);
    const std::vector<u8> bytes = MakeSample(version);
    const size_t sector = version == 4 ? 4096 : 512;
    // The header fills a whole sector in both versions, 4096 bytes in version 4, so the total is a
    // multiple of the sector size.
    EXPECT_EQ(bytes.size() % sector, 0u);
    EXPECT_EQ(bytes[26], version);
    ExpectSample(bytes);
  }
}

TEST(CompoundFile, ManyNamesAndBigStreamsNeedingDifat) {
  // More than 109 FAT sectors (about 7 MB in version 3) brings in a DIFAT sector.
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
  // These 7352377 bytes take 14361 sectors of 512 bytes. A FAT sector covers 128 of them, so at
  // least 113 are needed, more than the 109 the header can list.
  const std::vector<u8> big = Pattern(7 * 1024 * 1024 + 12345, 9);
  PutStream(root.Get(), u"Big", big);
  std::vector<std::u16string> names;
  for (int i = 0; i < 45; ++i) {
    // Names have 2 to 8 units and differ in their last one. Values such as U+0100 and U+0101 are
    // the two cases of one letter, but consecutive names never have the same length, so they stay
    // distinct when case is folded.
    std::u16string name(static_cast<size_t>(i % 7) + 2, u'x');
    name.front() = u'S';
    name.back() = static_cast<char16_t>(0x100 + i);
    names.push_back(name);
    // Sizes run from 0 to 132 bytes, so the first of these streams is empty.
    PutStream(root.Get(), names.back().c_str(), Pattern(static_cast<size_t>(i * 3), static_cast<u8>(i)));
  }
  const std::vector<u8> bytes = Save(root.Get());
  EXPECT_GT(bytes[72] | (bytes[73] << 8), 0);  // DIFAT sector count
  ComPtr<IStorage> back = Open(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(GetStream(back.Get(), u"big"), big);
  for (int i = 0; i < 45; ++i) {
    EXPECT_EQ(GetStream(back.Get(), names[static_cast<size_t>(i)].c_str()),
              Pattern(static_cast<size_t>(i * 3), static_cast<u8>(i)));
  }
  if (HaveOlefile()) {
    const std::string out = RunOlefile(bytes);
    EXPECT_NE(out.find("stream 'Big' " + std::to_string(big.size()) + " "), std::string::npos) << out;
    EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
  }
}

TEST(CompoundFile, ReplacingAndAddingStreamsKeepsTheRest) {
  const std::vector<u8> original = MakeSample(3);
  // Opened for writing; a storage opened with the helper's default mode would refuse the changes
  // below.
  ComPtr<IStorage> root = Open(original, STGM_READWRITE);
  ASSERT_TRUE(root);
  // The stream grows from 100 to 5000 bytes, which also moves it from the mini stream to regular
  // sectors.
  PutStream(root.Get(), u"contents", Pattern(5000, 77));  // replaces "Contents"
  PutStream(root.Get(), u"\2OlePres000", Pattern(300, 78));
  ComPtr<IStream> s;
  // Without STGM_CREATE an existing name is refused, and the old Package must still be there after
  // the save.
  EXPECT_EQ(root->CreateStream(u"Package", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.Receive()),
            STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(root->CreateStream(u"bad/name", STGM_CREATE | STGM_READWRITE, 0, 0, s.Receive()), STG_E_INVALIDNAME);
  HGLOBAL block = nullptr;
  ASSERT_EQ(StgSaveToGlobal(root.Get(), &block), S_OK);
  // The data is copied out because the block belongs to this test, which frees it before the file
  // is opened again.
  std::vector<u8> changed(GlobalSize(block));
  std::memcpy(changed.data(), GlobalLock(block), changed.size());
  GlobalUnlock(block);
  GlobalFree(block);

  ComPtr<IStorage> back = Open(changed);
  ASSERT_TRUE(back);
  STATSTG stat;
  ASSERT_EQ(back->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_TRUE(stat.clsid == kRootClass);
  EXPECT_EQ(stat.stateBits, 0x12345678u);
  EXPECT_EQ(GetStream(back.Get(), u"Contents"), Pattern(5000, 77));
  EXPECT_EQ(GetStream(back.Get(), u"\2OlePres000"), Pattern(300, 78));
  EXPECT_EQ(GetStream(back.Get(), u"Package"), Pattern(10000, 1));
  // Nothing touched this sub-storage in between, so its class, creation time and inner stream must
  // have been carried over by the save.
  ComPtr<IStorage> sub;
  ASSERT_EQ(back->OpenStorage(u"ObjectPool", nullptr, STGM_SHARE_EXCLUSIVE, nullptr, 0, sub.Receive()), S_OK);
  ASSERT_EQ(sub->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_TRUE(stat.clsid == kSubClass);
  EXPECT_EQ(stat.ctime, 0x01D9000011112222ull);
  EXPECT_EQ(GetStream(sub.Get(), u"Inner"), Pattern(700, 5));
  if (HaveOlefile()) {
    const std::string out = RunOlefile(changed);
    EXPECT_NE(out.find("root F4754C9B-64F5-4B40-8AF4-679732AC0607"), std::string::npos) << out;
    EXPECT_NE(out.find("stream 'contents' 5000 "), std::string::npos) << out;  // the new name as given
    // Python's repr prints the control character as the four characters \x02, hence the doubled
    // backslash.
    EXPECT_NE(out.find("stream '\\x02OlePres000' 300 "), std::string::npos) << out;
    EXPECT_NE(out.find("stream 'Package' 10000 "), std::string::npos) << out;
    EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
  }
}

TEST(CompoundFile, ReadOnlyStorageRefusesChanges) {
  // The sample is a temporary that is gone after this statement, so the reads below rely on the
  // storage not needing the caller's buffer any more.
  ComPtr<IStorage> root = Open(MakeSample(3));
  ASSERT_TRUE(root);
  ComPtr<IStream> s;
  EXPECT_EQ(root->CreateStream(u"New", STGM_CREATE | STGM_READWRITE, 0, 0, s.Receive()), STG_E_ACCESSDENIED);
  // Write access is refused when the stream is opened, not only at the first write.
  EXPECT_EQ(root->OpenStream(u"Package", nullptr, STGM_READWRITE, 0, s.Receive()), STG_E_ACCESSDENIED);
  // STGM_READ is zero, so the sharing flag alone asks for a read-only stream, and the write below
  // must fail.
  ASSERT_EQ(root->OpenStream(u"Package", nullptr, STGM_SHARE_EXCLUSIVE, 0, s.Receive()), S_OK);
  EXPECT_EQ(s->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
  EXPECT_EQ(root->SetClass(CLSID_NULL), STG_E_ACCESSDENIED);
}

TEST(CompoundFile, OlefileReadsTheWritersOutput) {
  if (!HaveOlefile()) GTEST_SKIP() << "python3-olefile is not installed";
  for (u32 version : {3u, 4u}) {
    SCOPED_TRACE(version);
    const std::string out = RunOlefile(MakeSample(version));
    EXPECT_NE(out.find("root F4754C9B-64F5-4B40-8AF4-679732AC0607"), std::string::npos) << out;
    // The final True says that olefile found a creation time on the storage.
    EXPECT_NE(out.find("storage 'ObjectPool' 00020906-0000-0000-C000-000000000046 True"), std::string::npos) << out;
    EXPECT_NE(out.find("stream 'Package' 10000 "), std::string::npos) << out;
    EXPECT_NE(out.find("stream 'Contents' 100 "), std::string::npos) << out;
    EXPECT_NE(out.find("stream '\\x01CompObj' 4095 "), std::string::npos) << out;
    EXPECT_NE(out.find("stream 'Exactly4096' 4096 "), std::string::npos) << out;
    EXPECT_NE(out.find("stream 'Empty' 0 "), std::string::npos) << out;
    EXPECT_NE(out.find("stream 'ObjectPool/Inner' 700 "), std::string::npos) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
  }
}

TEST(CompoundFile, OlefileAgreesOnStreamBytes) {
  if (!HaveOlefile()) GTEST_SKIP() << "python3-olefile is not installed";
  // sha1 of Pattern(100, 2), computed by olefile for both versions, must agree.
  const std::string a = RunOlefile(MakeSample(3));
  const std::string b = RunOlefile(MakeSample(4));
  // Compares the whole listings: classes, names, sizes and hashes.
  EXPECT_EQ(a, b);
}

// ---- Broken and hostile files ----

// Offsets inside a file made by MakeSample, in either version.
struct Layout {
  // Holds a reference, so edits go straight into the caller's vector. The sector size comes from
  // the shift in byte 30, 9 for 512 and 12 for 4096, and is taken once, so a case that overwrites
  // that byte does not change the offsets computed here.
  explicit Layout(std::vector<u8>& b) : bytes(b), ss(size_t{1} << b[30]) {}
  std::vector<u8>& bytes;
  size_t ss;  // sector size
  // Little-endian. The top byte is cast first because shifting an int by 24 could run into its
  // sign bit.
  u32 U32At(size_t at) const {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<u32>(bytes[at + 3]) << 24);
  }
  void Put32(size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>(v >> (8 * i));
  }
  // The header takes the place of one sector, so sector 0 starts at 512 or 4096.
  size_t Sector(u32 id) const { return (static_cast<size_t>(id) + 1) * ss; }
  // Finds the FAT sector through the list at offset 76 of the header, then the slot in it. With
  // 512-byte sectors, id 130 is slot 2 of the second FAT sector, whose id is at offset 80. Only
  // the header's list is used, so this works for files without DIFAT sectors.
  size_t FatSlot(u32 id) const { return Sector(U32At(76 + 4 * (id / (ss / 4)))) + 4 * (id % (ss / 4)); }
  u32 Fat(u32 id) const { return U32At(FatSlot(id)); }
  // The offset of the directory entry with this name, found along the directory chain.
  size_t Entry(const std::u16string& name, u32* index = nullptr) const {
    u32 sector = U32At(48);
    // Ids from 0xFFFFFFFA up are markers and not sectors, and end the walk. The limit of 100 stops
    // it on a chain that loops.
    for (u32 n = 0; sector < 0xFFFFFFFA && n < 100; ++n, sector = Fat(sector)) {
      const u32 perSector = static_cast<u32>(ss / 128);
      for (u32 k = 0; k < perSector; ++k) {
        const size_t at = Sector(sector) + 128 * k;
        std::u16string s;
        // A name ends at the first zero unit or after the 32 units of its field.
        for (size_t i = 0; i < 32 && (bytes[at + 2 * i] | bytes[at + 2 * i + 1]); ++i)
          s.push_back(static_cast<char16_t>(bytes[at + 2 * i] | (bytes[at + 2 * i + 1] << 8)));
        if (s == name) {
          // The position along the directory chain is the id that sibling and child links use,
          // which is not the same as the offset returned.
          if (index) *index = n * perSector + k;
          return at;
        }
      }
    }
    ADD_FAILURE() << "no entry";
    return 0;
  }
};

TEST(CompoundFile, BrokenFilesFailWithAResult) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and take all
    // they need from the layout.
    void (*damage)(Layout&);
    HRESULT expected;
  };
  // In a directory entry the cases change the left sibling at 68, the right one at 72, the child
  // at 76, the start sector at 116 and the size at 120. The size case asks for two sectors more
  // than the chain has: 11024 bytes need 22 sectors of 512 where 10000 have 20. The mini stream
  // case uses 4000, which is below the cutoff, so the stream still counts as a mini stream.
  const Case cases[] = {
      {"FAT chain that loops onto itself",
       [](Layout& f) {
         // Links the second sector back to the first, which relies on the writer giving Package
         // consecutive sectors.
         const u32 start = f.U32At(f.Entry(u"Package") + 116);
         f.Put32(f.FatSlot(start + 1), start);
       },
       STG_E_DOCFILECORRUPT},
      {"start sector beyond the file", [](Layout& f) { f.Put32(f.Entry(u"Package") + 116, 0x00FFFFF0); },
       STG_E_DOCFILECORRUPT},
      {"FAT link to a special id inside the chain",
       [](Layout& f) { f.Put32(f.FatSlot(f.U32At(f.Entry(u"Package") + 116)), 0xFFFFFFFD); }, STG_E_DOCFILECORRUPT},
      {"two streams sharing sectors",
       [](Layout& f) { f.Put32(f.Entry(u"Exactly4096") + 116, f.U32At(f.Entry(u"Package") + 116)); },
       STG_E_DOCFILECORRUPT},
      {"size beyond the chain",
       [](Layout& f) { f.Put32(f.Entry(u"Package") + 120, static_cast<u32>(10000 + 2 * f.ss)); }, STG_E_DOCFILECORRUPT},
      {"mini stream size beyond the mini chain", [](Layout& f) { f.Put32(f.Entry(u"Contents") + 120, 4000); },
       STG_E_DOCFILECORRUPT},
      {"directory sibling pointing at itself",
       [](Layout& f) {
         u32 self = 0;
         const size_t at = f.Entry(u"Contents", &self);
         f.Put32(at + 68, self);
       },
       STG_E_DOCFILECORRUPT},
      {"storage whose child is the root's own tree",
       [](Layout& f) { f.Put32(f.Entry(u"ObjectPool") + 76, f.U32At(f.Entry(u"Root Entry") + 76)); },
       STG_E_DOCFILECORRUPT},
      {"directory entry id beyond the directory", [](Layout& f) { f.Put32(f.Entry(u"Contents") + 72, 4000); },
       STG_E_DOCFILECORRUPT},
      {"tree reaching an unused entry",
       [](Layout& f) {
         // Relies on Inner being the last of the nine entries, so that the next id is padding.
         // Nine entries fill three 512-byte sectors of four or one 4096-byte sector of 32, which
         // leaves free slots in both versions.
         u32 self = 0;
         f.Entry(u"Inner", &self);
         f.Put32(f.Entry(u"Inner") + 72, self + 1);
       },
       STG_E_DOCFILECORRUPT},
      {"DIFAT chain looping onto itself",
       [](Layout& f) {
         f.Put32(44, 120);  // more FAT sectors than the header lists
         f.Put32(68, 5);
         f.Put32(72, 2);
         // Offset 508 is the last slot of a 512-byte sector, the one that links to the next DIFAT
         // sector.
         f.Put32(f.Sector(5) + 508, 5);
       },
       STG_E_DOCFILECORRUPT},
      {"more FAT sectors than the file has", [](Layout& f) { f.Put32(44, 0x7FFFFFFF); }, STG_E_DOCFILECORRUPT},
      {"directory chain looping", [](Layout& f) { f.Put32(f.FatSlot(f.U32At(48)), f.U32At(48)); },
       STG_E_DOCFILECORRUPT},
      {"bad signature", [](Layout& f) { f.bytes[0] = 0; }, STG_E_INVALIDHEADER},
      {"unknown major version", [](Layout& f) { f.bytes[26] = 5; }, STG_E_INVALIDHEADER},
      {"sector size of the other version", [](Layout& f) { f.bytes[30] = f.ss == 512 ? 12 : 9; }, STG_E_INVALIDHEADER},
      {"mini stream cutoff changed", [](Layout& f) { f.Put32(56, 8192); }, STG_E_DOCFILECORRUPT},
      {"truncated to the header", [](Layout& f) { f.bytes.resize(512); }, STG_E_DOCFILECORRUPT},
      {"too short for a header", [](Layout& f) { f.bytes.resize(100); }, STG_E_INVALIDHEADER},
  };
  for (u32 version : {3u, 4u}) {
    for (const Case& c : cases) {
      // Built anew for each case so that one kind of damage is never mixed with another.
      std::vector<u8> bytes = MakeSample(version);
      Layout layout(bytes);
      c.damage(layout);
      ComPtr<IStorage> storage;
      // The pointer and size are taken after the damage because two cases shrink the vector. The
      // error has to come from the open call itself, before any stream is read.
      EXPECT_EQ(StgOpenStorageOnMemory(bytes.data(), bytes.size(), STGM_READ, storage.Receive()), c.expected)
          << c.name << ", version " << version;
      EXPECT_FALSE(storage) << c.name;
    }
  }
}

// The writer's sibling trees are search trees in the format's name order (length, then
// upper case) and satisfy the red-black rules.
TEST(CompoundFile, DirectoryTreeIsAValidRedBlackTree) {
  std::vector<std::u16string> all = {u"\1CompObj", u"\2OlePres000", u"Contents"};
  for (int i = 0; all.size() < 40; ++i) {
    // One to four equal letters and a two-digit number that makes each name unique. Upper and
    // lower case alternate, so an order that did not fold case would come out differently.
    std::u16string n(static_cast<size_t>(1 + i % 4), static_cast<char16_t>((i % 2 ? u'a' : u'A') + (i * 7) % 26));
    n += static_cast<char16_t>(u'0' + i / 10);
    n += static_cast<char16_t>(u'0' + i % 10);
    all.push_back(n);
  }
  // Includes the full trees of 1, 3 and 15 nodes and, with 16, the first size that needs one more
  // level.
  for (size_t count : {1, 2, 3, 5, 12, 15, 16, 40}) {
    SCOPED_TRACE(count);
    const std::vector<std::u16string> names(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    ComPtr<IStorage> root;
    ASSERT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
    for (const auto& n : names) PutStream(root.Get(), n.c_str(), {1});
    std::vector<u8> bytes = Save(root.Get());
    Layout f(bytes);
    // Turns an entry id into an offset with four entries to a 512-byte sector: id 5 is one step
    // along the chain, then 128 bytes in.
    auto entry = [&](u32 id) {
      u32 sector = f.U32At(48);
      for (u32 i = 0; i < id / 4; ++i) sector = f.Fat(sector);
      return f.Sector(sector) + 128 * (id % 4);
    };
    auto nameOf = [&](u32 id) {
      std::u16string s;
      const size_t at = entry(id);
      for (size_t i = 0; bytes[at + 2 * i] | bytes[at + 2 * i + 1]; ++i)
        s.push_back(static_cast<char16_t>(bytes[at + 2 * i] | (bytes[at + 2 * i + 1] << 8)));
      return s;
    };
    // Folding ASCII letters is enough for the names made here.
    auto upper = [](std::u16string s) {
      for (auto& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      return s;
    };
    auto less = [&](const std::u16string& a, const std::u16string& b) {
      return a.size() != b.size() ? a.size() < b.size() : upper(a) < upper(b);
    };
    std::vector<std::u16string> inOrder;
    // Returns the black height; checks order and colours on the way.
    std::function<int(u32, bool)> walk = [&](u32 id, bool parentRed) -> int {
      // A missing child counts as a black leaf, so an empty subtree has height 1.
      if (id == 0xFFFFFFFF) return 1;
      const size_t at = entry(id);
      // Byte 67 holds the colour, 0 for red and 1 for black.
      const bool red = bytes[at + 67] == 0;
      EXPECT_FALSE(red && parentRed) << "red child of a red node";
      const int left = walk(f.U32At(at + 68), red);
      // Added between the two subtrees, so the list comes out in the tree's own order.
      inOrder.push_back(nameOf(id));
      const int right = walk(f.U32At(at + 72), red);
      EXPECT_EQ(left, right) << "black heights differ";
      return left + (red ? 0 : 1);
    };
    const u32 top = f.U32At(entry(0) + 76);
    EXPECT_EQ(bytes[entry(top) + 67], 1) << "the tree's root is black";
    walk(top, false);
    // A count that differs means that a name cannot be reached from the root, or is reached twice.
    ASSERT_EQ(inOrder.size(), names.size());
    for (size_t i = 1; i < inOrder.size(); ++i) EXPECT_TRUE(less(inOrder[i - 1], inOrder[i])) << i;
  }
}

TEST(CompoundFile, NamesFoldBeyondAscii) {
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
  // Letters from Latin, Greek and Cyrillic. The lookup below swaps the case in both directions:
  // the capital accented letter is asked for in lower case and "mile" in upper case.
  PutStream(root.Get(), u"\u00C9mile \u0141\u0394\u0416", {1, 2});
  ComPtr<IStorage> back = Open(Save(root.Get()));
  EXPECT_EQ(GetStream(back.Get(), u"\u00E9MILE \u0142\u03B4\u0436"), (std::vector<u8>{1, 2}));
}

TEST(CompoundFile, ShortLastSectorReadsAsZeros) {
  // Some writers end the file inside the last sector; what is missing reads as zeros.
  ComPtr<IStorage> root;
  ASSERT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
  PutStream(root.Get(), u"Tail", Pattern(5000, 6));
  std::vector<u8> bytes = Save(root.Get());
  // 5000 bytes fill nine sectors and 392 bytes of a tenth, so 120 bytes are cut. With Tail's last
  // sector at the end of the file that is just its padding, and the stream must still read in
  // full.
  bytes.resize(bytes.size() - (512 - 5000 % 512));
  ComPtr<IStorage> back = Open(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(GetStream(back.Get(), u"Tail"), Pattern(5000, 6));
}

TEST(CompoundFile, RandomDamageNeverReadsOutOfBounds) {
  // The fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round) {
    // Static, so the two samples are built once, and each round damages its own copy.
    static const std::vector<u8> samples[2] = {MakeSample(3), MakeSample(4)};
    const std::vector<u8>& good = samples[round % 2];
    std::vector<u8> bytes = good;
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<u8>(random());
    // Every fifth round also cuts the file at a random length, which may be zero. As the versions
    // alternate, both get cut.
    if (round % 5 == 0) bytes.resize(random() % bytes.size());
    ComPtr<IStorage> storage;
    const HRESULT hr = StgOpenStorageOnMemory(bytes.data(), bytes.size(), STGM_READ, storage.Receive());
    // Either result is accepted. For a file that opens, listing must work and every stream that
    // can be opened must deliver its full size, which GetStream checks.
    if (SUCCEEDED(hr)) {
      std::vector<STATSTG> list;
      EXPECT_EQ(storage->EnumElements(&list), S_OK);
      for (const STATSTG& s : list) {
        if (s.type == STGTY_STREAM && !s.name.empty()) GetStream(storage.Get(), s.name.c_str());
      }
    }
  }
}

}  // namespace
