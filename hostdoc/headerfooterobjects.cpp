// The page items of a section's headers and footers: sized and placed against the page,
// its margins and the header and footer heights the host measures, then written into
// their records in the section's lists.
#include <algorithm>

#include "foundation/errors.h"
#include "hostdoc/blockbytes.h"
#include "hostdoc/placement.h"
#include "hostdoc/placementmath.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "platform/muldiv.h"

namespace qo {

using namespace page_area;

namespace {

// Resolves where each header or footer shape stands and mirrors the result in its record bytes.
// The parts share one PageArea: InitPageArea fills it with heights of zero, HeaderFooterPlacer
// reads it and leaves requests for heights in its flags, and MeasureHeaderFooter answers those
// requests. PlaceKind runs the horizontal pass, then the vertical one, and tries waiting items
// again after measuring. AddHeaderFooterItem has to put a record in the section's list first,
// because nodes find their bytes by the number it returns.
constexpr u16 kParagraphRightToLeft = 0x0100;  // host paragraph format flags

bool IsHeaderKind(u32 kind) {
  return kind == header_footer::kEvenHeader || kind == header_footer::kDefaultHeader ||
         kind == header_footer::kFirstHeader;
}
// Inside and outside swap on even pages.
bool IsEvenKind(u32 kind) { return kind == header_footer::kEvenHeader || kind == header_footer::kEvenFooter; }

// The range test comes before any indexing, so a kind of kKinds or above simply means no text.
// Only the first block is looked at, and one without bytes counts as absent.
bool HasBlock(const SectionRecord& s, u32 kind) {
  return kind < header_footer::kKinds && !s.blocks[kind].empty() && s.blocks[kind][0] &&
         s.blocks[kind][0]->bytes.size != 0;
}
// PlaceKind relies on this range test before it indexes the lists by kind; RecordOf makes no such
// test of its own.
bool HasObjects(const SectionRecord& s, u32 kind) {
  return kind < header_footer::kKinds && !s.itemShapes[kind].empty();
}

// Records enter the list through ShareFrom, so one with other holders must be replaced before it
// is written in place. The new buffer goes into the same slot, which keeps the item's number
// valid.
void Unshare(CByteBuffer& record) {
  if (record.IsUnique()) return;
  CByteBuffer copy;
  copy.Assign(record);
  record = std::move(copy);
}

// A range along one axis, counted from the left text margin horizontally and from the page top
// vertically. It is 64 bits wide so that sums of 32-bit measures cannot overflow.
struct Span {
  i64 start = 0, end = 0;
};

// Every item of the tree with its record in the kind's list.
template <typename F>
void ForEachNode(CFIShape& top, F&& visit) {
  // An explicit stack keeps deep nesting off the call stack. A parent is visited before its
  // children, but siblings come out last to first, so a visitor must not depend on their order.
  std::vector<CFIShape*> pending{&top};
  while (!pending.empty()) {
    CFIShape* s = pending.back();
    pending.pop_back();
    visit(*s);
    for (const auto& c : s->children) {
      if (c) pending.push_back(c.get());
    }
  }
}

// Item numbers count from 1, and 0 marks a node without a record: number 3 is items[kind][2]. On
// null the callers still update the shape and just write no bytes.
CByteBuffer* RecordOf(SectionRecord& s, u32 kind, const CFIShape& node) {
  if (node.headerFooterItem == 0 || node.headerFooterItem > s.items[kind].size()) return nullptr;
  CByteBuffer& r = s.items[kind][node.headerFooterItem - 1];
  return r.size >= page_item::kHeadSize ? &r : nullptr;
}

// Start, centre, end, own offset or percentage of a span; false: the item stays.
i64 Align(const Span& area, i32 align, i32 percent, i64 size, i64 offset, bool even) {
  const i64 extent = area.end - area.start;
  switch (align) {
    case kAlignNone: return area.start + offset;
    case kAlignStart: return area.start;
    // In an area from 0 to 9000, a size of 3000 lands at 3000. If the item is larger than the area
    // the difference is negative, and it hangs over both ends about equally.
    case kAlignCentre: return area.start + (extent - size) / 2;
    case kAlignEnd: return area.end - size;
    case kAlignInside: return even ? area.end - size : area.start;
    case kAlignOutside: return even ? area.start : area.end - size;
    default:
      // An unnamed alignment means a percentage in thousandths: 25000 over an extent of 8000 gives
      // start + 2000.
      if (percent == kPercentUnset) return area.start + offset;
      return area.start + MulDiv(SatI32(extent), percent, 100000);
  }
}

// Places the items of one header or footer kind. It holds references, so section and area must
// outlive it, and heights measured after construction are seen by the next PlaceVertically call.
class HeaderFooterPlacer {
 public:
  HeaderFooterPlacer(SectionRecord& s, PageArea& area, u32 kind) : s_(s), area_(area), kind_(kind), even_(IsEvenKind(kind)) {}

