// Relationships and the part table: which part is the main document, where the other
// known parts are found, what a relationship record keeps and how its Target becomes a
// part name, and which extension the relationship parts have.
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "tests/import/importfixture.h"
#include "tests/import/openedpackage.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

// Names and targets in these tests are plain ASCII, so cutting each unit to one byte loses nothing
// and failures print as readable text.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The Transitional and Strict prefixes of the same relationship types; a case picks one by what it
// puts before the type's last word.
const std::string kT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kS = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
const std::string kExternal = " TargetMode=\"External\"";
const std::string kCt = "application/vnd.openxmlformats-officedocument.";
// Built from kCt, so it has to stay below it: strings at namespace scope are initialised in the
// order of their definition.
const std::string kWml = kCt + "wordprocessingml.";

std::string TypedOverride(const std::string& name, const std::string& type) {
  return "<Override PartName=\"" + name + "\" ContentType=\"" + type + "\"/>";
}

// Being consteval, the lookup runs while compiling, and the tests compare row numbers instead of
// the long type names. The argument has to be a constant.
consteval int32_t Row(std::u16string_view type) { return static_cast<int32_t>(qo::ContentTypeRow(type)); }
constexpr int32_t kMain = Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
constexpr int32_t kTemplate = Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");

// One paragraph whose text names the part.
std::string Doc(const std::string& text) { return Document(Paragraphs({text})); }

// ---- the main document

struct MainCase {
  const char* name;
  // Override elements as XML, placed in [Content_Types].xml.
  std::string overrides;
  std::string packageRels;  // the body of _rels/.rels; empty: no such part
  std::u16string mainName;
  // The row of the content type, or -1 when no main document is found. In that case mainName is
  // empty too.
  int32_t mainType;
  uint32_t code;
  std::string text;  // the text the imported main story shows
};

// Parts a, b and c are present in every package, and each holds its own letter as text. The
// imported text therefore proves which part was opened, not merely which name was recorded.
std::string MainPackage(const MainCase& c) {
  std::vector<Entry> entries = {{"[Content_Types].xml", ContentTypes(c.overrides)}};
  if (!c.packageRels.empty()) entries.push_back({"_rels/.rels", Relationships(c.packageRels)});
  for (const char* part : {"a", "b", "c"}) entries.push_back({std::string("word/") + part + ".xml", Doc(part)});
  return StoredZip(entries);
}

