// v:textbox: a text frame of its own under w:pict or w:object, or the text of the shape
// that holds it; its insets and inset mode, and w:txbxContent kept as the item's markup
// in the namespaces a text box's content may have.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hostdoc/objects.h"
#include "hostdoc/story.h"
#include "import/import.h"
#include "tests/import/linkfixture.h"
#include "tests/import/vmlfragment.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using namespace qo;

const std::u16string kVmlNs =
    u" xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";
const std::u16string kW = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const std::u16string kStrictW = u"http://purl.oclc.org/ooxml/wordprocessingml/main";
const std::u16string kWne = u"http://schemas.microsoft.com/office/word/2006/wordml";

std::u16string TextBox(const std::u16string& attributes, const std::u16string& children = u"") {
  return u"<v:textbox" + kVmlNs + u" " + attributes + u">" + children + u"</v:textbox>";
}

// The fragment reader hands on elements only, so each paragraph carries its text as a
// style name.
std::u16string Content(const std::u16string& text, const std::u16string& ns = kW, const std::u16string& inner = u"") {
  return u"<w:txbxContent xmlns:w=\"" + ns + u"\"><w:p><w:pPr><w:pStyle w:val=\"" + text + u"\"/></w:pPr>" + inner +
         u"</w:p></w:txbxContent>";
}

// The captured markup's root, after its declaration, is the content element.
bool RootIsContent(const std::u16string& xml) {
  const size_t end = xml.find(u"?>");
  return end != std::u16string::npos && xml.compare(end + 2, 14, u"<w:txbxContent") == 0;
}

bool Holds(const std::u16string& xml, const std::u16string& text) {
  return xml.find(u"w:val=\"" + text + u"\"") != std::u16string::npos;
}

// An import reading the v:textbox of a shape: a main-story item of 2000 x 1000 twips with
// its object record is current. Its insets start at 1 so that a reset shows.
struct ShapeTextBox {
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  std::shared_ptr<CFIShape> item = std::make_shared<CFIShape>();

  explicit ShapeTextBox(u32 storyKind = kStoryMain) {
    imp.SetCaptureSink(&imp);
    item->level = 1;
    item->vmlShapeType = 1;
    item->right = 2000;
    item->bottom = 1000;
    item->insetLeft = item->insetTop = item->insetRight = item->insetBottom = 1;
    item->object = std::make_shared<CObject>();
    item->storyKind = storyKind;
    imp.storyKind = storyKind;
    imp.currentShape = item.get();
    imp.currentObject = item->object.get();
  }
  void Read(const std::u16string& xml) {
    EXPECT_EQ(ParseFragment(imp, xml, [](CImport& i) { i.OnVmlTextBox(false); }), S_OK);
  }
  std::string Insets() const {
    return std::to_string(item->insetLeft) + " " + std::to_string(item->insetTop) + " " +
           std::to_string(item->insetRight) + " " + std::to_string(item->insetBottom);
  }
  bool HasMarkup() const { return (item->flags & item_flag::kHasTextBoxXml) != 0; }
};

