// Comment ranges and named positions of a story: the main text's comments with their
// authors, texts and reply links, and the point bookmarks and numbered positions.
#include "export/exporter.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/bookmarknames.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Turns the comment and position records of a story's blocks into range markers and links them
// into the story's marker list. Both collectors walk the blocks in order, add the block's first
// position to each stored offset and look names up in the block's own list. Comment records,
// interned names and the markup id counter belong to the root export; point and numbered markers
// belong to the story. Each collector fills its vectors before linking, because the list is given
// pointers to their elements.
constexpr u16 kCommentReply = 0x200;
constexpr u16 kNumberedPosition = 0x100;
constexpr size_t kAuthorLimit = 255;

// Name indexes count from 1. Index 0 or one past the block's list gives the story's empty name, so
// callers need no range check of their own.
const std::u16string& NameAt(const StoryState& story, const CBlockReader& r, u32 index) {
  return index >= 1 && index <= r.names.size() ? r.names[index - 1] : story.emptyName;
}

}  // namespace

// The cut can leave blanks at the new end, so the name is trimmed again before it is interned.
// Names that share their first 255 code units get one id.
u32 CExport::InternCommentAuthor(std::u16string name) {
  if (name.size() > kAuthorLimit) {
    name.resize(kAuthorLimit);
    TrimBlanks(name);
  }
  return root->commentAuthors.Intern(name);
}

void CExport::CollectComments(StoryState& story) {
  if (storyKind != kExportStoryMain || !story.blocks) return;
  CExport& top = *root;
  // A second collection replaces the first: its markers leave the list before their
  // records go.
  for (RangeMarker& m : top.commentMarkers) RemoveRangeMarker(story, &m);
  top.commentRecords.clear();
  top.commentMarkers.clear();
  CBlockList& list = *story.blocks;
  const u64 total = list.SectionTotal(kSecCommentRanges, &CBlockView::commentCount);
  if (total == 0) return;
  // Markers point into both vectors, which never grow past these sizes.
  top.commentRecords.reserve(total);
  top.commentMarkers.reserve(2 * total);
  u32 unknownAuthor = 0;
  bool previousReachedEnd = false;
  for (u32 b = 0; b < list.Count(); ++b) {
    const CBlockReader& r = list.At(b);
    const u8* rec = r.Section(kSecCommentRanges);
    const u32 n = rec ? r.commentCount : 0;
    const u32 base = r.firstPosition;
    bool reachesEnd = false;
    for (u32 i = 0; i < n; ++i, rec += block_comment::kSize) {
      const u32 offset = LoadU32(rec + block_comment::kStart);
      const u32 recordEnd = LoadU32(rec + block_comment::kEnd);
      const u32 start = base + offset, end = base + recordEnd;
      // Only a range that touches its block's end can go on in the next block. A block without
      // comments leaves this false and so ends any continuation.
      if (recordEnd == r.charCount) reachesEnd = true;
      exp::CommentRecord c;
      c.time = LoadU64(rec + block_comment::kDate);
      c.value = LoadU16(rec + block_comment::kCommentId);
      const u32 authorIndex = LoadU16(rec + block_comment::kAuthorName);
      const std::u16string& author = NameAt(story, r, authorIndex);
      if (authorIndex == 0 || author.empty()) {
        if (unknownAuthor == 0) unknownAuthor = InternCommentAuthor(u"Unknown");
        c.author = unknownAuthor;
      } else {
        c.author = InternCommentAuthor(author);
      }
      c.textId = top.commentNames.Intern(NameAt(story, r, LoadU16(rec + block_comment::kTextName)));

      // A comment cut at a block end goes on at 0 in the next block with the same values.
      if (offset == 0 && previousReachedEnd) {
        bool joined = false;
        // Markers lie in start and end pairs, so the walk back takes two at a time. With a block
        // of 1000 characters at 0, a comment at 990 to 1000 and an equal record at 0 to 5 in the
        // next block become one comment at 990 to 1005.
        for (size_t k = top.commentMarkers.size(); k >= 2 && !joined; k -= 2) {
          RangeMarker& s = top.commentMarkers[k - 2];
          RangeMarker& e = top.commentMarkers[k - 1];
          const auto* q = static_cast<const exp::CommentRecord*>(s.source);
          if (s.rangeEnd != base || q->value != c.value || q->time != c.time || q->author != c.author ||
              q->textId != c.textId)
            continue;
          s.rangeEnd = e.rangeEnd = e.position = end;
          joined = true;
        }
        if (joined) continue;
      }

      c.number = ++top.markupId;
      if (LoadU16(rec + block_comment::kFlags) & kCommentReply) {
        // The answered comment covers exactly the same range.
        for (size_t k = top.commentMarkers.size(); k >= 2; k -= 2) {
          const RangeMarker& s = top.commentMarkers[k - 2];
          // The walk stops at the first comment with another range and passes over comments that
          // are replies themselves. For a comment A with replies B and C on one range, both B and
          // C get A as parent.
          if (s.rangeStart != start || s.rangeEnd != end) break;
          const auto* q = static_cast<const exp::CommentRecord*>(s.source);
          if (!q->parent) {
            c.parent = q;
            break;
          }
        }
      }
      top.commentRecords.push_back(c);
      RangeMarker s;
      s.kind = marker_kind::kCommentStart;
      s.position = s.rangeStart = start;
      s.rangeEnd = end;
      s.source = &top.commentRecords.back();
      s.markerId = c.number;
      top.commentMarkers.push_back(s);
      RangeMarker e = s;
      e.kind = marker_kind::kCommentEnd;
      e.position = end;
      top.commentMarkers.push_back(e);
    }
    previousReachedEnd = reachesEnd;
  }
  // The last start marker is the hint, not the last end marker, since the next comment may begin
  // before the previous one ends.
  RangeMarker* hint = nullptr;
  for (RangeMarker& m : top.commentMarkers) {
    InsertRangeMarker(story, &m, hint);
    if (m.kind == marker_kind::kCommentStart) hint = &m;
  }
}

