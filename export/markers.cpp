// Range markers: the sorted list, its drains and the writer of each kind.
#include "export/markers.h"

#include "export/exporter.h"

namespace qo {

void InsertRangeMarker(StoryState&, RangeMarker*, RangeMarker*) {}
void RemoveRangeMarker(StoryState&, RangeMarker*) {}
bool WriteRangeMarker(StoryState&, RangeMarker*, DomNode*) { return false; }
bool IsBlockMarkerDue(const StoryState&) { return false; }
bool IsInlineMarkerDue(const StoryState&) { return false; }
bool IsInlineMarkerPassed(const StoryState&) { return false; }
void WriteDueBlockMarkers(StoryState&, DomNode*) {}
void WriteDuePointBookmarks(StoryState&, DomNode*) {}
void WriteDueInlineMarkers(StoryState&, DomNode*) {}
void WritePassedInlineMarkers(StoryState&, DomNode*) {}
void WritePendingRangeMarkers(StoryState&, DomNode*) {}
void BuildDocumentRanges(StoryState&, const u8*, u32, const std::vector<std::u16string>&) {}
void BuildBlockBookmarks(StoryState&) {}
void BuildEditableRanges(StoryState&) {}
u32 MakeBookmarkName(const std::u16string& name, CStringTable& table, u32&, bool, bool) { return table.Intern(name); }
bool WriteBookmarkStart(CExport&, DomNode*, u32, u32) { return false; }
bool WriteBookmarkEnd(CExport&, DomNode*, u32) { return true; }
bool WriteCommentRangeEnd(CExport&, const RangeMarker&, DomNode*) { return false; }
bool WritePermStart(CExport&, const RangeMarker&, DomNode*) { return false; }
bool WritePermEnd(CExport&, const RangeMarker&, DomNode*) { return false; }
void CExport::WriteBookmarkField(DomNode*, const u8*) {}
bool CExport::WriteCommentRangeStart(RangeMarker&, DomNode*) { return false; }

}  // namespace qo
