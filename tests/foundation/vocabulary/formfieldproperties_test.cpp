// A kept form field's property text read back into FormFieldData: both forms, entities,
// names in any case, on/off words, saturating numbers and which field each property
// applies to.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>

#include "foundation/vocabulary/formfielddata.h"
#include "tests/foundation/vocabulary/formfieldexpect.h"

namespace qo {
namespace {

// Builds property text, parses it and compares the whole record with an expected one. The text is
// a run of NUL-ended strings: the field's name, one string for each property, and an empty string
// that closes it. Strings apply in order, so a later one can undo an earlier one. Each case starts
// from the initial record of its kind and states only the differences, so a property that also
// touches another field fails the case.
constexpr u32 kText = 70, kBox = 71, kList = 83;

// Each string gets its own NUL and the text gets one more: {"a", "b"} becomes a, NUL, b, NUL, NUL.
std::u16string PropertyText(std::initializer_list<std::u16string_view> strings) {
  std::u16string text;
  for (std::u16string_view s : strings) {
    text += s;
    text += u'\0';
  }
  text += u'\0';
  return text;
}

// "ea", "eb", ...
std::u16string Entry(int i) {
  std::u16string s(2, u'e');
  // i has to stay within 0 to 25 for the second letter to stay within a to z; 25 gives "ez".
  s[1] = static_cast<char16_t>(u'a' + i);
  return s;
}

FormFieldData Parsed(u32 code, const std::u16string& text) {
  FormFieldData f;
  f.name = u"stale";  // the parser starts from a fresh record
  // size() counts the embedded NULs, so the parser gets the range up to the true end, not just to
  // the first NUL.
  ParseFormFieldProperties(f, code, text.data(), text.data() + text.size());
  return f;
}

void ExpectSame(const FormFieldData& got, const FormFieldData& want, const char* what) {
  // The comparison helper fails at the same lines for every case; the trace adds which case it
  // was.
  SCOPED_TRACE(what);
  ExpectSameFormField(got, want);
}

// One record is set up four times in a row without a Reset between, so each call must also clear
// what the call before it left.
TEST(FormFieldProperties, InitForTypeSetsUpEachKind) {
  FormFieldData f;
  f.InitForType(kText);
  EXPECT_EQ(f.type, 0);
  EXPECT_EQ(f.result, 0u);
  EXPECT_EQ(f.options, 0x21u);
  f.InitForType(kBox);
  EXPECT_EQ(f.type, 1);
  EXPECT_EQ(f.result, 25u);
  EXPECT_EQ(f.options, 0x21u);
  f.entries = {u"x"};
  f.InitForType(kList);
  EXPECT_EQ(f.type, 2);
  EXPECT_EQ(f.result, 25u);
  // 0x25 is the usual 0x21 with 0x04 added for the list kind.
  EXPECT_EQ(f.options, 0x25u);
  EXPECT_TRUE(f.entries.empty());
  f.InitForType(3);
  // A code of another field still gives a usable record, with type -1 and the default options.
  EXPECT_EQ(f.type, -1);
  EXPECT_EQ(f.options, 0x21u);
}

struct Case {
  const char* what;
  u32 code;
  std::u16string text;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*expect)(FormFieldData&);  // applied to InitForType(code)
};

TEST(FormFieldProperties, Cases) {
  std::u16string manyEntries = PropertyText({u"FORMDROPDOWN"});
  // Takes off the closing NUL so that entries can be appended. Left in place, it would read as an
  // empty string and end the text before the first entry.
  manyEntries.pop_back();
  for (int i = 0; i < 26; ++i) {
    manyEntries += u"listEntry ";
    manyEntries += Entry(i);
    manyEntries += u'\0';
  }
  manyEntries += u'\0';

  const Case cases[] = {
      {"check box in the switch form", kBox, PropertyText({u"FORMCHECKBOX", u"name Check1", u"checked", u"size 24"}),
       [](FormFieldData& f) {
         f.name = u"Check1";
         f.defaultValue = 1;
         f.size = 24;
         f.options &= ~0x20u;
       }},
      {"a 26th list entry", kList, manyEntries,
       [](FormFieldData& f) {
         // The text holds "ea" to "ez"; the list stops at 25 entries, so "ez" is dropped.
         for (int i = 0; i < 25; ++i) f.entries.push_back(Entry(i));
       }},
      {"maxLength saturates at 32767, a negative one is ignored", kText,
       PropertyText({u"FORMTEXT", u"maxLength 100000", u"maxLength -5"}), [](FormFieldData& f) { f.maxLength = 32767; }},
      {"result above 25", kList, PropertyText({u"FORMDROPDOWN", u"listEntry a", u"result 40"}),
       [](FormFieldData& f) {
         f.entries = {u"a"};
         // 25 is also the initial result; the bound does not follow the number of entries, which
         // is one here.
         f.result = 25;
       }},
      {"drop-down default out of range and in range", kList,
       PropertyText({u"FORMDROPDOWN", u"default 99999999999", u"result 2"}),
       [](FormFieldData& f) {
         // 99999999999 does not fit in 32 bits and must end at the limit of 25 instead of wrapping
         // round.
         f.defaultValue = 25;
         f.result = 2;
       }},
      {"help text as AutoText, status text as text", kText,
       PropertyText({u"FORMTEXT", u"w:helpText w:type=\"autotext\" w:val=\"Entry\"",
                     u"w:statusText w:val=\"Shown\"", u"helpText \"\""}),
       [](FormFieldData& f) {
         // The last string replaces "Entry" with an empty text: a quoted empty value is still a
         // value.
         f.helpText = u"";
         f.statusText = u"Shown";
         // The bit comes from the autotext type in the first string and outlasts the later
         // helpText, which names no type.
         f.options |= 0x10;
       }},
      {"help text type in any case", kText, PropertyText({u"FORMTEXT", u"w:helpText W:TYPE='AutoText' w:val='x'"}),
       [](FormFieldData& f) { f.helpText = u"x"; }},
      {"entities in the attribute form", kText,
       PropertyText({u"FORMTEXT", u"w:default w:val=\"a &amp; b &lt;c&gt; &quot;q&quot; &apos; &#65;&#x42; & z\"",
                     u"w:format w:val='it&apos;s \"so\"'"}),
       [](FormFieldData& f) {
         // Named, decimal and hexadecimal references are decoded, so &#65; gives A and &#x42;
         // gives B, while a lone & stays as it is.
         f.defaultText = u"a & b <c> \"q\" ' AB & z";
         // Inside single quotes a double quote is ordinary text.
         f.format = u"it's \"so\"";
       }},
      {"the switch form keeps entities as they stand", kText, PropertyText({u"FORMTEXT", u"\\default \"a &amp; b\""}),
       [](FormFieldData& f) { f.defaultText = u"a &amp; b"; }},
      {"names and attribute names ignore case", kText,
       PropertyText({u"FORMTEXT", u"\\DEFAULT \"two words\"", u"W:MaxLength W:VAL = '7'", u"  \\Type date"}),
       [](FormFieldData& f) {
         // The rows show what may vary around a property: a leading backslash, blanks before it,
         // blanks around the equals sign, and either kind of quote.
         f.defaultText = u"two words";
         f.maxLength = 7;
         f.inputType = 2;
       }},
      {"type words are exact", kText, PropertyText({u"FORMTEXT", u"type Date", u"type regular ", u"type calculated"}),
       [](FormFieldData& f) { f.inputType = 5; }},
      {"on/off words; an unknown word changes nothing", kBox,
       PropertyText({u"FORMCHECKBOX", u"enabled OFF", u"calcOnExit True", u"sizeAuto maybe", u"default On",
                     u"checked 0", u"checked text"}),
       [](FormFieldData& f) {
         // 0x21 loses 0x1 through OFF and gains 0x2 through True, giving 0x22; "maybe" leaves the
         // automatic sizing bit set.
         f.options = (f.options & ~0x1u) | 0x2u;
         // On sets the value to 1, the following 0 clears it, and "text" is no on/off word, so 0
         // stays.
         f.defaultValue = 0;
       }},
      {"without a value on/off properties mean on", kBox,
       PropertyText({u"FORMCHECKBOX", u"enabled 0", u"enabled", u"w:calcOnExit", u"default"}),
       [](FormFieldData& f) {
         // "enabled 0" clears 0x1 and the bare "enabled" sets it again, so only 0x2 is new.
         f.options |= 0x2;
         f.defaultValue = 1;
       }},
      {"size saturates and clears automatic sizing on any field", kText, PropertyText({u"FORMTEXT", u"size +99999999999"}),
       [](FormFieldData& f) {
         f.size = INT_MAX;
         f.options &= ~0x20u;
       }},
      {"a value that does not start like a number is none", kBox, PropertyText({u"FORMCHECKBOX", u"size x12", u"size 3x"}),
       [](FormFieldData& f) {
         // "x12" is passed over, while "3x" is read up to its first non-digit and gives 3.
         f.size = 3;
         f.options &= ~0x20u;
       }},
      {"properties of other kinds are ignored", kBox,
       PropertyText({u"FORMCHECKBOX", u"maxLength 5", u"listEntry a", u"result 1", u"type date", u"w:default w:val=\"x\""}),
       [](FormFieldData&) {}},
      {"text-input default only with a value", kText, PropertyText({u"FORMTEXT", u"default", u"checked", u"sizeAuto 0"}),
       [](FormFieldData&) {}},
      {"strings for every field", kText,
       PropertyText({u"FORMTEXT", u"name N", u"entryMacro In", u"exitMacro Out", u"format \"0.00\""}),
       [](FormFieldData& f) {
         f.name = u"N";
         f.entryMacro = u"In";
         f.exitMacro = u"Out";
         f.format = u"0.00";
       }},
      {"an unknown name skips its string, an empty one ends the text", kText,
       PropertyText({u"FORMTEXT", u"bogus 1", u"name A", u"123", u"name B"}), [](FormFieldData& f) { f.name = u"A"; }},
      {"a malformed attribute is passed over", kText,
       PropertyText({u"FORMTEXT", u"w:default w:bogus w:val=\"x\"", u"w:format w:val=\"open", u"w:name val=\"n\""}),
       [](FormFieldData& f) { f.defaultText = u"x"; }},
      {"the import's attribute text", kBox,
       PropertyText({u"FORMCHECKBOX", u"w:name w:val=\"Check1\"", u"w:enabled w:val=\"false\"",
                     u"w:calcOnExit w:val=\"true\"", u"w:default w:val=\"true\"", u"w:size w:val=\"20\"",
                     u"w:sizeAuto w:val=\"false\""}),
       [](FormFieldData& f) {
         f.name = u"Check1";
         // Starting from 0x21, enabled false removes 0x1, calcOnExit true adds 0x2 and the size
         // strings remove 0x20, which leaves 0x2.
         f.options = 0x2;
         f.defaultValue = 1;
         f.size = 20;
       }},
  };
  for (const Case& c : cases) {
    FormFieldData want;
    // The expected record relies on InitForType, whose values the test above pins on their own.
    want.InitForType(c.code);
    c.expect(want);
    ExpectSame(Parsed(c.code, c.text), want, c.what);
  }
}

TEST(FormFieldProperties, TextWithoutPropertiesOrTerminators) {
  const std::u16string nameOnly = u"FORMTEXT";
  // The name runs to the end of the range, so no property follows and the plain initial record
  // remains.
  ExpectSame(Parsed(kText, nameOnly), [] {
    FormFieldData f;
    f.InitForType(kText);
    return f;
  }(), "no NUL at all");
  // The last string may end at the text's end instead of a NUL.
  const std::u16string open = std::u16string(u"FORMTEXT\0name last", 18);
  // The explicit length of 18 is 8 for the name, 1 for the NUL and 9 for "name last"; without it
  // the string would stop at the embedded NUL.
  EXPECT_EQ(NarrowForTrace(Parsed(kText, open).name), "last");
  FormFieldData f;
  // A null range counts as empty text, and the record is still set up for its kind.
  ParseFormFieldProperties(f, kBox, nullptr, nullptr);
  EXPECT_EQ(f.type, 1);

  // The strings after the name alone, applied to the record as it stands.
  const std::u16string properties = std::u16string(u"size 30\0name x", 15);
  f.helpText = u"kept";
  // Neither skips a name nor starts afresh, so the help text survives. The length of 15 takes in
  // the literal's own final NUL.
  ReadFormFieldProperties(f, kBox, properties.data(), properties.data() + properties.size());
  EXPECT_EQ(f.size, 30u);
  EXPECT_EQ(NarrowForTrace(f.name), "x");
  EXPECT_EQ(NarrowForTrace(f.helpText), "kept");
  // The record still held 0x21 from the call with the null range, and "size 30" removed 0x20.
  EXPECT_EQ(f.options, 0x01u);
}

}  // namespace
}  // namespace qo
