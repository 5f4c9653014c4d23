// Note blocks: a footnote's payload, or a block made for a note without one, as the
// block the story writer writes as the body of w:footnote, with the note reference mark
// in front and the footnote styles applied.
#include "export/noteblocks.h"

#include <cstring>

#include "export/exporter.h"
#include "hostdoc/blockedit.h"
#include "hostdoc/outcursor.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Makes the block for one footnote in noteBuffer, either from a host payload or from nothing, and
// returns a pointer into that buffer, so the next note made overwrites it. PrepareNoteBlock copies
// the payload and inserts the mark, while MakeEmptyNoteBlock lays the bytes out by hand. Both then
// parse the finished bytes and run ApplyNoteStyle before ApplyNoteNumberStyle. That order matters:
// the first overwrites the mark's run values whole, and the second changes single attributes on
// top and relies on the format index the first has checked.
constexpr u8 kEffectNoteMark = 0x80;
constexpr u8 kEffectPositionBits = kEffectSuperscript | kEffectSubscript;
constexpr u8 kEffectCapsBits = kEffectAllCaps | kEffectSmallCaps;
constexpr u16 kHostStyleDefault = 1;  // the first paragraph's style number that asks for the note style
// Two leaders share a byte in a style record, so 14 leaders take 7 bytes there but 14 bytes in the
// block's leader section.
constexpr u32 kLeaderCount = 14;

// The paragraph style a note is written in: its entry, host number and whether its
// height steps down.
struct NoteStyle {
  const StyleTableEntry* entry = nullptr;
  u32 number = 0;
  // Set when the entry is the default style rather than the footnote text style; ApplyNoteStyle
  // then shrinks the copied height.
  bool fromDefault = false;
};

// The reader hands out const pointers, so this rebuilds the same address from the buffer's own
// mutable base. p must point into this buffer as it is now, not into an earlier allocation of it.
u8* Writable(CByteBuffer& buffer, const u8* p) { return buffer.data + (p - buffer.data); }

