// Table-of-contents ranges, PAGE, NUMPAGES and w:pgNum page fields in headers and
// footers, SYMBOL characters, and the field argument readers they share.
#include <algorithm>

#include "foundation/codepages.h"
#include "foundation/vocabulary/builtinstyles.h"
#include "foundation/vocabulary/parawords.h"
#include "import/import.h"
#include "import/links.h"

namespace qo {

namespace {

constexpr u32 kTocHeadingStyle = BuiltinStyleNumber(u"TOC Heading");

// w:framePr xAlign of a framed page number, and the host alignment bits it sets.
constexpr u32 kFrameXAlignUnset = 0xFFFFFFFF;
constexpr u32 kFrameXAlignCenter = para_words::RowOf(para_words::kFrameXAlign, u"center");
constexpr u32 kFrameXAlignInside = para_words::RowOf(para_words::kFrameXAlign, u"inside");
constexpr u32 kFrameXAlignOutside = para_words::RowOf(para_words::kFrameXAlign, u"outside");
constexpr u32 kFrameXAlignRight = para_words::RowOf(para_words::kFrameXAlign, u"right");
constexpr u16 kHostAlignBits = 0xC000, kHostAlignCenter = 0x8000, kHostAlignRight = 0x4000;
// Import flag bit 7: the paragraph format takes the frame's alignment at the mark.
constexpr u32 kPageNumberAlignment = 0x80;

// Points a symbol's size may have: the host height, -10 x half-points, is 16-bit.
constexpr u32 kMaxSymbolPoints = 1638;

bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }
void SkipBlanks(const char16_t*& p) {
  while (IsBlank(*p)) ++p;
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The one byte in the code page, a space when it gives nothing printable.
u32 DecodeSymbolByte(u32 byte, u32 codePage) {
  if (codePage == 932 && !((byte >= 0x21 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF))) return 32;
  if (codePage == 1252) return Windows1252Table()[byte];
  const u8 b = static_cast<u8>(byte);
  std::u16string out;
  if (!DecodeCodePage(out, &b, 1, codePage) || out.empty() || out[0] < 32) return 32;
  return out[0];
}

}  // namespace

// ---- field arguments

u32 ReadFieldArgument(const char16_t*& cursor, std::u16string& out) {
  out.clear();
  SkipBlanks(cursor);
  const char16_t c = *cursor;
  if (c == 0 || c == u'\\') return 0;
  if (c == u'"' || c == u'\'') {
    const char16_t* end = ++cursor;
    while (*end != 0 && *end != c) ++end;
    out.assign(cursor, end);
    cursor = *end == c ? end + 1 : end;
  } else {
    const char16_t* end = cursor;
    while (*end > 32) ++end;
    out.assign(cursor, end);
    cursor = end;
  }
  return static_cast<u32>(out.size());
}

u32 ReadFieldSwitch(const char16_t*& cursor, std::u16string& out) {
  out.clear();
  SkipBlanks(cursor);
  if (cursor[0] != u'\\' || cursor[1] <= 32) return 0;
  const char16_t* p = cursor + 1;
  if (*p == u'#' || *p == u'*' || *p == u'@') {
    out.push_back(*p);
    cursor = p + 1;
    return 1;
  }
  const char16_t* end = p;
  while (*end > 32 && *end != u'"') ++end;
  out.assign(p, end);
  cursor = end;
  return static_cast<u32>(out.size());
}

// ---- TOC switches and names

bool ReadTocSwitches(TocRange& record, const std::u16string& arguments) {
  u8 first = 1, last = 9;
  u16 options = kTocPageNumbers | kTocAfterTab;
  const char16_t* p = arguments.c_str();
  std::u16string name, argument;
  while (ReadFieldSwitch(p, name) == 1) {
    switch (FoldAscii(name[0])) {
      case u'c':
        ReadFieldArgument(p, argument);
        return false;  // a table of figures
      case u'h':
        options |= kTocHyperlinks;
        break;
      case u'n':
        if (ReadFieldArgument(p, argument) == 0) options &= static_cast<u16>(~(kTocPageNumbers | kTocAfterTab));
        break;
      case u'o': {
        if (ReadFieldArgument(p, argument) == 0) break;
        const char16_t* q = argument.c_str();
        SkipBlanks(q);
        const char16_t from = *q;
        bool range = from >= u'1' && from <= u'9';
        if (range) {
          ++q;
          SkipBlanks(q);
          range = *q == u'-';
        }
        char16_t to = 0;
        if (range) {
          ++q;
          SkipBlanks(q);
          to = *q;
          range = to >= from && to <= u'9';
        }
        first = range ? static_cast<u8>(from - u'0') : 1;
        last = range ? static_cast<u8>(to - u'0') : 9;
        break;
      }
      case u'p':
        if (ReadFieldArgument(p, argument) != 0 && argument[0] != u'\t') options &= static_cast<u16>(~kTocAfterTab);
        break;
      case u'u':
      case u'w':
      case u'x':
      case u'z':
        break;
      default:
        ReadFieldArgument(p, argument);
        break;
    }
  }
  record.SetU8(block_named_range::kFirstLevel, first);
  record.SetU8(block_named_range::kLastLevel, last);
  record.SetU16(block_named_range::kOptions, options);
  return true;
}

void CollectParagraphText(std::u16string& out, const std::u16string& text, u32 from, u32 to) {
  out.clear();
  to = std::min<u32>(to, static_cast<u32>(text.size()));
  if (from >= to || (from != 0 && text[from - 1] != host_char::kParagraphEnd)) return;
  for (u32 i = from; i < to; ++i) {
    const char16_t c = text[i];
    if ((c <= 30 && c != host_char::kTab && c != host_char::kLineBreak) || (c >= 0xFDD0 && c <= 0xFDEF)) continue;
    out.push_back(c);
  }
}

std::u16string TocBookmarkName(u32 toc, u32 entry) {
  std::u16string name = u"TOC_";
  AppendUnsigned(name, (toc << 16) | (entry & 0xFFFF));
  return name;
}

// ---- SYMBOL arguments

bool ReadSymbolArguments(const std::u16string& arguments, SymbolArguments& out) {
  out = SymbolArguments{};
  const char16_t* p = arguments.c_str();
  std::u16string code, name, argument;
  if (ReadFieldArgument(p, code) == 0 || !IsDigit(code[0])) return false;
  u32 value = 0;  // unsigned 32-bit, wrapping
  if (code.size() > 1 && code[0] == u'0' && (code[1] == u'x' || code[1] == u'X')) {
    for (size_t i = 2; i < code.size() && HexDigitValue(code[i]) >= 0; ++i) {
      value = value * 16 + static_cast<u32>(HexDigitValue(code[i]));
    }
  } else {
    for (size_t i = 0; i < code.size() && IsDigit(code[i]); ++i) value = value * 10 + (code[i] - u'0');
  }
  if (value == 0) return false;
  out.code = value;
  while (ReadFieldSwitch(p, name) == 1) {
    const char16_t letter = FoldAscii(name[0]);
    if (letter == u'a') {
      out.codePage = 1252;
    } else if (letter == u'j') {
      out.codePage = 932;
    } else if (letter == u'u') {
      out.codePage = kSymbolCodePageUnicode;
    } else if (letter == u'f') {
      if (ReadFieldArgument(p, argument) == 0) break;
      out.hasFont = true;
      out.font = argument;
    } else if (letter == u's') {
      if (ReadFieldArgument(p, argument) == 0) break;
      u32 points = 0;
      for (size_t i = 0; i < argument.size() && IsDigit(argument[i]); ++i) points = points * 10 + (argument[i] - u'0');
      if (points == 0) break;
      out.points = points;
    } else if (letter != u'h') {
      ReadFieldArgument(p, argument);
    }
  }
  return true;
}

u32 SymbolCodePoint(const SymbolArguments& a, bool symbolFont, u32 fontCodePage) {
  const u32 code = a.code;
  if (symbolFont) {
    if ((code >= 0xF020 && code <= 0xF0FF) || (code >= 32 && code <= 255)) return code;
    return std::max<u32>(code & 0xFF, 32);
  }
  if (a.codePage == kSymbolCodePageUnicode) return code < 32 || code > 0x10FFFF ? 32 : code;
  if (code < 33 || code > 255) return 32;
  const u32 codePage = a.codePage != 0 ? a.codePage : (fontCodePage != 0 ? fontCodePage : 1252);
  return DecodeSymbolByte(code, codePage);
}

// ---- TOC ranges (the field's end comes through FinishField)

void CImport::ImportTocField(const std::u16string& arguments) {
  if (storyKind != kStoryMain || fieldStack.depth != 1) return;
  TocRange record;
  if (!ReadTocSwitches(record, arguments)) {
    importFlags &= ~import_flag::kTocRange;
    return;
  }
  StoryBuilder& s = *story;
  const u32 here = s.TextLength();
  u32 start = here;
  ++tocCounter;
  record.SetU16(toc_range::kTocNumber, tocCounter & 0xFFFF);
  record.SetU16(toc_record::kFlags, toc_record::kFlagsValue);
  record.SetU32(toc_record::kColor, 0);
  record.SetU8(toc_record::kValue, toc_record::kValueValue);
  // A contents heading paragraph just before the field opens the range and names it.
  std::u16string name;
  if (previousParagraph.end == here && previousParagraph.style == kTocHeadingStyle) {
    CollectParagraphText(name, s.text, previousParagraph.start, here);
    if (!name.empty()) start = previousParagraph.start;
  }
  record.SetU32(toc_range::kStart, start);
  record.SetU32(toc_range::kEnd, here);
  currentParagraph.entry = 1;
  importFlags |= import_flag::kTocEntry | import_flag::kTocRange;
  s.PushRange(record.data(), &name);
}

void CImport::EndTocField() {
  if (importFlags & import_flag::kTocRange) story->CloseRange(static_cast<u16>(tocCounter & 0xFFFF));
  importFlags &= ~(import_flag::kTocEntry | import_flag::kTocRange);
}

// ---- page numbers and page counts

bool CImport::BeginPageField() {
  // A text box of a header or footer repeats with it on every page: its page numbers count.
  if (storyKind != kStoryHeaderFooter && storyKind != kStoryTextBoxHeaderFooter) return false;
  // A field already current may only be ended by a kept content control's rule.
  if (fieldId != 0 && !EndKeptControlField()) return false;
  FlushCharFormat(flush_kind::kText);
  const std::vector<FormatRun>& runs = story->runs;
  return runs.empty() || runs.back().Length() != 0 || runs.back().FieldId() == 0;
}

void CImport::AddPageField(u8 kind, u32 value) {
  if (BeginFieldWithResult(kind, 0) == 0) return;  // a deferred field ends first
  pendingEntry.value = value;
  AddPendingFieldEntry(std::u16string(), kind == field_kind::kPageCount ? field_type::kNumPages : field_type::kPage);
  FlushCharFormat(flush_kind::kAlways);  // the field's run, even without text
  ResetFieldState();
}

void CImport::ImportPageCountField(u8 formatCode) {
  if (!BeginPageField()) return;
  AddPageField(field_kind::kPageCount, u32{PageNumberStyle(formatCode)} << 16);
}

void CImport::ImportPageNumberField(u8 formatCode, bool takeAlignment, bool firstPageOne) {
  const SectionRecord* section = currentSectionIndex < sectionCount ? CurrentSection() : nullptr;
  if (!section || !BeginPageField()) return;
  const u32 xAlign = paraFormat.frame.xAlign;
  if (takeAlignment && xAlign != kFrameXAlignUnset && story->TextLength() == paragraphStartLength &&
      static_cast<i32>(xAlign) >= 0) {
    // A framed page number: the frame's horizontal alignment aligns the paragraph.
    ParagraphFormatRecord& f = pendingParagraphFormat;
    u16 word = f.U16(host_para_format::kFlags) & static_cast<u16>(~kHostAlignBits);
    importFlags |= kPageNumberAlignment;
    if (xAlign == kFrameXAlignCenter) {
      word |= kHostAlignCenter;
    } else if (xAlign == kFrameXAlignOutside || xAlign == kFrameXAlignRight) {
      word |= kHostAlignRight;
    } else if (xAlign != kFrameXAlignInside) {
      importFlags &= ~kPageNumberAlignment;
    }
    f.SetU16(host_para_format::kFlags, word);
  }
  // The section's first page number, at most 65535 rather than cut to 16 bits.
  const u32 first = firstPageOne ? 1 : std::clamp<u32>(section->pageNumberStart, 1, 0xFFFF);
  AddPageField(field_kind::kPageNumber, (u32{PageNumberStyle(formatCode)} << 16) | first);
}

// ---- SYMBOL

void CImport::ImportSymbolField(const std::u16string& arguments) {
  FieldRecord* r = TopField();
  if (!r || r->resultStart != story->TextLength()) return;
  SymbolArguments a;
  if (!ReadSymbolArguments(arguments, a)) return;
  const u32 fontIndex = a.hasFont ? fontList.FindOrAddFont(a.font) : 0;  // 1-based, 0 the run's
  u32 font = fontIndex != 0 ? fontIndex - 1 : RunAsciiFont();
  const u8 charset = font < fontList.fonts.size() ? fontList.fonts[font].Charset() : 0;
  const u32 code = SymbolCodePoint(a, charset == SYMBOL_CHARSET, CharsetToCodePage(charset));
  // Half-points as the host's 16-bit height can hold them.
  const u32 size = std::min<u32>(a.points, kMaxSymbolPoints) * 2;
  if (code <= 0xFFFF) {
    OutputSymbolChar(static_cast<char16_t>(code), fontIndex, size, false);
  } else {
    const char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)),
                              static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))};
    OutputSymbolText(pair, 2, fontIndex, size, false);
  }
  // The character stands for the field's result: a result the document gives as well
  // would show it twice.
  r->flags |= field_flag::kSuppressed;
}

u32 CImport::RunAsciiFont() const {
  const RunFonts& f = charFormat.fonts;
  return f.asciiTheme >= 0 ? ThemeSlotFont(static_cast<u32>(f.asciiTheme)) : f.ascii;
}

}  // namespace qo
