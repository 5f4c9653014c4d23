// The story's format runs: appending, splitting, colouring, clearing, dropping, the
// fix-up after a deletion and a truncation, field ids and field lookups, and the
// compaction of the character formats.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/strings.h"
#include "hostdoc/story.h"

namespace qo {

namespace {
// Keeps a story's format runs in step with its text: each run covers a stretch of 1-based
// character positions and starts where the previous one ends. A run points into charFormats by a
// 1-based index, 0 meaning none, and to records in fieldData and fieldDataOther by its field id.
// Edits therefore settle the runs first, then drop formats no run uses and drop or renumber the
// field records. When a story is cut in two, SplitRunsAt has to come before SplitFieldData, which
// reads the field ids from the runs already divided.
constexpr u32 kWhiteText = 0x00FFFFFF;
constexpr u8 kFieldKindNamed = 4;  // a field whose data starts with its name
}  // namespace

bool StoryBuilder::CharFormatUsed(u32 index) const {
  return std::any_of(runs.begin(), runs.end(), [&](const FormatRun& r) { return r.FormatIndex() == index; });
}

void StoryBuilder::RemoveCharFormat(u16 index) {
  // The usage test scans the runs, so a caller must first erase or reassign the run that held the
  // format, or the format stays.
  if (index == 0 || index > charFormats.size() || CharFormatUsed(index)) return;
  charFormats.erase(charFormats.begin() + (index - 1));
  // Indexes above the erased one move down to match the shortened list: with four formats and 2
  // removed, 3 becomes 2 and 4 becomes 3.
  for (auto& r : runs) {
    if (r.FormatIndex() > index) r.SetFormatIndex(r.FormatIndex() - 1);
  }
}

// Slots first mark the used formats, then hold each one's new index. With four formats of which 1
// and 3 are used, format 3 moves to place 2, slot[3] becomes 2 and the list shrinks to two.
void StoryBuilder::CompactCharFormats(bool renumber) {
  const u32 count = static_cast<u32>(charFormats.size());
  u32* slot = ResetSlotVector(count);
  for (const auto& r : runs) {
    if (r.FormatIndex() >= 1 && r.FormatIndex() <= count) slot[r.FormatIndex()] = 1;
  }
  u32 next = 0;
  for (u32 i = 1; i <= count; ++i) {
    if (slot[i]) {
      // Moving forward in place is sound because next never passes i - 1, so no format is
      // overwritten before it has been read.
      if (next != i - 1) charFormats[next] = charFormats[i - 1];
      slot[i] = ++next;
    }
  }
  const bool removed = next != count;
  charFormats.resize(next);
  // With nothing removed, every used index already equals its slot, so the runs need no pass.
  // Passing renumber forces one, which also turns indexes beyond the list into 0.
  if (removed || renumber) {
    for (auto& r : runs) {
      const u32 f = r.FormatIndex();
      r.SetFormatIndex(f <= count ? slot[f] : 0);
    }
  }
  --slotGeneration;
}

// Expects the text to be in the story already: the run takes whatever lies between the end of the
// last run and the text's end. With a last run of 1..5 and ten characters, the new run is 6..10.
// False means the last run had equal attributes and was stretched instead, so run gets no
// position.
bool StoryBuilder::AppendFormatRun(FormatRun& run) {
  const u32 t = TextLength();
  if (!runs.empty() && runs.back().SameAttributes(run)) {
    FormatRun& last = runs.back();
    // The comparison guards the unsigned subtraction: a run starting beyond the text gets length 0
    // instead of a wrapped value.
    last.SetLength(t + 1 > last.Start() ? t - last.Start() + 1 : 0);
    return false;
  }
  const u32 start = runs.empty() ? 1 : runs.back().Start() + runs.back().Length();
  run.SetStart(start);
  run.SetLength(t + 1 > start ? t - start + 1 : 0);
  runs.push_back(run);
  return true;
}

// [s, e] becomes [s, p - 1] and a copy [p, e] after it.
void StoryBuilder::SplitRun(size_t i, u32 p) {
  FormatRun second = runs[i];
  const u32 s = runs[i].Start();
  const u32 e = runs[i].LastPosition();
  runs[i].SetLength(p - s);
  second.SetStart(p);
  second.SetLength(e + 1 - p);
  runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i + 1), second);
}

