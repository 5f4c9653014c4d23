// Written parts built through the tree: indentation, inline text, dropped empty elements,
// root declarations, the backward id search and the number text of attributes.
#include "markup/domtree.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "foundation/errors.h"
#include "foundation/vocabulary/vocabulary.h"

namespace qo {
namespace {

// Ends in CR LF, while the lines inside an indented document end in LF. As a plain pointer it can
// only be joined to a std::string, which is why the expected text after it is put in parentheses
// or the constant is wrapped first.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr u32 kWRows[] = {kNsW};

// Starts a tree whose root is w:document with the single declaration for w and no mc:Ignorable.
// The tests below append to its root.
std::shared_ptr<CZelDomTree> NewDocumentTree() {
  auto tree = CZelDomTree::Create(nullptr);
  BeginPartRoot(*tree, ElementRow(u"document"), u"w", NamespaceTable[kNsW].uri, kWRows, nullptr);
  return tree;
}

// Finishes the tree before writing it, so a test has to build everything first and call this last.
std::string Saved(CZelDomTree& tree) {
  tree.Finish();
  std::string out;
  SaveDomToStream(tree, out);
  return out;
}

// Each level adds one tab, the root having none. An element with children puts its end tag on a
// line of its own, and one without is written as a self-closing tag.
TEST(DomTree, IndentsNestedElements) {
  auto tree = NewDocumentTree();
  DomNode* body = AppendElement(&tree->root, ElementRow(u"body"), u"w", nullptr);
  AppendElement(body, ElementRow(u"p"), u"w", nullptr);
  AppendElement(&tree->root, ElementRow(u"sectPr"), u"w", nullptr);
  EXPECT_EQ(Saved(*tree), kDeclaration + ("<w:document xmlns:w=\"" + kW + "\">\n\t<w:body>\n\t\t<w:p/>\n\t</w:body>" +
                                          "\n\t<w:sectPr/>\n</w:document>\r\n"));
}

// An element holding text gets no line break or tabs inside it, because that white space would
// become part of the text. The '<' is escaped on saving, so the caller passes plain text.
TEST(DomTree, TextStaysInline) {
  auto tree = NewDocumentTree();
  DomNode* t = AppendElement(&tree->root, ElementRow(u"t"), u"w", nullptr);
  AppendText(t, u"a < b");
  DomNode* n = AppendElement(&tree->root, ElementRow(u"id"), u"w", nullptr);
  AppendTextInt(n, -42);
  EXPECT_EQ(Saved(*tree), kDeclaration + ("<w:document xmlns:w=\"" + kW +
                                          "\">\n\t<w:t>a &lt; b</w:t>\n\t<w:id>-42</w:id>\n</w:document>\r\n"));
}

// Content means a child element or text. Attributes do not count: the first rPr has one and is
// dropped all the same, with nullptr returned so that the caller does not go on using the node. A
// kept node is returned as it is.
TEST(DomTree, DiscardIfEmpty) {
  auto tree = NewDocumentTree();
  DomNode* r = AppendElement(&tree->root, ElementRow(u"r"), u"w", nullptr);
  DomNode* empty = AppendElement(r, ElementRow(u"rPr"), u"w", nullptr);
  SetAttribute(*empty->element, u"w:x", u"1");
  EXPECT_EQ(DiscardIfEmpty(empty), nullptr);
  DomNode* full = AppendElement(r, ElementRow(u"rPr"), u"w", nullptr);
  AppendElement(full, ElementRow(u"b"), u"w", nullptr);
  EXPECT_EQ(DiscardIfEmpty(full), full);
  DomNode* withText = AppendElement(r, ElementRow(u"t"), u"w", nullptr);
  AppendText(withText, u"x");
  EXPECT_EQ(DiscardIfEmpty(withText), withText);
  EXPECT_EQ(DiscardIfEmpty(&tree->root), &tree->root);  // no parent
  EXPECT_EQ(DiscardIfEmpty(nullptr), nullptr);
  EXPECT_EQ(Saved(*tree), kDeclaration + ("<w:document xmlns:w=\"" + kW +
                                          "\">\n\t<w:r>\n\t\t<w:rPr>\n\t\t\t<w:b/>\n\t\t</w:rPr>"
                                          "\n\t\t<w:t>x</w:t>\n\t</w:r>\n</w:document>\r\n"));
}

// The cap limits the tabs, not the nesting. Negative depths give no tabs.
TEST(DomTree, IndentationIsCappedAt254Tabs) {
  EXPECT_EQ(IndentTabs(0), 0);
  EXPECT_EQ(IndentTabs(-3), 0);
  EXPECT_EQ(IndentTabs(2), 2);
  EXPECT_EQ(IndentTabs(300), 254);
  auto tree = NewDocumentTree();
  DomNode* node = &tree->root;
  // The loop places sdt elements at depths 1 to 300, so the w:p at 301 and the end tag of its
  // parent at 300 both come out with 254 tabs.
  for (int i = 0; i < 300; ++i) node = AppendElement(node, ElementRow(u"sdt"), u"w", nullptr);
  AppendElement(node, ElementRow(u"p"), u"w", nullptr);  // depth 301
  const std::string saved = Saved(*tree);
  EXPECT_NE(saved.find("\n" + std::string(254, '\t') + "<w:p/>\n" + std::string(254, '\t') + "</w:sdt>"),
            std::string::npos);
  // No run of 255 tabs may occur anywhere, which covers the levels that the search above does not
  // look at.
  EXPECT_EQ(saved.find(std::string(255, '\t')), std::string::npos);
}

// Once body is closed, a later append to it leaves no trace in the output, and body is saved as an
// empty element. All children must therefore be added before CloseElement. A null parent gives a
// null node back.
TEST(DomTree, ElementsAppendedToAClosedParentNeverReachTheDocument) {
  auto tree = NewDocumentTree();
  DomNode* body = AppendElement(&tree->root, ElementRow(u"body"), u"w", nullptr);
  tree->CloseElement(body, true);
  AppendElement(body, ElementRow(u"p"), u"w", nullptr);
  EXPECT_EQ(AppendElement(nullptr, ElementRow(u"p"), u"w", nullptr), nullptr);
  EXPECT_EQ(Saved(*tree), kDeclaration + ("<w:document xmlns:w=\"" + kW + "\">\n\t<w:body/>\n</w:document>\r\n"));
}

TEST(DomTree, RootDeclarationsAndIgnorable) {
  // Declarations follow the order of the rows, here w and then r, with the row that has no prefix
  // passed over.
  const u32 rows[] = {kNsW, kNsWp14, kNsR};  // wp14 has no prefix: no declaration
  auto tree = CZelDomTree::Create(nullptr);
  BeginPartRoot(*tree, ElementRow(u"document"), u"w", NamespaceTable[kNsW].uri, rows, u"w14 wp14");
  std::string withIgnorable = Saved(*tree);
  EXPECT_EQ(withIgnorable,
            kDeclaration + ("<w:document xmlns:w=\"" + kW +
                            "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                            " mc:Ignorable=\"w14 wp14\"/>\r\n"));

  auto plain = CZelDomTree::Create(nullptr);
  // An empty ignorable list acts like a null one: no mc:Ignorable attribute is written.
  BeginPartRoot(*plain, ElementRow(u"document"), u"w", NamespaceTable[kNsW].uri, kWRows, u"");
  EXPECT_EQ(Saved(*plain), kDeclaration + ("<w:document xmlns:w=\"" + kW + "\"/>\r\n"));

  // A root in a default namespace with no list gets its declaration when saved.
  auto types = CZelDomTree::Create(nullptr);
  BeginPartRoot(*types, ElementRow(u"Types"), nullptr, NamespaceTable[kNsContentTypes].uri, {}, nullptr);
  AppendElement(&types->root, ElementRow(u"Default"), nullptr, nullptr);
  EXPECT_EQ(Saved(*types), kDeclaration + std::string("<Types xmlns=\"http://schemas.openxmlformats.org/package/"
                                                      "2006/content-types\">\n\t<Default/>\n</Types>\r\n"));
}

// Works on a dom document directly, without a CZelDomTree. The result has no indentation, and the
// XML declaration has to be added by an explicit call.
TEST(DomTree, ImmediateElementsOfAKeptDocument) {
  dom::NodePtr doc;
  ASSERT_TRUE(CreateDomDocument(doc));
  AddXmlDeclaration(*doc);
  constexpr u32 rows[] = {kNsStrictW, kNsStrictWp};
  dom::NodePtr root = CreateRootElement(*doc, ElementRow(u"document"), u"w", NamespaceTable[kNsStrictW].uri, rows,
                                        nullptr);
  // The returned pointers do not own their nodes. They stay usable while root, which holds the
  // subtree, is alive.
  dom::Node* shape = AppendElementByName(*root, ElementRow(u"wsp"), u"wp", NamespaceTable[kNsStrictWp].uri);
  dom::Node* body = AppendElementByName(*shape, ElementRow(u"body"), u"wp", nullptr);  // the parent's namespace
  EXPECT_EQ(body->namespaceUri(), NamespaceTable[kNsStrictWp].uri);
  AppendTextNode(*body, u"x");
  AppendChildNode(dom::CreateElement(u"w:p", NamespaceTable[kNsStrictW].uri), body);
  // A null child or a null parent makes the call do nothing: the saved text has just the one w:p
  // appended before.
  AppendChildNode(nullptr, body);
  AppendChildNode(dom::CreateElement(u"w:p", u""), nullptr);
  // The root is handed over last, after its subtree is complete. From here the document owns the
  // nodes, and root must not be used again.
  AppendChildNode(std::move(root), doc.get());
  EXPECT_EQ(SaveDocument(*doc),
            std::string(kDeclaration) +
                "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
                "xmlns:wp=\"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing\"><wp:wsp><wp:body>x<w:p/>"
                "</wp:body></wp:wsp></w:document>\r\n");
}

// kElementNameRows is the number of rows, so used as an index it is the first one past the end.
// Both ways of creating an element check it.
TEST(DomTree, RowOutsideTheTableEndsWithCode9) {
  auto tree = CZelDomTree::Create(nullptr);
  try {
    BeginPartRoot(*tree, kElementNameRows, nullptr, u"urn:x", {}, nullptr);
    FAIL() << "no exception";
  } catch (const qo::exception& e) {
    EXPECT_EQ(e.code, 9u);
  }
  // The same tree can still be started with a valid row after the failed attempt.
  BeginPartRoot(*tree, ElementRow(u"document"), nullptr, u"urn:x", {}, nullptr);
  EXPECT_THROW(AppendElement(&tree->root, kElementNameRows, nullptr, nullptr), qo::exception);
}

// The search tests the starting node, then its subtree from the end, then the previous siblings
// with their subtrees, and then climbs to the parent to go on with the siblings before it. The
// parents themselves are passed over, so an enclosing element is not found this way.
TEST(DomTree, FindElementByIdSearchesBackwards) {
  auto tree = NewDocumentTree();
  constexpr u32 kP = ElementRow(u"p");
  DomNode* body = AppendElement(&tree->root, ElementRow(u"body"), u"w", nullptr);
  DomNode* p1 = AppendElement(body, kP, u"w", nullptr);
  DomNode* r1 = AppendElement(p1, ElementRow(u"r"), u"w", nullptr);
  DomNode* tbl = AppendElement(body, ElementRow(u"tbl"), u"w", nullptr);
  DomNode* tr = AppendElement(tbl, ElementRow(u"tr"), u"w", nullptr);
  DomNode* earlyP = AppendElement(tr, kP, u"w", nullptr);
  DomNode* lateP = AppendElement(tr, kP, u"w", nullptr);
  DomNode* from = AppendElement(body, ElementRow(u"sectPr"), u"w", nullptr);
  // The later-created p inside the earlier sibling's subtree comes first.
  EXPECT_EQ(FindElementById(from, kP), lateP);
  EXPECT_EQ(FindElementById(earlyP, kP), earlyP);
  // From inside tr, the parents (tbl, body) are not tested; their previous siblings are.
  EXPECT_EQ(FindElementById(earlyP, ElementRow(u"tbl")), nullptr);
  EXPECT_EQ(FindElementById(earlyP, ElementRow(u"body")), nullptr);
  DomNode* q = AppendElement(lateP, ElementRow(u"r"), u"w", nullptr);
  EXPECT_EQ(FindElementById(q, kP), earlyP);  // lateP is q's parent: skipped; its previous sibling is not
  // The starting node does not match, but its own subtree is searched too, and lateP is the last p
  // in it.
  EXPECT_EQ(FindElementById(tr, kP), lateP);
  EXPECT_EQ(FindElementById(r1, kP), nullptr);  // the matching parent p1 is never returned
  EXPECT_EQ(FindElementById(p1, kP), p1);
  DomNode* afterTbl = AppendElement(body, ElementRow(u"bookmarkStart"), u"w", nullptr);
  // Starts at an r inside bookmarkStart: the parent is skipped, sectPr has nothing to offer, and
  // the tbl before it yields its last p.
  EXPECT_EQ(FindElementById(AppendElement(afterTbl, ElementRow(u"r"), u"w", nullptr), kP), lateP);
  EXPECT_EQ(FindElementById(from, ElementRow(u"tr")), tr);
  EXPECT_EQ(FindElementById(nullptr, kP), nullptr);
  WalkChildNodes(body);
}

// The locale belongs to the whole process, so it is put back after each test. TearDown also runs
// when SetUp skips, which is why the old name is stored before the new locale is tried.
class GermanLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Has to be a copy, because a later setlocale call may overwrite the string that old points
    // to.
    saved_ = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    ASSERT_STREQ(buf, "0,5");  // the locale is really in force
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
  std::string saved_;
};

// The locale in force writes a decimal comma, which must not reach the attributes. The argument is
// the part taken away from full opacity, in 255ths: 51 gives 204/255 = 0.8 and 254 gives 1/255.
// Zero writes no attribute at all, and values above 255 are held at "0".
TEST_F(GermanLocale, NumberAttributesIgnoreTheLocale) {
  dom::NodePtr e = dom::CreateElement(u"v:fill", u"urn:schemas-microsoft-com:vml");
  WriteOpacityAttribute(*e, 0);
  EXPECT_EQ(dom::FindAttribute(*e, u"opacity"), nullptr);
  WriteOpacityAttribute(*e, 51);
  EXPECT_EQ(dom::FindAttribute(*e, u"opacity")->value, u"0.8");
  WriteOpacityAttribute(*e, 254);
  EXPECT_EQ(dom::FindAttribute(*e, u"opacity")->value, u"0.003921569");
  WriteOpacityAttribute(*e, 255);
  EXPECT_EQ(dom::FindAttribute(*e, u"opacity")->value, u"0");
  WriteOpacityAttribute(*e, 300);
  EXPECT_EQ(dom::FindAttribute(*e, u"opacity")->value, u"0");
  SetAttributeInt64(*e, u"cx", -1234567890123);
  // This value is above the largest signed 32-bit integer and would come out negative if it were
  // treated as one.
  SetAttributeUInt(*e, u"u", 4000000000u);
  // Written as a subtraction because 2147483648 does not fit an int, so the smallest value cannot
  // be spelled as a plain literal.
  SetAttributeInt(*e, u"i", -2147483647 - 1);
  EXPECT_EQ(dom::FindAttribute(*e, u"cx")->value, u"-1234567890123");
  EXPECT_EQ(dom::FindAttribute(*e, u"u")->value, u"4000000000");
  EXPECT_EQ(dom::FindAttribute(*e, u"i")->value, u"-2147483648");
}

// Numbers keep seven significant digits, without trailing zeros and without an exponent: 123456789
// becomes 123456800, and 1e-7 is spelled out in full.
TEST(DomTree, FloatText) {
  struct Case {
    float value;
    const char16_t* text;
  };
  const Case cases[] = {
      {0.8f, u"0.8"},       {1.0f, u"1"},           {-2.5f, u"-2.5"},        {1e-7f, u"0.0000001"},
      {123456789.0f, u"123456800"}, {0.1f, u"0.1"},  {3.1415927f, u"3.141593"}, {0.0f, u"0"},
      {1e20f, u"100000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloatText(c.value), c.text) << c.value;
}

// The saved order is the order in which the attributes were first set. Setting w:on again changes
// its value but not its place at the front.
TEST(DomTree, AttributeSetters) {
  dom::NodePtr e = dom::CreateElement(u"w:x", NamespaceTable[kNsW].uri);
  SetAttributeBool(*e, u"w:on", true);
  SetAttributeBool(*e, u"w:off", false);
  // The local name comes before the prefix here: id and r give r:id.
  SetAttributeNS(*e, u"id", u"r", u"rId1");
  SetAttributeNSInt(*e, u"val", u"w", 5);
  SetAttributeAnsi(*e, u"w:hex", "00FF00");
  // The two bytes are the letter U+00E4 and the euro sign U+20AC in code page 1252, saved as two
  // and three bytes of UTF-8.
  SetAttributeAnsi(*e, u"w:ansi", "\xE4\x80");  // code page 1252
  AddEmptyAttribute(*e, u"w:empty");
  SetAttribute(*e, u"w:on", u"true");  // replaced in place
  dom::NodePtr doc = dom::CreateDocument();
  // Moves the element into the document, so the setters, which go through e, have to come before
  // this.
  dom::AppendChild(*doc, std::move(e));
  EXPECT_EQ(SaveDocument(*doc), "<w:x xmlns:w=\"" + kW +
                                    "\" w:on=\"true\" w:off=\"0\" r:id=\"rId1\" w:val=\"5\" w:hex=\"00FF00\" w:ansi=\"\xC3\xA4\xE2\x82\xAC\" "
                                    "w:empty=\"\"/>\r\n");
}

}  // namespace
}  // namespace qo
