// Compile-time proof of the property the vocabulary searches rely on: every table is
// strictly ascending by UTF-16 code units and has its fixed row count.
#include "foundation/vocabulary/vocabulary.h"

#include <iterator>

#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/wordtables.h"

namespace qo {

namespace {

constexpr bool NamespacesSorted() {
  for (u32 i = 1; i < kNamespaceRows; ++i) {
    if (keyword_detail::Compare(NamespaceTable[i - 1].uri, NamespaceTable[i].uri) >= 0)
      return false;
  }
  return true;
}

static_assert(IsStrictlySorted(ElementNameTable, kElementNameRows));
static_assert(IsStrictlySorted(AttributeNameTable, kAttributeNameRows));
static_assert(IsStrictlySorted(ContentTypeTable, kContentTypeRows));
static_assert(IsStrictlySorted(RelationshipTypeTable, kRelationshipTypeRows));
static_assert(IsStrictlySorted(BorderStyleTable, kBorderStyleRows));
static_assert(NamespacesSorted());
static_assert(std::size(ElementNameTable) == 568 && std::size(AttributeNameTable) == 440);
static_assert(std::size(NamespaceTable) == 81 && std::size(ContentTypeTable) == 84);
static_assert(std::size(RelationshipTypeTable) == 153 && std::size(BorderStyleTable) == 199);

}  // namespace

}  // namespace qo