  void PlaceHorizontally(CFIShape& item) {
    // The size.
    if (item.sizeRelHPercent != kPercentUnset) {
      // Size comes before position because centre and end alignment subtract the width. A
      // percentage of 50000 against a text width of 9000 gives 4500.
      const i64 ref = HorizontalReference(item.sizeRelH);
      const i64 w = MulDiv(SatI32(ref), item.sizeRelHPercent, 100000);
      if (w >= 1 && w != Width(item)) ScaleWidth(item, w);
    }
    // The position, from the left margin.
    const Span area = HorizontalArea(item);
    const i64 x = Align(area, item.horzAlign, item.horzPercent, Width(item), item.left, even_);
    // Only the difference from the present place is applied, so children keep their position
    // within the group. The call is made even for a shift of zero, since it also carries positions
    // changed by ScaleWidth into the records.
    MoveTree(item, x - item.placedLeft, 0);
  }

  // False when the item waits for a measurement.
  bool PlaceVertically(CFIShape& item) {
    if (item.sizeRelVPercent != kPercentUnset) {
      i64 ref = 0;
      // Nothing has been changed at this point, so the item can be tried again once a height is
      // known.
      if (!VerticalSizeReference(item.sizeRelV, ref)) return false;
      const i64 h = MulDiv(SatI32(ref), item.sizeRelVPercent, 100000);
      // On a second try the height already equals h, so an item scaled before a later false return
      // is not scaled twice.
      if (h >= 1 && h != Height(item)) ScaleHeight(item, h);
    }
    Span areaSpan;
    const bool header = IsHeaderKind(kind_);
    // A footer's top depends on the height of its text, whereas a header starts at a set distance
    // from the page edge and needs no measuring for its origin.
    if (!header && !Need(kFooterMeasured)) return false;
    // Spans count from the page top but placedTop counts from the header or footer top. Centring
    // 1440 on a page of 15840 gives 7200, and a headerTop of 720 makes that 6480.
    const i64 origin = header ? area_.headerTop : area_.footerTop;
    if (!VerticalArea(item.vertRelation, areaSpan)) return false;
    // A reference the page areas do not give (paragraph, line) keeps its own offset.
    const i64 y = areaSpan.end < areaSpan.start
                      ? item.top
                      : Align(areaSpan, item.vertAlign, item.vertPercent, Height(item), item.top, even_) - origin;
    MoveTree(item, 0, y - item.placedTop);
    return true;
  }

 private:
  // Whether a height is known; requests it otherwise.
  bool Need(u32 measured) {
    if (area_.flags & measured) return true;
    // The request stays in the shared flags until MeasureHeaderFooter reads them, so the caller
    // has to return false and leave the item waiting.
    area_.flags |= measured == kHeaderMeasured ? kMeasureHeader : kMeasureFooter;
    return false;
  }

  i64 HorizontalReference(i32 relation) const {
    switch (relation) {
      case 0: return area_.textWidth;
      case 1: return area_.pageWidth;
      case 2: return area_.left;
      case 3: return area_.right;
      // Relations 4 and 5 swap by page side: on an even page 4 takes the right margin and 5 the
      // left. Unlisted relations use the text width.
      case 4: return even_ ? area_.right : area_.left;
      case 5: return even_ ? area_.left : area_.right;
      default: return area_.textWidth;
    }
  }

