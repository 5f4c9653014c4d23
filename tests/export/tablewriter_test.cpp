// Table writing: w:tbl with its properties and grid, rows and cells with theirs, merged
// and nested cells, tables that start inside a paragraph, in a header and across a
// section break, the cell extension, and tab stops at a cell's width; each written
// package read back as XML, and by python3-docx where it is installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "tests/export/stylefixtures.h"
#include "tests/export/tablefixtures.h"
#include "tests/export/sectionfixtures.h"

namespace {

using namespace efx;
using qo::dom::Node;
using tfx::CellFormatSpec;
using tfx::HostCell;
using tfx::HostTable;
using tfx::StoryText;
using tfx::TableBlock;

// A paragraph's text: w:t as it stands, w:br as "/", w:tab as "\t".
std::string ParagraphText(const Node& p) {
  std::string out;
  for (const Node* r : All(p, u"w:r"))
    for (const Node* c : Children(*r)) {
      if (c->qualifiedName == u"w:t") out += Text(*c);
      else if (c->qualifiedName == u"w:br") out += "/";
    }
  return out;
}

// The block structure under n: p(text) with "+sect" for a paragraph holding w:sectPr,
// tbl[...], tr[...] and tc[...]; properties are left out.
std::string Outline(const Node& n) {
  std::string out;
  for (const Node* c : Children(n)) {
    std::string piece;
    if (c->qualifiedName == u"w:p") piece = "p(" + ParagraphText(*c) + (All(*c, u"w:sectPr").empty() ? ")" : "+sect)");
    else if (c->qualifiedName == u"w:tbl") piece = "tbl[" + Outline(*c) + "]";
    else if (c->qualifiedName == u"w:tr") piece = "tr[" + Outline(*c) + "]";
    else if (c->qualifiedName == u"w:tc") piece = "tc[" + Outline(*c) + "]";
    else continue;
    out += (out.empty() ? "" : " ") + piece;
  }
  return out;
}

// The attributes of an element as "name=value" pieces.
std::string Attributes(const Node* e) {
  if (!e) return "<absent>";
  std::string out;
  for (const auto& a : e->attributes) out += (out.empty() ? "" : " ") + Utf8(a.qualifiedName) + "=" + Utf8(a.value);
  return out;
}

// Each child of an element with its attributes: "name(attributes)" pieces.
std::string Detail(const Node* e) {
  if (!e) return "<absent>";
  std::string out;
  for (const Node* c : Children(*e)) out += (out.empty() ? "" : " ") + Utf8(c->qualifiedName) + "(" + Attributes(c) + ")";
  return out;
}

Written ExportBlock(const fx::BlockLayout& block, u32 sectionRecords = 0) {
  Written w = ExportChecked(tfx::DocOf(fx::MakeBlock(block), sectionRecords));
  EXPECT_EQ(w.code, 0);
  return w;
}
Written ExportBlock(const TableBlock& block, u32 sectionRecords = 0) { return ExportBlock(block.Layout(), sectionRecords); }

std::vector<const Node*> Cells(const Node& document) { return All(document, u"w:tc"); }

// Top-level tables and the rows of each, as python3-docx counts them; empty when it fails.
std::string PythonDocxCounts(const Bytes& package) {
  char path[] = "/tmp/zv_tables_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const bool written = write(fd, package.data(), package.size()) == static_cast<ssize_t>(package.size());
  close(fd);
  int status = -1;
  std::string out;
  if (written)
    out = RunCommand(PythonCommand() + " -c " +
                         ShellQuote("import docx, sys\n"
                                    "d = docx.Document(sys.argv[1])\n"
                                    "print(len(d.tables), *[len(t.rows) for t in d.tables])\n") +
                         " " + path,
                     status);
  unlink(path);
  return status == 0 ? out : "python3-docx failed: " + out;
}

// A 1 x 3 table whose last cell has a format of its own. The table's top, left and
// inside borders come from the first cell, its margins from the second.
TableBlock ThreeCells(const CellFormatSpec& last) {
  StoryText s;
  HostTable t = s.Table(1, 3, {u"a", u"b", u"c"});
  t.At(0, 2).format = 2;
  TableBlock b;
  b.text = s.text;
  b.tables = {t};
  b.formats = {CellFormatSpec{}, last};
  return b;
}

TEST(TableWriter, TableProperties) {
  CellFormatSpec f;
  f.borders = {20, 20, 20, 20};
  f.borderColors = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
  f.margins = {100, 30, 110, 40};
  StoryText s;
  HostTable t = s.Table(2, 2, {u"a", u"b", u"c", u"d"});
  for (HostCell& c : t.cells) c.left += 200;
  t.At(0, 1).width = t.At(1, 1).width = 1000;
  TableBlock b;
  b.text = s.text;
  b.tables = {t};
  b.formats = {f};
  const Written w = ExportBlock(b);
  ASSERT_TRUE(w.document);
  const Node* tblPr = First(*w.document, u"w:tblPr");
  EXPECT_EQ(Shape(tblPr), "w:tblW w:jc=left w:tblInd w:tblBorders w:tblLayout w:tblCellMar");
  EXPECT_EQ(Attributes(First(*tblPr, u"w:tblW")), "w:w=0 w:type=auto");
  EXPECT_EQ(Attributes(First(*tblPr, u"w:tblInd")), "w:w=200 w:type=dxa") << "the first grid boundary";
  const std::string side = "w:val=single w:sz=8 w:space=0 w:color=FF0000";
  EXPECT_EQ(Detail(First(*tblPr, u"w:tblBorders")), "w:top(" + side + ") w:left(" + side + ") w:bottom(" + side +
                                                        ") w:right(" + side + ") w:insideH(" + side + ") w:insideV(" +
                                                        side + ")");
  EXPECT_EQ(Attributes(First(*tblPr, u"w:tblLayout")), "w:type=fixed");
  // The side margins hold the border: 20 + 100 and 20 + 110 twips.
  EXPECT_EQ(Detail(First(*tblPr, u"w:tblCellMar")),
            "w:top(w:w=30 w:type=dxa) w:left(w:w=120 w:type=dxa) w:bottom(w:w=40 w:type=dxa) "
            "w:right(w:w=130 w:type=dxa)");
  EXPECT_EQ(Detail(First(*w.document, u"w:tblGrid")), "w:gridCol(w:w=1440) w:gridCol(w:w=1000)");
  EXPECT_EQ(Outline(*Body(*w.document)), "tbl[tr[tc[p(a)] tc[p(b)]] tr[tc[p(c)] tc[p(d)]]] p()");
  for (const Node* tc : Cells(*w.document)) EXPECT_EQ(First(*tc, u"w:tcBorders"), nullptr) << "all sides as the table's";
}

TEST(TableWriter, TableBordersWithoutWidthAreNone) {
  const Written w = ExportBlock(ThreeCells({}));
  ASSERT_TRUE(w.document);
  for (const Node* side : Children(*First(*w.document, u"w:tblBorders")))
    EXPECT_EQ(Attributes(side), "w:val=none") << Utf8(side->qualifiedName);
}

// The last cell's top border against the table's top, which the first cell's lack of
// one makes none.
TEST(TableWriter, CellBorderWidthsInEighthsOfAPoint) {
  struct Case {
    i32 twips;
    std::string expected;
  };
  const Case cases[] = {
      {1, "w:top(w:val=single w:sz=1 w:space=0 w:color=auto)"},
      {3, "w:top(w:val=single w:sz=1 w:space=0 w:color=auto)"},
      {20, "w:top(w:val=single w:sz=8 w:space=0 w:color=auto)"},
      {300, "w:top(w:val=single w:sz=120 w:space=0 w:color=auto)"},
      {700, "w:top(w:val=single w:sz=255 w:space=0 w:color=auto)"},
      {0, "<absent>"},
      {-5, "<absent>"},
  };
  for (const Case& c : cases) {
    CellFormatSpec last;
    last.borders[1] = c.twips;
    const Written w = ExportBlock(ThreeCells(last));
    ASSERT_TRUE(w.document) << c.twips;
    EXPECT_EQ(Detail(First(*Cells(*w.document)[2], u"w:tcBorders")), c.expected) << c.twips << " twips";
  }
}

TEST(TableWriter, CellBordersAgainstTheTableDefaults) {
  CellFormatSpec boxed;
  boxed.borders = {20, 20, 20, 20};
  CellFormatSpec noBottom = boxed;
  noBottom.borders[3] = 0;
  CellFormatSpec red = boxed;
  red.borderColors[0] = 0x0000FF;
  StoryText s;
  HostTable t = s.Table(2, 2, {u"a", u"b", u"c", u"d"});
  t.At(0, 1).format = 2;
  t.At(1, 1).format = 3;
  TableBlock b;
  b.text = s.text;
  b.tables = {t};
  b.formats = {boxed, noBottom, red};
  const Written w = ExportBlock(b);
  ASSERT_TRUE(w.document);
  const auto cells = Cells(*w.document);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(First(*cells[0], u"w:tcBorders"), nullptr);
  EXPECT_EQ(Detail(First(*cells[1], u"w:tcBorders")), "w:bottom(w:val=nil)") << "against the inside horizontal";
  EXPECT_EQ(First(*cells[2], u"w:tcBorders"), nullptr);
  // The last cell's right border is the table's own; its left is an inside border of
  // another colour.
  EXPECT_EQ(Detail(First(*cells[3], u"w:tcBorders")), "w:left(w:val=single w:sz=8 w:space=0 w:color=FF0000)");
}

// The host keeps each row, or each group of rows a vertical merge joins, as a table of
// its own; tables with nothing between them are written as one, over the union of
// their grids. A cell merged into the one before it shows no edge of its own.
TEST(TableWriter, AdjoiningTablesAreOneTable) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::array<u32, 3>>> rows;  // a table per row: {left, width, marks} per cell
    std::string grid;                                   // the w:gridCol widths
    std::string shape;                                  // per row: gridBefore, spans, gridAfter
  };
  const Case cases[] = {
      {"the same cells", {{{0, 1000}, {1000, 1000}}, {{0, 1000}, {1000, 1000}}}, "1000 1000", "[1 1] [1 1]"},
      {"a wide cell below", {{{0, 1000}, {1000, 1000}}, {{0, 2000}}}, "1000 1000", "[1 1] [2]"},
      {"a row shifted right",
       {{{0, 1000}, {1000, 1000}}, {{1000, 1000}, {2000, 1000}}},
       "1000 1000 1000",
       "[1 1 after1] [before1 1 1]"},
      {"three rows", {{{0, 1000}}, {{0, 1000}}, {{0, 1000}}}, "1000", "[1] [1] [1]"},
      {"a merged cell's own edge",
       {{{0, 1500, 4}, {1500, 1500, 1}, {3000, 1000}}, {{0, 1000}, {1000, 2000}, {3000, 1000}}},
       "1000 2000 1000",
       "[2 1] [1 1 1]"},
  };
  for (const Case& c : cases) {
    StoryText s;
    TableBlock b;
    for (const auto& row : c.rows) {
      HostTable t;
      t.rows = 1;
      t.columns = static_cast<u32>(row.size());
      for (const auto& cell : row) {
        HostCell h = cell[2] & 1 ? s.NoText() : s.Cell(u"x");
        h.left = cell[0];
        h.width = cell[1];
        h.marks = cell[2];
        t.cells.push_back(h);
      }
      b.tables.push_back(t);
    }
    s.text += u"after";
    b.text = s.text;
    const Written w = ExportBlock(b);
    ASSERT_TRUE(w.document) << c.name;
    ASSERT_EQ(All(*w.document, u"w:tbl").size(), 1u) << c.name;
    std::string grid;
    for (const Node* g : All(*w.document, u"w:gridCol")) grid += (grid.empty() ? "" : " ") + Attr(*g, u"w:w");
    EXPECT_EQ(grid, c.grid) << c.name;
    std::string shape;
    for (const Node* tr : All(*w.document, u"w:tr")) {
      std::string row;
      auto add = [&](const std::string& piece) { row += (row.empty() ? "" : " ") + piece; };
      if (const Node* before = First(*tr, u"w:gridBefore")) add("before" + Attr(*before, u"w:val"));
      for (const Node* tc : All(*tr, u"w:tc")) {
        const Node* span = First(*tc, u"w:gridSpan");
        add(span ? Attr(*span, u"w:val") : "1");
      }
      if (const Node* after = First(*tr, u"w:gridAfter")) add("after" + Attr(*after, u"w:val"));
      shape += (shape.empty() ? "[" : " [") + row + "]";
    }
    EXPECT_EQ(shape, c.shape) << c.name;
    EXPECT_TRUE(All(*w.document, u"w:tcBorders").empty()) << c.name << ": no side differs from the table's";
    EXPECT_EQ(Outline(*Body(*w.document)).substr(Outline(*Body(*w.document)).rfind(' ') + 1), "p(after)") << c.name;
  }
}

