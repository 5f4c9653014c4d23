// Form-field properties: w:ffData of the form field being written, from the record its
// writer filled (export/legacyforms.cpp).
#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/fieldnames.h"
#include "foundation/vocabulary/vocabulary.h"

namespace qo {

namespace {

// Builds the w:ffData element under a field character from the form-field record, with one branch
// each for text inputs, check boxes and drop-down lists. WriteFormFieldData takes the kind from
// currentFieldCode and the values from formField, so both must be set before the call. The helpers
// append a child at the end of its parent, which makes the order of the calls the order in the
// XML.
const char16_t* const kW = NamespaceTable[kNsW].uri;

constexpr u32 kFormText = FieldTypeFromName(u"FORMTEXT");
constexpr u32 kFormCheckBox = FieldTypeFromName(u"FORMCHECKBOX");
constexpr u32 kFormDropDown = FieldTypeFromName(u"FORMDROPDOWN");

DomNode* Child(DomNode* parent, u32 row) { return AppendElement(parent, row, u"w", kW); }

void ValChild(DomNode* parent, u32 row, std::u16string_view value) {
  SetAttribute(*Child(parent, row)->element, u"w:val", value);
}

void NumberChild(DomNode* parent, u32 row, u32 value) {
  SetAttributeUInt(*Child(parent, row)->element, u"w:val", value);
}

// An on/off element: no attribute when on.
void OnOffChild(DomNode* parent, u32 row, bool on) {
  DomNode* e = Child(parent, row);
  if (!on) SetAttribute(*e->element, u"w:val", u"0");
}

void TextChild(DomNode* parent, u32 row, const std::u16string& text, bool literal) {
  // Empty text writes no element at all, so a field without help or status text has none.
  if (text.empty()) return;
  DomNode* e = Child(parent, row);
  SetAttribute(*e->element, u"w:type", literal ? u"text" : u"autoText");
  SetAttribute(*e->element, u"w:val", text);
}

}  // namespace

bool CExport::WriteFormFieldData(DomNode* fldChar) {
  const u32 code = currentFieldCode;
  // Another code throws even when fldChar is null, and before anything is added to the tree.
  if (code != kFormText && code != kFormCheckBox && code != kFormDropDown) ThrowGeneralError();
  if (!fldChar) return false;
  // Without a record a default one is made and kept in formField, so the element is still written.
  if (!formField) formField = std::make_unique<FormFieldData>();
  const FormFieldData& f = *formField;
  namespace bit = form_field_flag;
  DomNode* ffData = Child(fldChar, ElementRow(u"ffData"));
  ValChild(ffData, ElementRow(u"name"), f.name);
  OnOffChild(ffData, ElementRow(u"enabled"), f.options & bit::kEnabled);
  OnOffChild(ffData, ElementRow(u"calcOnExit"), f.options & bit::kCalcOnExit);
  if (!f.entryMacro.empty()) ValChild(ffData, ElementRow(u"entryMacro"), f.entryMacro);
  if (!f.exitMacro.empty()) ValChild(ffData, ElementRow(u"exitMacro"), f.exitMacro);
  TextChild(ffData, ElementRow(u"helpText"), f.helpText, f.options & bit::kHelpIsText);
  TextChild(ffData, ElementRow(u"statusText"), f.statusText, f.options & bit::kStatusIsText);

  // The kind's children in the schema's sequence: the list's selection and default
  // before its entries, a text input's maximum length before its format, and a box's
  // fixed size in place of w:sizeAuto (one of the two).
  if (code == kFormText) {
    DomNode* input = Child(ffData, ElementRow(u"textInput"));
    // The regular type is left out, and the range test keeps a bad type from reading past
    // TextInputTypeWords.
    if (f.inputType != text_input_type::kRegular && f.inputType < kTextInputTypeCount) {
      ValChild(input, ElementRow(u"type"), TextInputTypeWords[f.inputType]);
    }
    if (!f.defaultText.empty()) ValChild(input, ElementRow(u"default"), f.defaultText);
    if (f.maxLength != 0) NumberChild(input, ElementRow(u"maxLength"), f.maxLength);
    if (!f.format.empty()) ValChild(input, ElementRow(u"format"), f.format);
  } else if (code == kFormCheckBox) {
    DomNode* box = Child(ffData, ElementRow(u"checkBox"));
    if (f.options & bit::kSizeAuto) {
      Child(box, ElementRow(u"sizeAuto"));
    } else {
      NumberChild(box, ElementRow(u"size"), f.size);
    }
    ValChild(box, ElementRow(u"default"), f.defaultValue != 0 ? u"1" : u"0");
    // An unset result writes no checked element, which differs from a stored 0, written as w:val
    // 0.
    if (f.result != kFormFieldUnset) OnOffChild(box, ElementRow(u"checked"), f.result != 0);
  } else {
    DomNode* list = Child(ffData, ElementRow(u"ddList"));
    // A result of 0 is a real selection and is written; a default of 0 is left out.
    if (f.result != kFormFieldUnset) NumberChild(list, ElementRow(u"result"), f.result);
    if (f.defaultValue != 0) NumberChild(list, ElementRow(u"default"), f.defaultValue);
    // The selection numbers count these entries from 0, so their order must stay as stored.
    for (const std::u16string& entry : f.entries) ValChild(list, ElementRow(u"listEntry"), entry);
  }
  return true;
}

}  // namespace qo
