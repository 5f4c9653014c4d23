// The host document's sections (SectionRecord): page size, margins, columns, page
// borders, numbering and the six header and footer stories of each section; at
// assembly they are settled (inherited and placeholder stories) and serialised after
// the document data. The serialised layout's offsets and part bits are in hostdoc.h.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/buffers.h"
#include "foundation/vocabulary/numberformats.h"
#include "hostdoc/borders.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/noteprops.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "platform/winapi.h"

namespace qo {

class CDocData;
class CFIShape;
class TBlock;

// Header and footer kinds: the index of a section's six story slots.
namespace header_footer {
constexpr u32 kEvenHeader = 0;
constexpr u32 kDefaultHeader = 1;
constexpr u32 kEvenFooter = 2;
constexpr u32 kDefaultFooter = 3;
constexpr u32 kFirstHeader = 4;
constexpr u32 kFirstFooter = 5;
constexpr u32 kKinds = 6;
}  // namespace header_footer

// The bits of one kind: its block and object list in partFlags (and in shownKinds,
// emptyKinds and kindMask, which hold block bits), and its bit in layoutFlags that
// shows the previous section's story.
struct HeaderFooterBits {
  u16 block;
  u16 objects;
  u32 inherit;
};

inline constexpr std::array<HeaderFooterBits, header_footer::kKinds> kHeaderFooterBits = {{
    {section_record::kEvenHeaderBlock, section_record::kEvenHeaderObjects, 0x100000},
    {section_record::kDefaultHeaderBlock, section_record::kDefaultHeaderObjects, 0x10000},
    {section_record::kEvenFooterBlock, section_record::kEvenFooterObjects, 0x200000},
    {section_record::kDefaultFooterBlock, section_record::kDefaultFooterObjects, 0x40000},
    {section_record::kFirstHeaderBlock, section_record::kFirstHeaderObjects, 0x20000},
    {section_record::kFirstFooterBlock, section_record::kFirstFooterObjects, 0x80000},
}};

// The block bits of every kind (kindMask & this: the section has stories of its own).
inline constexpr u16 kAllHeaderFooterBlocks = 0x808F;

// layoutFlags of the fixed part.
namespace section_layout {
constexpr u32 kPortrait = 0x80000000;
constexpr u32 kLandscape = 0x40000000;
constexpr u32 kBreakNewPage = 512;  // break types 1, 3 and 4
constexpr u32 kBreakOther = 256;
constexpr u32 kEqualColumns = 0x20;  // also one column
constexpr u32 kNumberingRestarts = 0x400;
constexpr u32 kNumberingContinues = 0x800;
constexpr u32 kAllInherited = 0x3F0000;  // the six inherit bits, all on the first section
}  // namespace section_layout

// sectionFlags.
namespace section_props {
constexpr u64 kTitlePage = 0x01;
constexpr u64 kEqualWidth = 0x02;
constexpr u64 kColumnLine = 0x04;
constexpr u64 kPageNumberStartGiven = 0x08;
constexpr u64 kNoEndnotes = 0x10;
constexpr u64 kTextAfterBreak = 0x20;
}  // namespace section_props

// pageBorderFlags of the border part; the settings give kSurroundsHeader and
// kSurroundsFooter.
namespace page_border_flag {
constexpr u32 kFromText = 0x01;
constexpr u32 kSurroundsHeader = 0x02;
constexpr u32 kSurroundsFooter = 0x04;
constexpr u32 kFirstPageOnly = 0x08;
constexpr u32 kNotFirstPage = 0x10;
}  // namespace page_border_flag

// breakType, borderDisplay, borderOffsetFrom, orientation.
constexpr u32 kBreakContinuous = 0, kBreakEvenPage = 1, kBreakNextColumn = 2, kBreakNextPage = 3, kBreakOddPage = 4;
constexpr u32 kBorderDisplayAll = 0, kBorderDisplayFirstPage = 1, kBorderDisplayNotFirstPage = 2;
constexpr u32 kBorderFromPage = 0, kBorderFromTextEdge = 1;
constexpr u32 kOrientationLandscape = 0, kOrientationPortrait = 1;

constexpr u32 kMaxColumns = 45;
constexpr u16 kColumnSeparatorLine = 15;

// Everything of a section but its header and footer stories; plain values, copied as
// they are.
struct SectionPage {
  u32 number = 0;  // 1-based
  u32 breakType = kBreakNextPage;
  u32 pageHeight = 15840;
  u32 pageWidth = 12240;
  i32 left = 1800;  // margins, twips; the document may give negative ones
  i32 top = 1440;
  i32 right = 1800;
  i32 bottom = 1440;
  u32 orientation = kOrientationPortrait;
  u32 pageNumberFormat = NumberFormatRow(u"decimal");
  u32 pageNumberStart = 1;
  u32 elementOrdinal = 0;
  NoteProperties noteProperties;
  u32 footnoteColumns = 0;
  u32 columnCount = 1;
  std::array<u32, kMaxColumns> columnWidths{};
  std::array<u32, kMaxColumns> columnGaps{720};  // the first is the spacing of equal columns
  u32 headerDistance = 720;
  u32 footerDistance = 720;
  BorderSet pageBorders = [] {
    BorderSet set;
    InitBorderSet(set, kBorderStyleNone);
    return set;
  }();
  u32 borderDisplay = kBorderDisplayAll;
  u32 borderOffsetFrom = kBorderFromTextEdge;
  u32 borderZOrder = 1;  // front
  u64 sectionFlags = section_props::kEqualWidth;
  u16 shownKinds = 0;  // block bits of the kinds the section shows, own or inherited
  u16 emptyKinds = 0;  // block bits of the kinds that received an empty block
  u16 kindMask = 0;    // block bits of the kinds with a story of their own
  u16 evenHeaderSource = 0;
  u16 evenFooterSource = 0;
  // The serialised parts kept as they are written (offsets in section_record).
  std::array<u8, section_record::kFixedPartSize> fixed{};
  std::array<u8, section_record::kColumnPartSize> columnPart{};
  std::array<u8, section_record::kBorderPartSize> borderPart{};

