// Paragraph properties: w:pPr read into the host paragraph formats (the 109 bytes the
// story keeps, rebuilt from the block the host reads), their tab stops and default
// stops, and a style's recorded properties applied to a paragraph format.
#include <array>
#include <functional>

#include "import/import.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

using Format = std::array<uint8_t, qo::para_format_record::kSize>;

// Each paragraph's format as the story held it: the 20 attribute bytes, the 32-byte
// extension, the stops {leader, kind, position} and the outline byte.
std::vector<Format> ParagraphFormats(const std::vector<uint8_t>& doc) {
  // Formats are gathered block by block in story order, one entry per paragraph. A block that
  // lacks one of the three format sections fails the expectation and returns what was read so far,
  // so a test has to check the size before it indexes.
  std::vector<Format> out;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (size_t at : view.blocks) {
    qo::CBlockReader r;
    r.Parse(doc.data() + at, doc.data() + doc.size(), 1);
    const uint8_t* formats = r.Section(qo::kSecParaFormats);
    const uint8_t* ext = r.Section(qo::kSecParaFormatExt);
    const uint8_t* leaders = r.Section(qo::kSecTabLeaders);
    EXPECT_TRUE(formats && ext && leaders);
    if (!formats || !ext || !leaders) return out;
    for (uint32_t i = 0; i < r.paragraphCount; ++i) {
      const uint8_t* p = r.Section(qo::kSecParagraphs) + i * qo::host_paragraph::kSize;
      // The stored index counts from 1 and picks the same row in three parallel tables: formats,
      // extensions and leaders. A stored 0 would wrap around to a huge row, so the index has to be
      // at least 1.
      const uint32_t index = qo::LoadU16(p + qo::host_paragraph::kFormatIndex) - 1u;
      const uint8_t* f = formats + index * qo::host_para_format::kSize;
      const uint8_t* e = ext + index * qo::host_para_format_ext::kSize;
      const uint8_t* l = leaders + index * qo::host_tab_leaders::kSize;
      Format m{};
      std::memcpy(m.data(), f, qo::host_para_format::kTabs);
      std::memcpy(m.data() + qo::para_format_record::kExtension, e, qo::host_para_format_ext::kSize);
      for (size_t k = 0; k < qo::para_format_record::kTabCount; ++k) {
        uint8_t* stop = m.data() + qo::para_format_record::kTabs + k * qo::para_format_record::kTabSize;
        const uint8_t* host = f + qo::host_para_format::kTabs + k * qo::host_para_format::kTabSize;
        // The host splits a stop in two: kind and position in the format row, the leader in a
        // table of its own. The record joins them into four bytes. The position is copied with
        // memcpy because it starts one byte into the host's stop and need not be aligned.
        stop[0] = l[qo::host_tab_leaders::kLeaders + k];
        stop[1] = host[0];
        std::memcpy(stop + 2, host + 1, 2);
      }
      m[qo::para_format_record::kOutlineLevel] = l[qo::host_tab_leaders::kOutlineLevel];
      out.push_back(m);
    }
  }
  return out;
}

// One stop in the byte order of the record. The cases below fix the codes: kind 1 is left, 2
// right, 3 centre, 4 decimal and 5 a tab at the right margin; leader 0 is none, 1 dots and 4 an
// underscore.
struct Stop {
  uint8_t leader, kind;
  uint16_t position;
};

// The expected record, built up from the format of a paragraph without properties.
struct Expect {
  Format f{};
  // The setters chain and overwrite bytes in place, so a case states only what differs from this
  // baseline. Bytes not set here or by the case must be zero in the imported record too.
  Expect() {
    U16(0, 0x0020);  // widow control
    U16(12, 100);
    U16(14, 0x02A0);  // no border, none between
    // Border width in twips, 15 even when no border is drawn. A w:sz counts eighths of a point, so
    // 8 gives 8 * 20 / 8 = 20, and a thick border doubles it: 12 gives 60. Offset 18 is the
    // distance, where a w:space of 2 points gives 40.
    U16(16, 15);
    U16(20, 1);
    // Border colour here and background at 48 keep these values until a case names a colour. Named
    // colours are stored with red in the low byte: a w:color of FF0000 becomes 0x0000FF.
    U32(44, 0x40000000);
    U32(48, 0x50000000);
    Every(720, 1);
  }
  Expect& U16(size_t at, uint32_t v) {
    qo::StoreU16(f.data() + at, v);
    return *this;
  }
  Expect& U32(size_t at, uint32_t v) {
    qo::StoreU32(f.data() + at, v);
    return *this;
  }
  // Replaces the whole word, so a case that keeps widow control has to repeat 0x0020. Centred is
  // therefore 0x8000 + 0x0020 = 0x8020, and a right-to-left paragraph adds 0x0100.
  Expect& Flags(uint32_t v) { return U16(0, v); }
  // Indents are signed but stored in 16 bits as two's complement: a hanging of 360 is a first line
  // of -360, stored as 0xFE98.
  Expect& Indents(int left, int right, int first) {
    return U16(2, static_cast<uint16_t>(left)).U16(4, static_cast<uint16_t>(right)).U16(6, static_cast<uint16_t>(first));
  }
  Expect& Spacing(uint32_t before, uint32_t after) { return U16(8, before).U16(10, after); }
  Expect& Line(uint32_t v) { return U16(12, v); }
  // Stored as the w:val plus one, so that 0 can mean no level: w:val 8 is kept as 9.
  Expect& Outline(uint8_t v) {
    f[108] = v;
    return *this;
  }
  // Stops every step from step on, of kind, as many as fit; the rest unused.
  Expect& Every(uint32_t step, uint8_t kind) {
    std::vector<Stop> s;
    for (uint32_t p = step; s.size() < 14 && p < 32767; p += step) s.push_back({0, kind, static_cast<uint16_t>(p)});
    return Stops(s);
  }
  // Rewrites all 14 slots, so the default stops of the baseline vanish even when only one stop is
  // given. Slots past the end of the list get the unused form, a left stop at 0x7FFF. The last
  // slot starts at 52 + 4 * 13 = 104 and ends just before the outline byte.
  Expect& Stops(const std::vector<Stop>& stops) {
    for (size_t k = 0; k < 14; ++k) {
      const Stop s = k < stops.size() ? stops[k] : Stop{0, 1, 0x7FFF};
      uint8_t* at = f.data() + 52 + 4 * k;
      at[0] = s.leader;
      at[1] = s.kind;
      qo::StoreU16(at + 2, s.position);
    }
    return *this;
  }
};

