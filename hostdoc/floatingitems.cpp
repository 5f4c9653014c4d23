// The position of a block's floating items (those not fixed to the page) against their
// paragraph, table cell, column, margins and page, and the stacking of items that one
// paragraph anchors against the page or margin.
#include <algorithm>

#include "hostdoc/blockbytes.h"
#include "hostdoc/placement.h"
#include "hostdoc/placementmath.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

// The percent argument counts thousandths of a percent, so 100000 is the whole extent: 50000 of
// 9000 gives 4500.
i64 Percent(i64 extent, i32 percent) { return MulDiv(SatI32(extent), percent, 100000); }

// The table cell that holds an anchor, as the placement reads it.
struct CellContext {
  // Set only once a cell and its format are both known. While it is false, PlaceItem uses 0 for q
  // and the section's text width for wPrime.
  bool found = false;
  i64 q = 0;       // the cell's text start from the outermost table's left
  i64 wPrime = 0;  // its text end
  // Laid out in the cell (0x200): borders and margins below 1 count 0.
  i64 bL = 0, bR = 0, mL = 0, mR = 0, mT = 0;
  i64 width = 0;
  // The width less the clamped borders and margins: 3000 with margins of 100 and borders of 10 on
  // both sides leaves 2780.
  i64 wc = 0;
  bool atCellStart = false;
};

// Values below 1, negative ones included, become 0; the others pass unchanged, so 1 stays 1 and -5
// becomes 0.
i64 AtLeastOne(i16 v) { return v < 1 ? 0 : v; }

// Searches the tables in order; a nested table follows the one that holds it.
CellContext FindCell(const CBlockReader& r, u32 anchor) {
  CellContext c;
  // A block that carries legacy tables is not searched at all, so its items are placed as if no
  // cell held them.
  if (!(r.sectionFlags & section_flag::kTables) || r.legacyTableCount || r.legacyTable2Count) return c;
  const u8* table = r.section[kSecTables];
  const u8* innermost = nullptr;
  const u8* format = nullptr;
  i64 sum = 0;
  for (u32 t = 0; t < r.tableCount; ++t) {
    const u32 cells = static_cast<u32>(LoadU16(table + host_table::kRows)) * LoadU16(table + host_table::kColumns);
    const u8* cell0 = table + host_table::kHeadSize;
    // The step to the next table comes before the tests below, so each continue resumes at the
    // next table's head.
    table = cell0 + static_cast<size_t>(cells) * host_table_cell::kSize;
    // Without cells there is no first or last cell to read, and the unsigned cells - 1 would wrap
    // around.
    if (cells == 0) continue;
    const u32 firstStart = LoadU16(cell0 + host_table_cell::kStart);
    const u32 lastEnd = LoadU16(cell0 + (cells - 1) * host_table_cell::kSize + host_table_cell::kEnd);
    // Relies on the tables being ordered by their first position: once one starts after the
    // anchor, no later one can hold it.
    if (firstStart > anchor) break;
    if (lastEnd < anchor) continue;
    for (u32 k = 0; k < cells; ++k) {
      const u8* cell = cell0 + k * host_table_cell::kSize;
      const u32 start = LoadU16(cell + host_table_cell::kStart), end = LoadU16(cell + host_table_cell::kEnd);
      // Cells that end before they start are passed over; the first other cell that ends at or
      // after the anchor is taken.
      if (end < start || end < anchor) continue;
      const u32 f = LoadU16(cell + host_table_cell::kCellFormatIndex);
      // Format indexes are 1-based. One out of range gives up the whole search, even when an
      // enclosing table has already matched, and c still says not found.
      if (f == 0 || f > r.cellFormatCount) return c;
      // Lefts add up from the outermost table inwards: an outer cell at 500 holding a nested cell
      // at 100 gives 600.
      sum += LoadI32(cell + host_table_cell::kLeft);
      innermost = cell;
      format = r.section[kSecCellFormats] + (f - 1) * cell_format::kHostSize;
      break;
    }
  }
  if (!innermost) return c;
  auto side = [&](size_t at, u32 k) { return LoadI16(format + at + 2 * k); };
  const i64 width = LoadI32(innermost + host_table_cell::kWidth);
  // Borders and margins: left 0, top 1, right 2.
  c.found = true;
  // Uses the raw border and margin values, not the clamped ones below. With sum 600, border 10 and
  // margin 100, q is 710; with width 3000 and the same values on the right, wPrime is 3490.
  c.q = sum + side(cell_format::kBorderWidths, 0) + side(cell_format::kMargins, 0);
  c.wPrime = std::max(c.q, sum + width - side(cell_format::kMargins, 2) - side(cell_format::kBorderWidths, 2));
  c.bL = AtLeastOne(side(cell_format::kBorderWidths, 0));
  c.bR = AtLeastOne(side(cell_format::kBorderWidths, 2));
  c.mL = AtLeastOne(side(cell_format::kMargins, 0));
  c.mR = AtLeastOne(side(cell_format::kMargins, 2));
  c.mT = AtLeastOne(side(cell_format::kMargins, 1));
  c.width = width;
  c.wc = width - c.mL - c.mR - c.bL - c.bR;
  c.atCellStart = LoadU16(innermost + host_table_cell::kStart) == anchor;
  return c;
}

