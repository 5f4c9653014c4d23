// The DOM node model and its serialiser. The bytes written are fixed: readers of the
// parts and the tests compare them exactly.
#include "platform/dom.h"

#include <algorithm>
#include <new>

#include "platform/utf.h"

namespace qo::dom {

namespace {

// Splits at the first colon, so "a:b:c" gives "a" and "b:c". Both results are views into
// qualifiedName and last only as long as its text.
void SplitName(std::u16string_view qualifiedName, std::u16string_view& prefix, std::u16string_view& local) {
  const size_t colon = qualifiedName.find(u':');
  if (colon == std::u16string_view::npos) {
    prefix = {};
    local = qualifiedName;
  } else {
    prefix = qualifiedName.substr(0, colon);
    local = qualifiedName.substr(colon + 1);
  }
}

// Surrogates are not rejected here; PutText has replaced lone ones before it asks.
bool IsXmlChar(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}


// kNone is for names, comments and processing instructions, where references are not recognised;
// kText and kAttribute replace the characters that their context would misread.
enum class Escape { kNone, kText, kAttribute };

// UTF-16 to UTF-8 with the escapes of the context; characters XML 1.0 does not allow
// are dropped so that the part stays well-formed.
// True for a unit that is written as the one byte it is in the context.
bool IsPlainAscii(char16_t c, Escape escape) {
  if (c >= 0x20 && c < 0x7F) {
    if (escape == Escape::kNone) return true;
    if (c == u'&' || c == u'<') return false;
    return escape == Escape::kText ? c != u'>' : c != u'"';
  }
  // A parser turns a raw tab or newline in an attribute value into a space, and a raw carriage
  // return in text into a newline. These go the slow way and are written as character references
  // so that they survive reading.
  if (c == u'\t' || c == u'\n') return escape != Escape::kAttribute;
  return c == u'\r' && escape == Escape::kNone;
}

void PutText(std::string& out, std::u16string_view s, Escape escape) {
  for (size_t i = 0; i < s.size();) {
    // Names, numbers and indentation are plain ASCII: copied in one step.
    size_t end = i;
    while (end < s.size() && IsPlainAscii(s[end], escape)) ++end;
    if (end > i) {
      const size_t at = out.size();
      out.resize(at + (end - i));
      for (size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<char>(s[k]);
      i = end;
      if (i == s.size()) break;
    }
    char32_t c = NextCodePoint(s, i);
    // A surrogate without its partner has no UTF-8 form, so the replacement character is written
    // in its place.
    if (IsSurrogate(c)) c = kReplacementChar;
    if (!IsXmlChar(c)) continue;
    if (escape != Escape::kNone) {
      // Each continue here goes on with the outer loop, so an escaped character does not reach
      // AppendUtf8 below.
      switch (c) {
        case u'&': out += "&amp;"; continue;
        case u'<': out += "&lt;"; continue;
        case u'\r': out += "&#13;"; continue;
        default: break;
      }
      if (escape == Escape::kText && c == u'>') {
        out += "&gt;";
        continue;
      }
      if (escape == Escape::kAttribute) {
        if (c == u'"') { out += "&quot;"; continue; }
        if (c == u'\t') { out += "&#9;"; continue; }
        if (c == u'\n') { out += "&#10;"; continue; }
      }
    }
    AppendUtf8(out, c);
  }
}

// Prefix bindings in scope while writing, innermost last; the views point into the nodes
// being written, which outlive the walk.
class Scope {
 public:
  // The xml prefix is bound by definition, so names such as xml:space get no declaration.
  Scope() { bindings_.push_back({u"xml", kXmlNamespace}); }
  // Searches from the innermost binding outwards, so a redeclared prefix hides the outer one. The
  // pointer is into bindings_ and does not survive a Push.
  const std::u16string_view* Find(std::u16string_view prefix) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
      if (it->prefix == prefix) return &it->uri;
    return nullptr;
  }
  // A prefix without any binding counts as bound to the empty URI, so an element without a
  // namespace needs no xmlns="" unless an outer default namespace is in force.
  bool IsBound(std::u16string_view prefix, std::u16string_view uri) const {
    const std::u16string_view* bound = Find(prefix);
    if (bound) return *bound == uri;
    return uri.empty();
  }
  void Push(std::u16string_view prefix, std::u16string_view uri) { bindings_.push_back({prefix, uri}); }
  size_t Mark() const { return bindings_.size(); }
  void Restore(size_t mark) { bindings_.resize(mark); }

 private:
  struct Binding {
    std::u16string_view prefix;
    std::u16string_view uri;
  };
  std::vector<Binding> bindings_;
};

void PutDeclaration(std::string& out, std::u16string_view prefix, std::u16string_view uri) {
  out += prefix.empty() ? " xmlns" : " xmlns:";
  PutText(out, prefix, Escape::kNone);
  out += "=\"";
  PutText(out, uri, Escape::kAttribute);
  out += '"';
}

void WriteNode(std::string& out, const Node& node, Scope& scope);

// The element's own declarations enter the scope before its name is checked, so only bindings that
// are still missing get added. The added ones are written first, then the element's own, then the
// attributes.
void WriteElement(std::string& out, const Node& e, Scope& scope) {
  const size_t mark = scope.Mark();
  out += '<';
  PutText(out, e.qualifiedName, Escape::kNone);
  for (const NamespaceDeclaration& d : e.declarations) scope.Push(d.prefix, d.uri);
  // A prefixed name without a URI cannot be declared (xmlns:p="" is not XML 1.0).
  const std::u16string_view prefix = e.prefix(), uri = e.namespaceUri();
  // Under a parent with default namespace "u", a child "b" without a namespace is written as <b
  // xmlns="">; otherwise it would fall into "u" when read back.
  if (!scope.IsBound(prefix, uri) && (prefix.empty() || !uri.empty())) {
    PutDeclaration(out, prefix, uri);
    scope.Push(prefix, uri);
  }
  for (const Attribute& a : e.attributes) {
    const std::u16string_view prefix = a.prefix();
    // A default namespace does not apply to attributes, so one without a prefix needs no
    // declaration. The Push keeps a second attribute with the same prefix and URI from declaring
    // it again.
    if (!prefix.empty() && !a.namespaceUri.empty() && !scope.IsBound(prefix, a.namespaceUri)) {
      PutDeclaration(out, prefix, a.namespaceUri);
      scope.Push(prefix, a.namespaceUri);
    }
  }
  for (const NamespaceDeclaration& d : e.declarations) PutDeclaration(out, d.prefix, d.uri);
  for (const Attribute& a : e.attributes) {
    out += ' ';
    PutText(out, a.qualifiedName, Escape::kNone);
    out += "=\"";
    PutText(out, a.value, Escape::kAttribute);
    out += '"';
  }
  if (e.children.empty()) {
    out += "/>";
  } else {
    out += '>';
    for (const NodePtr& c : e.children) WriteNode(out, *c, scope);
    out += "</";
    PutText(out, e.qualifiedName, Escape::kNone);
    out += '>';
  }
  // Drops the bindings made for this element, so that its following siblings declare what they
  // need themselves.
  scope.Restore(mark);
}

void PutIndent(std::string& out, u8 tabs) {
  out += '\n';
  out.append(tabs, '\t');
}

// Writes the node without its own surrounding indentation; the children go through WriteNode and
// keep theirs.
void WriteNodeBody(std::string& out, const Node& node, Scope& scope) {
  switch (node.type) {
    case NodeType::kElement:
      WriteElement(out, node, scope);
      break;
    case NodeType::kText:
      PutText(out, node.value, Escape::kText);
      break;
    case NodeType::kComment:
      out += "<!--";
      PutText(out, node.value, Escape::kNone);
      out += "-->";
      break;
    case NodeType::kProcessingInstruction:
      out += "<?";
      PutText(out, node.qualifiedName, Escape::kNone);
      if (node.qualifiedName == u"xml") {
        // The declaration is written with double quotes, as the system DOM saves it.
        std::u16string data = node.value;
        std::replace(data.begin(), data.end(), u'\'', u'"');
        if (!data.empty()) out += ' ';
        PutText(out, data, Escape::kNone);
      } else if (!node.value.empty()) {
        out += ' ';
        PutText(out, node.value, Escape::kNone);
      }
      out += "?>";
      break;
    // A line break follows each top-level node, including the last, so a saved document with
    // content ends in CR LF.
    case NodeType::kDocument:
      for (const NodePtr& c : node.children) {
        WriteNode(out, *c, scope);
        out += "\r\n";
      }
      break;
  }
}

void WriteNode(std::string& out, const Node& node, Scope& scope) {
  if (node.indentBefore != kNoIndent) PutIndent(out, node.indentBefore);
  WriteNodeBody(out, node, scope);
  if (node.indentAfter != kNoIndent) PutIndent(out, node.indentAfter);
}

// Walks the tree in document order and takes text nodes only, so the words of comments and
// processing instructions are left out.
void AppendTextOf(const Node& node, std::u16string& out) {
  if (node.type == NodeType::kText) out += node.value;
  for (const NodePtr& c : node.children) AppendTextOf(*c, out);
}

}  // namespace

namespace {

NodePtr NewNode(NodeType type, NodeArena* arena) {
  if (!arena) return NodePtr(new Node(type));
  void* storage = arena->Take();
  Node* node = new (storage) Node(type);  // the constructor cannot throw past allocation
  // Records where the storage came from, because NodeDelete reads this field to choose between
  // delete and giving the slot back.
  node->arena = arena;
  return NodePtr(node);
}

}  // namespace

void NodeDelete::operator()(Node* node) const noexcept {
  // Read before the destructor runs, as the field is gone afterwards. The storage goes back only
  // once the node is destroyed, since Give writes a link into it.
  NodeArena* arena = node->arena;
  if (!arena) {
    delete node;
    return;
  }
  node->~Node();
  arena->Give(node);
}

// Frees the chunks without running node destructors, so the nodes taken from the arena must all be
// destroyed before it.
NodeArena::~NodeArena() {
  for (void* chunk : chunks_) ::operator delete(chunk);
}

void* NodeArena::Take() {
  // Returned slots are used first, the latest one first; only then is the current chunk advanced.
  // The result is raw storage in which the caller must construct the Node.
  if (Slot* slot = free_) {
    free_ = slot->next;
    return slot;
  }
  if (chunks_.empty() || used_ == chunkNodes_) {
    // Small parts stay small; a large one soon takes nodes in big runs.
    const size_t nodes = chunkNodes_ == 0 ? 32 : (chunkNodes_ < 4096 ? chunkNodes_ * 2 : chunkNodes_);
    // Making room first means that push_back cannot throw and leak the new chunk. If the
    // allocation itself throws, the counters are still unchanged and the arena remains usable.
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(::operator new(nodes * sizeof(Node)));
    chunkNodes_ = nodes;
    used_ = 0;
  }
  return static_cast<char*>(chunks_.back()) + sizeof(Node) * used_++;
}

void NodeArena::Give(void* storage) noexcept {
  Slot* slot = static_cast<Slot*>(storage);
  slot->next = free_;
  free_ = slot;
}

NodePtr CreateDocument() { return NewNode(NodeType::kDocument, nullptr); }

NodePtr CreateElement(std::u16string_view qualifiedName, std::u16string_view namespaceUri) {
  return CreateElement(qualifiedName, namespaceUri, nullptr);
}

namespace {

NodePtr MakeElement(NodeArena* arena, std::u16string_view qualifiedName, std::u16string_view namespaceUri,
                    const Node* like) {
  NodePtr e = NewNode(NodeType::kElement, arena);
  e->qualifiedName.assign(qualifiedName);
  const size_t colon = qualifiedName.find(u':');
  if (colon != std::u16string_view::npos) {
    if (colon >= 0xFFFFFFFFu) throw std::bad_alloc();
    e->localStart = static_cast<u32>(colon + 1);
  }
  if (!namespaceUri.empty()) {
    // Elements with the same namespace as their model share one immutable string instead of each
    // holding a copy. Only this one node is compared; a different URI gets a new string.
    if (like && like->namespaceStore && *like->namespaceStore == namespaceUri)
      e->namespaceStore = like->namespaceStore;
    else
      e->namespaceStore = std::make_shared<const std::u16string>(namespaceUri);
  }
  return e;
}

}  // namespace

// The new element comes from the arena of like, or from the heap when like is null, so it is bound
// by the lifetime of that arena.
NodePtr CreateElement(std::u16string_view qualifiedName, std::u16string_view namespaceUri, const Node* like) {
  return MakeElement(like ? like->arena : nullptr, qualifiedName, namespaceUri, like);
}

NodePtr CreateElementIn(NodeArena* arena, std::u16string_view qualifiedName, std::u16string_view namespaceUri) {
  return MakeElement(arena, qualifiedName, namespaceUri, nullptr);
}

NodePtr CreateTextNode(std::u16string_view text) { return CreateTextNode(text, nullptr); }

NodePtr CreateTextNode(std::u16string_view text, const Node* like) {
  NodePtr t = NewNode(NodeType::kText, like ? like->arena : nullptr);
  t->value.assign(text);
  return t;
}

NodePtr CreateComment(std::u16string_view text) {
  auto c = NewNode(NodeType::kComment, nullptr);
  c->value.assign(text);
  return c;
}

NodePtr CreateProcessingInstruction(std::u16string_view target, std::u16string_view data) {
  auto p = NewNode(NodeType::kProcessingInstruction, nullptr);
  p->qualifiedName.assign(target);
  p->value.assign(data);
  return p;
}

// Takes ownership of child, which must not be null. The returned pointer stays good when the
// vector grows, because only the owning pointers move and not the nodes.
Node* AppendChild(Node& parent, NodePtr child) {
  child->parent = &parent;
  parent.children.push_back(std::move(child));
  return parent.children.back().get();
}

// Looks by identity among the direct children only. The caller receives ownership, so ignoring the
// result destroys the subtree; null means that child was not found.
NodePtr RemoveChild(Node& parent, const Node* child) {
  for (auto it = parent.children.begin(); it != parent.children.end(); ++it) {
    if (it->get() == child) {
      NodePtr taken = std::move(*it);
      parent.children.erase(it);
      taken->parent = nullptr;
      return taken;
    }
  }
  return nullptr;
}

void SetText(Node& element, std::u16string_view text) {
  // All children go, elements included, before text is copied, so text must not be a view into one
  // of them. Empty text leaves no child, and the element is then written as <a/>.
  element.children.clear();
  if (!text.empty()) AppendChild(element, CreateTextNode(text, &element));
}

std::u16string TextContent(const Node& node) {
  std::u16string out;
  AppendTextOf(node, out);
  return out;
}

void SetAttributeNode(Node& element, std::u16string_view qualifiedName, std::u16string_view value,
                  std::u16string_view namespaceUri) {
  std::u16string_view prefix, local;
  SplitName(qualifiedName, prefix, local);
  // Namespace declarations are kept apart from ordinary attributes: xmlns:p is stored under "p"
  // and plain xmlns under the empty prefix. Setting one again replaces its URI, and the
  // namespaceUri argument is not used for them.
  if (qualifiedName == u"xmlns" || prefix == u"xmlns") {
    std::u16string declared(qualifiedName == u"xmlns" ? std::u16string_view() : local);
    for (NamespaceDeclaration& d : element.declarations) {
      if (d.prefix == declared) {
        d.uri.assign(value);
        return;
      }
    }
    element.declarations.push_back({std::move(declared), std::u16string(value)});
    return;
  }
  for (Attribute& a : element.attributes) {
    // Matching is by the qualified name as written, not by namespace and local name. A replaced
    // attribute keeps its place, and a new one goes last, which is also the order of output.
    if (a.qualifiedName == qualifiedName) {
      a.value.assign(value);
      a.namespaceUri.assign(namespaceUri);
      return;
    }
  }
  element.attributes.push_back({std::u16string(qualifiedName), std::u16string(namespaceUri), std::u16string(value)});
}

const Attribute* FindAttribute(const Node& element, std::u16string_view qualifiedName) {
  for (const Attribute& a : element.attributes)
    if (a.qualifiedName == qualifiedName) return &a;
  return nullptr;
}

Node* DocumentElement(const Node& document) {
  for (const NodePtr& c : document.children)
    if (c->type == NodeType::kElement) return c.get();
  return nullptr;
}

std::string SaveToString(const Node& document) {
  std::string out;
  Scope scope;
  WriteNode(out, document, scope);
  return out;
}

// Starts with an empty scope apart from xml, so a prefix bound only by an ancestor is declared
// again on the element that uses it. The fragment's element and attribute names are thus bound
// without the rest of the document.
std::string SaveNodeToString(const Node& node) {
  std::string out;
  Scope scope;
  WriteNodeBody(out, node, scope);
  return out;
}

}  // namespace qo::dom
