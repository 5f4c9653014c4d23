// The story object lists as the story writer takes their records: the dispatch of one
// record, object marks (skipped ones too), paragraph-list records at and inside their
// paragraphs, and header and footer stories that share one list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/export/objectfixtures.h"
#include "tests/export/objectwriting.h"

namespace {

using efx::All;
using efx::Attr;
using efx::Bytes;
using efx::Package;
using efx::Text;
using qo::dom::Node;

// An exporter opened on a document, and a tree of its main part to write into.
struct Opened {
  explicit Opened(const Bytes& d) : doc(d) {
    efx::ExpectValidHostDocument(doc);
    h = efx::ToGlobal(doc);
    exporter = std::make_unique<qo::CExport>(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
    exporter->CreateMainDocumentPart();
    tree = qo::CZelDomTree::Create(exporter->documentPart.get());
  }
  ~Opened() {
    tree.reset();
    exporter.reset();
    ZV_GlobalFree(h);
  }
  Bytes doc;
  ZV_HGLOBAL h = nullptr;
  ZV_HGLOBAL result = nullptr;
  std::unique_ptr<qo::CExport> exporter;
  std::shared_ptr<qo::CZelDomTree> tree;
};

u32 CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const qo::exception& e) {
    return e.code;
  }
  return 0;
}

TEST(StoryObjects, WriteObjectTakesOneRecordAtTheCursor) {
  struct Case {
    const char* name;
    i32 kind;
    bool paragraphList;
  };
  // A bare head keeps its place and writes nothing, from either list; the writers of
  // the other kinds have tests of their own.
  const Case cases[] = {
      {"a bare head", qo::record_kind::kBare, false},
      {"a bare head of the paragraph list", qo::record_kind::kBare, true},
  };
  for (const Case& c : cases) {
    Opened o(efx::SkeletonDoc());
    qo::CExport& e = *o.exporter;
    const u32 list = qo::kObjectListFootnotes;
    const u32 anchor = c.paragraphList ? qo::anchor_kind::kParagraph : qo::anchor_kind::kCharacter;
    owx::File(e, list, {.kind = c.kind, .anchorKind = anchor, .media = u""});
    const u32& cursor = c.paragraphList ? e.paragraphCursor[list] : e.characterCursor[list];

    EXPECT_EQ(e.WriteObject(nullptr, list, c.paragraphList), 0u) << c.name << ": no parent";
    EXPECT_EQ(cursor, 0u) << c.name << ": no parent takes no record";
    EXPECT_EQ(e.WriteObject(&o.tree->root, list, c.paragraphList), 1u) << c.name;
    EXPECT_EQ(cursor, 1u) << c.name;
    EXPECT_EQ(o.tree->root.firstChild, nullptr) << c.name << ": nothing is written";
    EXPECT_EQ(e.WriteObject(&o.tree->root, list, c.paragraphList), 0u) << c.name << ": the list is exhausted";
    EXPECT_EQ(cursor, 1u) << c.name << ": an exhausted list leaves the cursor";
    // The other list of the story and the other stories' lists are untouched.
    EXPECT_EQ(c.paragraphList ? e.characterCursor[list] : e.paragraphCursor[list], 0u) << c.name;
    EXPECT_EQ(e.characterCursor[qo::kObjectListMain] + e.paragraphCursor[qo::kObjectListMain], 0u) << c.name;
  }
  Opened o(efx::SkeletonDoc());
  EXPECT_EQ(CodeOf([&] { o.exporter->WriteObject(&o.tree->root, qo::kObjectListCount, false); }), 9u)
      << "a list beyond the three";
}

TEST(StoryObjects, ANestedExporterReadsItsFramesLists) {
  Opened o(efx::SkeletonDoc());
  const Bytes frameDoc = fx::Doc({fx::TemplateBlock()});
  qo::CEFrame frame;
  frame.document = frameDoc.data();
  frame.documentSize = frameDoc.size();
  frame.characterObjects.push_back(qo::ObjectPtr(new qo::CEObjectHead));
  owx::File(*o.exporter, qo::kObjectListMain, {.kind = qo::record_kind::kBare, .media = u""});
  qo::CExport nested(o.exporter.get(), &frame, 0);
  EXPECT_EQ(nested.WriteObject(&o.tree->root, qo::kObjectListMain, false), 1u);
  EXPECT_EQ(nested.WriteObject(&o.tree->root, qo::kObjectListMain, false), 0u) << "the frame holds one record";
  EXPECT_EQ(nested.characterCursor[qo::kObjectListMain], 1u);
  EXPECT_EQ(o.exporter->characterCursor[qo::kObjectListMain], 0u) << "the parent's list is its own";
  EXPECT_EQ(nested.WriteObject(&o.tree->root, qo::kObjectListMain, true), 0u) << "a frame's paragraph list is empty";
}

