// The reserved bookmark prefixes: which names the host keeps for itself, by number; the
// host's "TOC_<n>" names and what they are written as; the author name "UNKNOWN".
#include "foundation/vocabulary/bookmarknames.h"

#include <gtest/gtest.h>

#include <string>

namespace qo {
namespace {

std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

TEST(IsReservedBookmark, PrefixesInOrderWithoutAsciiCase) {
  struct Case {
    std::u16string name;
    u32 expected;
  };
  const Case cases[] = {
      {u"_toc12", kReservedToc},
      {u"_Toc", kReservedToc},
      {u"_Hlk123", kReservedHiddenLink},
      {u"_hlt9", kReservedHiddenLinkTarget},
      {u"_REF1234", kReservedReference},
      {u"_GoBack", kReservedGoBack},
      {u"_gobackx", kReservedGoBack},
      {u"OLE_LINK3", kReservedOleLink},
      {u"ole_link", kReservedOleLink},
      {u"_TO", kReservedNone},       // shorter than every prefix
      {u"", kReservedNone},
      {u"_GOBAC", kReservedNone},    // a prefix cut short
      {u"OLE_LIN", kReservedNone},
      {u"x_Toc1", kReservedNone},    // only at the start
      {u"Toc_1", kReservedNone},
      {u"_T\u00D6C", kReservedNone},  // only ASCII letters fold
      {u"zvbm_1__Toc", kReservedNone},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReservedBookmark(c.name), c.expected) << Narrow(c.name);
}

TEST(ConvertTocBookmarkName, OnlyNonZeroDigitsThatFit) {
  struct Case {
    std::u16string name;
    std::u16string written;
    u32 number;
  };
  const Case cases[] = {
      {u"TOC_123", u"_Toc123", 123},
      {u"TOC_4294967295", u"_Toc4294967295", 4294967295u},
      {u"TOC_007", u"_Toc007", 7},  // the digits as the host wrote them
      {u"TOC_0", u"", 0},
      {u"TOC_", u"", 0},
      {u"TOC_12a", u"", 0},
      {u"toc_1", u"", 0},
      {u"TOC_4294967296", u"", 0},  // beyond 32 bits
      {u"TOC_-1", u"", 0},
      {u"_Toc123", u"", 0},
      {u"", u"", 0},
  };
  for (const Case& c : cases) {
    std::u16string out = u"stale";
    EXPECT_EQ(ConvertTocBookmarkName(c.name, out), c.number) << Narrow(c.name);
    EXPECT_EQ(out, c.written) << Narrow(c.name);
    EXPECT_EQ(TocBookmarkNumber(c.name), c.number) << Narrow(c.name);
    EXPECT_EQ(IsTocBookmarkName(c.name), c.number != 0) << Narrow(c.name);
  }
}

TEST(IsUnknownName, TheWordInAnyCaseAndNothingMore) {
  struct Case {
    std::u16string name;
    bool expected;
  };
  const Case cases[] = {
      {u"UNKNOWN", true},   {u"unknown", true},  {u"UnKnOwN", true},   {u"UNKNOWN1", false},
      {u"UNKNOW", false},   {u" UNKNOWN", false}, {u"Unknown ", false}, {u"", false},
      {u"UNKNÖWN", false},  // only ASCII letters fold
  };
  for (const Case& c : cases) EXPECT_EQ(IsUnknownName(c.name), c.expected) << Narrow(c.name);
}

}  // namespace
}  // namespace qo
