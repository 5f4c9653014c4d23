// Paragraph properties: what w:pPr holds for a paragraph against no style and against
// its style, tab stops and their clear stops, and the paragraph-format index check.
#include <gtest/gtest.h>

#include <functional>

#include "tests/export/stylefixtures.h"

namespace {

using namespace efx;
using qo::dom::Node;

// A 62-byte block paragraph format changed by the case.
struct Format {
  Bytes b = fx::ParaFormat();
  Format& U16(size_t at, u32 v) {
    qo::StoreU16(b.data() + at, v);
    return *this;
  }
  Format& U8(size_t at, u32 v) {
    b[at] = static_cast<u8>(v);
    return *this;
  }
  Format& Stop(u32 i, u8 kind, u16 position) {
    b[20 + 3 * i] = kind;
    qo::StoreU16(b.data() + 21 + 3 * i, position);
    return *this;
  }
};

const Node* ParagraphProperties(const Node& document) { return First(*First(document, u"w:p"), u"w:pPr"); }

// The attributes of the first element with that name: "name=value" pieces.
std::string Attributes(const Node* pPr, const std::u16string& name) {
  if (!pPr) return "<no pPr>";
  const Node* e = First(*pPr, name);
  if (!e) return "<absent>";
  std::string out;
  for (const auto& a : e->attributes) {
    if (!out.empty()) out += " ";
    out += Utf8(a.qualifiedName) + "=" + Utf8(a.value);
  }
  return out;
}

TEST(ExportParagraphProperties, TheEdgeCases) {
  using qo::host_para_format::kBorderDistance;
  using qo::host_para_format::kBorderFlags;
  using qo::host_para_format::kBorderWidth;
  using qo::host_para_format::kFlags;
  using qo::host_para_format::kLineSpacing;
  struct Case {
    const char* name;
    Format paragraph;
    std::optional<Format> style;  // the paragraph's style 1, when there is one
    std::u16string element;
    std::string expected;
  };
  const Case cases[] = {
      {"no style: widow control written", Format(), {}, u"w:widowControl", "w:val=off"},
      {"no style: shading written", Format(), {}, u"w:shd", "w:val=clear w:color=auto w:fill=auto"},
      {"the style keeps with the next", Format(), Format().U16(kFlags, 0x0008), u"w:keepNext", "w:val=off"},
      {"line 100 is single", Format(), {}, u"w:spacing", "w:before=0 w:after=0 w:line=240 w:lineRule=auto"},
      {"exact line", Format().U16(kFlags, 0x0002).U16(kLineSpacing, 0x8000 | 300), Format(), u"w:spacing",
       "w:line=300 w:lineRule=exact"},
      {"at least", Format().U16(kLineSpacing, 0x8000 | 300), Format(), u"w:spacing", "w:line=300 w:lineRule=atLeast"},
      {"border 20 twips, space 600", Format().U8(kBorderFlags, 0x24).U16(kBorderWidth, 20).U16(kBorderDistance, 600),
       {}, u"w:top", "w:val=single w:sz=8 w:space=30 w:color=auto"},
      {"border 2 twips, space 610", Format().U8(kBorderFlags, 0x24).U16(kBorderWidth, 2).U16(kBorderDistance, 610),
       {}, u"w:top", "w:val=single w:sz=1 w:space=31 w:color=auto"},
      {"a side without border", Format().U8(kBorderFlags, 0x24), {}, u"w:left", "w:val=none"},
      {"right to left, alignment 0", Format().U16(kFlags, 0x0100), {}, u"w:jc", "w:val=right"},
      {"the style's stop is cleared", Format(), Format().Stop(0, 1, 720), u"w:tabs", ""},
      {"body text is level 9", Format(), {}, u"w:outlineLvl", "w:val=9"},
      {"hanging indent", Format().U16(6, static_cast<u16>(-360)), Format(), u"w:ind", "w:hanging=360"},
  };
  for (const Case& c : cases) {
    std::vector<StyleSpec> styles;
    if (c.style) {
      StyleSpec s;
      s.name = u"[Normal]";
      s.paraFormat = c.style->b;
      styles.push_back(s);
    }
    const Written w = ExportChecked(StyledDoc(styles, {StyledBlock(u"x", c.style ? 1 : 0, {}, c.paragraph.b)}));
    ASSERT_EQ(w.code, 0) << c.name;
    EXPECT_EQ(Attributes(ParagraphProperties(*w.document), c.element), c.expected) << c.name;
  }
}

TEST(ExportParagraphProperties, TabStops) {
  struct Case {
    const char* name;
    Format paragraph;
    Format style;
    std::string expected;  // the stops as val@pos
  };
  const Case cases[] = {
      {"a style stop the paragraph lacks is cleared", Format().Stop(0, 3, 2000), Format().Stop(0, 1, 720),
       "clear@720 center@2000"},
      {"a stop the style has is not repeated", Format().Stop(0, 1, 720).Stop(1, 4, 3000), Format().Stop(0, 1, 720),
       "decimal@3000"},
      // "W" stands for the section's text width, the page's less its margins.
      {"a text-width stop lands at the text width and ends the stops",
       Format().Stop(0, 1, 500).Stop(1, 5, 0).Stop(2, 1, 9000), Format(), "left@500 right@W"},
  };
  for (const Case& c : cases) {
    StyleSpec s;
    s.name = u"[Normal]";
    s.paraFormat = c.style.b;
    const Written w = ExportChecked(StyledDoc({s}, {StyledBlock(u"x", 1, {}, c.paragraph.b)}));
    ASSERT_EQ(w.code, 0) << c.name;
    std::string got;
    for (const Node* t : All(*ParagraphProperties(*w.document), u"w:tab"))
      got += (got.empty() ? "" : " ") + Attr(*t, u"w:val") + "@" + Attr(*t, u"w:pos");
    const Node* size = First(*w.document, u"w:pgSz");
    const Node* margins = First(*w.document, u"w:pgMar");
    ASSERT_TRUE(size && margins);
    const int width = std::stoi(Attr(*size, u"w:w")) - std::stoi(Attr(*margins, u"w:left")) -
                      std::stoi(Attr(*margins, u"w:right"));
    std::string expected = c.expected;
    if (const size_t at = expected.find("@W"); at != std::string::npos) expected.replace(at + 1, 1, std::to_string(width));
    EXPECT_EQ(got, expected) << c.name;
  }
}

TEST(ExportParagraphProperties, AnUnstyledParagraphListsItsFormatInSchemaOrder) {
  const Written w = ExportChecked(StyledDoc({}, {StyledBlock(u"x", 0)}));
  ASSERT_EQ(w.code, 0);
  EXPECT_EQ(Shape(ParagraphProperties(*w.document)), "w:widowControl=off w:shd=clear w:spacing w:ind w:jc=left "
                                                      "w:outlineLvl=9 w:rPr");
}

TEST(ExportParagraphProperties, AFormatIndexOutsideTheBlocksFormatsFails) {
  for (u32 index : {0u, 2u}) {
    fx::BlockLayout b = StyledBlock(u"x", 0);
    b.sections[qo::kSecParagraphs] = fx::Paragraph(index, 1, 2);
    const Bytes doc = StyledDoc({}, {b});
    EXPECT_EQ(ExportToMemory(doc).code, 2) << "format index " << index;
  }
}

}  // namespace
