// Paragraph properties: w:pPr written from the in-memory paragraph format as its
// differences from the paragraph's style, and the building of that format from a
// block's stored formats and from style records.
#include "export/paraprops.h"

#include <cstring>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "hostdoc/formats.h"
#include "foundation/valuetables/valuetables.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/bytes.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

// Turns a paragraph's format into the children of w:pPr, leaving out most of what its style
// already says. LoadParagraphFormat expands one stored format of the current block into
// paragraphFormat and derives its two colours; WriteParagraphProperties reads those members and
// compares them with a style entry, so loading has to come first. StyleParagraphFormat builds the
// same layout from a style record, which lets both sides be compared at the same offsets. Tab
// stops need more than that and go through the stop helpers on local copies.
const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr size_t kBlockStopSize = host_para_format::kTabSize;
constexpr u32 kStopCount = para_format_record::kTabCount;
constexpr u16 kListKindNone = 1;
constexpr u16 kListKindLast = 7;
constexpr u32 kMaxLineTwips = 31680;
constexpr u32 kMaxBorderSize = 255;
constexpr u32 kMaxBorderSpace = 31;
constexpr u32 kBorderSpaceCap = 610;  // twips from which the space is the largest
constexpr u8 kBorderFlagIgnored = 0x10;  // bit 4 does not show

// Both format builders copy these 20 bytes with one memcpy. In a block the stops follow directly,
// in memory the list extension does, so a shifted offset would mix stop bytes into the attributes.
static_assert(kParaAttributeBytes == 20);
static_assert(host_para_format::kTabs == kParaAttributeBytes);

u16 Flags(const u8* f) { return LoadU16(f + para_format_record::kFlags); }
bool HasList(const u8* f) {
  const u16 kind = LoadU16(f + para_format_record::kExtension + host_para_format_ext::kListKind);
  return kind > kListKindNone && kind <= kListKindLast;
}
bool IsRightToLeft(const u8* f) { return Flags(f) & para_flag::kRightToLeft; }

DomNode* Child(DomNode* parent, u32 row) { return AppendElement(parent, row, u"w", kW); }
void SetOff(DomNode* e) { SetAttribute(*e->element, u"w:val", u"off"); }

// Swaps left and right stops, as a right-to-left paragraph counts them from the other side.
void MirrorStops(u8* f) {
  for (u32 i = 0; i < kStopCount; ++i) {
    TabStop s = GetTabStop(f, i);
    if (s.kind == kTabLeft) s.kind = kTabRight;
    else if (s.kind == kTabRight) s.kind = kTabLeft;
    SetTabStop(f, i, s);
  }
}

void ResetStopsFrom(u8* f, u32 first) {
  for (u32 i = first; i < kStopCount; ++i) SetTabStop(f, i, TabStop{});
}

// The position takes the top 16 bits, so packed values order by position first. A right stop at
// 720 with leader 1 becomes 0x02D00201; the writer undoes this with the same shifts.
u32 PackStop(const TabStop& s) { return (static_cast<u32>(s.position) << 16) | (static_cast<u32>(s.kind) << 8) | s.leader; }

std::u16string_view TabKindWord(u8 kind) {
  switch (kind) {
    case kTabRight:
    case kTabTextWidth: return u"right";
    case kTabCenter: return u"center";
    case kTabDecimal: return u"decimal";
    case kTabClear: return u"clear";
    default: return u"left";
  }
}

// Converts twips to the eighths of a point that w:sz counts in: 20 twips give 20 * 8 / 20 = 8.
// Widths 1 to 3 give 1 directly, as 1 twip would otherwise round to 0. From 639 twips on the
// result stays at 255.
u32 BorderSize(u32 width) {
  if (width == 0) return 0;
  if (width < 4) return 1;
  const i32 size = MulDiv(static_cast<i32>(width), 8, 20);
  return size < 0 || static_cast<u32>(size) > kMaxBorderSize ? kMaxBorderSize : static_cast<u32>(size);
}

