// Building written parts: detached nodes, closing with indentation, attribute setters.
#include "markup/domtree.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/errors.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/codepage.h"

namespace qo {

namespace {

// Builds a written part in two layers: light DomNode records that keep parent, siblings and depth,
// and the DOM elements that end up in the document. AppendElement makes a record that owns its
// element in detached; CloseElement closes the children first, then hands the element to its
// parent with its indentation. BeginPartRoot must supply the root element before children are
// closed, and Finish closes what is still open and releases the records. Records come from a pool
// owned by the tree. Attribute setters turn values into text and act on the element directly.
std::u16string_view ElementName(u32 row) {
  if (row >= kElementNameRows) ThrowGeneralError();
  return ElementNameTable[row];
}

// "prefix:local" in the caller's buffer when it fits (names of the table always do).
class QualifiedNameText {
 public:
  QualifiedNameText(const char16_t* prefix, std::u16string_view local)
      : QualifiedNameText(prefix ? std::u16string_view(prefix) : std::u16string_view(), local) {}
  QualifiedNameText(std::u16string_view p, std::u16string_view local) {
    const size_t n = p.size() + (p.empty() ? 0 : 1) + local.size();
    char16_t* out = buffer_;
    // Counted in UTF-16 units: "w" and "document" need 1 + 1 + 8 = 10. Only names of more than 64
    // units go to the heap.
    if (n > sizeof buffer_ / sizeof *buffer_) {
      spill_.resize(n);
      out = spill_.data();
    }
    size_t at = 0;
    if (!p.empty()) {
      p.copy(out, p.size());
      at = p.size();
      out[at++] = u':';
    }
    local.copy(out + at, local.size());
    view_ = std::u16string_view(out, n);
  }
  std::u16string_view view() const { return view_; }

