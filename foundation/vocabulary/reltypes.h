// The relationship types of package relationships; a relationship's type travels as its row.
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

// Turns relationship-type URIs into small row numbers and back, so that other code can compare and
// store a type as an integer. A URI read at run time goes through FindRelationshipType, which
// answers -1 for one that is not listed; a type known in advance is named by a base and a suffix
// in RelationshipTypeRow, which the compiler resolves with the same lookup. Both share one sorted
// table, so their rows agree within a build. Indexing the table with a valid row gives the URI
// back. This count must change together with the list: too many entries do not compile, too few
// leave null pointers at the end.
inline constexpr u32 kRelationshipTypeRows = 153;

// Sorted ascending by UTF-16 code units of the whole URI.
inline constexpr const char16_t* RelationshipTypeTable[kRelationshipTypeRows] = {
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/aFChunk",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/attachedTemplate",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/audio",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/chart",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/chartsheet",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/commentAuthors",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/comments",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/connections",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/control",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/customProperties",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/customProperty",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/customXml",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/customXmlProps",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/diagramColors",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/diagramData",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/diagramLayout",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/diagramQuickStyle",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/dialogsheet",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/drawing",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/endnotes",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/externalLink",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/externalLinkPath",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/font",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/fontTable",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/footer",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/footnotes",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/frame",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/glossaryDocument",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/handoutMaster",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/header",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/hyperlink",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/image",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/mailMergeHeaderSource",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/mailMergeSource",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/metadata/thumbnail",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/notesMaster",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/notesSlide",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/numbering",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/oleObject",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/package",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/pivotCacheDefinition",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/pivotCacheRecords",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/pivotTable",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/printerSettings",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/queryTable",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/revisionHeaders",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/revisionLog",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/settings",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/sharedStrings",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/sheetMetadata",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/styles",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/subDocument",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/table",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/tableSingleCells",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/theme",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/themeOverride",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/transform",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/usernames",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/video",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/volatileDependencies",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/webSettings",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet",
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/xmlMaps",
    u"http://schemas.microsoft.com/office/2006/relationships/activeXControlBinary",
    u"http://schemas.microsoft.com/office/2006/relationships/attachedToolbars",
    u"http://schemas.microsoft.com/office/2006/relationships/keyMapCustomizations",
    u"http://schemas.microsoft.com/office/2006/relationships/stylesWithtEffects",
    u"http://schemas.microsoft.com/office/2006/relationships/ui/extensibility",
    u"http://schemas.microsoft.com/office/2006/relationships/ui/userCustomization",
    u"http://schemas.microsoft.com/office/2006/relationships/vbaProject",
    u"http://schemas.microsoft.com/office/2007/relationships/hdphoto",
    u"http://schemas.microsoft.com/office/2007/relationships/stylesWithEffects",
    u"http://schemas.microsoft.com/office/2007/relationships/ui/extensibility",
    u"http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
    u"http://schemas.microsoft.com/office/2011/relationships/people",
    u"http://schemas.microsoft.com/office/2016/09/relationships/commentsIds",
    u"http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/aFChunk",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/audio",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/commentAuthors",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/connections",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/control",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customProperty",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramColors",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramLayout",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramQuickStyle",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/dialogsheet",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLink",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLinkPath",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/font",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/frame",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/glossaryDocument",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/handoutMaster",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/mailMergeHeaderSource",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/mailMergeSource",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/metadata/core-properties",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesMaster",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/package",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheDefinition",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheRecords",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotTable",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/queryTable",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/recipientData",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/revisionHeaders",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/revisionLog",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sheetMetadata",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/subDocument",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/tableSingleCells",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/themeOverride",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/transform",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/usernames",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/video",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/volatileDependencies",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/webSettings",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/xmlMaps",
    u"http://schemas.openxmlformats.org/officedocument/2006/relationships/metadata/core-properties",
    u"http://schemas.openxmlformats.org/package/2006/relationships/digital-signature/certificate",
    u"http://schemas.openxmlformats.org/package/2006/relationships/digital-signature/origin",
    u"http://schemas.openxmlformats.org/package/2006/relationships/digital-signature/signature",
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail",
};

