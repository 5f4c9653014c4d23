// Bookmarks and the character ranges they become, table-of-contents ranges and name
// links, editable-range permissions and revision ranges of a story.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "storyfixtures.h"

namespace {

using namespace qo;
using namespace sfx;
namespace pr = position_record;

// Serves both as a bookmark, where end 0 means not closed, and as a finished range. The defaulted
// equality lets EXPECT_EQ compare whole vectors of spans, so the order of the records is checked
// along with their places.
struct Span {
  u32 start, end;
  bool operator==(const Span&) const = default;
};

// Opens a bookmark named name at text length start and closes it at end (0: never).
void Bookmark(StoryBuilder& s, RecordingOwner& owner, i32 id, const std::u16string& name, u32 start, u32 end) {
  // The record gets no start of its own below: it is taken from the text length at the time of
  // AddPositionRecord. Calls must therefore come in rising order of start, since resize would cut
  // the text for a smaller one.
  s.text.resize(start, u'x');
  PositionRecord rec;
  rec.SetU32(pr::kId, static_cast<u32>(id));
  // The record holds an id from the owner's table, not the string, so it can only be read back
  // through that table until the conversion interns the name in the story.
  rec.SetU32(pr::kName, owner.bookmarkNames.Intern(name));
  rec.SetFlags(pr::kOpen);
  s.AddPositionRecord(rec);
  if (end) {
    s.text.resize(end, u'x');
    // Only the id is passed, so the end also comes from the text length. That is why the text is
    // padded to end first.
    s.ClosePositionRecord(id);
  }
}

std::vector<Span> Ranges(const StoryBuilder& s) {
  std::vector<Span> out;
  for (const auto& r : s.charRanges) out.push_back({RangeStart(r), RangeEnd(r)});
  return out;
}
// Bookmarks that were not converted, with the same conventions as Ranges: story order is kept, and
// an end of 0 shows a mark that has a place but no extent.
std::vector<Span> Positions(const StoryBuilder& s) {
  std::vector<Span> out;
  for (const auto& b : s.bookmarks) out.push_back({b.Start(), b.End()});
  return out;
}

// A bookmark becomes a character range only if it is closed, not empty, and fits inside or beside
// the ranges already made. The others stay in the bookmark list with their end reset to 0. In the
// crossing case 1..10 becomes a range, while 5..15 starts inside it and ends outside, so it is
// left as a position at 5.
TEST(Bookmarks, ConversionNestsRangesAndKeepsTheRestAsPositions) {
  struct Case {
    const char* name;
    std::vector<Span> bookmarks;  // end 0: never closed
    std::vector<Span> ranges;
    std::vector<Span> positions;
  };
  // For equal starts the longer range must come first so that the shorter nests in it: {1,10},
  // {1,20} comes out as {1,20}, {1,10}. Two bookmarks over exactly 1..10 do not nest; the second
  // stays as a position at 1.
  const Case cases[] = {
      {"never closed", {{4, 0}}, {}, {{4, 0}}},
      {"crossing", {{1, 10}, {5, 15}}, {{1, 10}}, {{5, 0}}},
      {"equal starts, the longer first", {{1, 10}, {1, 20}}, {{1, 20}, {1, 10}}, {}},
      {"equal start and end", {{1, 10}, {1, 10}}, {{1, 10}}, {{1, 0}}},
      {"nested", {{1, 20}, {5, 10}, {12, 15}}, {{1, 20}, {5, 10}, {12, 15}}, {}},
      {"inside an outer range after a passed one", {{0, 100}, {10, 20}, {30, 40}}, {{0, 100}, {10, 20}, {30, 40}}, {}},
      {"closed empty", {{6, 6}}, {}, {{6, 0}}},
  };
  for (const Case& c : cases) {
    RecordingOwner owner;
    StoryBuilder s(&owner);
    i32 id = 0;
    for (const Span& b : c.bookmarks) {
      // Records stand in the order their starts were reached.
      s.text.resize(b.start, u'x');
      PositionRecord rec;
      // Ids run from 1 in list order. The second loop counts the same way, which is how it finds
      // the record belonging to the same case entry.
      rec.SetU32(pr::kId, static_cast<u32>(++id));
      rec.SetU32(pr::kName, owner.bookmarkNames.Intern(u"bm" + std::u16string(1, char16_t(u'0' + id))));
      rec.SetFlags(pr::kOpen);
      s.AddPositionRecord(rec);
    }
    // Ends are written in a second pass, straight into the records. Closing through the text
    // length would tie the ends to the order of the text, and {1,10}, {1,20} must both be open at
    // 1 before either ends.
    id = 0;
    for (const Span& b : c.bookmarks) {
      ++id;
      // An entry without an end keeps the kOpen flag it was given in the first pass.
      if (!b.end) continue;
      PositionRecord* rec = s.FindPositionRecord(id);
      ASSERT_NE(rec, nullptr);
      rec->SetU32(pr::kEnd, b.end);
      // This replaces kOpen, so the record counts as closed. An end at or before the start, such
      // as 6..6, is marked kEmpty instead of getting plain flags.
      rec->SetFlags(b.end <= b.start ? pr::kEmpty : 0);
    }
    s.ConvertBookmarks();
    EXPECT_EQ(Ranges(s), c.ranges) << c.name;
    EXPECT_EQ(Positions(s), c.positions) << c.name;
    // These fields do not depend on the bookmark, so they are checked on whatever ranges a case
    // yields. The name index differs from range to range and is only required to be nonzero.
    for (const auto& r : s.charRanges) {
      EXPECT_EQ(r.U16(block_char_range::kFlags), 1u) << c.name;
      EXPECT_EQ(r.U32(block_char_range::kColor), 255u) << c.name;
      EXPECT_EQ(r.U8(block_char_range::kValue), 60u) << c.name;
      EXPECT_NE(r.U16(block_char_range::kNameIndex), 0u) << c.name;
    }
  }
}

// Of the three bookmarks only the first is closed, so it alone can become a range. The second
// consists of nothing but its prefix and vanishes, and the third has no prefix and stays as a
// position under its full name.
TEST(Bookmarks, NamesAreReinternedInTheStoryWithoutTheirGeneratedPrefix) {
  RecordingOwner owner;
  StoryBuilder s(&owner);
  Bookmark(s, owner, 1, u"_Tocabc", 0, 3);
  // The helper does not set a prefix length, so it is added by hand. With 4, "_Tocabc" loses
  // "_Toc" and becomes "abc".
  s.bookmarks[0].SetU32(pr::kPrefixLength, 4);
  Bookmark(s, owner, 2, u"_Toc", 4, 0);
  s.bookmarks[1].SetU32(pr::kPrefixLength, 4);
  Bookmark(s, owner, 3, u"plain", 5, 0);
  s.ConvertBookmarks();
  ASSERT_EQ(s.charRanges.size(), 1u);
  // The lookup goes through the story's own table. The ids of the owner's table that the records
  // held before the conversion must not be used here.
  EXPECT_EQ(s.bookmarkNames.GetString(s.charRanges[0].U16(block_char_range::kNameIndex)), u"abc");
  ASSERT_EQ(s.bookmarks.size(), 1u) << "a name that is only its prefix goes";
  EXPECT_EQ(s.bookmarkNames.GetString(s.bookmarks[0].Name()), u"plain");
}

// An open bookmark survives a deletion wherever it stands, because its end is still to come. A
// closed one is dropped if either of its marks falls into the deleted span, or if it is already
// invalid.
TEST(Bookmarks, DeletionMovesMarksOrRemovesThem) {
  struct Case {
    const char* name;
    Span before;  // end 0: open
    u32 flags;
    // Both are character positions counted from 1, and to is included: 3, 4 removes two
    // characters. Bookmark places are text lengths, so a place of 3 lies behind character 3 and
    // counts as inside this span.
    u32 from, to;
    bool kept;
    Span after;
    u32 flagsAfter;
  };
  // With two characters gone, places behind the span move back by 2: {5,8} becomes {3,6}, and
  // {1,8} around the span becomes {1,6}. The open mark at 3 keeps its place and gains kConsumed,
  // while the closed {3,8} with the same start is removed.
  const Case cases[] = {
      {"open, before the span", {2, 0}, pr::kOpen, 3, 4, true, {2, 0}, pr::kOpen},
      {"open, in the span", {3, 0}, pr::kOpen, 3, 4, true, {3, 0}, pr::kOpen | pr::kConsumed},
      {"open, after the span", {6, 0}, pr::kOpen, 3, 4, true, {4, 0}, pr::kOpen},
      {"closed, before", {0, 2}, 0, 3, 4, true, {0, 2}, 0},
      {"closed, after", {5, 8}, 0, 3, 4, true, {3, 6}, 0},
      {"closed, around", {1, 8}, 0, 3, 4, true, {1, 6}, 0},
      {"closed, over its start", {3, 8}, 0, 3, 4, false, {}, 0},
      {"closed, over its end", {1, 3}, 0, 3, 4, false, {}, 0},
      {"closed, invalid", {5, 8}, pr::kInvalid, 3, 4, false, {}, 0},
  };
  for (const Case& c : cases) {
    StoryBuilder s(nullptr);
    s.text = u"0123456789";
    PositionRecord rec;
    rec.SetU32(pr::kStart, c.before.start);
    rec.SetU32(pr::kEnd, c.before.end);
    rec.SetFlags(c.flags);
    s.bookmarks.push_back(rec);
    // Called directly instead of through DeleteRange, so only the bookmark step is under test.
    s.FixBookmarksAfterDelete(c.from, c.to);
    ASSERT_EQ(s.bookmarks.size(), c.kept ? 1u : 0u) << c.name;
    // A removed bookmark leaves nothing to index, so the checks on the first record must be
    // skipped.
    if (!c.kept) continue;
    EXPECT_EQ(Positions(s)[0], c.after) << c.name;
    EXPECT_EQ(s.bookmarks[0].Flags(), c.flagsAfter) << c.name;
  }
}

TEST(TocRanges, CloseRangeSetsTheEndAndDropsAnEmptyNamelessOne) {
  StoryBuilder s(nullptr);
  s.text = u"abc";
  // The range arrives as a raw record block. It is zeroed first, so fields that are not stored
  // below read as 0.
  u8 record[block_named_range::kSize] = {};
  StoreU32(record + block_named_range::kStart, 3);
  StoreU16(record + block_named_range::kIdentifier, 7);
  const std::u16string name = u"toc7";
  s.PushRange(record, &name);
  s.text += u"defg";
  // Closing goes by the identifier stored in the record, here 7. With 8 nothing matches and the
  // end stays 0, the sign of an open range.
  s.CloseRange(8);
  EXPECT_EQ(s.tocRanges[0].U32(toc_range::kEnd), 0u) << "another number";
  s.CloseRange(7);
  ASSERT_EQ(s.tocRanges.size(), 1u);
  // This 7 is the text length, "abc" plus "defg", and only happens to equal the identifier passed
  // to CloseRange.
  EXPECT_EQ(s.tocRanges[0].U32(toc_range::kEnd), 7u);
  EXPECT_EQ(s.rangeNames.GetString(s.tocRanges[0].U32(toc_range::kNameId)), u"toc7");
  // The block is reused with its identifier, but its start now equals the text length, so closing
  // at once gives an empty range. Without a name it has nothing to keep it, and only the earlier
  // range remains.
  StoreU32(record + block_named_range::kStart, 7);
  s.PushRange(record, nullptr);
  s.CloseRange(7);
  EXPECT_EQ(s.tocRanges.size(), 1u) << "empty and without a name";
}

TEST(TocRanges, LinkedNamesReachTheirBookmarkNowOrWhenItComes) {
  RecordingOwner owner;
  StoryBuilder s(&owner);
  Bookmark(s, owner, 1, u"_Toc1", 0, 2);
  // The helper sets only kOpen, so the waiting mark is added here, keeping the flags already
  // present. Linking clears it again and records the change in the host flags.
  s.bookmarks[0].SetFlags(s.bookmarks[0].Flags() | pr::kWaitsForName);
  // The first name is the one the bookmark has, the second the one it gets. A matching bookmark
  // exists, so the rename happens at once and leaves nothing pending.
  s.LinkNames(u"_Toc1", u"_Toc9");
  EXPECT_EQ(owner.bookmarkNames.GetString(s.bookmarks[0].Name()), u"_Toc9");
  EXPECT_EQ(s.bookmarks[0].Flags() & pr::kWaitsForName, 0u);
  EXPECT_EQ(s.bookmarks[0].U32(pr::kHostFlags), pr::kHostRenamed);
  EXPECT_TRUE(s.pendingNamePairs.empty());
  EXPECT_EQ(s.rangeNames.Count(), 0u) << "a link made at once queues no names";

  // No bookmark is called _Toc2 yet, so the pair is stored. It takes effect when
  // ResolvePendingNames runs after the bookmark has been added, and is then taken off the list.
  s.LinkNames(u"_Toc2", u"_Toc8");
  ASSERT_EQ(s.pendingNamePairs.size(), 1u);
  Bookmark(s, owner, 2, u"_Toc2", 3, 4);
  s.bookmarks[1].SetFlags(s.bookmarks[1].Flags() | pr::kWaitsForName);
  s.ResolvePendingNames();
  EXPECT_TRUE(s.pendingNamePairs.empty());
  EXPECT_EQ(owner.bookmarkNames.GetString(s.bookmarks[1].Name()), u"_Toc8");
}

// A copy of the fields that describe a permission's place and editor. The id is left out, so a
// test that cares which record ended up where has to compare ids separately.
struct Perm {
  u32 start, end, editor, rank;
  bool operator==(const Perm&) const = default;
};
std::vector<Perm> Perms(const StoryBuilder& s) {
  std::vector<Perm> out;
  for (const auto& p : s.permissions) out.push_back({p->start, p->end, p->editor, p->editorRank});
  return out;
}

TEST(Permissions, EmptyAndLateTableRangesAreNotEmitted) {
  RecordingOwner owner;
  StoryBuilder s(&owner);
  const u32 bob = owner.editorNames.Intern(u"bob");
  s.text = u"abc";
  // The last two arguments are the columns; -1 means the range is not bound to table columns.
  s.BeginRangePermission(1, bob, -1, -1);
  s.EndRangePermission(1);
  // The record is not removed at this point: editor 0 marks it inactive and it keeps its slot. The
  // next range is therefore found at index 1.
  EXPECT_EQ(s.permissions[0]->editor, 0u) << "opened and closed at one length";

  auto table = std::make_shared<CTbl>();
  // A column range can only be taken up at the start of a row. With two cells begun it is too
  // late, so the record is created inactive and not queued on the table.
  table->cellsBegunInRow = 2;
  s.tables.current = table;
  s.BeginRangePermission(2, bob, 2, 3);
  EXPECT_EQ(s.permissions[1]->editor, 0u) << "its row has begun its second cell";
  EXPECT_TRUE(table->permissionQueue.empty());

  // With one cell begun the same request is still in time. It has no place in the text yet, so it
  // gets kWaitingStart and waits in the queues of the current table and of its parent.
  table->cellsBegunInRow = 1;
  auto outer = std::make_shared<CTbl>();
  outer->cellsBegunInRow = 0;
  // A plain pointer without ownership: outer must outlive its use through table.
  table->parent = outer.get();
  s.BeginRangePermission(3, bob, 2, 3);
  const auto& waiting = s.permissions[2];
  EXPECT_EQ(waiting->start, kWaitingStart);
  EXPECT_EQ(waiting->state, kPermissionWaiting);
  EXPECT_EQ(waiting->editor, bob);
  ASSERT_EQ(table->permissionQueue.size(), 1u);
  EXPECT_EQ(outer->permissionQueue.size(), 1u);
  EXPECT_EQ(table->targetColumn, 3u);
  s.BeginRangePermission(3, bob, 4, 4);
  EXPECT_EQ(s.permissions.size(), 3u) << "the same id still open adds nothing";

  s.text += u"defg";
  // Although a table is still current, columns of -1 make this an ordinary range. It opens at
  // length 7 and closes at 8.
  s.BeginRangePermission(4, bob, -1, -1);
  s.text += u"h";
  s.EndRangePermission(4);
  s.EmitRangePermissions();
  // Ranges 1 and 2 go because their editor is 0, and range 3 because it is still waiting. Bob is
  // the only name in the table, so his rank is 1.
  EXPECT_EQ(Perms(s), (std::vector<Perm>{{7, 8, bob, 1}})) << "only the closed, active range";
}

// Emission sorts by start, then end, drops a repeated range, and fills in the editor ranks. The
// ids are checked at the end because the plain range values cannot show that records stay put
// while editors are exchanged.
TEST(Permissions, EmitSortsByPlaceAndAtEqualPlaceSwapsOnlyTheEditors) {
  RecordingOwner owner;
  // The names are interned against their alphabetical order on purpose: zed has the lower id, yet
  // amy gets rank 1 and zed rank 2.
  StoryBuilder s(&owner);
  const u32 zed = owner.editorNames.Intern(u"zed");
  const u32 amy = owner.editorNames.Intern(u"amy");
  // Builds closed records directly, with places and editors that need no text behind them. The
  // closed state and the first column of -1 make them ordinary ranges that emission accepts.
  auto add = [&](i32 id, u32 start, u32 end, u32 editor) {
    auto p = MakeRangePermData();
    p->id = id;
    p->start = start;
    p->end = end;
    p->editor = editor;
    p->firstColumn = -1;
    p->state = kPermissionClosed;
    s.permissions.push_back(p);
  };
  add(1, 5, 9, zed);
  add(2, 5, 9, amy);
  add(3, 1, 4, zed);
  // Same place and same editor as record 3, so only one of the two is left after emission.
  add(4, 1, 4, zed);
  add(5, 5, 7, kNoEditor);
  add(6, 10, 12, 7);  // an id the editor table does not hold
  s.EmitRangePermissions();
  // {5,7} comes before {5,9} because the shorter end wins at equal starts. kNoEditor and the
  // unknown id 7 have no place in the alphabetical ranking and carry their own value as rank.
  EXPECT_EQ(Perms(s), (std::vector<Perm>{{1, 4, zed, 2},
                                         {5, 7, kNoEditor, kNoEditor},
                                         {5, 9, amy, 1},
                                         {5, 9, zed, 2},
                                         {10, 12, 7, 7}}));
  std::vector<i32> ids;
  for (const auto& p : s.permissions) ids.push_back(p->id);
  EXPECT_EQ(ids, (std::vector<i32>{3, 5, 1, 2, 6})) << "the equal pair kept its records and exchanged editors";
}

// Starts and ends are text lengths. One behind the span moves back by the number of deleted
// characters, and one inside it moves to from - 1. An end of 0 means still open and must not be
// treated as a place.
TEST(Permissions, DeletionShiftsAndARangeStillOpenSurvives) {
  struct Case {
    const char* name;
    u32 start, end;  // end 0: still open
    u32 from, to;
    u32 startAfter, endAfter;
    bool active;
  };
  // Deleting 2..4 takes three characters: for {3,9} the start falls to 1 and the end to 6. For
  // {1,3} both come to 1, so the range is empty and loses its editor. An open range at 2 moves to
  // 1 and stays active.
  const Case cases[] = {
      {"after the span", 6, 9, 2, 3, 4, 7, true},
      {"around the span", 1, 9, 2, 3, 1, 7, true},
      {"start inside", 3, 9, 2, 4, 1, 6, true},
      {"end inside", 1, 3, 2, 4, 1, 1, false},
      {"still open, span inside", 1, 0, 2, 4, 1, 0, true},
      {"still open, span over its start", 2, 0, 2, 4, 1, 0, true},
  };
  for (const Case& c : cases) {
    RecordingOwner owner;
    StoryBuilder s(&owner);
    s.text = u"0123456789";
    auto p = MakeRangePermData();
    // The editor must not be 0 here, since 0 is the mark of an inactive range that the last check
    // looks for.
    p->editor = 1;
    p->start = c.start;
    p->end = c.end;
    p->firstColumn = -1;
    p->state = c.end ? kPermissionClosed : kPermissionOpen;
    s.permissions.push_back(p);
    s.DeleteRange(c.from, c.to, 0, 0);
    // The test shares the record with the story, so its fields can be read whatever the story does
    // with its own list.
    EXPECT_EQ(p->start, c.startAfter) << c.name;
    EXPECT_EQ(p->end, c.endAfter) << c.name;
    EXPECT_EQ(p->editor != 0, c.active) << c.name;
  }
  RecordingOwner owner;
  StoryBuilder s(&owner);
  s.text = u"0123456789";
  s.BeginRangePermission(1, 1, -1, -1);
  // The range opened at length 10. Three deleted characters move its start to 7, which is also the
  // text length when it closes, so it ends empty with editor 0.
  s.DeleteRange(3, 5, 0, 0);  // what a horizontal merge does to the cells it absorbs
  s.EndRangePermission(1);
  EXPECT_EQ(Perms(s), (std::vector<Perm>{{7, 7, 0, 0}})) << "begun after the span, it moves back with it";
  StoryBuilder t(&owner);
  t.text = u"0123";
  t.BeginRangePermission(1, 1, -1, -1);
  // The range opens at 4 and the text grows to 10. Deleting 6..8 leaves the start alone, and
  // closing at the new length 7 gives 4..7. The rank is still 0 because nothing has been emitted.
  t.text += u"456789";
  t.DeleteRange(6, 8, 0, 0);
  t.EndRangePermission(1);
  EXPECT_EQ(Perms(t), (std::vector<Perm>{{4, 7, 1, 0}})) << "survives a deletion inside its open span";
}

// Depth, parent cell and cell count keep their defaults; tests that need them set them afterwards.
RevisionRecord Revision(u32 kind, u32 start, u32 end, u32 author, u64 date) {
  RevisionRecord r;
  r.SetU32(revision_record::kKind, kind);
  r.SetStart(start);
  r.SetEnd(end);
  r.SetU32(revision_record::kAuthor, author);
  r.SetU64(revision_record::kDate, date);
  return r;
}

// Merging needs the same kind, author and date, and an end that meets the next start. 0..4 and
// 4..9 become 0..9. The record at 9 touches it but has another author, and the one at 12 another
// kind.
TEST(Revisions, AdjacentChangesOfOneAuthorAndDateMerge) {
  StoryBuilder s(nullptr);
  using namespace revision_record;
  s.revisions = {Revision(kInsertion, 0, 4, 1, 100), Revision(kInsertion, 4, 9, 1, 100),
                 Revision(kInsertion, 9, 12, 2, 100), Revision(kDeletion, 12, 14, 2, 100)};
  s.FinishRevisionRanges();
  ASSERT_EQ(s.revisions.size(), 3u);
  EXPECT_EQ(s.revisions[0].Start(), 0u);
  EXPECT_EQ(s.revisions[0].End(), 9u);
  EXPECT_EQ(s.revisions[1].Author(), 2u) << "another author stays apart";
  EXPECT_EQ(s.revisions[2].Kind(), kDeletion);
}

TEST(Revisions, NestedRevisionsGetDistinctDates) {
  StoryBuilder s(nullptr);
  using namespace revision_record;
  // Only the end decides whether a later record counts as nested: 5..10 ends within 0..20 and
  // moves to 501. 12..30 starts inside but reaches past 20, so it may keep 500.
  s.revisions = {Revision(kInsertion, 0, 20, 1, 500), Revision(kDeletion, 5, 10, 2, 500),
                 Revision(kDeletion, 12, 30, 2, 500)};
  s.FinishRevisionRanges();
  ASSERT_EQ(s.revisions.size(), 3u);
  EXPECT_EQ(s.revisions[0].Date(), 500u);
  EXPECT_EQ(s.revisions[1].Date(), 501u) << "inside the first";
  EXPECT_EQ(s.revisions[2].Date(), 500u) << "ends after it";
}

TEST(Revisions, RowRenumberingPairsAnInsertionWithItsDeletionAndStopsAtTheRowEnd) {
  StoryBuilder s(nullptr);
  using namespace revision_record;
  s.revisions = {Revision(kInsertion, 2, 6, 1, 9), Revision(kDeletion, 2, 6, 1, 9), Revision(kInsertion, 8, 9, 1, 9)};
  // The arguments are from, to, the depth, the parent cell and the first index. The result 2 is
  // the index of the record at 8, which starts at the row's end and is left for a later call.
  EXPECT_EQ(s.RenumberRanges(0, 8, 2, 3, 0), 2u);
  EXPECT_EQ(s.revisions[0].Depth(), 2u);
  EXPECT_EQ(s.revisions[1].Depth(), 2u);
  EXPECT_EQ(s.revisions[1].U32(kParentCell), 3u);
  EXPECT_EQ(s.revisions[2].Depth(), 0u);
}

TEST(Revisions, AChangeRightAfterAPairMergesIntoItsLastRecord) {
  struct Case {
    const char* name;
    RevisionRecord third;
    std::vector<Span> after;
  };
  using namespace revision_record;
  // After a pair, the deletion is the record that a follower may join. A deletion 6..9 of the same
  // date stretches it to 2..9, while an insertion differs in kind from it and stays apart,
  // although it matches the first half of the pair.
  const Case cases[] = {
      {"a deletion of the same author and date", Revision(kDeletion, 6, 9, 1, 9), {{2, 6}, {2, 9}}},
      {"an insertion of the same author and date", Revision(kInsertion, 6, 9, 1, 9), {{2, 6}, {2, 6}, {6, 9}}},
      {"a deletion of another date", Revision(kDeletion, 6, 9, 1, 8), {{2, 6}, {2, 6}, {6, 9}}},
  };
  for (const Case& c : cases) {
    StoryBuilder s(nullptr);
    s.revisions = {Revision(kInsertion, 2, 6, 1, 9), Revision(kDeletion, 2, 6, 1, 9), c.third};
    const u32 count = s.RenumberRanges(0, 20, 1, 0, 0);
    // No record starts at or after 20, so the walk is not stopped and returns the list size as it
    // is after merging.
    EXPECT_EQ(count, s.revisions.size()) << c.name;
    std::vector<Span> spans;
    for (const auto& r : s.revisions) spans.push_back({r.Start(), r.End()});
    EXPECT_EQ(spans, c.after) << c.name;
    for (const auto& r : s.revisions) EXPECT_EQ(r.Depth(), 1u) << c.name;
  }
}

TEST(Revisions, CopiedRangesStayOrderedAndDeletionRemovesEmptiedOnes) {
  StoryBuilder s(nullptr);
  using namespace revision_record;
  s.CopyRanges(Revision(kInsertion, 5, 8, 1, 1));
  s.CopyRanges(Revision(kInsertion, 9, 10, 1, 1));
  s.CopyRanges(Revision(kInsertion, 2, 3, 1, 1));
  // Three copies still leave the value at 1: it says that copying took place and does not count
  // the ranges.
  EXPECT_EQ(s.revisionsCopied, 1u);
  std::vector<u32> starts;
  for (const auto& r : s.revisions) starts.push_back(r.Start());
  EXPECT_EQ(starts, (std::vector<u32>{2, 5, 9}));
  s.text = u"0123456789";
  // Characters 5..8 lie between the text lengths 4 and 8. The revision 5..8 is inside and
  // disappears, 2..3 stays where it is, and 9..10 moves back by four to 5..6.
  s.FixRevisionsAfterDelete(5, 8);
  ASSERT_EQ(s.revisions.size(), 2u) << "4..8 is gone";
  EXPECT_EQ(s.revisions[1].Start(), 5u);
  EXPECT_EQ(s.revisions[1].End(), 6u);
}

// The revision steps taken literally, one record at a time: removals close up the list
// at once, and the dates are compared pair by pair.
namespace literal {
using Records = std::vector<RevisionRecord>;
// Depth and cells are left out here; the one merge that depends on them compares them itself.
bool SameChange(const RevisionRecord& a, const RevisionRecord& b) {
  return a.Kind() == b.Kind() && a.Author() == b.Author() && a.Date() == b.Date();
}
// Author and date play no part: an insertion followed by a deletion over the same extent is a pair
// even if two people made them.
bool IsPair(const RevisionRecord& ins, const RevisionRecord& del) {
  return ins.Kind() == revision_record::kInsertion && del.Kind() == revision_record::kDeletion &&
         ins.Start() == del.Start() && ins.End() == del.End();
}
void Take(RevisionRecord& r, u32 depth, u32 parentCell) {
  r.SetU32(revision_record::kDepth, depth);
  r.SetU32(revision_record::kParentCell, parentCell);
}
u32 Renumber(Records& v, u32 from, u32 to, u32 depth, u32 parentCell, u32 firstIndex) {
  // The index of the last record taken in this call, SIZE_MAX while there is none. Records passed
  // over do not change it, so a merge can reach back across them.
  size_t previous = SIZE_MAX;
  for (size_t k = firstIndex; k < v.size();) {
    // The walk relies on text order. It ends at the first start at or past to, even if a record
    // further on starts earlier.
    if (v[k].Start() >= to) return static_cast<u32>(k);
    if (v[k].End() <= from || v[k].Depth() != 0) {
      ++k;
    } else if (previous != SIZE_MAX && SameChange(v[previous], v[k]) && v[k].Start() == v[previous].End()) {
      // k does not move, because the erase puts the next record at the same index. A chain such as
      // 0..4, 4..9, 9..12 thus collapses into 0..12 step by step.
      v[previous].SetEnd(v[k].End());
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(k));
    } else if (Take(v[k], depth, parentCell); k + 1 < v.size() && IsPair(v[k], v[k + 1])) {
      Take(v[k + 1], depth, parentCell);
      // The deletion becomes the merge target, so a record after the pair is compared with it and
      // not with the insertion.
      previous = k + 1;
      k += 2;
    } else {
      previous = k++;
    }
  }
  return static_cast<u32>(v.size());
}
void Finish(Records& v, bool copied) {
  // With depth 0 this changes no depth. It is run for its merging, and it also resets the parent
  // cell of the records it takes.
  Renumber(v, 0, 0xFFFFFFFF, 0, 0, 0);
  for (size_t k = 0; copied && k < v.size(); ++k) {
    // Both halves of a pair are passed over, one here and one by the loop. Merging either alone
    // would give them different extents.
    if (k + 1 < v.size() && IsPair(v[k], v[k + 1])) {
      ++k;
      continue;
    }
    const u32 cells = v[k].U32(revision_record::kCells);
    // The record grows for as long as the next one continues it with the same nonzero cell count,
    // depth and parent cell. A count of 0 rules this merge out.
    while (cells != 0 && k + 1 < v.size() && v[k + 1].Start() == v[k].End() &&
           v[k + 1].U32(revision_record::kCells) == cells && SameChange(v[k], v[k + 1]) &&
           v[k + 1].Depth() == v[k].Depth() &&
           v[k + 1].U32(revision_record::kParentCell) == v[k].U32(revision_record::kParentCell)) {
      v[k].SetEnd(v[k + 1].End());
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
  }
  // Dates raised by an earlier i are seen by a later one, so nesting adds up. Three nested records
  // of date 7 first become 7, 8, 8 and then 7, 8, 9. Starts are not compared; the list order
  // stands in for them.
  for (size_t i = 0; i < v.size(); ++i) {
    for (size_t j = i + 1; j < v.size(); ++j) {
      if (v[j].End() <= v[i].End() && v[j].Date() == v[i].Date()) v[j].SetU64(revision_record::kDate, v[j].Date() + 1);
    }
  }
}
}  // namespace literal

// Small random lists in text order with few authors, dates and cell counts, so that
// merges, pairs, nesting and chains of equal dates all occur.
std::vector<RevisionRecord> RandomRevisions(std::mt19937& rng) {
  using namespace revision_record;
  // Gives 0 to n - 1. The modulo is slightly uneven, which does not matter for picking test
  // shapes.
  auto pick = [&](u32 n) { return static_cast<u32>(rng() % n); };
  std::vector<RevisionRecord> v;
  u32 start = 0;
  const u32 count = pick(24);
  while (v.size() < count) {
    start += pick(3);
    // The length is 0 to 4, so empty revisions occur too, and a start step of 0 to 2 makes
    // neighbours touch, overlap or share a start.
    RevisionRecord r = Revision(pick(2) ? kInsertion : kDeletion, start, start + pick(4) + (pick(4) ? 1 : 0),
                                1 + pick(2), 100 + pick(3));
    if (pick(5) == 0) r.SetU32(kDepth, 1 + pick(2));
    if (pick(4) == 0) r.SetU32(kCells, 1 + pick(2));
    if (pick(6) == 0) r.SetU32(kParentCell, 1);
    if (pick(6) == 0) r.SetStart(r.Start() > 2 ? r.Start() - 2 : 0);  // out of order now and then
    v.push_back(r);
    // The deletion copies the insertion's extent, depth and cells, so the two form a pair in the
    // sense of IsPair. It can take the list one record past count.
    if (pick(4) == 0 && r.Kind() == kInsertion) {
      RevisionRecord d = r;
      d.SetU32(kKind, kDeletion);
      v.push_back(d);
    }
  }
  return v;
}

TEST(Revisions, RenumberingAndFinishingGiveTheLiteralStepsResult) {
  std::mt19937 rng(23);
  for (int round = 0; round < 4000; ++round) {
    const std::vector<RevisionRecord> input = RandomRevisions(rng);
    SCOPED_TRACE("round " + std::to_string(round));
    {
      StoryBuilder s(nullptr);
      s.revisions = input;
      // Alternates between the two paths, as the merge by cell count runs only after ranges were
      // copied.
      s.revisionsCopied = round % 2;
      std::vector<RevisionRecord> expected = input;
      literal::Finish(expected, s.revisionsCopied != 0);
      s.FinishRevisionRanges();
      ASSERT_EQ(s.revisions, expected) << "at reset";
    }
    {
      // A row's renumbering from a later record, with its early stop.
      StoryBuilder s(nullptr);
      s.revisions = input;
      // to may equal from, which gives an empty row, and may also lie beyond the last record, so
      // that the walk reaches the end of the list.
      const u32 from = static_cast<u32>(rng() % 20), to = from + static_cast<u32>(rng() % 30);
      // The list can be empty, and a modulo by its size would then divide by zero.
      const u32 first = input.empty() ? 0 : static_cast<u32>(rng() % input.size());
      std::vector<RevisionRecord> expected = input;
      const u32 stop = literal::Renumber(expected, from, to, 2, 1, first);
      // The stop index is compared as well as the records, since a caller would go on from it.
      ASSERT_EQ(s.RenumberRanges(from, to, 2, 1, first), stop) << "for a row";
      ASSERT_EQ(s.revisions, expected) << "for a row";
    }
  }
}

TEST(Revisions, DistinctDatesOverManyRecordsTakeNoQuadraticTime) {
  // One change over the whole text holding 80,000 of the same date, each with one nested
  // in it: literally, 12.8 billion comparisons.
  using namespace revision_record;
  constexpr u32 kPairs = 80000;
  // With 80,000 groups of four characters this record spans 0 to 320,000 and encloses the others.
  // Group i holds 4i+1..4i+4 and, inside it, 4i+2..4i+3.
  std::vector<RevisionRecord> v = {Revision(kDeletion, 0, 4 * kPairs, 1, 7)};
  for (u32 i = 0; i < kPairs; ++i) {
    v.push_back(Revision(kInsertion, 4 * i + 1, 4 * i + 4, 1, 7));
    v.push_back(Revision(kInsertion, 4 * i + 2, 4 * i + 3, 2, 7));
  }
  const auto started = std::chrono::steady_clock::now();
  DistinguishNestedDates(v);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 10.0);
  EXPECT_EQ(v[0].Date(), 7u);
  // Odd indices hold the outer record of a group and the following even ones its inner record. The
  // inner date goes from 7 to 8 for the enclosing change, then equals its holder's 8 and moves on
  // to 9.
  for (u32 i = 1; i < v.size(); i += 2) {
    ASSERT_EQ(v[i].Date(), 8u) << "inside the first: " << i;
    ASSERT_EQ(v[i + 1].Date(), 9u) << "inside the first and its own: " << i + 1;
  }
}

