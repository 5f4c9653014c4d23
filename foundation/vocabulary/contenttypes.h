// The content types of package parts; a part's content type travels as its row.
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

// Turns the content type of a package part into a small row number and back: a name is searched in
// one sorted table, and indexing the table with the row gives the name again. "application/xml" is
// row 42 and "text/xml" is row 83, the last. The runtime lookup reports a missing name as -1,
// while the compile-time one refuses to build, so code that names a fixed type can rely on its
// row. Inserting a name shifts every later row, so rows are best obtained by name and not written
// as numbers.
inline constexpr u32 kContentTypeRows = 84;

// Sorted ascending by UTF-16 code units; the row of a name is its position.
inline constexpr const char16_t* ContentTypeTable[kContentTypeRows] = {
    u"application/html", u"application/rtf", u"application/txt",
    u"application/vnd.ms-office.activeX", u"application/vnd.ms-office.activeX+xml",
    u"application/vnd.ms-word.document.macroEnabled.main+xml",
    u"application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
    u"application/vnd.ms-word.vbaData+xml",
    u"application/vnd.openxmlformats-officedocument.custom-properties+xml",
    u"application/vnd.openxmlformats-officedocument.customXmlProperties+xml",
    u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
    u"application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml",
    u"application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
    u"application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml",
    u"application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml",
    u"application/vnd.openxmlformats-officedocument.extended-properties+xml",
    u"application/vnd.openxmlformats-officedocument.oleObject",
    u"application/vnd.openxmlformats-officedocument.package",
    u"application/vnd.openxmlformats-officedocument.theme+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtensible+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsIds+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.mailMergeRecipientData+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.main+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml",
    u"application/vnd.openxmlformats-package.core-properties+xml",
    u"application/vnd.openxmlformats-package.digital-signature-certificate",
    u"application/vnd.openxmlformats-package.digital-signature-origin",
    u"application/vnd.openxmlformats-package.digital-signature-xmlsignature+xml",
    u"application/vnd.openxmlformats-package.relationships+xml", u"application/xml", u"image/.png",
    u"image/avcs", u"image/avif", u"image/avif-sequence", u"image/bmp", u"image/dng", u"image/emf",
    u"image/gif", u"image/heic", u"image/heic-sequence", u"image/heif", u"image/heif-sequence",
    u"image/ico", u"image/jpe", u"image/jpeg", u"image/jpg", u"image/pct", u"image/pcx",
    u"image/pict", u"image/pjpeg", u"image/png", u"image/svg+xml", u"image/tga", u"image/tif",
    u"image/tiff", u"image/unknown", u"image/vnd-ms.dds", u"image/vnd.microsoft.icon",
    u"image/vnd.ms-dds", u"image/vnd.ms-photo", u"image/webp", u"image/wmf", u"image/x-bmp",
    u"image/x-emf", u"image/x-icon", u"image/x-ms-bmp", u"image/x-png", u"image/x-wmf",
    u"text/html", u"text/plain", u"text/xml",
};

// The row of a content type, or -1.
constexpr i32 FindContentType(std::u16string_view type) {
  // The false asks for the exact, case-sensitive match that the control-word lookups also use. The
  // view is searched whole, with no trimming and no cutting at a semicolon: "text/xml" gives 83,
  // but "text/xml; charset=utf-8" gives -1. Callers must test for -1 before indexing the table
  // with the result.
  return FindKeywordN(type, ContentTypeTable, kContentTypeRows, false);
}

// Compile-time row of a content type that must be in the table.
consteval u32 ContentTypeRow(std::u16string_view type) {
  i32 row = FindContentType(type);
  // A throw reached during constant evaluation is a compile error, so a misspelled name stops the
  // build here. No exception can arise from this at run time, because a consteval function runs
  // only in the compiler.
  if (row < 0) throw "not a content type of the table";
  // The cast cannot wrap, since negative rows were turned away above. "image/png", for example,
  // comes out as the unsigned constant 63.
  return static_cast<u32>(row);
}

}  // namespace qo
