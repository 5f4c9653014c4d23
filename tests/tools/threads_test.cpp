// Password calls and package work on several threads at once, as a host may run them:
// each thread sees only its own results and its own last error. The ThreadSanitizer
// build (ZV_TSAN) runs this test too and must report nothing.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/module.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "markup/package/package.h"
#include "platform/lasterror.h"
#include "tests/markup/package/zip_fixture.h"
#include "tests/foundation/protection/permission_text.h"
#include "zvdocx.h"

namespace qo {
namespace {

// Runs eight threads for six rounds each through password checks, the last error, writing a
// package and reading a shared archive. The shared permission strings and the archive are made
// before the first thread starts and are only read afterwards. Each thread notes its failures in a
// Log of its own, and the main thread turns them into test failures after joining. The tag with
// thread and round number goes into passwords and picture bytes, so a result that strayed from
// another thread would not match.
constexpr int kThreads = 8;
constexpr int kRounds = 6;

constexpr u32 kRowDocument =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
constexpr u32 kRowPng = ContentTypeRow(u"image/png");
constexpr i32 kRelOfficeDocument =
    static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"officeDocument"));
constexpr i32 kRelImage = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"image"));
constexpr u32 kWRows[] = {kNsW};

// Widens unit by unit, which is right for ASCII only; the callers pass ASCII tags.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// What one thread found wrong, told by the main thread after the join.
struct Log {
  std::vector<std::string> faults;
  int rounds = 0;
  // Takes no lock: a Log is written by one thread and read by the main thread after the join.
  void Check(bool ok, const std::string& what) {
    if (!ok) faults.push_back(what);
  }
};

// A permission string made before the threads start, read by all of them.
struct SharedPermission {
  std::u16string password;
  std::u16string text;
};

// Checks a permission string made here and one made before the threads started. The password holds
// the tag, as in "pass thread 3 round 2", so it must fail against the shared string.
void CheckPasswords(Log& log, const std::string& tag, const SharedPermission& shared) {
  const std::u16string password = Wide("pass " + tag);
  const std::u16string text = TakeString(EncryptPassword(password.c_str()));
  log.Check(text.starts_with(u"__ZV_PERM__;"), tag + ": permission string made");
  log.Check(VerifyPassword(password.c_str(), text.c_str()) == 1, tag + ": own password accepted");
  log.Check(VerifyPassword(u"wrong", text.c_str()) == 0, tag + ": wrong password refused");
  log.Check(VerifyPassword(shared.password.c_str(), shared.text.c_str()) == 1, tag + ": shared password accepted");
  log.Check(VerifyPassword(password.c_str(), shared.text.c_str()) == 0, tag + ": own password refused by shared");
}

// The code must fit in 16 bits, as it is combined with 0x80070000: 0x12F gives 0x8007012F.
void CheckLastError(Log& log, const std::string& tag, u32 code) {
  SetLastError(code);
  log.Check(HResultFromLastError(E_FAIL) == static_cast<HRESULT>(0x80070000u | code), tag + ": HRESULT of own error");
  // Gives other threads a chance to set their own codes, which would show in the next check if the
  // error were shared between threads.
  std::this_thread::yield();
  log.Check(SavedLastError() == code && GetLastError() == code, tag + ": saved error still own");
}

