// The story builder's text and paragraph bookkeeping, and the deletion and truncation
// of text with every position list kept in step.
#include "hostdoc/story.h"

#include <algorithm>

#include "foundation/errors.h"
#include "hostdoc/storyowner.h"

namespace qo {

namespace {
// Starting capacities only; the vectors grow past them when a story needs more.
constexpr size_t kParagraphReserve = 1000;
constexpr size_t kParaFormatReserve = 20;
constexpr size_t kRunReserve = 500;
constexpr size_t kCharFormatReserve = 20;
constexpr size_t kItemReserve = 10;
}  // namespace

std::shared_ptr<TBlock> MakeTBlock(u32 first, u32 end, u32 specialCount) {
  auto block = std::make_shared<TBlock>();
  block->specialCount = specialCount;
  block->firstPosition = first;
  block->endPosition = end;
  return block;
}

// The owner may be null, and the story then counts as the main one. The tables get a pointer back
// to this builder, so the builder has to stay at one address while they are in use.
StoryBuilder::StoryBuilder(IStoryOwner* owner_) : owner(owner_) {
  storyKind = owner ? owner->CurrentStoryKind() : kStoryMain;
  paragraphs.reserve(kParagraphReserve);
  paragraphFormats.reserve(kParaFormatReserve);
  runs.reserve(kRunReserve);
  charFormats.reserve(kCharFormatReserve);
  objects.reserve(kItemReserve);
  items.reserve(kItemReserve);
  tables.owner = owner;
  tables.story = this;
  ReserveTableLists(tables);
}

StoryBuilder::~StoryBuilder() = default;

// The paragraph's text, mark included, must be in the story before the call, since the range is
// taken from the text length: with lastParagraphEnd 10 and 25 characters, the record becomes
// 11..25. The stored format index is 1-based.
void StoryBuilder::AddParagraph(ParagraphRecord& rec, const ParagraphFormatRecord& format) {
  rec.SetStart(lastParagraphEnd + 1);
  lastParagraphEnd = TextLength();
  rec.SetEnd(lastParagraphEnd);
  rec.SetFormatIndex(AddUniqueParagraphFormat(paragraphFormats, format, false));
  paragraphs.push_back(rec);
}

// Adds the closing null character and a paragraph over it that copies the last one, with border
// and extension reset in its own format. Without paragraphs it returns false, but the character
// has been added all the same.
bool StoryBuilder::FinishLastParagraph() {
  text.push_back(u'\0');
  if (paragraphs.empty()) return false;
  const ParagraphRecord last = paragraphs.back();
  ParagraphFormatRecord format;
  const u16 index = last.FormatIndex();
  if (index >= 1 && index <= paragraphFormats.size()) format = paragraphFormats[index - 1];
  ResetParagraphBorder(format);
  ResetParagraphExtension(format);
  ParagraphRecord closing = last;
  closing.SetStart(lastParagraphEnd + 1);
  closing.SetEnd(TextLength());
  closing.SetFormatIndex(AddUniqueParagraphFormat(paragraphFormats, format, false));
  paragraphs.push_back(closing);
  lastParagraphEnd = closing.End();
  return true;
}

// When exactly one character follows a nested table, it is deleted. This comes first so that the
// cell ends at the shortened length, and the formula is evaluated while the cell is still open.
u32 StoryBuilder::CloseText() {
  if (nestedTableEnd != 0 && nestedTableEnd + 1 == TextLength()) {
    DeleteRange(TextLength(), TextLength(), 0, 0);
  }
  nestedTableEnd = 0;
  EvaluateCellFormula();
  if (tables.current) tables.current->EndCell(TextLength());
  return TextLength();
}

// Gives n + 1 zeroed slots, so 1-based format indexes can be used directly and index 0 maps to 0.
// The pointer holds only until the next call, which reuses the same vector.
u32* StoryBuilder::ResetSlotVector(u32 n) {
  slotGeneration = slotGeneration < 0 ? 1 : slotGeneration + 1;
  slots.assign(static_cast<size_t>(n) + 1, 0);
  return slots.data();
}

// Does nothing while a paragraph still uses the format. Otherwise the higher indexes close the
// gap: with 2 removed, 3 becomes 2 and 4 becomes 3.
void StoryBuilder::RemoveParagraphFormat(u16 index) {
  if (index == 0 || index > paragraphFormats.size()) return;
  for (const auto& p : paragraphs) {
    if (p.FormatIndex() == index) return;
  }
  paragraphFormats.erase(paragraphFormats.begin() + (index - 1));
  for (auto& p : paragraphs) {
    if (p.FormatIndex() > index) p.SetFormatIndex(p.FormatIndex() - 1);
  }
}

// A slot first flags a format as used, then holds its new index. With four formats of which 1 and
// 3 are used, slot 1 holds 1, slot 3 holds 2, and two formats remain.
void StoryBuilder::CompactParagraphFormats(bool renumber) {
  const u32 count = static_cast<u32>(paragraphFormats.size());
  u32* slot = ResetSlotVector(count);
  for (const auto& p : paragraphs) {
    if (p.FormatIndex() >= 1 && p.FormatIndex() <= count) slot[p.FormatIndex()] = 1;
  }
  u32 next = 0;
  for (u32 i = 1; i <= count; ++i) {
    if (slot[i]) {
      // The target is never behind an unread format, so moving forward in place loses nothing.
      if (next != i - 1) paragraphFormats[next] = paragraphFormats[i - 1];
      slot[i] = ++next;
    }
  }
  const bool removed = next != count;
  paragraphFormats.resize(next);
  if (removed || renumber) {
    for (auto& p : paragraphs) {
      const u32 f = p.FormatIndex();
      // An index beyond the old list becomes 0, meaning no format.
      p.SetFormatIndex(f <= count ? slot[f] : 0);
    }
  }
  --slotGeneration;
}

void StoryBuilder::AddFieldRecord(const FieldDataEntry& entry, u32 fieldType) {
  if (entry.kind == 0) {
    fieldData.FindOrAdd(entry);
  } else {
    fieldDataOther.FindOrAdd(entry);
    if (entry.kind == kFormulaEntryKind && fieldType == kFormulaFieldType) formulaFieldId = entry.id;
  }
}

// The caller gives no kind, so both lists are searched.
void StoryBuilder::RemoveFieldRecord(u32 id) {
  fieldData.Remove(static_cast<u16>(id));
  fieldDataOther.Remove(static_cast<u16>(id));
  if (formulaFieldId == id) formulaFieldId = 0;
}

void StoryBuilder::MarkLeadingText() {
  // Only the first call in a note counts; the mark is the position the next character will get,
  // and 0 means unset.
  if (storyKind == kStoryNote && leadingMark == 0) leadingMark = TextLength() + 1;
}

void StoryBuilder::DeleteLeadingText() {
  if (text.empty() || leadingMark <= 1) return;
  // The mark lies one past the text if nothing was added after it: set at 4 characters it is 5,
  // and is held to 4.
  DeleteRange(1, std::min(TextLength(), leadingMark), kDeleteLeading, 0);
}

// Paragraphs 1..5, 6..10 and 11..15 with 4..8 deleted become 1..5 and 6..10: the first loses its
// mark, so its remaining text joins the second.
void StoryBuilder::FixParagraphsAfterDelete(u32 from, u32 to) {
  const u32 n = to - from + 1;
  // Paragraphs whose mark was deleted go; the rest keep contiguity, so each start is
  // the previous end + 1 once the ends have moved.
  std::vector<u16> removedFormats;
  size_t out = 0;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    ParagraphRecord p = paragraphs[i];
    if (p.End() >= from && p.End() <= to) {
      // Only a paragraph wholly inside the span takes its format along; one whose
      // mark alone went merges into the next and leaves its format for compaction.
      if (p.Start() >= from) removedFormats.push_back(p.FormatIndex());
      continue;
    }
    if (p.End() > to) p.SetEnd(p.End() - n);
    paragraphs[out++] = p;
  }
  paragraphs.resize(out);
  u32 start = 1;
  for (auto& p : paragraphs) {
    p.SetStart(start);
    start = p.End() + 1;
  }
  lastParagraphEnd = paragraphs.empty() ? 0 : paragraphs.back().End();
  // Highest first, so the lower indexes stay valid while formats go.
  std::sort(removedFormats.begin(), removedFormats.end(), std::greater<u16>());
  // A repeated index must go, because after one removal the same number names the next format.
  removedFormats.erase(std::unique(removedFormats.begin(), removedFormats.end()), removedFormats.end());
  for (u16 f : removedFormats) RemoveParagraphFormat(f);
}

