// Tables of contents on export: the TOC field's switches from the host's range record,
// the entries of a range with their links and page numbers, and whole documents whose
// table of contents comes back as a "Table of Contents" control around one TOC field
// with a PAGEREF field per entry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "export/toc.h"
#include "tests/export/exportfixtures.h"
#include "tests/export/tablefixtures.h"
#include "tests/import/packages.h"

namespace {

using efx::All;
using efx::Attr;
using efx::Bytes;
using efx::Text;
using efx::W;
using qo::dom::Node;

// ---- documents

struct EntrySpec {
  std::string style;  // toc 1 ... as the style ids TOC1 ...
  std::string text;
  std::string bookmark;
  std::string page;
};

std::string R(const std::string& t) { return "<w:r><w:t xml:space=\"preserve\">" + t + "</w:t></w:r>"; }
std::string Fld(const std::string& type) { return "<w:r><w:fldChar w:fldCharType=\"" + type + "\"/></w:r>"; }
std::string Instr(const std::string& t) {
  return "<w:r><w:instrText xml:space=\"preserve\">" + t + "</w:instrText></w:r>";
}

struct TocDocx {
  std::string instruction = " TOC \\o \"1-3\" \\h \\z \\u ";
  bool title = true;
  bool endInOwnParagraph = false;  // the field's end in a paragraph of its own
  std::vector<EntrySpec> entries = {{"TOC1", "One", "_Toc100", "1"}, {"TOC2", "Two", "_Toc101", "12"}};

