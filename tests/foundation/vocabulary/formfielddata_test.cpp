// The form-field record's reset values, and the word tables the import's attribute text
// and the export's reader of it share.
#include "foundation/vocabulary/formfielddata.h"

#include <gtest/gtest.h>

#include "tests/foundation/vocabulary/formfieldexpect.h"

namespace qo {
namespace {

// Gives every member that the comparison covers a value other than its reset value, calls Reset
// and compares the record with a newly built one. The second test checks that a word's position in
// its table is its type number, with -1 for a word that is not there.
TEST(FormFieldData, ResetGivesTheValuesOfConstruction) {
  FormFieldData f;
  EXPECT_EQ(f.type, -1);
  EXPECT_EQ(f.result, 25u);
  EXPECT_EQ(f.defaultValue, 0u);
  EXPECT_EQ(f.options, 0x21u);  // enabled, sized automatically
  EXPECT_EQ(f.inputType + f.maxLength + f.size + f.reserved, 0u);
  f.name = f.defaultText = f.format = f.helpText = f.statusText = f.entryMacro = f.exitMacro = u"x";
  f.type = 2;
  f.result = 3;
  f.defaultValue = 1;
  // 0x5E is 0x7F without the bits of 0x21, so each of the low seven bits starts out opposite to
  // its reset value.
  f.options = 0x5E;
  f.inputType = 4;
  f.maxLength = 10;
  f.size = 24;
  f.entries = {u"a", u"b"};
  f.reserved = 7;
  f.Reset();
  const FormFieldData fresh;
  for (const std::u16string* s : {&f.name, &f.defaultText, &f.format, &f.helpText, &f.statusText, &f.entryMacro,
                                  &f.exitMacro}) {
    EXPECT_TRUE(s->empty());
  }
  EXPECT_TRUE(f.entries.empty());
  ExpectSameFormField(f, fresh);
}

TEST(FormFieldData, TextInputWordsFindTheirTypeExactly) {
  for (u32 t = 0; t < kTextInputTypeCount; ++t) {
    EXPECT_EQ(TextInputTypeFromWord(TextInputTypeWords[t]), static_cast<i32>(t)) << t;
  }
  EXPECT_EQ(TextInputTypeFromWord(u"currentDate"), 3);
  // "currentdate" fails by case alone, and "regular " by its trailing blank alone.
  for (const char16_t* other : {u"Date", u"currentdate", u"", u"regular ", u"text"}) {
    EXPECT_EQ(TextInputTypeFromWord(other), -1);
  }
}

}  // namespace
}  // namespace qo
