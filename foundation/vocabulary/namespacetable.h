// The namespaces the filter knows, with the prefix the DOM writer gives each; rows
// without a prefix are recognised on input only.
#pragma once

#include "platform/winapi.h"

namespace qo {

// Pairs each known XML namespace URI with the prefix used when writing it, in one constant table
// sorted by URI so that it can be searched by halving. A row number is enough to stand for a
// namespace, and its record gives both the URI and the prefix. The mapping is not one to one: rows
// 4 and 45, the Strict and Transitional DrawingML main namespaces, both have the prefix "a", so a
// prefix alone does not identify a row. Some rows have no prefix at all, and code that writes
// names must check for that first.
struct NamespaceRecord {
  const char16_t* uri;
  // Given without a colon, as in "w" for rows 21 and 67. Null is different from an empty string,
  // so test the pointer before reading through it or building a string view from it. Being
  // Transitional does not imply a prefix: the chart namespace has none in row 0 or in row 41.
  // Giving such a row a prefix moves it from the namespaces that are only recognised to those that
  // can be written.
  const char16_t* prefix;  // null: never written
};
// Two 8-byte pointers without padding. A 32-bit build, or a further member in the record, stops
// the compilation here, so a change to the row size cannot go unnoticed.
static_assert(sizeof(NamespaceRecord) == 16);

// Rows run from 0 to 80. The count must change together with the list: one initialiser too many
// does not compile, while one too few leaves a last record whose uri and prefix are both null. A
// new URI belongs at its sorted place, which moves all rows after it; one put before row 68 also
// shifts the 68 to 72 range named below.
inline constexpr u32 kNamespaceRows = 81;

// Sorted ascending by URI in UTF-16 code units. A Strict row and its Transitional
// partner carry the same prefix. Rows 68 to 72 are the program's own namespaces.
inline constexpr NamespaceRecord NamespaceTable[kNamespaceRows] = {
    {u"http://purl.oclc.org/ooxml/drawingml/chart", nullptr},
    {u"http://purl.oclc.org/ooxml/drawingml/chartDrawing", nullptr},
    {u"http://purl.oclc.org/ooxml/drawingml/diagram", nullptr},
    {u"http://purl.oclc.org/ooxml/drawingml/lockedCanvas", nullptr},
    {u"http://purl.oclc.org/ooxml/drawingml/main", u"a"},
    {u"http://purl.oclc.org/ooxml/drawingml/picture", u"pic"},
    {u"http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing", nullptr},
    {u"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", u"wp"},
    {u"http://purl.oclc.org/ooxml/officeDocument/bibliography", nullptr},
    {u"http://purl.oclc.org/ooxml/officeDocument/characteristics", nullptr},
    {u"http://purl.oclc.org/ooxml/officeDocument/customProperties", nullptr},
    {u"http://purl.oclc.org/ooxml/officeDocument/customXml", nullptr},
    {u"http://purl.oclc.org/ooxml/officeDocument/customXmlDataProps", nullptr},
    {u"http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes", u"vt"},
    {u"http://purl.oclc.org/ooxml/officeDocument/extendedProperties", nullptr},
    {u"http://purl.oclc.org/ooxml/officeDocument/math", nullptr},
    {u"http://purl.oclc.org/ooxml/officeDocument/relationships", u"r"},
    {u"http://purl.oclc.org/ooxml/officeDocument/sharedTypes", u"s"},
    {u"http://purl.oclc.org/ooxml/presentationml/main", nullptr},
    {u"http://purl.oclc.org/ooxml/schemaLibrary/main", nullptr},
    {u"http://purl.oclc.org/ooxml/spreadsheetml/main", nullptr},
    {u"http://purl.oclc.org/ooxml/wordprocessingml/main", u"w"},
    {u"http://purl.org/dc/dcmitype/", u"dcmitype"},
    {u"http://purl.org/dc/elements/1.1/", u"dc"},
    {u"http://purl.org/dc/terms/", u"dcterms"},
    {u"http://schemas.microsoft.com/office/drawing/2012/main", u"a15"},
    {u"http://schemas.microsoft.com/office/drawing/2016/SVG/main", u"asvg"},
    {u"http://schemas.microsoft.com/office/word/2006/wordml", nullptr},
    {u"http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingGroup", nullptr},
    {u"http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingShape", nullptr},
    {u"http://schemas.microsoft.com/office/word/2010/wordml", u"w14"},
    {u"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas", u"wpc"},
    {u"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing", nullptr},
    {u"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup", u"wpg"},
    {u"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", u"wps"},
    {u"http://schemas.microsoft.com/office/word/2012/wordml", u"w15"},
    {u"http://schemas.microsoft.com/office/word/2016/wordml/cid", u"w16cid"},
    {u"http://schemas.microsoft.com/office/word/2018/wordml", u"w16"},
    {u"http://schemas.microsoft.com/office/word/2018/wordml/cex", u"w16cex"},
    {u"http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash", nullptr},
    {u"http://schemas.microsoft.com/office/word/2023/wordml/word16du", u"w16du"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/chart", nullptr},
    {u"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing", nullptr},
    {u"http://schemas.openxmlformats.org/drawingml/2006/diagram", nullptr},
    {u"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas", nullptr},
    {u"http://schemas.openxmlformats.org/drawingml/2006/main", u"a"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/picture", u"pic"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", nullptr},
    {u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", u"wp"},
    {u"http://schemas.openxmlformats.org/markup-compatibility/2006", u"mc"},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/bibliography", nullptr},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/characteristics", nullptr},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties", nullptr},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/customXml", nullptr},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/customXmlDataProps", nullptr},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", u"vt"},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", nullptr},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/math", nullptr},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships", u"r"},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes", u"s"},
    {u"http://schemas.openxmlformats.org/package/2006/content-types", nullptr},
    {u"http://schemas.openxmlformats.org/package/2006/digital-signature", nullptr},
    {u"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", u"cp"},
    {u"http://schemas.openxmlformats.org/package/2006/relationships", nullptr},
    {u"http://schemas.openxmlformats.org/presentationml/2006/main", nullptr},
    {u"http://schemas.openxmlformats.org/schemaLibrary/2006/main", nullptr},
    {u"http://schemas.openxmlformats.org/spreadsheetml/2006/main", nullptr},
    {u"http://schemas.openxmlformats.org/wordprocessingml/2006/main", u"w"},
    {u"http://schemas.zv.example/zv/1900", u"zv19"},
    {u"http://schemas.zv.example/zv/2300", u"zv23"},
    {u"http://schemas.zv.example/zv/2400", u"zv24"},
    {u"http://schemas.zv.example/zv/2500", u"zv25"},
    {u"http://schemas.zv.example/zv/2600", u"zv26"},
    {u"http://www.w3.org/2000/xmlns/", nullptr},
    {u"http://www.w3.org/2001/XMLSchema-instance", u"xsi"},
    {u"http://www.w3.org/XML/1998/namespace", u"xml"},
    {u"urn:schemas-microsoft-com:office:excel", nullptr},
    {u"urn:schemas-microsoft-com:office:office", u"o"},
    {u"urn:schemas-microsoft-com:office:powerpoint", nullptr},
    {u"urn:schemas-microsoft-com:office:word", u"w10"},
    {u"urn:schemas-microsoft-com:vml", u"v"},
};

}  // namespace qo
