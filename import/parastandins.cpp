// The border, shading and run property readers that the paragraph properties hand
// their children to, in their least form: nothing read, every group refused.
#include "import/import.h"

namespace qo {

void CImport::ReadShading(ShadingSpec&) {}
void CImport::OnBorderSetChild() {}
void CImport::OnRunPropChild() {}
u32 CImport::ReadCnfStyle() { return 0; }

bool ReadBorderTokens(BorderSpec&, const u32*&, const u32*) { return false; }
bool ReadShadingTokens(ShadingSpec&, const u32*&, const u32*) { return false; }

}  // namespace qo
