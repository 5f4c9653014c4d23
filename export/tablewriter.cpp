// Table writing: opens and closes the tables the table model loaded for the block while
// the story writer walks its paragraphs, and writes w:tbl with w:tblPr and w:tblGrid,
// each w:tr with w:trPr and each w:tc with w:tcPr and the cell extension zv26:tcPr.
#include <algorithm>
#include <array>
#include <tuple>

#include "export/exporter.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

const char16_t* const kW = NamespaceTable[kNsW].uri;
const char16_t* const kZv26 = NamespaceTable[kNsZv26].uri;

// CETable::rowRevision bits.
constexpr u32 kRowInserted = 1;
constexpr u32 kRowDeleted = 2;

// The sides of a cell format, in its own order (left, top, right, bottom).
enum FormatSide : u32 { kFormatLeft, kFormatTop, kFormatRight, kFormatBottom };

DomNode* Child(DomNode* parent, u32 row) { return AppendElement(parent, row, u"w", kW); }

void SetDxa(DomNode* e, i32 twips) {
  SetAttributeInt(*e->element, u"w:w", twips);
  SetAttribute(*e->element, u"w:type", u"dxa");
}

i32 BorderTwips(const CellFormatRecord& f, u32 side) {
  return static_cast<i16>(f.U16(cell_format::kBorderWidths + 2 * side));
}
i32 MarginTwips(const CellFormatRecord& f, u32 side) {
  return static_cast<i16>(f.U16(cell_format::kMargins + 2 * side));
}
u32 BorderColour(const CellFormatRecord& f, u32 side) { return f.U32(cell_format::kBorderColors + 4 * side); }

// A cell's margins in the table's order (top, left, bottom, right): the host keeps the
// side margins less the border, the markup with it.
std::array<i32, 4> CellMargins(const CellFormatRecord& f) {
  return {MarginTwips(f, kFormatTop), BorderTwips(f, kFormatLeft) + MarginTwips(f, kFormatLeft),
          MarginTwips(f, kFormatBottom), BorderTwips(f, kFormatRight) + MarginTwips(f, kFormatRight)};
}

// The parent of the nearest element of that row at or above node; node when none is.
DomNode* Above(DomNode* node, u32 row) {
  for (DomNode* n = node; n; n = n->parent)
    if (n->elementId == row) return n->parent;
  return node;
}

bool EndsWithParagraph(const DomNode* cell) { return cell->lastChild && cell->lastChild->elementId == ElementRow(u"p"); }

bool HoldsText(const ExportCell& c) { return c.start <= c.end; }

const CellFormatRecord* FormatOf(const exp::CETable& t, const ExportCell& c) {
  return c.format >= 1 && c.format <= t.formats.size() ? &t.Format(c) : nullptr;
}

// The grid columns of a wider grid that a cell covers, from its span in its own grid.
u32 SpanIn(const std::vector<u32>& grid, const exp::CETable& t, const ExportCell& c) {
  const auto own = std::lower_bound(t.grid.begin(), t.grid.end(), c.left);
  const size_t to = static_cast<size_t>(own - t.grid.begin()) + c.gridSpan;
  if (c.gridSpan == 0 || own == t.grid.end() || *own != c.left || to >= t.grid.size()) return c.gridSpan;
  return static_cast<u32>(std::lower_bound(grid.begin(), grid.end(), t.grid[to]) -
                          std::lower_bound(grid.begin(), grid.end(), c.left));
}

}  // namespace

i32 CExport::CellTextWidth() const {
  if (!currentTable || !currentTable->currentCell) return 0;
  const ExportCell& c = *currentTable->currentCell;
  const CellFormatRecord* f = FormatOf(*currentTable, c);
  if (!f) return static_cast<i32>(c.width);
  const std::array<i32, 4> m = CellMargins(*f);
  return static_cast<i32>(c.width) - m[kMarginLeft] - m[kMarginRight];
}