// The runs of each paragraph: "t:text", or "[name]" for a drawing by its docPr name.
std::vector<std::string> Paragraphs(const Node& part) {
  std::vector<std::string> out;
  for (const Node* p : All(part, u"w:p")) {
    std::string s;
    for (const Node* r : All(*p, u"w:r")) {
      const auto docPr = All(*r, u"wp:docPr");
      if (docPr.empty() && owx::RunText(*r).empty()) continue;
      const std::string item = docPr.empty() ? "t:" + owx::RunText(*r) : "[" + Attr(*docPr[0], u"name") + "]";
      s += (s.empty() ? "" : " ") + item;
    }
    out.push_back(s);
  }
  return out;
}

// The run of a check box field (kind 14) around the second of three object marks: the
// field takes its block's closing paragraph mark and goes on into the next block, so it
// stays a legacy form field, whose characters are not written.
Bytes CheckBoxAroundAMark() {
  auto runs = [](std::initializer_list<std::array<u32, 5>> list) {
    efx::W w;
    for (const auto& r : list)
      w.U16(1).U16(r[0]).U16(r[1]).U16(0).U32(qo::kColorAuto).U16(r[2]).U8(static_cast<u8>(r[3])).U8(static_cast<u8>(r[4]))
          .U32(qo::kColorNoBackground);
    return w.b;
  };
  constexpr u32 kCheckBox = 14;
  ofx::ObjectBlock first;
  first.text = u"x\x01" u"\u2612\x01\n";
  first.objects = owx::PictureObjects(2);
  fx::BlockLayout a = ofx::Layout(first);
  a.counts[0] = 2;
  a.sections[qo::kSecRuns] = runs({{{1, 2, 0, 0, 0}}, {{3, 3, 1, 0, kCheckBox}}});
  a.counts[7] = 1;
  a.sections[qo::kSecFieldData] = fx::FieldData(1, kCheckBox, {}, 0x2612 | 0x2610u << 16);
  ofx::ObjectBlock second;
  second.text = u"\x01" u"y";
  second.objects = owx::PictureObjects(1);
  fx::BlockLayout b = ofx::Layout(second);
  b.counts[0] = 2;
  b.sections[qo::kSecRuns] = runs({{{1, 0, 1, 0, 0}}, {{1, 2, 0, 0, 0}}});
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(a), fx::MakeBlock(b)};
  d.docData = efx::NoDocData();
  return fx::MakeDoc(d);
}

TEST(StoryObjects, AMarkWhoseCharactersAreNotWrittenPassesItsRecord) {
  const owx::Written w = owx::ExportWithRecords(CheckBoxAroundAMark(), [](qo::CExport& e) {
    for (const char16_t* name : {u"first", u"second", u"third"}) owx::File(e, qo::kObjectListMain, {.name = name});
  });
  ASSERT_EQ(w.code, 0u);
  auto doc = Package(w.package).Dom("word/document.xml");
  ASSERT_TRUE(doc);
  std::string instructions;
  for (const Node* t : All(*doc, u"w:instrText")) instructions += Text(*t);
  ASSERT_EQ(instructions, " FORMCHECKBOX ") << "the box stays a form field";
  std::vector<std::string> names;
  for (const Node* d : All(*doc, u"wp:docPr")) names.push_back(Attr(*d, u"name"));
  EXPECT_EQ(names, (std::vector<std::string>{"first", "third"}));
}

TEST(StoryObjects, ParagraphListRecordsAtAndInsideTheirParagraphs) {
  // "ab" LF "cd": the paragraphs take the story positions 1..3 and 4..6.
  struct At {
    u32 position;
    std::u16string name;
  };
  struct Case {
    const char* name;
    std::vector<At> records;  // filed in this order, without sorting
    std::vector<std::string> paragraphs;
  };
  const Case cases[] = {
      {"at the second paragraph's start", {{4, u"A"}}, {"t:ab", "[A] t:cd"}},
      {"inside the paragraph", {{5, u"A"}}, {"t:ab", "t:c [A] t:d"}},
      {"at the paragraph mark", {{6, u"A"}}, {"t:ab", "t:cd [A]"}},
      {"two at one position keep their order", {{5, u"A"}, {5, u"B"}}, {"t:ab", "t:c [A] [B] t:d"}},
      {"before the story's first character", {{0, u"A"}}, {"[A] t:ab", "t:cd"}},
      // A stale position does not hold back the record after it.
      {"a stale position after a later one", {{5, u"A"}, {2, u"B"}, {6, u"C"}}, {"t:ab", "t:c [A] [B] t:d [C]"}},
      {"beyond the story", {{2, u"A"}, {40, u"B"}}, {"t:a [A] t:b", "t:cd"}},
  };
  for (const Case& c : cases) {
    const owx::Written w = owx::ExportWithRecords(owx::ParagraphsDoc(u"ab\ncd"), [&](qo::CExport& e) {
      for (const At& a : c.records) {
        e.paragraphObjects[qo::kObjectListMain].push_back(
            owx::Make(e, {.anchorKind = qo::anchor_kind::kParagraph, .position = a.position, .name = a.name}));
      }
    });
    ASSERT_EQ(w.code, 0u) << c.name;
    auto doc = Package(w.package).Dom("word/document.xml");
    ASSERT_TRUE(doc) << c.name;
    const auto paragraphs = Paragraphs(*doc);
    EXPECT_EQ(paragraphs, c.paragraphs) << c.name;
  }
}

