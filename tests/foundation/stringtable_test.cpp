// The intern table: ids in insertion order, sorted ranks, unique names and read-back.
#include "foundation/stringtable.h"

#include <gtest/gtest.h>

namespace qo {
namespace {

TEST(StringTable, IdsFollowInsertionAndRanksFollowCodeUnits) {
  CStringTable t;
  // The repeated "b" returns its first id and adds nothing, so Total stays at 8, that is 4 for
  // each of the two one-character strings.
  EXPECT_EQ(t.Intern(u"b"), 1u);
  EXPECT_EQ(t.Intern(u"a"), 2u);
  EXPECT_EQ(t.Intern(u"b"), 1u);
  std::vector<u32> ranks;
  t.GetSortRanks(ranks);
  // Ranks are indexed by id and start at 1, with slot 0 kept for the empty string. Here "b" is id
  // 1 with rank 2, and "a" is id 2 with rank 1.
  EXPECT_EQ(ranks, (std::vector<u32>{0, 2, 1}));
  EXPECT_EQ(t.Total(), 8u);

  CStringTable order;
  for (const char16_t* s : {u"abc", u"a", u"ab", u"Z", u"\u00e9", u"A"}) order.Intern(s);
  // The vector still holds the ranks of the first table, so GetSortRanks has to replace its
  // contents, not append to them.
  order.GetSortRanks(ranks);
  // "A" < "Z" < "a" < "ab" < "abc" < U+00E9
  EXPECT_EQ(ranks, (std::vector<u32>{0, 5, 3, 4, 2, 6, 1}));
  for (u32 id = 1; id <= order.Count(); ++id) {
    EXPECT_EQ(order.Find(std::u16string(order.GetString(id))), id);
  }
}

TEST(StringTable, EmptyStringsAndAbsentIds) {
  CStringTable t;
  EXPECT_EQ(t.Find(u"x"), 0u);
  EXPECT_TRUE(t.GetString(1).empty());
  EXPECT_EQ(t.Intern(u""), 0u);
  // Starts as true so that the check below proves InternEx writes the flag even for the empty
  // string.
  bool added = true;
  EXPECT_EQ(t.InternEx(u"", &added), 0u);
  EXPECT_FALSE(added);
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_EQ(t.InternEx(u"x", &added), 1u);
  EXPECT_TRUE(added);
  EXPECT_EQ(t.InternEx(u"x", &added), 1u);
  EXPECT_FALSE(added);
  EXPECT_EQ(t.Find(u""), 0u);
  EXPECT_EQ(t.Find(u"y"), 0u);
  EXPECT_EQ(t.GetString(1), u"x");
  EXPECT_TRUE(t.GetString(0).empty());
  EXPECT_TRUE(t.GetString(2).empty());
  EXPECT_TRUE(t.GetString(0xFFFFFFFF).empty());
}

TEST(StringTable, InternCharsCountsAndCutsAtNul) {
  CStringTable t;
  EXPECT_EQ(t.InternChars(u"abcdef", 3), 1u);
  EXPECT_EQ(t.GetString(1), u"abc");
  // The length is only an upper bound: the NUL at position 2 ends the string before the five units
  // are used up.
  EXPECT_EQ(t.InternChars(u"ab\0cd", 5), 2u);
  EXPECT_EQ(t.GetString(2), u"ab");
  // A zero length means read up to the terminator, so this interns the whole "abcdef" as a new
  // string.
  EXPECT_EQ(t.InternChars(u"abcdef", 0), 3u);
  EXPECT_EQ(t.InternChars(u"", 0), 0u);
  EXPECT_EQ(t.InternChars(nullptr, 0), 0u);
  EXPECT_EQ(t.InternChars(nullptr, 4), 0u);
  EXPECT_EQ(t.Count(), 3u);
}

TEST(StringTable, InternUniqueNumbersFromOne) {
  CStringTable t;
  EXPECT_EQ(t.InternUnique(u"Name"), 1u);
  // Takes the first numbered candidate, so the next InternUnique has to step over "Name1" and
  // settle on "Name2".
  EXPECT_EQ(t.Intern(u"Name1"), 2u);
  EXPECT_EQ(t.InternUnique(u"Name"), 3u);
  EXPECT_EQ(t.GetString(3), u"Name2");
  EXPECT_EQ(t.InternUnique(u"Name"), 4u);
  EXPECT_EQ(t.GetString(4), u"Name3");
}

TEST(StringTable, ResetLeavesTheDotAtIdOne) {
  CStringTable t;
  t.Intern(u"keep");
  t.Reset();
  EXPECT_EQ(t.Find(u"."), 1u);
  EXPECT_EQ(t.Find(u"keep"), 0u);
  EXPECT_EQ(t.Total(), 4u);
  EXPECT_EQ(t.Intern(u"first"), 2u);
  t.Clear();
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_EQ(t.Total(), 0u);
  t.Reset();
  EXPECT_EQ(t.Count(), 1u);
}

TEST(StringTable, ManyStringsStaySorted) {
  CStringTable t;
  for (u32 i = 0; i < 500; ++i) {
    // 7919 and 1000 share no factor, so the 500 values differ, and the three characters encode v
    // without loss. For i = 1, v is 919 and the string is "j53".
    u32 v = (i * 7919u) % 1000u;
    std::u16string s(1, static_cast<char16_t>(u'a' + v % 26));
    s += static_cast<char16_t>(u'0' + v / 26 % 10);
    s += static_cast<char16_t>(u'0' + v / 260);
    t.Intern(s);
  }
  for (size_t i = 1; i < t.index.size(); ++i) {
    // The strict comparison fails on a duplicate as well as on a wrong order.
    EXPECT_LT(t.strings[t.index[i - 1]], t.strings[t.index[i]]);
  }
}

}  // namespace
}  // namespace qo