// Merges run i into an equal previous run, then an equal next run into it; the index
// of the run that holds it afterwards.
size_t StoryBuilder::MergeWithNeighbours(size_t i) {
  if (i > 0 && runs[i - 1].SameAttributes(runs[i])) {
    runs[i - 1].SetLength(runs[i - 1].Length() + runs[i].Length());
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
    --i;
  }
  if (i + 1 < runs.size() && runs[i + 1].SameAttributes(runs[i])) {
    runs[i].SetLength(runs[i].Length() + runs[i + 1].Length());
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i + 1));
  }
  return i;
}

namespace {

// The walk shared by the two range rewrites: the part of each taken run inside
// from..to is changed and merged with equal neighbours.
template <class Take, class Change>
void RewriteRunsInRange(StoryBuilder& story, u32 from, u32 to, Take take, Change change,
                        void (StoryBuilder::*split)(size_t, u32), size_t (StoryBuilder::*merge)(size_t)) {
  // For a run 1..10 and the range 4..6, the first split leaves 1..3 and 4..10, the second 4..6 and
  // 7..10, and only 4..6 is changed. Runs that are not taken are never split.
  auto& runs = story.runs;
  size_t i = 0;
  while (i < runs.size() && runs[i].Start() <= to) {
    if (runs[i].LastPosition() < from || !take(runs[i])) {
      ++i;
      continue;
    }
    if (runs[i].Start() < from) {
      (story.*split)(i, from);
      // The part before the range stays as it was; the next pass takes up the second half, which
      // now starts at from.
      ++i;
      continue;
    }
    if (runs[i].LastPosition() > to && runs[i].Length() > 0) (story.*split)(i, to + 1);
    change(runs[i]);
    // A merge can shift or remove entries, so the walk goes on from the index that now holds the
    // changed run.
    i = (story.*merge)(i) + 1;
  }
}

}  // namespace

// Only runs with automatic text colour and no background turn white; a run with a colour of its
// own on either side is left alone.
void StoryBuilder::SetRunColorsInRange(u32 from, u32 to) {
  RewriteRunsInRange(
      *this, from, to,
      [](const FormatRun& r) {
        return r.U32(format_run::kTextColor) == kColorAuto && r.U32(format_run::kBackgroundColor) == kColorNoBackground;
      },
      [](FormatRun& r) { r.SetU32(format_run::kTextColor, kWhiteText); }, &StoryBuilder::SplitRun,
      &StoryBuilder::MergeWithNeighbours);
}

// Clears the link on the runs only; the records in the field data lists are not touched here.
void StoryBuilder::ClearRunFields(u32 from, u32 to) {
  RewriteRunsInRange(
      *this, from, to, [](const FormatRun& r) { return r.FieldId() != 0; },
      [](FormatRun& r) { r.ClearFieldAttributes(); }, &StoryBuilder::SplitRun, &StoryBuilder::MergeWithNeighbours);
}

// Removes run i; its field leaves the data lists when neither neighbour carries it, and
// its format goes when no run uses it.
void StoryBuilder::EraseRun(size_t i) {
  const u16 id = runs[i].FieldId();
  const u16 format = runs[i].FormatIndex();
  // Looking at the two neighbours is enough as long as a field's runs stand next to each other.
  const bool neighbour = (i > 0 && runs[i - 1].FieldId() == id) || (i + 1 < runs.size() && runs[i + 1].FieldId() == id);
  runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
  if (id != 0 && !neighbour) RemoveFieldRecord(id);
  // This follows the erase, since the run itself would otherwise still count as a user of its
  // format.
  RemoveCharFormat(format);
}

void StoryBuilder::DropEmptyRuns() {
  size_t i = 0;
  while (i < runs.size()) {
    // The last remaining run stays even when empty, so a story with runs does not lose its only
    // one.
    if (runs[i].Length() != 0 || runs.size() == 1) {
      ++i;
      continue;
    }
    if (runs[i].FieldId() == 0) {
      EraseRun(i);
      continue;
    }
    // An empty field run is kept at the end of the list or before a run with text, so its field
    // keeps a place.
    if (i + 1 == runs.size() || runs[i + 1].Length() != 0) {
      ++i;
      continue;
    }
    EraseRun(i + 1);  // an empty field run followed by another empty run keeps its place
  }
}