// What the horizontal rules read of the item, its paragraph and its section.
struct HorizontalInput {
  // PlaceItem fills this by position, so the field order matters: item left, width, a group's
  // offset from its bounds, left and right paragraph indents, page width, left and right page
  // margins, text width, column width, then the cell's text start and end.
  i64 o, w, d, i, r, P, L, R, W, K, q, wPrime;
  i32 relation, align, percent;
  bool atParagraphStart;
  bool group;
};

// The position outside a cell; flag takes the column placement flag.
i64 OutsideCell(const HorizontalInput& in, u32& flag) {
  const i64 o = in.o, w = in.w, d = in.d, i = in.i, L = in.L, R = in.R, W = in.W, P = in.P, Q = in.q;
  const bool pct = in.percent != kPercentUnset;
  const i32 a = in.align;
  const bool start = a == kAlignStart || a == kAlignInside, end = a == kAlignEnd || a == kAlignOutside;
  switch (in.relation) {
    case kHorzMargin:
      if (a == kAlignNone) return o + d;
      if (start) return o - Q;
      if (a == kAlignCentre) return (W - w) / 2 - Q + d;
      if (end) return W - w - Q + d;
      // Reached by an alignment that none of the tests above name. It takes a share of the extent
      // when a percentage is set, and otherwise falls back to the paragraph's left indent; the
      // other relations end the same way.
      return pct ? o + d + Percent(W, in.percent) - Q : i + d;
    case kHorzPage:
      if (a == kAlignNone) return o - L - Q + d;
      if (start) return o - L - Q;
      // Centres on the page, then counts from the left margin: page 12240, item 2000 and margin
      // 1440 give 5120 - 1440 = 3680 when Q and d are 0.
      if (a == kAlignCentre) return (P - w) / 2 - L - Q + d;
      if (end) return P - w - L - Q + d;
      return pct ? o + d + Percent(P, in.percent) - L - Q : i + d;
    case kHorzCharacter:
      // Away from the paragraph's start the item's own left is ignored, and the indent alone
      // decides.
      if (a == kAlignNone) return in.atParagraphStart ? o + i + d : i + d;
      if (a == kAlignCentre) return i + d - (in.atParagraphStart ? w / 2 : 0);
      if (end) return i + d - (in.atParagraphStart ? w : 0);
      return i + d;
    case kHorzLeftMargin:
    case kHorzOutsideMargin:
      if (a == kAlignNone) return o - L - Q + d;
      if (start) return o - L - Q;
      if (a == kAlignCentre) return o - (w + L) / 2;
      if (end) return o - w;
      return pct ? o + d + Percent(L, in.percent) - L - Q : i + d;
    case kHorzRightMargin:
    case kHorzInsideMargin:
      if (a == kAlignNone) return o + W + d;
      if (start) return o + W;
      if (a == kAlignCentre) return o + W + (R - w) / 2;
      if (end) return o + W + R - w;
      return pct ? o + d + W + Percent(R, in.percent) : i + d;
    default:  // column
      if (a == kAlignNone) return o;
      if (start) {
        // Only the column rules set a flag; for the other relations it stays at the caller's 0.
        flag = kPlacedColumnStart;
        return i + d;
      }
      if (a == kAlignCentre) {
        flag = kPlacedColumnCentre;
        return (in.wPrime - 2 * in.r - w - Q) / 2 + d;
      }
      if (end) {
        flag = kPlacedColumnEnd;
        return in.wPrime - in.r - w - Q + d;
      }
      // K is 0 when the columns differ in width, which leaves the percentage nothing to apply to,
      // so the indent is used.
      return pct && in.K != 0 ? o + d + Percent(in.K, in.percent) : i + d;
  }
}

