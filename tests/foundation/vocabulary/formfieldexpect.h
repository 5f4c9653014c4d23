// Compares two form-field records field by field, so that a failure names the field.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/vocabulary/formfielddata.h"

namespace qo {

// Compares texts through a narrowed copy, which gtest can print readably, and numbers as they are.
// Each unit from 0x80 up turns into '?', so texts are told apart by their ASCII units and their
// length.
inline std::string NarrowForTrace(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// EXPECT carries on after a mismatch, so one run lists every field that differs.
inline void ExpectSameFormField(const FormFieldData& got, const FormFieldData& want) {
  EXPECT_EQ(NarrowForTrace(got.name), NarrowForTrace(want.name));
  EXPECT_EQ(NarrowForTrace(got.defaultText), NarrowForTrace(want.defaultText));
  EXPECT_EQ(NarrowForTrace(got.format), NarrowForTrace(want.format));
  EXPECT_EQ(NarrowForTrace(got.helpText), NarrowForTrace(want.helpText));
  EXPECT_EQ(NarrowForTrace(got.statusText), NarrowForTrace(want.statusText));
  EXPECT_EQ(NarrowForTrace(got.entryMacro), NarrowForTrace(want.entryMacro));
  EXPECT_EQ(NarrowForTrace(got.exitMacro), NarrowForTrace(want.exitMacro));
  EXPECT_EQ(got.type, want.type);
  EXPECT_EQ(got.result, want.result);
  EXPECT_EQ(got.defaultValue, want.defaultValue);
  EXPECT_EQ(got.options, want.options);
  EXPECT_EQ(got.inputType, want.inputType);
  EXPECT_EQ(got.maxLength, want.maxLength);
  EXPECT_EQ(got.size, want.size);
  EXPECT_EQ(got.reserved, want.reserved);
  // The entries are not narrowed, so units beyond ASCII count in full here.
  EXPECT_EQ(got.entries, want.entries);
}

}  // namespace qo