 private:
  char16_t buffer_[64];
  std::u16string spill_;
  // Points into buffer_ or spill_ of this very object, so the view must not outlive it and a copy
  // would still refer to the original. Callers use the view within the expression that creates the
  // object.
  std::u16string_view view_;
};

// The owning counterpart of QualifiedNameText. A null or empty prefix gives the local name without
// a colon.
std::u16string QualifiedName(const char16_t* prefix, std::u16string_view local) {
  std::u16string q;
  if (prefix && *prefix) {
    q = prefix;
    q += u':';
  }
  q += local;
  return q;
}

// Widens byte by byte, which is right for ASCII input only.
std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// Decimal text of an integer in a buffer of the caller's, without a heap string.
template <typename T>
std::u16string_view DecimalText(T value, char16_t (&out)[24]) {
  // Enough for any 64-bit integer: the lowest i64 takes 20 characters with its sign. The
  // conversion therefore cannot run out of space, and its error code is not looked at.
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  const size_t n = static_cast<size_t>(r.ptr - digits);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char16_t>(digits[i]);
  return std::u16string_view(out, n);
}

// Narrow text in the ANSI code page.
std::u16string AnsiToWide(std::string_view s) {
  // MultiByteToWideChar fails for a length of zero, so empty text must not reach it.
  if (s.empty()) return {};
  // The Windows call takes its lengths as int.
  if (s.size() > 0x7FFFFFFF) ThrowGeneralError();
  const int n = static_cast<int>(s.size());
  std::u16string out(s.size(), u'\0');  // a single-byte page never needs more units
  const int written = MultiByteToWideChar(GetACP(), 0, s.data(), n, out.data(), n);
  if (written <= 0) ThrowGeneralError();
  // Multi-byte characters yield fewer units than bytes, so the unused tail is cut off.
  out.resize(static_cast<size_t>(written));
  return out;
}

// Removes the children from the end, each unlinking itself, so lastChild moves back until none is
// left. The node then leaves its parent and siblings before it returns to the pool; the links must
// be mended first because FreeNode wipes them.
void DestroyNode(DomNode* node) {
  while (node->lastChild) DestroyNode(node->lastChild);
  if (node->parent) {
    if (node->parent->firstChild == node) node->parent->firstChild = node->next;
    if (node->parent->lastChild == node) node->parent->lastChild = node->previous;
  }
  if (node->previous) node->previous->next = node->next;
  if (node->next) node->next->previous = node->previous;
  node->tree->FreeNode(node);
}

// Tests the node before its descendants and takes children from last to first, so among siblings
// the one added latest wins.
DomNode* SearchSubtree(DomNode* node, u32 id) {
  if (node->elementId == id) return node;
  for (DomNode* c = node->lastChild; c; c = c->previous)
    if (DomNode* found = SearchSubtree(c, id)) return found;
  return nullptr;
}

}  // namespace

CZelDomTree::~CZelDomTree() { ReleaseNodes(); }

DomNode* CZelDomTree::NewNode() {
  // Returned nodes are used first. They are chained through next, the one field that has to be
  // reset here because FreeNode restored the others.
  if (DomNode* node = free_) {
    free_ = node->next;
    node->next = nullptr;
    return node;
  }
  if (chunks_.empty() || usedInChunk_ == chunkSize_) {
    // Small parts stay small; a large one soon takes nodes in big runs.
    chunkSize_ = chunkSize_ == 0 ? 64 : (chunkSize_ < 4096 ? chunkSize_ * 2 : chunkSize_);
    chunks_.push_back(std::make_unique<DomNode[]>(chunkSize_));
    usedInChunk_ = 0;
  }
  // Chunks are never resized, so a node's address stays valid while further nodes are added; the
  // links between nodes depend on that.
  return &chunks_.back()[usedInChunk_++];
}

void CZelDomTree::FreeNode(DomNode* node) {
  *node = DomNode();  // an element never closed goes with it
  node->next = free_;
  free_ = node;
}

// The nodes all at once: the pool goes, and with it every element not yet closed.
void CZelDomTree::ReleaseNodes() {
  // The root is a member and not part of the pool, so its links into the pool are cut by hand.
  // Every other DomNode pointer is invalid after this call.
  root.firstChild = root.lastChild = nullptr;
  free_ = nullptr;
  chunks_.clear();
  chunkSize_ = usedInChunk_ = 0;
}

std::shared_ptr<CZelDomTree> CZelDomTree::Create(CZelPackagePart* owner) {
  std::shared_ptr<CZelDomTree> tree(new CZelDomTree());
  if (!CreateDomDocument(tree->document)) ThrowGeneralError();
  // Added before any element, so that it comes first in the document.
  AddXmlDeclaration(*tree->document);
  tree->root.owner = owner;
  tree->root.tree = tree.get();
  tree->root.document = tree->document.get();
  tree->root.elementId = kDomRootElementId;
  return tree;
}

// Closing an already closed node does nothing, which lets a caller close elements early and leave
// the rest to the parent. Elements enter the parent in the order they are closed, so siblings have
// to be closed in document order. isLast must be right the first time, as a closed node is not
// visited again.
void CZelDomTree::CloseElement(DomNode* node, bool isLast) {
  if (!node || node->closed) return;
  for (DomNode* c = node->firstChild; c; c = c->next) CloseElement(c, c == node->lastChild);
  if (node->parent) {
    dom::Node* parentElement = node->parent->element;
    // The parent needs an element to receive this one, and this one must still own its element.
    if (!parentElement || !node->detached) ThrowGeneralError();
    node->detached->indentBefore = IndentTabs(node->depth);
    // The last child also sets the indentation of its parent's end tag: at depth 2 it gets 2 tabs
    // before it and 1 after.
    if (isLast) node->detached->indentAfter = IndentTabs(node->depth - 1);
    dom::AppendChild(*parentElement, std::move(node->detached));
  } else if (node->detached) {
    // The root has no parent node, so its element goes straight under the document, without
    // indentation.
    dom::AppendChild(*document, std::move(node->detached));
  }
  node->closed = true;
}

void CZelDomTree::Finish() {
  // The records can go once the document owns the elements; pointers returned by AppendElement
  // must not be used afterwards.
  CloseElement(&root, true);
  ReleaseNodes();
}

bool CreateDomDocument(dom::NodePtr& out) {
  out = dom::CreateDocument();
  return out != nullptr;
}

void AddXmlDeclaration(dom::Node& document) {
  dom::AppendChild(document,
                   dom::CreateProcessingInstruction(u"xml", u"version='1.0' encoding='UTF-8' standalone='yes'"));
}

void BeginPartRoot(CZelDomTree& tree, u32 elementRow, const char16_t* prefix, const char16_t* namespaceUri,
                   std::span<const u32> namespaceRows, const char16_t* ignorable) {
  tree.root.detached =
      CreateRootElement(*tree.document, elementRow, prefix, namespaceUri, namespaceRows, ignorable, tree.arena());
  // Kept as a plain pointer because children need the element for its namespace and as a target,
  // while detached gives up ownership when the root closes.
  tree.root.element = tree.root.detached.get();
}

dom::NodePtr CreateRootElement(dom::Node&, u32 elementRow, const char16_t* prefix, const char16_t* namespaceUri,
                               std::span<const u32> namespaceRows, const char16_t* ignorable,
                               dom::NodeArena* arena) {
  dom::NodePtr e = dom::CreateElementIn(arena, QualifiedNameText(prefix, ElementName(elementRow)).view(),
                                        namespaceUri ? namespaceUri : u"");
  if (!namespaceRows.empty() || (ignorable && *ignorable)) DeclareNamespaces(namespaceRows, *e, ignorable);
  return e;
}

void DeclareNamespaces(std::span<const u32> namespaceRows, dom::Node& element, const char16_t* ignorable) {
  for (u32 row : namespaceRows) {
    if (row >= kNamespaceRows) ThrowGeneralError();
    const NamespaceRecord& ns = NamespaceTable[row];
    // A row without a prefix cannot form an "xmlns:" name and is passed over.
    if (!ns.prefix || !*ns.prefix) continue;
    dom::SetAttributeNode(element, QualifiedName(u"xmlns", ns.prefix), ns.uri);
  }
  if (ignorable && *ignorable) {
    // Uses the mc prefix without declaring it, so kNsMc has to be among namespaceRows when
    // ignorable is given.
    dom::SetAttributeNode(element, QualifiedName(NamespacePrefix(kNsMc), AttributeNameTable[AttributeRow(u"Ignorable")]),
                      ignorable);
  }
}

// The new element is not yet in the document: the record owns it until CloseElement moves it. The
// parent must still be open, because closing does not visit the children of a closed node again
// and the new element would be dropped with its record. A null parent gives null.
DomNode* AppendElement(DomNode* parent, u32 elementRow, const char16_t* prefix, const char16_t* namespaceUri) {
  if (!parent) return nullptr;
  // A view: the element copies or shares it before anything can change the parent's.
  std::u16string_view uri;
  // A null URI means the parent's namespace; an empty string is taken as it stands and does not
  // inherit.
  if (namespaceUri) uri = namespaceUri;
  else if (parent->element) uri = parent->element->namespaceUri();
  dom::NodePtr e = dom::CreateElement(QualifiedNameText(prefix, ElementName(elementRow)).view(), uri, parent->element);
  if (!parent->tree) ThrowGeneralError();
  DomNode* node = parent->tree->NewNode();
  node->tree = parent->tree;
  node->element = e.get();
  node->detached = std::move(e);
  node->parent = parent;
  node->owner = parent->owner;
  node->document = parent->document;
  node->depth = parent->depth + 1;
  node->elementId = elementRow;
  node->previous = parent->lastChild;
  if (parent->lastChild) parent->lastChild->next = node;
  else parent->firstChild = node;
  parent->lastChild = node;
  return node;
}

// Appends first and then moves the record forward, so that creation and setup stay in
// AppendElement. With a null next it is a plain append.
DomNode* InsertElementBefore(DomNode* parent, DomNode* next, u32 elementRow, const char16_t* prefix,
                             const char16_t* namespaceUri) {
  DomNode* node = AppendElement(parent, elementRow, prefix, namespaceUri);
  if (!node || !next || next == node) return node;
  // A closed sibling is already in the DOM, where the new element could only be added after it.
  if (next->parent != parent || next->closed) ThrowGeneralError();
  // Unlink from the end, then link in before next.
  parent->lastChild = node->previous;
  parent->lastChild->next = nullptr;
  // The parent's last child cannot be null above, since next is a child too. For children A and B
  // with next = B, the list goes from A, B, new to A, new, B.
  node->previous = next->previous;
  node->next = next;
  if (next->previous) next->previous->next = node;
  else parent->firstChild = node;
  next->previous = node;
  return node;
}

// Works on the DOM alone: no DomNode is made, so the element is attached at once, gets no
// indentation here and is not found by FindElementById. The parent owns it.
dom::Node* AppendElementByName(dom::Node& parent, u32 elementRow, const char16_t* prefix,
                               const char16_t* namespaceUri) {
  const std::u16string_view uri = namespaceUri ? std::u16string_view(namespaceUri) : parent.namespaceUri();
  return dom::AppendChild(parent,
                          dom::CreateElement(QualifiedNameText(prefix, ElementName(elementRow)).view(), uri, &parent));
}

void AppendText(DomNode* node, std::u16string_view text) {
  // Unlike AppendElement, which passes a null on, this throws, so a missing node shows up where
  // text is written.
  if (!node || !node->element) ThrowGeneralError();
  dom::SetText(*node->element, text);
}

void AppendTextInt(DomNode* node, i32 value) {
  char16_t text[24];
  AppendText(node, DecimalText(value, text));
}

void AppendTextNode(dom::Node& parent, std::u16string_view text) {
  dom::AppendChild(parent, dom::CreateTextNode(text, &parent));
}

void AppendChildNode(dom::NodePtr child, dom::Node* parent) {
  if (child && parent) dom::AppendChild(*parent, std::move(child));
}

// Drops an element that turned out to have no content. The caller must go on with the returned
// pointer, as the old one is back in the pool when null comes back. The root and closed nodes are
// kept, and attributes do not count as content.
DomNode* DiscardIfEmpty(DomNode* node) {
  if (!node || !node->parent || node->closed || node->firstChild) return node;
  // Children added directly to the DOM have no DomNode, so the element itself has to be checked as
  // well.
  if (node->element && !node->element->children.empty()) return node;
  DestroyNode(node);
  return nullptr;
}

// Searches backwards from the node: its own subtree, then those of its earlier siblings, then the
// earlier siblings of each ancestor. The ancestors themselves and anything after the node are not
// examined.
DomNode* FindElementById(DomNode* node, u32 elementId) {
  if (!node) return nullptr;
  for (DomNode* s = node; s; s = s->previous)
    if (DomNode* found = SearchSubtree(s, elementId)) return found;
  for (DomNode* p = node->parent; p; p = p->parent)
    for (DomNode* s = p->previous; s; s = s->previous)
      if (DomNode* found = SearchSubtree(s, elementId)) return found;
  return nullptr;
}

void WalkChildNodes(const DomNode* node) {
  if (!node) return;
  for (const DomNode* c = node->firstChild; c; c = c->next) static_cast<void>(c);
}

void SaveDomToStream(const CZelDomTree& tree, std::string& stream) {
  stream = dom::SaveToString(*tree.document);
}

std::string SaveDocument(const dom::Node& document) { return dom::SaveToString(document); }

u8 IndentTabs(i32 depth) {
  // The root's children have depth 1 when the root has 0, so the tabs after the last of them come
  // to 0; the upper limit keeps the count within a byte.
  if (depth <= 0) return 0;
  return static_cast<u8>(depth < kMaxIndentTabs ? depth : kMaxIndentTabs);
}

// Gives decimal text without an exponent, using the XML Schema spellings for infinities and NaN.
// Negative zero compares equal to 0 and loses its sign.
std::u16string FormatFloatText(float value) {
  if (std::isnan(value)) return u"NaN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  if (value == 0) return u"0";
  // Seven significant digits in scientific form, then written out without exponent.
  char buf[32];
  // Seven digits hide the noise of widening a float to double: 0.1f gives 1.000000e-01 and ends as
  // "0.1".
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::scientific, 6);
  const std::string sci(buf, r.ptr);
  const size_t ePos = sci.find('e');
  bool negative = sci[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < ePos; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  // The exponent keeps its sign, as in "+03" or "-01", and stoi accepts both.
  const int exponent = std::stoi(sci.substr(ePos + 1));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  if (exponent < 0) {
    out += "0.";
    // For 0.05 the digits are "5" and the exponent is -2, so one zero is put in, giving "0.05".
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    // 1234.5 has digits "12345" and exponent 3, so 4 go before the point. 1500000 has digits "15"
    // and exponent 6, so 5 zeros are added to reach 7 places.
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits);
      out += '.';
      out += digits.substr(intDigits);
    }
  }
  return Ascii(out);
}