void CExport::OpenTables() {
  CBlockReader& r = *blockReader;
  for (;;) {
    const u32 level = tableLevel + 1;
    exp::CETable* t = level < openTables.size() ? openTables[level] : nullptr;
    if (!t || t->cells.empty()) return;
    const u32 first = t->firstPosition;
    // A table behind the position cannot open any more; it waits like one further on.
    if (first > paragraphEnd || first < paragraphStart || first < position) {
      if (first <= cellEnd) nextTableStart = first;
      return;
    }
    nextTableStart = first;
    cellEnd = t->cells.front().end;
    if (first != position) {
      // The paragraph's text before the table is written first; the story writer comes
      // back for the rest. A line break right before the table would only add a line.
      flags |= kExportTableSplit;
      paragraphEnd = first;
      if (first >= 2 && first - 2 < r.charCount + 1u && r.text[first - 2] == host_char::kLineBreak)
        skipBreakPosition = first - 1;
      return;
    }
    tableLevel = level;
    currentTable = t;
    nextTableStart = 0;
    t->rowIndex = 0;
    t->columnIndex = 0;
    t->rowBegin = t->currentCell = t->cells.data();
    WriteTableProperties();
    // A first cell without text of its own takes no paragraph: it is closed at once,
    // and the paragraph keeps its style for the cell it goes to.
    if (!HoldsText(*t->currentCell) || t->currentCell->end < position) {
      const u32 style = currentStyle;
      WriteStyledEmptyParagraph(currentParent);
      AdvanceTableCell();
      currentStyle = style;
    }
  }
}

void CExport::WriteTableProperties() {
  exp::CETable* t = currentTable;
  if (!currentParent || !t) return;
  if (tableRuns.size() <= tableLevel) tableRuns.resize(tableLevel + 1);
  TableRun& run = tableRuns[tableLevel];
  run.head = run.last = t;
  run.grid.clear();
  // The boundaries the written cells show: a cell merged into the one before it has an
  // edge of its own in the host (an even share of the merged width) that no cell shows.
  auto addGrid = [&](const exp::CETable& x) {
    for (u32 r = 0; r < x.rows; ++r) {
      const ExportCell* row = &x.cells[static_cast<size_t>(r) * x.columns];
      for (u32 k = 0; k < x.columns; ++k)
        if (!(row[k].marks & cell_mark::kMergedWithPrevious)) run.grid.push_back(row[k].left);
      run.grid.push_back(row[x.columns - 1].left + row[x.columns - 1].width);
    }
  };
  addGrid(*t);
  // A section break between two tables keeps them apart.
  auto breakAt = [&](u32 p) {
    if (storyKind != kExportStoryMain) return false;
    for (const auto& e : sectionEntries)
      if (e[2] == p) return true;
    return false;
  };
  while ((run.last->flags & kTableAdjoinsNext) && run.last->nextSibling &&
         (run.last->nextSibling->flags & kTableAdjoinsPrevious) && !run.last->nextSibling->cells.empty() &&
         !breakAt(run.last->lastPosition)) {
    run.last = run.last->nextSibling;
    addGrid(*run.last);
  }
  std::sort(run.grid.begin(), run.grid.end());
  run.grid.erase(std::unique(run.grid.begin(), run.grid.end()), run.grid.end());

  // A block control around the whole table stands at the level the table stands at.
  if (IsStoredSdtDue(sdt_scope::kBlock, tableLevel - 1))
    if (DomNode* content = OpenStoredSdt(currentParent)) currentParent = content;
  DomNode* tbl = Child(currentParent, ElementRow(u"tbl"));
  currentParent = tbl;
  DomNode* tblPr = Child(tbl, ElementRow(u"tblPr"));
  DomNode* width = Child(tblPr, ElementRow(u"tblW"));
  SetAttributeInt(*width->element, u"w:w", 0);
  SetAttribute(*width->element, u"w:type", u"auto");
  SetAttribute(*Child(tblPr, ElementRow(u"jc"))->element, u"w:val", u"left");
  SetDxa(Child(tblPr, ElementRow(u"tblInd")), run.grid.empty() ? 0 : static_cast<i32>(run.grid.front()));

  constexpr u32 kBorderRows[] = {ElementRow(u"top"),    ElementRow(u"left"),    ElementRow(u"bottom"),
                                 ElementRow(u"right"),  ElementRow(u"insideH"), ElementRow(u"insideV")};
  static_assert(std::size(kBorderRows) == std::tuple_size_v<decltype(t->borderWidth)>);
  DomNode* borders = Child(tblPr, ElementRow(u"tblBorders"));
  for (u32 k = 0; k < std::size(kBorderRows); ++k) {
    DomNode* e = Child(borders, kBorderRows[k]);
    if (t->borderWidth[k] > 0) {
      SetAttribute(*e->element, u"w:val", u"single");
      SetAttributeUInt(*e->element, u"w:sz", t->borderWidth[k]);
      SetAttributeUInt(*e->element, u"w:space", 0);
      SetAttribute(*e->element, u"w:color", FormatColor(t->borderColor[k]));
    } else {
      SetAttribute(*e->element, u"w:val", u"none");
    }
  }
  SetAttribute(*Child(tblPr, ElementRow(u"tblLayout"))->element, u"w:type", u"fixed");
  DomNode* margins = Child(tblPr, ElementRow(u"tblCellMar"));
  for (u32 k = 0; k < t->cellMargin.size(); ++k) SetDxa(Child(margins, kBorderRows[k]), static_cast<i32>(t->cellMargin[k]));

  DomNode* grid = Child(tbl, ElementRow(u"tblGrid"));
  for (size_t k = 1; k < run.grid.size(); ++k)
    SetAttributeUInt(*Child(grid, ElementRow(u"gridCol"))->element, u"w:w", run.grid[k] - run.grid[k - 1]);
  WriteTableRow();
}

