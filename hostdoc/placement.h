// Anchored object placement: when a story's blocks are finished, the shape items
// anchored in them get their stacking order and positions and become object records,
// frame records, text-frame documents or page items (the document's object entries, or
// a section's header and footer lists). Free functions on the assembly context; the
// object records themselves come from the context's object writer.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "hostdoc/assembly.h"

namespace qo {

// A header or footer item is given wrap 3 (unless the caller's option
// ZV_FS_HEADER_FOOTER_WRAPPING keeps its wrapping); a top-level one anchored to its
// paragraph whose bottom or height exceeds half its section's page height is dropped.
// False for a dropped item; true for none, or one outside headers and footers.
bool CheckHeaderFooterItem(AssemblyContext& context, CFIShape* item);

// The depth-first search of 2.125 over items and group children: by name id (not 0)
// among items without the DrawingML flag, or by docPr id among items with it.
CFIShape* FindShapeItem(const std::vector<std::shared_ptr<CFIShape>>& items, u32 id, bool byDocPrId);

// Renumbers the stacking order of the blocks' top-level items and their group
// members (and of an extra list, when given) into behind-the-text classes and the
// front class.
void NormalizeStackingOrder(std::span<const std::shared_ptr<TBlock>> blocks,
                            std::vector<std::shared_ptr<CFIShape>>* extra);

// Places and writes every item of the block, then empties its item list. section is
// the section whose header or footer the block is (null for the main story): its lists
// take the block's page items.
void PlaceBlockObjects(AssemblyContext& context, TBlock& block, bool mainStory, SectionRecord* section);

// Places an item fixed to the page against its section's page: its document anchor,
// its position (withSection) and its host anchor words, copied to its descendants.
void PlaceObject(AssemblyContext& context, CFIShape& item, const TBlock& block, bool withSection);

// The 16-bit width or height of a page item (at most 32767) and, when the record has
// its extension, the 32-bit one there.
void SetObjectRecordWidth(CByteBuffer& record, i32 width);
void SetObjectRecordHeight(CByteBuffer& record, i32 height);

// Appends a copy of a non-empty page item to the kind's object list; with ownsKind the
// kind counts as the section's own. The list's new count (0 for an empty record).
u32 AddHeaderFooterItem(SectionRecord& section, const CByteBuffer& record, u32 kind, bool ownsKind);

// Sizes and places the page items of a section's header and footer pair against the
// page and the measured header and footer heights.
void PlaceHeaderFooterObjects(AssemblyContext& context, SectionRecord& section, u32 headerKind, u32 footerKind);
bool InitPageArea(PageArea& area, const SectionRecord& section, u32 headerKind, u32 footerKind);
// The anchor's paragraph (indents, start, direction) and table cell in a header or
// footer block, into the area's anchor context.
void AnchorContextAt(PageArea& area, const SectionRecord& section, u32 column, const TBlock* block, u32 position);
bool MeasureHeaderFooter(AssemblyContext& context, PageArea& area, const SectionRecord& section, u32 headerKind,
                         u32 footerKind);

// The host window's measurement of a text frame: its text area, grown to what the
// host lays out. frameDocument is the frame's host document (null: only the text area
// and the growth its negative sizes ask for).
void FitTextFrameToText(AssemblyContext& context, CFIShape& item, const CGlobalMem* frameDocument);

// Host window messages of the text-frame measurement.
namespace frame_message {
constexpr u32 kPrepare = 1169;      // once per import, wParam 16
constexpr u32 kLoadDocument = 1625;  // lParam: the 72-byte load record
constexpr u32 kMinimumSize = 1908;   // lParam: {i32 width, i32 height} in twips
constexpr u32 kGetMinMaxInfo = 36;   // WM_GETMINMAXINFO
constexpr u32 kLayoutMode = 1301;    // wParam 21 with a 16-byte width record, then 11
constexpr u32 kMeasure = ZV_MSG_MEASURE_TEXT;
constexpr u32 kPrepareParam = 16;
constexpr u32 kLayoutBegin = 21;
constexpr u32 kLayoutEnd = 11;
}  // namespace frame_message

// The 72-byte record of message 1625.
namespace frame_load_record {
constexpr size_t kVersion = 0;    // u16 the caller's interface version
constexpr size_t kAllOnes = 2;    // 8 bytes 0xFF
constexpr size_t kDocument = 18;  // the address of the frame document
constexpr size_t kMode = 34;      // u16 10
constexpr u16 kModeValue = 10;
constexpr size_t kSize = 72;
static_assert(kMode + 2 <= kSize && kDocument + 8 <= kMode);
}  // namespace frame_load_record

}  // namespace qo
