// Loading XML into the DOM: encodings, whitespace, refusals, names and namespaces.
#include <gtest/gtest.h>

#include <string>

#include "platform/dom.h"

namespace qo::dom {
namespace {

NodePtr LoadUtf8(const std::string& s, bool preserve) {
  return LoadXmlBytes(reinterpret_cast<const u8*>(s.data()), s.size(), preserve);
}

std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<e>";
  for (int i = 0; i < depth; ++i) s += "</e>";
  return s;
}

TEST(DomLoad, ByteOrderMarkAndUtf16Text) {
  NodePtr plain = LoadUtf8("<a x=\"\xC3\xA4\"/>", false);
  NodePtr bom = LoadUtf8("\xEF\xBB\xBF<a x=\"\xC3\xA4\"/>", false);
  NodePtr wide = LoadXml(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"\u00E4\"/>", false);
  for (const NodePtr* d : {&plain, &bom, &wide}) {
    ASSERT_TRUE(*d);
    const Node* a = DocumentElement(**d);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->attributes.size(), 1u);
    EXPECT_EQ(a->attributes[0].value, u"\u00E4");
  }
}

TEST(DomLoad, WhiteSpaceDroppedOrKept) {
  const std::string xml = "<a>\n  <b> </b>\n  <c xml:space=\"preserve\"> </c><d> x </d></a>";
  NodePtr dropped = LoadUtf8(xml, false);
  ASSERT_TRUE(dropped);
  const Node* a = DocumentElement(*dropped);
  ASSERT_EQ(a->children.size(), 3u);
  EXPECT_TRUE(a->children[0]->children.empty());       // <b> </b>
  ASSERT_EQ(a->children[1]->children.size(), 1u);      // xml:space keeps it
  EXPECT_EQ(a->children[1]->children[0]->value, u" ");
  EXPECT_EQ(TextContent(*a->children[2]), u" x ");     // not whitespace only

  NodePtr kept = LoadUtf8(xml, true);
  ASSERT_TRUE(kept);
  const Node* k = DocumentElement(*kept);
  ASSERT_EQ(k->children.size(), 5u);
  EXPECT_EQ(k->children[0]->value, u"\n  ");
  EXPECT_EQ(SaveToString(*kept), xml + "\r\n");
}

TEST(DomLoad, Refusals) {
  struct Case {
    const char* name;
    std::string xml;
  };
  const Case cases[] = {
      {"doctype", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
      {"doctype without subset", "<!DOCTYPE a><a/>"},
      {"depth 257", Nested(257)},
      {"malformed", "<a><b></a>"},
      {"unbound prefix", "<p:a/>"},
      {"empty", ""},
  };
  for (const Case& c : cases) EXPECT_FALSE(LoadUtf8(c.xml, false)) << c.name;
  EXPECT_TRUE(LoadUtf8(Nested(256), false));
}

TEST(DomLoad, NamesAndNamespaces) {
  NodePtr d = LoadUtf8(
      "<w:document xmlns:w=\"urn:w\" xmlns=\"urn:default\" w:a=\"1\" b=\"2\">"
      "<child/><w:x xmlns=\"\"><bare/></w:x></w:document>",
      false);
  ASSERT_TRUE(d);
  const Node* root = DocumentElement(*d);
  EXPECT_EQ(root->localName(), u"document");
  EXPECT_EQ(root->prefix(), u"w");
  EXPECT_EQ(root->namespaceUri(), u"urn:w");
  ASSERT_EQ(root->declarations.size(), 2u);
  EXPECT_EQ(root->declarations[0].prefix, u"w");
  EXPECT_EQ(root->declarations[1].prefix, u"");
  EXPECT_EQ(root->declarations[1].uri, u"urn:default");
  // Declarations are not attributes.
  ASSERT_EQ(root->attributes.size(), 2u);
  EXPECT_EQ(root->attributes[0].localName(), u"a");
  EXPECT_EQ(root->attributes[0].namespaceUri, u"urn:w");
  EXPECT_EQ(root->attributes[1].localName(), u"b");
  EXPECT_EQ(root->attributes[1].namespaceUri, u"");  // unprefixed attributes have none
  const Node* child = root->children[0].get();
  EXPECT_EQ(child->localName(), u"child");
  EXPECT_EQ(child->prefix(), u"");
  EXPECT_EQ(child->namespaceUri(), u"urn:default");
  const Node* bare = root->children[1]->children[0].get();
  EXPECT_EQ(bare->namespaceUri(), u"");
  // Saved again unchanged.
  EXPECT_EQ(SaveToString(*d),
            "<w:document xmlns:w=\"urn:w\" xmlns=\"urn:default\" w:a=\"1\" b=\"2\">"
            "<child/><w:x xmlns=\"\"><bare/></w:x></w:document>\r\n");
}

TEST(DomLoad, CommentsAndInstructionsAreNodes) {
  NodePtr d = LoadUtf8("<!--top--><a><!-- first --><?pi x?><b/></a>", false);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->children.size(), 2u);
  EXPECT_EQ(d->children[0]->type, NodeType::kComment);
  const Node* a = DocumentElement(*d);
  ASSERT_EQ(a->children.size(), 3u);
  EXPECT_EQ(a->children[0]->type, NodeType::kComment);
  EXPECT_TRUE(a->children[0]->localName().empty());
  EXPECT_EQ(a->children[1]->type, NodeType::kProcessingInstruction);
  EXPECT_TRUE(a->children[1]->localName().empty());
  EXPECT_EQ(a->children[2]->localName(), u"b");
}

}  // namespace
}  // namespace qo::dom
