// The story's position ranges besides runs and paragraphs: bookmark position records,
// the nested character ranges bookmarks become, table-of-contents ranges, revision
// ranges and editable-range permissions (qo::RangePermData). Starts and ends are text
// lengths: a start counts the characters before the range.
#pragma once

#include <memory>
#include <vector>

#include "hostdoc/formats.h"
#include "platform/winapi.h"

namespace qo {

// Bookmark position record, 15 x u32.
namespace position_record {
constexpr size_t kId = 0;  // i32
constexpr size_t kName = 4;
constexpr size_t kStart = 8;
constexpr size_t kEnd = 12;  // 0 while open
constexpr size_t kPrefixLength = 16;
constexpr size_t kHostFlags = 20;
constexpr size_t kFlags = 24;
constexpr size_t kTablePosition = 28;  // 8 x u32
constexpr size_t kSize = 60;
static_assert(kTablePosition + 32 == kSize);

constexpr u32 kOpen = 0x1;
constexpr u32 kInvalid = 0x2;
constexpr u32 kConsumed = 0x4;
constexpr u32 kFirstColumn = 0x10;
constexpr u32 kLastColumn = 0x20;
constexpr u32 kPrefixOnly = 0x80;
constexpr u32 kEmpty = 0x100;
constexpr u32 kWaitsForName = 0x200;  // a table-of-contents bookmark of the main story
constexpr u32 kHostRenamed = 0x100;   // in the host flags
}  // namespace position_record

struct PositionRecord : PackedRecord<position_record::kSize> {
  i32 Id() const { return static_cast<i32>(U32(position_record::kId)); }
  u32 Name() const { return U32(position_record::kName); }
  u32 Start() const { return U32(position_record::kStart); }
  u32 End() const { return U32(position_record::kEnd); }
  u32 Flags() const { return U32(position_record::kFlags); }
  void SetFlags(u32 v) { SetU32(position_record::kFlags, v); }
};

// Character range: a BlockCharRange with flags 1, colour 255, value 60.
using CharRange = PackedRecord<block_char_range::kSize>;
CharRange MakeCharRange(u32 start, u32 end, u32 name);
inline u32 RangeStart(const CharRange& r) { return r.U32(block_char_range::kStart); }
inline u32 RangeEnd(const CharRange& r) { return r.U32(block_char_range::kEnd); }

// Table-of-contents range: a BlockNamedRange's 49 bytes, 3 zero bytes, u32 name id.
namespace toc_range {
constexpr size_t kNamedRange = 0;
constexpr size_t kStart = block_named_range::kStart;
constexpr size_t kEnd = block_named_range::kEnd;
constexpr size_t kTocNumber = block_named_range::kIdentifier;  // u16
constexpr size_t kNameId = 52;  // story rangeNames
constexpr size_t kSize = 56;
static_assert(block_named_range::kSize + 3 == kNameId);
}  // namespace toc_range
using TocRange = PackedRecord<toc_range::kSize>;

// Revision range, 40 bytes.
namespace revision_record {
constexpr size_t kId = 0;
constexpr size_t kStart = 4;
constexpr size_t kEnd = 8;
constexpr size_t kAuthor = 12;
constexpr size_t kKind = 16;
constexpr size_t kDate = 20;  // u64 FILETIME
constexpr size_t kDepth = 28;
constexpr size_t kParentCell = 32;
constexpr size_t kCells = 36;
constexpr size_t kSize = 40;
static_assert(kCells + 4 == kSize);
constexpr u32 kInsertion = 4096;
constexpr u32 kDeletion = 8192;
}  // namespace revision_record

struct RevisionRecord : PackedRecord<revision_record::kSize> {
  u32 Start() const { return U32(revision_record::kStart); }
  u32 End() const { return U32(revision_record::kEnd); }
  u32 Kind() const { return U32(revision_record::kKind); }
  u32 Author() const { return U32(revision_record::kAuthor); }
  u64 Date() const { return U64(revision_record::kDate); }
  u32 Depth() const { return U32(revision_record::kDepth); }
  void SetStart(u32 v) { SetU32(revision_record::kStart, v); }
  void SetEnd(u32 v) { SetU32(revision_record::kEnd, v); }
};

// The last step of a story's revision ranges: for each record in order, every later
// record that ends at or before its end and has the same date gets the date + 1, so that
// nested revisions have distinct dates.
void DistinguishNestedDates(std::vector<RevisionRecord>& records);

// An editable range opened by a permission start and closed by its end.
struct RangePermData {
  i32 id = 0;
  u32 editor = 0;      // editor-name id; 0xFFFFFFFF none given; 0 inactive
  u32 editorRank = 0;  // set when emitted
  u32 start = 0;       // 0xFFFFFFFF while a table range waits for its column
  u32 end = 0;
  i32 firstColumn = 0;  // -1 in running text
  i32 lastColumn = 0;
  u32 state = 0;  // kPermissionOpen, kPermissionClosed, kPermissionWaiting
};
constexpr u32 kPermissionOpen = 0;
constexpr u32 kPermissionClosed = 1;
constexpr u32 kPermissionWaiting = 2;
constexpr u32 kNoEditor = 0xFFFFFFFF;
constexpr u32 kWaitingStart = 0xFFFFFFFF;

std::shared_ptr<RangePermData> MakeRangePermData();
// The 37-byte form an editable range takes in a block and in the document data, with
// nameIndex the number of its editor's name there (0 everyone).
CharRange MakePermissionRange(const RangePermData& range, u32 nameIndex);

struct PendingNamePair {
  u32 oldName = 0;  // story rangeNames
  u32 newName = 0;
};

}  // namespace qo
