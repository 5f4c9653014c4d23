// Legacy form fields: w:ffData into FormFieldData, the attribute text of a kept form
// field, and the host check boxes, drop-downs, text and date inputs with the tracking
// that normalises their results.
#include <algorithm>

#include "foundation/errors.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/formfielddata.h"
#include "hostdoc/blockreader.h"
#include "import/dateinput.h"
#include "import/import.h"
#include "import/tablemodel.h"
#include "markup/corenames.h"
#include "markup/measures.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Both lookups run at compile time, so the handlers below compare plain row numbers and do no
// string matching while reading.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// Transitional and strict documents use different namespaces for the same elements; the handlers
// take both and ignore children from anywhere else.
bool IsWord(i32 ns) { return ns == kWordTransitional || ns == kWordStrict; }

// The type words of w:helpText and w:statusText.
constexpr const char16_t* kHelpTypeWords[] = {u"autoText", u"text"};
// This is the index of "autoText" in the table above, so it has to move if the words are
// reordered.
constexpr i32 kHelpAutoText = 0;
static_assert(IsStrictlySorted(kHelpTypeWords, 2));

// The names the attribute text's decoder turns into characters after an "&".
constexpr std::u16string_view kEntityNames[] = {u"amp", u"apos", u"gt", u"lt", u"quot"};

// rest is the text after the ampersand. This is a bare prefix test with no semicolon needed: "ltd"
// counts because it begins with "lt", while " b" or an empty rest does not.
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

// Writes a complete item holding a single w:val. A value of 12 gives "w:", the element name, then
// w:val="12" and the closing NUL.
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
  // Quotes are escaped because they would end the value early. An ampersand is escaped just where
  // a reference name or "#" follows it, so "A&B" passes unchanged; angle brackets are copied as
  // they are.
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
  // The NUL ends the whole item, not the attribute. Pass end as false while another attribute of
  // the same element is still to come, as the type before a val is.
  if (end) out += u'\0';
}

// Appends the items of f to out in a fixed order: those common to the three kinds first, then the
// ones belonging to type. A type that is none of the three gets the common items alone. Texts that
// are empty are left out, while the enabled and calcOnExit switches are written either way.
void AppendFormFieldAttributeText(std::u16string& out, const FormFieldData& f, u32 type) {
  namespace a = form_field_attr;
  if (!f.name.empty()) ValueItem(out, a::kName, f.name);
  ValueItem(out, a::kEnabled, TrueFalse(f.options & form_field_flag::kEnabled));
  ValueItem(out, a::kCalcOnExit, TrueFalse(f.options & form_field_flag::kCalcOnExit));
  if (!f.entryMacro.empty()) ValueItem(out, a::kEntryMacro, f.entryMacro);
  if (!f.exitMacro.empty()) ValueItem(out, a::kExitMacro, f.exitMacro);
  // The type attribute goes out when the literal bit is clear. Without it the text reads as
  // literal, which matches the default OnFormFieldDataChild uses when it meets no type.
  const auto text = [&](u32 attribute, const std::u16string& value, u32 literalBit) {
    if (value.empty()) return;
    BeginItem(out, attribute);
    if (!(f.options & literalBit)) AppendXmlAttribute(out, u"type", u"autotext", false);
    AppendXmlAttribute(out, u"val", value, true);
  };
  text(a::kHelpText, f.helpText, form_field_flag::kHelpIsText);
  text(a::kStatusText, f.statusText, form_field_flag::kStatusIsText);
  std::u16string number;
  // The number buffer is shared by the calls, so it must be cleared first or the digits would pile
  // up.
  const auto numberItem = [&](u32 attribute, u32 value) {
    number.clear();
    AppendDecimal(number, value);
    ValueItem(out, attribute, number);
  };
  if (type == field_type::kFormText) {
    if (!f.defaultText.empty()) ValueItem(out, a::kDefault, f.defaultText);
    if (!f.format.empty()) ValueItem(out, a::kFormat, f.format);
    if (f.maxLength != 0) numberItem(a::kMaxLength, f.maxLength);
    // inputType indexes the word table on the next line; a value out of range falls back to the
    // regular type.
    const u32 word = f.inputType < kTextInputTypeCount ? f.inputType : text_input_type::kRegular;
    ValueItem(out, a::kType, TextInputTypeWords[word]);
  } else if (type == field_type::kFormDropDown) {
    for (const std::u16string& entry : f.entries) ValueItem(out, a::kListEntry, entry);
    // The drop-down's default is written even when it is 0, since 0 is a real index naming the
    // first entry. The result is written once something has set it.
    numberItem(a::kDefault, f.defaultValue);
    if (f.result != kFormFieldUnset) numberItem(a::kResult, f.result);
  } else if (type == field_type::kFormCheckBox) {
    // Default and result have three states here: unset, 0 and nonzero. An unset one is omitted, so
    // a reader can tell it from an explicit false.
    if (f.defaultValue != kFormFieldUnset) ValueItem(out, a::kDefault, TrueFalse(f.defaultValue != 0));
    if (f.result != kFormFieldUnset) ValueItem(out, a::kChecked, TrueFalse(f.result != 0));
    if (f.size != 0) numberItem(a::kSize, f.size);
    ValueItem(out, a::kSizeAuto, TrueFalse(f.options & form_field_flag::kSizeAuto));
  }
}

