// Cursors over a read document's attributes and child elements that name each entry by
// its rows in the vocabulary, for the walkers of stored markup.
#pragma once

#include <string_view>

#include "platform/dom.h"
#include "platform/winapi.h"

namespace qo {

struct MarkupNodeIterator {
  const dom::Node* node = nullptr;  // whose attributes or children are walked
  i32 result = 0;                   // 0 once the node's entries were taken
  i32 count = 0;
  i32 index = 0;

  // A null node raises.
  void InitAttributes(const dom::Node* from);
  void InitChildren(const dom::Node* from);
};

// Rows are -1 for a name or namespace the tables do not hold. The value lasts as long
// as the document. False at the end.
bool NextMarkupAttribute(MarkupNodeIterator& it, i32& attributeRow, i32& namespaceRow,
                         std::u16string_view& value);
// False at the end, and at the first child that is not an element.
bool NextMarkupElement(MarkupNodeIterator& it, const dom::Node*& child, i32& elementRow, i32& namespaceRow);

}  // namespace qo
