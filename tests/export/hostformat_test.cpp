// The export reads what the host-format writers write: revision ranges and section
// entries of blocks from the story writer, section records with their column part and
// header stories from the section writer.
#include <gtest/gtest.h>

#include "export/exporter.h"
#include "foundation/stringtable.h"
#include "hostdoc/blockwriter.h"
#include "hostdoc/sections.h"
#include "tests/export/exportfixtures.h"
#include "tests/hostdoc/storyfixtures.h"

namespace {

using namespace efx;
using qo::dom::Node;

Bytes BytesOf(const qo::TBlock& block) { return Bytes(block.bytes.data, block.bytes.data + block.bytes.size); }

// The one block a short story becomes.
Bytes StoryToBlock(qo::StoryBuilder& s, const qo::BlockWriteContext& ctx) {
  qo::BlockList blocks;
  qo::ConvertStoryToBlocks(s, blocks, ctx);
  EXPECT_EQ(blocks.size(), 1u);
  return blocks.empty() ? Bytes() : BytesOf(*blocks[0]);
}

// A one-paragraph story: the text and its mark under one run, then the closing paragraph.
void OneParagraph(qo::StoryBuilder& s, const std::u16string& text) {
  s.charFormats = {sfx::Font(-200)};
  sfx::Write(s, text + u"\n", sfx::Attrs());
  sfx::Mark(s);
  s.FinishLastParagraph();
}

// A revision opened and closed at text lengths, as the import's handlers do.
qo::RevisionRecord Revision(u32 kind, u32 lengthAtStart, u32 lengthAtEnd, u32 author, u64 date) {
  qo::RevisionRecord r;
  r.SetStart(lengthAtStart);
  r.SetEnd(lengthAtEnd);
  r.SetU32(qo::revision_record::kKind, kind);
  r.SetU32(qo::revision_record::kAuthor, author);
  r.SetU64(qo::revision_record::kDate, date);
  return r;
}

qo::dom::NodePtr ExportDocument(const Bytes& doc) {
  ExpectValidHostDocument(doc);
  const Exported e = ExportToMemory(doc);
  EXPECT_EQ(e.code, 0);
  return Package(e.package).Dom("word/document.xml");
}

// The runs of the first paragraph as "wrapper:text" pieces, "r" for a plain run.
std::vector<std::string> RunPieces(const Node& document) {
  std::vector<std::string> out;
  const auto p = All(document, u"w:p");
  if (p.empty()) return out;
  for (const Node* c : Children(*p[0])) {
    if (c->qualifiedName == u"w:pPr") continue;
    std::string shape;
    const Node* n = c;
    while (n->qualifiedName != u"w:r") {
      shape += Utf8(n->qualifiedName.substr(2)) + "/";
      const auto inner = Children(*n);
      if (inner.empty()) break;
      n = inner[0];
    }
    std::string text;
    for (const auto* t : All(*c, u"w:t")) text += "t:" + Text(*t);
    for (const auto* t : All(*c, u"w:delText")) text += "d:" + Text(*t);
    out.push_back(shape + text);
  }
  return out;
}

constexpr u64 kTime = 132539328000000000ull;  // 2021-01-01T00:00:00Z

// The revision ranges as the story writer lays them out: start is the text length
// where the revision opened, end where it closed.
TEST(HostFormatRead, RevisionRangesOfTheStoryWriter) {
  setenv("TZ", "UTC", 1);
  qo::CStringTable users;
  qo::BlockWriteContext ctx;
  ctx.userNames = &users;
  qo::StoryBuilder s(nullptr);
  OneParagraph(s, u"keep new gone end");
  const u32 ann = users.Intern(u"Ann");
  const u32 bo = users.Intern(u"Bo");
  s.revisions.push_back(Revision(qo::revision_record::kInsertion, 5, 8, ann, kTime));  // "new"
  s.revisions.push_back(Revision(qo::revision_record::kDeletion, 9, 13, bo, kTime));   // "gone"
  // Deleted inserted text: the import pairs an insertion with a deletion of the same span.
  s.revisions.push_back(Revision(qo::revision_record::kInsertion, 14, 17, ann, kTime));  // "end"
  s.revisions.push_back(Revision(qo::revision_record::kDeletion, 14, 17, bo, kTime));
  fx::DocLayout d;
  d.blocks = {StoryToBlock(s, ctx)};
  d.docData = NoDocData();
  const auto doc = ExportDocument(fx::MakeDoc(d));
  const std::vector<std::string> expected = {"t:keep ", "ins/t:new", "t: ", "del/d:gone", "t: ", "ins/del/d:end"};
  EXPECT_EQ(RunPieces(*doc), expected);
  const auto ins = All(*doc, u"w:ins");
  ASSERT_FALSE(ins.empty());
  EXPECT_EQ(Attr(*ins[0], u"w:author"), "Ann");
  EXPECT_EQ(Attr(*ins[0], u"w:date"), "2021-01-01T00:00:00Z");
  const auto del = All(*doc, u"w:del");
  ASSERT_FALSE(del.empty());
  EXPECT_EQ(Attr(*del[0], u"w:author"), "Bo");
}

// An insertion that starts inside a deletion: the text both cover is still deleted.
TEST(HostFormatRead, AnInsertionInsideADeletionKeepsTheTextDeleted) {
  qo::CStringTable users;
  qo::BlockWriteContext ctx;
  ctx.userNames = &users;
  qo::StoryBuilder s(nullptr);
  OneParagraph(s, u"abcdefghij");
  const u32 ann = users.Intern(u"Ann");
  const u32 bo = users.Intern(u"Bo");
  s.revisions.push_back(Revision(qo::revision_record::kDeletion, 2, 8, ann, kTime));   // "cdefgh"
  s.revisions.push_back(Revision(qo::revision_record::kInsertion, 4, 6, bo, kTime));  // "ef"
  fx::DocLayout d;
  d.blocks = {StoryToBlock(s, ctx)};
  d.docData = NoDocData();
  const auto doc = ExportDocument(fx::MakeDoc(d));
  const std::vector<std::string> expected = {"t:ab", "del/d:cd", "ins/del/d:ef", "del/d:gh", "t:ij"};
  EXPECT_EQ(RunPieces(*doc), expected);
  for (const Node* ins : All(*doc, u"w:ins")) {
    EXPECT_EQ(Attr(*ins, u"w:author"), "Bo");
    for (const Node* del : All(*ins, u"w:del")) EXPECT_EQ(Attr(*del, u"w:author"), "Ann");
  }
}

// Section records from the section writer: the column part (u32 count, u16 separator
// at 4, u32 spacing at 10), the unequal columns' arrays, and the header stories in
// their slots; the main block's section entries from the story writer.
TEST(HostFormatRead, SectionRecordsOfTheSectionWriter) {
  std::vector<qo::SectionRecord> records(2);
  qo::SectionRecord& equal = records[0];
  qo::InitSectionRecord(equal);
  equal.columnCount = 3;
  equal.columnGaps[0] = 500;
  equal.sectionFlags |= qo::section_props::kColumnLine | qo::section_props::kTitlePage;
  auto block = [](const std::u16string& text) {
    auto b = qo::MakeTBlock(0, 0, 0);
    const Bytes bytes = fx::MakeBlock(fx::SimpleBlock(text));
    u32 mode = 0;
    std::memcpy(b->bytes.Resize(bytes.size(), mode), bytes.data(), bytes.size());
    return b;
  };
  equal.blocks[qo::header_footer::kDefaultHeader].push_back(block(u"Head"));
  equal.blocks[qo::header_footer::kFirstHeader].push_back(block(u"First"));
  equal.kindMask = qo::section_record::kDefaultHeaderBlock | qo::section_record::kFirstHeaderBlock;
  qo::ClampSectionMargins(equal, 0);
  qo::SectionRecord& unequal = records[1];
  qo::InitSectionRecord(unequal);
  unequal.columnCount = 2;
  unequal.sectionFlags &= ~qo::section_props::kEqualWidth;
  unequal.columnWidths[0] = 3000;
  unequal.columnWidths[1] = 4000;
  unequal.columnGaps[0] = 600;
  qo::ClampSectionMargins(unequal, 0);
  const u32 total = qo::PrepareSections(records, qo::SectionContext{});
  Bytes written(total);
  ASSERT_EQ(qo::WriteSectionRecords(records, written.data(), written.data() + written.size()),
            written.data() + written.size());

  qo::StoryBuilder s(nullptr);
  s.charFormats = {sfx::Font(-200)};
  sfx::Write(s, u"One\n", sfx::Attrs());
  sfx::Mark(s);
  sfx::Write(s, u"Two\n", sfx::Attrs());
  sfx::Mark(s);
  s.FinishLastParagraph();
  s.sections = {{1, 1, 4}, {2, 5, s.TextLength()}};
  fx::DocLayout d;
  d.blocks = {StoryToBlock(s, qo::BlockWriteContext{})};
  size_t at = 0;
  for (const qo::SectionRecord& r : records) {
    d.sections.emplace_back(written.begin() + at, written.begin() + at + r.RecordSize());
    at += r.RecordSize();
  }
  const Bytes doc = fx::MakeDoc(d);
  ExpectValidHostDocument(doc);

  // The slots: the record's default header (0x1) is the default header, its first-page
  // header (0x2) the first-page one.
  {
    ZV_HGLOBAL h = ToGlobal(doc);
    ZV_HGLOBAL result = nullptr;
    qo::CExport exporter(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
    exporter.CreateMainDocumentPart();
    exporter.LoadDocumentData();
    ASSERT_EQ(exporter.hostSectionCount, 2u);
    exporter.BuildSections();
    ASSERT_EQ(exporter.sectionCount, 2u);
    auto textOf = [&](const u8* story) {
      if (!story) return std::u16string(u"<none>");
      qo::CBlockReader r;
      r.Parse(story, exporter.documentEnd, 0);
      return std::u16string(r.text, r.charCount);
    };
    const qo::ExportSection& first = exporter.sections[0];
    EXPECT_EQ(textOf(first.slots[qo::slot::kDefaultHeader].story), u"Head");
    EXPECT_EQ(textOf(first.slots[qo::slot::kFirstHeader].story), u"First");
    EXPECT_TRUE(first.sectionFlags & qo::kSectionTitlePage);
    ZV_GlobalFree(h);
  }

  const auto document = ExportDocument(doc);
  const auto cols = All(*document, u"w:cols");
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(Attr(*cols[0], u"w:num"), "3");
  EXPECT_EQ(Attr(*cols[0], u"w:space"), "500");
  EXPECT_EQ(Attr(*cols[0], u"w:sep"), "1");
  EXPECT_EQ(Attr(*cols[0], u"w:equalWidth"), "<none>");
  EXPECT_EQ(Attr(*cols[1], u"w:equalWidth"), "0");
  EXPECT_EQ(Attr(*cols[1], u"w:sep"), "<none>");
  const auto col = All(*cols[1], u"w:col");
  ASSERT_EQ(col.size(), 2u);
  EXPECT_EQ(Attr(*col[0], u"w:w"), "3000");
  EXPECT_EQ(Attr(*col[0], u"w:space"), "600");
  EXPECT_EQ(Attr(*col[1], u"w:w"), "4000");
  EXPECT_EQ(Attr(*col[1], u"w:space"), "0");
  EXPECT_EQ(All(*document, u"w:titlePg").size(), 1u);
  const Node* body = Body(*document);
  ASSERT_TRUE(body);
  EXPECT_EQ(Children(*body).back()->qualifiedName, u"w:sectPr");
}

}  // namespace
