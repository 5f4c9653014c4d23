// The host document from the finished stories, through the host format's assembly.
#include "hostdoc/assemble.h"
#include "import/import.h"

namespace qo {

void CImport::BuildHostDocument() {
  assembly.textWidth = textAreaWidth > 0 ? static_cast<u32>(textAreaWidth) : 0;
  ::qo::BuildHostDocument(assembly);
}

}  // namespace qo
