// Format runs of a story: appending and merging, colouring and clearing ranges, empty
// runs, the fix-up after a deletion, truncation, field ids and field lookups.
#include <gtest/gtest.h>

#include <string>

#include "storyfixtures.h"

namespace {

using namespace qo;
using namespace sfx;

// The colour that SetRunColorsInRange gives to text whose colour is kColorAuto.
constexpr u32 kWhite = 0x00FFFFFF;

// Write returns true when it had to start a new run. Three equal pieces of 5, 3 and 4 characters
// become one run of 12, and only the different format index makes a second one, at 13.
TEST(FormatRuns, EqualAppendsExtendTheLastRun) {
  StoryBuilder s(nullptr);
  EXPECT_TRUE(Write(s, u"abcde", Attrs()));
  EXPECT_FALSE(Write(s, u"fgh", Attrs()));
  EXPECT_FALSE(Write(s, u"ijkl", Attrs()));
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 12, 0}}));
  EXPECT_TRUE(Write(s, u"m", Attrs(2)));
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 12, 0}, {13, 1, 0}}));
}

// Run starts count from 1, and an empty run takes up no character. The field run at 3 and the text
// after it therefore share the start 3, and only their order tells them apart.
TEST(FormatRuns, ARunAfterAnEmptyFieldRunStartsAtItsStart) {
  StoryBuilder s(nullptr);
  Write(s, u"ab", Attrs());
  Write(s, u"", Attrs(1, kColorAuto, 1, 16));
  Write(s, u"cd", Attrs(1, 0x0000FF));
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 2, 0}, {3, 0, 1}, {3, 2, 0}}));
}

// Shapes shows only start, length and field, so tests that change colours need this second view of
// the same runs.
std::vector<u32> TextColours(const StoryBuilder& s) {
  std::vector<u32> out;
  for (const auto& r : s.runs) out.push_back(r.U32(format_run::kTextColor));
  return out;
}

TEST(FormatRuns, WhiteTextOnDarkCellsSplitsAndMerges) {
  StoryBuilder s(nullptr);
  Write(s, u"0123456789", Attrs());
  // The range lies inside a run of ten characters, which is cut at both edges: 1..2 and 6..10 keep
  // the automatic colour and 3..5 turns white.
  s.SetRunColorsInRange(3, 5);
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 2, 0}, {3, 3, 0}, {6, 5, 0}}));
  EXPECT_EQ(TextColours(s), (std::vector<u32>{kColorAuto, kWhite, kColorAuto}));
  // Characters 6..7 are split off the third run. They now equal the white run that ends at 5, so
  // the two join to 3..7.
  s.SetRunColorsInRange(6, 7);
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 2, 0}, {3, 5, 0}, {8, 3, 0}})) << "merged with the white run before";

  StoryBuilder coloured(nullptr);
  Write(coloured, u"abc", Attrs(1, 0x000080));
  Write(coloured, u"def", Attrs());
  coloured.SetRunColorsInRange(1, 6);
  EXPECT_EQ(TextColours(coloured), (std::vector<u32>{0x000080, kWhite})) << "runs with a colour keep it";
}

TEST(FormatRuns, ClearRunFieldsClearsInsideTheRangeOnly) {
  StoryBuilder s(nullptr);
  Write(s, u"ab", Attrs());
  Write(s, u"cdef", Attrs(1, kColorAuto, 1, 1));
  Write(s, u"gh", Attrs());
  // The field covers 3..6, so the range starts inside it. Characters 5 and 6 lose the field,
  // become equal to the run at 7 and merge with it into 5..8, while 3..4 keep field 1.
  s.ClearRunFields(5, 8);
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 2, 0}, {3, 2, 1}, {5, 4, 0}}));
  s.ClearRunFields(1, 8);
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 8, 0}}));
}