TEST(RangeSplits, AStraddlingRangeLeavesTheStoryAPartStartingAtZero) {
  StoryBuilder s(nullptr);
  StoryBuilder piece(nullptr);
  auto add = [&](u32 start, u32 end) {
    auto p = MakeRangePermData();
    p->start = start;
    p->end = end;
    p->editor = 1;
    s.permissions.push_back(p);
  };
  add(1, 4);
  add(3, 9);
  add(12, 15);
  // The cut is at 6. 1..4 goes to the piece whole, 3..9 is divided into 3..6 there and 0..3 here,
  // and 12..15 moves back by six to 6..9.
  s.SplitPermissionsAt(piece, 6);
  EXPECT_EQ(Perms(piece), (std::vector<Perm>{{1, 4, 1, 0}, {3, 6, 1, 0}}));
  EXPECT_EQ(Perms(s), (std::vector<Perm>{{0, 3, 1, 0}, {6, 9, 1, 0}}));

  using namespace revision_record;
  s.revisions = {Revision(kInsertion, 2, 8, 1, 1), Revision(kDeletion, 9, 12, 1, 1)};
  // Revisions follow the same rule: 2..8 cut at 5 ends at 5 in the piece and leaves 0..3, and
  // 9..12 now starts at 4.
  s.SplitRevisionsAt(piece, 5);
  ASSERT_EQ(piece.revisions.size(), 1u);
  EXPECT_EQ(piece.revisions[0].End(), 5u);
  ASSERT_EQ(s.revisions.size(), 2u);
  EXPECT_EQ(s.revisions[0].Start(), 0u);
  EXPECT_EQ(s.revisions[0].End(), 3u);
  EXPECT_EQ(s.revisions[1].Start(), 4u);
}

