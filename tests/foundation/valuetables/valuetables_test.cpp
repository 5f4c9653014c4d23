// The small value tables: namespace partners, tab leaders, line borders, bit strings.
#include "foundation/valuetables/valuetables.h"

#include <gtest/gtest.h>

#include "foundation/vocabulary/vocabulary.h"
#include "foundation/vocabulary/wordtables.h"

namespace qo {
namespace {

// Cuts each code unit to one char, which is enough for the ASCII text in the failure messages.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(ValueTables, StrictNamespacesMapToTheirTransitionalPartners) {
  struct Case {
    const char16_t* strict;
    const char16_t* transitional;
  } cases[] = {
      {u"http://purl.oclc.org/ooxml/wordprocessingml/main",
       u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
      {u"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing",
       u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
      {u"http://purl.oclc.org/ooxml/officeDocument/relationships",
       u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
      {u"http://purl.oclc.org/ooxml/officeDocument/customProperties",
       u"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
      {u"http://purl.oclc.org/ooxml/officeDocument/extendedProperties",
       u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
      {u"http://purl.oclc.org/ooxml/drawingml/chart",
       u"http://schemas.openxmlformats.org/drawingml/2006/chart"},
      {u"http://purl.oclc.org/ooxml/spreadsheetml/main",
       u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
  };
  for (const Case& c : cases) {
    // The marker text shows whether the function wrote to its output: a match must replace it, and
    // the misses further down must leave it alone.
    std::u16string out = u"untouched";
    EXPECT_TRUE(StrictToTransitionalNamespace(c.strict, &out)) << Narrow(c.strict);
    EXPECT_EQ(out, c.transitional) << Narrow(c.strict);
  }
  // Every Strict row (0..21) has a partner whose prefix is its own where it has one.
  for (u32 row = 0; row < 22; ++row) {
    i32 partner = TransitionalPartnerRow(row);
    // ASSERT, not EXPECT, because the partner is used as a table index below, and a result of -1
    // must end the test before that.
    ASSERT_GE(partner, 41) << row;
    std::u16string out;
    EXPECT_TRUE(StrictToTransitionalNamespace(NamespaceTable[row].uri, &out));
    EXPECT_EQ(out, NamespaceTable[partner].uri);
    // Either both rows have a prefix or both lack one.
    EXPECT_EQ(NamespacePrefix(row) == nullptr, NamespacePrefix(partner) == nullptr) << row;
  }
  // Matching is exact: a Transitional name, an unrelated one, the empty string and a Strict name
  // with a trailing slash all fail.
  for (const char16_t* other : {u"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                                u"http://schemas.microsoft.com/office/word/2010/wordml", u"",
                                u"http://purl.oclc.org/ooxml/wordprocessingml/main/"}) {
    std::u16string out = u"untouched";
    EXPECT_FALSE(StrictToTransitionalNamespace(other, &out)) << Narrow(other);
    EXPECT_EQ(out, u"untouched");
  }
  // A row that is already Transitional has no partner, which is reported as -1.
  EXPECT_EQ(TransitionalPartnerRow(kNsW), -1);
}

TEST(ValueTables, TabLeadersRoundTrip) {
  for (u32 row = 0; row < kTabLeaderRows; ++row) {
    // "heavy" is the one row that does not come back as itself. Row 1 is written as value 4, and
    // value 4 reads back as row 5.
    u32 expected = std::u16string(TabLeaderTable[row]) == u"heavy" ? 5 : row;
    EXPECT_EQ(TabLeaderToIndex(TabLeaderFromIndex(row)), static_cast<i32>(expected)) << row;
  }
  EXPECT_EQ(TabLeaderToIndex(0), 4);
  EXPECT_EQ(TabLeaderToIndex(1), 0);
  EXPECT_EQ(TabLeaderToIndex(2), 3);
  EXPECT_EQ(TabLeaderToIndex(3), 2);
  EXPECT_EQ(TabLeaderToIndex(4), 5);
  EXPECT_EQ(TabLeaderToIndex(5), 4);
  // An unknown value falls back to row 4, the same row as value 0.
  EXPECT_EQ(TabLeaderToIndex(255), 4);
  EXPECT_EQ(TabLeaderFromIndex(1), 4);  // heavy
  // Rows past the end of the table give value 0, even the largest u32.
  EXPECT_EQ(TabLeaderFromIndex(6), 0);
  EXPECT_EQ(TabLeaderFromIndex(0xFFFFFFFF), 0);
}

TEST(ValueTables, LineBorderStyles) {
  EXPECT_TRUE(IsLineBorderStyle(BorderStyleRow(u"single")));
  EXPECT_TRUE(IsLineBorderStyle(BorderStyleRow(u"wave")));
  EXPECT_TRUE(IsLineBorderStyle(BorderStyleRow(u"dashDotStroked")));
  EXPECT_FALSE(IsLineBorderStyle(BorderStyleRow(u"apples")));
  EXPECT_FALSE(IsLineBorderStyle(BorderStyleRow(u"none")));
  EXPECT_FALSE(IsLineBorderStyle(BorderStyleRow(u"nil")));
  EXPECT_FALSE(IsLineBorderStyle(BorderStyleRow(u"doubleD")));
  // The row is signed, and the positions just before and just after the table must both be
  // refused.
  EXPECT_FALSE(IsLineBorderStyle(-1));
  EXPECT_FALSE(IsLineBorderStyle(kBorderStyleRows));
  int lines = 0;
  // Each true result adds 1, so the total pins how many rows count as lines and catches a changed
  // row that the samples above do not name.
  for (u32 row = 0; row < kBorderStyleRows; ++row) lines += IsLineBorderStyle(row);
  EXPECT_EQ(lines, 25);
}

TEST(ValueTables, BinaryDigits) {
  struct Case {
    std::u16string text;
    i32 n;
    bool ok;
    // Compared only when ok is true; the zeros in the failing rows are fillers.
    u32 value;
  } cases[] = {{u"100000000000", 12, true, 0x800}, {u"10000000000", 12, false, 0},
               {u"10200", 5, false, 0},           {u"10200", 2, true, 2},
               {u"1", 0, false, 0},               {u"1", 33, false, 0},
               {std::u16string(32, u'1'), 32, true, 0xFFFFFFFF}, {u"0101", 4, true, 5}};
  // The count n says how many leading digits to read, from 1 to 32, with the highest bit first.
  // "10200" with n = 2 reads "10" and gives 2, while n = 5 reaches the digit 2 and fails. Eleven
  // digits with n = 12 fail because the text is too short.
  for (const Case& c : cases) {
    u32 out = 77;
    EXPECT_EQ(ParseBinaryDigits(c.text, &out, c.n), c.ok) << Narrow(c.text) << " " << c.n;
    // A failed parse must leave the output as it was. No successful case yields 77, so the marker
    // cannot be mistaken for a result.
    EXPECT_EQ(out, c.ok ? c.value : 77u) << Narrow(c.text);
  }
}

}  // namespace
}  // namespace qo
