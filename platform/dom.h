// Our own small XML DOM in place of the system DOM document: element, text, comment and
// processing-instruction nodes, a serialiser with fixed bytes, and a namespace-aware loader.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi.h"

namespace qo::dom {

enum class NodeType : u8 {
  kElement = 1,
  kText = 3,
  kProcessingInstruction = 7,
  kComment = 8,
  kDocument = 9,
};

// An ordinary attribute. Namespace declarations are kept apart (Node::declarations), so a
// walk over the attributes never mistakes "xmlns:x" for an attribute named x.
struct Attribute {
  std::u16string qualifiedName;
  std::u16string namespaceUri;  // empty when none is known (attributes set by name)
  std::u16string value;
  // The parts of qualifiedName on either side of its first colon (prefix empty without).
  std::u16string_view prefix() const {
    const size_t colon = qualifiedName.find(u':');
    return colon == std::u16string::npos ? std::u16string_view() : std::u16string_view(qualifiedName).substr(0, colon);
  }
  std::u16string_view localName() const {
    const size_t colon = qualifiedName.find(u':');
    return colon == std::u16string::npos ? std::u16string_view(qualifiedName)
                                         : std::u16string_view(qualifiedName).substr(colon + 1);
  }
};

// xmlns="uri" has an empty prefix.
struct NamespaceDeclaration {
  std::u16string prefix;
  std::u16string uri;
};

// A node's indentation field that writes nothing.
constexpr u8 kNoIndent = 0xFF;

class Node;
class NodeArena;
// Returns a node to the heap or to the arena it came from.
struct NodeDelete {
  void operator()(Node* node) const noexcept;
};
using NodePtr = std::unique_ptr<Node, NodeDelete>;

// Storage for the nodes of one written tree, handed out and taken back in bulk: a large
// part holds hundreds of thousands of nodes, one heap block each cost much of the export's
// time. Every node taken from an arena must be gone before the arena is destroyed.
class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena();

  void* Take();
  void Give(void* storage) noexcept;

 private:
  struct Slot {
    Slot* next;
  };
  std::vector<void*> chunks_;
  size_t chunkNodes_ = 0;
  size_t used_ = 0;
  Slot* free_ = nullptr;
};

class Node {
 public:
  explicit Node(NodeType t) : type(t) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeType type;
  // A line break and this many tabs saved before (after) the node, kNoIndent for none:
  // written parts are indented without a text node for every gap.
  u8 indentBefore = kNoIndent;
  u8 indentAfter = kNoIndent;
  u32 localStart = 0;  // where the local name starts in qualifiedName: after the colon
  NodeArena* arena = nullptr;  // where the node's storage is from, null for the heap
  Node* parent = nullptr;
  std::vector<NodePtr> children;
  // Element: the qualified name; processing instruction: the target.
  std::u16string qualifiedName;
  // The namespace text, which the elements of one namespace share; null for none.
  std::shared_ptr<const std::u16string> namespaceStore;
  // Text, comment and processing-instruction data.
  std::u16string value;
  std::vector<NamespaceDeclaration> declarations;
  std::vector<Attribute> attributes;

  // An element's name on either side of its first colon (empty for other nodes); its
  // namespace, empty for none.
  std::u16string_view prefix() const {
    if (type != NodeType::kElement || localStart == 0) return {};
    return std::u16string_view(qualifiedName).substr(0, localStart - 1);
  }
  std::u16string_view localName() const {
    if (type != NodeType::kElement) return {};
    return std::u16string_view(qualifiedName).substr(localStart);
  }
  std::u16string_view namespaceUri() const {
    return namespaceStore ? std::u16string_view(*namespaceStore) : std::u16string_view();
  }
};

constexpr std::u16string_view kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";

NodePtr CreateDocument();
// The qualified name is split at its first colon; the element is detached.
NodePtr CreateElement(std::u16string_view qualifiedName, std::u16string_view namespaceUri);
// The same, sharing like's namespace text when it is the same URI, in like's arena (like
// may be null: the heap).
NodePtr CreateElement(std::u16string_view qualifiedName, std::u16string_view namespaceUri, const Node* like);
// An element in the arena (null: the heap).
NodePtr CreateElementIn(NodeArena* arena, std::u16string_view qualifiedName, std::u16string_view namespaceUri);
NodePtr CreateTextNode(std::u16string_view text);
// A text node in like's arena.
NodePtr CreateTextNode(std::u16string_view text, const Node* like);
NodePtr CreateComment(std::u16string_view text);
NodePtr CreateProcessingInstruction(std::u16string_view target, std::u16string_view data);

// Appends child as the last child of parent and returns it.
Node* AppendChild(Node& parent, NodePtr child);
// Removes and returns a child of parent (null when it is not one).
NodePtr RemoveChild(Node& parent, const Node* child);
// Replaces the element's content by one text node (none for empty text).
void SetText(Node& element, std::u16string_view text);
// The concatenated text of the node and its descendants.
std::u16string TextContent(const Node& node);

// Sets an attribute by qualified name, replacing one of the same name in place.
// "xmlns" and "xmlns:p" become namespace declarations.
void SetAttributeNode(Node& element, std::u16string_view qualifiedName, std::u16string_view value,
                  std::u16string_view namespaceUri = {});
const Attribute* FindAttribute(const Node& element, std::u16string_view qualifiedName);
Node* DocumentElement(const Node& document);

// The document as UTF-8: every top-level node followed by CR LF, an "xml" processing
// instruction written as the declaration, namespace declarations added where an element's
// prefix is not bound to its namespace in scope. Characters outside XML 1.0 are dropped,
// a lone surrogate becomes U+FFFD.
std::string SaveToString(const Node& document);
// One node and its subtree in the same form, without the trailing line break and
// without the node's own indentation.
std::string SaveNodeToString(const Node& node);

// Loads XML into a new document: namespace-aware, no DTD, at most 256 levels of elements.
// Without preserveWhiteSpace, whitespace-only text is dropped unless xml:space="preserve"
// is in force. Null when the text is not well-formed or is refused.
NodePtr LoadXml(std::u16string_view text, bool preserveWhiteSpace);
NodePtr LoadXmlBytes(const u8* bytes, size_t size, bool preserveWhiteSpace);

}  // namespace qo::dom