TEST(TableWriter, CellProperties) {
  struct Case {
    const char* name;
    CellFormatSpec last;
    std::u16string element;
    std::string expected;
  };
  CellFormatSpec shaded, centred, noAlignment, topMargin, wideLeft;
  shaded.shading = 0x00FF00;
  centred.verticalAlignment = 1;
  noAlignment.verticalAlignment = 3;
  topMargin.margins[1] = 50;
  wideLeft.borders[0] = 10;
  const Case cases[] = {
      {"width", {}, u"w:tcW", "w:w=1440 w:type=dxa"},
      {"shading", shaded, u"w:shd", "w:val=clear w:color=auto w:fill=00FF00"},
      {"no shading", {}, u"w:shd", "w:val=clear w:color=auto w:fill=auto"},
      {"centred", centred, u"w:vAlign", "w:val=center"},
      {"top", {}, u"w:vAlign", "w:val=top"},
      {"no alignment", noAlignment, u"w:vAlign", "<absent>"},
      {"margins as the table's", {}, u"w:tcMar", "<absent>"},
      {"a top margin", topMargin, u"w:tcMar", "w:top"},
      // A border adds to the margin beside it.
      {"a left border", wideLeft, u"w:tcMar", "w:left"},
  };
  for (const Case& c : cases) {
    const Written w = ExportBlock(ThreeCells(c.last));
    ASSERT_TRUE(w.document) << c.name;
    const Node* tcPr = First(*Cells(*w.document)[2], u"w:tcPr");
    const Node* e = First(*tcPr, c.element);
    EXPECT_EQ(c.element == u"w:tcMar" && e ? Shape(e) : Attributes(e), c.expected) << c.name;
  }
}

