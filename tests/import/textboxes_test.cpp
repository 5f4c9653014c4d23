// Text boxes: w:txbxContent kept as markup on the current item, and the kept markup
// imported after its story as the item's own story: its blocks go to the item, which
// becomes a text frame; groups are walked, dropped items lose only their markup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/objects.h"
#include "hostdoc/records.h"
#include "import/import.h"
#include "importfixture.h"
#include "linkfixture.h"
#include "packages.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using namespace qo;

const std::u16string kW = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const std::u16string kStrictW = u"http://purl.oclc.org/ooxml/wordprocessingml/main";
const std::u16string kWne = u"http://schemas.microsoft.com/office/word/2006/wordml";

// A text box's content of the paragraphs, in the Transitional namespace.
std::u16string Content(const std::vector<std::u16string>& paragraphs, const std::u16string& ns = kW) {
  std::u16string xml = u"<w:txbxContent xmlns:w=\"" + ns + u"\">";
  for (const auto& p : paragraphs) {
    xml += p.empty() ? u"<w:p/>" : u"<w:p><w:r><w:t>" + p + u"</w:t></w:r></w:p>";
  }
  return xml + u"</w:txbxContent>";
}

// Every character of the item's text-box blocks, closing ones included.
std::u16string FrameText(const CFIShape& item) {
  std::u16string out;
  for (const auto& b : item.textBlocks) {
    if (!b) continue;
    CBlockReader r;
    r.Parse(b->bytes.data, b->bytes.data + b->bytes.size, 1);
    out.append(r.text, r.TextLength() + 1);
  }
  return out;
}

std::shared_ptr<CFIShape> TextBoxItem(const std::u16string& xml, i32 vmlShapeType = 202) {
  auto item = std::make_shared<CFIShape>();
  item->vmlShapeType = vmlShapeType;
  item->level = 1;
  item->left = 0;
  item->right = 4000;
  item->bottom = 2000;
  item->textBoxXml = xml;
  item->flags |= item_flag::kHasTextBoxXml | item_flag::kDrawingML | item_flag::kFloating;
  return item;
}

struct TextBoxes {
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  BlockList blocks;

  TextBoxes() {
    imp.CreateCaptureWriter();
    imp.SetCaptureSink(&imp);
    blocks.push_back(MakeTBlock(0, 1, 0));
  }
  // The items of one block of a closed story, imported as text boxes of the kind.
  void Import(const std::vector<std::shared_ptr<CFIShape>>& items, u32 kind = kStoryTextBoxMain) {
    blocks[0]->items = items;
    imp.ImportTextBoxStories(kind, blocks);
  }
  // The fragment parsed with the text-box child handler as its root handler.
  void Capture(const std::u16string& xml) {
    imp.BeginParse(import_pass::kStory, SaxReadingCore::AsChildHandler(&CImport::OnTextBoxChild));
    imp.ParseWithSaxReader(xml);
  }
};

