// Border set defaults and border line widths.
#include "hostdoc/borders.h"

#include "foundation/valuetables/valuetables.h"
#include "platform/muldiv.h"

namespace qo {

void InitBorderSet(BorderSet& set, u32 style) {
  for (BorderSpec& b : set) {
    b = BorderSpec();
    b.style = style;
  }
}

i32 BorderWidthTwips(const BorderSpec& border, bool artInPoints) {
  constexpr u32 kNil = BorderStyleRow(u"nil");
  constexpr u32 kDouble = BorderStyleRow(u"double");
  constexpr u32 kThick = BorderStyleRow(u"thick");
  constexpr u32 kTriple = BorderStyleRow(u"triple");
  const u32 style = border.style;
  if (style == kNil || style == kBorderStyleNone || style == kBorderNotGiven || style == 0xFFFFFFFF) return 0;
  // Sizes come from the document: MulDiv keeps a huge one from wrapping (it gives -1).
  const i32 size = border.size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<i32>(border.size);
  // A point is 20 twips, so a size of 4 eighths is 4 * 20 / 8 = 10 twips a line, and a double
  // border of that size takes 20.
  auto eighths = [](i32 v, i32 lines) { return MulDiv(v, 20 * lines, 8); };
  // A zero size still has a width, here that of 2 eighths a line: 10 for two lines and 15 for
  // three, while thick gives 5.
  if (style == kDouble) return size == 0 ? 10 : eighths(size, 2);
  if (style == kThick) return size == 0 ? 5 : eighths(size, 2);
  if (style == kTriple) return size == 0 ? 15 : eighths(size, 3);
  if (size == 0) return 5;
  // In whole points a size of 12 is 240 twips; read as eighths it would be 30.
  if (artInPoints && !IsLineBorderStyle(static_cast<i32>(style))) return MulDiv(size, 20, 1);
  return eighths(size, 1);
}

}  // namespace qo
