// Legacy form fields: w:ffData into FormFieldData, the attribute text of a kept form
// field, and the host check boxes, drop-downs, text and date inputs with the tracking
// that normalises their results.
#include <algorithm>

#include "foundation/errors.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/formfielddata.h"
#include "import/dateinput.h"
#include "import/import.h"
#include "markup/corenames.h"
#include "markup/measures.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsWord(i32 ns) { return ns == kWordTransitional || ns == kWordStrict; }

// The type words of w:helpText and w:statusText.
constexpr const char16_t* kHelpTypeWords[] = {u"autoText", u"text"};
constexpr i32 kHelpAutoText = 0;
static_assert(IsStrictlySorted(kHelpTypeWords, 2));

// The names the attribute text's decoder turns into characters after an "&".
constexpr std::u16string_view kEntityNames[] = {u"amp", u"apos", u"gt", u"lt", u"quot"};

bool StartsReference(std::u16string_view rest) {
  if (!rest.empty() && rest[0] == u'#') return true;
  return std::any_of(std::begin(kEntityNames), std::end(kEntityNames),
                     [&](std::u16string_view name) { return rest.substr(0, name.size()) == name; });
}

void AppendDecimal(std::u16string& out, u32 value) {
  char16_t text[kIntTextSize];
  out += FormatUInt(text, value);
}

const char16_t* TrueFalse(bool on) { return on ? u"true" : u"false"; }

// One item: " w:" is written by AppendXmlAttribute, the element name here.
void BeginItem(std::u16string& out, u32 attribute) {
  out += u"w:";
  out += FormFieldAttributeNames[attribute];
}

void ValueItem(std::u16string& out, u32 attribute, std::u16string_view value) {
  BeginItem(out, attribute);
  AppendXmlAttribute(out, u"val", value, true);
}

}  // namespace

// ---- the attribute text

void AppendXmlAttribute(std::u16string& out, std::u16string_view name, std::u16string_view value, bool end) {
  out += u" w:";
  out += name;
  out += u"=\"";
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c == u'"') {
      out += u"&quot;";
    } else if (c == u'&' && StartsReference(value.substr(i + 1))) {
      // Written as it stands, this would come back as the character it names.
      out += u"&amp;";
    } else {
      out += c;
    }
  }
  out += u'"';
  if (end) out += u'\0';
}

void AppendFormFieldAttributeText(std::u16string& out, const FormFieldData& f, u32 type) {
  namespace a = form_field_attr;
  if (!f.name.empty()) ValueItem(out, a::kName, f.name);
  ValueItem(out, a::kEnabled, TrueFalse(f.flags & form_field_flag::kEnabled));
  ValueItem(out, a::kCalcOnExit, TrueFalse(f.flags & form_field_flag::kCalcOnExit));
  if (!f.entryMacro.empty()) ValueItem(out, a::kEntryMacro, f.entryMacro);
  if (!f.exitMacro.empty()) ValueItem(out, a::kExitMacro, f.exitMacro);
  const auto text = [&](u32 attribute, const std::u16string& value, u32 literalBit) {
    if (value.empty()) return;
    BeginItem(out, attribute);
    if (!(f.flags & literalBit)) AppendXmlAttribute(out, u"type", u"autotext", false);
    AppendXmlAttribute(out, u"val", value, true);
  };
  text(a::kHelpText, f.helpText, form_field_flag::kHelpIsText);
  text(a::kStatusText, f.statusText, form_field_flag::kStatusIsText);
  std::u16string number;
  const auto numberItem = [&](u32 attribute, u32 value) {
    number.clear();
    AppendDecimal(number, value);
    ValueItem(out, attribute, number);
  };
  if (type == kFormTextFieldType) {
    if (!f.defaultText.empty()) ValueItem(out, a::kDefault, f.defaultText);
    if (!f.format.empty()) ValueItem(out, a::kFormat, f.format);
    if (f.maxLength != 0) numberItem(a::kMaxLength, f.maxLength);
    const u32 word = f.textType < kTextInputTypeCount ? f.textType : text_input_type::kRegular;
    ValueItem(out, a::kType, TextInputTypeWords[word]);
  } else if (type == kFormDropDownFieldType) {
    for (const std::u16string& entry : f.listEntries) ValueItem(out, a::kListEntry, entry);
    numberItem(a::kDefault, f.stateOrDefault);
    if (f.checkedOrResult != kFormFieldUnset) numberItem(a::kResult, f.checkedOrResult);
  } else if (type == kFormCheckBoxFieldType) {
    if (f.stateOrDefault != kFormFieldUnset) ValueItem(out, a::kDefault, TrueFalse(f.stateOrDefault != 0));
    if (f.checkedOrResult != kFormFieldUnset) ValueItem(out, a::kChecked, TrueFalse(f.checkedOrResult != 0));
    if (f.size != 0) numberItem(a::kSize, f.size);
    ValueItem(out, a::kSizeAuto, TrueFalse(f.flags & form_field_flag::kSizeAuto));
  }
}

// ---- w:ffData

