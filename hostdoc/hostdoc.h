// The whole host document: header acceptance and a bounded walk over its blocks, the
// object-record area, the document data and the section records.
#pragma once

#include <vector>

#include "foundation/errors.h"
#include "platform/winapi.h"

namespace qo {

// The serialised section record.
namespace section_record {
constexpr size_t kRecordSize = 0;  // u32
constexpr size_t kFixedSize = 4;   // u32, 50
constexpr size_t kPartFlags = 8;
constexpr size_t kHeaderDistance = 14;  // 2 x u16
constexpr size_t kFooterDistance = 18;  // 2 x u16
constexpr size_t kPageWidth = 22;
constexpr size_t kPageHeight = 26;
constexpr size_t kMargins = 30;  // 4 x u16: left, top, right, bottom
constexpr size_t kLayoutFlags = 38;
constexpr size_t kDefaultHeaderSource = 42;
constexpr size_t kFirstHeaderSource = 44;
constexpr size_t kDefaultFooterSource = 46;
constexpr size_t kFirstFooterSource = 48;
constexpr size_t kFixedPartSize = 50;
static_assert(kFirstFooterSource + 2 == kFixedPartSize);

constexpr size_t kColumnPartSize = 28;  // u32 count, u16 separator, 4, u32 spacing, 14
constexpr size_t kColumnCount = 0;
constexpr size_t kColumnSeparator = 4;
constexpr size_t kColumnSpacing = 10;
static_assert(kColumnSpacing + 4 + 14 == kColumnPartSize);
constexpr size_t kBorderPartSize = 44;
constexpr size_t kBorderWidths = 2;    // 4 x u16
constexpr size_t kBorderSpacings = 10; // 4 x u16
constexpr size_t kBorderColors = 18;   // 4 x u32
constexpr size_t kBorderFlags = 34;    // u32
static_assert(kBorderFlags + 4 + 6 == kBorderPartSize);

constexpr u16 kDefaultHeaderBlock = 0x0001;
constexpr u16 kFirstHeaderBlock = 0x0002;
constexpr u16 kDefaultFooterBlock = 0x0004;
constexpr u16 kFirstFooterBlock = 0x0008;
constexpr u16 kEvenHeaderObjects = 0x0010;
constexpr u16 kEvenFooterObjects = 0x0020;
constexpr u16 kEvenHeaderBlock = 0x0080;
constexpr u16 kDefaultHeaderObjects = 0x0100;
constexpr u16 kFirstHeaderObjects = 0x0200;
constexpr u16 kDefaultFooterObjects = 0x0400;
constexpr u16 kFirstFooterObjects = 0x0800;
constexpr u16 kColumnWidths = 0x1000;
constexpr u16 kColumnGaps = 0x2000;
constexpr u16 kPageBorders = 0x4000;
constexpr u16 kEvenFooterBlock = 0x8000;
}  // namespace section_record

enum class SectionPartKind : u8 { kBlock, kObjectList, kColumns, kWidths, kGaps, kBorders, kSourceWord };

// One part of a section record, in the order the record holds them.
struct SectionPart {
  SectionPartKind kind;
  u16 bit;        // the partFlags bit (0 for the column part)
  size_t offset;  // from the start of the document
  size_t size;
  u32 count;      // objects of a list, columns of widths or gaps, the source word's value
};

struct SectionRecordView {
  size_t offset = 0;
  u32 recordSize = 0;
  u32 fixedSize = 0;
  u16 partFlags = 0;
  std::vector<SectionPart> parts;
  size_t partsEnd = 0;  // where the walk of the parts ended
};

struct ObjectRecordView {
  size_t offset;
  size_t size;  // head and body
};

struct HostDocView {
  const u8* doc = nullptr;
  size_t size = 0;
  u16 version = 0;
  u16 blockCount = 0;
  u32 firstBlockOffset = 0;
  u16 objectRecordCount = 0;
  u32 objectRecordOffset = 0;
  std::vector<size_t> blocks;
  size_t blocksEnd = 0;
  size_t objectArea = 0;
  std::vector<ObjectRecordView> objects;
  size_t zeroWordOffset = 0;
  size_t docDataOffset = 0;  // the leading u32
  u32 docDataSize = 0;
  size_t sectionCountOffset = 0;
  bool hasSectionCount = true;  // false: a frame document that ends after its document data
  u16 sectionCount = 0;
  std::vector<SectionRecordView> sections;
  size_t end = 0;  // after the last section record
};

// 0 when the header is acceptable, else the result code: 1 for a short document, no
// blocks or a first-block offset below 14, 10 for another version.
u32 CheckHostDocHeader(const u8* doc, size_t size);

// A text frame's document is written without the section count; stored documents carry
// that form, so a frame document may end right after its document data.
enum class HostDocForm : u8 { kWhole, kFrame };

// Accepts and walks a document; any overrun raises failCode.
void ReadHostDocument(const u8* doc, size_t size, HostDocView& view, u32 failCode = kResultBadInput,
                      HostDocForm form = HostDocForm::kWhole);

// Walks one section record at offset; its parts are bounded by the document's end.
void ReadSectionRecord(const u8* doc, size_t size, size_t offset, SectionRecordView& view, u32 failCode);

// The block bits of a section record in the order its blocks stand, with the story name.
struct SectionBlockKind {
  u16 bit;
  const char* name;
};

}  // namespace qo