// The mark's run and the first paragraph take the note style: its character format,
// run values and, when paragraph is set, its paragraph format, leaders and number.
void ApplyNoteStyle(CByteBuffer& buffer, const CBlockReader& r, const NoteStyle& style, bool paragraph) {
  const u8* rec = style.entry->record;
  u8* run = Writable(buffer, r.Section(kSecRuns));
  const u32 format = LoadU16(run + char_run::kFormatIndex);
  // Format indexes are 1-based. Rejecting 0 keeps format - 1 from wrapping, and the upper bound
  // keeps the write inside the format table. The table entry itself is edited, so any run with the
  // same index changes with it.
  if (format < 1 || format > r.charFormatCount) ThrowGeneralError();
  u8* charFormat = Writable(buffer, r.Section(kSecCharFormats)) + (format - 1) * host_char_format::kSize;
  CopyCharFormat50(charFormat, rec + style_record::kCharFormat);
  // The height is read back after the copy, so the step down starts from the style's height: -220
  // becomes -200, -240 also becomes -200, and -250 becomes -240.
  if (style.fromDefault) {
    const i32 height = LoadI16(charFormat + host_char_format::kHeight);
    StoreI16(charFormat + host_char_format::kHeight, NoteHeightFromDefault(height));
  }
  // The extension table runs parallel to the format table and shares its index. It is optional,
  // hence the test before Writable.
  if (const u8* ext = r.Section(kSecCharFormatExt))
    std::memcpy(Writable(buffer, ext) + (format - 1) * host_char_format_ext::kSize, rec + style_record::kCharFormatExt,
                host_char_format_ext::kSize);
  StoreI16(run + char_run::kBaselineShift, LoadI16(rec + style_record::kBaselineOffset));
  StoreU32(run + char_run::kTextColor, LoadU32(rec + style_record::kTextColor));
  StoreU32(run + char_run::kBackgroundColor, LoadU32(rec + style_record::kShading));
  u8* runExt = Writable(buffer, r.Section(kSecRunExt));
  // Leaves the run without a character style; ApplyNoteNumberStyle puts the reference style's
  // number here if there is one.
  StoreU16(runExt + char_run_ext::kStyleNumber, 0);
  StoreU16(runExt + char_run_ext::kLanguageId, LoadU16(rec + style_record::kLanguage));
  StoreU16(runExt + char_run_ext::kScale, LoadU16(rec + style_record::kScale));
  StoreI16(runExt + char_run_ext::kSpacing, LoadI16(rec + style_record::kSpacing));
  // Replaces the whole flag byte, including a note mark bit already there, which is why
  // ApplyNoteNumberStyle has to set that bit afterwards.
  runExt[char_run_ext::kRunFlags] = rec[style_record::kRunEffects];
  // Without paragraph, the first paragraph keeps the format and style number it came with; only
  // the mark's run has changed.
  if (!paragraph) return;

  u8* para = Writable(buffer, r.Section(kSecParagraphs));
  const u32 paraFormat = LoadU16(para + host_paragraph::kFormatIndex);
  if (paraFormat < 1 || paraFormat > r.paraFormatCount) ThrowGeneralError();
  // Checks that the extension starts right where the paragraph format ends in the style record, so
  // the copy below takes exactly that field.
  static_assert(style_record::kParaFormatExt - style_record::kParaFormat == host_para_format::kSize);
  std::memcpy(Writable(buffer, r.Section(kSecParaFormats)) + (paraFormat - 1) * host_para_format::kSize,
              rec + style_record::kParaFormat, host_para_format::kSize);
  if (const u8* ext = r.Section(kSecParaFormatExt))
    std::memcpy(Writable(buffer, ext) + (paraFormat - 1) * host_para_format_ext::kSize,
                rec + style_record::kParaFormatExt, host_para_format_ext::kSize);
  if (const u8* leaders = r.Section(kSecTabLeaders)) {
    u8* l = Writable(buffer, leaders) + (paraFormat - 1) * host_tab_leaders::kSize;
    // Clears the record first, so fields not set below hold zero rather than the old paragraph's
    // values.
    std::memset(l, 0, host_tab_leaders::kSize);
    l[host_tab_leaders::kOutlineLevel] = rec[style_record::kOutlineLevel];
    for (u32 i = 0; i < kLeaderCount; ++i) {
      const u8 packed = rec[style_record::kLeaders + i / 2];
      // An even leader is the low half of its byte and the next odd one the high half: a first
      // byte of 0x21 gives leader 0 the value 1 and leader 1 the value 2.
      l[host_tab_leaders::kLeaders + i] = i % 2 == 0 ? packed & 0x0F : static_cast<u8>(packed >> 4);
    }
  }
  if (const u8* ext = r.Section(kSecParagraphExt))
    StoreU16(Writable(buffer, ext) + host_paragraph_ext::kStyleNumber, static_cast<u16>(style.number));
}

