// Border records and widths, and the footnote properties defaults.
#include <gtest/gtest.h>

#include "hostdoc/borders.h"
#include "hostdoc/noteprops.h"

namespace {

using namespace qo;

// Pins the width in twips that a border's style and size give, and the values border sets and
// footnote properties start from. The width cases fill a fresh record each, so nothing carries
// over between them. The defaults are compared with literal numbers as well as named constants, so
// a reordered style, position or restart table shows up here.
TEST(Borders, WidthInTwips) {
  struct Case {
    const char* name;
    u32 style;
    u32 size;
    bool artInPoints;
    i32 twips;
  };
  // Sizes count eighths of a point, 2.5 twips each: single of 4 gives 10, and double doubles that
  // to 20. Thick of 12 gives 30 times 2, which is 60, yet at size 0 it gives 5, not 10.
  const Case cases[] = {
      {"single of half a point", BorderStyleRow(u"single"), 4, false, 10},
      {"double of half a point", BorderStyleRow(u"double"), 4, false, 20},
      {"double of size 0", BorderStyleRow(u"double"), 0, false, 10},
      {"thick of size 0", BorderStyleRow(u"thick"), 0, false, 5},
      {"thick of 1.5 points", BorderStyleRow(u"thick"), 12, false, 60},
      {"triple of size 0", BorderStyleRow(u"triple"), 0, false, 15},
      {"triple of a point", BorderStyleRow(u"triple"), 8, false, 60},
      {"art counted in points", BorderStyleRow(u"apples"), 20, true, 400},
      {"art counted in eighths", BorderStyleRow(u"apples"), 20, false, 50},
      {"a line style keeps eighths", BorderStyleRow(u"dotted"), 20, true, 50},
      {"other style of size 0", BorderStyleRow(u"dotted"), 0, true, 5},
      {"rounded half up", BorderStyleRow(u"single"), 3, false, 8},
      {"none", kBorderStyleNone, 24, false, 0},
      {"nil", BorderStyleRow(u"nil"), 24, false, 0},
      {"not given", kBorderNotGiven, 24, false, 0},
      {"unknown", 0xFFFFFFFF, 24, false, 0},
  };
  for (const Case& c : cases) {
    BorderSpec b;
    b.style = c.style;
    b.size = c.size;
    EXPECT_EQ(BorderWidthTwips(b, c.artInPoints), c.twips) << c.name;
  }
}

TEST(Borders, SetDefaults) {
  BorderSet set;
  // Two entries are dirtied first, so a reset that passed over either would leave 9 or 0x123456
  // behind.
  set[kBorderBar].size = 9;
  set[kBorderTop].colour = 0x123456;
  InitBorderSet(set, kBorderNotGiven);
  for (const BorderSpec& b : set) {
    EXPECT_EQ(b.style, kBorderNotGiven);
    EXPECT_EQ(b.size, 0u);
    EXPECT_EQ(b.space, 0u);
    EXPECT_EQ(b.flags, 0u);
    EXPECT_EQ(b.colour, 0xFF000000u);
    EXPECT_EQ(b.themeColor, 14u);
    EXPECT_EQ(b.themeShade, 0xFFFFFFFFu);
    EXPECT_EQ(b.themeTint, 0xFFFFFFFFu);
  }
  EXPECT_EQ(BorderSpec().style, 109u);
}

TEST(NoteProperties, Defaults) {
  const NoteProperties p;
  EXPECT_EQ(p.startNumber, 1u);
  EXPECT_EQ(p.restart, 0u);       // continuous
  EXPECT_EQ(p.position, 2u);      // pageBottom
  EXPECT_EQ(p.numberFormat, 13u); // decimal
  EXPECT_EQ(NotePositionRow(u"sectEnd"), 3u);
  EXPECT_EQ(NoteRestartRow(u"eachSect"), 2u);
}

}  // namespace
