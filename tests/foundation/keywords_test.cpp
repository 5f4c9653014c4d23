// Binary-search boundaries of the keyword tables.
#include "foundation/keywords.h"

#include <gtest/gtest.h>

#include <string>

namespace qo {
namespace {

// Checks the lookups that return a matching row's index, or -1 when there is none. The search
// halves a sorted table, so these tables must stay in ascending code unit order, capitals before
// small letters; a row out of place could be missed. The N forms take the key's length instead of
// relying on a NUL, and a flag lets a row match the start of a longer key. Other forms step
// through records, go through an order array or ignore case.
constexpr const char16_t* kEntities[] = {u"amp", u"apos", u"gt", u"lt", u"quot"};
constexpr const char16_t* kSingle[] = {u"only"};
constexpr const char16_t* kWithEmpty[] = {u"", u"a", u"b"};

// The lookups get the array's address, the record size and the row count but no offset, so name
// has to stay the first member.
struct Record {
  const char16_t* name;
  u64 value;
};
constexpr Record kRecords[] = {{u"Id", 1}, {u"Type", 2}, {u"id", 3}, {u"val", 4}};

TEST(Keywords, ExactSearchFindsEveryRowAndRejectsNeighbours) {
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(FindKeyword(kEntities[i], kEntities, 5), static_cast<i32>(i));
  for (const char16_t* key : {u"", u"a", u"zzz", u"am", u"ampx", u"Amp"}) {
    EXPECT_EQ(FindKeyword(key, kEntities, 5), -1) << std::string(key, key + std::char_traits<char16_t>::length(key));
  }
}

TEST(Keywords, SingleRowTableIsComparedOnce) {
  EXPECT_EQ(FindKeyword(u"only", kSingle, 1), 0);
  EXPECT_EQ(FindKeyword(u"a", kSingle, 1), -1);
  EXPECT_EQ(FindKeyword(u"z", kSingle, 1), -1);
  EXPECT_EQ(FindKeywordN(u"onlyx", 5, kSingle, 1, true), 0);
  EXPECT_EQ(FindKeywordN(u"onlyx", 5, kSingle, 1, false), -1);
}

TEST(Keywords, PrefixModeFindsEntityAtTextStart) {
  std::u16string text = u"amp;x";
  EXPECT_EQ(FindKeywordN(text.data(), text.size(), kEntities, 5, true), 0);
  EXPECT_EQ(FindKeywordN(text.data(), text.size(), kEntities, 5, false), -1);
  EXPECT_EQ(FindKeywordN(u"quot", 4, kEntities, 5, false), 4);
  // Prefix mode works one way only: the row must fit inside the key, and quot is longer than qu.
  EXPECT_EQ(FindKeywordN(u"qu", 2, kEntities, 5, true), -1);
}

TEST(Keywords, CountedKeyWithEmbeddedNul) {
  const char16_t key[] = {u'g', u't', 0, u'x'};
  EXPECT_EQ(FindKeywordN(key, 4, kEntities, 5, false), -1);
  // The row gt matches the first two units. Without the flag, the four-unit key is longer than the
  // row and fails.
  EXPECT_EQ(FindKeywordN(key, 4, kEntities, 5, true), 2);
  EXPECT_EQ(FindKeywordNInRecords(key, 4, kRecords, sizeof(Record), 4), -1);
  // The counted key stops before the NUL: only its units count.
  EXPECT_EQ(FindKeywordN(key, 2, kEntities, 5, false), 2);
}

TEST(Keywords, EmptyCountedKeyMatchesOnlyAnEmptyEntry) {
  EXPECT_EQ(FindKeywordN(u"", 0, kWithEmpty, 3, false), 0);
  EXPECT_EQ(FindKeywordN(u"", 0, kEntities, 5, false), -1);
}

TEST(Keywords, RecordsAreOrderedByCodeUnits) {
  EXPECT_EQ(FindKeywordInRecords(u"Id", kRecords, sizeof(Record), 4), 0);
  EXPECT_EQ(FindKeywordInRecords(u"id", kRecords, sizeof(Record), 4), 2);
  EXPECT_EQ(FindKeywordInRecords(u"Val", kRecords, sizeof(Record), 4), -1);
  EXPECT_EQ(FindKeywordNInRecords(u"val", 3, kRecords, sizeof(Record), 4), 3);
  EXPECT_EQ(FindKeywordNInRecords(u"valx", 3, kRecords, sizeof(Record), 4), 3);
  EXPECT_EQ(FindKeywordNInRecords(u"va", 2, kRecords, sizeof(Record), 4), -1);
  EXPECT_EQ(FindKeywordNInRecords(u"A", 1, kRecords, sizeof(Record), 4), -1);
  EXPECT_EQ(FindKeywordNInRecords(u"zz", 2, kRecords, sizeof(Record), 4), -1);
}

TEST(Keywords, IndirectAndNoCase) {
  constexpr const char16_t* unsorted[] = {u"gamma", u"alpha", u"beta"};
  // Read through order, the rows are alpha, beta, gamma. The result is the row in the unsorted
  // table, so alpha gives 1, not 0.
  constexpr u32 order[] = {1, 2, 0};
  EXPECT_EQ(FindKeywordIndirect(u"alpha", unsorted, order, 3), 1);
  EXPECT_EQ(FindKeywordIndirect(u"gamma", unsorted, order, 3), 0);
  EXPECT_EQ(FindKeywordIndirect(u"delta", unsorted, order, 3), -1);
  // Sorted with case ignored; by code units GAMMA would stand before beta.
  constexpr const char16_t* folded[] = {u"Alpha", u"beta", u"GAMMA"};
  EXPECT_EQ(FindKeywordNoCase(u"ALPHA", folded, 3), 0);
  EXPECT_EQ(FindKeywordNoCase(u"gamma", folded, 3), 2);
  EXPECT_EQ(FindKeywordNoCase(u"Beta", folded, 3), 1);
  EXPECT_EQ(FindKeywordNoCase(u"bet", folded, 3), -1);
  EXPECT_EQ(FindKeywordNoCaseIndirect(u"ALPHA", unsorted, order, 3), 1);
  // Compiles only while FindKeyword can run at compile time.
  static_assert(FindKeyword(u"gt", kEntities, 5) == 2);
}

}  // namespace
}  // namespace qo