// The position of an item laid out in its cell, before the cell's bounds.
i64 InsideCell(const HorizontalInput& in, const CellContext& c, i64 distRight, u32& flag) {
  const i64 o = in.o, w = in.w, d = in.d, i = in.i;
  // The percentage is not read inside a cell: alignments without a rule of their own end at the
  // indent.
  const i32 a = in.align;
  const bool start = a == kAlignStart || a == kAlignInside, end = a == kAlignEnd || a == kAlignOutside;
  const i64 right = in.group ? 0 : distRight;
  switch (in.relation) {
    case kHorzMargin:
      if (a == kAlignNone) return o + d;
      if (start) return d;
      if (a == kAlignCentre) return (c.wc - w) / 2 + d;
      // The item's right distance is kept free of the text end: wc 2780, width 800 and distance
      // 120 give 1860.
      if (end) return c.wc - w + d - right;
      return i + d;
    case kHorzPage:
      if (a == kAlignNone) return o - c.mL + d;
      if (start) return d - in.L - c.mL;
      if (a == kAlignCentre) return (c.mR + c.wc - w + c.mL) / 2 - c.mL + d;
      if (end) return c.mR + c.wc - w + d - right;
      return i + d;
    case kHorzColumn:
      if (a == kAlignNone) return o;
      if (start) {
        flag = kPlacedColumnStart;
        return i + d;
      }
      if (a == kAlignCentre) {
        flag = kPlacedColumnCentre;
        return (in.wPrime - 2 * in.r - w - in.q) / 2 + d;
      }
      if (end) {
        flag = kPlacedColumnEnd;
        return in.wPrime - in.r - w - in.q + d;
      }
      return i + d;
    default: return i + d;
  }
}

// The pair one block keeps for items stacked on one anchor.
struct StackPair {
  // Tells an empty pair from one kept for anchor 0.
  bool set = false;
  u32 anchor = 0;
  i64 v = 0;
};

// Moves the descendants at all depths but not the group itself, whose own top PlaceItem writes
// last from y.
void MoveDescendantsDown(CFIShape& group, i64 dy) {
  std::vector<CFIShape*> pending{&group};
  while (!pending.empty()) {
    CFIShape* g = pending.back();
    pending.pop_back();
    for (const auto& child : g->children) {
      if (!child) continue;
      child->placedTop = SatI32(child->placedTop + dy);
      pending.push_back(child.get());
    }
  }
}

