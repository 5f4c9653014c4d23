// Story set-up: the range-marker collectors of a story, run once in a fixed order.
#include "export/exporter.h"

namespace qo {

CBlockReader* CExport::BuildStoryMarkers(StoryState& story, const u8*, u32, const u8*,
                                         const std::vector<std::u16string>*) {
  return story.blocks ? story.blocks->First() : nullptr;
}

}  // namespace qo
