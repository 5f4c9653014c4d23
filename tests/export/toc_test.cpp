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

// ---- whole documents

// The offset in the host document of the first block's table-of-contents record.
size_t TocRecordOffset(const Bytes& doc) {
  qo::CBlockReader r = qo::CBlockReader::Open(doc.data() + 14, 1, doc.data() + doc.size());
  const u8* record = r.Section(qo::kSecNamedRanges);
  EXPECT_NE(record, nullptr) << "the import made no table-of-contents range";
  return record ? static_cast<size_t>(record - doc.data()) : 0;
}

// A paragraph's field markup and text, one token a run child: B, S and E for the
// fldChar types, I(...) for an instruction, T(...) for text (neighbours joined).
std::string Tokens(const Node& p) {
  std::string out;
  bool text = false;
  for (const Node* r : All(p, u"w:r")) {
    for (const Node* c : efx::Children(*r)) {
      if (c->qualifiedName == u"w:t") {
        if (text) {
          out.insert(out.size() - 1, Text(*c));
        } else {
          out += (out.empty() ? "" : " ") + std::string("T(") + Text(*c) + ")";
        }
        text = true;
        continue;
      }
      text = false;
      std::string token;
      if (c->qualifiedName == u"w:fldChar") {
        const std::string type = Attr(*c, u"w:fldCharType");
        token = type == "begin" ? "B" : type == "separate" ? "S" : type == "end" ? "E" : "?";
      } else if (c->qualifiedName == u"w:instrText") {
        token = "I(" + Text(*c) + ")";
      } else {
        continue;
      }
      out += (out.empty() ? "" : " ") + token;
    }
  }
  return out;
}

std::vector<std::string> Instructions(const Node& n) {
  std::vector<std::string> out;
  for (const Node* i : All(n, u"w:instrText")) out.push_back(Text(*i));
  return out;
}

std::vector<std::string> BookmarkNames(const Node& n) {
  std::vector<std::string> out;
  for (const Node* b : All(n, u"w:bookmarkStart")) out.push_back(Attr(*b, u"w:name"));
  return out;
}

// The name a " PAGEREF name \h " or " HYPERLINK \l "name" " instruction refers to.
std::string Target(const std::string& instruction) {
  const std::string pageRef = " PAGEREF ", link = " HYPERLINK \\l \"";
  if (instruction.rfind(pageRef, 0) == 0) return instruction.substr(pageRef.size(), instruction.find(' ', pageRef.size()) - pageRef.size());
  if (instruction.rfind(link, 0) == 0) return instruction.substr(link.size(), instruction.find('"', link.size()) - link.size());
  return {};
}

struct Exported {
  qo::dom::NodePtr document;
  u16 code = 0xFFFF;
};
Exported ExportDoc(const Bytes& doc) {
  efx::ExpectValidHostDocument(doc);
  const efx::Exported e = efx::ExportToMemory(doc);
  Exported out;
  out.code = e.code;
  if (e.code == 0) out.document = efx::Package(e.package).Dom("word/document.xml");
  return out;
}

// Every field begins, separates and ends in order in each part of the story.
void ExpectFieldsNested(const Node& document) {
  int depth = 0;
  for (const Node* f : All(document, u"w:fldChar")) {
    const std::string type = Attr(*f, u"w:fldCharType");
    depth += type == "begin" ? 1 : type == "end" ? -1 : 0;
    ASSERT_GE(depth, 0) << "a field ends that never began";
  }
  EXPECT_EQ(depth, 0) << "a field never ends";
}

