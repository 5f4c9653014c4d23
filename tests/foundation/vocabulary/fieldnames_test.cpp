// The field-name table by type code, its sorted index and the lookups shared by the
// import and the export.
#include "foundation/vocabulary/fieldnames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qo {
namespace {

// Walks the table by type code to find the slots without a name, then checks that the sorted index
// covers the named ones. The later tests go from name to code and back. Code 1 is the answer for a
// name that is not in the table; slot 1 has no name itself, so that answer cannot be mistaken for
// a real field.
TEST(FieldNames, SlotsAndSortedIndex) {
  static_assert(std::size(FieldNameTable) == 104);
  std::set<u32> empty;
  for (u32 code = 0; code < kFieldTypeCount; ++code) {
    if (FieldNameTable[code][0] == 0) empty.insert(code);
  }
  EXPECT_EQ(empty, (std::set<u32>{0, 1, 2, 76}));
  // The index holds every named slot once, in ascending order with ASCII case folded.
  std::set<u32> indexed(std::begin(FieldNameOrder.rows), std::end(FieldNameOrder.rows));
  // A slot listed twice would collapse in the set and leave its size short of the row count.
  EXPECT_EQ(indexed.size(), kFieldNameCount);
  for (u32 i = 0; i < kFieldNameCount; ++i) {
    EXPECT_EQ(empty.count(FieldNameOrder.rows[i]), 0u) << i;
    if (i > 0) {
      // Strictly below zero also rules out two names that differ only in case.
      EXPECT_LT(keyword_detail::CompareNoCase(FieldNameTable[FieldNameOrder.rows[i - 1]],
                                              FieldNameTable[FieldNameOrder.rows[i]]),
                0)
          << "row " << i;
    }
  }
}

TEST(FieldNames, EveryNameFindsItsCodeInAnyCase) {
  for (u32 code = 0; code < kFieldTypeCount; ++code) {
    const std::u16string name = FieldNameTable[code];
    if (name.empty()) continue;
    std::u16string lower = name;
    for (char16_t& c : lower) {
      // Only A to Z move, so a name such as "=" is looked up unchanged.
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    EXPECT_EQ(FieldTypeFromName(name.c_str()), code);
    EXPECT_EQ(FieldTypeFromName(lower.c_str()), code);
    EXPECT_EQ(FieldTypeName(code), name);
  }
}

TEST(FieldNames, Lookups) {
  struct Case {
    const char16_t* name;
    u32 code;
  };
  const Case cases[] = {
      {u"hyperlink", 88}, {u"=", 34},       {u"SDTROW", 103}, {u"FOO", 1},   {u"", 1},
      {u"PAGE ", 1},      {u"PAGEREFX", 1}, {u"ref", 3},      {u"Toc", 13}, {u"FORMDROPDOWN", 83},
  };
  // "PAGE " and "PAGEREFX" must miss although they begin with a known name: the whole text has to
  // match.
  for (const Case& c : cases) EXPECT_EQ(FieldTypeFromName(c.name), c.code) << std::u16string(c.name).size();
  EXPECT_EQ(FieldTypeFromName(nullptr), 1u);
  EXPECT_TRUE(FieldTypeName(76).empty());
  // 104 is one past the last slot.
  EXPECT_TRUE(FieldTypeName(104).empty());
}

TEST(FieldNames, KindsWithData) {
  // The loop covers every u8 value, so the gap at 16 is checked too.
  for (u32 k = 0; k < 256; ++k) {
    const bool expected = (k >= 1 && k <= 9) || k == 14 || k == 15 || k == 17;
    EXPECT_EQ(IsFieldKindWithData(static_cast<u8>(k)), expected) << k;
  }
}

}  // namespace
}  // namespace qo