// Stops from first, step 720 after it, as the default fill continues a list.
std::vector<Stop> Continue(std::vector<Stop> own, uint8_t kind = 1) {
  const uint32_t last = own.back().position;
  // The fill resumes at the first multiple of 720 more than 28 twips past the last own stop, so
  // none lands almost on top of it. After 4000 that is (4028 / 720 + 1) * 720 = 4320; after 1430
  // it would be 2160, because 1440 is too close. The list must not be empty.
  for (uint32_t p = ((last + 28) / 720 + 1) * 720; own.size() < 14 && p < 32767; p += 720) {
    own.push_back({0, kind, static_cast<uint16_t>(p)});
  }
  return own;
}

std::string Para(const std::string& pPr, const std::string& text = "x") {
  return "<w:p><w:pPr>" + pPr + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Tests compare these strings instead of the arrays so that a failure prints readable bytes. The
// bars part the attributes, the extension, the stops and the outline byte, which shows at once
// which section differs.
std::string Hex(const Format& f) {
  std::string s;
  static const char* digits = "0123456789ABCDEF";
  for (size_t i = 0; i < f.size(); ++i) {
    if (i == 20 || i == 52 || i == 108) s += '|';
    s += digits[f[i] >> 4];
    s += digits[f[i] & 0xF];
  }
  return s;
}

// A failed import is reported here and gives an empty list, so callers assert the size before they
// look at the first format.
std::vector<Format> FormatsOf(const std::string& body) {
  const ImportResult r = ImportBlock(Package(Document(body)));
  EXPECT_EQ(r.code, 0);
  return r.code == 0 ? ParagraphFormats(r.doc) : std::vector<Format>{};
}

// Each case becomes a document of one paragraph and goes through the whole import. The format is
// then read back from the host block, so reading the XML and storing the host tables are checked
// together.
TEST(ParagraphFormat, ExactBytes) {
  struct Case {
    const char* name;
    std::string pPr;
    Expect expect;
  };
  // One stop of each common kind, in position order, so that kind, leader and position each have
  // to reach the right byte.
  std::vector<Stop> fourTabs = {{0, 3, 1000}, {4, 4, 2000}, {1, 2, 3000}, {0, 1, 4000}};
  // The low four bits at offset 14 say which borders are drawn: 1 left, 2 right, 4 top, 8 bottom,
  // so bottom and left give 0x02A0 + 8 + 1 = 0x02A9. A left indent above 0 adds a left stop at its
  // position unless a stop is already there. The 25 percent pattern leaves three quarters of white
  // over black: 255 * 0.75 is 191, or 0xBF. In the numbered case the stop at 500 lies inside the
  // indent of 720 and is dropped, and the first stop moves one twip past it, to 721.
  const Case cases[] = {
      {"no properties", "", Expect()},
      {"hanging then firstLine: the firstLine is ignored", "<w:ind w:left=\"1440\" w:hanging=\"360\" w:firstLine=\"720\"/>",
       Expect().Indents(1440, 0, -360).Stops(Continue({{0, 1, 1440}}))},
      {"firstLine then hanging: the hanging clears it", "<w:ind w:left=\"1440\" w:firstLine=\"720\" w:hanging=\"360\"/>",
       Expect().Indents(1440, 0, -360).Stops(Continue({{0, 1, 1440}}))},
      {"a hanging beyond a negative left is held at the margin", "<w:ind w:left=\"-200\" w:hanging=\"400\"/>",
       Expect().Indents(0, 0, 0)},
      {"a first line indent", "<w:ind w:firstLine=\"360\" w:right=\"200\"/>", Expect().Indents(0, 200, 360)},
      {"start and end indents", "<w:ind w:start=\"300\" w:end=\"400\"/>", Expect().Indents(300, 400, 0).Stops(Continue({{0, 1, 300}}))},
      {"indents beyond 16 bits are held, not wrapped", "<w:ind w:left=\"40000\" w:right=\"-5\" w:firstLine=\"70000\"/>",
       Expect().Indents(32767, 0, 32767).Stops({{0, 1, 32767}})},
      {"a hanging beyond 16 bits is held", "<w:ind w:left=\"100\" w:hanging=\"99999\"/>",
       Expect().Indents(100, 0, -100).Stops(Continue({{0, 1, 100}}))},
      {"line 360 auto", "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>", Expect().Line(150)},
      {"a negative line is exact", "<w:spacing w:line=\"-300\"/>", Expect().Line(0x8000 + 300).Flags(0x0022)},
      {"atLeast below 20", "<w:spacing w:lineRule=\"atLeast\" w:line=\"10\"/>", Expect().Line(0x8000 + 20)},
      {"exact above 32000", "<w:spacing w:lineRule=\"exact\" w:line=\"40000\"/>", Expect().Line(0x8000 + 32000).Flags(0x0022)},
      {"auto capped at 10000", "<w:spacing w:line=\"2000000\"/>", Expect().Line(10000)},
      {"spacing before and after", "<w:spacing w:before=\"240\" w:after=\"120\"/>", Expect().Spacing(240, 120)},
      {"beforeAutospacing gives 0", "<w:spacing w:before=\"240\" w:beforeAutospacing=\"1\" w:after=\"120\"/>",
       Expect().Spacing(0, 120)},
      {"afterAutospacing gives 0", "<w:spacing w:before=\"240\" w:after=\"120\" w:afterAutospacing=\"on\"/>",
       Expect().Spacing(240, 0)},
      {"spacing with bit 15 or above 65535 gives 0", "<w:spacing w:before=\"40000\" w:after=\"70000\"/>",
       Expect().Spacing(0, 0)},
      {"spacing of 32767 stays", "<w:spacing w:before=\"32767\"/>", Expect().Spacing(32767, 0)},
      {"outline level 12 is ignored", "<w:outlineLvl w:val=\"12\"/>", Expect()},
      {"outline level 8", "<w:outlineLvl w:val=\"8\"/>", Expect().Outline(9)},
      {"centred", "<w:jc w:val=\"center\"/>", Expect().Flags(0x8020)},
      {"end is right", "<w:jc w:val=\"end\"/>", Expect().Flags(0x4020)},
      {"end in a right-to-left paragraph is left", "<w:bidi/><w:jc w:val=\"end\"/>", Expect().Flags(0x0120).Every(720, 2)},
      {"start in a right-to-left paragraph is right", "<w:bidi/><w:jc w:val=\"start\"/>",
       Expect().Flags(0x4120).Every(720, 2)},
      {"justified", "<w:jc w:val=\"distribute\"/>", Expect().Flags(0xC020)},
      {"kashida", "<w:jc w:val=\"lowKashida\"/>", Expect().Flags(0xC220)},
      {"an unknown word is left", "<w:jc w:val=\"center\"/><w:jc w:val=\"middle\"/>", Expect()},
      {"keep, page break, no widow control",
       "<w:keepNext/><w:keepLines w:val=\"1\"/><w:pageBreakBefore/><w:widowControl w:val=\"0\"/>", Expect().Flags(0x0019)},
      {"four own stops, then the default fill",
       "<w:tabs><w:tab w:val=\"center\" w:pos=\"1000\"/><w:tab w:val=\"decimal\" w:pos=\"2000\" w:leader=\"underscore\"/>"
       "<w:tab w:val=\"right\" w:pos=\"3000\" w:leader=\"dot\"/><w:tab w:val=\"left\" w:pos=\"4000\"/></w:tabs>",
       Expect().Stops(Continue(fourTabs))},
      {"clear removes, bar adds nothing",
       "<w:tabs><w:tab w:val=\"left\" w:pos=\"1000\"/><w:tab w:val=\"bar\" w:pos=\"500\"/>"
       "<w:tab w:val=\"clear\" w:pos=\"1000\"/><w:tab w:val=\"left\" w:pos=\"1500\"/></w:tabs>",
       Expect().Stops(Continue({{0, 1, 1500}}))},
      {"a right tab 15 twips inside the edge is a right-margin tab", "<w:tabs><w:tab w:val=\"right\" w:pos=\"8625\"/></w:tabs>",
       Expect().Stops({{0, 5, 0}})},
      {"a right tab further in stays a right tab", "<w:tabs><w:tab w:val=\"right\" w:pos=\"8619\"/></w:tabs>",
       Expect().Stops(Continue({{0, 2, 8619}}))},
      {"the hanging tab at the left indent", "<w:ind w:left=\"1000\" w:hanging=\"360\"/>",
       Expect().Indents(1000, 0, -360).Stops(Continue({{0, 1, 1000}}))},
      {"a stop at the left indent is not doubled",
       "<w:ind w:left=\"1000\" w:hanging=\"360\"/><w:tabs><w:tab w:val=\"center\" w:pos=\"1000\"/></w:tabs>",
       Expect().Indents(1000, 0, -360).Stops(Continue({{0, 3, 1000}}))},
      {"a double bottom border", "<w:pBdr><w:bottom w:val=\"double\" w:sz=\"6\" w:space=\"1\" w:color=\"FF0000\"/></w:pBdr>",
       Expect().U16(14, 0x02C8).U16(16, 15).U16(18, 20).U32(44, 0x0000FF)},
      {"a thick top border is twice as wide", "<w:pBdr><w:top w:val=\"thick\" w:sz=\"12\" w:color=\"auto\"/></w:pBdr>",
       Expect().U16(14, 0x02A4).U16(16, 60)},
      {"the first drawn border in the order top, bottom, left, right gives width and distance",
       "<w:pBdr><w:left w:val=\"single\" w:sz=\"4\" w:space=\"4\"/><w:bottom w:val=\"dashed\" w:sz=\"8\" w:space=\"2\"/>"
       "<w:top w:val=\"nil\"/></w:pBdr>",
       Expect().U16(14, 0x02A9).U16(16, 20).U16(18, 40)},
      {"a border between paragraphs", "<w:pBdr><w:between w:val=\"single\"/></w:pBdr>", Expect().U16(14, 0x0220)},
      {"a narrow border is 5 twips, a huge one held in 16 bits",
       "<w:pBdr><w:right w:val=\"single\" w:sz=\"1\"/><w:top w:val=\"single\" w:sz=\"99999999\" w:space=\"5000\"/></w:pBdr>",
       Expect().U16(14, 0x02A6).U16(16, 32767).U16(18, 32767)},
      {"a second w:pBdr replaces the first whole",
       "<w:pBdr><w:top w:val=\"single\" w:sz=\"4\"/></w:pBdr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"8\"/></w:pBdr>",
       Expect().U16(14, 0x02A8).U16(16, 20)},
      {"a shading fill is the background", "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>",
       Expect().U32(48, 0x00FFFF)},
      {"a pattern mixes colour into fill", "<w:shd w:val=\"pct25\" w:color=\"000000\" w:fill=\"FFFFFF\"/>",
       Expect().U32(48, 0xBFBFBF)},
      {"a numbered paragraph skips stops inside its indent and moves its first",
       "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr><w:ind w:left=\"720\" w:hanging=\"360\"/>"
       "<w:tabs><w:tab w:val=\"left\" w:pos=\"500\"/></w:tabs>",
       Expect().Indents(720, 0, -360).Stops(Continue({{0, 1, 721}, {0, 1, 1440}}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Format> formats = FormatsOf(Para(c.pPr));
    ASSERT_GE(formats.size(), 1u);
    EXPECT_EQ(Hex(formats[0]), Hex(c.expect.f));
  }
}

TEST(ParagraphFormat, FifteenStopsKeepFourteen) {
  std::string tabs = "<w:tabs>";
  std::vector<Stop> expected;
  for (int k = 1; k <= 15; ++k) {
    tabs += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(k * 500) + "\"/>";
    // The fifteenth stop, at 7500, is the one that must be lost. With all 14 slots taken by own
    // stops there is also no room for the default fill.
    if (k <= 14) expected.push_back({0, 1, static_cast<uint16_t>(k * 500)});
  }
  tabs += "</w:tabs>";
  const std::vector<Format> formats = FormatsOf(Para(tabs));
  ASSERT_GE(formats.size(), 1u);
  EXPECT_EQ(Hex(formats[0]), Hex(Expect().Stops(expected).f));
}

TEST(ParagraphFormat, EqualParagraphsShareOneFormat) {
  const std::string centred = "<w:jc w:val=\"center\"/><w:spacing w:after=\"200\"/>";
  const ImportResult r = ImportBlock(Package(Document(Para(centred, "a") + Para(centred, "b") + Para("", "c"))));
  ASSERT_EQ(r.code, 0);
  qo::HostDocView view;
  qo::ReadHostDocument(r.doc.data(), r.doc.size(), view);
  qo::CBlockReader b;
  b.Parse(r.doc.data() + view.blocks[0], r.doc.data() + r.doc.size(), 1);
  ASSERT_GE(b.paragraphCount, 3u);
  // Reads the raw index, because ParagraphFormats follows it and would return equal bytes whether
  // or not the format was shared.
  auto index = [&](uint32_t i) {
    return qo::LoadU16(b.Section(qo::kSecParagraphs) + i * qo::host_paragraph::kSize + qo::host_paragraph::kFormatIndex);
  };
  EXPECT_EQ(index(0), index(1));
  EXPECT_NE(index(0), index(2));
  const std::vector<Format> formats = ParagraphFormats(r.doc);
  EXPECT_EQ(Hex(formats[0]), Hex(Expect().Flags(0x8020).Spacing(0, 200).f));
  EXPECT_EQ(Hex(formats[2]), Hex(Expect().f));
}

TEST(ParagraphFormat, PropertiesEndAtTheFirstContent) {
  // A w:pPr after a run is not the paragraph's: the format was closed by the run.
  const std::string body = "<w:p><w:r><w:t>x</w:t></w:r><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>";
  const std::vector<Format> formats = FormatsOf(body);
  ASSERT_GE(formats.size(), 1u);
  EXPECT_EQ(Hex(formats[0]), Hex(Expect().f));
}

// Each run's text with its weight.
std::vector<std::pair<std::u16string, uint16_t>> RunWeights(const std::vector<uint8_t>& doc) {
  std::vector<std::pair<std::u16string, uint16_t>> out;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  qo::CBlockReader r;
  r.Parse(doc.data() + view.blocks[0], doc.data() + doc.size(), 1);
  for (uint32_t i = 0; i < r.runCount; ++i) {
    const uint8_t* run = r.Section(qo::kSecRuns) + i * qo::char_run::kSize;
    // Format index and text start both count from 1, hence the two subtractions. Start and length
    // count UTF-16 units, not bytes.
    const uint8_t* f = r.Section(qo::kSecCharFormats) +
                       (qo::LoadU16(run + qo::char_run::kFormatIndex) - 1) * qo::host_char_format::kSize;
    out.push_back({std::u16string(r.text + qo::LoadU16(run + qo::char_run::kStart) - 1,
                                  qo::LoadU16(run + qo::char_run::kLength)),
                   qo::LoadU16(f + qo::host_char_format::kWeight)});
  }
  return out;
}

TEST(ParagraphFormat, TheMarkKeepsItsOwnRunProperties) {
  // The bold of the mark's w:rPr is the mark's alone: the runs start from the
  // paragraph's run format.
  const std::string body = "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:b/></w:rPr></w:pPr>"
                           "<w:r><w:t>ab</w:t></w:r></w:p><w:p><w:r><w:t>c</w:t></w:r></w:p>";
  const ImportResult r = ImportBlock(Package(Document(body)));
  ASSERT_EQ(r.code, 0);
  // The mark of the first paragraph stands alone because its weight differs from its text. In the
  // second paragraph text and mark have the same format and so form one run.
  const std::vector<std::pair<std::u16string, uint16_t>> expected = {{u"ab", 400}, {u"\n", 700}, {u"c\n", 400}};
  std::vector<std::pair<std::u16string, uint16_t>> runs = RunWeights(r.doc);
  // The story ends with a NUL character. When it has a run of its own, that run belongs to no
  // paragraph and is taken off before the comparison.
  if (!runs.empty() && runs.back().first == std::u16string(1, u'\0')) runs.pop_back();
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(Hex(ParagraphFormats(r.doc)[0]), Hex(Expect().Flags(0x8020).f)) << "the w:rPr does not end the properties";
}

TEST(ParagraphFormat, MarkOnlyRunPropertiesKeepTheMark) {
  // An empty paragraph whose mark alone is hidden still writes its mark.
  const std::string body = "<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr></w:p>" + Para("", "b");
  const ImportResult r = ImportBlock(Package(Document(body)));
  ASSERT_EQ(r.code, 0);
  // The NUL is added separately because a string built from a literal stops at the first NUL. If
  // the hidden mark were dropped, the text would begin with b.
  EXPECT_EQ(ReadMainStory(r.doc).text, std::u16string(u"\nb\n") + u'\0');
}

// The same paragraphs in the Strict namespace, with the Strict words, give the same
// host document.
TEST(ParagraphFormat, StrictTwinGivesTheSameBytes) {
  const std::string transitional =
      Para("<w:ind w:left=\"1000\" w:right=\"300\" w:hanging=\"360\"/><w:jc w:val=\"right\"/>"
           "<w:spacing w:before=\"120\" w:line=\"276\" w:lineRule=\"auto\"/><w:keepNext w:val=\"on\"/>"
           "<w:tabs><w:tab w:val=\"decimal\" w:pos=\"3000\" w:leader=\"dot\"/></w:tabs><w:outlineLvl w:val=\"1\"/>") +
      Para("<w:jc w:val=\"left\"/><w:ind w:left=\"2cm\"/>");
  const std::string strict =
      Para("<w:ind w:start=\"1000\" w:end=\"300\" w:hanging=\"360\"/><w:jc w:val=\"end\"/>"
           "<w:spacing w:before=\"120\" w:line=\"276\" w:lineRule=\"auto\"/><w:keepNext w:val=\"true\"/>"
           "<w:tabs><w:tab w:val=\"decimal\" w:pos=\"3000\" w:leader=\"dot\"/></w:tabs><w:outlineLvl w:val=\"1\"/>") +
      Para("<w:jc w:val=\"start\"/><w:ind w:start=\"2cm\"/>");
  std::string strictDoc = Document(strict);
  const std::string ns = kWordNs;
  // Only the namespace declaration changes; the prefix w stays, so the paragraphs need no edit.
  // The namespace must occur in the document, since replace throws when find returns npos.
  strictDoc.replace(strictDoc.find(ns), ns.size(), "http://purl.oclc.org/ooxml/wordprocessingml/main");
  const ImportResult t = ImportBlock(Package(Document(transitional)));
  const ImportResult s = ImportBlock(Package(strictDoc));
  ASSERT_EQ(t.code, 0);
  ASSERT_EQ(s.code, 0);
  EXPECT_EQ(t.doc, s.doc);
  const std::vector<Format> formats = ParagraphFormats(s.doc);
  ASSERT_GE(formats.size(), 2u);
  EXPECT_EQ(Hex(formats[0]),
            Hex(Expect().Flags(0x4028).Indents(1000, 300, -360).Spacing(120, 0).Line(115).Outline(2)
                    .Stops(Continue({{0, 1, 1000}, {1, 4, 3000}})).f));
  // Offset 2 is the left indent. Two centimetres are 2 / 2.54 * 1440 = 1133.86 twips, rounded to
  // 1134.
  EXPECT_EQ(qo::LoadU16(formats[1].data() + 2), 1134) << "2 cm";
}

// ---- tab stops of a ParaFormat

TEST(ParagraphTabs, SetTabStop) {
  struct Case {
    const char* name;
    std::vector<qo::TabStop> set;
    std::vector<std::pair<int32_t, uint32_t>> expected;  // position, type
  };
  // Type 2 clears a stop, while bar and unknown types add none. Positions run from 1 to 32766;
  // 32767 is refused, the value that marks an unused slot in the format record.
  const Case cases[] = {
      {"in position order", {{3000, 5, 4}, {1000, 7, 4}, {2000, 1, 4}}, {{1000, 7}, {2000, 1}, {3000, 5}}},
      {"the same position is replaced", {{1000, 5, 4}, {1000, 3, 0}}, {{1000, 3}}},
      {"clear removes", {{1000, 5, 4}, {2000, 5, 4}, {1000, 2, 4}}, {{2000, 5}}},
      {"clear of nothing", {{1000, 2, 4}}, {}},
      {"bar and unknown types", {{1000, 0, 4}, {2000, 9, 4}, {3000, 0xFFFFFFFF, 4}}, {}},
      {"positions 1 and 32766 only", {{0, 5, 4}, {1, 5, 4}, {32766, 5, 4}, {32767, 5, 4}, {-5, 5, 4}}, {{1, 5}, {32766, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qo::ParaFormat p;
    qo::InitParaFormat(p);
    for (const qo::TabStop& t : c.set) qo::SetTabStop(p, t);
    std::vector<std::pair<int32_t, uint32_t>> got;
    for (const qo::TabStop& t : p.tabs) got.push_back({t.position, t.type});
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ParagraphTabs, ResetKeepsTheStyleAndTheStops) {
  qo::ParaFormat p;
  qo::InitParaFormat(p);
  // The fields below are moved off their defaults first, so a reset that skipped one of them would
  // show. Style and stops are the two that have to survive.
  p.style = 4;
  p.jc = 1;
  p.left = 700;
  p.flags = 0x3;
  p.borders[qo::kBorderTop].style = 3;
  qo::SetTabStop(p, {1000, 5, 4});
  qo::ResetParaFormat(p);
  EXPECT_EQ(p.style, 4u);
  ASSERT_EQ(p.tabs.size(), 1u);
  EXPECT_EQ(p.jc, 5u);
  EXPECT_EQ(p.left, 0);
  // ParaFormat numbers its flags differently from the stored record: here 0x8 is widow control and
  // 0x1 keepNext, while in the record they are 0x0020 and 0x0008.
  EXPECT_EQ(p.flags, 0x8u);
  EXPECT_EQ(p.borders[qo::kBorderTop].style, qo::kBorderStyleNone);
}

TEST(ParagraphTabs, StopsIntoAStyleRecord) {
  qo::ParagraphFormatRecord f;
  for (size_t k = 0; k < 14; ++k) {
    uint8_t* at = f.data() + 52 + 4 * k;
    // Neighbouring leaders differ, so a swap of the two nibbles in a byte would be noticed.
    at[0] = static_cast<uint8_t>(k % 5);  // leader
    at[1] = k == 13 ? 5 : 1;
    qo::StoreU16(at + 2, static_cast<uint16_t>(100 * (k + 1)));
  }
  // The fill of 0xEE makes stray writes visible. The stops take 14 * 3 = 42 bytes from 170 to 211,
  // and the leaders 7 bytes from 261 to 267; the bytes just outside these ranges are checked
  // below.
  std::vector<uint8_t> record(400, 0xEE);
  qo::CopyTabStopsToStyleRecord(record.data(), f, true);
  EXPECT_EQ(record[170], 1);
  EXPECT_EQ(qo::LoadU16(record.data() + 171), 100);
  EXPECT_EQ(record[170 + 13 * 3], 5);
  EXPECT_EQ(qo::LoadU16(record.data() + 170 + 13 * 3 + 1), 1400);
  // Leaders 0,1 | 2,3 | 4,0 | 1,2 | 3,4 | 0,1 | 2,3: the even stop in the low nibble.
  const uint8_t packed[7] = {0x10, 0x32, 0x04, 0x21, 0x43, 0x10, 0x32};
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(record[261 + k], packed[k]) << k;
  EXPECT_EQ(record[169], 0xEE) << "nothing before the stops";
  EXPECT_EQ(record[212], 0xEE) << "nor between stops and leaders";
  EXPECT_EQ(record[268], 0xEE) << "nor after the leaders";
  // With false the stops in f are not used: the call writes 14 unused stops and zero leaders over
  // the earlier ones instead of leaving them.
  qo::CopyTabStopsToStyleRecord(record.data(), f, false);
  for (size_t k = 0; k < 14; ++k) {
    EXPECT_EQ(record[170 + 3 * k], 1);
    EXPECT_EQ(qo::LoadU16(record.data() + 171 + 3 * k), 0x7FFF);
  }
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(record[261 + k], 0);
}

// ---- a style's recorded paragraph properties

constexpr uint32_t kEnd = 0xFFFFFFFF;
uint32_t El(std::u16string_view name, uint32_t ns = qo::kNsW) {
  const int32_t row = qo::FindElementRow(name);
  EXPECT_GE(row, 0);
  return qo::MakeElementId(ns, static_cast<uint32_t>(row));
}
// Attribute rows come from a table of their own but are packed by the same function as element
// rows. In a token list, the place of an id tells which of the two it is.
uint32_t At(std::u16string_view name, uint32_t ns = qo::kNsW) {
  const int32_t row = qo::FindAttributeRow(name);
  EXPECT_GE(row, 0);
  return qo::MakeElementId(ns, static_cast<uint32_t>(row));
}

// A snapshot of the fields the token tests compare. With the defaulted comparison, a field that
// changes unexpectedly fails a test just as a wrong value does. Borders and shading are not in it
// and have their own test.
struct Applied {
  uint32_t flags, jc, outline, textDirection, tightWrap, numId, level;
  int32_t left, right;
  uint32_t firstLine, hanging, before, lineRule;
  int32_t line;
  std::vector<std::pair<int32_t, uint32_t>> tabs;
  bool operator==(const Applied&) const = default;
};

Applied Apply(const std::vector<uint32_t>& tokens) {
  uint64_t cell = 1800;
  qo::CImport object(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
  qo::ParaFormat p;
  qo::InitParaFormat(p);
  object.ApplyParagraphProperties(p, tokens);
  // The values are matched to the members by position, so this list and the declaration of Applied
  // have to keep the same order.
  Applied a{p.flags, p.jc, p.outlineLevel, p.textDirection, p.textboxTightWrap, p.numId, p.level,
            p.left, p.right, p.firstLine, p.hanging, p.before, p.lineRule, p.line, {}};
  for (const qo::TabStop& t : p.tabs) a.tabs.push_back({t.position, t.leader});
  return a;
}

Applied Defaults() { return Apply({}); }

TEST(ParagraphTokens, ApplyInOrder) {
  // A simple property is a key and a value. A group is a key, then attribute pairs, closed by
  // kEnd; tabs holds tab groups, so its last stop is followed by two ends. Tokens act in order:
  // outline level 12 is ignored and 3 taken later, firstLine is ignored after hanging, and the
  // stop at 2000 is set and then cleared, which leaves the one at 1000.
  const std::vector<uint32_t> list = {
      El(u"keepNext"), 1, El(u"widowControl"), 0, El(u"jc"), 9, El(u"outlineLvl"), 12, El(u"textDirection"), 20,
      El(u"textboxTightWrap"), kEnd - 1, El(u"ilvl"), 2, El(u"numId"), 7,
      El(u"ind"), At(u"left"), static_cast<uint32_t>(-100), At(u"end"), 300, At(u"hanging"), 360, At(u"firstLine"), 720, kEnd,
      El(u"spacing"), At(u"before"), 240, At(u"line"), 360, At(u"lineRule"), 5, kEnd,
      El(u"tabs"), El(u"tab"), At(u"pos"), 2000, At(u"val"), 7, At(u"leader"), 9, kEnd,
      El(u"tab"), At(u"pos"), 1000, At(u"val"), 5, At(u"leader"), 0, kEnd,
      El(u"tab"), At(u"pos"), 2000, At(u"val"), 2, kEnd, kEnd,
      El(u"outlineLvl"), 3};
  Applied expected = Defaults();
  expected.flags = 0x1;
  expected.jc = 9;
  expected.outline = 3;
  expected.numId = 7;
  expected.level = 2;
  expected.left = -100;
  expected.right = 300;
  expected.hanging = 360;
  expected.before = 240;
  expected.line = 360;
  expected.lineRule = 1;
  expected.tabs = {{1000, 0}};
  EXPECT_EQ(Apply(list), expected);

  // Strict keys read the same.
  std::vector<uint32_t> strict = list;
  // kEnd is passed over because it has to keep closing groups; plain values are left alone unless
  // their namespace part equals that of the Transitional keys.
  for (uint32_t& t : strict) {
    if (t != kEnd && qo::IdNamespace(t) == qo::kNsW) t = qo::MakeElementId(qo::kNsStrictW, qo::IdRow(t));
  }
  EXPECT_EQ(Apply(strict), expected);
}

TEST(ParagraphTokens, BordersAndShading) {
  uint64_t cell = 1800;
  qo::CImport object(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
  qo::ParaFormat p;
  qo::InitParaFormat(p);
  const uint32_t single = qo::BorderStyleRow(u"single"), dbl = qo::BorderStyleRow(u"double");
  // The second pBdr adds its bottom border to the first group's borders. This differs from the
  // document reader, where a second w:pBdr replaces the first whole.
  object.ApplyParagraphProperties(
      p, {El(u"pBdr"), El(u"top"), At(u"val"), single, At(u"sz"), 4, kEnd, El(u"insideH"), At(u"val"), single, kEnd, kEnd,
          El(u"pBdr"), El(u"bottom"), At(u"val"), dbl, kEnd, kEnd,
          El(u"shd"), At(u"val"), 0, At(u"fill"), 0x00FFFF, kEnd});
  EXPECT_EQ(p.borders[qo::kBorderTop].style, single) << "a border the list does not name keeps its value";
  EXPECT_EQ(p.borders[qo::kBorderTop].size, 4u);
  EXPECT_EQ(p.borders[qo::kBorderBottom].style, dbl);
  EXPECT_EQ(p.borders[qo::kBorderBetween].style, single) << "insideH is the between border";
  EXPECT_EQ(p.borders[qo::kBorderLeft].style, qo::kBorderStyleNone);
  EXPECT_EQ(p.shading.pattern, 0u);
  EXPECT_EQ(p.shading.fill, 0x00FFFFu);

  // A border group with an attribute it does not know ends the walk.
  qo::ParaFormat q;
  qo::InitParaFormat(q);
  object.ApplyParagraphProperties(q, {El(u"pBdr"), El(u"top"), At(u"w"), 4, kEnd, kEnd, El(u"keepNext"), 1});
  EXPECT_EQ(q.flags & 0x1, 0u);
}

TEST(ParagraphTokens, WordsOutOfRange) {
  // A word out of range falls back in two ways. For jc, lineRule and a stop's leader it gives a
  // fixed value, 5, 1 and 4, even after a valid word. For textDirection it leaves the earlier 3 in
  // place.
  Applied expected = Defaults();
  expected.jc = 5;
  expected.textDirection = 3;
  expected.lineRule = 1;
  expected.tabs = {{500, 4}};
  EXPECT_EQ(Apply({El(u"jc"), 1, El(u"jc"), 40, El(u"textDirection"), 3, El(u"textDirection"), 12, El(u"spacing"),
                   At(u"lineRule"), 0, At(u"lineRule"), 3, kEnd, El(u"tabs"), El(u"tab"), At(u"pos"), 500, At(u"val"), 5,
                   At(u"leader"), 6, kEnd, kEnd}),
            expected);
}

TEST(ParagraphTokens, AnUnknownKeyStopsTheWalk) {
  struct Case {
    const char* name;
    std::vector<uint32_t> list;
    // False for lists that break off inside a group: tokens appended there would be read as part
    // of the open group and the end of the list would no longer be tested.
    bool tail = true;
  };
  // Each list sets keepNext and centres, then meets what it cannot read; what follows
  // (keepLines) is never applied.
  const std::vector<uint32_t> head = {El(u"keepNext"), 1, El(u"jc"), 1};
  const std::vector<uint32_t> tail = {El(u"keepLines"), 1};
  const Case cases[] = {
      {"an element the applier does not know", {El(u"pStyle"), 3}},
      {"a key of another namespace", {El(u"jc", qo::kNsW14), 1}},
      {"an attribute foreign to the group", {El(u"ind"), At(u"val"), 1, kEnd}},
      {"an attribute of another namespace", {El(u"spacing"), At(u"before", qo::kNsW14), 1, kEnd}},
      {"a group without its end", {El(u"tabs"), El(u"tab"), At(u"pos"), 500}, false},
      {"a tab group without its end", {El(u"tabs"), El(u"tab"), At(u"pos"), 500, kEnd}, false},
      {"a tabs group holding something else", {El(u"tabs"), El(u"ind"), kEnd, kEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> list = head;
    list.insert(list.end(), c.list.begin(), c.list.end());
    if (c.tail) list.insert(list.end(), tail.begin(), tail.end());
    const Applied a = Apply(list);
    EXPECT_EQ(a.flags, 0x9u) << "keepNext and the default widow control, no keepLines";
    EXPECT_EQ(a.jc, 1u);
    // In two of the lists the tabs group has no end of its own, and its stop at 500 must not be
    // kept, even where the inner tab group is closed.
    EXPECT_TRUE(a.tabs.empty());
  }
  // A value missing at the end of the list leaves the field.
  EXPECT_EQ(Apply({El(u"jc")}).jc, 5u);
}

}  // namespace
}  // namespace zvtest
