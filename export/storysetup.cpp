// Story set-up: the range-marker collectors of a story, run once in a fixed order over
// the block list that BeginStory has built.
#include "export/exporter.h"
#include "hostdoc/docdataview.h"

namespace qo {

CBlockReader* CExport::BuildStoryMarkers(StoryState& story, const u8*, u32, const u8* record,
                                         const std::vector<std::u16string>* names) {
  if (!story.blocks) return nullptr;
  if (record) {
    // The record's own name list when the caller has none.
    const u32 size = record == docRecord ? docRecordSize : (frame && record == frame->docRecord ? frame->docRecordSize : 0);
    std::vector<std::u16string> own;
    if (!names || names->empty()) {
      DocDataView view;
      if (ParseDocDataRecord(record, size, &view)) ReadRecordStringList(record, view, own);
      names = &own;
    }
    BuildDocumentRanges(story, record, size, *names);
  }
  // The record's table holds editable ranges only, so the blocks' bookmarks are always
  // the story's.
  if (story.bookmarks.empty()) BuildBlockBookmarks(story);
  BuildEditableRanges(story);
  CollectComments(story);
  CollectNamedPositions(story);
  BuildTocMarkers(story);
  return story.blocks->First();
}

}  // namespace qo
