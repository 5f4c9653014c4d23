// VML shapes: not read yet; w:pict is skipped.
#include "import/import.h"

namespace qo {

void CImport::OnPictStart() {}
void CImport::OnPictChild() {}
void CImport::OnPictEnd(u32) { importFlags &= ~import_flag::kInObject; }
void CImport::OnVmlShapeStart(i32) {}
void CImport::OnVmlGroupStart() {}
void CImport::OnVmlGroupChild() {}
void CImport::OnVmlGroupEnd(u32) {}
void CImport::OnVmlShapeTypeStart() {}
void CImport::OnVmlShapeTypeEnd(u32) {}
void CImport::OnVmlChild() {}
void CImport::OnVmlShapeChild() {}
void CImport::OnVmlImageData() {}
bool CImport::ReadVmlCommonAttribute() { return false; }
bool CImport::ReadVmlStrokeAttribute() { return false; }
bool CImport::ReadVmlFillAttribute() { return false; }
bool CImport::ReadVmlCoordAttribute(i32) { return false; }
void CImport::ParseVmlStyle(const std::u16string&) {}
void CImport::SettleVmlSize(CFIShape&) {}

}  // namespace qo