TEST(TocDocument, ComesBackAsOneControlAroundOneField) {
  const Exported e = ExportDoc(Import(TocDocx{}.Package()));
  ASSERT_EQ(e.code, 0);
  const auto sdts = All(*e.document, u"w:sdt");
  ASSERT_EQ(sdts.size(), 1u);
  const Node& sdt = *sdts[0];
  ASSERT_EQ(All(sdt, u"w:docPartGallery").size(), 1u);
  EXPECT_EQ(Attr(*All(sdt, u"w:docPartGallery")[0], u"w:val"), "Table of Contents");
  EXPECT_EQ(All(sdt, u"w:docPartUnique").size(), 1u);
  ASSERT_EQ(All(sdt, u"w:id").size(), 1u);
  EXPECT_NE(Attr(*All(sdt, u"w:id")[0], u"w:val"), "<none>");

  // The title stays before the field; each entry's page number is a PAGEREF result
  // inside the entry's link.
  const auto paragraphs = All(sdt, u"w:p");
  ASSERT_EQ(paragraphs.size(), 3u);
  const std::vector<std::string> names = BookmarkNames(*e.document);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(Tokens(*paragraphs[0]), "T(Contents)");
  EXPECT_EQ(Tokens(*paragraphs[1]), "B I( TOC \\o \"1-3\" \\h \\z \\u ) S B I( HYPERLINK \\l \"" + names[0] +
                                        "\" ) S T(One\t) B I( PAGEREF " + names[0] + " \\h ) S T(1) E E");
  EXPECT_EQ(Tokens(*paragraphs[2]), "B I( HYPERLINK \\l \"" + names[1] + "\" ) S T(Two\t) B I( PAGEREF " + names[1] +
                                        " \\h ) S T(12) E E E");
  // The bookmarks stand before the headings, outside the control.
  std::vector<std::string> headingTexts;
  size_t pending = 0;
  for (const Node* n : efx::Children(*efx::Body(*e.document))) {
    pending += All(*n, u"w:bookmarkStart").size();
    if (n->qualifiedName != u"w:p" || pending == 0) continue;
    for (; pending; --pending) headingTexts.push_back(efx::ParagraphTexts(*n).at(0));
  }
  EXPECT_EQ(headingTexts, (std::vector<std::string>{"One", "Two"}));
  ExpectFieldsNested(*e.document);
}

TEST(TocDocument, AFieldEndInAParagraphOfItsOwnStaysInsideTheLastEntry) {
  TocDocx d;
  d.endInOwnParagraph = true;
  const Exported e = ExportDoc(Import(d.Package()));
  ASSERT_EQ(e.code, 0);
  const auto contents = All(*e.document, u"w:sdtContent");
  ASSERT_EQ(contents.size(), 1u);
  for (const Node* c : efx::Children(*contents[0])) EXPECT_EQ(efx::Utf8(c->qualifiedName), "w:p");
  const auto paragraphs = All(*contents[0], u"w:p");
  ASSERT_EQ(paragraphs.size(), 3u);
  const std::vector<std::string> names = BookmarkNames(*e.document);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(Tokens(*paragraphs[2]), "B I( HYPERLINK \\l \"" + names[1] + "\" ) S T(Two\t) B I( PAGEREF " + names[1] +
                                        " \\h ) S T(12) E E E");
  ExpectFieldsNested(*e.document);
}