  bool VerticalSizeReference(i32 relation, i64& out) {
    switch (relation) {
      case 1: out = area_.pageHeight; return true;
      case 0:
        if (!Need(kHeaderMeasured) || !Need(kFooterMeasured)) return false;
        out = i64{area_.bodyBottom} - area_.bodyTop;
        return true;
      default: {
        // On an even page relation 5 means the top and 4 the bottom. Values that match none of the
        // three tests also take the bottom.
        const bool top = relation == 2 || (relation == 4 && !even_) || (relation == 5 && even_);
        if (!Need(top ? kHeaderMeasured : kFooterMeasured)) return false;
        // The top area is as high as bodyTop, being counted from the page edge. At the bottom, a
        // page of 15840 with bodyBottom at 14400 leaves 1440.
        out = top ? area_.bodyTop : i64{area_.pageHeight} - area_.bodyBottom;
        return true;
      }
    }
  }

  Span HorizontalArea(const CFIShape& item) {
    const i32 r = item.horzRelation;
    // Inside and outside are reduced to left or right here, so the tests below need not know the
    // page side.
    const bool leftMargin = r == kHorzLeftMargin || (!even_ && r == kHorzInsideMargin) || (even_ && r == kHorzOutsideMargin);
    const bool rightMargin = r == kHorzRightMargin || (!even_ && r == kHorzOutsideMargin) || (even_ && r == kHorzInsideMargin);
    if (r == kHorzMargin) return {0, area_.textWidth};
    // Zero is the left text margin. With margins of 1440, a text width of 9360 and a page width of
    // 12240, the page runs from -1440 to 10800 and the right margin from 9360 to 10800.
    if (r == kHorzPage) return {-i64{area_.left}, i64{area_.pageWidth} - area_.left};
    if (leftMargin) return {-i64{area_.left}, 0};
    if (rightMargin) return {area_.textWidth, i64{area_.textWidth} + area_.right};
    // The text column of the anchor.
    AnchorContextAt(item);
    // These fields are valid only after the call above. A cell at 0 with width 9000 and indents of
    // 300 left and 200 right gives 300 to 8800.
    Span column{area_.anchorCellLeft + i64{area_.anchorLeftIndent},
                area_.anchorCellLeft + i64{area_.anchorCellWidth} - area_.anchorRightIndent};
    // In a right-to-left paragraph the indents change sides: the same numbers give 200 to 8700.
    if (area_.flags & kRightToLeft) {
      column = {area_.anchorCellLeft + i64{area_.anchorRightIndent},
                area_.anchorCellLeft + i64{area_.anchorCellWidth} - area_.anchorLeftIndent};
    }
    return column;
  }

  // False while a height it needs is not measured; an empty span (end < start) for a
  // reference without a page area.
  bool VerticalArea(i32 r, Span& out) {
    const bool topMargin = r == kVertTopMargin || (!even_ && r == kVertInsideMargin) || (even_ && r == kVertOutsideMargin);
    const bool bottomMargin =
        r == kVertBottomMargin || (!even_ && r == kVertOutsideMargin) || (even_ && r == kVertInsideMargin);
    if (r == kVertMargin) {
      if (!Need(kHeaderMeasured) || !Need(kFooterMeasured)) return false;
      out = {area_.bodyTop, area_.bodyBottom};
    } else if (r == kVertPage) {
      out = {0, area_.pageHeight};
    } else if (topMargin) {
      if (!Need(kHeaderMeasured)) return false;
      out = {0, area_.bodyTop};
    } else if (bottomMargin) {
      if (!Need(kFooterMeasured)) return false;
      out = {area_.bodyBottom, area_.pageHeight};
    } else {
      out = {0, -1};
    }
    return true;
  }

