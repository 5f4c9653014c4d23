// Signature lines as VML picture shapes with o:signatureline.
#include "export/exporter.h"

namespace qo {

void SplitAtTabs(const std::u16string&, std::vector<std::u16string>& fields) { fields.assign(4, std::u16string()); }

// Stand-in: nothing is written.
bool CExport::WriteSignatureLine(DomNode*, CEObject&) { return true; }

}  // namespace qo
