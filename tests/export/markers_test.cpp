// The story's range-marker list: the order of markers at one position whatever order the
// builders insert them in, unlinking, and the bookmark names written (generated prefix,
// reserved and used names).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/markers.h"

namespace {

using qo::RangeMarker;
using qo::StoryState;
namespace mk = qo::marker_kind;

// The tag has no effect on the expected order by itself; it goes into markerId so that Walk can
// name the marker. Position is given apart from the range because an end marker stands at the
// range's end.
RangeMarker Marker(u32 kind, u32 position, u32 start, u32 end, u32 tag) {
  RangeMarker m;
  m.kind = kind;
  m.position = position;
  m.rangeStart = start;
  m.rangeEnd = end;
  m.markerId = tag;
  return m;
}

// A range as a start and end pair, as the builders make them.
void AddPair(std::vector<RangeMarker>& v, u32 startKind, u32 endKind, u32 start, u32 end, u32 tag) {
  // Both markers carry the whole range, so a marker can be ordered by where its partner lies. Add
  // all pairs before inserting any: the story's list links the vector's elements themselves, and a
  // growing vector moves them.
  v.push_back(Marker(startKind, start, start, end, tag));
  v.push_back(Marker(endKind, end, start, end, tag));
}

// The builders' insertion: pairs in order, each with the start inserted last as hint.
void InsertPairs(StoryState& story, std::vector<RangeMarker>& v) {
  RangeMarker* hint = nullptr;
  for (RangeMarker& m : v) {
    qo::InsertRangeMarker(story, &m, hint);
    // An end marker leaves the hint alone. For pairs A and B the hints are none for A's start, A's
    // start for A's end and B's start, and B's start for B's end.
    if (qo::RangeMarkerClass(m.kind) == qo::kMarkerClassStart) hint = &m;
  }
}

// The list as "tag:kind@position", head to tail, and its links checked both ways.
std::vector<std::string> Walk(const StoryState& story) {
  std::vector<std::string> out;
  // The address of the pointer that leads to the current marker: first the story's head, then each
  // marker's next field. A marker's previous field must hold exactly this address, not the
  // preceding marker.
  RangeMarker* const* link = &story.markerHead;
  for (RangeMarker* m = story.markerHead; m; m = m->next) {
    EXPECT_EQ(m->previous, link) << "back link of marker " << m->markerId;
    link = &m->next;
    out.push_back(std::to_string(m->markerId) + ":" + std::to_string(m->kind) + "@" + std::to_string(m->position));
  }
  // The tail is the address of the last marker's next field, or null for an empty list. The cast
  // is needed only because the story is const here.
  EXPECT_EQ(story.markerTail, story.markerHead ? const_cast<RangeMarker**>(link) : nullptr) << "tail link";
  return out;
}

TEST(RangeMarkerOrder, NestedRangesNeverCrossAtASharedPosition) {
  // Bookmarks A (5-20) and B (5-9), comment K (9-12).
  enum : u32 { A = 1, B = 2, K = 3 };
  struct Case {
    const char* name;
    std::vector<u32> bookmarkOrder;  // the host's record order
  };
  const Case cases[] = {{"longer range first", {A, B}}, {"shorter range first", {B, A}}};
  // At 5 the range reaching to 20 opens before the one ending at 9, so A encloses B. At 9 the end
  // of B comes before the start of K, so the two do not overlap.
  const std::vector<std::string> expected = {"1:6@5", "2:6@5", "2:13@9", "3:7@9", "3:12@12", "1:13@20"};
  for (const Case& c : cases) {
    StoryState story;
    std::vector<RangeMarker> bookmarks, comments;
    bookmarks.reserve(4);
    for (u32 tag : c.bookmarkOrder)
      AddPair(bookmarks, mk::kBookmarkStart, mk::kBookmarkEnd, 5, tag == A ? 20 : 9, tag);
    AddPair(comments, mk::kCommentStart, mk::kCommentEnd, 9, 12, K);
    InsertPairs(story, bookmarks);
    // A second pass with no hint at first: K's start at 9 has to find its place between B's end
    // and A's end in a list that is already linked.
    InsertPairs(story, comments);
    EXPECT_EQ(Walk(story), expected) << c.name;
  }
}

TEST(RangeMarkerOrder, EndsThenPointsThenStartsAtOnePosition) {
  // Bookmark X (2-5) ends, a named and a numbered point stand, bookmark Y (5-8) starts.
  struct Case {
    const char* name;
    std::vector<u32> order;  // indexes into the markers below
  };
  // The orders put the numbered point both before and after the named one, and the end of X before
  // its own start, so insertion order alone cannot give the expected list.
  const Case cases[] = {
      {"start, point, end", {2, 4, 3, 1, 0}},
      {"end, point, start", {1, 0, 3, 2, 4}},
      {"points first", {4, 3, 0, 2, 1}},
  };
  const std::vector<std::string> expected = {"1:13@5", "3:2@5", "4:3@5", "2:6@5"};
  for (const Case& c : cases) {
    StoryState story;
    std::vector<RangeMarker> m = {
        Marker(mk::kBookmarkStart, 2, 2, 5, 1), Marker(mk::kBookmarkEnd, 5, 2, 5, 1),
        Marker(mk::kBookmarkStart, 5, 5, 8, 2), Marker(mk::kPoint, 5, 0, 0, 3),
        Marker(mk::kNumbered, 5, 0, 0, 4),
    };
    // Without a hint, each marker has to find its place from the list alone.
    for (u32 i : c.order) qo::InsertRangeMarker(story, &m[i], nullptr);
    std::vector<std::string> walked = Walk(story);
    // Must stop the test on a short list, since erasing the first element of an empty vector is
    // undefined.
    ASSERT_EQ(walked.size(), 5u) << c.name;
    walked.erase(walked.begin());  // X's start at 2
    EXPECT_EQ(walked, expected) << c.name;
  }
}

// Ends normally come before starts at one position, but here that would close the range 4-4 before
// it opens. The bookmark 4-9 is inserted later and still opens first, because it encloses the
// empty range.
TEST(RangeMarkerOrder, AnEmptyRangeOpensBeforeItCloses) {
  StoryState story;
  std::vector<RangeMarker> v;
  AddPair(v, mk::kPermStart, mk::kPermEnd, 4, 4, 1);
  AddPair(v, mk::kBookmarkStart, mk::kBookmarkEnd, 4, 9, 2);
  InsertPairs(story, v);
  const std::vector<std::string> expected = {"2:6@4", "1:5@4", "1:14@4", "2:13@9"};
  EXPECT_EQ(Walk(story), expected);
}

TEST(RangeMarkerList, RemovingKeepsTheLinksAndIgnoresWrittenMarkers) {
  StoryState story;
  std::vector<RangeMarker> v;
  for (u32 i = 1; i <= 4; ++i) v.push_back(Marker(mk::kPoint, 10 * i, 0, 0, i));
  // A separate loop, since filling the vector while its elements are linked could move them and
  // leave the links dangling.
  for (RangeMarker& m : v) qo::InsertRangeMarker(story, &m, nullptr);
  qo::RemoveRangeMarker(story, &v[3]);  // the tail
  qo::RemoveRangeMarker(story, &v[0]);  // the head
  EXPECT_EQ(Walk(story), (std::vector<std::string>{"2:2@20", "3:2@30"}));
  // This marker was already taken out as the head, so a second removal must leave the remaining
  // two and their links untouched.
  qo::RemoveRangeMarker(story, &v[0]);  // no longer linked
  qo::RemoveRangeMarker(story, nullptr);
  // With this kind a removal does nothing even though the marker is still linked; the count below
  // stays 2. Setting the kind back makes the same call work.
  v[1].kind = mk::kWritten;
  qo::RemoveRangeMarker(story, &v[1]);
  EXPECT_EQ(Walk(story).size(), 2u);
  v[1].kind = mk::kPoint;
  qo::RemoveRangeMarker(story, &v[1]);
  qo::RemoveRangeMarker(story, &v[2]);
  EXPECT_TRUE(Walk(story).empty());
  // A removed marker can be linked again, and Walk checks that head and tail are rebuilt from the
  // empty list.
  qo::InsertRangeMarker(story, &v[2], nullptr);
  EXPECT_EQ(Walk(story), (std::vector<std::string>{"3:2@30"}));
}

TEST(MakeBookmarkName, GeneratedPrefixForEmptyReservedUsedAndGeneratedNames) {
  struct Case {
    const char* name;
    std::u16string host;
    u32 counterBefore;
    bool unique, avoidReserved;
    std::u16string written;
    u32 counterAfter;
  };
  // The counter is raised first and then used: from 0, "_Toc123" becomes "zvbm_1_" plus the whole
  // name, hence the double underscore. For "Taken" the text with 1 is in the table already, so the
  // counter goes on to 2. A name written unchanged leaves the counter as it was.
  const Case cases[] = {
      {"table of contents", u"_Toc123", 0, true, true, u"zvbm_1__Toc123", 1},
      {"go back", u"_GoBack", 1, true, true, u"zvbm_2__GoBack", 2},
      {"looks generated", u"zvbm_7_x", 7, true, true, u"zvbm_8_zvbm_7_x", 8},
      {"empty", u"", 3, true, true, u"zvbm_4_", 4},
      {"used", u"Used", 0, true, true, u"zvbm_1_Used", 1},
      {"used, generated text used too", u"Taken", 0, true, true, u"zvbm_2_Taken", 2},
      {"used, not unique", u"Used", 5, false, false, u"Used", 5},
      {"reserved, allowed", u"_Toc9", 0, false, false, u"_Toc9", 0},
      {"plain", u"Chapter", 0, true, true, u"Chapter", 0},
  };
  for (const Case& c : cases) {
    // Each case gets its own table, so a name produced by one case cannot count as used in the
    // next.
    qo::CStringTable table;
    table.Intern(u"Used");
    table.Intern(u"Taken");
    table.Intern(u"zvbm_1_Taken");
    u32 counter = c.counterBefore;
    const u32 id = qo::MakeBookmarkName(c.host, table, counter, c.unique, c.avoidReserved);
    EXPECT_EQ(table.GetString(id), c.written) << c.name;
    EXPECT_EQ(counter, c.counterAfter) << c.name;
  }
}

}  // namespace