  std::string Package() const {
    std::string body = "<w:p><w:r><w:t>Before</w:t></w:r></w:p><w:sdt><w:sdtPr><w:docPartObj>"
                       "<w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/></w:docPartObj></w:sdtPr>"
                       "<w:sdtContent>";
    if (title) body += "<w:p><w:pPr><w:pStyle w:val=\"TOCHeading\"/></w:pPr>" + R("Contents") + "</w:p>";
    for (size_t i = 0; i < entries.size(); ++i) {
      const EntrySpec& e = entries[i];
      body += "<w:p><w:pPr><w:pStyle w:val=\"" + e.style + "\"/></w:pPr>";
      if (i == 0) body += Fld("begin") + Instr(instruction) + Fld("separate");
      body += Fld("begin") + Instr(" HYPERLINK \\l \"" + e.bookmark + "\" ") + Fld("separate") + R(e.text) +
              "<w:r><w:tab/></w:r>" + Fld("begin") + Instr(" PAGEREF " + e.bookmark + " \\h ") + Fld("separate") +
              R(e.page) + Fld("end") + Fld("end");
      if (i + 1 == entries.size() && !endInOwnParagraph) body += Fld("end");
      body += "</w:p>";
    }
    if (endInOwnParagraph) body += "<w:p>" + Fld("end") + "</w:p>";
    body += "</w:sdtContent></w:sdt>";
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string id = std::to_string(i + 1);
      body += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:bookmarkStart w:id=\"" + id + "\" w:name=\"" +
              entries[i].bookmark + "\"/>" + R(entries[i].text) + "<w:bookmarkEnd w:id=\"" + id + "\"/></w:p>";
    }
    body += "<w:p><w:r><w:t>After</w:t></w:r></w:p>";
    auto style = [](const std::string& id, const std::string& name) {
      return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + name + "\"/></w:style>";
    };
    const std::string styles = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles xmlns:w=\"") +
                               zvtest::kWordNs + "\">" + style("Normal", "Normal") +
                               style("TOCHeading", "TOC Heading") + style("TOC1", "toc 1") + style("TOC2", "toc 2") +
                               style("TOC3", "toc 3") + style("Heading1", "heading 1") + "</w:styles>";
    return zvtest::Package(
        zvtest::Document(body),
        {{"word/_rels/document.xml.rels",
          zvtest::Relationships(zvtest::Relationship(
              "rId9", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles", "styles.xml"))},
         {"word/styles.xml", styles}},
        "<Override PartName=\"/word/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>");
  }
};

// Links from HYPERLINK fields, kept fields and bookmark ranges.
constexpr const char* kImportFlags = "4480400";

// The host document the tool imports from the package, with the flags above.
Bytes Import(const std::string& package) {
  char dir[] = "/tmp/zv_toc_XXXXXX";
  if (!mkdtemp(dir)) return {};
  const std::string input = std::string(dir) + "/in.docx", host = std::string(dir) + "/out.host";
  std::ofstream(input, std::ios::binary) << package;
  int status = 0;
  const std::string said = efx::RunCommand(std::string(ZV_TOOL_PATH) + " import --flags " + kImportFlags + " " +
                                               efx::ShellQuote(input) + " " + efx::ShellQuote(host),
                                           status);
  Bytes doc;
  if (status == 0) {
    std::ifstream in(host, std::ios::binary);
    doc.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  unlink(input.c_str());
  unlink(host.c_str());
  rmdir(dir);
  EXPECT_FALSE(doc.empty()) << said;
  return doc;
}

// ---- switches

TEST(TocSwitches, FromLevelsAndOptions) {
  struct Case {
    const char* name;
    u8 first, last;
    u16 options;
    std::optional<std::u16string> instruction;
  };
  const Case cases[] = {
      {"links, right-aligned page numbers", 1, 3, 7, u"\\o \"1-3\" \\h \\z \\u"},
      {"links without page numbers", 1, 3, 1, u"\\o \"1-3\" \\h \\n \\u"},
      {"page numbers not right-aligned", 1, 3, 3, u"\\o \"1-3\" \\h \\p \" \" \\z \\u"},
      {"no links", 2, 4, 6, u"\\o \"2-4\" \\z \\u"},
      {"last level 12 is written as 9", 2, 12, 6, u"\\o \"2-9\" \\z \\u"},
      {"both levels above 9", 12, 12, 0, u"\\o \"9-9\" \\n \\u"},
      {"first level 0", 0, 3, 7, std::nullopt},
      {"first level above the last", 4, 2, 7, std::nullopt},
  };
  for (const Case& c : cases) {
    u8 record[qo::block_named_range::kSize] = {};
    record[qo::block_named_range::kFirstLevel] = c.first;
    record[qo::block_named_range::kLastLevel] = c.last;
    qo::StoreU16(record + qo::block_named_range::kOptions, c.options);
    qo::TocRecord toc;
    toc.range = record;
    EXPECT_EQ(qo::BuildTocInstruction(toc), c.instruction.has_value()) << c.name;
    if (c.instruction) {
      EXPECT_EQ(toc.instruction, *c.instruction) << c.name;
    }
  }
}

// ---- entries

// The imported document of TocDocx{} opened by an exporter: the title paragraph
// "Contents" (8..16), "One<TAB>1" (17..22), "Two<TAB>12" (23..29), links 1 and 2 to
// TOC_65537 and TOC_65538.
struct TocEntries : ::testing::Test {
  void SetUp() override {
    doc = Import(TocDocx{}.Package());
    ASSERT_FALSE(doc.empty());
    on.emplace(doc);
    reader = &on->exporter.storyBlocks->At(0);
    const u8* r = reader->Section(qo::kSecNamedRanges);
    ASSERT_NE(r, nullptr);
    std::copy(r, r + qo::block_named_range::kSize, record);
    start = qo::LoadU32(record + qo::block_named_range::kStart);
    end = qo::LoadU32(record + qo::block_named_range::kEnd);
    ASSERT_EQ(start, 7u);
    ASSERT_EQ(end, 28u);
  }
  // A heading bookmark of the story: its host name and the name written.
  const qo::NumberedMarker& Heading(const std::u16string& host, u32 number) {
    qo::NumberedMarker& m = headings.emplace_back();
    m.kind = qo::marker_kind::kNumbered;
    m.ownNameId = names.Intern(host);
    m.nameId = on->exporter.bookmarkNames.Intern(u"_Toc" + host.substr(4));
    m.number = number;
    return m;
  }
  u32 Collect(u16 options, bool withHeadings) {
    qo::StoreU16(record + qo::block_named_range::kOptions, options);
    toc.range = record;
    headings.reserve(2);
    if (withHeadings) {
      toc.bookmarks.push_back(&Heading(u"TOC_65537", 65537));
      toc.bookmarks.push_back(&Heading(u"TOC_65538", 65538));
    }
    return qo::CollectTocEntries(toc, on->exporter, names, queue, *reader, start, end);
  }
  u32 Id(const std::u16string& name) const { return on->exporter.bookmarkNames.Find(name); }

  Bytes doc;
  std::optional<tfx::ExporterOn> on;
  const qo::CBlockReader* reader = nullptr;
  u8 record[qo::block_named_range::kSize] = {};
  u32 start = 0, end = 0;
  qo::CStringTable names;
  std::vector<qo::NumberedMarker> headings;
  std::vector<std::pair<u32, u32>> queue;
  qo::TocRecord toc;
};

struct EntryShape {
  u32 start, end;
  i32 level;
  u32 bookmarkId, pageStart;
  bool operator==(const EntryShape&) const = default;
};
std::vector<EntryShape> Shapes(const qo::TocRecord& toc) {
  std::vector<EntryShape> out;
  for (const auto& e : toc.entries) out.push_back({e.start, e.end, e.level, e.bookmarkId, e.pageStart});
  return out;
}
void PrintTo(const EntryShape& e, std::ostream* os) {
  *os << "{" << e.start << ".." << e.end << " level " << e.level << " bookmark " << e.bookmarkId << " page "
      << e.pageStart << "}";
}

TEST_F(TocEntries, LinkedEntriesGetTheirHeadingsAndPageNumbers) {
  EXPECT_EQ(Collect(7, true), 2u);
  const u32 one = Id(u"_Toc65537"), two = Id(u"_Toc65538");
  ASSERT_NE(one, 0u);
  // The page number's first digit: "1" at 21, "12" from 27.
  EXPECT_EQ(Shapes(toc), (std::vector<EntryShape>{{8, 16, 11, 0, 0}, {17, 22, 1, one, 21}, {23, 29, 2, two, 27}}));
  EXPECT_EQ(toc.pageRefCount, 2u);
  EXPECT_EQ(queue, (std::vector<std::pair<u32, u32>>{{1, one}, {2, two}}));
}

TEST_F(TocEntries, WithoutAHeadingBookmarkNoEntryGetsAPageReference) {
  EXPECT_EQ(Collect(7, false), 0u);
  for (const auto& e : toc.entries) {
    EXPECT_EQ(e.bookmarkId, 0u);
    EXPECT_EQ(e.pageStart, 0u);
  }
  EXPECT_TRUE(queue.empty());
}

TEST_F(TocEntries, OptionsDecideLinksAndPageNumbers) {
  struct Case {
    const char* name;
    u16 options;
    bool linked, paged;
  };
  const Case cases[] = {
      {"entries are no links", 6, false, false},
      {"links without page numbers", 1, true, false},
  };
  for (const Case& c : cases) {
    toc = qo::TocRecord{};
    queue.clear();
    headings.clear();
    names.Clear();
    EXPECT_EQ(Collect(c.options, true), c.paged ? 2u : 0u) << c.name;
    ASSERT_EQ(toc.entries.size(), 3u) << c.name;
    EXPECT_EQ(toc.entries[2].bookmarkId != 0, c.linked) << c.name;
    EXPECT_EQ(toc.entries[2].pageStart != 0, c.paged) << c.name;
    EXPECT_EQ(queue.size(), c.linked ? 2u : 0u) << c.name;
  }
}

// ---- markers

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The markers a story's tables make: kind, placement, position and range.
struct MarkerShape {
  u32 kind;
  i32 placement;
  u32 position, rangeStart, rangeEnd;
  bool operator==(const MarkerShape&) const = default;
};
void PrintTo(const MarkerShape& m, std::ostream* os) {
  *os << "{kind " << m.kind << " placement " << m.placement << " at " << m.position << " [" << m.rangeStart << ", "
      << m.rangeEnd << "]}";
}

// The main story of an imported document, its heading bookmarks TOC_65537 and up (one a
// table entry) as the named positions give them, and its tables' markers built.
struct TocStory {
  explicit TocStory(const Bytes& doc, u32 headings) : on(doc) {
    story.blocks = on.exporter.storyBlocks.get();
    story.exporter = &on.exporter;
    story.numbered.resize(headings);
    for (u32 i = 0; i < headings; ++i) {
      qo::NumberedMarker& m = story.numbered[i];
      const std::u16string digits = Wide(std::to_string(65537 + i));
      m.kind = qo::marker_kind::kNumbered;
      m.number = 65537 + i;
      m.ownNameId = story.localNames.Intern(u"TOC_" + digits);
      m.nameId = on.exporter.bookmarkNames.Intern(u"_Toc" + digits);
    }
    qo::BuildTocMarkers(story);
  }
  std::vector<MarkerShape> Shapes() const {
    std::vector<MarkerShape> out;
    for (const auto& m : story.tocMarkers) out.push_back({m.kind, m.placement, m.position, m.rangeStart, m.rangeEnd});
    return out;
  }
  tfx::ExporterOn on;
  qo::StoryState story;
};

TEST(TocMarkers, ControlBetweenParagraphsFieldAfterTheTitlePageReferencesAroundTheDigits) {
  struct Case {
    const char* name;
    bool endInOwnParagraph;
    u32 rangeEnd;
  };
  // Range 7..28 ends before the last entry's mark; 7..29 takes the mark, and the field
  // still ends before it, inside the paragraph.
  for (const Case& c : {Case{"field end in the last entry", false, 28}, Case{"field end on its own", true, 29}}) {
    TocDocx d;
    d.endInOwnParagraph = c.endInOwnParagraph;
    TocStory s(Import(d.Package()), 2);
    ASSERT_EQ(s.story.tocs.size(), 1u) << c.name;
    const qo::TocRecord& toc = s.story.tocs[0];
    EXPECT_EQ(toc.instruction, u"\\o \"1-3\" \\h \\z \\u") << c.name;
    EXPECT_EQ(toc.fieldStart, 16u) << c.name;
    EXPECT_EQ(s.story.localNames.GetString(toc.nameId), u"Contents") << c.name;
    EXPECT_NE(toc.sdtId, 0u) << c.name;
    EXPECT_EQ(toc.bookmarks.size(), 2u) << c.name;
    const u32 e = c.rangeEnd;
    EXPECT_EQ(s.Shapes(), (std::vector<MarkerShape>{{4, 2, 7, 7, e},
                                                    {15, 2, e, 7, e},
                                                    {8, 0, 16, 16, e},
                                                    {11, 0, 28, 16, e},
                                                    {9, 0, 20, 20, 21},
                                                    {10, 0, 21, 20, 21},
                                                    {9, 0, 26, 26, 28},
                                                    {10, 0, 28, 26, 28}}))
        << c.name;
    for (const auto& m : s.story.tocMarkers) {
      EXPECT_EQ(m.source, &toc) << c.name;
      if (m.kind == 9 || m.kind == 10) {
        EXPECT_NE(m.nameId, 0u) << c.name;
      }
    }
  }
}

TEST(TocMarkers, HeadingsOfAnotherTableAreNotItsOwn) {
  TocStory s(Import(TocDocx{}.Package()), 2);
  ASSERT_EQ(s.story.tocs.size(), 1u);
  s.story.numbered[1].number = 0x20002;  // the second table's
  s.story.tocs.clear();
  s.story.tocMarkers.clear();
  s.story.linkTargets.clear();
  qo::BuildTocMarkers(s.story);
  ASSERT_EQ(s.story.tocs.size(), 1u);
  ASSERT_EQ(s.story.tocs[0].bookmarks.size(), 1u);
  EXPECT_EQ(s.story.tocs[0].bookmarks[0], &s.story.numbered[0]);
  EXPECT_EQ(s.story.tocs[0].pageRefCount, 1u);
}

TEST(TocMarkers, ATableSplitOverTwoBlocksIsOneTable) {
  TocDocx d;
  d.title = false;
  d.entries.clear();
  for (int i = 0; i < 40; ++i)
    d.entries.push_back({"TOC1", "E" + std::to_string(i) + " " + std::string(700, 'x'), "_Toc" + std::to_string(100 + i),
                         std::to_string(i + 1)});
  const Bytes doc = Import(d.Package());
  ASSERT_FALSE(doc.empty());
  TocStory s(doc, 40);
  ASSERT_GE(s.on.exporter.storyBlocks->Count(), 2u);
  ASSERT_NE(s.on.exporter.storyBlocks->At(1).Section(qo::kSecNamedRanges), nullptr) << "the table is in one block";
  ASSERT_EQ(s.story.tocs.size(), 1u);
  const qo::TocRecord& toc = s.story.tocs[0];
  EXPECT_EQ(toc.entries.size(), 40u);
  EXPECT_EQ(toc.pageRefCount, 40u);
  EXPECT_EQ(s.story.linkTargets.size(), 40u);
  ASSERT_EQ(s.story.tocMarkers.size(), 4u + 80u);
  // The control and the field end in the second block.
  const u32 secondBlock = s.on.exporter.storyBlocks->At(1).firstPosition;
  EXPECT_GT(s.story.tocMarkers[1].position, secondBlock);
  EXPECT_GT(s.story.tocMarkers[3].position, secondBlock);
  EXPECT_EQ(s.story.tocMarkers[0].rangeEnd, s.story.tocMarkers[1].position);
}

TEST(TocMarkers, UnusableRangesMakeNoMarkers) {
  const Bytes imported = Import(TocDocx{}.Package());
  ASSERT_FALSE(imported.empty());
  qo::CBlockReader r = qo::CBlockReader::Open(imported.data() + 14, 1, imported.data() + imported.size());
  ASSERT_NE(r.Section(qo::kSecNamedRanges), nullptr);
  const size_t at = static_cast<size_t>(r.Section(qo::kSecNamedRanges) - imported.data());
  struct Case {
    const char* name;
    size_t offset;
    u16 value;
    size_t tables;
  };
  using namespace qo::block_named_range;
  const Case cases[] = {
      {"first level 0", kFirstLevel, 0, 0},
      {"first level above the last", kFirstLevel, 4, 0},
      {"the value at 19 within the names", kReserved, 3, 1},
      {"the value at 19 beyond the names", kReserved, 4, 0},
  };
  for (const Case& c : cases) {
    Bytes doc = imported;
    if (c.offset == kReserved) {
      qo::StoreU16(doc.data() + at + c.offset, c.value);
    } else {
      doc[at + c.offset] = static_cast<u8>(c.value);
    }
    efx::ExpectValidHostDocument(doc);
    TocStory s(doc, 2);
    EXPECT_EQ(s.story.tocs.size(), c.tables) << c.name;
    EXPECT_EQ(s.story.tocMarkers.size(), c.tables ? 8u : 0u) << c.name;
    if (!c.tables) {
      EXPECT_TRUE(s.story.linkTargets.empty()) << c.name;
    }
  }
}

}  // namespace
