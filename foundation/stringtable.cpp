// Interning by binary search over a sorted index of insertion positions.
#include "foundation/stringtable.h"

#include "foundation/strings.h"

namespace qo {

// Gives each distinct string a 1-based id that later insertions never change. Text is appended to
// strings, while index holds the positions in sorted order and is what Search bisects. InternEx
// does each insertion, and the other interning methods go through it, so strings, index and total
// grow together. Id 0 stands for the empty string or a miss.
size_t CStringTable::Search(std::u16string_view s, bool* found) const {
  i64 lo = -1;
  i64 hi = static_cast<i64>(index.size());
  while (hi - lo >= 2) {
    i64 mid = (lo + hi) / 2;
    int c = s.compare(strings[index[mid]]);
    if (c == 0) {
      *found = true;
      return static_cast<size_t>(mid);
    }
    if (c < 0) hi = mid; else lo = mid;
  }
  *found = false;
  // hi is now the first entry greater than s, so inserting there keeps index sorted.
  return static_cast<size_t>(hi);  // an empty table inserts at 0
}

u32 CStringTable::InternEx(const std::u16string& s, bool* added) {
  *added = false;
  if (s.empty()) return 0;
  bool found;
  size_t pos = Search(s, &found);
  if (found) return index[pos] + 1;
  strings.push_back(s);
  index.insert(index.begin() + static_cast<std::ptrdiff_t>(pos),
               static_cast<u32>(strings.size() - 1));
  total += static_cast<u64>(s.size()) * 2 + 2;
  *added = true;
  return static_cast<u32>(strings.size());
}

u32 CStringTable::Intern(const std::u16string& s) {
  bool added;
  return InternEx(s, &added);
}

// The n < 1 test covers both a null pointer, measured as -1, and empty text.
u32 CStringTable::InternChars(const char16_t* p, u32 len) {
  i64 n = len == 0 ? WideLength(p) : WideLengthN(p, len);
  if (n < 1) return 0;
  return Intern(std::u16string(p, static_cast<size_t>(n)));
}

// With "a" and "a1" present, "a" and "a1" are refused and "a2" is added.
u32 CStringTable::InternUnique(const std::u16string& name) {
  bool added;
  u32 id = InternEx(name, &added);
  std::u16string numbered;
  for (u32 n = 1; !added; ) {
    n = MakeNumberedName(name, numbered, n);
    id = InternEx(numbered, &added);
  }
  return id;
}

u32 CStringTable::Find(const std::u16string& s) const {
  if (s.empty() || strings.empty()) return 0;
  bool found;
  size_t pos = Search(s, &found);
  return found ? index[pos] + 1 : 0;
}

// Inverts index: interning "b" then "a" gives index {1, 0} and ranks {0, 2, 1}.
void CStringTable::GetSortRanks(std::vector<u32>& ranks) const {
  ranks.assign(strings.size() + 1, 0);
  for (size_t pos = 0; pos < index.size(); ++pos) ranks[index[pos] + 1] = static_cast<u32>(pos + 1);
}

void CStringTable::Clear() {
  strings.clear();
  index.clear();
  total = 0;
}

void CStringTable::Reset() {
  if (!strings.empty()) Clear();
  Intern(u".");
}

std::u16string_view CStringTable::GetString(u32 id) const {
  if (id == 0 || id > strings.size()) return {};
  return strings[id - 1];
}

}  // namespace qo