TEST(TextBoxCapture, TheContentBecomesTheCurrentItemsMarkupInTheMainStoryAndHeaders) {
  struct Case {
    const char* name;
    std::u16string xml;
    u32 storyKind;
    bool kept;
  };
  const Case cases[] = {
      {"Transitional, main story", Content({u"One"}), kStoryMain, true},
      {"Strict, header or footer", Content({u"One"}, kStrictW), kStoryHeaderFooter, true},
      {"the 2006 wordml namespace", Content({u"One"}, kWne), kStoryMain, true},
      {"another element is not kept", u"<w:p xmlns:w=\"" + kW + u"\"/>", kStoryMain, false},
      {"another namespace is not kept", u"<x:txbxContent xmlns:x=\"urn:other\"/>", kStoryMain, false},
      {"a footnote keeps none", Content({u"One"}), kStoryNote, false},
      {"a text box's own story, for its frame", Content({u"One"}), kStoryTextBoxMain, true},
      {"a header text box's own story, for its frame", Content({u"One"}), kStoryTextBoxHeaderFooter, true},
      {"a comment keeps none", Content({u"One"}), kStoryComment, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBoxes t;
    CFIShape item;
    t.imp.currentShape = &item;
    t.imp.storyKind = c.storyKind;
    t.Capture(c.xml);
    EXPECT_EQ((item.flags & item_flag::kHasTextBoxXml) != 0, c.kept);
    if (!c.kept) {
      EXPECT_TRUE(item.textBoxXml.empty());
      continue;
    }
    // The markup is the element whole, with the declarations in scope.
    EXPECT_NE(item.textBoxXml.find(u"<w:txbxContent"), std::u16string::npos);
    EXPECT_NE(item.textBoxXml.find(u"xmlns:w="), std::u16string::npos);
    EXPECT_NE(item.textBoxXml.find(u"<w:t>One</w:t>"), std::u16string::npos);
  }
}

TEST(TextBoxCapture, WithoutACurrentItemNothingIsKeptAndTheParseGoesOn) {
  TextBoxes t;
  t.imp.storyKind = kStoryMain;
  EXPECT_NO_THROW(t.Capture(Content({u"One"})));
}

TEST(TextBoxStories, ATextBoxsTextBecomesItsFramesStory) {
  TextBoxes t;
  t.imp.storyKind = kStoryMain;
  t.imp.currentSectionIndex = 0;
  auto item = TextBoxItem(Content({u"First line", u"Second"}));
  t.Import({item});
  EXPECT_EQ(FrameText(*item), std::u16string(u"First line\nSecond") + u'\0');
  EXPECT_EQ(item->hostKind, host_kind::kTextFrame);
  EXPECT_TRUE(item->docData) << "the frame has its document data";
  EXPECT_TRUE(item->textBoxXml.empty());
  EXPECT_EQ(item->flags & item_flag::kHasTextBoxXml, 0u);
  EXPECT_EQ(t.imp.storyKind, kStoryMain) << "the story kind comes back";
  EXPECT_EQ(t.imp.textFrameShape, nullptr);
  EXPECT_FALSE(t.imp.story) << "the text-box story is closed";
}

TEST(TextBoxStories, ATextBoxsEditableRangesGoToItsFramesDocumentData) {
  TextBoxes t;
  auto item = TextBoxItem(u"<w:txbxContent xmlns:w=\"" + kW +
                          u"\"><w:p><w:r><w:t>ab</w:t></w:r><w:permStart w:id=\"1\" w:ed=\"ann\"/><w:r><w:t>cd</w:t>"
                          u"</w:r><w:permEnd w:id=\"1\"/></w:p></w:txbxContent>");
  t.Import({item});
  ASSERT_TRUE(item->docData);
  EXPECT_EQ(item->docData->ranges.size(), 1u);
  EXPECT_TRUE(t.imp.assembly.docData.ranges.empty()) << "not the main story's";
}

TEST(TextBoxStories, AHeaderTextBoxKeepsTheHeadersSection) {
  TextBoxes t;
  t.imp.storyKind = kStoryHeaderFooter;
  t.imp.currentSectionIndex = 1;
  auto item = TextBoxItem(Content({u"Header box"}));
  item->sectionIndex = 0;
  t.Import({item}, kStoryTextBoxHeaderFooter);
  EXPECT_EQ(FrameText(*item), std::u16string(u"Header box") + u'\0');
  EXPECT_EQ(t.imp.storyKind, kStoryHeaderFooter);
  EXPECT_EQ(t.imp.currentSectionIndex, 1u) << "the header's next part flushes into its own section";
}

TEST(TextBoxStories, GroupsAreWalkedInOrderAndDroppedItemsLoseOnlyTheirMarkup) {
  TextBoxes t;
  auto group = std::make_shared<CFIShape>();
  group->flags |= item_flag::kGroup;
  group->textBoxXml = Content({u"group's own"});
  group->flags |= item_flag::kHasTextBoxXml;
  auto first = TextBoxItem(Content({u"A"}));
  auto dropped = TextBoxItem(Content({u"gone"}));
  dropped->flags |= item_flag::kDropped;
  auto inner = std::make_shared<CFIShape>();
  inner->flags |= item_flag::kGroup;
  auto second = TextBoxItem(Content({u"B"}));
  CFIShape::AddChild(*inner, second);
  CFIShape::AddChild(*group, first);
  group->children.push_back(nullptr);  // an empty entry is passed over
  CFIShape::AddChild(*group, dropped);
  CFIShape::AddChild(*group, inner);
  auto droppedTop = TextBoxItem(Content({u"also gone"}));
  droppedTop->flags |= item_flag::kDropped;
  t.Import({group, droppedTop});

  EXPECT_EQ(FrameText(*first), std::u16string(u"A") + u'\0');
  EXPECT_EQ(FrameText(*second), std::u16string(u"B") + u'\0') << "a group inside a group";
  for (const CFIShape* s : {group.get(), dropped.get(), droppedTop.get(), inner.get()}) {
    EXPECT_TRUE(s->textBlocks.empty());
    EXPECT_TRUE(s->textBoxXml.empty());
    EXPECT_EQ(s->flags & item_flag::kHasTextBoxXml, 0u);
  }
  EXPECT_EQ(first->hostKind, host_kind::kTextFrame);
  EXPECT_EQ(dropped->hostKind, 0u);
}

TEST(TextBoxStories, AnEmptyStoryStaysOnlyOnShapesThatShowABox) {
  struct Case {
    i32 vmlShapeType;
    bool kept;
  };
  const Case cases[] = {{1, true}, {24, true}, {202, true}, {3, false}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vmlShapeType);
    TextBoxes t;
    auto item = TextBoxItem(Content({u""}), c.vmlShapeType);
    t.Import({item});
    EXPECT_EQ(item->textBlocks.size(), c.kept ? 1u : 0u);
    EXPECT_EQ(item->hostKind, c.kept ? host_kind::kTextFrame : 0u);
  }
}

