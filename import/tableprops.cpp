// Reads the property elements of tables in the text (w:tblPr, w:tblGrid, w:tblPrEx,
// w:trPr, w:tcPr and the cell extension zv26:tcPr) into the records of the table being
// read, and walks w:tbl, w:tr and w:tc down to the cells' block content.
#include <algorithm>

#include "foundation/keywords.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/parawords.h"
#include "import/import.h"
#include "import/propertylists.h"
#include "import/tablemodel.h"
#include "markup/corenames.h"
#include "markup/measures.h"

namespace qo {

namespace {

// The lookup runs at compile time, so the handlers compare the element row with constants.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsWord(const ElementFrame& f) { return IsWordNamespace(f.namespaceRow); }

}  // namespace

// ---- the table being read

TableModel* CImport::ReadingTable() const { return story ? CurrentTable(story->tables) : nullptr; }

bool CImport::InCommentMode() const { return (importFlags & import_flag::kCommentMode) != 0; }

// ---- w:tbl

void CImport::OnTableChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && (f.elementRow == Row(u"tblPr") || f.elementRow == Row(u"tblGrid"))) {
    // The element counts as consumed even when nothing will read it, in comment mode or without an
    // open table; then no child handler is installed and its properties have no effect.
    eventFlags |= kEventConsumed;
    if (InCommentMode() || !ReadingTable()) return;
    InstallChildHandlers(AsChildHandler(f.elementRow == Row(u"tblPr") ? &CImport::OnTablePropChild
                                                                        : &CImport::OnTableGridChild),
                         &SaxReadingCore::RestoreParentHandler);
    return;
  }
  OnTableContent();
}

// ---- w:tblPr

void CImport::OnTablePropChild() {
  const ElementFrame& f = CurrentFrame();
  TableModel* t = ReadingTable();
  if (!IsWord(f) || !t) return;
  TableProps& p = t->tableProps;
  const i32 row = f.elementRow;
  // SetTableStyle writes the style's lists straight into the table's working records, so
  // properties read after this element override the style. A missing value gives style 0, which
  // clears it.
  if (row == Row(u"tblStyle")) {
    u32 style = 0;
    if (FindValIn(kWordTransitional, kWordStrict)) style = FindStyleById(attributeCursor.value);
    SetTableStyle(*t, style);
  } else if (row == Row(u"tblW")) {
    ReadUsableWidth(p.width);
    // A percentage is taken of the reference width; a negative result counts as 0, which stands
    // for no known table width.
    p.widthTwips = static_cast<u32>(std::max(0, WidthToTwips(p.width, static_cast<i32>(t->referenceWidth))));
  } else if (row == Row(u"jc")) {
    const i32 jc = ReadTableAlignment();
    // An unknown or missing word leaves the alignment as it was, which may be the style's.
    if (jc >= 0) p.alignment = static_cast<u32>(jc);
  } else if (row == Row(u"tblInd")) {
    p.indent = ReadDxaWidth();
  } else if (row == Row(u"tblBorders")) {
    BeginWorkingBorders(&CImport::EndTableBorders);
  } else if (row == Row(u"shd")) {
    ReadShading(p.shading);
  } else if (row == Row(u"tblLayout")) {
    p.fixedLayout = ReadTableLayoutFixed() ? 1 : 0;
  } else if (row == Row(u"tblCellMar")) {
    BeginCellMargins(p.margins, &CImport::EndTableCellMargins);
  } else if (row == Row(u"tblLook")) {
    p.look = ReadTableLook();
  } else if (row == Row(u"bidiVisual")) {
    p.rightToLeft = ReadValOnOff() ? 1 : 0;
  } else if (row == Row(u"tblStyleColBandSize") || row == Row(u"tblStyleRowBandSize")) {
    i32 v = 0;
    // An unreadable number keeps the earlier band size; a readable one is clamped, so 5 becomes 3
    // and -1 becomes 0.
    if (!FindValIn(kWordTransitional, kWordStrict) || !ParseInteger(attributeCursor.value, &v)) return;
    (row == Row(u"tblStyleColBandSize") ? p.columnBandSize : p.rowBandSize) = ClampBandSize(v);
  }
}

void CImport::EndTableBorders(u32) {
  // Plain assignment is enough here: the style's borders lie apart in partBorders, where
  // ChooseCellBorder still finds them for the sides not given.
  if (TableModel* t = ReadingTable()) t->tableProps.borders = workingBorders;
}

void CImport::EndTableCellMargins(u32) {
  if (TableModel* t = ReadingTable()) t->tableProps.margins = cellMargins;
}

