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

}  // namespace