  u16 Fixed16(size_t at) const { return LoadU16(fixed.data() + at); }
  u32 Fixed32(size_t at) const { return LoadU32(fixed.data() + at); }
  void SetFixed16(size_t at, u32 v) { StoreU16(fixed.data() + at, v); }
  void SetFixed32(size_t at, u32 v) { StoreU32(fixed.data() + at, v); }
  u32 RecordSize() const { return Fixed32(section_record::kRecordSize); }
  u16 PartFlags() const { return Fixed16(section_record::kPartFlags); }
  u32 LayoutFlags() const { return Fixed32(section_record::kLayoutFlags); }
  void SetPartFlags(u32 v) { SetFixed16(section_record::kPartFlags, v); }
  void SetLayoutFlags(u32 v) { SetFixed32(section_record::kLayoutFlags, v); }
};

class SectionRecord : public SectionPage {
 public:
  SectionRecord();
  SectionRecord(SectionRecord&&) = default;
  SectionRecord& operator=(SectionRecord&&) = default;

  std::array<std::u16string, header_footer::kKinds> partNames;
  // Each kind's blocks; a header or footer story is one block, the one written.
  std::array<std::vector<std::shared_ptr<TBlock>>, header_footer::kKinds> blocks;
  // Each kind's floating objects: their object records, the list's serialised size
  // (u16 count + records) and their shape items.
  std::array<std::vector<CByteBuffer>, header_footer::kKinds> items;
  std::array<u32, header_footer::kKinds> itemBytes{};
  std::array<std::vector<std::shared_ptr<CFIShape>>, header_footer::kKinds> itemShapes;
};

// What settling and measuring the sections read of the import: the host window and
// the text width for measurements, the interface version and document data of the
// measurement document, the even-and-odd-headers setting, and the steps that come
// with the placement of floating objects. Without finishBlocks a kind's blocks are
// taken as they are (a block still holding shape items or unresolved special
// characters is an internal failure); without placeObjects a section with shape items
// is an internal failure.
struct SectionContext {
  HWND hostWindow = nullptr;  // from FilterSettings; anything unregistered is no window
  u16 interfaceVersion = kHostDocVersion;
  u32 textWidth = 0;  // twips, the current text width
  const CDocData* docData = nullptr;
  bool evenAndOddHeaders = false;
  // Finishes a kind's blocks and returns the sum of their final sizes.
  std::function<u32(std::vector<std::shared_ptr<TBlock>>& blocks)> finishBlocks;
  // The same, told the section whose lists take the blocks' page items; preferred
  // when set.
  std::function<u32(SectionRecord& section, std::vector<std::shared_ptr<TBlock>>& blocks)> finishSectionBlocks;
  std::function<void(SectionRecord& section, u32 headerKind, u32 footerKind)> placeObjects;
};

// The defaults; recordSize and fixedSize 50, the distance and margin words 0xFFFF
// until the record is finished.
void InitSectionRecord(SectionRecord& s);
// Finishes a record when its properties end: margins, distances and columns made
// sound, the fixed, column and border parts filled.
void ClampSectionMargins(SectionRecord& s, const u32& settingsBorderFlags);
// to's stories of kind become copies of from's (the blocks shared, the object records
// copied); the kind's object list stays counted in partFlags.
void InheritHeaderFooter(SectionRecord& to, const SectionRecord& from, u32 kind);
// Drops the kind's stories and objects and its bits.
void ClearHeaderFooter(SectionRecord& s, u32 kind);
// A block made from the empty block, with a character height of -10.
std::shared_ptr<TBlock> NewTBlock();
void CopySectionHeaderFooters(SectionRecord& to, const SectionRecord& from);
void CopySectionRecord(SectionRecord& to, const SectionRecord& from);

// The host's height in twips of one block at the current text width, through message
// 1300; 0 without a block, without a host window, when the host does not measure, and
// on any failure.
u32 MeasureBlockHeight(const SectionContext& ctx, const CByteBuffer& block);

// Settles every record for writing and returns the bytes of all serialised records.
u32 PrepareSections(std::vector<SectionRecord>& sections, const SectionContext& ctx);
// Writes the prepared records at out, never past end; returns the end of what was
// written. A record that does not take exactly its recordSize is code 9. The object
// records are released once written.
u8* WriteSectionRecords(std::vector<SectionRecord>& sections, u8* out, const u8* end);

// PageArea flags.
namespace page_area {
constexpr u32 kHeaderBlock = 0x01;
constexpr u32 kHeaderObjects = 0x02;
constexpr u32 kFooterBlock = 0x04;
constexpr u32 kFooterObjects = 0x08;
constexpr u32 kHeaderMeasured = 0x10;
constexpr u32 kMeasureHeader = 0x20;
constexpr u32 kFooterMeasured = 0x40;
constexpr u32 kMeasureFooter = 0x80;
constexpr u32 kAnchorAtParagraphStart = 0x100;
constexpr u32 kRightToLeft = 0x200;
constexpr u32 kAnchorInCell = 0x400;
constexpr u32 kAnchorAtCellStart = 0x800;
constexpr u32 kPageValues = 0x1000;
}  // namespace page_area

// The working layout of one section's page, used to place header and footer objects.
// Lengths in twips, from the top of the page.
struct PageArea {
  i32 headerTop = 0;
  i32 headerBottom = 0;
  i32 headerHeight = 0;
  i32 footerTop = 0;
  i32 footerBottom = 0;
  i32 footerHeight = 0;
  i32 bodyTop = 0;
  i32 bodyBottom = 0;
  i32 footerAreaHeight = 0;
  i32 bodyHeight = 0;
  const SectionRecord* section = nullptr;
  u32 column = 0;  // the column key
  i32 pageWidth = 0;
  i32 pageHeight = 0;
  i32 left = 0;
  i32 top = 0;
  i32 right = 0;
  i32 bottom = 0;
  i32 textWidth = 0;
  u32 columnCount = 0;
  i32 columnWidth = 0;
  i32 columnSpacing = 0;
  // The anchor context of the object being placed.
  u32 anchorParagraphStart = 0;
  i32 anchorLeftIndent = 0;
  i32 anchorRightIndent = 0;
  i32 anchorFirstIndent = 0;
  i32 anchorCellLeft = 0;
  i32 anchorCellWidth = 0;
  std::array<u8, 16> anchorCellFormat{};
  u32 flags = 0;
};

// The page values of a section and column key, unless they are already those: page
// size, margins, text width and columns; for column key 0 with several equal columns
// the width of one column, else 0.
void InitPageAreaForSection(PageArea& area, const SectionRecord& section, u32 column);

}  // namespace qo
