// Opening archives and reading their entries: the end-record search, the directory
// checks, the entry codes, and damaged or hostile input that must give a code.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "zip_fixture.h"

using namespace ziptest;
using namespace qo::zip;
using qo::LoadU16;
using qo::LoadU32;

namespace {

const std::string kText = "<w:document>hello hello hello hello</w:document>";

// The first entry is deflated and the second stored. Most refusals below patch the second record,
// so a reader has to walk past a good one first.
FixtureArchive TwoEntries() {
  return BuildArchive({{"word/document.xml", kText, true}, {"docProps/app.xml", "<Properties/>"}});
}

// make is a function so that each archive is built and altered only when its row runs.
struct OpenCase {
  const char* name;
  std::function<std::vector<u8>()> make;
  bool opens;
};

// Each refusal starts from an archive that would open and changes one thing, so the row's name is
// the reason for the result. Rows that must open show what the search tolerates: bytes after the
// end record, and a comment containing the end signature, which a search from the back meets
// before the real record.
TEST(ZipOpen, AcceptsAndRefusesArchives) {
  const OpenCase cases[] = {
      {"plain", [] { return TwoEntries().bytes; }, true},
      {"trailing bytes", [] { return BuildArchive({{"a", "x"}}, {}, 5000).bytes; }, true},
      {"archive comment", [] { return BuildArchive({{"a", "x"}}, "a comment PK\x05\x06 inside").bytes; }, true},
      {"zero entries",
       [] {
         FixtureArchive a = TwoEntries();
         // Both records are still there; the count of zero alone makes the archive unusable.
         Patch16(a.bytes, a.end + kEndTotalEntries, 0);
         return a.bytes;
       },
       false},
      {"unknown signature in the directory",
       [] {
         FixtureArchive a = TwoEntries();
         Patch32(a.bytes, a.central[1], 0x03014b50);
         return a.bytes;
       },
       false},
      {"digital signature record ends the directory",
       [] {
         FixtureArchive a = BuildArchive({{"a", "x"}});
         std::vector<u8> sig;
         Put32(sig, kDigitalSignatureSignature);
         Put16(sig, 0);
         // Six bytes go in between the last record and the end record, so a.end has to move by six
         // before the patches below, or they would hit the wrong fields.
         a.bytes.insert(a.bytes.begin() + a.end, sig.begin(), sig.end());
         a.end += sig.size();
         // The count says 2 although there is one file: the signature record ends the walk early,
         // and the archive opens all the same.
         Patch16(a.bytes, a.end + kEndTotalEntries, 2);
         Patch32(a.bytes, a.end + kEndDirectorySize, static_cast<u32>(a.end - a.directory));
         return a.bytes;
       },
       true},
      {"local offset inside the directory",
       [] {
         FixtureArchive a = TwoEntries();
         // Here the offset names a central record, and in the next case the end record; neither
         // position can hold a local header.
         Patch32(a.bytes, a.central[1] + kCentralLocalOffset, static_cast<u32>(a.directory));
         return a.bytes;
       },
       false},
      {"local offset at the directory end",
       [] {
         FixtureArchive a = TwoEntries();
         Patch32(a.bytes, a.central[1] + kCentralLocalOffset, static_cast<u32>(a.end));
         return a.bytes;
       },
       false},
      {"local offset not at a local header",
       [] {
         FixtureArchive a = TwoEntries();
         // Offset 1 lies in the permitted range, but the header starts at 0, so the signature does
         // not match there.
         Patch32(a.bytes, a.central[1] + kCentralLocalOffset, 1);
         return a.bytes;
       },
       false},
      {"more entries announced than recorded",
       [] {
         FixtureArchive a = TwoEntries();
         Patch16(a.bytes, a.end + kEndTotalEntries, 3);
         return a.bytes;
       },
       false},
      {"directory offset beyond the end record",
       [] {
         FixtureArchive a = TwoEntries();
         // The directory is 125 bytes long, so offset plus size in 32 bits would wrap round to 109
         // and seem to fit.
         Patch32(a.bytes, a.end + kEndDirectoryOffset, 0xFFFFFFF0u);
         return a.bytes;
       },
       false},
      {"directory size and offset wrapping 32 bits",
       [] {
         FixtureArchive a = TwoEntries();
         // Added to the offset in 32 bits, this size would come to one less than the offset, again
         // a plausible number.
         Patch32(a.bytes, a.end + kEndDirectorySize, 0xFFFFFFFFu);
         return a.bytes;
       },
       false},
      {"central name length past the directory",
       [] {
         FixtureArchive a = TwoEntries();
         // This is the last record, so the name would run through the end record and beyond the
         // source.
         Patch16(a.bytes, a.central[1] + kCentralNameLength, 0xFFFF);
         return a.bytes;
       },
       false},
      {"nonzero disk number",
       [] {
         FixtureArchive a = TwoEntries();
         Patch16(a.bytes, a.end + kEndDisk, 1);
         return a.bytes;
       },
       false},
      {"22 bytes",
       [] {
         std::vector<u8> b(22, 0);
         // A well-formed signature with nothing in front of it: all the counts are zero, so there
         // is no directory to read.
         Patch32(b, 0, kEndSignature);
         return b;
       },
       false},
      {"the end record of a real archive and one byte",
       [] {
         FixtureArchive a = TwoEntries();
         // The end record is intact, but the directory it describes is no longer in the bytes.
         return std::vector<u8>(a.bytes.begin() + a.end - 1, a.bytes.end());
       },
       false},
  };
  for (const OpenCase& c : cases) {
    const std::vector<u8> bytes = c.make();
    ZipPackage zip;
    EXPECT_EQ(zip.Open(bytes.data(), static_cast<u32>(bytes.size())), c.opens) << c.name;
  }
  ZipPackage zip;
  // The length claims 100 bytes, so the null pointer must be refused before anything is read.
  EXPECT_FALSE(zip.Open(nullptr, 100));
}

// Lookup accepts a name with or without one leading slash and is otherwise exact, including case.
// Four records give three entries because the duplicate is dropped. The entry stored with its own
// leading slash is listed, yet neither spelling finds it.
TEST(ZipOpen, FindsEntriesByExactName) {
  FixtureArchive a = BuildArchive({{"word/document.xml", "first"},
                                   {"word/document.xml", "second"},
                                   {"/rooted.xml", "rooted"},
                                   {"b\xC3\xA4r.xml", "utf8"}});
  ZipPackage zip;
  ASSERT_TRUE(zip.Open(a.bytes.data(), static_cast<u32>(a.bytes.size())));
  EXPECT_EQ(zip.Entries().size(), 3u);
  std::string text;
  EXPECT_EQ(ReadEntry(zip, "word/document.xml", &text), kEntryOk);
  EXPECT_EQ(text, "first") << "a duplicated name keeps its first entry";
  EXPECT_EQ(ReadEntry(zip, "/word/document.xml", &text), kEntryOk);
  EXPECT_EQ(text, "first");
  EXPECT_EQ(ReadEntry(zip, "Word/document.xml"), kNotFound);
  EXPECT_EQ(ReadEntry(zip, "word/document"), kNotFound);
  EXPECT_EQ(ReadEntry(zip, "/rooted.xml"), kNotFound);
  EXPECT_EQ(ReadEntry(zip, "//rooted.xml"), kNotFound);
  Part part;
  // The UTF-16 name has to match the stored UTF-8 bytes, where U+00E4 is C3 A4. Name() then gives
  // the stored form, without the slash used in the lookup.
  EXPECT_TRUE(zip.FindPartW(u"/b\u00E4r.xml", part));
  EXPECT_EQ(part.Name(), "b\xC3\xA4r.xml");
}

// text matters only when code is kEntryOk; a failing row has to give no bytes at all.
struct ReadCase {
  const char* name;
  std::function<FixtureArchive()> make;
  u32 code;
  std::string text;  // expected on success
};

// Every archive here must open, so the fault shows only when the entry is read. Which header is
// patched matters: the method, version and sizes are taken from the central record, while the
// local header supplies a CRC and sizes to compare and the lengths that lead to the data.
TEST(ZipRead, EntryCodes) {
  const std::string big(100000, 'q');
  const ReadCase cases[] = {
      {"stored", [] { return BuildArchive({{"e", kText}}); }, kEntryOk, kText},
      {"deflated", [] { return BuildArchive({{"e", kText, true}}); }, kEntryOk, kText},
      {"version needed 10", [] { return BuildArchive({{"e", kText, false, false, 10}}); }, kEntryOk, kText},
      {"data descriptor, zeros in the local header",
       [] { return BuildArchive({{"e", kText, true, true}}); }, kEntryOk, kText},
      {"empty deflated entry",
       [] {
         FixtureArchive a = BuildArchive({{"e", "", true}});
         // Even an empty deflate stream takes two bytes, which sets this case apart from the one
         // with compressed size 0. EXPECT is used because ASSERT cannot return from a lambda that
         // has a result.
         EXPECT_EQ(LoadU32(a.bytes.data() + a.central[0] + kCentralCompressedSize), 2u);
         return a;
       },
       kEntryOk, ""},
      {"empty stored entry", [] { return BuildArchive({{"e", ""}}); }, kEntryOk, ""},
      {"version needed 45",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText, true}});
         Patch16(a.bytes, a.central[0] + kCentralVersionNeeded, 45);
         return a;
       },
       kEntryUnsupported, ""},
      {"method 12",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText, true}});
         Patch16(a.bytes, a.central[0] + kCentralMethod, 12);
         return a;
       },
       kEntryUnsupported, ""},
      {"bad CRC, stored",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText}});
         // Skips the fixed header and the one-byte name, then flips a bit in the fourth content
         // byte. The sizes stay right, so the checksum alone can notice.
         a.bytes[a.local[0] + kLocalHeaderSize + 1 + 3] ^= 1;
         return a;
       },
       kEntryBadCrc, ""},
      {"bad CRC, deflated",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText, true}});
         // The central CRC still matches the data, so this proves that the local one is checked
         // too.
         Patch32(a.bytes, a.local[0] + kLocalCrc, Crc(kText) ^ 0x100);
         return a;
       },
       kEntryBadCrc, ""},
      {"local size disagrees without a descriptor",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText}});
         // The local size may differ only when the descriptor flag is set, as in the row with
         // zeros in the local header. Here the flag is clear and 3 stands against 48.
         Patch32(a.bytes, a.local[0] + kLocalUncompressedSize, 3);
         return a;
       },
       kEntryBadCrc, ""},
      {"deflate stream cut short",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText, true}});
         const u32 n = LoadU32(a.bytes.data() + a.central[0] + kCentralCompressedSize);
         // The input runs out before the stream's end marker, so inflating cannot finish.
         Patch32(a.bytes, a.central[0] + kCentralCompressedSize, n - 4);
         return a;
       },
       kEntryStreamFailed, ""},
      {"corrupt deflate stream",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText, true}});
         a.bytes[a.local[0] + kLocalHeaderSize + 1] = 0xFF;  // final block of the reserved type
         return a;
       },
       kEntryStreamFailed, ""},
      {"declared size larger than the stream",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText, true}});
         // The stream ends properly after 48 bytes, but 49 were declared; the next case declares
         // 47. Both directions must fail, not give short or cut text.
         Patch32(a.bytes, a.central[0] + kCentralUncompressedSize, static_cast<u32>(kText.size() + 1));
         return a;
       },
       kEntryStreamFailed, ""},
      {"declared size smaller than the stream",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText, true}});
         Patch32(a.bytes, a.central[0] + kCentralUncompressedSize, static_cast<u32>(kText.size() - 1));
         return a;
       },
       kEntryStreamFailed, ""},
      {"deflated with compressed size 0",
       [] {
         FixtureArchive a = BuildArchive({{"e", "", true}});
         // Without its two bytes the stream has no end marker, so an empty result is not accepted
         // as success.
         Patch32(a.bytes, a.central[0] + kCentralCompressedSize, 0);
         return a;
       },
       kEntryStreamFailed, ""},
      {"stored sizes disagree",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText}});
         // Stored data is copied as it is, so both sizes must be equal; here they are 48 and 5000.
         Patch32(a.bytes, a.central[0] + kCentralUncompressedSize, 5000);
         return a;
       },
       kEntryStreamFailed, ""},
      {"compressed size past the source",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText, true}});
         Patch32(a.bytes, a.central[0] + kCentralCompressedSize, 0x7FFFFFFF);
         return a;
       },
       kEntryStreamFailed, ""},
      {"stored size past the source",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText}});
         // Both sizes are raised together so that they still agree, which leaves the comparison
         // with the source length as the check that must catch it.
         Patch32(a.bytes, a.central[0] + kCentralCompressedSize, 0xFFFFFFFFu);
         Patch32(a.bytes, a.central[0] + kCentralUncompressedSize, 0xFFFFFFFFu);
         return a;
       },
       kEntryStreamFailed, ""},
      {"local extra field past the source",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText}});
         // The extra length is added when the start of the data is worked out, which puts that
         // start far beyond the source.
         Patch16(a.bytes, a.local[0] + kLocalExtraLength, 0xFFFF);
         return a;
       },
       kEntryStreamFailed, ""},
      {"local name past the source, found by its central name",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText}});
         // The local name cannot be read at this length, so the entry is listed under its central
         // name and fails only when its data is sought.
         Patch16(a.bytes, a.local[0] + kLocalNameLength, 0xFFFF);
         return a;
       },
       kEntryStreamFailed, ""},
      {"zip bomb: declared size beyond what deflate can give",
       [] {
         FixtureArchive a = BuildArchive({{"e", kText, true}});
         Patch32(a.bytes, a.central[0] + kCentralUncompressedSize, 0xFFFFFFFFu);
         return a;
       },
       kEntryStreamFailed, ""},
      {"the densest real deflate stream still reads",
       [big] { return BuildArchive({{"e", big, true}}); }, kEntryOk, big},
  };
  for (const ReadCase& c : cases) {
    const FixtureArchive a = c.make();
    // An exact-size copy lets the sanitizer see any read past the source.
    const std::vector<u8> bytes(a.bytes);
    ZipPackage zip;
    ASSERT_TRUE(zip.Open(bytes.data(), static_cast<u32>(bytes.size()))) << c.name;
    // A marker that must disappear: if it survived, the entry was not found, because ReadEntry
    // assigns text after any read.
    std::string text = "unchanged";
    EXPECT_EQ(ReadEntry(zip, "e", &text), c.code) << c.name;
    if (c.code == kEntryOk) {
      EXPECT_EQ(text, c.text) << c.name;
    } else {
      EXPECT_EQ(text, "") << c.name << ": a failed read gives no bytes";
    }
  }
}

