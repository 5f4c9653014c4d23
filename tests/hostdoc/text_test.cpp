// Block text: the repair option and 8-bit text.
#include <gtest/gtest.h>

#include "fixtures.h"

namespace {

using namespace qo;

TEST(BlockText, RepairTable) {
  struct Case {
    const char* name;
    std::u16string in;
    std::u16string out;
  };
  const Case cases[] = {
      {"lone high surrogate", u"A\xD83D" u"B", u"A\xFDD0" u"B"},
      {"valid pair", u"A\xD83D\xDE00" u"B", u"A\xD83D\xDE00" u"B"},
      {"pair for U+10FFFF", u"\xDBFF\xDFFF", u"\xFDD0\xFDD0"},
      {"pair for U+1FFFE", u"\xD83F\xDFFE" u"x", u"\xFDD0\xFDD0" u"x"},
      {"lone low surrogate", u"\xDC00" u"a", u"\xFDD0" u"a"},
      {"high surrogate last", u"ab\xD800", u"ab\xFDD0"},
      {"two highs", u"\xD800\xD801\xDC00", u"\xFDD0\xD801\xDC00"},
      {"U+FFFE and U+FFFF", u"\xFFFE\xFFFF", u"\xFDD0\xFDD0"},
      {"U+FDEF", u"a\xFDEF", u"a\xFDD0"},
      {"U+FDD1 note mark", u"\xFDD1", u"\xFDD0"},
      {"U+FDF0 kept", u"\xFDF0", u"\xFDF0"},
  };
  for (const Case& c : cases) {
    const auto block = fx::MakeBlock(fx::SimpleBlock(c.in));
    const auto before = block;
    CBlockReader r;
    r.Parse(block.data(), block.data() + block.size(), kParseRepairText);
    EXPECT_EQ(std::u16string(r.text, r.charCount), c.out) << c.name;
    EXPECT_EQ(r.text[r.charCount], 0) << c.name;
    EXPECT_EQ(block, before) << c.name << ": the block's own bytes stay as they were";
    CBlockReader plain;
    plain.Parse(block.data(), block.data() + block.size(), 0);
    EXPECT_EQ(std::u16string(plain.text, plain.charCount), c.in) << c.name;
  }
}

}  // namespace
