// Sections of the main text: one ExportSection per section break in reading order,
// with its page data, the header and footer story each slot shows, blank markers and
// sharing between consecutive sections, and page-numbering restarts; w:sectPr with
// its references, note numbering, page borders and columns; and moved breaks.
#include <algorithm>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/records.h"
#include "hostdoc/sections.h"
#include "hostdoc/template.h"
#include "markup/package/package.h"
#include "platform/bytes.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

constexpr u8 kPageNumberFieldKind = 3;
// Replaces a negative header or footer distance; a stored 0 is kept.
constexpr i32 kUnsetDistance = 567;
constexpr u8 kDecimalKind = 3;
constexpr u32 kMaxBorderSize = 255;  // eighths of a point
constexpr i32 kMaxBorderSpace = 31;  // points

const char16_t* const kW = NamespaceTable[kNsW].uri;

void SetW(DomNode* node, std::u16string_view name, std::u16string_view value) {
  std::u16string q = u"w:";
  q += name;
  SetAttribute(*node->element, q, value);
}
void SetWInt(DomNode* node, std::u16string_view name, i64 value) {
  std::u16string q = u"w:";
  q += name;
  SetAttributeInt64(*node->element, q, value);
}

bool IsRealStory(const HeaderFooterSlot& s) { return !IsBlankStory(s); }
bool IsNone(const HeaderFooterSlot& s) { return s.story == nullptr; }

// The relationship number starts at 0, and WriteSectionProperties writes no reference for a slot
// while it is 0.
HeaderFooterSlot SlotFrom(const HostStoryRef& ref) { return {ref.story, ref.objects, ref.objectCount, 0}; }
// A blank slot has a story pointer, so IsNone is false although IsBlankStory is true. The
// difference matters: a slot with none lets the previous section's part show through, while a
// blank one stops it.
HeaderFooterSlot BlankSlot() { return {EmptyBlockTemplate(), nullptr, 0, 0}; }

}  // namespace

// The template is recognised by its address, not by its content, so a host story that merely has
// no text counts as real.
bool IsBlankStory(const HeaderFooterSlot& s) { return s.story == nullptr || s.story == EmptyBlockTemplate(); }

// Kinds run from 2 to 7: 2 gives bullet, 3 decimal and 7 lowerRoman. A kind outside that range
// gives "none" instead of reading past the table.
const char16_t* NumberFormatName(i16 kind) {
  constexpr const char16_t* kNames[] = {u"bullet", u"decimal", u"lowerLetter", u"upperLetter", u"upperRoman",
                                        u"lowerRoman"};
  constexpr i16 kFirstKind = 2;
  if (kind < kFirstKind || kind >= kFirstKind + static_cast<i16>(std::size(kNames))) return u"none";
  return kNames[kind - kFirstKind];
}

