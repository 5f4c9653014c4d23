// The story writer: the character table, runs cut at the host's runs, section breaks,
// revisions with their authors and dates, and the colour text.
#include <gtest/gtest.h>

#include <cstdlib>

#include "export/exporter.h"
#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;
using qo::dom::Node;

// The text of the w:t and w:delText elements under a node.
std::string Texts(const Node& n) {
  // A text element is read whole and not descended into; any other element is searched in turn.
  // Wrappers such as w:ins, w:del and w:r therefore add nothing of their own, and the pieces join
  // in document order.
  std::string out;
  for (const Node* c : Children(n)) {
    if (c->qualifiedName == u"w:t" || c->qualifiedName == u"w:delText") out += Text(*c);
    else out += Texts(*c);
  }
  return out;
}

// The input is checked before the export, so a malformed fixture shows up as its own failure and
// not only as odd output. Tests that feed an invalid document on purpose must call ExportToMemory
// themselves. The tree is returned after the local Package is gone.
qo::dom::NodePtr ExportDocument(const Bytes& doc) {
  ExpectValidHostDocument(doc);
  const Exported e = ExportToMemory(doc);
  EXPECT_EQ(e.code, 0);
  Package p(e.package);
  return p.Dom("word/document.xml");
}

// A block of one paragraph with runs of the given lengths.
fx::BlockLayout RunsBlock(const std::u16string& text, const std::vector<u32>& lengths) {
  // Starts from the one-run block and replaces just its run table; text and paragraphs stay as
  // SimpleBlock made them. Lengths count UTF-16 units, so a surrogate pair takes two. They are not
  // compared with the text here.
  fx::BlockLayout b = fx::SimpleBlock(text);
  W runs;
  // Run starts are 1-based and follow each other without gaps: lengths {2, 2} give runs starting
  // at 1 and 3.
  u32 start = 1;
  for (u32 n : lengths) {
    runs.Add(fx::Run(1, start, n));
    start += n;
  }
  // The count must change together with the table, since SimpleBlock's count belongs to the table
  // replaced on the next line.
  b.counts[0] = static_cast<u32>(lengths.size());
  b.sections[qo::kSecRuns] = runs.b;
  return b;
}

// The elements of the first paragraph's runs, as "r(t:text)" pieces; the run
// properties are the property writers' and not shown.
std::string RunShape(const Node& document) {
  // A space follows each inner element, the last one too, which is why the expected strings end in
  // " )". Text "ab" with a page break after it gives "w:r(w:t:ab w:br:page )".
  std::string out;
  const auto paragraphs = All(document, u"w:p");
  if (paragraphs.empty()) return out;
  for (const Node* child : Children(*paragraphs[0])) {
    if (child->qualifiedName == u"w:pPr") continue;
    out += Utf8(child->qualifiedName) + "(";
    for (const Node* inner : Children(*child)) {
      if (inner->qualifiedName == u"w:rPr") continue;
      out += Utf8(inner->qualifiedName);
      if (inner->qualifiedName == u"w:t") out += ":" + Text(*inner);
      if (inner->qualifiedName == u"w:br") out += ":" + Attr(*inner, u"w:type");
      out += " ";
    }
    out += ")";
  }
  return out;
}

