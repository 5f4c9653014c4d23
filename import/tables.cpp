// The life of a table in the content pass up to the end of its last row: whether a
// w:tbl is taken, nesting, the start of each row and cell with the bands and the
// conditional parts of the table style, the property lists of the style, and the
// resolution of each finished row's cells into cell formats and grid columns.
#include <algorithm>
#include <cstdlib>

#include "foundation/vocabulary/parawords.h"
#include "import/import.h"
#include "import/propertylists.h"
#include "import/tablemodel.h"
#include "hostdoc/story.h"
#include "markup/corenames.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
// Unsigned here, since the attribute keys in the style's token pairs are u32.
consteval u32 Attr(std::u16string_view name) { return AttributeRow(name); }

bool IsWord(const ElementFrame& f) { return IsWordNamespace(f.namespaceRow); }

// Rows (in ConditionalPartTable) of the conditional parts the border choice names.
constexpr u32 PartRow(std::u16string_view name) {
  for (u32 i = 0; i < kConditionalPartCount; ++i) {
    if (name == ConditionalPartTable[i]) return i;
  }
  // The constants below are evaluated at compile time, where a throw is not allowed, so a misspelt
  // part name stops the build.
  throw "not a conditional part";
}
constexpr u32 kBand1Horz = PartRow(u"band1Horz"), kBand2Horz = PartRow(u"band2Horz");
constexpr u32 kBand1Vert = PartRow(u"band1Vert"), kBand2Vert = PartRow(u"band2Vert");
constexpr u32 kFirstCol = PartRow(u"firstCol"), kLastCol = PartRow(u"lastCol");

// The bits of the conditional parts.
constexpr u32 Bit(u32 part) { return kConditionalPartBits[part]; }
constexpr u32 kBand1HorzBit = Bit(kBand1Horz), kBand2HorzBit = Bit(kBand2Horz);
constexpr u32 kBand1VertBit = Bit(kBand1Vert), kBand2VertBit = Bit(kBand2Vert);
constexpr u32 kFirstColBit = Bit(kFirstCol), kLastColBit = Bit(kLastCol);
constexpr u32 kFirstRowBit = Bit(PartRow(u"firstRow")), kLastRowBit = Bit(PartRow(u"lastRow"));
constexpr u32 kNwCellBit = Bit(PartRow(u"nwCell")), kNeCellBit = Bit(PartRow(u"neCell"));
constexpr u32 kSwCellBit = Bit(PartRow(u"swCell")), kSeCellBit = Bit(PartRow(u"seCell"));

bool IsColumnBand(u32 part) { return part == kBand1Vert || part == kBand2Vert; }
bool IsRowBand(u32 part) { return part == kBand1Horz || part == kBand2Horz; }
bool IsColumnPart(u32 part) { return part == kFirstCol || part == kLastCol; }
bool IsCorner(u32 part) {
  const u32 bit = Bit(part);
  return bit == kNwCellBit || bit == kNeCellBit || bit == kSwCellBit || bit == kSeCellBit;
}

// The table alignment of a justification row as the property lists keep it; -1 for
// a word tables do not have.
i32 AlignmentOfJustification(u32 row) {
  using namespace para_words;
  // Justification has more words than tables do; for the rest the callers get -1 and keep their
  // earlier alignment.
  if (row == kJcCenter) return kTableAlignCenter;
  if (row == kJcEnd) return kTableAlignEnd;
  if (row == kJcLeft) return kTableAlignLeft;
  if (row == kJcRight) return kTableAlignRight;
  if (row == RowOf(kJustification, u"start")) return kTableAlignStart;
  return -1;
}

// A list's simple value, false at the end of the list.
bool Simple(const u32*& at, const u32* end, u32& value) {
  // The cursor moves only on success, so a list that ends early is never read past its end.
  if (at == end) return false;
  value = *at++;
  return true;
}

// Each property of a style's list in order, cursor just after its key: read(element
// row, cursor, end) applies one and is false for a property it does not know or cannot
// read, which ends the walk, as a key of another namespace does.
template <class Read>
void ReadPropList(const TokenList& list, Read read) {
  const u32* at = list.data();
  const u32* end = at + list.size();
  while (at != end) {
    const u32 key = *at++;
    // The reader moves the cursor past its own value. Nothing in the list tells how long an
    // unknown property is, so the walk cannot skip one and has to end; what was applied before it
    // stays.
    if (!IsWordId(key) || !read(IdRow(key), at, end)) return;
  }
}

// The groups inside a group, cursor just after its key: read(key) reads one, cursor
// just after that key. True at the end token; false at the end of the list, at a key
// of another namespace and where read is false.
template <class Read>
bool ReadMemberGroups(const u32*& at, const u32* end, Read read) {
  for (;;) {
    u32 key = 0;
    if (!Simple(at, end, key)) return false;
    // The end token is tested before the namespace; otherwise a properly closed group would count
    // as unreadable and end the whole walk.
    if (key == kTokenEnd) return true;
    if (!IsWordId(key) || !read(key)) return false;
  }
}

// A border group of border groups into set, only the sides present (any becomes true
// when one was); false when the list cannot be read on.
bool ReadBorderSetTokens(BorderSet& set, const u32*& at, const u32* end, bool& any) {
  return ReadMemberGroups(at, end, [&](u32 key) {
    const i32 side = BorderSideOf(static_cast<i32>(IdRow(key)));
    BorderSpec border;
    // The border is read into a local first, so a broken one leaves the set's side untouched;
    // sides read earlier in the group remain.
    if (side < 0 || !ReadBorderTokens(border, at, end)) return false;
    set[static_cast<u32>(side)] = border;
    any = true;
    return true;
  });
}

