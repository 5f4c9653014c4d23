// FormFieldData's reset and set-up by field code, and the reader of a kept form field's
// property text.
#include "foundation/vocabulary/formfielddata.h"

#include <algorithm>

#include "foundation/strings.h"
#include "foundation/vocabulary/fieldnames.h"

namespace qo {

namespace {

// Fills a form field record from property text made of NUL-terminated strings. Parsing first
// resets the record for the field's kind and skips the leading field name; the remaining strings
// are then taken one by one, each split into a name and a value and applied to the record. Strings
// are applied in text order, so a later property overrides an earlier one, except list entries,
// which accumulate. The field code decides which properties count: a maximum length, for instance,
// is ignored unless the field is a text input.
constexpr u32 kFormText = FieldTypeFromName(u"FORMTEXT");
// The codes come from the name table at compile time, here 71. A name the table lacks would
// quietly become code 1, not a build error.
constexpr u32 kFormCheckBox = FieldTypeFromName(u"FORMCHECKBOX");
constexpr u32 kFormDropDown = FieldTypeFromName(u"FORMDROPDOWN");

// The on/off words and the two text types, sorted; looked up ignoring ASCII case.
constexpr const char16_t* kValueWords[] = {u"0", u"1", u"autotext", u"false", u"off", u"on", u"text", u"true"};
constexpr u32 kValueWordCount = 8;
// Rows of this table are written as plain numbers in OnOffWord and kWordAutoText, so adding a word
// means renumbering both.
static_assert(std::size(kValueWords) == kValueWordCount && IsStrictlySorted(kValueWords, kValueWordCount));
constexpr i32 kWordAutoText = 2;

// 1 on, 0 off, -1 for a word that is neither.
i32 OnOffWord(const std::u16string& word) {
  switch (FindKeywordNoCase(word.c_str(), kValueWords, kValueWordCount)) {
    case 0: case 3: case 4: return 0;  // "0", "false", "off"
    case 1: case 5: case 7: return 1;  // "1", "on", "true"
    default: return -1;
  }
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsW(char16_t c) { return c == u'w' || c == u'W'; }

struct Value {
  bool given = false;
  bool autoText = false;  // a help or status text that names an AutoText entry
  std::u16string text;
};

// One property string [p, end) read left to right.
class PropertyReader {
 public:
  PropertyReader(const char16_t* begin, const char16_t* end) : p(begin), e(end) {}

  // The property's name; attribute tells which form follows.
  std::u16string_view Name(bool& attribute) {
    SkipBlanks();
    attribute = e - p >= 2 && IsW(p[0]) && p[1] == u':';
    if (attribute) {
      p += 2;
    } else if (p < e && *p == u'\\') {
      ++p;
    }
    // The name ends at the first character that is not an ASCII letter, so a value may follow
    // without a blank. The view points into the caller's text and is not NUL-terminated.
    return Letters();
  }

  // The switch form: a quoted value or one up to the next blank; none at the end.
  Value SwitchValue() {
    Value v;
    SkipBlanks();
    if (p == e) return v;
    // Set before the value is read, so "" counts as a given empty value and can clear a text,
    // unlike a property with no value.
    v.given = true;
    if (*p == u'"') {
      const char16_t* close = std::find(++p, e, u'"');
      v.text.assign(p, close);
      // An unclosed quote takes everything up to the end of the string; stepping past the quote is
      // then skipped so that p never passes e.
      p = close == e ? e : close + 1;
    } else {
      const char16_t* from = p;
      while (p < e && !IsBlank(*p)) ++p;
      v.text.assign(from, p);
    }
    return v;
  }

  // The attribute form: "w:val" gives the value, "w:type" the text type; a malformed
  // attribute is passed over up to the next blank.
  Value AttributeValues() {
    Value v;
    for (SkipBlanks(); p < e; SkipBlanks()) {
      std::u16string text;
      std::u16string_view name;
      const char16_t* start = p;
      if (!Attribute(name, text)) {
        // Attribute may have moved p before failing, so scanning restarts at the saved position.
        // That position is not blank, so at least one character is consumed and the loop ends.
        for (p = start; p < e && !IsBlank(*p);) ++p;
        continue;
      }
      if (EqualNoCase(name, u"val")) {
        v.given = true;
        v.text = std::move(text);
      } else if (EqualNoCase(name, u"type")) {
        v.autoText = FindKeywordNoCase(text.c_str(), kValueWords, kValueWordCount) == kWordAutoText;
      }
    }
    return v;
  }

 private:
  void SkipBlanks() {
    while (p < e && IsBlank(*p)) ++p;
  }
  std::u16string_view Letters() {
    const char16_t* from = p;
    while (p < e && IsLetter(*p)) ++p;
    return {from, static_cast<size_t>(p - from)};
  }
  static bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && EqualNoCaseAsciiN(a.data(), b.data(), a.size());
  }
  // w:name, blanks, "=", blanks and a value in single or double quotes.
  bool Attribute(std::u16string_view& name, std::u16string& text) {
    if (e - p < 2 || !IsW(p[0]) || p[1] != u':') return false;
    p += 2;
    name = Letters();
    SkipBlanks();
    if (name.empty() || p == e || *p != u'=') return false;
    ++p;
    SkipBlanks();
    if (p == e || (*p != u'"' && *p != u'\'')) return false;
    // Searching for the same quote that opened the value lets the other kind appear inside it, as
    // in 'say "yes"'. Nothing is appended to text until the closing quote is found.
    const char16_t* close = std::find(p + 1, e, *p);
    if (close == e) return false;
    for (const char16_t* c = p + 1; c < close;) {
      if (*c == u'&') {
        ++c;
        // The ampersand is already passed, so the loop advances even if the decoder consumes
        // nothing. The view stops before the closing quote, which keeps an unfinished entity
        // inside the value.
        c += DecodeXmlEntity(std::u16string_view(c, static_cast<size_t>(close - c)), text);
      } else {
        text += *c++;
      }
    }
    p = close + 1;
    return true;
  }

  const char16_t* p;
  const char16_t* e;
};

// A number only when the value starts with a sign or a digit; saturates at the i32 limits.
bool Number(const Value& v, i32& n) {
  if (!v.given || v.text.empty()) return false;
  const char16_t c = v.text[0];
  if (c != u'+' && c != u'-' && !(c >= u'0' && c <= u'9')) return false;
  n = ParseWideInt(v.text.c_str(), true);
  return true;
}

void SetBit(u32& options, u32 bit, bool on) { options = on ? options | bit : options & ~bit; }

// An on/off property: on without a value; an unknown word changes nothing.
void SwitchBit(u32& options, u32 bit, const Value& v) {
  // "\enabled" alone turns the bit on, "\enabled off" clears it, and "\enabled maybe" leaves it as
  // it was.
  const i32 on = v.given ? OnOffWord(v.text) : 1;
  if (on >= 0) SetBit(options, bit, on == 1);
}

void Apply(FormFieldData& f, u32 code, u32 property, const Value& v) {
  namespace a = form_field_attr;
  namespace bit = form_field_flag;
  const bool text = code == kFormText, box = code == kFormCheckBox, list = code == kFormDropDown;
  i32 n = 0;
  switch (property) {
    case a::kCalcOnExit: SwitchBit(f.options, bit::kCalcOnExit, v); break;
    case a::kEnabled: SwitchBit(f.options, bit::kEnabled, v); break;
    case a::kSizeAuto:
      if (box) SwitchBit(f.options, bit::kSizeAuto, v);
      break;
    case a::kChecked:
      if (box) {
        const i32 on = v.given ? OnOffWord(v.text) : 1;
        if (on >= 0) {
          f.defaultValue = static_cast<u32>(on);
          // The state is kept in defaultValue, and result returns to 25, not set. The default
          // property below writes defaultValue too but leaves result alone.
          f.result = kFormFieldUnset;
        }
      }
      break;
    case a::kDefault:
      if (text && v.given) {
        f.defaultText = v.text;
      } else if (box) {
        const i32 on = v.given ? OnOffWord(v.text) : 1;
        if (on >= 0) f.defaultValue = static_cast<u32>(on);
      } else if (list && Number(v, n)) {
        // Anything outside 0 to 25 becomes 25, the not-set mark: 7 stays 7, while -1 and 30 both
        // give 25.
        f.defaultValue = n < 0 || n > static_cast<i32>(kFormFieldUnset) ? kFormFieldUnset : static_cast<u32>(n);
      }
      break;
    case a::kEntryMacro:
      if (v.given) f.entryMacro = v.text;
      break;
    case a::kExitMacro:
      if (v.given) f.exitMacro = v.text;
      break;
    case a::kFormat:
      if (v.given) f.format = v.text;
      break;
    case a::kHelpText:
    case a::kStatusText:
      if (v.given) {
        const bool help = property == a::kHelpText;
        (help ? f.helpText : f.statusText) = v.text;
        // The bit is set only for non-empty literal text; an AutoText name or an empty value
        // clears it.
        SetBit(f.options, help ? bit::kHelpIsText : bit::kStatusIsText, !v.text.empty() && !v.autoText);
      }
      break;
    case a::kListEntry:
      if (list && v.given && f.entries.size() < kFormFieldMaxEntries) f.entries.push_back(v.text);
      break;
    case a::kMaxLength:
      if (text && Number(v, n) && n >= 0) f.maxLength = std::min(static_cast<u32>(n), kFormFieldMaxLength);
      break;
    case a::kName:
      if (v.given) {
        f.name = v.text;
        f.options &= ~bit::kNameGenerated;
      }
      break;
    case a::kResult:
      // The index is limited to 25 but not compared with the entries, which may still follow in
      // later strings.
      if (list && Number(v, n) && n >= 0) f.result = std::min(static_cast<u32>(n), kFormFieldUnset);
      break;
    case a::kSize:
      if (Number(v, n) && n >= 0) {
        f.size = static_cast<u32>(n);
        // An explicit size switches automatic sizing off. A later sizeAuto on a check box can
        // switch it on again, and the number is kept.
        f.options &= ~bit::kSizeAuto;
      }
      break;
    case a::kType:
      if (text && v.given) {
        const i32 t = TextInputTypeFromWord(v.text);
        if (t >= 0) f.inputType = static_cast<u32>(t);
      }
      break;
    default: break;
  }
}

}  // namespace

void FormFieldData::Reset() { *this = FormFieldData(); }

void FormFieldData::InitForType(u32 fieldCode) {
  Reset();
  if (fieldCode == kFormText) {
    type = 0;
    // Only a text input starts with result 0; the other two kinds keep the reset value 25.
    result = 0;
  } else if (fieldCode == kFormCheckBox) {
    type = 1;
  } else if (fieldCode == kFormDropDown) {
    type = 2;
    options |= form_field_flag::kDropDownList;
  }
}

void ReadFormFieldProperties(FormFieldData& f, u32 fieldCode, const char16_t* begin, const char16_t* end) {
  if (!begin || end <= begin) return;
  for (const char16_t* from = begin; from < end;) {
    const char16_t* stop = std::find(from, end, u'\0');
    PropertyReader reader(from, stop);
    from = stop == end ? end : stop + 1;
    bool attribute = false;
    const std::u16string_view name = reader.Name(attribute);
    // An empty name ends the whole text, so two NULs in a row stop the reading; an unknown name
    // below costs just its own string.
    if (name.empty()) break;
    const i32 property = FindKeywordNoCase(std::u16string(name).c_str(), FormFieldAttributeNames,
                                           kFormFieldAttributeCount);
    if (property < 0) continue;
    Apply(f, fieldCode, static_cast<u32>(property), attribute ? reader.AttributeValues() : reader.SwitchValue());
  }
}

void ParseFormFieldProperties(FormFieldData& f, u32 fieldCode, const char16_t* begin, const char16_t* end) {
  f.InitForType(fieldCode);
  if (!begin || end <= begin) return;
  const char16_t* name = std::find(begin, end, u'\0');
  // Without a NUL the text holds a field name and no properties, and the record stays as
  // initialised.
  if (name != end) ReadFormFieldProperties(f, fieldCode, name + 1, end);
}

}  // namespace qo
