// The zero-width markup of a story: bookmarks, editable ranges, comment ranges and the
// pieces of a table of contents, kept as one list sorted in text order (RangeMarker in
// StoryState), the rule that orders markers at one position, the drains the story
// writer calls, and the records the collectors make (comments, tables of contents).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/stringtable.h"
#include "hostdoc/blockreader.h"
#include "markup/domtree.h"
#include "platform/winapi.h"

namespace qo {

class CExport;

// Marker kinds; the class (RangeMarkerClass) orders markers of one position.
namespace marker_kind {
constexpr u32 kWritten = 1;
constexpr u32 kPoint = 2;          // a named position's point bookmark
constexpr u32 kNumbered = 3;       // a numbered position's point bookmark, its name kept
constexpr u32 kTocSdt = 4;         // placement 2
constexpr u32 kPermStart = 5;
constexpr u32 kBookmarkStart = 6;
constexpr u32 kCommentStart = 7;
constexpr u32 kTocField = 8;       // placement 0
constexpr u32 kTocPageRef = 9;
constexpr u32 kTocPageRefEnd = 10;
constexpr u32 kTocFieldEnd = 11;
constexpr u32 kCommentEnd = 12;
constexpr u32 kBookmarkEnd = 13;
constexpr u32 kPermEnd = 14;
constexpr u32 kTocSdtEnd = 15;
}  // namespace marker_kind

// Marker classes.
constexpr u32 kMarkerClassOther = 0;
constexpr u32 kMarkerClassPoint = 1;
constexpr u32 kMarkerClassStart = 2;
constexpr u32 kMarkerClassEnd = 3;

// Placements.
constexpr i32 kPlaceInline = 0;    // only inside a paragraph
constexpr i32 kPlaceAnywhere = 1;  // every record's default
constexpr i32 kPlaceBetween = 2;   // only between paragraphs

constexpr u32 kNoPosition = 0xFFFFFFFF;

// One marker. Positions are story positions: the characters of the story before it.
// A start and its end are built as a pair with the same range, source and ids. Point
// bookmarks keep their name id in rangeStart and their w:id in rangeEnd.
struct RangeMarker {
  RangeMarker* next = nullptr;
  RangeMarker** previous = nullptr;  // the previous marker's next, or the list head
  u32 position = kNoPosition;
  u32 kind = 0;
  i32 placement = kPlaceAnywhere;
  u32 rangeStart = kNoPosition;
  u32 rangeEnd = kNoPosition;
  const void* source = nullptr;  // the host record, CommentRecord or TocRecord
  u32 nameId = 0;       // 1-based in the root's bookmarkNames
  u32 localNameId = 0;  // 1-based in StoryState::localNames
  u32 markerId = 0;     // the w:id written
  u32 editorId = 0;     // 1-based in the root's editorNames; 0 none
};

// A numbered position: a point bookmark whose name ("_Toc" and digits) the table of
// contents refers to.
struct NumberedMarker : RangeMarker {
  u32 ownNameId = 0;  // the host name in StoryState::localNames
  u32 number = 0;     // the digits after "TOC_"
};

// One comment of the main text (the host's own comment records are another thing).
namespace exp {
struct CommentRecord {
  const CommentRecord* parent = nullptr;  // the comment it answers
  u64 time = 0;                           // FILETIME, UTC
  u16 value = 0;                          // the host record's u16 at 8
  u32 author = 0;                         // id in the root's commentAuthors
  u32 textId = 0;                         // id in the root's commentNames
  u32 number = 0;                         // the w:id of its markers and parts
};
}  // namespace exp

// One paragraph of a table of contents.
struct TocEntry {
  u32 start = 0;  // story positions of the paragraph
  u32 end = 0;
  i32 level = -1;      // 1-10 TOC_Level1..10, 11 TOC_Title, -1 other
  u32 bookmarkId = 0;  // 1-based in the root's bookmarkNames
  u32 pageStart = 0;   // story position of the trailing page number's first digit; 0 none
};

// One table of contents of the story.
struct TocRecord {
  std::vector<const NumberedMarker*> bookmarks;  // its heading bookmarks
  std::vector<TocEntry> entries;
  std::u16string instruction;  // the TOC field's switches
  const u8* range = nullptr;   // the host's 49-byte range record
  u32 nameId = 0;              // in StoryState::localNames
  u32 sdtId = 0;
  u32 pageRefCount = 0;
  u32 fieldStart = 0;
};

// The state of the story being written. Marker records are owned by the vectors, which
// are sized before their first marker is linked and never grow after it.
struct StoryState {
  CBlockList* blocks = nullptr;  // the exporter's storyBlocks
  RangeMarker* markerHead = nullptr;
  RangeMarker** markerTail = nullptr;  // the last marker's next; null when empty
  CExport* exporter = nullptr;
  u32 position = 0;  // the story position of the next character to be written
  CStringTable localNames;

