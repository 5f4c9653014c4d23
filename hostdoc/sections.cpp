// Section record defaults, finishing a record, header and footer slots, copies and
// the page values of a section.
#include "hostdoc/sections.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors.h"
#include "hostdoc/story.h"
#include "hostdoc/template.h"

namespace qo {

using namespace section_record;

namespace {

// A length for a 16-bit word of the record: readers take these words as signed, so a
// larger value is held at the largest one they read back.
u32 Word(i64 v) { return static_cast<u32>(std::clamp<i64>(v, 0, 0x7FFF)); }

// Gives the serialised parts the values they hold until ClampSectionMargins fills them. The column
// count is 1 even here, because PutRecord rejects a column part whose count is 0.
void InitSerialisedParts(SectionPage& s) {
  s.fixed.fill(0);
  s.columnPart.fill(0);
  s.borderPart.fill(0);
  s.SetFixed32(kRecordSize, kFixedPartSize);
  s.SetFixed32(kFixedSize, kFixedPartSize);
  for (size_t at : {kHeaderDistance, kHeaderDistance + 2, kFooterDistance, kFooterDistance + 2}) s.SetFixed16(at, 0xFFFF);
  for (size_t k = 0; k < 4; ++k) s.SetFixed16(kMargins + 2 * k, 0xFFFF);
  StoreU32(s.columnPart.data() + kColumnCount, 1);
  StoreU16(s.borderPart.data(), kBorderPartSize);
  for (size_t k = 0; k < 4; ++k) StoreU32(s.borderPart.data() + kBorderColors + 4 * k, kColorAuto);
}

// The target is emptied first, so passing the same list twice would lose its items; the callers
// return early when both records are one.
void CopyItems(std::vector<CByteBuffer>& to, const std::vector<CByteBuffer>& from) {
  to.clear();
  to.resize(from.size());
  for (size_t i = 0; i < from.size(); ++i) to[i].Assign(from[i]);
}

}  // namespace

// Declaring the move operations in the class removes the implicit copies, so a record is
// duplicated only through CopySectionRecord.
SectionRecord::SectionRecord() { InitSerialisedParts(*this); }

void InitSectionRecord(SectionRecord& s) { s = SectionRecord(); }

// Part and layout flags are built from zero and replace the old ones. It therefore has to run
// before PrepareSections, whose story and inherit bits it would wipe.
void ClampSectionMargins(SectionRecord& s, const u32& settingsBorderFlags) {
  // 1. Margins.
  s.left = std::max(s.left, 0);
  s.top = std::max(s.top, 0);
  s.right = std::max(s.right, 0);
  s.bottom = std::max(s.bottom, 0);
  // The sum is taken in 64 bits so that two large margins cannot overflow. On a page 12240 wide,
  // margins of 7000 and 6000 leave no text, and both become 0.
  if (static_cast<i64>(s.left) + s.right >= s.pageWidth) s.left = s.right = 0;
  if (static_cast<i64>(s.top) + s.bottom >= s.pageHeight) s.top = s.bottom = 0;
  // 2. Distances of half the page or more.
  const u32 fallback = s.pageHeight > 2 * 720 ? 720 : 0;
  // With a height of 15840, a distance of 7920 reaches the middle and falls back to 720. A page of
  // 1440 or less gets 0, as 720 would itself be half of it or more.
  if (2 * static_cast<u64>(s.headerDistance) >= s.pageHeight) s.headerDistance = fallback;
  if (2 * static_cast<u64>(s.footerDistance) >= s.pageHeight) s.footerDistance = fallback;
  // 3. Columns.
  if (s.columnCount == 0) {
    s.columnCount = 1;
    s.sectionFlags |= section_props::kEqualWidth;
  }
  // The width and gap arrays have kMaxColumns entries, and PutRecord indexes them by this count.
  s.columnCount = std::min(s.columnCount, kMaxColumns);
  // 4. The fixed part.
  u32 partFlags = 0;
  for (size_t at : {kHeaderDistance, kHeaderDistance + 2}) s.SetFixed16(at, Word(s.headerDistance));
  for (size_t at : {kFooterDistance, kFooterDistance + 2}) s.SetFixed16(at, Word(s.footerDistance));
  s.SetFixed32(kPageWidth, s.pageWidth);
  s.SetFixed32(kPageHeight, s.pageHeight);
  const i32 margins[4] = {s.left, s.top, s.right, s.bottom};
  for (size_t k = 0; k < 4; ++k) s.SetFixed16(kMargins + 2 * k, Word(margins[k]));
  const bool newPage = s.breakType == kBreakEvenPage || s.breakType == kBreakNextPage || s.breakType == kBreakOddPage;
  u32 layout = (s.orientation == kOrientationPortrait ? section_layout::kPortrait : section_layout::kLandscape) +
               (newPage ? section_layout::kBreakNewPage : section_layout::kBreakOther);
  // 5. The column part. The record's size is set here, not added to: a record is
  // finished once, and a second finish must not count its parts twice.
  u32 recordSize = kFixedPartSize + kColumnPartSize;
  s.columnPart.fill(0);
  StoreU32(s.columnPart.data() + kColumnCount, s.columnCount);
  if (s.columnCount > 1) {
    if (s.sectionFlags & section_props::kColumnLine) StoreU16(s.columnPart.data() + kColumnSeparator, kColumnSeparatorLine);
    if (s.sectionFlags & section_props::kEqualWidth) {
      StoreU32(s.columnPart.data() + kColumnSpacing, s.columnGaps[0]);
      layout |= section_layout::kEqualColumns;
    } else {
      // Unequal columns add one width each and one gap between neighbours, four bytes apiece: 4n +
      // 4(n - 1). Three columns take 12 + 8 = 20 bytes, matching what PutRecord writes for these
      // two part bits.
      recordSize += 8 * s.columnCount - 4;
      partFlags |= kColumnWidths | kColumnGaps;
    }
  } else {
    layout |= section_layout::kEqualColumns;
  }
  // 6. The page-border part, in the order left, top, right, bottom.
  partFlags |= kPageBorders;
  recordSize += kBorderPartSize;
  s.borderPart.fill(0);
  u8* b = s.borderPart.data();
  StoreU16(b, kBorderPartSize);
  const BorderSide sides[4] = {kBorderLeft, kBorderTop, kBorderRight, kBorderBottom};
  for (size_t k = 0; k < 4; ++k) {
    const BorderSpec& border = s.pageBorders[sides[k]];
    StoreU16(b + kBorderWidths + 2 * k, Word(BorderWidthTwips(border, true)));
    StoreU16(b + kBorderSpacings + 2 * k, Word(border.space));
    // Only values that fit in 24 bits are kept as colours; anything from 0x1000000 up is written
    // as automatic.
    StoreU32(b + kBorderColors + 4 * k, border.colour >= 0x1000000 ? kColorAuto : border.colour);
  }
  u32 borderFlags = settingsBorderFlags;
  if (s.borderDisplay == kBorderDisplayFirstPage) borderFlags |= page_border_flag::kFirstPageOnly;
  if (s.borderDisplay == kBorderDisplayNotFirstPage) borderFlags |= page_border_flag::kNotFirstPage;
  if (s.borderOffsetFrom == kBorderFromTextEdge) borderFlags |= page_border_flag::kFromText;
  StoreU32(b + kBorderFlags, borderFlags);
  // 7. Page numbering.
  layout |= (s.sectionFlags & section_props::kPageNumberStartGiven) ? section_layout::kNumberingRestarts
                                                                     : section_layout::kNumberingContinues;
  s.SetPartFlags(partFlags);
  s.SetLayoutFlags(layout);
  // Covers the fixed, column and border parts only. PrepareSections counts the record again once
  // the stories are settled.
  s.SetFixed32(kRecordSize, recordSize);
}

// An invalid kind throws before anything changes. The part name, shownKinds and the source words
// are left as they were.
void ClearHeaderFooter(SectionRecord& s, u32 kind) {
  if (kind >= header_footer::kKinds) ThrowFilterError(kResultGeneralError);
  const HeaderFooterBits& bits = kHeaderFooterBits[kind];
  s.blocks[kind].clear();
  s.items[kind].clear();
  s.itemShapes[kind].clear();
  s.itemBytes[kind] = 0;
  s.kindMask &= static_cast<u16>(~bits.block);
  // The kind's parts are gone, so the record no longer announces them.
  s.SetPartFlags(s.PartFlags() & ~static_cast<u32>(bits.block | bits.objects));
}

// Clearing comes first, so inheriting from itself would destroy the story; hence the early return.
// The block bit in partFlags is not set here: PrepareSections sets it when it reaches a section
// with blocks of the kind.
void InheritHeaderFooter(SectionRecord& to, const SectionRecord& from, u32 kind) {
  if (&to == &from) return;
  ClearHeaderFooter(to, kind);
  const HeaderFooterBits& bits = kHeaderFooterBits[kind];
  to.blocks[kind] = from.blocks[kind];
  CopyItems(to.items[kind], from.items[kind]);
  to.itemBytes[kind] = from.itemBytes[kind];
  to.itemShapes[kind] = from.itemShapes[kind];
  to.kindMask = static_cast<u16>((to.kindMask & ~bits.block) | (from.kindMask & bits.block));
  if (!to.items[kind].empty()) to.SetPartFlags(to.PartFlags() | bits.objects);
}

std::shared_ptr<TBlock> NewTBlock() {
  // The character format follows the header word, the closing character, the block
  // header and the one run.
  constexpr size_t kHeightAt = 4 + 2 + block_header::kSize + char_run::kSize + host_char_format::kHeight;
  std::shared_ptr<TBlock> block = MakeTBlock(0, 0, 0);
  u32 mode = kResizeShrinkToFit;
  u8* p = block->bytes.Resize(kEmptyBlockSize, mode);
  std::memcpy(p, EmptyBlockTemplate(), kEmptyBlockSize);
  // Patches the height inside the copied template, so the offset holds only while the template
  // keeps one run directly after the block header.
  StoreI16(p + kHeightAt, -10);
  return block;
}

// Leaves kindMask and the part flags alone; they belong to SectionPage, which CopySectionRecord
// assigns first.
void CopySectionHeaderFooters(SectionRecord& to, const SectionRecord& from) {
  if (&to == &from) return;
  for (u32 k = 0; k < header_footer::kKinds; ++k) {
    to.partNames[k] = from.partNames[k];
    to.blocks[k] = from.blocks[k];
    CopyItems(to.items[k], from.items[k]);
    to.itemBytes[k] = from.itemBytes[k];
    to.itemShapes[k] = from.itemShapes[k];
  }
}

void CopySectionRecord(SectionRecord& to, const SectionRecord& from) {
  if (&to == &from) return;
  // Assigns only the base part, which is copyable as a whole; the story slots need the
  // item-by-item copy that follows.
  static_cast<SectionPage&>(to) = static_cast<const SectionPage&>(from);
  CopySectionHeaderFooters(to, from);
}

// The cached values are keyed by the record's address and the column, not by its contents. After a
// change to the same record, kPageValues must be cleared for the values to be read again.
void InitPageAreaForSection(PageArea& area, const SectionRecord& section, u32 column) {
  if ((area.flags & page_area::kPageValues) && area.section == &section && area.column == column) return;
  auto length = [](i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); };
  area.section = &section;
  area.column = column;
  area.pageWidth = length(section.pageWidth);
  area.pageHeight = length(section.pageHeight);
  area.left = section.left;
  area.top = section.top;
  area.right = section.right;
  area.bottom = section.bottom;
  area.textWidth = length(std::max<i64>(static_cast<i64>(section.pageWidth) - section.left - section.right, 0));
  area.columnCount = section.columnCount;
  area.columnSpacing = length(section.columnGaps[0]);
  area.columnWidth = 0;
  if (column == 0 && section.columnCount > 1 && (section.sectionFlags & section_props::kEqualWidth)) {
    const i64 c = section.columnCount;
    // With the default page, the text width is 12240 - 1800 - 1800 = 8640; two columns spaced 720
    // apart get (8640 - 720) / 2 = 3960 each. Spacing wider than the text gives 0 rather than a
    // negative width.
    area.columnWidth = length(std::max<i64>(area.textWidth - (c - 1) * area.columnSpacing, 0) / c);
  }
  area.flags |= page_area::kPageValues;
}

}  // namespace qo
