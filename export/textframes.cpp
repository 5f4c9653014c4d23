// Text frames: the nested document's record and the frame's story in w:txbxContent.
#include "export/exporter.h"

namespace qo {

// Stand-ins: the frame keeps its defaults and nothing goes into the text box.
bool CExport::ReadFrameDocumentData(CEFrame&) { return true; }
bool CExport::WriteTextFrameContent(DomNode*, CEFrame&, u32) { return true; }
bool CExport::WriteDocumentFrame(DomNode*) { return true; }
void CExport::WriteFrameStory(DomNode*, u32) {}

}  // namespace qo