TEST(StoryCharacters, TheCharacterTable) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<u32> runs;  // empty: one run over the text
    std::string expected;
  };
  // A break ends its w:r: the text before it shares that run and the text after it opens a new
  // one, though the host has a single run. In the last case the host run ends between the halves
  // of the pair: the first half vanishes and the second leaves a space before "b". The emoji's
  // bytes are a separate literal because a hex escape would otherwise take the following "b" as
  // another digit.
  const Case cases[] = {
      {"tab stays in w:t", u"a\tb", {}, "w:r(w:t:a\tb )"},
      {"line break shares the run", u"ab\u000Bcd", {}, "w:r(w:t:ab w:br:textWrapping )w:r(w:t:cd )"},
      {"page break first", u"\u000Cab", {}, "w:r(w:br:page )w:r(w:t:ab )"},
      {"column break", u"a\u000E", {}, "w:r(w:t:a w:br:column )"},
      {"soft hyphen", u"a\u001Fb", {}, "w:r(w:t:a w:softHyphen )w:r(w:t:b )"},
      {"controls dropped", u"a\u0003\u0002b", {}, "w:r(w:t:ab )"},
      {"direction marks dropped", u"a\u202Eb\u202A", {}, "w:r(w:t:ab )"},
      {"surrogate pair kept", u"a\U0001F600b", {}, "w:r(w:t:a\xF0\x9F\x98\x80" "b )"},
      {"two runs", u"abcd", {2, 2}, "w:r(w:t:ab )w:r(w:t:cd )"},
      {"pair cut by a run end", u"a\U0001F600b", {2, 2}, "w:r(w:t:a )w:r(w:t: b )"},
  };
  for (const Case& c : cases) {
    fx::BlockLayout b = c.runs.empty() ? fx::SimpleBlock(c.text) : RunsBlock(c.text, c.runs);
    auto doc = ExportDocument(fx::Doc({fx::MakeBlock(b)}));
    ASSERT_TRUE(doc) << c.name;
    EXPECT_EQ(RunShape(*doc), c.expected) << c.name;
  }
}

TEST(StoryCharacters, ASurrogateBeforeTheParagraphMarkKeepsTheMark) {
  // The high surrogate has no partner and the next unit is the paragraph mark. A writer that
  // always took two units for a pair would swallow the mark and merge both paragraphs, so the
  // count of two is the main check.
  fx::BlockLayout b = ParagraphBlock(u"a\xD83D\nb");
  auto doc = ExportDocument(fx::Doc({fx::MakeBlock(b)}));
  const auto texts = ParagraphTexts(*doc);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "a");
  EXPECT_EQ(texts[1], "b");
}

// Positions are 1-based: a paragraph entry that starts at 0 claims a character before
// the text. Nothing before the text is read; the paragraph starts at the first one.
TEST(StoryCharacters, AParagraphEntryStartingAt0StartsAtTheText) {
  struct Case {
    const char* name;
    std::vector<std::array<u32, 2>> paragraphs;  // start, end
    std::vector<std::string> expected;
  };
  // "Hello" and its paragraph mark fill positions 1 to 6. An entry {0, 3} covers the text at 1 to
  // 3, "Hel", and {4, 6} covers "lo" and the mark.
  const Case cases[] = {
      {"the only paragraph", {{0, 6}}, {"Hello"}},
      {"the first of two", {{0, 3}, {4, 6}}, {"Hel", "lo"}},
  };
  for (const Case& c : cases) {
    fx::BlockLayout b = fx::SimpleBlock(u"Hello");
    W paragraphs;
    for (const auto& p : c.paragraphs) paragraphs.Add(fx::Paragraph(1, p[0], p[1]));
    b.counts[2] = static_cast<u32>(c.paragraphs.size());
    b.sections[qo::kSecParagraphs] = paragraphs.b;
    const Bytes doc = fx::Doc({fx::MakeBlock(b)});
    // ExportDocument would fail here, as it expects a valid document. The test wants exactly one
    // finding, so that nothing but the paragraph entry is wrong, and then expects the export to
    // succeed all the same.
    const auto findings = qo::VerifyHostDocument(doc.data(), doc.size());
    ASSERT_EQ(findings.size(), 1u) << c.name;
    EXPECT_EQ(findings[0].rule, "paragraphs") << c.name;
    const Exported e = ExportToMemory(doc);
    ASSERT_EQ(e.code, 0) << c.name;
    EXPECT_EQ(ParagraphTexts(*Package(e.package).Dom("word/document.xml")), c.expected) << c.name;
  }
}

