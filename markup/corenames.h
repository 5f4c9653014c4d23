// The rows of the vocabulary that the reading core compares against, and its
// lookups of names and values, all in terms of the shared vocabulary tables.
#pragma once

#include <string>
#include <string_view>

#include "foundation/keywords.h"
#include "foundation/strings.h"
#include "foundation/valuetables/valuetables.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/winapi.h"

namespace qo {

// Pass numbers the core itself tests.
constexpr u32 kPrescanPass = 4;
// Taking a supported Choice in compat.cpp keeps its content handled in this pass alone; in other
// passes the child handler is removed.
constexpr u32 kImportPass = 5;

inline constexpr std::u16string_view kUriMarkupCompatibility =
    u"http://schemas.openxmlformats.org/markup-compatibility/2006";
// Strict and transitional documents use different URIs for the same Word vocabulary, so
// IsWordNamespaceUri has to accept both.
inline constexpr std::u16string_view kUriWordStrict =
    u"http://purl.oclc.org/ooxml/wordprocessingml/main";
inline constexpr std::u16string_view kUriWordTransitional =
    u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Rows are cast to i32 so that they compare directly with the signed results of the lookups below,
// without mixing signed and unsigned values.
constexpr i32 kMcNamespace = static_cast<i32>(kNsMc);
constexpr i32 kWordStrict = static_cast<i32>(kNsStrictW);
constexpr i32 kWordTransitional = static_cast<i32>(kNsW);
// The namespaces of a Choice that the import can read, by role.
constexpr i32 kNsWordGroup2008 = static_cast<i32>(kNsWpg2008);
constexpr i32 kNsWordShape2008 = static_cast<i32>(kNsWps2008);
constexpr i32 kNsWordCanvas = static_cast<i32>(kNsWpc);
constexpr i32 kNsWordDrawing2010 = static_cast<i32>(kNsWp14);
constexpr i32 kNsWordGroup = static_cast<i32>(kNsWpg);
constexpr i32 kNsWordShape = static_cast<i32>(kNsWps);
constexpr i32 kNsVml = static_cast<i32>(kNsV);

inline constexpr std::u16string_view kSdtContentName = u"sdtContent";

// These rows are worked out at compile time from the local name alone. An element of the same name
// in another namespace has the same row, so code that must tell them apart has to check the
// namespace too.
constexpr i32 kRowAlternateContent = static_cast<i32>(ElementRow(u"AlternateContent"));
constexpr i32 kRowChoice = static_cast<i32>(ElementRow(u"Choice"));
constexpr i32 kRowFallback = static_cast<i32>(ElementRow(u"Fallback"));
constexpr i32 kRowRun = static_cast<i32>(ElementRow(u"r"));
constexpr i32 kRowAnchor = static_cast<i32>(ElementRow(u"anchor"));
constexpr i32 kRowFootnote = static_cast<i32>(ElementRow(u"footnote"));
constexpr i32 kRowSdt = static_cast<i32>(ElementRow(u"sdt"));
constexpr i32 kRowSdtContent = static_cast<i32>(ElementRow(kSdtContentName));
constexpr i32 kRowTxbxContent = static_cast<i32>(ElementRow(u"txbxContent"));

// Attribute rows are numbered apart from element rows; the two kinds must not be compared with
// each other. Joined with a namespace row in the upper 16 bits, such a row makes a full attribute
// id, as kRequiresId does.
constexpr i32 kAttrRequires = static_cast<i32>(AttributeRow(u"Requires"));
constexpr i32 kAttrVal = static_cast<i32>(AttributeRow(u"val"));
constexpr i32 kAttrXmlns = static_cast<i32>(kXmlnsAttributeRow);

inline i32 LookupElementRow(std::u16string_view name) { return FindElementRow(name); }
inline i32 LookupAttributeRow(std::u16string_view name) { return FindAttributeRow(name); }
// Passes pointer and length because a view need not end in a null. The record size is the stride,
// since the URIs are searched inside NamespaceTable's records.
inline i32 LookupNamespaceRow(std::u16string_view uri) {
  return FindKeywordNInRecords(uri.data(), uri.size(), NamespaceTable, sizeof(NamespaceTable[0]),
                               kNamespaceRows);
}

// "xmlns" or "xmlns:" and a prefix.
constexpr bool IsDeclarationName(std::u16string_view qName) {
  // The size test comes before the index, so a bare "xmlns" never reads past its end. "xmlns:w"
  // passes, "xmlnsw" does not, and names shorter than five characters fail the first comparison.
  return qName.substr(0, 5) == u"xmlns" && (qName.size() == 5 || qName[5] == u':');
}

inline bool IsWordNamespaceUri(std::u16string_view uri) {
  return uri == kUriWordTransitional || uri == kUriWordStrict;
}

inline bool MapStrictToTransitional(const std::u16string& uri, std::u16string& out) {
  return StrictToTransitionalNamespace(uri, &out);
}

// Returns nothing, so the caller gets no sign of text that is not a number.
inline void ParseValInteger(const std::u16string& text, i32& value) { ParseInteger(text, &value); }
inline void ParseValUnsigned(const std::u16string& text, u32& value) {
  ParseUnsignedDigits(text, &value);
}
// A value that is no on/off word counts as on.
inline bool ParseValOnOff(const std::u16string& text) {
  // Preset to on, which is what makes unknown words count as on.
  bool on = true;
  ParseOnOff(text, &on);
  return on;
}
// Success is returned apart from the colour, because 0 is a valid colour (black) and could not
// signal failure.
inline bool ParseValHexRgb(const std::u16string& text, u32& rgb) { return ParseHex(text, &rgb, 6); }

}  // namespace qo