void CExport::CollectNamedPositions(StoryState& story) {
  if (!story.blocks) return;
  CExport& top = *root;
  CBlockList& list = *story.blocks;
  const u64 total = list.SectionTotal(kSecPositions, &CBlockView::positionCount);
  if (total == 0) return;
  story.numbered.reserve(total);
  story.points.reserve(total);
  for (u32 b = 0; b < list.Count(); ++b) {
    const CBlockReader& r = list.At(b);
    const u8* rec = r.Section(kSecPositions);
    const u32 n = rec ? r.positionCount : 0;
    for (u32 i = 0; i < n; ++i, rec += block_position::kSize) {
      const u32 index = LoadU16(rec + block_position::kNameIndex);
      if (index == 0) continue;
      const std::u16string& name = NameAt(story, r, index);
      // A position at a block's end is the next block's start: the same story position.
      const u32 position = r.firstPosition + LoadU32(rec + block_position::kPosition);
      if (storyKind == kExportStoryMain && (LoadU16(rec + block_position::kHostFlags) & kNumberedPosition)) {
        std::u16string written;
        if (const u32 number = ConvertTocBookmarkName(name, written)) {
          NumberedMarker m;
          m.kind = marker_kind::kNumbered;
          m.position = position;
          m.markerId = ++top.markupId;
          m.nameId = MakeBookmarkName(written, top.bookmarkNames, top.bookmarkNameCounter, false, false);
          // For numbered positions and points these two fields hold the name id and the marker id,
          // not story positions.
          m.rangeStart = m.nameId;
          m.rangeEnd = m.markerId;
          m.ownNameId = m.localNameId = story.localNames.Intern(name);
          m.number = number;
          story.numbered.push_back(m);
          continue;
        }
      }
      const u32 local = story.localNames.Intern(name);
      bool seen = false;
      // A position at 500 in a block of 500 characters and one at 0 in the next block are both
      // story position 500; with the same name only the first is kept. A bookmark that starts
      // there under that name also suppresses the point.
      for (const RangeMarker& p : story.points) seen = seen || (p.position == position && p.localNameId == local);
      for (const RangeMarker& k : story.bookmarks)
        seen = seen || (k.kind == marker_kind::kBookmarkStart && k.position == position && k.localNameId == local);
      // Leaving here, before a name is made and an id drawn, keeps duplicates from using up
      // either.
      if (seen) continue;
      RangeMarker m;
      m.kind = marker_kind::kPoint;
      m.position = position;
      m.localNameId = local;
      m.nameId = MakeBookmarkName(name, top.bookmarkNames, top.bookmarkNameCounter, true, true);
      m.markerId = ++top.markupId;
      m.rangeStart = m.nameId;
      m.rangeEnd = m.markerId;
      story.points.push_back(m);
    }
  }
  RangeMarker* hint = nullptr;
  for (NumberedMarker& m : story.numbered) {
    InsertRangeMarker(story, &m, hint);
    hint = &m;
  }
  hint = nullptr;
  for (RangeMarker& m : story.points) {
    InsertRangeMarker(story, &m, hint);
    hint = &m;
  }
}

}  // namespace qo