TEST(ZipRead, BombRatioMatchesDeflate) {
  // 1032 output bytes per input byte is the most deflate gives; the limit sits just above.
  const std::string zeros(4u << 20, '\0');
  const std::vector<u8> packed = RawDeflate(zeros);
  // Shows that the sample really packs tighter than 1000 to 1, so a ratio limit set at a round
  // thousand would refuse honest data.
  EXPECT_LT(packed.size() * 1000, zeros.size());
  FixtureArchive a = BuildArchive({{"e", zeros, true}});
  ZipPackage zip;
  ASSERT_TRUE(zip.Open(a.bytes.data(), static_cast<u32>(a.bytes.size())));
  EXPECT_EQ(ReadEntry(zip, "e"), kEntryOk);
}

// A local header that starts in the gap before the end record and runs past the source.
TEST(ZipRead, LocalHeaderRunningPastTheSource) {
  FixtureArchive a = BuildArchive({{"e", kText}});
  // One filler byte and a bare signature. From the signature to the end of the source there are 4
  // + 22 = 26 bytes, fewer than the 30 of a fixed local header.
  std::vector<u8> stub{0};
  Put32(stub, kLocalSignature);
  a.bytes.insert(a.bytes.begin() + a.end, stub.begin(), stub.end());
  // a.end still holds the old position, which is now the filler byte, so one more is the
  // signature.
  Patch32(a.bytes, a.central[0] + kCentralLocalOffset, static_cast<u32>(a.end + 1));
  const std::vector<u8> bytes(a.bytes);
  ZipPackage zip;
  // Opening finds the signature and accepts the entry; the missing rest of the header shows only
  // when it is read.
  ASSERT_TRUE(zip.Open(bytes.data(), static_cast<u32>(bytes.size())));
  EXPECT_EQ(ReadEntry(zip, "e"), kEntryStreamFailed);
}

