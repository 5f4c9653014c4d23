// Run properties: w:rPr written from a font descriptor and run attributes as their
// differences from the paragraph's and the run's styles; shading, sizes and the
// language tags every run shares through the root's cache.
#include "export/runprops.h"

#include "export/exporter.h"
#include "foundation/codepages.h"
#include "foundation/vocabulary/builtinstyles.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Writes run formatting as the difference between two CharProps values, one for what the run shows
// and one for what its styles already give. WriteRunProperties fills the first from a descriptor
// plus either a style record's attributes or the current run's, and the second from the paragraph
// style with the character style laid over it. A property is then written when the mask allows it
// and the styles do not already supply the same value. Language tags are cached in the root
// exporter, so the exporters that share a root share the lookups.
const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr u8 kCharsetHebrew = 177;
constexpr u8 kCharsetArabic = 178;
constexpr u16 kBoldWeight = 700;

// What one side of the comparison shows.
struct CharProps {
  // Counts from 1 in the root's font table; 0 means that no font entry is known.
  u32 fontIndex = 0;
  bool rtl = false;
  u32 size = 0;
  bool bold = false;
  bool italic = false;
  u8 underline = 0;
  bool strike = false;
  RunAttributes a;
};

bool IsRightToLeftCharset(u8 charset) { return charset == kCharsetHebrew || charset == kCharsetArabic; }

// The font index is passed in because the descriptor holds no index into the export's font table.
// Direction is derived from the charset: 177 and 178 count as right to left.
CharProps PropsOf(const u8* d, const RunAttributes& a, u32 fontIndex) {
  CharProps p;
  p.fontIndex = fontIndex;
  p.rtl = IsRightToLeftCharset(d[host_char_format::kCharset]);
  p.size = RunSizeHalfPoints(LoadI16(d + host_char_format::kHeight));
  // Just the exact weight 700 counts as bold; 600 or 900 does not.
  p.bold = LoadU16(d + host_char_format::kWeight) == kBoldWeight;
  p.italic = d[host_char_format::kItalic] != 0;
  p.underline = d[host_char_format::kUnderline];
  p.strike = d[host_char_format::kStrikeOut] != 0;
  p.a = a;
  return p;
}

// A character style's marked properties replace the paragraph style's.
void Overlay(CharProps& to, const CharProps& from, u32 mask) {
  // Direction moves together with the font because it is derived from the charset of the same
  // descriptor.
  if (mask & run_mask::kFonts) {
    to.fontIndex = from.fontIndex;
    to.rtl = from.rtl;
  }
  if (mask & run_mask::kSize) to.size = from.size;
  if (mask & run_mask::kBold) to.bold = from.bold;
  if (mask & run_mask::kItalic) to.italic = from.italic;
  if (mask & run_mask::kUnderline) to.underline = from.underline;
  if (mask & run_mask::kStrike) to.strike = from.strike;
  if (mask & run_mask::kPosition) to.a.baselineOffset = from.a.baselineOffset;
  if (mask & run_mask::kColour) to.a.textColour = from.a.textColour;
  if (mask & run_mask::kShading) to.a.shading = from.a.shading;
  if (mask & run_mask::kLanguage) to.a.language = from.a.language;
  // One byte carries two independent groups, vertical alignment in the low half and caps in the
  // high half, so each mask bit replaces its own half. With to at 0x11 and from at 0x02, this line
  // gives 0x12 and all caps survives.
  if (mask & run_mask::kVerticalAlign) to.a.effects = static_cast<u8>((to.a.effects & 0xF0) | (from.a.effects & 0x0F));
  if (mask & run_mask::kCaps) to.a.effects = static_cast<u8>((to.a.effects & 0x0F) | (from.a.effects & 0xF0));
  if (mask & run_mask::kSpacing) to.a.spacing = from.a.spacing;
  if (mask & run_mask::kScale) to.a.scale = from.a.scale;
}

bool HasFaceName(const u8* d) {
  return LoadU16(d + char_format_record::kFaceName) != 0 || d[host_char_format::kFaceName] != 0;
}

DomNode* Child(DomNode* parent, u32 row) { return AppendElement(parent, row, u"w", kW); }

// An element without w:val means on. Off has to be spelled out, because leaving the element away
// would let the style's setting show through.
DomNode* Toggle(DomNode* parent, u32 row, bool on) {
  DomNode* e = Child(parent, row);
  if (!on) SetAttribute(*e->element, u"w:val", u"off");
  return e;
}