TEST(TableWriter, RowProperties) {
  struct Case {
    const char* name;
    CellFormatSpec format;
    std::string expected;  // the shape of the row's w:trPr
  };
  CellFormatSpec fixed, header, tall, plain;
  fixed.rowFlags = 0x2;
  header.rowFlags = 0x8;
  tall.rowHeight = 400;
  const Case cases[] = {
      {"the import's default flags", plain, "<absent>"},
      {"cannot split", fixed, "w:cantSplit"},
      {"a header row", header, "w:tblHeader"},
      {"at least 400 twips", tall, "w:trHeight=400"},
  };
  for (const Case& c : cases) {
    StoryText s;
    TableBlock b;
    b.tables = {s.Table(1, 1, {u"a"})};
    b.text = s.text;
    b.formats = {c.format};
    const Written w = ExportBlock(b);
    ASSERT_TRUE(w.document) << c.name;
    const Node* trPr = First(*w.document, u"w:trPr");
    EXPECT_EQ(trPr ? Shape(trPr) : "<absent>", c.expected) << c.name;
    if (c.format.rowHeight) {
      EXPECT_EQ(Attr(*First(*trPr, u"w:trHeight"), u"w:hRule"), "atLeast");
    }
  }
}

TEST(TableWriter, GridBeforeAndAfter) {
  StoryText s;
  HostTable t = s.Table(2, 2, {u"a", u"b", u"c", u"d"}, 1000);
  t.At(1, 0).left = 1000;
  t.At(1, 1).left = 2000;
  TableBlock b;
  b.text = s.text;
  b.tables = {t};
  const Written w = ExportBlock(b);
  ASSERT_TRUE(w.document);
  const auto rows = All(*w.document, u"w:tr");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Detail(First(*rows[0], u"w:trPr")), "w:gridAfter(w:val=1) w:wAfter(w:w=1000 w:type=dxa)");
  EXPECT_EQ(Detail(First(*rows[1], u"w:trPr")), "w:gridBefore(w:val=1) w:wBefore(w:w=1000 w:type=dxa)");
  EXPECT_EQ(All(*First(*w.document, u"w:tblGrid"), u"w:gridCol").size(), 3u);
}