// Called with the deleted span in old positions, both ends included. A nonzero keepFieldId names a
// field whose run must survive at from, even if it is left empty.
void StoryBuilder::FixRunsAfterDelete(u32 from, u32 to, u32 keepFieldId) {
  const u32 n = to - from + 1;
  auto shiftFrom = [&](size_t k) {
    for (; k < runs.size(); ++k) runs[k].SetStart(runs[k].Start() - n);
  };
  size_t i = 0;
  bool done = false;
  while (i < runs.size() && runs[i].Start() < from) {
    FormatRun& r = runs[i];
    const u32 e = r.LastPosition();
    if (e < from) {
      ++i;
    } else if (e >= to) {
      // The span lies wholly inside this run: deleting 4..6 from 1..10 leaves length 7, and a next
      // run at 11 moves to 8.
      r.SetLength(r.Length() - n);
      shiftFrom(i + 1);
      done = true;
      break;
    } else {
      // The span starts in this run and goes past its end, so only the part before from remains.
      r.SetLength(from - r.Start());
      ++i;
    }
  }
  constexpr size_t kNone = SIZE_MAX;
  size_t kept = kNone;
  if (!done && keepFieldId != 0) {
    if (i < runs.size() && runs[i].Start() == from) {
      if (runs[i].FieldId() == keepFieldId) {
        kept = i;
      } else if (runs[i].Length() == 0 && i + 1 < runs.size() && runs[i + 1].FieldId() == keepFieldId) {
        kept = i + 1;
      }
    }
    // The field to keep must start exactly at from, or follow one empty run there; any other
    // layout is an error.
    if (kept == kNone) ThrowFilterError(kResultGeneralError);
    FormatRun& k = runs[kept];
    // Characters of the kept run after the span stay in it.
    const u32 e = k.LastPosition();
    k.SetLength(k.Length() > 0 && e > to ? e - to : 0);
    k.SetStart(from);
  }
  size_t j = (i == kept) ? i + 1 : i;
  if (!done && j < runs.size()) {
    if (runs[j].LastPosition() > to) {
      FormatRun& r = runs[j];
      if (r.Start() > to) {
        r.SetStart(r.Start() - n);
      } else {
        // The length is set before the start because LastPosition depends on both. For a run 5..12
        // and a deleted span 3..8, four characters remain and the run starts at 3.
        r.SetLength(r.LastPosition() - to);
        r.SetStart(from);
      }
      shiftFrom(j + 1);
    } else {
      while (j < runs.size()) {
        if (j == kept) {
          ++j;
          continue;
        }
        if (runs[j].LastPosition() > to) break;
        EraseRun(j);
        // Erasing an entry before the kept run moves that run down one place, so its index has to
        // follow.
        if (kept != kNone && kept > j) --kept;
      }
      if (j < runs.size()) {
        FormatRun& r = runs[j];
        if (r.Start() <= to) {
          r.SetLength(r.LastPosition() - to);
          r.SetStart(from);
        } else {
          r.SetStart(r.Start() - n);
        }
        shiftFrom(j + 1);
        // Removing the runs between them can bring two equal runs together, so they are joined.
        if (j > 0 && runs[j - 1].SameAttributes(runs[j])) {
          runs[j - 1].SetLength(runs[j - 1].Length() + runs[j].Length());
          runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(j));
        }
      }
    }
  }
  const bool keptOne = !done && keepFieldId != 0;
  // For the span 4..6 without a kept field, a flush position of 9 becomes 6, one of 5 becomes 3
  // and one of 2 stays.
  if (keptOne && !runs.empty()) {
    flushPosition = runs.back().LastPosition();
  } else if (flushPosition > to) {
    flushPosition -= n;
  } else if (flushPosition >= from) {
    flushPosition = from - 1;
  }
}

