// Element, attribute and namespace names as numbers: an ElementId packs the namespace
// row and the local-name row, and handlers compare ids built here at compile time.
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/attributenames.h"
#include "foundation/vocabulary/elementnames.h"
#include "foundation/vocabulary/namespacetable.h"
#include "platform/winapi.h"

namespace qo {

using ElementId = u32;

// Namespace values of the reading core besides the rows: a name without namespace URI
// and a URI that is not in the table. A local name absent from its table has row -1.
constexpr u32 kNoNamespace = 0xFFFFFFFE;
constexpr u32 kUnknownNamespace = 0xFFFFFFFF;
constexpr i32 kUnknownNameRow = -1;

constexpr ElementId MakeElementId(u32 ns, u32 row) { return ns << 16 | row; }
constexpr u32 IdNamespace(ElementId id) { return id >> 16; }
constexpr u32 IdRow(ElementId id) { return id & 0xFFFF; }

// Rows of counted names, or -1 (exact, case-sensitive).
constexpr i32 FindElementRow(std::u16string_view name) {
  return FindKeywordN(name, ElementNameTable, kElementNameRows, false);
}
constexpr i32 FindAttributeRow(std::u16string_view name) {
  return FindKeywordN(name, AttributeNameTable, kAttributeNameRows, false);
}
constexpr i32 FindNamespaceRow(std::u16string_view uri) {
  i64 lo = -1;
  i64 hi = kNamespaceRows;
  while (hi - lo >= 2) {
    i64 mid = (lo + hi) / 2;
    int c = keyword_detail::CompareCounted(uri.data(), uri.size(), NamespaceTable[mid].uri,
                                           false, false);
    if (c == 0) return static_cast<i32>(mid);
    if (c == keyword_detail::kNoMatch) return -1;
    if (c > 0) lo = mid; else hi = mid;
  }
  return -1;
}

// Compile-time rows of names that must be in the tables: ElementRow(u"anchor").
consteval u32 ElementRow(std::u16string_view name) {
  i32 row = FindElementRow(name);
  if (row < 0) throw "not an element name of the table";
  return static_cast<u32>(row);
}
consteval u32 AttributeRow(std::u16string_view name) {
  i32 row = FindAttributeRow(name);
  if (row < 0) throw "not an attribute name of the table";
  return static_cast<u32>(row);
}
consteval u32 NamespaceRow(std::u16string_view uri) {
  i32 row = FindNamespaceRow(uri);
  if (row < 0) throw "not a namespace of the table";
  return static_cast<u32>(row);
}

// The namespace rows by role. Strict rows are named kNsStrict...; their Transitional
// partners carry the plain name.
inline constexpr u32 kNsStrictChart = NamespaceRow(u"http://purl.oclc.org/ooxml/drawingml/chart");
inline constexpr u32 kNsStrictChartDrawing =
    NamespaceRow(u"http://purl.oclc.org/ooxml/drawingml/chartDrawing");
inline constexpr u32 kNsStrictDiagram =
    NamespaceRow(u"http://purl.oclc.org/ooxml/drawingml/diagram");
inline constexpr u32 kNsStrictLockedCanvas =
    NamespaceRow(u"http://purl.oclc.org/ooxml/drawingml/lockedCanvas");
inline constexpr u32 kNsStrictA = NamespaceRow(u"http://purl.oclc.org/ooxml/drawingml/main");
inline constexpr u32 kNsStrictPic = NamespaceRow(u"http://purl.oclc.org/ooxml/drawingml/picture");
inline constexpr u32 kNsStrictSpreadsheetDrawing =
    NamespaceRow(u"http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing");
inline constexpr u32 kNsStrictWp =
    NamespaceRow(u"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing");
inline constexpr u32 kNsStrictBibliography =
    NamespaceRow(u"http://purl.oclc.org/ooxml/officeDocument/bibliography");
inline constexpr u32 kNsStrictCharacteristics =
    NamespaceRow(u"http://purl.oclc.org/ooxml/officeDocument/characteristics");
inline constexpr u32 kNsStrictCustomProperties =
    NamespaceRow(u"http://purl.oclc.org/ooxml/officeDocument/customProperties");
inline constexpr u32 kNsStrictCustomXml =
    NamespaceRow(u"http://purl.oclc.org/ooxml/officeDocument/customXml");
inline constexpr u32 kNsStrictCustomXmlDataProps =
    NamespaceRow(u"http://purl.oclc.org/ooxml/officeDocument/customXmlDataProps");
inline constexpr u32 kNsStrictVt =
    NamespaceRow(u"http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes");
inline constexpr u32 kNsStrictExtendedProperties =
    NamespaceRow(u"http://purl.oclc.org/ooxml/officeDocument/extendedProperties");
inline constexpr u32 kNsStrictMath =
    NamespaceRow(u"http://purl.oclc.org/ooxml/officeDocument/math");
inline constexpr u32 kNsStrictR =
    NamespaceRow(u"http://purl.oclc.org/ooxml/officeDocument/relationships");
inline constexpr u32 kNsStrictS =
    NamespaceRow(u"http://purl.oclc.org/ooxml/officeDocument/sharedTypes");
inline constexpr u32 kNsStrictPresentationml =
    NamespaceRow(u"http://purl.oclc.org/ooxml/presentationml/main");
inline constexpr u32 kNsStrictSchemaLibrary =
    NamespaceRow(u"http://purl.oclc.org/ooxml/schemaLibrary/main");
inline constexpr u32 kNsStrictSpreadsheetml =
    NamespaceRow(u"http://purl.oclc.org/ooxml/spreadsheetml/main");
inline constexpr u32 kNsStrictW = NamespaceRow(u"http://purl.oclc.org/ooxml/wordprocessingml/main");
inline constexpr u32 kNsDcmiType = NamespaceRow(u"http://purl.org/dc/dcmitype/");
inline constexpr u32 kNsDc = NamespaceRow(u"http://purl.org/dc/elements/1.1/");
inline constexpr u32 kNsDcTerms = NamespaceRow(u"http://purl.org/dc/terms/");
inline constexpr u32 kNsA15 =
    NamespaceRow(u"http://schemas.microsoft.com/office/drawing/2012/main");
inline constexpr u32 kNsAsvg =
    NamespaceRow(u"http://schemas.microsoft.com/office/drawing/2016/SVG/main");
inline constexpr u32 kNsWne = NamespaceRow(u"http://schemas.microsoft.com/office/word/2006/wordml");
inline constexpr u32 kNsWpg2008 =
    NamespaceRow(u"http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingGroup");
inline constexpr u32 kNsWps2008 =
    NamespaceRow(u"http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingShape");
inline constexpr u32 kNsW14 = NamespaceRow(u"http://schemas.microsoft.com/office/word/2010/wordml");
inline constexpr u32 kNsWpc =
    NamespaceRow(u"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas");
inline constexpr u32 kNsWp14 =
    NamespaceRow(u"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing");
inline constexpr u32 kNsWpg =
    NamespaceRow(u"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup");
inline constexpr u32 kNsWps =
    NamespaceRow(u"http://schemas.microsoft.com/office/word/2010/wordprocessingShape");
inline constexpr u32 kNsW15 = NamespaceRow(u"http://schemas.microsoft.com/office/word/2012/wordml");
inline constexpr u32 kNsW16cid =
    NamespaceRow(u"http://schemas.microsoft.com/office/word/2016/wordml/cid");
inline constexpr u32 kNsW16 = NamespaceRow(u"http://schemas.microsoft.com/office/word/2018/wordml");
inline constexpr u32 kNsW16cex =
    NamespaceRow(u"http://schemas.microsoft.com/office/word/2018/wordml/cex");
inline constexpr u32 kNsW16sdtdh =
    NamespaceRow(u"http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash");
inline constexpr u32 kNsW16du =
    NamespaceRow(u"http://schemas.microsoft.com/office/word/2023/wordml/word16du");
inline constexpr u32 kNsChart =
    NamespaceRow(u"http://schemas.openxmlformats.org/drawingml/2006/chart");
inline constexpr u32 kNsChartDrawing =
    NamespaceRow(u"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing");
inline constexpr u32 kNsDiagram =
    NamespaceRow(u"http://schemas.openxmlformats.org/drawingml/2006/diagram");
inline constexpr u32 kNsLockedCanvas =
    NamespaceRow(u"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas");
inline constexpr u32 kNsA = NamespaceRow(u"http://schemas.openxmlformats.org/drawingml/2006/main");
inline constexpr u32 kNsPic =
    NamespaceRow(u"http://schemas.openxmlformats.org/drawingml/2006/picture");
inline constexpr u32 kNsSpreadsheetDrawing =
    NamespaceRow(u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing");
inline constexpr u32 kNsWp =
    NamespaceRow(u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
inline constexpr u32 kNsMc =
    NamespaceRow(u"http://schemas.openxmlformats.org/markup-compatibility/2006");
inline constexpr u32 kNsBibliography =
    NamespaceRow(u"http://schemas.openxmlformats.org/officeDocument/2006/bibliography");
inline constexpr u32 kNsCharacteristics =
    NamespaceRow(u"http://schemas.openxmlformats.org/officeDocument/2006/characteristics");
inline constexpr u32 kNsCustomProperties =
    NamespaceRow(u"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties");
inline constexpr u32 kNsCustomXml =
    NamespaceRow(u"http://schemas.openxmlformats.org/officeDocument/2006/customXml");
inline constexpr u32 kNsCustomXmlDataProps =
    NamespaceRow(u"http://schemas.openxmlformats.org/officeDocument/2006/customXmlDataProps");
inline constexpr u32 kNsVt =
    NamespaceRow(u"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes");
inline constexpr u32 kNsExtendedProperties =
    NamespaceRow(u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
inline constexpr u32 kNsMath =
    NamespaceRow(u"http://schemas.openxmlformats.org/officeDocument/2006/math");
inline constexpr u32 kNsR =
    NamespaceRow(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline constexpr u32 kNsS =
    NamespaceRow(u"http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes");
inline constexpr u32 kNsContentTypes =
    NamespaceRow(u"http://schemas.openxmlformats.org/package/2006/content-types");
inline constexpr u32 kNsDigitalSignature =
    NamespaceRow(u"http://schemas.openxmlformats.org/package/2006/digital-signature");
inline constexpr u32 kNsCoreProperties =
    NamespaceRow(u"http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
inline constexpr u32 kNsPackageRelationships =
    NamespaceRow(u"http://schemas.openxmlformats.org/package/2006/relationships");
inline constexpr u32 kNsPresentationml =
    NamespaceRow(u"http://schemas.openxmlformats.org/presentationml/2006/main");
inline constexpr u32 kNsSchemaLibrary =
    NamespaceRow(u"http://schemas.openxmlformats.org/schemaLibrary/2006/main");
inline constexpr u32 kNsSpreadsheetml =
    NamespaceRow(u"http://schemas.openxmlformats.org/spreadsheetml/2006/main");
inline constexpr u32 kNsW =
    NamespaceRow(u"http://schemas.openxmlformats.org/wordprocessingml/2006/main");
inline constexpr u32 kNsZv19 = NamespaceRow(u"http://schemas.zv.example/zv/1900");
inline constexpr u32 kNsZv23 = NamespaceRow(u"http://schemas.zv.example/zv/2300");
inline constexpr u32 kNsZv24 = NamespaceRow(u"http://schemas.zv.example/zv/2400");
inline constexpr u32 kNsZv25 = NamespaceRow(u"http://schemas.zv.example/zv/2500");
inline constexpr u32 kNsZv26 = NamespaceRow(u"http://schemas.zv.example/zv/2600");
inline constexpr u32 kNsXmlns = NamespaceRow(u"http://www.w3.org/2000/xmlns/");
inline constexpr u32 kNsXsi = NamespaceRow(u"http://www.w3.org/2001/XMLSchema-instance");
inline constexpr u32 kNsXml = NamespaceRow(u"http://www.w3.org/XML/1998/namespace");
inline constexpr u32 kNsVmlExcel = NamespaceRow(u"urn:schemas-microsoft-com:office:excel");
inline constexpr u32 kNsO = NamespaceRow(u"urn:schemas-microsoft-com:office:office");
inline constexpr u32 kNsVmlPowerPoint =
    NamespaceRow(u"urn:schemas-microsoft-com:office:powerpoint");
inline constexpr u32 kNsW10 = NamespaceRow(u"urn:schemas-microsoft-com:office:word");
inline constexpr u32 kNsV = NamespaceRow(u"urn:schemas-microsoft-com:vml");

// Compile-time ids: ElementIdOf(kNsW, u"p"), AttributeIdOf(kNsW, u"val").
consteval ElementId ElementIdOf(u32 ns, std::u16string_view name) {
  return MakeElementId(ns, ElementRow(name));
}
consteval ElementId AttributeIdOf(u32 ns, std::u16string_view name) {
  return MakeElementId(ns, AttributeRow(name));
}

// Namespace declarations, xmlns and xmlns:prefix alike, are given this attribute row.
inline constexpr u32 kXmlnsAttributeRow = AttributeRow(u"xmlns");

// The prefix the DOM writer uses for a row; null for rows that are never written.
constexpr const char16_t* NamespacePrefix(u32 ns) {
  return ns < kNamespaceRows ? NamespaceTable[ns].prefix : nullptr;
}

}  // namespace qo
