// Comment threads of the main story and its note entries: dropping, threading and
// ordering at reset, and the fix-ups after a deletion and at a truncation.
#include <gtest/gtest.h>

#include "storyfixtures.h"

namespace {

using namespace qo;
using namespace sfx;
namespace cr = comment_record;

// Exercises the comments and note entries a story keeps beside its text: threading puts comments
// in order and drops broken ones, while deletions, truncations and splits move or remove ranges.
// Rows of this type are turned into records by AddComments, one operation runs, and ParaIds shows
// which comments are left and in what order. Deletion bounds are 1-based and inclusive, and a
// range's end is the place of its last character.
struct C {
  u32 start, end;
  u64 date;
  u32 paraId, parent;
  u32 flags = cr::kStartSeen | cr::kEndSeen;
};

void AddComments(StoryBuilder& s, const std::vector<C>& list) {
  for (const C& c : list) {
    CommentRecord& r = s.AddComment();
    r.SetU32(cr::kStart, c.start);
    r.SetU32(cr::kEnd, c.end);
    r.SetDate(c.date);
    r.SetU32(cr::kParaId, c.paraId);
    r.SetU32(cr::kParentParaId, c.parent);
    r.SetU32(cr::kFlags, c.flags);
    // Ids start above 100 so that a renumbering is visible and an id cannot be mistaken for a
    // paragraph id.
    r.SetU32(cr::kCommentId, 100 + c.paraId);
  }
}

std::vector<u32> ParaIds(const StoryBuilder& s) {
  std::vector<u32> out;
  for (const auto& c : s.comments) out.push_back(c.ParaId());
  return out;
}

TEST(CommentThreads, IncompleteCommentsAndOrphanRepliesAreDropped) {
  StoryBuilder s(nullptr);
  AddComments(s, {{1, 5, 10, 1, 0},
                  {2, 6, 10, 2, 0, cr::kStartSeen},  // its range end never came
                  {3, 7, 10, 3, 2},                  // reply to the dropped one
                  {3, 7, 10, 4, 99},                 // reply to no comment
                  {3, 7, 10, 5, 1}});
  s.ThreadComments();
  EXPECT_EQ(ParaIds(s), (std::vector<u32>{1, 5}));
  EXPECT_EQ(s.comments[1].Depth(), 1u);
  EXPECT_EQ(s.comments[1].ThreadRoot(), 1u);
  // The ids were 101 and 105; threading numbers the survivors afresh from 1 in their final order.
  EXPECT_EQ(s.comments[0].U32(cr::kCommentId), 1u);
  EXPECT_EQ(s.comments[1].U32(cr::kCommentId), 2u);
}

TEST(CommentThreads, EqualPlaceAndDateGetDatesOneApart) {
  StoryBuilder s(nullptr);
  // Comment 1 ends at 8 and the others at 9, yet their dates are still spread, so the start alone
  // makes a place equal. Comments 1, 2 and 3 take 700, 701 and 702, and only then does reply 4
  // take 703.
  AddComments(s, {{4, 8, 700, 1, 0}, {4, 9, 700, 2, 0}, {4, 9, 700, 3, 0}, {4, 9, 700, 4, 1}});
  s.ThreadComments();
  std::vector<u64> dates;
  for (const auto& c : s.comments) dates.push_back(c.Date());
  // Reply 4 comes right after its parent although its date is now the latest.
  EXPECT_EQ(ParaIds(s), (std::vector<u32>{1, 4, 2, 3}));
  EXPECT_EQ(dates, (std::vector<u64>{700, 703, 701, 702}))
      << "the next comments, then the reply at that place, in that order";
}

TEST(CommentThreads, AnEarlierDateAtTheSamePlaceMovesForward) {
  StoryBuilder s(nullptr);
  // Three comments start at 6 with dates 30, 20 and 10, so they come out reversed, while the one
  // at 1 stays in front.
  AddComments(s, {{1, 2, 5, 1, 0}, {6, 8, 30, 2, 0}, {6, 8, 20, 3, 0}, {6, 8, 10, 4, 0}});
  s.ThreadComments();
  EXPECT_EQ(ParaIds(s), (std::vector<u32>{1, 4, 3, 2}));
  StoryBuilder ascending(nullptr);
  // The later start has the earlier date, 10 against 50, so sorting by date alone would exchange
  // them.
  AddComments(ascending, {{1, 2, 50, 1, 0}, {3, 4, 10, 2, 0}});
  ascending.ThreadComments();
  EXPECT_EQ(ParaIds(ascending), (std::vector<u32>{1, 2})) << "ascending starts are never exchanged";
}

TEST(CommentThreads, AReplyToAReplyHasDepthTwoAndFollowsItsThread) {
  StoryBuilder s(nullptr);
  AddComments(s, {{2, 9, 100, 10, 0},
                  {2, 9, 300, 12, 11},  // reply to the reply, listed first
                  {2, 9, 200, 11, 10},
                  {5, 6, 100, 20, 0}});
  s.ThreadComments();
  EXPECT_EQ(ParaIds(s), (std::vector<u32>{10, 11, 12, 20}));
  const CommentRecord& deep = s.comments[2];
  EXPECT_EQ(deep.Depth(), 2u);
  // The root is the top of the thread, 10, not the direct parent, 11.
  EXPECT_EQ(deep.ThreadRoot(), 10u);
  EXPECT_EQ(s.comments[1].Depth(), 1u);
}

TEST(CommentThreads, ACycleOfRepliesIsDroppedWithoutEndlessRecursion) {
  StoryBuilder s(nullptr);
  // Comments 7 and 8 name each other as parent, so following parents from either never reaches a
  // comment without one.
  AddComments(s, {{1, 2, 1, 1, 0}, {3, 4, 1, 7, 8}, {3, 4, 1, 8, 7}});
  s.ThreadComments();
  EXPECT_EQ(ParaIds(s), (std::vector<u32>{1}));
}

TEST(CommentThreads, LookupsWalkTheView) {
  StoryBuilder s(nullptr);
  AddComments(s, {{1, 2, 1, 5, 0}, {3, 4, 1, 6, 0}});
  s.comments[1].SetU32(cr::kDurableId, 77);
  EXPECT_EQ(s.FindCommentByParaId(6), &s.comments[1]);
  EXPECT_EQ(s.FindCommentByDurableId(77), &s.comments[1]);
  EXPECT_EQ(s.FindCommentById(105), &s.comments[0]);
  // Lookups begin at this index, so the comment at index 0 is hidden though it is still in the
  // list.
  s.commentViewFirst = 1;
  EXPECT_EQ(s.FindCommentByParaId(5), nullptr);
  // The argument is an index into the list, not a paragraph id: index 1 is the comment with
  // paragraph id 6.
  s.RemoveComment(1);
  EXPECT_EQ(s.FindCommentByParaId(5), &s.comments[0]) << "a removal resets the view";
  EXPECT_EQ(s.FindCommentByParaId(6), nullptr);
}

TEST(Comments, DeletionShiftsRangesAndAnEndNotYetSeenSurvives) {
  struct Case {
    const char* name;
    C before;
    u32 from, to;
    u32 start, end;
    bool dropped;
  };
  const u32 open = cr::kStartSeen;
  const Case cases[] = {
      {"after the span", {6, 9, 1, 1, 0}, 2, 3, 4, 7, false},
      {"around the span", {1, 9, 1, 1, 0}, 2, 3, 1, 7, false},
      {"the whole range", {2, 4, 1, 1, 0}, 2, 5, 1, 1, true},
      {"end not seen, span inside", {1, 0, 1, 1, 0, open}, 2, 5, 1, 0, false},
      {"end not seen, span over the start", {3, 0, 1, 1, 0, open}, 2, 5, 1, 0, false},
  };
  for (const Case& c : cases) {
    RecordingOwner owner;
    StoryBuilder s(&owner);
    s.text = u"0123456789";
    AddComments(s, {c.before});
    // Removing 2 to 3 takes two characters, so 6 to 9 becomes 4 to 7. A range wholly inside the
    // span collapses to the place before it: 2 to 4 less 2 to 5 gives 1 and 1.
    s.DeleteRange(c.from, c.to, 0, 0);
    EXPECT_EQ(s.comments[0].Start(), c.start) << c.name;
    // An end not yet seen is 0 and must stay 0; taking it for a real end would make an open
    // comment look emptied and drop it.
    EXPECT_EQ(s.comments[0].End(), c.end) << c.name;
    // A dropped comment is only marked here and keeps its place in the list, which is why index 0
    // can still be read.
    EXPECT_EQ(s.comments[0].Dropped(), c.dropped) << c.name;
  }
  RecordingOwner noteOwner(kStoryNote);
  StoryBuilder note(&noteOwner);
  note.text = u"0123456789";
  AddComments(note, {{6, 9, 1, 1, 0}});
  note.DeleteRange(2, 3, 0, 0);
  EXPECT_EQ(note.comments[0].Start(), 6u) << "only the main story keeps comments in step";
}

TEST(NoteEntries, DeletingAReferenceRemovesItsEntryAndTellsTheOwner) {
  RecordingOwner owner;
  StoryBuilder s(&owner);
  // The literal is split after each escape because a hex escape takes in every hex digit that
  // follows, and c, d and e are such digits.
  s.text = u"ab\xFDD1" u"cd\xFDD1" u"ef";
  s.noteEntries = {MakeNoteEntry(2, 3, 11), MakeNoteEntry(5, 6, 12)};
  const NoteEntry& e = s.noteEntries[0];
  EXPECT_EQ(e.U32(block_note::kFlags), 0x04000000u);
  EXPECT_EQ(e.U32(block_note::kColor), 255u);
  EXPECT_EQ(e.U8(block_note::kValue), 60u);

  // Character 3 is the first reference. Its entry goes, and the second moves from 5 and 6 to 4 and
  // 5.
  s.DeleteRange(3, 3, 0, 0);
  EXPECT_EQ(owner.droppedNotes, (std::vector<u32>{11}));
  ASSERT_EQ(s.noteEntries.size(), 1u);
  EXPECT_EQ(NoteStart(s.noteEntries[0]), 4u);
  EXPECT_EQ(NoteEnd(s.noteEntries[0]), 5u);
  EXPECT_EQ(s.text[NoteEnd(s.noteEntries[0]) - 1], u'\xFDD1');

  // The entry starts at 4 and ends at 5, so this touches its start only; the end decides whether
  // the entry lives.
  s.DeleteRange(4, 4, 0, 0);  // the character just before the reference
  EXPECT_EQ(owner.droppedNotes, (std::vector<u32>{11})) << "the reference itself stays";
  ASSERT_EQ(s.noteEntries.size(), 1u);
  EXPECT_EQ(NoteEnd(s.noteEntries[0]), 4u);
  EXPECT_EQ(s.text[NoteEnd(s.noteEntries[0]) - 1], u'\xFDD1');

  s.DeleteRange(6, 6, 0, 0);
  EXPECT_EQ(s.noteEntries.size(), 1u) << "after the last entry";
}

TEST(NoteEntries, TruncationRemovesEntriesThatEndBeyondIt) {
  StoryBuilder s(nullptr);
  s.noteEntries = {MakeNoteEntry(2, 3, 1), MakeNoteEntry(5, 6, 2)};
  // The second entry starts at 5 but ends at 6, past the cut, so it goes whole and is not
  // shortened.
  s.TruncateNoteEntries(5);
  ASSERT_EQ(s.noteEntries.size(), 1u);
  EXPECT_EQ(NoteId(s.noteEntries[0]), 1u);
}

TEST(CommentSplits, AStraddlingCommentIsEndedInThePieceAndStartedInTheStory) {
  StoryBuilder s(nullptr);
  StoryBuilder piece(nullptr);
  AddComments(s, {{1, 3, 1, 1, 0}, {2, 9, 1, 2, 0}, {7, 8, 1, 3, 0}});
  s.comments[1].SetU32(cr::kFlags, cr::kStartSeen | cr::kEndSeen);
  // The cut at 5 leaves comment 1 in the piece and moves comment 3 from 7 and 8 to 2 and 3.
  // Comment 2 spans the cut and lands in both: it ends at 5 in the piece, and runs from 0 to 9
  // minus 5, or 4, in the story.
  s.SplitCommentsAt(piece, 5);
  ASSERT_EQ(ParaIds(piece), (std::vector<u32>{1, 2}));
  EXPECT_EQ(piece.comments[1].End(), 5u);
  EXPECT_TRUE(piece.comments[1].Flags() & cr::kEndSeen);
  ASSERT_EQ(ParaIds(s), (std::vector<u32>{2, 3}));
  EXPECT_EQ(s.comments[0].Start(), 0u);
  EXPECT_EQ(s.comments[0].End(), 4u);
  EXPECT_EQ(s.comments[1].Start(), 2u);
  EXPECT_EQ(s.comments[1].End(), 3u);
  EXPECT_EQ(s.FindCommentByParaId(3), &s.comments[1]) << "the view covers the new list";
}

TEST(CommentSplits, NoteEntriesUpToTheCutMove) {
  StoryBuilder s(nullptr);
  StoryBuilder piece(nullptr);
  s.noteEntries = {MakeNoteEntry(2, 3, 1), MakeNoteEntry(7, 8, 2)};
  s.SplitNoteEntriesAt(piece, 5);
  ASSERT_EQ(piece.noteEntries.size(), 1u);
  EXPECT_EQ(NoteId(piece.noteEntries[0]), 1u);
  ASSERT_EQ(s.noteEntries.size(), 1u);
  EXPECT_EQ(NoteStart(s.noteEntries[0]), 2u);
  EXPECT_EQ(NoteEnd(s.noteEntries[0]), 3u);
  // An entry ending exactly at the cut moves too, and it is added to those the piece already
  // holds.
  s.SplitNoteEntriesAt(piece, 3);
  EXPECT_EQ(piece.noteEntries.size(), 2u);
  EXPECT_TRUE(s.noteEntries.empty());
}

}  // namespace
