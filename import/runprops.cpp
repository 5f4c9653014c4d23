// Reads w:rPr into the current run format and turns that format into the story's host
// character format and format run whenever text has been written.
#include "import/runprops.h"

#include <algorithm>

#include "import/import.h"
#include "markup/corenames.h"
#include "markup/measures.h"

namespace qo {

using namespace run_props;

namespace {

// Heights are stored as ten times the size: 3276 gives 32760, which fits, while 3277 would give
// 32770, past the i16 range on either side.
constexpr u16 kHeightLimit = 3276;  // half-points whose host height still fits an i16
// Applied after the position is multiplied by ten, so a position beyond 96 either way is held at
// 960.
constexpr i64 kBaselineLimit = 960;
constexpr u32 kWhiteText = 0x00FFFFFF;
constexpr u32 kDarkLuminance = 60;
constexpr u16 kBold = 700, kNormal = 400;

// HostUnderline switches on these constants while the readers store vocabulary rows; a reordered
// word table would otherwise draw the wrong underline without an error.
static_assert(UnderlineRow(u"double") == kUnderlineDouble && UnderlineRow(u"none") == kUnderlineNone &&
              UnderlineRow(u"single") == kUnderlineSingle && UnderlineRow(u"thick") == kUnderlineThick &&
              UnderlineRow(u"words") == kUnderlineWords);
// "none" must equal unset, because FlushCharFormat falls back to the shading on that value alone.
static_assert(HighlightTable[HighlightRow(u"none")].colour == kColorUnset);

namespace run_flag {
constexpr u8 kSuperscript = 0x01;
constexpr u8 kSubscript = 0x02;
constexpr u8 kCaps = 0x10;
constexpr u8 kSmallCaps = 0x20;
constexpr u8 kNoteReference = 0x80;
}  // namespace run_flag

// The host underline of an underline row: only these four kinds exist in the host.
u8 HostUnderline(u32 row) {
  switch (row) {
    case kUnderlineDouble: return 2;
    case kUnderlineSingle:
    case kUnderlineThick: return 1;
    case kUnderlineWords: return 5;
    // A known underline word without a host kind draws no line, whereas an unknown word was
    // already stored as single by OnRunPropChild.
    default: return 0;
  }
}

}  // namespace

void InitRunFonts(RunFonts& fonts) { fonts = RunFonts{}; }

void CopyCharFormat(CharFormat& to, const CharFormat& from) { to = from; }

// ---- w:rPr

void CImport::OnRunPropChild() {
  // Children change charFormat in place and in document order, so a property that no child names
  // keeps the value it had.
  const ElementFrame& f = CurrentFrame();
  // Rows stand for local names alone, so a foreign element that shares a name such as b would
  // otherwise be taken for bold.
  if (!IsWordNamespace(f.namespaceRow)) return;
  const u32 row = static_cast<u32>(f.elementRow);
  CharFormat& c = charFormat;
  // Passing false makes the property absolute: w:b sets bold whatever was there. With true, as for
  // a style's list, an on value would flip a toggling flag that is already set.
  if (const OnOffProperty* p = FindOnOff(row)) {
    SetOnOff(c, *p, ReadValOnOff(), false);
    return;
  }
  // A reference, not a copy: it is bound before FindAttribute runs and has to show the value found
  // later.
  const std::u16string& value = attributeCursor.value;
  switch (row) {
    case Row(u"rStyle"):
      OnRunStyle();
      break;
    case Row(u"rFonts"):
      ReadRunFonts();
      break;
    case Row(u"color"):
      ReadRunColour();
      break;
    case Row(u"sz"):
    case Row(u"szCs"): {
      u32 v = 0;
      if (FindAttribute(kAttrVal) && ReadHalfPointsOrMeasure(value, &v)) (row == Row(u"sz") ? c.size : c.sizeCs) = v;
      break;
    }
    case Row(u"position"): {
      i32 v = 0;
      // A missing val resets the position, but a value that cannot be read leaves it alone;
      // w:spacing and w:w work the same way, w:w resetting to 100.
      if (!FindAttribute(kAttrVal)) {
        c.position = 0;
      } else if (ReadSignedHalfPointsMeasure(value, &v)) {
        c.position = v;
      }
      break;
    }
    case Row(u"spacing"): {
      i32 v = 0;
      if (!FindAttribute(kAttrVal)) {
        c.spacing = 0;
      } else if (ReadSignedTwipsMeasure(value, &v)) {
        c.spacing = ClampSpacing(v);
      }
      break;
    }
    case Row(u"w"): {
      u32 v = 0;
      if (!FindAttribute(kAttrVal)) {
        c.scale = kScaleDefault;
      } else if (ReadZoomPercent(value, &v, false)) {
        c.scale = ClampScale(v);
      }
      break;
    }
    case Row(u"highlight"): {
      c.highlight = FindAttribute(kAttrVal) ? HighlightColour(value) : kColorUnset;
      break;
    }
    case Row(u"u"):
      if (FindAttribute(kAttrVal)) {
        const i32 word = FindUnderline(value);
        c.underline = word < 0 ? UnderlineRow(u"single") : static_cast<u32>(word);
      }
      break;
    case Row(u"vertAlign"): {
      const i32 word = FindAttribute(kAttrVal) ? FindVertAlign(value) : -1;
      // Unlike w:u, a missing val resets this property, and an unknown word does too; row 0 sets
      // neither script flag in the flush.
      c.vertAlign = word < 0 ? 0 : static_cast<u32>(word);
      break;
    }
    case Row(u"lang"):
      ReadRunLanguages();
      break;
    case Row(u"shd"):
      ReadShading(c.shading);
      break;
    default:
      break;  // w:kern, w:bdr, w:effect, w:rPrChange, revisions ... are not read
  }
}

void CImport::OnRunStyle() {
  if (importFlags & import_flag::kNoStyles) return;
  if (!HasWordValAttribute()) return;
  const u32 style = FindStyleById(attributeCursor.value);
  // Style 0 means no such style: the format and its style number both stay untouched.
  if (style == 0) return;
  if (const TokenList* list = StyleRunProperties(style)) ApplyRunProps(charFormat, *list, true);
  charFormat.style = style;
}

void CImport::ReadRunFonts() {
  // Attributes are gathered first because ApplyFonts must see a slot's name and theme font
  // together: ascii alone drops the slot's old theme font, ascii with asciiTheme stores both, in
  // whatever order they come.
  FontsReading r;
  while (NextAttribute()) {
    const u32 at = static_cast<u32>(attributeCursor.attributeRow);
    const std::u16string& value = attributeCursor.value;
    if (const i32 slot = FontSlot(at); slot >= 0) {
      r.hasName[slot] = true;
      r.font[slot] = fontList.FindFontByName(value);
    } else if (const i32 themed = ThemeFontSlot(at); themed >= 0) {
      r.hasTheme[themed] = true;
      r.theme[themed] = FindThemeFont(value);
    } else if (at == Attr(u"hint")) {
      const i32 hint = FindFontHint(value);
      r.hasHint = true;
      r.hint = hint < 0 ? 1 : static_cast<u32>(hint);
    }
  }
  ApplyFonts(charFormat, r);
}

void CImport::ReadRunColour() {
  ColourReading r;
  while (NextAttribute()) {
    const u32 at = static_cast<u32>(attributeCursor.attributeRow);
    const std::u16string& value = attributeCursor.value;
    u32 v = 0;
    if (at == Attr(u"val")) {
      // An unreadable val is not recorded, since a recorded one without a theme colour makes
      // ApplyColour drop the run's theme colour, shade and tint.
      if (ReadHexColorOrAuto(value, &v)) {
        r.hasVal = true;
        r.colour = v;
      }
    } else if (at == Attr(u"themeColor")) {
      r.hasTheme = true;
      r.themeColor = ThemeColorIndex(value);
    } else if (at == Attr(u"themeShade")) {
      r.hasShade = true;
      r.shade = ThemeShadeValue(value);
    } else if (at == Attr(u"themeTint")) {
      r.hasTint = true;
      r.tint = ThemeShadeValue(value);
    }
  }
  ApplyColour(charFormat, r);
}

void CImport::ReadRunLanguages() {
  CharFormat& c = charFormat;
  // Resetting first means that a language left out or unreadable ends neutral instead of keeping
  // the one from an earlier w:lang.
  c.lang = c.langEastAsia = c.langBidi = kLanguageNeutral;
  while (NextAttribute()) {
    const i32 slot = LanguageSlot(static_cast<u32>(attributeCursor.attributeRow));
    u32 v = 0;
    if (slot >= 0 && ReadLanguageId(attributeCursor.value, &v)) *LanguageField(c, slot) = v;
  }
}

// ---- the flush

void CImport::FlushCharFormat(u32 kind) {
  // Builds the host format and run from charFormat as it stands at the call, so text must be
  // flushed before the format it was written under changes.
  StoryBuilder& s = *story;
  if (s.TextLength() == s.flushPosition) {
    // A field's run may be empty: while a field is open, or a host field is current
    // (w:pgNum makes one outside any field).
    const bool force = kind == flush_kind::kAlways && (fieldStack.depth != 0 || fieldId != 0 || (s.text.empty() && s.runs.empty()));
    // The last case of force gives a story with neither text nor runs a first run to carry its
    // format.
    if (!force) return;
  }
  if (importFlags & import_flag::kClosingMarkWritten) return;
  // Marks the text so far as covered, so a second flush without new text returns early unless
  // forced.
  s.flushPosition = s.TextLength();

  const CharFormat& c = charFormat;
  const u32 f = c.flags;
  CharacterFormatRecord rec = ChosenFontFormat();
  // Either flag switches bold, italic and size together to their Cs versions: a run with w:rtl and
  // w:b but no w:bCs is not bold.
  const bool complex = (f & (char_flag::kRtl | char_flag::kComplexScript)) != 0;
  const bool bold = complex ? (f & char_flag::kBoldCs) : (f & char_flag::kBold);
  const bool italic = complex ? (f & char_flag::kItalicCs) : (f & char_flag::kItalic);
  // A size beyond the limit would wrap the i16 height.
  const u32 size = std::clamp<u32>(complex ? c.sizeCs : c.size, 1, kHeightLimit);
  // Size 24, which is 12 points, gives -240; the lower clamp of 1 keeps the height from becoming
  // 0.
  rec.SetU16(host_char_format::kHeight, static_cast<u16>(-10 * static_cast<i32>(size)));
  rec.SetU16(host_char_format::kWeight, bold ? kBold : kNormal);
  rec.SetU8(host_char_format::kItalic, italic ? 1 : 0);
  rec.SetU8(host_char_format::kUnderline, HostUnderline(c.underline));
  rec.SetU8(host_char_format::kStrikeOut, (f & (char_flag::kStrike | char_flag::kDoubleStrike)) ? 1 : 0);

  FormatRun& run = pendingRun;
  run = FormatRun{};
  u8 runFlags = 0;
  if (kind == flush_kind::kPlaceholder) {
    run.SetU16(format_run::kSpecialValue, PlaceholderRunWidth());
    s.hasPlaceholder = 1;
  }
  if (kind == flush_kind::kNoteReference) runFlags |= run_flag::kNoteReference;
  // While styles are read, the flush serves the style record alone: the format is kept in
  // flushedCharFormat and the run is not appended.
  const bool readingStyles = (importFlags & import_flag::kReadingStyles) != 0;
  run.SetFormatIndex(AddUniqueCharFormat(s.charFormats, rec, readingStyles));
  if (readingStyles) flushedCharFormat = rec;  // for the style record
  const u16 language = fontSelection.languageId;
  if (language != 0 && language != kLanguageNeutral && language < 0xFFFF) run.SetU16(format_run::kLanguage, language);
  // 64-bit: ten times a position near the i32 limit does not fit 32 bits.
  const i64 shift = std::clamp<i64>(10 * static_cast<i64>(c.position), -kBaselineLimit, kBaselineLimit);
  // The inner cast keeps the sign bits: position -6 becomes -60 and is stored as 65476.
  run.SetU16(format_run::kBaselineShift, static_cast<u16>(static_cast<i16>(shift)));

  u32 textColour = c.colour;
  // ApplyColour unsets the plain colour when it takes a theme colour, so a theme colour that fails
  // to resolve ends as automatic, not as the val given beside it.
  if (textColour == kColorUnset && !ResolveThemeColor(c.themeColor, c.themeShade, c.themeTint, textColour)) {
    textColour = kColorAuto;
  }
  u32 background = c.highlight;
  if (background == kColorUnset) {
    background = ResolveShadingColor(c.shading, kColorNoBackground);
    // Automatic text stays readable on a dark shading; a highlight is left as it is.
    if (textColour == kColorAuto && !readingStyles && background <= 0xFFFFFF) {
      const u64 r = background & 0xFF, g = background >> 8 & 0xFF, b = background >> 16 & 0xFF;
      // The weights add up to 0x01010101, so white gives 255 after the shift. Red is the low byte:
      // pure red gives 76 and leaves the text automatic, pure blue gives 29 and turns it white.
      if (((r * 5036060 + g * 9886846 + b * 1920103) >> 24) <= kDarkLuminance) textColour = kWhiteText;
    }
  }
  run.SetU32(format_run::kTextColor, textColour);
  run.SetU32(format_run::kBackgroundColor, background);
  run.SetU16(format_run::kScale, c.scale);
  // ClampSpacing held the value within 31680 either way, so the i16 cast loses nothing.
  run.SetU16(format_run::kSpacing, static_cast<u16>(static_cast<i16>(c.spacing)));
  // The numbering crosses over: row 1 is subscript with bit 0x02, row 2 superscript with bit 0x01.
  if (c.vertAlign == 1) runFlags |= run_flag::kSubscript;
  if (c.vertAlign == 2) runFlags |= run_flag::kSuperscript;
  if (f & char_flag::kCaps) {
    runFlags |= run_flag::kCaps;
  } else if (f & char_flag::kSmallCaps) {
    runFlags |= run_flag::kSmallCaps;
  }
  run.SetU8(format_run::kFlags, runFlags);
  if (fieldId != 0) {
    StampFieldRun(run);
    // The first attribute byte also marks links in a table of contents (0x08), and runs
    // that proofing skips or whose box or list result is hidden (0x01).
    u8 attrA = runAttrA;
    // The bits go into a copy, so runAttrA does not carry them into the next run.
    if ((importFlags & import_flag::kTocRange) && fieldKind == field_kind::kLocalLink) attrA |= 0x08;
    if ((f & char_flag::kNoProof) || (fieldStateFlags & field_state_flag::kMarkRuns)) attrA |= 0x01;
    run.SetU8(format_run::kFieldFlags, attrA);
  }

  if (!(importFlags & import_flag::kNoStyles)) {
    u32 style = c.style;
    // A run without a character style of its own is stamped with the style of its paragraph.
    if (style == 0 || style == DefaultCharacterStyle()) style = CurrentParagraphStyle();
    run.SetU16(format_run::kStyleNumber, StyleHostNumber(style));
  }
  // No revision reader exists: no insertion or deletion is open to stretch.
  if (!readingStyles) s.AppendFormatRun(run);
}

}  // namespace qo