bool CExport::ReadRowRevision() {
  exp::CETable* t = currentTable;
  if (!t || !t->rowBegin) return false;
  t->rowRevision = 0;
  t->rowInsertAuthor = t->rowDeleteAuthor = 0;
  t->rowInsertDate = t->rowDeleteDate = 0;
  const CBlockReader& r = *blockReader;
  const u8* rec = r.Section(kSecRangeRecords);
  if (!rec) return false;
  // A range counts the characters before it: it holds the row when it starts at or
  // before the row's first character and ends at or after its last.
  const i64 rowStart = t->rowBegin->start;
  const i64 rowEnd = t->rowBegin[t->columns - 1].end;
  // A nested row's range lies inside the parent's current cell.
  i64 floor = 0;
  if (t->parent && t->parent->level != 0 && t->parent->currentCell) floor = i64{t->parent->currentCell->start} - 1;
  bool applied = false;
  for (u32 i = 0; i < r.rangeRecordCount; ++i, rec += block_range_record::kSize) {
    const i64 start = LoadU32(rec + block_range_record::kStart);
    if (start > rowStart - 1) break;
    const i64 end = LoadU32(rec + block_range_record::kEnd);
    if (start < floor || end < rowEnd) continue;
    const u16 f = LoadU16(rec + block_range_record::kFlags);
    const u32 author = (f & (kRevisionInsertion | kRevisionDeletion))
                           ? AuthorNumber(r, LoadU16(rec + block_range_record::kNameIndex))
                           : 0;
    const u64 date = LoadU64(rec + block_range_record::kDate);
    if (f & kRevisionInsertion) {
      t->rowRevision = kRowInserted;
      t->rowInsertAuthor = author;
      t->rowInsertDate = date;
      t->rowDeleteAuthor = 0;
      t->rowDeleteDate = 0;
      applied = true;
    } else if (f & kRevisionDeletion) {
      t->rowRevision |= kRowDeleted;
      t->rowDeleteAuthor = author;
      t->rowDeleteDate = date;
      applied = true;
    }
  }
  return applied;
}

