/*
 * Appends elements and attributes to the u16 stream as nested records: a mark, an element or
 * attribute row, a namespace row, the content, then kEnd. A caller starts an element, adds its
 * attributes and children and ends it itself; the functions keep no nesting state, so starts and
 * ends must be paired by the caller.
 */
#include "export/sdttokens.h"

namespace qo {

void EmitSdtElementStart(SdtTokenStream& tokens, u32 elementRow, u32 namespaceRow) {
  tokens.push_back(sdt_token::kElement);
  tokens.push_back(static_cast<u16>(elementRow));
  tokens.push_back(static_cast<u16>(namespaceRow));
}

bool EmitSdtAttribute(SdtTokenStream& tokens, const SdtAttributeEntry& entry, u32 namespaceRow) {
  if (!entry.noValue && entry.value.size() > sdt_token::kMaxValueLength) return false;
  tokens.push_back(sdt_token::kAttribute);
  tokens.push_back(static_cast<u16>(entry.attributeRow));
  tokens.push_back(static_cast<u16>(namespaceRow));
  if (entry.noValue) {
    tokens.push_back(sdt_token::kEnd);
    return true;
  }
  // The value "ab" travels as 3, a, b, 0: the count includes the NUL. An empty value is 1, 0,
  // which keeps it apart from noValue, where kEnd follows the rows at once.
  tokens.push_back(static_cast<u16>(entry.value.size() + 1));
  tokens.insert(tokens.end(), entry.value.begin(), entry.value.end());
  tokens.push_back(0);
  tokens.push_back(sdt_token::kEnd);
  return true;
}

void EmitSdtElementEnd(SdtTokenStream& tokens) { tokens.push_back(sdt_token::kEnd); }

void EmitSdtEmptyElement(SdtTokenStream& tokens, u32 elementRow, u32 namespaceRow) {
  EmitSdtElementStart(tokens, elementRow, namespaceRow);
  EmitSdtElementEnd(tokens);
}

}  // namespace qo