// ---- w:tblGrid

void CImport::OnTableGridChild() {
  const ElementFrame& f = CurrentFrame();
  TableModel* t = ReadingTable();
  if (!IsWord(f) || f.elementRow != Row(u"gridCol") || !t) return;
  u32 width = 0;
  while (NextAttribute()) {
    if (attributeCursor.attributeRow == Attr(u"w") && attributeCursor.namespaceRow == f.namespaceRow) {
      // An unreadable width counts as 0, and the column is still added, so the cells' spans keep
      // counting the same grid columns.
      if (!ReadTwipsMeasure(attributeCursor.value, &width)) width = 0;
    }
  }
  AddGridColumn(*t, width);
}

// ---- w:tr

void CImport::OnRowChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && (f.elementRow == Row(u"tblPrEx") || f.elementRow == Row(u"trPr"))) {
    eventFlags |= kEventConsumed;
    if (InCommentMode() || !ReadingTable()) return;
    InstallChildHandlers(AsChildHandler(f.elementRow == Row(u"trPr") ? &CImport::OnRowPropChild
                                                                       : &CImport::OnTablePropExChild),
                         &SaxReadingCore::RestoreParentHandler);
    return;
  }
  OnRowContent();
}

void CImport::OnRowEnd(u32) {
  // The row's formats and grid columns are not resolved here; FinishRow does that when the next
  // row begins or the table ends.
  if (TableModel* t = ReadingTable()) t->EndRow();
}

void CImport::OnTablePropExChild() {
  const ElementFrame& f = CurrentFrame();
  TableModel* t = ReadingTable();
  if (!IsWord(f) || !t) return;
  // BeginRow has already filled this record from the table, so each element here replaces an
  // inherited value. The exceptions last for one row, as the next BeginRow restores the record
  // from its first-row copy.
  RowProps& p = t->rowProps;
  const i32 row = f.elementRow;
  if (row == Row(u"shd")) {
    ReadShading(p.shading);
  } else if (row == Row(u"tblBorders")) {
    BeginWorkingBorders(&CImport::EndRowBorders);
  } else if (row == Row(u"tblCellMar")) {
    BeginCellMargins(p.margins, &CImport::EndRowCellMargins);
  } else if (row == Row(u"tblInd")) {
    p.indent = ReadDxaWidth();
  } else if (row == Row(u"tblW")) {
    ReadUsableWidth(p.width);
  } else if (row == Row(u"jc")) {
    const i32 jc = ReadTableAlignment();
    if (jc >= 0) p.alignment = jc;
  } else if (row == Row(u"tblLayout")) {
    p.fixedLayout = ReadTableLayoutFixed() ? 1 : 0;
  } else if (row == Row(u"tblLook")) {
    // The look goes through SetRowLook because the row's band bits were already chosen from the
    // table's look.
    SetRowLook(*t, ReadTableLook());
  }
}

void CImport::EndRowBorders(u32) {
  // The row's set starts as a copy of the table's borders, so merging changes only the sides given
  // here; assigning would lose the others.
  if (TableModel* t = ReadingTable()) MergeBorderSet(t->rowProps.borders, workingBorders);
}

void CImport::EndRowCellMargins(u32) {
  if (TableModel* t = ReadingTable()) t->rowProps.margins = cellMargins;
}

void CImport::OnRowPropChild() {
  const ElementFrame& f = CurrentFrame();
  TableModel* t = ReadingTable();
  if (!IsWord(f) || !t) return;
  RowProps& p = t->rowProps;
  const i32 row = f.elementRow;
  if (row == Row(u"cantSplit")) {
    p.cannotSplit = ReadValOnOff() ? 1 : 0;
  } else if (row == Row(u"tblHeader")) {
    p.header = ReadValOnOff() ? 1 : 0;
  } else if (row == Row(u"trHeight")) {
    // The two attributes may come in either order, so both are collected before the height is made
    // from them.
    u32 rule = kHeightRuleMissing, value = 0;
    const AttributeCursor& a = attributeCursor;
    while (NextAttribute()) {
      if (!IsWordNamespace(a.namespaceRow)) continue;
      if (a.attributeRow == Attr(u"hRule")) {
        const i32 r = para_words::Find(a.value, para_words::kHeightRule);
        rule = r < 0 ? kHeightRuleUnknown : static_cast<u32>(r);
      } else if (a.attributeRow == kAttrVal) {
        if (!ReadTwipsMeasure(a.value, &value)) value = 0;
      }
    }
    // The sign carries the rule: 400 twips without a rule stay 400, and an exact height of 400
    // becomes -400.
    p.height = RowHeightOf(rule, value);
  } else if (row == Row(u"gridBefore") || row == Row(u"gridAfter")) {
    i32 v = 0;
    // A negative count becomes 0; as unsigned it would pass for a huge number of skipped columns.
    if (!FindValIn(kWordTransitional, kWordStrict) || !ParseInteger(attributeCursor.value, &v)) return;
    (row == Row(u"gridBefore") ? p.gridBefore : p.gridAfter) = static_cast<u32>(std::max(v, 0));
  } else if (row == Row(u"wBefore")) {
    ReadWidth(p.before);
  } else if (row == Row(u"wAfter")) {
    ReadWidth(p.after);
  } else if (row == Row(u"jc")) {
    const i32 jc = ReadTableAlignment();
    // This replaces the table's alignment, which BeginRow filled in when the style gave the row
    // none.
    if (jc >= 0) p.alignment = jc;
  } else if (IsRevisionElement(row)) {
    BeginRowRevision(row);
  }
}

