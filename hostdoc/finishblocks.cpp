// The last edits of a story's blocks before they are written into a host document.
#include "hostdoc/finishblocks.h"

#include "hostdoc/blockbytes.h"
#include "hostdoc/blockedit.h"
#include "hostdoc/placement.h"

namespace qo {
namespace {

u32 CharCount(const TBlock& b) { return b.bytes.size >= 4 ? LoadU32(b.bytes.data) & 0xFFFF : 0; }

void Renumber(std::span<const std::shared_ptr<TBlock>> blocks) {
  bool first = true;
  u32 position = 0;
  for (const auto& b : blocks) {
    if (!b) continue;
    if (!first) b->firstPosition = position;
    first = false;
    b->endPosition = b->firstPosition + CharCount(*b);
    position = b->endPosition;
  }
}

}  // namespace

u64 FinishBlocks(AssemblyContext& context, std::span<const std::shared_ptr<TBlock>> blocks, bool mainStory,
                 SectionRecord* section) {
  // 1.
  NormalizeStackingOrder(blocks, nullptr);
  // 2. A placed item may insert its character, so each block is numbered from the
  // previous one once that one's items are written.
  bool first = true;
  u32 position = 0;
  for (const auto& b : blocks) {
    if (!b) continue;
    if (!first) b->firstPosition = position;
    first = false;
    if (!b->items.empty()) PlaceBlockObjects(context, *b, mainStory, section);
    b->endPosition = b->firstPosition + CharCount(*b);
    position = b->endPosition;
  }

  CBlockReader r;
  u32 deletedBefore = 0;  // characters deleted in earlier blocks
  for (const auto& held : blocks) {
    if (!held || held->specialCount == 0 || held->bytes.size == 0) continue;
    TBlock& b = *held;
    LoadBlockRuns(b);
    u32 deleted = 0;
    for (u32 p = FindObjectChar(b, 1, r); p != 0;) {
      if (p > kMaxBlockChars) blockbytes::Fail();
      if (DeleteBlockChar(b, static_cast<u16>(p), r)) {
        if (mainStory) ShiftObjectsOnCharDelete(context, b.firstPosition - deletedBefore + p, true);
        ++deleted;
        p = FindObjectChar(b, p, r);
      } else {
        p = FindObjectChar(b, p + 1, r);
      }
    }
    deletedBefore += deleted;
    b.runs.clear();
    b.formats.clear();
    b.specialCount = 0;
  }

  Renumber(blocks);
  u64 total = 0;
  for (const auto& b : blocks) {
    if (b) total += b->bytes.size;
  }
  return total;
}

}  // namespace qo
