// Run properties: what w:rPr holds for a run against no style, its paragraph style and
// its character style, and the colour text every colour attribute shares.
#include <gtest/gtest.h>

#include <functional>

#include "export/exporter.h"
#include "tests/export/stylefixtures.h"

namespace {

using namespace efx;
using qo::dom::Node;

// A style that keeps every default of StyleSpec except its name. The exported style is then found
// under the id "Normal", without the brackets.
StyleSpec Normal() {
  StyleSpec s;
  s.name = u"[Normal]";
  return s;
}

// The w:rPr of the first run, or of the paragraph mark when the run has none.
const Node* RunProperties(const Node& document) {
  const Node* r = First(document, u"w:r");
  return r ? First(*r, u"w:rPr") : nullptr;
}

// The value one child of w:rPr gives: its w:val, "on" without one, "<absent>" (also when
// the run has no w:rPr, which an empty one is not kept as).
std::string Value(const Node* rPr, const std::u16string& name) {
  // A null rPr is accepted, so callers can pass the result of RunProperties or First without
  // testing it.
  if (!rPr) return "<absent>";
  for (const Node* c : Children(*rPr))
    if (c->qualifiedName == name) {
      const std::string v = Attr(*c, u"w:val");
      return v == "<none>" ? "on" : v;
    }
  return "<absent>";
}

// Each case changes at most one field of a default run and looks at one element of the result, so
// a failure points at a single rule.
TEST(ExportRunProperties, TheEdgeCases) {
  struct Case {
    const char* name;
    bool styled;  // the paragraph has style 1, which equals the default run
    std::function<void(RunSpec&)> run;
    std::u16string element;
    std::string expected;
  };
  // The conversions behind the numbers: height -200 is in twentieths of a point, so 10 points or
  // 20 half-points; -1 would come to 0 and is held at 1. Offset 15 is 1.5 half-points and rounds
  // away from zero to 2, and -15 likewise to -2. Colours keep red in the low byte, so 0x0000FF is
  // written as FF0000.
  const Case cases[] = {
      {"weight 600 is not bold", false, [](RunSpec& r) { r.weight = 600; }, u"w:b", "off"},
      {"weight 700 is bold", false, [](RunSpec& r) { r.weight = 700; }, u"w:b", "on"},
      {"bold against a style", true, [](RunSpec& r) { r.weight = 700; }, u"w:b", "on"},
      {"height -200 gives 20", false, [](RunSpec& r) { r.height = -200; }, u"w:sz", "20"},
      {"height -1 gives 1", false, [](RunSpec& r) { r.height = -1; }, u"w:sz", "1"},
      {"offset 15 raises by 2", false, [](RunSpec& r) { r.baseline = 15; }, u"w:position", "2"},
      {"offset -15 lowers by 2", false, [](RunSpec& r) { r.baseline = -15; }, u"w:position", "-2"},
      {"red is FF0000", false, [](RunSpec& r) { r.textColour = 0x0000FF; }, u"w:color", "FF0000"},
      {"0x50000000 is auto", false, [](RunSpec& r) { r.textColour = 0x50000000; }, u"w:color", "auto"},
      {"no language is x-none", false, [](RunSpec&) {}, u"w:lang", "x-none"},
      {"a language", false, [](RunSpec& r) { r.language = 1033; }, u"w:lang", "en-US"},
      {"no style: left-to-right said", false, [](RunSpec&) {}, u"w:rtl", "off"},
      {"same direction as the style: no w:rtl", true, [](RunSpec&) {}, u"w:rtl", "<absent>"},
      {"superscript", false, [](RunSpec& r) { r.effects = 0x04; }, u"w:vertAlign", "superscript"},
      {"small caps", true, [](RunSpec& r) { r.effects = 0x40; }, u"w:smallCaps", "on"},
      {"a double underline", false, [](RunSpec& r) { r.underline = 2; }, u"w:u", "double"},
      {"words only", false, [](RunSpec& r) { r.underline = 5; }, u"w:u", "words"},
      {"no underline without a style: nothing", false, [](RunSpec&) {}, u"w:u", "<absent>"},
      {"scale 150", true, [](RunSpec& r) { r.scale = 150; }, u"w:w", "150"},
  };
  for (const Case& c : cases) {
    RunSpec run;
    c.run(run);
    // The last number of StyledBlock picks the style: 1 is the one style given, 0 goes with an
    // empty style list.
    const Bytes doc = c.styled ? StyledDoc({Normal()}, {StyledBlock(u"x", 1, run)}) : StyledDoc({}, {StyledBlock(u"x", 0, run)});
    const Written w = ExportChecked(doc);
    // A failed export ends the whole test here, before w.document is dereferenced below.
    ASSERT_EQ(w.code, 0) << c.name;
    EXPECT_EQ(Value(RunProperties(*w.document), c.element), c.expected) << c.name;
  }
}

TEST(ExportRunProperties, DifferencesFromTheParagraphStyle) {
  struct Case {
    const char* name;
    std::function<void(RunSpec&)> run;
    std::string expected;
  };
  // The expected text lists everything w:rPr holds, so an extra property fails a case as surely as
  // a missing one.
  const Case cases[] = {
      {"only the colour differs", [](RunSpec& r) { r.textColour = 0x00FF00; }, "w:color=00FF00"},
      {"nothing differs", [](RunSpec&) {}, "<none>"},
      // A right-to-left run repeats its complex-script toggles and size.
      {"a Hebrew run", [](RunSpec& r) { r.charset = 177; },
       "w:bCs=off w:iCs=off w:szCs=24"},
  };
  for (const Case& c : cases) {
    RunSpec run;
    c.run(run);
    StyleSpec style = Normal();
    // The style takes the run's charset, so the charset itself is no difference and only the
    // repeated complex-script properties remain. The comparison goes through std::string because
    // two char pointers would compare by address.
    style.charset = c.name == std::string("a Hebrew run") ? 177 : 0;
    const Written w = ExportChecked(StyledDoc({style}, {StyledBlock(u"x", 1, run)}));
    ASSERT_EQ(w.code, 0) << c.name;
    EXPECT_EQ(Shape(RunProperties(*w.document)), c.expected) << c.name;
  }
}

// The block has no run properties of its own; what is read here is the w:rPr inside the style,
// which follows the same conversions as a run, such as -15 to -2.
TEST(ExportRunProperties, StyleRecordsGiveTheirOwnAttributes) {
  StyleSpec style = Normal();
  style.scale = 0;  // counts as 100
  style.baseline = -15;
  style.language = 1031;
  style.textColour = 0x0000FF;
  const Written w = ExportChecked(StyledDoc({style}, {StyledBlock(u"x", 1)}));
  ASSERT_EQ(w.code, 0);
  const Node* rPr = First(*StyleById(*w.styles, "Normal"), u"w:rPr");
  EXPECT_EQ(Value(rPr, u"w:w"), "100");
  EXPECT_EQ(Value(rPr, u"w:position"), "-2");
  EXPECT_EQ(Value(rPr, u"w:lang"), "de-DE");
  EXPECT_EQ(Value(rPr, u"w:color"), "FF0000");
  EXPECT_EQ(Value(rPr, u"w:noProof"), "<absent>");
}

// Two ways to the same text must agree: ColourText fills a buffer of the caller, FormatColor is a
// member of the exporter. No export runs here; the exporter exists only for the member call.
TEST(ExportRunProperties, ColourTextAgreesWithFormatColor) {
  Bytes doc = SkeletonDoc();
  ZV_HGLOBAL h = ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  qo::CExport e(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
  // Besides plain colours the list holds values with a top byte other than zero, where the two
  // could part ways over which ones are automatic.
  for (u32 colour : {0x0000FFu, 0x123456u, 0x00FFFFFFu, 0u, 0x40000000u, 0x50000000u, 0x80000000u, 0xFF000000u}) {
    // Six hexadecimal digits and the NUL take 7 of the 8 units.
    char16_t text[8];
    EXPECT_EQ(std::u16string(qo::ColourText(colour, text)), e.FormatColor(colour)) << std::hex << colour;
  }
  ZV_GlobalFree(h);
}

}  // namespace