void CImport::OnFormFieldDataChild() {
  const ElementFrame& fr = CurrentFrame();
  if (!IsWord(fr.namespaceRow)) return;
  FormFieldData& f = formField;
  const i32 row = fr.elementRow;
  if (row == Row(u"name")) {
    if (FindValIn(kWordTransitional, kWordStrict)) f.name = attributeCursor.value;
  } else if (row == Row(u"enabled") || row == Row(u"calcOnExit")) {
    const u32 bit = row == Row(u"enabled") ? form_field_flag::kEnabled : form_field_flag::kCalcOnExit;
    const bool on = !FindValIn(kWordTransitional, kWordStrict) || ParseValOnOff(attributeCursor.value);
    f.flags = on ? f.flags | bit : f.flags & ~bit;
  } else if (row == Row(u"entryMacro") || row == Row(u"exitMacro")) {
    if (FindValIn(kWordTransitional, kWordStrict)) {
      (row == Row(u"entryMacro") ? f.entryMacro : f.exitMacro) = attributeCursor.value;
    }
  } else if (row == Row(u"helpText") || row == Row(u"statusText")) {
    i32 type = 1;  // "text" when no type is given
    std::u16string value;
    while (NextAttribute()) {
      const AttributeCursor& a = attributeCursor;
      if (!IsWord(a.namespaceRow)) continue;
      if (a.attributeRow == Attr(u"type")) type = FindKeywordN(a.value, kHelpTypeWords, 2, false);
      if (a.attributeRow == kAttrVal) value = a.value;
    }
    if (type < 0) return;
    const bool help = row == Row(u"helpText");
    const u32 bit = help ? form_field_flag::kHelpIsText : form_field_flag::kStatusIsText;
    f.flags = type == kHelpAutoText ? f.flags & ~bit : f.flags | bit;
    (help ? f.helpText : f.statusText) = std::move(value);
  } else if (row == Row(u"checkBox")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnCheckBoxChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"ddList")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnDropDownChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"textInput")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnTextInputChild), &SaxReadingCore::RestoreParentHandler);
  }
  // w:label and w:tabIndex are not kept.
}

void CImport::OnCheckBoxChild() {
  const ElementFrame& fr = CurrentFrame();
  if (!IsWord(fr.namespaceRow)) return;
  FormFieldData& f = formField;
  const i32 row = fr.elementRow;
  const auto onOff = [&] { return !FindValIn(kWordTransitional, kWordStrict) || ParseValOnOff(attributeCursor.value); };
  if (row == Row(u"default")) {
    f.stateOrDefault = onOff() ? 1 : 0;
  } else if (row == Row(u"checked")) {
    // The checked state stands for the default; the later element wins.
    f.checkedOrResult = kFormFieldUnset;
    f.stateOrDefault = onOff() ? 1 : 0;
  } else if (row == Row(u"size")) {
    u32 halfPoints = 0;
    if (FindValIn(kWordTransitional, kWordStrict) && ReadHalfPointsOrMeasure(attributeCursor.value, &halfPoints)) {
      f.size = halfPoints;
      f.flags &= ~form_field_flag::kSizeAuto;
    }
  } else if (row == Row(u"sizeAuto")) {
    f.flags = onOff() ? f.flags | form_field_flag::kSizeAuto : f.flags & ~form_field_flag::kSizeAuto;
  }
}

void CImport::OnDropDownChild() {
  const ElementFrame& fr = CurrentFrame();
  if (!IsWord(fr.namespaceRow)) return;
  FormFieldData& f = formField;
  const i32 row = fr.elementRow;
  // A missing w:val reads as an empty value.
  std::u16string value;
  if (FindValIn(kWordTransitional, kWordStrict)) value = attributeCursor.value;
  if (row == Row(u"result")) {
    i32 v = -1;
    if (!ParseInteger(value, &v)) v = -1;
    f.checkedOrResult = static_cast<u32>(v);
  } else if (row == Row(u"default")) {
    i32 v = 0;
    if (!ParseInteger(value, &v)) v = 0;
    f.stateOrDefault = static_cast<u32>(v);
  } else if (row == Row(u"listEntry")) {
    if (f.listEntries.size() < kFormFieldMaxEntries) f.listEntries.push_back(std::move(value));
  }
}

void CImport::OnTextInputChild() {
  const ElementFrame& fr = CurrentFrame();
  if (!IsWord(fr.namespaceRow)) return;
  FormFieldData& f = formField;
  const i32 row = fr.elementRow;
  if (!FindValIn(kWordTransitional, kWordStrict)) return;
  const std::u16string& value = attributeCursor.value;
  if (row == Row(u"type")) {
    const i32 t = TextInputTypeFromWord(value);
    f.textType = t < 0 ? text_input_type::kRegular : static_cast<u32>(t);
  } else if (row == Row(u"default")) {
    f.defaultText = value;
  } else if (row == Row(u"format")) {
    f.format = value;
  } else if (row == Row(u"maxLength")) {
    // Read as unsigned: a negative length is a huge one and takes the limit.
    i32 v = 0;
    u32 length = 0;
    if (ParseInteger(value, &v)) {
      length = static_cast<u32>(v);
    } else if (!ParseUInt32(value, &length)) {
      return;
    }
    f.maxLength = std::min(length, kFormFieldMaxLength);
  }
}

}  // namespace qo