// Revision ranges count the characters before them: a range from 0 to the row's end
// holds the first row.
TEST(TableWriter, RowRevisionsCloseTheRowProperties) {
  setenv("TZ", "UTC", 1);
  struct Case {
    const char* name;
    std::vector<std::array<u32, 3>> ranges;  // start, end, flags
    std::string expected;                    // the shape of the first row's w:trPr
  };
  const Case cases[] = {
      {"an inserted row", {{0, 4, 0x1000}}, "w:cantSplit w:ins"},
      {"a deleted row", {{0, 4, 0x2000}}, "w:cantSplit w:del"},
      {"a row inserted, then deleted", {{0, 4, 0x1000}, {0, 4, 0x2000}}, "w:cantSplit w:ins w:del"},
      {"a deletion, then an insertion", {{0, 4, 0x2000}, {0, 5, 0x1000}}, "w:cantSplit w:ins"},
      {"a range short of the row's end", {{0, 3, 0x1000}}, "w:cantSplit"},
      {"a range starting in the row", {{1, 4, 0x1000}}, "w:cantSplit"},
  };
  for (const Case& c : cases) {
    CellFormatSpec f;
    f.rowFlags = 0x2;
    StoryText s;
    TableBlock b;
    b.tables = {s.Table(2, 2, {u"a", u"b", u"c", u"d"})};
    b.text = s.text;
    b.formats = {f};
    b.names = {u"Ann"};
    fx::BlockLayout layout = b.Layout();
    layout.F |= qo::section_flag::kRangeRecords;
    W r;
    r.U16(static_cast<u32>(c.ranges.size()));
    for (const auto& x : c.ranges)
      r.U32(x[0]).U32(x[1]).U16(0).U16(10).U32(0xFF00).U8(60).U16(1).U64(132539328000000000ull).U16(x[2]).Zeros(16);
    layout.sections[qo::kSecRangeRecords] = r.b;
    const Written w = ExportBlock(layout);
    ASSERT_TRUE(w.document) << c.name;
    const auto rows = All(*w.document, u"w:tr");
    ASSERT_EQ(rows.size(), 2u) << c.name;
    const Node* trPr = First(*rows[0], u"w:trPr");
    EXPECT_EQ(Shape(trPr), c.expected) << c.name;
    for (const Node* mark : Children(*trPr)) {
      if (mark->qualifiedName != u"w:ins" && mark->qualifiedName != u"w:del") continue;
      EXPECT_EQ(Attr(*mark, u"w:author"), "Ann") << c.name;
      EXPECT_EQ(Attr(*mark, u"w:date"), "2021-01-01T00:00:00Z") << c.name;
    }
    EXPECT_EQ(Shape(First(*rows[1], u"w:trPr")), "w:cantSplit") << c.name << ": the second row has no mark";
  }
}

