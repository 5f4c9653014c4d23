// Theme colour references: slot colour darkened by shade or lightened by tint, through the
// slot's cache; the placeholder slot and indexes past the table give no colour.
#include <gtest/gtest.h>

#include "foundation/vocabulary/themecolors.h"
#include "import/drawing/colortransforms.h"
#include "import/themecolors.h"

namespace {

using namespace qo;

// Calls ResolveThemeSlot directly on slots and caches built by hand, without a package or import
// object. The first test gives each case a fresh cache; the second keeps one cache across calls to
// show when a stored colour is reused.
constexpr u32 kAbsent = kThemeKeyAbsent;
const u32 kAccent1 = ThemeColorRow(u"accent1");

// Red is the low byte, so 0x0000FF is red. The placeholder has a colour here, so a result of
// kNoColour shows that the slot is refused, not just unset.
ThemeColorSlots RedAccent() {
  ThemeColorSlots slots;
  ooxml::SetColorRgb(slots[kAccent1], 0x0000FF);
  ooxml::SetColorRgb(slots[kThemeSlotPlaceholder], 0x00FF00);  // never read
  return slots;
}

TEST(ResolveThemeSlot, ShadeTintAndIndexes) {
  struct Case {
    const char* what;
    u32 index, shade, tint;
    u32 colour;
  };
  // Shade scales each channel by shade/255: 255 * 191 / 255 = 191, or 0xBF.
  const Case cases[] = {
      {"first untinted lookup gives the slot colour", kAccent1, kAbsent, kAbsent, 0x0000FF},
      {"shade 191", kAccent1, 191, kAbsent, 0x0000BF},
      {"shade 0 is black", kAccent1, 0, kAbsent, 0x000000},
      {"tint wins over shade", kAccent1, 0, 0, 0xFFFFFF},
      {"placeholder slot", kThemeSlotPlaceholder, kAbsent, kAbsent, kNoColour},
      {"past the table", kThemeColorRows, kAbsent, kAbsent, kNoColour},
      {"a slot without colour", ThemeColorRow(u"accent2"), 191, kAbsent, kNoColour},
  };
  for (const Case& c : cases) {
    ThemeColorSlots slots = RedAccent();
    ThemeColorCacheSlots cache;
    EXPECT_EQ(ResolveThemeSlot(slots, cache, c.index, c.shade, c.tint), c.colour) << c.what;
  }
}

TEST(ResolveThemeSlot, SameKeysHitTheCacheOtherKeysRecompute) {
  ThemeColorSlots slots = RedAccent();
  ThemeColorCacheSlots cache;
  ASSERT_EQ(ResolveThemeSlot(slots, cache, kAccent1, 191, kAbsent), 0x0000BFu);
  // The cache does not notice the new slot colour: equal keys still give the old 0x0000BF, and
  // only different keys reach the new blue.
  ooxml::SetColorRgb(slots[kAccent1], 0xFF0000);
  EXPECT_EQ(ResolveThemeSlot(slots, cache, kAccent1, 191, kAbsent), 0x0000BFu);
  EXPECT_EQ(ResolveThemeSlot(slots, cache, kAccent1, kAbsent, kAbsent), 0xFF0000u);
}

}  // namespace