void StoryBuilder::TruncateRuns(u32 length) {
  bool cut = false;
  if (length == 0) {
    if (!runs.empty()) {
      cut = runs.size() > 1 || runs[0].Length() != 0;
      // One empty run is left to carry the format of the text's start, without its field, since
      // the field lists are emptied below.
      runs.resize(1);
      runs[0].SetLength(0);
      runs[0].ClearFieldAttributes();
    }
    fieldData.Clear();
    fieldDataOther.Clear();
    formulaFieldId = 0;
  } else {
    for (size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].LastPosition() <= length) continue;
      if (runs[i].Start() > length) {
        runs.resize(i);
      } else {
        // Cutting at 7 a run that covers 5..12 leaves length 3, and all runs after it go.
        runs[i].SetLength(length - runs[i].Start() + 1);
        runs.resize(i + 1);
      }
      cut = true;
      break;
    }
  }
  CompactCharFormats(false);
  RenumberFieldIds(cut);
}

namespace {

// One list's records as RenumberFieldIds walks them: each takes the first record of
// its old id not yet renumbered at or after the one renumbered last, else the first
// before it (and the list is out of order). Entries already given their new id are
// not matched again, since new ids can equal old ones still to come.
class RenumberWalk {
 public:
  // The index keeps the old ids even after the list has been given new ones, so lookups are not
  // misled. The stored byte offsets require that no record is added, removed or resized during the
  // walk.
  explicit RenumberWalk(FieldDataList& list) : list(list) {
    offsets.reserve(list.Count());
    byId.reserve(list.Count());
    for (size_t at = 0; at < list.Bytes(); at = list.Next(at)) {
      byId.push_back({FieldRecordId(list.Data() + at), static_cast<u32>(offsets.size())});
      offsets.push_back(at);
    }
    std::sort(byId.begin(), byId.end());
    done.assign(offsets.size(), 0);
  }

  void Renumber(u16 f, u16 k) {
    const auto [lo, hi] = std::equal_range(byId.begin(), byId.end(), Entry{f, 0},
                                           [](const Entry& a, const Entry& b) { return a.id < b.id; });
    const auto from = std::lower_bound(lo, hi, Entry{f, static_cast<u32>(after)});
    auto e = std::find_if(from, hi, [&](const Entry& x) { return !done[x.index]; });
    if (e == hi) {
      // Suppose the records stand as 7, 4 and the runs as 4, 7. Field 4 takes the second record,
      // so field 7 finds nothing after it, falls back to the first and marks the list as out of
      // order.
      e = std::find_if(lo, from, [&](const Entry& x) { return !done[x.index]; });
      if (e == from) return;
      disorder = true;
    }
    list.SetRecordId(offsets[e->index], k);
    done[e->index] = 1;
    after = e->index + 1;
  }

  bool disorder = false;

 private:
  struct Entry {
    u16 id;
    u32 index;
    auto operator<=>(const Entry&) const = default;
  };
  FieldDataList& list;
  std::vector<size_t> offsets;
  std::vector<Entry> byId;  // by old id, then by place
  std::vector<u8> done;
  size_t after = 0;
};

}  // namespace

// Numbers fields from 1 in run order, adjacent runs with one id sharing a number: 5, 5, 0, 9
// becomes 1, 1, 0, 2. An id that turns up again after another run counts as a new field. The
// result is the next unused id, here 3.
u32 StoryBuilder::RenumberFieldIds(bool compact) {
  RenumberWalk walk0(fieldData), walkOther(fieldDataOther);
  u16 k = 1;
  size_t i = 0;
  while (i < runs.size()) {
    const u16 f = runs[i].FieldId();
    if (f == 0) {
      ++i;
      continue;
    }
    // Both answers are read before the inner loop, which moves i past the field's runs.
    const bool kind0 = runs[i].U8(format_run::kFieldDataFlags) & format_run::kHasKind0Data;
    const bool other = IsFieldKindWithData(runs[i].FieldKind());
    for (; i < runs.size() && runs[i].FieldId() == f; ++i) runs[i].SetFieldId(k);
    if (kind0) walk0.Renumber(f, k);
    if (other) walkOther.Renumber(f, k);
    ++k;
  }
  // Compaction waits until both walks are over, because they hold offsets into the lists.
  if (walk0.disorder || compact) fieldData.Compact(runs);
  if (walkOther.disorder || compact) fieldDataOther.Compact(runs);
  return k;
}