TEST(ZipRead, OverlappingEntriesReadIndependently) {
  FixtureArchive a = BuildArchive({{"a", kText, true}, {"b", "other"}});
  // Both central records name the first local header: the second becomes a duplicate.
  Patch32(a.bytes, a.central[1] + kCentralLocalOffset, static_cast<u32>(a.local[0]));
  ZipPackage zip;
  ASSERT_TRUE(zip.Open(a.bytes.data(), static_cast<u32>(a.bytes.size())));
  EXPECT_EQ(zip.Entries().size(), 1u);
  std::string text;
  EXPECT_EQ(ReadEntry(zip, "a", &text), kEntryOk);
  EXPECT_EQ(text, kText);
  // The central record still says "b", but the entry goes by the name in the local header it
  // points to, which is "a".
  EXPECT_EQ(ReadEntry(zip, "b"), kNotFound);
}

// Fake end records after a large directory would make the backward search walk the
// directory once per candidate; the walk is capped.
TEST(ZipOpen, CandidateWalksAreCapped) {
  std::vector<FixtureEntry> entries;
  for (int i = 0; i < 3000; ++i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'n');
    entries.push_back({name, ""});
  }
  FixtureArchive a = BuildArchive(entries);
  // Appends copies of the end record behind the real one, where a search from the back meets them
  // first.
  auto withFakes = [&](int fakes) {
    std::vector<u8> b = a.bytes;
    std::vector<u8> fake(b.begin() + a.end, b.begin() + a.end + kEndRecordSize);
    // Announces one record more than there are, so each walk fails at its end.
    Patch16(fake, kEndTotalEntries, 3001);
    // Each copy points to the same genuine directory, so refusing it costs a walk over all 3000
    // records.
    for (int i = 0; i < fakes; ++i) b.insert(b.end(), fake.begin(), fake.end());
    return b;
  };
  const std::vector<u8> few = withFakes(50);
  ZipPackage zip;
  // Fifty failed walks, about 150,000 records, stay under the cap, and the search still gets to
  // the real end record.
  EXPECT_TRUE(zip.Open(few.data(), static_cast<u32>(few.size())));
  EXPECT_EQ(zip.Entries().size(), 3000u);

  const std::vector<u8> many = withFakes(2000);
  const auto start = std::chrono::steady_clock::now();
  ZipPackage hostile;
  // Two thousand walks would visit six million records. The cap is reached first, so the archive
  // is refused although a good end record lies below the copies.
  EXPECT_FALSE(hostile.Open(many.data(), static_cast<u32>(many.size())));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Every truncation and many single-byte changes of a small archive: each gives a