// The footnote reference style on the mark's run: its number, and each attribute its
// record marks as set; without it the mark is raised. Either way it is a note mark.
void ApplyNoteNumberStyle(CByteBuffer& buffer, const CBlockReader& r, const StyleTableEntry* number, u32 index) {
  u8* run = Writable(buffer, r.Section(kSecRuns));
  u8* runExt = Writable(buffer, r.Section(kSecRunExt));
  // Starts from the flags ApplyNoteStyle has just stored, so effects the reference style doesn't
  // mark as set stay those of the note style.
  u8 effects = runExt[char_run_ext::kRunFlags];
  if (number) {
    const u8* rec = number->record;
    const u32 mask = number->propertyMask;
    const u32 format = LoadU16(run + char_run::kFormatIndex);
    // The index isn't checked again here: ApplyNoteStyle has already refused 0 and values past the
    // table for this same run.
    u8* f = Writable(buffer, r.Section(kSecCharFormats)) + (format - 1) * host_char_format::kSize;
    const u8* from = rec + style_record::kCharFormat;
    StoreU16(runExt + char_run_ext::kStyleNumber, static_cast<u16>(index));
    // Charset, pitch and both forms of the face name move together, so the run can't end up with
    // one font's name and another's charset.
    if (mask & run_mask::kFonts) {
      f[host_char_format::kCharset] = from[host_char_format::kCharset];
      f[host_char_format::kPitchAndFamily] = from[host_char_format::kPitchAndFamily];
      std::memcpy(f + host_char_format::kFaceName, from + host_char_format::kFaceName,
                  host_char_format::kFaceNameBytes);
      if (const u8* ext = r.Section(kSecCharFormatExt))
        std::memcpy(Writable(buffer, ext) + (format - 1) * host_char_format_ext::kSize +
                        host_char_format_ext::kFaceName,
                    rec + style_record::kCharFormatExt + host_char_format_ext::kFaceName,
                    2 * host_char_format_ext::kFaceNameChars);
    }
    // Copied as raw 16 bits, which keeps the sign of a negative height.
    if (mask & run_mask::kSize) StoreU16(f + host_char_format::kHeight, LoadU16(from + host_char_format::kHeight));
    if (mask & run_mask::kBold) StoreU16(f + host_char_format::kWeight, LoadU16(from + host_char_format::kWeight));
    if (mask & run_mask::kItalic) f[host_char_format::kItalic] = from[host_char_format::kItalic];
    if (mask & run_mask::kUnderline) f[host_char_format::kUnderline] = from[host_char_format::kUnderline];
    if (mask & run_mask::kStrike) f[host_char_format::kStrikeOut] = from[host_char_format::kStrikeOut];
    if (mask & run_mask::kPosition)
      StoreI16(run + char_run::kBaselineShift, LoadI16(rec + style_record::kBaselineOffset));
    if (mask & run_mask::kColour) StoreU32(run + char_run::kTextColor, LoadU32(rec + style_record::kTextColor));
    if (mask & run_mask::kShading) StoreU32(run + char_run::kBackgroundColor, LoadU32(rec + style_record::kShading));
    if (mask & run_mask::kLanguage)
      StoreU16(runExt + char_run_ext::kLanguageId, LoadU16(rec + style_record::kLanguage));
    const u8 own = rec[style_record::kRunEffects];
    // Only the superscript and subscript bits are replaced. If the style doesn't set the vertical
    // alignment, the mark keeps what the note style gave it and isn't raised by default.
    if (mask & run_mask::kVerticalAlign)
      effects = static_cast<u8>((effects & ~kEffectPositionBits) | (own & kEffectPositionBits));
    if (mask & run_mask::kCaps) effects = static_cast<u8>((effects & ~kEffectCapsBits) | (own & kEffectCapsBits));
    if (mask & run_mask::kSpacing) StoreI16(runExt + char_run_ext::kSpacing, LoadI16(rec + style_record::kSpacing));
    if (mask & run_mask::kScale) StoreU16(runExt + char_run_ext::kScale, LoadU16(rec + style_record::kScale));
  } else {
    // Clears the low four bits and keeps the high four before raising the mark.
    effects = static_cast<u8>((effects & 0xF0) | kEffectSuperscript);
  }
  runExt[char_run_ext::kRunFlags] = effects | kEffectNoteMark;
}

}  // namespace

// The limit has to be set before Parse, which is what it bounds. The reader's sections point into
// the block, so the block must outlive the reader, and a changed or reallocated block needs a new
// one.
std::unique_ptr<CBlockReader> NewBlockReader(const u8* block, const u8* end, u8 options, u32 failCode) {
  auto reader = std::make_unique<CBlockReader>();
  reader->SetLimit(end, failCode);
  reader->Parse(block, options);
  return reader;
}

