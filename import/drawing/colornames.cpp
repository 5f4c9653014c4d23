/*
 * Looks up a preset colour by name and gives its colour with the red and blue bytes swapped, so
 * 0xFF8000 comes out as 0x0080FF.
 */
#include "import/drawing/colornames.h"

namespace qo::ooxml {

bool FindPresetColor(std::u16string_view name, u32* colour) {
  const i32 row = FindKeywordNInRecords(name.data(), name.size(), kPresetColors, sizeof(PresetColor),
                                        kPresetColorRows);
  // An unknown name leaves *colour untouched.
  if (row < 0) return false;
  const u32 rgb = kPresetColors[row].rgb;
  *colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  return true;
}

}  // namespace qo::ooxml
