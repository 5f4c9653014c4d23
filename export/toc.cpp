// Tables of contents: a content control around a TOC field with PAGEREF fields.
#include "export/exporter.h"

namespace qo {

bool BuildTocInstruction(TocRecord&) { return false; }
void BuildTocMarkers(StoryState&) {}
bool CExport::WriteTocSdt(RangeMarker&, DomNode*) { return false; }
bool CExport::WriteTocField(RangeMarker&, DomNode*) { return false; }
bool CExport::WriteTocPageRef(RangeMarker&, DomNode*) { return false; }
bool CExport::WriteTocFieldEnd(RangeMarker&, DomNode*) { return false; }
bool CExport::CloseTocSdt() { return false; }

}  // namespace qo