// Indexes are 1-based so that 0 can mean not found. Only the first unbroken stretch of the id is
// reported, and null output pointers are skipped.
u32 StoryBuilder::FindFieldRuns(u32 id, u32* lastIndex, u32* start, u32* end) const {
  for (size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].FieldId() != id) continue;
    size_t last = i;
    while (last + 1 < runs.size() && runs[last + 1].FieldId() == id) ++last;
    if (lastIndex) *lastIndex = static_cast<u32>(last + 1);
    if (start) *start = runs[i].Start();
    if (end) *end = runs[last].LastPosition();
    return static_cast<u32>(i + 1);
  }
  if (lastIndex) *lastIndex = 0;
  if (start) *start = 0;
  if (end) *end = 0;
  return 0;
}

// Gives 0 when no run has the id, 1 when its place is empty and 2 when it holds text. Away from
// the end of the list, a field of several runs counts as 2 without a look at their lengths.
u32 StoryBuilder::GetFieldRunState(u32 id) const {
  if (runs.empty()) return 0;
  if (runs.back().FieldId() == id) {
    for (size_t i = runs.size(); i-- > 0 && runs[i].FieldId() == id;) {
      if (runs[i].Length() > 0) return 2;
    }
    return 1;
  }
  u32 last = 0;
  const u32 first = FindFieldRuns(id, &last, nullptr, nullptr);
  if (first == 0) return 0;
  if (last > first) return 2;
  return runs[first - 1].Length() == 0 ? 1 : 2;
}

// The field's text stays and becomes plain, merging with equal neighbours; with dropEmpty, an
// empty run closing the field is erased. The result tells whether a run was erased, not whether
// the field was found.
bool StoryBuilder::DropField(u32 id, bool dropEmpty) {
  if (id == 0) return false;
  bool removed = false;
  bool first = true;
  size_t i = 0;
  while (i < runs.size()) {
    if (runs[i].FieldId() != id) {
      ++i;
      continue;
    }
    const bool isLast = i + 1 == runs.size();
    if (first) {
      first = false;
      RemoveFieldRecord(id);
      // An empty named field at the very end is erased even if the caller did not ask for it.
      if (isLast && runs[i].Length() == 0 && runs[i].FieldKind() == kFieldKindNamed) dropEmpty = true;
    }
    if (dropEmpty && runs[i].Length() == 0 && (isLast || runs[i + 1].FieldId() != id)) {
      const u16 format = runs[i].FormatIndex();
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
      RemoveCharFormat(format);
      removed = true;
      if (isLast) return true;
      continue;
    }
    runs[i].ClearFieldAttributes();
    i = MergeWithNeighbours(i) + 1;
  }
  return removed;
}

u32 StoryBuilder::DropFieldByName(const std::u16string& name) {
  if (name.empty()) return 0;
  for (size_t at = 0; at < fieldDataOther.Bytes(); at = fieldDataOther.Next(at)) {
    const u8* rec = fieldDataOther.Data() + at;
    if (FieldRecordKind(rec) != kFieldKindNamed) continue;
    // The name is the NUL-terminated UTF-16 text at the start of the data.
    const u8* data = rec + field_data::kHeadSize;
    // The data length bounds the name when no terminator is present, and an odd last byte is
    // ignored: 7 bytes give 3 units.
    const u32 units = FieldRecordDataLength(rec) / 2;
    std::u16string entryName;
    for (u32 u = 0; u < units; ++u) {
      const char16_t c = static_cast<char16_t>(LoadU16(data + 2 * u));
      if (c == 0) break;
      entryName.push_back(c);
    }
    if (!EqualNoCaseAscii(entryName, name)) continue;
    // The id is copied out first, as DropField removes the record that rec points into; the loop
    // must not go on after that.
    const u16 id = FieldRecordId(rec);
    DropField(id, false);
    return id;
  }
  return 0;
}

// The joined run takes the later run's attributes over the whole stretch: 5..7 and 8..12 become
// 5..12 in the later format. Runs outside a field are left alone.
void StoryBuilder::MergeLastRuns() {
  if (runs.size() < 2) return;
  FormatRun& earlier = runs[runs.size() - 2];
  const FormatRun later = runs.back();
  if (later.FieldId() == 0 || earlier.FieldId() != later.FieldId()) return;
  const u16 format = earlier.FormatIndex();
  const u32 start = earlier.Start();
  const u32 length = earlier.Length() + later.Length();
  earlier = later;
  earlier.SetStart(start);
  earlier.SetLength(length);
  runs.pop_back();
  RemoveCharFormat(format);
}