void CopyCharFormat50(u8* d, const u8* s) {
  using namespace host_char_format;
  // The numeric fields are carried as unsigned 16-bit patterns, so signed values such as a
  // negative height arrive unchanged.
  StoreU16(d + kHeight, LoadU16(s + kHeight));
  StoreU16(d + kWidth, LoadU16(s + kWidth));
  StoreU16(d + kEscapement, LoadU16(s + kEscapement));
  StoreU16(d + kOrientation, LoadU16(s + kOrientation));
  StoreU16(d + kWeight, LoadU16(s + kWeight));
  for (size_t at :
       {kItalic, kUnderline, kStrikeOut, kCharset, kOutPrecision, kClipPrecision, kQuality, kPitchAndFamily})
    d[at] = s[at];
  std::memcpy(d + kFaceName, s + kFaceName, kFaceNameBytes);
}

namespace {

// Prefers the footnote text style and falls back to the default style when the index is 0 or has
// no entry. A footnote text entry without a record doesn't fall back but raises an error. Callers
// can therefore use entry->record untested.
NoteStyle FindNoteStyle(const CExport& x) {
  NoteStyle s;
  if (x.footnoteTextStyleIndex != 0 && (s.entry = x.StyleEntry(x.footnoteTextStyleIndex))) {
    s.number = x.footnoteTextStyleIndex;
  } else if (x.defaultStyleIndex != 0 && (s.entry = x.StyleEntry(x.defaultStyleIndex))) {
    s.number = x.defaultStyleIndex;
    s.fromDefault = true;
  }
  if (!s.entry || !s.entry->record) ThrowGeneralError();
  return s;
}

}  // namespace

const u8* CExport::PrepareNoteBlock(const u8* recordBlock, u32 size) {
  // The payload is outside bytes: it lies inside the host document, or the document is
  // malformed.
  if (!recordBlock ||
      (documentEnd && (recordBlock > documentEnd || size > static_cast<u64>(documentEnd - recordBlock))))
    ThrowBadInput();
  const u8* payloadEnd = recordBlock + size;
  // This parse only measures: the block may end before size does, and bytes after it aren't
  // copied.
  const u32 blockBytes = static_cast<u32>(NewBlockReader(recordBlock, payloadEnd, 0)->next - recordBlock);
  // Looked up before noteBuffer is touched, so a missing style raises its error with the buffer's
  // contents still intact.
  const NoteStyle style = FindNoteStyle(*this);

  noteBuffer.Resize(blockBytes, u32{kResizeNoCarry});
  std::memcpy(noteBuffer.data, recordBlock, blockBytes);
  auto reader = NewBlockReader(noteBuffer.data, noteBuffer.data + blockBytes, kParseRepairText);

  // A first paragraph in the host's default style gets a paragraph of its own for the
  // mark, in the note style; other text keeps its paragraphs.
  const u8* firstExt = reader->Section(kSecParagraphExt);
  // Without the paragraph extension section there is no style number to read, and the paragraph
  // counts as not default.
  const bool defaultFirst = firstExt && ParagraphStyleNumber(firstExt) == kHostStyleDefault;
  // 2 gives the mark its own paragraph, 1 puts it into the existing first one. An empty default
  // paragraph stays at 1, since it can serve as the mark's paragraph itself, yet still takes the
  // note's paragraph format through defaultFirst.
  const u32 k = defaultFirst && reader->charCount > 0 ? 2 : 1;
  TBlock block;
  // The buffer is lent to the block by move and taken back after the insertion. The reader above
  // describes the bytes before the insertion and must not be used past this point.
  block.bytes = std::move(noteBuffer);
  InsertNoteReferenceMark(block, k);
  noteBuffer = std::move(block.bytes);

  // Parsed afresh with noteBuffer.size, because the insertion changes the length and blockBytes no
  // longer holds. A failure now lies in bytes made here, so it is raised as a general error and
  // not as bad input.
  reader = NewBlockReader(noteBuffer.data, noteBuffer.data + noteBuffer.size, kParseRepairText, kResultGeneralError);
  ApplyNoteStyle(noteBuffer, *reader, style, defaultFirst);
  // A null entry is allowed here and selects the plain raised mark.
  ApplyNoteNumberStyle(noteBuffer, *reader, StyleEntry(footnoteNumberStyleIndex), footnoteNumberStyleIndex);
  return noteBuffer.data;
}

