// wps:bodyPr as its reader leaves the text body record: the keyword fields, the insets
// (integers or measures, never negative), the column count's range, the booleans and
// the autofit element.
#include <gtest/gtest.h>

#include <string>

#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "tests/import/vmlfragment.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using qo::ooxml::CT_TextBodyProperties;

const std::u16string kNs =
    u" xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    u" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// The root element started as the shape reader starts wps:bodyPr.
CT_TextBodyProperties ReadBodyProps(const std::u16string& attributes, const std::u16string& children = u"") {
  uint64_t cell = 1800;
  qo::CImport imp(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
  CT_TextBodyProperties body;
  const std::u16string xml = u"<wps:bodyPr" + kNs + u" " + attributes + u">" + children + u"</wps:bodyPr>";
  EXPECT_EQ(ParseFragment(imp, xml, [&](qo::CImport& i) { i.OnBodyProps(body); }), S_OK);
  return body;
}

std::string Insets(const CT_TextBodyProperties& b) {
  return std::to_string(b.lIns) + " " + std::to_string(b.tIns) + " " + std::to_string(b.rIns) + " " +
         std::to_string(b.bIns);
}

TEST(BodyProps, TheDefaultsStayWithoutAttributes) {
  const CT_TextBodyProperties b = ReadBodyProps(u"");
  EXPECT_EQ(Insets(b), "91440 45720 91440 45720");
  EXPECT_EQ(b.numCol, 1);
  EXPECT_EQ(b.vertOverflow, 2);
  EXPECT_EQ(b.horzOverflow, 1);
  EXPECT_EQ(b.vert, 1);
  EXPECT_EQ(b.wrap, 1);
  EXPECT_EQ(b.anchor, 4);
  EXPECT_EQ(b.autofit, static_cast<int32_t>(qo::ElementRow(u"noAutofit")));
}

TEST(BodyProps, InsetsAreIntegersOrMeasuresAndNeverNegative) {
  struct Case {
    const char* name;
    std::u16string attributes;
    std::string insets;
  };
  const Case cases[] = {
      {"plain EMU", u"lIns=\"0\" tIns=\"12700\" rIns=\"1\" bIns=\"914400\"", "0 12700 1 914400"},
      {"a negative inset is 0", u"lIns=\"-5\" bIns=\"-914400\"", "0 45720 91440 0"},
      {"a measure in inches is EMU", u"lIns=\"0.5in\"", "457200 45720 91440 45720"},
      {"points and a negative measure", u"tIns=\"1pt\" rIns=\"-2mm\"", "91440 12700 0 45720"},
      {"a value that does not parse leaves the inset", u"lIns=\"wide\" tIns=\"\" rIns=\"5 \"",
       "91440 45720 91440 45720"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Insets(ReadBodyProps(c.attributes)), c.insets);
  }
}

TEST(BodyProps, TheColumnCountLiesInOneToSixteen) {
  struct Case {
    std::u16string value;
    int32_t columns;
  };
  const Case cases[] = {{u"1", 1}, {u"16", 16}, {u"3", 3}, {u"20", 1}, {u"17", 1}, {u"0", 1}, {u"-2", 1}, {u"two", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
    EXPECT_EQ(ReadBodyProps(u"numCol=\"" + c.value + u"\"").numCol, c.columns);
  }
  EXPECT_EQ(ReadBodyProps(u"spcCol=\"91440\"").spcCol, 91440u);
  EXPECT_EQ(ReadBodyProps(u"spcCol=\"-1\"").spcCol, 0u) << "a negative spacing is not read";
}

TEST(BodyProps, KeywordsTakeTheirTableIndexAndUnknownWordsLeaveTheField) {
  struct Case {
    std::u16string attributes;
    int32_t vertOverflow, horzOverflow, vert, wrap, anchor;
  };
  const Case cases[] = {
      {u"vertOverflow=\"clip\" horzOverflow=\"clip\" vert=\"eaVert\" wrap=\"none\" anchor=\"b\"", 0, 0, 0, 0, 0},
      {u"vertOverflow=\"ellipsis\" vert=\"vert270\" anchor=\"ctr\"", 1, 1, 4, 1, 1},
      {u"vert=\"wordArtVertRtl\" anchor=\"just\"", 2, 1, 6, 1, 3},
      {u"vert=\"mongolianVert\" anchor=\"dist\" wrap=\"square\"", 2, 1, 2, 1, 2},
      {u"vertOverflow=\"Clip\" vert=\"horizontal\" wrap=\"tight\" anchor=\"top\"", 2, 1, 1, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attributes.begin(), c.attributes.end()));
    const CT_TextBodyProperties b = ReadBodyProps(c.attributes);
    EXPECT_EQ(b.vertOverflow, c.vertOverflow);
    EXPECT_EQ(b.horzOverflow, c.horzOverflow);
    EXPECT_EQ(b.vert, c.vert);
    EXPECT_EQ(b.wrap, c.wrap);
    EXPECT_EQ(b.anchor, c.anchor);
  }
}

TEST(BodyProps, BooleansArePresentAsTrueUnlessTheirValueSaysOtherwise) {
  const CT_TextBodyProperties b = ReadBodyProps(
      u"rot=\"5400000\" spcFirstLastPara=\"1\" rtlCol=\"on\" fromWordArt=\"false\" anchorCtr=\"true\" "
      u"forceAA=\"0\" upright=\"1\" compatLnSpc=\"x\"");
  EXPECT_EQ(b.rot, 5400000);
  EXPECT_TRUE(b.spcFirstLastPara);
  EXPECT_TRUE(b.rtlCol) << "a value the reader does not accept leaves the presence";
  EXPECT_FALSE(b.fromWordArt);
  EXPECT_TRUE(b.anchorCtr);
  EXPECT_FALSE(b.forceAA);
  EXPECT_TRUE(b.upright);
  EXPECT_TRUE(b.compatLnSpc);
}

TEST(BodyProps, TheLastAutofitElementWinsAndOthersAreIgnored) {
  struct Case {
    const char* name;
    std::u16string children;
    int32_t autofit;
  };
  constexpr int32_t kNo = static_cast<int32_t>(qo::ElementRow(u"noAutofit"));
  constexpr int32_t kNormal = static_cast<int32_t>(qo::ElementRow(u"normAutofit"));
  constexpr int32_t kShape = static_cast<int32_t>(qo::ElementRow(u"spAutoFit"));
  const Case cases[] = {
      {"shape autofit", u"<a:spAutoFit/>", kShape},
      {"normal autofit with its attributes", u"<a:normAutofit fontScale=\"90000\"/>", kNormal},
      {"the later one", u"<a:spAutoFit/><a:noAutofit/>", kNo},
      {"an extension list and an unknown child", u"<a:extLst/><a:prstTxWarp prst=\"x\"/>", kNo},
      {"in another namespace", u"<wps:spAutoFit/>", kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadBodyProps(u"", c.children).autofit, c.autofit);
  }
}

}  // namespace
}  // namespace zvtest