void CExport::WriteTableRow() {
  exp::CETable* t = currentTable;
  if (!currentParent || !t || !t->rowBegin) return;
  ReadRowRevision();
  const ExportCell* row = t->rowBegin;
  i32 height = 0;
  u32 rowFlags = 0;
  for (u32 k = 0; k < t->columns; ++k) {
    if (const CellFormatRecord* f = FormatOf(*t, row[k])) {
      height = std::max<i32>(height, static_cast<i16>(f->U16(cell_format::kRowHeight)));
      rowFlags |= f->U8(cell_format::kRowFlags);
    }
  }
  const std::vector<u32>& grid = tableLevel < tableRuns.size() ? tableRuns[tableLevel].grid : t->grid;
  const u32 left = row[0].left;
  const u32 right = row[t->columns - 1].left + row[t->columns - 1].width;
  const u32 gridBefore = static_cast<u32>(std::lower_bound(grid.begin(), grid.end(), left) - grid.begin());
  const u32 gridAfter = static_cast<u32>(grid.end() - std::upper_bound(grid.begin(), grid.end(), right));

  if (IsStoredSdtDue(sdt_scope::kRow, tableLevel))
    if (DomNode* content = OpenStoredSdt(currentParent)) currentParent = content;
  DomNode* tr = Child(currentParent, ElementRow(u"tr"));
  currentParent = tr;
  DomNode* trPr = Child(tr, ElementRow(u"trPr"));
  if (rowFlags & cell_format::kRowCannotSplit) Child(trPr, ElementRow(u"cantSplit"));
  if (rowFlags & cell_format::kRowHeader) Child(trPr, ElementRow(u"tblHeader"));
  if (gridBefore > 0) {
    SetAttributeUInt(*Child(trPr, ElementRow(u"gridBefore"))->element, u"w:val", gridBefore);
    SetDxa(Child(trPr, ElementRow(u"wBefore")), static_cast<i32>(left - grid.front()));
  }
  if (gridAfter > 0) {
    SetAttributeUInt(*Child(trPr, ElementRow(u"gridAfter"))->element, u"w:val", gridAfter);
    SetDxa(Child(trPr, ElementRow(u"wAfter")), static_cast<i32>(grid.back() - right));
  }
  if (height >= 1) {
    DomNode* h = Child(trPr, ElementRow(u"trHeight"));
    SetAttributeInt(*h->element, u"w:val", height);
    SetAttribute(*h->element, u"w:hRule", u"atLeast");
  }
  // The revision marks close the row's properties: they follow the choice group.
  if (t->rowRevision & kRowInserted)
    AppendRevisionElement(trPr, ElementRow(u"ins"), t->rowInsertAuthor, t->rowInsertDate);
  if (t->rowRevision & kRowDeleted)
    AppendRevisionElement(trPr, ElementRow(u"del"), t->rowDeleteAuthor, t->rowDeleteDate);
  t->rowRevision = 0;
  t->rowInsertAuthor = t->rowDeleteAuthor = 0;
  t->rowInsertDate = t->rowDeleteDate = 0;
  DiscardIfEmpty(trPr);
  WriteTableCell();
}

