// The export's table model on host blocks with tables: merge marks made consistent,
// vertical merge groups and the sides their lower cells take over, the nesting tree and
// adjoining tables, the column grid and spans, the table borders and margins, section
// breaks moved out of tables or tables split before a row, the result codes of
// inconsistent tables, and the lookups of a table and a cell at a position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/exporter.h"
#include "export/tablemodel.h"
#include "platform/bytes.h"
#include "tests/export/tablefixtures.h"

namespace {

using efx::Bytes;
using qo::ExportCell;
using qo::VMergeGroup;
using qo::exp::CETable;
using tfx::CellFormatSpec;
using tfx::HostCell;
using tfx::HostTable;
using tfx::StoryText;
using tfx::TableBlock;

// A document the verifier accepts, around the block.
Bytes SoundDoc(const TableBlock& b, u32 sectionRecords = 0) {
  // The document is checked here, before a test uses it, so a failure in the export code cannot be
  // put down to a malformed fixture. Inputs that the verifier would refuse have to go through
  // DocOf directly.
  const Bytes doc = tfx::DocOf(b, sectionRecords);
  efx::ExpectValidHostDocument(doc);
  return doc;
}

// The exporter on a document with the tables of its first block loaded.
struct Model {
  // Loading happens in the constructor, so a test that builds a Model sees the finished table
  // state. A test that expects a result code from a bad document builds ExporterOn itself instead,
  // inside CodeOf.
  explicit Model(const Bytes& doc) : on(doc) { on.exporter.LoadBlockTables(); }
  qo::CExport& x() { return on.exporter; }
  CETable& Root() { return *on.exporter.rootTable; }
  // Host tables begin at slot 1, which is why one loaded table is counted as two tables in use.
  CETable& Slot(u32 i) { return *on.exporter.tables[i]; }
  tfx::ExporterOn on;
};

// Row-major, like the cells of the table, so an expected list can be written row after row.
std::vector<u32> Marks(const CETable& t) {
  std::vector<u32> out;
  for (const ExportCell& c : t.cells) out.push_back(c.marks);
  return out;
}
std::vector<u32> Spans(const CETable& t) {
  std::vector<u32> out;
  for (const ExportCell& c : t.cells) out.push_back(c.gridSpan);
  return out;
}
// Walks the sibling links rather than the slots. The links are kept in position order while slots
// follow the order of reading, so the two can differ.
std::vector<const CETable*> Children(const CETable& t) {
  std::vector<const CETable*> out;
  for (const CETable* c = t.firstChild; c; c = c->nextSibling) out.push_back(c);
  return out;
}
// The end positions of the block's section entries as the reader now holds them.
std::vector<u32> BreakEnds(const qo::CBlockReader& r) {
  // Loading the tables may rewrite these records and lower sectionRangeCount, so the list has to
  // be taken after the load. Three entries can come back as two when one break swallows another.
  std::vector<u32> out;
  for (u32 i = 0; i < r.sectionRangeCount; ++i)
    out.push_back(qo::LoadU16(r.section[qo::kSecSectionRanges] + i * qo::block_section_range::kSize +
                              qo::block_section_range::kEnd));
  return out;
}
// Rows and columns are inclusive indexes, while left and right are edges in twips. A group over
// rows 0 to 2 of a first column 1440 wide is {0, 2, 0, 0, 0, 1440}.
bool SameGroup(const VMergeGroup& a, const VMergeGroup& b) {
  return a.firstRow == b.firstRow && a.lastRow == b.lastRow && a.firstColumn == b.firstColumn &&
         a.lastColumn == b.lastColumn && a.left == b.left && a.right == b.right;
}
i32 Field16(const qo::CellFormatRecord& f, size_t at) { return qo::LoadI16(f.data() + at); }
u32 Field32(const qo::CellFormatRecord& f, size_t at) { return qo::LoadU32(f.data() + at); }

// A paragraph, one rows x columns table of the given contents ("-" a cell without
// text) and marks, and a closing paragraph.
TableBlock OneTable(u32 rows, u32 columns, const std::vector<std::u16string>& contents, const std::vector<u32>& marks) {
  StoryText s;
  s.Paragraph(u"before");
  HostTable t = s.Table(rows, columns, contents);
  // A marks list shorter than the table leaves the remaining cells as the fixture made them, and
  // an empty list changes none. It must not be longer than the table has cells.
  for (size_t k = 0; k < marks.size(); ++k) t.cells[k].marks = marks[k];
  s.Paragraph(u"after");
  TableBlock b;
  b.text = s.text;
  b.tables = {t};
  return b;
}

TEST(TableMergeMarks, InvalidMarksAreClearedAndGroupsCompleted) {
  // One 2 x 3 table as the host wrote it, with the marks and spans expected after loading. Lists
  // are row-major: index 0 to 2 is the first row, 3 to 5 the second.
  struct Case {
    const char* name;
    std::vector<std::u16string> contents;  // 2 x 3
    // Bit 1 continues the cell on the left, 2 the cell above, and 4 merges with the next cell.
    // They add up: 6 opens a horizontal group that continues the row above, and 3 is the next cell
    // of that group.
    std::vector<u32> marks;
    // Loading adds marks of its own: 0x4000 on a cell that the row below continues, and 0x8000 in
    // place of a 2 in the first row, where there is no cell above.
    std::vector<u32> expected;
    // Grid columns each cell covers. A horizontal continuation has 0, since the first cell of its
    // group counts its columns, and so has a cell without width.
    std::vector<u32> spans;
    std::vector<std::pair<u32, u32>> geometry = {};  // left and width of each cell, when not 1440 apart
  };
  // The zero-width case shows why matching a left edge is not enough. Cells 1 and 2 of the first
  // row both start at 1440, but the 0x4000 must land on cell 2, which has width. The grid is 0,
  // 720, 1440, 2880, so the first cell, from 0 to 1440, spans two columns.
  const Case cases[] = {
      {"a continuation on a row's first cell is removed", {u"a", u"b", u"c", u"-", u"e", u"f"}, {0, 0, 0, 1, 0, 0},
       {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
      {"a continuation that holds text is removed, with the merge mark before it", {u"a", u"b", u"c", u"d", u"e", u"f"},
       {4, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
      {"a valid continuation makes the cell before it open the group", {u"a", u"-", u"c", u"d", u"e", u"f"},
       {0, 1, 0, 0, 0, 0}, {4, 1, 0, 0, 0, 0}, {2, 0, 1, 1, 1, 1}},
      {"merged with the next cell in the last column", {u"a", u"b", u"c", u"d", u"e", u"f"}, {0, 0, 4, 0, 0, 0},
       {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
      {"merged with a next cell that does not continue it", {u"a", u"b", u"c", u"d", u"e", u"f"}, {0, 4, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
      {"a group of three marked on its first cell", {u"a", u"-", u"-", u"d", u"e", u"f"}, {4, 1, 1, 0, 0, 0},
       {4, 1, 1, 0, 0, 0}, {3, 0, 0, 1, 1, 1}},
      {"a group of three marked on all but its last cell", {u"a", u"-", u"-", u"d", u"e", u"f"}, {4, 5, 1, 0, 0, 0},
       {4, 5, 1, 0, 0, 0}, {3, 0, 0, 1, 1, 1}},
      {"a first-row cell merged with the cell above", {u"a", u"-", u"c", u"d", u"e", u"f"}, {0, 2, 0, 0, 0, 0},
       {0, 0x8000, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
      {"a continuation of the cell above that holds text", {u"a", u"b", u"c", u"d", u"e", u"f"}, {0, 0, 0, 0, 2, 0},
       {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
      {"a continuation of the cell above", {u"a", u"b", u"c", u"d", u"-", u"f"}, {0, 0, 0, 0, 2, 0},
       {0, 0x4000, 0, 0, 2, 0}, {1, 1, 1, 1, 1, 1}},
      {"a 2 x 2 block", {u"a", u"-", u"c", u"-", u"-", u"f"}, {4, 1, 0, 6, 3, 0}, {0x4004, 0x4001, 0, 6, 3, 0},
       {2, 0, 1, 2, 0, 1}},
      {"a group marked on all but its last cell, continued below", {u"a", u"-", u"-", u"-", u"-", u"-"},
       {4, 5, 1, 6, 5, 1}, {0x4004, 0x4005, 0x4001, 6, 7, 1}, {3, 0, 0, 3, 0, 0}},
      {"a zero-width cell above, before the continuation's column, is passed over",
       {u"a", u"b", u"c", u"d", u"e", u"-"},
       {0, 0, 0, 0, 0, 2},
       {0, 0, 0x4000, 0, 0, 2},
       {2, 0, 1, 1, 1, 1},
       {{0, 1440}, {1440, 0}, {1440, 1440}, {0, 720}, {720, 720}, {1440, 1440}}},
      {"only bits 0-2 are the host's", {u"a", u"b", u"c", u"d", u"e", u"f"}, {0x4008, 0x8000, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    TableBlock b = OneTable(2, 3, c.contents, c.marks);
    // Only the edges are replaced; the text positions stay as the fixture laid them out. Cases
    // without geometry skip the loop and keep columns 1440 apart.
    for (size_t k = 0; k < c.geometry.size(); ++k) {
      b.tables[0].cells[k].left = c.geometry[k].first;
      b.tables[0].cells[k].width = c.geometry[k].second;
    }
    Model m(SoundDoc(b));
    // Checked with ASSERT because the next lines read slot 1. If the table had been dropped they
    // would compare against a slot that does not hold it.
    ASSERT_EQ(m.x().tablesInUse, 2u) << c.name;
    EXPECT_EQ(Marks(m.Slot(1)), c.expected) << c.name;
    EXPECT_EQ(Spans(m.Slot(1)), c.spans) << c.name;
  }
}

// The lower cells of a vertical merge show the first cell's left and right sides, and
// the last of them its bottom side too; their tops stay their own.
TEST(TableVerticalMerges, LowerCellsTakeTheFirstCellsSides) {
  CellFormatSpec upper;
  // The order is left, top, right, bottom for borders, margins and colours alike. Four different
  // values per list make a side copied from the wrong place visible.
  upper.borders = {10, 20, 30, 40};
  upper.margins = {50, 60, 70, 80};
  upper.borderColors = {0x11, 0x22, 0x33, 0x44};
  CellFormatSpec lower;
  lower.borders = {5, 5, 5, 5};
  lower.margins = {1, 1, 1, 1};
  lower.borderColors = {0x99, 0x99, 0x99, 0x99};
  lower.shading = 0x00ABCDEF;
  // The first column is one merge over three rows: the marks of 2 stand on its second and third
  // cell. The second column is unmerged and uses the lower format unchanged.
  TableBlock b = OneTable(3, 2, {u"a", u"b", u"-", u"d", u"-", u"f"}, {0, 0, 2, 0, 2, 0});
  // Cell format indexes count from 1 into b.formats, so 2 is lower and 1 is upper. Only the cell
  // that opens the merge gets upper.
  for (HostCell& c : b.tables[0].cells) c.format = 2;
  b.tables[0].At(0, 0).format = 1;
  b.formats = {upper, lower};
  Model m(SoundDoc(b));
  CETable& table = m.Slot(1);
  // The middle cell carries both marks, 0x4002, because it continues the row above and is itself
  // continued below. The last cell has just the 2, which marks the end of the group.
  EXPECT_EQ(Marks(table), (std::vector<u32>{0x4000, 0, 0x4002, 0, 2, 0}));
  ASSERT_EQ(table.verticalMerges.size(), 1u);
  EXPECT_TRUE(SameGroup(table.verticalMerges[0], VMergeGroup{0, 2, 0, 0, 0, 1440}));

  using namespace qo::cell_format;
  // The values that differ between the two lower cells. The middle row keeps its own bottom side
  // of 5, 1 and 0x99, while the last row takes 40, 80 and 0x44 from the first cell, as the merged
  // cell ends there.
  struct Expected {
    u32 row;
    i32 bottomBorder;
    i32 bottomMargin;
    u32 bottomColor;
  };
  for (const Expected& e : {Expected{1, 5, 1, 0x99}, Expected{2, 40, 80, 0x44}}) {
    // Goes through the cell's own format index, so this also proves that each lower cell was
    // pointed at its new combined format and not left on the shared one.
    const qo::CellFormatRecord& f = table.Format(table.Cell(e.row, 0));
    SCOPED_TRACE("row " + std::to_string(e.row));
    // Widths and margins take two bytes a side, at +0 left, +2 top, +4 right and +6 bottom.
    // Colours take four bytes a side, so their right and bottom are at +8 and +12.
    EXPECT_EQ(Field16(f, kBorderWidths + 0), 10);
    EXPECT_EQ(Field16(f, kBorderWidths + 2), 5) << "the top stays the cell's own";
    EXPECT_EQ(Field16(f, kBorderWidths + 4), 30);
    EXPECT_EQ(Field16(f, kBorderWidths + 6), e.bottomBorder);
    EXPECT_EQ(Field16(f, kMargins + 0), 50);
    EXPECT_EQ(Field16(f, kMargins + 2), 1);
    EXPECT_EQ(Field16(f, kMargins + 4), 70);
    EXPECT_EQ(Field16(f, kMargins + 6), e.bottomMargin);
    EXPECT_EQ(Field32(f, kBorderColors + 0), 0x11u);
    EXPECT_EQ(Field32(f, kBorderColors + 8), 0x33u);
    EXPECT_EQ(Field32(f, kBorderColors + 12), e.bottomColor);
    // Shading is no side of the cell, so it remains the lower cell's own.
    EXPECT_EQ(Field32(f, kShading), 0x00ABCDEFu);
  }
  // The four are upper, lower, lower with the first cell's left and right, and that one with its
  // bottom as well. Lower itself must stay unmodified, because the second column still uses it.
  EXPECT_EQ(table.formats.size(), 4u) << "the two new formats are added once each";
}

// A horizontal group continued by the row below is one group of both rows.
TEST(TableVerticalMerges, AMergedBlockIsOneGroup) {
  // The marks cover the first two rows, and the third row keeps the fixture's. Both columns of the
  // block continue the row above, yet the result must be one group from 0 to 2880 and not one for
  // each column.
  Model m(SoundDoc(OneTable(3, 3, {u"a", u"-", u"c", u"-", u"-", u"f", u"g", u"h", u"i"}, {4, 1, 0, 6, 3, 0})));
  CETable& t = m.Slot(1);
  ASSERT_EQ(t.verticalMerges.size(), 1u);
  EXPECT_TRUE(SameGroup(t.verticalMerges[0], VMergeGroup{0, 1, 0, 1, 0, 2880}));
  EXPECT_EQ(Spans(t), (std::vector<u32>{2, 0, 1, 2, 0, 1, 1, 1, 1}));
}

// The cells are assembled by hand because a holding cell's range can only be closed after the
// table inside it has been written. Start positions are therefore noted before the nested text is
// added.
TEST(TableTree, NestedTablesHangBelowTheCellsThatHoldThem) {
  StoryText s;
  s.Paragraph(u"before");
  HostTable outer, inner, innermost;
  outer.rows = 2;
  outer.columns = 2;
  inner.rows = 1;
  inner.columns = 2;
  innermost.rows = 1;
  innermost.columns = 1;
  outer.cells.push_back(s.Cell(u"a"));
  // Next() is the position the following text will take, so this is also where the inner table's
  // first cell starts. A nested table may start at the same position as the cell that holds it.
  const u32 holderStart = s.Next();
  inner.cells.push_back(s.Cell(u"b"));
  const u32 innerHolderStart = s.Next();
  innermost.cells.push_back(s.Cell(u"c"));
  // The empty paragraph adds a position after the innermost table, so the holding cell reaches
  // past the table it holds. The same is done one level up, two lines further on.
  s.Paragraph(u"");
  inner.cells.push_back({innerHolderStart, s.Next() - 1});
  s.Paragraph(u"");
  outer.cells.push_back({holderStart, s.Next() - 1});
  outer.cells.push_back(s.Cell(u"d"));
  outer.cells.push_back(s.Cell(u"e"));
  s.Paragraph(u"after");
  outer.Widths({1440, 1440});
  inner.Widths({700, 700});
  TableBlock b;
  b.text = s.text;
  // Given from the outside in, so slots 1, 2 and 3 match the nesting depth.
  b.tables = {outer, inner, innermost};
  Model m(SoundDoc(b));
  qo::CExport& x = m.x();
  CETable& o = m.Slot(1);
  CETable& i = m.Slot(2);
  CETable& ii = m.Slot(3);
  EXPECT_EQ(x.tablesInUse, 4u);
  EXPECT_EQ(Children(m.Root()), (std::vector<const CETable*>{&o}));
  EXPECT_EQ(Children(o), (std::vector<const CETable*>{&i}));
  EXPECT_EQ(Children(i), (std::vector<const CETable*>{&ii}));
  EXPECT_EQ(std::vector<u32>({o.level, i.level, ii.level}), (std::vector<u32>{1, 2, 3}));
  EXPECT_EQ(i.parent, &o);
  EXPECT_EQ(ii.parent, &i);
  // The list is indexed by level. Entry 0 and the entry behind the deepest level are null, and the
  // entries between hold the first table of each level.
  EXPECT_EQ(x.openTables, (std::vector<CETable*>{nullptr, &o, &i, &ii, nullptr}));
  // Right after loading, the next table to open is the outer one, and cellEnd is the end of its
  // first cell, not of the whole table.
  EXPECT_EQ(x.nextTableStart, outer.cells[0].start);
  EXPECT_EQ(x.cellEnd, outer.cells[0].end);
  EXPECT_EQ(o.firstPosition, outer.cells[0].start);
  EXPECT_EQ(o.lastPosition, outer.cells[3].end);
}

TEST(TableTree, AdjoiningTopLevelTablesAreFlagged) {
  struct Case {
    const char* name;
    bool paragraphBetween;
    // Tables in legacyTables2 are read before those in tables, so the later table takes the lower
    // slot. The earlier one must then be linked in front of it, and the flags must still come out
    // the same.
    bool laterTableFirst;  // the later table stands in the section read first
    u32 firstFlags;
    u32 secondFlags;
  };
  const Case cases[] = {
      {"the second table starts right after the first", false, false, qo::kTableAdjoinsNext,
       qo::kTableAdjoinsPrevious},
      {"a paragraph between them", true, false, 0, 0},
      {"the earlier table comes from the later section", false, true, qo::kTableAdjoinsNext,
       qo::kTableAdjoinsPrevious},
  };
  for (const Case& c : cases) {
    StoryText s;
    s.Paragraph(u"before");
    const HostTable first = s.Table(1, 2, {u"a", u"b"});
    if (c.paragraphBetween) s.Paragraph(u"between");
    const HostTable second = s.Table(2, 1, {u"c", u"d"});
    s.Paragraph(u"after");
    TableBlock b;
    b.text = s.text;
    if (c.laterTableFirst) {
      b.legacyTables2 = {second};
      b.tables = {first};
    } else {
      b.tables = {first, second};
    }
    Model m(SoundDoc(b));
    // The checks go through the child list and not through slots, because the slot order is
    // reversed in the last case.
    const std::vector<const CETable*> top = Children(m.Root());
    ASSERT_EQ(top.size(), 2u) << c.name;
    EXPECT_EQ(top[0]->firstPosition, first.cells[0].start) << c.name << ": children stand in position order";
    EXPECT_EQ(top[0]->flags, c.firstFlags) << c.name;
    EXPECT_EQ(top[1]->flags, c.secondFlags) << c.name;
    EXPECT_EQ(m.Root().lastChild, top[1]) << c.name;
  }
}

// A block without tables leaves the table state reset, even after a block with tables
// and a writer that stood in one of them; the records are kept for later blocks.
TEST(TableState, ABlockWithoutTablesLeavesEverythingReset) {
  StoryText s;
  const HostTable t = s.Table(2, 2, {u"a", u"b", u"c", u"d"});
  TableBlock first;
  // No paragraph stands before the table, so it starts at position 1, the first position of a
  // block. The x after it gives the block text that lies outside the table.
  first.text = s.text + u"x";
  first.tables = {t};
  fx::DocLayout d;
  d.blocks = {first.Block(), fx::MakeBlock(efx::ParagraphBlock(u"y\nz"))};
  const Bytes doc = fx::MakeDoc(d);
  efx::ExpectValidHostDocument(doc);
  Model m(doc);
  qo::CExport& x = m.x();
  ASSERT_EQ(x.nextTableStart, 1u);
  // Kept as a plain pointer to compare later. It stays usable after the second load because the
  // record is emptied in place and not freed.
  const CETable* record = x.tables[1].get();
  // Puts the exporter in the state of a writer inside the table. Without this, the later checks on
  // tableLevel and currentTable would pass even if loading never touched them.
  x.tableLevel = 1;
  x.currentTable = x.tables[1].get();

  // Moves to the second block by hand, since LoadBlockTables works on whatever block reader is
  // current.
  x.blockReader = x.storyBlocks->Next();
  ASSERT_NE(x.blockReader, nullptr);
  x.LoadBlockTables();
  // The root is gone too. A block without tables counts 0 in use, not 1.
  EXPECT_EQ(x.tablesInUse, 0u);
  EXPECT_EQ(x.rootTable, nullptr);
  EXPECT_EQ(x.currentTable, nullptr);
  EXPECT_EQ(x.tableLevel, 0u);
  EXPECT_EQ(x.nextTableStart, 0u);
  EXPECT_EQ(x.cellEnd, 0u);
  for (const CETable* open : x.openTables) EXPECT_EQ(open, nullptr);
  // The vector keeps its two records and the same address, but the record's contents are cleared.
  // Stale cells or a stale parent would point into the table tree of the previous block.
  ASSERT_EQ(x.tables.size(), 2u);
  EXPECT_EQ(x.tables[1].get(), record);
  EXPECT_TRUE(record->cells.empty() && record->formats.empty() && record->grid.empty());
  EXPECT_EQ(record->rows, 0u);
  EXPECT_EQ(record->parent, nullptr);
}

// A dropped table gives its slot to the next one and is not counted.
TEST(TableState, ADroppedTableLeavesItsSlotToTheNext) {
  StoryText s;
  HostTable empty = s.Table(1, 1, {u"a"});
  // The letter stays in the text; only the table's rows and cells go. The dropped table thus
  // leaves ordinary positions in front of the kept one.
  empty.rows = 0;
  empty.cells.clear();
  const HostTable kept = s.Table(1, 2, {u"b", u"c"});
  TableBlock b;
  b.text = s.text + u"z";
  b.tables = {empty, kept};
  Model m(SoundDoc(b));
  // Two means the root and the kept table. The second host table stands in slot 1, so slot numbers
  // cannot be used as indexes into the host's own list.
  EXPECT_EQ(m.x().tablesInUse, 2u);
  EXPECT_EQ(m.Slot(1).firstPosition, kept.cells[0].start);
  EXPECT_EQ(Children(m.Root()), (std::vector<const CETable*>{&m.Slot(1)}));
  EXPECT_TRUE(m.Slot(2).cells.empty());
}

TEST(TableState, RecordsAndTheirStorageAreReusedFromBlockToBlock) {
  Model m(SoundDoc(OneTable(3, 3, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"}, {})));
  qo::CExport& x = m.x();
  const size_t count = x.tables.size();
  const CETable* record = x.tables[1].get();
  // The addresses of the storage are compared after a second load of the same block. They hold
  // only if the vectors are cleared and refilled within their capacity, not replaced by new ones.
  const ExportCell* cells = record->cells.data();
  const u32* grid = record->grid.data();
  x.LoadBlockTables();
  EXPECT_EQ(x.tables.size(), count);
  EXPECT_EQ(x.tables[1].get(), record);
  EXPECT_EQ(record->cells.data(), cells);
  EXPECT_EQ(record->grid.data(), grid);
  // Nine cells, not eighteen: the second load starts from empty vectors instead of appending.
  EXPECT_EQ(record->cells.size(), 9u);
}

TEST(TableGrid, RowsWithDifferentBoundariesGiveTheUnionAndSpans) {
  // The first row has edges at 0, 1000 and 3000, the second at 0, 2000 and 3000. Together they
  // give four edges and so three grid columns. The cell from 1000 to 3000 crosses the edge at 2000
  // and spans two, as does the cell from 0 to 2000 below it.
  TableBlock b = OneTable(2, 2, {u"a", u"b", u"c", u"d"}, {});
  HostTable& h = b.tables[0];
  h.At(0, 1).left = 1000;
  h.At(0, 0).width = 1000;
  h.At(0, 1).width = 2000;
  h.At(1, 1).left = 2000;
  h.At(1, 0).width = 2000;
  h.At(1, 1).width = 1000;
  Model m(SoundDoc(b));
  EXPECT_EQ(m.Slot(1).grid, (std::vector<u32>{0, 1000, 2000, 3000}));
  EXPECT_EQ(Spans(m.Slot(1)), (std::vector<u32>{1, 2, 2, 1}));
}

TEST(TableBorders, TableBordersAndMarginsComeFromTheirCells) {
  // The table's top and left come from this cell, and so do the inside borders, from its bottom
  // and right. Its 2 twips become 1 eighth of a point, 300 become 120, and 700 are capped at 255.
  CellFormatSpec first;
  first.borders = {2, 300, 700, 0};  // left, top, right, bottom
  first.borderColors = {0x01, 0x02, 0x03, 0x04};
  CellFormatSpec second;
  second.borders = {5, 0, 6, 0};
  second.margins = {22, 11, 44, 33};
  // Supplies the table's bottom and right. The negative right width must give no border, and then
  // its colour 0x33 is not used either: the expected colour is 0.
  CellFormatSpec corner;
  corner.borders = {0, 0, -5, 40};
  corner.borderColors = {0x31, 0x32, 0x33, 0x34};
  // The last row ends in a group of two cells, so the table's last shown cell is the one at row 1,
  // column 1. Its continuation has an empty format, which would give a bottom border of 0 if it
  // were read instead.
  TableBlock b = OneTable(2, 3, {u"a", u"b", u"c", u"d", u"e", u"-"}, {0, 0, 0, 0, 4, 1});
  b.formats = {first, second, corner, CellFormatSpec{}};
  // Indexes into b.formats from 1: 4 is the blank format, used for the cells whose borders should
  // not matter.
  const u32 formats[] = {1, 2, 4, 4, 3, 4};
  for (u32 k = 0; k < 6; ++k) b.tables[0].cells[k].format = formats[k];
  Model m(SoundDoc(b));
  const CETable& t = m.Slot(1);
  using namespace qo;
  // Top, left, bottom, right, inside horizontal, inside vertical.
  EXPECT_EQ(t.borderWidth, (std::array<u32, 6>{120, 1, 16, 0, 0, 255}));
  EXPECT_EQ(t.borderColor, (std::array<u32, 6>{0x02, 0x01, 0x34, 0, 0, 0x03}));
  // The left and right margins include the cell's border width: 22 + 5 = 27 and 44 + 6 = 50. Top
  // and bottom are the plain margins, 11 and 33.
  EXPECT_EQ(t.cellMargin, (std::array<u32, 4>{11, 27, 33, 50})) << "top, left, bottom, right of the second cell";

  // A first row of one shown cell gives the first cell's margins.
  CellFormatSpec only;
  only.borders = {3, 0, 4, 0};
  only.margins = {100, 7, 200, 9};
  // The second cell is a continuation, so there is no second shown cell to take margins from. The
  // first cell's then apply, again with the borders added: 100 + 3 = 103 and 200 + 4 = 204.
  TableBlock single = OneTable(1, 2, {u"a", u"-"}, {4, 1});
  single.formats = {only, second};
  single.tables[0].cells[1].format = 2;
  Model n(SoundDoc(single));
  EXPECT_EQ(n.Slot(1).cellMargin, (std::array<u32, 4>{7, 103, 9, 204}));
  EXPECT_EQ(n.Slot(1).borderWidth[kTableInsideH], 0u) << "one row has no inside horizontal border";
  EXPECT_EQ(n.Slot(1).borderWidth[kTableRight], 2u) << "the right border of the row's group, from its first cell";
}

TEST(TableBorders, TwipsToEighthPoints) {
  struct Case {
    u32 twips;
    u32 eighths;
  };
  // A point has 20 twips, so the result is twips x 8 / 20, rounded to the nearest and held between
  // 1 and 255 for any width above 0. One twip would round to 0 and is raised to 1; 636 gives 254.4
  // and 637 gives 254.8. The largest input checks that the multiplication does not wrap.
  const Case cases[] = {{0, 0},     {1, 1},     {3, 1},     {4, 2},           {10, 4},  {15, 6},
                        {300, 120}, {636, 254}, {637, 255}, {700, 255}, {0xFFFFFFFF, 255}};
  for (const Case& c : cases) EXPECT_EQ(qo::TwipsToEighthPoints(c.twips), c.eighths) << c.twips << " twips";
}

// Cell formats are the table's own, de-duplicated; the cell keeps its formula's name
// index and its extension, which the second table of the section finds at its place.
TEST(TableCells, FormatsNamesAndExtensions) {
  CellFormatSpec red;
  red.shading = 0x000000FF;
  StoryText s;
  HostTable first = s.Table(1, 3, {u"a", u"b", u"c"});
  s.Paragraph(u"between");
  HostTable second = s.Table(1, 1, {u"d"});
  // Host indexes 2 and 1 name two separate but identical formats, and 3 names the red one. Loading
  // must compare the bytes, not the indexes, to find that the first two cells share a format.
  first.cells[0].format = 2;
  first.cells[1].format = 1;
  first.cells[2].format = 3;
  // The formula, name and numberFormat values count from 1 into b.names, and 0 means none. Each is
  // given a different value so that swapped fields show up.
  first.cells[0].formula = 1;
  first.cells[0].name = 2;
  first.cells[0].numberFormat = 3;
  first.cells[0].cellType = 1;
  first.cells[2].name = 3;
  second.cells[0].format = 3;
  second.cells[0].name = 4;
  TableBlock b;
  b.text = s.text + u"after";
  b.tables = {first, second};
  b.formats = {CellFormatSpec{}, CellFormatSpec{}, red};
  b.cellExtensions = true;
  b.names = {u"SUM(ABOVE)", u"total", u"0.00", u"single"};
  Model m(SoundDoc(b));
  const CETable& t = m.Slot(1);
  ASSERT_EQ(t.formats.size(), 2u);
  // The index is now one into the table's own list, still counted from 1, so host index 2 has
  // become 1 and host index 3 has become 2.
  EXPECT_EQ(t.cells[0].format, 1u);
  EXPECT_EQ(t.cells[1].format, 1u) << "a byte-equal format is shared";
  EXPECT_EQ(t.cells[2].format, 2u);
  EXPECT_EQ(Field32(t.Format(t.cells[2]), qo::cell_format::kShading), 0x000000FFu);
  EXPECT_EQ(t.cells[0].name, 1u) << "the host cell's +16 names the formula";
  EXPECT_EQ(qo::LoadU16(t.cells[0].extension.data() + qo::host_table_cell_ext::kCellName), 2u);
  EXPECT_EQ(qo::LoadU16(t.cells[0].extension.data() + qo::host_table_cell_ext::kNumberFormat), 3u);
  EXPECT_EQ(t.cells[0].extension[qo::host_table_cell_ext::kCellType], 1u);
  EXPECT_EQ(qo::LoadU16(t.cells[1].extension.data() + qo::host_table_cell_ext::kCellName), 0u);
  EXPECT_EQ(qo::LoadU16(t.cells[2].extension.data() + qo::host_table_cell_ext::kCellName), 3u);
  // Red is host format 3 but index 1 here, because the second table starts its list anew.
  const CETable& u = m.Slot(2);
  ASSERT_EQ(u.formats.size(), 1u) << "a table's formats are its own";
  EXPECT_EQ(u.cells[0].format, 1u);
  EXPECT_EQ(Field32(u.Format(u.cells[0]), qo::cell_format::kShading), 0x000000FFu);
  // The second table's extension comes after the three of the first table. Reading from the start
  // of the section again would give 2, the name of the first table's first cell.
  EXPECT_EQ(qo::LoadU16(u.cells[0].extension.data() + qo::host_table_cell_ext::kCellName), 4u);

  // Without format extensions the border colours are automatic; legacy tables have no
  // cell extensions.
  TableBlock legacy = b;
  // The tables move to the legacy section and both extension kinds are switched off, while the
  // formats and names remain as they were.
  legacy.legacyTables = legacy.tables;
  legacy.tables.clear();
  legacy.cellExtensions = false;
  legacy.formatExtensions = false;
  // This colour is set on the format the third cell uses. If it reached the table in spite of the
  // missing extension, the check for kColorAuto below would fail.
  legacy.formats[2].borderColors = {0x12, 0x12, 0x12, 0x12};
  Model n(SoundDoc(legacy));
  const CETable& l = n.Slot(1);
  EXPECT_EQ(Field32(l.Format(l.cells[2]), qo::cell_format::kBorderColors), qo::kColorAuto);
  // The extension bytes must be zeroed, not left over, and the name index beside them still loads
  // because it belongs to the cell record itself.
  EXPECT_EQ(l.cells[0].extension, (std::array<u8, qo::host_table_cell_ext::kSize>{}));
  EXPECT_EQ(l.cells[0].name, 1u);
}

// The section-break cases: {host section, start, end} entries around the table.
struct BreakCase {
  const char* name;
  u32 rows;
  // Row-major for two columns. The vertical merge case puts its 2 at indexes 3 and 5, the second
  // column of rows 1 and 2, so that every row boundary is crossed.
  std::vector<u32> marks;
  u32 breakCell;  // the break falls at this cell's end (0-based, row-major)
  // The first row of the new lower table, counted from 0. A value of 1 leaves one row in the old
  // table.
  u32 splitRow;   // 0: the break moves to the table's end
  std::vector<std::u16string> contents = {};  // "c" in each cell, "-" where marked, unless given
};

TEST(TableSectionBreaks, ABreakInsideATableMovesOrSplitsIt) {
  // Each break falls in row 0. The table is split before the first later row that no vertical
  // merge crosses and whose start differs from the next row's; with no such row the break goes to
  // the table's end. In the last case row 1 holds no text and starts where row 2 does, so the
  // split is before row 2.
  const BreakCase cases[] = {
      {"one row", 1, {}, 0, 0},
      {"three rows, the second free of vertical merges", 3, {}, 0, 1},
      {"three rows joined by a vertical merge", 3, {0, 0, 0, 2, 0, 2}, 0, 0},
      {"a second row without text starts where the third does", 3, {}, 0, 2, {u"c", u"c", u"-", u"-", u"c", u"c"}},
  };
  for (const BreakCase& c : cases) {
    StoryText s;
    s.Paragraph(u"x");
    std::vector<std::u16string> contents;
    for (u32 k = 0; k < 2 * c.rows; ++k)
      contents.push_back(!c.contents.empty() ? c.contents[k] : c.marks.size() > k && c.marks[k] ? u"-" : u"c");
    HostTable t = s.Table(c.rows, 2, contents);
    for (size_t k = 0; k < c.marks.size(); ++k) t.cells[k].marks = c.marks[k];
    // The first row keeps the fixture's format, and the rows below get the second one. The two
    // bottom borders, 20 and 40 twips, then tell which row a table's borders were derived from.
    for (u32 k = 2; k < t.cells.size(); ++k) t.cells[k].format = 2;
    s.Paragraph(u"y");
    CellFormatSpec firstRow, otherRows;
    firstRow.borders = {0, 0, 0, 20};
    otherRows.borders = {0, 0, 0, 40};
    TableBlock b;
    b.text = s.text;
    b.tables = {t};
    b.formats = {firstRow, otherRows};
    // The first section ends on the last position of the chosen cell and the second starts right
    // behind it, which puts the break in the middle of a row.
    const u32 at = t.cells[c.breakCell].end;
    const u32 end = static_cast<u32>(b.text.size()) + 1;
    b.sectionEntries = {{1, 1, at}, {2, at + 1, end}};
    Model m(SoundDoc(b, 2));
    const std::vector<const CETable*> shown = Children(m.Root());
    const u32 rowStart = c.splitRow ? t.At(c.splitRow, 0).start : 0;
    // When the break is moved, the table remains whole and only the first section's end changes;
    // the second section's end stays. The checks below this branch are about the split alone.
    if (!c.splitRow) {
      ASSERT_EQ(shown.size(), 1u) << c.name;
      EXPECT_EQ(BreakEnds(m.on.Reader()), (std::vector<u32>{t.cells.back().end, end})) << c.name;
      EXPECT_EQ(shown[0]->rows, c.rows) << c.name;
      continue;
    }
    ASSERT_EQ(shown.size(), 2u) << c.name;
    const CETable& old = *shown[0];
    const CETable& split = *shown[1];
    // The break ends up on the last position before the new table, so the section boundary and the
    // boundary between the two tables coincide.
    EXPECT_EQ(BreakEnds(m.on.Reader()), (std::vector<u32>{rowStart - 1, end})) << c.name;
    EXPECT_EQ(old.rows, c.splitRow) << c.name;
    EXPECT_EQ(old.lastPosition, rowStart - 1) << c.name;
    EXPECT_EQ(split.rows, c.rows - c.splitRow) << c.name;
    EXPECT_EQ(split.firstPosition, rowStart) << c.name;
    EXPECT_EQ(split.lastPosition, t.cells.back().end) << c.name;
    EXPECT_EQ(split.level, 1u) << c.name;
    EXPECT_EQ(split.parent, &m.Root()) << c.name;
    EXPECT_EQ(m.Root().lastChild, &split) << c.name;
    // Only the lower part is flagged. Two tables that already adjoin in the document get a flag on
    // both sides, but here a section break stands between the parts.
    EXPECT_EQ(old.flags, 0u) << c.name;
    EXPECT_EQ(split.flags, qo::kTableAdjoinsPrevious) << c.name;
    // The root, the shortened table and a new record for the rows split off.
    EXPECT_EQ(m.x().tablesInUse, 3u) << c.name;
    EXPECT_EQ(m.x().nextTableStart, old.firstPosition) << c.name;
    // The moved rows use only host format 2, which becomes index 1 of the new table. An index
    // carried over from the old table would point past this list.
    ASSERT_EQ(split.formats.size(), 1u) << c.name << ": the new table's formats are its own";
    EXPECT_EQ(split.cells[0].format, 1u) << c.name;
    EXPECT_EQ(Field16(split.Format(split.cells[0]), qo::cell_format::kBorderWidths + 6), 40) << c.name;
    // The borders are derived again: an inside horizontal border only with two rows.
    EXPECT_EQ(old.borderWidth[qo::kTableInsideH], old.rows > 1 ? qo::TwipsToEighthPoints(20) : 0u) << c.name;
    // For the split before row 1, the old table has one row and gets 0, and the new one has two
    // and gets 16 from its 40 twips. For the split before row 2 it is the other way round: 8 from
    // 20 twips, and 0.
    EXPECT_EQ(split.borderWidth[qo::kTableInsideH], split.rows > 1 ? qo::TwipsToEighthPoints(40) : 0u) << c.name;
    EXPECT_EQ(split.grid, (std::vector<u32>{0, 1440, 2880})) << c.name;
  }
}

// Breaks that stand before or after a table, or at its end, stay; a break moved to a
// table's end swallows the later break inside the table, whose section is dropped.
TEST(TableSectionBreaks, BreaksOutsideStayAndSwallowedSectionsAreDropped) {
  StoryText s;
  s.Paragraph(u"x");
  const HostTable t = s.Table(1, 3, {u"a", u"b", u"c"});
  s.Paragraph(u"y");
  TableBlock b;
  b.text = s.text;
  b.tables = {t};
  const u32 end = static_cast<u32>(b.text.size()) + 1;
  const u32 tableEnd = t.cells.back().end;
  {
    // The table starts at position 3, so a break at 2 lies directly before it. The second break is
    // already at the table's last position, and neither has to move.
    b.sectionEntries = {{1, 1, 2}, {2, 3, tableEnd}, {3, tableEnd + 1, end}};
    Model m(SoundDoc(b, 3));
    EXPECT_EQ(BreakEnds(m.on.Reader()), (std::vector<u32>{2, tableEnd, end}));
  }
  // Both breaks now fall inside a table of one row, which cannot be split. The first is moved to
  // the table's end and passes the second, which leaves two entries in the reader.
  b.sectionEntries = {{1, 1, t.cells[0].end}, {2, t.cells[0].end + 1, t.cells[1].end}, {3, t.cells[1].end + 1, end}};
  Model m(SoundDoc(b, 3));
  EXPECT_EQ(BreakEnds(m.on.Reader()), (std::vector<u32>{tableEnd, end}));
  std::vector<bool> dropped;
  // The exporter's section list keeps its three entries and marks the middle one, so indexes of
  // later sections stay valid although the reader's count has dropped.
  for (const qo::ExportSection& section : m.x().sections) dropped.push_back(section.sectionFlags & qo::kSectionDropped);
  EXPECT_EQ(dropped, (std::vector<bool>{false, true, false}));
}

// The rows after a split take the tables nested in them along.
TEST(TableSectionBreaks, NestedTablesMoveWithTheirRows) {
  StoryText s;
  s.Paragraph(u"x");
  HostTable outer;
  outer.rows = 3;
  outer.columns = 1;
  outer.cells.push_back(s.Cell(u"a"));
  outer.cells.push_back(s.Cell(u"b"));
  const u32 holder = s.Next();
  const HostTable nested = s.Table(1, 2, {u"n", u"m"}, 700);
  // As in a nested cell elsewhere, this closing paragraph lets the third row's cell end after the
  // table it holds.
  s.Paragraph(u"");
  outer.cells.push_back({holder, s.Next() - 1});
  s.Paragraph(u"y");
  TableBlock b;
  b.text = s.text;
  b.tables = {outer, nested};
  // The break is in row 0, so the split falls before row 1. The nested table hangs in row 2 and
  // must leave the old table, which is then left without children.
  const u32 at = outer.cells[0].end;
  const u32 end = static_cast<u32>(b.text.size()) + 1;
  b.sectionEntries = {{1, 1, at}, {2, at + 1, end}};
  Model m(SoundDoc(b, 2));
  const std::vector<const CETable*> top = Children(m.Root());
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0]->firstChild, nullptr);
  ASSERT_EQ(Children(*top[1]).size(), 1u);
  const CETable& moved = *top[1]->firstChild;
  EXPECT_EQ(moved.firstPosition, nested.cells[0].start);
  // The parent has to be changed to the new table, while the level stays 2, because both parts of
  // the outer table are at level 1.
  EXPECT_EQ(moved.parent, top[1]);
  EXPECT_EQ(moved.level, 2u);
  EXPECT_EQ(top[1]->rows, 2u);
}

TEST(TableResultCodes, InconsistentTablesStopTheExport) {
  struct Case {
    const char* name;
    TableBlock block;
    u32 code;
    // Decides how the document is built. Where the fault breaks the host format itself, the
    // verifier's check would fail first, so those cases skip it.
    bool sound;  // a valid host document, whatever its tables' geometry
  };
  std::vector<Case> cases;
  {
    StoryText s;
    HostTable first = s.Table(1, 2, {u"a", u"b"});
    HostTable second = s.Table(1, 1, {u"c"});
    // The second table now runs from the start of cell b to the end of cell c. It shares positions
    // with the first table but is neither inside nor behind it.
    second.cells[0].start = first.cells[1].start;  // reaches into the first without lying inside it
    TableBlock b;
    b.text = s.text + u"z";
    b.tables = {first, second};
    cases.push_back({"overlapping tables", b, 9, true});
  }
  {
    TableBlock b = OneTable(2, 2, {u"a", u"b", u"c", u"-"}, {0, 0, 0, 2});
    // The lower row's inner edge moves to 1000 while the row above keeps its edges at 0, 1440 and
    // 2880, so the continuation finds no cell that starts where it does.
    b.tables[0].At(1, 0).width = 1000;
    b.tables[0].At(1, 1).left = 1000;
    b.tables[0].At(1, 1).width = 1880;
    cases.push_back({"a continuation whose left edge matches no cell above", b, 9, true});
  }
  {
    TableBlock b = OneTable(2, 2, {u"a", u"b", u"c", u"-"}, {0, 0, 0, 2});
    // The left edges agree at 1440, but the cell above reaches to 2880 and the continuation only
    // to 2440. A vertical group needs both edges to match.
    b.tables[0].At(1, 1).width = 1000;
    cases.push_back({"cells above reaching past a continuation's right edge", b, 9, true});
  }
  {
    TableBlock b = OneTable(1, 1, {u"a"}, {});
    // Left plus width is 0x100000100, which would wrap to 0x100 in 32 bits and look like a small,
    // valid edge.
    b.tables[0].cells[0].left = 0xFFFFFF00;
    b.tables[0].cells[0].width = 0x200;
    cases.push_back({"a cell edge beyond the twips a grid holds", b, 9, true});
  }
  {
    TableBlock b = OneTable(1, 2, {u"a", u"b"}, {});
    // Positions in a block count from 1, so 0 can belong to no cell.
    b.tables[0].cells[0].start = 0;
    cases.push_back({"a table at position 0", b, 9, true});
  }
  // The block has one format, which makes 1 the single valid index; 0 and 2 are the values just
  // below and just above it.
  for (u32 index : {0u, 2u}) {
    TableBlock b = OneTable(1, 2, {u"a", u"b"}, {});
    b.tables[0].cells[1].format = index;
    cases.push_back({index == 0 ? "cell format index 0" : "a cell format index above the block's count", b, 2, false});
  }
  {
    TableBlock b = OneTable(1, 1, {u"a"}, {});
    // The product, 0xFFFE0001, just fits 32 bits, but the block holds one cell. The size has to be
    // refused before anything is allocated for it.
    b.tables[0].rows = b.tables[0].columns = 0xFFFF;
    cases.push_back({"rows x columns far past the document (the block reader's code)", b, 1, false});
  }
  {
    TableBlock b = OneTable(1, 1, {u"a"}, {});
    b.tables[0].rows = 0;
    b.tables[0].cells.clear();
    cases.push_back({"a table without cells is dropped", b, 0, true});
  }
  {
    TableBlock b = OneTable(1, 2, {u"a", u"b"}, {});
    // The last cell ends before the first one starts. This is treated like a table without cells:
    // it is left out and the export goes on with code 0.
    b.tables[0].cells[1].end = b.tables[0].cells[0].start - 1;
    cases.push_back({"a table that ends before it starts is dropped", b, 0, true});
  }
  for (const Case& c : cases) {
    const Bytes doc = c.sound ? SoundDoc(c.block) : tfx::DocOf(c.block);
    // A start value that loading would not give, so an export that stopped early cannot be
    // mistaken for one that found no tables.
    u32 inUse = 0xFFFF;
    const u32 code = fx::CodeOf([&] {
      // The exporter is built inside the lambda because the code may already arise while the
      // document is opened and its blocks are read.
      tfx::ExporterOn on(doc);
      on.exporter.LoadBlockTables();
      inUse = on.exporter.tablesInUse;
    });
    EXPECT_EQ(code, c.code) << c.name;
    if (c.code == 0) {
      // With its only table dropped, the block counts like one that never had tables: the root is
      // not counted either.
      EXPECT_EQ(inUse, 0u) << c.name;
    }
  }
}

// A table whose cells run on past the end of its block gives 2, even where the bytes
// after the block would read as sound cells.
TEST(TableResultCodes, ATableSectionEndsWithItsBlock) {
  TableBlock b = OneTable(1, 1, {u"a"}, {});
  Model m(SoundDoc(b));
  HostTable wide = b.tables[0];
  wide.columns = 3;  // the block holds one cell, the head announces three
  b.tables = {wide};
  Bytes bytes = b.Block();
  // Adds the two cells that the head announces and the block lacks. A check against the end of the
  // buffer would find all three cells present, so only the block's own length can reveal the
  // fault.
  for (u32 k = 0; k < 2; ++k)
    bytes.insert(bytes.end(), {0x03, 0, 0x04, 0, 0, 0, 0, 0, 0xA0, 0x05, 0, 0, 1, 0, 0, 0, 0, 0});
  qo::CBlockReader reader;
  reader.Parse(bytes.data(), bytes.data() + bytes.size(), qo::kParseNames);
  // Shows that the reader itself lets the table section run to the end of the buffer, so the code
  // expected below must come from LoadBlockTables.
  ASSERT_EQ(reader.sectionEnd[qo::kSecTables], bytes.data() + bytes.size()) << "the reader takes the cells after the block";
  m.x().blockReader = &reader;
  EXPECT_EQ(fx::CodeOf([&] { m.x().LoadBlockTables(); }), 2u);
  // The reader is declared after the model and is destroyed first, so the exporter must not keep a
  // pointer to it.
  m.x().blockReader = nullptr;
}

// A table that arrives after its neighbours on both sides is linked between them and
// adjoins each one it touches.
TEST(TableTree, ATableInsertedBetweenTwoAdjoinsItsNeighbours) {
  StoryText s;
  s.Paragraph(u"before");
  const HostTable first = s.Table(1, 1, {u"a"});
  const HostTable middle = s.Table(1, 1, {u"b"});
  s.Paragraph(u"between");
  const HostTable last = s.Table(1, 1, {u"c"});
  s.Paragraph(u"after");
  TableBlock b;
  b.text = s.text;
  // The outer two are read first and linked as neighbours. The middle table arrives last, takes
  // the highest slot, and has to be inserted between them.
  b.legacyTables2 = {first, last};
  b.tables = {middle};
  Model m(SoundDoc(b));
  const std::vector<const CETable*> top = Children(m.Root());
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[1]->firstPosition, middle.cells[0].start);
  EXPECT_EQ(std::vector<u32>({top[0]->flags, top[1]->flags, top[2]->flags}),
            (std::vector<u32>{qo::kTableAdjoinsNext, qo::kTableAdjoinsPrevious, 0}));
}

TEST(TableLookups, FindTableAtAndFindCellAt) {
  StoryText s;
  s.Paragraph(u"x");
  HostTable a = s.Table(2, 2, {u"a", u"b", u"c", u"d"});
  s.Paragraph(u"between");
  // Two positions before the next free one is still inside the paragraph, ahead of its mark, so it
  // belongs to neither table.
  const u32 between = s.Next() - 2;
  HostTable b = s.Table(1, 1, {u"e"});
  // A hole in the table: the position after cell (1, 0) belongs to no cell.
  a.At(1, 1).start += 1;
  s.Paragraph(u"y");
  TableBlock block;
  block.text = s.text;
  block.tables = {a, b};
  Model m(SoundDoc(block));
  CETable* root = &m.Root();
  CETable* ta = &m.Slot(1);
  CETable* tb = &m.Slot(2);

  struct TableCase {
    const char* name;
    CETable* table;
    u32 position;
    // 0 means no children, 1 inside a child, 2 before the first, 3 after the last, and 4 between
    // two children.
    int result;
    // The child that contains the position or is nearest in the sense of the result: the first
    // child for 2, the last for 3, and for 4 the child before the gap.
    CETable* found;
  };
  const TableCase tables[] = {
      {"before the first child", root, 1, 2, ta},
      {"the first position of a child", root, a.cells[0].start, 1, ta},
      {"the last position of a child", root, a.cells[3].end, 1, ta},
      {"between two children", root, between, 4, ta},
      {"inside the last child", root, b.cells[0].start, 1, tb},
      {"after the last child", root, b.cells[0].end + 1, 3, tb},
      {"a table without children", ta, a.cells[0].start, 0, nullptr},
  };
  for (const TableCase& c : tables) {
    // A pointer that is never followed, only compared. It proves that the call writes null for a
    // table without children instead of leaving the variable alone.
    CETable* found = reinterpret_cast<CETable*>(1);
    EXPECT_EQ(qo::FindTableAt(c.table, c.position, &found), c.result) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
  }

  struct CellCase {
    const char* name;
    u32 position;
    bool found;
    u32 row;
    u32 column;
  };
  const CellCase cells[] = {
      {"the first cell's text", a.cells[0].start, true, 0, 0},
      {"a cell's paragraph mark", a.cells[1].end, true, 0, 1},
      {"the second row's first cell", a.cells[2].start, true, 1, 0},
      {"the last cell", a.cells[3].end, true, 1, 1},
      {"a position no cell holds", a.cells[2].end + 1, false, 0, 0},
      {"before the table", a.cells[0].start - 1, false, 0, 0},
      {"after the table", a.cells[3].end + 1, false, 0, 0},
  };
  for (const CellCase& c : cells) {
    // The 99s show that a failed lookup also writes its outputs: the cases without a cell expect
    // row 0 and column 0.
    u32 row = 99, column = 99;
    ExportCell* rowFirst = nullptr;
    ExportCell* cell = nullptr;
    EXPECT_EQ(qo::FindCellAt(ta, c.position, &row, &column, &rowFirst, &cell), c.found) << c.name;
    EXPECT_EQ(row, c.row) << c.name;
    EXPECT_EQ(column, c.column) << c.name;
    // The row pointer is the first cell of the found row, whatever the column, and both pointers
    // stay null when no cell is found.
    EXPECT_EQ(rowFirst, c.found ? &ta->Cell(c.row, 0) : nullptr) << c.name;
    EXPECT_EQ(cell, c.found ? &ta->Cell(c.row, c.column) : nullptr) << c.name;
    u32 bare = 99, bareColumn = 99;
    // The two cell pointers are optional. Leaving them out must give the same answer for each
    // position.
    EXPECT_EQ(qo::FindCellAt(ta, c.position, &bare, &bareColumn), c.found) << c.name << ", without the pointers";
  }
  u32 row = 0, column = 0;
  CETable empty;
  // With no cells there is no first or last position to compare with, so the lookup has to return
  // before it reads a cell.
  EXPECT_FALSE(qo::FindCellAt(&empty, 1, &row, &column)) << "a table without cells";
}

}  // namespace
