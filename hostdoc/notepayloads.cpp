// Footnote blocks appended to their note entries.
#include "hostdoc/notepayloads.h"

#include <cstring>

#include "hostdoc/blockbytes.h"

namespace qo {

using blockbytes::Fail;

namespace {

// The footnote block an entry names, checked to be exactly one block; null for none.
const TBlock* NotePayload(AssemblyContext& context, const TBlock& holder, u32 noteId, CBlockReader& scratch) {
  const NoteRecord* note = context.FindNote(noteId);
  // An unknown, dropped or empty note is no error: its entry stays, with a data length of 0.
  if (!note || (note->flags & kNoteDropped) || !note->block || note->block->bytes.size == 0) return nullptr;
  const TBlock* payload = note->block.get();
  // A block cannot be inserted into itself, and the size noted for the entry must agree with the
  // bytes about to be copied.
  if (payload == &holder || note->blockSize != payload->bytes.size) Fail();
  // A separate reader is used because the caller's reader still points into the holding block.
  blockbytes::Reparse(*payload, scratch, 0);
  return payload;
}

}  // namespace

void AppendBlockFieldData(AssemblyContext& context, std::span<const std::shared_ptr<TBlock>> blocks) {
  CBlockReader r;
  CBlockReader scratch;
  std::vector<const TBlock*> payloads;
  for (const auto& held : blocks) {
    if (!held || held->noteEntryCount == 0) continue;
    TBlock& b = *held;
    // Comes before parsing, since the block is rewritten in place and the reader's pointers must
    // refer to the bytes that will change.
    blockbytes::MakeUnique(b);
    blockbytes::Reparse(b, r, 0);
    const bool present = (r.sectionFlags & section_flag::kSecondFlagWord) && (r.sectionFlags2 & section_flag2::kNoteEntries);
    const u32 count = present ? r.noteCount : 0;
    payloads.assign(count, nullptr);
    u64 total = 0;
    const u8* entry = r.section[kSecNoteEntries];
    for (u32 i = 0; i < count; ++i, entry += block_note::kHeadSize) {
      if (LoadU32(entry + block_note::kDataLength) != 0) Fail();  // already assembled
      payloads[i] = NotePayload(context, b, LoadU32(entry + block_note::kNoteId), scratch);
      if (payloads[i]) total += payloads[i]->bytes.size;
    }
    if (count) {
      // Kept as an offset because the insertion can move the buffer; base is formed only
      // afterwards, and the block is parsed anew at the end.
      const size_t at = blockbytes::Offset(b, r.section[kSecNoteEntries]);
      blockbytes::AddLength(b, r, static_cast<i64>(total));
      blockbytes::Insert(b, at + count * block_note::kHeadSize, total);
      // From the last entry to the first, each to its final place with its block behind.
      u8* base = b.bytes.data + at;
      size_t end = count * block_note::kHeadSize + total;
      // With payloads of 100 and 40 bytes and heads of size H, entry 1 moves to H + 100 and entry
      // 0 stays at 0. Going backwards keeps a head from overwriting one not yet moved.
      for (u32 i = count; i-- > 0;) {
        const size_t size = payloads[i] ? payloads[i]->bytes.size : 0;
        if (end < block_note::kHeadSize + size) Fail();
        const size_t dest = end - size - block_note::kHeadSize;
        std::memmove(base + dest, base + i * block_note::kHeadSize, block_note::kHeadSize);
        StoreU32(base + dest + block_note::kDataLength, static_cast<u32>(size));
        StoreU32(base + dest + block_note::kNoteId, 0);
        if (size) std::memcpy(base + dest + block_note::kHeadSize, payloads[i]->bytes.data, size);
        end = dest;
      }
      if (end != 0) Fail();
      blockbytes::Reparse(b, r, 0);
    }
    // With the count cleared, a later call skips this block instead of failing on its filled
    // entries.
    b.noteEntryCount = 0;
  }
}

}  // namespace qo