void CExport::WriteTableCell() {
  exp::CETable* t = currentTable;
  flags |= kExportCellOpen;
  if (!currentParent || !t || !t->currentCell) return;
  const ExportCell& c = *t->currentCell;
  // The cell is compared with the table properties of the w:tbl it is written in.
  const TableRun* run = tableLevel < tableRuns.size() && tableRuns[tableLevel].head ? &tableRuns[tableLevel] : nullptr;
  const exp::CETable& d = run ? *run->head : *t;
  const u32 span = run ? SpanIn(run->grid, *t, c) : c.gridSpan;
  if (HoldsText(c) && IsStoredSdtDue(sdt_scope::kCell, tableLevel))
    if (DomNode* content = OpenStoredSdt(currentParent)) currentParent = content;
  DomNode* tc = Child(currentParent, ElementRow(u"tc"));
  currentParent = tc;
  DomNode* tcPr = Child(tc, ElementRow(u"tcPr"));
  SetDxa(Child(tcPr, ElementRow(u"tcW")), static_cast<i32>(c.width));
  if (span != 1) SetAttributeUInt(*Child(tcPr, ElementRow(u"gridSpan"))->element, u"w:val", span);
  constexpr u16 kVerticalMarks = cell_mark::kContinuedBelow | cell_mark::kMergedWithAbove;
  if (c.marks & kVerticalMarks)
    SetAttribute(*Child(tcPr, ElementRow(u"vMerge"))->element, u"w:val",
                 (c.marks & kVerticalMarks) == cell_mark::kContinuedBelow ? u"restart" : u"continue");

  const CellFormatRecord* f = FormatOf(*t, c);
  if (f) {
    const u32 row = t->rowIndex, column = t->columnIndex;
    const bool firstRow = row == 0 && t == &d;
    const exp::CETable& lastTable = run ? *run->last : *t;
    const bool lastRow = row + 1 >= t->rows && t == &lastTable;
    // The cell's group of cells merged with the next ends at the row's last cell.
    u32 groupEnd = column;
    while (groupEnd + 1 < t->columns && (t->rowBegin[groupEnd].marks & cell_mark::kMergedWithNext) &&
           (t->rowBegin[groupEnd + 1].marks & cell_mark::kMergedWithPrevious))
      ++groupEnd;
    struct Side {
      u32 row;
      u32 formatSide;
      u32 tableSide;
      bool always;
    };
    const Side sides[] = {
        {ElementRow(u"top"), kFormatTop, firstRow ? kTableTop : kTableInsideH,
         firstRow && (d.flags & kTableAdjoinsPrevious)},
        {ElementRow(u"left"), kFormatLeft, column == 0 ? kTableLeft : kTableInsideV, false},
        {ElementRow(u"bottom"), kFormatBottom, lastRow ? kTableBottom : kTableInsideH,
         lastRow && (lastTable.flags & kTableAdjoinsNext)},
        {ElementRow(u"right"), kFormatRight, groupEnd + 1 >= t->columns ? kTableRight : kTableInsideV, false},
    };
    DomNode* borders = nullptr;
    for (const Side& s : sides) {
      const i32 twips = BorderTwips(*f, s.formatSide);
      const u32 width = twips > 0 ? TwipsToEighthPoints(static_cast<u32>(twips)) : 0;
      const u32 colour = twips > 0 ? BorderColour(*f, s.formatSide) : 0;
      if (!s.always && width == d.borderWidth[s.tableSide] && colour == d.borderColor[s.tableSide]) continue;
      if (!borders) borders = Child(tcPr, ElementRow(u"tcBorders"));
      DomNode* e = Child(borders, s.row);
      if (width > 0) {
        SetAttribute(*e->element, u"w:val", u"single");
        SetAttributeUInt(*e->element, u"w:sz", width);
        SetAttributeUInt(*e->element, u"w:space", 0);
        SetAttribute(*e->element, u"w:color", FormatColor(colour));
      } else {
        SetAttribute(*e->element, u"w:val", u"nil");
      }
    }

    WriteShading(tcPr, f->U32(cell_format::kShading));

    const std::array<i32, 4> margins = CellMargins(*f);
    constexpr u32 kMarginRows[] = {ElementRow(u"top"), ElementRow(u"left"), ElementRow(u"bottom"), ElementRow(u"right")};
    DomNode* tcMar = nullptr;
    for (u32 k = 0; k < margins.size(); ++k) {
      if (margins[k] == static_cast<i32>(d.cellMargin[k])) continue;
      if (!tcMar) tcMar = Child(tcPr, ElementRow(u"tcMar"));
      SetDxa(Child(tcMar, kMarginRows[k]), margins[k]);
    }

    constexpr std::u16string_view kAlignments[] = {u"top", u"center", u"bottom"};
    const u8 alignment = f->U8(cell_format::kVerticalAlignment);
    if (alignment < std::size(kAlignments))
      SetAttribute(*Child(tcPr, ElementRow(u"vAlign"))->element, u"w:val", kAlignments[alignment]);
  }

  // The program's own cell data: the cell's name, its formula, its number format and
  // the type of its value, read back by the import.
  const u16 nameIndex = LoadU16(c.extension.data() + host_table_cell_ext::kCellName);
  const u16 formatIndex = LoadU16(c.extension.data() + host_table_cell_ext::kNumberFormat);
  const u8 valueType = c.extension[host_table_cell_ext::kCellType];
  if (nameIndex || c.name || formatIndex || valueType) {
    DomNode* ext = AppendElement(tcPr, ElementRow(u"tcPr"), u"zv26", kZv26);
    std::u16string text;
    const std::pair<u32, u16> texts[] = {
        {ElementRow(u"name"), nameIndex}, {ElementRow(u"f"), c.name}, {ElementRow(u"numFmt"), formatIndex}};
    for (const auto& [row, index] : texts) {
      if (index == 0 || !blockReader->GetName(index, text)) continue;
      DomNode* e = AppendElement(ext, row, u"zv26", kZv26);
      SetAttribute(*e->element, u"xml:space", u"preserve");
      AppendText(e, text);
    }
    if (valueType) SetAttributeUInt(*AppendElement(ext, ElementRow(u"t"), u"zv26", kZv26)->element, u"zv26:val", valueType);
  }
}

