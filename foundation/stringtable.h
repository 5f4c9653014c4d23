// The string-intern table: distinct strings with stable 1-based ids in insertion order,
// which host and import records store in place of names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi.h"

namespace qo {

class CStringTable {
 public:
  // The id of s, adding it when new; the empty string gives 0.
  u32 Intern(const std::u16string& s);
  u32 InternEx(const std::u16string& s, bool* added);
  // len = 0: up to the NUL; otherwise at most len units, cut at a NUL inside them.
  u32 InternChars(const char16_t* p, u32 len);
  // Adds name, or else name1, name2, ... (the first that is new); returns its id.
  u32 InternUnique(const std::u16string& name);
  // 0 when s is empty or absent.
  u32 Find(const std::u16string& s) const;
  // ranks[id] = 1-based position of that string in sorted order; ranks[0] = 0.
  void GetSortRanks(std::vector<u32>& ranks) const;
  void Clear();
  // Empties the table and interns "." as id 1.
  void Reset();

  // The string of an id; empty for 0 or an id beyond the count. The view lasts until
  // the next change of the table.
  std::u16string_view GetString(u32 id) const;
  u32 Count() const { return static_cast<u32>(strings.size()); }
  // Bytes the strings need with their terminators.
  u64 Total() const { return total; }

  std::vector<std::u16string> strings;  // insertion order; id = position + 1
  std::vector<u32> index;               // positions into strings, in sorted order
  u64 total = 0;                        // sum of length * 2 + 2

 private:
  // Position in index where s stands or would be inserted; found tells which.
  size_t Search(std::u16string_view s, bool* found) const;
};

}  // namespace qo
