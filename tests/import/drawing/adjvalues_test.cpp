// Adjustable geometry values: a number, a guide name, or nothing.
#include <gtest/gtest.h>

#include <string>

#include "import/drawing/adjvalues.h"

namespace {

using namespace qo::ooxml;

// Expected return value and both outputs of one call. A number leaves the name empty, and a guide
// name puts a marker in the value.
struct Int32Case {
  std::u16string text;
  bool taken;
  int32_t value;
  std::u16string name;
};

TEST(AdjustableValues, Int32TakesANumberOrAGuideName) {
  // Text that is not wholly a 32-bit decimal number is taken as a guide name, not refused:
  // 2147483647 is a number, one more is a name. Only empty text returns false.
  const Int32Case cases[] = {
      {u"adj1", true, kGuideAngle, u"adj1"},
      {u"-15", true, -15, u""},
      {u"", false, kUnsetAngle, u""},  // stays unset: the stored markup omits it
      {u"+5400000", true, 5400000, u""},
      {u"2147483647", true, 2147483647, u""},
      {u"2147483648", true, kGuideAngle, u"2147483648"},  // beyond 32 bits: no number
      {u"12pt", true, kGuideAngle, u"12pt"},               // an angle has no measure
      {u" 7", true, kGuideAngle, u" 7"},
  };
  for (const Int32Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // Both outputs start with junk, so a call that leaves one untouched fails. Even the refused
    // empty text must reset the value and clear the name.
    int32_t value = 99;
    std::u16string name = u"old";
    EXPECT_EQ(ParseInt32Attribute(c.text, value, name), c.taken);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(name, c.name);
  }
}

struct Int64Case {
  std::u16string text;
  bool taken;
  int64_t value;
  std::u16string name;
};

TEST(AdjustableValues, Int64TakesACoordinateOrAGuideName) {
  // A measure is converted to EMU: 1in is 914400, and -2.5pt is -2.5 * 12700 = -31750. Unlike the
  // angles, a guide name and empty text give the same value here, so only the return value and the
  // name tell them apart.
  const Int64Case cases[] = {
      {u"adj1", true, kUnsetCoordinate, u"adj1"},
      {u"-15", true, -15, u""},
      {u"", false, kUnsetCoordinate, u""},
      {u"27273042316900", true, 27273042316900, u""},
      {u"27273042316901", true, kUnsetCoordinate, u"27273042316901"},  // beyond the coordinate range
      {u"1in", true, 914400, u""},
      {u"-2.5pt", true, -31750, u""},
  };
  for (const Int64Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    int64_t value = 99;
    std::u16string name = u"old";
    EXPECT_EQ(ParseInt64Attribute(c.text, value, name), c.taken);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(name, c.name);
  }
}

}  // namespace