// An empty field run marks a place in the text and is kept, even at the end. Empty runs without a
// field go, and so does an empty run that directly follows an empty field run. A run that is the
// only one stays whatever it holds, so the list does not become empty.
TEST(FormatRuns, DropEmptyRunsKeepsFieldRunsThatHoldAPlace) {
  struct Case {
    const char* name;
    std::vector<RunShape> before;
    std::vector<RunShape> after;
  };
  const Case cases[] = {
      {"empty field run before text", {{1, 0, 1}, {1, 3, 0}}, {{1, 0, 1}, {1, 3, 0}}},
      {"empty run without field", {{1, 0, 0}, {1, 3, 0}}, {{1, 3, 0}}},
      {"the only run", {{1, 0, 0}}, {{1, 0, 0}}},
      {"empty last field run", {{1, 3, 0}, {4, 0, 2}}, {{1, 3, 0}, {4, 0, 2}}},
      {"empty field run before another empty run", {{1, 0, 1}, {1, 0, 2}, {1, 3, 0}}, {{1, 0, 1}, {1, 3, 0}}},
      {"empty last run without field", {{1, 3, 0}, {4, 0, 0}}, {{1, 3, 0}}},
  };
  for (const Case& c : cases) {
    StoryBuilder s(nullptr);
    s.charFormats = {Font(-200)};
    for (const RunShape& r : c.before) {
      // Runs are put in directly so that a case can hold exactly the shapes it names, whatever
      // merging Write would do. The field kind is set only together with a field id.
      FormatRun run = Attrs(1, kColorAuto, r.field, r.field ? 1 : 0);
      run.SetStart(r.start);
      run.SetLength(r.length);
      s.runs.push_back(run);
    }
    s.DropEmptyRuns();
    EXPECT_EQ(Shapes(s), c.after) << c.name;
  }
}

TEST(FormatRuns, ADroppedRunReleasesItsFieldAndItsUnusedFormat) {
  StoryBuilder s(nullptr);
  s.charFormats = {Font(-200), Font(-240)};
  Write(s, u"abc", Attrs(1));
  // Two empty runs now stand at 4, one with field 2 and one without a field. The drop must take
  // the second and leave the data of field 2 alone.
  Write(s, u"", Attrs(2, kColorAuto, 2, 1));
  Write(s, u"", Attrs(1));
  FieldDataEntry e;
  e.id = 2;
  e.kind = 1;
  s.AddFieldRecord(e, 0);
  // The empty run without field after an empty field run is the one removed.
  s.DropEmptyRuns();
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 3, 0}, {4, 0, 2}}));
  EXPECT_EQ(s.fieldDataOther.Count(), 1u);
  // With the field run gone no run uses format 2. Format indices count from 1, so this removes the
  // second font.
  s.runs.pop_back();
  s.RemoveCharFormat(2);
  EXPECT_EQ(s.charFormats.size(), 1u);
}

// The characters from..to are removed, both ends included. A run loses what it has inside the
// span, runs behind it move forward, and neighbours that become equal are merged. A field or
// format that no run uses any longer goes too.
TEST(FormatRuns, DeletionCutsRemovesAndMergesRuns) {
  struct Case {
    const char* name;
    u32 from, to;
    std::vector<RunShape> expected;
  };
  // Runs 1..3 (A), 4..6 (B, field 1), 7..9 (A).
  const Case cases[] = {
      {"inside one run", 2, 2, {{1, 2, 0}, {3, 3, 1}, {6, 3, 0}}},
      {"the whole middle run, neighbours merge", 4, 6, {{1, 6, 0}}},
      {"from inside the first into the second", 3, 5, {{1, 2, 0}, {3, 1, 1}, {4, 3, 0}}},
      {"over the end of the second", 5, 8, {{1, 3, 0}, {4, 1, 1}, {5, 1, 0}}},
      {"the first run", 1, 3, {{1, 3, 1}, {4, 3, 0}}},
  };
  for (const Case& c : cases) {
    StoryBuilder s(nullptr);
    s.charFormats = {Font(-200), Font(-240)};
    Write(s, u"abc", Attrs(1));
    Write(s, u"def", Attrs(2, kColorAuto, 1, 1));
    Write(s, u"ghi", Attrs(1));
    FieldDataEntry e;
    e.id = 1;
    e.kind = 1;
    s.AddFieldRecord(e, 0);
    // Set to the end of the text, behind the span or at its last character in these cases, so it
    // drops by the full number of deleted characters.
    s.flushPosition = 9;
    s.FixRunsAfterDelete(c.from, c.to, 0);
    EXPECT_EQ(Shapes(s), c.expected) << c.name;
    EXPECT_EQ(s.flushPosition, 9 - (c.to - c.from + 1)) << c.name;
    // The field's data and the second format are used by the middle run alone, so both must
    // disappear exactly when that run does.
    const bool fieldLeft = std::any_of(s.runs.begin(), s.runs.end(), [](const FormatRun& r) { return r.FieldId() == 1; });
    EXPECT_EQ(s.fieldDataOther.Count(), fieldLeft ? 1u : 0u) << c.name;
    EXPECT_EQ(s.charFormats.size(), fieldLeft ? 2u : 1u) << c.name;
  }
}

