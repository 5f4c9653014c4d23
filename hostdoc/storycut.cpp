// Cuts a long story into pieces that each fit a block: the cut is chosen from the
// table boundaries, row ends and paragraph ends, the first c characters move into a
// fresh builder with every list split at c, and the piece is written.
#include <algorithm>

#include "foundation/errors.h"
#include "hostdoc/blockwriter.h"
#include "hostdoc/outcursor.h"

namespace qo {

namespace {

constexpr u32 kOneBlockChars = 20000;   // a story up to this long is one block
constexpr u32 kNearCut = 10000;         // a first candidate closer than this is passed over
constexpr u32 kLongCut = 64000;         // the longest piece cut inside a paragraph
constexpr u32 kLineBreakFloor = 40000;  // line breaks are searched down to this index
constexpr u32 kLastPosition = 0xFFFF;   // a block's closing paragraph ends at c + 1

// A place a cut may fall: before a table or the story's end, or at a row end.
struct Candidate {
  u32 position = 0;
  u32 kind = 0;
};
constexpr u32 kBeforeTable = 0;
constexpr u32 kRowEnd = 1;

struct Cut {
  u32 c = 0;
  bool addedMark = false;        // forced at 64000: the piece gets a paragraph mark
  bool insideParagraph = false;  // at 64000 or at a line break
};

// What is left of the story while it is cut. The pieces written stay in front of the
// text and of the paragraphs until the last cut, and the paragraphs left keep their
// positions of before the first cut (less `shift`, the characters written, they are
// positions in the rest), so that a cut costs its own piece only. Finish compacts once.
struct Rest {
  StoryBuilder& s;
  size_t written = 0;         // characters
  size_t firstParagraph = 0;  // of the rest
  u32 shift = 0;

  u32 TextLength() const { return static_cast<u32>(s.text.size() - written); }
  char16_t& Char(size_t i) { return s.text[written + i]; }
  size_t ParagraphCount() const { return s.paragraphs.size() - firstParagraph; }
  // In the rest's positions; u32 arithmetic wraps as the shift at every cut did.
  u32 ParagraphEnd(size_t i) const { return s.paragraphs[firstParagraph + i].End() - shift; }
  ParagraphRecord Paragraph(size_t i) const {
    ParagraphRecord p = s.paragraphs[firstParagraph + i];
    p.SetStart(p.Start() - shift);
    p.SetEnd(p.End() - shift);
    return p;
  }
  void SetParagraphStart(size_t i, u32 start) { s.paragraphs[firstParagraph + i].SetStart(start + shift); }

