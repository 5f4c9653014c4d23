// The properties of one legacy form field (FormFieldData) and the words both directions
// use for them: the import fills the record from w:ffData and writes it as the kept
// field's attribute text; the export reads that text back into the same record.
#pragma once

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

// 25 marks result (and a drop-down's defaultValue) as not set: a drop-down
// holds at most 25 entries, so it is never a valid index.
inline constexpr u32 kFormFieldUnset = 25;
inline constexpr u32 kFormFieldMaxEntries = 25;
inline constexpr u32 kFormFieldMaxLength = 32767;

// Bits of FormFieldData::options.
namespace form_field_flag {
constexpr u32 kEnabled = 0x1;
constexpr u32 kCalcOnExit = 0x2;
constexpr u32 kDropDownList = 0x4;    // the export's mark of a drop-down
constexpr u32 kHelpIsText = 0x8;      // clear: the help text names an AutoText entry
constexpr u32 kStatusIsText = 0x10;   // the same for the status text
constexpr u32 kSizeAuto = 0x20;
constexpr u32 kNameGenerated = 0x40;  // the export made the name up
constexpr u32 kAtReset = kEnabled | kSizeAuto;
}  // namespace form_field_flag

// Text-input types (inputType).
namespace text_input_type {
constexpr u32 kRegular = 0;
constexpr u32 kNumber = 1;
constexpr u32 kDate = 2;
constexpr u32 kCurrentDate = 3;
constexpr u32 kCurrentTime = 4;
constexpr u32 kCalculated = 5;
}  // namespace text_input_type

struct FormFieldData {
  std::u16string name;
  std::u16string defaultText;  // a text input's default
  std::u16string format;       // a text input's format picture
  std::u16string helpText;
  std::u16string statusText;
  std::u16string entryMacro;
  std::u16string exitMacro;
  i32 type = -1;                            // the export's kind: 0 text, 1 check box, 2 drop-down
  u32 result = kFormFieldUnset;             // a drop-down's selection, a check box's checked state
  u32 defaultValue = 0;                     // a check box's default state, a drop-down's default entry
  u32 options = form_field_flag::kAtReset;  // form_field_flag
  u32 inputType = text_input_type::kRegular;
  u32 maxLength = 0;                    // 0: no limit
  u32 size = 0;                         // a check box's size, half-points
  std::vector<std::u16string> entries;  // at most kFormFieldMaxEntries
  u32 reserved = 0;

  FormFieldData() = default;
  // Every field back to its value at construction.
  void Reset();
  // Reset, then the kind of field code 70 (a text input, result 0), 71 (a check box) or
  // 83 (a drop-down list); any other code leaves the reset record.
  void InitForType(u32 fieldCode);
};

// The property names of the attribute text, sorted; indexed by form_field_attr.
inline constexpr const char16_t* FormFieldAttributeNames[] = {
    u"calcOnExit", u"checked",  u"default", u"enabled", u"entryMacro", u"exitMacro", u"format",     u"helpText",
    u"listEntry",  u"maxLength", u"name",   u"result",  u"size",       u"sizeAuto",  u"statusText", u"type",
};
inline constexpr u32 kFormFieldAttributeCount = 16;
static_assert(std::size(FormFieldAttributeNames) == kFormFieldAttributeCount);
static_assert(IsStrictlySorted(FormFieldAttributeNames, kFormFieldAttributeCount));
// The property text names them in any ASCII case: the order holds with case folded too.
static_assert([] {
  for (u32 i = 1; i < kFormFieldAttributeCount; ++i) {
    if (keyword_detail::CompareNoCase(FormFieldAttributeNames[i - 1], FormFieldAttributeNames[i]) >= 0) return false;
  }
  return true;
}());

namespace form_field_attr {
consteval u32 Index(const char16_t* name) {
  for (u32 i = 0; i < kFormFieldAttributeCount; ++i) {
    if (std::u16string_view(FormFieldAttributeNames[i]) == name) return i;
  }
  throw "not a form-field attribute";
}
constexpr u32 kCalcOnExit = Index(u"calcOnExit");
constexpr u32 kChecked = Index(u"checked");
constexpr u32 kDefault = Index(u"default");
constexpr u32 kEnabled = Index(u"enabled");
constexpr u32 kEntryMacro = Index(u"entryMacro");
constexpr u32 kExitMacro = Index(u"exitMacro");
constexpr u32 kFormat = Index(u"format");
constexpr u32 kHelpText = Index(u"helpText");
constexpr u32 kListEntry = Index(u"listEntry");
constexpr u32 kMaxLength = Index(u"maxLength");
constexpr u32 kName = Index(u"name");
constexpr u32 kResult = Index(u"result");
constexpr u32 kSize = Index(u"size");
constexpr u32 kSizeAuto = Index(u"sizeAuto");
constexpr u32 kStatusText = Index(u"statusText");
constexpr u32 kType = Index(u"type");
}  // namespace form_field_attr

// The text-input type words by inputType.
inline constexpr const char16_t* TextInputTypeWords[] = {
    u"regular", u"number", u"date", u"currentDate", u"currentTime", u"calculated",
};
inline constexpr u32 kTextInputTypeCount = 6;
static_assert(std::size(TextInputTypeWords) == kTextInputTypeCount);

// The rows of TextInputTypeWords in sorted order, for the search.
inline constexpr u32 TextInputTypeOrder[] = {
    text_input_type::kCalculated, text_input_type::kCurrentDate, text_input_type::kCurrentTime,
    text_input_type::kDate,       text_input_type::kNumber,      text_input_type::kRegular,
};
static_assert(std::size(TextInputTypeOrder) == kTextInputTypeCount);
static_assert([] {
  for (u32 i = 1; i < kTextInputTypeCount; ++i) {
    if (keyword_detail::Compare(TextInputTypeWords[TextInputTypeOrder[i - 1]],
                                TextInputTypeWords[TextInputTypeOrder[i]]) >= 0) {
      return false;
    }
  }
  return true;
}());

// The inputType of a word (exact, case-sensitive); -1 for any other word.
inline i32 TextInputTypeFromWord(const std::u16string& word) {
  return FindKeywordIndirect(word.c_str(), TextInputTypeWords, TextInputTypeOrder, kTextInputTypeCount);
}

// Reads a kept form field's property text into f for field code 70, 71 or 83 (after
// InitForType): NUL-terminated strings, the first the field name (skipped), each further
// one a property in the switch form (`\name value`, `name "value"`) or the attribute
// form (`w:name w:type="autotext" w:val="value"`, XML entities decoded). Names ignore
// ASCII case; an unknown name skips its string, an empty one ends the text.
void ParseFormFieldProperties(FormFieldData& f, u32 fieldCode, const char16_t* begin, const char16_t* end);
// The property strings alone, from begin on (the text after the field name), applied to
// f as it stands.
void ReadFormFieldProperties(FormFieldData& f, u32 fieldCode, const char16_t* begin, const char16_t* end);

}  // namespace qo
