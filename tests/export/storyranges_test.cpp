// Bookmarks, editable ranges, named positions and comment ranges of a story, from the
// host's records to w:bookmarkStart/End, w:permStart/End and the comment markers: pieces
// of one range in two blocks joined, ids, editors, duplicate positions, reply links,
// where a comment reference goes, and the markers written at the story's end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "foundation/vocabulary/vocabulary.h"
#include "tests/export/exportfixtures.h"
#include "tests/export/tablefixtures.h"
#include "tests/import/packages.h"

namespace {

using namespace efx;
using qo::dom::Node;
namespace sf = qo::section_flag;
namespace sf2 = qo::section_flag2;

// A block's marked ranges and positions; names are 1-based into names.
struct Marks {
  std::vector<std::u16string> names;
  std::vector<Bytes> bookmarks;  // F 0x1000
  std::vector<Bytes> editable;   // F 0x2000
  std::vector<Bytes> positions;  // G 0x0004
  std::vector<Bytes> comments;   // G 0x0020
};

Bytes Counted(const std::vector<Bytes>& records) {
  W w;
  w.U16(static_cast<u32>(records.size()));
  for (const Bytes& r : records) w.Add(r);
  return w.b;
}

// Paragraphs at each LF; a block that is not the story's last ends with one, so that its
// last, empty paragraph goes on in the next block.
Bytes MarkedBlock(const std::u16string& text, const Marks& m) {
  fx::BlockLayout b = ParagraphBlock(text);
  if (!m.names.empty()) {
    W names;
    names.U16(static_cast<u32>(m.names.size()));
    for (const auto& n : m.names) names.Wide(n);
    b.F |= sf::kNames;
    b.sections[qo::kSecNames] = names.b;
  }
  if (!m.bookmarks.empty()) {
    b.F |= sf::kCharRanges;
    b.sections[qo::kSecCharRanges] = Counted(m.bookmarks);
  }
  if (!m.editable.empty()) {
    b.F |= sf::kEditableRanges;
    b.sections[qo::kSecEditableRanges] = Counted(m.editable);
  }
  if (!m.positions.empty() || !m.comments.empty()) {
    b.F |= sf::kSecondFlagWord;
    if (!m.positions.empty()) {
      b.G |= sf2::kPositionRecords;
      b.sections[qo::kSecPositions] = Counted(m.positions);
    }
    if (!m.comments.empty()) {
      b.G |= sf2::kCommentRanges;
      b.sections[qo::kSecCommentRanges] = Counted(m.comments);
    }
  }
  return fx::MakeBlock(b);
}

// A 37-byte range record; join is the u16 two pieces of one range agree in.
Bytes Range(u32 start, u32 end, u32 name, u32 join = 0) {
  Bytes r = fx::CharRange(start, end, name);
  qo::StoreU16(r.data() + qo::block_char_range::kJoinWord, join);
  return r;
}
Bytes Position(u32 at, u32 name, u32 flags = 0) { return W().U32(at).U16(0).U16(flags).Zeros(6).U16(name).Zeros(16).b; }
Bytes Comment(u32 start, u32 end, u32 author, u32 text, u32 flags = 0, u64 time = 0, u32 value = 0) {
  return W().U32(start).U32(end).U16(value).U16(flags).U32(255).U8(60).U16(author).U64(time).U16(text).Zeros(18).b;
}

Bytes DocOf(const std::vector<Bytes>& blocks, Bytes docData = fx::DefaultDocData()) {
  fx::DocLayout d;
  d.blocks = blocks;
  d.docData = std::move(docData);
  const Bytes doc = fx::MakeDoc(d);
  ExpectValidHostDocument(doc);
  return doc;
}

qo::dom::NodePtr ExportDocument(const Bytes& doc) {
  const Exported e = ExportToMemory(doc);
  EXPECT_EQ(e.code, 0);
  Package p(e.package);
  return p.Dom("word/document.xml");
}

// Walks the body in document order: per w:id of a start element, the text written
// between it and its end element.
struct Spans {
  std::map<std::string, std::string> text;  // by id
  std::map<std::string, std::string> name;  // w:name, w:ed or w:edGrp by id
  std::vector<std::string> order;           // "start:id", "end:id" as met
};
void Walk(const Node& n, const std::u16string& start, const std::u16string& end, Spans& s,
          std::vector<std::string>& open) {
  if (n.type != qo::dom::NodeType::kElement) {
    for (const auto& c : n.children) Walk(*c, start, end, s, open);
    return;
  }
  if (n.qualifiedName == start) {
    const std::string id = Attr(n, u"w:id");
    open.push_back(id);
    s.order.push_back("start:" + id);
    const std::string name = Attr(n, u"w:name");
    s.name[id] = name != "<none>" ? name : Attr(n, u"w:ed") != "<none>" ? Attr(n, u"w:ed") : "group " + Attr(n, u"w:edGrp");
    s.text[id];
  } else if (n.qualifiedName == end) {
    const std::string id = Attr(n, u"w:id");
    s.order.push_back("end:" + id);
    std::erase(open, id);
  } else if (n.qualifiedName == u"w:t") {
    for (const auto& id : open) s.text[id] += Text(n);
  } else if (n.qualifiedName == u"w:p" && !open.empty()) {
    for (const auto& id : open)
      if (!s.text[id].empty()) s.text[id] += "|";
  }
  for (const auto& c : n.children) Walk(*c, start, end, s, open);
}
Spans SpansOf(const Node& document, const std::u16string& start, const std::u16string& end) {
  Spans s;
  std::vector<std::string> open;
  Walk(document, start, end, s, open);
  return s;
}

TEST(StoryRanges, PiecesInTwoBlocksBecomeOnePair) {
  // "world" ends the first block, "Second" starts the next: one bookmark, one range.
  Marks first, second;
  first.names = second.names = {u"Mark", u"Ann"};
  first.bookmarks = {Range(6, 12, 1, 7)};
  first.editable = {Range(6, 12, 2, 3)};
  second.bookmarks = {Range(0, 6, 1, 7), Range(7, 11, 1, 8)};  // another join word: its own pair
  second.editable = {Range(0, 6, 2, 3)};
  auto doc = ExportDocument(DocOf({MarkedBlock(u"Hello world\n", first), MarkedBlock(u"Second part", second)}));
  ASSERT_TRUE(doc);
  const Spans bookmarks = SpansOf(*doc, u"w:bookmarkStart", u"w:bookmarkEnd");
  ASSERT_EQ(bookmarks.order.size(), 4u);
  std::vector<std::string> texts;
  for (const auto& [id, text] : bookmarks.text) texts.push_back(bookmarks.name.at(id) + "=" + text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Mark=world|Second", "zvbm_1_Mark=part"}));
  const Spans perms = SpansOf(*doc, u"w:permStart", u"w:permEnd");
  ASSERT_EQ(perms.text.size(), 1u);
  EXPECT_EQ(perms.name.begin()->second, "Ann");
  EXPECT_EQ(perms.text.begin()->second, "world|Second");
  EXPECT_EQ(perms.order.size(), 2u);
}

TEST(StoryRanges, EditorsAtOnePlaceGetConsecutiveIdsAndNoEditorIsEveryone) {
  Marks m;
  m.names = {u"Ann", u"Bob"};
  m.editable = {Range(2, 5, 1), Range(2, 5, 2), Range(6, 8, 0)};
  auto doc = ExportDocument(DocOf({MarkedBlock(u"abcdefghij", m)}));
  ASSERT_TRUE(doc);
  const auto starts = All(*doc, u"w:permStart");
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(Attr(*starts[0], u"w:ed"), "Ann");
  EXPECT_EQ(Attr(*starts[1], u"w:ed"), "Bob");
  EXPECT_EQ(std::stoi(Attr(*starts[1], u"w:id")), std::stoi(Attr(*starts[0], u"w:id")) + 1);
  EXPECT_EQ(Attr(*starts[2], u"w:ed"), "<none>");
  EXPECT_EQ(Attr(*starts[2], u"w:edGrp"), "everyone");
  const Spans perms = SpansOf(*doc, u"w:permStart", u"w:permEnd");
  EXPECT_EQ(perms.text.at(Attr(*starts[0], u"w:id")), "cde");
  EXPECT_EQ(perms.text.at(Attr(*starts[2], u"w:id")), "gh");
}

TEST(StoryRanges, TheDocumentRecordsRangesAreTheMainTextsEditableRanges) {
  qo::CDocData data;
  data.EnableTail();
  std::vector<qo::DocDataRange> ranges(2);
  for (u32 k = 0; k < 2; ++k) {
    const Bytes r = Range(k == 0 ? 1 : 4, k == 0 ? 3 : 6, k == 0 ? 1 : 0);
    std::copy(r.begin(), r.end(), ranges[k].begin());
  }
  data.SetEditableRanges(ranges, {u"Cy"});
  auto doc = ExportDocument(DocOf({MarkedBlock(u"abcdefgh", {})}, data.Serialize()));
  ASSERT_TRUE(doc);
  const Spans perms = SpansOf(*doc, u"w:permStart", u"w:permEnd");
  std::vector<std::string> texts;
  for (const auto& [id, text] : perms.text) texts.push_back(perms.name.at(id) + "=" + text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Cy=bc", "group everyone=ef"}));
  EXPECT_TRUE(All(*doc, u"w:bookmarkStart").empty());
}

TEST(StoryRanges, NamedPositionsGiveOnePointBookmarkPerNameAndPlace) {
  Marks m;
  m.names = {u"P", u"Q", u"R"};
  m.bookmarks = {Range(3, 5, 2)};
  m.positions = {Position(3, 1), Position(3, 1), Position(3, 2), Position(4, 1), Position(6, 3), Position(7, 0)};
  auto doc = ExportDocument(DocOf({MarkedBlock(u"abcdefgh", m)}));
  ASSERT_TRUE(doc);
  std::vector<std::string> shape;
  for (const Node* c : Children(*All(*doc, u"w:p")[0])) {
    if (c->qualifiedName == u"w:pPr") continue;
    if (c->qualifiedName == u"w:r") shape.push_back(Text(*All(*c, u"w:t")[0]));
    else if (c->qualifiedName == u"w:bookmarkStart") shape.push_back("[" + Attr(*c, u"w:name"));
    else if (c->qualifiedName == u"w:bookmarkEnd") shape.push_back("]");
    else shape.push_back(Utf8(c->qualifiedName));
  }
  // P at 3 once; Q there is the range's start; P at 4 is another place and a name used.
  const std::vector<std::string> expected = {"abc", "[P", "]", "[Q", "d", "[zvbm_1_P", "]", "e", "]", "f",
                                             "[R", "]", "gh"};
  EXPECT_EQ(shape, expected);
}

TEST(StoryRanges, MarkersLeftAtTheStoryEndComeOutInListOrder) {
  // A range and a point beyond the text: written after the last paragraph, before
  // the section properties, in list order.
  Marks m;
  m.names = {u"Far", u"Farther"};
  m.bookmarks = {Range(1, 40, 1)};
  m.positions = {Position(30, 2)};
  auto doc = ExportDocument(DocOf({MarkedBlock(u"abc", m)}));
  ASSERT_TRUE(doc);
  std::vector<std::string> tail;
  for (const Node* c : Children(*Body(*doc))) {
    if (c->qualifiedName == u"w:p") tail.clear();
    else tail.push_back(Utf8(c->qualifiedName) + (Attr(*c, u"w:name") != "<none>" ? " " + Attr(*c, u"w:name") : ""));
  }
  const std::vector<std::string> expected = {"w:bookmarkStart Farther", "w:bookmarkEnd", "w:bookmarkEnd", "w:sectPr"};
  EXPECT_EQ(tail, expected);
}

// A DOCX package imported by the tool with bookmark ranges kept (import flag 0x4000000).
Bytes ImportKeepingRanges(const std::string& package) {
  char dir[] = "/tmp/zv_ranges_XXXXXX";
  if (!mkdtemp(dir)) return {};
  const std::string input = std::string(dir) + "/in.docx", host = std::string(dir) + "/out.host";
  std::ofstream(input, std::ios::binary) << package;
  int status = 0;
  const std::string said = RunCommand(std::string(ZV_TOOL_PATH) + " import --flags 4000000 " + ShellQuote(input) +
                                          " " + ShellQuote(host),
                                      status);
  Bytes doc;
  if (status == 0) {
    std::ifstream in(host, std::ios::binary);
    doc.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(status, 0) << said;
  std::remove(input.c_str());
  std::remove(host.c_str());
  rmdir(dir);
  return doc;
}

TEST(StoryRanges, ImportedBookmarksAndEditableRangesComeBackWithTheirText) {
  const std::string body =
      "<w:p><w:r><w:t xml:space=\"preserve\">Intro </w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"Alpha\"/>"
      "<w:r><w:t>one</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>two</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
      "<w:bookmarkStart w:id=\"2\" w:name=\"zvbm_3_Beta\"/><w:r><w:t>three</w:t></w:r><w:bookmarkEnd w:id=\"2\"/></w:p>"
      "<w:p><w:permStart w:id=\"5\" w:ed=\"Ann\"/><w:r><w:t>free</w:t></w:r><w:permEnd w:id=\"5\"/>"
      "<w:bookmarkStart w:id=\"3\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"3\"/>"
      "<w:permStart w:id=\"6\"/><w:r><w:t>all</w:t></w:r><w:permEnd w:id=\"6\"/></w:p>";
  const Bytes host = ImportKeepingRanges(zvtest::Package(zvtest::Document(body)));
  ASSERT_FALSE(host.empty());
  ExpectValidHostDocument(host);
  auto doc = ExportDocument(host);
  ASSERT_TRUE(doc);
  const Spans bookmarks = SpansOf(*doc, u"w:bookmarkStart", u"w:bookmarkEnd");
  std::vector<std::string> texts;
  for (const auto& [id, text] : bookmarks.text) texts.push_back(bookmarks.name.at(id) + "=" + text);
  // The import keeps "Beta" of the generated name and drops the reserved one.
  EXPECT_EQ(texts, (std::vector<std::string>{"Alpha=one|two", "Beta=three"}));
  const Spans perms = SpansOf(*doc, u"w:permStart", u"w:permEnd");
  texts.clear();
  for (const auto& [id, text] : perms.text) texts.push_back(perms.name.at(id) + "=" + text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Ann=free", "group everyone=all"}));
}

// The exporter on a document with its main story begun.
struct StoryOn {
  explicit StoryOn(const Bytes& doc) : on(doc) {}
  qo::CExport& x() { return on.exporter; }
  qo::StoryState& story() { return *on.exporter.storyState; }
  tfx::ExporterOn on;
};

TEST(StoryComments, RepliesOnTheSameRangeGetTheirParent) {
  Marks m;
  m.names = {u"Ann", u"first", u"reply", u"other"};
  m.comments = {Comment(2, 5, 1, 2), Comment(2, 5, 1, 3, 0x200), Comment(2, 6, 0, 4, 0x200)};
  StoryOn s(DocOf({MarkedBlock(u"abcdefgh", m)}));
  s.x().CollectComments(s.story());
  const auto& c = s.x().commentRecords;
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].parent, nullptr);
  EXPECT_EQ(c[1].parent, &c[0]);
  EXPECT_EQ(c[2].parent, nullptr);  // another range
  EXPECT_EQ(s.x().commentAuthors.GetString(c[0].author), u"Ann");
  EXPECT_EQ(s.x().commentAuthors.GetString(c[2].author), u"Unknown");
  EXPECT_EQ(s.x().commentNames.GetString(c[1].textId), u"reply");
  EXPECT_EQ(c[1].number, c[0].number + 1);
}

TEST(StoryComments, ACommentInTwoBlocksIsOneWhoseEndStandsInTheSecond) {
  Marks first, second;
  first.names = second.names = {u"Ann", u"note"};
  first.comments = {Comment(6, 12, 1, 2, 0, 0x01D6E0E5u, 9), Comment(1, 3, 1, 2)};
  second.comments = {Comment(0, 6, 1, 2, 0, 0x01D6E0E5u, 9)};
  StoryOn s(DocOf({MarkedBlock(u"Hello world\n", first), MarkedBlock(u"Second part", second)}));
  s.x().CollectComments(s.story());
  ASSERT_EQ(s.x().commentRecords.size(), 2u);
  std::vector<std::string> list;
  for (const qo::RangeMarker* k = s.story().markerHead; k; k = k->next)
    list.push_back(std::to_string(k->kind) + "@" + std::to_string(k->position));
  EXPECT_EQ(list, (std::vector<std::string>{"7@1", "12@3", "7@6", "12@18"}));
}

TEST(StoryComments, AReferenceAtBodyLevelGoesIntoTheNearestParagraph) {
  StoryOn s(DocOf({MarkedBlock(u"ab", {})}));
  auto tree = s.x().documentPart->GetDomTree();
  ASSERT_TRUE(tree);
  std::vector<u32> none;
  qo::BeginPartRoot(*tree, qo::ElementRow(u"document"), u"w", qo::NamespaceTable[qo::kNsW].uri, none, nullptr);
  qo::DomNode* body = qo::AppendElement(&tree->root, qo::ElementRow(u"body"), u"w", qo::NamespaceTable[qo::kNsW].uri);
  qo::DomNode* p1 = qo::AppendElement(body, qo::ElementRow(u"p"), u"w", nullptr);
  qo::DomNode* p2 = qo::AppendElement(body, qo::ElementRow(u"p"), u"w", nullptr);
  qo::DomNode* sdt = qo::AppendElement(p2, qo::ElementRow(u"sdt"), u"w", nullptr);
  qo::DomNode* content = qo::AppendElement(sdt, qo::ElementRow(u"sdtContent"), u"w", nullptr);
  qo::DomNode* table = qo::AppendElement(body, qo::ElementRow(u"tbl"), u"w", nullptr);
  qo::exp::CommentRecord comment;
  comment.number = 7;
  qo::RangeMarker end;
  end.kind = qo::marker_kind::kCommentEnd;
  end.source = &comment;
  struct Case {
    const char* name;
    qo::DomNode* parent;
    qo::DomNode* holder;  // where the reference run goes
  };
  const Case cases[] = {{"paragraph", p1, p1}, {"body", body, p2}, {"run-level control", content, content},
                        {"table", table, p2}};
  for (const Case& c : cases) {
    ASSERT_TRUE(qo::WriteCommentRangeEnd(s.x(), end, c.parent)) << c.name;
    qo::DomNode* run = c.holder->lastChild;
    const qo::DomNode* rangeEnd = c.holder == c.parent ? run->previous : c.parent->lastChild;
    EXPECT_EQ(rangeEnd->elementId, qo::ElementRow(u"commentRangeEnd")) << c.name;
    ASSERT_EQ(run->elementId, qo::ElementRow(u"r")) << c.name;
    EXPECT_EQ(run->firstChild->elementId, qo::ElementRow(u"commentReference")) << c.name;
  }
  EXPECT_FALSE(qo::WriteCommentRangeEnd(s.x(), end, nullptr));
}

TEST(StoryRanges, ABookmarkFieldOpensItsBookmarkWhenTheNameFitsItsData) {
  struct Case {
    const char* name;
    Bytes data;
    std::string written;  // "" for nothing
  };
  const Case cases[] = {
      {"name", fx::WideBytes(u"Mark", true), "Mark"},
      {"name used", fx::WideBytes(u"Mark", true), "zvbm_1_Mark"},
      {"padded", fx::WideBytes(std::u16string(u"Pad\0\0\0", 6)), "Pad"},
      {"no terminator", fx::WideBytes(u"Open"), ""},
      {"empty name", fx::WideBytes(u"", true), ""},
      {"no data", {}, ""},
  };
  W records;
  for (const Case& c : cases) records.Add(fx::FieldData(1, 4, c.data));
  fx::BlockLayout b = ParagraphBlock(u"ab");
  b.sections[qo::kSecRuns] = fx::Run(1, 1, 2, 1, 4);
  b.counts[7] = std::size(cases);
  b.sections[qo::kSecFieldData] = records.b;
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(b)};
  const Bytes doc = fx::MakeDoc(d);
  ExpectValidHostDocument(doc);
  StoryOn s(doc);
  auto tree = s.x().documentPart->GetDomTree();
  std::vector<u32> none;
  qo::BeginPartRoot(*tree, qo::ElementRow(u"document"), u"w", qo::NamespaceTable[qo::kNsW].uri, none, nullptr);
  const u8* entry = s.x().blockReader->Section(qo::kSecFieldData);
  for (const Case& c : cases) {
    qo::DomNode* p = qo::AppendElement(&tree->root, qo::ElementRow(u"p"), u"w", nullptr);
    const u32 before = s.x().markupId;
    s.x().WriteBookmarkField(p, entry);
    entry += qo::field_data::kHeadSize + c.data.size();
    if (c.written.empty()) {
      EXPECT_EQ(p->firstChild, nullptr) << c.name;
      EXPECT_EQ(s.x().markupId, before) << c.name;
      continue;
    }
    ASSERT_TRUE(p->firstChild && p->lastChild) << c.name;
    EXPECT_EQ(p->firstChild->elementId, qo::ElementRow(u"r")) << c.name;
    const Node& start = *p->lastChild->element;
    EXPECT_EQ(Utf8(start.qualifiedName), "w:bookmarkStart") << c.name;
    EXPECT_EQ(Attr(start, u"w:name"), c.written) << c.name;
    EXPECT_EQ(Attr(start, u"w:id"), std::to_string(s.x().fieldBookmarkId)) << c.name;
    EXPECT_EQ(s.x().fieldBookmarkId, before + 1) << c.name;
  }
}

}  // namespace
