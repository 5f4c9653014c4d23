// The property filter of stored content controls: a stored w:sdt's XML text is loaded,
// and only the allow-listed elements and attributes of its w:sdtPr and w:sdtEndPr, with
// checked values, are copied into the exporter's token stream, always in the
// Transitional w namespace (or w14, w15).
#pragma once

#include <string_view>
#include <vector>

#include "export/sdttokens.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/dom.h"
#include "platform/winapi.h"

namespace qo {

class CExport;

// A name as rows: an element or attribute row (kSdtUnknownRow when not in its table) and
// a namespace row (kSdtNoNamespace without a namespace, kUnknownNamespace for a URI not
// in the table).
struct SdtName {
  u32 row = 0;
  u32 namespaceRow = 0;
};
constexpr u32 kSdtUnknownRow = 0xFFFFFFFF;

// False for a node that has no name (text, comments, processing instructions).
bool IdentifySdtElement(const dom::Node& node, SdtName& name);
SdtName IdentifySdtAttribute(const dom::Attribute& attribute);
// The element's attributes whose names are in the attribute table, in stored order.
bool ReadSdtAttributes(const dom::Node& element, std::vector<SdtAttributeEntry>& entries);

// Each appends the element and what passes of its content to e.sdtTokens; false when
// the stored text cannot be encoded (text between elements, a value too long).
bool EncodeSdtPr(CExport& e, const dom::Node& sdtPr);
bool EncodeSdtEndPr(CExport& e, const dom::Node& sdtEndPr);
bool EncodeRunProperties(CExport& e, const dom::Node& rPr, bool allowRevision);

// The stored control's XML text from its payload: after the name and its NUL, up to the
// next NUL, which must lie inside the payload, from the first "<" on. False when there
// is none.
bool StoredSdtText(const u8* data, u32 dataLength, u32 nameLength, std::u16string& text);

}  // namespace qo
