// The fields of a block as the export writes them (FieldRecord, one per field in run
// order), the host field kinds, and the writer primitives of complex fields.
#pragma once

#include <memory>
#include <string>

#include "foundation/buffers.h"
#include "hostdoc/records.h"
#include "platform/winapi.h"

namespace qo {

class CStringTable;
struct StoryState;

namespace export_field_kind = host_field_kind;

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
  u16 fieldId = 0;  // the runs' field id, which the entry's head repeats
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

// MakeRelativeTarget options: the query and fragment are dropped.
constexpr u32 kRelativeTargetPathOnly = 0x1;

// The bookmark name the table of contents gave a link field: when the head of the
// story's link-target queue is for fieldId and names a bookmark, name receives it from
// names and the entry leaves the queue; otherwise name is emptied and false returned.
bool TakeHyperlinkBookmarkName(StoryState& story, const CStringTable& names, u32 fieldId, std::u16string& name);

// The instruction text of a HYPERLINK field to target: the address in quotes up to its
// first "#" (none when local), then a "\l" part with the rest. Backslashes are doubled;
// a quote is written "%22" in the address and "\"" in the "\l" text.
std::u16string HyperlinkInstruction(const std::u16string& target, bool local);

}  // namespace qo
