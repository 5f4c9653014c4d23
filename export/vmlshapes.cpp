// The VML shapes every object writer shares: the style text, the text-frame shape and
// the picture shape type.
#include "export/exporter.h"

namespace qo {

// Stand-ins: no shape is made; the parent stands for the text box.
void CExport::BuildVmlStyle(std::u16string& out, const CEObjectHead&, i32, i32, i32, i32, u32, bool) { out.clear(); }
DomNode* CExport::WriteTextFrameShape(DomNode* parent, CEObjectHead&, u32, u32, u32, u32) { return parent; }
bool CExport::WritePictureShapeType(DomNode* parent) { return parent != nullptr; }

}  // namespace qo
