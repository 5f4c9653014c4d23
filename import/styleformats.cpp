// The paragraph style in force, and a style's formats made current when a table style
// takes effect.
#include "import/import.h"

namespace qo {

u32 CImport::CurrentParagraphStyle() const {
  if (importFlags & import_flag::kNoStyles) return 0;
  return paraFormat.style != 0 ? paraFormat.style : defaultParagraphStyle;
}

// The wholeTable lists are applied without toggling: they are the table's own
// properties, not a base style's.
void CImport::ApplyStyleFormats(const StyleDef& style) {
  CopyParaFormat(paraFormat, style.paraFormat);
  CopyCharFormat(charFormat, style.charFormat);
  if (!style.conditional) return;
  if (style.pPrCondMask & kWholeTableBit) {
    ApplyParagraphProperties(paraFormat, (*style.conditional)[kCondPPr][kWholeTableRow]);
  }
  if (style.rPrCondMask & kWholeTableBit) {
    ApplyRunProps(charFormat, (*style.conditional)[kCondRPr][kWholeTableRow], false);
  }
}

}  // namespace qo