  void AnchorContextAt(const CFIShape& item) {
    // Without text the anchor has no paragraph or cell, and null makes the free function keep its
    // defaults, the full text column without indents.
    const TBlock* block = HasBlock(s_, kind_) ? s_.blocks[kind_][0].get() : nullptr;
    ::qo::AnchorContextAt(area_, s_, 0, block, item.anchorPosition);
  }

  void MoveTree(CFIShape& item, i64 dx, i64 dy) {
    ForEachNode(item, [&](CFIShape& n) {
      n.placedLeft = SatI32(n.placedLeft + dx);
      n.placedTop = SatI32(n.placedTop + dy);
      if (CByteBuffer* r = RecordOf(s_, kind_, n)) {
        // This must come before r->data is read, because replacing the buffer can change that
        // pointer while r itself still names the slot.
        Unshare(*r);
        // The record keeps left in 16 bits and top in 32. A left of -720 is stored as 0xFD30,
        // which reads back as -720 when taken as signed.
        StoreU16(r->data + page_item::kLeft, static_cast<u32>(n.placedLeft) & 0xFFFF);
        StoreI32(r->data + page_item::kTop, n.placedTop);
      }
    });
  }

  void ScaleWidth(CFIShape& item, i64 w) {
    // Widths and origin are read before the walk because the first visit changes the item itself;
    // read later, they would give its children a wrong ratio.
    const i32 from = Width(item), to = SatI32(w);
    const i32 origin = item.placedLeft;
    ForEachNode(item, [&](CFIShape& n) {
      const i32 width = MulDiv(Width(n), to, from);
      // Distances from the item's left edge scale with the width: going from 4000 to 6000 with
      // origin 1000, a child at 3000 moves to 4000.
      n.placedLeft = SatI32(origin + i64{MulDiv(SatI32(i64{n.placedLeft} - origin), to, from)});
      // Only right moves, since Align still reads left as the item's own offset.
      n.right = SatI32(i64{n.left} + width);
      if (CByteBuffer* r = RecordOf(s_, kind_, n)) SetObjectRecordWidth(*r, width);
    });
  }

  void ScaleHeight(CFIShape& item, i64 h) {
    // As in ScaleWidth, these values must be fixed before the walk alters the top item.
    const i32 from = Height(item), to = SatI32(h);
    const i32 origin = item.placedTop;
    ForEachNode(item, [&](CFIShape& n) {
      const i32 height = MulDiv(Height(n), to, from);
      n.placedTop = SatI32(origin + i64{MulDiv(SatI32(i64{n.placedTop} - origin), to, from)});
      n.bottom = SatI32(i64{n.top} + height);
      if (CByteBuffer* r = RecordOf(s_, kind_, n)) SetObjectRecordHeight(*r, height);
    });
  }

