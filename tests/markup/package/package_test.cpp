// The output package: content types, relationship parts and ids, save failures, and an
// archive that reads back through the ZIP reader and passes unzip -t.
#include "markup/package/package.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/globalmem.h"

namespace qo {
namespace {

// Builds small packages in memory, saves them and compares the archive entries with the expected
// text or bytes. A package gets its parts first, then each part its content and relationships, and
// Save turns these into entries, content types and relationship parts. SmallPackage is a complete,
// savable start to which the failure cases add a single defect. Relationship ids come from a
// counter shared by the whole process, so expected texts take the id from the package instead of
// fixing it. These constants resolve table rows at compile time.
constexpr u32 kRowDocument =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
constexpr u32 kRowStyles = ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
constexpr u32 kRowPng = ContentTypeRow(u"image/png");
constexpr i32 kRelOfficeDocument =
    static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"officeDocument"));
constexpr i32 kRelStyles = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"styles"));
constexpr i32 kRelImage = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"image"));
constexpr i32 kRelHyperlink = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"hyperlink"));
// Namespace rows declared on a root element; this single row produces the one xmlns:w attribute in
// the expected document.
constexpr u32 kWRows[] = {kNsW};
// Any bytes would do, as they are stored and compared but not decoded. The array has static
// storage and outlives the packages that are given it without a copy.
constexpr u8 kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4};

// The opening of the content types entry, compared as one string, so order and white space count.
// It is left unclosed because further Defaults and the Overrides follow.
constexpr const char* kDefaults =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "\n\t<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "\n\t<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "\n\t<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
    "\n\t<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"
    "\n\t<Default Extension=\"bmp\" ContentType=\"image/x-bmp\"/>"
    "\n\t<Default Extension=\"gif\" ContentType=\"image/gif\"/>"
    "\n\t<Default Extension=\"png\" ContentType=\"image/png\"/>"
    "\n\t<Default Extension=\"tiff\" ContentType=\"image/tiff\"/>"
    "\n\t<Default Extension=\"tif\" ContentType=\"image/tiff\"/>"
    "\n\t<Default Extension=\"wmf\" ContentType=\"image/x-wmf\"/>"
    "\n\t<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
    "\n\t<Default Extension=\"wdp\" ContentType=\"image/vnd.ms-photo\"/>"
    "\n\t<Default Extension=\"jxr\" ContentType=\"image/vnd.ms-photo\"/>"
    "\n\t<Default Extension=\"dds\" ContentType=\"image/vnd.ms-dds\"/>"
    "\n\t<Default Extension=\"heic\" ContentType=\"image/heic\"/>"
    "\n\t<Default Extension=\"svg\" ContentType=\"image/svg+xml\"/>";
// Kept apart from the list above because Defaults for extra image extensions are written between
// the two.
constexpr const char* kBinDefault =
    "\n\t<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/>";
// The picture has no entry here: the png Default already gives its type.
constexpr const char* kDocumentOverrides =
    "\n\t<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "\n\t<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>";

// GetData reports success as 0. Failures come back as marker texts, so a comparison prints what
// went wrong instead of stopping the test.
std::string EntryText(const ZipPackage& zip, const std::string& name) {
  Part part;
  if (!zip.FindPart(name, part)) return "<missing>";
  std::vector<u8> bytes;
  if (part.GetData(bytes) != 0) return "<unreadable>";
  return std::string(bytes.begin(), bytes.end());
}

// A main document with styles and one PNG picture, its parts closed as the export leaves them.
struct SmallPackage {
  // Parts must exist before the relationships, which take their names as targets.
  SmallPackage() {
    package = CZelPackage::Create();
    document = package->AddPart(PartRef(u"/word/document.xml", 0), kRowDocument);
    styles = package->AddPart(PartRef(u"/word/styles.xml", 0), kRowStyles);
    picture = package->AddPart(PartRef(u"/word/media/image1.png", 0), kRowPng);
    const std::pair<CZelPackagePart*, u32> roots[] = {{document.get(), ElementRow(u"document")},
                                                        {styles.get(), ElementRow(u"styles")}};
    // Each tree gets only a root element and is then finished, which is why the saved document is
    // a single self-closing element.
    for (const auto& [part, row] : roots) {
      auto tree = part->GetDomTree();
      BeginPartRoot(*tree, row, u"w", NamespaceTable[kNsW].uri, kWRows, nullptr);
      tree->Finish();
    }
    picture->SetData(kPng, sizeof kPng, false);
    package->AddPackageRelationship(document->name, 1, kRelOfficeDocument, 0);
    // The last argument 0 asks for a fresh id, and the 1 before it marks an internal target.
    styleRel = document->AddRelationship(styles->name, 1, kRelStyles, 0);
    imageRel = document->AddRelationship(picture->name, 1, kRelImage, 0);
  }
  std::shared_ptr<CZelPackage> package;
  std::shared_ptr<CZelPackagePart> document, styles, picture;
  std::shared_ptr<CZelPackageRelation> styleRel, imageRel;
};