TEST(TableWriter, AVerticalMergeRestartsAndContinues) {
  StoryText s;
  HostCell a = s.Cell(u"a"), b = s.Cell(u"b");
  HostCell below = s.NoText();
  below.marks = 2;
  HostCell d = s.Cell(u"d");
  HostTable t{2, 2, {a, b, below, d}};
  t.Widths({1440, 1440});
  TableBlock block;
  block.text = s.text;
  block.tables = {t};
  const Written w = ExportBlock(block);
  ASSERT_TRUE(w.document);
  const auto cells = Cells(*w.document);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(Attr(*First(*cells[0], u"w:vMerge"), u"w:val"), "restart");
  EXPECT_EQ(First(*cells[1], u"w:vMerge"), nullptr);
  EXPECT_EQ(Attr(*First(*cells[2], u"w:vMerge"), u"w:val"), "continue");
  EXPECT_EQ(Outline(*Body(*w.document)), "tbl[tr[tc[p(a)] tc[p(b)]] tr[tc[p()] tc[p(d)]]] p()")
      << "the continuing cell holds one empty paragraph, and d stays in its own cell";
}

// A first-row cell that asks to be merged with the cell above is an empty cell.
TEST(TableWriter, AFirstRowCellMergedUpwardsIsAnEmptyCell) {
  struct Case {
    const char* name;
    u32 column;
    std::string expected;
  };
  const Case cases[] = {
      {"the table's first cell", 0, "tbl[tr[tc[p()] tc[p(b)]] tr[tc[p(c)] tc[p(d)]]] p()"},
      {"a later cell", 1, "tbl[tr[tc[p(a)] tc[p()]] tr[tc[p(c)] tc[p(d)]]] p()"},
  };
  for (const Case& c : cases) {
    StoryText s;
    std::vector<HostCell> cells;
    for (u32 k = 0; k < 4; ++k) {
      const std::u16string text(1, static_cast<char16_t>(u'a' + k));
      cells.push_back(k == c.column ? s.NoText() : s.Cell(text));
    }
    cells[c.column].marks = 2;
    HostTable t{2, 2, cells};
    t.Widths({1440, 1440});
    TableBlock b;
    b.text = s.text;
    b.tables = {t};
    const Written w = ExportBlock(b);
    ASSERT_TRUE(w.document) << c.name;
    EXPECT_EQ(Outline(*Body(*w.document)), c.expected) << c.name;
    EXPECT_EQ(All(*w.document, u"w:vMerge").size(), 0u) << c.name;
  }
}

// A table nested at the end of a cell is followed by an empty paragraph in that cell;
// one at a cell's start opens with the cell.
TEST(TableWriter, NestedTables) {
  struct Case {
    const char* name;
    bool leadingText;
    std::string expected;
  };
  const Case cases[] = {
      {"after text", true, "tbl[tr[tc[p(x) tbl[tr[tc[p(n)]]] p()] tc[p(y)]]] p()"},
      {"at the cell's start", false, "tbl[tr[tc[tbl[tr[tc[p(n)]]] p()] tc[p(y)]]] p()"},
  };
  for (const Case& c : cases) {
    StoryText s;
    HostCell outer = c.leadingText ? s.Cell(u"x") : s.NoText();
    HostTable inner = s.Table(1, 1, {u"n"});
    outer.end = s.Next() - 1;
    HostCell y = s.Cell(u"y");
    HostTable t{1, 2, {outer, y}};
    t.Widths({3000, 1440});
    TableBlock b;
    b.text = s.text;
    b.tables = {t, inner};
    const Written w = ExportBlock(b);
    ASSERT_TRUE(w.document) << c.name;
    EXPECT_EQ(Outline(*Body(*w.document)), c.expected) << c.name;
  }
}

