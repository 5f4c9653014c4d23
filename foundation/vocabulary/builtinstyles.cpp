// The lookups of the built-in style table, and the compile-time checks of the order and
// the counts their binary searches rely on.
#include "foundation/vocabulary/builtinstyles.h"

#include <iterator>

namespace qo {

namespace {

constexpr bool PairsSorted(const NamePair* table, u32 rows) {
  for (u32 i = 1; i < rows; ++i) {
    if (keyword_detail::Compare(table[i - 1].name, table[i].name) >= 0) return false;
  }
  return true;
}

// Each pair names a row of the table whose column holds the pair's text, and every row
// with that column appears once.
template <typename Column>
constexpr bool PairsIndexRows(const NamePair* table, u32 rows, Column column) {
  bool seen[kBuiltinStyleCount] = {};
  for (u32 i = 0; i < rows; ++i) {
    const u64 number = table[i].value;
    if (number >= kBuiltinStyleCount || seen[number]) return false;
    const char16_t* text = column(BuiltinStyleTable[number]);
    if (text == nullptr || keyword_detail::Compare(text, table[i].name) != 0) return false;
    seen[number] = true;
  }
  u32 withText = 0;
  for (const BuiltinStyle& row : BuiltinStyleTable) withText += column(row) != nullptr;
  return withText == rows;
}

constexpr auto kName = [](const BuiltinStyle& row) { return row.name; };
constexpr auto kId = [](const BuiltinStyle& row) { return row.id; };
constexpr auto kDisplayName = [](const BuiltinStyle& row) { return row.displayName; };

static_assert(std::size(BuiltinStyleTable) == 376 && std::size(BuiltinStylesById) == 255);
static_assert(PairsSorted(BuiltinStylesByName, kBuiltinStyleCount));
static_assert(PairsSorted(BuiltinStylesById, kBuiltinStyleIdCount));
static_assert(PairsSorted(BuiltinStylesByDisplayName, kBuiltinStyleCount));
static_assert(PairsIndexRows(BuiltinStylesByName, kBuiltinStyleCount, kName));
static_assert(PairsIndexRows(BuiltinStylesById, kBuiltinStyleIdCount, kId));
static_assert(PairsIndexRows(BuiltinStylesByDisplayName, kBuiltinStyleCount, kDisplayName));

i32 FindInPairs(const NamePair* table, u32 rows, const char16_t* text, size_t length) {
  const i32 row = FindNameInPairTable(table, rows, text, length);
  return row < 0 ? -1 : static_cast<i32>(table[row].value);
}

}  // namespace

i32 FindBuiltinStyleByName(const char16_t* name, size_t length) {
  return FindInPairs(BuiltinStylesByName, kBuiltinStyleCount, name, length);
}

i32 FindBuiltinStyleById(const char16_t* id, size_t length) {
  return FindInPairs(BuiltinStylesById, kBuiltinStyleIdCount, id, length);
}

i32 FindBuiltinStyleByDisplayName(const char16_t* name, size_t length) {
  return FindInPairs(BuiltinStylesByDisplayName, kBuiltinStyleCount, name, length);
}

}  // namespace qo