TEST(FormatRuns, DeletingAFieldResultKeepsItsRunEmpty) {
  StoryBuilder s(nullptr);
  Write(s, u"ab", Attrs());
  Write(s, u"123", Attrs(1, kColorAuto, 1, 3));
  Write(s, u"cd", Attrs(2));
  // The last argument names a field whose run is kept even if the deletion empties it, so that a
  // new result can be put in its place. Without it the run at 3 would go.
  s.DeleteRange(3, 5, 0, 1);
  EXPECT_EQ(s.text, u"abcd");
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 2, 0}, {3, 0, 1}, {3, 2, 0}}));
  EXPECT_EQ(s.flushPosition, 4u) << "the last position of the last run";

  StoryBuilder before(nullptr);
  Write(before, u"ab", Attrs());
  Write(before, u"", Attrs(3));
  Write(before, u"123", Attrs(1, kColorAuto, 1, 3));
  // An empty run stands at 3 in front of the field run, so the first run found at from is not the
  // one to keep. The search has to go on to the run that carries field 1.
  before.FixRunsAfterDelete(3, 5, 1);
  EXPECT_EQ(Shapes(before), (std::vector<RunShape>{{1, 2, 0}, {3, 0, 1}}))
      << "an empty run at from is passed for the field run after it";

  // The kept run reaches past the span: its characters after it stay covered.
  StoryBuilder longer(nullptr);
  Write(longer, u"ab", Attrs());
  Write(longer, u"12345", Attrs(1, kColorAuto, 1, 3));
  Write(longer, u"cd", Attrs(2));
  // The field run covers 3..7 and the span only 3..5. The characters "45" stay in the field, so
  // the run is shortened to two instead of being emptied.
  longer.DeleteRange(3, 5, 0, 1);
  EXPECT_EQ(longer.text, u"ab45cd");
  EXPECT_EQ(Shapes(longer), (std::vector<RunShape>{{1, 2, 0}, {3, 2, 1}, {5, 2, 0}}));
  EXPECT_EQ(longer.flushPosition, 6u);
}

TEST(FormatRuns, TheFlushPositionFollowsTheDeletionLikeATextLength) {
  struct Case {
    const char* name;
    u32 flush, from, to, expected;
  };
  // A position behind the span loses its length: 9 becomes 7 when two characters go. One inside or
  // at the end of the span falls to from - 1, so 5 becomes 2 for the span 3..7. A smaller position
  // is not touched.
  const Case cases[] = {
      {"after the span", 9, 3, 4, 7},
      {"at the end of the span", 4, 3, 4, 2},
      {"inside the span", 5, 3, 7, 2},
      {"before the span", 2, 5, 9, 2},
  };
  for (const Case& c : cases) {
    StoryBuilder s(nullptr);
    Write(s, u"0123456789", Attrs());
    s.flushPosition = c.flush;
    s.DeleteRange(c.from, c.to, 0, 0);
    EXPECT_EQ(s.flushPosition, c.expected) << c.name;
  }
}

