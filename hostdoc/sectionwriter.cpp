// Settling the sections at assembly (inherited stories, placeholder stories, the
// even-page source words) and serialising them. One walk over a record's parts serves
// both the size and the writing, so the size a record announces is what is written.
#include <cstring>

#include "foundation/errors.h"
#include "hostdoc/sections.h"
#include "hostdoc/story.h"
#include "hostdoc/template.h"

namespace qo {

using namespace section_record;
using namespace header_footer;

namespace {

// Counts, or writes through a bounded cursor, the bytes of a record.
class RecordSink {
 public:
  RecordSink() = default;  // counting only
  RecordSink(u8* out, const u8* end) : p_(out), end_(end) {}

  void Put(const void* src, size_t n) {
    if (p_) {
      if (n > static_cast<size_t>(end_ - p_)) ThrowFilterError(kResultGeneralError);
      if (n) std::memcpy(p_, src, n);
      p_ += n;
    }
    count_ += n;
  }
  void U16(u32 v) {
    u8 b[2];
    StoreU16(b, v);
    Put(b, 2);
  }
  u64 Count() const { return count_; }
  u8* Pos() const { return p_; }

 private:
  u8* p_ = nullptr;
  const u8* end_ = nullptr;
  u64 count_ = 0;
};

const TBlock& FirstBlock(const SectionRecord& s, u32 kind) {
  if (s.blocks[kind].empty() || !s.blocks[kind][0] || s.blocks[kind][0]->bytes.size == 0)
    ThrowFilterError(kResultGeneralError);
  return *s.blocks[kind][0];
}

void PutBlock(RecordSink& sink, const SectionRecord& s, u32 kind) {
  const TBlock& block = FirstBlock(s, kind);
  sink.Put(block.bytes.data, block.bytes.size);
}

void PutObjects(RecordSink& sink, const SectionRecord& s, u32 kind) {
  const std::vector<CByteBuffer>& items = s.items[kind];
  if (items.size() > 0xFFFF) ThrowFilterError(kResultGeneralError);
  sink.U16(static_cast<u32>(items.size()));
  for (const CByteBuffer& item : items) sink.Put(item.data, item.size);
}

// The parts in the order a reader walks them.
void PutRecord(RecordSink& sink, const SectionRecord& s) {
  const u16 flags = s.PartFlags();
  sink.Put(s.fixed.data(), s.fixed.size());
  for (u32 kind : {kDefaultHeader, kFirstHeader, kDefaultFooter, kFirstFooter})
    if (flags & kHeaderFooterBits[kind].block) PutBlock(sink, s, kind);
  for (u32 kind : {kDefaultHeader, kFirstHeader, kDefaultFooter, kFirstFooter})
    if (flags & kHeaderFooterBits[kind].objects) PutObjects(sink, s, kind);
  sink.Put(s.columnPart.data(), s.columnPart.size());
  const u32 columns = LoadU32(s.columnPart.data() + kColumnCount);
  if (columns == 0 || columns > kMaxColumns) ThrowFilterError(kResultGeneralError);
  u8 word[4];
  if (flags & kColumnWidths) {
    for (u32 i = 0; i < columns; ++i) {
      StoreU32(word, s.columnWidths[i]);
      sink.Put(word, 4);
    }
  }
  if (flags & kColumnGaps) {
    for (u32 i = 0; i + 1 < columns; ++i) {
      StoreU32(word, s.columnGaps[i]);
      sink.Put(word, 4);
    }
  }
  if (flags & kPageBorders) sink.Put(s.borderPart.data(), s.borderPart.size());
  // A non-zero source word shows an earlier section's story: no block follows it.
  for (u32 kind : {kEvenHeader, kEvenFooter}) {
    if (!(flags & kHeaderFooterBits[kind].block)) continue;
    const u16 source = kind == kEvenHeader ? s.evenHeaderSource : s.evenFooterSource;
    sink.U16(source);
    if (source == 0) PutBlock(sink, s, kind);
  }
  for (u32 kind : {kEvenHeader, kEvenFooter})
    if (flags & kHeaderFooterBits[kind].objects) PutObjects(sink, s, kind);
}

u16& SourceWord(SectionRecord& s, u32 kind) { return kind == kEvenHeader ? s.evenHeaderSource : s.evenFooterSource; }

// The number of the earlier section whose story of the kind this one shows, or 0.
u32 SourceOf(const SectionRecord& s, u32 kind) {
  switch (kind) {
    case kEvenHeader: return s.evenHeaderSource;
    case kEvenFooter: return s.evenFooterSource;
    case kDefaultHeader: return s.Fixed16(kDefaultHeaderSource);
    case kFirstHeader: return s.Fixed16(kFirstHeaderSource);
    case kDefaultFooter: return s.Fixed16(kDefaultFooterSource);
    default: return s.Fixed16(kFirstFooterSource);
  }
}

bool HasStory(const SectionRecord& s, u32 kind) { return !s.blocks[kind].empty() || !s.items[kind].empty(); }

void AddEmptyBlock(SectionRecord& s, u32 kind) {
  const u16 bit = kHeaderFooterBits[kind].block;
  s.blocks[kind].push_back(NewTBlock());
  s.SetPartFlags(s.PartFlags() | bit);
  s.shownKinds |= bit;
  s.emptyKinds |= bit;
}

// A section shows a kind when its own or an inherited story stands there, or an
// earlier section's through the kind's source word.
bool Shows(const SectionRecord& s, u32 kind) {
  return (s.shownKinds & kHeaderFooterBits[kind].block) || SourceOf(s, kind) != 0;
}

// Step 1: a first-page story of a section without a title page goes to the next
// section that shows first pages and has no such story.
void MoveFirstPageStory(std::vector<SectionRecord>& sections, size_t i, u32 kind) {
  SectionRecord& s = sections[i];
  if ((s.sectionFlags & section_props::kTitlePage) || !HasStory(s, kind)) return;
  for (size_t j = i + 1; j < sections.size(); ++j) {
    SectionRecord& t = sections[j];
    if (HasStory(t, kind)) break;
    if (!(t.sectionFlags & section_props::kTitlePage)) continue;
    InheritHeaderFooter(t, s, kind);
    break;
  }
  ClearHeaderFooter(s, kind);
}

// Step 2: the stand-in for finishing blocks takes them as they are, which is only
// sound while no floating object or placeholder waits in them.
void FinishKindBlocks(SectionRecord& s, std::vector<std::shared_ptr<TBlock>>& blocks, const SectionContext& ctx) {
  // A header or footer story is one block, and that one block is written.
  if (blocks.size() != 1 || !blocks[0]) ThrowFilterError(kResultGeneralError);
  if (ctx.finishSectionBlocks) {
    if (ctx.finishSectionBlocks(s, blocks) != blocks[0]->bytes.size) ThrowFilterError(kResultGeneralError);
    return;
  }
  if (ctx.finishBlocks) {
    if (ctx.finishBlocks(blocks) != blocks[0]->bytes.size) ThrowFilterError(kResultGeneralError);
    return;
  }
  if (!blocks[0]->items.empty() || blocks[0]->specialCount != 0) ThrowFilterError(kResultGeneralError);
}

// Step 3: floating objects of the section's own stories.
void PlaceObjects(SectionRecord& s, const SectionContext& ctx) {
  if (!(s.kindMask & kAllHeaderFooterBlocks)) return;
  const u32 pairs[3][2] = {{kFirstHeader, kFirstFooter}, {kDefaultHeader, kDefaultFooter}, {kEvenHeader, kEvenFooter}};
  for (const auto& pair : pairs) {
    if (ctx.placeObjects) {
      ctx.placeObjects(s, pair[0], pair[1]);
    } else if (!s.itemShapes[pair[0]].empty() || !s.itemShapes[pair[1]].empty()) {
      ThrowFilterError(kResultGeneralError);
    }
  }
}

// Steps 5 and 6: a section without its own story of a kind shows the latest earlier
// one through the inherit bit.
void InheritLatest(SectionRecord& s, u32 number, u32 kind, u32& latest) {
  const HeaderFooterBits& bits = kHeaderFooterBits[kind];
  if (s.PartFlags() & bits.block) {
    latest = number;
  } else if (latest != 0 && !(s.shownKinds & bits.block)) {
    s.SetLayoutFlags(s.LayoutFlags() | bits.inherit);
    s.shownKinds |= bits.block;
  }
}

// What step 7 remembers of one first-page kind: the latest section that shows it as
// its own or by inheritance, and the section whose block that one shows.
struct FirstPageMemory {
  u32 remembered = 0;
  u32 holder = 0;
};

// Step 7, for a section with a title page. Across a gap the section names the one that
// holds the block, as the import names a shared story's section: an empty story in
// its place, or the name of a section without the block, would lose the story.
void InheritFirstPage(std::vector<SectionRecord>& sections, size_t i, u32 kind, FirstPageMemory& m) {
  SectionRecord& s = sections[i];
  const HeaderFooterBits& bits = kHeaderFooterBits[kind];
  const u32 number = static_cast<u32>(i + 1);
  if (s.PartFlags() & bits.block) {
    m.remembered = m.holder = number;
    return;
  }
  if (m.remembered == 0 || (s.shownKinds & bits.block)) return;
  if (m.remembered + 1 == number) {
    s.SetLayoutFlags(s.LayoutFlags() | bits.inherit);
    s.shownKinds |= bits.block;
    m.remembered = number;
  } else if (m.holder != 0 && !sections[m.holder - 1].blocks[kind].empty()) {
    const size_t at = kind == kFirstHeader ? kFirstHeaderSource : kFirstFooterSource;
    s.SetFixed16(at, m.holder);
    s.shownKinds |= bits.block;
  } else {
    AddEmptyBlock(s, kind);
  }
}

}  // namespace

u32 PrepareSections(std::vector<SectionRecord>& sections, const SectionContext& ctx) {
  if (sections.size() > 0xFFFF) ThrowFilterError(kResultGeneralError);
  const bool evenOdd = ctx.evenAndOddHeaders;
  u32 latest[kKinds] = {};
  FirstPageMemory firstHeader, firstFooter;
  u64 total = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    SectionRecord& s = sections[i];
    const u32 number = static_cast<u32>(i + 1);
    // 1.
    MoveFirstPageStory(sections, i, kFirstHeader);
    MoveFirstPageStory(sections, i, kFirstFooter);
    // 2.
    for (u32 kind = 0; kind < kKinds; ++kind) {
      if (s.blocks[kind].empty()) continue;
      FinishKindBlocks(s, s.blocks[kind], ctx);
      s.SetPartFlags(s.PartFlags() | kHeaderFooterBits[kind].block);
    }
    // 3.
    PlaceObjects(s, ctx);
    // 4.
    s.shownKinds |= s.PartFlags() & kAllHeaderFooterBlocks;
    // 5.
    InheritLatest(s, number, kDefaultHeader, latest[kDefaultHeader]);
    InheritLatest(s, number, kDefaultFooter, latest[kDefaultFooter]);
    // 6.
    if (evenOdd) {
      InheritLatest(s, number, kEvenHeader, latest[kEvenHeader]);
      InheritLatest(s, number, kEvenFooter, latest[kEvenFooter]);
      for (const auto& pair : {std::pair{kDefaultHeader, kEvenHeader}, std::pair{kDefaultFooter, kEvenFooter}}) {
        const bool first = Shows(s, pair.first), second = Shows(s, pair.second);
        if (first && !second) AddEmptyBlock(s, pair.second);
        if (second && !first) AddEmptyBlock(s, pair.first);
      }
    }
    // 7.
    if (s.sectionFlags & section_props::kTitlePage) {
      InheritFirstPage(sections, i, kFirstHeader, firstHeader);
      InheritFirstPage(sections, i, kFirstFooter, firstFooter);
      const bool someHeader = Shows(s, kDefaultHeader) || (evenOdd && Shows(s, kEvenHeader));
      const bool someFooter = Shows(s, kDefaultFooter) || (evenOdd && Shows(s, kEvenFooter));
      if (someHeader && !Shows(s, kFirstHeader)) AddEmptyBlock(s, kFirstHeader);
      if (someFooter && !Shows(s, kFirstFooter)) AddEmptyBlock(s, kFirstFooter);
    }
    // 8. The even-page words; with the word 0 a block must follow it.
    for (u32 kind : {kEvenHeader, kEvenFooter}) {
      const u16 bit = kHeaderFooterBits[kind].block;
      if (!(s.PartFlags() & bit) && SourceWord(s, kind) == 0) continue;
      s.SetPartFlags(s.PartFlags() | bit);
      if (SourceWord(s, kind) == 0 && s.blocks[kind].empty()) AddEmptyBlock(s, kind);
    }
    // 9. The size is that of the parts the record now announces.
    RecordSink counter;
    PutRecord(counter, s);
    if (counter.Count() > 0xFFFFFFFFu) ThrowFilterError(kResultGeneralError);
    s.SetFixed32(kRecordSize, static_cast<u32>(counter.Count()));
    total += counter.Count();
  }
  if (!sections.empty()) sections[0].SetLayoutFlags(sections[0].LayoutFlags() | section_layout::kAllInherited);
  if (total > 0xFFFFFFFFu) ThrowFilterError(kResultGeneralError);
  return static_cast<u32>(total);
}

u8* WriteSectionRecords(std::vector<SectionRecord>& sections, u8* out, const u8* end) {
  for (SectionRecord& s : sections) {
    RecordSink sink(out, end);
    PutRecord(sink, s);
    if (sink.Count() != s.RecordSize()) ThrowFilterError(kResultGeneralError);
    out = sink.Pos();
    for (u32 kind = 0; kind < kKinds; ++kind) {
      s.items[kind].clear();
      s.itemShapes[kind].clear();
    }
  }
  return out;
}

}  // namespace qo