// Each section break adds an empty paragraph holding the section's w:sectPr.
TEST(StorySections, BreaksAndTheLastSectPr) {
  fx::BlockLayout b = ParagraphBlock(u"One\nTwo\nThree");
  b.F |= qo::section_flag::kSectionRanges;
  // The last two numbers are 1-based inclusive positions that count the paragraph marks: "One" and
  // its mark are 1 to 4, "Two" 5 to 8, "Three" 9 to 14.
  b.sections[qo::kSecSectionRanges] = SectionEntries({{1, 1, 4}, {2, 5, 8}, {3, 9, 14}});
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(b)};
  d.sections = {SectionRecordWith(12240, 15840, {1800, 1440, 1800, 1440}),
                SectionRecordWith(15840, 12240, {1000, 1000, 1000, 1000}, 0x40000000u + 0x100),
                SectionRecordWith(11906, 16838, {-1, -1, -1, -1})};
  auto doc = ExportDocument(fx::MakeDoc(d));
  const Node* body = Body(*doc);
  ASSERT_TRUE(body);
  const auto children = Children(*body);
  std::vector<std::string> shape;
  for (const Node* c : children) {
    std::string s = Utf8(c->qualifiedName);
    // Only a w:sectPr inside a paragraph is marked this way; the last section's stands directly in
    // the body and keeps its plain name.
    if (!All(*c, u"w:sectPr").empty() && c->qualifiedName == u"w:p") s += "+sectPr";
    shape.push_back(s);
  }
  // Three text paragraphs, an extra one after each of the first two for the breaks, and the final
  // w:sectPr make six children.
  const std::vector<std::string> expected = {"w:p", "w:p+sectPr", "w:p", "w:p+sectPr", "w:p", "w:sectPr"};
  EXPECT_EQ(shape, expected);
  const auto sizes = All(*doc, u"w:pgSz");
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(Attr(*sizes[1], u"w:orient"), "landscape");
  EXPECT_EQ(Attr(*sizes[2], u"w:w"), "11906");
  const auto types = All(*doc, u"w:type");
  // One w:type for three sections: the other two are written without the element.
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(Attr(*types[0], u"w:val"), "continuous");
  const auto margins = All(*doc, u"w:pgMar");
  EXPECT_EQ(Attr(*margins[1], u"w:left"), "1000");
  EXPECT_EQ(Attr(*margins[2], u"w:left"), "0") << "no settings: the document's margins are 0";
}

TEST(StorySections, ColumnsTitlePageAndRestart) {
  Bytes record = SectionRecordWith(12240, 15840, {1800, 1440, 1800, 1440}, 0x80000000u + 512 + 0x400);
  // Four unequal columns: the count, then widths and gaps after the column part.
  const size_t columns = 50;
  // These fixed offsets hold only until the insertion below, which moves everything behind it.
  qo::StoreU32(record.data() + columns, 4);
  qo::StoreU16(record.data() + columns + 4, 15);
  // The bits are added with OR to keep those that SectionRecordWith has already set.
  qo::StoreU16(record.data() + 8, qo::LoadU16(record.data() + 8) | 0x3000);
  W arrays;
  // Four widths, then three gaps, as the last column has none: seven 32-bit values, 28 bytes.
  arrays.U32(2000).U32(2100).U32(2200).U32(2300).U32(300).U32(310).U32(320);
  record.insert(record.begin() + columns + 28, arrays.b.begin(), arrays.b.end());
  // The record begins with its own size, so this must come after the insertion.
  qo::StoreU32(record.data(), static_cast<u32>(record.size()));
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(fx::SimpleBlock(u"x"))};
  d.sections = {record};
  auto doc = ExportDocument(fx::MakeDoc(d));
  const auto cols = All(*doc, u"w:cols");
  ASSERT_EQ(cols.size(), 1u);
  EXPECT_EQ(Attr(*cols[0], u"w:equalWidth"), "0");
  EXPECT_EQ(Attr(*cols[0], u"w:num"), "4");
  EXPECT_EQ(Attr(*cols[0], u"w:sep"), "1");
  const auto col = All(*cols[0], u"w:col");
  ASSERT_EQ(col.size(), 4u);
  EXPECT_EQ(Attr(*col[0], u"w:w"), "2000");
  EXPECT_EQ(Attr(*col[0], u"w:space"), "300");
  EXPECT_EQ(Attr(*col[3], u"w:space"), "0") << "the last column has no gap";
  const auto start = All(*doc, u"w:pgNumType");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(Attr(*start[0], u"w:start"), "1");
  // The position is checked as well as the presence: the element has to be the last child of
  // w:sectPr.
  const Node* sectPr = All(*doc, u"w:sectPr").back();
  EXPECT_EQ(Children(*sectPr).back()->qualifiedName, u"w15:footnoteColumns");
}

