// At assembly, each footnote's block travels inside the main-story block that holds
// its reference: the note entry is followed by the footnote's complete block.
#pragma once

#include <memory>
#include <span>

#include "hostdoc/assembly.h"

namespace qo {

// For each block that counts note entries: every entry gets the block of the footnote
// it names (FindNote; nothing for a footnote that was not imported), its data length
// set and its note id cleared; the block's length and the bytes after the entries
// follow. The blocks then count no note entries.
void AppendBlockFieldData(AssemblyContext& context, std::span<const std::shared_ptr<TBlock>> blocks);

}  // namespace qo