// A margin group: each side a dxa width, any other type 0.
bool ReadMarginTokens(CellMargins& margins, const u32*& at, const u32* end) {
  return ReadMemberGroups(at, end, [&](u32 key) {
    TableWidth w;
    if (!ReadWidthTokens(w, at, end)) return false;
    const u32 value = w.type == kWidthDxa ? w.value : 0;
    const u32 row = IdRow(key);
    // In the strict namespace the sides are named start and end only. A strict left or right is
    // read, which keeps the cursor in step, but changes nothing. Start always goes to the left
    // margin, whatever the table's direction.
    const bool strict = IdNamespace(key) == kNsStrictW;
    if (row == ElementRow(u"top")) {
      margins.top = value;
    } else if (row == ElementRow(u"bottom")) {
      margins.bottom = value;
    } else if (row == ElementRow(u"start") || (!strict && row == ElementRow(u"left"))) {
      margins.left = value;
    } else if (row == ElementRow(u"end") || (!strict && row == ElementRow(u"right"))) {
      margins.right = value;
    }
    return true;
  });
}

}  // namespace

bool IsUsableWidth(const TableWidth& w) {
  // An automatic width needs no value, while 0 twips or 0 percent tells nothing and counts as not
  // usable.
  return w.type == kWidthAuto || ((w.type == kWidthDxa || w.type == kWidthPct) && w.value > 0);
}

u32 ClampBandSize(i32 v) { return static_cast<u32>(std::clamp(v, 0, static_cast<i32>(kMaxBandSize))); }

i32 RowHeightOf(u32 rule, u32 value) {
  // The cap keeps the value within i32, so it can also be negated for an exact height.
  const i32 v = static_cast<i32>(std::min<u32>(value, 0x7FFFFFFF));
  if (rule == kHeightRuleMissing) return v;  // atLeast
  // The minus sign marks the exact rule: 300 twips become -300.
  if (rule == para_words::RowOf(para_words::kHeightRule, u"exact")) return -v;
  return 0;
}

// ---- property lists of a table style

bool ApplyTablePropList(const TableModel& t, TableProps& p, const TokenList& list, u32 slot) {
  // Borders go into the slot of the part they come from, while the other properties overwrite the
  // record at once. The result is true only when a border side was read, even if the walk ended
  // early after it, and callers use it to set appliedParts.
  bool border = false;
  ReadPropList(list, [&](u32 row, const u32*& at, const u32* end) {
    u32 v = 0;
    if (row == ElementRow(u"jc")) {
      if (!Simple(at, end, v)) return false;
      const i32 a = AlignmentOfJustification(v);
      // A word that tables lack is skipped without ending the walk, since its value has been read.
      if (a >= 0) p.alignment = static_cast<u32>(a);
    } else if (row == ElementRow(u"shd")) {
      if (!ReadShadingTokens(p.shading, at, end)) return false;
    } else if (row == ElementRow(u"tblBorders")) {
      if (!ReadBorderSetTokens(p.partBorders[slot], at, end, border)) return false;
    } else if (row == ElementRow(u"tblCellMar")) {
      if (!ReadMarginTokens(p.margins, at, end)) return false;
    } else if (row == ElementRow(u"tblInd")) {
      TableWidth w;
      if (!ReadWidthTokens(w, at, end)) return false;
      p.indent = w.type == kWidthDxa ? w.value : 0;
    } else if (row == ElementRow(u"tblLayout")) {
      if (!Simple(at, end, v)) return false;
      p.fixedLayout = v == 1 ? 1 : 0;
    } else if (row == ElementRow(u"tblLook")) {
      if (!Simple(at, end, p.look)) return false;
    } else if (row == ElementRow(u"tblStyleColBandSize") || row == ElementRow(u"tblStyleRowBandSize")) {
      // The value is limited while still unsigned; cast first, 0xFFFFFFFF would become -1 and
      // clamp to 0 instead of 3.
      if (!Simple(at, end, v)) return false;
      (row == ElementRow(u"tblStyleColBandSize") ? p.columnBandSize : p.rowBandSize) =
          ClampBandSize(static_cast<i32>(std::min<u32>(v, kMaxBandSize)));
    } else if (row == ElementRow(u"tblW")) {
      TableWidth w;
      if (!ReadWidthTokens(w, at, end)) return false;
      p.width = IsUsableWidth(w) ? w : TableWidth{0, 0};
      // The twips are worked out together with the width, so that a later style list or direct
      // w:tblW replaces both.
      p.widthTwips = static_cast<u32>(std::max(0, WidthToTwips(p.width, static_cast<i32>(t.referenceWidth))));
    } else if (row == ElementRow(u"bidiVisual")) {
      if (!Simple(at, end, v)) return false;
      p.rightToLeft = v != 0 ? 1 : 0;
    } else {
      return false;
    }
    return true;
  });
  return border;
}

void ApplyRowPropList(RowProps& p, const TokenList& list) {
  ReadPropList(list, [&](u32 row, const u32*& at, const u32* end) {
    u32 v = 0;
    if (row == ElementRow(u"cantSplit") || row == ElementRow(u"tblHeader")) {
      if (!Simple(at, end, v)) return false;
      (row == ElementRow(u"cantSplit") ? p.cannotSplit : p.header) = v != 0 ? 1 : 0;
    } else if (row == ElementRow(u"jc")) {
      if (!Simple(at, end, v)) return false;
      const i32 a = AlignmentOfJustification(v);
      if (a >= 0) p.alignment = a;
    } else if (row == ElementRow(u"gridBefore") || row == ElementRow(u"gridAfter")) {
      // The stored word is read as signed, so a negative count ends as 0.
      if (!Simple(at, end, v)) return false;
      (row == ElementRow(u"gridBefore") ? p.gridBefore : p.gridAfter) = static_cast<u32>(std::max(static_cast<i32>(v), 0));
    } else if (row == ElementRow(u"trHeight")) {
      u32 rule = kHeightRuleMissing, value = 0;
      const bool ok = ReadTokenPairs(at, end, [&](u32 a, u32 x) {
        if (a == Attr(u"hRule")) {
          // A rule row outside the vocabulary is replaced by the unknown mark, so RowHeightOf
          // never takes it for a real rule.
          rule = x < para_words::Rows(para_words::kHeightRule) ? x : kHeightRuleUnknown;
        } else if (a == static_cast<u32>(kAttrVal)) {
          value = x;
        } else {
          return false;
        }
        return true;
      });
      // The height is set before the failure is looked at, so the pairs read up to a broken one
      // still count.
      p.height = RowHeightOf(rule, value);
      if (!ok) return false;
    } else if (row == ElementRow(u"wBefore") || row == ElementRow(u"wAfter")) {
      if (!ReadWidthTokens(row == ElementRow(u"wBefore") ? p.before : p.after, at, end)) return false;
    } else {
      return false;
    }
    return true;
  });
}

