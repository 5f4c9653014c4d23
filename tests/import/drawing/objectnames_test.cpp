// The export's object-name markers: "_zv_ignore" drops an object, a "_zv_id_N_" prefix
// comes off, anything short of either leaves the name alone.
#include <gtest/gtest.h>

#include <string>

#include "import/drawing/objectnames.h"

namespace {

TEST(ObjectNames, IgnoreMarker) {
  struct Case {
    std::u16string name;
    bool ignored;
  } cases[] = {
      {u"_zv_ignore", true},    {u"_zv_ignore7", true}, {u"_zv_ignor", false},
      {u"_ZV_IGNORE", false},   {u" _zv_ignore", false}, {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qo::IsIgnoreMarker(c.name), c.ignored) << std::string(c.name.begin(), c.name.end());
}

TEST(ObjectNames, IdPrefix) {
  struct Case {
    std::u16string name;
    bool stripped;
    std::u16string after;
  } cases[] = {
      {u"_zv_id_12_Picture 1", true, u"Picture 1"},
      {u"_zv_id_0_", true, u""},
      {u"_zv_id_3__x", true, u"_x"},
      {u"_zv_id__Picture", false, u"_zv_id__Picture"},  // no digit
      {u"_zv_id_12", false, u"_zv_id_12"},              // no closing "_"
      {u"_zv_id_1a_b", false, u"_zv_id_1a_b"},
      {u"_zv_id", false, u"_zv_id"},
      {u"x_zv_id_1_y", false, u"x_zv_id_1_y"},
  };
  for (const Case& c : cases) {
    std::u16string name = c.name;
    EXPECT_EQ(qo::StripIdPrefix(name), c.stripped) << std::string(c.name.begin(), c.name.end());
    EXPECT_TRUE(name == c.after) << std::string(c.name.begin(), c.name.end());
  }
}

}  // namespace
