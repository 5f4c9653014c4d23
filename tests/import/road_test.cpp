// The import end to end: the one-paragraph package, the result codes of every way the
// road can fail, and what a failure leaves with the caller.
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"
#include "tests/import/scriptedfonts.h"

#include <fstream>
#include <sstream>

namespace zvtest {
namespace {

// Gives an empty string when the file is missing, just as for an empty file, and the caller takes
// that as having no golden dump. Binary mode keeps line ends from being translated, so the
// comparison is byte for byte.
std::string ReadGolden(const std::string& name) {
  std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/import/golden/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string kHello = Document("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>");

TEST(ImportRoad, OneParagraphGivesHelloLineFeedAndClosingCharacter) {
  ScriptedFontService fonts;  // the golden dump must not depend on the machine's fonts
  qo::ImportHooks hooks;
  hooks.fontService = &fonts;
  const ImportResult r = ImportBlock(Package(kHello), nullptr, 1800, &hooks);
  ASSERT_EQ(r.code, 0);
  ASSERT_FALSE(r.doc.empty());
  EXPECT_EQ(qo::LoadU16(r.doc.data()), 1800);
  const MainStory m = ReadMainStory(r.doc);
  EXPECT_EQ(m.blocks, 1u);
  EXPECT_EQ(m.sections, 1u);
  // The closing null is added as a character of its own because a string built from a literal
  // stops at the first null.
  EXPECT_EQ(m.text, std::u16string(u"Hello\n") + u'\0');
  const std::string dump = Dump(r.doc);
  const std::string golden = ReadGolden("hello.txt");
  // Without a golden file the run saves its dump and still fails, so a missing golden can never
  // pass unnoticed.
  if (golden.empty()) {
    std::ofstream(std::string(ZV_BUILD_DIR) + "/hello.txt", std::ios::binary) << dump;
    ADD_FAILURE() << "no golden dump; this run's is in the build folder";
  } else {
    EXPECT_EQ(dump, golden);
  }
}

}  // namespace
}  // namespace zvtest

namespace zvtest {
namespace {

struct CodeCase {
  const char* name;
  std::string package;
  uint16_t version;
  uint16_t expected;
};

// Builds the package from the three parts that kHello needs, less the one named. The relationship
// to word/document.xml stays even when that part is dropped, which is what separates code 9 (named
// but missing) from code 1 (not found).
std::string WithoutEntry(const std::string& name) {
  std::vector<Entry> entries = {
      {"[Content_Types].xml", ContentTypes(MainOverride())},
      {"_rels/.rels", Relationships(Relationship("rId1", OfficeDocumentType(), "word/document.xml"))},
      {"word/document.xml", kHello},
  };
  std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
  return StoredZip(entries);
}

TEST(ImportRoad, ResultCodes) {
  const std::string stylesOverride =
      "<Override PartName=\"/word/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>";
  const CodeCase cases[] = {
      {"version below 1800", Package(kHello), 1700, 10},
      {"version above 1800", Package(kHello), 1900, 0},
      {"package under 10 bytes", "PK\x03\x04", 1800, 1},
      {"not a ZIP", std::string(200, 'x'), 1800, 1},
      {"no content types", WithoutEntry("[Content_Types].xml"), 1800, 1},
      {"no main document found",
       StoredZip({{"[Content_Types].xml", ContentTypes("")}, {"word/document.xml", kHello}}), 1800, 1},
      {"main document named but missing", WithoutEntry("word/document.xml"), 1800, 9},
      {"root is not w:document",
       Package(std::string("<w:body xmlns:w=\"") + kWordNs + "\"><w:p/></w:body>"), 1800, 1},
      {"no w:body", Package(std::string("<w:document xmlns:w=\"") + kWordNs + "\"/>"), 1800, 1},
      {"malformed XML", Package("<w:document xmlns:w=\"x\"><w:body>"), 1800, 2},
      {"styles part named but missing", Package(kHello, {}, stylesOverride), 1800, 0},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = ImportBlock(c.package, nullptr, c.version);
    EXPECT_EQ(r.code, c.expected);
    // A failed import must leave zero in the cell, so the caller has no handle to release.
    if (c.expected != 0) {
      EXPECT_EQ(r.cell, 0u);
    }
    // The document carries 1800 even when the caller asked for 1900: a higher version is accepted
    // but not echoed.
    if (c.expected == 0) {
      EXPECT_EQ(qo::LoadU16(r.doc.data()), 1800);
    }
  }
}

TEST(ImportRoad, SourcesAndVersionOrder) {
  // The cell works both ways: it brings the version in and takes the result out. Neither call
  // below has a source, so only the version decides between code 10 and code 4.
  uint64_t cell = 1700;
  EXPECT_EQ(qo::RunImport(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr, nullptr), 10)
      << "the version is checked before the source";
  EXPECT_EQ(cell, 0u);
  // The failed call has zeroed the cell, so the version must be stored again or the next call
  // would stop at code 10 too.
  cell = 1800;
  EXPECT_EQ(qo::RunImport(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr, nullptr), 4);
  EXPECT_EQ(cell, 0u);
  // The version of FilterSettings stands in for a cell below 1800.
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  // The version is the first 16-bit word of the settings block.
  qo::StoreU16(settings.data(), 1800);
  EXPECT_EQ(ImportBlock(Package(kHello), settings.data(), 1700).code, 0);
}

// The relationship still names its target with a forward slash, so the lookup has to treat both
// slashes as equal to find the part.
TEST(ImportRoad, BackslashEntryNamesAreFound) {
  const std::string pkg = StoredZip({
      {"[Content_Types].xml", ContentTypes(MainOverride())},
      {"_rels\\.rels", Relationships(Relationship("rId1", OfficeDocumentType(), "word/document.xml"))},
      {"word\\document.xml", kHello},
  });
  const ImportResult r = ImportBlock(pkg);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(ReadMainStory(r.doc).text, std::u16string(u"Hello\n") + u'\0');
}

TEST(ImportRoad, FailureWhileDestroyingTakesTheDocumentBack) {
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  qo::StoreU32(settings.data() + ZV_FS_OPTIONS_OFFSET, ZV_FS_WANT_PROPERTIES);
  qo::ImportHooks hooks;
  // This package imports with code 0 elsewhere, so the 3 set here can only reach the result from
  // the destroy step, after the import's work is done.
  hooks.failOnDestroy = 3;
  const ImportResult r = ImportBlock(Package(kHello), settings.data(), 1800, &hooks);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.cell, 0u);
  // The properties asked for by the option above are taken back as well, so neither of the two
  // places for a handle keeps one.
  EXPECT_EQ(qo::LoadU64(settings.data() + ZV_FS_PROPERTIES_OFFSET), 0u);
}

}  // namespace
}  // namespace zvtest