TEST(StoryObjects, HeaderAndFooterStoriesTakeOnlyTheirOwnRecords) {
  sfx::Rec section;
  ofx::ObjectBlock header;
  header.text = u"h\x01";
  header.objects = owx::PictureObjects(1);
  ofx::ObjectBlock footer;
  footer.text = u"\x01" u"f";
  footer.objects = owx::PictureObjects(1);
  ofx::AddStory(section, ofx::story_bit::kDefaultHeader, ofx::MakeObjectBlock(header));
  ofx::AddStory(section, ofx::story_bit::kDefaultFooter, ofx::MakeObjectBlock(footer));
  const Bytes doc = sfx::Doc({section}, efx::ParagraphBlock(u"b"));
  const owx::Written w = owx::ExportWithRecords(doc, [](qo::CExport& e) {
    i32 headerSlot = -1, footerSlot = -1;
    for (u32 k = 0; k < qo::slot::kCount; ++k) {
      if (!e.sections[0].slots[k].story) continue;
      (qo::kSlotIsFooter[k] ? footerSlot : headerSlot) = static_cast<i32>(k);
    }
    ASSERT_GE(headerSlot, 0);
    ASSERT_GE(footerSlot, 0);
    ASSERT_LT(headerSlot, footerSlot) << "the header's records come first";
    const u32 list = qo::kObjectListHeaderFooter;
    const u32 paragraph = qo::anchor_kind::kPage;
    // The header has one mark but two records, and an item its story never reaches.
    owx::File(e, list, {.section = 1, .slot = headerSlot, .name = u"H1"});
    owx::File(e, list, {.section = 1, .slot = headerSlot, .name = u"H2"});
    auto& items = e.paragraphObjects[list];
    items.push_back(owx::Make(e, {.anchorKind = paragraph, .position = 90, .section = 1, .slot = headerSlot, .name = u"HP"}));
    owx::File(e, list, {.section = 1, .slot = footerSlot, .name = u"F1"});
    // The footer's item after the header's, as the collection orders the slots.
    items.push_back(owx::Make(e, {.anchorKind = paragraph, .position = 1, .section = 1, .slot = footerSlot, .name = u"FP"}));
  });
  ASSERT_EQ(w.code, 0u);
  const Package p(w.package);
  std::vector<std::string> parts;
  for (const std::string& name : p.Names())
    if (name.rfind("word/header", 0) == 0 || name.rfind("word/footer", 0) == 0)
      if (name.find("_rels") == std::string::npos) parts.push_back(name + ": " + Paragraphs(*p.Dom(name))[0]);
  EXPECT_EQ(parts, (std::vector<std::string>{"word/footer0001.xml: [FP] [F1] t:f", "word/header0001.xml: t:h [H1]"}));
}

TEST(StoryObjects, TheDocumentFrameIsWrittenOnceAndReset) {
  const Bytes frameDoc = fx::Doc({fx::TemplateBlock()});
  bool reset = false;
  const owx::Written w = owx::ExportWithRecords(
      owx::ParagraphsDoc(u"a\nb"),
      [&](qo::CExport& e) {
        e.documentFrame.isDocumentFrame = 1;
        e.documentFrame.anchorKind = qo::anchor_kind::kParagraph;
        e.documentFrame.document = frameDoc.data();
        e.documentFrame.documentSize = frameDoc.size();
        e.documentFrame.characterObjects.push_back(qo::ObjectPtr(new qo::CEObjectHead));
      },
      [&](qo::CExport& e) {
        const qo::CEFrame& f = e.documentFrame;
        reset = f.document == nullptr && f.anchorKind == qo::anchor_kind::kCharacter && f.characterObjects.empty() &&
                f.isDocumentFrame == 1 && f.insetLeft == 144 && f.insetTop == 72 && f.fillColor == 0x40000000;
      });
  ASSERT_EQ(w.code, 0u);
  EXPECT_TRUE(reset) << "emptied to its defaults, still marked as the document frame";
}

}  // namespace
