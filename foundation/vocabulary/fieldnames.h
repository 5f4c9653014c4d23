// The field names of WordprocessingML by field type code, shared by the import and the
// export: the name of a code, the code of a name, and which host field kinds keep a
// field data record.
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

inline constexpr u32 kFieldTypeCount = 104;
inline constexpr u32 kFieldNameCount = 100;
// The code of every name the table does not hold.
inline constexpr u32 kFieldTypeUnknown = 1;

// Indexed by field type code; 0, 1, 2 and 76 name nothing. 100 to 103 are the scopes of
// content controls (cell, run, block, row).
inline constexpr const char16_t* FieldNameTable[kFieldTypeCount] = {
    u"", u"", u"", u"REF", u"XE", u"FTNREF", u"SET", u"IF", u"INDEX", u"TC",
    u"STYLEREF", u"RD", u"SEQ", u"TOC", u"INFO", u"TITLE", u"SUBJECT", u"AUTHOR", u"KEYWORDS", u"COMMENTS",
    u"LASTSAVEDBY", u"CREATEDATE", u"SAVEDATE", u"PRINTDATE", u"REVNUM", u"EDITTIME", u"NUMPAGES", u"NUMWORDS",
    u"NUMCHARS", u"FILENAME", u"TEMPLATE", u"DATE", u"TIME", u"PAGE", u"=", u"QUOTE", u"INCLUDE", u"PAGEREF",
    u"ASK", u"FILLIN", u"DATA", u"NEXT", u"NEXTIF", u"SKIPIF", u"MERGEREC", u"DDE", u"DDEAUTO", u"GLOSSARY",
    u"PRINT", u"EQ", u"GOTOBUTTON", u"MACROBUTTON", u"AUTONUMOUT", u"AUTONUMLGL", u"AUTONUM", u"IMPORT", u"LINK",
    u"SYMBOL", u"EMBED", u"MERGEFIELD", u"USERNAME", u"USERINITIALS", u"USERADDRESS", u"BARCODE", u"DOCVARIABLE",
    u"SECTION", u"SECTIONPAGES", u"INCLUDEPICTURE", u"INCLUDETEXT", u"FILESIZE", u"FORMTEXT", u"FORMCHECKBOX",
    u"NOTEREF", u"TOA", u"TA", u"MERGESEQ", u"", u"PRIVATE", u"DATABASE", u"AUTOTEXT", u"COMPARE", u"ADDIN",
    u"SUBSCRIBER", u"FORMDROPDOWN", u"ADVANCE", u"DOCPROPERTY", u"DISPLAYNFC", u"CONTROL", u"HYPERLINK",
    u"AUTOTEXTLIST", u"LISTNUM", u"HTMLCONTROL", u"BIDIOUTLINE", u"ADDRESSBLOCK", u"GREETINGLINE", u"SHAPE",
    u"CITATION", u"BIBLIOGRAPHY", u"MERGEBARCODE", u"DISPLAYBARCODE", u"SDTCELL", u"SDTRUN", u"SDTBLOCK",
    u"SDTROW",
};

namespace field_name_detail {

struct SortedIndex {
  u32 rows[kFieldNameCount] = {};
};

// The codes of the named rows in the order of their names with ASCII case folded.
consteval SortedIndex MakeSortedIndex() {
  SortedIndex index;
  u32 n = 0;
  for (u32 code = 0; code < kFieldTypeCount; ++code) {
    if (FieldNameTable[code][0] == 0) continue;
    u32 at = n++;
    while (at > 0 && keyword_detail::CompareNoCase(FieldNameTable[code], FieldNameTable[index.rows[at - 1]]) < 0) {
      index.rows[at] = index.rows[at - 1];
      --at;
    }
    index.rows[at] = code;
  }
  return index;
}

}  // namespace field_name_detail

inline constexpr field_name_detail::SortedIndex FieldNameOrder = field_name_detail::MakeSortedIndex();

// The type code of a field name, ASCII letters compared without case; 1 for a name the
// table does not hold (the empty name included).
constexpr u32 FieldTypeFromName(const char16_t* name) {
  if (name == nullptr || name[0] == 0) return kFieldTypeUnknown;
  const i32 code = FindKeywordNoCaseIndirect(name, FieldNameTable, FieldNameOrder.rows, kFieldNameCount);
  return code < 0 ? kFieldTypeUnknown : static_cast<u32>(code);
}

// The name of a code, empty for the codes that name nothing and those past the table.
constexpr std::u16string_view FieldTypeName(u32 code) {
  return code < kFieldTypeCount ? std::u16string_view(FieldNameTable[code]) : std::u16string_view();
}

// True for the host field kinds whose data record is looked up: 1-9, 14, 15 and 17.
constexpr bool IsFieldKindWithData(u8 kind) {
  return (kind >= 1 && kind <= 9) || kind == 14 || kind == 15 || kind == 17;
}

}  // namespace qo