// The text before a table is a paragraph of its own; a line break right before the table
// is not written.
TEST(TableWriter, ATableStartingInsideAParagraphSplitsIt) {
  struct Case {
    const char* name;
    std::u16string before;
    std::string expected;
  };
  const Case cases[] = {
      {"text", u"ab", "p(ab) tbl[tr[tc[p(c)] tc[p(d)]]] p(e)"},
      {"text and a line break", u"ab\u000B", "p(ab) tbl[tr[tc[p(c)] tc[p(d)]]] p(e)"},
      {"two line breaks", u"a\u000B\u000B", "p(a/) tbl[tr[tc[p(c)] tc[p(d)]]] p(e)"},
  };
  for (const Case& c : cases) {
    StoryText s;
    s.text = c.before;
    HostTable t = s.Table(1, 2, {u"c", u"d"});
    s.text += u"e";
    TableBlock b;
    b.text = s.text;
    b.tables = {t};
    const Written w = ExportBlock(b);
    ASSERT_TRUE(w.document) << c.name;
    EXPECT_EQ(Outline(*Body(*w.document)), c.expected) << c.name;
  }
}

// The name and the number format come from the cell extension, the formula from the
// host cell; each names an entry of the block's name list.
TEST(TableWriter, TheCellExtension) {
  struct Case {
    const char* name;
    u32 cellName, formula, numberFormat, type;
    std::string expected;  // the children of zv26:tcPr as name=text, or name@val
  };
  const Case cases[] = {
      {"a name", 1, 0, 0, 0, "zv26:name=total"},
      {"a formula and a name", 1, 2, 0, 0, "zv26:name=total zv26:f=SUM(ABOVE)"},
      {"all four", 1, 2, 3, 1, "zv26:name=total zv26:f=SUM(ABOVE) zv26:numFmt=0.00 zv26:t@1"},
      {"only a value type", 0, 0, 0, 1, "zv26:t@1"},
      {"a name beyond the list", 9, 0, 0, 0, ""},
      {"nothing", 0, 0, 0, 0, "<absent>"},
  };
  for (const Case& c : cases) {
    StoryText s;
    HostTable t = s.Table(1, 1, {u"12"});
    t.At(0, 0).name = c.cellName;
    t.At(0, 0).formula = c.formula;
    t.At(0, 0).numberFormat = c.numberFormat;
    t.At(0, 0).cellType = c.type;
    TableBlock b;
    b.text = s.text;
    b.tables = {t};
    b.cellExtensions = true;
    b.names = {u"total", u"SUM(ABOVE)", u"0.00"};
    const Bytes doc = tfx::DocOf(b);
    const auto findings = qo::VerifyHostDocument(doc.data(), doc.size());
    const bool beyond = c.cellName > b.names.size();
    ASSERT_EQ(findings.size(), beyond ? 1u : 0u) << c.name;
    if (beyond) {
      EXPECT_EQ(findings[0].rule, "index-range") << c.name;
    }
    const Exported e = ExportToMemory(doc);
    ASSERT_EQ(e.code, 0) << c.name;
    Written w;
    w.document = Package(e.package).Dom("word/document.xml");
    ASSERT_TRUE(w.document) << c.name;
    const Node* ext = First(*First(*w.document, u"w:tcPr"), u"zv26:tcPr");
    std::string got = ext ? "" : "<absent>";
    for (const Node* e : ext ? Children(*ext) : std::vector<const Node*>{}) {
      got += (got.empty() ? "" : " ") + Utf8(e->qualifiedName);
      if (e->qualifiedName == u"zv26:t") {
        got += "@" + Attr(*e, u"zv26:val");
      } else {
        got += "=" + Text(*e);
        EXPECT_EQ(Attr(*e, u"xml:space"), "preserve") << c.name;
      }
    }
    EXPECT_EQ(got, c.expected) << c.name;
    if (ext) {
      EXPECT_EQ(Children(*First(*w.document, u"w:tcPr")).back(), ext) << "the extension closes w:tcPr";
    }
  }
}