std::u16string_view UnderlineWord(u8 underline) {
  // Bit 0x4 is tested first and wins over the others, so 5 gives "words". The remaining values
  // must match exactly; 3, for example, falls to "none".
  if (underline & 0x4) return u"words";
  switch (underline) {
    case 1: return u"single";
    case 2: return u"double";
    case 8: return u"wave";
    default: return u"none";
  }
}

}  // namespace

// For a real colour the returned view points into out, so the buffer has to live until the view
// has been used.
std::u16string_view ColourText(u32 colour, char16_t (&out)[8]) {
  if (colour == kColorAuto || colour == kColorNoBackground || colour == kColorNoPage || colour == 0xFF000000)
    return u"auto";
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  // Red sits in the lowest byte, so 0x00112233 is written as "332211".
  const u8 bytes[3] = {static_cast<u8>(colour), static_cast<u8>(colour >> 8), static_cast<u8>(colour >> 16)};
  for (u32 i = 0; i < 3; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0xF];
  }
  out[6] = 0;
  return std::u16string_view(out, 6);
}

void CExport::WriteShading(DomNode* parent, u32 colour) {
  DomNode* shd = Child(parent, ElementRow(u"shd"));
  char16_t text[8];
  SetAttribute(*shd->element, u"w:val", u"clear");
  SetAttribute(*shd->element, u"w:color", u"auto");
  // A value with anything in its top byte is not a plain colour and becomes "auto"; the default
  // shading 0x50000000 takes this path.
  SetAttribute(*shd->element, u"w:fill", colour < 0x1000000 ? ColourText(colour, text) : u"auto");
}

void CExport::WriteRunSize(DomNode* element, i32 height) {
  if (!element) return;
  DomNode* rPr = Child(element, ElementRow(u"rPr"));
  // Twentieths of a point divided by 10 give half-points, so -240 becomes 24. Unlike
  // RunSizeHalfPoints this accepts positive heights and truncates: -245 gives 24 here and 25
  // there.
  SetAttributeUInt(*Child(rPr, ElementRow(u"sz"))->element, u"w:val", static_cast<u32>(height < 0 ? -height : height) / 10);
}

// The result is "x-none" for language 0, null for an identifier without a locale name, and
// otherwise the cached tag. The pointer can refer into languageTags, so it must be used before
// another call adds an entry and moves the vector.
const std::u16string* CExport::WriteLanguage(u16 lcid) {
  static const std::u16string kNoLanguage = u"x-none";
  if (lcid == 0) return &kNoLanguage;
  CExport& r = *root;
  std::vector<LanguageTag>& tags = r.languageTags;
  const LanguageTag* hit = nullptr;
  // Neighbouring runs tend to share a language, so the last hit is tried before the scan.
  if (r.lastLanguageTag < tags.size() && tags[r.lastLanguageTag].lcid == lcid) {
    hit = &tags[r.lastLanguageTag];
  } else {
    for (size_t i = tags.size(); i-- > 0;) {
      if (tags[i].lcid != lcid) continue;
      r.lastLanguageTag = static_cast<u32>(i);
      hit = &tags[i];
      break;
    }
  }
  if (!hit) {
    std::u16string tag;
    if (!LcidToLocaleName(lcid, tag)) tag.clear();
    // A failed lookup is stored as an empty tag, so the same identifier is not looked up again.
    tags.push_back({std::move(tag), lcid});
    r.lastLanguageTag = static_cast<u32>(tags.size() - 1);
    hit = &tags.back();
  }
  return hit->tag.empty() ? nullptr : &hit->tag;
}

RunAttributes CExport::CurrentRunAttributes() const {
  RunAttributes a;
  if (currentRun.start == 0) return a;  // no run of the block is current
  // The shift was loaded as an unsigned 16-bit value; the cast brings its sign back, so 0xFFF4
  // becomes -12.
  a.baselineOffset = static_cast<i16>(currentRun.hostValue);
  a.textColour = currentRun.color;
  a.shading = currentRun.color2;
  a.language = currentRun.extensionWord;
  // Bit 16 is the lowest bit of the first extension byte that BuildRunList packs into fieldFlags.
  a.noProof = (currentRun.fieldFlags >> 16) & 0x1;
  a.scale = currentRun.scale;
  a.spacing = currentRun.spacing;
  a.effects = currentRun.effects;
  return a;
}

