// Bookmarks and editable ranges: which names the host gets and where, the generated
// prefix, reserved names in each story, and the permissions with their columns.
#include "import/links.h"
#include "tests/import/linkfixture.h"

namespace zvtest {
namespace {

// The text goes into the markup unescaped, so callers pass plain letters. Each letter counts as
// one character of the story, which is what lets the tests below name ranges by counting letters.
std::string Text(const std::string& t) { return "<w:r><w:t>" + t + "</w:t></w:r>"; }
// Neither argument is checked or escaped, so a case can pass a non-numeric id or an empty name and
// see how the import takes it. The id pairs a start with its end; the name is what the host may
// get.
std::string Start(const std::string& id, const std::string& name) {
  return "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + name + "\"/>";
}
std::string End(const std::string& id) { return "<w:bookmarkEnd w:id=\"" + id + "\"/>"; }
// A bookmark around its own word.
std::string Marked(const std::string& id, const std::string& name, const std::string& word) {
  // The end follows the word directly, so the resulting range is as long as the word: one
  // character for the single letters used below.
  return Start(id, name) + Text(word) + End(id);
}

// The result is the number of leading characters to cut off: the five of "zvbm_", the digits, and
// the closing underscore. "zvbm_12_x" gives 5 + 2 + 1 = 8. One prefix is counted and no more, so
// "zvbm_0_zvbm_1_y" gives 7 and keeps its second prefix. Missing digits, a missing closing
// underscore, another character among the digits, upper case or a prefix that does not begin the
// name give 0, which means the name stays whole.
TEST(BookmarkSuffixLength, OnlyTheGeneratedPrefix) {
  struct Case {
    std::u16string name;
    u32 expected;
  };
  const Case cases[] = {
      {u"zvbm_12_x", 8}, {u"zvbm_1_", 7},  {u"zvbm_0_zvbm_1_y", 7},
      {u"zvbm_x", 0},    {u"zvbm_12", 0},  {u"zvbm__x", 0},
      {u"ZVBM_1_x", 0},  {u"zvbm_", 0},    {u"xzvbm_1_y", 0},
      {u"zvbm_1x_", 0},  {u"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(qo::BookmarkSuffixLength(c.name), c.expected) << Shown(c.name);
}

// One main story with every kind of name: what survives, under which name, with and
// without bookmark ranges.
TEST(Bookmarks, NamesTheMainStoryKeeps) {
  // Each bookmark wraps one letter from a to p, so a letter's place in the alphabet is its
  // position in the story: "i", the word of the generated name, stands at 8. The reserved names
  // come in mixed case and with trailing characters, because the check must ignore case and look
  // at the beginning of the name. "zvbm_3_" has nothing left once its prefix is cut, so it yields
  // no bookmark.
  const std::string body =
      "<w:p>" + Marked("1", "plain", "a") + Marked("2", "_GoBack", "b") + Marked("3", "_gOBACK7", "c") +
      Marked("4", "_Hlk1", "d") + Marked("5", "_HLT2", "e") + Marked("6", "_Ref3", "f") + Marked("7", "ole_link1", "g") +
      Marked("8", "_Toc9", "h") + Marked("9", "zvbm_12_x", "i") + Marked("10", "zvbm_3_", "j") +
      Marked("11", "zvbm_y", "k") + Start("1", "again") + Text("l") + End("1") +  // the id is taken
      "<w:bookmarkStart w:id=\"12\"/>" + Text("m") + End("12") +                   // no name
      Start("x", "badid") + Text("n") + End("x") + Start("13", "") + Text("o") + End("13") +
      Start("14", "open") + Text("p") + End("99") + "</w:p>";
  struct Case {
    uint32_t options;
    std::vector<std::u16string> ranges, positions;
  };
  // The same four names survive both ways; the option decides their form. Without it each is a
  // position at its start. With it a start needs its matching end to become a range, and "open"
  // has id 14 while the end after it has id 99, so it stays a position.
  const Case cases[] = {
      {0, {}, {u"plain", u"x", u"zvbm_y", u"open"}},
      {ZV_FS_BOOKMARK_RANGES, {u"plain", u"x", u"zvbm_y"}, {u"open"}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> settings = Settings(c.options);
    const ImportResult r = ImportBlock(Package(Document(body)), settings.data(), 1800, ScriptedHooks());
    ASSERT_EQ(r.code, 0);
    const StoryView v = MainStoryView(r.doc);
    EXPECT_EQ(Shown(v.Text()), "abcdefghijklmnop\n") << "no marker takes or loses text";
    // The names are collected in the order the story holds them, so the comparisons check order as
    // well as content.
    std::vector<std::u16string> ranges, positions;
    for (const NamedRange& n : v.charRanges) ranges.push_back(n.name);
    for (const NamedRange& n : v.positions) positions.push_back(n.name);
    EXPECT_EQ(ranges, c.ranges) << "options " << c.options;
    EXPECT_EQ(positions, c.positions) << "options " << c.options;
    // Ends are exclusive: "plain" covers the first letter as 0 to 1, and "x" covers the ninth as 8
    // to 9. The size is asserted first because the indexing after it would otherwise run past the
    // vector.
    if (c.options & ZV_FS_BOOKMARK_RANGES) {
      ASSERT_EQ(v.charRanges.size(), 3u);
      EXPECT_EQ(v.charRanges[0].start, 0u);
      EXPECT_EQ(v.charRanges[0].end, 1u) << "\"plain\" holds its one character";
      EXPECT_EQ(v.charRanges[1].start, 8u);
      EXPECT_EQ(v.charRanges[1].end, 9u);
    } else {
      ASSERT_EQ(v.positions.size(), 4u);
      EXPECT_EQ(v.positions[1].start, 8u) << "\"x\" stands before its character";
    }
  }
}

// A name met a second time, in the same story or another, takes the same checks: a
// reserved name stays dropped, a generated prefix is stripped, "_TOC" lives only in the
// main story.
TEST(Bookmarks, EveryStartTakesItsStorysChecks) {
  // "_GoBack" comes twice so that its second start meets a name already seen; it must be dropped
  // again and not slip through as known.
  const std::string main = "<w:p>" + Marked("1", "_GoBack", "a") + Marked("2", "_GoBack", "b") +
                           Marked("3", "zvbm_12_x", "c") + Marked("4", "_Toc5", "d") + "</w:p>";
  HeaderFooterParts parts;
  // Ids begin again at 1 here and in the footer. "x" and "y" are still kept, so an id taken in one
  // story does not block it in another, unlike a repeated id within one story. Both names also
  // recur across stories without being merged or renamed.
  parts.header = "<w:p>" + Marked("1", "zvbm_12_x", "H") + Marked("2", "_GoBack", "I") + Marked("3", "_Toc5", "J") +
                 Marked("4", "zvbm_4_y", "K") + "</w:p>";
  // The lower-case "_toc6" shows that this check ignores case too.
  parts.footer = "<w:p>" + Marked("1", "zvbm_4_y", "F") + Marked("2", "_toc6", "G") + "</w:p>";
  std::vector<uint8_t> settings = Settings(ZV_FS_BOOKMARK_RANGES);
  const ImportResult r = ImportBlock(HeaderFooterPackage(main, parts), settings.data(), 1800, ScriptedHooks());
  ASSERT_EQ(r.code, 0);
  const StoryView m = MainStoryView(r.doc), h = HeaderView(r.doc), f = FooterView(r.doc);
  EXPECT_EQ(Shown(m.Text()), "abcd\n");
  EXPECT_EQ(Shown(h.Text()), "HIJK") << "a header ends with its closing mark";
  EXPECT_EQ(m.BookmarkNames(), (std::vector<std::u16string>{u"x"})) << "the _Toc bookmark no TOC link names goes";
  EXPECT_EQ(h.BookmarkNames(), (std::vector<std::u16string>{u"x", u"y"}));
  EXPECT_EQ(f.BookmarkNames(), (std::vector<std::u16string>{u"y"}));
}

TEST(Bookmarks, InTableCellsAndAcrossParagraphs) {
  // One bookmark runs over a paragraph boundary; the others start at table, row and cell level,
  // where a start is not inside a paragraph. The checks below ask for "across" and "cell" by name
  // and leave open what becomes of the other two.
  const std::string body =
      "<w:p>" + Start("1", "across") + Text("a") + "</w:p><w:p>" + Text("b") + End("1") + "</w:p>"
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>" + Start("2", "table") +
      "<w:tr>" + Start("3", "row") + "<w:tc><w:p>" + Marked("4", "cell", "c") + "</w:p></w:tc>" + End("3") + "</w:tr>" +
      End("2") + "</w:tbl><w:p/>";
  std::vector<uint8_t> settings = Settings(ZV_FS_BOOKMARK_RANGES);
  const ImportResult r = ImportBlock(Package(Document(body)), settings.data(), 1800, ScriptedHooks());
  ASSERT_EQ(r.code, 0);
  const StoryView v = MainStoryView(r.doc);
  // This fixes the positions used below: a at 0, its paragraph mark at 1, b at 2, the next mark at
  // 3, c at 4. "across" therefore runs from 0 to 3, with the first paragraph mark inside and the
  // second outside. The text after the cell's letter is not compared.
  ASSERT_EQ(v.Text().substr(0, 5), u"a\nb\nc");
  std::vector<std::u16string> names;
  for (const NamedRange& n : v.charRanges) names.push_back(n.name);
  ASSERT_FALSE(v.charRanges.empty());
  EXPECT_EQ(v.charRanges[0].name, u"across");
  EXPECT_EQ(v.charRanges[0].start, 0u);
  EXPECT_EQ(v.charRanges[0].end, 3u);
  EXPECT_NE(std::find(names.begin(), names.end(), u"cell"), names.end()) << "a bookmark in a cell is kept";
}

// w:permStart and w:permEnd: the main story's ranges go to the document data with
// their editors; column pairs survive only as the host can hold them.
TEST(EditableRanges, MainStoryRangesWithTheirEditors) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<NamedRange> expected;
  };
  // The attributes are passed as one string so that a case can leave out the id or add a column
  // pair.
  auto perm = [](const std::string& attrs) { return "<w:permStart " + attrs + "/>"; };
  const std::string permEnd1 = "<w:permEnd w:id=\"1\"/>";
  // Positions count letters and paragraph marks. In "across paragraphs" the range opens after a at
  // 1, takes b, the mark and c, and ends at 4. A group without a named editor still gives a range,
  // with an empty name. A column span of 0 to 2 loses the range itself, not just its editor.
  // Overlapping ranges stay separate, and the expected list has amy before zed although zed's
  // range opens first.
  const Case cases[] = {
      {"an editor", "<w:p>" + Text("ab") + perm("w:id=\"1\" w:ed=\"alice\"") + Text("cd") + permEnd1 + "</w:p>",
       {{2, 4, u"alice"}}},
      {"a group only", "<w:p>" + perm("w:id=\"1\" w:edGrp=\"everyone\"") + Text("ab") + permEnd1 + "</w:p>",
       {{0, 2, u""}}},
      {"across paragraphs", "<w:p>" + Text("a") + perm("w:id=\"1\" w:ed=\"bob\"") + Text("b") + "</w:p><w:p>" +
                                Text("c") + permEnd1 + "</w:p>",
       {{1, 4, u"bob"}}},
      {"columns 0 to 2 lose the editor", "<w:p>" + perm("w:id=\"1\" w:ed=\"x\" w:colFirst=\"0\" w:colLast=\"2\"") +
                                              Text("ab") + permEnd1 + "</w:p>",
       {}},
      {"no id", "<w:p>" + perm("w:ed=\"x\"") + Text("ab") + permEnd1 + "</w:p>", {}},
      {"never ended", "<w:p>" + perm("w:id=\"1\" w:ed=\"x\"") + Text("ab") + "</w:p>", {}},
      {"empty", "<w:p>" + Text("ab") + perm("w:id=\"1\" w:ed=\"x\"") + permEnd1 + "</w:p>", {}},
      {"two editors, one range each",
       "<w:p>" + perm("w:id=\"1\" w:ed=\"zed\"") + perm("w:id=\"2\" w:ed=\"amy\"") + Text("ab") + permEnd1 +
           "<w:permEnd w:id=\"2\"/></w:p>",
       {{0, 2, u"amy"}, {0, 2, u"zed"}}},
  };
  for (const Case& c : cases) {
    // No settings block is passed: editable ranges come through without any option, unlike
    // bookmark ranges.
    const ImportResult r = ImportBlock(Package(Document(c.body)), nullptr, 1800, ScriptedHooks());
    ASSERT_EQ(r.code, 0) << c.name;
    const std::vector<NamedRange> got = DocDataEditableRanges(r.doc);
    // The sizes must agree before the loop indexes the expected list by the positions of the
    // other.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].start, c.expected[i].start) << c.name;
      EXPECT_EQ(got[i].end, c.expected[i].end) << c.name;
      EXPECT_EQ(got[i].name, c.expected[i].name) << c.name;
    }
    EXPECT_TRUE(MainStoryView(r.doc).editable.empty()) << c.name << ": the main story's ranges live in the document data";
  }
}

// A range with its column waits for that cell of the row and ends after the row; a
// header keeps its own ranges.
TEST(EditableRanges, ColumnRangesAndHeaderRanges) {
  const std::string cell = "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc>";
  // Columns count from 0, so 1 to 1 means the second cell. Both cells hold the same letter, which
  // leaves the positions as the proof of which cell was taken.
  const std::string body =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr>"
      "<w:permStart w:id=\"5\" w:ed=\"ann\" w:colFirst=\"1\" w:colLast=\"1\"/>" +
      cell + cell + "</w:tr><w:permEnd w:id=\"5\"/></w:tbl><w:p/>";
  HeaderFooterParts parts;
  // The letter h before the start shifts the range to 1, and "ij" carries it to 3. The header's
  // range is read from its story view, the main story's from the document data.
  parts.header = "<w:p>" + Text("h") + "<w:permStart w:id=\"1\" w:ed=\"hal\"/>" + Text("ij") +
                 "<w:permEnd w:id=\"1\"/></w:p>";
  parts.footer = "<w:p/>";
  const ImportResult r = ImportBlock(HeaderFooterPackage(body, parts), nullptr, 1800, ScriptedHooks());
  ASSERT_EQ(r.code, 0);
  const std::vector<NamedRange> main = DocDataEditableRanges(r.doc);
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].name, u"ann");
  const StoryView m = MainStoryView(r.doc);
  ASSERT_GE(m.text.size(), 4u);
  // The first cell takes positions 0 and 1, its letter and its mark, so the second begins at 2.
  // The end at 4 takes in that cell's letter and the character after it.
  EXPECT_EQ(main[0].start, 2u) << "the second cell, not the first";
  EXPECT_EQ(main[0].end, 4u);
  const StoryView h = HeaderView(r.doc);
  ASSERT_EQ(h.editable.size(), 1u);
  EXPECT_EQ(h.editable[0].start, 1u);
  EXPECT_EQ(h.editable[0].end, 3u);
  EXPECT_EQ(h.editable[0].name, u"hal");
}

}  // namespace
}  // namespace zvtest