// ---- w:tc

void CImport::OnCellChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && f.elementRow == Row(u"tcPr")) {
    eventFlags |= kEventConsumed;
    if (InCommentMode() || !ReadingTable()) return;
    InstallChildHandlers(AsChildHandler(&CImport::OnCellPropChild), &SaxReadingCore::RestoreParentHandler);
    return;
  }
  OnStoryBlockContent();
}

void CImport::OnCellEnd(u32) {
  // In comment mode OnTableContent and OnRowContent open no row or cell, so there is none to close
  // here.
  if (InCommentMode() || !story) return;
  OnCellEndForFields(story->CloseText());
}

void CImport::OnCellPropChild() {
  const ElementFrame& f = CurrentFrame();
  TableModel* t = ReadingTable();
  if (!t) return;
  // The extension's element has the same local name as w:tcPr, so the namespace decides, and the
  // test has to come before the return for elements outside the Word namespaces.
  if (f.namespaceRow == static_cast<i32>(kNsZv26) && f.elementRow == Row(u"tcPr")) {
    InstallChildHandlers(AsChildHandler(&CImport::ReadCellExtension), &SaxReadingCore::RestoreParentHandler);
    return;
  }
  if (!IsWord(f)) return;
  CellProps& p = t->cellProps;
  const i32 row = f.elementRow;
  if (row == Row(u"gridSpan")) {
    i32 v = 1;
    if (FindValIn(kWordTransitional, kWordStrict) && ParseInteger(attributeCursor.value, &v)) {
      // A span of 0 or less counts as one column.
      p.gridSpan = static_cast<u32>(std::max(v, 1));
    }
  } else if (row == Row(u"hMerge") || row == Row(u"vMerge")) {
    const bool horizontal = row == Row(u"hMerge");
    // The element without a value means continue, so that word is set first and replaced only when
    // a value is found. An unknown value then sets no merge bit at all.
    i32 word = static_cast<i32>(para_words::RowOf(para_words::kMerge, u"continue"));
    if (FindValIn(kWordTransitional, kWordStrict)) word = para_words::Find(attributeCursor.value, para_words::kMerge);
    if (word < 0) return;
    const bool restart = word == static_cast<i32>(para_words::RowOf(para_words::kMerge, u"restart"));
    // The bits gather in the cell's record; OnCellEnded copies them to the cell, and FinishRow
    // drops those that cannot hold at the row's or table's edge.
    p.mergeFlags |= horizontal ? (restart ? cell_flag::kHorizontalRestart : cell_flag::kHorizontalContinue)
                               : (restart ? cell_flag::kVerticalRestart : cell_flag::kVerticalContinue);
  } else if (row == Row(u"tcW")) {
    ReadUsableWidth(p.width);
  } else if (row == Row(u"vAlign")) {
    if (!FindValIn(kWordTransitional, kWordStrict)) return;
    const i32 v = para_words::Find(attributeCursor.value, para_words::kCellVerticalAlignment);
    p.verticalAlignment = v < 0 ? kCellAlignUnknown : static_cast<u32>(v);
  } else if (row == Row(u"tcMar")) {
    BeginCellMargins(p.margins, &CImport::EndCellMargins);
  } else if (row == Row(u"tcBorders")) {
    BeginWorkingBorders(&CImport::EndCellBorders);
  } else if (row == Row(u"shd")) {
    ReadShading(p.shading);
  }
}

