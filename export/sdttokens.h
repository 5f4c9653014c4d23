// The token stream a stored content control's filtered properties are kept in until
// the control is rebuilt: elements, attributes and their values as u16 tokens.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"

namespace qo {

using SdtTokenStream = std::vector<u16>;

namespace sdt_token {
constexpr u16 kEnd = 0xFFFF;
constexpr u16 kElement = 0xFFFE;
constexpr u16 kAttribute = 0xFFFD;
// A value's length travels as n + 1 in one token, which must stay below the marks.
constexpr size_t kMaxValueLength = kAttribute - 2;
}  // namespace sdt_token

// Where a stored control's w:sdt stands: its record's field code (SDTCELL .. SDTROW).
namespace sdt_scope {
constexpr u32 kCell = 100;   // around table cells
constexpr u32 kRun = 101;    // around runs inside one paragraph
constexpr u32 kBlock = 102;  // around paragraphs and whole tables
constexpr u32 kRow = 103;    // around table rows
}  // namespace sdt_scope

constexpr u32 kSdtNoNamespace = 0xFFFFFFFE;  // an attribute read without a namespace

struct SdtAttributeEntry {
  u32 attributeRow = 0;
  u32 namespaceRow = kSdtNoNamespace;
  bool noValue = false;
  std::u16string value;
};

void EmitSdtElementStart(SdtTokenStream& tokens, u32 elementRow, u32 namespaceRow);
// False, with nothing appended, for a value whose length the stream cannot carry.
bool EmitSdtAttribute(SdtTokenStream& tokens, const SdtAttributeEntry& entry, u32 namespaceRow);
void EmitSdtElementEnd(SdtTokenStream& tokens);
void EmitSdtEmptyElement(SdtTokenStream& tokens, u32 elementRow, u32 namespaceRow);

}  // namespace qo
