// An import object with one story and a driver that calls the table model where the
// table walk does: tables opened and ended, rows and cells begun and ended around their
// paragraphs; a table pushed on a bare story; and the cell texts of the story's written
// tables.
#pragma once

#include <string>
#include <vector>

#include "hostdoc/story.h"
#include "import/import.h"
#include "import/tablelayout.h"
#include "import/tablemodel.h"
#include "tests/hostdoc/storyfixtures.h"
#include "zvdocx.h"

namespace zvtest {

struct TableFixture {
  uint64_t cell = 1800;
  qo::CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  qo::StoryBuilder* s = nullptr;
  // Off: rows are not finished by the next row's start; a test places them (Place).
  bool finishRows = true;

  explicit TableFixture(i32 textWidth = 9000) {
    imp.CreateCaptureWriter();
    imp.NewStory();
    s = imp.story.get();
    imp.textAreaWidth = textWidth;
    s->charFormats = {sfx::Font(-200)};
  }

  qo::StoryTables& Tables() { return s->tables; }
  u32 Len() const { return s->TextLength(); }

  void Para(const std::u16string& text) {
    s->text += text;
    s->text += qo::host_char::kParagraphEnd;
    sfx::Mark(*s);
  }

  // A table of the given grid columns (twips) at the text length.
  qo::TableModel& Open(const std::vector<u32>& grid) {
    s->nestedTableEnd = 0;
    ++imp.tableNesting;
    qo::TableModel& t = qo::PushTable(s->tables, &imp, Len());
    for (u32 w : grid) qo::AddGridColumn(t, w);
    return t;
  }

  // A row aligned as given; the row before it is finished as the next row's start does.
  void Row(qo::TableModel& t, u32 alignment = qo::kTableAlignStart) {
    if (t.currentRow && finishRows) qo::FinishRow(t);
    t.endedCells.clear();
    t.flags |= qo::table_flag::kInRow;
    t.rowStart = Len();
    qo::TableRow& r = t.rows.emplace_back();
    r.alignment = static_cast<i32>(alignment);
    t.rowProps.alignment = static_cast<i32>(alignment);
    t.currentRow = &r;
    t.currentCell = nullptr;
    t.cellsBegunInRow = 0;
    ++t.rowsBegun;
  }

  // Begins a cell with the merge bits, span and left and right margins (twips) of its
  // properties.
  qo::TableCell& Cell(qo::TableModel& t, u32 merge = 0, u32 span = 1, u32 margins = qo::kMarginNotGiven) {
    t.flags |= qo::table_flag::kInCell;
    qo::TableCell& c = t.currentRow->cells.emplace_back();
    c.start = Len() + 1;
    t.currentCell = &c;
    ++t.cellsBegunInRow;
    ++t.cellsBegun;
    qo::InitCellProps(t.cellProps);
    t.cellProps.mergeFlags = merge;
    t.cellProps.gridSpan = span;
    c.gridSpan = span;
    t.cellProps.margins.left = t.cellProps.margins.right = margins;
    return c;
  }
  void EndCell() { s->CloseText(); }
  // A cell of one paragraph.
  void TextCell(qo::TableModel& t, const std::u16string& text, u32 merge = 0, u32 span = 1) {
    Cell(t, merge, span);
    Para(text);
    EndCell();
  }
  void EndRow(qo::TableModel& t) { t.EndRow(); }
  // A row of one-paragraph cells.
  void TextRow(qo::TableModel& t, const std::vector<std::u16string>& texts) {
    Row(t);
    for (const auto& text : texts) TextCell(t, text);
    EndRow(t);
  }
  void End() { imp.OnTableEnd(0); }

  // Instead of the row import: every row's cells placed in the grid side by side with
  // the given format, the flags collected, no row left to finish.
  void Place(qo::TableModel& t, const qo::CellFormatRecord& format = qo::ImportDefaultCellFormat()) {
    const u32 index = qo::AddUniqueCellFormat(t.cellFormats, format, false);
    for (qo::TableRow& row : t.rows) {
      u32 column = 0;
      for (qo::TableCell& c : row.cells) {
        column = qo::PlaceCellInGrid(t, c, column, c.gridSpan, 0);
        if (c.cellFormat == 0) c.cellFormat = static_cast<u16>(index);
        row.flags |= c.flags;
      }
      t.flags |= row.flags;
    }
    t.currentRow = nullptr;
    t.currentCell = nullptr;
  }

  // Closes the story's text with one run over all of it.
  void CloseStory() {
    qo::FormatRun run = sfx::Attrs();
    s->AppendFormatRun(run);
    s->FinishLastParagraph();
  }
};

// An import object with a story and one table pushed on it of the given shape (rows of
// equal cell counts, as the pre-scan would have recorded it), in a 9000-twip text area.
struct PushedTable {
  uint64_t cell = 1800;
  qo::CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  qo::TableModel* t = nullptr;

  PushedTable(u32 rows, u32 cells) {
    imp.CreateCaptureWriter();
    imp.textAreaWidth = 9000;
    imp.NewStory();
    t = &qo::PushTable(imp.story->tables, &imp, 0);
    t->rowCount = rows;
    t->rowRuns.push_back({1, rows, cells});
  }
};

// The story's cells as written: their texts without the final mark, in list order.
inline std::vector<std::u16string> CellTexts(const qo::StoryBuilder& s) {
  std::vector<std::u16string> out;
  for (const auto& c : s.tables.cells) {
    const u32 start = c.Start(), end = c.End();
    out.push_back(end >= start ? s.text.substr(start - 1, end - start) : std::u16string());
  }
  return out;
}

}  // namespace zvtest
