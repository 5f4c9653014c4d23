// Turns the current ParaFormat into the pending host paragraph format (109 bytes):
// alignment, flags, indents, spacing, line spacing, borders, outline level and the 14
// host tab stops with the default stops that fill them.
#include <algorithm>

#include "foundation/valuetables/valuetables.h"
#include "import/import.h"
#include "import/parawords.h"

namespace qo {

namespace {

using namespace para_words;

// Import flag bits that only other readers set (fields, document properties).
constexpr u32 kPageNumberAlignment = 0x80;  // a framed page-number paragraph
constexpr u32 kProducerVersion = 0x400;
constexpr u32 kTocEntry = 0x1000000;

// Style flags that mark a table-of-contents style.
constexpr u32 kStyleToc = 0x200;
constexpr u32 kStyleTocHeading = 0x400;

// Host alignment bits of the flag word.
constexpr u16 kAlignMask = 0xC200;
// Left alignment is the zero value. The kashida value is the justify pair plus bit 0x0200, so an
// alignment is replaced by clearing the whole mask first; clearing only the top two bits would
// leave 0x0200 behind.
constexpr u16 kAlignRight = 0x4000, kAlignCenter = 0x8000, kAlignJustify = 0xC000, kAlignKashida = 0xC200;

// Host border flags.
constexpr u16 kBorderLeftBit = 0x0001, kBorderRightBit = 0x0002, kBorderTopBit = 0x0004, kBorderBottomBit = 0x0008;
constexpr u16 kBorderSingleLine = 0x0020, kBorderDoubleLine = 0x0040, kBorderNoBetween = 0x0080;
constexpr u32 kBorderNil = BorderStyleRow(u"nil");

// Host tab kinds.
constexpr u8 kKindLeft = 1, kKindRight = 2, kKindCenter = 3, kKindDecimal = 4, kKindRightMargin = 5;
constexpr u16 kUnusedPosition = 0x7FFF;
constexpr i64 kLastPosition = 32766;
constexpr i32 kRightMarginReach = 21;  // a right tab nearer the edge becomes a right-margin tab

// One stop of the pending format {u8 leader, u8 kind, u16 position}.
struct HostStop {
  u8 leader = 0;
  u8 kind = kKindLeft;
  u16 position = kUnusedPosition;
};
// The member defaults are the unused pattern that FinishParagraph later looks for in the second
// slot. 0x7FFF is one above kLastPosition, so a stop taken from the document cannot be mistaken
// for a free slot.
constexpr HostStop kUnusedStop{};

// Takes 64 bits so that a large unsigned indent and its negation arrive unwrapped: a hanging
// indent of 40000 comes in as -40000 and is held at -32768.
i32 ClampI16(i64 v) { return static_cast<i32>(std::clamp<i64>(v, -32768, 32767)); }

// A space before or after: 16 bits whose bit 15 is clear, else nothing.
u16 Space(u32 v) { return v >= 0x8000 ? 0 : static_cast<u16>(v); }

// Start and end follow the reading direction while the host bits name a side, so the two swap
// under rtl. Left, start and every word without a case of its own go through the default.
u16 Alignment(u32 jc, bool rtl) {
  switch (jc) {
    case kJcBoth:
    case kJcDistribute:
    case kJcThaiDistribute:
      return kAlignJustify;
    case kJcCenter:
      return kAlignCenter;
    case kJcEnd:
    case kJcRight:
      return rtl ? 0 : kAlignRight;
    case kJcHighKashida:
    case kJcLowKashida:
    case kJcMediumKashida:
      return kAlignKashida;
    default:
      return rtl ? kAlignRight : 0;
  }
}

// The result is a percentage when bit 15 is clear and a distance when it is set. Auto 240 gives
// (2400 + 12) / 24 = 100 and auto 360 gives 150; at least 300 gives 0x8000 + 300. A negative line
// is exact whatever its rule says. The upper bound 32000 keeps the sum within 16 bits, and exact
// tells the caller to set the matching paragraph flag.
u16 LineSpacing(i32 line, u32 rule, bool& exact) {
  i64 v = line;
  if (v < 0) {
    v = -v;
    rule = kLineRuleExact;
  }
  exact = false;
  switch (rule) {
    case kLineRuleAtLeast:
      return v >= 1 ? static_cast<u16>(0x8000 + std::clamp<i64>(v, 20, 32000)) : 100;
    case kLineRuleAuto:
      return static_cast<u16>(std::clamp<i64>((v * 10 + 12) / 24, 1, 10000));
    case kLineRuleExact:
      exact = true;
      return static_cast<u16>(0x8000 + std::clamp<i64>(v, 20, 32000));
    default:
      return 100;
  }
}

// Default-kind stops from first on, step d, below 32767, into the free slots.
u32 FillDefaultStops(std::array<HostStop, kDefaultTabCount>& out, u32 n, i64 first, i64 d, u8 kind) {
  // The test p > 0 ends the run at once for a negative start and soon for a negative step. A step
  // of zero would put the same position into every free slot, so both callers check d before they
  // come here.
  for (i64 p = first; n < kDefaultTabCount && p > 0 && p <= kLastPosition; p += d) {
    out[n++] = HostStop{0, kind, static_cast<u16>(p)};
  }
  return n;
}

}  // namespace

// The flag word is gathered from step 3 on and stored only after the line spacing is known. The
// right indent is written in step 5 but may be zeroed in step 10. The stops are arranged in a
// local array, because later steps shift, drop or move them, and reach the record in one final
// loop.
void CImport::FinishParagraph() {
  const bool readingStyles = (importFlags & import_flag::kReadingStyles) != 0;
  const ParaFormat& pf = paraFormat;
  // 1. The text area and the table-of-contents modes.
  if (!readingStyles) UpdateTextAreaWidth();
  const u32 styleFlags = ParagraphStyleFlags();
  const bool tocMode = (styleFlags & (kStyleToc | kStyleTocHeading)) != 0;
  // A style with both bits counts as an ordinary contents style; only the heading bit on its own
  // makes this true.
  const bool tocHeading = (styleFlags & (kStyleToc | kStyleTocHeading)) == kStyleTocHeading;
  const bool copyTabs = tocMode && !(styleFlags & 0x800) && storyKind == kStoryMain;

  // 2. The attribute bytes start over; the extension keeps the list fields.
  ParagraphFormatRecord& rec = pendingParagraphFormat;
  // The fill stops at byte 16 because the list kind in the extension is read back in step 10. It
  // has to run before the setters below, which would otherwise risk being wiped.
  std::fill(rec.bytes.begin(), rec.bytes.begin() + 16, u8{0});
  rec.SetU32(para_format_record::kLineAndBorder, para_format_record::kLineAndBorderDefault);
  // Step 8 replaces the width and the distance only when it meets a drawn border, so these values
  // stand for a paragraph without one.
  rec.SetU16(para_format_record::kBorderWidth, para_format_record::kBorderWidthDefault);
  rec.SetU16(host_para_format::kBorderDistance, 0);
  rec.SetU32(para_format_record::kBackgroundColor, ResolveShadingColor(pf.shading, kColorNoBackground));

  // 3, 4. Alignment and flags.
  const bool rtl = (pf.flags & para_flag::kBidi) != 0;
  u16 flags = Alignment(pf.jc, rtl);
  // A framed page number takes its side from the frame's xAlign in place of w:jc. Inside becomes
  // left, and outside and right both become right, with no swap for rtl. Another xAlign leaves the
  // alignment computed above.
  if (importFlags & kPageNumberAlignment) {
    const u32 x = pf.frame.xAlign;
    if (x == RowOf(kFrameXAlign, u"center")) flags = (flags & ~kAlignMask) | kAlignCenter;
    if (x == RowOf(kFrameXAlign, u"inside")) flags &= ~kAlignMask;
    if (x == RowOf(kFrameXAlign, u"outside") || x == RowOf(kFrameXAlign, u"right")) {
      flags = (flags & ~kAlignMask) | kAlignRight;
    }
  }
  if (pf.flags & para_flag::kKeepLines) flags |= 0x0001;
  if (pf.flags & para_flag::kKeepNext) flags |= 0x0008;
  if (pf.flags & para_flag::kPageBreakBefore) flags |= 0x0010;
  if (pf.flags & para_flag::kWidowControl) flags |= 0x0020;
  if (rtl) flags |= 0x0100;

  // 5. Indents, each held in 16 bits without wrapping.
  const i32 left = std::max(ClampI16(pf.left), 0);
  i32 right = std::max(ClampI16(pf.right), 0);
  // A nonzero firstLine wins over hanging, which is stored as a positive amount and negated here.
  i32 first = ClampI16(pf.firstLine != 0 ? static_cast<i64>(pf.firstLine) : -static_cast<i64>(pf.hanging));
  // A hanging indent wider than the left indent would start the line before the text edge. Left
  // 360 with hanging 720 gives first = -360, so the line starts at 0.
  if (first < 0 && left + first < 0) first = -left;
  rec.SetU16(host_para_format::kLeftIndent, static_cast<u16>(left));
  rec.SetU16(host_para_format::kRightIndent, static_cast<u16>(right));
  rec.SetU16(host_para_format::kFirstLineIndent, static_cast<u16>(first));

  // 6. Spacing; automatic spacing counts as none under compatibility flag A.
  const bool compatA = (importFlags & import_flag::kCompatibilityA) != 0;
  const bool autoBefore = (pf.flags & para_flag::kBeforeAutospacing) && compatA;
  const bool autoAfter = (pf.flags & para_flag::kAfterAutospacing) && compatA;
  rec.SetU16(host_para_format::kSpaceBefore, autoBefore ? 0 : Space(pf.before));
  rec.SetU16(host_para_format::kSpaceAfter, autoAfter ? 0 : Space(pf.after));

  // 7. Line spacing.
  bool exact = false;
  rec.SetU16(host_para_format::kLineSpacing, LineSpacing(pf.line, pf.lineRule, exact));
  if (exact) flags |= 0x0002;
  rec.SetU16(host_para_format::kFlags, flags);

  // 8. Borders: the first drawn one gives the width, distance and colour.
  u16 borderFlags = 0x0220;
  bool firstBorder = true;
  constexpr std::pair<BorderSide, u16> kSides[] = {
      {kBorderTop, kBorderTopBit}, {kBorderBottom, kBorderBottomBit}, {kBorderLeft, kBorderLeftBit},
      {kBorderRight, kBorderRightBit}};
  // The order of kSides decides which border counts as the first: top, then bottom, left and
  // right. The host format has one width, distance and colour for all sides, so the later ones add
  // only their side bit.
  for (const auto& [side, bit] : kSides) {
    const BorderSpec& b = pf.borders[side];
    if (b.style == kBorderNil || b.style == kBorderStyleNone) continue;
    borderFlags |= bit;
    if (!firstBorder) continue;
    firstBorder = false;
    rec.SetU16(host_para_format::kBorderDistance, static_cast<u16>(ClampI16(b.space)));
    i64 width = b.size;
    if (b.style == BorderStyleRow(u"double") || b.style == BorderStyleRow(u"triple")) {
      // The starting value 0x0220 already holds the single-line bit, which has to go when the
      // double-line bit comes in.
      borderFlags = static_cast<u16>((borderFlags | kBorderDoubleLine) & ~kBorderSingleLine);
    } else if (b.style == BorderStyleRow(u"thick")) {
      width = 2 * width;
    }
    // MulDiv(width, 20, 8), exact in 64 bits.
    const i64 twips = std::clamp<i64>((width * 20 + 4) / 8, 5, 32767);
    // A size of 8 gives (160 + 4) / 8 = 20 twips, and a thick border of the same size, doubled to
    // 16, gives 40. A size of 0 still yields the minimum of 5.
    rec.SetU16(para_format_record::kBorderWidth, static_cast<u16>(twips));
    rec.SetU32(para_format_record::kBorderColor, b.colour < 0x1000000 ? b.colour : kColorAuto);
  }
  if (pf.borders[kBorderBetween].style == kBorderStyleNone) borderFlags |= kBorderNoBetween;
  rec.SetU16(para_format_record::kBorderFlags, borderFlags);

  // 9. Outline level.
  rec.SetU8(para_format_record::kOutlineLevel, pf.outlineLevel <= 8 ? pf.outlineLevel + 1 : 0);

  // 10. Tab stops.
  const bool numbered = (importFlags & import_flag::kNumberedParagraph) != 0;
  const bool tocLike = (importFlags & kTocEntry) || tocMode;
  const bool noTextFrame = true;  // no text frame is read yet
  std::vector<TabStop> stops = pf.tabs;
  // In a numbered paragraph the stops before the left indent are dropped: with left 720 the limit
  // is 719, so a stop at 720 stays.
  const i32 skipLimit = numbered && left >= 1 ? left - 1 : 0;
  if (!stops.empty() && (textAreaWidth > 0 || (importFlags & import_flag::kUnequalColumns)) &&
      ((tocLike && noTextFrame) || (storyKind == kStoryHeaderFooter && noTextFrame))) {
    // Only the first stop that reaches the edge is pulled in, to one unit before it. With a text
    // area of 9000 and no right indent, a stop at 9350 becomes 8999, near enough for the loop
    // below to turn a right tab into a right-margin tab. Contents paragraphs lose their right
    // indent first, so their edge is the full width.
    i64 edge = static_cast<i64>(textAreaWidth) - right;
    if (tocLike) {
      right = 0;
      rec.SetU16(host_para_format::kRightIndent, 0);
      edge = textAreaWidth;
    }
    for (TabStop& s : stops) {
      if (s.position >= edge && (left < 1 || s.position > left)) {
        s.position = static_cast<i32>(std::clamp<i64>(edge - 1, INT32_MIN, INT32_MAX));
        break;
      }
    }
  }
  // Computed after the block above, because that block may have set right to 0.
  const i64 rightEdge = static_cast<i64>(textAreaWidth) - right;
  const SectionRecord* section = CurrentSection();
  const bool columnsToc = tocMode && storyKind == kStoryMain && section && section->columnCount != 1 &&
                          (importFlags & import_flag::kUnequalColumns);
  std::array<HostStop, kDefaultTabCount> out{};
  out.fill(kUnusedStop);
  u32 n = 0;
  bool skipped = false, kind5 = false, leftTypeSeen = false;
  for (const TabStop& s : stops) {
    if (s.position <= skipLimit) {
      skipped = true;
      continue;
    }
    if (s.position < 1 || s.position > kLastPosition || n >= kDefaultTabCount) break;
    u8 kind = 0;
    bool rightTab = false;
    switch (s.type) {
      case kTabCenter: kind = kKindCenter; break;
      case kTabDecimal: kind = kKindDecimal; break;
      case kTabLeft:
      case kTabNum:
      case kTabStart:
        // Under rtl a left stop becomes a right one, and a right stop becomes a left one only as
        // long as no left-type stop came before it.
        leftTypeSeen = true;
        if (rtl) {
          rightTab = true;
        } else {
          kind = kKindLeft;
        }
        break;
      case kTabEnd:
      case kTabRight:
        if (rtl && !leftTypeSeen) {
          kind = kKindLeft;
        } else {
          rightTab = true;
        }
        break;
      default:
        continue;  // bar and clear are not written
    }
    if (rightTab) {
      kind = kKindRight;
      // One right-margin tab at most is made per paragraph, from the first right tab that
      // qualifies. With the edge at 9000 a stop at 8980 qualifies and one at 8979 does not; a stop
      // beyond the edge qualifies too. In a contents paragraph over unequal columns the distance
      // does not matter.
      if (!(pf.flags2 & 0x1) && !readingStyles && !kind5 &&
          (rightEdge - s.position < kRightMarginReach || columnsToc)) {
        kind = kKindRightMargin;
        kind5 = true;
      }
    }
    out[n++] = HostStop{TabLeaderFromIndex(s.leader), kind, static_cast<u16>(s.position)};
  }
  // A lone decimal stop in a table cell stays alone: neither the stop at the left indent nor the
  // default stops are added to it.
  const bool singleDecimal = !skipped && n == 1 && out[0].kind == kKindDecimal && tableNesting > 0;
  const u8 defaultKind = rtl ? kKindRight : kKindLeft;
  // The producer's stop at the left indent, in order.
  if (!readingStyles && !tocMode && !singleDecimal && left >= 1 && tabHangingIndent) {
    u32 at = 0;
    while (at < n && out[at].position < left) ++at;
    if (at == n || out[at].position != left) {
      // Opens a gap at the insertion point. When all slots are taken the last stop falls out.
      for (u32 k = std::min<u32>(n, kDefaultTabCount - 1); k > at; --k) out[k] = out[k - 1];
      if (at < kDefaultTabCount) out[at] = HostStop{0, defaultKind, static_cast<u16>(left)};
      n = std::min<u32>(n + 1, kDefaultTabCount);
      // The shift may have pushed the right-margin stop out of the array. The search for it below
      // has no bound of its own and would run past the end if kind5 were still true.
      kind5 = std::any_of(out.begin(), out.begin() + n, [](const HostStop& h) { return h.kind == kKindRightMargin; });
    }
  }
  // Taken before any default stops are added, so the style copy at the end learns how many stops
  // are the paragraph's own.
  const u32 written = n;
  const i64 d = defaultTabWidth;
  const DefaultTabTable& defaults = rtl ? defaultTabsRtl : defaultTabs;
  auto copyDefaults = [&] {
    for (u32 k = 0; k < kDefaultTabCount; ++k) out[k] = HostStop{defaults[k].leader, defaults[k].kind, defaults[k].position};
    n = kDefaultTabCount;
  };
  bool filled = false;
  if (n == 0 && first <= -29 && left + first >= 0 && d != 0 && !numbered) {
    // A hanging first line without stops of its own: the first default stop after it.
    filled = true;
    // The 28 passes over a default stop lying less than 29 beyond the start of the line. With d =
    // 720 a line starting at 691 gets 720, but one starting at 692 gets 1440. A result equal to d
    // means the plain default table fits as it is.
    const i64 p = ((left + first + 28) / d + 1) * d;
    if (p == d) {
      copyDefaults();
    } else if (p > 0) {
      FillDefaultStops(out, 0, p, d, defaultKind);
    }
  }
  if (kind5) {
    u32 k = 0;
    while (out[k].kind != kKindRightMargin) ++k;
    // A right-margin tab is stored with position 0, and the stops after it are given up.
    out[k].position = 0;
    for (++k; k < kDefaultTabCount; ++k) out[k] = kUnusedStop;
  } else if (!filled && n < kDefaultTabCount && !readingStyles && !tocMode && !singleDecimal) {
    if (n == 0) {
      copyDefaults();
    } else if (d != 0) {
      // Defaults continue on the grid of d after the last own stop: from 1000 with d = 720 the
      // next is 1440.
      FillDefaultStops(out, n, ((out[n - 1].position + 28) / d + 1) * d, d, defaultKind);
    }
  }
  // A stop exactly at the left indent moves one unit to the right, say from 720 to 721, unless an
  // ordinary second stop lies less than 29 past the indent. The second stop's kind is tested
  // separately because a right-margin stop has position 0 by now and would fail the distance test.
  if (numbered && !(importFlags & (import_flag::kReadingStyles | kProducerVersion)) &&
      rec.U16(para_format_record::kExtension + host_para_format_ext::kListKind) != 9 && first < 0 && left >= 1 &&
      out[0].position == left && out[0].kind != kKindRightMargin) {
    const HostStop& second = out[1];
    const bool unused = second.position == kUnusedPosition && second.kind == kKindLeft && second.leader == 0;
    if (unused || second.kind == kKindRightMargin || left + 29 <= second.position) {
      out[0].position = static_cast<u16>(left + 1);
    }
  }
  for (u32 k = 0; k < kDefaultTabCount; ++k) {
    u8* at = rec.data() + para_format_record::kTabs + k * para_format_record::kTabSize;
    at[0] = out[k].leader;
    at[1] = out[k].kind;
    StoreU16(at + 2, out[k].position);
  }

  // 11. Tables of contents keep their stops in their style.
  if (copyTabs) CopyTabsToParagraphStyle(rec, written, tocHeading && !kind5);
}

// The style record keeps leaders apart from the stops, two to a byte: slot 3 with leader 2 sets
// 0x20 in byte 1. The bytes are zeroed first because the nibbles are or-ed in. Without written
// stops each slot gets the unused pattern.
void CopyTabStopsToStyleRecord(u8* styleRecord, const ParagraphFormatRecord& format, bool anyWritten) {
  u8* stops = styleRecord + style_record::kTabs;
  u8* leaders = styleRecord + style_record::kLeaders;
  std::fill(leaders, leaders + kDefaultTabCount / 2, u8{0});
  for (u32 k = 0; k < kDefaultTabCount; ++k) {
    const u8* from = format.data() + para_format_record::kTabs + k * para_format_record::kTabSize;
    u8* to = stops + k * host_para_format::kTabSize;
    to[0] = anyWritten ? from[1] : kKindLeft;
    StoreU16(to + 1, anyWritten ? LoadU16(from + 2) : kUnusedPosition);
    if (anyWritten) leaders[k / 2] |= static_cast<u8>((from[0] & 0xF) << (k % 2 ? 4 : 0));
  }
}

}  // namespace qo
