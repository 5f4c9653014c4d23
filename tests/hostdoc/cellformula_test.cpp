// Table-cell formulas: the directions a formula names, and a cell whose text is a
// formula field's whole result taking the formula and its number picture.
#include <gtest/gtest.h>

#include "blockfixtures.h"

namespace {

using namespace qo;
using namespace bfx;

TEST(CellFormula, DirectionWordsCountOnlyAsAFunctionsWholeArgument) {
  struct Case {
    std::u16string expression;
    u32 bits;
  };
  const Case cases[] = {
      {u"SUM(ABOVE)", kCellRefersAbove},
      {u"SUM (ABOVE )", kCellRefersAbove},
      {u"sum(ABOVE)", 0},
      {u"SUM(ABOVE+1)", 0},
      {u"SUMX(ABOVE)", 0},
      {u"XSUM(ABOVE)", 0},
      {u"ABOVE", 0},
      {u"(ABOVE)", 0},
      {u"AVERAGE(LEFT)", kCellRefersLeft},
      {u"PRODUCT( BELOW )", kCellRefersBelow},
      {u"MAX(LEFT)+MIN(RIGHT)", kCellRefersLeft | kCellRefersRight},
      {u"SUM(ABOVE+1)+COUNT(ABOVE)", kCellRefersAbove},
      {u"1+SUM(BELOW)*SUM(ABOVE)", kCellRefersAbove | kCellRefersBelow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseTableFormula(c.expression), c.bits)
        << std::string(c.expression.begin(), c.expression.end());
  }
}

TEST(CellFormula, NumberSeparatorsOfTheDocumentBecomeTheHostsOwn) {
  NumberSeparators own{u',', u'.', u';', true};
  std::u16string text = u"1.234,5;2";
  NormalizeNumberSeparators(own, text);
  EXPECT_EQ(text, u"1,234.5,2");
  NumberSeparators notOwn{u',', u'.', u';', false};
  text = u"1.234,5;2";
  NormalizeNumberSeparators(notOwn, text);
  EXPECT_EQ(text, u"1.234,5;2") << "without own separators the text is unchanged";
}

// Each separator maps once: decimal first, so a document whose decimal symbol equals
// its list separator reads it as a decimal; the import's own placeholders in the text
// (a place still waiting for an object) are no separators and stay.
TEST(CellFormula, EachSeparatorIsReplacedOnce) {
  struct Case {
    const char* name;
    NumberSeparators separators;
    std::u16string text, expected;
  };
  const Case cases[] = {
      {"comma decimal, point thousands", {u',', u'.', u';', true}, u"1.000,5;2", u"1,000.5,2"},
      {"decimal and list alike", {u',', u' ', u',', true}, u"1 000,5", u"1,000.5"},
      {"placeholders stay", {u',', u'.', u';', true}, u"1\uFDD0,5\uFDD1;\uFDD2", u"1\uFDD0.5\uFDD1,\uFDD2"},
      {"the host's own separators", {u'.', u',', u',', false}, u"1,000.5", u"1,000.5"},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    NormalizeNumberSeparators(c.separators, text);
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

class ContextOwner : public RecordingOwner {
 public:
  const BlockWriteContext* BlockContext() const override { return withContext ? &ctx : nullptr; }
  CStringTable cellTexts;
  BlockWriteContext ctx;
  bool withContext = true;
  ContextOwner() { ctx.cellTexts = &cellTexts; }
};

// A story inside a table cell whose text is the result of a formula field with the
// given instruction items; the cell's mark is appended and its text closed.
struct FormulaCell {
  ContextOwner owner;
  StoryBuilder s{&owner};
  TableCell cell;

  void Close(const std::vector<std::u16string>& items, u32 resultStart = 1) {
    s.charFormats = {Font(-200)};
    s.tables.current = std::make_shared<CTbl>();
    s.tables.current->currentCell = &cell;
    cell.start = 1;
    if (resultStart > 1) Write(s, std::u16string(resultStart - 1, u'a'), Attrs());
    Write(s, u"12", Attrs(1, kColorAuto, 1, kFormulaEntryKind));
    std::u16string data;
    for (const auto& item : items) data += item + u'\0';
    data += u'\0';
    FieldDataEntry e;
    e.id = 1;
    e.kind = kFormulaEntryKind;
    e.data = reinterpret_cast<const u8*>(data.data());
    e.dataLength = static_cast<u32>(2 * data.size());
    s.AddFieldRecord(e, kFormulaFieldType);
    s.text += u"\n";
    s.CloseText();
  }
  std::u16string Text(u32 id) const { return std::u16string(owner.cellTexts.GetString(id)); }
};

TEST(CellFormula, AFormulaFillingTheCellGivesItsFormulaAndPicture) {
  FormulaCell f;
  f.Close({u"=", u"AVERAGE(LEFT)", u"\\# \"0.00\""});
  EXPECT_EQ(f.cell.flags, kCellRefersLeft);
  EXPECT_EQ(f.cell.cellType, kCellTypeNumber);
  EXPECT_EQ(f.Text(f.cell.formulaId), u"AVERAGE(LEFT)");
  EXPECT_EQ(f.Text(f.cell.numberFormatId), u"0.00") << "the picture loses its quotes";
  EXPECT_EQ(f.s.formulaFieldId, 0u);

  FormulaCell joined;
  joined.Close({u"=", u"SUM", u"(ABOVE", u")"});
  EXPECT_EQ(joined.cell.flags, kCellRefersAbove);
  EXPECT_EQ(joined.Text(joined.cell.formulaId), u"SUM (ABOVE )") << "items joined by single blanks";
  EXPECT_EQ(joined.cell.numberFormatId, 0u);
}

TEST(CellFormula, TheDocumentsSeparatorsAreNormalisedInBoth) {
  FormulaCell f;
  f.owner.ctx.separators = {u',', u'.', u';', true};
  f.Close({u"=", u"ROUND(2,5;0)", u"\\# #.##0,00"});
  EXPECT_EQ(f.Text(f.cell.formulaId), u"ROUND(2.5,0)");
  EXPECT_EQ(f.Text(f.cell.numberFormatId), u"#,##0.00");
}

TEST(CellFormula, ACellIsLeftAsItIsUnlessTheFormulaIsItsWholeText) {
  struct Case {
    const char* name;
    std::vector<std::u16string> items;
    u32 resultStart;
  };
  const Case cases[] = {
      {"the result starts after the cell's start", {u"=", u"SUM(ABOVE)"}, 2},
      {"not a formula", {u"REF", u"SUM(ABOVE)"}, 1},
      {"no expression item", {u"="}, 1},
  };
  for (const Case& c : cases) {
    FormulaCell f;
    f.Close(c.items, c.resultStart);
    EXPECT_EQ(f.cell.flags, 0u) << c.name;
    EXPECT_EQ(f.cell.cellType, 0u) << c.name;
    EXPECT_EQ(f.owner.cellTexts.Count(), 0u) << c.name;
  }
  FormulaCell none;
  none.owner.withContext = false;
  none.Close({u"=", u"SUM(ABOVE)"});
  EXPECT_EQ(none.cell.flags, kCellRefersAbove) << "the directions need no name table";
  EXPECT_EQ(none.cell.cellType, 0u) << "without one the cell keeps its text";
}

// A cell's name read from its extension and the formula and picture read from its
// field share one table of cell texts: the three ids of the cell resolve to the right
// names in the block.
TEST(CellFormula, FormulaAndCellNameResolveInTheBlock) {
  FormulaCell f;
  f.cell.nameId = f.owner.cellTexts.Intern(u"Total");
  f.Close({u"=", u"AVERAGE(LEFT)", u"\\# \"0.00\""});

  StoryBuilder s(nullptr);
  FillStory(s, 3, {3});
  AddTable(s.tables, 1, 1, {{1, 3}});
  StoryCellRecord& cell = s.tables.cells[0];
  cell.SetU16(story_cell::kFormulaName, f.cell.formulaId);
  cell.SetU16(story_cell::kCellName, f.cell.nameId);
  cell.SetU16(story_cell::kNumberFormat, f.cell.numberFormatId);
  cell.SetU8(story_cell::kCellType, f.cell.cellType);
  BlockList blocks;
  WriteStoryBlock(s, blocks, f.owner.ctx);
  const CBlockReader r = ReadBack(*blocks[0]);
  ASSERT_EQ(r.names, (std::vector<std::u16string>{u"AVERAGE(LEFT)", u"Total", u"0.00"}));
  EXPECT_EQ(LoadU16(r.section[kSecTables] + host_table::kHeadSize + host_table_cell::kFormulaName), 1u);
  const u8* ext = r.section[kSecCellExt];
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(LoadU16(ext + host_table_cell_ext::kCellName), 2u);
  EXPECT_EQ(LoadU16(ext + host_table_cell_ext::kNumberFormat), 3u);
  EXPECT_EQ(ext[host_table_cell_ext::kCellType], kCellTypeNumber);
}

}  // namespace
