// Footnote blocks appended to the note entries of the main story's blocks at assembly.
#include <gtest/gtest.h>

#include "editfixtures.h"
#include "hostdoc/notepayloads.h"

namespace {

using namespace qo;
using fx::W;

// Checks how footnote blocks are placed behind the note entries that refer to them.
// AppendBlockFieldData looks up each entry's note id among the records of the assembly context,
// inserts that note's block after the entry, and stores its length there. The block's
// noteEntryCount tells whether this work is still to be done and drops to 0 afterwards. The second
// test covers input that must be refused with an error.
fx::Bytes NoteEntry(u32 start, u32 end, u32 noteId) {
  // The fields add up to 43 bytes, the fixed head of an entry. The last 32-bit zero is the length
  // of the data behind the head, so a new entry carries no footnote block yet.
  return W().U32(start).U32(end).U32(0x04000000).U32(255).U8(60).U32(noteId).U16(0).U32(0).Zeros(16).b;
}

// "ab" with two note entries, for the notes 7 and 9.
std::shared_ptr<TBlock> TwoReferences() {
  fx::BlockLayout s = fx::SimpleBlock(u"a1b1");
  s.F |= section_flag::kSecondFlagWord;
  s.G = section_flag2::kNoteEntries;
  s.sections[kSecNoteEntries] = W().U16(2).Add(NoteEntry(1, 2, 7)).Add(NoteEntry(3, 4, 9)).b;
  auto b = efx::Held(s);
  // Set by hand because the held block is made from raw bytes; with a count of 0 the append call
  // would pass the block over.
  b->noteEntryCount = 2;
  return b;
}

NoteRecord Note(const fx::Bytes& block, u32 id, u32 flags = kNoteReferenced) {
  auto b = efx::Held(block);
  return NoteRecord{b, b->bytes.size, id, flags};
}

TEST(AppendBlockFieldData, EachEntryIsFollowedByItsFootnoteBlock) {
  const fx::Bytes first = fx::TemplateBlock();
  const fx::Bytes second = fx::MakeBlock(fx::SimpleBlock(u"note"));
  struct Case {
    const char* name;
    // The order matters in the first case: the duplicate with id 9 comes before the real note 9,
    // so the search must go on past it.
    std::vector<NoteRecord> notes;
    // The payload length expected behind each entry, with 0 where the note gives nothing.
    size_t firstBytes, secondBytes;
  } cases[] = {
      {"both imported, a duplicate id skipped",
       {Note(first, 7), Note(first, 9, kNoteDuplicate), Note(second, 9)}, first.size(), second.size()},
      {"a dropped note gives nothing", {Note(first, 7, kNoteDropped), Note(second, 9)}, 0, second.size()},
      {"a note that was never read gives nothing", {Note(second, 9)}, 0, second.size()},
  };
  for (const auto& c : cases) {
    AssemblyContext context;
    context.notes = c.notes;
    auto b = TwoReferences();
    const size_t before = b->bytes.size;
    const std::vector<std::shared_ptr<TBlock>> blocks = {b};
    AppendBlockFieldData(context, blocks);
    EXPECT_EQ(b->bytes.size, before + c.firstBytes + c.secondBytes) << c.name;
    EXPECT_EQ(b->noteEntryCount, 0u) << c.name;
    const auto r = efx::View(*b);
    ASSERT_EQ(r.noteCount, 2u) << c.name;
    // Entry 1, its block, entry 2, its block, in that order.
    const u8* e1 = r.Section(kSecNoteEntries);
    // The second entry moves back by the first payload. With an empty payload it follows the first
    // head directly.
    const u8* e2 = e1 + block_note::kHeadSize + c.firstBytes;
    EXPECT_EQ(LoadU32(e1 + block_note::kDataLength), c.firstBytes) << c.name;
    EXPECT_EQ(LoadU32(e2 + block_note::kDataLength), c.secondBytes) << c.name;
    // The id is cleared once the entry has been handled, even when no footnote was found for it.
    EXPECT_EQ(LoadU32(e1 + block_note::kNoteId), 0u) << c.name;
    EXPECT_EQ(LoadU32(e2 + block_note::kNoteId), 0u) << c.name;
    // The text ranges of the entries must come through the insertion unchanged.
    EXPECT_EQ(efx::Notes(r), (std::vector<std::pair<u32, u32>>{{1, 2}, {3, 4}})) << c.name;
    if (c.firstBytes) {
      EXPECT_EQ(fx::Bytes(e1 + 43, e1 + 43 + c.firstBytes), first) << c.name;
    }
    EXPECT_EQ(fx::Bytes(e2 + 43, e2 + 43 + c.secondBytes), second) << c.name;
    // The last payload ends exactly where the block ends, so the stored lengths account for all
    // bytes of the section.
    EXPECT_EQ(e2 + 43 + c.secondBytes, b->bytes.data + b->bytes.size) << c.name;
    EXPECT_EQ(efx::Findings(*b), std::vector<std::string>{}) << c.name;

    // Done once: the block counts no note entries any more.
    AppendBlockFieldData(context, blocks);
    EXPECT_EQ(b->bytes.size, before + c.firstBytes + c.secondBytes) << c.name;
  }
}

TEST(AppendBlockFieldData, RefusesWhatIsNotOneBlock) {
  struct Case {
    const char* name;
    // The first record claims 245 bytes, one less than the template block really has, so its size
    // disagrees with the block's own length.
    NoteRecord note;
  } cases[] = {
      {"a size that is not the block's", NoteRecord{efx::Held(fx::TemplateBlock()), 245, 7, 0}},
      {"bytes that are not a block", [] {
         auto n = Note(fx::TemplateBlock(), 7);
         StoreU32(n.block->bytes.data + 6, 300);  // the length runs past the bytes
         return n;
       }()},
  };
  for (const auto& c : cases) {
    AssemblyContext context;
    context.notes = {c.note};
    auto b = TwoReferences();
    const std::vector<std::shared_ptr<TBlock>> blocks = {b};
    EXPECT_EQ(efx::CodeOf([&] { AppendBlockFieldData(context, blocks); }), kResultGeneralError) << c.name;
  }
  {
    // An entry that already holds its footnote's block is not filled twice.
    const fx::Bytes payload = fx::TemplateBlock();
    fx::BlockLayout s = fx::SimpleBlock(u"a1");
    // This entry is built with its payload already behind it and the payload's size in its length
    // field, while the count below still says there is work to do.
    s.F |= section_flag::kSecondFlagWord;
    s.G = section_flag2::kNoteEntries;
    s.sections[kSecNoteEntries] = W().U16(1).U32(1).U32(2).U32(0x04000000).U32(255).U8(60).U32(7).U16(0)
        .U32(static_cast<u32>(payload.size())).Zeros(16).Add(payload).b;
    auto filled = efx::Held(s);
    filled->noteEntryCount = 1;
    AssemblyContext context;
    context.notes = {Note(payload, 7)};
    const auto bytes = efx::BytesOf(*filled);
    const std::vector<std::shared_ptr<TBlock>> blocks = {filled};
    EXPECT_EQ(efx::CodeOf([&] { AppendBlockFieldData(context, blocks); }), kResultGeneralError) << "filled already";
    // The refusal has to come before anything is written, so the block's bytes are the same as
    // before the call.
    EXPECT_EQ(efx::BytesOf(*filled), bytes);
  }
  AssemblyContext context;
  auto b = TwoReferences();
  // The note record shares the very block it would be added to, so the block would have to be
  // copied into itself while it grows.
  context.notes = {NoteRecord{b, b->bytes.size, 7, 0}};
  const std::vector<std::shared_ptr<TBlock>> blocks = {b};
  EXPECT_EQ(efx::CodeOf([&] { AppendBlockFieldData(context, blocks); }), kResultGeneralError)
      << "a block inside itself";
}

}  // namespace