// The import reads the extension back into the host cell: the formula at +16, the name,
// the number format and the value type in the cell's extension.
TEST(TableWriter, TheCellExtensionRoundTrips) {
  StoryText s;
  HostTable t = s.Table(1, 2, {u"x", u"y"});
  t.At(0, 1).name = 1;
  t.At(0, 1).formula = 2;
  t.At(0, 1).numberFormat = 3;
  t.At(0, 1).cellType = 1;
  TableBlock b;
  b.text = s.text;
  b.tables = {t};
  b.cellExtensions = true;
  b.names = {u"total", u"SUM(LEFT)", u"0.00"};
  const Written w = ExportBlock(b);
  ASSERT_FALSE(w.package.empty());
  std::string said;
  const Bytes doc = ImportWithTool(std::string(w.package.begin(), w.package.end()), &said);
  ASSERT_FALSE(doc.empty()) << said;
  ExpectValidHostDocument(doc);
  qo::CBlockReader r;
  r.SetLimit(doc.data() + doc.size());
  r.Parse(doc.data() + qo::LoadU32(doc.data() + qo::hostdoc_header::kFirstBlockOffset), qo::kParseNames);
  const size_t y = r.TextLength() > 0 ? std::u16string_view(r.text, r.TextLength()).find(u'y') : std::u16string::npos;
  ASSERT_NE(y, std::u16string::npos);
  qo::CellView cell;
  ASSERT_TRUE(r.GetTableCellAt(static_cast<u32>(y) + 1, cell));
  ASSERT_TRUE(cell.cell && cell.cellExt);
  auto name = [&](u32 index) {
    std::u16string n;
    return r.GetName(index, n) ? Utf8(n) : std::string("<none>");
  };
  EXPECT_EQ(name(qo::LoadU16(cell.cell + qo::host_table_cell::kFormulaName)), "SUM(LEFT)");
  EXPECT_EQ(name(qo::LoadU16(cell.cellExt + qo::host_table_cell_ext::kCellName)), "total");
  EXPECT_EQ(name(qo::LoadU16(cell.cellExt + qo::host_table_cell_ext::kNumberFormat)), "0.00");
  EXPECT_EQ(cell.cellExt[qo::host_table_cell_ext::kCellType], 1);
}

// A text-width stop lands at the open cell's width less its side margins (borders
// included), and back in the parent cell after a nested table at that cell's.
TEST(TableWriter, ATextWidthStopInACellLandsAtTheCellWidth) {
  CellFormatSpec f;
  f.borders = {20, 0, 30, 0};
  f.margins = {100, 0, 120, 0};
  StoryText s;
  HostCell outer = s.Cell(u"x");
  HostTable inner = s.Table(1, 1, {u"n"}, 2000);
  HostCell after = s.Cell(u"z");
  outer.end = after.end;
  HostTable t{1, 1, {outer}};
  t.Widths({3000});
  s.text += u"out";
  TableBlock b;
  b.text = s.text;
  b.tables = {t, inner};
  b.formats = {f};
  fx::BlockLayout layout = b.Layout();
  Bytes format = fx::ParaFormat();
  format[20] = 5;  // the first stop: a right stop at the text's width
  qo::StoreU16(format.data() + 21, 0);
  layout.sections[qo::kSecParaFormats] = format;
  const Written w = ExportBlock(layout);
  ASSERT_TRUE(w.document);
  std::vector<std::string> got;
  for (const Node* p : All(*w.document, u"w:p")) {
    const Node* tab = First(*p, u"w:tab");
    if (!tab) continue;
    got.push_back(ParagraphText(*p) + "@" + Attr(*tab, u"w:val") + ":" + Attr(*tab, u"w:pos"));
  }
  const Node* size = First(*w.document, u"w:pgSz");
  const Node* margins = First(*w.document, u"w:pgMar");
  ASSERT_TRUE(size && margins);
  const int text = std::stoi(Attr(*size, u"w:w")) - std::stoi(Attr(*margins, u"w:left")) -
                   std::stoi(Attr(*margins, u"w:right"));
  // 3000 - (20 + 100) - (30 + 120) and 2000 - the same margins.
  const std::vector<std::string> expected = {"x@right:2730", "n@right:1730", "z@right:2730",
                                             "out@right:" + std::to_string(text)};
  EXPECT_EQ(got, expected);
}

TEST(TableWriter, ATableInAHeader) {
  StoryText s;
  HostTable t = s.Table(1, 2, {u"left", u"right"});
  s.text += u"under";
  TableBlock b;
  b.text = s.text;
  b.tables = {t};
  sfx::Rec rec;
  rec.stories[0x1] = b.Block();
  const Written w = ExportChecked(sfx::Doc({rec}));
  ASSERT_EQ(w.code, 0);
  Package p(w.package);
  std::string header;
  for (const std::string& n : p.Names())
    if (n.rfind("word/header", 0) == 0) header = n;
  ASSERT_FALSE(header.empty());
  auto doc = p.Dom(header);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Outline(*qo::dom::DocumentElement(*doc)), "tbl[tr[tc[p(left)] tc[p(right)]]] p(under)");
  EXPECT_TRUE(All(*w.document, u"w:tbl").empty()) << "the body has no table";
}

