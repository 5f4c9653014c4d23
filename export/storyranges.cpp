// Comment ranges and named positions of a story.
#include "export/exporter.h"

namespace qo {

void CExport::CollectComments(StoryState&) {}
void CExport::CollectNamedPositions(StoryState&) {}
u32 CExport::InternCommentAuthor(std::u16string name) { return root->commentAuthors.Intern(name); }

}  // namespace qo
