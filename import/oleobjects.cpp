// Embedded objects: not read yet; w:object is skipped and nothing is converted.
#include "import/import.h"

namespace qo {

void CImport::OnObjectStart() {}
void CImport::OnObjectChild() {}
void CImport::ReadObjectEmbed() {}
void CImport::OnAlternateContentObject() {}
void CImport::OnOleObject() {}
u32 CImport::ConvertOleObject(CObject&) { return 0; }

}  // namespace qo