// A deletion inside a section shortens it: 10..30 less 12..15 becomes 10..26. An open section has
// end 0, which must stay 0.
void StoryBuilder::FixSectionsAfterDelete(u32 from, u32 to) {
  const u32 n = to - from + 1;
  for (auto& s : sections) {
    const bool open = s.end == 0;
    if (!open && s.end < from) continue;  // before the span
    if (s.start > to) {                   // after the span
      s.start -= n;
      if (!open) s.end -= n;
    } else if (s.start <= from && (open || to <= s.end)) {
      if (!open) s.end -= n;
    } else {
      ThrowFilterError(kResultGeneralError);  // the span crosses a section boundary
    }
  }
  lastSectionEnd = 0;
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    if (it->end != 0) {
      lastSectionEnd = it->end;
      break;
    }
  }
}

void StoryBuilder::FixObjectsAfterDelete(u32 from, u32 to, u32 kind) {
  const u32 n = to - from + 1;
  std::erase_if(objects, [&](const std::shared_ptr<CObject>& o) {
    return o && o->anchorPosition >= from && o->anchorPosition <= to;
  });
  for (auto& o : objects) {
    if (o && o->anchorPosition > to) o->anchorPosition -= n;
  }
  std::erase_if(items, [&](const std::shared_ptr<CFIShape>& s) {
    if (!s || s->anchorPosition < from || s->anchorPosition > to) return false;
    // The kept item needs no shift, as from now names the first character after the deleted span.
    return !((kind & kDeleteKeepAnchorAtFrom) && s->level <= 1 && s->anchorPosition == from);
  });
  for (auto& s : items) {
    if (s && s->anchorPosition > to) CFIShape::SetAnchorPosTree(*s, s->anchorPosition - n);
  }
}