TEST(TextBoxStories, MarkupWhoseRootIsNoTextBoxContentIsMalformed) {
  TextBoxes t;
  auto item = TextBoxItem(u"<w:body xmlns:w=\"" + kW + u"\"><w:p/></w:body>");
  try {
    t.Import({item});
    ADD_FAILURE() << "no failure";
  } catch (const qo::exception& e) {
    EXPECT_EQ(e.code, qo::kResultCorruptData) << "kept markup that is not what was kept";
  }
}

// ---- end to end: packages imported through the entry, host documents verified

const std::string kDrawingNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\"";

std::string Para(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
std::string TextRun(const std::string& text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; }

// A wps:wsp whose w:txbxContent holds the paragraphs given whole.
std::string TextShape(const std::string& paragraphs, bool txBox = true, const std::string& bodyPr = "<wps:bodyPr/>") {
  return std::string("<wps:wsp><wps:cNvSpPr") + (txBox ? " txBox=\"1\"" : "") +
         "/><wps:spPr/><wps:txbx><w:txbxContent>" + paragraphs + "</w:txbxContent></wps:txbx>" + bodyPr + "</wps:wsp>";
}
std::string GroupOf(const std::string& members) {
  return "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr/>" + members + "</wpg:wgp>";
}
std::string CanvasOf(const std::string& members) { return "<wpc:wpc><wpc:bg/>" + members + "</wpc:wpc>"; }

// A run with a floating w:drawing of the graphic; its declarations on the drawing, so
// that any part may hold it.
std::string FloatingDrawing(const std::string& uriName, const std::string& graphic) {
  return "<w:r><w:drawing" + kDrawingNs +
         "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\""
         " behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
         "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
         "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
         "<wp:extent cx=\"914400\" cy=\"457200\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"Box\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/" +
         uriName + "\">" + graphic + "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}
std::string FloatingShape(const std::string& shape) { return FloatingDrawing("wordprocessingShape", shape); }

// A text frame of the host document: its own document's text (each block's characters,
// the closing one included), its block count and inner margins.
struct HostFrame {
  std::u16string text;
  uint32_t blocks = 0;
  uint16_t margins[4] = {};
};

HostFrame ReadFrameDocument(const uint8_t* p, uint32_t size) {
  HostFrame f;
  HostDocView view;
  ReadHostDocument(p, size, view, kResultBadInput, HostDocForm::kFrame);
  for (size_t at : view.blocks) {
    CBlockReader r;
    r.Parse(p + at, p + size, 0);
    f.text.append(r.text, r.TextLength() + 1);
  }
  f.blocks = view.blockCount;
  const uint8_t* data = p + view.docDataOffset + 4;
  for (size_t k = 0; k < 4; ++k) f.margins[k] = LoadU16(data + doc_data::kMargins + 2 * k);
  return f;
}

// The text frames written as frame records: of the main story's blocks, or of the
// sections' header and footer blocks.
std::vector<HostFrame> FrameRecords(const std::vector<uint8_t>& doc, bool headersAndFooters = false) {
  std::vector<HostFrame> out;
  HostDocView view;
  ReadHostDocument(doc.data(), doc.size(), view);
  std::vector<size_t> blocks = view.blocks;
  if (headersAndFooters) {
    blocks.clear();
    for (const auto& s : view.sections) {
      for (const auto& part : s.parts) {
        if (part.kind == SectionPartKind::kBlock) blocks.push_back(part.offset);
      }
    }
  }
  for (size_t at : blocks) {
    CBlockReader r;
    r.Parse(doc.data() + at, doc.data() + doc.size(), 0);
    const uint8_t* p = r.Section(kSecFrames);
    for (uint32_t i = 0; i < r.frameCount; ++i) {
      const uint32_t length = LoadU32(p + block_frame::kDataLength);
      if (LoadU16(p + block_frame::kKind) == host_kind::kTextFrame)
        out.push_back(ReadFrameDocument(p + block_frame::kHeadSize, length));
      p += block_frame::kHeadSize + length;
    }
  }
  return out;
}

std::string FrameTexts(const std::vector<HostFrame>& frames) {
  std::string out;
  for (const auto& f : frames) {
    if (!out.empty()) out += " | ";
    out += Shown(f.text);
  }
  return out;
}

std::u16string Closed(const std::u16string& text) { return text + u'\0'; }

TEST(TextBoxImport, TheTextOfEachTextBoxIsItsFramesStory) {
  struct Case {
    const char* name;
    std::string drawing;
    std::vector<std::u16string> frames;  // each frame's text, in order
    uint32_t blocks;                     // of the first frame's document
  };
  const std::string one = Para(TextRun("Inside"));
  // A floating text box of one paragraph: the text, then the inner drawing.
  const auto Box = [](const std::string& text, const std::string& inner) {
    return FloatingShape(TextShape(Para(TextRun(text) + inner)));
  };
  const Case cases[] = {
      {"a text box", FloatingShape(TextShape(one)), {Closed(u"Inside")}, 1},
      {"a shape with text but no txBox keeps it", FloatingShape(TextShape(one, false)), {Closed(u"Inside")}, 1},
      {"two paragraphs", FloatingShape(TextShape(Para(TextRun("One")) + Para(TextRun("Two")))), {Closed(u"One\nTwo")}, 1},
      {"two text boxes of a floating group, in its order",
       FloatingDrawing("wordprocessingGroup", GroupOf(TextShape(Para(TextRun("A"))) + TextShape(Para(TextRun("B"))))),
       {Closed(u"A"), Closed(u"B")}, 1},
      {"a text box of a canvas", FloatingDrawing("wordprocessingCanvas", CanvasOf(TextShape(one))), {Closed(u"Inside")}, 1},
      // Nothing places a frame's own objects: an inner box's paragraphs follow the
      // outer box's, as blocks of the outer frame's document.
      {"a text box inside a text box",
       FloatingShape(TextShape(Para(TextRun("Out1") + FloatingShape(TextShape(Para(TextRun("Inner"))))) + Para(TextRun("Out2")))),
       {Closed(u"Out1\nOut2") + Closed(u"Inner")}, 2},
      {"three levels, outer first", Box("Out", Box("Mid", Box("In", ""))), {Closed(u"Out") + Closed(u"Mid") + Closed(u"In")}, 3},
      {"an inner box in a group",
       Box("Out", FloatingDrawing("wordprocessingGroup", GroupOf(TextShape(Para(TextRun("G")))))),
       {Closed(u"Out") + Closed(u"G")}, 2},
      {"an inner box of an empty paragraph adds nothing",
       FloatingShape(TextShape(Para(TextRun("Out") + FloatingShape(TextShape("<w:p/>"))))), {Closed(u"Out")}, 1},
      {"an outer box of an empty paragraph keeps the inner text",
       FloatingShape(TextShape(Para(FloatingShape(TextShape(Para(TextRun("Inner"))))))), {Closed(u"") + Closed(u"Inner")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = ImportBlock(Package(Document(Para(TextRun("a") + c.drawing))));
    ASSERT_EQ(r.code, 0);
    const std::vector<HostFrame> frames = FrameRecords(r.doc);
    ASSERT_EQ(frames.size(), c.frames.size()) << FrameTexts(frames);
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(Shown(frames[i].text), Shown(c.frames[i]));
    EXPECT_EQ(frames[0].blocks, c.blocks);
    EXPECT_EQ(Shown(ReadMainStory(r.doc).text), Shown(std::u16string(u"a\n") + u'\0')) << "none in the main text";
  }
}

TEST(TextBoxImport, AHeaderTextBoxIsAFrameOfTheHeader) {
  HeaderFooterParts parts;
  parts.header = Para(TextRun("H") + FloatingShape(TextShape(Para(TextRun("In the header")))));
  parts.footer = Para(TextRun("F"));
  const ImportResult r = ImportBlock(HeaderFooterPackage(Para(TextRun("Body")), parts));
  ASSERT_EQ(r.code, 0);
  const std::vector<HostFrame> frames = FrameRecords(r.doc, true);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(Shown(frames[0].text), Shown(Closed(u"In the header")));
  EXPECT_TRUE(FrameRecords(r.doc).empty()) << "the main story has none";
}

// The body's insets are EMUs (635 a twip); the frame's document keeps them as margins.
TEST(TextBoxImport, TheBodysInsetsAreTheFramesMargins) {
  struct Case {
    const char* name;
    std::string bodyPr;
    uint16_t margins[4];  // left, top, right, bottom
  };
  const Case cases[] = {
      {"the defaults", "<wps:bodyPr/>", {144, 72, 144, 72}},
      {"all four", "<wps:bodyPr lIns=\"127000\" tIns=\"63500\" rIns=\"0\" bIns=\"254000\"/>", {200, 100, 0, 400}},
      {"a negative inset is none", "<wps:bodyPr lIns=\"-127000\"/>", {0, 72, 144, 72}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = ImportBlock(Package(Document(Para(FloatingShape(TextShape(Para(TextRun("x")), true, c.bodyPr))))));
    ASSERT_EQ(r.code, 0);
    const std::vector<HostFrame> frames = FrameRecords(r.doc);
    ASSERT_EQ(frames.size(), 1u);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(frames[0].margins[k], c.margins[k]) << k;
  }
}

}  // namespace
}  // namespace zvtest