TEST(FormatRuns, AKeepFieldIdThatTheRunsDoNotCarryIsCode9) {
  StoryBuilder s(nullptr);
  Write(s, u"ab", Attrs());
  Write(s, u"123", Attrs(1, kColorAuto, 1, 3));
  // CodeOf gives the error code raised by the call, or 0 if there was none. The run at 3 carries
  // field 1, so asking to keep field 2 fails with 9.
  EXPECT_EQ(CodeOf([&] { s.FixRunsAfterDelete(3, 5, 2); }), 9u);
  StoryBuilder t(nullptr);
  Write(t, u"ab", Attrs());
  Write(t, u"", Attrs(3));
  Write(t, u"123", Attrs(2));
  EXPECT_EQ(CodeOf([&] { t.FixRunsAfterDelete(3, 5, 1); }), 9u) << "an empty run at from before a run without it";
  StoryBuilder u(nullptr);
  Write(u, u"ab123", Attrs());
  // The run starts before the span, so no run would be emptied and the field id is not checked.
  // Only the length changes, from 5 to 2.
  EXPECT_EQ(CodeOf([&] { u.FixRunsAfterDelete(3, 5, 1); }), 0u) << "a run around the span is only shortened";
  EXPECT_EQ(Shapes(u), (std::vector<RunShape>{{1, 2, 0}}));
}

TEST(FormatRuns, TruncateRunsCutsAndCompacts) {
  StoryBuilder s(nullptr);
  s.charFormats = {Font(-200), Font(-240), Font(-280)};
  Write(s, u"abc", Attrs(1));
  Write(s, u"def", Attrs(2, kColorAuto, 4, 3));
  Write(s, u"ghi", Attrs(3));
  FieldDataEntry e;
  e.id = 4;
  e.kind = 3;
  s.AddFieldRecord(e, 0);
  // Keeps the first five characters. The second run is cut to two, and the third goes together
  // with its format. Field 4 is the only one left and becomes 1, in the run as well as in its data
  // record.
  s.TruncateRuns(5);
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 3, 0}, {4, 2, 1}})) << "field ids renumbered from 1";
  EXPECT_EQ(s.charFormats.size(), 2u);
  ASSERT_EQ(s.fieldDataOther.Count(), 1u);
  EXPECT_EQ(FieldRecordId(s.fieldDataOther.Data()), 1u);
  // Cutting to nothing still leaves one empty run without a field, and the format that it names.
  s.TruncateRuns(0);
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 0, 0}}));
  EXPECT_EQ(s.fieldDataOther.Count(), 0u);
  EXPECT_EQ(s.charFormats.size(), 1u);
}

TEST(FormatRuns, RenumberingGivesEachStretchItsOwnIdAndMovesItsData) {
  StoryBuilder s(nullptr);
  // Field 5 appears in two separate stretches. The first becomes 1 and takes the data; the last
  // becomes 4 and has no record, since there was only one to move.
  Write(s, u"a", Attrs(1, kColorAuto, 5, 1));
  Write(s, u"b", Attrs(1));
  Write(s, u"c", Attrs(1, kColorAuto, 9, 1));
  Write(s, u"d", Attrs(1));
  Write(s, u"e", Attrs(1, kColorAuto, 1, 1));
  Write(s, u"f", Attrs(1));
  Write(s, u"g", Attrs(1, kColorAuto, 5, 1));
  for (u16 id : {9, 5, 1}) {
    FieldDataEntry e;
    e.id = id;
    e.kind = 1;
    e.value = id;
    s.AddFieldRecord(e, 0);
  }
  // The result is the next free id: four stretches were numbered 1 to 4, so it is 5.
  EXPECT_EQ(s.RenumberFieldIds(false), 5u);
  std::vector<u32> ids;
  for (const auto& r : s.runs) ids.push_back(r.FieldId());
  EXPECT_EQ(ids, (std::vector<u32>{1, 0, 2, 0, 3, 0, 4}));
  // Each record keeps its data (the value is its old id) under its stretch's new id.
  std::vector<std::pair<u32, u32>> records;
  // Records are walked by byte offset because they can carry data of different length; Next gives
  // the offset of the following one.
  for (size_t at = 0; at < s.fieldDataOther.Bytes(); at = s.fieldDataOther.Next(at)) {
    const u8* rec = s.fieldDataOther.Data() + at;
    records.emplace_back(FieldRecordId(rec), LoadU32(rec + field_data::kValue));
  }
  EXPECT_EQ(records, (std::vector<std::pair<u32, u32>>{{1, 5}, {2, 9}, {3, 1}}));
}

