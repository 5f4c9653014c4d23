// a:ln as the line reader leaves it: width and keyword attributes by their tables, the
// line fill, the dash, the join and the line ends; what the element leaves out stays
// unset for the conversion and the stored markup to decide.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fillreader.h"
#include "import/drawing/records.h"

namespace zvtest {
namespace {

using qo::ooxml::CT_LineProperties;

// The width's own unset mark. It lies far outside the accepted widths, so it can't be mistaken for
// one; the keyword attributes use -1 instead.
constexpr int32_t kUnset = static_cast<int32_t>(0x80000000);

// Reads one a:ln and returns its record. The attributes are pasted straight after the element
// name, so they need a leading blank. Each test that goes through here also checks that nothing
// inside the line reached the shape's fill, whose kind stays -1 until one is read.
CT_LineProperties ReadLine(const std::u16string& attributes, const std::u16string& children) {
  FillReader r;
  r.Read(u"<a:ln" + attributes + u">" + children + u"</a:ln>");
  EXPECT_EQ(r.fill.kind, -1) << "a line's fill is not the shape's";
  return r.line;
}

// Keyword attributes come back as positions in their tables, so reordering a table would change
// the expected numbers.
TEST(Lines, Attributes) {
  struct Case {
    const char* name;
    std::u16string attributes;
    int32_t w, cap, cmpd, algn;
  };
  // Widths from 0 to 20116800 are accepted, both ends included. One more, or a negative one,
  // leaves the width unset rather than clamped. Keywords must match exactly, case included: CTR
  // and round give -1 where ctr gives 0 and rnd gives 1.
  const Case cases[] = {
      {"none given", u"", kUnset, -1, -1, -1},
      {"each keyword", u" w=\"12700\" cap=\"rnd\" cmpd=\"thickThin\" algn=\"in\"", 12700, 1, 2, 1},
      {"the other ends of the tables", u" w=\"0\" cap=\"flat\" cmpd=\"tri\" algn=\"ctr\"", 0, 0, 4, 0},
      {"the largest width", u" w=\"20116800\" cap=\"sq\" cmpd=\"dbl\"", 20116800, 2, 0, -1},
      {"a width out of range and words not in the tables",
       u" w=\"20116801\" cap=\"round\" cmpd=\"single\" algn=\"CTR\"", kUnset, -1, -1, -1},
      {"a negative width", u" w=\"-1\"", kUnset, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CT_LineProperties l = ReadLine(c.attributes, u"");
    EXPECT_EQ(l.w, c.w);
    EXPECT_EQ(l.cap, c.cap);
    EXPECT_EQ(l.cmpd, c.cmpd);
    EXPECT_EQ(l.algn, c.algn);
  }
}

// Checks which child element decided each property. The fill, dash and join hold the element's
// row, while prstDash and lim hold values read from attributes.
TEST(Lines, FillDashAndJoin) {
  struct Case {
    const char* name;
    std::u16string children;
    int32_t fill;  // the line fill's kind
    int32_t dash, prstDash, join, lim;
  };
  // The rows are looked up by element name, so these expectations don't depend on the order of the
  // element table.
  const int32_t prstDash = RowOf(u"prstDash"), custDash = RowOf(u"custDash");
  const int32_t round = RowOf(u"round"), bevel = RowOf(u"bevel"), miter = RowOf(u"miter");
  // A prstDash without val changes nothing, but one with an unknown name still sets the dash and
  // leaves the name at -1. A custom dash sets prstDash back to 0, not to -1. A later join replaces
  // the earlier one, yet the miter limit already read stays. Percentages are stored in
  // thousandths, so 50% is 50000; a limit of -1 is refused while the miter join itself counts.
  const Case cases[] = {
      {"nothing", u"", -1, -1, -1, -1, -1},
      {"no fill", u"<a:noFill/>", RowOf(u"noFill"), -1, -1, -1, -1},
      {"a gradient", u"<a:gradFill/>", RowOf(u"gradFill"), -1, -1, -1, -1},
      {"a pattern", u"<a:pattFill/>", RowOf(u"pattFill"), -1, -1, -1, -1},
      {"a picture or group fill is no line fill", u"<a:blipFill/><a:grpFill/>", -1, -1, -1, -1, -1},
      {"the later fill wins", u"<a:pattFill/><a:solidFill/>", RowOf(u"solidFill"), -1, -1, -1, -1},
      {"a preset dash", u"<a:prstDash val=\"sysDot\"/>", -1, prstDash, 10, -1, -1},
      {"a preset dash without val leaves the dash unset", u"<a:prstDash/>", -1, -1, -1, -1, -1},
      {"a dash name not in the table", u"<a:prstDash val=\"dotted\"/>", -1, prstDash, -1, -1, -1},
      {"a custom dash replaces a preset one", u"<a:prstDash val=\"dash\"/><a:custDash/>", -1, custDash, 0, -1, -1},
      {"round", u"<a:round/>", -1, -1, -1, round, -1},
      {"bevel after miter", u"<a:miter lim=\"800000\"/><a:bevel/>", -1, -1, -1, bevel, 800000},
      {"a miter limit", u"<a:miter lim=\"50%\"/>", -1, -1, -1, miter, 50000},
      {"a negative miter limit stays unset", u"<a:miter lim=\"-1\"/>", -1, -1, -1, miter, -1},
      {"the Strict namespace", u"<s:noFill/><s:bevel/>", RowOf(u"noFill"), -1, -1, bevel, -1},
      {"children outside DrawingML", u"<w:noFill/><w:round/>", -1, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CT_LineProperties l = ReadLine(u"", c.children);
    EXPECT_EQ(l.fill.kind, c.fill);
    // Holds for the a:blipFill row too: a picture fill inside a line creates no record.
    EXPECT_EQ(l.fill.blipFill, nullptr);
    EXPECT_EQ(l.dash, c.dash);
    EXPECT_EQ(l.prstDash, c.prstDash);
    EXPECT_EQ(l.join, c.join);
    EXPECT_EQ(l.lim, c.lim);
  }
}

// Three fills in one line: kind names the last, and each form keeps its own record. Code that
// reads a record must therefore go by kind, not by which pointers are set.
TEST(Lines, FillRecords) {
  const CT_LineProperties l = ReadLine(
      u"", u"<a:gradFill flip=\"x\"><a:gsLst><a:gs pos=\"0\"/><a:gs pos=\"40000\"/></a:gsLst></a:gradFill>"
           u"<a:pattFill prst=\"weave\"/><a:solidFill/>");
  EXPECT_EQ(l.fill.kind, RowOf(u"solidFill"));
  ASSERT_NE(l.fill.solidFill, nullptr);
  ASSERT_NE(l.fill.gradFill, nullptr) << "the earlier forms' records stay";
  // The unknown word x reads as 1 here, unlike the line's keywords, which fall to -1.
  EXPECT_EQ(l.fill.gradFill->flip, 1);
  ASSERT_NE(l.fill.gradFill->gsLst, nullptr);
  ASSERT_EQ(l.fill.gradFill->gsLst->gs.size(), 2u);
  EXPECT_EQ(l.fill.gradFill->gsLst->gs[1]->pos, 40000u);
  ASSERT_NE(l.fill.pattFill, nullptr);
  EXPECT_EQ(l.fill.pattFill->prst, 52);
}

// A custom dash keeps one stop for each a:ds, in order, even when its lengths are refused, so the
// stops after it don't move up.
TEST(Lines, CustomDashStops) {
  const CT_LineProperties l =
      ReadLine(u"", u"<a:custDash><a:ds d=\"400000\" sp=\"300%\"/><a:ds d=\"-1\"/><a:other d=\"5\"/>"
                    u"<a:ds sp=\"x\"/></a:custDash>");
  EXPECT_EQ(l.dash, RowOf(u"custDash"));
  ASSERT_NE(l.custDash, nullptr);
  // Four children give three stops, because a:other is skipped.
  ASSERT_EQ(l.custDash->ds.size(), 3u);
  EXPECT_EQ(l.custDash->ds[0].d, 400000);
  // Both notations share one unit: 300% is 300 times 1000, the same scale as the plain 400000
  // before it.
  EXPECT_EQ(l.custDash->ds[0].sp, 300000);
  EXPECT_EQ(l.custDash->ds[1].d, 0) << "a rejected length counts as 0";
  EXPECT_EQ(l.custDash->ds[1].sp, 0) << "an absent space counts as 0";
  EXPECT_EQ(l.custDash->ds[2].d, 0);
  EXPECT_EQ(l.custDash->ds[2].sp, 0);
}

// The head and tail ends are read independently, and each of their three attributes can be unset
// by itself.
TEST(Lines, Ends) {
  struct Case {
    const char* name;
    std::u16string children;
    std::string head, tail;  // type w len
  };
  // An explicit type none is a table value, 2, and differs from the -1 of an absent end. Sizes run
  // lg 0, med 1, sm 2, so a triangle with w="sm" and len="lg" reads "5 2 0".
  const Case cases[] = {
      {"none given", u"", "-1 -1 -1", "-1 -1 -1"},
      {"a head end", u"<a:headEnd type=\"triangle\" w=\"sm\" len=\"lg\"/>", "5 2 0", "-1 -1 -1"},
      {"a tail end of type none", u"<a:tailEnd type=\"none\"/>", "-1 -1 -1", "2 -1 -1"},
      {"each type and size", u"<a:headEnd type=\"arrow\" w=\"med\" len=\"med\"/><a:tailEnd type=\"stealth\" w=\"lg\"/>",
       "0 1 1", "4 0 -1"},
      {"words not in the tables", u"<a:headEnd type=\"Arrow\" w=\"large\" len=\"\"/>", "-1 -1 -1", "-1 -1 -1"},
  };
  // Joins the three numbers into one string so that a failure shows the whole end at once.
  auto text = [](const qo::ooxml::CT_LineEndProperties& e) {
    return std::to_string(e.type) + " " + std::to_string(e.w) + " " + std::to_string(e.len);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CT_LineProperties l = ReadLine(u"", c.children);
    EXPECT_EQ(text(l.headEnd), c.head);
    EXPECT_EQ(text(l.tailEnd), c.tail);
  }
}

// Checks that the line reader stops at its own end tag: what follows a:ln goes to the shape, even
// elements that a line would accept.
TEST(Lines, TheParentReadsOnAfterTheLine) {
  FillReader r;
  r.Read(u"<a:ln w=\"9525\"><a:noFill/><a:headEnd type=\"oval\"/></a:ln><a:solidFill/><a:round/>");
  EXPECT_EQ(r.line.w, 9525);
  EXPECT_EQ(r.line.fill.kind, RowOf(u"noFill"));
  EXPECT_EQ(r.line.headEnd.type, 3);
  EXPECT_EQ(r.line.join, -1) << "a:round after the line is not the line's";
  EXPECT_EQ(r.fill.kind, RowOf(u"solidFill")) << "the shape's fill after its line";
}

// The colour is stored with red in the low byte: 336699 has red 33, green 66 and blue 99, which
// makes 0x996633. The alpha child is kept beside it in thousandths of a percent, 50% being 50000.
TEST(Lines, SolidColour) {
  const CT_LineProperties l = ReadLine(u" w=\"6350\"", u"<a:solidFill><a:srgbClr val=\"336699\"><a:alpha val=\"50%\"/></a:srgbClr></a:solidFill>");
  ASSERT_NE(l.fill.solidFill, nullptr);
  EXPECT_EQ(l.fill.solidFill->color.rgb, 0x996633u);
  EXPECT_EQ(l.fill.solidFill->color.alpha, 50000u);
}

}  // namespace
}  // namespace zvtest