// Writes a package with a document and one picture of the thread's own bytes, and reads
// the archive back from its global block.
void CheckOwnPackage(Log& log, const std::string& tag) {
  const std::string picture = "\x89PNG\r\n\x1a\n" + tag;
  auto package = CZelPackage::Create();
  auto document = package->AddPart(PartRef(u"/word/document.xml", 0), kRowDocument);
  auto image = package->AddPart(PartRef(u"/word/media/image1.png", 0), kRowPng);
  // Stops before the null results would be dereferenced below.
  if (!document || !image) return log.Check(false, tag + ": parts added");
  BeginPartRoot(*document->GetDomTree(), ElementRow(u"document"), u"w", NamespaceTable[kNsW].uri, kWRows, nullptr);
  document->GetDomTree()->Finish();
  image->SetData(reinterpret_cast<const u8*>(picture.data()), static_cast<u32>(picture.size()), true);
  package->AddPackageRelationship(document->name, 1, kRelOfficeDocument, 0);
  const auto imageRel = document->AddRelationship(image->name, 1, kRelImage, 0);
  HGLOBAL block = nullptr;
  // Both the save and the relationship are needed, since the relationship's id is looked up in the
  // saved archive.
  if (!package->Save() || !imageRel) return log.Check(false, tag + ": package saved");
  const u32 size = package->GetArchive(&block);
  if (size == 0 || block == nullptr) return log.Check(false, tag + ": archive handed out");

  ZipPackage zip;
  const auto* bytes = static_cast<const u8*>(GlobalLock(block));
  log.Check(zip.Open(bytes, size), tag + ": archive opens");
  std::string text;
  log.Check(ziptest::ReadEntry(zip, "word/media/image1.png", &text) == 0 && text == picture,
            tag + ": picture reads back");
  log.Check(ziptest::ReadEntry(zip, "word/document.xml", &text) == 0 && text.find("<w:document ") != std::string::npos,
            tag + ": document reads back");
  const std::u16string id = MakeRelationshipId(imageRel->Id());
  log.Check(ziptest::ReadEntry(zip, "word/_rels/document.xml.rels", &text) == 0 &&
                text.find("Id=\"" + std::string(id.begin(), id.end()) + "\"") != std::string::npos,
            tag + ": relationship reads back");
  // The two parts, the document's relationships, the package's relationships and the content
  // types.
  log.Check(zip.Entries().size() == 5, tag + ": five entries");
  // Comes after the last read, because bytes points into the block; this function also has to free
  // it.
  GlobalUnlock(block);
  GlobalFree(block);
}

// Each call opens its own reader over the same bytes, so the threads share the input but no
// reader.
void CheckSharedArchive(Log& log, const std::string& tag, const ziptest::FixtureArchive& archive,
                        const std::vector<ziptest::FixtureEntry>& entries) {
  ZipPackage zip;
  log.Check(zip.Open(archive.bytes.data(), static_cast<u32>(archive.bytes.size())), tag + ": shared archive opens");
  for (const ziptest::FixtureEntry& e : entries) {
    std::string text;
    log.Check(ziptest::ReadEntry(zip, e.name, &text) == 0 && text == e.content, tag + ": shared " + e.name);
  }
}

TEST(Threads, PasswordsAndPackagesAtOnce) {
  std::vector<SharedPermission> shared;
  for (int t = 0; t < kThreads; ++t) {
    const std::u16string password = Wide("shared " + std::to_string(t));
    shared.push_back({password, TakeString(EncryptPassword(password.c_str()))});
    // Fails before any thread exists, so the early return leaves none unjoined.
    ASSERT_FALSE(shared.back().text.empty()) << t;
  }
  const std::vector<ziptest::FixtureEntry> entries = {
      {"[Content_Types].xml", std::string(300, 'c'), true},
      {"word/document.xml", "<w:document>" + std::string(2000, 'd') + "</w:document>", true},
      {"word/media/image1.png", std::string(64, 'p'), false},
  };
  const ziptest::FixtureArchive archive = ziptest::BuildArchive(entries);

  // Sized in full up front and never grown, so the references the threads take into it stay valid.
  std::vector<Log> logs(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      Log& log = logs[t];
      for (int round = 0; round < kRounds; ++round) {
        const std::string tag = "thread " + std::to_string(t) + " round " + std::to_string(round);
        // Moves on by one string a round: thread 3 uses strings 3, 4, 5, 6, 7 and 0. Different
        // threads thus read the same string over the test.
        CheckPasswords(log, tag, shared[(t + round) % kThreads]);
        // Gives each thread and round a code of its own, from 0x100 for thread 0 in round 0 to
        // 0x12F for thread 7 in round 5.
        CheckLastError(log, tag, 0x100u + static_cast<u32>(t * kRounds + round));
        CheckOwnPackage(log, tag);
        CheckSharedArchive(log, tag, archive, entries);
        // Counted last, so a round counts once all four checks have returned.
        ++log.rounds;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(logs[t].rounds, kRounds) << t;
    std::string faults;
    for (const std::string& f : logs[t].faults) faults += "\n  " + f;
    EXPECT_TRUE(logs[t].faults.empty()) << faults;
  }
}

}  // namespace
}  // namespace qo
