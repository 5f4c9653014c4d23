// "[Content_Types].xml": the Default and Override entries the import keeps, and the
// content type they give a part name.
#include <gtest/gtest.h>

#include "foundation/vocabulary/contenttypes.h"
#include "tests/import/openedpackage.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

// Default value of the ns parameter of Types. A case that passes "urn:other" instead expects empty
// lists, although its entries are well formed, so the import must check the namespace as well as
// the element names.
const std::string kTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";

// Wraps entries in a whole part. The namespace is declared as the default one on the root, so
// unprefixed entries inherit it, and changing ns moves the root and its children together. Nothing
// is escaped: body goes in as raw markup, and a case may pass hand-written elements.
std::string Types(const std::string& body, const std::string& ns = kTypesNs, const std::string& root = "Types") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + " xmlns=\"" + ns + "\">" + body + "</" + root + ">";
}
std::string Default(const std::string& extension, const std::string& type) {
  return "<Default Extension=\"" + extension + "\" ContentType=\"" + type + "\"/>";
}
std::string Override(const std::string& name, const std::string& type) {
  return "<Override PartName=\"" + name + "\" ContentType=\"" + type + "\"/>";
}

// Cuts each UTF-16 unit to one char, which is right for ASCII only. It serves failure messages
// here, so no comparison depends on it.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Being consteval, the lookup runs while compiling and costs nothing at run time. The cast to a
// signed type lets a row be compared with the -1 that a part without a type gives.
consteval int32_t Row(std::u16string_view type) { return static_cast<int32_t>(qo::ContentTypeRow(type)); }
constexpr int32_t kPng = Row(u"image/png");
constexpr int32_t kGif = Row(u"image/gif");
constexpr int32_t kJpeg = Row(u"image/jpeg");
constexpr int32_t kBmp = Row(u"image/x-bmp");
constexpr int32_t kXml = Row(u"application/xml");
constexpr int32_t kMain = Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
constexpr int32_t kStyles = Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
// The same text as the literals behind kMain and kStyles, in narrow characters because the XML is
// built from std::string. Each pair must stay equal, or the expected row no longer belongs to the
// type written into the part.
const std::string kMainType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const std::string kStylesType = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";

// One question to the opened package and its answer: a row, -1 when neither an Override nor a
// Default fits, or kNoOverride for the empty part name.
struct Lookup {
  std::u16string part;
  int32_t type;  // GetPartContentType
};

// Both lists are compared whole, so a case also proves that nothing else was kept: an entry that
// should be dropped makes the list too long, and a changed order fails too.
struct Case {
  const char* name;
  std::string types;
  std::vector<std::u16string> defaults;   // the extensions kept, in order
  std::vector<std::u16string> overrides;  // the part names kept, in order
  std::vector<Lookup> lookups;
};

