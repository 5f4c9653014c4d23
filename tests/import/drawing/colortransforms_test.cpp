// Colour transforms on a colour record: clamping of HSL changes, channel arithmetic,
// alpha on an unset alpha, and inv/comp/gray on grey and unset colours.
#include <gtest/gtest.h>

#include <vector>

#include "import/drawing/colortransforms.h"

namespace {

using namespace qo;
using namespace qo::ooxml;

// Sets the colour but not the alpha, so the rows that expect kUnsetAlpha also rely on a new record
// starting with an unset one.
EG_ColorChoice Colour(u32 rgb) {
  EG_ColorChoice c;
  SetColorRgb(c, rgb);
  return c;
}

TEST(ColorTransforms, OneTable) {
  struct Case {
    const char* what;
    u32 start;
    std::vector<ColorTransform> list;
    u32 rgb;
    u32 alpha;
  };
  const u32 kUnsetAlpha = 0xFFFFFFFF;
  // Colours have red in the low byte, and 100000 is the whole. Halving the lightness of pure red
  // takes it from 0.5 to 0.25, which leaves red at 127, or 0x7F. Blue has hue 240 degrees; a full
  // turn of 21600000 added and clamped gives 360, which is red, while wrapping would give blue
  // again. For comp, each channel is taken from the largest: 0x302010 gives 0x001020. An unset
  // alpha counts as 100000, so an offset of -30000 gives 70000. Lum 100000 followed by shade must
  // still end in red, so hue and saturation have to survive a step through white.
  const Case cases[] = {
      {"lumMod halves red", 0x0000FF, {{kRowLumMod, 50000}}, 0x00007F, kUnsetAlpha},
      {"lumMod on black leaves no colour", 0x000000, {{kRowLumMod, 50000}}, kNoColour, kUnsetAlpha},
      {"tint 0 gives white", 0x0000FF, {{kRowTint, 0}}, 0xFFFFFF, kUnsetAlpha},
      {"lumOff clamps at white", 0x0000FF, {{kRowLumOff, 90000}}, 0xFFFFFF, kUnsetAlpha},
      {"hueOff is clamped, not wrapped", 0xFF0000, {{kRowHueOff, 21600000}}, 0x0000FF, kUnsetAlpha},
      {"hueOff below red stays red", 0x0000FF, {{kRowHueOff, -600000}}, 0x0000FF, kUnsetAlpha},
      {"inv of grey", 0x404040, {{kRowInv, 0}}, 0xBFBFBF, kUnsetAlpha},
      {"inv of unset", kNoColour, {{kRowInv, 0}}, kNoColour, kUnsetAlpha},
      {"comp of grey unchanged", 0x404040, {{kRowComp, 0}}, 0x404040, kUnsetAlpha},
      {"comp of unset", kNoColour, {{kRowComp, 0}}, kNoColour, kUnsetAlpha},
      {"comp of a colour", 0x302010, {{kRowComp, 0}}, 0x001020, kUnsetAlpha},
      {"gray of a colour", 0x302011, {{kRowGray, 0}}, 0x202020, kUnsetAlpha},
      {"gray of grey unchanged", 0x808080, {{kRowGray, 0}}, 0x808080, kUnsetAlpha},
      {"gray of unset", kNoColour, {{kRowGray, 0}}, kNoColour, kUnsetAlpha},
      {"red on unset makes a colour", kNoColour, {{kRowRed, 100000}}, 0x0000FF, kUnsetAlpha},
      {"greenMod", 0x00C800, {{kRowGreenMod, 50000}}, 0x006400, kUnsetAlpha},
      {"blueOff clamps at 255", 0xF00000, {{kRowBlueOff, 50000}}, 0xFF0000, kUnsetAlpha},
      {"redOff clamps at 0", 0x000010, {{kRowRedOff, -50000}}, 0x000000, kUnsetAlpha},
      {"alphaMod on unset alpha", 0x0000FF, {{kRowAlphaMod, 50000}}, 0x0000FF, 50000},
      {"alphaOff on unset alpha", 0x0000FF, {{kRowAlphaOff, -30000}}, 0x0000FF, 70000},
      {"alphaOff clamps at opaque", 0x0000FF, {{kRowAlpha, 90000}, {kRowAlphaOff, 30000}}, 0x0000FF,
       100000},
      {"sat 0 turns grey", 0x0000FF, {{kRowSat, 0}}, 0x7F7F7F, kUnsetAlpha},
      {"shade after lum keeps hue and saturation", 0x0000FF, {{kRowLum, 100000}, {kRowShade, 50000}}, 0x0000FF,
       kUnsetAlpha},
  };
  for (const Case& c : cases) {
    // The list changes the record in place and in order, so each case needs a fresh one.
    EG_ColorChoice colour = Colour(c.start);
    ApplyColorTransformList(colour, c.list);
    EXPECT_EQ(colour.rgb, c.rgb) << c.what;
    EXPECT_EQ(colour.alpha, c.alpha) << c.what;
    // A record without a colour must also have zero hue, saturation and lightness, or a later
    // transform could start from leftovers.
    if (colour.rgb == kNoColour) {
      EXPECT_TRUE(colour.hue == 0 && colour.saturation == 0 && colour.lightness == 0) << c.what;
    }
  }
}

TEST(ColorTransforms, AcceptedRanges) {
  struct Case {
    u32 row;
    i64 value;
    bool accepted;
  };
  // The limits belong to a value: alpha ends at 100000, but alphaMod takes 300000, and lumMod even
  // takes a negative value. The full turn itself is accepted for hueOff, while hue is refused one
  // step beyond it.
  const Case cases[] = {
      {kRowAlpha, 120000, false},  {kRowAlpha, 100000, true},     {kRowAlphaOff, -100001, false},
      {kRowAlphaMod, -1, false},   {kRowAlphaMod, 300000, true},  {kRowHue, 21600001, false},
      {kRowHueOff, -21600000, true}, {kRowLumMod, -50000, true},  {kRowTint, -1, false},
      {ElementRow(u"gamma"), 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(TransformAccepts(c.row, c.value), c.accepted) << c.row << " " << c.value;
}

}  // namespace