// Works in passes whose order matters. The first resolves every section's stories and settles
// kExportEvenHeaders, which the blank markers depend on. Blanks come before sharing, because
// sharing empties slots that the blank markers must still see filled. Page numbering comes last
// and reads only the stories that sharing has left in place.
void CExport::BuildSections() {
  sections.clear();
  sectionCount = 0;
  // Without a section list the document's own page data makes one single-column section. It
  // returns before the later passes, so its slots stay empty and no header or footer is looked
  // for.
  if (flags & kExportNoSectionList) {
    ExportSection s;
    s.hostSectionNumber = 1;
    StoreU32(s.host.columns.data() + host_section::kColumnCount, 1);
    s.pageWidth = static_cast<i32>(pageWidth);
    s.pageHeight = static_cast<i32>(pageHeight);
    s.marginLeft = marginLeft;
    s.marginTop = marginTop;
    s.marginRight = marginRight;
    s.marginBottom = marginBottom;
    s.textWidth = s.pageWidth - s.marginRight - s.marginLeft;
    s.textHeight = s.pageHeight - s.marginBottom - s.marginTop;
    sections.push_back(s);
    sectionCount = 1;
    return;
  }

  CBlockList blocks;
  blocks.Build(header + firstBlockOffset, blockCount, 0, documentEnd, kResultBadInput);
  u32 lastHostSection = 0;  // of the previous block's last entry
  u32 blockIndex = 0;
  for (CBlockReader* r = blocks.First(); r; r = blocks.Next()) {
    ++blockIndex;
    std::vector<std::array<u16, 3>> entries;  // section number, start, end
    const u8* e = r->Section(kSecSectionRanges);
    for (u32 i = 0; e && i < r->sectionRangeCount; ++i, e += block_section_range::kSize)
      entries.push_back({LoadU16(e + block_section_range::kSectionNumber), LoadU16(e + block_section_range::kStart),
                         LoadU16(e + block_section_range::kEnd)});
    // A block without entries is accepted only while no section exists yet. The host list is then
    // cut or filled to one record, and one entry is made up that runs from 1 to the last
    // paragraph's end, or to 1 when there are no paragraphs. A later block without entries is
    // corrupt.
    if (entries.empty()) {
      if (!sections.empty()) ThrowCorruptData();
      hostSections.resize(1);
      hostSectionCount = 1;
      u32 end = 1;
      if (const u8* para = r->Section(kSecParagraphs); para && r->paragraphCount)
        end = LoadU16(para + (r->paragraphCount - 1) * host_paragraph::kSize + host_paragraph::kEnd);
      entries.push_back({1, 1, static_cast<u16>(std::max<u32>(1, end))});
    }
    // Entries must begin at position 1 with a nonzero end. Section numbers count from 1, and the
    // check on them keeps hostSections[number - 1] inside the list.
    if (entries[0][1] != 1 || entries[0][2] == 0) ThrowCorruptData();
    for (const auto& entry : entries)
      if (entry[0] == 0 || entry[0] > hostSectionCount) ThrowCorruptData();

    u32 sequence = 1;
    size_t first = 0;
    // A block that opens with the section the previous block ended in continues it and adds no
    // record. If block 1 holds section 1 and block 2 holds sections 1 and 2, the second block adds
    // only section 2, with sequence 2, so that sequence stays the entry's position in its block
    // counted from 1.
    if (!sections.empty() && entries[0][0] == lastHostSection) {
      first = 1;
      sequence = 2;
    }
    for (size_t i = first; i < entries.size(); ++i, ++sequence) {
      const u32 number = entries[i][0];
      // A host section repeated by the next entry of the same block copies the record before it,
      // resolved page data, slots and flags included, instead of resolving the host data again.
      const bool sameAsBefore = !sections.empty() && sections.back().hostSectionNumber == number &&
                                (i > 0 || lastHostSection == number);
      ExportSection s;
      if (sameAsBefore) {
        s = sections.back();
      } else {
        const HostSection& host = hostSections[number - 1];
        const u8* f = host.fixed.data();
        s.host = host;
        s.hostSectionNumber = number;
        const u32 width = LoadU32(f + host_section::kPageWidth);
        const u32 height = LoadU32(f + host_section::kPageHeight);
        // Zero page sizes and negative margins mean "not set" and take the document's values. A
        // margin of 0 is a real margin and is kept.
        s.pageWidth = static_cast<i32>(width ? width : pageWidth);
        s.pageHeight = static_cast<i32>(height ? height : pageHeight);
        const i32 own[4] = {LoadI16(f + host_section::kMargins), LoadI16(f + host_section::kMargins + 2),
                            LoadI16(f + host_section::kMargins + 4), LoadI16(f + host_section::kMargins + 6)};
        s.marginLeft = own[0] < 0 ? marginLeft : own[0];
        s.marginTop = own[1] < 0 ? marginTop : own[1];
        s.marginRight = own[2] < 0 ? marginRight : own[2];
        s.marginBottom = own[3] < 0 ? marginBottom : own[3];
        s.textWidth = s.pageWidth - s.marginRight - s.marginLeft;
        // Margins that leave no text width are both dropped. A page 12000 wide with margins of
        // 6500 would give -1000, so the text becomes 12000 wide with margins of 0. The height
        // below is treated the same way.
        if (s.textWidth < 1) {
          s.textWidth = s.pageWidth;
          s.marginLeft = s.marginRight = 0;
        }
        s.textHeight = s.pageHeight - s.marginBottom - s.marginTop;
        if (s.textHeight < 1) {
          s.textHeight = s.pageHeight;
          s.marginTop = s.marginBottom = 0;
        }
        // The part bits are those listed at kSlotHostStory. The second header distance is used
        // only when the record has a first-page header (0x2) and neither a default (0x1) nor an
        // even one (0x80); otherwise the first applies. Footers follow the same rule with 0x8, 0x4
        // and 0x8000.
        const u16 distanceFlags = LoadU16(f + host_section::kPartFlags);
        const bool secondHeader = (distanceFlags & 0x2) && !(distanceFlags & (0x1 | 0x80));
        const bool secondFooter = (distanceFlags & 0x8) && !(distanceFlags & (0x4 | 0x8000));
        s.headerDistance = LoadI16(f + host_section::kHeaderDistances + (secondHeader ? 2 : 0));
        s.footerDistance = LoadI16(f + host_section::kFooterDistances + (secondFooter ? 2 : 0));
        if (s.headerDistance < 0) s.headerDistance = kUnsetDistance;
        if (s.footerDistance < 0) s.footerDistance = kUnsetDistance;
        const u32 sectionFlagsWord = LoadU32(f + host_section::kSectionFlags);
        if (sectionFlagsWord & host_section::kRestartNumbering) s.sectionFlags |= kSectionRestart;

        for (u32 k = 0; k < slot::kCount; ++k) {
          const u32 h = kSlotHostStory[k];
          const HostStoryRef& ownRef = host.stories[h];
          // A link of 0 means that the section holds its own story. When that is null and the
          // inherit bit is set, the slot is copied from the previous record, which is already
          // resolved, so inheritance carries through a run of such sections.
          if (ownRef.link == 0) {
            s.slots[k] = SlotFrom(ownRef);
            if (!ownRef.story && !sections.empty() && (sectionFlagsWord & kSlotInheritBit[k]))
              s.slots[k] = sections.back().slots[k];
            continue;
          }
          // The chase ends after hostSectionCount hops, at a link outside the list or at
          // a section already visited, with no story.
          std::vector<bool> visited(hostSectionCount + 1, false);
          // The section's own number is marked first, so a chain that leads back to it ends. If
          // section 3 links to 2, 2 links to 1 and 1 has link 0, then 3 shows the story of 1. If 2
          // links back to 3, the slot stays empty.
          visited[number] = true;
          u32 link = ownRef.link;
          for (u32 hops = 0; hops < hostSectionCount; ++hops) {
            if (link < 1 || link > hostSectionCount || visited[link]) break;
            visited[link] = true;
            const HostStoryRef& ref = hostSections[link - 1].stories[h];
            if (ref.link == 0) {
              s.slots[k] = SlotFrom(ref);
              break;
            }
            link = ref.link;
          }
        }
        // The title page is a fact of one section, but even headers are a flag of the whole
        // export: one section with an even story switches them on for all. This is why the slots
        // are completed in a separate loop, once every section has been read.
        if (!IsNone(s.slots[slot::kFirstHeader]) || !IsNone(s.slots[slot::kFirstFooter]))
          s.sectionFlags |= kSectionTitlePage;
        if (!IsNone(s.slots[slot::kEvenHeader]) || !IsNone(s.slots[slot::kEvenFooter])) flags |= kExportEvenHeaders;
      }
      // Set for copied records too. MoveSectionBreak later finds a record by its block and its
      // sequence, so these two must not come from the copy.
      s.blockIndex = blockIndex;
      s.sequence = sequence;
      sections.push_back(s);
    }
    lastHostSection = entries.back()[0];
  }

  // Blank markers: a real story must not carry over into the next section.
  for (size_t i = 0; i < sections.size(); ++i) {
    ExportSection& s = sections[i];
    size_t n = i + 1;
    // Later records of the same host section are emptied, since they show this one's parts by
    // inheritance. Afterwards n is the first record of another host section, the one where a
    // carried-over story has to be stopped.
    while (n < sections.size() && sections[n].hostSectionNumber == s.hostSectionNumber) {
      sections[n].slots.fill(HeaderFooterSlot{});
      ++n;
    }
    ExportSection* next = n < sections.size() ? &sections[n] : nullptr;
    // Only a slot with no story is filled. With header A in section 1 and none in section 2,
    // section 2 gets a blank; a section 3 without a header then needs nothing, because it inherits
    // that blank.
    auto blankNext = [&](u32 k) {
      if (next && IsNone(next->slots[k])) next->slots[k] = BlankSlot();
    };
    for (u32 k : {slot::kDefaultHeader, slot::kDefaultFooter})
      if (IsRealStory(s.slots[k])) blankNext(k);
    if (flags & kExportEvenHeaders) {
      for (auto [even, odd] : {std::pair{slot::kEvenHeader, slot::kDefaultHeader},
                               std::pair{slot::kEvenFooter, slot::kDefaultFooter}}) {
        // Once even headers are on, even pages no longer show the default header or footer, so a
        // section without a real even story repeats its default one there. The copy is made before
        // blankNext, so that it too is kept out of the next section.
        if (!IsRealStory(s.slots[even]) && IsRealStory(s.slots[odd])) s.slots[even] = s.slots[odd];
        if (IsRealStory(s.slots[even])) blankNext(even);
      }
    }
    if (s.sectionFlags & kSectionTitlePage) {
      for (auto [firstSlot, odd] : {std::pair{slot::kFirstHeader, slot::kDefaultHeader},
                                    std::pair{slot::kFirstFooter, slot::kDefaultFooter}}) {
        // A title page would lose the header its other pages have, so an empty or blank first-page
        // slot takes the default story. If neither is real, there is nothing to stop further on.
        if (!IsRealStory(s.slots[firstSlot]) && IsRealStory(s.slots[odd])) s.slots[firstSlot] = s.slots[odd];
        if (!IsRealStory(s.slots[firstSlot])) continue;
        // Records of the same host section show this one's parts by inheritance: the
        // blank goes to the next one of another host section.
        for (size_t m = n; m < sections.size(); ++m) {
          // Sections without a title page do not show first-page parts, so the search passes over
          // them. The first title-page section after them takes the blank, unless it has a story
          // of its own.
          if (!(sections[m].sectionFlags & kSectionTitlePage)) continue;
          if (IsNone(sections[m].slots[firstSlot])) sections[m].slots[firstSlot] = BlankSlot();
          break;
        }
      }
    } else {
      s.slots[slot::kFirstHeader] = s.slots[slot::kFirstFooter] = HeaderFooterSlot{};
    }
  }

  // Sharing: a following section that shows the same story inherits the part.
  for (u32 k = 0; k < slot::kCount; ++k) {
    // Stories are compared by address, slot by slot. The row A, none, A, B, A becomes A, none,
    // none, B, A: an empty slot does not end the run because it inherits A, but B does, so the
    // last A has to be written again. Repeated blanks collapse in the same way.
    for (size_t i = 0; i < sections.size(); ++i) {
      const u8* story = sections[i].slots[k].story;
      if (!story) continue;
      for (size_t m = i + 1; m < sections.size(); ++m) {
        HeaderFooterSlot& other = sections[m].slots[k];
        if (!other.story) continue;
        if (other.story != story) break;
        other = HeaderFooterSlot{};
      }
    }
  }

  // Page numbering: the first page-number field of the owner's stories gives the start.
  ExportSection* owner = nullptr;
  // The owner is the latest section that restarts numbering, or the first section if none has. It
  // points into the vector, so no section may be added during this loop. slotCount is taken before
  // the early continue, so every section gets it, and it counts blank slots too.
  for (ExportSection& s : sections) {
    s.slotCount = 0;
    for (const auto& sl : s.slots)
      if (!IsNone(sl)) ++s.slotCount;
    if (!owner || (s.sectionFlags & kSectionRestart)) owner = &s;
    if (owner->sectionFlags & kSectionNumberingSettled) continue;
    for (const auto& sl : s.slots) {
      if (!IsRealStory(sl)) continue;
      CBlockReader reader;
      reader.SetLimit(documentEnd, kResultBadInput);
      reader.Parse(sl.story, 0);
      const u8* p = reader.Section(kSecFieldDataOther);
      const u8* found = nullptr;
      // Field records vary in length, so each step is the head plus the stored data length.
      // Stories are searched in slot order, and the first page-number field found settles the
      // owner; later sections under the same owner are not searched.
      for (u32 i = 0; p && i < reader.otherFieldCount && !found; ++i) {
        if (p[field_data::kKind] == kPageNumberFieldKind) found = p;
        p += field_data::kHeadSize + LoadU32(p + field_data::kDataLength);
      }
      if (!found) continue;
      const u32 start = LoadU16(found + field_data::kValue);
      // If section 1 is the owner and the field in section 2 holds 5, section 1 is marked as
      // restarting at 5. A value of 1 equals the default and adds no restart, though a restart the
      // section already had stays.
      if (start != owner->firstPageNumber) owner->sectionFlags |= kSectionRestart;
      owner->firstPageNumber = start;
      owner->sectionFlags |= kSectionNumberingSettled;
      break;
    }
  }
  sectionCount = static_cast<u32>(sections.size());
}