// A block with revision ranges {start, end (the characters before and up to), flags,
// author name index, time}.
Bytes RevisionDoc(const std::u16string& text, const std::vector<std::array<u64, 5>>& ranges,
                  const std::vector<std::u16string>& names) {
  fx::BlockLayout b = ParagraphBlock(text);
  b.F |= qo::section_flag::kRangeRecords | qo::section_flag::kNames;
  W r;
  r.U16(static_cast<u32>(ranges.size()));
  // The array is 64-bit throughout for the sake of the time; the other values are narrowed. The
  // record stores author, time and then flags, unlike the order in the array.
  for (const auto& x : ranges)
    r.U32(static_cast<u32>(x[0])).U32(static_cast<u32>(x[1])).U16(0).U16(10).U32(0xFF00).U8(60)
        .U16(static_cast<u32>(x[3])).U64(x[4]).U16(static_cast<u32>(x[2])).Zeros(16);
  b.sections[qo::kSecRangeRecords] = r.b;
  W n;
  n.U16(static_cast<u32>(names.size()));
  // Ranges refer to names by a 1-based index: 1 is the first name written here, and 0 means no
  // name.
  for (const auto& s : names) n.Wide(s);
  b.sections[qo::kSecNames] = n.b;
  return fx::Doc({fx::MakeBlock(b)});
}

// Counted in 100 ns steps from 1601: 11644473600 s up to 1970 plus 1609459200 s up to 2021 is
// 13253932800 s, times 10000000.
constexpr u64 kTime = 132539328000000000ull;  // 2021-01-01T00:00:00Z

TEST(StoryRevisions, InsertionsAndDeletions) {
  // w:date is written in local time, so the zone is fixed to make the expected text independent of
  // the machine.
  setenv("TZ", "UTC", 1);
  // Counted from 0, "new" is 5 to 8 and "gone" 9 to 13, ends excluded. The last range, 13 to 18,
  // takes " end" and the paragraph mark. The space at 8 lies in no range and stays a plain run.
  auto doc = ExportDocument(RevisionDoc(u"keep new gone end\nx",
                                        {{5, 8, 0x1000, 1, kTime}, {9, 13, 0x2000, 2, 0}, {13, 18, 0x1000, 0, 0}},
                                        {u"Ann", u"unknown"}));
  const auto p = All(*doc, u"w:p")[0];
  std::vector<std::string> shape;
  for (const Node* c : Children(*p)) {
    if (c->qualifiedName == u"w:pPr") continue;
    std::string s = Utf8(c->qualifiedName);
    if (c->qualifiedName != u"w:r") s += "[" + Attr(*c, u"w:id") + " " + Attr(*c, u"w:author") + "]";
    s += ":" + Texts(*c);
    shape.push_back(s);
  }
  // Both the stored name "unknown" and the missing name of index 0 come out as "Unknown". Id 3 is
  // absent because the paragraph mark's revision takes it.
  const std::vector<std::string> expected = {"w:r:keep ", "w:ins[1 Ann]:new", "w:r: ", "w:del[2 Unknown]:gone",
                                             "w:ins[4 Unknown]: end"};
  EXPECT_EQ(shape, expected);
  const auto del = All(*doc, u"w:del");
  ASSERT_FALSE(del.empty());
  EXPECT_EQ(All(*del[0], u"w:delText").size(), 1u) << "deleted text is never live text";
  EXPECT_TRUE(All(*del[0], u"w:t").empty());
  const auto ins = All(*Children(*p)[2], u"w:ins");
  // Child 2 is the first insertion: w:pPr is child 0 and "keep " is child 1, since this list,
  // unlike the shape above, still includes the properties.
  EXPECT_EQ(Attr(*Children(*p)[2], u"w:date"), "2021-01-01T00:00:00Z");
  EXPECT_EQ(Attr(*Children(*p)[2], u"w16du:dateUtc"), "2021-01-01T00:00:00Z");
  static_cast<void>(ins);
  EXPECT_EQ(Attr(*del[0], u"w:date"), "<none>") << "time 0 has no date";
  // The paragraph mark (position 18) lies inside the last insertion; its revision is
  // written at the paragraph end, before the paragraph's last run.
  const auto markIns = All(*All(*p, u"w:pPr")[0], u"w:ins");
  ASSERT_EQ(markIns.size(), 1u);
  EXPECT_EQ(Attr(*markIns[0], u"w:id"), "3");
}

