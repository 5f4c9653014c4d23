// Writes the host style records of the paragraph and character styles into the
// document data: 274 fixed bytes (the formats as the flush and FinishParagraph compute
// them) and the UTF-16 name.
#include <algorithm>
#include <cstring>

#include "import/import.h"
#include "platform/codepage.h"

namespace qo {

namespace {

constexpr u16 kKindParagraph = 1, kKindCharacter = 2;
constexpr u16 kBuiltinMarker = 3;
constexpr u32 kMaxHostStyles = 0xFFFF;  // host numbers are u16

// Format-run flag bits the record's run flag byte shares.
constexpr u8 kRunSuperscript = 0x01, kRunSubscript = 0x02, kRunCaps = 0x10, kRunSmallCaps = 0x20,
             kRunNoteReference = 0x80;

// Property families of a character style's mask: those it does not name are cleared.
namespace mask {
constexpr u32 kFont = 0x1, kSize = 0x2, kBold = 0x4, kItalic = 0x8, kUnderline = 0x10, kStrike = 0x20,
              kPosition = 0x40, kColour = 0x80, kBackground = 0x100, kLanguage = 0x200, kVertAlign = 0x400,
              kCaps = 0x800, kSpacing = 0x1000, kScale = 0x2000, kNoteReference = 0x4000, kAll = 0x7FFF;
}  // namespace mask
constexpr u32 kFootnoteReferenceBuiltin = BuiltinStyleNumber(u"footnote reference");

constexpr size_t kFormatAt = style_record::kCharFormat;
constexpr size_t kFaceAt = kFormatAt + host_char_format::kFaceName;
constexpr size_t kWideFaceAt = style_record::kCharFormatExt + host_char_format_ext::kFaceName;
static_assert(char_format_record::kSize == style_record::kBaselineOffset - style_record::kCharFormat);

// The UTF-16 face name (up to 32 units, NUL-padded) in the document's ANSI code page,
// at most 31 bytes and NUL-padded.
void WriteAnsiFaceName(StyleRecordHead& rec, u32 codePage) {
  char16_t wide[host_char_format_ext::kFaceNameChars + 1] = {};
  for (size_t i = 0; i < host_char_format_ext::kFaceNameChars; ++i) {
    wide[i] = static_cast<char16_t>(rec.U16(kWideFaceAt + 2 * i));
  }
  size_t n = 0;
  while (n < host_char_format_ext::kFaceNameChars && wide[n] != 0) ++n;
  char bytes[2 * host_char_format_ext::kFaceNameChars + 2] = {};
  int written = 0;
  if (n != 0) {
    written = WideCharToMultiByte(codePage, 0, wide, static_cast<int>(n), bytes, sizeof(bytes) - 1, nullptr, nullptr);
  }
  written = std::clamp(written, 0, static_cast<int>(host_char_format::kFaceNameBytes) - 1);
  std::memset(rec.data() + kFaceAt, 0, host_char_format::kFaceNameBytes);
  std::memcpy(rec.data() + kFaceAt, bytes, static_cast<size_t>(written));
}

// Clears in a character style's record what its mask does not name.
void ClearUnnamedProperties(StyleRecordHead& rec, u32 m) {
  auto clear = [&rec](size_t at, size_t n) { std::memset(rec.data() + at, 0, n); };
  u8 runFlags = rec.U8(style_record::kRunEffects);
  if (!(m & mask::kFont)) {
    rec.SetU8(kFormatAt + host_char_format::kCharset, 1);
    rec.SetU8(kFormatAt + host_char_format::kPitchAndFamily, 0);
    clear(kFaceAt, host_char_format::kFaceNameBytes);
    clear(kWideFaceAt, 2 * host_char_format_ext::kFaceNameChars);
  }
  if (!(m & mask::kSize)) rec.SetU16(kFormatAt + host_char_format::kHeight, 0);
  if (!(m & mask::kBold)) rec.SetU16(kFormatAt + host_char_format::kWeight, 0);
  if (!(m & mask::kItalic)) rec.SetU8(kFormatAt + host_char_format::kItalic, 0);
  if (!(m & mask::kUnderline)) rec.SetU8(kFormatAt + host_char_format::kUnderline, 0);
  if (!(m & mask::kStrike)) rec.SetU8(kFormatAt + host_char_format::kStrikeOut, 0);
  if (!(m & mask::kPosition)) rec.SetU16(style_record::kBaselineOffset, 0);
  if (!(m & mask::kColour)) rec.SetU32(style_record::kTextColor, 0);
  if (!(m & mask::kBackground)) rec.SetU32(style_record::kShading, 0);
  if (!(m & mask::kLanguage)) rec.SetU16(style_record::kLanguage, 0);
  if (!(m & mask::kVertAlign)) runFlags &= static_cast<u8>(~(kRunSuperscript | kRunSubscript));
  if (!(m & mask::kCaps)) runFlags &= static_cast<u8>(~(kRunCaps | kRunSmallCaps));
  if (!(m & mask::kSpacing)) rec.SetU16(style_record::kSpacing, 0);
  if (!(m & mask::kScale)) rec.SetU16(style_record::kScale, 100);
  if (!(m & mask::kNoteReference)) runFlags &= static_cast<u8>(~kRunNoteReference);
  rec.SetU8(style_record::kRunEffects, runFlags);
}

}  // namespace

void CImport::WriteStyleSheet() {
  // 1. The default paragraph style.
  hostStyleCount = 0;
  hostStyles.clear();
  if (defaultParagraphStyle == 0) {
    if (normalStyle != 0) {
      defaultParagraphStyle = normalStyle;
    } else {
      EnsureNormalStyle();
    }
  }
  // 2. Host numbers in vector order; beyond what a u16 numbers, a style gets no record.
  for (u32 i = 0; i < styleCount; ++i) {
    StyleDef& s = styles[i];
    s.hostNumber = 0;
    if (!(s.flags & style_flag::kHostRecord)) continue;
    if (hostStyleCount == kMaxHostStyles) {
      s.flags &= ~style_flag::kHostRecord;
      continue;
    }
    s.hostNumber = ++hostStyleCount;
  }
  const u32 defaultNumber = styles[defaultParagraphStyle - 1].hostNumber;
  for (u32 i = 0; i < styleCount; ++i) {
    if (styles[i].hostNumber == 0) styles[i].hostNumber = defaultNumber;
  }

  // 3-5. One record per style with a host number of its own.
  for (u32 i = 0; i < styleCount; ++i) {
    StyleDef& s = styles[i];
    if (!(s.flags & style_flag::kHostRecord)) continue;
    const bool character = s.type == kStyleCharacter;
    StyleRecordHead rec;
    rec.SetU16(style_record::kType, character ? kKindCharacter : kKindParagraph);
    if (character) importFlags |= import_flag::kCharacterStyleRecord;
    // Only a next style with a record of its own is named; unlike a base, one without
    // does not stand for the default paragraph style.
    if (!character && s.next != 0 && (styles[s.next - 1].flags & style_flag::kHostRecord) &&
        styles[s.next - 1].hostNumber != s.hostNumber) {
      rec.SetU16(style_record::kNextStyle, styles[s.next - 1].hostNumber);
    }
    if (s.builtIn < kBuiltinStyleCount) {
      rec.SetU16(style_record::kFlags, kBuiltinMarker);
      rec.SetU16(style_record::kBuiltInNumber, s.builtIn & 0xFFFF);
      rec.SetU8(style_record::kBuiltInNumber + 2, static_cast<u8>(s.builtIn >> 16));
    }
    if (s.base != 0) rec.SetU16(style_record::kBaseStyle, styles[s.base - 1].hostNumber);

    // The formats as a paragraph and a run of this style would get them.
    CopyParaFormat(paraFormat, s.paraFormat);
    CopyCharFormat(charFormat, s.charFormat);
    if (paraFormat.numId != 0) {
      // The level's paragraph properties lie in the style's formats already, under its own.
      ApplyNumbering(false);
      MoveListTextsToDocumentStrings();
    }
    FinishParagraph();
    SelectFontForChar(1);
    FlushCharFormat(flush_kind::kAlways);
    ResetStoryFormatting();
    CopyParaFormatToStyleRecord(rec, pendingParagraphFormat);
    std::memcpy(rec.data() + kFormatAt, flushedCharFormat.data(), char_format_record::kSize);
    WriteAnsiFaceName(rec, codePages[0]);
    const FormatRun& run = pendingRun;
    rec.SetU16(style_record::kBaselineOffset, run.U16(format_run::kBaselineShift));
    rec.SetU32(style_record::kTextColor, run.U32(format_run::kTextColor));
    rec.SetU32(style_record::kShading, run.U32(format_run::kBackgroundColor));
    u8 runFlags = run.U8(format_run::kFlags);
    rec.SetU16(style_record::kLanguage, run.U16(format_run::kLanguage));
    rec.SetU16(style_record::kScale, run.U16(format_run::kScale));
    rec.SetU16(style_record::kSpacing, run.U16(format_run::kSpacing));

    if (character) {
      u32 m = s.maskA;
      if (s.builtIn == kFootnoteReferenceBuiltin) {
        m |= mask::kNoteReference;
        runFlags |= kRunNoteReference;
      }
      rec.SetU8(style_record::kRunEffects, runFlags);
      rec.SetU32(style_record::kPropertyMask, m);
      if (m != 0 && m != mask::kAll) ClearUnnamedProperties(rec, m);
    } else {
      rec.SetU8(style_record::kRunEffects, runFlags);
    }

    std::u16string name(styleNames.GetString(s.name));
    if (name.size() > kMaxStyleNameLength) name.resize(kMaxStyleNameLength);
    const size_t nameBytes = 2 * name.size() + 2;
    rec.SetU32(style_record::kSize, static_cast<u32>(style_record::kName + nameBytes));
    rec.SetU16(style_record::kNameBytes, static_cast<u32>(nameBytes));
    s.hostOffset = static_cast<u32>(hostStyles.size());
    hostStyles.insert(hostStyles.end(), rec.bytes.begin(), rec.bytes.end());
    for (char16_t c : name) {
      hostStyles.push_back(static_cast<u8>(c & 0xFF));
      hostStyles.push_back(static_cast<u8>(c >> 8));
    }
    hostStyles.push_back(0);
    hostStyles.push_back(0);
    ResetParagraphExtension(pendingParagraphFormat);
    importFlags &= ~import_flag::kCharacterStyleRecord;
  }

  // 6.
  assembly.docData.SetStyles(static_cast<u16>(hostStyleCount), hostStyles);
  assembly.docData.SetUserNames(documentStrings);
}

}  // namespace qo