// Both ends are 1-based and included, and every fix-up gets them as counted before the deletion. A
// from just past the text is accepted: no character goes, but the lists are still adjusted.
void StoryBuilder::DeleteRange(u32 from, u32 to, u32 kind, u32 keepFieldId) {
  if (from == 0 || from > TextLength() + 1 || to < from) ThrowFilterError(kResultGeneralError);
  if (from <= TextLength()) text.erase(from - 1, std::min<size_t>(to - from + 1, TextLength() - (from - 1)));
  FixParagraphsAfterDelete(from, to);
  FixRunsAfterDelete(from, to, keepFieldId);
  FixSectionsAfterDelete(from, to);
  FixObjectsAfterDelete(from, to, kind);
  FixBookmarksAfterDelete(from, to);
  if (owner) {
    owner->ShiftFieldPositionsOnDelete(from, to);
    owner->ShiftObjectsOnRangeDelete(from, to);
  }
  FixPermissionsAfterDelete(from, to);
  FixRevisionsAfterDelete(from, to);
  // Comments and note entries are adjusted in the main story only.
  if (storyKind == kStoryMain) {
    FixCommentsAfterDelete(from, to);
    FixNoteEntriesAfterDelete(from, to);
  }
  DeleteTableRange(tables, from, to);
}

void StoryBuilder::Truncate(u32 length) {
  if (length >= TextLength()) return;
  if (length == 0) {
    objects.clear();
    items.clear();
    charRanges.clear();
    permissions.clear();
  }
  // The tables may answer with another length, and from here on L counts, not the requested
  // length.
  u32 L = tables.Truncate(length);
  auto firstAfter = std::find_if(paragraphs.begin(), paragraphs.end(),
                                 [&](const ParagraphRecord& p) { return p.End() > L; });
  if (L > 0 && firstAfter != paragraphs.end() && firstAfter->Start() > 1) {
    // The cut falls back to a paragraph end: with paragraphs 1..10 and 11..30 and L 20, L becomes
    // 10.
    L = firstAfter->Start() - 1;
    paragraphs.erase(firstAfter, paragraphs.end());
  } else if (!paragraphs.empty() && (L == 0 || firstAfter != paragraphs.end())) {
    // The kept first paragraph covers what is left of the text, so that the closing
    // paragraph follows it without a gap.
    paragraphs.resize(1);
    // With L 0 the paragraph still needs one character, the closing null added below.
    paragraphs[0].SetEnd(std::max<u32>(L, 1));
    const u16 f = paragraphs[0].FormatIndex();
    // Changed in place, since no other paragraph is left to share the format.
    if (f >= 1 && f <= paragraphFormats.size()) ResetParagraphExtension(paragraphFormats[f - 1]);
  }
  CompactParagraphFormats(false);
  TruncateRuns(L);
  text.resize(L);
  if (specialCount != 0) specialCount = static_cast<u32>(std::count_if(text.begin(), text.end(), IsSpecialStoryChar));
  // Must precede FinishLastParagraph, which starts the closing paragraph at lastParagraphEnd + 1
  // and then moves that mark on to L + 1.
  lastParagraphEnd = flushPosition = L;
  if (L > 0) {
    FinishLastParagraph();
  } else {
    text.push_back(u'\0');
  }
  std::erase_if(objects, [&](const std::shared_ptr<CObject>& o) { return o && o->anchorPosition > L; });
  std::erase_if(items, [&](const std::shared_ptr<CFIShape>& s) { return s && s->anchorPosition > L; });
  TruncateRanges(L);
  TruncateNoteEntries(L);
}

// Settles what is still pending rather than emptying the story. The name pairs must be resolved
// before their list is cleared.
void StoryBuilder::Reset() {
  ResolvePendingNames();
  pendingNamePairs.clear();
  ConvertBookmarks();
  EmitRangePermissions();
  FinishRevisionRanges();
  ThreadComments();
  storyOffset = 0;
}

}  // namespace qo