// Returns 0 and appends nothing without a parent or for a number outside 1 to sectionCount,
// otherwise 1. The children of w:sectPr form a fixed sequence in the schema, so new ones must be
// inserted at their place and not just appended at the end.
u32 CExport::WriteSectionProperties(DomNode* parent, u32 sectionNumber) {
  if (!parent || sectionNumber == 0 || sectionNumber > sectionCount) return 0;
  const ExportSection& s = sections[sectionNumber - 1];
  const u8* f = s.host.fixed.data();
  const u32 sectionFlagsWord = LoadU32(f + host_section::kSectionFlags);
  DomNode* sectPr = AppendElement(parent, ElementRow(u"sectPr"), u"w", kW);
  for (u32 k = 0; k < slot::kCount; ++k) {
    // BuildSections leaves the numbers at 0, so they must be assigned before this call. A slot
    // without one gets no reference, which makes the section inherit the previous section's part.
    const u32 number = s.slots[k].relationshipNumber;
    if (number == 0) continue;
    DomNode* ref = AppendElement(
        sectPr, kSlotIsFooter[k] ? ElementRow(u"footerReference") : ElementRow(u"headerReference"), u"w", kW);
    SetW(ref, u"type", kSlotReferenceType[k]);
    SetAttribute(*ref->element, u"r:id", MakeRelationshipId(number));
  }
  if (footnoteCount > 0 && noteSettings) {
    const u8 format = noteSettings[doc_data::kTailNoteNumberStyle];
    const u32 start = LoadU16(noteSettings + doc_data::kTailNoteStart);
    // Decimal notes starting at 1 are the format's default and are left out. Kind 4 with start 1
    // writes only numFmt lowerLetter; kind 3 with start 5 writes only numStart 5.
    if (format != kDecimalKind || start != 1) {
      DomNode* footnotePr = AppendElement(sectPr, ElementRow(u"footnotePr"), u"w", kW);
      if (format > kDecimalKind)
        SetW(AppendElement(footnotePr, ElementRow(u"numFmt"), u"w", kW), u"val", NumberFormatName(format));
      if (start > 1) SetWInt(AppendElement(footnotePr, ElementRow(u"numStart"), u"w", kW), u"val", start);
    }
  }
  if (sectionFlagsWord & host_section::kContinuous)
    SetW(AppendElement(sectPr, ElementRow(u"type"), u"w", kW), u"val", u"continuous");
  DomNode* pgSz = AppendElement(sectPr, ElementRow(u"pgSz"), u"w", kW);
  SetWInt(pgSz, u"w", s.pageWidth);
  SetWInt(pgSz, u"h", s.pageHeight);
  // Only the attribute is added: width and height go out as resolved and are not swapped for
  // landscape.
  if (sectionFlagsWord & host_section::kLandscape) SetW(pgSz, u"orient", u"landscape");
  DomNode* pgMar = AppendElement(sectPr, ElementRow(u"pgMar"), u"w", kW);
  SetWInt(pgMar, u"top", s.marginTop);
  SetWInt(pgMar, u"right", s.marginRight);
  SetWInt(pgMar, u"bottom", s.marginBottom);
  SetWInt(pgMar, u"left", s.marginLeft);
  SetWInt(pgMar, u"header", s.headerDistance);
  SetWInt(pgMar, u"footer", s.footerDistance);
  SetWInt(pgMar, u"gutter", 0);  // the schema requires it; the host has no gutter
  WritePageBorders(sectPr, s);
  // Without pgNumType the numbering runs on from the previous section, so a start is written only
  // for a restart, even when it is 1.
  if (s.sectionFlags & kSectionRestart)
    SetWInt(AppendElement(sectPr, ElementRow(u"pgNumType"), u"w", kW), u"start", s.firstPageNumber);
  const u8* columns = s.host.columns.data();
  const u32 count = LoadU32(columns + host_section::kColumnCount);
  // A single column is the default and needs no element. Larger counts are capped at kMaxColumns,
  // which also bounds the reads of the width and spacing arrays.
  if (count > 1) {
    const u32 n = std::min(count, kMaxColumns);
    const bool separator = LoadU16(columns + host_section::kColumnSeparator) != 0;
    DomNode* cols = AppendElement(sectPr, ElementRow(u"cols"), u"w", kW);
    // Missing widths are treated as equal columns, so the branch below can read the width array
    // without a null check.
    if ((sectionFlagsWord & host_section::kEqualColumns) || !s.host.columnWidths) {
      SetWInt(cols, u"space", LoadU32(columns + host_section::kColumnSpacing));
      SetWInt(cols, u"num", n);
      if (separator) SetW(cols, u"sep", u"1");
    } else {
      SetW(cols, u"equalWidth", u"0");
      SetWInt(cols, u"num", n);
      if (separator) SetW(cols, u"sep", u"1");
      for (u32 i = 0; i < n; ++i) {
        DomNode* col = AppendElement(cols, ElementRow(u"col"), u"w", kW);
        SetWInt(col, u"w", LoadU32(s.host.columnWidths + 4 * i));
        // The last column has no gap after it. With three columns only spacings 0 and 1 are read,
        // and the third column is written with a space of 0.
        const bool last = i + 1 == n;
        SetWInt(col, u"space", last || !s.host.columnSpacings ? 0 : LoadU32(s.host.columnSpacings + 4 * i));
      }
    }
  }
  // Depends on the flag and not on the slots: sharing may have emptied both first-page slots, and
  // the section must still show the inherited ones.
  if (s.sectionFlags & kSectionTitlePage) AppendElement(sectPr, ElementRow(u"titlePg"), u"w", kW);
  DomNode* footnoteColumns =
      AppendElement(sectPr, ElementRow(u"footnoteColumns"), u"w15", NamespaceTable[kNsW15].uri);
  SetW(footnoteColumns, u"val", u"1");
  return 1;
}