// Works like the table's version: tcBorders fills only the given part's slot, the rest changes the
// cell's record directly, and the result tells whether a border side was read.
bool ApplyCellPropList(CellProps& p, const TokenList& list, u32 slot) {
  bool border = false;
  ReadPropList(list, [&](u32 row, const u32*& at, const u32* end) {
    u32 v = 0;
    if (row == ElementRow(u"tcW")) {
      TableWidth w;
      if (!ReadWidthTokens(w, at, end)) return false;
      p.width = IsUsableWidth(w) ? w : TableWidth{0, 0};
    } else if (row == ElementRow(u"gridSpan")) {
      if (!Simple(at, end, v)) return false;
      p.gridSpan = static_cast<u32>(std::max(static_cast<i32>(v), 1));
    } else if (row == ElementRow(u"hMerge") || row == ElementRow(u"vMerge")) {
      if (!Simple(at, end, v)) return false;
      // Anything but restart counts as continue here. The bits are added to those already set by
      // an earlier list.
      const bool restart = v == para_words::RowOf(para_words::kMerge, u"restart");
      if (row == ElementRow(u"hMerge")) {
        p.mergeFlags |= restart ? cell_flag::kHorizontalRestart : cell_flag::kHorizontalContinue;
      } else {
        p.mergeFlags |= restart ? cell_flag::kVerticalRestart : cell_flag::kVerticalContinue;
      }
    } else if (row == ElementRow(u"tcBorders")) {
      if (!ReadBorderSetTokens(p.partBorders[slot], at, end, border)) return false;
    } else if (row == ElementRow(u"tcMar")) {
      if (!ReadMarginTokens(p.margins, at, end)) return false;
    } else if (row == ElementRow(u"shd")) {
      if (!ReadShadingTokens(p.shading, at, end)) return false;
    } else if (row == ElementRow(u"vAlign")) {
      if (!Simple(at, end, v)) return false;
      p.verticalAlignment = v < para_words::Rows(para_words::kCellVerticalAlignment) ? v : kCellAlignUnknown;
    } else {
      return false;
    }
    return true;
  });
  return border;
}

// ---- starting a table

bool CImport::BeginTable(u32 textLength) {
  StoryTables& tables = story->tables;
  auto found = std::find_if(tablePrescans.begin(), tablePrescans.end(),
                            [&](const TablePrescan& r) { return r.ordinal == elementStartCount; });
  // Only a table that the earlier scan recorded under the same element count is taken.
  if (found == tablePrescans.end()) return false;
  // The record is moved out before the erase destroys its place in the vector. It is used up even
  // if the table is refused below.
  const TablePrescan record = std::move(*found);
  tablePrescans.erase(found);
  // A table without rows or with an empty row group is refused here, before anything is opened, so
  // BeginCell can count on a cell number from the first run.
  if (record.rowCount == 0 || record.rowGroups.empty()) return false;
  for (const auto& g : record.rowGroups) {
    if (g.cellCount == 0) return false;
  }
  if (tables.depth > 0) {
    // A nested table lies in an open cell of its parent.
    const TableModel* parent = CurrentTable(tables);
    if (!parent || !parent->currentCell) return false;
  }
  // Opening comes after all the checks, because PushTable changes the depth and flags the parent,
  // which a later refusal would have to undo.
  TableModel& t = PushTable(tables, this, textLength);
  for (const auto& g : record.rowGroups) t.rowRuns.push_back(TableRowRun{g.firstRow, g.lastRow, g.cellCount});
  t.cellEnds = record.cellEnds;
  t.ordinal = record.ordinal;
  t.depth = record.depth;
  // BeginRow compares its count of begun rows with this number to know the last row while it is
  // still being read.
  t.rowCount = record.rowCount;
  t.lastRowCells = record.cellCount;
  t.parentOrdinal = record.parentOrdinal;
  // The text before the table must not lend its formats to the cells. The table style is applied
  // on top of these defaults, and BeginRow then saves the result as the start of each cell.
  paraFormat = defaultParaFormat;
  charFormat = defaultCharFormat;
  return true;
}

// ---- the table style

