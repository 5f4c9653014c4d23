// Writing archives: the exact header bytes, the name order, the size formula, large
// and empty entries, entry names, the format limits, and what other readers make of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "zip_fixture.h"

using namespace ziptest;
using namespace qo::zip;
using qo::LoadU16;
using qo::LoadU32;

namespace {

// ASSERT macros return void and so cannot stand in a function with a result. A failure here is
// recorded by EXPECT, and the caller still gets the part and carries on with it.
Part MakePart(const std::u16string& name, const std::string& content) {
  Part part;
  EXPECT_TRUE(part.SetName(name));
  EXPECT_EQ(part.SetData(reinterpret_cast<const u8*>(content.data()), static_cast<u32>(content.size())), kEntryOk);
  return part;
}

// The archive as bytes; the global block is freed.
std::vector<u8> Save(ZipPackage& zip) {
  HGLOBAL block = nullptr;
  const u32 size = zip.SaveToGlobal(&block);
  std::vector<u8> bytes;
  // A failed save must leave the handle null, so there is nothing to free and the caller gets an
  // empty vector.
  if (size == 0) {
    EXPECT_EQ(block, nullptr);
    return bytes;
  }
  // The block has to be exactly as long as the returned size, because a reader handed just the
  // handle takes its length from GlobalSize.
  EXPECT_EQ(GlobalSize(block), size);
  const u8* p = static_cast<const u8*>(GlobalLock(block));
  // The copy comes before the unlock and the free, since p points into the block and is dead after
  // them.
  bytes.assign(p, p + size);
  GlobalUnlock(block);
  GlobalFree(block);
  return bytes;
}

// Takes ints so that computed values, as in le32 below, can stand between the braces. A list of u8
// would reject them as narrowing.
std::vector<u8> Bytes(std::initializer_list<int> list) {
  std::vector<u8> v;
  for (int b : list) v.push_back(static_cast<u8>(b));
  return v;
}

// The range is not checked, so the caller must know that at + n lies within b.
std::vector<u8> Slice(const std::vector<u8>& b, size_t at, size_t n) {
  return std::vector<u8>(b.begin() + at, b.begin() + at + n);
}

TEST(ZipWrite, HeaderBytesOfOneEntry) {
  const std::string content = "abcabcabcabcabcabcabcabc";
  ZipPackage zip;
  ASSERT_TRUE(zip.AddPart(MakePart(u"a.xml", content)));
  const std::vector<u8> b = Save(zip);
  const u32 crc = Crc(content);
  // The fixed parts are taken off to leave the deflated length: local header 30 and name 5,
  // central header 46 and name 5, end record 22, together 108 bytes. An archive of 120 bytes would
  // hold 12 bytes of data.
  const u32 packed = static_cast<u32>(b.size() - 30 - 5 - 46 - 5 - 22);
  auto le32 = [](u32 v) { return Bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); };
  auto cat = [](std::vector<std::vector<u8>> parts) {
    std::vector<u8> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Version needed is 20, the flags are 0, the method is 8 for deflate, and time and date are
  // zero, which keeps the output the same from run to run. The content is "abc" eight times, hence
  // 24. With flags 0 the CRC and both sizes must stand here and not in a descriptor behind the
  // data.
  const std::vector<u8> local = cat({Bytes({0x50, 0x4B, 0x03, 0x04, 20, 0, 0, 0, 8, 0, 0, 0, 0, 0}), le32(crc),
                                     le32(packed), le32(24), Bytes({5, 0, 0, 0, 'a', '.', 'x', 'm', 'l'})});
  EXPECT_EQ(Slice(b, 0, 35), local);
  // The data starts at 30 + 5 = 35 and has no zlib wrapper, so it is inflated raw.
  EXPECT_EQ(RawInflate(b.data() + 35, packed, content.size()), content);
  const size_t dir = 35 + packed;
  // The central header repeats the local fields after a second version number. Behind the name
  // length come zero lengths for extra field and comment, the disk number, the internal
  // attributes, then 0x20 as external attributes and 0 as the offset of the local header, since
  // the entry is the first in the archive.
  const std::vector<u8> central =
      cat({Bytes({0x50, 0x4B, 0x01, 0x02, 20, 0, 20, 0, 0, 0, 8, 0, 0, 0, 0, 0}), le32(crc), le32(packed), le32(24),
           Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 'a', '.', 'x', 'm', 'l'})});
  EXPECT_EQ(Slice(b, dir, 51), central);
  // One entry on this disk and one in total, a directory of 46 + 5 = 51 bytes, its offset, and an
  // archive comment of length 0.
  const std::vector<u8> end =
      cat({Bytes({0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 1, 0, 1, 0, 51, 0, 0, 0}), le32(static_cast<u32>(dir)),
           Bytes({0, 0})});
  EXPECT_EQ(Slice(b, dir + 51, 22), end);
}

