// The in-memory store of one imported story (StoryBuilder) and the host block made from
// it (qo::TBlock). Every mark of the story is a 1-based story position or a text
// length, and every list is kept in step when text is deleted or truncated.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/buffers.h"
#include "foundation/stringtable.h"
#include "hostdoc/comments.h"
#include "hostdoc/fielddata.h"
#include "hostdoc/formats.h"
#include "hostdoc/objects.h"
#include "hostdoc/ranges.h"
#include "hostdoc/tables.h"
#include "platform/winapi.h"

namespace qo {

class IStoryOwner;

// Story kinds.
constexpr u32 kStoryMain = 0;
constexpr u32 kStoryNote = 1;
constexpr u32 kStoryHeaderFooter = 2;
constexpr u32 kStoryComment = 4;

// The formula field: its type, and the kind of its data entry (the kept instruction).
constexpr u32 kFormulaFieldType = 34;
constexpr u8 kFormulaEntryKind = 7;

// Bits of DeleteRange's kind.
constexpr u32 kDeleteKeepAnchorAtFrom = 0x1;  // a top-level item anchored at from stays
constexpr u32 kDeleteLeading = 3;             // a note's text before its own reference mark

// A 38-byte host run (CharRun and its extension), used when a block is edited in place.
using BlockRunRecord = std::array<u8, char_run::kSize + char_run_ext::kSize>;

class TBlock {
 public:
  CByteBuffer bytes;
  u32 specialCount = 0;
  u32 noteEntryCount = 0;
  u32 firstPosition = 0;
  u32 endPosition = 0;
  std::vector<std::shared_ptr<CFIShape>> items;
  std::vector<BlockRunRecord> runs;
  std::vector<CharacterFormatRecord> formats;
};

std::shared_ptr<TBlock> MakeTBlock(u32 first, u32 end, u32 specialCount);

struct StorySection {
  u32 number = 0;  // 1-based
  u32 start = 0;
  u32 end = 0;  // 0 while open
};

class StoryBuilder {
 public:
  explicit StoryBuilder(IStoryOwner* owner);
  ~StoryBuilder();
  StoryBuilder(const StoryBuilder&) = delete;
  StoryBuilder& operator=(const StoryBuilder&) = delete;

  u32 TextLength() const { return static_cast<u32>(text.size()); }

  // Text and paragraphs.
  void AddParagraph(ParagraphRecord& rec, const ParagraphFormatRecord& format);
  bool FinishLastParagraph();
  u32 CloseText();
  void DeleteRange(u32 from, u32 to, u32 kind, u32 keepFieldId);
  void Truncate(u32 length);
  void MarkLeadingText();
  void DeleteLeadingText();
  void Reset();
  u32* ResetSlotVector(u32 n);
  void RemoveParagraphFormat(u16 index);
  void CompactParagraphFormats(bool renumber);
  // When the closing cell's text is a formula field's whole result: the formula's
  // directions go into the cell's flags, and with the owner's block context its
  // expression and number picture become the cell's formula and number format.
  void EvaluateCellFormula();

  // Field data.
  void AddFieldRecord(const FieldDataEntry& entry, u32 fieldType);
  void RemoveFieldRecord(u32 id);

  // Format runs.
  bool AppendFormatRun(FormatRun& run);
  void SetRunColorsInRange(u32 from, u32 to);
  void ClearRunFields(u32 from, u32 to);
  void DropEmptyRuns();
  void RemoveCharFormat(u16 index);
  void CompactCharFormats(bool renumber);
  void FixRunsAfterDelete(u32 from, u32 to, u32 keepFieldId);
  void TruncateRuns(u32 length);
  u32 RenumberFieldIds(bool compact);
  u32 FindFieldRuns(u32 id, u32* lastIndex, u32* start, u32* end) const;
  u32 GetFieldRunState(u32 id) const;
  bool DropField(u32 id, bool dropEmpty);
  u32 DropFieldByName(const std::u16string& name);
  void MergeLastRuns();
  // At a cut: the runs up to cut go to piece (with a run for an added paragraph mark),
  // the rest move back; true when the story has no run left.
  bool SplitRunsAt(StoryBuilder& piece, u32 cut, bool addedMark);
  // At a cut, after the runs: field data goes with the piece whose runs use it.
  void SplitFieldData(StoryBuilder& piece);