void SetTableStyle(TableModel& t, u32 index) {
  t.tableProps.style = index;
  t.style = index;
  t.styleDef = nullptr;
  CImport* imp = t.import;
  const StyleDef* s = imp && index != 0 ? imp->StyleAt(index) : nullptr;
  // A missing style or one of another kind leaves the table without a style, in the record as well
  // as in the table, so no conditional part is looked up later.
  if (!s || s->type != kStyleTable) {
    t.tableProps.style = 0;
    t.style = 0;
    return;
  }
  t.styleDef = s;
  imp->ApplyStyleFormats(*s);
  // Gives the style's whole-table list of one kind, or null when the style has no conditional
  // parts or the mask says this list is absent.
  const auto whole = [&](u32 kind, u32 mask) -> const TokenList* {
    return s->conditional && (mask & kWholeTableBit) ? &(*s->conditional)[kind][kWholeTableRow] : nullptr;
  };
  // The style's own list comes first and its whole-table part second, so the part wins where both
  // set the same property.
  bool border = ApplyTablePropList(t, t.tableProps, s->tblPr, kWholeTableRow);
  if (const TokenList* l = whole(kCondTblPr, s->tblPrCondMask)) {
    // The call stands before the or, since the other order would skip the second list once the
    // first had set a border.
    border = ApplyTablePropList(t, t.tableProps, *l, kWholeTableRow) || border;
  }
  if (border) t.tableProps.appliedParts |= kWholeTableBit;
  // Row and cell properties go into the working records before any row exists. The first BeginRow
  // copies them, which is how they reach the later rows.
  ApplyRowPropList(t.rowProps, s->trPr);
  if (const TokenList* l = whole(kCondTrPr, s->trPrCondMask)) ApplyRowPropList(t.rowProps, *l);
  // The flag is assigned afresh here, so a table border does not mark the cell record as having
  // one.
  border = ApplyCellPropList(t.cellProps, s->tcPr, kWholeTableRow);
  if (const TokenList* l = whole(kCondTcPr, s->tcPrCondMask)) {
    border = ApplyCellPropList(t.cellProps, *l, kWholeTableRow) || border;
  }
  if (border) t.cellProps.appliedParts |= kWholeTableBit;
}

// ---- rows

void BeginRow(TableModel& t, u32 textLength) {
  CImport* imp = t.import;
  t.flags |= table_flag::kInRow;
  t.rowStart = textLength;
  if (!t.rows.empty()) {
    // The previous row is resolved first, because FinishRow still reads its tableProps, rowProps
    // and band count, all of which change below.
    FinishRow(t);
    if (imp) {
      imp->paraFormat = t.startParaFormat;
      imp->charFormat = t.startCharFormat;
    }
    // These restores drop the previous row's conditional parts and exceptions. The outdent and
    // table width that FinishRow worked out survive, since it writes them to the first-row copy
    // too.
    t.tableProps = t.firstRowTableProps;
    t.rowProps = t.firstRowRowProps;
    t.cellProps = t.firstRowCellProps;
  } else {
    if (imp) {
      t.startParaFormat = imp->paraFormat;
      t.startCharFormat = imp->charFormat;
    }
    // The first row saves the state left by the style and w:tblPr, before any band or conditional
    // part is applied.
    t.firstRowTableProps = t.tableProps;
    t.firstRowRowProps = t.rowProps;
    t.firstRowCellProps = t.cellProps;
  }
  t.rows.emplace_back();
  // Adding a row may move the others in memory, so the pointer is taken again, and the cell
  // pointer, which belonged to the previous row, is cleared.
  t.currentRow = &t.rows.back();
  t.currentCell = nullptr;
  t.cellsBegunInRow = 0;
  t.endedCells.clear();
  TableRow& row = *t.currentRow;

  const TableProps& tp = t.tableProps;
  RowProps& rp = t.rowProps;
  rp.look = tp.look;
  rp.fixedLayout = tp.fixedLayout;
  rp.rightToLeft = tp.rightToLeft;
  rp.columnBandSize = tp.columnBandSize;
  rp.rowBandSize = tp.rowBandSize;
  rp.indent = tp.indent;
  // Only the alignment is kept when the style's row properties gave one; the fields around it are
  // taken from the table in any case.
  if (rp.alignment < 0) rp.alignment = static_cast<i32>(tp.alignment);
  rp.borders = tp.borders;
  rp.margins = tp.margins;
  rp.shading = tp.shading;
  rp.conditionalMask = 0;

  if (!(rp.look & table_look::kNoHorizontalBands) && rp.rowBandSize > 0) {
    // With a band size of 2 the rows run band 1, band 1, band 2, band 2: the third raises the
    // count to 3, which sets it back to 1 and changes the band.
    if (++t.rowBandCount > rp.rowBandSize) {
      t.rowBandCount = 1;
      t.rowBandBit = t.rowBandBit == kBand1HorzBit ? kBand2HorzBit : kBand1HorzBit;
    }
    rp.conditionalMask |= t.rowBandBit;
  }
  if (t.rows.size() == 1) {
    row.flags |= row_flag::kFirstRow;
    if (rp.look & table_look::kFirstRow) {
      // The first row's part takes the place of the band. With the count back at 0, the next row
      // is the first of its band, so with size 1 the second row gets band 1.
      rp.conditionalMask = (rp.conditionalMask | kFirstRowBit) & ~t.rowBandBit;
      t.rowBandCount = 0;
    }
  }
  // The count comes from the scan made before reading. A table of one row is both first and last
  // and gets both bits when the look asks for them.
  if (++t.rowsBegun == t.rowCount) {
    row.flags |= row_flag::kLastRow;
    if (rp.look & table_look::kLastRow) {
      rp.conditionalMask = (rp.conditionalMask | kLastRowBit) & ~t.rowBandBit;
      t.rowBandCount = 0;
    }
  }
  const StyleDef* s = t.styleDef;
  if (!s || !s->conditional) return;
  // The whole-table part is left out because SetTableStyle has already applied it, and the
  // restored records contain it.
  const u32 m = rp.conditionalMask & (s->tblPrCondMask | s->trPrCondMask) & ~kWholeTableBit;
  for (u32 part : kConditionalPartOrder) {
    const u32 bit = kConditionalPartBits[part];
    if (!(m & bit)) continue;
    // The part is marked only when it brought a border; its other properties take effect without a
    // mark.
    if ((s->tblPrCondMask & bit) && ApplyTablePropList(t, t.tableProps, (*s->conditional)[kCondTblPr][part], part)) {
      t.tableProps.appliedParts |= bit;
    }
    if (s->trPrCondMask & bit) ApplyRowPropList(rp, (*s->conditional)[kCondTrPr][part]);
  }
}

