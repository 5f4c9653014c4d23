// VML text boxes: not read yet.
#include "import/import.h"

namespace qo {

void CImport::OnVmlTextBox(bool) {}
void CImport::OnVmlTextBoxChild() {}
void CImport::ParseVmlTextBoxInset(const std::u16string&) {}

}  // namespace qo