// The family bases the names of the table are written under.
inline constexpr std::u16string_view kStrictRelationshipBase =
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/";
// The transitional names fill rows 79 to 146, the strict ones rows 0 to 64, so one kind of
// relationship usually has two rows: image is 112 here and 32 under the strict base. Code that
// accepts both families must test both rows. The suffixes do not always match either:
// custom-properties and extended-properties here are customProperties and extendedProperties under
// the strict base, so swapping the base alone does not translate every type. Some names, such as
// vmlDrawing and calcChain, are listed only in this family. The closing slash belongs to the base,
// so a name is passed without one.
inline constexpr std::u16string_view kTransitionalRelationshipBase =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Rows 148 to 152 are written under this base: three digital-signature types, then
// metadata/core-properties and metadata/thumbnail. A name may therefore contain a slash of its
// own. The core-properties suffix also exists under the transitional base, where it is row 115
// instead of 151, and thumbnail also exists under the strict base as row 35. The rows of the
// schemas.microsoft.com types, 65 to 78, start with none of the three bases, so naming one at
// compile time takes a base spelled out by the caller.
inline constexpr std::u16string_view kPackageRelationshipBase =
    u"http://schemas.openxmlformats.org/package/2006/relationships/";

// The row of a relationship-type URI, or -1.
constexpr i32 FindRelationshipType(std::u16string_view uri) {
  // The last argument asks for an exact, case-sensitive match, and this table needs it: rows 115
  // and 147 differ only in the D of officeDocument against officedocument, so ignoring case would
  // make them duplicates. The whole URI has to match, so a bare suffix such as image gives -1, as
  // does an empty view. Test for -1 before casting to u32, because the cast turns it into
  // 0xFFFFFFFF, far beyond the last row, 152. Rows shift when a URI is inserted in its sorted
  // place, so a row number is only meaningful with the table it came from.
  return FindKeywordN(uri, RelationshipTypeTable, kRelationshipTypeRows, false);
}

// Compile-time row of base + name, which must be in the table:
// RelationshipTypeRow(kTransitionalRelationshipBase, u"image").
consteval u32 RelationshipTypeRow(std::u16string_view base, std::u16string_view name) {
  // A scratch buffer that exists only while the compiler evaluates the call; the result is a
  // number, so no pointer into it gets out. Filling it with zeros gives every unit a defined value
  // before the two copies. The size leaves ample room: the transitional base has 68 units, so
  // image makes 73, and the package base with digital-signature/certificate makes 61 + 29 = 90.
  char16_t uri[160] = {};
  // Must come before the copies, which do not check bounds themselves. The longest accepted URI
  // has 159 units, which always leaves the last unit zero; with the transitional base that allows
  // a name of up to 91. If a longer type is added, this limit and the buffer size have to grow
  // together.
  if (base.size() + name.size() >= 160) throw "relationship type too long";
  // Copies the base unit by unit from index 0. No separator is added between the two parts, so a
  // base without its closing slash would give a URI that is not in the table, and the call would
  // fail to compile.
  for (size_t i = 0; i < base.size(); ++i) uri[i] = base[i];
  // Continues right where the base ended: for the transitional base and image, the i goes to index
  // 68 and the e to index 72. An empty name copies nothing and leaves the bare base, which is not
  // a row of the table and is refused below.
  for (size_t i = 0; i < name.size(); ++i) uri[base.size() + i] = name[i];
  // The view carries its length explicitly, so the zeros after the text are not part of the word
  // looked up; a view over all 160 units would match no row. Going through the run-time lookup
  // means that a constant made here and a URI read from a package get the same row for the same
  // text.
  i32 row = FindRelationshipType(std::u16string_view(uri, base.size() + name.size()));
  // A throw reached in a consteval function makes the call ill-formed, so a misspelt name, or a
  // name paired with the wrong family, is a compile error at the place of use. For example,
  // vmlDrawing with the strict base is refused, because that family has no such row. No exception
  // handling is needed by callers.
  if (row < 0) throw "not a relationship type of the table";
  // The sign check above makes this cast lossless. The value lies between 0 and 152 and is a
  // constant expression, so it can serve as a case label or a template argument, and it can be
  // compared with a FindRelationshipType result once that is known not to be -1.
  return static_cast<u32>(row);
}

}  // namespace qo