TEST(ContentTypes, EntriesKeptAndTheTypeOfAPart) {
  // The lookups show the order of the search. With an Override for /word/document.xml and a
  // Default for xml, /word/Document.xml misses the Override because of its capital and falls back
  // to kXml, while /word/other.bin has neither and gives -1. For the extension, a slash, a
  // backslash and a colon each start a new file name, so /media.png:file has no extension, and
  // /media/a.tar.png uses only what follows its last dot.
  const Case cases[] = {
      {"an Extension in capitals matches in any letter case",
       Types(Default("PNG", "image/png")),
       {u"png"},
       {},
       {{u"/media/a.png", kPng}, {u"/media/a.PnG", kPng}}},
      {"a Default of an unknown type is dropped and a later one for its extension kept",
       Types(Default("png", "image/x-nothing") + Default("png", "image/png")),
       {u"png"},
       {},
       {{u"/media/a.png", kPng}}},
      {"the first Default of an extension wins",
       Types(Default("png", "image/png") + Default("PNG", "image/gif") + Default("gif", "image/gif")),
       {u"png", u"gif"},
       {},
       {{u"/media/a.png", kPng}, {u"/media/a.gif", kGif}}},
      {"the extension is that of the file name only",
       Types(Default("dir/file", "application/xml") + Default("dir", "application/xml") +
             Default("png", "image/png")),
       {u"dir/file", u"dir", u"png"},
       {},
       {{u"/word.dir/file", -1},
        {u"/word.dir/file.png", kPng},
        {u"/media/a.tar.png", kPng},
        {u"/media.png\\file", -1},
        {u"/media.png:file", -1},
        {u"/media/file.", -1}}},
      {"an Override answers for exactly its name, else the Default",
       Types(Default("xml", "application/xml") + Override("/word/document.xml", kMainType)),
       {u"xml"},
       {u"/word/document.xml"},
       {{u"/word/document.xml", kMain},
        {u"word/document.xml", kMain},
        {u"/word/Document.xml", kXml},
        {u"/word/document.xml/", -1},
        {u"", qo::kNoOverride},
        {u"/word/other.bin", -1},
        {u"other.bin", -1}}},
      {"two Overrides of one name: the first answers",
       Types(Override("/word/a.xml", kStylesType) + Override("/word/a.xml", kMainType)),
       {},
       {u"/word/a.xml", u"/word/a.xml"},
       {{u"/word/a.xml", kStyles}}},
      {"an alias spelling is kept as its canonical type",
       Types(Override("/media/a.jpg", "image/jpg") + Default("jpe", "image/pjpeg") + Default("bmp", "image/x-ms-bmp")),
       {u"jpe", u"bmp"},
       {u"/media/a.jpg"},
       {{u"/media/a.jpg", kJpeg}, {u"/media/b.jpe", kJpeg}, {u"/media/c.bmp", kBmp}}},
      {"entries without a known type or a name are dropped",
       Types(Override("/word/a.xml", "application/x-nothing") + Override("", "application/xml") +
             Default("", "application/xml") + "<Default ContentType=\"application/xml\"/>" +
             "<Override PartName=\"/word/b.xml\"/>"),
       {},
       {},
       {{u"/word/a.xml", -1}, {u"/word/b.xml", -1}}},
      {"children in another namespace are skipped",
       Types("<x:Default xmlns:x=\"urn:other\" Extension=\"xml\" ContentType=\"application/xml\"/>" +
             Default("png", "image/png")),
       {u"png"},
       {},
       {{u"/word/a.xml", -1}}},
      {"a root in another namespace gives empty lists",
       Types(Default("xml", "application/xml") + Override("/word/document.xml", kMainType), "urn:other"),
       {},
       {},
       {{u"/word/document.xml", -1}}},
      {"another root element gives empty lists",
       Types(Default("xml", "application/xml") + Override("/word/document.xml", kMainType), kTypesNs, "Typez"),
       {},
       {},
       {{u"/word/document.xml", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The types part is the only entry of the archive, so each result comes from it alone.
    OpenedPackage opened(StoredZip({{"[Content_Types].xml", c.types}}), Through::kContentTypes);
    // ASSERT leaves the whole test, not just this case: the lines below read the opened package,
    // which is of no use after a failed import. The trace set above tells which case stopped it.
    ASSERT_EQ(opened.code, 0u);
    // Only names are collected. The type stored with an entry is checked through the lookups
    // below, so a case that must prove a type needs a lookup for it.
    std::vector<std::u16string> defaults, overrides;
    for (const qo::ContentTypeEntry& e : opened->defaults) defaults.push_back(e.name);
    for (const qo::ContentTypeEntry& e : opened->overrides) overrides.push_back(e.name);
    EXPECT_EQ(defaults, c.defaults);
    EXPECT_EQ(overrides, c.overrides);
    for (const Lookup& l : c.lookups) {
      EXPECT_EQ(opened->GetPartContentType(l.part), l.type) << Narrow(l.part);
    }
  }
}

TEST(ContentTypes, OverrideAndDefaultLookups) {
  // Two Defaults and one Override with three different types, so a search that looked in the wrong
  // list would give a visibly wrong answer.
  OpenedPackage opened(StoredZip({{"[Content_Types].xml",
                                   Types(Default("xml", "application/xml") + Default("png", "image/png") +
                                         Override("/word/document.xml", kMainType))}}),
                       Through::kContentTypes);
  ASSERT_EQ(opened.code, 0u);
  EXPECT_EQ(opened->FindOverrideContentType(u"/word/document.xml"), kMain);
  // GetPartContentType finds the same name without its leading slash, as the table above expects,
  // but this direct search does not. A caller of it has to pass the name with the slash.
  EXPECT_EQ(opened->FindOverrideContentType(u"word/document.xml"), qo::kNoOverride) << "exact names only";
  const qo::ContentTypeEntry* d = opened->FindDefaultByContentType(kPng);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->name, u"png");
  // Searching by type gives null when no entry has it: image/gif is a known type, but this part
  // does not list it.
  EXPECT_EQ(opened->FindDefaultByContentType(kGif), nullptr);
  // The type image/png is present, but as a Default. The two lists are searched apart, so the
  // Override search must not find it.
  EXPECT_EQ(opened->FindOverrideByContentType(kPng), nullptr);
  ASSERT_NE(opened->FindOverrideByContentType(kMain), nullptr);
  EXPECT_EQ(opened->FindOverrideByContentType(kMain)->name, u"/word/document.xml");
}

TEST(ContentTypes, MissingPartIsBadInput) {
  // A sound archive with a document but no types part. The import must stop with code 1 here
  // instead of going on with empty lists, which is what a types part with a foreign root gives.
  OpenedPackage opened(StoredZip({{"word/document.xml", Document("")}}), Through::kContentTypes);
  EXPECT_EQ(opened.code, 1u);
}

}  // namespace
}  // namespace zvtest