void SetRowLook(TableModel& t, u32 look) {
  t.rowProps.look = look;
  if (look & table_look::kNoHorizontalBands) {
    t.rowBandCount = 0;
    // BeginRow set the band bit from the table's look, so it has to be taken out again. This works
    // only before the row's first cell, which copies the mask.
    t.rowProps.conditionalMask &= ~(kBand1HorzBit | kBand2HorzBit);
  }
}

// ---- cells

void BeginCell(TableModel& t, u32 textLength) {
  CImport* imp = t.import;
  t.flags |= table_flag::kInCell;
  CellProps& cp = t.cellProps;
  const RowProps& rp = t.rowProps;
  const bool first = t.cellsBegunInRow == 0;
  if (first) {
    // The cells start from the row's parts and add their column parts to them.
    cp.conditionalMask = rp.conditionalMask;
    u32* cell[4] = {&cp.margins.left, &cp.margins.top, &cp.margins.right, &cp.margins.bottom};
    const u32 row[4] = {rp.margins.left, rp.margins.top, rp.margins.right, rp.margins.bottom};
    for (u32 k = 0; k < 4; ++k) {
      // A margin given by the style's cell properties stays; only the sides still not given take
      // the row's.
      if (*cell[k] == kMarginNotGiven) *cell[k] = row[k];
    }
    // The copy is made before any column band, first-column bit or direct property, so the later
    // cells do not inherit what holds for the first one alone.
    t.firstCellProps = cp;
    t.expectedCells = t.rowRuns.empty() ? 0 : t.rowRuns.front().cellCount;
    // Vertical bands count the columns of each row from its first cell.
    t.columnBandCount = 0;
    t.columnBandBit = kBand1VertBit;
  } else {
    // This also throws away the direct properties of the cell before.
    cp = t.firstCellProps;
  }
  if (imp) {
    // Every cell begins with the same formats, so changes made in one cell's text do not run on
    // into the next.
    imp->paraFormat = t.startParaFormat;
    imp->charFormat = t.startCharFormat;
  }
  if (!t.currentRow) return;
  TableRow& row = *t.currentRow;
  row.cells.emplace_back();
  TableCell& cell = row.cells.back();
  cell.start = textLength + 1;
  // The pointer is taken after the cell is added, since the vector may have moved its cells.
  t.currentCell = &cell;
  ++t.cellsBegunInRow;
  ++t.cellsBegun;
  // The count is at least 1 by now, so an expected number of 0 means that no cell is taken for the
  // last one.
  const bool last = t.cellsBegunInRow == t.expectedCells;
  if (last) cell.flags |= cell_flag::kLastInRow;

  u32& mask = cp.conditionalMask;
  if (!(rp.look & table_look::kNoVerticalBands) && rp.columnBandSize > 0) {
    // With a band size of 1 and a first column of its own, the second cell gets band 1 and the
    // third band 2, because the first cell sets the count back to 0 below.
    if (++t.columnBandCount > rp.columnBandSize) {
      t.columnBandCount = 1;
      t.columnBandBit = t.columnBandBit == kBand1VertBit ? kBand2VertBit : kBand1VertBit;
    }
    mask |= t.columnBandBit;
  }
  if (first) {
    cell.flags |= cell_flag::kFirstInRow;
    if (rp.look & table_look::kFirstColumn) {
      mask |= kFirstColBit;
      // A corner needs both parts. The row's bits are already in the mask, so the first cell of a
      // first row gets the top left corner here.
      if (mask & kFirstRowBit) mask |= kNwCellBit;
      if (mask & kLastRowBit) mask |= kSwCellBit;
      // The first column's part replaces the band on this cell, as the first row's does in
      // BeginRow.
      mask &= ~t.columnBandBit;
      t.columnBandCount = 0;
    }
  }
  if (last && (rp.look & table_look::kLastColumn)) {
    mask |= kLastColBit;
    // A row with a single cell can reach both blocks and then carry the corners of both sides.
    if (mask & kFirstRowBit) mask |= kNeCellBit;
    if (mask & kLastRowBit) mask |= kSeCellBit;
    mask &= ~t.columnBandBit;
    t.columnBandCount = 0;
  }
  // The count is kept with the cell because FinishRow runs after the whole row is read, when the
  // table's own counter has moved on.
  cp.columnBandCount = t.columnBandCount;
  const StyleDef* s = t.styleDef;
  if (mask != 0 && s && imp) {
    if (s->conditional) {
      const u32 m = mask & s->tcPrCondMask & ~kWholeTableBit;
      for (u32 part : kConditionalPartOrder) {
        const u32 bit = kConditionalPartBits[part];
        // Each part's borders land in its own slot, and ChooseCellBorder picks among them later.
        // Of the other properties, a later part in this order overwrites an earlier one.
        if ((m & bit) && ApplyCellPropList(cp, (*s->conditional)[kCondTcPr][part], part)) cp.appliedParts |= bit;
      }
    }
    // The mask is handed over through the import, so it has to be set before the call.
    imp->cellConditionalMask = mask;
    imp->ApplyConditionalFormatting();
  }
  if (imp) {
    // Saved after the conditional formatting, so that RestoreCellFormats can bring the cell's
    // formats back later.
    t.cellParaFormat = imp->paraFormat;
    t.cellCharFormat = imp->charFormat;
  }
}

// ---- finishing a row

