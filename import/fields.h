// The records of the fields open while a story is read (FieldRecord, the field stack)
// and the bits and kinds that the field readers share.
#pragma once

#include <string>
#include <vector>

#include "foundation/vocabulary/fieldnames.h"
#include "hostdoc/records.h"
#include "platform/winapi.h"

namespace qo {

// States of a FieldRecord; they only move forward.
namespace field_state {
constexpr u8 kInstruction = 19;  // the instruction is being collected
constexpr u8 kResult = 20;
constexpr u8 kEnded = 21;
}  // namespace field_state

// Flags of a FieldRecord.
namespace field_flag {
constexpr u32 kSuppressed = 0x1;            // the result is not written; nested fields neither
constexpr u32 kPassInstructionUp = 0x4;     // nested in a formula's instruction: its result goes up
constexpr u32 kInterpretPending = 0x8;
constexpr u32 kHandled = 0x10;              // its end goes through its type's ending
constexpr u32 kKept = 0x200;                // a kept field (host kind 7)
constexpr u32 kKeepCandidate = 0x400;
constexpr u32 kParentKeepCandidate = 0x800;
constexpr u32 kAdoptAtText = 0x1000;        // PAGE/NUMPAGES: the converted field takes the result's format
constexpr u32 kInParentInstruction = 0x2000;
constexpr u32 kSimple = 0x20000;            // ends with its element (w:fldSimple, w:hyperlink)
constexpr u32 kHasFormData = 0x40000;       // the form-field record is reset at its end
constexpr u32 kAnyKeep = kKept | kKeepCandidate | kParentKeepCandidate;
}  // namespace field_flag

// Bits of the field state flags word.
namespace field_state_flag {
constexpr u32 kMarkRuns = 0x1;  // check boxes and drop-downs: runs get the hidden-result flag
constexpr u32 kResultTracking = 0x1E;  // bits 1-4, the form fields' result tracking
}  // namespace field_state_flag

// Host field kinds the import makes.
namespace field_kind = host_field_kind;

// Mode bits of CImport::EndField.
namespace end_field_mode {
constexpr u32 kEmptyLastRunTakesField = 0x1;
constexpr u32 kOneSpaceResult = 0x2;
constexpr u32 kDropRunless = 0x4;
}  // namespace end_field_mode

// Host field ids are u16 in runs and data records: no story hands out a larger one.
constexpr u32 kMaxHostFieldId = 0xFFFF;

// Field type codes the readers dispatch on, from their names.
namespace field_type {
constexpr u32 kRef = FieldTypeFromName(u"REF");
constexpr u32 kSet = FieldTypeFromName(u"SET");
constexpr u32 kToc = FieldTypeFromName(u"TOC");
constexpr u32 kNumPages = FieldTypeFromName(u"NUMPAGES");
constexpr u32 kPage = FieldTypeFromName(u"PAGE");
constexpr u32 kFormula = FieldTypeFromName(u"=");
constexpr u32 kPageRef = FieldTypeFromName(u"PAGEREF");
constexpr u32 kAsk = FieldTypeFromName(u"ASK");
constexpr u32 kGotoButton = FieldTypeFromName(u"GOTOBUTTON");
constexpr u32 kSymbol = FieldTypeFromName(u"SYMBOL");
constexpr u32 kEmbed = FieldTypeFromName(u"EMBED");
constexpr u32 kIncludePicture = FieldTypeFromName(u"INCLUDEPICTURE");
constexpr u32 kFormText = FieldTypeFromName(u"FORMTEXT");
constexpr u32 kFormCheckBox = FieldTypeFromName(u"FORMCHECKBOX");
constexpr u32 kAddin = FieldTypeFromName(u"ADDIN");
constexpr u32 kFormDropDown = FieldTypeFromName(u"FORMDROPDOWN");
constexpr u32 kHyperlink = FieldTypeFromName(u"HYPERLINK");
constexpr u32 kShape = FieldTypeFromName(u"SHAPE");
}  // namespace field_type

// One open field.
struct FieldRecord {
  u8 state = 0;
  u32 type = 0;  // 0 until interpreted; a formula parent becomes 34 early
  u32 flags = 0;
  u32 resultStart = 0;  // the story's text length at the push, again at the separate mark
  std::u16string instruction;
  void Clear() {
    state = 0;
    type = 0;
    flags = 0;
    resultStart = 0;
    instruction.clear();
  }
};

// The open fields; records are reused, index depth is the top (index 0 stays unused).
struct FieldStack {
  std::vector<FieldRecord> records;
  u32 depth = 0;
  FieldRecord* top = nullptr;
};

// The words of a "\*" switch: main rows {word, host number-format code}, 255 for a
// word that names no number format (a case or format switch).
struct FormatWordRow {
  const char16_t* word;
  u8 code;
};
inline constexpr u32 kFormatWordRows = 54;
inline constexpr u8 kNotANumberFormat = 255;
extern const FormatWordRow FormatWordTable[kFormatWordRows];

// The main row of a "\*" word, the word replaced by the row's own spelling; -1 (the
// word unchanged) when no table knows it.
i32 ParseNumberFormatSwitch(std::u16string& word);
// The host number-format code of the first "\*" switch of a field's arguments that
// names a number format; defaultCode when none does or an unknown word comes first.
u8 ParseFieldFormatSwitches(const std::u16string& arguments, u8 defaultCode);

}  // namespace qo
