/*
 * Pins the token stream that elements and attributes become: 0xFFFE opens an element and 0xFFFD an
 * attribute, each followed by the two numbers it was given, and 0xFFFF closes either.
 */
#include "export/sdttokens.h"

#include <gtest/gtest.h>

namespace qo {
namespace {

TEST(SdtTokens, ElementsAndAttributesKeepTheirShape) {
  SdtTokenStream tokens;
  EmitSdtElementStart(tokens, 7, 3);
  SdtAttributeEntry empty;
  empty.attributeRow = 9;
  // No length, text or 0 is written here; the blank value below still gets length 1 and its 0.
  empty.noValue = true;
  ASSERT_TRUE(EmitSdtAttribute(tokens, empty, 3));
  SdtAttributeEntry value;
  value.attributeRow = 10;
  value.value = u"ab";
  ASSERT_TRUE(EmitSdtAttribute(tokens, value, 4));
  SdtAttributeEntry blank;
  blank.attributeRow = 11;
  ASSERT_TRUE(EmitSdtAttribute(tokens, blank, 4));
  EmitSdtEmptyElement(tokens, 8, 3);
  EmitSdtElementEnd(tokens);
  const SdtTokenStream expected = {0xFFFE, 7, 3, 0xFFFD, 9, 3, 0xFFFF, 0xFFFD, 10, 4, 3, u'a', u'b', 0, 0xFFFF,
                                   0xFFFD, 11, 4, 1, 0, 0xFFFF, 0xFFFE, 8, 3, 0xFFFF, 0xFFFF};
  EXPECT_EQ(tokens, expected);
}

// The length token n + 1 must not reach the marks 0xFFFD..0xFFFF.
TEST(SdtTokens, LongestValueStopsBelowTheMarks) {
  struct Case {
    size_t length;
    bool accepted;
  };
  // 65531 gives the token 0xFFFC, the last below the marks. 70000 would wrap to 4465, a plausible
  // length, so it must be refused.
  for (const Case& c : {Case{65531, true}, Case{65532, false}, Case{70000, false}}) {
    SdtTokenStream tokens;
    SdtAttributeEntry entry;
    entry.value.assign(c.length, u'x');
    EXPECT_EQ(EmitSdtAttribute(tokens, entry, 1), c.accepted) << c.length;
    if (c.accepted) {
      EXPECT_EQ(tokens[3], static_cast<u16>(c.length + 1));
      EXPECT_EQ(tokens.size(), c.length + 6);
    } else {
      EXPECT_TRUE(tokens.empty());
    }
  }
}

}  // namespace
}  // namespace qo