// The lookup returns the number of the field's first run, counted from 1, and sets the last run
// and the first and last character. An unknown field gives 0 for all of them. The state is 0 for
// no run, 1 for an empty run and 2 for runs with text.
TEST(FormatRuns, FieldRunLookupsAndStates) {
  StoryBuilder s(nullptr);
  Write(s, u"ab", Attrs());
  Write(s, u"", Attrs(1, kColorAuto, 1, 16));
  Write(s, u"cd", Attrs());
  Write(s, u"ef", Attrs(1, kColorAuto, 2, 1));
  Write(s, u"g", Attrs(1, 0x0000FF, 2, 1));
  u32 last = 0, start = 0, end = 0;
  // Field 2 covers the fourth and fifth run because a colour change divides it: "ef" at 5..6 and
  // "g" at 7.
  EXPECT_EQ(s.FindFieldRuns(2, &last, &start, &end), 4u);
  EXPECT_EQ(last, 5u);
  EXPECT_EQ(start, 5u);
  EXPECT_EQ(end, 7u);
  EXPECT_EQ(s.FindFieldRuns(7, &last, &start, &end), 0u);
  EXPECT_EQ(last + start + end, 0u);
  EXPECT_EQ(s.GetFieldRunState(1), 1u) << "an empty run in the middle";
  EXPECT_EQ(s.GetFieldRunState(2), 2u) << "the trailing stretch has text";
  EXPECT_EQ(s.GetFieldRunState(3), 0u);
  Write(s, u"", Attrs(1, kColorAuto, 3, 1));
  EXPECT_EQ(s.GetFieldRunState(3), 1u);
  StoryBuilder t(nullptr);
  Write(t, u"x", Attrs(1, kColorAuto, 1, 16));
  Write(t, u"y", Attrs());
  EXPECT_EQ(t.GetFieldRunState(1), 2u) << "a single run with text";
}

TEST(FormatRuns, DropFieldClearsItsRunsAndMergesThem) {
  StoryBuilder s(nullptr);
  Write(s, u"ab", Attrs());
  Write(s, u"cd", Attrs(1, kColorAuto, 1, 1));
  Write(s, u"ef", Attrs());
  FieldDataEntry e;
  e.id = 1;
  e.kind = 1;
  s.AddFieldRecord(e, 0);
  // The characters stay and only lose the field. All three runs are then equal and join into one
  // of six characters, and the data record goes. False says that no run was taken out for being
  // empty.
  EXPECT_FALSE(s.DropField(1, false));
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 6, 0}}));
  EXPECT_EQ(s.fieldDataOther.Count(), 0u);

  StoryBuilder box(nullptr);
  Write(box, u"ab", Attrs());
  Write(box, u"", Attrs(1, kColorAuto, 2, 4));
  EXPECT_TRUE(box.DropField(2, false)) << "an empty named field at the end goes";
  EXPECT_EQ(Shapes(box), (std::vector<RunShape>{{1, 2, 0}}));
}

TEST(FormatRuns, DropFieldByNameComparesAsciiWithoutCase) {
  StoryBuilder s(nullptr);
  Write(s, u"ab", Attrs());
  Write(s, u"X", Attrs(1, kColorAuto, 3, 4));
  Write(s, u"cd", Attrs());
  // The escape takes exactly four hex digits, so the final 1 is a character of its own and the
  // name has seven characters.
  const std::u16string name = u"Check\u00C91";
  std::vector<u8> data;
  for (char16_t c : name) {
    // The name is stored as UTF-16 with the low byte first and ends in two zero bytes: 16 bytes
    // for seven characters.
    data.push_back(static_cast<u8>(c));
    data.push_back(static_cast<u8>(c >> 8));
  }
  data.insert(data.end(), {0, 0});
  FieldDataEntry e;
  e.id = 3;
  e.kind = 4;
  e.dataLength = static_cast<u32>(data.size());
  e.data = data.data();
  s.AddFieldRecord(e, 0);
  EXPECT_EQ(s.DropFieldByName(u"check\u00E91"), 0u) << "only ASCII letters fold";
  EXPECT_EQ(s.DropFieldByName(u""), 0u);
  // Returns the id of the field it dropped, 0 if no name matched. The accented letter has to be
  // identical, while the ASCII letters may differ in case.
  EXPECT_EQ(s.DropFieldByName(u"cHECK\u00C91"), 3u);
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 5, 0}}));
  EXPECT_EQ(s.fieldDataOther.Count(), 0u);
}