// Rounds twips to whole points: 29 gives 39 / 20 = 1, 30 gives 40 / 20 = 2. At 609 the result is
// 30, so the cap of 31 joins on without a jump.
u32 BorderSpace(u32 space) { return space < kBorderSpaceCap ? (space + 10) / 20 : kMaxBorderSpace; }

}  // namespace

TabStop GetTabStop(const u8* format, u32 i) {
  const u8* p = format + para_format_record::kTabs + i * para_format_record::kTabSize;
  return TabStop{p[0], p[1], LoadU16(p + 2)};
}

void SetTabStop(u8* format, u32 i, const TabStop& stop) {
  u8* p = format + para_format_record::kTabs + i * para_format_record::kTabSize;
  p[0] = stop.leader;
  p[1] = stop.kind;
  StoreU16(p + 2, stop.position);
}

void ReadParagraphListAttributes(u8* out, const u8* source) {
  if (!source) {
    std::memset(out, 0, host_para_format_ext::kSize);
    StoreU16(out + host_para_format_ext::kListKind, kListKindNone);
    StoreU32(out + host_para_format_ext::kBorderColor, kColorAuto);
    StoreU32(out + host_para_format_ext::kBackgroundColor, kColorNoBackground);
    return;
  }
  std::memcpy(out, source, host_para_format_ext::kSize);
  const u16 kind = LoadU16(out + host_para_format_ext::kListKind);
  if (kind == 0 || kind > kListKindLast) {
    // Clears only what lies ahead of the border colour, so nothing of an invalid list remains
    // while the colours, which do not depend on the list, are kept.
    std::memset(out, 0, host_para_format_ext::kBorderColor);
    StoreU16(out + host_para_format_ext::kListKind, kListKindNone);
  }
}

// Widens the stored form: the attribute bytes go over unchanged, and each three-byte stop becomes
// four bytes, with its leader taken from a separate table that also holds the outline level.
// Without that table both are 0. The caller must have checked n.
void BlockParagraphFormat(u8* out, const u8* formats, const u8* extensions, const u8* leaders, u32 n) {
  const u8* f = formats + static_cast<size_t>(n) * host_para_format::kSize;
  std::memset(out, 0, para_format_record::kSize);
  std::memcpy(out, f, kParaAttributeBytes);
  ReadParagraphListAttributes(out + para_format_record::kExtension,
                              extensions ? extensions + static_cast<size_t>(n) * host_para_format_ext::kSize : nullptr);
  const u8* g = leaders ? leaders + static_cast<size_t>(n) * host_tab_leaders::kSize : nullptr;
  for (u32 i = 0; i < kStopCount; ++i) {
    const u8* s = f + host_para_format::kTabs + i * kBlockStopSize;
    SetTabStop(out, i, TabStop{g ? g[host_tab_leaders::kLeaders + i] : u8{0}, s[0], LoadU16(s + 1)});
  }
  out[para_format_record::kOutlineLevel] = g ? g[host_tab_leaders::kOutlineLevel] : 0;
}

void StyleParagraphFormat(u8* out, const u8* attributes, const u8* stops, const u8* listExtension,
                          const u8* packedLeaders, u8 outlineLevel) {
  std::memset(out, 0, para_format_record::kSize);
  std::memcpy(out, attributes, kParaAttributeBytes);
  ReadParagraphListAttributes(out + para_format_record::kExtension, listExtension);
  for (u32 i = 0; i < kStopCount; ++i) {
    const u8* s = stops + i * kBlockStopSize;
    const u8 packed = packedLeaders[i / 2];
    // Two leaders share a byte: stop 4 takes the low nibble of byte 2 and stop 5 its high nibble,
    // counting from 0.
    const u8 leader = (i % 2 == 0) ? (packed & 0x0F) : static_cast<u8>(packed >> 4);
    SetTabStop(out, i, TabStop{leader, s[0], LoadU16(s + 1)});
  }
  out[para_format_record::kOutlineLevel] = outlineLevel;
}