// Raw deflate at the default level, 15 window bits, memory level 8 and the default
// strategy: the stored bytes are what zlib gives for those parameters, and nothing else.
TEST(ZipWrite, DeflateParameters) {
  std::string large;
  // The tags repeat while the numbers jump about between 0 and 999, so the matches are broken up
  // as in real markup.
  for (int i = 0; i < 4000; ++i) large += "<w:p><w:r><w:t>" + std::to_string(i * 7919 % 1000) + "</w:t></w:r></w:p>";
  const struct Case {
    const char* name;
    std::string content;
  } cases[] = {{"one byte", "x"}, {"short xml", "<Types/>"}, {"repeats", std::string(5000, 'a')}, {"large", large}};
  for (const Case& c : cases) {
    ZipPackage zip;
    ASSERT_TRUE(zip.AddPart(MakePart(u"p.xml", c.content))) << c.name;
    const std::vector<u8> b = Save(zip);
    const u32 packed = LoadU32(b.data() + kLocalCompressedSize);
    // This has to stop the test on failure: the Slice below trusts the packed length read from the
    // header and would run past the end of b.
    ASSERT_EQ(b.size(), 30 + 5 + packed + 46 + 5 + 22u) << c.name;
    EXPECT_EQ(Slice(b, 35, packed), RawDeflate(c.content)) << c.name;
    EXPECT_EQ(LoadU32(b.data() + kLocalUncompressedSize), c.content.size()) << c.name;
    EXPECT_EQ(LoadU32(b.data() + kLocalCrc), Crc(c.content)) << c.name;
  }
}

TEST(ZipWrite, EmptyEntryIsStored) {
  ZipPackage zip;
  Part part;
  ASSERT_TRUE(part.SetName(u"empty"));
  const u8 none = 0;
  // A size of 0 with a valid pointer is an empty entry, while a null pointer is refused even for
  // size 0. The part stays usable after the refused call, as the save below shows.
  ASSERT_EQ(part.SetData(&none, 0), kEntryOk);
  EXPECT_EQ(part.SetData(nullptr, 0), kEntryNoLocalHeader);
  ASSERT_TRUE(zip.AddPart(part));
  const std::vector<u8> b = Save(zip);
  ASSERT_EQ(b.size(), 30 + 5 + 46 + 5 + 22u);
  EXPECT_EQ(LoadU16(b.data() + kLocalMethod), kMethodStored);
  EXPECT_EQ(LoadU32(b.data() + kLocalCompressedSize), 0u);
  EXPECT_EQ(LoadU32(b.data() + kLocalCrc), 0u);
  // With no data bytes the directory follows the local header and name directly, at 30 + 5. An
  // empty entry has external attributes 0, where the deflated one above has 0x20.
  const u8* central = b.data() + 35;
  EXPECT_EQ(LoadU32(central), kCentralSignature);
  EXPECT_EQ(LoadU32(central + kCentralExternalAttributes), 0u);
  EXPECT_EQ(LoadU32(central + kCentralUncompressedSize), 0u);
}

