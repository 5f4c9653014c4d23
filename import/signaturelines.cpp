// Signature lines: not read yet.
#include "import/import.h"

namespace qo {

void CImport::ReadSignatureLine() {}
void CImport::OnSignatureLineExtension() {}

}  // namespace qo