void CExport::WritePageBorders(DomNode* sectPr, const ExportSection& s) {
  const u8* b = s.host.pageBorder;  // the list reader keeps only records of 44 bytes or more
  if (!b) return;
  std::array<i32, 4> widths{}, spaces{};  // left, top, right, bottom
  std::array<u32, 4> colours{};
  bool anyWidth = false;
  for (u32 k = 0; k < 4; ++k) {
    widths[k] = LoadI16(b + section_record::kBorderWidths + 2 * k);
    spaces[k] = LoadI16(b + section_record::kBorderSpacings + 2 * k);
    colours[k] = LoadU32(b + section_record::kBorderColors + 4 * k);
    anyWidth = anyWidth || widths[k] > 0;
  }
  const u32 borderFlags = LoadU16(b + section_record::kBorderFlags);
  const bool fromText = borderFlags & page_border_flag::kFromText;
  const bool firstOnly = borderFlags & page_border_flag::kFirstPageOnly;
  const bool notFirst = borderFlags & page_border_flag::kNotFirstPage;
  // A record with no visible side, measured from the text and meant for all pages, says nothing
  // worth writing. It leaves before the export flags are touched, so it cannot settle the surround
  // facts for later records.
  if (!anyWidth && fromText && !firstOnly && !notFirst) return;

  // The first border measured from the text and the first measured from the page each
  // say whether the borders surround the header and the footer; the settings say it.
  const u32 owner = fromText ? kExportBorderFromText : kExportBorderFromPage;
  // Each of the two bases is decided once. Because both no-surround flags are cleared first, a
  // document that uses both bases ends with the answer of the base that came second.
  if (!(flags & owner)) {
    flags |= owner;
    flags &= ~(kExportNoSurroundHeader | kExportNoSurroundFooter);
    if (!(borderFlags & page_border_flag::kSurroundsHeader)) flags |= kExportNoSurroundHeader;
    if (!(borderFlags & page_border_flag::kSurroundsFooter)) flags |= kExportNoSurroundFooter;
  }

  DomNode* pgBorders = AppendElement(sectPr, ElementRow(u"pgBorders"), u"w", kW);
  // The first-page-only flag wins when both page restrictions are set.
  SetW(pgBorders, u"display", firstOnly ? u"firstPage" : notFirst ? u"notFirstPage" : u"allPages");
  SetW(pgBorders, u"offsetFrom", fromText ? u"text" : u"page");
  struct Side {
    u32 row;
    u32 index;
  };
  constexpr Side kSides[] = {{ElementRow(u"top"), 1}, {ElementRow(u"left"), 0}, {ElementRow(u"bottom"), 3},
                             {ElementRow(u"right"), 2}};  // the schema's order
  for (const Side& side : kSides) {
    // Widths and spaces are in twentieths of a point. A width of 20 gives a size of 8, and a width
    // of 1 would give 0 and is raised to 1. A space of 30 gives (30 + 10) / 20 = 2, and one of 700
    // gives 35 and is cut to 31. Sides without a positive width are left out.
    const i32 width = widths[side.index];
    if (width <= 0) continue;
    DomNode* e = AppendElement(pgBorders, side.row, u"w", kW);
    SetW(e, u"val", u"single");
    // Eighths of a point; the thinnest host borders still show.
    SetWInt(e, u"sz", std::clamp<i32>(MulDiv(width, 8, 20), 1, kMaxBorderSize));
    // Points; the schema knows no negative space.
    SetWInt(e, u"space", std::clamp<i32>((spaces[side.index] + 10) / 20, 0, kMaxBorderSpace));
    SetW(e, u"color", FormatColor(colours[side.index]));
  }
}