// Defined first: in a process of its own (as ctest runs each case) it meets a fresh counter.
TEST(RelationshipIds, StartAtOneAndGrowAcrossPackages) {
  // Passing 0 draws from the counter. The formatted id is padded to five digits, and longer
  // numbers such as 123456 keep all their digits.
  auto first = CZelPackageRelation::Create(0);
  EXPECT_EQ(MakeRelationshipId(first->Id()), u"rId00001");
  SmallPackage a;
  SmallPackage b;
  // A new package does not restart the counter, so ids made for the second package are higher than
  // those of the first.
  EXPECT_GT(b.imageRel->Id(), a.imageRel->Id());
  EXPECT_EQ(MakeRelationshipId(123456), u"rId123456");
  // A nonzero id is used as given and takes nothing from the counter.
  EXPECT_EQ(CZelPackageRelation::Create(77)->Id(), 77u);
  CZelPackageRelation empty;
  // A default-built relation owns no id, so asking for one throws. The next check throws for
  // another reason: the relation has one id, and index 1 is past it.
  EXPECT_THROW(empty.Id(), CRIdOwner::ErrBadIDCount);
  EXPECT_THROW(first->id.GetId(1), CRIdOwner::ErrBadIDIndex);
}

TEST(RelationshipIds, UniqueUnderEightThreads) {
  constexpr int kThreads = 8, kEach = 2000;
  // Sized before the threads start, so that each thread appends only to its own inner vector and
  // no lock is needed in the test.
  std::vector<std::vector<u32>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&seen, t] {
      // Each thread has its own package, which leaves the id counter as the state they share.
      auto package = CZelPackage::Create();
      auto part = package->AddPart(PartRef(u"/word/document.xml", 0), kRowDocument);
      for (int i = 0; i < kEach; ++i) seen[t].push_back(part->AddRelationship(part->name, 1, kRelStyles, 0)->Id());
    });
  }
  for (auto& th : threads) th.join();
  std::set<u32> all;
  for (const auto& v : seen) {
    // Ids must rise within a thread, though gaps are allowed because other threads draw numbers in
    // between.
    for (size_t i = 1; i < v.size(); ++i) EXPECT_GT(v[i], v[i - 1]);
    all.insert(v.begin(), v.end());
  }
  // A duplicate would collapse in the set and leave fewer than 8 x 2000 = 16000 ids.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(Package, ContentTypesAndRelationshipParts) {
  SmallPackage p;
  // An assertion, because the lines below dereference the archive.
  ASSERT_TRUE(p.package->Save());
  const ZipPackage& zip = *p.package->archive;
  EXPECT_EQ(EntryText(zip, "[Content_Types].xml"),
            std::string(kDefaults) + kBinDefault + kDocumentOverrides + "\n</Types>\r\n");
  // The number depends on what ran earlier in the process, so it is read from the package.
  const std::u16string id = MakeRelationshipId(p.package->relationships[0]->Id());
  EXPECT_EQ(EntryText(zip, "_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "\n\t<Relationship Id=\"" +
                std::string(id.begin(), id.end()) +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
                " Target=\"word/document.xml\"/>\n</Relationships>\r\n");
  const std::string rels = EntryText(zip, "word/_rels/document.xml.rels");
  // Targets are relative to the folder of the source part, so "/word/" is dropped from both.
  EXPECT_NE(rels.find("Target=\"styles.xml\"/>"), std::string::npos) << rels;
  EXPECT_NE(rels.find("Target=\"media/image1.png\"/>"), std::string::npos) << rels;
  EXPECT_EQ(EntryText(zip, "word/media/image1.png"), std::string(kPng, kPng + sizeof kPng));
  EXPECT_EQ(EntryText(zip, "word/document.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>\r\n");
  // Content types, package relationships, document, document relationships, styles and picture.
  EXPECT_EQ(zip.Entries().size(), 6u);
}

TEST(Package, ExternalTargetsAndRootLevelParts) {
  SmallPackage p;
  // The two mode numbers run in opposite senses: 1 makes the PartRef external, while 0 makes the
  // relationship external.
  auto link = p.document->AddRelationship(PartRef(u"http://example.com/a b", 1), 0, kRelHyperlink, 0);
  ASSERT_TRUE(link);
  auto root = p.package->AddPart(PartRef(u"/custom.xml", 0), ContentTypeRow(u"application/xml"));
  root->SetData(reinterpret_cast<const u8*>("<a/>"), 4, true);
  // A part at the root keeps its relationships in the top-level _rels folder, and its targets keep
  // their folder: word/styles.xml.
  root->AddRelationship(p.styles->name, 1, kRelStyles, 0);
  ASSERT_TRUE(p.package->Save());
  const ZipPackage& zip = *p.package->archive;
  EXPECT_NE(EntryText(zip, "word/_rels/document.xml.rels")
                .find("Target=\"http://example.com/a%20b\" TargetMode=\"External\"/>"),
            std::string::npos);
  EXPECT_NE(EntryText(zip, "_rels/custom.xml.rels").find("Target=\"word/styles.xml\""), std::string::npos);
  EXPECT_EQ(EntryText(zip, "custom.xml"), "<a/>");
  // XML parts get an Override even where the xml Default names the same type.
  EXPECT_NE(EntryText(zip, "[Content_Types].xml").find("<Override PartName=\"/custom.xml\" ContentType=\"application/xml\"/>"),
            std::string::npos);
}

TEST(Package, ExtraExtensionsAndAliasRows) {
  SmallPackage p;
  p.package->AddImageExtension(u"webp");
  // The repeat, the empty text, the path and the upper-case form add nothing, so one webp Default
  // is expected below.
  p.package->AddImageExtension(u"webp");
  p.package->AddImageExtension(u"");
  p.package->AddImageExtension(u"../x");  // never a name character outside [a-z0-9]
  p.package->AddImageExtension(u"WEBP");
  // The content type row says jpe but the name ends in jpg. The jpg Default covers it, so no extra
  // line appears in the content types.
  auto jpe = p.package->AddPart(PartRef(u"/word/media/image2.jpg", 0), ContentTypeRow(u"image/jpe"));
  jpe->SetData(kPng, sizeof kPng, true);
  ASSERT_TRUE(p.package->Save());
  EXPECT_EQ(EntryText(*p.package->archive, "[Content_Types].xml"),
            std::string(kDefaults) + "\n\t<Default Extension=\"webp\" ContentType=\"image/png\"/>" + kBinDefault +
                kDocumentOverrides + "\n</Types>\r\n");
  EXPECT_EQ(EntryText(*p.package->archive, "word/media/image2.jpg"), std::string(kPng, kPng + sizeof kPng));
}

TEST(Package, RefusedArguments) {
  auto package = CZelPackage::Create();
  // The row count is one past the last valid row.
  EXPECT_FALSE(package->AddPart(PartRef(u"/word/document.xml", 0), kContentTypeRows));
  // Each name breaks one rule: it must start with a slash, have no empty, "." or ".." segment and
  // no backslash, and end in an extension of plain lower-case letters or digits.
  const char16_t* unsafe[] = {u"",
                              u"/",
                              u"word/document.xml",
                              u"/word//document.xml",
                              u"/word/./document.xml",
                              u"/word/../document.xml",
                              u"/word\\media/image1.png",
                              u"/word/media/image1.",
                              u"/word/media/image1.PNG",
                              u"/word/media/image1.p:g",
                              u"/word/media/",
                              u"/word/media/image1.p\u00E4g"};
  for (const char16_t* name : unsafe) {
    EXPECT_FALSE(package->AddPart(PartRef(name, 0), kRowPng))
        << std::string(name, name + std::char_traits<char16_t>::length(name));
  }
  EXPECT_TRUE(package->AddPart(PartRef(u"/word/media/image1.png", 0), kRowPng));
  // The extension is not matched against the content type: a .bin name with the PNG row is
  // accepted.
  EXPECT_TRUE(package->AddPart(PartRef(u"/word/embeddings/oleObject1.bin", 0), kRowPng));
  // Refused parts leave no trace in the list.
  EXPECT_EQ(package->parts.size(), 2u);
  auto part = package->parts[0];
  EXPECT_FALSE(part->AddRelationship(part->name, 1, -1, 0));  // no type: refused
  EXPECT_FALSE(part->AddRelationship(part->name, 1, kRelationshipTypeRows, 0));
  EXPECT_FALSE(part->AddRelationship(part->name, 2, kRelImage, 0));
  EXPECT_FALSE(package->AddPackageRelationship(part->name, -2, kRelImage, 0));
  EXPECT_TRUE(part->relationships.empty());
  // Mode -1 is accepted at this point, unlike 2 and -2, but a relationship left in that mode makes
  // Save throw. The explicit id 5 can then be looked up.
  auto rel = part->AddRelationship(part->name, -1, kRelImage, 5);
  ASSERT_TRUE(rel);
  EXPECT_TRUE(part->HasRelationshipId(5));
  EXPECT_FALSE(part->HasRelationshipId(0));
  EXPECT_FALSE(part->HasRelationshipId(6));
}

TEST(Package, PartData) {
  auto package = CZelPackage::Create();
  auto part = package->AddPart(PartRef(u"/word/media/image1.png", 0), kRowPng);
  // A picture part holds bytes, so it offers no tree.
  EXPECT_FALSE(part->GetDomTree());
  EXPECT_FALSE(part->SetData(nullptr, 4, false));
  EXPECT_FALSE(part->SetData(kPng, 0, false));
  EXPECT_TRUE(part->SetData(kPng, sizeof kPng, true));
  EXPECT_NE(part->data, kPng);  // copied
  // A part can be filled once. Later data is refused whether it comes as a pointer or as a buffer,
  // so the first bytes stay in place.
  EXPECT_FALSE(part->SetData(kPng, sizeof kPng, false));
  CByteBuffer buffer;
  buffer.Resize(3, u32{kResizeNoCarry});
  EXPECT_FALSE(part->SetBuffer(buffer));
  auto other = package->AddPart(PartRef(u"/word/media/image2.png", 0), kRowPng);
  EXPECT_TRUE(other->SetBuffer(buffer));
  // Equal pointers show that the part refers to the buffer's bytes and does not copy them.
  EXPECT_EQ(other->data, buffer.data);
  EXPECT_EQ(other->size, 3u);
  auto document = package->AddPart(PartRef(u"/word/document.xml", 0), kRowDocument);
  ASSERT_TRUE(document->GetDomTree());
  EXPECT_EQ(document->GetDomTree()->root.owner, document.get());  // writers find the part from a node
}

// Save fails in two ways: it returns false when the package is incomplete, and throws when a
// relationship's target text comes out empty. Callers have to handle both.
TEST(Package, SaveFailures) {
  {  // no package relationship
    auto package = CZelPackage::Create();
    package->AddPart(PartRef(u"/word/document.xml", 0), kRowDocument);
    EXPECT_FALSE(package->Save());
  }
  {  // no parts at all
    auto package = CZelPackage::Create();
    EXPECT_FALSE(package->Save());
  }
  {  // a picture part without data
    SmallPackage p;
    // A byte part without data stops the save, whereas an XML part without data is just skipped.
    p.package->AddPart(PartRef(u"/word/media/image9.png", 0), kRowPng);
    EXPECT_FALSE(p.package->Save());
  }
  {  // a byte part that no Default covers
    SmallPackage p;
    auto webp = p.package->AddPart(PartRef(u"/word/media/image9.webp", 0), ContentTypeRow(u"image/webp"));
    webp->SetData(kPng, sizeof kPng, false);
    EXPECT_FALSE(p.package->Save());
  }
  {  // relationships on a part without a file name
    SmallPackage p;
    // Without a dot in the last segment PartRef splits off no file name. AddPart still accepts the
    // name, and the failure appears only when the relationships are saved.
    auto bare = p.package->AddPart(PartRef(u"/word/x", 0), ContentTypeRow(u"application/xml"));
    ASSERT_TRUE(bare);
    bare->SetData(kPng, sizeof kPng, false);
    bare->AddRelationship(p.styles->name, 1, kRelStyles, 0);
    EXPECT_FALSE(p.package->Save());
  }
  {  // an empty Target: code 9
    SmallPackage p;
    // Mode -1 is neither internal nor external, so no target text can be built.
    p.document->AddRelationship(p.styles->name, -1, kRelStyles, 0);
    try {
      p.package->Save();
      ADD_FAILURE() << "no exception";
    } catch (const qo::exception& e) {
      EXPECT_EQ(e.code, 9u);
    }
  }
  {  // an internal target without a name
    SmallPackage p;
    // Adding the relationship raises no error; the empty name is noticed during Save.
    p.package->AddPackageRelationship(PartRef(u"", 0), 1, kRelStyles, 0);
    EXPECT_THROW(p.package->Save(), qo::exception);
  }
  try {
    Part entry;
    // A missing stream raises the same code as an empty target.
    StoreStreamInPart(nullptr, entry);
    ADD_FAILURE() << "no exception";
  } catch (const qo::exception& e) {
    EXPECT_EQ(e.code, 9u);
  }
}

TEST(Package, XmlPartWithoutDataIsLeftOutWithItsOverride) {
  SmallPackage p;
  p.package->AddPart(PartRef(u"/customXml/item1.xml", 0), ContentTypeRow(u"application/xml"));
  // The save succeeds, and the entry and its Override must vanish together: an Override alone
  // would name a part that is not in the archive.
  ASSERT_TRUE(p.package->Save());
  Part entry;
  EXPECT_FALSE(p.package->archive->FindPart("customXml/item1.xml", entry));
  EXPECT_EQ(EntryText(*p.package->archive, "[Content_Types].xml").find("item1"), std::string::npos);
}

TEST(Package, ArchiveIsHandedOutOnceAfterTheSave) {
  SmallPackage p;
  HGLOBAL h = nullptr;
  // Before a save there is nothing to hand out, which is reported as size 0.
  EXPECT_EQ(p.package->GetArchive(&h), 0u);
  ASSERT_TRUE(p.package->Save());
  // A package can be saved once; the second call returns false and the archive stays available.
  EXPECT_FALSE(p.package->Save());
  const u32 size = p.package->GetArchive(&h);
  ASSERT_NE(size, 0u);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(p.package->GetArchive(&h), 0u);  // the handle is still set

  // The handle now belongs to the caller. It stays locked while the reader and the file copy use
  // the bytes, and is unlocked and freed afterwards.
  const u8* bytes = static_cast<const u8*>(GlobalLock(h));
  ZipPackage reread;
  ASSERT_TRUE(reread.Open(bytes, size));
  EXPECT_EQ(reread.Entries().size(), 6u);
  // Reading every entry checks the packed data as well as the directory of names.
  for (const auto& [name, entry] : reread.Entries()) {
    std::vector<u8> data;
    EXPECT_EQ(entry.GetData(data), 0u) << name;
  }
  EXPECT_NE(EntryText(reread, "word/_rels/document.xml.rels").find("media/image1.png"), std::string::npos);

  // GTEST_SKIP leaves the test at once, so the memory has to be released before it.
  if (std::system("unzip -v >/dev/null 2>&1") != 0) {
    GlobalUnlock(h);
    GlobalFree(h);
    GTEST_SKIP() << "unzip is not installed";
  }
  // The process id keeps parallel test processes from writing the same file.
  const std::string path = testing::TempDir() + "package_test_" + std::to_string(::getpid()) + ".docx";
  {
    // The inner block closes the stream, so the whole file is on disk before unzip reads it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), size);
  }
  GlobalUnlock(h);
  GlobalFree(h);
  EXPECT_EQ(std::system(("unzip -tqq '" + path + "' >/dev/null 2>&1").c_str()), 0);
  std::remove(path.c_str());
}

TEST(PartRefAssignment, CopiesEveryFieldAndSurvivesSelfAssignment) {
  PartRef a(u"/word/media/image1.png", 0);
  // Starts as an external name with different text in each field, so a field that the assignment
  // forgets keeps a visible old value.
  PartRef b(u"server/x.htm", 1);
  b = a;
  EXPECT_EQ(b.fullName, u"/word/media/image1.png");
  EXPECT_EQ(b.fileName, u"image1.png");
  EXPECT_EQ(b.directory, u"/word/media/");
  EXPECT_EQ(b.mode, 0);
  PartRef& self = b;
  // An assignment that cleared its target before copying would lose the text here.
  b = self;
  EXPECT_EQ(b.fullName, u"/word/media/image1.png");
  EXPECT_EQ(b.GetZipName(), u"word/media/image1.png");
}

}  // namespace
}  // namespace qo
