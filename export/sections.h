// One section of the main text as the export writes it: the host section's page data
// resolved against the document's, and the six header and footer slots.
#pragma once

#include <array>

#include "export/hostsections.h"
#include "platform/winapi.h"

namespace qo {

// Slots in the order the references are written.
namespace slot {
constexpr u32 kEvenHeader = 0;
constexpr u32 kDefaultHeader = 1;
constexpr u32 kEvenFooter = 2;
constexpr u32 kDefaultFooter = 3;
constexpr u32 kFirstHeader = 4;
constexpr u32 kFirstFooter = 5;
constexpr u32 kCount = 6;
}  // namespace slot

// The host story each slot shows: slot k takes the record's story of part bit
// [0x80, 0x1, 0x8000, 0x4, 0x2, 0x8][k], the bits the section record gives its kinds.
inline constexpr u32 kSlotHostStory[slot::kCount] = {host_story::kEvenHeader,    host_story::kDefaultHeader,
                                                     host_story::kEvenFooter,    host_story::kDefaultFooter,
                                                     host_story::kFirstHeader,   host_story::kFirstFooter};
// The section flag that lets an empty slot inherit the previous section's story.
inline constexpr u32 kSlotInheritBit[slot::kCount] = {0x100000, 0x10000, 0x200000, 0x40000, 0x20000, 0x80000};
// Each slot's part and reference: footer or header, the part name's suffix and the
// reference's w:type.
inline constexpr bool kSlotIsFooter[slot::kCount] = {false, false, true, true, false, true};
inline constexpr const char16_t* kSlotPartSuffix[slot::kCount] = {u"_even", u"", u"_even", u"", u"_first", u"_first"};
inline constexpr const char16_t* kSlotReferenceType[slot::kCount] = {u"even",    u"default", u"even",
                                                                     u"default", u"first",   u"first"};

// Exporter flags owned by the sections: a page border measured from the text, resp.
// from the page, has set the surround facts; the border leaves out the header, resp.
// the footer.
constexpr u32 kExportBorderFromText = 0x10;
constexpr u32 kExportBorderFromPage = 0x20;
constexpr u32 kExportNoSurroundHeader = 0x40;
constexpr u32 kExportNoSurroundFooter = 0x80;

struct HeaderFooterSlot {
  const u8* story = nullptr;  // null: none; the empty-block template: blank
  const u8* objects = nullptr;
  u32 objectCount = 0;
  u32 relationshipNumber = 0;
};

// ExportSection flags.
constexpr u32 kSectionTitlePage = 0x1;
constexpr u32 kSectionRestart = 0x2;
constexpr u32 kSectionNumberingSettled = 0x4;
constexpr u32 kSectionDropped = 0x8;

struct ExportSection {
  HostSection host;
  std::array<HeaderFooterSlot, slot::kCount> slots{};
  u32 slotCount = 0;
  u32 hostSectionNumber = 0;
  u32 blockIndex = 0;
  u32 sequence = 0;
  i32 pageWidth = 0;
  i32 pageHeight = 0;
  i32 marginLeft = 0;
  i32 marginTop = 0;
  i32 marginRight = 0;
  i32 marginBottom = 0;
  i32 textWidth = 0;
  i32 textHeight = 0;
  i32 headerDistance = 720;
  i32 footerDistance = 720;
  u32 firstPageNumber = 1;
  u32 sectionFlags = 0;
};

// True when a slot's story is none or the empty-block template.
bool IsBlankStory(const HeaderFooterSlot& s);

// The w:numFmt word of a host list kind (note and page numbering).
const char16_t* NumberFormatName(i16 kind);

}  // namespace qo
