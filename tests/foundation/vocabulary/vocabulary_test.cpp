// The vocabulary tables: order, counts, the ids handlers rely on, and the namespace rows.
#include "foundation/vocabulary/vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/wordtables.h"

namespace qo {
namespace {

// Pins the tables first as a whole, by row count, strict order and a hash of their contents, and
// then by single rows and ids. A row's position is part of the ids, so inserting or dropping a row
// shifts each id after it; the counts, hashes and row numbers here then have to change together.
// Narrow makes names printable for failure messages; it reads up to the first 0 unit and needs a
// pointer that is not null.
std::string Narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += static_cast<char>(*s < 0x80 ? *s : '?');
  return out;
}

// Strictly ascending by unsigned 16-bit units (std::u16string compares that way).
void ExpectSortedUnique(const char16_t* const* table, u32 rows, u32 expected, const char* what) {
  // A wrong count is reported and the rows are still checked, since the loop runs on the table's
  // own count.
  EXPECT_EQ(rows, expected) << what;
  std::set<std::u16string> seen;
  for (u32 i = 0; i < rows; ++i) {
    // Building a string from null is undefined, so this stops the function first; the caller still
    // goes on to the next table.
    ASSERT_NE(table[i], nullptr) << what << " row " << i;
    seen.insert(table[i]);
    if (i > 0) {
      // Capitals sort before small letters in this order, which is why AlternateContent is the
      // first element and zvVer the last.
      EXPECT_LT(std::u16string(table[i - 1]), std::u16string(table[i]))
          << what << " rows " << i - 1 << " and " << i << ": " << Narrow(table[i]);
    }
  }
  // Catches equal rows that are not neighbours, which the pairwise check misses once the order is
  // broken.
  EXPECT_EQ(seen.size(), rows) << what;
}

TEST(Vocabulary, TablesAreSortedUniqueAndComplete) {
  ExpectSortedUnique(ElementNameTable, kElementNameRows, 568, "elements");
  ExpectSortedUnique(AttributeNameTable, kAttributeNameRows, 440, "attributes");
  ExpectSortedUnique(ContentTypeTable, kContentTypeRows, 84, "content types");
  ExpectSortedUnique(RelationshipTypeTable, kRelationshipTypeRows, 153, "relationship types");
  ExpectSortedUnique(BorderStyleTable, kBorderStyleRows, 199, "border styles");
  const char16_t* uris[kNamespaceRows];
  // The namespace table holds records, so their URI pointers are gathered into the plain array
  // that the checker takes.
  for (u32 i = 0; i < kNamespaceRows; ++i) uris[i] = NamespaceTable[i].uri;
  ExpectSortedUnique(uris, kNamespaceRows, 81, "namespaces");
}

// FNV-1a over every unit of every row, each row closed by a 0 unit: a renamed,
// dropped or reordered row changes the fingerprint even when the order stays sorted.
u64 Fingerprint(const char16_t* const* table, u32 rows) {
  u64 h = 0xcbf29ce484222325ull;
  auto mix = [&h](char16_t unit) {
    // Takes a whole 16-bit unit in one step, so a byte-wise FNV-1a over the same text gives other
    // values.
    h ^= unit;
    h *= 0x100000001b3ull;
  };
  for (u32 i = 0; i < rows; ++i) {
    for (const char16_t* p = table[i]; *p; ++p) mix(*p);
    // Without the closing unit, rows "ab", "c" and rows "a", "bc" would hash alike.
    mix(0);
  }
  return h;
}

// A deliberate change to a table needs its new constant here, even if the row count stays the
// same.
TEST(Vocabulary, TableContentsArePinned) {
  EXPECT_EQ(Fingerprint(ElementNameTable, kElementNameRows), 0x6c28285199d8914cull);
  EXPECT_EQ(Fingerprint(AttributeNameTable, kAttributeNameRows), 0x81ad58851aa9858cull);
  EXPECT_EQ(Fingerprint(ContentTypeTable, kContentTypeRows), 0x8da41c8e1f6cd350ull);
  EXPECT_EQ(Fingerprint(RelationshipTypeTable, kRelationshipTypeRows), 0x91bd9460f5da1abcull);
  EXPECT_EQ(Fingerprint(BorderStyleTable, kBorderStyleRows), 0xd13542f7a9466a7eull);
  const char16_t* uris[kNamespaceRows];
  const char16_t* prefixes[kNamespaceRows];
  for (u32 i = 0; i < kNamespaceRows; ++i) {
    uris[i] = NamespaceTable[i].uri;
    // A missing prefix is hashed as an empty row, so it keeps its place in the sequence and null
    // is not read.
    prefixes[i] = NamespaceTable[i].prefix ? NamespaceTable[i].prefix : u"";
  }
  EXPECT_EQ(Fingerprint(uris, kNamespaceRows), 0x4ae4ca8699b96852ull);
  EXPECT_EQ(Fingerprint(prefixes, kNamespaceRows), 0x3480214e3d104bceull);
}

TEST(Vocabulary, KnownIds) {
  EXPECT_EQ(kNsMc, 49u);
  // An id is the namespace row times 0x10000 plus the name's row: 49 is 0x31, so row 0 gives
  // 0x310000 and Requires, in row 14, gives 0x31000E.
  EXPECT_EQ(ElementIdOf(kNsMc, u"AlternateContent"), 0x310000u);
  EXPECT_EQ(ElementIdOf(kNsMc, u"Choice"), 0x310002u);
  EXPECT_EQ(ElementIdOf(kNsMc, u"Fallback"), 0x310004u);
  EXPECT_EQ(AttributeIdOf(kNsMc, u"Requires"), 0x31000Eu);
  EXPECT_EQ(AttributeIdOf(kNsW, u"val"), 0x4301A3u);
  // The same name keeps its row, 0x1A3, in both namespaces; only the upper part changes, from 0x43
  // to 0x15.
  EXPECT_EQ(AttributeIdOf(kNsStrictW, u"val"), 0x1501A3u);
  EXPECT_EQ(ElementRow(u"anchor"), 33u);
  struct Case {
    const char16_t* name;
    u32 row;
  } attributes[] = {{u"ContentType", 0}, {u"Extension", 2}, {u"Id", 4},     {u"PartName", 8},
                    {u"Requires", 14},   {u"Target", 16},   {u"TargetMode", 17}, {u"Type", 18},
                    {u"val", 419},       {u"xmlns", 435}};
  for (const Case& c : attributes) EXPECT_EQ(FindAttributeRow(c.name), static_cast<i32>(c.row)) << Narrow(c.name);
  EXPECT_EQ(kXmlnsAttributeRow, 435u);
  // Splits the id of val back into namespace row 67 and name row 419.
  EXPECT_EQ(IdNamespace(0x4301A3), 0x43u);
  EXPECT_EQ(IdRow(0x4301A3), 0x1A3u);
}

TEST(Vocabulary, LookupsAreExactAndCaseSensitive) {
  EXPECT_EQ(FindAttributeRow(u"Val"), -1);
  EXPECT_EQ(FindElementRow(u"Anchor"), -1);
  EXPECT_EQ(FindElementRow(u""), -1);
  EXPECT_EQ(FindElementRow(u"AAA"), -1);  // below the first row
  EXPECT_EQ(FindElementRow(u"zzz"), -1);  // above the last row
  EXPECT_EQ(FindElementRow(u"AlternateContent"), 0);
  EXPECT_EQ(FindElementRow(u"zvVer"), 567);
  // The view is two units long, p and a NUL. A lookup that stopped at the NUL would see only "p".
  EXPECT_EQ(FindElementRow(std::u16string_view(u"p\0", 2)), -1);
  for (u32 i = 0; i < kElementNameRows; ++i) EXPECT_EQ(FindElementRow(ElementNameTable[i]), static_cast<i32>(i));
  for (u32 i = 0; i < kAttributeNameRows; ++i) EXPECT_EQ(FindAttributeRow(AttributeNameTable[i]), static_cast<i32>(i));
  for (u32 i = 0; i < kNamespaceRows; ++i) {
    EXPECT_EQ(FindNamespaceRow(NamespaceTable[i].uri), static_cast<i32>(i));
    // Searches the records in place, with the record size as the step from one keyword to the
    // next.
    EXPECT_EQ(FindKeywordInRecords(NamespaceTable[i].uri, NamespaceTable, sizeof(NamespaceRecord),
                                   kNamespaceRows),
              static_cast<i32>(i));
  }
  // One letter short and one slash too long: neither a prefix nor an extension of a URI matches.
  EXPECT_EQ(FindNamespaceRow(u"http://schemas.openxmlformats.org/wordprocessingml/2006/mai"), -1);
  EXPECT_EQ(FindNamespaceRow(u"http://schemas.openxmlformats.org/wordprocessingml/2006/main/"), -1);
}

TEST(Vocabulary, NamespaceRowsAndPrefixes) {
  struct Case {
    u32 row;
    const char16_t* uri;
    // Null marks a namespace without a prefix of its own.
    const char16_t* prefix;
  } cases[] = {
      {kNsStrictA, u"http://purl.oclc.org/ooxml/drawingml/main", u"a"},
      {kNsStrictW, u"http://purl.oclc.org/ooxml/wordprocessingml/main", u"w"},
      {kNsA, u"http://schemas.openxmlformats.org/drawingml/2006/main", u"a"},
      {kNsWp, u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", u"wp"},
      {kNsW, u"http://schemas.openxmlformats.org/wordprocessingml/2006/main", u"w"},
      {kNsR, u"http://schemas.openxmlformats.org/officeDocument/2006/relationships", u"r"},
      {kNsMc, u"http://schemas.openxmlformats.org/markup-compatibility/2006", u"mc"},
      {kNsContentTypes, u"http://schemas.openxmlformats.org/package/2006/content-types", nullptr},
      {kNsPackageRelationships, u"http://schemas.openxmlformats.org/package/2006/relationships", nullptr},
      {kNsW14, u"http://schemas.microsoft.com/office/word/2010/wordml", u"w14"},
      {kNsZv19, u"http://schemas.zv.example/zv/1900", u"zv19"},
      {kNsZv26, u"http://schemas.zv.example/zv/2600", u"zv26"},
      {kNsXml, u"http://www.w3.org/XML/1998/namespace", u"xml"},
      {kNsV, u"urn:schemas-microsoft-com:vml", u"v"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(NamespaceTable[c.row].uri), c.uri) << Narrow(c.uri);
    if (c.prefix == nullptr) {
      EXPECT_EQ(NamespacePrefix(c.row), nullptr) << Narrow(c.uri);
    } else {
      // Has to stop the test on null, because the next line builds a string from the pointer.
      ASSERT_NE(NamespacePrefix(c.row), nullptr) << Narrow(c.uri);
      EXPECT_EQ(std::u16string(NamespacePrefix(c.row)), c.prefix) << Narrow(c.uri);
    }
  }
  // The rows as listed, role by role.
  const u32 listed[] = {kNsStrictChart, kNsStrictW, kNsDcmiType, kNsDcTerms, kNsA15, kNsW16du,
                        kNsChart, kNsWp, kNsMc, kNsBibliography, kNsS, kNsContentTypes,
                        kNsCoreProperties, kNsW, kNsZv19, kNsZv26, kNsXmlns, kNsXml, kNsVmlExcel,
                        kNsV};
  const u32 rows[] = {0, 21, 22, 24, 25, 40, 41, 48, 49, 50, 59, 60, 62, 67, 68, 72, 73, 75, 76, 80};
  // Both lists go by position and must stay equally long, since the loop is bounded by rows alone.
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(listed[i], rows[i]) << i;
  // The same prefix at each Strict row and its Transitional partner.
  const std::pair<u32, u32> partners[] = {{kNsStrictA, kNsA}, {kNsStrictPic, kNsPic},
                                          {kNsStrictWp, kNsWp}, {kNsStrictVt, kNsVt},
                                          {kNsStrictR, kNsR},   {kNsStrictS, kNsS},
                                          {kNsStrictW, kNsW}};
  // Partners lie far apart, as with rows 21 and 67 for w, so nothing in the table's order ties
  // their prefixes together.
  for (auto [strict, transitional] : partners) {
    EXPECT_EQ(std::u16string(NamespacePrefix(strict)), std::u16string(NamespacePrefix(transitional)));
  }
  int withPrefix = 0;
  for (u32 i = 0; i < kNamespaceRows; ++i) withPrefix += NamespacePrefix(i) != nullptr;
  // Fewer than half of the 81 rows have a prefix, so callers must expect null.
  EXPECT_EQ(withPrefix, 40);
  // One past the last row gives null instead of reading beyond the table.
  EXPECT_EQ(NamespacePrefix(kNamespaceRows), nullptr);
}

TEST(Vocabulary, PackageTables) {
  EXPECT_EQ(ContentTypeRow(u"image/png"), 63u);
  EXPECT_EQ(ContentTypeRow(u"application/xml"), 42u);
  EXPECT_EQ(ContentTypeRow(u"text/xml"), 83u);
  // The Find functions answer a miss with -1, and here the case of PNG alone is enough for one.
  EXPECT_EQ(FindContentType(u"image/PNG"), -1);
  // The type is given as a base and a tail; the same tail under another base is a different row.
  EXPECT_EQ(RelationshipTypeRow(kTransitionalRelationshipBase, u"image"), 112u);
  EXPECT_EQ(RelationshipTypeRow(kTransitionalRelationshipBase, u"customXml"), 91u);
  EXPECT_EQ(RelationshipTypeRow(kStrictRelationshipBase, u"xmlMaps"), 64u);
  // The row is found under exactly this spelling, extra t included.
  EXPECT_EQ(RelationshipTypeRow(u"http://schemas.microsoft.com/office/2006/relationships/",
                                u"stylesWithtEffects"),
            68u);
  // Takes the full URI. The small d in officedocument belongs to this row's text and must stay, as
  // matching is exact.
  EXPECT_EQ(FindRelationshipType(u"http://schemas.openxmlformats.org/officedocument/2006/"
                                 u"relationships/metadata/core-properties"),
            147);
  // A tail may itself contain a slash. Row 152 is the last of the 153.
  EXPECT_EQ(RelationshipTypeRow(kPackageRelationshipBase, u"metadata/thumbnail"), 152u);
  EXPECT_EQ(BorderStyleRow(u"double"), 61u);
  EXPECT_EQ(BorderStyleRow(u"nil"), 108u);
  EXPECT_EQ(BorderStyleRow(u"none"), 109u);
  EXPECT_EQ(BorderStyleRow(u"single"), 143u);
  EXPECT_EQ(BorderStyleRow(u"thick"), 156u);
  EXPECT_EQ(BorderStyleRow(u"triple"), 183u);
  EXPECT_EQ(FindBorderStyle(u"Single"), -1);
}

}  // namespace
}  // namespace qo
