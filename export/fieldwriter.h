// The fields of a block as the export writes them (FieldRecord, one per field in run
// order), the host field kinds, and the writer primitives of complex fields.
#pragma once

#include <memory>

#include "foundation/buffers.h"
#include "platform/winapi.h"

namespace qo {

// Host field kinds.
namespace export_field_kind {
constexpr u8 kHyperlink = 1;
constexpr u8 kLocalLink = 2;
constexpr u8 kPageNumber = 3;
constexpr u8 kBookmark = 4;
constexpr u8 kFieldCode = 7;
constexpr u8 kInstruction = 8;
constexpr u8 kPageCount = 9;
constexpr u8 kCheckBox = 14;
constexpr u8 kDropDown = 15;
constexpr u8 kTextInput = 16;
constexpr u8 kDateInput = 17;
constexpr u8 kLast = 17;
}  // namespace export_field_kind

// FieldRecord::flags.
namespace field_record_flag {
constexpr u32 kEmpty = 1;           // no characters
constexpr u32 kReachesBlockEnd = 2;
constexpr u32 kContinues = 4;       // the next block's first run carries the same id
constexpr u32 kConverted = 8;       // made a content control
constexpr u32 kTextFollows = 16;    // followed by a run without field that has characters
constexpr u32 kPlaceholder = 32;    // the single character 2: an empty form field
}  // namespace field_record_flag

// WriteFieldBegin modes.
constexpr int kFieldBegin = 0;
constexpr int kFieldEnd = 1;
constexpr int kFieldSeparate = 2;

// currentFieldFlags.
constexpr u8 kFieldDisabled = 0x4;

// Field codes the writers treat apart (the field-name table's rows).
constexpr u32 kContentControlCodeFirst = 100;
constexpr u32 kContentControlCodeLast = 103;

struct FieldRecord {
  const u8* entry = nullptr;  // the field-data entry; null when none was found
  const u8* data = nullptr;
  u16 fieldId = 0;
  u8 entryKind = 0;
  u16 checkedChar = 0;    // head bytes 6-7
  u16 uncheckedChar = 0;  // head bytes 8-9; a page-number field's number format
  u32 payloadBytes = 0;
  u32 dataLength = 0;  // characters
  u32 nameLength = 0;
  u32 fieldCode = 0;
  u8 kind = 0;  // 0: not written as a field
  u32 firstRun = 0;  // 1-based
  u32 lastRun = 0;
  u32 start = 0;
  u32 end = 0;
  u32 flags = 0;
  u32 tableDepth = 0;
  std::shared_ptr<CByteBuffer> buffer;
};

}  // namespace qo