// result, and the sanitizer build checks that no read leaves the bytes.
TEST(ZipRead, DamagedArchivesNeverReadOutside) {
  // A deflated entry, a stored one, one with a descriptor and an archive comment, so that damage
  // can fall on each kind of structure.
  const FixtureArchive a = BuildArchive(
      {{"word/document.xml", kText, true}, {"b", "stored text"}, {"c", kText, true, true}}, "note");
  auto exercise = [](const std::vector<u8>& bytes) {
    ZipPackage zip;
    // Refusing to open is a valid outcome here; only archives that still open have their entries
    // read.
    if (!zip.Open(bytes.data(), static_cast<u32>(bytes.size()))) return;
    for (const auto& [name, part] : zip.Entries()) {
      std::vector<u8> out;
      const u32 code = part.GetData(out);
      // Whatever the damage, the result must be one of the known entry codes, of which
      // kEntryInitFailed is taken as the highest.
      EXPECT_LE(code, kEntryInitFailed);
      if (code != kEntryOk) {
        EXPECT_TRUE(out.empty());
      }
    }
  };
  // Runs from no bytes at all up to the whole archive. Each cut is copied to its own vector, so a
  // read past the cut also leaves the allocation.
  for (size_t n = 0; n <= a.bytes.size(); ++n) exercise(std::vector<u8>(a.bytes.begin(), a.bytes.begin() + n));
  for (size_t i = 0; i < a.bytes.size(); ++i) {
    // The extremes, the top bit alone and the next value up, which wraps from 0xFF to 0; the last
    // makes lengths and offsets wrong by just one.
    for (u8 v : {u8{0x00}, u8{0xFF}, u8{0x80}, static_cast<u8>(a.bytes[i] + 1)}) {
      // A fresh copy each time keeps the damage to one byte.
      std::vector<u8> b(a.bytes);
      b[i] = v;
      exercise(b);
    }
  }
}

}  // namespace
