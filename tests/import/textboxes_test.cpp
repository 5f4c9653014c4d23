// Text boxes: w:txbxContent kept as markup on the current item, and the kept markup
// imported after its story as the item's own story: its blocks go to the item, which
// becomes a text frame; groups are walked, dropped items lose only their markup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/objects.h"
#include "import/import.h"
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
      {"a text box's own story keeps none", Content({u"One"}), kStoryTextBoxMain, false},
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

}  // namespace
}  // namespace zvtest