void CImport::EndCellBorders(u32) {
  // Only directly given borders go into this set. Those of the style's parts stay in partBorders,
  // and ChooseCellBorder asks this set first.
  if (TableModel* t = ReadingTable()) MergeBorderSet(t->cellProps.borders, workingBorders);
}

void CImport::EndCellMargins(u32) {
  if (TableModel* t = ReadingTable()) t->cellProps.margins = cellMargins;
}

// ---- zv26:tcPr

void CImport::ReadCellExtension() {
  const ElementFrame& f = CurrentFrame();
  if (f.namespaceRow != static_cast<i32>(kNsZv26)) return;
  const i32 row = f.elementRow;
  // The three elements share one end handler, which tells them apart by the row of the frame that
  // ends.
  if (row == Row(u"f") || row == Row(u"name") || row == Row(u"numFmt")) {
    CollectElementText(AsEndHandler(&CImport::EndCellExtensionText));
  } else if (row == Row(u"t")) {
    TableModel* t = ReadingTable();
    const AttributeCursor& a = attributeCursor;
    while (NextAttribute()) {
      i32 v = 0;
      // The type is stored in one byte, so numbers outside 0 to 255 are ignored; 256 would
      // otherwise turn into 0.
      if (a.attributeRow == kAttrVal && a.namespaceRow == static_cast<i32>(kNsZv26) && ParseInteger(a.value, &v) &&
          v >= 0 && v <= 0xFF && t && t->currentCell) {
        // This goes straight to the cell and not through CellProps, so it needs an open cell and
        // is not touched when the row is finished.
        t->currentCell->cellType = static_cast<u8>(v);
      }
    }
  }
}

void CImport::EndCellExtensionText(u32) {
  const i32 row = CurrentFrame().elementRow;
  TableModel* t = ReadingTable();
  // The text handler is removed first, so that text after this element is no longer appended.
  ClearTextHandler();
  // An empty element leaves the cell's id as it was.
  if (!collectedText.empty() && t && t->currentCell) {
    const u32 id = assembly.cellTexts.Intern(collectedText);
    TableCell& c = *t->currentCell;
    (row == Row(u"f") ? c.formulaId : row == Row(u"name") ? c.nameId : c.numberFormatId) = id;
  }
  collectedText.clear();
}

// ---- collecting an element's text

void CImport::CollectElementText(EndHandler end) {
  collectedText.clear();
  // Text may arrive in several pieces, so it is appended to the emptied buffer until the end
  // handler takes it. Without a child handler, no properties are read from elements inside.
  textHandler = AsTextHandler(&CImport::AppendCollectedText);
  InstallChildHandlers(nullptr, end);
}

void CImport::AppendCollectedText(const char16_t* text, i32 count) {
  if (count > 0) collectedText.append(text, static_cast<size_t>(count));
}

// ---- shared readers of the property handlers

void CImport::ReadUsableWidth(TableWidth& out) {
  ReadWidth(out);
  // A dxa or percentage width of 0 is treated as no width at all, type and value both 0.
  if (!IsUsableWidth(out)) out = TableWidth{0, 0};
}

u32 CImport::ReadDxaWidth() {
  TableWidth w;
  ReadWidth(w);
  // Only twips can serve as an indent; a percentage or automatic width gives 0.
  return w.type == kWidthDxa ? w.value : 0;
}

i32 CImport::ReadTableAlignment() {
  // The callers take any negative result as no alignment and keep what they had.
  if (!FindValIn(kWordTransitional, kWordStrict)) return -1;
  return FindKeywordN(attributeCursor.value, TableAlignmentTable, kTableAlignmentRows, false);
}

bool CImport::ReadTableLayoutFixed() {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    // The attribute has to share the element's namespace; without it the layout is not fixed.
    if (attributeCursor.attributeRow == Attr(u"type") && attributeCursor.namespaceRow == ns) {
      return attributeCursor.value == u"fixed";
    }
  }
  return false;
}

void CImport::BeginWorkingBorders(void (CImport::*end)(u32)) {
  // The shared set is emptied first, so that sides of an earlier border element cannot pass into
  // this one.
  InitBorderSet(workingBorders, kBorderNotGiven);
  InstallChildHandlers(AsChildHandler(&CImport::OnBorderSetChild), AsEndHandler(end));
}

void CImport::BeginCellMargins(const CellMargins& from, void (CImport::*end)(u32)) {
  // The shared buffer starts from the current margins, so a side the element leaves out keeps its
  // value when the end handler copies all four back.
  cellMargins = from;
  InstallChildHandlers(AsChildHandler(&CImport::OnCellMarginChild), AsEndHandler(end));
}

}  // namespace qo
