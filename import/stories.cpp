// Stories of the import: making and closing them, the characters, paragraph marks and
// section ends every handler writes, and the flush of the run and paragraph formats
// into the story's host records.
#include <algorithm>

#include "foundation/errors.h"
#include "import/import.h"

namespace qo {

namespace {

// Collects a story's characters, runs, paragraphs and section bounds in a StoryBuilder, then
// converts them to blocks and hands these to the owner that storyKind selects. Handlers append
// text and marks; OnStoryEnd writes the closing mark, and CloseStory flushes and discards the
// builder. The kClosingMarkWritten flag links the steps: WriteParagraphMark sets it, FlushStory
// completes the last paragraph itself when it is absent, and CloseStory clears it for the next
// story.
constexpr u32 kFlushText = flush_kind::kText;
constexpr u32 kFlushNone = flush_kind::kNone;
constexpr u32 kFlushAlways = flush_kind::kAlways;

}  // namespace

void CImport::NewStory() {
  // The former builder goes unflushed, so CloseStory must run first if its text is to be kept.
  story.reset();
  story = std::make_unique<StoryBuilder>(this);
  fieldCounter = hooks.firstFieldCounter;
}

bool CImport::CloseStory() {
  const bool hadText = story && story->TextLength() != 0;
  // A missing or empty story is not flushed and returns false. The flush precedes the clearing
  // below because it still needs the builder and the closing-mark flag.
  if (hadText) FlushStory();
  importFlags &= ~import_flag::kClosingMarkWritten;
  DiscardOpenFields();
  ResetFieldState();
  fieldCounter = 0;
  ClearContentControls();
  ResetRevisions();
  // Records of tables the content pass did not take must not meet the next story's.
  tablePrescans.clear();
  story.reset();
  return hadText;
}

void CImport::FlushStory() {
  StoryBuilder& s = *story;
  s.Reset();
  MoveEditableRangesToDocData();
  if (!(importFlags & import_flag::kClosingMarkWritten)) {
    // Text after the last paragraph end gets a mark of its own, so that no characters are left
    // outside a paragraph.
    if (s.TextLength() != 0 && s.lastParagraphEnd != s.TextLength()) {
      s.text.push_back(host_char::kParagraphEnd);
      AddParagraphToStory();
    }
    FlushCharFormat(kFlushAlways);
    s.FinishLastParagraph();
  }
  if (s.runs.empty() || s.charFormats.empty() || s.paragraphs.empty() || s.paragraphFormats.empty()) {
    ThrowGeneralError();
  }
  s.DropEmptyRuns();
  BlockList blocks;
  const bool placeholders = s.hasPlaceholder != 0;
  // These kinds are cut to kMaxBlockChars, losing any text beyond it; other kinds go through the
  // conversion uncut.
  if (storyKind == kStoryNote || storyKind == kStoryHeaderFooter) {
    if (s.TextLength() > kMaxBlockChars) s.Truncate(kMaxBlockChars);
    WriteStoryBlock(s, blocks, blockContext);
  } else {
    if (storyKind == kStoryMain) CountMainNoteEntries();
    ConvertStoryToBlocks(s, blocks, blockContext);
  }
  // A text box's placeholders wait for its width at placement.
  if (placeholders && storyKind != kStoryTextBoxMain && storyKind != kStoryTextBoxHeaderFooter) {
    for (auto& b : blocks) LimitPlaceholderWidths(*b, 0x7FFFFFFF, twoPixelsTwips);
  }
  switch (storyKind) {
    case kStoryHeaderFooter:
      // Without a current section the blocks are dropped when the list goes out of scope.
      if (SectionRecord* section = CurrentSection()) {
        for (auto& b : blocks) section->blocks[headerFooterKind].push_back(std::move(b));
      }
      break;
    case kStoryMain:
      for (auto& b : blocks) assembly.mainBlocks.push_back(std::move(b));
      break;
    case kStoryNote:
      TakeNoteBlocks(blocks);
      break;
    case kStoryTextBoxMain:
    case kStoryTextBoxHeaderFooter:
      TakeTextBoxBlocks(blocks, placeholders, s.TextLength());
      break;
    default:
      // A comment's blocks have no owner.
      break;
  }
}

void CImport::ResetStoryFormatting() {
  tableNesting = 0;
  currentSlotState = 0;
  currentSlot = 255;
  importFlags &= ~import_flag::kParagraphBits;
  UpdateTextAreaWidth();
  ResetNumberingContinuity();
  // Styles keep the counters: each style's numbering resets them itself.
  if (!(importFlags & import_flag::kReadingStyles)) ResetNumberingCounters();
}

void CImport::AppendStoryChar(char16_t ch, u32 flushKind) {
  // The placeholder must go in first to stand before the character. Visibility is not tested here;
  // AppendControlChar does that for its callers.
  InsertFormFieldPlaceholder();
  story->text.push_back(ch);
  if (flushKind != kFlushNone) FlushCharFormat(flushKind);
}

void CImport::AppendObjectAnchor() {
  InsertFormFieldPlaceholder();
  story->text.push_back(host_char::kPending);
  ++story->specialCount;
  FlushCharFormat(kFlushText);
}

void CImport::AppendControlChar(char16_t ch) {
  if (!CanOutputText()) return;
  AppendStoryChar(ch, kFlushText);
}

bool CImport::CanOutputText() {
  if (charFormat.Hidden()) return false;
  FieldRecord* r = fieldStack.top;
  if (!r) return true;
  // Field states are ordered: below kResult the field has not reached its result, so its text is
  // kept out. Only the innermost field is consulted.
  if (r->state < field_state::kResult) return false;
  // Adoption comes before the suppression test, which reads the flags afresh. Asking whether text
  // may be written can thus change the field.
  if (r->flags & field_flag::kAdoptAtText) AdoptFieldAtText();
  return !(r->flags & field_flag::kSuppressed);
}

void CImport::AddParagraphToStory() {
  ParagraphRecord rec;
  const u32 style = (importFlags & import_flag::kNoStyles) ? 0 : StyleHostNumber(CurrentParagraphStyle());
  rec.SetU16(paragraph_record::kExtension + host_paragraph_ext::kStyleNumber, style);
  story->AddParagraph(rec, pendingParagraphFormat);
}

void CImport::WriteParagraphMark(bool closing) {
  if (!closing) {
    AppendStoryChar(host_char::kParagraphEnd, kFlushText);
    AddParagraphToStory();
  } else {
    // A note's text is flushed before its leading part is deleted, and the final run is flushed
    // before the closing NUL is added.
    if (storyKind == kStoryNote) {
      FlushCharFormat(kFlushText);
      story->DeleteLeadingText();
    }
    FlushCharFormat(kFlushAlways);
    story->text.push_back(u'\0');
    AddParagraphToStory();
    importFlags |= import_flag::kClosingMarkWritten;
  }
  // The next paragraph must not inherit this one's bits, kept mark or extension.
  importFlags &= ~import_flag::kParagraphBits;
  paragraphState &= ~para_state::kKeepMark;
  ResetParagraphExtension(pendingParagraphFormat);
}

void CImport::EndSection(bool last) {
  importFlags &= ~import_flag::kSectionBreak;
  const u32 length = story->TextLength();
  story->lastSectionEnd = length;
  if (!story->sections.empty()) story->sections.back().end = length;
  // The last section opens no successor, which keeps currentSectionIndex within assembly.sections.
  if (last || currentSectionIndex + 1 >= assembly.sections.size()) return;
  ++currentSectionIndex;
  UpdateTextAreaWidth();
  // At length 120 the open section ends at 120 and the new entry gets 121. Moving from index 0 to
  // 1 numbers it 2; its end is set by the next EndSection or by OnStoryEnd.
  story->sections.push_back(StorySection{currentSectionIndex + 1, length + 1, 0});
}

void CImport::OnStoryEnd(u32) {
  // An open field is dropped; the runs already written keep what they carry.
  DiscardOpenFields();
  ResetFieldState();
  if (!(importFlags & import_flag::kClosingMarkWritten)) {
    ResetParagraphBorder(pendingParagraphFormat);
    ResetParagraphExtension(pendingParagraphFormat);
    WriteParagraphMark(true);
  }
  if (storyKind == kStoryMain && !assembly.sections.empty()) {
    importFlags &= ~import_flag::kSectionBreak;
    // Measured after the closing mark, so the last section's end takes it in.
    story->lastSectionEnd = story->TextLength();
    if (!story->sections.empty()) story->sections.back().end = story->TextLength();
  }
}

}  // namespace qo