// The piece receives positions 1..cut and the story keeps the rest, counted from 1 again. True
// means that no run is left in the story.
bool StoryBuilder::SplitRunsAt(StoryBuilder& piece, u32 cut, bool addedMark) {
  size_t given = 0;
  while (given < runs.size() && runs[given].Start() <= cut) {
    FormatRun copy = runs[given];
    if (copy.LastPosition() > cut && copy.Length() > 0) {
      // With cut 8, a run 5..12 gives 5..8 to the piece and leaves 9..12, which the final shift
      // turns into 1..4.
      copy.SetLength(cut - copy.Start() + 1);
      runs[given].SetLength(runs[given].LastPosition() - cut);
      runs[given].SetStart(cut + 1);
      piece.runs.push_back(copy);
      break;  // the story keeps the rest of this run
    }
    piece.runs.push_back(copy);
    ++given;
  }
  if (addedMark && !piece.runs.empty()) {
    FormatRun& last = piece.runs.back();
    // The added character joins the last run, except after an empty field run, where it gets a
    // plain run so that it does not become the field's text.
    if (last.Length() != 0 || last.FieldKind() == 0) {
      last.SetLength(last.Length() + 1);
    } else {
      FormatRun mark = last;
      mark.ClearFieldAttributes();
      mark.SetLength(piece.TextLength() + 1 > mark.Start() ? piece.TextLength() - mark.Start() + 1 : 0);
      piece.runs.push_back(mark);
    }
  }
  // The piece takes each format it uses once, in order of first use.
  piece.charFormats.clear();
  std::vector<u32> slot(charFormats.size() + 1, 0);
  for (auto& r : piece.runs) {
    const u32 f = r.FormatIndex();
    if (f == 0 || f > charFormats.size()) {
      r.SetFormatIndex(0);
      continue;
    }
    if (!slot[f]) {
      piece.charFormats.push_back(charFormats[f - 1]);
      slot[f] = static_cast<u32>(piece.charFormats.size());
    }
    r.SetFormatIndex(slot[f]);
  }
  runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(given));
  for (auto& r : runs) r.SetStart(r.Start() - cut);
  // The piece has copied its formats by now, so those only it used can leave the story's list.
  CompactCharFormats(true);
  return runs.empty();
}

void StoryBuilder::SplitFieldData(StoryBuilder& piece) {
  std::vector<u16> pieceIds;  // the field ids the piece's runs carry, sorted
  pieceIds.reserve(piece.runs.size());
  for (const FormatRun& r : piece.runs) pieceIds.push_back(r.FieldId());
  std::sort(pieceIds.begin(), pieceIds.end());
  auto carried = [&](u16 id) { return std::binary_search(pieceIds.begin(), pieceIds.end(), id); };
  // A field that crosses the cut has runs on both sides, so its record must end up in both lists.
  const u16 continuing = runs.empty() ? 0 : runs.front().FieldId();
  auto split = [&](FieldDataList& list, FieldDataList& to) {
    size_t end = 0;
    u32 counted = 0;
    // Takes the leading records only, which relies on records standing in run order. With records
    // 1, 2, 3, piece runs in fields 1 and 2 and the story starting in 2, the piece gets 1 and 2
    // and the story keeps 2 and 3.
    while (end < list.Bytes() && carried(FieldRecordId(list.Data() + end))) {
      end = list.Next(end);
      ++counted;
    }
    if (counted == 0) return;
    to.Clear();
    to.buffer.Resize(end, 0);
    std::memcpy(to.Data(), list.Data(), end);
    to.count = counted;
    std::vector<u16> gone;
    for (size_t at = 0; at < end; at = list.Next(at)) {
      const u16 id = FieldRecordId(list.Data() + at);
      if (id == 0 || id != continuing) gone.push_back(id);
    }
    list.RemoveIds(std::move(gone));
    if (list.Count() == 0) list.Clear();
  };
  split(fieldData, piece.fieldData);
  split(fieldDataOther, piece.fieldDataOther);
}

}  // namespace qo