TEST(FormatRuns, MergeLastRunsJoinsTwoPiecesOfOneField) {
  StoryBuilder s(nullptr);
  s.charFormats = {Font(-200), Font(-240)};
  Write(s, u"ab", Attrs(1, kColorAuto, 1, 1));
  Write(s, u"cde", Attrs(2, 0x0000FF, 1, 1));
  // Both runs carry field 1 but differ in format and colour, so appending kept them apart. The
  // merge covers both lengths and takes the later attributes; the first format is then unused, and
  // its removal moves index 2 to 1.
  s.MergeLastRuns();
  ASSERT_EQ(Shapes(s), (std::vector<RunShape>{{1, 5, 1}}));
  EXPECT_EQ(s.runs[0].U32(format_run::kTextColor), 0x0000FFu) << "the later run's attributes";
  EXPECT_EQ(s.charFormats.size(), 1u);
  EXPECT_EQ(s.runs[0].FormatIndex(), 1u);
}

TEST(FormatRuns, CompactCharFormatsKeepsUsedOnesInOrder) {
  StoryBuilder s(nullptr);
  s.charFormats = {Font(-100), Font(-200), Font(-300)};
  Write(s, u"a", Attrs(3));
  Write(s, u"b", Attrs(1));
  // Format 2 is not used and goes. The remaining ones keep their list order, not the order in
  // which the runs use them, so index 3 becomes 2 and index 1 stays.
  s.CompactCharFormats(false);
  ASSERT_EQ(s.charFormats.size(), 2u);
  EXPECT_EQ(s.charFormats[0], Font(-100));
  EXPECT_EQ(s.charFormats[1], Font(-300));
  EXPECT_EQ(s.runs[0].FormatIndex(), 2u);
  EXPECT_EQ(s.runs[1].FormatIndex(), 1u);
}

TEST(FormatRuns, SplitAtACutGivesThePieceItsRunsAndFormats) {
  StoryBuilder s(nullptr);
  s.charFormats = {Font(-100), Font(-200), Font(-300)};
  Write(s, u"abc", Attrs(3));
  Write(s, u"defgh", Attrs(1, kColorAuto, 1, 1));
  Write(s, u"ij", Attrs(2));
  StoryBuilder piece(nullptr);
  piece.text = s.text.substr(0, 5);
  // The cut at 5 divides the second run, which starts at 4, into two characters for the piece and
  // three for the story. The result is false because the story still has runs.
  EXPECT_FALSE(s.SplitRunsAt(piece, 5, false));
  EXPECT_EQ(Shapes(piece), (std::vector<RunShape>{{1, 3, 0}, {4, 2, 1}}));
  ASSERT_EQ(piece.charFormats.size(), 2u);
  // The piece builds its format list as its runs come, so the story's third format is first here.
  // The story drops that format, as only the piece still uses it.
  EXPECT_EQ(piece.charFormats[0], Font(-300)) << "in order of first use";
  EXPECT_EQ(piece.charFormats[1], Font(-100));
  EXPECT_EQ(piece.runs[0].FormatIndex(), 1u);
  EXPECT_EQ(piece.runs[1].FormatIndex(), 2u);
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 3, 1}, {4, 2, 0}}));
  ASSERT_EQ(s.charFormats.size(), 2u);
  EXPECT_EQ(s.charFormats[0], Font(-100));
  EXPECT_EQ(s.runs[1].FormatIndex(), 2u);
}