void CExport::MoveSectionBreak(u32 entryIndex, u32 position) {
  if (!blockReader || !storyBlocks || entryIndex >= blockReader->sectionRangeCount) return;
  u32 first = 0, last = 0;
  // The qualifier is needed because this method hides the free function of the same name. That
  // function changes the block's entries and returns in first and last the swallowed entries,
  // counted from 1, with 0 when there are none.
  qo::MoveSectionBreak(*blockReader, entryIndex, position, first, last);
  if (first != 0) {
    // After an earlier move a record's entry number is its sequence less the records
    // of the block already dropped before it.
    const u32 block = storyBlocks->index;
    std::vector<ExportSection*> swallowed;
    u32 droppedBefore = 0;
    for (ExportSection& s : sections) {
      if (s.blockIndex != block) continue;
      if (s.sectionFlags & kSectionDropped) {
        ++droppedBefore;
        continue;
      }
      // If the record with sequence 2 was dropped earlier, the one with sequence 3 is now entry 2.
      const u32 entry = s.sequence - droppedBefore;
      if (entry >= first && entry <= last) swallowed.push_back(&s);
    }
    // Swallowed records are flagged and stay in the list, so section numbers and positions in
    // sections remain valid.
    for (ExportSection* s : swallowed) s->sectionFlags |= kSectionDropped;
  }
  if (storyKind != kExportStoryMain) return;
  // The story writer walks its own copy of the block's entries: it follows the move.
  sectionEntries.clear();
  const u8* e = blockReader->Section(kSecSectionRanges);
  for (u32 i = 0; e && i < blockReader->sectionRangeCount; ++i, e += block_section_range::kSize)
    sectionEntries.push_back({LoadU16(e + block_section_range::kSectionNumber),
                              LoadU16(e + block_section_range::kStart), LoadU16(e + block_section_range::kEnd)});
  // The writer's index is already one past the section it is in, so this matches when the moved
  // break ends that section. With position 40 the section now ends at 40 and the next starts at
  // 41, or at 0 when no entry is left. The test reads the rebuilt entries, so it must follow the
  // refill.
  if (sectionEntryIndex == entryIndex + 1 && sectionEnd != 0) {
    sectionEnd = position;
    nextSectionStart = sectionEntryIndex < sectionEntries.size() ? position + 1 : 0;
  }
}

}  // namespace qo