const u8* CExport::MakeEmptyNoteBlock() {
  const NoteStyle style = FindNoteStyle(*this);
  // One character, the mark, and the closing paragraph end: one run, one paragraph and
  // one of each format, with the sections the import writes.
  constexpr size_t kTextBytes = 4 + 2 * 2;
  // The lone 2 is the second flag word, which sits between the paragraph extension and the tab
  // leaders.
  constexpr size_t kSections = char_run::kSize + host_char_format::kSize + host_paragraph::kSize +
                               host_para_format::kSize + host_char_format_ext::kSize + host_para_format_ext::kSize +
                               char_run_ext::kSize + host_paragraph_ext::kSize + 2 + host_tab_leaders::kSize;
  // The length field doesn't count its own four bytes, so they are taken off the header size.
  constexpr size_t kLengthCounts = block_header::kSize - 4;
  constexpr size_t kBytes = kTextBytes + block_header::kSize + kSections;
  // The sections below are laid out by hand for exactly these flags; if the import's flags change,
  // the sizes and the writing order here must follow.
  static_assert(kImportSectionFlags == (section_flag::kCharFormatExt | section_flag::kParaFormatExt |
                                        section_flag::kRunExt | section_flag::kParagraphExt |
                                        section_flag::kSecondFlagWord));
  static_assert(kImportSectionFlags2 == section_flag2::kTabLeaders);

  noteBuffer.Resize(kBytes, u32{kResizeNoCarry | kResizeClear});
  // The sections passed over with Skip get no values of their own, so this zero fill is what they
  // hold until the styles are applied.
  std::memset(noteBuffer.data, 0, kBytes);
  OutCursor out(noteBuffer.data, noteBuffer.data + kBytes);
  // The low half counts one character, the mark. The closing paragraph end is stored after it but
  // not counted, which is why two characters follow a count of 1.
  out.U32(1 | (kBlockTextWide << 16));
  out.U16(host_char::kNoteReference);
  out.U16(host_char::kParagraphEnd);
  out.U32(kLengthCounts + kSections);
  for (u32 count : {1, 1, 1, 1, 0, 0, 0, 0}) out.U16(count);
  out.U16(kImportSectionFlags);
  u8* run = out.Take(char_run::kSize);
  // Positions and format indexes are 1-based: the run uses format 1 and covers one character from
  // position 1.
  StoreU16(run + char_run::kFormatIndex, 1);
  StoreU16(run + char_run::kStart, 1);
  StoreU16(run + char_run::kLength, 1);
  out.Skip(host_char_format::kSize);
  u8* paragraph = out.Take(host_paragraph::kSize);
  StoreU16(paragraph + host_paragraph::kFormatIndex, 1);
  StoreU16(paragraph + host_paragraph::kStart, 1);
  // The paragraph reaches one position further than the run, to take in the closing paragraph end
  // at 2.
  StoreU16(paragraph + host_paragraph::kEnd, 2);
  out.Skip(host_para_format::kSize + host_char_format_ext::kSize + host_para_format_ext::kSize + char_run_ext::kSize +
           host_paragraph_ext::kSize);
  out.U16(kImportSectionFlags2);
  out.Skip(host_tab_leaders::kSize);
  out.Finish();

  auto reader = NewBlockReader(noteBuffer.data, noteBuffer.data + kBytes, 0, kResultGeneralError);
  // Both the end pointer and the parsed size must match the bytes laid out, so a slip in the
  // layout stops here instead of reaching the story writer.
  if (reader->next != noteBuffer.data + kBytes || reader->parsedSize != kBytes) ThrowGeneralError();
  // There is no payload paragraph to preserve, so the note's paragraph format is applied as well.
  ApplyNoteStyle(noteBuffer, *reader, style, true);
  ApplyNoteNumberStyle(noteBuffer, *reader, StyleEntry(footnoteNumberStyleIndex), footnoteNumberStyleIndex);
  return noteBuffer.data;
}

}  // namespace qo
