// Reads the host section list that follows the document record into fixed entries:
// each record's fixed part plus the addresses of its header and footer stories, their
// object records, its column data and its page-border record inside the document.
#pragma once

#include <array>
#include <vector>

#include "platform/winapi.h"

namespace qo {

// A header or footer story of a section record.
struct HostStoryRef {
  const u8* story = nullptr;    // the story's block, null when the record has none
  const u8* objects = nullptr;  // its object records
  u32 objectCount = 0;
  u32 link = 0;  // number of the section whose story of this kind is shown; 0 for the own one
};

// The six stories of a record, in the order of their part bits.
namespace host_story {
constexpr u32 kDefaultHeader = 0;  // 0x0001
constexpr u32 kFirstHeader = 1;    // 0x0002
constexpr u32 kDefaultFooter = 2;  // 0x0004
constexpr u32 kFirstFooter = 3;    // 0x0008
constexpr u32 kEvenHeader = 4;     // 0x0080
constexpr u32 kEvenFooter = 5;     // 0x8000
constexpr u32 kCount = 6;
}  // namespace host_story
inline constexpr u16 kHostStoryBlockBits[host_story::kCount] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0080, 0x8000};
inline constexpr u16 kHostStoryObjectBits[host_story::kCount] = {0x0100, 0x0200, 0x0400, 0x0800, 0x0010, 0x0020};

// The fixed part as an entry keeps it (the record's offsets).
namespace host_section {
constexpr size_t kRecordSize = 0;
constexpr size_t kFixedSize = 4;
constexpr size_t kPartFlags = 8;        // u16; also selects the header and footer distance
constexpr size_t kHeaderDistances = 14;  // 2 x i16
constexpr size_t kFooterDistances = 18;  // 2 x i16
constexpr size_t kPageWidth = 22;
constexpr size_t kPageHeight = 26;
constexpr size_t kMargins = 30;  // 4 x i16: left, top, right, bottom; negative = the document's
constexpr size_t kSectionFlags = 38;
constexpr size_t kLinks = 42;  // 4 x u16 for the stories with bits 0x1, 0x2, 0x4, 0x8
constexpr size_t kSize = 50;
static_assert(kLinks + 8 == kSize);

// The column part, 28 bytes.
constexpr size_t kColumnCount = 0;      // u32
constexpr size_t kColumnSeparator = 4;  // u16, non-zero: a line between the columns
constexpr size_t kColumnSpacing = 10;   // u32, the gap of equal columns
constexpr size_t kColumnPartSize = 28;

constexpr size_t kPageBorderSize = 44;  // the least a page-border record holds

// Section flags.
constexpr u32 kEqualColumns = 0x20;
constexpr u32 kContinuous = 0x100;
constexpr u32 kRestartNumbering = 0x400;
constexpr u32 kLandscape = 0x40000000;
constexpr u16 kColumnWidthsBit = 0x1000;
constexpr u16 kColumnSpacingsBit = 0x2000;
constexpr u16 kPageBorderBit = 0x4000;
}  // namespace host_section

struct HostSection {
  std::array<u8, host_section::kSize> fixed{};
  std::array<HostStoryRef, host_story::kCount> stories{};
  u32 totalObjectCount = 0;
  std::array<u8, host_section::kColumnPartSize> columns{};
  const u8* columnWidths = nullptr;
  const u8* columnSpacings = nullptr;
  const u8* pageBorder = nullptr;
};

// The fixed part of an entry before a record is copied over it.
std::array<u8, host_section::kSize> DefaultHostSectionFixedPart();

// Reads count records from first, all inside [first, end); returns the address after
// the last. A read past end is code 1; a record whose parts do not fit it is code 9.
const u8* ReadHostSectionList(std::vector<HostSection>& out, const u8* first, u32 count, const u8* end);

}  // namespace qo