  // Bookmarks and character ranges.
  void AddPositionRecord(PositionRecord& rec);
  PositionRecord* FindPositionRecord(i32 id);
  PositionRecord* FindPositionRecordByName(u32 nameId);
  PositionRecord* ClosePositionRecord(i32 id);
  void ConvertBookmarks();
  bool InsertCharRange(const CharRange& r);
  // Table-of-contents ranges and name links.
  void PushRange(const u8* record49, const std::u16string* name);
  void CloseRange(u16 tocNumber);
  void LinkNames(const std::u16string& oldName, const std::u16string& newName);
  void ResolvePendingNames();
  // Permissions.
  void BeginRangePermission(i32 id, u32 editor, i32 firstColumn, i32 lastColumn);
  void EndRangePermission(i32 id);
  void EmitRangePermissions();
  // Revisions.
  u32 RenumberRanges(u32 from, u32 to, u32 depth, u32 parentCell, u32 firstIndex);
  void CopyRanges(const RevisionRecord& r);
  void FinishRevisionRanges();
  // Fix-ups after a deletion of from..to and at a truncation to length.
  void FixBookmarksAfterDelete(u32 from, u32 to);
  void FixPermissionsAfterDelete(u32 from, u32 to);
  void FixRevisionsAfterDelete(u32 from, u32 to);
  void TruncateRanges(u32 length);
  // At a cut c: what ends at or before c goes to piece, a straddling range is split,
  // the rest moves back by c. Bookmarks move when they start at or before c (before c
  // when the cut fell inside a paragraph).
  void SplitPermissionsAt(StoryBuilder& piece, u32 cut);
  void SplitRevisionsAt(StoryBuilder& piece, u32 cut);
  void SplitBookmarksAt(StoryBuilder& piece, u32 cut, bool insideParagraph);
  void SplitTocRangesAt(StoryBuilder& piece, u32 cut);

  // Comments and note entries.
  CommentRecord& AddComment();
  CommentRecord* FindCommentById(u32 id);
  CommentRecord* FindCommentByParaId(u32 key);
  CommentRecord* FindCommentByDurableId(u32 key);
  void RemoveComment(u32 index);
  void InsertCommentAt(u32 index, const CommentRecord& r);
  bool ResolveCommentThread(CommentRecord& r);
  void ThreadComments();
  void FixCommentsAfterDelete(u32 from, u32 to);
  void FixNoteEntriesAfterDelete(u32 from, u32 to);
  void TruncateNoteEntries(u32 length);
  void SplitCommentsAt(StoryBuilder& piece, u32 cut);
  void SplitNoteEntriesAt(StoryBuilder& piece, u32 cut);

  IStoryOwner* owner = nullptr;
  u32 storyKind = 0;
  u32 lastParagraphEnd = 0;
  u32 flushPosition = 0;
  u32 lastSectionEnd = 0;
  u32 largestRangeEnd = 0;
  u32 nestedTableEnd = 0;
  i32 slotGeneration = 0;
  u32 blocksWritten = 0;
  u32 storyOffset = 0;
  u32 specialCount = 0;
  std::u16string text;
  std::vector<ParagraphRecord> paragraphs;
  std::vector<ParagraphFormatRecord> paragraphFormats;
  std::vector<FormatRun> runs;
  std::vector<CharacterFormatRecord> charFormats;
  FieldDataList fieldData;       // kind 0
  FieldDataList fieldDataOther;  // every other kind
  u32 formulaFieldId = 0;
  std::vector<StorySection> sections;
  std::vector<std::shared_ptr<CObject>> objects;
  std::vector<std::shared_ptr<CFIShape>> items;
  std::vector<PositionRecord> bookmarks;
  CStringTable bookmarkNames;
  CStringTable rangeNames;
  std::vector<CharRange> charRanges;
  std::vector<u32> slots;
  StoryTables tables;
  std::vector<std::shared_ptr<RangePermData>> permissions;
  std::vector<RevisionRecord> revisions;
  std::vector<TocRange> tocRanges;
  std::vector<PendingNamePair> pendingNamePairs;
  std::vector<CommentRecord> comments;
  u32 commentViewFirst = 0;  // the search view [first, end) over comments
  u32 commentViewEnd = 0;
  std::vector<NoteEntry> noteEntries;
  u32 leadingMark = 0;
  u8 revisionsCopied = 0;
  u8 hasPlaceholder = 0;
  u8 forceNoteSection = 0;

 private:
  void FixParagraphsAfterDelete(u32 from, u32 to);
  void FixSectionsAfterDelete(u32 from, u32 to);
  void FixObjectsAfterDelete(u32 from, u32 to, u32 kind);
  void EraseRun(size_t i);
  bool CharFormatUsed(u32 index) const;
  void SplitRun(size_t i, u32 p);
  size_t MergeWithNeighbours(size_t i);
  bool ApplyNameLink(const std::u16string& oldName, const std::u16string& newName);
  bool ResolveCommentThread(CommentRecord& r, u32 depth);
  void ResetCommentView();
};

// Special characters of the story text counted in specialCount: U+FDD0..U+FDEF, U+FFFE
// and U+FFFF.
inline bool IsSpecialStoryChar(char16_t c) {
  return (c >= host_char::kNonCharFirst && c <= host_char::kNonCharLast) || c == 0xFFFE || c == 0xFFFF;
}

}  // namespace qo