  std::vector<RangeMarker> bookmarks;       // pairs
  std::vector<RangeMarker> editableRanges;  // pairs
  std::vector<RangeMarker> documentRanges;  // pairs: the document record's editable ranges
  std::vector<NumberedMarker> numbered;
  std::vector<RangeMarker> points;
  std::vector<TocRecord> tocs;
  std::vector<RangeMarker> tocMarkers;
  // The link-target queue: hyperlink field id and bookmark name id, in story order.
  std::vector<std::pair<u32, u32>> linkTargets;
  std::u16string emptyName;
};

// 1 point (kinds 2, 3), 2 start (4-9), 3 end (10-15), 0 otherwise.
constexpr u32 RangeMarkerClass(u32 kind) {
  return kind == 2 || kind == 3 ? kMarkerClassPoint
         : kind >= 4 && kind <= 9 ? kMarkerClassStart
         : kind >= 10 && kind <= 15 ? kMarkerClassEnd
                                    : kMarkerClassOther;
}

// The sorted list.
void InsertRangeMarker(StoryState& story, RangeMarker* marker, RangeMarker* hint);
void RemoveRangeMarker(StoryState& story, RangeMarker* marker);
// Writes the head marker by its kind and consumes it; whether markup was written.
bool WriteRangeMarker(StoryState& story, RangeMarker* head, DomNode* parent);

// Whether the head marker is due for the block-level, inline and passed drains.
bool IsBlockMarkerDue(const StoryState& story);
bool IsInlineMarkerDue(const StoryState& story);
bool IsInlineMarkerPassed(const StoryState& story);
void WriteDueBlockMarkers(StoryState& story, DomNode* parent);
void WriteDuePointBookmarks(StoryState& story, DomNode* parent);
void WriteDueInlineMarkers(StoryState& story, DomNode* parent);
void WritePassedInlineMarkers(StoryState& story, DomNode* parent);
void WritePendingRangeMarkers(StoryState& story, DomNode* parent);

// Builders, run by CExport::BuildStoryMarkers in this order. The document record's range
// table holds the main story's editable ranges (its names index the record's name list).
void BuildDocumentRanges(StoryState& story, const u8* docRecord, u32 docRecordSize,
                         const std::vector<std::u16string>& names);
void BuildBlockBookmarks(StoryState& story);
void BuildEditableRanges(StoryState& story);
void BuildTocMarkers(StoryState& story);

// The id in table of the name written for a bookmark: "zvbm_<n>_" in front of names that
// are empty, taken (requireUnique), reserved (avoidReserved) or look generated.
u32 MakeBookmarkName(const std::u16string& name, CStringTable& table, u32& counter, bool requireUnique,
                     bool avoidReserved);
bool WriteBookmarkStart(CExport& exporter, DomNode* parent, u32 id, u32 nameId);
bool WriteBookmarkEnd(CExport& exporter, DomNode* parent, u32 id);
bool WriteCommentRangeEnd(CExport& exporter, const RangeMarker& marker, DomNode* parent);
bool WritePermStart(CExport& exporter, const RangeMarker& marker, DomNode* parent);
bool WritePermEnd(CExport& exporter, const RangeMarker& marker, DomNode* parent);

// The table of contents: its switches from the range record's levels and options.
bool BuildTocInstruction(TocRecord& toc);

}  // namespace qo