u32 CExport::AdvanceTableCell() {
  u32 closed = 0;
  bool closeCell = true;  // false in the pass after a cell its neighbour's span covers
  while (exp::CETable* t = currentTable) {
    if (closeCell) {
      // Every cell ends with a paragraph, also one the text never reached.
      DomNode* tc = currentParent;
      while (tc && tc->elementId != ElementRow(u"tc")) tc = tc->parent;
      if (tc && !EndsWithParagraph(tc)) {
        currentParent = tc;
        WriteStyledEmptyParagraph(tc);
      }
      currentParent = Above(currentParent, ElementRow(u"tc"));
      flags &= ~kExportCellOpen;
      if (IsStoredSdtOpen(sdt_scope::kCell) && sdtDepth == tableLevel) CloseStoredSdt();
    }
    closeCell = true;

    if (t->columnIndex + 1 < t->columns) {
      ++t->columnIndex;
      t->currentCell = t->rowBegin + t->columnIndex;
      cellEnd = t->currentCell->end;
      const u16 marks = t->currentCell->marks;
      if (marks & cell_mark::kMergedWithPrevious) {
        closeCell = false;
        continue;
      }
      WriteTableCell();
      // A merged cell, and a cell whose text lies behind the position, hold no paragraph
      // of their own.
      const bool empty = (marks & (cell_mark::kMergedWithAbove | cell_mark::kFirstRowMergeUp)) ||
                         !HoldsText(*t->currentCell) || t->currentCell->end < position;
      if (empty) {
        WriteStyledEmptyParagraph(currentParent);
        continue;
      }
      break;
    }

    currentParent = Above(currentParent, ElementRow(u"tr"));
    if (IsStoredSdtOpen(sdt_scope::kRow) && sdtDepth == tableLevel) CloseStoredSdt();
    WriteDueBlockMarkers(currentParent);
    t->columnIndex = t->columns;
    ++t->rowIndex;
    if (t->rowIndex < t->rows) {
      t->columnIndex = 0;
      t->rowBegin = t->currentCell = &t->Cell(t->rowIndex, 0);
      cellEnd = t->currentCell->end;
      WriteTableRow();
      const u16 marks = t->currentCell->marks;
      const bool empty = (marks & (cell_mark::kMergedWithAbove | cell_mark::kMergedWithPrevious)) ||
                         !HoldsText(*t->currentCell) || t->currentCell->end < position;
      if (empty) {
        WriteStyledEmptyParagraph(currentParent);
        continue;
      }
      break;
    }

    // The host table ends; the w:tbl goes on with the next one when they are joined.
    const bool joined = tableLevel < tableRuns.size() && tableRuns[tableLevel].last != t && t->nextSibling;
    if (!joined) {
      closed = 1;
      currentParent = Above(currentParent, ElementRow(u"tbl"));
      if (IsStoredSdtOpen(sdt_scope::kBlock) && sdtEnd <= paragraphEnd && sdtDepth + 1 == tableLevel) CloseStoredSdt();
    }
    WriteDueBlockMarkers(currentParent);
    exp::CETable* next = t->nextSibling;
    for (u32 k = tableLevel; k < openTables.size(); ++k) {
      openTables[k] = next;
      next = next ? next->firstChild : nullptr;
    }
    if (joined) {
      exp::CETable* n = t->nextSibling;
      currentTable = n;
      n->rowIndex = n->columnIndex = 0;
      n->rowBegin = n->currentCell = n->cells.data();
      cellEnd = n->currentCell->end;
      WriteTableRow();
      const u16 marks = n->currentCell->marks;
      if ((marks & (cell_mark::kMergedWithAbove | cell_mark::kFirstRowMergeUp)) || !HoldsText(*n->currentCell) ||
          n->currentCell->end < position) {
        WriteStyledEmptyParagraph(currentParent);
        continue;
      }
      break;
    }
    --tableLevel;
    if (tableLevel == 0) {
      currentTable = nullptr;
      cellEnd = 0;
      nextTableStart = t->nextSibling ? t->nextSibling->firstPosition : 0;
      return closed;
    }
    currentTable = tableLevel < openTables.size() ? openTables[tableLevel] : t->parent;
    if (!currentTable || !currentTable->currentCell) {
      currentTable = nullptr;
      tableLevel = 0;
      cellEnd = 0;
      return closed;
    }
    // Back in the parent's cell, which is still open.
    flags |= kExportCellOpen;
    cellEnd = currentTable->currentCell->end;
    if (cellEnd >= position) break;
    // The parent's cell ends right after the nested table.
    DomNode* p = nullptr;
    DomNode* pPr = nullptr;
    const StyleTableEntry* style = StyleEntry(currentStyle);
    WriteSizedParagraph(currentParent, &p, &pPr, LoadI16(currentCharFormat.data() + host_char_format::kHeight),
                        style ? LoadI16(style->charFormat.data() + host_char_format::kHeight) : -240);
  }

  if (cellEnd != 0 && tableLevel + 1 < openTables.size()) {
    const exp::CETable* waiting = openTables[tableLevel + 1];
    if (waiting && waiting->firstPosition <= cellEnd) nextTableStart = waiting->firstPosition;
  }
  return closed;
}

void CExport::CloseOpenTables() {
  while (tableLevel != 0 && currentTable) {
    exp::CETable* t = currentTable;
    // Past the last cell of the last row, so that the next pass closes the table, and
    // with it the w:tbl.
    if (tableLevel < tableRuns.size()) tableRuns[tableLevel].last = t;
    t->rowIndex = t->rows;
    t->columnIndex = t->columns;
    AdvanceTableCell();
    if (currentTable == t) break;
  }
  tableLevel = 0;
  currentTable = nullptr;
  flags &= ~kExportCellOpen;
}

}  // namespace qo
