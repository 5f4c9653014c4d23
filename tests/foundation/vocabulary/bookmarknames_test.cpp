// The reserved bookmark prefixes: which names the host keeps for itself, by number.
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

}  // namespace
}  // namespace qo