namespace {

// Of a conditional part's cell borders, the slot a cell's side takes: the outer side,
// or the inside one where the cell does not lie on the part's own edge.
u32 PartSlot(const TableModel& t, const CellProps& cp, u32 part, u32 side, const CellPlace& at) {
  const bool edgePart = IsColumnPart(part) || IsCorner(part);
  const RowProps& rp = t.rowProps;
  bool inside = false;
  if (side == kBorderLeft) {
    // In a vertical band of 2 columns, the first cell (count 1) takes the band's outer left and
    // inner right border, the second (count 2) the inner left and outer right one.
    inside = !(at.firstCell || edgePart || (IsColumnBand(part) && cp.columnBandCount <= 1));
  } else if (side == kBorderRight) {
    inside = !(at.lastCell || edgePart || (IsColumnBand(part) && cp.columnBandCount >= rp.columnBandSize));
  } else if (side == kBorderTop) {
    // A first or last column and a vertical band run through many rows, so their outer top border
    // belongs to the table's first row only. A horizontal band has its top where the count is 1.
    // The count is the table's current one, so the row must be resolved before another begins.
    inside = !at.firstRow && (IsColumnPart(part) || IsColumnBand(part) || (IsRowBand(part) && t.rowBandCount > 1));
  } else {
    // The last row of a band is the one whose count has reached the band size.
    inside = !at.lastRow && (IsColumnPart(part) || IsColumnBand(part) ||
                             (IsRowBand(part) && t.rowBandCount < rp.rowBandSize));
  }
  // Horizontal inner lines use the between border, vertical ones the bar border.
  return inside ? (side == kBorderTop || side == kBorderBottom ? kBorderBetween : kBorderBar) : side;
}

bool Given(const BorderSpec& b) { return b.style != kBorderNotGiven; }

}  // namespace

const BorderSpec* ChooseCellBorder(const TableModel& t, const CellProps& cp, u32 side, const CellPlace& at) {
  // A border given on the cell itself wins over everything else. The returned pointer leads into
  // the cell's record or the table, so it must be used before either changes.
  if (Given(cp.borders[side])) return &cp.borders[side];
  for (u32 part : kConditionalPartOrder) {
    const u32 bit = Bit(part);
    // A part counts only if it applies to this cell and its list really set a border. The first
    // one in order with the wanted side given decides.
    if (!(cp.conditionalMask & bit) || !(cp.appliedParts & bit)) continue;
    const BorderSpec& b = cp.partBorders[part][PartSlot(t, cp, part, side, at)];
    if (Given(b)) return &b;
  }
  // Past the parts, only the table's outline matters: a cell at the edge takes the outer side,
  // others the inner line.
  const bool outer = side == kBorderLeft    ? at.firstCell
                     : side == kBorderRight ? at.lastCell
                     : side == kBorderTop   ? at.firstRow
                                            : at.lastRow;
  const u32 slot = outer ? side : (side == kBorderTop || side == kBorderBottom ? kBorderBetween : kBorderBar);
  // The row's borders hold the table's direct ones with the row's exceptions merged in, so they
  // come before those of the style.
  if (Given(t.rowProps.borders[slot])) return &t.rowProps.borders[slot];
  const BorderSpec& whole = t.tableProps.partBorders[kWholeTableRow][slot];
  // With null the caller leaves the default format's border in place.
  return Given(whole) ? &whole : nullptr;
}

CellFormatRecord ResolveCellFormat(const TableModel& t, const CellProps& cp, const CellPlace& at, const TableCell& cell) {
  const CImport* imp = t.import;
  CellFormatRecord format = imp ? imp->defaultCellFormat : ImportDefaultCellFormat();
  // Record order of the four sides: left, top, right, bottom.
  constexpr u32 kSides[4] = {kBorderLeft, kBorderTop, kBorderRight, kBorderBottom};
  u32 widths[4] = {};
  for (u32 k = 0; k < 4; ++k) {
    const BorderSpec* b = ChooseCellBorder(t, cp, kSides[k], at);
    if (!b) continue;
    // The width is kept for the margins below and limited to 0x7FFF to fit its 16-bit field.
    widths[k] = static_cast<u32>(std::clamp(BorderWidthTwips(*b, false), 0, 0x7FFF));
    u32 colour = 0;
    // The theme colour comes first, and the border's own colour is used where it cannot be
    // resolved. An unset colour becomes automatic.
    if (!imp || !imp->ResolveThemeColor(b->themeColor, b->themeShade, b->themeTint, colour)) colour = b->colour;
    if (colour == kBorderColorUnset) colour = kColorAuto;
    format.SetU16(cell_format::kBorderWidths + 2 * k, widths[k]);
    format.SetU32(cell_format::kBorderColors + 4 * k, colour);
  }
  const u32 margins[4] = {cp.margins.left, cp.margins.top, cp.margins.right, cp.margins.bottom};
  for (u32 k = 0; k < 4; ++k) {
    // Without a given margin the default format's value stays.
    if (margins[k] == kMarginNotGiven) continue;
    u32 m = margins[k];
    // The left and right margins count from the inner edge of their borders.
    if (k == 0 || k == 2) m = m > widths[k] ? m - widths[k] : 0;
    format.SetU16(cell_format::kMargins + 2 * k, std::min<u32>(m, 0x7FFF));
  }
  const u32 shading = imp ? imp->ResolveShadingColor(cp.shading, kColorNoBackground) : kColorNoBackground;
  format.SetU32(cell_format::kShading, shading);
  // Only values up to 0xFFFFFF are real colours; larger ones are marks such as no background,
  // whose brightness would mean nothing. The range test skips a cell whose end was not set after
  // its start.
  if (shading <= 0xFFFFFF && t.story && cell.end >= cell.start) {
    const u64 r = shading & 0xFF, g = shading >> 8 & 0xFF, b = shading >> 16 & 0xFF;
    // A dark fill: runs without a colour of their own get white text.
    if ((r * 5036060 + g * 9886846 + b * 1920103) >> 24 <= 60) t.story->SetRunColorsInRange(cell.start, cell.end);
  }
  const u32 va = cp.verticalAlignment;
  format.SetU8(cell_format::kVerticalAlignment, va == kCellAlignBottom ? 2 : va == kCellAlignCenter ? 1 : 0);
  const RowProps& rp = t.rowProps;
  u8 rowFlags = cell_format::kRowFlagsImportDefault;
  // Can split and cannot split are separate bits, so one has to be cleared when the other is set;
  // the header bits work the same way.
  if (rp.cannotSplit) rowFlags = static_cast<u8>((rowFlags & ~cell_format::kRowCanSplit) | cell_format::kRowCannotSplit);
  if (rp.header) rowFlags = static_cast<u8>((rowFlags & ~cell_format::kRowNotHeader) | cell_format::kRowHeader);
  format.SetU8(cell_format::kRowFlags, rowFlags);
  if (rp.height != 0) {
    // The field takes the size without the sign, so 400 and -400 both write 400; a height of 0
    // leaves the default.
    format.SetU16(cell_format::kRowHeight, static_cast<u32>(std::min<i64>(std::abs(static_cast<i64>(rp.height)), 0xFFFF)));
  }
  return format;
}

