// Comment records and note entries of the main story: lookups in the search view,
// threading at reset, and the fix-ups after a deletion and at a truncation.
#include "hostdoc/comments.h"

#include <algorithm>

#include "hostdoc/story.h"
#include "hostdoc/storyowner.h"

namespace qo {

using namespace comment_record;

NoteEntry MakeNoteEntry(u32 start, u32 end, u32 noteId) {
  NoteEntry e;
  e.SetU32(block_note::kStart, start);
  e.SetU32(block_note::kEnd, end);
  e.SetU32(block_note::kFlags, 0x04000000);
  e.SetU32(block_note::kColor, 255);
  e.SetU8(block_note::kValue, 60);
  e.SetU32(block_note::kNoteId, noteId);
  return e;
}

// Widens the range the finders search to the whole list. Needed after the list changes size, since
// the old bounds could hide a new record.
void StoryBuilder::ResetCommentView() {
  commentViewFirst = 0;
  commentViewEnd = static_cast<u32>(comments.size());
}

// The reference points into the vector, so it holds only until the next record is added or
// removed.
CommentRecord& StoryBuilder::AddComment() {
  comments.emplace_back();
  ResetCommentView();
  return comments.back();
}

namespace {
CommentRecord* FindInView(std::vector<CommentRecord>& list, u32 first, u32 end, size_t field, u32 value) {
  // Bounds left from a longer list are cut back here, so the search stays inside the vector.
  end = std::min<u32>(end, static_cast<u32>(list.size()));
  for (u32 i = first; i < end; ++i) {
    if (list[i].U32(field) == value) return &list[i];
  }
  return nullptr;
}
}  // namespace

CommentRecord* StoryBuilder::FindCommentById(u32 id) {
  return FindInView(comments, commentViewFirst, commentViewEnd, kCommentId, id);
}
CommentRecord* StoryBuilder::FindCommentByParaId(u32 key) {
  return FindInView(comments, commentViewFirst, commentViewEnd, kParaId, key);
}
CommentRecord* StoryBuilder::FindCommentByDurableId(u32 key) {
  return FindInView(comments, commentViewFirst, commentViewEnd, kDurableId, key);
}

void StoryBuilder::RemoveComment(u32 index) {
  if (index >= comments.size()) return;
  comments.erase(comments.begin() + index);
  ResetCommentView();
}

void StoryBuilder::InsertCommentAt(u32 index, const CommentRecord& r) {
  // An index past the end appends.
  comments.insert(comments.begin() + std::min<size_t>(index, comments.size()), r);
  ResetCommentView();
}

bool StoryBuilder::ResolveCommentThread(CommentRecord& r) { return ResolveCommentThread(r, 0); }

// Resolves the parent first, then takes its thread root and adds one to its depth. With first
// comment 10, reply 11 to 10 and reply 12 to 11, resolving 12 first settles 11 (root 10, depth 1),
// then gives 12 root 10 and depth 2.
bool StoryBuilder::ResolveCommentThread(CommentRecord& r, u32 depth) {
  if (r.ParentParaId() == 0) return true;
  // The lookup goes through the search view, so the view must cover the whole list before
  // threading starts.
  CommentRecord* parent = FindCommentByParaId(r.ParentParaId());
  // A chain longer than the list is a cycle of replies: none of them has a first comment.
  if (!parent || parent->Dropped() || parent == &r || depth > comments.size()) {
    r.Drop();
    return false;
  }
  // A zero thread root marks a reply not yet resolved. When the parent fails, this reply is
  // dropped with it, so a broken chain goes as a whole.
  if (parent->ParentParaId() != 0 && parent->ThreadRoot() == 0 && !ResolveCommentThread(*parent, depth + 1)) {
    r.Drop();
    return false;
  }
  const bool parentIsFirst = parent->ParentParaId() == 0;
  r.SetU32(kThreadRoot, parentIsFirst ? parent->ParaId() : parent->ThreadRoot());
  r.SetU32(kDepth, parent->Depth() + 1);
  return true;
}

void StoryBuilder::ThreadComments() {
  if (comments.empty()) return;
  for (auto& c : comments) {
    // A comment lacking either end goes before threading, so replies to it find no parent and are
    // dropped as well.
    if ((c.Flags() & (kStartSeen | kEndSeen)) != (kStartSeen | kEndSeen)) c.Drop();
  }
  std::erase_if(comments, [](const CommentRecord& c) { return c.Dropped(); });
  ResetCommentView();
  for (auto& c : comments) {
    if (c.ParentParaId() != 0) ResolveCommentThread(c);
  }
  std::erase_if(comments, [](const CommentRecord& c) { return c.Dropped(); });
  ResetCommentView();

  // Replies are set aside so that the ordering below moves first comments only; they are put back
  // behind their roots afterwards.
  std::vector<CommentRecord> replies;
  for (const auto& c : comments) {
    if (c.Depth() != 0) replies.push_back(c);
  }
  std::erase_if(comments, [](const CommentRecord& c) { return c.Depth() != 0; });

  size_t k = 0;
  while (k + 1 < comments.size()) {
    CommentRecord& a = comments[k];
    CommentRecord& b = comments[k + 1];
    if (a.Start() < b.Start()) {
      ++k;
      continue;
    }
    // Comments at the same start go by date. After a swap the pass steps back one, because the
    // record moved up may also be earlier than the one before it; at the front there is nothing to
    // step back to.
    if (b.Date() < a.Date()) {
      std::swap(a, b);
      k = k > 0 ? k - 1 : k + 1;
      continue;
    }
    // Equal dates at one start are made distinct: three comments dated D become D, D + 1 and D +
    // 2, and a reply there also dated D gets D + 3. A zero date is left as it is.
    if (b.Date() == a.Date() && a.Date() != 0) {
      const u64 date = a.Date();
      const u32 start = a.Start();
      u64 next = date + 1;
      b.SetDate(next++);
      for (size_t j = k + 2; j < comments.size(); ++j) {
        if (comments[j].Start() == start && comments[j].Date() == date) comments[j].SetDate(next++);
      }
      for (auto& reply : replies) {
        if (reply.Start() == start && reply.Date() == date) reply.SetDate(next++);
      }
    }
    ++k;
  }

  for (const auto& reply : replies) {
    auto root = std::find_if(comments.begin(), comments.end(), [&](const CommentRecord& c) {
      return c.ParentParaId() == 0 && c.ParaId() == reply.ThreadRoot();
    });
    if (root == comments.end()) continue;
    auto at = root + 1;
    // Skips replies of this thread dated no later than the new one, so dates 5, 3, 5 end up as 3,
    // 5, 5 and equal dates keep their order.
    while (at != comments.end() && at->ThreadRoot() == reply.ThreadRoot() && at->Start() == root->Start() &&
           !(reply.Date() < at->Date()))
      ++at;
    comments.insert(at, reply);
  }
  // Ids become 1, 2, 3 in the final order, so an id taken before threading may no longer find the
  // same comment.
  for (size_t i = 0; i < comments.size(); ++i) comments[i].SetU32(kCommentId, static_cast<u32>(i + 1));
  ResetCommentView();
}

void StoryBuilder::FixCommentsAfterDelete(u32 from, u32 to) {
  // Both ends of the span are included: deleting 5 to 9 removes 5 positions, and a comment at 12
  // to 20 moves to 7 to 15.
  const u32 n = to - from + 1;
  for (auto& c : comments) {
    if (!(c.Flags() & kStartSeen) || c.Dropped()) continue;
    const bool endSeen = c.Flags() & kEndSeen;
    if (to <= c.Start()) {
      c.SetU32(kStart, c.Start() - n);
      if (endSeen) c.SetU32(kEnd, c.End() - n);
      continue;
    }
    // An edge inside the span falls back to the position just before it. Deleting 5 to 9 turns a
    // comment at 3 to 7 into 3 to 4; one at 6 to 8 becomes 4 to 4 and is dropped.
    if (c.Start() >= from) c.SetU32(kStart, from - 1);
    if (endSeen) {
      if (c.End() > to) {
        c.SetU32(kEnd, c.End() - n);
      } else if (c.End() >= from) {
        c.SetU32(kEnd, from - 1);
      }
      // Only a comment whose end has been seen can have lost its whole range.
      if (c.Start() >= c.End()) c.Drop();
    }
  }
}

void StoryBuilder::FixNoteEntriesAfterDelete(u32 from, u32 to) {
  // Entries are kept in text order, so when the last one ends before the span, none is affected.
  if (noteEntries.empty() || NoteEnd(noteEntries.back()) < from) return;
  const u32 n = to - from + 1;
  size_t i = 0;
  while (i < noteEntries.size() && NoteEnd(noteEntries[i]) < from) ++i;
  // An entry's reference character is the one after its start, so the entry goes when
  // that character lies in the span.
  while (i < noteEntries.size() && NoteStart(noteEntries[i]) < to) {
    // The id is read before the erase, as the owner is told only once the entry is gone. Deleting
    // 5 to 9 removes the entry 4 to 5, keeps 3 to 4 and moves 9 to 10 down to 4 to 5.
    const u32 id = NoteId(noteEntries[i]);
    noteEntries.erase(noteEntries.begin() + static_cast<std::ptrdiff_t>(i));
    if (owner) owner->DropNoteReference(id);
  }
  for (; i < noteEntries.size(); ++i) {
    noteEntries[i].SetU32(block_note::kStart, NoteStart(noteEntries[i]) - n);
    noteEntries[i].SetU32(block_note::kEnd, NoteEnd(noteEntries[i]) - n);
  }
}

void StoryBuilder::TruncateNoteEntries(u32 length) {
  // An entry ending exactly at the new length stays, because its reference character is the last
  // one kept.
  std::erase_if(noteEntries, [&](const NoteEntry& e) { return NoteEnd(e) > length; });
}

// Comments before the cut go to the piece; the rest stay here, counted from the cut.
void StoryBuilder::SplitCommentsAt(StoryBuilder& piece, u32 cut) {
  std::vector<CommentRecord> kept;
  for (auto& c : comments) {
    if (c.Start() < cut && c.End() <= cut) {
      piece.comments.push_back(c);
    } else if (c.Start() < cut) {
      // A comment across the cut becomes two: with the cut at 40, 30 to 50 gives 30 to 40 in the
      // piece and 0 to 10 here. Each half is flagged as having the edge that the cut created.
      CommentRecord copy = c;
      copy.SetU32(kEnd, cut);
      copy.SetU32(kFlags, copy.Flags() | kEndSeen);
      piece.comments.push_back(copy);
      c.SetU32(kStart, 0);
      c.SetU32(kFlags, c.Flags() | kStartSeen);
      c.SetU32(kEnd, c.End() - cut);
      kept.push_back(c);
    } else {
      c.SetU32(kStart, c.Start() - cut);
      c.SetU32(kEnd, c.End() - cut);
      kept.push_back(c);
    }
  }
  comments = std::move(kept);
  ResetCommentView();
  piece.ResetCommentView();
}

void StoryBuilder::SplitNoteEntriesAt(StoryBuilder& piece, u32 cut) {
  // Relies on text order: the entries to move are a leading run, and the first one ending past the
  // cut stops the count.
  size_t moved = 0;
  while (moved < noteEntries.size() && NoteEnd(noteEntries[moved]) <= cut) ++moved;
  piece.noteEntries.insert(piece.noteEntries.end(), noteEntries.begin(),
                           noteEntries.begin() + static_cast<std::ptrdiff_t>(moved));
  noteEntries.erase(noteEntries.begin(), noteEntries.begin() + static_cast<std::ptrdiff_t>(moved));
  for (auto& e : noteEntries) {
    // What stays is counted from the cut: with the cut at 40, an entry at 45 to 46 becomes 5 to 6.
    e.SetU32(block_note::kStart, NoteStart(e) - cut);
    e.SetU32(block_note::kEnd, NoteEnd(e) - cut);
  }
}

}  // namespace qo