// ---- w:ffData

void CImport::OnFormFieldDataChild() {
  // Handles one child element of w:ffData and stores it in the shared formField record. A repeated
  // element overwrites what the earlier one left.
  const ElementFrame& fr = CurrentFrame();
  if (!IsWord(fr.namespaceRow)) return;
  FormFieldData& f = formField;
  const i32 row = fr.elementRow;
  if (row == Row(u"name")) {
    if (FindValIn(kWordTransitional, kWordStrict)) f.name = attributeCursor.value;
  } else if (row == Row(u"enabled") || row == Row(u"calcOnExit")) {
    const u32 bit = row == Row(u"enabled") ? form_field_flag::kEnabled : form_field_flag::kCalcOnExit;
    // An element without w:val means on. FindValIn has to come first, because it places the cursor
    // whose value is parsed; the short circuit keeps a stale value from being read when it finds
    // nothing.
    const bool on = !FindValIn(kWordTransitional, kWordStrict) || ParseValOnOff(attributeCursor.value);
    f.options = on ? f.options | bit : f.options & ~bit;
  } else if (row == Row(u"entryMacro") || row == Row(u"exitMacro")) {
    if (FindValIn(kWordTransitional, kWordStrict)) {
      (row == Row(u"entryMacro") ? f.entryMacro : f.exitMacro) = attributeCursor.value;
    }
  } else if (row == Row(u"helpText") || row == Row(u"statusText")) {
    i32 type = 1;  // "text" when no type is given
    std::u16string value;
    // The loop visits the attributes in document order, so type and val may come either way round.
    // Their effects are therefore held in locals until the loop ends.
    while (NextAttribute()) {
      const AttributeCursor& a = attributeCursor;
      if (!IsWord(a.namespaceRow)) continue;
      if (a.attributeRow == Attr(u"type")) type = FindKeywordN(a.value, kHelpTypeWords, 2, false);
      if (a.attributeRow == kAttrVal) value = a.value;
    }
    // An unknown type word drops the element whole, leaving both the earlier text and its bit
    // untouched. A known type with no val goes on and stores an empty text.
    if (type < 0) return;
    const bool help = row == Row(u"helpText");
    const u32 bit = help ? form_field_flag::kHelpIsText : form_field_flag::kStatusIsText;
    f.options = type == kHelpAutoText ? f.options & ~bit : f.options | bit;
    (help ? f.helpText : f.statusText) = std::move(value);
  } else if (row == Row(u"checkBox")) {
    // The three container elements hold their values in children of their own, so a dedicated
    // handler takes over for their content.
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
  // Same rule as for the enabled switch: a bare element with no w:val counts as on.
  const auto onOff = [&] { return !FindValIn(kWordTransitional, kWordStrict) || ParseValOnOff(attributeCursor.value); };
  if (row == Row(u"default")) {
    f.defaultValue = onOff() ? 1 : 0;
  } else if (row == Row(u"checked")) {
    // The checked state stands for the default; the later element wins.
    f.result = kFormFieldUnset;
    // With the result unset, BeginCheckBoxField falls back to defaultValue, so this value decides
    // which box is drawn.
    f.defaultValue = onOff() ? 1 : 0;
  } else if (row == Row(u"size")) {
    u32 halfPoints = 0;
    // An explicit size takes effect when it is present and readable, and it then switches
    // automatic sizing off. Otherwise both the size and the switch stay as they were.
    if (FindValIn(kWordTransitional, kWordStrict) && ReadHalfPointsOrMeasure(attributeCursor.value, &halfPoints)) {
      f.size = halfPoints;
      f.options &= ~form_field_flag::kSizeAuto;
    }
  } else if (row == Row(u"sizeAuto")) {
    // f.size is kept even when automatic sizing is turned on here; BeginCheckBoxField ignores it
    // while the bit is set.
    f.options = onOff() ? f.options | form_field_flag::kSizeAuto : f.options & ~form_field_flag::kSizeAuto;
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
    // Unreadable text gives -1, which becomes 0xFFFFFFFF as unsigned. No entry index reaches that,
    // so BeginDropDownField selects nothing by it.
    i32 v = -1;
    if (!ParseInteger(value, &v)) v = -1;
    f.result = static_cast<u32>(v);
  } else if (row == Row(u"default")) {
    // Unlike the result, an unreadable default becomes 0 and so points at the first entry.
    i32 v = 0;
    if (!ParseInteger(value, &v)) v = 0;
    f.defaultValue = static_cast<u32>(v);
  } else if (row == Row(u"listEntry")) {
    // Entries past the limit are dropped silently. Empty ones are stored and take up a place,
    // although the host list later stops at the first of them.
    if (f.entries.size() < kFormFieldMaxEntries) f.entries.push_back(std::move(value));
  }
}

void CImport::OnTextInputChild() {
  const ElementFrame& fr = CurrentFrame();
  if (!IsWord(fr.namespaceRow)) return;
  FormFieldData& f = formField;
  const i32 row = fr.elementRow;
  // Here a missing w:val leaves the record alone, whereas in a drop-down it reads as an empty
  // value.
  if (!FindValIn(kWordTransitional, kWordStrict)) return;
  const std::u16string& value = attributeCursor.value;
  if (row == Row(u"type")) {
    const i32 t = TextInputTypeFromWord(value);
    // An unknown type word makes the field a regular text input.
    f.inputType = t < 0 ? text_input_type::kRegular : static_cast<u32>(t);
  } else if (row == Row(u"default")) {
    f.defaultText = value;
  } else if (row == Row(u"format")) {
    f.format = value;
  } else if (row == Row(u"maxLength")) {
    // Read as unsigned: a negative length is a huge one and takes the limit.
    i32 v = 0;
    // The signed parse goes first so that "-5" turns into 4294967291 and is cut to the limit. The
    // unsigned parse takes what the signed one refuses; if both refuse, the earlier maxLength
    // stays.
    u32 length = 0;
    if (ParseInteger(value, &v)) {
      length = static_cast<u32>(v);
    } else if (!ParseUInt32(value, &length)) {
      return;
    }
    f.maxLength = std::min(length, kFormFieldMaxLength);
  }
}


void CImport::OnFormFieldData() {
  // The flag ties the record to the innermost open field: EndFormFieldResult clears formField when
  // it finds it there. With no field open, the data is still read.
  if (FieldRecord* top = TopField()) top->flags |= field_flag::kHasFormData;
  // There is one formField for the whole import, so the values of an earlier field must go before
  // the children are read.
  formField.Reset();
  InstallChildHandlers(AsChildHandler(&CImport::OnFormFieldDataChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::ResetFormFieldData() { formField.Reset(); }

void CImport::SerializeFormFieldData(u32 type) {
  if (!formField.name.empty()) {
    // A bookmark of the same name loses its field: the form field takes the name.
    const u32 id = story->DropFieldByName(formField.name);
    // If the dropped field is the one being written, its state goes too, so that later runs do not
    // carry a dead id. If it had the newest id, the counter steps back and that number is free
    // again.
    if (id != 0 && id == fieldId) ResetFieldState();
    if (id != 0 && id == fieldCounter) --fieldCounter;
  }
  AppendFormFieldAttributeText(fieldData, formField, type);
}

// ---- opening a host form field

bool CImport::CanOpenFormField() const { return TopField() != nullptr && fieldId == 0; }

// Starts tracking at the present end of the story. Start and end are text lengths, while
// DeleteRange and ClearRunFields take inclusive positions counted from 1. With a start of 10 and
// an end of 13, the result is text[10] to text[12], or positions 11 to 13.
void CImport::BeginFormFieldResult() {
  fieldStateFlags |= form_state::kTracking | form_state::kPlaceholderWanted;
  runAttrA = 0;
  runAttrB = kFormFieldRunAttrB;
  runAttrC = 0;
  formResultStart = story->TextLength();
  formResultEnd = formResultStart;
  formResultEnds.clear();
}

// Returns true once a host field is open. The callers stop on false and leave the content to come
// through as plain text; withResult chooses which of the two begin calls hands out the id.
bool CImport::OpenFormField(u8 kind, u8 flagByte, bool withResult, bool markRuns) {
  if (!CanOpenFormField()) return false;
  BeginFormFieldResult();
  const u32 id = withResult ? BeginFieldWithResult(kind, flagByte) : BeginField(kind, flagByte);
  if (id == 0) {
    // No id is left in this story: the result stays plain text.
    EndFormFieldResult();
    return false;
  }
  // CanOpenFormField has already checked that there is a top field, so the pointer needs no test
  // here.
  TopField()->flags |= field_flag::kHandled;
  if (markRuns) fieldStateFlags |= field_state_flag::kMarkRuns;
  return true;
}

// A field that is not enabled gets the disabled bit on top of the common flag byte.
u8 CImport::FormFieldFlagByte() const {
  return (formField.options & form_field_flag::kEnabled) ? kFormFieldFlagByte : kFormFieldFlagByte | kFormFieldDisabled;
}

void CImport::BeginCheckBoxField() {
  if (!OpenFormField(field_kind::kCheckBox, FormFieldFlagByte(), true, true)) return;
  boxChecked = kBoxChecked;
  boxUnchecked = kBoxUnchecked;
  // Both symbols share one word, the checked one in the low half and the unchecked one in the high
  // half: 0x0041 and 0x0042 would give 0x00420041.
  pendingEntry.value = static_cast<u32>(boxChecked) | static_cast<u32>(boxUnchecked) << 16;
  story->AddFieldRecord(pendingEntry, field_type::kFormCheckBox);
  // The box itself is the field's content, so no placeholder is wanted. This has to be cleared
  // before the box is output.
  fieldStateFlags &= ~form_state::kPlaceholderWanted;
  const FormFieldData& f = formField;
  // A result of 0 or 1 decides; anything else, such as an unset result, hands the choice to the
  // default.
  const bool checked = f.result <= 1 ? f.result == 1 : f.defaultValue == 1;
  // Size 0 stands for automatic sizing in the call below.
  const u32 size = (f.options & form_field_flag::kSizeAuto) ? 0 : f.size;
  OutputSymbolChar(checked ? boxChecked : boxUnchecked, 0, size, true);
}

void CImport::BeginDropDownField() {
  if (!OpenFormField(field_kind::kDropDown, kDropDownFlagByte, true, true)) return;
  const FormFieldData& f = formField;
  // The entries up to the first empty one, each NUL-ended, and one more NUL.
  std::u16string data;
  u32 count = 0;
  for (const std::u16string& entry : f.entries) {
    // An empty entry would look like the end of the list in this format, so the list stops there.
    // "A", "B", "", "C" becomes A, NUL, B, NUL, NUL: five units, ten bytes, and a count of 2.
    if (entry.empty()) break;
    data += entry;
    data += u'\0';
    ++count;
  }
  if (count == 0) data += u'\0';
  data += u'\0';
  // The record borrows the local string's memory. The pointer is reset right after the record is
  // added, because the string dies when this method returns.
  pendingEntry.data = reinterpret_cast<const u8*>(data.data());
  pendingEntry.dataLength = static_cast<u32>(2 * data.size());
  story->AddFieldRecord(pendingEntry, field_type::kFormDropDown);
  pendingEntry.data = nullptr;
  // The comparison below uses count, not the number of stored entries, so an entry behind the
  // first empty one cannot be selected. With no valid choice the method leaves before the suppress
  // flag is set, and the field's own result comes through.
  const u32 selected = f.result != kFormFieldUnset ? f.result : f.defaultValue;
  if (selected >= count) return;  // w:result may be -1 or any number
  const std::u16string& text = f.entries[selected];
  OutputText(text.data(), static_cast<i32>(text.size()));
  // The field's own result would follow and repeat the entry.
  TopField()->flags |= field_flag::kSuppressed;
}

void CImport::BeginTextInputField() {
  const bool date = formField.inputType == text_input_type::kDate;
  // The date's record is not added yet: EndDateInputField needs the language of the first run to
  // parse the default date.
  OpenFormField(date ? field_kind::kDateInput : field_kind::kTextInput, FormFieldFlagByte(), date, false);
}

// ---- the result

void CImport::InsertFormFieldPlaceholder() {
  // Works once per field, as the wanted flag is dropped whether or not a placeholder is put in. If
  // text has already arrived after the start, none is needed.
  if (!(fieldStateFlags & form_state::kPlaceholderWanted)) return;
  fieldStateFlags &= ~form_state::kPlaceholderWanted;
  if (story->TextLength() > formResultStart) return;
  AppendFormPlaceholder();
  fieldStateFlags |= form_state::kPlaceholderPresent;
}

void CImport::AppendFormPlaceholder() {
  fieldStateFlags &= ~form_state::kPlaceholderWanted;
  // The width has to be set and the character appended before the flush, which gives the new
  // character its run. The present flag is left to the caller.
  placeholderWidth = kPlaceholderWidth;
  story->text.push_back(host_char::kControlPlaceholder);
  FlushCharFormat(flush_kind::kPlaceholder);
}

u16 CImport::PlaceholderRunWidth() const { return static_cast<u16>(std::min<u32>(placeholderWidth, 0xFFFF)); }

// Peels recorded cell ends off the tail of the result, so the field does not hold on to cell
// marks. With a start of 10, an end of 14 and recorded ends 13 and 14, the end becomes 12 and
// positions 13 and 14 lose their field. The characters themselves stay in the story.
void CImport::TrimFormFieldResultEnds() {
  const u32 old = formResultEnd;
  while (!formResultEnds.empty() && formResultEnds.back() == formResultEnd && formResultEnd > formResultStart) {
    formResultEnds.pop_back();
    --formResultEnd;
    fieldStateFlags |= form_state::kEndTrimmed;
  }
  if (formResultEnd != old) story->ClearRunFields(formResultEnd + 1, old);
  formResultEnds.clear();
}

// Keeps the tracked positions true when characters from..to, inclusive, leave the story.
// FinishFormResult measures the result after deletions; with a stale end it would take a lone
// placeholder for one followed by text and delete it.
void CImport::ShiftFieldPositionsOnDelete(u32 from, u32 to) {
  if (!(fieldStateFlags & form_state::kTracking) || to < from) return;
  const u32 n = to - from + 1;
  // A position inside the span keeps the characters before it: from - 1.
  const auto shift = [&](u32& p) {
    // For a deletion of 5 to 7, position 9 becomes 6, while 6 and 7 both become 4.
    if (p >= to) {
      p -= n;
    } else if (p >= from) {
      p = from - 1;
    }
  };
  shift(formResultStart);
  shift(formResultEnd);
  std::vector<u32> kept;
  // A cell end inside the deleted span is gone with its character, so it is dropped instead of
  // being moved.
  for (u32 p : formResultEnds) {
    if (p < from) kept.push_back(p);
    if (p > to) kept.push_back(p - n);
  }
  formResultEnds = std::move(kept);
}

// While a result is tracked, this just records the cell end. Otherwise it settles a text input
// whose ending FinishFormResult had put off.
void CImport::OnCellEndForFields(u32 cellEnd) {
  if (fieldStateFlags & form_state::kTracking) {
    // Keeping the list strictly ascending lets TrimFormFieldResultEnds work from the back without
    // meeting duplicates.
    if (formResultEnds.empty() || cellEnd > formResultEnds.back()) formResultEnds.push_back(cellEnd);
    return;
  }
  if (deferredFieldId == 0) return;
  u32 start = 0, end = 0;
  // No runs carry the deferred id any more, so there is nothing left to settle.
  if (story->FindFieldRuns(deferredFieldId, nullptr, &start, &end) == 0) {
    deferredFieldId = 0;
    return;
  }
  // The last character leaves the field when it is a paragraph mark and sits exactly at this
  // cell's end. A field that ended earlier keeps its mark.
  const bool clearLast = cellEnd == end && end >= 1 && story->text[end - 1] == host_char::kParagraphEnd;
  EndDeferredField(clearLast, start, end);
}

// Passing 0 for from makes the method look up the range itself. The id is cleared before any work,
// so a field is settled once.
void CImport::EndDeferredField(bool clearLast, u32 from, u32 to) {
  const u32 id = deferredFieldId;
  deferredFieldId = 0;
  if (id == 0) return;
  StoryBuilder& s = *story;
  if (from == 0 && s.FindFieldRuns(id, nullptr, &from, &to) == 0) return;
  if (clearLast && to >= from) {
    s.ClearRunFields(to, to);
    --to;
  }
  // The placeholder goes when other text follows it. For a field at 20 to 22 with its mark
  // cleared, to is 21 and position 20 is deleted; at 20 to 21, to falls to 20 and the placeholder
  // stays as the sole content.
  if (to > from && from <= s.TextLength() && s.text[from - 1] == host_char::kControlPlaceholder) {
    s.DeleteRange(from, from, 0, 0);
  }
}

bool CImport::InCellLastParagraph() const {
  const TableModel* table = ReadingTable();
  // cellsBegun counts from 1 and indexes cellEnds below, so 0 or a count beyond the vector means
  // there is no current cell to compare.
  if (!table || table->cellsBegun == 0 || table->cellsBegun > table->cellEnds.size()) return false;
  return table->cellEnds[table->cellsBegun - 1] == paragraphOrdinal;
}

// False means the field has no run at the end of the story, which the ending methods treat as an
// empty result. Pending text must be flushed first, or its run would not be found.
bool CImport::FieldOwnsLastRun() const {
  return !story->runs.empty() && story->runs.back().FieldId() == fieldId;
}

void CImport::SetFirstRunWidth(u32 width) {
  // FindFieldRuns gives the run's number counted from 1, with 0 for none; hence the minus one
  // below.
  const u32 first = story->FindFieldRuns(fieldId, nullptr, nullptr, nullptr);
  if (first != 0) story->runs[first - 1].SetU16(format_run::kSpecialValue, std::min<u32>(width, 0xFFFF));
}

// The shared exit for a finished, empty or failed field. It wipes the form data if the top field
// owns it, then the tracking and the field state, so read whatever is still needed beforehand.
void CImport::EndFormFieldResult() {
  if (FieldRecord* top = TopField(); top && (top->flags & field_flag::kHasFormData)) {
    top->flags &= ~field_flag::kHasFormData;
    formField.Reset();
  }
  boxChecked = boxUnchecked = 0;
  formResultEnds.clear();
  formResultStart = formResultEnd = 0;
  placeholderWidth = 0;
  ResetFieldState();
}

// ---- ending a host form field

void CImport::EndCheckBoxField() {
  // Pending text must become a run before the tests below look at the last run and the text
  // length.
  FlushCharFormat(flush_kind::kText);
  if (fieldId == 0) {
    EndFormFieldResult();
    return;
  }
  StoryBuilder& s = *story;
  // Without a box of its own the field shows the unchecked one.
  const auto appendBox = [&] {
    fieldStateFlags &= ~field_state_flag::kResultTracking;
    AppendStoryChar(kBoxUnchecked, flush_kind::kText);
    EndFormFieldResult();
  };
  // The result can turn out empty at several points: no run, no characters, or nothing left after
  // trimming. Each of them ends with a fresh unchecked box.
  if (!FieldOwnsLastRun()) return appendBox();
  formResultEnd = s.TextLength();
  const u32 start = formResultStart;
  if (formResultEnd == start) return appendBox();
  TrimFormFieldResultEnds();
  if (formResultEnd == start) return appendBox();
  if (!(fieldStateFlags & form_state::kEndTrimmed) && ReadingTable() && InCellLastParagraph() &&
      s.text[formResultEnd - 1] == host_char::kParagraphEnd) {
    // The closing mark of a cell's last paragraph belongs to the cell, so it is taken out of the
    // field but left in the text.
    s.ClearRunFields(formResultEnd, formResultEnd);
    --formResultEnd;
    fieldStateFlags |= form_state::kEndTrimmed;
    if (formResultEnd == start) return appendBox();
  }
  if (fieldStateFlags & form_state::kPlaceholderPresent) {
    fieldStateFlags &= ~form_state::kPlaceholderPresent;
    // A placeholder standing alone is turned into the box in place, and its width is reset because
    // a box needs none. With text behind it, the placeholder is deleted and the first real
    // character is looked at instead.
    if (formResultEnd - start == 1) {
      s.text[start] = kBoxUnchecked;
      SetFirstRunWidth(0);
      EndFormFieldResult();
      return;
    }
    s.DeleteRange(start + 1, start + 1, 0, 0);
  }
  char16_t& box = s.text[formResultStart];
  // Whatever the result began with, the field must show one of the two box symbols.
  if (box != kBoxChecked && box != kBoxUnchecked) box = kBoxUnchecked;
  // The field keeps one character. With a start of 10 and an end of 13, the box is position 11,
  // and 12 to 13 stay in the story as ordinary text.
  if (formResultEnd - formResultStart > 1) s.ClearRunFields(formResultStart + 2, formResultEnd);
  EndFormFieldResult();
}

void CImport::EndDropDownField(bool fromContentControl) {
  FinishFormResult(field_kind::kDropDown, fromContentControl);
}

void CImport::EndTextInputField(bool fromContentControl) {
  FinishFormResult(field_kind::kTextInput, fromContentControl);
}

void CImport::EndDateInputField() {
  // The flush and the id test happen here because the record needs the finished runs;
  // FinishFormResult skips both for dates.
  FlushCharFormat(flush_kind::kText);
  placeholderWidth = kPlaceholderWidth;
  if (fieldId == 0) {
    EndFormFieldResult();
    return;
  }
  StoryBuilder& s = *story;
  // Gives an empty date field a run, which the language lookup below and the result check both
  // rely on.
  if (!FieldOwnsLastRun() || s.TextLength() == formResultStart) AppendFormPlaceholder();
  // The default date in the language of the field's first run, the FILETIME first.
  u16 language = 0;
  if (const u32 first = s.FindFieldRuns(fieldId, nullptr, nullptr, nullptr)) {
    language = s.runs[first - 1].U16(format_run::kLanguage);
  }
  if (language == 0) language = kDefaultDateLanguage;
  const u64 date = formField.defaultText.empty() ? 0 : ParseDateInput(formField.defaultText, language);
  // Eight bytes of date, then the format in 16-bit units with a closing NUL that the zero fill
  // provides. The format "d/M" takes 8 + 2 * 4 = 16 bytes. No default text leaves the date at 0.
  std::vector<u8> data(8 + 2 * (formField.format.size() + 1), 0);
  StoreU64(data.data(), date);
  for (size_t i = 0; i < formField.format.size(); ++i) StoreU16(data.data() + 8 + 2 * i, formField.format[i]);
  pendingEntry.id = static_cast<u16>(fieldId);
  pendingEntry.kind = field_kind::kDateInput;
  pendingEntry.data = data.data();
  pendingEntry.dataLength = static_cast<u32>(data.size());
  s.AddFieldRecord(pendingEntry, field_type::kFormText);
  // data is local, so the pointer must not outlive this call.
  pendingEntry.data = nullptr;
  FinishFormResult(field_kind::kDateInput, false);
}

void CImport::FinishFormResult(u8 kind, bool fromContentControl) {
  if (kind != field_kind::kDateInput) {
    FlushCharFormat(flush_kind::kText);
    placeholderWidth = kPlaceholderWidth;
    if (fieldId == 0) {
      EndFormFieldResult();
      return;
    }
  }
  // SettleFormResult trims the range and decides; the switch then puts the placeholder right.
  switch (SettleFormResult(kind, fromContentControl)) {
    case FormOutcome::kKeep:
      // A length of 2 or more means real text follows the placeholder, which is then removed. A
      // length of 1 is the placeholder alone, and it stays.
      if ((fieldStateFlags & form_state::kPlaceholderPresent) && formResultEnd - formResultStart >= 2) {
        story->DeleteRange(formResultStart + 1, formResultStart + 1, 0, 0);
      }
      break;
    case FormOutcome::kEmpty:
      // A new placeholder lands at the end of the story. After a trim that would be behind the
      // marks just taken out of the field, so none is added.
      if (!(fieldStateFlags & form_state::kEndTrimmed)) AppendFormPlaceholder();
      break;
    case FormOutcome::kDeferred:
      break;
  }
  EndFormFieldResult();
}

// Decides what the result amounts to and narrows formResultEnd to match. The checks run from the
// cheapest emptiness test to the content rewrites, and each assumes the trimming before it is
// done.
CImport::FormOutcome CImport::SettleFormResult(u8 kind, bool fromContentControl) {
  StoryBuilder& s = *story;
  const u32 start = formResultStart;
  if (!FieldOwnsLastRun()) return FormOutcome::kEmpty;
  formResultEnd = s.TextLength();
  if (formResultEnd <= start) return FormOutcome::kEmpty;
  TrimFormFieldResultEnds();
  if (formResultEnd <= start) return FormOutcome::kEmpty;
  const bool placeholder = (fieldStateFlags & form_state::kPlaceholderPresent) != 0;
  const u32 first = start + (placeholder ? 1 : 0);  // the text length before the result's own text
  if (placeholder && formResultEnd == first) return FormOutcome::kKeep;
  const auto endsWithMark = [&] { return s.text[formResultEnd - 1] == host_char::kParagraphEnd; };
  const bool trimmed = (fieldStateFlags & form_state::kEndTrimmed) != 0;
  if (kind == field_kind::kTextInput) {
    // A text input may span paragraphs, so it gives up one mark, and just in the last paragraph of
    // a cell. The other kinds, below, shed their trailing marks down to the placeholder or the
    // start.
    if (!trimmed && ReadingTable() && InCellLastParagraph() && endsWithMark()) {
      s.ClearRunFields(formResultEnd, formResultEnd);
      --formResultEnd;
      fieldStateFlags |= form_state::kEndTrimmed;
    }
  } else {
    while (formResultEnd > first && endsWithMark()) {
      s.ClearRunFields(formResultEnd, formResultEnd);
      --formResultEnd;
    }
  }
  if (formResultEnd == start) return FormOutcome::kEmpty;
  if (formResultEnd == first) return FormOutcome::kKeep;
  if (kind == field_kind::kTextInput && !(fieldStateFlags & form_state::kEndTrimmed) && ReadingTable() &&
      endsWithMark()) {
    // There is room for one deferred field, so an older one is settled before its id is
    // overwritten.
    if (deferredFieldId != 0 && deferredFieldId != fieldId) EndDeferredField(false, 0, 0);
    if (placeholder && formResultEnd - formResultStart >= 2) s.DeleteRange(start + 1, start + 1, 0, 0);
    // The mark may still prove to be the cell's last, so OnCellEndForFields finishes the field at
    // the next cell end.
    deferredFieldId = fieldId;
    return FormOutcome::kDeferred;
  }
  if (kind != field_kind::kDateInput && fromContentControl && ClearPlaceholderResult(true, 0)) {
    return formResultEnd == formResultStart ? FormOutcome::kEmpty : FormOutcome::kKeep;
  }
  // Blank en spaces stand for an unfilled field. Drop-downs and content controls are left as they
  // are.
  if (kind != field_kind::kDropDown && !fromContentControl) ReplaceEnSpaceResult();
  return FormOutcome::kKeep;
}

void CImport::ReplaceEnSpaceResult() {
  StoryBuilder& s = *story;
  const bool placeholder = (fieldStateFlags & form_state::kPlaceholderPresent) != 0;
  const u32 first = formResultStart + (placeholder ? 1 : 0);
  // The count is taken before any deletion because the width below is based on it. The caller has
  // made sure at least one character follows first.
  const u32 spaces = formResultEnd - first;
  for (u32 p = first; p < formResultEnd; ++p) {
    // One other character makes this a real answer, and the result is left untouched.
    if (s.text[p] != kEnSpace) return;
  }
  if (placeholder) {
    s.DeleteRange(first + 1, formResultEnd, 0, 0);
  } else {
    // The first space is overwritten and the rest deleted: with first at 10 and an end of 15,
    // text[10] becomes the placeholder and positions 12 to 15 go.
    s.text[first] = host_char::kControlPlaceholder;
    s.hasPlaceholder = 1;
    fieldStateFlags |= form_state::kPlaceholderPresent;
    if (spaces > 1) s.DeleteRange(first + 2, formResultEnd, 0, 0);
  }
  // As wide as the spaces were: an en space is half the font's height.
  u32 width = kPlaceholderWidth;
  if (const u32 run = s.FindFieldRuns(fieldId, nullptr, nullptr, nullptr)) {
    const u16 format = s.runs[run - 1].FormatIndex();
    if (format >= 1 && format <= s.charFormats.size()) {
      // The height is stored signed and may be negative, so its magnitude is used. A height of 240
      // and five spaces give 240 * 5 / 2 = 600.
      const i32 height = static_cast<i16>(s.charFormats[format - 1].U16(host_char_format::kHeight));
      if (height != 0) width = static_cast<u32>(height < 0 ? -height : height) * spaces / 2;
    }
  }
  SetFirstRunWidth(width);
}

// ---- placeholder widths in finished blocks

void LimitPlaceholderWidths(TBlock& block, u32 maxWidth, i32 minWidth) {
  CByteBuffer& bytes = block.bytes;
  if (bytes.size == 0) return;
  CBlockReader r;
  r.SetLimit(bytes.data + bytes.size, kResultGeneralError);
  r.Parse(bytes.data, 0);
  // Walks the text by positions counted from 1. Placeholders without a run extension are skipped,
  // as they have no width to limit.
  for (u32 p = 1; p <= r.TextLength(); ++p) {
    if (r.text[p - 1] != host_char::kControlPlaceholder) continue;
    RunView run;
    if (!r.GetRunAt(p, run) || !run.ext) continue;
    i64 available = maxWidth;
    CellView cell;
    if (r.GetTableCellAt(p, cell) && cell.cell && cell.cellFormat) {
      // Inside a table cell the cell's own width replaces maxWidth as the starting point, though
      // maxWidth still caps the result below.
      available = static_cast<i32>(LoadU32(cell.cell + host_table_cell::kWidth));
      for (u32 side = 0; side < 4; ++side) {
        available -= static_cast<i16>(LoadU16(cell.cellFormat + cell_format::kMargins + 2 * side));
      }
    }
    ParagraphView para;
    if (r.GetParagraphAt(p, para) && para.format) {
      available -= static_cast<i16>(LoadU16(para.format + host_para_format::kLeftIndent));
      available -= static_cast<i16>(LoadU16(para.format + host_para_format::kRightIndent));
      const i16 firstLine = static_cast<i16>(LoadU16(para.format + host_para_format::kFirstLineIndent));
      // A negative first-line indent hangs to the left and is not counted as extra room.
      if (firstLine > 0) available -= firstLine;
    }
    const u16 width = LoadU16(run.ext + char_run_ext::kSpecialValue);
    // The floor is applied last and wins over the available room. With a width of 3000, a maximum
    // of 9000 and a minimum of 300, room of 2500 gives 2500, but room of 100 gives 300.
    const i64 capped = std::max<i64>(std::min<i64>({width, maxWidth, available}), minWidth);
    const u16 limited = static_cast<u16>(std::min<i64>(capped, 0xFFFF));
    if (limited == width) continue;
    // The reader hands out a read-only view, so its offset within the block is turned back into a
    // writable address.
    u8* at = bytes.data + (run.ext - r.block) + char_run_ext::kSpecialValue;
    StoreU16(at, limited);
    if (run.index >= 1 && run.index <= block.runs.size()) {
      // The block also holds its runs separately, with the extension right behind the run, so the
      // new width must go into both copies.
      StoreU16(block.runs[run.index - 1].data() + char_run::kSize + char_run_ext::kSpecialValue, limited);
    }
  }
}

}  // namespace qo
