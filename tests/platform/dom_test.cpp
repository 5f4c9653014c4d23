// The DOM serialiser's bytes: declaration, escaping, dropped characters, namespace fix-up,
// attribute replacement.
#include "platform/dom.h"

#include <gtest/gtest.h>

namespace qo::dom {
namespace {

std::string SaveElement(NodePtr e) {
  NodePtr doc = CreateDocument();
  AppendChild(*doc, std::move(e));
  return SaveToString(*doc);
}

TEST(DomSave, DeclarationAndTopLevelLineBreaks) {
  NodePtr doc = CreateDocument();
  AppendChild(*doc, CreateProcessingInstruction(u"xml", u"version='1.0' encoding='UTF-8' standalone='yes'"));
  AppendChild(*doc, CreateElement(u"root", u""));
  EXPECT_EQ(SaveToString(*doc),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<root/>\r\n");
}

TEST(DomSave, EscapesTextAndAttributes) {
  NodePtr e = CreateElement(u"a", u"");
  SetAttributeNode(*e, u"v", u"x&y<z>\"q'\t\n\r");
  AppendChild(*e, CreateTextNode(u"1 & 2 < 3 > 0 \"'\t\n\r"));
  EXPECT_EQ(SaveElement(std::move(e)),
            "<a v=\"x&amp;y&lt;z>&quot;q'&#9;&#10;&#13;\">1 &amp; 2 &lt; 3 &gt; 0 \"'\t\n&#13;</a>\r\n");
}

TEST(DomSave, DropsCharactersOutsideXml) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string expected;
  };
  const Case cases[] = {
      {"controls", std::u16string(u"a\u0001b\u0008c\u000Bd\u000Ce\u001Ff") + char16_t(0) + u"g", "abcdefg"},
      {"noncharacters", u"a\uFFFEb\uFFFFc", "abc"},
      {"lone high surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b", "a\xEF\xBF\xBD" "b"},
      {"lone low surrogate at end", std::u16string(u"a") + char16_t(0xDC00), "a\xEF\xBF\xBD"},
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"two-byte and three-byte", u"\u00E4\u20AC", "\xC3\xA4\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    NodePtr e = CreateElement(u"t", u"");
    SetAttributeNode(*e, u"v", c.text);
    AppendChild(*e, CreateTextNode(c.text));
    EXPECT_EQ(SaveElement(std::move(e)), "<t v=\"" + c.expected + "\">" + c.expected + "</t>\r\n") << c.name;
  }
}

TEST(DomSave, SetAttributeReplacesInPlace) {
  NodePtr e = CreateElement(u"a", u"");
  SetAttributeNode(*e, u"x", u"1");
  SetAttributeNode(*e, u"y", u"2");
  SetAttributeNode(*e, u"x", u"3");
  EXPECT_EQ(SaveElement(std::move(e)), "<a x=\"3\" y=\"2\"/>\r\n");
}

TEST(DomSave, NamespaceFixUp) {
  constexpr std::u16string_view kW = u"urn:w";
  constexpr std::u16string_view kR = u"urn:r";
  NodePtr root = CreateElement(u"w:document", kW);
  SetAttributeNode(*root, u"xmlns:w", kW);
  Node* body = AppendChild(*root, CreateElement(u"w:body", kW));  // declared at the root
  AppendChild(*body, CreateElement(u"r:id", kR));                 // not declared anywhere
  Node* other = AppendChild(*root, CreateElement(u"w:x", u"urn:other"));  // prefix rebound
  AppendChild(*other, CreateElement(u"w:y", u"urn:other"));
  AppendChild(*root, CreateElement(u"plain", u""));  // no namespace, no default in scope
  EXPECT_EQ(SaveElement(std::move(root)),
            "<w:document xmlns:w=\"urn:w\"><w:body><r:id xmlns:r=\"urn:r\"/></w:body>"
            "<w:x xmlns:w=\"urn:other\"><w:y/></w:x><plain/></w:document>\r\n");
}

TEST(DomSave, DefaultNamespaceFixUp) {
  NodePtr types = CreateElement(u"Types", u"urn:ct");
  AppendChild(*types, CreateElement(u"Default", u"urn:ct"));
  AppendChild(*types, CreateElement(u"Bare", u""));
  EXPECT_EQ(SaveElement(std::move(types)),
            "<Types xmlns=\"urn:ct\"><Default/><Bare xmlns=\"\"/></Types>\r\n");
}

TEST(DomSave, AttributeWithKnownNamespaceIsDeclared) {
  NodePtr e = CreateElement(u"a", u"");
  SetAttributeNode(*e, u"r:id", u"rId1", u"urn:r");
  SetAttributeNode(*e, u"xml:space", u"preserve", kXmlNamespace);
  EXPECT_EQ(SaveElement(std::move(e)), "<a xmlns:r=\"urn:r\" r:id=\"rId1\" xml:space=\"preserve\"/>\r\n");
}

TEST(DomSave, CommentsAndInstructions) {
  NodePtr doc = CreateDocument();
  AppendChild(*doc, CreateComment(u" c "));
  Node* e = AppendChild(*doc, CreateElement(u"a", u""));
  AppendChild(*e, CreateProcessingInstruction(u"pi", u"data"));
  EXPECT_EQ(SaveToString(*doc), "<!-- c -->\r\n<a><?pi data?></a>\r\n");
}

TEST(DomSave, SetTextReplacesContent) {
  NodePtr e = CreateElement(u"a", u"");
  AppendChild(*e, CreateElement(u"b", u""));
  SetText(*e, u"t");
  EXPECT_EQ(TextContent(*e), u"t");
  SetText(*e, u"");
  EXPECT_EQ(SaveElement(std::move(e)), "<a/>\r\n");
}

// Elements made like another share its namespace text only for the same URI, and keep
// it (and their name parts) once that element is gone.
TEST(DomSave, SharedNamespaceOutlivesItsFirstElement) {
  NodePtr p = CreateElement(u"w:p", u"urn:w");
  NodePtr same = CreateElement(u"w:rPrChange", u"urn:w", p.get());
  NodePtr other = CreateElement(u"w:x", u"urn:other", p.get());
  NodePtr none = CreateElement(u"b", u"", p.get());
  p.reset();
  EXPECT_EQ(same->prefix(), u"w");
  EXPECT_EQ(same->localName(), u"rPrChange");
  EXPECT_EQ(other->namespaceUri(), u"urn:other");
  EXPECT_TRUE(none->namespaceUri().empty());
  EXPECT_EQ(SaveElement(std::move(same)), "<w:rPrChange xmlns:w=\"urn:w\"/>\r\n");
  EXPECT_EQ(SaveElement(std::move(none)), "<b/>\r\n");
}


TEST(DomSave, IndentationFieldsWriteLineBreaksAndTabs) {
  NodePtr root = CreateElement(u"r", u"");
  NodePtr a = CreateElement(u"a", u"");
  a->indentBefore = 1;
  NodePtr b = CreateElement(u"b", u"");
  b->indentBefore = 2;
  b->indentAfter = 0;
  AppendChild(*AppendChild(*root, std::move(a)), std::move(b));
  Node* inner = root->children[0].get();
  EXPECT_EQ(SaveNodeToString(*root), "<r>\n\t<a>\n\t\t<b/>\n</a></r>");
  // A node saved alone leaves out its own indentation, which belongs to the gap around it.
  EXPECT_EQ(SaveNodeToString(*inner), "<a>\n\t\t<b/>\n</a>");
}

TEST(DomArena, NodesStayInTheirArenaAndAreReused) {
  NodeArena arena;
  NodePtr root = CreateElementIn(&arena, u"w:r", u"urn:w");
  ASSERT_EQ(root->arena, &arena);
  Node* child = AppendChild(*root, CreateElement(u"w:t", u"urn:w", root.get()));
  EXPECT_EQ(child->arena, &arena);
  SetText(*child, u"text");
  EXPECT_EQ(child->children[0]->arena, &arena);
  EXPECT_EQ(CreateElement(u"x", u"", nullptr)->arena, nullptr);  // without a like: the heap
  const Node* freed = child->children[0].get();
  SetText(*child, u"other");  // the old text node goes back to the arena and is taken again
  EXPECT_EQ(child->children[0].get(), freed);
  EXPECT_EQ(SaveNodeToString(*root), "<w:r xmlns:w=\"urn:w\"><w:t>other</w:t></w:r>");
}

}  // namespace
}  // namespace qo::dom