void FinishRow(TableModel& t) {
  if (!t.currentRow) return;
  TableRow& row = *t.currentRow;
  const RowProps& rp = t.rowProps;
  // Percentages of cells count from the table's width when it is known, else from the text area.
  const i32 reference = static_cast<i32>(t.tableProps.widthTwips != 0 ? t.tableProps.widthTwips : t.referenceWidth);
  // Counted before this row's cells can append columns, so gridBefore is judged against the grid
  // as it was.
  const u32 columns = static_cast<u32>(t.grid.size());

  // Grid columns before the first cell, widened to the width before them.
  u32 running = 0;
  bool clipFirstSpan = false;
  if (rp.gridBefore > 0 && rp.gridBefore <= columns) {
    const i32 before = WidthToTwips(rp.before, static_cast<i32>(t.referenceWidth));
    i64 sum = 0;
    for (u32 c = 0; c < rp.gridBefore; ++c) sum += t.grid[c].width;
    // If 600 twips are wanted before the cells and the two skipped columns have 200 and 300, the
    // second one grows by 100.
    if (before > sum) AddGridWidth(t, rp.gridBefore - 1, static_cast<u32>(before - sum));
    running = rp.gridBefore;
  } else if (rp.gridBefore > columns) {
    // More columns are to be skipped than exist, so nothing is skipped and the first cell spans
    // the whole grid instead.
    clipFirstSpan = true;
  }

  const size_t n = row.cells.size();
  // Cells that have no ended record get the current one, so every cell has a record at its own
  // index.
  std::vector<CellProps>& props = t.endedCells;
  while (props.size() < n) props.push_back(t.cellProps);
  CellPlace at;
  at.firstRow = (row.flags & row_flag::kFirstRow) != 0;
  at.lastRow = (row.flags & row_flag::kLastRow) != 0;
  for (size_t i = 0; i < n; ++i) {
    TableCell& cell = row.cells[i];
    CellProps& cp = props[i];
    at.firstCell = i == 0;
    at.lastCell = i + 1 == n;
    // The first row has nothing above to continue, the first cell nothing before it, and the last
    // cell nothing after it to absorb. Such bits are dropped before they reach the cell.
    if (at.firstRow) cp.mergeFlags &= ~cell_flag::kVerticalContinue;
    if (at.firstCell) cp.mergeFlags &= ~cell_flag::kHorizontalContinue;
    if (at.lastCell) cp.mergeFlags &= ~cell_flag::kHorizontalRestart;
    cell.flags = (cell.flags & ~cell_flag::kMergeBits) | (cp.mergeFlags & cell_flag::kMergeBits);
    row.flags |= cell.flags;
    if (at.firstCell && clipFirstSpan) cp.gridSpan = columns;
    // The width is stored as given, since the second pass below needs it again after all cells are
    // placed.
    cell.preferredWidthType = cp.width.type;
    cell.preferredWidth = cp.width.value;
    // The index counts from 1, so 0 can stand for no format.
    cell.cellFormat = static_cast<u16>(AddUniqueCellFormat(t.cellFormats, ResolveCellFormat(t, cp, at, cell), false));
    if (rp.cannotSplit) row.flags |= row_flag::kCannotSplit;
    if (rp.header) row.flags |= row_flag::kHeader;
    const i32 preferred = WidthToTwips(cp.width, reference);
    // Each cell begins at the end column of the one before, which makes running the link between
    // them.
    running = PlaceCellInGrid(t, cell, running, cp.gridSpan, static_cast<u32>(std::max(preferred, 0)));
  }

  // A preferred width wider than its columns (a horizontal group's all) widens the last.
  for (size_t i = 0; i < n; ++i) {
    const TableCell& cell = row.cells[i];
    const i32 preferred = WidthToTwips(TableWidth{cell.preferredWidthType, cell.preferredWidth}, reference);
    if (preferred <= 0) continue;
    u32 endColumn = cell.width;  // the end grid column until layout
    if (cell.flags & cell_flag::kHorizontalRestart) {
      // The group ends where its last continue cell ends. A restart cell over columns 0 and 1,
      // followed by a continue cell over column 2, is measured over all three.
      for (size_t j = i + 1; j < n && (row.cells[j].flags & cell_flag::kHorizontalContinue); ++j) {
        endColumn = row.cells[j].width;
      }
    }
    endColumn = std::min<u32>(endColumn, static_cast<u32>(t.grid.size()));
    if (endColumn <= cell.left) continue;
    i64 sum = 0;
    for (u32 c = cell.left; c < endColumn; ++c) sum += t.grid[c].width;
    // With 3000 twips wanted and 2600 present, the last column grows by 400. If that exceeds the
    // table width, AddGridWidth scales the whole grid back.
    if (preferred > sum) AddGridWidth(t, endColumn - 1, static_cast<u32>(preferred - sum));
  }

  // Placement: the alignment, and the left offset of a leading row.
  row.alignment = rp.alignment;
  row.rightToLeft = rp.rightToLeft;
  const bool rtl = rp.rightToLeft != 0;
  const i32 a = rp.alignment;
  auto is = [a](u32 word) { return a == static_cast<i32>(word); };
  const bool leading = ((is(kTableAlignLeft) || is(kTableAlignStart)) && !rtl) || ((is(kTableAlignEnd) || is(kTableAlignRight)) && rtl);
  // An indent may be negative (the table stands out into the margin): it is read as
  // signed twips.
  const i32 signedIndent = static_cast<i32>(rp.indent);
  row.rightIndent = rtl && signedIndent >= 1 ? static_cast<u32>(signedIndent) : 0;
  if (leading) {
    const i32 indent = rtl ? 0 : signedIndent;
    // A nested table starts at its indent alone; the outdent is for tables lying in the story's
    // own text.
    if (t.parent) {
      row.leftOffset = indent;
    } else {
      // Worked out once, from the first row that is leading and has a cell, so that later rows
      // line up with it whatever their margins.
      if (t.tableProps.outdent < 0 && n > 0) {
        // The first cell's text lines up with the text outside the table.
        const u32 margin = props[0].margins.left == kMarginNotGiven ? 0 : props[0].margins.left;
        i32 outdent = static_cast<i32>(std::min<u32>(margin, 0x7FFFFFFF));
        if (t.import && (t.import->importFlags & import_flag::kCompatibilityB) && row.cells[0].cellFormat != 0) {
          // The record's first border width is the left one, and half of it is used when it is
          // larger than the margin.
          const CellFormatRecord& f = t.cellFormats[row.cells[0].cellFormat - 1u];
          outdent = std::max(outdent, static_cast<i32>(f.U16(cell_format::kBorderWidths) / 2));
        }
        // Written to both records, because the next BeginRow restores tableProps from the copy and
        // would lose it.
        t.tableProps.outdent = t.firstRowTableProps.outdent = outdent;
      }
      // With an indent of 0 and a margin of 108, the row begins 108 twips left of the text. An
      // outdent not yet worked out counts as 0.
      row.leftOffset = indent - std::max(t.tableProps.outdent, 0);
    }
  }

  // A table without a width takes the grid's total after its first finished row. From then on it
  // is the limit in AddGridWidth, so wider cells in later rows shift the columns but no longer
  // widen the table; hence it comes after all widening.
  if (t.tableProps.widthTwips == 0) t.tableProps.widthTwips = t.firstRowTableProps.widthTwips = t.gridTotal;
  t.flags |= row.flags;
  t.endedCells.clear();
}

