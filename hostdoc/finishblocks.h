// Finishing a story's blocks once all of them exist: their story positions, their
// anchored objects and the deletion of the special characters left in their text.
#pragma once

#include <memory>
#include <span>

#include "hostdoc/assembly.h"

namespace qo {

// Renumbers the stacking order of the blocks' items, renumbers the blocks' first and
// end positions (the first block keeps its first position) while their items are
// placed and written, deletes every special character left in them and returns the sum
// of their final byte sizes. With mainStory, each deletion is reported at its current
// story position to the object entries and the document data's editable ranges.
// section is the section whose header or footer the blocks are (its lists take their
// page items); null for the main story.
u64 FinishBlocks(AssemblyContext& context, std::span<const std::shared_ptr<TBlock>> blocks, bool mainStory,
                 SectionRecord* section = nullptr);

}  // namespace qo