TEST(FormatRuns, AnAddedMarkExtendsTheLastRunOrGetsARunOfItsOwn) {
  StoryBuilder s(nullptr);
  s.charFormats = {Font(-100)};
  Write(s, u"abcd", Attrs());
  StoryBuilder piece(nullptr);
  piece.text = u"ab\n";
  // The last argument says that the piece's text has one mark more than was cut from the story.
  // Two characters and the mark give a run of 3, and the story keeps two.
  EXPECT_FALSE(s.SplitRunsAt(piece, 2, true));
  EXPECT_EQ(Shapes(piece), (std::vector<RunShape>{{1, 3, 0}}));
  EXPECT_EQ(Shapes(s), (std::vector<RunShape>{{1, 2, 0}}));

  // A story that ends in an empty field run, cut after it.
  StoryBuilder f(nullptr);
  f.charFormats = {Font(-100)};
  Write(f, u"ab", Attrs());
  Write(f, u"", Attrs(1, 0x0000FF, 2, 3));
  // Text is added without a run, so the runs cover two of three characters and end in an empty
  // field run. Extending that run would draw the new text into field 2, so the piece gets a
  // separate run for "c" and the mark.
  f.text += u"c";
  StoryBuilder fieldPiece(nullptr);
  fieldPiece.text = u"abc\n";
  EXPECT_TRUE(f.SplitRunsAt(fieldPiece, 3, true)) << "no run left in the story";
  ASSERT_EQ(Shapes(fieldPiece), (std::vector<RunShape>{{1, 2, 0}, {3, 0, 2}, {3, 2, 0}}));
  EXPECT_EQ(fieldPiece.runs[2].U32(format_run::kTextColor), 0x0000FFu) << "the empty run's attributes less the field";
  EXPECT_EQ(fieldPiece.runs[2].FieldKind(), 0u);
}

TEST(FormatRuns, FieldDataFollowsThePieceAndTheContinuingFieldKeepsItsEntry) {
  StoryBuilder s(nullptr);
  Write(s, u"ab", Attrs(1, kColorAuto, 1, 1));
  Write(s, u"cdef", Attrs(1, kColorAuto, 2, 1));
  Write(s, u"g", Attrs(1, kColorAuto, 3, 1));
  for (u16 id : {1, 2, 3}) {
    FieldDataEntry e;
    e.id = id;
    e.kind = 1;
    s.AddFieldRecord(e, 0);
  }
  StoryBuilder piece(nullptr);
  s.SplitRunsAt(piece, 4, false);
  // Called once the runs are divided. Field 2 covers 3..6 and is cut at 4, so both sides still
  // have a run of it and both need its data record.
  s.SplitFieldData(piece);
  auto ids = [](const FieldDataList& list) {
    std::vector<u16> out;
    for (size_t at = 0; at < list.Bytes(); at = list.Next(at)) out.push_back(FieldRecordId(list.Data() + at));
    return out;
  };
  EXPECT_EQ(ids(piece.fieldDataOther), (std::vector<u16>{1, 2}));
  EXPECT_EQ(ids(s.fieldDataOther), (std::vector<u16>{2, 3})) << "field 2 goes on across the cut";
}

