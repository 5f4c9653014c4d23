// Stories of the import: making and closing them, the characters, paragraph marks and
// section ends every handler writes, and the flush of the run and paragraph formats
// into the story's host records.
#include <algorithm>

#include "foundation/errors.h"
#include "import/import.h"

namespace qo {

namespace {

constexpr u32 kFlushText = 0;
constexpr u32 kFlushNone = 1;
constexpr u32 kFlushAlways = 2;
constexpr u32 kFlushPlaceholder = 3;
constexpr u32 kFlushNoteReference = 4;

constexpr u16 kHeightLimit = 3276;  // half-points whose host height still fits an i16
constexpr i32 kBaselineLimit = 960;
constexpr u32 kWhiteText = 0x00FFFFFF;
constexpr u32 kDarkLuminance = 60;

namespace run_flag {
constexpr u8 kSuperscript = 0x01;
constexpr u8 kSubscript = 0x02;
constexpr u8 kCaps = 0x10;
constexpr u8 kSmallCaps = 0x20;
constexpr u8 kNoteReference = 0x80;
}  // namespace run_flag

}  // namespace

void CImport::NewStory() {
  story.reset();
  story = std::make_unique<StoryBuilder>(this);
}

bool CImport::CloseStory() {
  const bool hadText = story && story->TextLength() != 0;
  if (hadText) FlushStory();
  importFlags &= ~import_flag::kClosingMarkWritten;
  ResetFieldState();
  fieldCounter = 0;
  ClearContentControls();
  story.reset();
  return hadText;
}

void CImport::FlushStory() {
  StoryBuilder& s = *story;
  s.Reset();
  // No editable range is read yet, so none reaches the document data.
  if (!(importFlags & import_flag::kClosingMarkWritten)) {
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
  if (storyKind == kStoryNote || storyKind == kStoryHeaderFooter) {
    if (s.TextLength() > kMaxBlockChars) s.Truncate(kMaxBlockChars);
    WriteStoryBlock(s, blocks, blockContext);
  } else {
    ConvertStoryToBlocks(s, blocks, blockContext);
  }
  switch (storyKind) {
    case kStoryHeaderFooter:
      if (SectionRecord* section = CurrentSection()) {
        for (auto& b : blocks) section->blocks[headerFooterKind].push_back(std::move(b));
      }
      break;
    case kStoryMain:
      for (auto& b : blocks) assembly.mainBlocks.push_back(std::move(b));
      break;
    default:
      // Notes, comments and text boxes have no owner to take their blocks yet.
      break;
  }
}

void CImport::ResetStoryFormatting() {
  tableNesting = 0;
  currentSlotState = 0;
  currentSlot = 255;
  importFlags &= ~import_flag::kParagraphBits;
  UpdateTextAreaWidth();
  // Numbering continuity and counters are empty without a numbering part.
}

void CImport::AppendStoryChar(char16_t ch, u32 flushKind) {
  story->text.push_back(ch);
  if (flushKind != kFlushNone) FlushCharFormat(flushKind);
}

void CImport::AppendObjectAnchor() {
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
  // No field is read yet: text outside fields is always shown.
  return fieldDepth == 0;
}

void CImport::AddParagraphToStory() {
  ParagraphRecord rec;
  const u32 style = (importFlags & import_flag::kNoStyles) ? 0 : CurrentParagraphStyle();
  rec.SetU16(paragraph_record::kExtension + host_paragraph_ext::kStyleNumber, style);
  story->AddParagraph(rec, pendingParagraphFormat);
}

void CImport::WriteParagraphMark(bool closing) {
  if (!closing) {
    AppendStoryChar(host_char::kParagraphEnd, kFlushText);
    AddParagraphToStory();
  } else {
    if (storyKind == kStoryNote) {
      FlushCharFormat(kFlushText);
      story->DeleteLeadingText();
    }
    FlushCharFormat(kFlushAlways);
    story->text.push_back(u'\0');
    AddParagraphToStory();
    importFlags |= import_flag::kClosingMarkWritten;
  }
  importFlags &= ~import_flag::kParagraphBits;
  paragraphState &= ~para_state::kKeepMark;
  ResetParagraphExtension(pendingParagraphFormat);
}

void CImport::EndSection(bool last) {
  importFlags &= ~import_flag::kSectionBreak;
  const u32 length = story->TextLength();
  story->lastSectionEnd = length;
  if (!story->sections.empty()) story->sections.back().end = length;
  if (last || currentSectionIndex + 1 >= assembly.sections.size()) return;
  ++currentSectionIndex;
  UpdateTextAreaWidth();
  story->sections.push_back(StorySection{currentSectionIndex + 1, length + 1, 0});
}

void CImport::OnStoryEnd(u32) {
  fieldDepth = 0;
  if (!(importFlags & import_flag::kClosingMarkWritten)) {
    ResetParagraphBorder(pendingParagraphFormat);
    ResetParagraphExtension(pendingParagraphFormat);
    WriteParagraphMark(true);
  }
  if (storyKind == kStoryMain && !assembly.sections.empty()) {
    importFlags &= ~import_flag::kSectionBreak;
    story->lastSectionEnd = story->TextLength();
    if (!story->sections.empty()) story->sections.back().end = story->TextLength();
  }
}

// Text boxes are kept by the drawing import; until it exists no object of a block holds
// a text box's markup, and there is nothing to import.
void CImport::ImportTextBoxStories(u32, const BlockList&) {}

void CImport::ResetFieldState() {
  fieldDepth = 0;
  fieldPosition = -1;
}

void CImport::ClearContentControls() {}

// Without styles there is no paragraph style.
u32 CImport::CurrentParagraphStyle() const { return 0; }

void CImport::ReapplyParagraphStyleInTable() {}

void CImport::FlushCharFormat(u32 kind) {
  StoryBuilder& s = *story;
  if (s.TextLength() == s.flushPosition) {
    const bool force = kind == kFlushAlways && (fieldDepth != 0 || (s.text.empty() && s.runs.empty()));
    if (!force) return;
  }
  if (importFlags & import_flag::kClosingMarkWritten) return;
  s.flushPosition = s.TextLength();

  CharacterFormatRecord rec = ChosenFontFormat();
  const bool complex = (charFormat.flags & (char_flag::kRtl | char_flag::kComplexScript)) != 0;
  const u32 f = charFormat.flags;
  const bool bold = complex ? (f & char_flag::kBoldCs) : (f & char_flag::kBold);
  const bool italic = complex ? (f & char_flag::kItalicCs) : (f & char_flag::kItalic);
  const u32 size = std::clamp<u32>(complex ? charFormat.sizeCs : charFormat.size, 1, kHeightLimit);
  rec.SetU16(host_char_format::kHeight, static_cast<u16>(-10 * static_cast<i32>(size)));
  rec.SetU16(host_char_format::kWeight, bold ? 700 : 400);
  rec.SetU8(host_char_format::kItalic, italic ? 1 : 0);
  u8 underline = 0;
  switch (charFormat.underline) {
    case kUnderlineDouble: underline = 2; break;
    case kUnderlineSingle:
    case kUnderlineThick: underline = 1; break;
    case kUnderlineWords: underline = 5; break;
    default: break;
  }
  rec.SetU8(host_char_format::kUnderline, underline);
  rec.SetU8(host_char_format::kStrikeOut, (f & (char_flag::kStrike | char_flag::kDoubleStrike)) ? 1 : 0);

  FormatRun& run = pendingRun;
  run = FormatRun{};
  run.SetU16(format_run::kScale, 100);
  u8 runFlags = 0;
  if (kind == kFlushPlaceholder) s.hasPlaceholder = 1;
  if (kind == kFlushNoteReference) runFlags |= run_flag::kNoteReference;
  const bool readingStyles = (importFlags & import_flag::kReadingStyles) != 0;
  run.SetFormatIndex(AddUniqueCharFormat(s.charFormats, rec, readingStyles));
  const u16 language = fontSelection.languageId;
  if (language != 0 && language != kLanguageNeutral && language < 0xFFFF) run.SetU16(format_run::kLanguage, language);
  const i64 shift = std::clamp<i64>(10 * static_cast<i64>(charFormat.position), -kBaselineLimit, kBaselineLimit);
  run.SetU16(format_run::kBaselineShift, static_cast<u16>(static_cast<i16>(shift)));

  u32 textColour = charFormat.colour;
  if (textColour == kColorUnset &&
      !ResolveThemeColor(charFormat.themeColor, charFormat.themeShade, charFormat.themeTint, textColour)) {
    textColour = kColorAuto;
  }
  u32 background = charFormat.highlight;
  if (background == kColorUnset) {
    background = ResolveShadingColor(charFormat.shading, kColorNoBackground);
    if (textColour == kColorAuto && !readingStyles && background <= 0xFFFFFF) {
      const u64 r = background & 0xFF, g = background >> 8 & 0xFF, b = background >> 16 & 0xFF;
      if (((r * 5036060 + g * 9886846 + b * 1920103) >> 24) <= kDarkLuminance) textColour = kWhiteText;
    }
  }
  run.SetU32(format_run::kTextColor, textColour);
  run.SetU32(format_run::kBackgroundColor, background);
  run.SetU16(format_run::kScale, charFormat.scale);
  run.SetU16(format_run::kSpacing, static_cast<u16>(static_cast<i16>(charFormat.spacing)));
  if (charFormat.vertAlign == 1) runFlags |= run_flag::kSubscript;
  if (charFormat.vertAlign == 2) runFlags |= run_flag::kSuperscript;
  if (f & char_flag::kCaps) {
    runFlags |= run_flag::kCaps;
  } else if (f & char_flag::kSmallCaps) {
    runFlags |= run_flag::kSmallCaps;
  }
  run.SetU8(format_run::kFlags, runFlags);
  if (!readingStyles) s.AppendFormatRun(run);
}

}  // namespace qo