TEST(TocDocument, TheRangeRecordDecidesControlAndSwitches) {
  const Bytes imported = Import(TocDocx{}.Package());
  ASSERT_FALSE(imported.empty());
  const size_t at = TocRecordOffset(imported);
  ASSERT_NE(at, 0u);
  struct Case {
    const char* name;
    size_t offset;
    u32 value;
    bool wide;
    const char* instruction;  // null: no control and no field
    size_t pageRefs;
  };
  using namespace qo::block_named_range;
  const Case cases[] = {
      {"as imported", kOptions, 7, true, " TOC \\o \"1-3\" \\h \\z \\u ", 2},
      {"first level 0", kFirstLevel, 0, false, nullptr, 0},
      {"first level above the last", kFirstLevel, 4, false, nullptr, 0},
      {"last level 12", kLastLevel, 12, false, " TOC \\o \"1-9\" \\h \\z \\u ", 2},
      {"no page numbers", kOptions, 1, true, " TOC \\o \"1-3\" \\h \\n \\u ", 0},
      {"page numbers not right-aligned", kOptions, 3, true, " TOC \\o \"1-3\" \\h \\p \" \" \\z \\u ", 2},
      {"the value at 19 within the names", kReserved, 3, true, " TOC \\o \"1-3\" \\h \\z \\u ", 2},
      {"the value at 19 beyond the names", kReserved, 4, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    Bytes doc = imported;
    if (c.wide) {
      qo::StoreU16(doc.data() + at + c.offset, c.value);
    } else {
      doc[at + c.offset] = static_cast<u8>(c.value);
    }
    const Exported e = ExportDoc(doc);
    ASSERT_EQ(e.code, 0) << c.name;
    std::vector<std::string> tocs;
    size_t pageRefs = 0;
    for (const std::string& i : Instructions(*e.document)) {
      if (i.rfind(" TOC ", 0) == 0) tocs.push_back(i);
      if (i.rfind(" PAGEREF ", 0) == 0) ++pageRefs;
    }
    EXPECT_EQ(All(*e.document, u"w:sdt").size(), c.instruction ? 1u : 0u) << c.name;
    EXPECT_EQ(tocs, c.instruction ? std::vector<std::string>{c.instruction} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(pageRefs, c.pageRefs) << c.name;
    ExpectFieldsNested(*e.document);
  }
}

TEST(TocDocument, SplitOverTwoBlocksGivesOneControlAndOneField) {
  TocDocx d;
  d.title = false;
  d.entries.clear();
  for (int i = 0; i < 40; ++i)
    d.entries.push_back({"TOC1", "E" + std::to_string(i) + " " + std::string(700, 'x'), "_Toc" + std::to_string(100 + i),
                         std::to_string(i + 1)});
  const Bytes doc = Import(d.Package());
  ASSERT_FALSE(doc.empty());
  const Exported e = ExportDoc(doc);
  ASSERT_EQ(e.code, 0);
  EXPECT_EQ(All(*e.document, u"w:sdt").size(), 1u);
  size_t tocs = 0;
  std::vector<std::string> pageRefs, links;
  for (const std::string& i : Instructions(*e.document)) {
    tocs += i.rfind(" TOC ", 0) == 0 ? 1 : 0;
    if (i.rfind(" PAGEREF ", 0) == 0) pageRefs.push_back(Target(i));
    if (i.rfind(" HYPERLINK ", 0) == 0) links.push_back(Target(i));
  }
  EXPECT_EQ(tocs, 1u);
  EXPECT_EQ(pageRefs.size(), 40u);
  EXPECT_EQ(links, pageRefs);
  const std::vector<std::string> names = BookmarkNames(*e.document);
  for (const std::string& n : pageRefs) EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  ExpectFieldsNested(*e.document);
}

// A hand-built block: "Contents" and "Heading", a numbered position TOC_65537 before
// "Heading", and a table-of-contents range over "Contents" when asked for.
Bytes HeadingDoc(bool withToc) {
  fx::BlockLayout b = efx::ParagraphBlock(u"Contents\nHeading");
  b.F |= qo::section_flag::kNames | qo::section_flag::kSecondFlagWord;
  b.G = qo::section_flag2::kPositionRecords | (withToc ? qo::section_flag2::kNamedRanges : 0);
  b.sections[qo::kSecNames] = W().U16(1).Wide(u"TOC_65537").b;
  b.sections[qo::kSecPositions] = W().U16(1).U32(9).U16(0).U16(0x100).Zeros(6).U16(1).Zeros(16).b;
  if (withToc) b.sections[qo::kSecNamedRanges] = W().U16(1).U32(0).U32(9).Zeros(11).U16(0).U16(1).U8(1).U8(3).U16(7).U16(0).Zeros(20).b;
  return fx::Doc({fx::MakeBlock(b)});
}

TEST(TocHeadings, AreWrittenOnlyWithATableOfContents) {
  for (bool withToc : {true, false}) {
    const Exported e = ExportDoc(HeadingDoc(withToc));
    ASSERT_EQ(e.code, 0);
    EXPECT_EQ(BookmarkNames(*e.document), withToc ? std::vector<std::string>{"_Toc65537"} : std::vector<std::string>{})
        << (withToc ? "with" : "without") << " a table of contents";
    EXPECT_EQ(All(*e.document, u"w:sdt").size(), withToc ? 1u : 0u);
  }
}

}  // namespace
