// The table, row and cell property handlers: each element as the handler of w:tblPr,
// w:tblPrEx, w:trPr or w:tcPr meets it, in both WordprocessingML namespaces, read into
// the records of an open table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import.h"
#include "import/tablemodel.h"
#include "tests/import/propertyfragment.h"
#include "tests/import/tablefixture.h"

namespace zvtest {
namespace {

using qo::CImport;
using qo::TableModel;

// The pushed table of one cell with its row and cell begun.
struct OpenTable : PushedTable {
  // The row comes before the cell because a cell is begun within the current row. Row and cell
  // handlers then have open records to write to, and the extension test can read currentCell.
  OpenTable() : PushedTable(1, 1) {
    qo::BeginRow(*t, 0);
    qo::BeginCell(*t, 0);
  }

  // One element, parsed as the handler meets a child of its parent element.
  void Parse(const std::string& xml, qo::ChildHandler handler, bool strict = false) {
    // The strict flag only changes the text to be parsed; the same handler serves both namespaces.
    const std::string text = DeclareWord(xml, strict);
    // Parsing adds to the state of the open table and does not reset it, so several calls on one
    // fixture build on each other, as the grid test does with its three columns.
    imp.ParsePart(std::vector<u8>(text.begin(), text.end()), qo::import_pass::kStory, handler);
  }
};

// The parent decides which record an element fills. w:tblBorders, for example, goes to tableProps
// under kTblPr but to rowProps under kTblPrEx, and w:jc sets the table's alignment or the row's.
enum Parent { kTblPr, kTblPrEx, kTrPr, kTcPr };

qo::ChildHandler HandlerOf(Parent p) {
  switch (p) {
    case kTblPr: return qo::SaxReadingCore::AsChildHandler(&CImport::OnTablePropChild);
    case kTblPrEx: return qo::SaxReadingCore::AsChildHandler(&CImport::OnTablePropExChild);
    case kTrPr: return qo::SaxReadingCore::AsChildHandler(&CImport::OnRowPropChild);
    // The cell case leaves the switch for the return below it, so every path returns a value. With
    // no default label, a compiler can still warn when a new parent is added to the enum without a
    // case.
    case kTcPr: break;
  }
  return qo::SaxReadingCore::AsChildHandler(&CImport::OnCellPropChild);
}

// One element and the value it must leave behind. The readers are lambdas without captures, which
// is what lets them convert to a plain function pointer in a constant table.
struct Case {
  const char* name;
  Parent parent;
  const char* xml;
  const char* strictXml;  // the Strict spelling when it differs, else null
  // The result is 64 bits wide so that one number can carry a negative value or two 32-bit fields,
  // the first field in the upper half. A row can thus check the side an element sets together with
  // one it must leave alone.
  i64 (*read)(const TableModel&);
  i64 expected;
};

// Widening has to come before the shift: shifting a 32-bit value by 32 is undefined in C++. Going
// from unsigned also leaves the upper half zero, so a field in the lower half cannot disturb the
// one above it.
i64 Wide(u32 v) { return static_cast<i64>(v); }

// Percentages count in fiftieths of a percent: "50%" is 50 * 50 = 2500, and 2500 of 5000 is half
// the reference width, here 4500 of 9000. The look mask joins 0x20 for firstRow and 0x200 for
// noHBand into 0x220. An exact row height is stored negated, which tells 400 at least from 400
// exactly without a second field. A fill of FF0000 reads back as 0x0000FF because red is kept in
// the lowest byte.
const Case kCases[] = {
    {"a pct width resolves against the reference width", kTblPr, "<w:tblW w:type=\"pct\" w:w=\"2500\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.widthTwips); }, 4500},
    {"a percentage counts fiftieths", kTblPr, "<w:tblW w:type=\"pct\" w:w=\"50%\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.width.value); }, 2500},
    {"a nil width is none", kTblPr, "<w:tblW w:type=\"nil\" w:w=\"300\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.width.type) << 32 | t.tableProps.width.value; }, 0},
    {"a dxa width of 0 is not usable", kTblPr, "<w:tblW w:type=\"dxa\" w:w=\"0\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.width.type); }, 0},
    {"a dxa width stays", kTblPr, "<w:tblW w:w=\"1440\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.widthTwips); }, 1440},
    {"a pct indent is 0", kTblPr, "<w:tblInd w:type=\"pct\" w:w=\"500\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.indent); }, 0},
    {"a dxa indent", kTblPr, "<w:tblInd w:w=\"300\" w:type=\"dxa\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.indent); }, 300},
    {"a negative indent", kTblPr, "<w:tblInd w:w=\"-365\" w:type=\"dxa\"/>", nullptr,
     [](const TableModel& t) { return i64{static_cast<i32>(t.tableProps.indent)}; }, -365},
    {"a centred table", kTblPr, "<w:jc w:val=\"center\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.alignment); }, qo::kTableAlignCenter},
    {"a paragraph word keeps the alignment", kTblPr, "<w:jc w:val=\"both\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.alignment); }, qo::kTableAlignStart},
    {"a fixed layout", kTblPr, "<w:tblLayout w:type=\"fixed\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.fixedLayout); }, 1},
    {"band sizes above 3 give 3", kTblPr, "<w:tblStyleRowBandSize w:val=\"5\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.rowBandSize); }, 3},
    {"band sizes below 1 give 0", kTblPr, "<w:tblStyleColBandSize w:val=\"-2\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.columnBandSize); }, 0},
    {"the look mask", kTblPr, "<w:tblLook w:firstRow=\"1\" w:noHBand=\"1\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.look); }, 0x220},
    {"right to left", kTblPr, "<w:bidiVisual/>", nullptr,
     [](const TableModel& t) { return Wide(t.tableProps.rightToLeft); }, 1},
    {"table borders with only a top leave the others not given", kTblPr,
     "<w:tblBorders><w:top w:val=\"single\" w:sz=\"8\"/></w:tblBorders>", nullptr,
     [](const TableModel& t) {
       // The upper half is the size that was read, 8, and the lower half the style of a side the
       // element does not mention, which must still be the not-given mark.
       return Wide(t.tableProps.borders[qo::kBorderTop].size) << 32 | (t.tableProps.borders[qo::kBorderLeft].style);
     },
     i64{8} << 32 | qo::kBorderNotGiven},
    {"table borders by start and end", kTblPr,
     "<w:tblBorders><w:left w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"6\"/></w:tblBorders>",
     "<w:tblBorders><w:start w:val=\"single\" w:sz=\"4\"/><w:end w:val=\"single\" w:sz=\"6\"/></w:tblBorders>",
     [](const TableModel& t) {
       // Both spellings must end in the same fields: left or start gives 4 in the upper half,
       // right or end gives 6 in the lower.
       return Wide(t.tableProps.borders[qo::kBorderLeft].size) << 32 | t.tableProps.borders[qo::kBorderRight].size;
     },
     i64{4} << 32 | 6},
    {"cell margins start from the table's", kTblPr, "<w:tblCellMar><w:left w:w=\"50\" w:type=\"dxa\"/></w:tblCellMar>",
     "<w:tblCellMar><w:start w:w=\"50\" w:type=\"dxa\"/></w:tblCellMar>",
     [](const TableModel& t) { return Wide(t.tableProps.margins.left) << 32 | t.tableProps.margins.right; },
     i64{50} << 32 | 108},
    {"a margin side that is not dxa is 0", kTblPr, "<w:tblCellMar><w:top w:w=\"10\" w:type=\"pct\"/></w:tblCellMar>",
     nullptr, [](const TableModel& t) { return Wide(t.tableProps.margins.top); }, 0},

    {"an exact height is negative", kTrPr, "<w:trHeight w:val=\"400\" w:hRule=\"exact\"/>", nullptr,
     [](const TableModel& t) { return i64{t.rowProps.height}; }, -400},
    {"a height without a rule is at least", kTrPr, "<w:trHeight w:val=\"400\"/>", nullptr,
     [](const TableModel& t) { return i64{t.rowProps.height}; }, 400},
    {"an unknown rule is auto", kTrPr, "<w:trHeight w:val=\"400\" w:hRule=\"tall\"/>", nullptr,
     [](const TableModel& t) { return i64{t.rowProps.height}; }, 0},
    {"a negative gridBefore is 0", kTrPr, "<w:gridBefore w:val=\"-2\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.rowProps.gridBefore); }, 0},
    {"gridAfter", kTrPr, "<w:gridAfter w:val=\"2\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.rowProps.gridAfter); }, 2},
    {"a row that cannot split", kTrPr, "<w:cantSplit/>", nullptr,
     [](const TableModel& t) { return Wide(t.rowProps.cannotSplit); }, 1},
    {"a header row turned off", kTrPr, "<w:tblHeader w:val=\"0\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.rowProps.header); }, 0},
    {"the width before", kTrPr, "<w:wBefore w:w=\"2000\" w:type=\"dxa\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.rowProps.before.value); }, 2000},
    {"a row's alignment", kTrPr, "<w:jc w:val=\"right\"/>", nullptr,
     [](const TableModel& t) { return i64{t.rowProps.alignment}; }, qo::kTableAlignRight},
    {"a row revision is no property", kTrPr, "<w:del w:id=\"1\" w:author=\"a\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.rowProps.cannotSplit); }, 0},

    {"row borders merge into the table's", kTblPrEx, "<w:tblBorders><w:left w:val=\"double\" w:sz=\"6\"/></w:tblBorders>",
     "<w:tblBorders><w:start w:val=\"double\" w:sz=\"6\"/></w:tblBorders>",
     [](const TableModel& t) {
       // The 6 comes from the element, while the 2 is the top border that the test put in the row
       // before parsing. Losing the 2 would mean the handler replaced the whole set instead of
       // merging one side.
       return Wide(t.rowProps.borders[qo::kBorderLeft].size) << 32 | t.rowProps.borders[qo::kBorderTop].size;
     },
     i64{6} << 32 | 2},
    {"a row's look without row bands", kTblPrEx, "<w:tblLook w:firstRow=\"1\" w:noHBand=\"1\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.rowProps.look) << 32 | t.rowProps.conditionalMask; },
     i64{0x220} << 32 | 0x800},
    {"a row's indent", kTblPrEx, "<w:tblInd w:w=\"720\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.rowProps.indent); }, 720},
    {"a row's shading", kTblPrEx, "<w:shd w:val=\"clear\" w:fill=\"FF0000\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.rowProps.shading.fill); }, 0x0000FF},

    {"a span of 0 is 1", kTcPr, "<w:gridSpan w:val=\"0\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.cellProps.gridSpan); }, 1},
    {"a span", kTcPr, "<w:gridSpan w:val=\"3\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.cellProps.gridSpan); }, 3},
    {"vMerge without a value continues", kTcPr, "<w:vMerge/>", nullptr,
     [](const TableModel& t) { return Wide(t.cellProps.mergeFlags); }, qo::cell_flag::kVerticalContinue},
    {"vMerge restart", kTcPr, "<w:vMerge w:val=\"restart\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.cellProps.mergeFlags); }, qo::cell_flag::kVerticalRestart},
    {"hMerge continue", kTcPr, "<w:hMerge w:val=\"continue\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.cellProps.mergeFlags); }, qo::cell_flag::kHorizontalContinue},
    {"hMerge with another word merges nothing", kTcPr, "<w:hMerge w:val=\"join\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.cellProps.mergeFlags); }, 0},
    {"an auto cell width stays", kTcPr, "<w:tcW w:type=\"auto\" w:w=\"0\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.cellProps.width.type); }, qo::kWidthAuto},
    {"a pct cell width of 0 is none", kTcPr, "<w:tcW w:type=\"pct\" w:w=\"0\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.cellProps.width.type); }, 0},
    {"vAlign", kTcPr, "<w:vAlign w:val=\"center\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.cellProps.verticalAlignment); }, qo::kCellAlignCenter},
    {"an unknown vAlign", kTcPr, "<w:vAlign w:val=\"middle\"/>", nullptr,
     [](const TableModel& t) { return Wide(t.cellProps.verticalAlignment); }, qo::kCellAlignUnknown},
    {"cell borders with only a top keep the others", kTcPr,
     "<w:tcBorders><w:top w:val=\"single\" w:sz=\"12\"/></w:tcBorders>", nullptr,
     [](const TableModel& t) {
       // The 12 is the new top border and the 2 the left border set before parsing, which has to
       // survive an element that names only the top.
       return Wide(t.cellProps.borders[qo::kBorderTop].size) << 32 | t.cellProps.borders[qo::kBorderLeft].size;
     },
     i64{12} << 32 | 2},
    {"cell margins start from the cell's", kTcPr, "<w:tcMar><w:right w:w=\"30\"/></w:tcMar>",
     "<w:tcMar><w:end w:w=\"30\"/></w:tcMar>",
     [](const TableModel& t) { return Wide(t.cellProps.margins.right) << 32 | t.cellProps.margins.left; },
     i64{30} << 32 | 108},
    {"a Strict left is no margin side", kTcPr, "<w:tcMar><w:top w:w=\"7\"/></w:tcMar>",
     "<w:tcMar><w:top w:w=\"7\"/><w:left w:w=\"30\"/></w:tcMar>",
     [](const TableModel& t) { return Wide(t.cellProps.margins.top) << 32 | t.cellProps.margins.left; },
     i64{7} << 32 | 108},
};

// Runs each row of the table once per namespace. The trace names the row and the namespace, since
// the comparison itself shows only two numbers, often packed ones.
TEST(TableProperties, EachElementFillsItsRecordInBothNamespaces) {
  for (const Case& c : kCases) {
    for (const bool strict : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (strict ? " (Strict)" : ""));
      // A fresh fixture for each run keeps what one element wrote from reaching the next, and
      // keeps the first namespace's result from hiding a failure in the second.
      OpenTable f;
      // Something to keep or replace: the cell's left border and the row's top one.
      f.t->cellProps.borders[qo::kBorderLeft] = qo::BorderSpec{1, 2};
      // The second number is the size, the 2 that the border rows expect back. It has to be stored
      // before parsing, or there would be nothing for the handler to keep.
      f.t->rowProps.borders[qo::kBorderTop] = qo::BorderSpec{1, 2};
      // The second spelling is used only in the Strict run and only where a row has one. Other
      // rows parse the same text twice, with just the namespace changed.
      f.Parse(strict && c.strictXml ? c.strictXml : c.xml, HandlerOf(c.parent), strict);
      EXPECT_EQ(c.read(*f.t), c.expected);
    }
  }
}

// Three separate parses append to one grid, in order. The count of 3 also shows that the fixture
// starts with an empty grid, although its table was pushed with one column.
TEST(TableProperties, TheGridAddsItsColumns) {
  OpenTable f;
  f.Parse("<w:gridCol w:w=\"500\"/>", qo::SaxReadingCore::AsChildHandler(&CImport::OnTableGridChild));
  // A column whose width cannot be read is still added, with width 0, so the columns after it keep
  // their index.
  f.Parse("<w:gridCol w:w=\"abc\"/>", qo::SaxReadingCore::AsChildHandler(&CImport::OnTableGridChild));
  // A width may carry a unit: 1.5 inches at 1440 twips each are 2160 twips. This column is parsed
  // in the Strict namespace and lands in the same grid as the two before it.
  f.Parse("<w:gridCol w:w=\"1.5in\"/>", qo::SaxReadingCore::AsChildHandler(&CImport::OnTableGridChild), true);
  ASSERT_EQ(f.t->grid.size(), 3u);
  EXPECT_EQ(f.t->grid[0].width, 500u);
  EXPECT_EQ(f.t->grid[1].width, 0u) << "a width that does not parse";
  EXPECT_EQ(f.t->grid[2].width, 2160u);
  // 500 + 0 + 2160: the unreadable width adds a column but nothing to the total.
  EXPECT_EQ(f.t->gridTotal, 2660u);
}

// The extension arrives as a child of w:tcPr, so the ordinary cell handler has to recognise its
// namespace and go on to its children.
TEST(TableProperties, TheCellExtensionReachesTheCellsTextsAndType) {
  OpenTable f;
  const std::string ext =
      "<zv26:tcPr xmlns:zv26=\"http://schemas.zv.example/zv/2600\"><zv26:f>SUM(A1:A3)</zv26:f>"
      "<zv26:name>total</zv26:name><zv26:numFmt>0.00</zv26:numFmt><zv26:t zv26:val=\"1\"/><zv26:name/></zv26:tcPr>";
  f.Parse(ext, HandlerOf(kTcPr));
  // The cell holds ids and the import's string table holds the texts, so each check goes through
  // both. The cell type is a plain number in the cell itself.
  const qo::TableCell& c = *f.t->currentCell;
  const qo::CStringTable& texts = f.imp.assembly.cellTexts;
  // An id of 0 would mean that no formula was stored, so the test stops here before looking up any
  // text.
  ASSERT_NE(c.formulaId, 0u);
  EXPECT_EQ(texts.GetString(c.formulaId), u"SUM(A1:A3)");
  EXPECT_EQ(texts.GetString(c.nameId), u"total") << "an empty name changes nothing";
  EXPECT_EQ(texts.GetString(c.numberFormatId), u"0.00");
  EXPECT_EQ(c.cellType, 1u);
  // A type that does not parse as an unsigned byte changes nothing.
  f.Parse("<zv26:tcPr xmlns:zv26=\"http://schemas.zv.example/zv/2600\"><zv26:t zv26:val=\"300\"/></zv26:tcPr>",
          HandlerOf(kTcPr));
  // 300 is above 255, the largest unsigned byte. Cutting it down to eight bits would give 44; the
  // value is refused instead, and the 1 from the first parse stays.
  EXPECT_EQ(f.t->currentCell->cellType, 1u);
}

}  // namespace
}  // namespace zvtest