  SectionRecord& s_;
  PageArea& area_;
  u32 kind_;
  bool even_;
};

// Both kinds are passed besides the one being placed, because an item in the header can depend on
// the footer's height and the reverse.
void PlaceKind(AssemblyContext& context, SectionRecord& s, PageArea& area, u32 headerKind, u32 footerKind, u32 kind) {
  if (!HasObjects(s, kind)) return;
  HeaderFooterPlacer placer(s, area, kind);
  // Holds plain pointers to shapes owned by itemShapes, so that list must not change before the
  // second try.
  std::vector<CFIShape*> waiting;
  for (const auto& item : s.itemShapes[kind]) {
    if (item) placer.PlaceHorizontally(*item);
  }
  // Every item is tried before anything is measured, so one call can serve all the requests this
  // pass raises.
  for (const auto& item : s.itemShapes[kind]) {
    if (item && !placer.PlaceVertically(*item)) waiting.push_back(item.get());
  }
  // If nothing new was measured, a second try would meet the same gaps and is left out.
  if (waiting.empty() || !MeasureHeaderFooter(context, area, s, headerKind, footerKind)) return;
  for (CFIShape* item : waiting) placer.PlaceVertically(*item);
}

}  // namespace

// Returns the number a node needs in headerFooterItem for RecordOf to find this record, or 0 when
// an empty record was not added.
u32 AddHeaderFooterItem(SectionRecord& section, const CByteBuffer& record, u32 kind, bool ownsKind) {
  if (kind >= header_footer::kKinds) ThrowGeneralError();
  if (record.size == 0) return 0;
  const HeaderFooterBits& bits = kHeaderFooterBits[kind];
  auto& list = section.items[kind];
  // The serialised list begins with a 16-bit count, which cannot express more than 65535 records.
  if (list.size() >= 0xFFFF) ThrowGeneralError();
  CByteBuffer copy;
  copy.ShareFrom(record);
  list.push_back(std::move(copy));
  // Counts the list's serialised size, with 2 bytes for the count added by the first record:
  // records of 100 and 60 bytes give 102, then 162. The sum is 64 bits wide so the limit test sees
  // an overflow.
  const u64 bytes = u64{section.itemBytes[kind]} + record.size + (list.size() == 1 ? 2 : 0);
  if (bytes > 0xFFFFFFFFu) ThrowGeneralError();
  section.itemBytes[kind] = static_cast<u32>(bytes);
  section.SetPartFlags(section.PartFlags() | bits.objects);
  if (ownsKind) section.kindMask |= bits.block;
  return static_cast<u32>(list.size());
}

// Must run before placing or measuring. It returns false when neither kind has items, leaving the
// rest of the area unset.
bool InitPageArea(PageArea& area, const SectionRecord& section, u32 headerKind, u32 footerKind) {
  area.flags &= ~(kHeaderBlock | kHeaderObjects | kFooterBlock | kFooterObjects | kHeaderMeasured | kMeasureHeader |
                  kFooterMeasured | kMeasureFooter);
  // A kind without text has a known height of zero, so it is marked measured at once and nothing
  // waits for it.
  if (HasBlock(section, headerKind)) area.flags |= kHeaderBlock;
  else area.flags |= kHeaderMeasured;
  if (HasBlock(section, footerKind)) area.flags |= kFooterBlock;
  else area.flags |= kFooterMeasured;
  if (HasObjects(section, headerKind)) area.flags |= kHeaderObjects;
  if (HasObjects(section, footerKind)) area.flags |= kFooterObjects;
  if (!(area.flags & (kHeaderObjects | kFooterObjects))) return false;
  // The current column is kept only if the area already belongs to this section.
  InitPageAreaForSection(area, section, area.section == &section ? area.column : 0);
  area.headerTop = SatI32(section.headerDistance);
  area.headerHeight = 0;
  area.headerBottom = area.headerTop;
  area.footerBottom = SatI32(i64{section.pageHeight} - section.footerDistance);
  area.footerHeight = 0;
  area.footerTop = area.footerBottom;
  area.pageHeight = SatI32(section.pageHeight);
  area.bodyTop = std::max(area.headerTop, section.top);
  // The body ends at whichever comes first: a page of 15840 with footer distance 720 and bottom
  // margin 1440 gives min(15120, 14400) = 14400.
  area.bodyBottom = SatI32(std::min<i64>(area.footerBottom, i64{section.pageHeight} - section.bottom));
  area.bodyHeight = SatI32(i64{area.bodyBottom} - area.bodyTop);
  area.footerAreaHeight = SatI32(i64{section.pageHeight} - area.bodyBottom);
  return true;
}

bool MeasureHeaderFooter(AssemblyContext& context, PageArea& area, const SectionRecord& section, u32 headerKind,
                         u32 footerKind) {
  bool measured = false;
  SectionContext sc = MakeSectionContext(context);
  // A negative width would become a huge value once unsigned, so it is held at 0.
  sc.textWidth = static_cast<u32>(std::max(area.textWidth, 0));
  if ((area.flags & kMeasureHeader) && !(area.flags & kHeaderMeasured)) {
    // A failed measurement comes back as 0 and the flag is still set, so it is not repeated and
    // the header counts as empty.
    const i64 h = HasBlock(section, headerKind) ? MeasureBlockHeight(sc, section.blocks[headerKind][0]->bytes) : 0;
    area.headerHeight = SatI32(h);
    area.headerBottom = SatI32(i64{section.headerDistance} + h);
    // A tall header pushes the body down: distance 720 plus height 1000 passes a top margin of
    // 1440, so the body starts at 1720.
    area.bodyTop = std::max(section.top, area.headerBottom);
    area.flags |= kHeaderMeasured;
    measured = true;
  }
  if ((area.flags & kMeasureFooter) && !(area.flags & kFooterMeasured)) {
    const i64 h = HasBlock(section, footerKind) ? MeasureBlockHeight(sc, section.blocks[footerKind][0]->bytes) : 0;
    area.footerHeight = SatI32(h);
    // The footer grows upwards from its fixed bottom edge: 15120 less a height of 1000 puts its
    // top at 14120.
    area.footerTop = SatI32(i64{area.footerBottom} - h);
    area.bodyBottom = SatI32(std::min<i64>(area.footerTop, i64{section.pageHeight} - section.bottom));
    area.flags |= kFooterMeasured;
    measured = true;
  }
  if (measured) {
    area.bodyHeight = SatI32(i64{area.bodyBottom} - area.bodyTop);
    area.footerAreaHeight = SatI32(i64{section.pageHeight} - area.bodyBottom);
  }
  return measured;
}

void AnchorContextAt(PageArea& area, const SectionRecord& section, u32 column, const TBlock* block, u32 position) {
  InitPageAreaForSection(area, section, column);
  // The area is reused from item to item, so marks left by the previous anchor must go before this
  // one is looked up.
  area.flags &= ~(kAnchorAtParagraphStart | kRightToLeft | kAnchorInCell | kAnchorAtCellStart);
  area.anchorParagraphStart = 0;
  area.anchorLeftIndent = area.anchorRightIndent = area.anchorFirstIndent = 0;
  area.anchorCellLeft = 0;
  area.anchorCellWidth = area.textWidth;
  area.anchorCellFormat.fill(0);
  if (!block || block->bytes.size == 0) return;
  CBlockReader r;
  blockbytes::Parse(*block, r, 0);
  ParagraphView para;
  if (r.GetParagraphAt(position, para)) {
    const u32 start = LoadU16(para.paragraph + host_paragraph::kStart);
    area.anchorParagraphStart = start;
    if (start == position) area.flags |= kAnchorAtParagraphStart;
    area.anchorLeftIndent = LoadI16(para.format + host_para_format::kLeftIndent);
    area.anchorRightIndent = LoadI16(para.format + host_para_format::kRightIndent);
    area.anchorFirstIndent = LoadI16(para.format + host_para_format::kFirstLineIndent);
    if (LoadU16(para.format + host_para_format::kFlags) & kParagraphRightToLeft) area.flags |= kRightToLeft;
  }
  CellView cell;
  // An anchor in a table has both lookups succeed: the cell gives the edges, and the paragraph's
  // indents apply inside them.
  if (r.GetTableCellAt(position, cell) && cell.cell && cell.cellFormat) {
    area.flags |= kAnchorInCell;
    if (LoadU16(cell.cell + host_table_cell::kStart) == position) area.flags |= kAnchorAtCellStart;
    area.anchorCellLeft = LoadI32(cell.cell + host_table_cell::kLeft);
    area.anchorCellWidth = LoadI32(cell.cell + host_table_cell::kWidth);
    std::copy(cell.cellFormat, cell.cellFormat + area.anchorCellFormat.size(), area.anchorCellFormat.begin());
  }
}

// Both kinds are placed with one area, so a height measured for the header's items also serves the
// footer's.
void PlaceHeaderFooterObjects(AssemblyContext& context, SectionRecord& section, u32 headerKind, u32 footerKind) {
  PageArea area;
  if (!InitPageArea(area, section, headerKind, footerKind)) return;
  MeasureHeaderFooter(context, area, section, headerKind, footerKind);
  PlaceKind(context, section, area, headerKind, footerKind, headerKind);
  PlaceKind(context, section, area, headerKind, footerKind, footerKind);
}

}  // namespace qo