  // The text and the paragraphs as the story's own again, the formats the written
  // paragraphs alone used dropped.
  void Finish() {
    if (written == 0 && firstParagraph == 0) return;
    s.text.erase(0, written);
    s.paragraphs.erase(s.paragraphs.begin(), s.paragraphs.begin() + static_cast<std::ptrdiff_t>(firstParagraph));
    for (auto& p : s.paragraphs) {
      p.SetStart(p.Start() - shift);
      p.SetEnd(p.End() - shift);
    }
    s.CompactParagraphFormats(false);
    written = firstParagraph = 0;
    shift = 0;
  }
};

struct TableSpan {
  u32 first = 0, rows = 0, columns = 0;
  u32 start = 0, end = 0;  // first cell's start, last cell's end
};

TableSpan SpanOf(const StoryTables& tables, const StoryTableRecord& t) {
  TableSpan s;
  s.first = t.U32(story_table::kFirstCell);
  s.rows = t.U32(story_table::kRowCount);
  s.columns = t.U32(story_table::kFirstRowCells);
  const u64 count = u64{s.rows} * s.columns;
  if (count == 0 || s.first + count > tables.cells.size()) ThrowGeneralError();
  s.start = tables.cells[s.first].Start();
  s.end = tables.cells[s.first + count - 1].End();
  return s;
}
u32 RowEnd(const StoryTables& tables, const TableSpan& s, u32 row) {  // row counted from 1
  return tables.cells[s.first + u64{s.columns} * row - 1].End();
}

std::vector<Candidate> CollectCandidates(const StoryTables& tables, u32 total) {
  std::vector<Candidate> out;
  u32 last = 0;
  for (size_t t = 0; t < tables.tables.size(); ++t) {
    const StoryTableRecord& rec = tables.tables[t];
    const TableSpan s = SpanOf(tables, rec);
    if (s.end <= last) continue;  // nested in a table already taken
    if (s.start > last + 1) out.push_back({s.start - 1, kBeforeTable});
    if (rec.U32(story_table::kFlags) & story_table::kVerticallyMerged) {
      out.push_back({s.end, kRowEnd});  // never cut between merged rows
      const u32 endCell = rec.U32(story_table::kEndCell);
      while (t + 1 < tables.tables.size() && tables.tables[t + 1].U32(story_table::kEndCell) < endCell) ++t;
    } else {
      for (u32 row = 1; row <= s.rows; ++row) out.push_back({RowEnd(tables, s, row), kRowEnd});
    }
    last = s.end;
  }
  if (last != 0 && last + 1 == total) {
    out.back().position = total;
  } else {
    out.push_back({total, kBeforeTable});
  }
  return out;
}

// The field kind of the run that covers p, walking forward from the run used last.
class RunWalk {
 public:
  explicit RunWalk(const std::vector<FormatRun>& runs) : runs_(runs) {}
  u8 KindAt(u32 p) {
    if (runs_.empty()) return 0;
    while (i_ + 1 < runs_.size() && runs_[i_].LastPosition() < p) ++i_;
    return runs_[i_].FieldKind();
  }

