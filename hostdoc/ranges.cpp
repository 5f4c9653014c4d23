// Bookmarks, character ranges, table-of-contents ranges, revision ranges and editable
// ranges of a story: opening, closing, the fix-ups after a deletion, a truncation and a
// cut, and their conversion when the story is reset.
#include "hostdoc/ranges.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "hostdoc/story.h"
#include "hostdoc/storyowner.h"

namespace qo {

CharRange MakeCharRange(u32 start, u32 end, u32 name) {
  CharRange r;
  r.SetU32(block_char_range::kStart, start);
  r.SetU32(block_char_range::kEnd, end);
  r.SetU16(block_char_range::kFlags, 1);
  r.SetU32(block_char_range::kColor, 255);
  r.SetU8(block_char_range::kValue, 60);
  r.SetU16(block_char_range::kNameIndex, name);
  return r;
}

std::shared_ptr<RangePermData> MakeRangePermData() { return std::make_shared<RangePermData>(); }

// Uses the layout of MakeCharRange, so RangeStart and RangeEnd read both kinds; the flags and
// colour tell them apart.
CharRange MakePermissionRange(const RangePermData& range, u32 nameIndex) {
  CharRange r;
  r.SetU32(block_char_range::kStart, range.start);
  r.SetU32(block_char_range::kEnd, range.end);
  r.SetU16(block_char_range::kFlags, 0x0408);
  r.SetU32(block_char_range::kColor, 0x0000FF00);
  r.SetU8(block_char_range::kValue, 60);
  r.SetU16(block_char_range::kNameIndex, nameIndex);
  return r;
}

namespace {
using namespace position_record;
constexpr u32 kUnusable = kInvalid | kConsumed;
// A bookmark still waiting for its name at conversion is dropped like an unusable one;
// ApplyNameLink must have cleared the flag by then to keep it.
constexpr u32 kDroppedAtConversion = kInvalid | kConsumed | kWaitsForName;
// Any of these keeps a bookmark from becoming a character range. An empty or column bookmark can
// still survive as a position record.
constexpr u32 kNotARange = kInvalid | kConsumed | kFirstColumn | kLastColumn | kEmpty;
}  // namespace

// Bookmarks.

void StoryBuilder::AddPositionRecord(PositionRecord& rec) {
  // The start is written into the caller's record too, before the copy is stored.
  rec.SetU32(kStart, TextLength());
  bookmarks.push_back(rec);
}

// The pointer leads into the vector, so adding or removing a bookmark can invalidate it.
PositionRecord* StoryBuilder::FindPositionRecord(i32 id) {
  for (auto& b : bookmarks) {
    if (b.Id() == id) return &b;
  }
  return nullptr;
}

PositionRecord* StoryBuilder::FindPositionRecordByName(u32 nameId) {
  for (auto& b : bookmarks) {
    if (b.Name() == nameId) return &b;
  }
  return nullptr;
}

// Returns null for an unknown id. A record that is already closed is returned unchanged, so a
// repeated close cannot move its end.
PositionRecord* StoryBuilder::ClosePositionRecord(i32 id) {
  PositionRecord* b = FindPositionRecord(id);
  if (b && (b->Flags() & kOpen)) {
    b->SetFlags(b->Flags() & ~kOpen);
    b->SetU32(kEnd, TextLength());
    if (b->End() <= b->Start()) b->SetFlags(b->Flags() | kEmpty);
  }
  return b;
}

void StoryBuilder::FixBookmarksAfterDelete(u32 from, u32 to) {
  // Both bounds belong to the deletion and count characters from 1, while a start counts the
  // characters before it. Deleting 5 to 8 gives n = 4: a start of 8 becomes 4, and a start of 4
  // stays.
  const u32 n = to - from + 1;
  std::erase_if(bookmarks, [&](PositionRecord& b) {
    const u32 start = b.Start(), end = b.End(), flags = b.Flags();
    // An open record is never erased here, so its later close still finds it by id. When its start
    // lay in the deleted text it is marked consumed, and conversion drops it.
    if (end == 0) {
      if (flags & kUnusable) return false;
      if (start >= to) {
        b.SetU32(kStart, start - n);
      } else if (start >= from) {
        b.SetFlags(flags | kConsumed);
      }
      return false;
    }
    // A closed record that is unusable skips these cases and is erased wherever it lies.
    if (!(flags & kUnusable)) {
      if (end < from) return false;
      if (start >= to) {
        b.SetU32(kStart, start - n);
        b.SetU32(kEnd, end - n);
        return false;
      }
      // The deletion lies within the bookmark, so only the end moves. A bookmark that merely
      // overlaps the deletion is dropped, not trimmed: with 5 to 8 deleted, 2-6 goes while 2-12
      // becomes 2-8.
      if (start < from && to <= end) {
        b.SetU32(kEnd, end - n);
        return false;
      }
    }
    return true;
  });
}

void StoryBuilder::ConvertBookmarks() {
  // Each pass either erases at i, leaving the next record there, or keeps the record and steps on.
  // Name ids are changed from the owner's table to the story's own on the way.
  size_t i = 0;
  while (i < bookmarks.size()) {
    PositionRecord& b = bookmarks[i];
    // A bookmark never closed becomes an empty one at its start.
    if (b.Flags() & kOpen) {
      b.SetFlags((b.Flags() & ~kOpen) | kEmpty);
      b.SetU32(kEnd, b.Start());
    }
    if (b.Flags() & kDroppedAtConversion) {
      // Neighbouring dropped records are erased in one go, so the tail of the vector shifts once
      // for the run.
      size_t last = i + 1;
      while (last < bookmarks.size() && (bookmarks[last].Flags() & kDroppedAtConversion)) ++last;
      bookmarks.erase(bookmarks.begin() + static_cast<std::ptrdiff_t>(i),
                      bookmarks.begin() + static_cast<std::ptrdiff_t>(last));
      continue;
    }
    std::u16string name;
    if (owner) name = std::u16string(owner->BookmarkNames().GetString(b.Name()));
    // The prefix is cut from the name: 12 characters with a prefix length of 5 keep the last 7. A
    // name no longer than its prefix leaves nothing and is marked prefix-only.
    const u32 prefix = b.U32(kPrefixLength);
    if (prefix == 0) {
      b.SetU32(kName, bookmarkNames.Intern(name));
    } else if (name.size() > prefix) {
      b.SetU32(kName, bookmarkNames.Intern(name.substr(prefix)));
      b.SetU32(kPrefixLength, 0);
    } else {
      b.SetU32(kName, 0);
      b.SetU32(kPrefixLength, 0);
      b.SetFlags(b.Flags() | kPrefixOnly);
    }
    // A name that was only a generated prefix has nothing to name: never a range.
    if (!(b.Flags() & (kNotARange | kPrefixOnly)) && InsertCharRange(MakeCharRange(b.Start(), b.End(), b.Name()))) {
      bookmarks.erase(bookmarks.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // What passes this test stays as a point: bookmarks that are empty or tied to a column, and
    // those InsertCharRange refused as duplicate, crossing or out of order.
    if (b.Flags() & (kUnusable | kPrefixOnly)) {
      bookmarks.erase(bookmarks.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    b.SetU32(kEnd, 0);  // written as a position record at its start
    ++i;
  }
}

bool StoryBuilder::InsertCharRange(const CharRange& r) {
  const u32 rs = RangeStart(r), re = RangeEnd(r);
  // Raised before the checks, so a range that is then refused counts too.
  largestRangeEnd = std::max(largestRangeEnd, re);
  if (charRanges.empty()) {
    charRanges.push_back(r);
    return true;
  }
  size_t before = charRanges.size();  // the first same-start shorter range
  for (size_t k = 0; k < charRanges.size(); ++k) {
    const u32 qs = RangeStart(charRanges[k]), qe = RangeEnd(charRanges[k]);
    // The list is ordered by start and takes no range that begins before one it holds, so ranges
    // must be offered in start order. With 20-30 present, 10-40 is refused.
    if (qs > rs) return false;
    if (qs == rs) {
      if (qe == re) return false;
      // For equal starts the longer range comes first, so an outer range precedes the ones nested
      // in it: 5-20 goes in ahead of 5-9.
      if (qe < re && before == charRanges.size()) before = k;
      continue;
    }
    // For r = 10-20, an earlier 5-10 is passed, 5-25 encloses it and is accepted, and 5-15 crosses
    // it and refuses it.
    if (qe <= rs) continue;        // passed
    if (re > qe) return false;     // crossing
  }
  // Every range in the list starts at or before r, so r goes before the first shorter
  // range of its own start, or else at the end: that keeps the list ordered by start.
  charRanges.insert(charRanges.begin() + static_cast<std::ptrdiff_t>(before), r);
  return true;
}

// Table-of-contents ranges and name links.

void StoryBuilder::PushRange(const u8* record49, const std::u16string* name) {
  // Names are linked by bookmarks that may have been added since the last try, so the waiting
  // pairs are tried again whenever a range opens.
  ResolvePendingNames();
  TocRange r;
  std::copy(record49, record49 + block_named_range::kSize, r.bytes.begin());
  // Id 0 stands for no name; CloseRange relies on it to tell whether an empty range may be
  // discarded.
  r.SetU32(toc_range::kNameId, name && !name->empty() ? rangeNames.Intern(*name) : 0);
  tocRanges.push_back(r);
}

void StoryBuilder::CloseRange(u16 tocNumber) {
  if (tocRanges.empty()) return;
  TocRange& r = tocRanges.back();
  // Only the last range pushed can be closed. A different number leaves it untouched.
  if (r.U16(toc_range::kTocNumber) != tocNumber) return;
  r.SetU32(toc_range::kEnd, TextLength());
  // An empty range is kept if it has a name, since the name may still be wanted.
  if (r.U32(toc_range::kEnd) <= r.U32(toc_range::kStart) && r.U32(toc_range::kNameId) == 0) tocRanges.pop_back();
}

// False means that nothing was renamed, because there is no owner, the old name is unknown or no
// bookmark waits under it. LinkNames then queues the pair.
bool StoryBuilder::ApplyNameLink(const std::u16string& oldName, const std::u16string& newName) {
  if (!owner) return false;
  CStringTable& names = owner->BookmarkNames();
  const u32 oldId = names.Find(oldName);
  if (oldId == 0) return false;
  for (auto& b : bookmarks) {
    if (b.Name() != oldId || !(b.Flags() & kWaitsForName)) continue;
    // Clearing the flag keeps the bookmark through conversion. It also takes the record out of
    // this search, so each link renames one bookmark.
    b.SetFlags(b.Flags() & ~kWaitsForName);
    b.SetU32(kHostFlags, b.U32(kHostFlags) | kHostRenamed);
    b.SetU32(kName, names.Intern(newName));
    return true;
  }
  return false;
}

void StoryBuilder::LinkNames(const std::u16string& oldName, const std::u16string& newName) {
  if (ApplyNameLink(oldName, newName)) return;
  PendingNamePair pair;
  pair.oldName = rangeNames.Intern(oldName);
  pair.newName = rangeNames.Intern(newName);
  pendingNamePairs.push_back(pair);
}

void StoryBuilder::ResolvePendingNames() {
  // The pairs hold ids of rangeNames, while bookmarks use ids of the owner's table at this stage.
  // The text is therefore fetched and looked up again; pairs that still fail stay queued.
  std::erase_if(pendingNamePairs, [&](const PendingNamePair& p) {
    return ApplyNameLink(std::u16string(rangeNames.GetString(p.oldName)),
                         std::u16string(rangeNames.GetString(p.newName)));
  });
}

// Permissions.

void StoryBuilder::BeginRangePermission(i32 id, u32 editor, i32 firstColumn, i32 lastColumn) {
  // Only the newest range with this id counts. If it is active and not closed, a second start is
  // ignored; if it is closed or inactive, the id can be used again.
  for (auto it = permissions.rbegin(); it != permissions.rend(); ++it) {
    if ((*it)->id != id) continue;
    if ((*it)->state != kPermissionClosed && (*it)->editor != 0) return;
    break;
  }
  auto p = MakeRangePermData();
  p->id = id;
  p->editor = editor;
  p->start = TextLength();
  p->firstColumn = firstColumn;
  p->lastColumn = lastColumn;
  p->state = kPermissionOpen;
  // A column of 0 or more makes this a table range. Column 0 keeps the current text length as its
  // start, while a later column has no start yet.
  if (firstColumn >= 0) {
    if (firstColumn > 0) p->start = kWaitingStart;
    p->state = kPermissionWaiting;
    CTbl* table = tables.current.get();
    // The permission is queued only while the row has begun at most one cell. Enclosing tables
    // that meet the same condition get the same shared record.
    if (table && table->cellsBegunInRow <= 1) {
      for (; table; table = table->parent) {
        if (table->cellsBegunInRow <= 1) table->QueuePermission(p);
      }
    } else {
      // Made inactive but still added to the list, so that the matching end finds this record and
      // not an older one with the same id.
      p->editor = 0;
    }
  }
  permissions.push_back(p);
}

void StoryBuilder::EndRangePermission(i32 id) {
  for (auto it = permissions.rbegin(); it != permissions.rend(); ++it) {
    RangePermData& p = **it;
    if (p.id != id) continue;
    if (p.editor == 0) {
      p.state = kPermissionClosed;
    } else if (p.state == kPermissionWaiting || p.state == kPermissionClosed) {
      // A waiting range takes no end from the text length here. If its start is still 0xFFFFFFFF,
      // no end can exceed it and the range becomes inactive.
      p.state = kPermissionClosed;
      if (p.end <= p.start) p.editor = 0;
    } else if (p.state == kPermissionOpen) {
      p.state = kPermissionClosed;
      p.end = TextLength();
      if (p.end <= p.start) p.editor = 0;
    } else {
      p.state = kPermissionClosed;
      p.editor = 0;
    }
    return;
  }
}

void StoryBuilder::FixPermissionsAfterDelete(u32 from, u32 to) {
  const u32 n = to - from + 1;
  for (auto& ptr : permissions) {
    RangePermData& p = *ptr;
    if (p.editor == 0) continue;
    // A range still open has no end yet; only a set end can meet its start.
    const bool endSet = p.end != 0;
    // Unlike bookmarks, permissions are trimmed. With 5 to 8 deleted, 10-20 becomes 6-16, 2-6
    // becomes 2-4, and 6-12 becomes 4-8. A range of 4-8 shrinks to 4-4 and is made inactive below.
    if (p.start >= to) {
      p.start -= n;
      if (endSet) p.end -= n;
    } else {
      if (p.start >= from) p.start = from - 1;
      if (endSet) {
        if (p.end > to) {
          p.end -= n;
        } else if (p.end >= from) {
          p.end = from - 1;
        }
      }
    }
    if (endSet && p.end <= p.start) p.editor = 0;
  }
}

void StoryBuilder::EmitRangePermissions() {
  std::vector<u32> ranks;
  if (owner) owner->EditorNames().GetSortRanks(ranks);
  // Done before the sort, so unclosed and inactive ranges neither take part in the ordering nor
  // absorb a duplicate.
  std::erase_if(permissions, [](const std::shared_ptr<RangePermData>& p) {
    return p->editor == 0 || p->state != kPermissionClosed;
  });
  for (auto& p : permissions) {
    // An id with no rank serves as its own rank. kNoEditor thus keeps the largest u32 value and
    // comes last among ranges of the same extent.
    if (static_cast<i32>(p->editor) < 0 || p->editor >= ranks.size()) {
      p->editorRank = p->editor;
    } else {
      p->editorRank = ranks[p->editor];
    }
  }
  if (permissions.size() < 2) return;
  // Neighbours are exchanged until a full pass changes nothing. The order is by start, then by end
  // with the shorter first, then by editor rank.
  bool changed = true;
  while (changed) {
    changed = false;
    size_t k = 1;
    while (k < permissions.size()) {
      RangePermData& a = *permissions[k - 1];
      RangePermData& b = *permissions[k];
      if (b.start < a.start || (b.start == a.start && b.end < a.end)) {
        std::swap(permissions[k - 1], permissions[k]);
        changed = true;
      } else if (b.start == a.start && b.end == a.end) {
        // The extents are equal, so only the editor and its rank change places; the ids and
        // columns stay with their records.
        if (b.editorRank < a.editorRank) {
          std::swap(a.editor, b.editor);
          std::swap(a.editorRank, b.editorRank);
          changed = true;
        } else if (b.editorRank == a.editorRank) {
          // Same extent and same rank: one of the two is enough. k is not advanced, so the record
          // that moves up is compared with the same neighbour.
          permissions.erase(permissions.begin() + static_cast<std::ptrdiff_t>(k));
          changed = true;
          continue;
        }
      }
      ++k;
    }
  }
}

// Revisions.

namespace {
bool SameChange(const RevisionRecord& a, const RevisionRecord& b) {
  return a.Kind() == b.Kind() && a.Author() == b.Author() && a.Date() == b.Date();
}
// The order matters: the insertion must come first. Author and date are not compared.
bool IsPair(const RevisionRecord& ins, const RevisionRecord& del) {
  return ins.Kind() == revision_record::kInsertion && del.Kind() == revision_record::kDeletion &&
         ins.Start() == del.Start() && ins.End() == del.End();
}

// The records that hold one date, by place in order, with the largest end over every
// aligned run of them (a tree, one level per power of two), so that the first of them
// from a place on that reaches an end is found in logarithmic time.
class DateHolders {
 public:
  static constexpr size_t kNone = SIZE_MAX;

  // Places must be appended in rising order, because FirstReaching searches them by bisection.
  // Ends 7, 3 and 9 give the level above them 7 and 9, and the top level 9.
  void Append(size_t place, u32 end) {
    places.push_back(place);
    if (levels.empty()) levels.emplace_back();
    levels[0].push_back(end);
    size_t x = levels[0].size() - 1;
    for (size_t h = 0; levels[h].size() > 1; ++h, x /= 2) {
      const std::vector<u32>& below = levels[h];
      const size_t p = x / 2;
      // Computed before a level is added, because emplace_back can move the vectors and leave
      // `below` dangling. `above` is taken afterwards for the same reason.
      const u32 v = std::max(below[2 * p], 2 * p + 1 < below.size() ? below[2 * p + 1] : 0);
      if (h + 1 == levels.size()) levels.emplace_back();
      std::vector<u32>& above = levels[h + 1];
      if (p == above.size()) {
        above.push_back(v);
      } else {
        above[p] = v;
      }
    }
  }

  // The first place at or after `from` whose record ends at or after `end`; kNone when none.
  size_t FirstReaching(size_t from, u32 end) const {
    // With ends 7, 3, 9 and a search for 8 from the second, 3 fails and x becomes 2. The climb
    // leads to the upper entry 9, which reaches 8, and the descent returns to the third record.
    size_t x = static_cast<size_t>(std::lower_bound(places.begin(), places.end(), from) - places.begin());
    size_t h = 0;
    for (;;) {
      if (x >= levels[h].size()) return kNone;
      if (levels[h][x] >= end) break;
      ++x;
      // A left child's parent starts where it starts.
      while (x % 2 == 0 && h + 1 < levels.size()) {
        x /= 2;
        ++h;
      }
    }
    while (h > 0) {
      --h;
      x *= 2;
      // The parent's maximum reaches `end`, so when the left child does not, the right one exists
      // and does.
      if (levels[h][x] < end) ++x;
    }
    return places[x];
  }

 private:
  std::vector<size_t> places;
  std::vector<std::vector<u32>> levels;  // levels[0]: the ends, by place
};

}  // namespace

// Taken literally, each record in order gives date + 1 to every later record that ends
// at or before its end and holds its date by then: quadratic. A record's final date
// depends only on the earlier records' final dates, so each is settled in turn: while
// an earlier record after the last one that moved it holds its date and reaches its
// end, the first such moves it on by one.
void DistinguishNestedDates(std::vector<RevisionRecord>& records) {
  std::unordered_map<u64, DateHolders> holders;
  for (size_t j = 0; j < records.size(); ++j) {
    u64 date = records[j].Date();
    const u32 end = records[j].End();
    // Kept across date steps, because a record before the last one that moved this date has
    // already had its turn. Three records ending at 30, 20 and 10, all dated 100, end up with 100,
    // 101 and 102.
    size_t from = 0;
    for (auto at = holders.find(date); at != holders.end(); at = holders.find(date)) {
      const size_t i = at->second.FirstReaching(from, end);
      if (i == DateHolders::kNone) break;
      ++date;
      from = i + 1;
    }
    records[j].SetU64(revision_record::kDate, date);
    // Filed under the settled date, and only now, so a record is never compared with itself. The
    // rising j gives Append its order.
    holders[date].Append(j, end);
  }
}

namespace {
}  // namespace

void StoryBuilder::FixRevisionsAfterDelete(u32 from, u32 to) {
  const u32 n = to - from + 1;
  std::erase_if(revisions, [&](RevisionRecord& r) {
    const bool endSet = r.End() != 0;
    if (r.Start() >= to) {
      r.SetStart(r.Start() - n);
      if (endSet) r.SetEnd(r.End() - n);
      return r.Start() >= r.End();
    }
    // A start inside the deletion falls back to the last character before it. With 5 to 8 deleted,
    // 6-12 becomes 4-8, while 4-8 is left empty and erased.
    if (r.Start() >= from) r.SetStart(from - 1);
    if (r.End() > to) {
      r.SetEnd(r.End() - n);
    } else if (r.End() >= from) {
      r.SetEnd(from - 1);
    }
    return r.Start() >= r.End();
  });
}

u32 StoryBuilder::RenumberRanges(u32 from, u32 to, u32 depth, u32 parentCell, u32 firstIndex) {
  // One pass that moves the records it keeps down over the ones merged away; the gap
  // left is closed once at the end.
  constexpr size_t kNone = SIZE_MAX;
  size_t previous = kNone;
  size_t k = firstIndex;
  size_t write = firstIndex;
  const auto keep = [&](size_t from) {
    if (write != from) revisions[write] = revisions[from];
    return write++;
  };
  while (k < revisions.size()) {
    RevisionRecord& r = revisions[k];
    // Relies on the records being ordered by start: nothing from here on can lie before `to`.
    if (r.Start() >= to) break;
    // A depth other than 0 marks a record already assigned by an earlier call; it is kept as it
    // is.
    if (r.End() <= from || r.Depth() != 0) {
      keep(k++);
      continue;
    }
    // `previous` is an index into the records already moved down. Two touching pieces of one
    // change become one: 3-5 and 5-9 give 3-9, and the second is not kept.
    if (previous != kNone && SameChange(revisions[previous], r) && r.Start() == revisions[previous].End()) {
      revisions[previous].SetEnd(r.End());
      ++k;
      continue;
    }
    r.SetU32(revision_record::kDepth, depth);
    r.SetU32(revision_record::kParentCell, parentCell);
    // Both halves are stamped and moved together, so the deletion stays directly behind its
    // insertion, as IsPair needs.
    if (k + 1 < revisions.size() && IsPair(r, revisions[k + 1])) {
      revisions[k + 1].SetU32(revision_record::kDepth, depth);
      revisions[k + 1].SetU32(revision_record::kParentCell, parentCell);
      keep(k);
      previous = keep(k + 1);  // the pair's deletion is the last record taken
      k += 2;
      continue;
    }
    previous = keep(k++);
  }
  revisions.erase(revisions.begin() + static_cast<std::ptrdiff_t>(write),
                  revisions.begin() + static_cast<std::ptrdiff_t>(k));
  // The index of the first record not visited, after the gap is closed.
  return static_cast<u32>(write);
}

void StoryBuilder::CopyRanges(const RevisionRecord& r) {
  // Tells FinishRevisionRanges to join the pieces of cell changes as well.
  revisionsCopied = 1;
  // Records mostly extend the list at its end, where equal starts keep their arrival order. One
  // that starts earlier than the last is put before the first record whose start is not smaller,
  // which keeps the order by start.
  if (revisions.empty() || revisions.back().Start() <= r.Start()) {
    revisions.push_back(r);
    return;
  }
  auto at = std::find_if(revisions.begin(), revisions.end(),
                         [&](const RevisionRecord& q) { return q.Start() >= r.Start(); });
  revisions.insert(at, r);
}

void StoryBuilder::FinishRevisionRanges() {
  // Takes the records that no cell claimed, over the whole text, and joins their touching pieces
  // at depth 0.
  RenumberRanges(0, 0xFFFFFFFF, 0, 0, 0);
  if (revisionsCopied) {
    size_t write = 0;
    size_t k = 0;
    while (k < revisions.size()) {
      if (k + 1 < revisions.size() && IsPair(revisions[k], revisions[k + 1])) {
        revisions[write++] = revisions[k];
        revisions[write++] = revisions[k + 1];
        k += 2;
        continue;
      }
      // Copied out because the slot at `write` may be this record's own or an earlier one. r grows
      // while the following records are absorbed and is stored once.
      RevisionRecord r = revisions[k++];
      const u32 cells = r.U32(revision_record::kCells);
      // A cell count of 0 never joins here. Otherwise a touching neighbour must agree in cells,
      // change, depth and parent cell: 10-14 and 14-20 then become 10-20.
      while (cells != 0 && k < revisions.size()) {
        const RevisionRecord& next = revisions[k];
        if (next.Start() != r.End() || next.U32(revision_record::kCells) != cells || !SameChange(r, next) ||
            next.Depth() != r.Depth() || next.U32(revision_record::kParentCell) != r.U32(revision_record::kParentCell))
          break;
        r.SetEnd(next.End());
        ++k;
      }
      revisions[write++] = r;
    }
    revisions.resize(write);
  }
  // Must come last: SameChange compares dates, and pieces whose dates had been moved apart would
  // no longer join.
  DistinguishNestedDates(revisions);
}

void StoryBuilder::TruncateRanges(u32 length) {
  // For a length of 50, a character range 40-60 is removed whole, while a permission or revision
  // 40-60 is cut to 40-50. Those starting at 50 go, but a bookmark at 50 stays, as a point may
  // stand at the end of the text.
  std::erase_if(charRanges, [&](const CharRange& r) { return RangeEnd(r) > length; });
  std::erase_if(permissions, [&](const std::shared_ptr<RangePermData>& p) { return p->start >= length; });
  for (auto& p : permissions) p->end = std::min(p->end, length);
  std::erase_if(revisions, [&](const RevisionRecord& r) { return r.Start() >= length; });
  for (auto& r : revisions) r.SetEnd(std::min(r.End(), length));
  std::erase_if(bookmarks, [&](const PositionRecord& b) { return b.Start() > length; });
}

// Splitting at a cut.

void StoryBuilder::SplitPermissionsAt(StoryBuilder& piece, u32 cut) {
  std::vector<std::shared_ptr<RangePermData>> kept;
  for (auto& p : permissions) {
    if (p->end <= cut) {
      piece.permissions.push_back(p);
    } else if (p->start < cut) {
      // The range needs two records now. The copy goes to the piece, while the original stays here
      // for anyone who shares it. With a cut at 100, 80-130 gives 80-100 in the piece and 0-30
      // here.
      auto copy = std::make_shared<RangePermData>(*p);
      copy->end = cut;
      piece.permissions.push_back(copy);
      p->start = 0;
      p->end -= cut;
      kept.push_back(p);
    } else {
      p->start -= cut;
      p->end -= cut;
      kept.push_back(p);
    }
  }
  permissions = std::move(kept);
}

void StoryBuilder::SplitRevisionsAt(StoryBuilder& piece, u32 cut) {
  std::vector<RevisionRecord> kept;
  for (auto& r : revisions) {
    if (r.End() <= cut) {
      piece.revisions.push_back(r);
    } else if (r.Start() < cut) {
      // The copy carries author, kind and date along, so both halves still describe the same
      // change.
      RevisionRecord copy = r;
      copy.SetEnd(cut);
      piece.revisions.push_back(copy);
      r.SetStart(0);
      r.SetEnd(r.End() - cut);
      kept.push_back(r);
    } else {
      r.SetStart(r.Start() - cut);
      r.SetEnd(r.End() - cut);
      kept.push_back(r);
    }
  }
  revisions = std::move(kept);
}

void StoryBuilder::SplitBookmarksAt(StoryBuilder& piece, u32 cut, bool insideParagraph) {
  std::vector<PositionRecord> kept;
  for (auto& b : bookmarks) {
    // Decides a bookmark exactly at the cut: within a paragraph it stays with the text that
    // follows, at a paragraph boundary it goes with the text before.
    const bool moves = insideParagraph ? b.Start() < cut : b.Start() <= cut;
    if (moves) {
      PositionRecord copy = b;
      // Name ids belong to one story's table, so the text is interned again in the piece.
      copy.SetU32(kName, piece.bookmarkNames.Intern(std::u16string(bookmarkNames.GetString(b.Name()))));
      piece.bookmarks.push_back(copy);
    } else {
      b.SetU32(kStart, b.Start() - cut);
      // An end of 0 marks a point and must stay 0; subtracting the cut would wrap it.
      if (b.End() != 0) b.SetU32(kEnd, b.End() - cut);
      kept.push_back(b);
    }
  }
  bookmarks = std::move(kept);
}

void StoryBuilder::SplitTocRangesAt(StoryBuilder& piece, u32 cut) {
  std::vector<TocRange> kept;
  for (auto& r : tocRanges) {
    const u32 start = r.U32(toc_range::kStart), end = r.U32(toc_range::kEnd);
    TocRange copy = r;
    // Only the copy gets an id of the piece's table. r stays in this story and keeps its own.
    copy.SetU32(toc_range::kNameId,
                piece.rangeNames.Intern(std::u16string(rangeNames.GetString(r.U32(toc_range::kNameId)))));
    if (end <= cut) {
      piece.tocRanges.push_back(copy);
    } else if (start < cut) {
      // A range across the cut is listed in both stories under the same name: with a cut at 100,
      // 90-140 becomes 90-100 there and 0-40 here.
      copy.SetU32(toc_range::kEnd, cut);
      piece.tocRanges.push_back(copy);
      r.SetU32(toc_range::kStart, 0);
      r.SetU32(toc_range::kEnd, end - cut);
      kept.push_back(r);
    } else {
      r.SetU32(toc_range::kStart, start - cut);
      r.SetU32(toc_range::kEnd, end - cut);
      kept.push_back(r);
    }
  }
  tocRanges = std::move(kept);
}

}  // namespace qo