u32 CountTabStops(u8* format) {
  for (u32 i = 0; i < kStopCount; ++i) {
    const TabStop s = GetTabStop(format, i);
    if (s.position == kTabUnused) return i;
    // A text-width stop ends the count: with ordinary stops at 0 and 1 and this one at 2, stops 2
    // and up are reset and 2 is returned. The format changes in place, so a caller that still
    // needs the stop must pass a copy.
    if (s.kind == kTabTextWidth) {
      ResetStopsFrom(format, i);
      return i;
    }
  }
  return kStopCount;
}

u32 FindTabStop(const u8* format, const TabStop& stop) {
  u32 found = 0;
  for (u32 i = 0; i < kStopCount; ++i) {
    const TabStop s = GetTabStop(format, i);
    if (s.position == stop.position) {
      if (s.kind == stop.kind && s.leader == stop.leader) return 1;
      found = 2;
    }
    if (s.kind == kTabTextWidth) break;
  }
  return found;
}

void CExport::LoadParagraphFormat(u32 index) {
  const CBlockReader& r = *blockReader;
  const u8* formats = r.Section(kSecParaFormats);
  // Format indexes count from 1, hence the - 1 below. The check must come before
  // BlockParagraphFormat, which computes its row address from n without a bound of its own.
  if (index == 0 || index > r.paraFormatCount || !formats) ThrowCorruptData();
  const u8* extensions = (r.sectionFlags & section_flag::kParaFormatExt) ? r.Section(kSecParaFormatExt) : nullptr;
  const u8* leaders = (r.sectionFlags2 & section_flag2::kTabLeaders) ? r.Section(kSecTabLeaders) : nullptr;
  BlockParagraphFormat(paragraphFormat.data(), formats, extensions, leaders, index - 1);
  SetParagraphColours(paragraphFormat.data(), &paragraphBorderColour, &paragraphShading);
}

void SetParagraphColours(const u8* format, u32* borderColour, u32* shading) {
  *borderColour = 0xFF000000;
  *shading = 0xFF000000;
  if (!(format[kColourFlags] & kColourFromExtension)) return;
  const u32 b = LoadU32(format + para_format_record::kBorderColor);
  const u32 s = LoadU32(format + para_format_record::kBackgroundColor);
  *borderColour = b >= 0x1000000 ? 0xFF000000 : b;
  *shading = s >= 0x1000000 ? 0xFF000000 : s;
}

// Gives the width a text-width stop spans. sectionCursor counts from 1; when it points at no
// section the first one serves, and without sections the page width less its margins. The result
// can be zero or negative, which the caller has to handle.
i32 CExport::AvailableTabWidth() const {
  // No table is open until the table writer comes, so the section decides.
  if (sectionCursor >= 1 && sectionCursor <= sections.size()) return sections[sectionCursor - 1].textWidth;
  if (!sections.empty()) return sections[0].textWidth;
  return static_cast<i32>(pageWidth) - marginLeft - marginRight;
}

