// The numbering part: w:lvl, w:abstractNum and w:num written from the list table as XML
// fragments, and a host document with numbered and bulleted paragraphs and a list style
// exported whole: w:numPr in the paragraphs and the style, numbering.xml with its
// relationship and content type, and python3-docx opening the package.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/export/listfixtures.h"

namespace {

using namespace efx;
using qo::dom::Node;

// An element as compact XML: attributes in their order, element children only.
std::string Xml(const Node& n) {
  // Text content is left out and values are not escaped, so the result serves for comparison and
  // not for parsing. Attributes keep their stored order, so two elements that differ in that order
  // alone compare as different.
  std::string s = "<" + Utf8(n.qualifiedName);
  for (const auto& a : n.attributes) s += " " + Utf8(a.qualifiedName) + "=\"" + Utf8(a.value) + "\"";
  const auto kids = Children(n);
  // An element without element children is written closed, even if it holds text.
  if (kids.empty()) return s + "/>";
  s += ">";
  for (const Node* k : kids) s += Xml(*k);
  return s + "</" + Utf8(n.qualifiedName) + ">";
}

// Sets the list and leaves the rest of the paragraph at its defaults. Tests that need other run
// formatting change p.run before they register the paragraph.
ListParagraph Para(const ListAttrs& list) {
  ListParagraph p;
  p.list = list;
  return p;
}

// The w:lvl of an abstract numbering by its position and level.
const Node* Level(const Node& numbering, size_t abstractNum, u32 ilvl) {
  // abstractNum is the position in the part counted from 0, not the w:abstractNumId. The result is
  // null for a position past the end or a level that was not written.
  const auto defs = All(numbering, u"w:abstractNum");
  if (abstractNum >= defs.size()) return nullptr;
  for (const Node* l : All(*defs[abstractNum], u"w:lvl"))
    if (Attr(*l, u"w:ilvl") == std::to_string(ilvl)) return l;
  return nullptr;
}

std::string LevelXml(const Node& numbering, size_t abstractNum, u32 ilvl) {
  const Node* l = Level(numbering, abstractNum, ilvl);
  return l ? Xml(*l) : "<none>";
}

// The expected level k, counted from 0, while the placeholder counts from 1. For k = 2 the
// position is 360 * 3 = 1080 and the text is "%3."; for k = 8 they are 3240 and "%9.". There is no
// w:rPr, as no paragraph lends the level its formatting.
std::string DefaultDecimalLevel(u32 k) {
  const std::string pos = std::to_string(360 * (k + 1));
  return "<w:lvl w:ilvl=\"" + std::to_string(k) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
         "<w:suff w:val=\"tab\"/><w:lvlText w:val=\"%" + std::to_string(k + 1) + ".\"/><w:pPr><w:tabs>"
         "<w:tab w:val=\"num\" w:pos=\"" + pos + "\"/></w:tabs><w:ind w:left=\"" + pos + "\" w:hanging=\"360\"/>"
         "</w:pPr></w:lvl>";
}

// The size is in half-points: 24 is 12 points, which a run height of -240 twips gives.
constexpr const char* kPlainRunProperties =
    "<w:color w:val=\"auto\"/><w:position w:val=\"0\"/><w:sz w:val=\"24\"/>";
constexpr const char* kNoShading = "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"/>";

TEST(NumberingPart, AnUnusedLevelIsTheDefaultDecimalLevel) {
  ListExporter t;
  // With a single-level list the part would hold just level 0, and there would be no levels 2 and
  // 8 to compare.
  t.Register(Para(Decimal(2)));  // level 1 in use makes the list multilevel
  auto part = t.NumberingPart();
  ASSERT_TRUE(part);
  // Levels on both sides of the used one are compared, up to 8, the last of the nine that
  // WordprocessingML allows.
  for (u32 k : {0u, 2u, 8u}) EXPECT_EQ(LevelXml(*part, 0, k), DefaultDecimalLevel(k)) << "level " << k;
}

TEST(NumberingPart, AnOutlineListRepeatsTheOuterNumbers) {
  ListExporter t;
  ListAttrs outline = Decimal(3);
  // With this flag a level's text starts with the numbers of the levels above it. Without it, as
  // in the test before, level 2 is just "%3.".
  outline.flags = 0x8;
  // Only the third level is registered, yet the texts of levels 0 and 1 are checked too: the flag
  // reaches levels that no paragraph uses.
  t.Register(Para(outline));
  auto part = t.NumberingPart();
  ASSERT_TRUE(part);
  const std::pair<u32, const char*> cases[] = {{0, "%1."}, {1, "%1.%2."}, {2, "%1.%2.%3."}};
  for (const auto& [ilvl, text] : cases) {
    const Node* l = Level(*part, 0, ilvl);
    ASSERT_TRUE(l) << ilvl;
    EXPECT_EQ(Attr(*First(*l, u"w:lvlText"), u"w:val"), text) << "level " << ilvl;
  }
}

TEST(NumberingPart, ABulletLevel) {
  ListExporter t;
  ListParagraph p = Para(Bullet());
  p.run.italic = 1;  // a bullet is never italic
  t.Register(p);
  auto part = t.NumberingPart();
  ASSERT_TRUE(part);
  // The whole level is compared as one string, so the order of its children counts, which the
  // schema fixes. The character U+F0B7 is in the private use area and draws as a bullet in the
  // Symbol font, so the font has to be named for the four kinds of text.
  EXPECT_EQ(LevelXml(*part, 0, 0),
            "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:suff w:val=\"tab\"/>"
            "<w:lvlText w:val=\"" + Utf8(u"\uF0B7") + "\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"720\"/></w:tabs>"
            "<w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:rPr><w:rFonts w:hint=\"default\" w:ascii=\"Symbol\" "
            "w:hAnsi=\"Symbol\" w:eastAsia=\"Symbol\" w:cs=\"Symbol\"/><w:b w:val=\"off\"/><w:i w:val=\"off\"/>"
            "<w:strike w:val=\"off\"/>" + std::string(kPlainRunProperties) + "<w:u w:val=\"none\"/>" + kNoShading +
            "</w:rPr></w:lvl>");
}

// Each case sets the first run's formatting and expects it in the number's w:rPr. Fonts and
// shading do not vary and are added in the loop.
TEST(NumberingPart, ANumberTakesTheRunsFormatting) {
  struct Case {
    const char* name;
    u32 weight;
    u8 italic, underline;
    i32 height;
    std::string rPr;  // between w:rFonts and w:shd
  };
  // A weight of 700 turns w:b on and 400 turns it off. Heights are negative twips and w:sz is in
  // half-points, so -280 gives 28 and -200 gives 20. The underline values 0, 3 and 5 come out as
  // none, double and words.
  const Case cases[] = {
      {"plain", 400, 0, 0, -240, "<w:b w:val=\"off\"/><w:i w:val=\"off\"/><w:strike w:val=\"off\"/>" +
                                     std::string(kPlainRunProperties) + "<w:u w:val=\"none\"/>"},
      {"bold italic, underlined words", 700, 1, 0x5, -280,
       "<w:b w:val=\"on\"/><w:i w:val=\"on\"/><w:strike w:val=\"off\"/><w:color w:val=\"auto\"/>"
       "<w:position w:val=\"0\"/><w:sz w:val=\"28\"/><w:u w:val=\"words\"/>"},
      {"double underline", 400, 0, 0x3, -200,
       "<w:b w:val=\"off\"/><w:i w:val=\"off\"/><w:strike w:val=\"off\"/><w:color w:val=\"auto\"/>"
       "<w:position w:val=\"0\"/><w:sz w:val=\"20\"/><w:u w:val=\"double\"/>"},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh exporter. Registered in a shared one, a differently drawn number of
    // the same list could become an override of the first, and level 0 would still show the
    // earlier case.
    ListExporter t;
    ListParagraph p = Para(Decimal());
    p.run.weight = c.weight;
    p.run.italic = c.italic;
    p.run.underline = c.underline;
    p.run.height = c.height;
    t.Register(p);
    auto part = t.NumberingPart();
    ASSERT_TRUE(part) << c.name;
    const Node* rPr = First(*Level(*part, 0, 0), u"w:rPr");
    ASSERT_TRUE(rPr) << c.name;
    const std::string fonts = "<w:rFonts w:hint=\"default\" w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" "
                              "w:cs=\"Arial\"/>";
    EXPECT_EQ(Xml(*rPr), "<w:rPr>" + fonts + c.rPr + kNoShading + "</w:rPr>") << c.name;
  }
}

// Two paragraphs of one list whose numbers differ in the suffix share one definition and get two
// instances, the second with an override.
TEST(NumberingPart, DefinitionsAndInstances) {
  ListExporter t;
  ListAttrs paren = Decimal();
  paren.suffixChar = u')';
  t.Register(Para(Decimal()));
  t.Register(Para(paren));  // the same list's level drawn otherwise
  auto part = t.NumberingPart();
  ASSERT_TRUE(part);
  // The schema wants the definitions before the instances, so the order matters here as well as
  // the count.
  EXPECT_EQ(Shape(First(*part, u"w:numbering")), "w:abstractNum w:num w:num");
  const Node* single = First(*part, u"w:abstractNum");
  EXPECT_EQ(Shape(single), "w:multiLevelType=singleLevel w:lvl") << "a single-level list writes one level";
  const auto nums = All(*part, u"w:num");
  ASSERT_EQ(nums.size(), 2u);
  // Instances are numbered from 1, because a w:numId of 0 means no list, while definitions are
  // numbered from 0. The paragraph registered first shaped the definition, so its instance needs
  // no override.
  EXPECT_EQ(Xml(*nums[0]), "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
  const std::string fonts = "<w:rFonts w:hint=\"default\" w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" "
                            "w:cs=\"Arial\"/>";
  // The override repeats the complete level and not just the changed part: "%1)" replaces "%1."
  // and the rest is as the definition has it.
  EXPECT_EQ(Xml(*nums[1]),
            "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\">"
            "<w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:suff w:val=\"tab\"/><w:lvlText w:val=\"%1)\"/>"
            "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"720\"/></w:tabs><w:ind w:left=\"720\" w:hanging=\"360\"/>"
            "</w:pPr><w:rPr>" + fonts + "<w:b w:val=\"off\"/><w:i w:val=\"off\"/><w:strike w:val=\"off\"/>" +
                kPlainRunProperties + "<w:u w:val=\"none\"/>" + kNoShading +
                "</w:rPr></w:lvl></w:lvlOverride></w:num>");
}

TEST(NumberingPart, AnOverrideBelowTheOuterLevelsFollowsTheirTexts) {
  ListExporter t;
  ListAttrs outer = Decimal(1), inner = Decimal(2), paren = Decimal(2);
  // The three have the same flag, so they differ in level and suffix alone and stay one list.
  for (ListAttrs* a : {&outer, &inner, &paren}) a->flags = 0x8;
  paren.suffixChar = u')';
  t.Register(Para(outer));
  t.Register(Para(inner));
  // The pair is the instance and the level counted from 0: the second w:num, level 1. The first
  // two paragraphs share instance 1, since they differ in level and not in how a level is drawn.
  EXPECT_EQ(t.Register(Para(paren)), std::make_pair(2u, 1u));
  auto part = t.NumberingPart();
  ASSERT_TRUE(part);
  const auto overrides = All(*part, u"w:lvlOverride");
  ASSERT_EQ(overrides.size(), 1u);
  EXPECT_EQ(Attr(*overrides[0], u"w:ilvl"), "1");
  // The outer number keeps the period of its own level, and just the last one takes the
  // parenthesis of the registered paragraph.
  EXPECT_EQ(Attr(*First(*overrides[0], u"w:lvlText"), u"w:val"), "%1.%2)");
}

// --- Whole exports ---

// Paragraph i has the text, paragraph format and style given; formats are 1-based into
// the block's list of paragraph formats with their list extensions.
struct BodyParagraph {
  std::u16string text;
  u32 format;
  u32 style;
};

// Builds a block from a plain text and then replaces its paragraph sections. The formats are pairs
// of a format and its list extension, kept at the same position in two sections, so one index
// finds both.
fx::BlockLayout ListBlock(const std::vector<BodyParagraph>& paragraphs, const std::vector<std::pair<Bytes, Bytes>>& formats) {
  std::u16string text;
  W entries, extensions;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    // Positions count from 1 and the end is the position after the paragraph's last character. For
    // "one" and "two" the entries are 1 to 4 and 5 to 8, with the line feed at position 4 between
    // them.
    const u32 start = static_cast<u32>(text.size()) + 1;
    text += paragraphs[i].text;
    entries.Add(fx::Paragraph(paragraphs[i].format, start, static_cast<u32>(text.size()) + 1));
    extensions.Add(fx::ParagraphExt(paragraphs[i].style));
    // The line feed is added after the entry has been made, so it stays outside the paragraph's
    // range. None follows the last paragraph.
    if (i + 1 < paragraphs.size()) text += u"\n";
  }
  fx::BlockLayout b = fx::SimpleBlock(text);
  // The two extension sections set further down are announced here by their flags.
  b.F |= qo::section_flag::kParagraphExt | qo::section_flag::kParaFormatExt;
  // The counts have to agree with the number of entries in the sections below: paragraphs in
  // counts[2] and formats in counts[3].
  b.counts[2] = static_cast<u32>(paragraphs.size());
  b.counts[3] = static_cast<u32>(formats.size());
  W f, e;
  for (const auto& [format, ext] : formats) {
    f.Add(format);
    e.Add(ext);
  }
  b.sections[qo::kSecParagraphs] = entries.b;
  b.sections[qo::kSecParagraphExt] = extensions.b;
  b.sections[qo::kSecParaFormats] = f.b;
  b.sections[qo::kSecParaFormatExt] = e.b;
  return b;
}

// A python3-docx reading of a package: paragraphs, then w:num elements; empty when
// python3-docx is not there.
std::string PythonDocxReading(const Bytes& package) {
  // An empty result means that the test may be skipped. Other failures return a text, which cannot
  // equal the expected reading and so fails the comparison.
  if (!HavePythonDocx()) return {};
  char path[] = "/tmp/zv_numbering_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "no temporary file";
  // A short write counts as a failure, so a truncated package is not handed to the reader.
  const bool written = write(fd, package.data(), package.size()) == static_cast<ssize_t>(package.size());
  close(fd);
  // The status starts at 0 so that "not written" is returned as it is; no command runs in that
  // case.
  int status = 0;
  const std::string out =
      written ? RunCommand(PythonCommand() + " -c 'import docx,sys; d=docx.Document(sys.argv[1]); "
                                             "print(len(d.paragraphs), len(d.part.numbering_part.element.num_lst))' " +
                               path,
                           status)
              : "not written";
  unlink(path);
  return status == 0 ? out : "python3-docx failed: " + out;
}

// One document mixes the ways a paragraph meets a list: its own decimal list on two levels, its
// own bullet, no list at all, and a style that has a list.
TEST(NumberingExport, ListParagraphsAndAListStyle) {
  StyleSpec normal;
  normal.name = u"[Normal]";
  StyleSpec listStyle;
  listStyle.name = u"Numbered";
  // The list belongs to the style alone; the paragraph of this style uses the plain format.
  listStyle.listExtension = Decimal().Extension();
  const Bytes plainExt = fx::ParaFormatExt();
  const Bytes indented = IndentedParaFormat(720, -360);
  // Paragraphs name these counting from 1: 1 is plain, 2 and 3 are the first two decimal levels, 4
  // is the bullet.
  const std::vector<std::pair<Bytes, Bytes>> formats = {
      {fx::ParaFormat(), plainExt},
      {indented, Decimal(1).Extension()},
      {IndentedParaFormat(1080, -360), Decimal(2).Extension()},
      {indented, Bullet(1).Extension()},
  };
  // The last two paragraphs both use the plain format and differ in the style: "plain" has no list
  // to leave, while "styled" would take its style's.
  const std::vector<BodyParagraph> paragraphs = {
      {u"one", 2, 1}, {u"two", 2, 1}, {u"two.a", 3, 1}, {u"dot", 4, 1}, {u"dot", 4, 1}, {u"plain", 1, 1},
      {u"styled", 1, 2},
  };
  const Written w = ExportChecked(StyledDoc({normal, listStyle}, {ListBlock(paragraphs, formats)}));
  ASSERT_EQ(w.code, 0);
  ASSERT_TRUE(w.document && w.styles);

  // Each paragraph's list: "ilvl/numId", "-" without w:numPr.
  std::vector<std::string> lists;
  // Instance 1 goes to the style, 2 to the decimal paragraphs and 3 to the bullets. The decimal
  // levels share instance 2, so "two.a" reads 1/2. A w:numId of 0 is how a paragraph refuses the
  // list of its style.
  for (const Node* p : All(*w.document, u"w:p")) {
    const Node* numPr = First(*p, u"w:numPr");
    lists.push_back(numPr ? Attr(*First(*numPr, u"w:ilvl"), u"w:val") + "/" + Attr(*First(*numPr, u"w:numId"), u"w:val")
                          : "-");
  }
  // The style's list comes first; a paragraph of the style without a list of its own
  // leaves the style's list.
  EXPECT_EQ(lists, (std::vector<std::string>{"0/2", "0/2", "1/2", "0/3", "0/3", "-", "0/0"}));
  // The style named "Numbered" is found under the id "Numbered1", and the numbering level has to
  // refer to it by that id.
  const Node* style = StyleById(*w.styles, "Numbered1");
  ASSERT_TRUE(style);
  EXPECT_EQ(Xml(*First(*style, u"w:numPr")), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>");

  Package package(w.package);
  auto numbering = package.Dom("word/numbering.xml");
  ASSERT_TRUE(numbering) << "no numbering part";
  // Three lists: the style's, the decimal one with both its levels, and the bullets. Their
  // definitions stand in that order, so the positions 0, 1 and 2 below are the style, the body and
  // the bullet.
  EXPECT_EQ(All(*numbering, u"w:abstractNum").size(), 3u);
  EXPECT_EQ(All(*numbering, u"w:num").size(), 3u);
  const Node* styleLevel = Level(*numbering, 0, 0);
  ASSERT_TRUE(styleLevel);
  EXPECT_EQ(Attr(*First(*styleLevel, u"w:pStyle"), u"w:val"), "Numbered1") << "the style's level names the style";
  EXPECT_EQ(Attr(*First(*Level(*numbering, 2, 0), u"w:numFmt"), u"w:val"), "bullet");
  // The body's number is drawn like the paragraph's first run (-200 twips, Arial).
  const Node* bodyLevel = Level(*numbering, 1, 0);
  ASSERT_TRUE(bodyLevel);
  // 200 twips are 10 points, which is 20 half-points.
  EXPECT_EQ(Attr(*First(*bodyLevel, u"w:sz"), u"w:val"), "20");
  EXPECT_EQ(Attr(*First(*bodyLevel, u"w:rFonts"), u"w:ascii"), "Arial");

  // The relationship gives its target relative to the word folder, while the content type names
  // the part from the package root. Both have to lead to the same part.
  const std::string rels = package.Text("word/_rels/document.xml.rels");
  EXPECT_NE(rels.find("relationships/numbering\" Target=\"numbering.xml\""), std::string::npos) << rels;
  const std::string types = package.Text("[Content_Types].xml");
  EXPECT_NE(types.find("PartName=\"/word/numbering.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\""),
            std::string::npos)
      << types;

  // The skip comes last so that the checks above run even without the library. The reading counts
  // seven paragraphs and three w:num elements.
  const std::string reading = PythonDocxReading(w.package);
  if (reading.empty()) GTEST_SKIP() << "python3-docx is not installed";
  EXPECT_EQ(reading, "7 3\n");
}

// A part nobody needs must leave no trace: the part, its relationship, its content type and
// w:numPr in the main text are each checked.
TEST(NumberingExport, WithoutListParagraphsThereIsNoNumberingPart) {
  const Written w = ExportChecked(StyledDoc({}, {StyledBlock(u"no list", 0)}));
  ASSERT_EQ(w.code, 0);
  Package package(w.package);
  EXPECT_FALSE(package.Has("word/numbering.xml"));
  EXPECT_EQ(package.Text("word/_rels/document.xml.rels").find("numbering"), std::string::npos);
  EXPECT_EQ(package.Text("[Content_Types].xml").find("numbering"), std::string::npos);
  EXPECT_TRUE(All(*w.document, u"w:numPr").empty());
}

}  // namespace