// The current run's descriptor is recognised by its address and answered from the block's indexes.
// Other descriptors go through FindOrAddFont, or give 0 when they carry no face name.
u32 CExport::RunFontIndex(const u8* descriptor) {
  // The block's formats were registered when the block began.
  if (descriptor == currentCharFormat.data() && currentRun.formatIndex >= 1 &&
      currentRun.formatIndex <= blockFontIndexes.size())
    return blockFontIndexes[currentRun.formatIndex - 1];
  return HasFaceName(descriptor) ? FindOrAddFont(descriptor, false) : 0;
}

// Returns 0 when there is no element or descriptor and 1 otherwise, even if nothing was written;
// BeginRun therefore discards an empty w:rPr afterwards.
u32 CExport::WriteRunProperties(DomNode* rPr, const u8* d, const StyleTableEntry* styleRecord,
                                const StyleTableEntry* compareStyle) {
  if (!rPr || !d) return 0;
  u32 mask = kRunPropertiesAll;
  CharProps run;
  bool noProof = false;
  const StyleTableEntry* paragraphStyle = compareStyle;
  const StyleTableEntry* characterStyle = nullptr;
  if (styleRecord) {
    if (styleRecord->type == kStyleTypeCharacter) mask = styleRecord->propertyMask;
    run = PropsOf(d, styleRecord->attributes, styleRecord->fontIndex);
  } else {
    const RunAttributes a = CurrentRunAttributes();
    noProof = a.noProof;
    run = PropsOf(d, a, RunFontIndex(d));
    // Just a run falls back to the current paragraph style. A style record passed without a
    // compareStyle has nothing to be compared with and writes what its mask allows.
    if (!paragraphStyle) paragraphStyle = StyleEntry(currentStyle);
    const StyleTableEntry* c = StyleEntry(currentRun.styleEntry);
    if (c && c->type == kStyleTypeCharacter) characterStyle = c;
  }

  // S: what the styles show. A property no style gives is always written.
  CharProps s;
  bool compare = false;
  u32 known = 0;
  if (paragraphStyle) {
    s = PropsOf(paragraphStyle->charFormat.data(), paragraphStyle->attributes, paragraphStyle->fontIndex);
    // When the given style is not a paragraph style, its values are loaded but do not suppress
    // anything, unless a character style turns the comparison on below.
    compare = paragraphStyle->type == kStyleTypeParagraph;
    known = kRunPropertiesAll;
  }
  if (characterStyle) {
    Overlay(s, PropsOf(characterStyle->charFormat.data(), characterStyle->attributes, characterStyle->fontIndex),
            characterStyle->propertyMask);
    compare = true;
    known |= characterStyle->propertyMask;
  }
  // Without any style there is no direction to inherit, so this is false and w:rtl is written
  // explicitly, on or off.
  const bool sameDirection = (paragraphStyle || characterStyle) && run.rtl == s.rtl;
  // The mask has the last word. Past it, a property is written if nothing is compared, if no style
  // gives it, or if the values differ.
  auto wanted = [&](u32 bit, bool differs) { return (mask & bit) && (!compare || !(known & bit) || differs); };

  if (characterStyle)
    SetAttribute(*Child(rPr, ElementRow(u"rStyle"))->element, u"w:val", StyleId(*characterStyle));

  const FontTable& fontTable = root->fontTable;
  // A right-to-left run can get its font even when the mask leaves fonts out, and a change of
  // direction writes the font although the index equals the style's.
  if (HasFaceName(d) && run.fontIndex >= 1 && run.fontIndex <= fontTable.entries.size() &&
      ((mask & run_mask::kFonts) || run.rtl) &&
      (!compare || !(known & run_mask::kFonts) || !sameDirection || run.fontIndex != s.fontIndex)) {
    const std::u16string& name = fontTable.entries[run.fontIndex - 1].name;
    DomNode* fonts = Child(rPr, ElementRow(u"rFonts"));
    for (std::u16string_view slot : {u"w:ascii", u"w:hAnsi", u"w:eastAsia", u"w:cs"})
      SetAttribute(*fonts->element, slot, name);
  }
  const bool bold = wanted(run_mask::kBold, run.bold != s.bold);
  if (bold) Toggle(rPr, ElementRow(u"b"), run.bold);
  // The complex-script twin follows the plain element, and is also written for a right-to-left run
  // whose plain value matches the style, since such text takes its formatting from the twin.
  if (bold || run.rtl) Toggle(rPr, ElementRow(u"bCs"), run.bold);
  const bool italic = wanted(run_mask::kItalic, run.italic != s.italic);
  if (italic) Toggle(rPr, ElementRow(u"i"), run.italic);
  if (italic || run.rtl) Toggle(rPr, ElementRow(u"iCs"), run.italic);
  const u8 e = run.a.effects;
  // The exclusive or isolates the one bit that differs. A run at 0x10 over a style at 0x20 writes
  // caps on and, in the next line, smallCaps off.
  if (wanted(run_mask::kCaps, (e ^ s.a.effects) & kEffectAllCaps)) Toggle(rPr, ElementRow(u"caps"), e & kEffectAllCaps);
  if (wanted(run_mask::kCaps, (e ^ s.a.effects) & kEffectSmallCaps)) Toggle(rPr, ElementRow(u"smallCaps"), e & kEffectSmallCaps);
  if (wanted(run_mask::kStrike, run.strike != s.strike)) Toggle(rPr, ElementRow(u"strike"), run.strike);
  if (noProof) Child(rPr, ElementRow(u"noProof"));
  if (wanted(run_mask::kColour, run.a.textColour != s.a.textColour)) {
    char16_t text[8];
    SetAttribute(*Child(rPr, ElementRow(u"color"))->element, u"w:val", ColourText(run.a.textColour, text));
  }
  if (wanted(run_mask::kSpacing, run.a.spacing != s.a.spacing))
    SetAttributeInt(*Child(rPr, ElementRow(u"spacing"))->element, u"w:val", run.a.spacing);
  if (wanted(run_mask::kScale, run.a.scale != s.a.scale))
    SetAttributeUInt(*Child(rPr, ElementRow(u"w"))->element, u"w:val", run.a.scale);
  const i32 position = PositionHalfPoints(run.a.baselineOffset);
  // Compared after rounding, since offsets of 12 and 14 twips both become 1 half-point and would
  // give a pointless element.
  if (wanted(run_mask::kPosition, position != PositionHalfPoints(s.a.baselineOffset)))
    SetAttributeInt(*Child(rPr, ElementRow(u"position"))->element, u"w:val", position);
  // A format without a height has no size to write.
  const bool size = run.size != 0 && wanted(run_mask::kSize, run.size != s.size);
  if (size) SetAttributeUInt(*Child(rPr, ElementRow(u"sz"))->element, u"w:val", run.size);
  if (run.size != 0 && (size || run.rtl)) SetAttributeUInt(*Child(rPr, ElementRow(u"szCs"))->element, u"w:val", run.size);
  // Underline is not symmetric: a run without it writes "none" just to cancel an underline that a
  // style is known to give, even where other properties would be written in full.
  if (mask & run_mask::kUnderline) {
    if (run.underline != 0 ? wanted(run_mask::kUnderline, run.underline != s.underline)
                           : compare && (known & run_mask::kUnderline) && s.underline != 0)
      SetAttribute(*Child(rPr, ElementRow(u"u"))->element, u"w:val", UnderlineWord(run.underline));
  }
  if (wanted(run_mask::kShading, run.a.shading != s.a.shading)) WriteShading(rPr, run.a.shading);
  if (wanted(run_mask::kVerticalAlign, (e ^ s.a.effects) & 0x0F)) {
    std::u16string_view word = u"baseline";
    if (e & kEffectSuperscript) word = u"superscript";
    else if (e & kEffectSubscript) word = u"subscript";
    SetAttribute(*Child(rPr, ElementRow(u"vertAlign"))->element, u"w:val", word);
  }
  if (!sameDirection) Toggle(rPr, ElementRow(u"rtl"), run.rtl);
  if (wanted(run_mask::kLanguage, run.a.language != s.a.language)) {
    // A language without a tag leaves the element out rather than writing an empty value.
    if (const std::u16string* tag = WriteLanguage(run.a.language)) {
      DomNode* lang = Child(rPr, ElementRow(u"lang"));
      for (std::u16string_view slot : {u"w:val", u"w:eastAsia", u"w:bidi"}) SetAttribute(*lang->element, slot, *tag);
    }
  }
  return 1;
}

}  // namespace qo