// The steps follow the order the schema sets for children of w:pPr, so they must not be
// rearranged. A null compareStyle means the current style; if that has no entry either, there is
// nothing to compare with and the defaults are spelled out as well. Returns 0 for a null pPr,
// otherwise 1, even when nothing was written.
u32 CExport::WriteParagraphProperties(DomNode* pPr, i32, const StyleTableEntry* compareStyle) {
  if (!pPr) return 0;
  if (!compareStyle) compareStyle = StyleEntry(currentStyle);
  const bool hasStyle = compareStyle != nullptr;
  const u8* p = paragraphFormat.data();
  const u8* s = hasStyle ? compareStyle->paragraphFormat.data() : nullptr;
  const u16 pf = Flags(p);
  const u16 sf = hasStyle ? Flags(s) : 0;

  // 1. Keep and break flags: on against no style or a style without them, "off"
  // against a style that has them.
  auto toggle = [&](u32 row, u16 bit) {
    if ((pf & bit) && !(sf & bit)) Child(pPr, row);
    else if (!(pf & bit) && (sf & bit)) SetOff(Child(pPr, row));
  };
  toggle(ElementRow(u"keepNext"), para_flag::kKeepNext);
  toggle(ElementRow(u"keepLines"), para_flag::kKeepLines);
  toggle(ElementRow(u"pageBreakBefore"), para_flag::kPageBreakBefore);

  // 2. Widow control.
  const bool widow = pf & para_flag::kWidowControl;
  // The mask covers three bits, so both sides are reduced to bool first: 0x20 in the paragraph and
  // 0x80 in the style are both "on" and write nothing.
  if (!hasStyle || widow != static_cast<bool>(sf & para_flag::kWidowControl))
    SetAttribute(*Child(pPr, ElementRow(u"widowControl"))->element, u"w:val", widow ? u"on" : u"off");

  // 3. List membership; a paragraph without a list leaves its style's list with numId 0.
  const bool listed = HasList(p);
  if (listed || (hasStyle && HasList(s))) {
    DomNode* numPr = Child(pPr, ElementRow(u"numPr"));
    SetAttributeUInt(*Child(numPr, ElementRow(u"ilvl"))->element, u"w:val", listed ? paragraphListLevel : 0);
    SetAttributeUInt(*Child(numPr, ElementRow(u"numId"))->element, u"w:val", listed ? paragraphNumId : 0);
  }

  // 4. Borders.
  const u8 pb = p[para_format_record::kBorderFlags];
  const u8 sb = hasStyle ? s[para_format_record::kBorderFlags] : 0;
  const u16 pw = LoadU16(p + para_format_record::kBorderWidth);
  const u16 ps = LoadU16(p + host_para_format::kBorderDistance);
  bool borders = false;
  if (!hasStyle) {
    borders = pb & kBorderSides;
  } else if ((pb | sb) & kBorderSides) {
    // Any difference rewrites the whole element. XOR leaves the flag bits that differ: 0x14
    // against 0x04 gives 0x10, which is masked out and counts as equal. When neither has a side,
    // nothing would show and nothing is compared.
    borders = compareStyle->borderColour != paragraphBorderColour || ((pb ^ sb) & ~kBorderFlagIgnored) ||
              pw != LoadU16(s + para_format_record::kBorderWidth) ||
              ps != LoadU16(s + host_para_format::kBorderDistance);
  }
  if (borders) {
    DomNode* pBdr = Child(pPr, ElementRow(u"pBdr"));
    char16_t colour[8];
    const std::u16string_view colourText = ColourText(paragraphBorderColour, colour);
    auto line = [&](DomNode* e) {
      SetAttribute(*e->element, u"w:val", (pb & kBorderDouble) ? u"double" : u"single");
      if (const u32 sz = BorderSize(pw)) SetAttributeUInt(*e->element, u"w:sz", sz);
      SetAttributeUInt(*e->element, u"w:space", BorderSpace(ps));
      SetAttribute(*e->element, u"w:color", colourText);
    };
    constexpr std::pair<u32, u8> sides[] = {{ElementRow(u"top"), kBorderTop},
                                           {ElementRow(u"left"), kBorderLeft},
                                           {ElementRow(u"bottom"), kBorderBottom},
                                           {ElementRow(u"right"), kBorderRight}};
    // Sides the paragraph lacks are written as "none", otherwise the style's border on that side
    // would come through.
    for (const auto& [row, bit] : sides) {
      DomNode* e = Child(pBdr, row);
      if (pb & bit) line(e);
      else SetAttribute(*e->element, u"w:val", u"none");
    }
    const bool allSidesBoxed = (pb & kBorderSides) == kBorderSides && (pb & kBorderBox);
    // A top or bottom border also brings the line between paragraphs, unless all four sides form a
    // box: flags 0x0C write it, 0x8F do not. The second branch then cancels the line when the
    // style has sides without the box flag.
    if ((pb & kBorderSides) && (pb & (kBorderTop | kBorderBottom)) && !allSidesBoxed) {
      line(Child(pBdr, ElementRow(u"between")));
    } else if ((sb & kBorderSides) && !(sb & kBorderBox)) {
      SetAttribute(*Child(pBdr, ElementRow(u"between"))->element, u"w:val", u"nil");
    }
  }

  // 5. Shading.
  if (!hasStyle || compareStyle->shading != paragraphShading) WriteShading(pPr, paragraphShading);

  // 6. Tab stops: the paragraph's own that the style lacks, then clear stops for the
  // style's stops the paragraph does not have at all.
  std::array<u8, para_format_record::kSize> own;
  // The stops are mirrored, replaced and reset below, so this works on copies and leaves
  // paragraphFormat and the style entry as they were.
  std::memcpy(own.data(), p, own.size());
  std::array<u8, para_format_record::kSize> styleStops;
  if (hasStyle) std::memcpy(styleStops.data(), s, styleStops.size());
  else ResetStopsFrom(styleStops.data(), 0);
  const bool rtl = IsRightToLeft(p);
  // Each list is mirrored by its own direction, which puts both in the same terms even when only
  // one of them is right-to-left.
  if (rtl) MirrorStops(own.data());
  if (hasStyle && IsRightToLeft(s)) MirrorStops(styleStops.data());
  tabScratch.clear();
  for (u32 i = 0; i < kStopCount; ++i) {
    TabStop t = GetTabStop(own.data(), i);
    if (t.position == kTabUnused) break;
    const bool textWidth = t.kind == kTabTextWidth;
    if (textWidth) {
      const i32 width = AvailableTabWidth();
      // Without a usable width this stop and those behind it leave the copy, so the clearing loop
      // does not take them for stops the paragraph has.
      if (width <= 0) {
        ResetStopsFrom(own.data(), i);
        break;
      }
      // The cap of 0x7FFE keeps a very wide column from producing the unused marker 0x7FFF.
      // Mirroring is already done and skips this kind, so the right-to-left case is set here.
      t.position = static_cast<u16>(width > kTabUnused - 1 ? kTabUnused - 1 : width);
      t.kind = rtl ? kTabLeft : kTabRight;
      SetTabStop(own.data(), i, t);
      ResetStopsFrom(own.data(), i + 1);
    }
    if (!hasStyle || FindTabStop(styleStops.data(), t) != 1) AddTabStop(tabScratch, PackStop(t), false);
    if (textWidth) break;
  }
  for (u32 i = 0; hasStyle && i < kStopCount; ++i) {
    const TabStop t = GetTabStop(styleStops.data(), i);
    if (t.position == kTabUnused) break;
    // Only 0 leads to a clear stop. With a left stop at 720 in the style and a right one there in
    // the paragraph, FindTabStop gives 2: the right stop is already in the list and takes the
    // style's place.
    if (FindTabStop(own.data(), t) == 0) AddTabStop(tabScratch, PackStop(TabStop{0, kTabClear, t.position}), false);
    if (t.kind == kTabTextWidth) break;
  }
  if (!tabScratch.empty()) {
    DomNode* tabs = Child(pPr, ElementRow(u"tabs"));
    for (u32 packed : tabScratch) {
      DomNode* tab = Child(tabs, ElementRow(u"tab"));
      SetAttribute(*tab->element, u"w:val", TabKindWord(static_cast<u8>(packed >> 8)));
      const u8 leader = static_cast<u8>(packed);
      if (leader >= kHostLeaderDots && leader <= kHostLeaderUnderscore)
        SetAttribute(*tab->element, u"w:leader", TabLeaderTable[TabLeaderToIndex(leader)]);
      SetAttributeUInt(*tab->element, u"w:pos", packed >> 16);
    }
  }

  // 7. Direction.
  if (!hasStyle || rtl != IsRightToLeft(s)) {
    if (rtl) Child(pPr, ElementRow(u"bidi"));
    else if (hasStyle) SetOff(Child(pPr, ElementRow(u"bidi")));
  }

  // 8. Spacing.
  const u16 before = LoadU16(p + host_para_format::kSpaceBefore);
  const u16 after = LoadU16(p + host_para_format::kSpaceAfter);
  const u16 lineValue = LoadU16(p + para_format_record::kLineSpacing);
  const bool exact = pf & para_flag::kExactLine;
  const bool sameBefore = hasStyle && before == LoadU16(s + host_para_format::kSpaceBefore);
  const bool sameAfter = hasStyle && after == LoadU16(s + host_para_format::kSpaceAfter);
  const bool sameLine = hasStyle && lineValue == LoadU16(s + para_format_record::kLineSpacing) &&
                        exact == static_cast<bool>(sf & para_flag::kExactLine);
  if (!(sameBefore && sameAfter && sameLine)) {
    DomNode* spacing = Child(pPr, ElementRow(u"spacing"));
    if (!sameBefore) SetAttributeUInt(*spacing->element, u"w:before", before);
    if (!sameAfter) SetAttributeUInt(*spacing->element, u"w:after", after);
    if (!sameLine) {
      u32 line = 0;
      std::u16string_view rule;
      // Bit 15 tells the unit. When set, the low 15 bits are twips: 0x80F0 is 240. When clear, the
      // value is a percentage, turned into 240ths of a line: 150 gives 150 * 240 / 100 = 360.
      // Either can pass the limit applied below.
      if (lineValue & 0x8000) {
        line = lineValue & 0x7FFF;
        rule = exact ? u"exact" : u"atLeast";
      } else {
        line = static_cast<u32>(MulDiv(lineValue, 240, 100));
        rule = u"auto";
      }
      SetAttributeUInt(*spacing->element, u"w:line", line > kMaxLineTwips ? kMaxLineTwips : line);
      SetAttribute(*spacing->element, u"w:lineRule", rule);
    }
  }

  // 9. Indents.
  const i16 left = LoadI16(p + host_para_format::kLeftIndent);
  const i16 right = LoadI16(p + host_para_format::kRightIndent);
  const i16 first = LoadI16(p + host_para_format::kFirstLineIndent);
  const bool sameLeft = hasStyle && left == LoadI16(s + host_para_format::kLeftIndent);
  const bool sameRight = hasStyle && right == LoadI16(s + host_para_format::kRightIndent);
  const bool sameFirst = hasStyle && first == LoadI16(s + host_para_format::kFirstLineIndent);
  if (!(sameLeft && sameRight && sameFirst)) {
    DomNode* ind = Child(pPr, ElementRow(u"ind"));
    if (!sameLeft) SetAttributeInt(*ind->element, u"w:left", left);
    if (!sameRight) SetAttributeInt(*ind->element, u"w:right", right);
    if (!sameFirst) {
      // A negative first-line indent is written as a positive hanging one: -360 becomes w:hanging
      // 360.
      if (first >= 0) SetAttributeInt(*ind->element, u"w:firstLine", first);
      else SetAttributeInt(*ind->element, u"w:hanging", -static_cast<i32>(first));
    }
  }

  // 10. Alignment.
  constexpr u16 kAlignFlags = para_flag::kAlignment | para_flag::kRightToLeft | para_flag::kKashida;
  if (!hasStyle || (pf & kAlignFlags) != (sf & kAlignFlags)) {
    u16 alignment = pf & para_flag::kAlignment;
    // Left and right swap in a right-to-left paragraph: 0 XOR 0x4000 gives "right". The other two
    // values are kept out, since the same XOR would turn centered 0x8000 into justified 0xC000.
    if (rtl && (alignment == 0 || alignment == 0x4000)) alignment ^= 0x4000;
    std::u16string_view word = u"left";
    if (alignment == 0x4000) word = u"right";
    else if (alignment == 0x8000) word = u"center";
    else if (alignment == 0xC000) word = (pf & para_flag::kKashida) ? u"mediumKashida" : u"both";
    SetAttribute(*Child(pPr, ElementRow(u"jc"))->element, u"w:val", word);
  }

  // 11. Outline level: body text is level 9 in the markup.
  auto outline = [](u8 level) -> u32 { return level == 0 ? 9 : level <= 9 ? level - 1u : 8u; };
  // Stored 1 to 9 become 0 to 8, and higher values stay at 8. The results are compared, not the
  // stored bytes, so 9 and 12 count as equal.
  const u32 level = outline(p[para_format_record::kOutlineLevel]);
  if (!hasStyle || level != outline(s[para_format_record::kOutlineLevel]))
    SetAttributeUInt(*Child(pPr, ElementRow(u"outlineLvl"))->element, u"w:val", level);
  return 1;
}

}  // namespace qo