// ---- the walk: w:tbl, w:tr and w:tc as block content

bool CImport::BeginTableElement() {
  if (InCommentMode()) {
    // In comment mode the rows and cells are only walked down to their content. No table is
    // opened, so the plain restore handler is used and OnTableEnd does not run.
    InstallChildHandlers(AsChildHandler(&CImport::OnTableChild), &SaxReadingCore::RestoreParentHandler);
    return true;
  }
  story->nestedTableEnd = 0;
  if (!BeginTable(story->TextLength())) return false;
  // Counted only once the table is really open; a refused one returns before this and gets no end
  // handler.
  ++tableNesting;
  InstallChildHandlers(AsChildHandler(&CImport::OnTableChild), AsEndHandler(&CImport::OnTableEnd));
  return true;
}

namespace {

// What a table holds around its rows and a row around its cells: w:customXmlPr is
// passed over, content controls and custom markup are transparent (their rows or cells
// count as the table's or the row's own), anything else may be a revision marker.
void OnTableMarkup(CImport& imp, const ElementFrame& f) {
  if (IsWord(f) && f.elementRow == Row(u"customXmlPr")) {
    imp.eventFlags |= kEventConsumed;
  } else if (IsWord(f) && (f.elementRow == kRowSdt || f.elementRow == Row(u"customXml"))) {
    imp.PassContainerOn(true);
  } else {
    imp.OnRevisionMarker();
  }
}

}  // namespace

void CImport::OnTableContent() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && f.elementRow == Row(u"tr")) {
    eventFlags |= kEventConsumed;
    TableModel* t = ReadingTable();
    if (InCommentMode() || !t) {
      // Without a table the row is still walked, so the content of its cells is reached.
      InstallChildHandlers(AsChildHandler(&CImport::OnRowChild), &SaxReadingCore::RestoreParentHandler);
      return;
    }
    // The row begins before its children are read, so that w:tblPrEx and w:trPr change the records
    // of this row and not of the one before.
    BeginRow(*t, story->TextLength());
    InstallChildHandlers(AsChildHandler(&CImport::OnRowChild), AsEndHandler(&CImport::OnRowEnd));
  } else {
    OnTableMarkup(*this, f);
  }
}

void CImport::OnRowContent() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && f.elementRow == Row(u"tc")) {
    eventFlags |= kEventConsumed;
    TableModel* t = ReadingTable();
    if (InCommentMode() || !t) {
      InstallChildHandlers(AsChildHandler(&CImport::OnCellChild), &SaxReadingCore::RestoreParentHandler);
      return;
    }
    story->formulaFieldId = 0;
    // The cell has to exist before w:tcPr is read, as the properties go into the record BeginCell
    // has just reset and the extension writes to the current cell.
    BeginCell(*t, story->TextLength());
    InstallChildHandlers(AsChildHandler(&CImport::OnCellChild), AsEndHandler(&CImport::OnCellEnd));
  } else {
    OnTableMarkup(*this, f);
  }
}

}  // namespace qo