TEST(StoryRevisions, ADeletionInsideAnInsertionNests) {
  setenv("TZ", "UTC", 1);
  // The deletion at 2 to 4 cuts the insertion at 0 to 6 into three pieces: "ab", "cd" with the
  // w:del inside its w:ins, and "ef".
  auto doc = ExportDocument(RevisionDoc(u"abcdef", {{0, 6, 0x1000, 1, kTime}, {2, 4, 0x2000, 1, kTime}}, {u"Bo"}));
  const auto ins = All(*doc, u"w:ins");
  ASSERT_GE(ins.size(), 3u);
  EXPECT_EQ(Texts(*ins[0]), "ab");
  const auto nested = All(*ins[1], u"w:del");
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(Text(*All(*nested[0], u"w:delText")[0]), "cd");
  EXPECT_EQ(Texts(*ins[2]), "ef");
}

TEST(StoryRevisions, TheLocalDateStillEndsInZ) {
  // EST5 is five hours behind UTC with no summer time, so midnight on 1 January becomes 19:00 on
  // 31 December. Only w16du:dateUtc keeps the real UTC time.
  setenv("TZ", "EST5", 1);
  auto doc = ExportDocument(RevisionDoc(u"ab", {{0, 2, 0x1000, 1, kTime}}, {u"Cy"}));
  const auto ins = All(*doc, u"w:ins");
  ASSERT_FALSE(ins.empty());
  EXPECT_EQ(Attr(*ins[0], u"w:date"), "2020-12-31T19:00:00Z");
  EXPECT_EQ(Attr(*ins[0], u"w16du:dateUtc"), "2021-01-01T00:00:00Z");
  // The zone belongs to the whole process and would carry over into tests that run later.
  setenv("TZ", "UTC", 1);
}

TEST(StoryColours, FormatColor) {
  Bytes doc = SkeletonDoc();
  ZV_HGLOBAL h = ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  qo::CExport e(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
  EXPECT_EQ(e.FormatColor(0x0000FF), u"FF0000");
  // Red is the lowest byte of the value and comes first in the text: 0x123456 has red 56, green 34
  // and blue 12.
  EXPECT_EQ(e.FormatColor(0x123456), u"563412");
  EXPECT_EQ(e.FormatColor(0x0000FF, true), u"#FF0000");
  // Each of these has bits set above the three colour bytes, so it is no plain RGB value.
  for (u32 special : {0x40000000u, 0x50000000u, 0x80000000u, 0xFF000000u}) EXPECT_EQ(e.FormatColor(special), u"auto");
  ZV_GlobalFree(h);
}

TEST(StoryColours, PageColourGivesTheBackground) {
  efx::Settings s;
  // Low byte first, 0x336699 reads as 99, 66, 33, hence the "996633" below.
  s.U32(44, 0x00336699);
  for (u32 k = 0; k < 4; ++k) s.I16(28 + 2 * k, -1);
  const Exported e = ExportToMemory(SkeletonDoc(), s.get());
  ASSERT_EQ(e.code, 0);
  Package p(e.package);
  auto doc = p.Dom("word/document.xml");
  const auto bg = All(*doc, u"w:background");
  ASSERT_EQ(bg.size(), 1u);
  EXPECT_EQ(Attr(*bg[0], u"w:color"), "996633");
  auto settings = p.Dom("word/settings.xml");
  // A w:background alone is not displayed by Word; this setting turns it on, so the two parts must
  // agree.
  EXPECT_EQ(All(*settings, u"w:displayBackgroundShape").size(), 1u);
  const auto names = Children(*qo::dom::DocumentElement(*settings));
  std::vector<std::string> order;
  for (const Node* n : names) order.push_back(Utf8(n->qualifiedName));
  // The order matters because the schema defines the children of w:settings as a sequence.
  const std::vector<std::string> expected = {"w:displayBackgroundShape", "w:defaultTabStop", "w:compat", "zv24:zvVer"};
  EXPECT_EQ(order, expected);
}

}  // namespace