// Section breaks inside a table move out of it: to the end of a one-row table, or to
// the end of the first row of a taller one, which splits there.
TEST(TableWriter, ASectionBreakInsideATable) {
  struct Case {
    const char* name;
    u32 rows;
    std::string expected;
  };
  const Case cases[] = {
      {"one row", 1, "tbl[tr[tc[p(r1)] tc[p(r2)]]] p(+sect) p(after)"},
      {"three rows", 3, "tbl[tr[tc[p(r1)]]] p(+sect) tbl[tr[tc[p(r2)]] tr[tc[p(r3)]]] p(after)"},
  };
  for (const Case& c : cases) {
    StoryText s;
    HostTable t = c.rows == 1 ? s.Table(1, 2, {u"r1", u"r2"}) : s.Table(3, 1, {u"r1", u"r2", u"r3"});
    s.text += u"after";
    TableBlock b;
    b.text = s.text;
    b.tables = {t};
    // The break stands after "r1", inside the table.
    const u32 last = static_cast<u32>(s.text.size()) + 1;
    b.sectionEntries = {{1, 1, 3}, {2, 4, last}};
    const Written w = ExportBlock(b, 2);
    ASSERT_TRUE(w.document) << c.name;
    EXPECT_EQ(Outline(*Body(*w.document)), c.expected) << c.name;
    EXPECT_EQ(Children(*Body(*w.document)).back()->qualifiedName, u"w:sectPr") << c.name;
    EXPECT_EQ(All(*w.document, u"w:sectPr").size(), 2u) << c.name;
    if (c.rows == 3) {
      // The second part adjoins the first but for the break: its top is written
      // whatever the table defaults say.
      const auto cells = Cells(*w.document);
      ASSERT_EQ(cells.size(), 3u);
      EXPECT_EQ(Detail(First(*cells[1], u"w:tcBorders")), "w:top(w:val=nil)");
    }
  }
}

// A 3 x 3 table whose top-left 2 x 2 block is one cell, and a table nested two deep.
TEST(TableWriter, MergedBlockAndDeepNesting) {
  struct Case {
    const char* name;
    std::function<TableBlock()> build;
    std::string outline;
    std::string counts;  // python3-docx: top-level tables, then rows of each
  };
  const Case cases[] = {
      {"a 2 x 2 merged block",
       [] {
         StoryText s;
         HostCell a = s.Cell(u"A");
         a.marks = 4;
         HostCell a2 = s.NoText();
         a2.marks = 1;
         HostCell b = s.Cell(u"B");
         HostCell below = s.NoText();
         below.marks = 2 | 4;
         HostCell below2 = s.NoText();
         below2.marks = 1;
         HostCell c = s.Cell(u"C");
         HostCell d = s.Cell(u"D"), e = s.Cell(u"E"), f = s.Cell(u"F");
         HostTable t{3, 3, {a, a2, b, below, below2, c, d, e, f}};
         t.Widths({1000, 1000, 1000});
         TableBlock block;
         block.text = s.text;
         block.tables = {t};
         return block;
       },
       "tbl[tr[tc[p(A)] tc[p(B)]] tr[tc[p()] tc[p(C)]] tr[tc[p(D)] tc[p(E)] tc[p(F)]]] p()", "1 3"},
      {"nested two deep",
       [] {
         StoryText s;
         HostCell outer = s.Cell(u"o1");
         HostCell middle = s.Cell(u"m");
         HostTable inner = s.Table(1, 1, {u"i"});
         middle.end = outer.end = s.Next() - 1;
         HostCell o2 = s.Cell(u"o2");
         HostTable mid{1, 1, {middle}};
         mid.Widths({2000});
         HostTable top{1, 2, {outer, o2}};
         top.Widths({3000, 1440});
         TableBlock block;
         block.text = s.text;
         block.tables = {top, mid, inner};
         return block;
       },
       "tbl[tr[tc[p(o1) tbl[tr[tc[p(m) tbl[tr[tc[p(i)]]] p()]]] p()] tc[p(o2)]]] p()", "1 1"},
  };
  for (const Case& c : cases) {
    const Written w = ExportBlock(c.build());
    ASSERT_TRUE(w.document) << c.name;
    EXPECT_EQ(Outline(*Body(*w.document)), c.outline) << c.name;
    for (const Node* tc : Cells(*w.document))
      EXPECT_EQ(Children(*tc).back()->qualifiedName, u"w:p") << c.name << ": every cell ends with a paragraph";
    if (std::string(c.name) == "a 2 x 2 merged block") {
      const auto cells = Cells(*w.document);
      ASSERT_EQ(cells.size(), 7u);
      EXPECT_EQ(Attr(*First(*cells[0], u"w:gridSpan"), u"w:val"), "2");
      EXPECT_EQ(Attr(*First(*cells[0], u"w:vMerge"), u"w:val"), "restart");
      EXPECT_EQ(Attr(*First(*cells[2], u"w:gridSpan"), u"w:val"), "2");
      EXPECT_EQ(Attr(*First(*cells[2], u"w:vMerge"), u"w:val"), "continue");
      EXPECT_EQ(First(*cells[1], u"w:gridSpan"), nullptr);
      EXPECT_EQ(All(*w.document, u"w:gridCol").size(), 3u);
    }
    if (HavePythonDocx()) {
      EXPECT_EQ(PythonDocxCounts(w.package), c.counts + "\n") << c.name;
    }
  }
}

}  // namespace