TEST(RangeSplits, BookmarksAtTheCutMoveUnlessTheCutIsInsideAParagraph) {
  for (bool inside : {false, true}) {
    StoryBuilder s(nullptr);
    StoryBuilder piece(nullptr);
    PositionRecord at, after;
    at.SetU32(pr::kStart, 6);
    at.SetU32(pr::kName, s.bookmarkNames.Intern(u"here"));
    after.SetU32(pr::kStart, 9);
    s.bookmarks = {at, after};
    // The first bookmark stands exactly on the cut. Between paragraphs it goes with the piece,
    // taking its name into the piece's table; within a paragraph it stays in the story.
    s.SplitBookmarksAt(piece, 6, inside);
    EXPECT_EQ(piece.bookmarks.size(), inside ? 0u : 1u) << inside;
    if (!inside) {
      EXPECT_EQ(piece.bookmarkNames.GetString(piece.bookmarks[0].Name()), u"here");
    }
    // The last bookmark is the one from 9, which ends up at 3 in both variants.
    EXPECT_EQ(Positions(s).back(), (Span{3, 0})) << inside;
  }
}

TEST(RangeSplits, TocRangeNamesAreInternedInThePiece) {
  StoryBuilder s(nullptr);
  StoryBuilder piece(nullptr);
  // Takes up an id in the piece first, so a name id copied over from the story without interning
  // it anew would not stand for "toc" there.
  piece.rangeNames.Intern(u"other");
  TocRange r;
  r.SetU32(toc_range::kStart, 2);
  r.SetU32(toc_range::kEnd, 10);
  r.SetU32(toc_range::kNameId, s.rangeNames.Intern(u"toc"));
  s.tocRanges = {r};
  // 2..10 straddles the cut at 4: the piece gets 2..4 and the story keeps the remaining six
  // characters as 0..6.
  s.SplitTocRangesAt(piece, 4);
  ASSERT_EQ(piece.tocRanges.size(), 1u);
  EXPECT_EQ(piece.tocRanges[0].U32(toc_range::kEnd), 4u);
  EXPECT_EQ(piece.rangeNames.GetString(piece.tocRanges[0].U32(toc_range::kNameId)), u"toc");
  EXPECT_EQ(s.tocRanges[0].U32(toc_range::kStart), 0u);
  EXPECT_EQ(s.tocRanges[0].U32(toc_range::kEnd), 6u);
}

TEST(StoryReset, ResetConvertsEmitsThreadsAndRestartsTheOffset) {
  RecordingOwner owner;
  StoryBuilder s(&owner);
  Bookmark(s, owner, 1, u"mark", 0, 3);
  s.BeginRangePermission(1, owner.editorNames.Intern(u"ed"), -1, -1);
  s.text += u"xx";
  s.EndRangePermission(1);
  s.BeginRangePermission(2, 1, -1, -1);  // never closed
  // No bookmark has this name, so the pair can never be applied; the reset has to discard it
  // instead of carrying it into the next story.
  s.LinkNames(u"nobody", u"new");
  s.storyOffset = 500;
  s.Reset();
  EXPECT_EQ(Ranges(s), (std::vector<Span>{{0, 3}}));
  EXPECT_TRUE(s.bookmarks.empty());
  // The permission opened at length 3, after the bookmark's text, and closed at 5. The second one
  // was still open at the reset and is not emitted.
  EXPECT_EQ(Perms(s), (std::vector<Perm>{{3, 5, 1, 1}}));
  EXPECT_TRUE(s.pendingNamePairs.empty());
  EXPECT_EQ(s.storyOffset, 0u);
}

}  // namespace