void SetAttribute(dom::Node& element, std::u16string_view name, std::u16string_view value) {
  dom::SetAttributeNode(element, name, value);
}

void SetAttributeNS(dom::Node& element, std::u16string_view name, std::u16string_view prefix,
                    std::u16string_view value) {
  if (prefix.empty()) {
    dom::SetAttributeNode(element, u":" + std::u16string(name), value);  // as it always was
    return;
  }
  dom::SetAttributeNode(element, QualifiedNameText(prefix, name).view(), value);
}

void SetAttributeAnsi(dom::Node& element, std::u16string_view name, std::string_view value) {
  dom::SetAttributeNode(element, name, AnsiToWide(value));
}

void SetAttributeInt(dom::Node& element, std::u16string_view name, i32 value) {
  char16_t text[24];
  dom::SetAttributeNode(element, name, DecimalText(value, text));
}

void SetAttributeNSInt(dom::Node& element, std::u16string_view name, std::u16string_view prefix, i32 value) {
  char16_t text[24];
  SetAttributeNS(element, name, prefix, DecimalText(value, text));
}

void SetAttributeUInt(dom::Node& element, std::u16string_view name, u32 value) {
  char16_t text[24];
  dom::SetAttributeNode(element, name, DecimalText(value, text));
}

void SetAttributeInt64(dom::Node& element, std::u16string_view name, i64 value) {
  char16_t text[24];
  dom::SetAttributeNode(element, name, DecimalText(value, text));
}

void SetAttributeFloat(dom::Node& element, std::u16string_view name, float value) {
  dom::SetAttributeNode(element, name, FormatFloatText(value));
}

void SetAttributeBool(dom::Node& element, std::u16string_view name, bool value) {
  dom::SetAttributeNode(element, name, value ? u"1" : u"0");
}

void AddEmptyAttribute(dom::Node& element, std::u16string_view name) { dom::SetAttributeNode(element, name, u""); }

void WriteOpacityAttribute(dom::Node& element, u32 transparency) {
  // Zero means fully opaque, for which no attribute is written.
  if (transparency == 0) return;
  // Opacity is the complement on a scale of 255: 51 gives 204 / 255 and is written as "0.8".
  // Values from 255 up give 0, which also keeps the unsigned subtraction from wrapping.
  const float opacity = transparency >= 255 ? 0.0f : static_cast<float>(255 - transparency) / 255.0f;
  SetAttributeFloat(element, u"opacity", opacity);
}

}  // namespace qo