TEST(ZipWrite, EntriesInByteOrderAndSizeFormula) {
  const std::string contents[] = {"<Types/>", "<Relationships/>", "<w:document/>", "<Properties/>"};
  ZipPackage zip;
  // The parts go in out of order, so the order found in the archive must come from the package and
  // not from the calls.
  ASSERT_TRUE(zip.AddPart(MakePart(u"word/document.xml", contents[2])));
  ASSERT_TRUE(zip.AddPart(MakePart(u"_rels/.rels", contents[1])));
  ASSERT_TRUE(zip.AddPart(MakePart(u"[Content_Types].xml", contents[0])));
  EXPECT_FALSE(zip.AddPart(MakePart(u"_rels/.rels", "other"))) << "a name is added once";
  u64 packed = 0;
  // The packed sizes are already in the central headers before a save, which is what lets
  // GetArchiveSize answer without writing anything. 76 is 30 + 46 for the two headers, and 47 is
  // the sum of the names, counted twice because both headers carry the name: 228 + 94 + 22 = 344
  // plus the data.
  for (const auto& [name, part] : zip.Entries()) packed += LoadU32(part.centralHeader + kCentralCompressedSize);
  // Names of 19, 11 and 17 bytes.
  EXPECT_EQ(zip.GetArchiveSize(), 3 * 76 + 2 * 47 + packed + 22);
  ASSERT_TRUE(zip.AddPart(MakePart(u"docProps/app.xml", contents[3])));

  const std::vector<u8> b = Save(zip);
  ASSERT_EQ(b.size(), zip.GetArchiveSize());
  // Byte order puts '[' (0x5B) before '_' (0x5F), and both before the lower-case letters.
  const char* order[] = {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "word/document.xml"};
  // The end record has no comment behind it, so it is the last 22 bytes.
  const u32 dir = LoadU32(b.data() + b.size() - 22 + kEndDirectoryOffset);
  // Two cursors walk the local entries and the directory in step. A gap or a stray byte between
  // entries makes the next signature check fail, and local must end up where the directory starts.
  size_t local = 0, central = dir;
  for (const char* name : order) {
    const std::string n(name);
    ASSERT_EQ(LoadU32(b.data() + local), kLocalSignature) << n;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + local + 30), n.size()), n);
    ASSERT_EQ(LoadU32(b.data() + central), kCentralSignature) << n;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + central + 46), n.size()), n);
    EXPECT_EQ(LoadU32(b.data() + central + kCentralLocalOffset), local) << n;
    for (size_t at : {size_t(10), size_t(12)}) EXPECT_EQ(LoadU16(b.data() + local + at), 0) << n << " time, date";
    EXPECT_EQ(LoadU16(b.data() + local + kLocalFlags), 0) << n;
    EXPECT_EQ(LoadU16(b.data() + local + kLocalExtraLength), 0) << n;
    local += 30 + n.size() + LoadU32(b.data() + local + kLocalCompressedSize);
    central += 46 + n.size();
  }
  EXPECT_EQ(local, dir);

  ZipPackage back;
  ASSERT_TRUE(back.Open(b.data(), static_cast<u32>(b.size())));
  std::string text;
  // A lookup takes the name with or without a leading slash, although the archive stores it
  // without one.
  EXPECT_EQ(ReadEntry(back, "/word/document.xml", &text), kEntryOk);
  EXPECT_EQ(text, contents[2]);
  // The refused second "_rels/.rels" must not have replaced the content of the first.
  EXPECT_EQ(ReadEntry(back, "_rels/.rels", &text), kEntryOk);
  EXPECT_EQ(text, contents[1]);
}

// n × 1001 passes 32 bits above 4,290,672 bytes; the bound is taken in 64 bits.
TEST(ZipWrite, IncompressibleEntryAboveTheBoundEdge) {
  // 4,290,700 × 1001 is 4,294,990,700, which is 23,404 above 2^32. A 32-bit product would wrap to
  // 23,404 and give an output buffer far too small for data that does not shrink.
  std::string noise(4290700, '\0');
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  ZipPackage zip;
  ASSERT_TRUE(zip.AddPart(MakePart(u"word/media/image1.bin", noise)));
  const std::vector<u8> b = Save(zip);
  ZipPackage back;
  ASSERT_TRUE(back.Open(b.data(), static_cast<u32>(b.size())));
  std::string text;
  EXPECT_EQ(ReadEntry(back, "word/media/image1.bin", &text), kEntryOk);
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both strings of four megabytes on
  // failure.
  EXPECT_TRUE(text == noise);
}