// Enough fields that their data is looked up through the lists' id index: what a
// renumbering or a split leaves is what the next add and lookup see.
TEST(FormatRuns, FieldDataLookupsFollowRenumberingAndSplitting) {
  constexpr u16 kFields = 40;
  StoryBuilder s(nullptr);
  for (u16 n = 1; n <= kFields; ++n) {
    // The ids are the even numbers 2 to 80, with plain text between the fields. Renumbering to 1
    // to 40 thus changes every id, and many new ids equal an old one of another field.
    Write(s, u"ab", Attrs(1, kColorAuto, 2 * n, 1));
    Write(s, u"c", Attrs(1));
    FieldDataEntry e;
    e.id = static_cast<u16>(2 * n);
    e.kind = 1;
    e.value = n;
    s.AddFieldRecord(e, 0);
  }
  ASSERT_NE(s.fieldDataOther.Find(2 * kFields), nullptr);
  EXPECT_EQ(s.RenumberFieldIds(false), kFields + 1u);
  EXPECT_EQ(s.fieldDataOther.Find(2 * kFields), nullptr) << "an old id past the new ones";
  for (u16 n : {1, 20, 40}) {
    const u8* rec = s.fieldDataOther.Find(n);
    ASSERT_NE(rec, nullptr) << "new id " << n;
    // The value is the field's position in the order of adding, so it shows that the record found
    // under new id n is the one that had id 2n.
    EXPECT_EQ(LoadU32(rec + field_data::kValue), n);
  }
  FieldDataEntry again;
  again.id = kFields;
  again.kind = 1;
  again.value = 999;
  s.AddFieldRecord(again, 0);
  EXPECT_EQ(s.fieldDataOther.Count(), kFields) << "a renumbered id is present, so nothing is added";
  EXPECT_EQ(LoadU32(s.fieldDataOther.Find(kFields) + field_data::kValue), u32{kFields});

  StoryBuilder piece(nullptr);
  // A field takes two characters and the plain text after it one, so 30 characters hold ten fields
  // and the cut divides none of them.
  s.SplitRunsAt(piece, 30, false);  // the first ten fields
  s.SplitFieldData(piece);
  EXPECT_EQ(piece.fieldDataOther.Count(), 10u);
  EXPECT_EQ(s.fieldDataOther.Count(), kFields - 10u);
  EXPECT_EQ(s.fieldDataOther.Find(10), nullptr) << "an id the piece took";
  EXPECT_NE(s.fieldDataOther.Find(11), nullptr);
  FieldDataEntry taken;
  taken.id = 10;
  taken.kind = 1;
  taken.value = 77;
  s.AddFieldRecord(taken, 0);
  EXPECT_EQ(s.fieldDataOther.Count(), kFields - 9u) << "an id the piece took is added anew";
  EXPECT_EQ(LoadU32(s.fieldDataOther.Find(10) + field_data::kValue), 77u);
}

// Runs that cover the text without gaps still do after any deletion inside it, and
// every run names an existing format.
TEST(FormatRuns, DeletionsKeepRunsContiguousOverTheText) {
  // A small generator of its own, so the sequence depends only on the seed. The unsigned
  // arithmetic may wrap, and the upper half is used because the low bits of such a generator
  // repeat quickly.
  u32 seed = 12345;
  auto next = [&](u32 n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 400; ++round) {
    StoryBuilder s(nullptr);
    s.charFormats = {Font(-100), Font(-200), Font(-300)};
    const u32 pieces = 1 + next(6);
    for (u32 k = 0; k < pieces; ++k) {
      const u32 len = next(4);  // empty runs too
      const u32 format = 1 + next(3);
      const u32 field = next(3) == 0 ? 1 + next(2) : 0;
      Write(s, std::u16string(len, u'a'), Attrs(format, kColorAuto, field, field ? 1 : 0));
    }
    // If all the pieces were empty there is no character to delete, and next would be called with
    // 0 and divide by it.
    if (s.TextLength() == 0) continue;
    // from lies in 1 to the text length, and to between from and the text length, so a span is
    // never empty and may cover the whole text.
    const u32 from = 1 + next(s.TextLength());
    const u32 to = from + next(s.TextLength() - from + 1);
    SCOPED_TRACE("round " + std::to_string(round));
    s.DeleteRange(from, to, 0, 0);
    // The start that the next run must have. An empty run leaves it as it is, and a gap or an
    // overlap shows up at the first run that is out of place.
    u32 expect = 1;
    for (const auto& r : s.runs) {
      EXPECT_EQ(r.Start(), expect);
      expect = r.Start() + r.Length();
      EXPECT_GE(r.FormatIndex(), 1u);
      EXPECT_LE(r.FormatIndex(), s.charFormats.size());
    }
    // Deleting the whole text may leave no runs, and then there is no end to compare. Otherwise
    // the last run must end with the text.
    if (!s.runs.empty()) {
      EXPECT_EQ(expect, s.TextLength() + 1);
    }
  }
}

}  // namespace