 private:
  const std::vector<FormatRun>& runs_;
  size_t i_ = 0;
};

// A first paragraph longer than 64000: cut after a line break from index 63999 down to
// 40000 (it becomes a paragraph mark), else at 64000 with an added mark.
Cut LongParagraphCut(Rest& rest) {
  Cut cut;
  cut.insideParagraph = true;
  for (u32 i = kLongCut - 1; i >= kLineBreakFloor && i < rest.TextLength(); --i) {
    if (rest.Char(i) == host_char::kLineBreak) {
      rest.Char(i) = host_char::kParagraphEnd;
      cut.c = i + 1;
      return cut;
    }
  }
  cut.c = kLongCut;
  cut.addedMark = true;
  return cut;
}

Cut ChooseCut(const StoryBuilder& s, Rest& rest, const std::vector<Candidate>& candidates, u32 remaining) {
  if (rest.ParagraphCount() == 0) ThrowGeneralError();  // no cut could be written
  const Candidate f = candidates.front();
  Cut cut;
  if (f.position < kNearCut) {
    for (const Candidate& k : candidates) {
      if (k.position > kOneBlockChars) break;
      cut.c = k.position;
    }
  } else if (f.kind == kRowEnd) {
    cut.c = f.position;
    if (cut.c + 1 > kLastPosition) ThrowGeneralError();
  } else if (f.position <= kOneBlockChars) {
    cut.c = f.position;
  } else if (rest.ParagraphEnd(0) > kOneBlockChars) {
    const u32 end = rest.ParagraphEnd(0);
    const u32 e = end + 1 >= remaining ? remaining : end;
    if (e > kLongCut) return LongParagraphCut(rest);
    cut.c = e;
  } else {
    RunWalk runs(s.runs);
    u32 lastGood = 0, lastSeen = 0;
    bool chosen = false;
    for (size_t i = 0; i < rest.ParagraphCount(); ++i) {
      u32 e = rest.ParagraphEnd(i);
      if (e >= kOneBlockChars && lastGood != 0) {
        cut.c = runs.KindAt(e) == 0 ? e : lastGood;
        // A paragraph beyond a block's reach is left whole for the next cut, which
        // meets it as its first paragraph.
        if (cut.c + 1 > kLastPosition) cut.c = lastGood;
        chosen = true;
        break;
      }
      if (e + 1 >= remaining) e = remaining;
      if (e >= kLongCut) {
        cut.c = lastGood != 0 ? lastGood : lastSeen;
        chosen = true;
        break;
      }
      if (e >= f.position) {
        cut.c = f.position;
        chosen = true;
        break;
      }
      if (runs.KindAt(e) == 0) {
        if (e >= kOneBlockChars) {
          cut.c = e;
          chosen = true;
          break;
        }
        lastGood = e;
      }
      lastSeen = e;
    }
    if (!chosen) cut.c = lastGood != 0 ? lastGood : lastSeen;
  }
  if (cut.c == 0 || cut.c + 1 > kLastPosition) ThrowGeneralError();
  return cut;
}

// Paragraphs up to the one that reaches c move; a paragraph the cut falls inside is
// split. The piece takes the formats it uses, renumbered in order of first use.
void SplitParagraphs(StoryBuilder& s, Rest& rest, StoryBuilder& piece, const Cut& cut) {
  const u32 c = cut.c;
  size_t moved = 0;
  while (moved < rest.ParagraphCount() && rest.ParagraphEnd(moved) < c) ++moved;
  if (moved == rest.ParagraphCount()) ThrowGeneralError();
  const bool whole = rest.ParagraphEnd(moved) == c && !cut.addedMark;
  const u32 count = static_cast<u32>(s.paragraphFormats.size());
  u32* slot = s.ResetSlotVector(count);
  auto give = [&](ParagraphRecord p) {
    const u32 f = p.FormatIndex();
    if (f == 0 || f > count) ThrowGeneralError();
    if (!slot[f]) {
      piece.paragraphFormats.push_back(s.paragraphFormats[f - 1]);
      slot[f] = static_cast<u32>(piece.paragraphFormats.size());
    }
    p.SetFormatIndex(slot[f]);
    piece.paragraphs.push_back(p);
  };
  for (size_t i = 0; i < moved; ++i) give(rest.Paragraph(i));
  ParagraphRecord reaching = rest.Paragraph(moved);
  reaching.SetEnd(piece.lastParagraphEnd);
  give(reaching);
  --s.slotGeneration;
  if (whole) {
    ++moved;
  } else {
    rest.SetParagraphStart(moved, c + 1);
  }
  rest.firstParagraph += moved;
  rest.shift += c;
  s.lastParagraphEnd = s.lastParagraphEnd > c ? s.lastParagraphEnd - c : 0;
  s.flushPosition = s.flushPosition > c ? s.flushPosition - c : 0;
}

// The rest of the text lost its last run at the cut: it gets one with the attributes of
// the piece's last run less the field, so that no text goes unwritten.
void GiveRestARun(StoryBuilder& s, const StoryBuilder& piece, u32 restLength) {
  if (piece.runs.empty()) ThrowGeneralError();
  FormatRun r = piece.runs.back();
  r.ClearFieldAttributes();
  const u32 f = r.FormatIndex();
  if (f == 0 || f > piece.charFormats.size()) ThrowGeneralError();
  r.SetFormatIndex(AddUniqueCharFormat(s.charFormats, piece.charFormats[f - 1], false));
  r.SetStart(1);
  r.SetLength(restLength > 0 ? restLength - 1 : 0);
  s.runs.push_back(r);
}

u32 LastClosedEnd(const std::vector<StorySection>& sections) {
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    if (it->end != 0) return it->end;
  }
  return 0;
}

// Section ranges: the piece's ranges reach its closing character P; the story's move
// back by c.
void SplitSections(StoryBuilder& s, StoryBuilder& piece, u32 c) {
  const u32 P = piece.lastParagraphEnd;
  std::vector<StorySection> kept;
  bool closingPending = false;
  for (const StorySection& r : s.sections) {
    const bool open = r.end == 0;
    if (!open && r.end < c) {
      piece.sections.push_back(r);
    } else if (r.start <= c && !open && r.end == c) {
      piece.sections.push_back(r);
      closingPending = true;  // the next range gives the piece its closing character
    } else if (r.start <= c) {
      piece.sections.push_back({r.number, r.start, P});
      kept.push_back({r.number, 1, open ? 0 : r.end - c});
    } else {
      if (closingPending) {
        piece.sections.push_back({r.number, P, P});
        closingPending = false;
      }
      kept.push_back({r.number, r.start - c, open ? 0 : r.end - c});
    }
  }
  s.sections = std::move(kept);
  s.lastSectionEnd = LastClosedEnd(s.sections);
  piece.lastSectionEnd = LastClosedEnd(piece.sections);
}

void SplitObjects(StoryBuilder& s, StoryBuilder& piece, u32 c) {
  std::vector<std::shared_ptr<CObject>> kept;
  for (auto& o : s.objects) {
    if (o && o->anchorPosition <= c) {
      piece.objects.push_back(o);
    } else {
      if (o) o->anchorPosition -= c;
      kept.push_back(o);
    }
  }
  s.objects = std::move(kept);
  std::vector<std::shared_ptr<CFIShape>> items;
  for (auto& item : s.items) {
    if (item && item->anchorPosition <= c) {
      piece.items.push_back(item);
    } else {
      if (item) CFIShape::SetAnchorPosTree(*item, item->anchorPosition - c);
      items.push_back(item);
    }
  }
  s.items = std::move(items);
}

// Tables that end at or before c move with their cells; one cut at a row end is split
// into two tables. The piece takes the cell formats its cells use, renumbered.
void SplitTables(StoryBuilder& s, StoryBuilder& piece, u32 c) {
  StoryTables& from = s.tables;
  StoryTables& to = piece.tables;
  std::vector<StoryTableRecord> keptTables;
  std::vector<StoryCellRecord> keptCells;
  std::vector<u32> slot(from.cellFormats.size() + 1, 0);
  auto take = [&](StoryTableRecord rec, u32 first, u32 rows, u32 columns, bool toPiece) {
    auto& tables = toPiece ? to.tables : keptTables;
    auto& cells = toPiece ? to.cells : keptCells;
    rec.SetU32(story_table::kRowCount, rows);
    rec.SetU32(story_table::kFirstCell, static_cast<u32>(cells.size()));
    for (u64 k = first; k < first + u64{rows} * columns; ++k) {
      StoryCellRecord cell = from.cells[k];
      if (toPiece) {
        const u32 f = cell.CellFormatIndex();
        if (f >= 1 && f < slot.size()) {
          if (!slot[f]) {
            to.cellFormats.push_back(from.cellFormats[f - 1]);
            slot[f] = static_cast<u32>(to.cellFormats.size());
          }
          cell.SetU16(story_cell::kCellFormatIndex, slot[f]);
        }
      } else {
        cell.SetU32(story_cell::kStart, cell.Start() > c ? cell.Start() - c : 0);
        cell.SetU32(story_cell::kEnd, cell.End() > c ? cell.End() - c : 0);
      }
      cells.push_back(cell);
    }
    rec.SetU32(story_table::kEndCell, static_cast<u32>(cells.size()));
    tables.push_back(rec);
  };
  for (const StoryTableRecord& rec : from.tables) {
    const TableSpan t = SpanOf(from, rec);
    if (t.end <= c) {
      take(rec, t.first, t.rows, t.columns, true);
    } else if (t.start > c) {
      take(rec, t.first, t.rows, t.columns, false);
    } else {
      u32 rows = 0;
      while (rows < t.rows && RowEnd(from, t, rows + 1) <= c) ++rows;
      // The cut must fall at a row end and leave rows on both sides.
      if (rows == 0 || rows == t.rows || from.cells[t.first + u64{t.columns} * rows].Start() <= c) ThrowGeneralError();
      take(rec, t.first, rows, t.columns, true);
      take(rec, t.first + rows * t.columns, t.rows - rows, t.columns, false);
    }
  }
  from.tables = std::move(keptTables);
  from.cells = std::move(keptCells);
  from.DropUnusedCellFormats();
}

// Character ranges by the general rule, their names interned again in the piece.
void SplitCharRanges(StoryBuilder& s, StoryBuilder& piece, u32 c) {
  std::vector<CharRange> kept;
  for (CharRange& r : s.charRanges) {
    const u32 start = RangeStart(r), end = RangeEnd(r);
    CharRange copy = r;
    const std::u16string name(s.bookmarkNames.GetString(r.U16(block_char_range::kNameIndex)));
    copy.SetU16(block_char_range::kNameIndex, piece.bookmarkNames.Intern(name));
    if (end <= c) {
      piece.charRanges.push_back(copy);
    } else if (start < c) {
      copy.SetU32(block_char_range::kEnd, c);
      piece.charRanges.push_back(copy);
      r.SetU32(block_char_range::kStart, 0);
      r.SetU32(block_char_range::kEnd, end - c);
      kept.push_back(r);
    } else {
      r.SetU32(block_char_range::kStart, start - c);
      r.SetU32(block_char_range::kEnd, end - c);
      kept.push_back(r);
    }
  }
  s.charRanges = std::move(kept);
}

// Moves the first c characters and everything anchored in them into a piece, writes
// it and carries the story's block count and offset on.
void CutAndWrite(StoryBuilder& s, Rest& rest, const Cut& cut, BlockList& blocks, const BlockWriteContext& ctx) {
  const u32 c = cut.c;
  if (c >= rest.TextLength()) ThrowGeneralError();
  StoryBuilder piece(s.owner);
  piece.storyKind = s.storyKind;
  piece.forceNoteSection = s.forceNoteSection;
  piece.storyOffset = s.storyOffset;
  piece.blocksWritten = s.blocksWritten;

  piece.text.reserve(c + 2);  // the added mark and the closing character
  piece.text.assign(s.text, rest.written, c);
  if (s.specialCount != 0) {
    const u32 moved = static_cast<u32>(std::count_if(piece.text.begin(), piece.text.end(), IsSpecialStoryChar));
    piece.specialCount = moved;
    s.specialCount = s.specialCount > moved ? s.specialCount - moved : 0;
  }
  rest.written += c;
  if (cut.addedMark) piece.text.push_back(host_char::kParagraphEnd);
  piece.lastParagraphEnd = piece.flushPosition = cut.addedMark ? c + 1 : c;

  SplitParagraphs(s, rest, piece, cut);
  if (s.SplitRunsAt(piece, c, cut.addedMark)) GiveRestARun(s, piece, rest.TextLength());
  piece.FinishLastParagraph();
  s.SplitFieldData(piece);
  SplitSections(s, piece, c);
  SplitObjects(s, piece, c);
  SplitTables(s, piece, c);
  s.SplitPermissionsAt(piece, c);
  s.SplitRevisionsAt(piece, c);
  s.SplitBookmarksAt(piece, c, cut.insideParagraph);
  s.SplitTocRangesAt(piece, c);
  SplitCharRanges(s, piece, c);
  s.SplitCommentsAt(piece, c);
  s.SplitNoteEntriesAt(piece, c);

  WriteStoryBlock(piece, blocks, ctx);
  s.blocksWritten = piece.blocksWritten;
  s.storyOffset = piece.storyOffset;
}

}  // namespace

void ConvertStoryToBlocks(StoryBuilder& story, BlockList& blocks, const BlockWriteContext& ctx) {
  story.blocksWritten = 0;
  story.RenumberFieldIds(false);
  if (story.TextLength() > kOneBlockChars) {
    if (story.paragraphs.empty()) ThrowGeneralError();
    const u32 total = story.paragraphs.back().End();
    std::vector<Candidate> candidates = CollectCandidates(story.tables, total);
    u32 remaining = total;
    Rest rest{story};
    while (remaining > kOneBlockChars) {
      const Cut cut = ChooseCut(story, rest, candidates, remaining);
      if (cut.c + 1 >= remaining) break;
      CutAndWrite(story, rest, cut, blocks, ctx);
      remaining -= cut.c;
      std::erase_if(candidates, [&](const Candidate& k) { return k.position <= cut.c; });
      for (Candidate& k : candidates) k.position -= cut.c;
      if (candidates.empty()) ThrowGeneralError();
    }
    rest.Finish();
  }
  WriteStoryBlock(story, blocks, ctx);
  story.blocksWritten = 0;
}

}  // namespace qo