// Every case is checked twice: in the part table once the parts are located, and by a full import,
// whose code and text have to agree with it.
TEST(PartTable, TheMainDocument) {
  const std::string office = kT + "officeDocument";
  const std::string strict = kS + "officeDocument";
  const std::string mainType = kWml + "document.main+xml";
  const std::string templateType = kWml + "template.main+xml";
  // The relationship comes first, and only the first one of its type is looked at: if it is
  // External, a later usable one does not help. Its target counts when it has no Override, which
  // gives the main type, or an Override with a main type. Otherwise the Overrides are searched,
  // one main type after another, so a template wins over a macro-enabled document listed before
  // it. If that finds nothing the code is 1.
  const MainCase cases[] = {
      {"Transitional officeDocument, no Override: the main type", "", Relationship("rId1", office, "word/a.xml"),
       u"/word/a.xml", kMain, 0, "a"},
      {"Strict officeDocument", "", Relationship("rId1", strict, "word/a.xml"), u"/word/a.xml", kMain, 0, "a"},
      {"the Transitional type is searched before the Strict one", "",
       Relationship("rId1", strict, "word/b.xml") + Relationship("rId2", office, "word/a.xml"), u"/word/a.xml", kMain,
       0, "a"},
      {"an Override of the target gives its main type", TypedOverride("/word/a.xml", templateType),
       Relationship("rId1", office, "word/a.xml"), u"/word/a.xml", kTemplate, 0, "a"},
      {"an External target: the first main Override", MainOverride("/word/b.xml"),
       Relationship("rId1", office, "word/a.xml", kExternal), u"/word/b.xml", kMain, 0, "b"},
      {"only the first relationship of the type counts", MainOverride("/word/b.xml"),
       Relationship("rId1", office, "word/a.xml", kExternal) + Relationship("rId2", office, "word/c.xml"),
       u"/word/b.xml", kMain, 0, "b"},
      {"no _rels/.rels: the main Override", MainOverride("/word/b.xml"), "", u"/word/b.xml", kMain, 0, "b"},
      {"two officeDocument relationships: the first", "",
       Relationship("rId1", office, "word/a.xml") + Relationship("rId2", office, "word/b.xml"), u"/word/a.xml", kMain,
       0, "a"},
      {"an Override of another type: the main Override",
       TypedOverride("/word/a.xml", kWml + "styles+xml") + MainOverride("/word/b.xml"),
       Relationship("rId1", office, "word/a.xml"), u"/word/b.xml", kMain, 0, "b"},
      {"the main types are tried in their order, not the Overrides'",
       TypedOverride("/word/c.xml", "application/vnd.ms-word.document.macroEnabled.main+xml") +
           TypedOverride("/word/a.xml", templateType),
       "", u"/word/a.xml", kTemplate, 0, "a"},
      {"a NULL Target is none", MainOverride("/word/b.xml"), Relationship("rId1", office, "NULL"), u"/word/b.xml",
       kMain, 0, "b"},
      {"a Target with backslashes", "", Relationship("rId1", office, "word\\a.xml"), u"/word/a.xml", kMain, 0, "a"},
      {"a Target with dot segments", "", Relationship("rId1", office, "./word/x/../a.xml"), u"/word/a.xml", kMain, 0,
       "a"},
      {"an absolute Target", "", Relationship("rId1", office, "/word/c.xml"), u"/word/c.xml", kMain, 0, "c"},
      {"nothing names a main document: code 1", "", "", u"", -1, 1, ""},
      {"a TargetMode of another word and no Override: code 1", "",
       Relationship("rId1", office, "word/a.xml", " TargetMode=\"internal\""), u"", -1, 1, ""},
      {"a relationship of another type and no Override: code 1", "",
       Relationship("rId1", kT + "styles", "word/a.xml"), u"", -1, 1, ""},
      {"an Override of another type only: code 1", TypedOverride("/word/a.xml", kWml + "styles+xml"),
       Relationship("rId1", office, "word/a.xml"), u"", -1, 1, ""},
  };
  for (const MainCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string package = MainPackage(c);
    {
      // The inner block ends the life of the opened package before the same bytes are imported
      // from the start.
      OpenedPackage opened(package, Through::kLocateParts);
      EXPECT_EQ(opened.code, c.code);
      EXPECT_EQ(Narrow(opened->parts[qo::part_entry::kMainDocument].name), Narrow(c.mainName));
      EXPECT_EQ(opened->parts[qo::part_entry::kMainDocument].contentType, c.mainType);
    }
    const ImportResult r = ImportBlock(package);
    ASSERT_EQ(r.code, c.code);
    if (c.code == 0) {
      const std::string expected = c.text + "\n";
      // The importer closes the paragraph with a newline and the story with a NUL, so part a reads
      // back as "a", a newline and a NUL.
      EXPECT_EQ(ReadMainStory(r.doc).text, std::u16string(expected.begin(), expected.end()) + u'\0');
    }
  }
}

// ---- the other known parts

struct PartCase {
  const char* name;
  std::string packageRels;   // beside the officeDocument relationship
  std::string documentRels;  // the body of word/_rels/document.xml.rels; empty: none
  std::string overrides;     // beside the main Override
  // Index into the part table, one of the part_entry constants.
  uint32_t entry;
  std::u16string partName;
  // The row expected in the table, or -1 together with an empty name when the part is absent.
  int32_t contentType;
};

