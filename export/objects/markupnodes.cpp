/*
 * Walks a DOM node's attributes or children one entry per call, turning local names and namespace
 * URIs into vocabulary rows. An Init call binds the cursor and sets the count; the Next call of
 * the same kind must follow, since both share node, index and count. The index moves only on
 * success, so after false an index below count means the walk stopped early.
 */
#include "export/objects/markupnodes.h"

#include "foundation/errors.h"
#include "foundation/vocabulary/vocabulary.h"

namespace qo {

namespace {

// An entry without a namespace gets -1 with no lookup, the same row as an unknown namespace.
i32 NamespaceRowOf(std::u16string_view uri) { return uri.empty() ? -1 : FindNamespaceRow(uri); }

}  // namespace

void MarkupNodeIterator::InitAttributes(const dom::Node* from) {
  if (!from) ThrowGeneralError();
  *this = MarkupNodeIterator{};
  node = from;
  count = static_cast<i32>(from->attributes.size());
}

void MarkupNodeIterator::InitChildren(const dom::Node* from) {
  if (!from) ThrowGeneralError();
  *this = MarkupNodeIterator{};
  node = from;
  count = static_cast<i32>(from->children.size());
}

bool NextMarkupAttribute(MarkupNodeIterator& it, i32& attributeRow, i32& namespaceRow,
                         std::u16string_view& value) {
  attributeRow = -1;
  namespaceRow = -1;
  value = {};
  if (!it.node || it.index >= it.count) return false;
  const dom::Attribute& a = it.node->attributes[static_cast<size_t>(it.index)];
  const std::u16string_view local = a.localName();
  // An attribute with an empty local name ends the walk; the index stays on it, so a repeated call
  // returns false again.
  if (local.empty()) return false;
  attributeRow = FindAttributeRow(local);
  namespaceRow = NamespaceRowOf(a.namespaceUri);
  value = a.value;
  ++it.index;
  return true;
}

bool NextMarkupElement(MarkupNodeIterator& it, const dom::Node*& child, i32& elementRow, i32& namespaceRow) {
  child = nullptr;
  elementRow = -1;
  namespaceRow = -1;
  if (!it.node || it.index >= it.count) return false;
  const dom::Node* c = it.node->children[static_cast<size_t>(it.index)].get();
  if (!c || c->type != dom::NodeType::kElement || c->localName().empty()) return false;
  child = c;
  elementRow = FindElementRow(c->localName());
  namespaceRow = NamespaceRowOf(c->namespaceUri());
  ++it.index;
  return true;
}

}  // namespace qo