TEST(ZipWrite, NamesBeyondAscii) {
  // The three characters take 2, 3 and 4 bytes in UTF-8, and the last is a surrogate pair in
  // UTF-16. The name has 24 units but 29 bytes, and the length field must hold the 29.
  const std::u16string wide = u"word/media/bild_\u00E4\u20AC\U0001F600.png";
  ZipPackage zip;
  ASSERT_TRUE(zip.AddPart(MakePart(wide, "picture")));
  const std::vector<u8> b = Save(zip);
  ZipPackage back;
  ASSERT_TRUE(back.Open(b.data(), static_cast<u32>(b.size())));
  Part part;
  ASSERT_TRUE(back.FindPartW(u"/" + wide, part));
  EXPECT_EQ(part.Name(), "word/media/bild_\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80.png");
  EXPECT_EQ(LoadU16(b.data() + kLocalNameLength), part.Name().size());

  Part named;
  // A name needs 1 to 65,535 bytes, because the length field has 16 bits. The letter 'a' is one
  // byte, so units and bytes agree in these cases.
  EXPECT_FALSE(named.SetName(u""));
  EXPECT_FALSE(named.SetName(std::u16string(65536, u'a')));
  EXPECT_TRUE(named.SetName(std::u16string(65535, u'a')));
  ASSERT_TRUE(named.SetName(std::u16string(u"x\xD800y")));
  EXPECT_EQ(named.Name(), "x\xEF\xBF\xBDy") << "a lone surrogate becomes U+FFFD";
}

TEST(ZipWrite, LimitsFailInsteadOfTruncating) {
  ZipPackage none;
  // Starts as a non-null value that is no real handle, so the check below proves that a failed
  // save clears it.
  HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
  EXPECT_EQ(none.SaveToGlobal(&block), 0u);
  EXPECT_EQ(block, nullptr);

  ZipPackage many;
  Part part;
  // Runs once more than kMaxEntries. Adding does not enforce the limit, so every AddPart succeeds
  // and it is the save that fails.
  for (u32 i = 0; i <= kMaxEntries; ++i) {
    // The last digit and the rest of i go into separate characters, which keeps the names
    // distinct: 123 gives 'n', '3' and 0x4E0C. A repeated name would make AddPart return false.
    const char16_t name[] = {u'n', static_cast<char16_t>(u'0' + i % 10), static_cast<char16_t>(0x4E00 + i / 10), 0};
    ASSERT_TRUE(part.SetName(name));
    ASSERT_TRUE(many.AddPart(part));
  }
  EXPECT_EQ(many.Entries().size(), kMaxEntries + 1u);
  EXPECT_EQ(many.SaveToGlobal(&block), 0u);
  EXPECT_EQ(block, nullptr);
}

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Debian's unzip and Python's zipfile both test every entry of what we write.
TEST(ZipWrite, OtherReadersAcceptTheArchive) {
  if (!HaveTool("unzip") || !HaveTool("python3")) GTEST_SKIP() << "unzip or python3 missing";
  ZipPackage zip;
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "<w:p><w:r><w:t>" + std::to_string(i) + "</w:t></w:r></w:p>";
  ASSERT_TRUE(zip.AddPart(MakePart(u"[Content_Types].xml", "<Types/>")));
  ASSERT_TRUE(zip.AddPart(MakePart(u"word/document.xml", big)));
  ASSERT_TRUE(zip.AddPart(MakePart(u"word/media/\u00E4.png", std::string(3000, '\x7F'))));
  // Named but never given data: such a part is written as an empty entry and is the fourth name
  // counted below.
  Part empty;
  ASSERT_TRUE(empty.SetName(u"customXml/empty.xml"));
  ASSERT_TRUE(zip.AddPart(empty));
  const std::vector<u8> b = Save(zip);
  // The process id keeps test processes running side by side from writing the same file.
  const std::string path = testing::TempDir() + "zv_written_" + std::to_string(::getpid()) + ".zip";
  {
    // The inner scope closes the stream, which flushes it before the tools open the file.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // unzip also returns non-zero for mere warnings, so 0 means it had no complaint. EXPECT lets the
  // test go on to remove the file.
  EXPECT_EQ(std::system(("unzip -tqq '" + path + "' >/dev/null").c_str()), 0);
  // testzip returns the name of the first bad entry, or None. The count catches an entry that is
  // absent from the directory, which testzip cannot notice.
  const std::string py = "python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                         "sys.exit(1 if z.testzip() is not None or len(z.namelist()) != 4 else 0)\" '" +
                         path + "'";
  EXPECT_EQ(std::system(py.c_str()), 0);
  std::remove(path.c_str());
}

}  // namespace