TEST(PartTable, TheOtherPartsByRelationshipOrOverride) {
  // These three types do not begin with either of the two common prefixes, so they are written out
  // in full.
  const std::string core = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
  const std::string commentIds = "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds";
  const std::string commentsExtended = "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";
  namespace pe = qo::part_entry;
  // Styles, settings, notes and the like are looked up in the main document's relationships, the
  // property parts in the package's; a relationship in the wrong list is passed over. An Override
  // serves when no usable relationship exists. Names from the main document's relationships are
  // resolved, so ../shared/numbering.xml seen from /word/ becomes /shared/numbering.xml, while a
  // package target stays as written, without a leading slash. The content type is set even when no
  // Override states it.
  const PartCase cases[] = {
      {"styles through the main document's relationships", "", Relationship("r1", kT + "styles", "styles.xml"), "",
       pe::kStyles, u"/word/styles.xml", Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml")},
      {"the font table by the Strict type", "", Relationship("r1", kS + "fontTable", "fontTable.xml"), "",
       pe::kFontTable, u"/word/fontTable.xml",
       Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml")},
      {"settings without a relationship: their Override", "", Relationship("r1", kT + "styles", "styles.xml"),
       TypedOverride("/custom/settings.xml", kWml + "settings+xml"), pe::kSettings, u"/custom/settings.xml",
       Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml")},
      {"settings without relationships at all: their Override", "", "",
       TypedOverride("/word/settings.xml", kWml + "settings+xml"), pe::kSettings, u"/word/settings.xml",
       Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml")},
      {"an External relationship leaves the Override", "",
       Relationship("r1", kT + "theme", "http://example.com/theme.xml", kExternal),
       TypedOverride("/word/theme/theme1.xml", kCt + "theme+xml"), pe::kTheme, u"/word/theme/theme1.xml",
       Row(u"application/vnd.openxmlformats-officedocument.theme+xml")},
      {"a relationship goes before the Override", "", Relationship("r1", kT + "styles", "styles.xml"),
       TypedOverride("/other/styles.xml", kWml + "styles+xml"), pe::kStyles, u"/word/styles.xml",
       Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml")},
      {"the Target resolves against the main document's directory", "",
       Relationship("r1", kT + "numbering", "../shared/numbering.xml"), "", pe::kNumbering, u"/shared/numbering.xml",
       Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml")},
      {"comment ids by their 2016 type", "", Relationship("r1", commentIds, "commentsIds.xml"), "", pe::kCommentIds,
       u"/word/commentsIds.xml",
       Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsIds+xml")},
      {"comments extended by their 2011 type", "", Relationship("r1", commentsExtended, "commentsExtended.xml"), "",
       pe::kCommentsExtended, u"/word/commentsExtended.xml",
       Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml")},
      {"footnotes: the first relationship of the type", "",
       Relationship("r1", kT + "footnotes", "footnotes.xml") + Relationship("r2", kT + "footnotes", "notes2.xml"), "",
       pe::kFootnotes, u"/word/footnotes.xml",
       Row(u"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml")},
      {"a styles relationship of the package is not looked at", Relationship("r9", kT + "styles", "word/styles.xml"),
       "", "", pe::kStyles, u"", -1},
      {"comments named nowhere stay absent", "", Relationship("r1", kT + "styles", "styles.xml"), "", pe::kComments,
       u"", -1},
      {"core properties: the package Target as it stands", Relationship("r9", core, "docProps/core.xml"), "", "",
       pe::kCoreProperties, u"docProps/core.xml", Row(u"application/vnd.openxmlformats-package.core-properties+xml")},
      {"extended properties by the Strict type", Relationship("r9", kS + "extendedProperties", "docProps/app.xml"),
       "", "", pe::kExtendedProperties, u"docProps/app.xml",
       Row(u"application/vnd.openxmlformats-officedocument.extended-properties+xml")},
      {"custom properties of the main document's relationships are not looked at", "",
       Relationship("r1", kT + "custom-properties", "custom.xml"),
       TypedOverride("/docProps/custom.xml", kCt + "custom-properties+xml"), pe::kCustomProperties,
       u"/docProps/custom.xml", Row(u"application/vnd.openxmlformats-officedocument.custom-properties+xml")},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Entry> entries = {
        {"[Content_Types].xml", ContentTypes(MainOverride() + c.overrides)},
        {"_rels/.rels", Relationships(Relationship("rId1", OfficeDocumentType(), "word/document.xml") + c.packageRels)},
        {"word/document.xml", Doc("x")},
    };
    // The relationships of a part lie in a _rels directory beside it, under the part's name with
    // .rels added. An empty documentRels leaves the part out altogether, which is a different case
    // from a list without entries.
    if (!c.documentRels.empty()) entries.push_back({"word/_rels/document.xml.rels", Relationships(c.documentRels)});
    const std::string package = StoredZip(entries);
    OpenedPackage opened(package, Through::kLocateParts);
    ASSERT_EQ(opened.code, 0u);
    EXPECT_EQ(Narrow(opened->parts[c.entry].name), Narrow(c.partName));
    EXPECT_EQ(opened->parts[c.entry].contentType, c.contentType);
    // A part named but missing from the ZIP is read as absent by the steps that exist.
    EXPECT_EQ(ImportBlock(package).code, 0);
  }
}

// ---- relationship records and their targets

struct RecordCase {
  // Serves as the relationship's Id, as the key for the lookup and as the name of the case in a
  // failure, so it has to be unique.
  const char* id;
  std::string attributes;  // Target and TargetMode as written
  std::u16string target;   // as kept
  uint32_t targetMode;
  const char16_t* resolved;  // the part name from /word/document.xml; null: not asked
};

TEST(Relationships, RecordsAndTheirTargets) {
  // Backslashes are turned when the record is kept, before any resolving. NULL and null mean no
  // target, but Null is an ordinary name. The mode is matched in its exact letter case: a missing
  // TargetMode is Internal, while external, Linked and an empty value are all Other.
  const RecordCase cases[] = {
      {"up-one-directory", "Target=\"../media/image1.png\"", u"../media/image1.png", qo::kTargetModeInternal,
       u"/media/image1.png"},
      {"beside-the-part", "Target=\"media/image1.png\"", u"media/image1.png", qo::kTargetModeInternal,
       u"/word/media/image1.png"},
      {"backslashes", "Target=\"..\\media\\image1.png\"", u"../media/image1.png", qo::kTargetModeInternal,
       u"/media/image1.png"},
      {"absolute", "Target=\"/media/image1.png\"", u"/media/image1.png", qo::kTargetModeInternal,
       u"/media/image1.png"},
      {"NULL", "Target=\"NULL\"", u"", qo::kTargetModeInternal, u""},
      {"null", "Target=\"null\"", u"", qo::kTargetModeInternal, u""},
      {"Null-is-a-name", "Target=\"Null\"", u"Null", qo::kTargetModeInternal, u"/word/Null"},
      {"no-target", "", u"", qo::kTargetModeInternal, u""},
      {"mode-Internal", "Target=\"a.png\" TargetMode=\"Internal\"", u"a.png", qo::kTargetModeInternal,
       u"/word/a.png"},
      {"mode-External", "Target=\"https://example.com/a.png\" TargetMode=\"External\"", u"https://example.com/a.png",
       qo::kTargetModeExternal, nullptr},
      {"mode-external", "Target=\"a.png\" TargetMode=\"external\"", u"a.png", qo::kTargetModeOther, nullptr},
      {"mode-Linked", "Target=\"a.png\" TargetMode=\"Linked\"", u"a.png", qo::kTargetModeOther, nullptr},
      {"mode-empty", "Target=\"a.png\" TargetMode=\"\"", u"a.png", qo::kTargetModeOther, nullptr},
  };
  std::string rels;
  for (const RecordCase& c : cases) {
    // The element is put together by hand because the attributes are taken as written; one case
    // has no Target at all.
    rels += std::string("<Relationship Id=\"") + c.id + "\" Type=\"" + kT + "image\" " + c.attributes + "/>";
  }
  OpenedPackage opened(Package(Doc("x"), {{"word/_rels/document.xml.rels", Relationships(rels)}}),
                       Through::kLocateParts);
  ASSERT_EQ(opened.code, 0u);
  EXPECT_EQ(opened->relsPart, qo::kRelsMainDocument);
  // The count shows that no record is dropped for an empty target or a strange mode; such records
  // stay and can be found by their Id.
  ASSERT_EQ(opened->partRelationships.size(), std::size(cases));
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.id);
    const qo::RelationshipRecord* r = nullptr;
    const std::string id = c.id;
    ASSERT_TRUE(opened->FindRelationship(std::u16string(id.begin(), id.end()), r));
    EXPECT_EQ(Narrow(r->target), Narrow(c.target));
    EXPECT_EQ(r->targetMode, c.targetMode);
    EXPECT_EQ(r->type, qo::FindRelationshipType(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"));
    if (c.resolved) {
      // ResolveTargetName changes its argument in place, so it works on a copy and the record
      // keeps the target as read. An empty target stays empty and does not become the directory.
      std::u16string name = r->target;
      opened->ResolveTargetName(name);
      EXPECT_EQ(Narrow(name), Narrow(c.resolved));
    }
  }
}

TEST(Relationships, DroppedRecordsAndLookups) {
  const std::string image = kT + "image";
  // Seven relationships, of which three are kept. An unknown type, an empty Id, a missing Id and
  // an element of another namespace each drop one. A repeated Id drops nothing: both records stay
  // in the list and the lookup returns the first.
  const std::string rels =
      Relationship("rId1", image, "first.png") + Relationship("rId1", image, "second.png") +
      Relationship("rId2", kT + "no-such-type", "unknown.png") + Relationship("", image, "no-id.png") +
      "<Relationship Type=\"" + image + "\" Target=\"absent-id.png\"/>" +
      "<x:Relationship xmlns:x=\"urn:other\" Id=\"rId3\" Type=\"" + image + "\" Target=\"other-ns.png\"/>" +
      Relationship("rId4", image, "fourth.png");
  OpenedPackage opened(Package(Doc("x"), {{"word/_rels/document.xml.rels", Relationships(rels)}}),
                       Through::kLocateParts);
  ASSERT_EQ(opened.code, 0u);
  std::vector<std::string> targets;
  for (const qo::RelationshipRecord& r : opened->partRelationships) targets.push_back(Narrow(r.target));
  EXPECT_EQ(targets, (std::vector<std::string>{"first.png", "second.png", "fourth.png"}));
  const qo::RelationshipRecord* r = nullptr;
  ASSERT_TRUE(opened->FindRelationship(u"rId1", r));
  EXPECT_EQ(Narrow(r->target), "first.png") << "the first record of an Id";
  EXPECT_FALSE(opened->FindRelationship(u"RID1", r)) << "Ids are matched in their letter case";
  // A failed lookup also clears the pointer, which still held the rId1 record here, so a caller
  // cannot go on with an old result.
  EXPECT_EQ(r, nullptr);
  EXPECT_FALSE(opened->FindRelationship(u"rId2", r));
  EXPECT_FALSE(opened->FindRelationship(u"rId3", r));
  // The one entry here is the package's own relationship; the three records of the main document
  // are not mixed into it.
  EXPECT_EQ(opened->packageRelationships.size(), 1u) << "the package's own list is apart";
}

TEST(Relationships, RecordsAddedAfterALookupAreFound) {
  const std::string image = kT + "image";
  OpenedPackage opened(
      Package(Doc("x"), {{"word/_rels/document.xml.rels",
                          Relationships(Relationship("rId1", image, "first.png") + Relationship("rId2", image, "b.png"))}}),
      Through::kLocateParts);
  ASSERT_EQ(opened.code, 0u);
  const qo::RelationshipRecord* r = nullptr;
  // Both a hit and a miss come before the list grows. Whatever the lookup remembers from them must
  // not hide the records added afterwards.
  ASSERT_TRUE(opened->FindRelationship(u"rId2", r));
  EXPECT_FALSE(opened->FindRelationship(u"rId0", r));
  qo::RelationshipRecord later;
  later.type = qo::FindRelationshipType(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");
  // Added last, yet its Id sorts before the others, so a lookup that relied on an order set up
  // earlier would miss it.
  later.id = u"rId0";
  later.target = u"later.png";
  opened->partRelationships.push_back(later);
  later.id = u"rId1";
  later.target = u"second.png";
  // The second rId1 must not displace the first. The pointer r is looked up again after the
  // additions, since a growing list may move its records.
  opened->partRelationships.push_back(later);
  ASSERT_TRUE(opened->FindRelationship(u"rId0", r)) << "a record read after a lookup";
  EXPECT_EQ(Narrow(r->target), "later.png");
  ASSERT_TRUE(opened->FindRelationship(u"rId1", r));
  EXPECT_EQ(Narrow(r->target), "first.png") << "still the first record of an Id";
}

TEST(Relationships, ARelationshipsPartWithAnotherRootHasNone) {
  // Only the root's namespace is wrong; the XML itself is well formed. Such a part counts as
  // having no relationships, and opening still succeeds with code 0.
  const std::string rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"urn:other\">" +
                           Relationship("rId1", kT + "image", "a.png") + "</Relationships>";
  OpenedPackage opened(Package(Doc("x"), {{"word/_rels/document.xml.rels", rels}}), Through::kLocateParts);
  ASSERT_EQ(opened.code, 0u);
  EXPECT_TRUE(opened->partRelationships.empty());
}

TEST(Relationships, AMalformedRelationshipsPartIsCorruptData) {
  // Cutting the text after 120 bytes leaves the root element unclosed. Unlike a wrong root this is
  // an error, code 2, both when the parts are located and in a full import.
  const std::string rels = Relationships(Relationship("rId1", kT + "image", "a.png")).substr(0, 120);
  OpenedPackage opened(Package(Doc("x"), {{"word/_rels/document.xml.rels", rels}}), Through::kLocateParts);
  EXPECT_EQ(opened.code, 2u);
  EXPECT_EQ(ImportBlock(Package(Doc("x"), {{"word/_rels/document.xml.rels", rels}})).code, 2);
}

// ---- the relationship parts' extension

struct ExtensionCase {
  const char* name;
  std::string types;  // the whole of [Content_Types].xml
  // The parts of the package apart from [Content_Types].xml, which the test puts in front of them.
  std::vector<Entry> entries;
  // As the importer keeps it, with the leading dot and in small letters.
  std::u16string extension;
  std::u16string mainName;
  std::u16string stylesName;
};

// Takes a list with commas and writes one Default of the relationships type for each item, in the
// order given, because the first one is to win.
std::string TypesWithRelsExtension(const std::string& extensions) {
  std::string defaults;
  for (size_t at = 0; at < extensions.size();) {
    // At the last item find returns npos, which min turns into the end of the string. For
    // "XREL,yrel" the items end at 4 and 9; at then becomes 10, past the length of 9, and the loop
    // stops.
    const size_t end = std::min(extensions.find(',', at), extensions.size());
    defaults += "<Default Extension=\"" + extensions.substr(at, end - at) +
                "\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";
    at = end + 1;
  }
  return "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
         defaults + "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
}

TEST(Relationships, TheExtensionOfRelationshipParts) {
  const std::string office = OfficeDocumentType();
  const std::string styles = kT + "styles";
  auto rels = [](const std::string& type, const std::string& target) {
    return Relationships(Relationship("rId1", type, target));
  };
  // Packages hold relationship parts of both extensions with different targets, so the names found
  // tell which part was read. A present _rels/.rels decides for .rels whatever the content types
  // say. Without it the first Default of the relationships type counts, and without such a Default
  // it is .rels again. In that last case _rels/.xrel is ignored and the main document comes from
  // its Override.
  const ExtensionCase cases[] = {
      {"the content types' extension, when _rels/.rels is missing",
       TypesWithRelsExtension("xrel"),
       {{"_rels/.xrel", rels(office, "word/main.xml")},
        {"word/main.xml", Doc("x")},
        {"word/_rels/main.xml.xrel", rels(styles, "s2.xml")},
        {"word/_rels/main.xml.rels", rels(styles, "s1.xml")}},
       u".xrel",
       u"/word/main.xml",
       u"/word/s2.xml"},
      {"_rels/.rels, when it is there, whatever the content types say",
       TypesWithRelsExtension("xrel"),
       {{"_rels/.rels", rels(office, "word/a.xml")},
        {"_rels/.xrel", rels(office, "word/b.xml")},
        {"word/a.xml", Doc("x")},
        {"word/_rels/a.xml.rels", rels(styles, "s1.xml")},
        {"word/_rels/a.xml.xrel", rels(styles, "s2.xml")}},
       u".rels",
       u"/word/a.xml",
       u"/word/s1.xml"},
      {"the first Default of the relationships type, in small letters",
       TypesWithRelsExtension("XREL,yrel"),
       {{"_rels/.xrel", rels(office, "word/main.xml")},
        {"_rels/.yrel", rels(office, "word/other.xml")},
        {"word/main.xml", Doc("x")},
        {"word/_rels/main.xml.xrel", rels(styles, "s2.xml")}},
       u".xrel",
       u"/word/main.xml",
       u"/word/s2.xml"},
      {"no Default of the relationships type: .rels",
       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
           MainOverride("/word/b.xml") + "</Types>",
       {{"_rels/.xrel", rels(office, "word/a.xml")},
        {"word/b.xml", Doc("x")},
        {"word/_rels/b.xml.rels", rels(styles, "s1.xml")}},
       u".rels",
       u"/word/b.xml",
       u"/word/s1.xml"},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Entry> entries = {{"[Content_Types].xml", c.types}};
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    const std::string package = StoredZip(entries);
    OpenedPackage opened(package, Through::kLocateParts);
    ASSERT_EQ(opened.code, 0u);
    EXPECT_EQ(Narrow(opened->relsExtension), Narrow(c.extension));
    EXPECT_EQ(Narrow(opened->parts[qo::part_entry::kMainDocument].name), Narrow(c.mainName));
    // The styles name comes from the main document's own relationship part, so this checks that
    // the extension chosen for the package is used there as well.
    EXPECT_EQ(Narrow(opened->parts[qo::part_entry::kStyles].name), Narrow(c.stylesName));
    // The styles parts are named but not in the package, and the import still has to succeed.
    EXPECT_EQ(ImportBlock(package).code, 0);
  }
}

}  // namespace
}  // namespace zvtest