void PlaceItem(AssemblyContext& context, CFIShape& item, const CBlockReader& r, StackPair& stack) {
  // Stands in when the item's section index is out of range; it must outlive s, which may refer to
  // it.
  const SectionPage fallback;
  const SectionPage& s = item.sectionIndex < context.sections.size() ? context.sections[item.sectionIndex] : fallback;
  // 1. The anchor's paragraph.
  const u32 anchor = item.anchorPosition;
  ParagraphView para;
  i64 indentLeft = 0, indentRight = 0;
  bool atParagraphStart = false;
  // Without a paragraph the indents stay 0 and the anchor is left where it is.
  if (r.GetParagraphAt(anchor, para)) {
    indentLeft = LoadI16(para.format + host_para_format::kLeftIndent);
    indentRight = LoadI16(para.format + host_para_format::kRightIndent);
    const u32 start = LoadU16(para.paragraph + host_paragraph::kStart);
    atParagraphStart = anchor == start;
    const bool staysInText =
        IsTopLevel(item) && IsInlineItem(item) && !IsGroup(item) && (HoldsText(item) || IsPictureFrame(item));
    // Items that do not stay in the text are re-anchored to the paragraph's start. The local
    // anchor keeps the old position, which the cell search below still needs.
    if (!staysInText) CFIShape::SetAnchorPosTree(item, start);
  }
  // 2. The table cell.
  CellContext cell;
  if (item.flags & item_flag::kInTableCell) cell = FindCell(r, anchor);
  // A cell may be found for an item that may not lie in it; OutsideCell then still counts from
  // that cell's text through q.
  const bool inCell = cell.found && (item.flags & item_flag::kMayLieInCell);
  // 3. Groups are measured; an outlined text frame grows by its stroke.
  i64 w = Width(item), h = Height(item), dx = 0, dy = 0;
  if (IsGroup(item)) {
    // Must come before the measuring, which depends on the wrap type, as does taking over a
    // drawable's wrap.
    if (IsInlineItem(item) && item.wrapType == kWrapNone) item.wrapType = kWrapSquare;
    item.placedLeft = item.left;
    item.placedTop = item.top;
    const GroupBounds b = ComputeGroupBounds(item, item.wrapType == kWrapNone);
    if (item.wrapType != kWrapNone && b.firstDrawable) TakeGroupWrap(item, *b.firstDrawable);
    w = i64{b.right} - b.left;
    h = i64{b.bottom} - b.top;
    // Aligning works on the bounds, and dx leads back to the group's own left: bounds from 900 to
    // 3000 and a left of 1000 give w 2100 and dx 100.
    dx = i64{item.left} - b.left;
    dy = i64{item.top} - b.top;
  } else if ((item.flags & item_flag::kStroked) && HoldsText(item)) {
    GrowByHalfStroke(item);
    w = Width(item);
    h = Height(item);
  }
  // 4. Horizontally.
  const i64 P = s.pageWidth, L = s.left, R = s.right;
  const i64 W = std::max<i64>(P - L - R, 0);
  i64 K = W;
  if (item.storyKind == kStoryMain && s.columnCount > 1) {
    const i64 n = s.columnCount;
    // Equal columns share what the gaps leave: 9360 with two columns and a gap of 720 gives 4320.
    K = (s.sectionFlags & section_props::kEqualWidth) ? (W - (n - 1) * i64{s.columnGaps[0]}) / n : 0;
  }
  HorizontalInput in{item.left, w, dx, indentLeft, indentRight, P, L, R, W, K, cell.found ? cell.q : 0,
                     cell.found ? cell.wPrime : W, item.horzRelation, item.horzAlign, item.horzPercent,
                     atParagraphStart, IsGroup(item)};
  u32 flag = 0;
  i64 x = 0;
  if (inCell) {
    x = InsideCell(in, cell, item.distRight, flag);
    // With cell width 3000, item 800, left margin 100 and borders of 10, the limit is 2080. A
    // wrapped item is pulled back to the limit it crosses, an unwrapped one keeps its x, and both
    // lose the column flag.
    const i64 maxX = cell.width - w - cell.mL - cell.bL - cell.bR;
    if (x > maxX || x < -cell.mL) {
      if (item.wrapType != kWrapNone) x = x > maxX ? maxX : -cell.mL;
      flag = 0;
    }
  } else {
    x = OutsideCell(in, flag);
  }
  if (!IsGroup(item)) {
    // Old column bits go first, so placing an item again leaves no stale one; groups keep their
    // flags untouched.
    item.hostAlignFlags &= ~(kPlacedColumnStart | kPlacedColumnEnd | kPlacedColumnCentre);
    item.hostAlignFlags |= flag;
  }
  // 5. Vertically.
  const i64 t = item.top, d = dy, T = s.top, B = s.bottom, H = s.pageHeight;
  const i32 a = item.vertAlign;
  const bool start = a == kAlignStart || a == kAlignInside, end = a == kAlignEnd || a == kAlignOutside;
  // y is the result. v is a distance from the page top and only serves to compare items that share
  // an anchor.
  i64 y = d, v = 0;
  bool stacked = false;
  switch (item.vertRelation) {
    case kVertMargin:
      if (a == kAlignCentre) {
        stacked = true, v = d + (H - h - B - T) / 2;
      } else if (end) {
        stacked = true, v = d + H - h - B;
      } else if (inCell && cell.atCellStart) {
        // An item anchored at its cell's start keeps its own top and takes no part in the
        // stacking.
        y = t + d;
      } else {
        stacked = true, v = start ? d + T : t + d + T;
      }
      break;
    case kVertPage:
      if (a == kAlignCentre) {
        stacked = true, v = d + (H - h) / 2;
      } else if (end) {
        stacked = true, v = d + H - h;
      } else if (inCell && cell.atCellStart) {
        y = t + d - cell.mT;
      } else {
        stacked = true, v = start ? d : t + d;
      }
      break;
    case kVertParagraph: y = a <= kAlignNone ? t : d; break;
    default: break;
  }
  if (stacked) {
    item.flags |= item_flag::kStacked;
    // Read again because the anchor may have moved to the paragraph's start, where that
    // paragraph's items meet.
    const u32 at = item.anchorPosition;
    // Only neighbouring items are compared, since another anchor replaces the pair. For one anchor
    // and dy 0, v of 1000, 1600, 700 and 1600 give y of 0, 600, 0 and 900: a smaller v becomes the
    // new base without moving earlier items.
    if (!stack.set || stack.anchor != at) {
      stack = {true, at, v};
    } else if (v > stack.v) {
      const i64 grow = v - stack.v;
      y += grow;
      if (IsGroup(item)) MoveDescendantsDown(item, grow);
    } else if (v < stack.v) {
      stack.v = v;
    }
  }
  // 6.
  item.placedLeft = SatI32(x);
  item.placedTop = SatI32(y);
}

}  // namespace

void PlaceFloatingItems(AssemblyContext& context, TBlock& block) {
  bool any = false;
  for (const auto& item : block.items) any |= item && !(item->flags & (item_flag::kFixedToPage | item_flag::kDropped));
  // Spares the parse when no item floats.
  if (!any) return;
  CBlockReader r;
  blockbytes::Parse(block, r, 0);
  // One pair serves the whole block, so the order of the items decides the stacking, and nothing
  // carries over to the next block.
  StackPair stack;
  for (const auto& item : block.items) {
    if (!item || (item->flags & (item_flag::kFixedToPage | item_flag::kDropped))) continue;
    PlaceItem(context, *item, r, stack);
  }
}

}  // namespace qo