TEST(VmlTextBox, InsetsAreUpToFourLengthsWithDefaultsForEmptyPlaces) {
  struct Case {
    const char* name;
    std::u16string attributes;
    std::string insets;
  };
  const Case cases[] = {
      {"no inset attribute leaves the insets", u"", "1 1 1 1"},
      {"an empty inset gives the defaults", u"inset=\"\"", "144 72 144 72"},
      {"an empty place keeps its default", u"inset=\"0,,0\"", "0 72 0 72"},
      {"four lengths, a fifth is not read", u"inset=\"1pt,2pt,3pt,4pt,5pt\"", "20 40 60 80"},
      {"the last place alone", u"inset=\"1pt,,,4pt\"", "20 72 144 80"},
      {"a negative length is 0", u"inset=\"-1pt\"", "0 72 144 72"},
      {"blanks separate as commas do", u"inset=\"0.1in 0.2in\"", "144 288 144 72"},
      {"blanks before a length are skipped", u"inset=\"  1pt,  2pt\"", "20 40 144 72"},
      {"a number without a unit is 0", u"inset=\"5\"", "0 72 144 72"},
      {"a length that does not parse is 0", u"inset=\"wide,2pt\"", "0 40 144 72"},
      {"any inset mode but custom sets all four to 0", u"o:insetmode=\"auto\"", "0 0 0 0"},
      {"the custom mode keeps them", u"o:insetmode=\"custom\"", "1 1 1 1"},
      {"modes are compared exactly", u"o:insetmode=\"Custom\"", "0 0 0 0"},
      {"an inset after the mode counts from the defaults", u"o:insetmode=\"auto\" inset=\"1pt\"",
       "20 72 144 72"},
      {"the mode after an inset clears it", u"inset=\"1pt,2pt\" o:insetmode=\"auto\"", "0 0 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeTextBox t;
    t.Read(TextBox(c.attributes));
    EXPECT_EQ(t.Insets(), c.insets);
  }
}

TEST(VmlTextBox, PixelInsetsUseTheVerticalDotsPerInch) {
  ShapeTextBox t;
  t.imp.assembly.dpiX = 96;
  t.imp.assembly.dpiY = 120;
  t.Read(TextBox(u"inset=\"12px,12px,24px,6px\""));
  EXPECT_EQ(t.Insets(), "144 144 288 72");
}

TEST(VmlTextBox, TheContentIsKeptAsTheShapesMarkup) {
  struct Case {
    const char* name;
    std::u16string children;
    bool kept;
  };
  const Case cases[] = {
      {"Transitional", Content(u"One"), true},
      {"Strict", Content(u"One", kStrictW), true},
      {"the 2006 wordml namespace", Content(u"One", kWne), true},
      {"another namespace", Content(u"One", u"urn:other"), false},
      {"another element", u"<w:p xmlns:w=\"" + kW + u"\"><w:pPr><w:pStyle w:val=\"One\"/></w:pPr></w:p>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeTextBox t;
    t.Read(TextBox(u"", c.children));
    ASSERT_EQ(t.HasMarkup(), c.kept);
    if (!c.kept) {
      EXPECT_TRUE(t.item->textBoxXml.empty());
      continue;
    }
    EXPECT_TRUE(RootIsContent(t.item->textBoxXml)) << Shown(t.item->textBoxXml);
    EXPECT_TRUE(Holds(t.item->textBoxXml, u"One"));
  }
}

TEST(VmlTextBox, ANestedTextBoxStaysInsideTheCapturedContent) {
  ShapeTextBox t;
  const std::u16string inner = u"<w:r><w:pict><v:rect><v:textbox>" + Content(u"Inner") +
                               u"</v:textbox></v:rect></w:pict></w:r>";
  t.Read(TextBox(u"", Content(u"Outer", kW, inner)));
  ASSERT_TRUE(t.HasMarkup());
  const std::u16string& xml = t.item->textBoxXml;
  EXPECT_TRUE(RootIsContent(xml));
  EXPECT_TRUE(Holds(xml, u"Outer")) << "the outer content, not the inner one alone";
  EXPECT_TRUE(Holds(xml, u"Inner"));
}

TEST(VmlTextBox, WhichShapesTakeText) {
  struct Case {
    const char* name;
    u32 hostKind;
    i32 vmlShapeType;
    u32 flags;
    u32 storyKind;
    bool read;          // insets and markup taken
    u32 resultingKind;  // of item and object
  };
  const Case cases[] = {
      {"a rectangle", 0, 1, 0, kStoryMain, true, 0},
      {"a text-box shape becomes a text frame", 0, 202, 0, kStoryMain, true, host_kind::kTextFrame},
      {"a picture shows no text", host_kind::kPicture, 75, 0, kStoryMain, false, host_kind::kPicture},
      {"a group takes none", 0, 0, item_flag::kGroup, kStoryMain, false, 0},
      {"a shape keeps the first text it is given", 0, 202, item_flag::kHasTextBoxXml, kStoryMain, false, 0},
      {"in a header", 0, 1, 0, kStoryHeaderFooter, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeTextBox t(c.storyKind);
    t.item->hostKind = t.item->object->hostKind = c.hostKind;
    t.item->vmlShapeType = c.vmlShapeType;
    t.item->flags |= c.flags;
    const bool hadMarkup = (c.flags & item_flag::kHasTextBoxXml) != 0;
    if (hadMarkup) t.item->textBoxXml = u"<w:txbxContent/>";
    t.Read(TextBox(u"inset=\"0,0,0,0\"", Content(u"One")));
    EXPECT_EQ(t.Insets(), c.read ? "0 0 0 0" : "1 1 1 1");
    EXPECT_EQ(t.item->hostKind, c.resultingKind);
    EXPECT_EQ(t.item->object->hostKind, c.resultingKind);
    if (hadMarkup) {
      EXPECT_EQ(t.item->textBoxXml, u"<w:txbxContent/>");
    } else {
      EXPECT_EQ(t.HasMarkup(), c.read);
    }
  }
}

TEST(VmlTextBox, WithoutACurrentItemNothingIsReadAndTheParseGoesOn) {
  ShapeTextBox t;
  t.imp.currentShape = nullptr;
  t.imp.currentObject = nullptr;
  t.Read(TextBox(u"inset=\"0\" id=\"box\"", Content(u"One")));
  EXPECT_FALSE(t.HasMarkup());
  EXPECT_EQ(t.Insets(), "1 1 1 1");
  EXPECT_EQ(t.imp.assembly.objectNames.Find(u"box"), 0u);
}

TEST(VmlTextBox, NotesAndCommentsKeepNoMarkup) {
  for (u32 storyKind : {kStoryNote, kStoryComment}) {
    SCOPED_TRACE(storyKind);
    ShapeTextBox t(storyKind);
    t.Read(TextBox(u"", Content(u"One")));
    EXPECT_FALSE(t.HasMarkup());
  }
}

TEST(VmlTextBox, TheIdNamesTheItemAgain) {
  ShapeTextBox t;
  t.item->nameId = t.imp.assembly.objectNames.Intern(u"Shape 1");
  t.item->flags |= item_flag::kNameRegistered | item_flag::kNameTested;
  t.Read(TextBox(u"id=\"Text Box 2\""));
  EXPECT_EQ(t.imp.assembly.objectNames.GetString(t.item->nameId), u"Text Box 2");
  EXPECT_TRUE(t.item->flags & item_flag::kNameTested) << "tested again, and kept";
  EXPECT_FALSE(t.item->flags & item_flag::kNameRegistered);
  EXPECT_FALSE(t.item->flags & item_flag::kDropped);

  ShapeTextBox ignored;
  ignored.Read(TextBox(u"id=\"_zv_ignore\"", Content(u"One")));
  EXPECT_TRUE(ignored.item->flags & item_flag::kDropped) << "the ignore marker drops the shape";
  EXPECT_FALSE(ignored.HasMarkup()) << "a dropped shape's text is not read";
}

// A v:textbox of its own makes a text frame item; its size is the VML size rule's.
TEST(VmlTextBox, ATopLevelTextBoxIsATextFrameOfItsOwn) {
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  imp.SetCaptureSink(&imp);
  imp.storyKind = kStoryMain;
  EXPECT_EQ(ParseFragment(imp,
                          TextBox(u"id=\"Frame\" inset=\"1pt,2pt,3pt,4pt\" style=\"width:100pt;height:50pt\"",
                                  Content(u"Framed")),
                          [](CImport& i) { i.OnVmlTextBox(true); }),
            S_OK);
  const std::shared_ptr<CFIShape> item = imp.topShape;
  ASSERT_TRUE(item);
  EXPECT_EQ(item->hostKind, host_kind::kTextFrame);
  ASSERT_TRUE(item->object);
  EXPECT_EQ(item->object->hostKind, host_kind::kTextFrame);
  EXPECT_EQ(item->vmlShapeType, 202);
  EXPECT_TRUE(item->flags & item_flag::kFloating);
  EXPECT_EQ(item->level, 1);
  EXPECT_EQ(imp.assembly.objectNames.GetString(item->nameId), u"Frame");
  EXPECT_EQ(item->insetLeft, 20);
  EXPECT_EQ(item->insetBottom, 80);
  EXPECT_GE(item->vertRelation, 0) << "placement defaults";
  ASSERT_TRUE(item->flags & item_flag::kHasTextBoxXml);
  EXPECT_TRUE(Holds(item->textBoxXml, u"Framed"));
  EXPECT_EQ(imp.currentShape, nullptr) << "the end made the parent current";
}

}  // namespace
}  // namespace zvtest
