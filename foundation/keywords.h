// Exact binary searches over the fixed, sorted keyword tables of the filter. Every
// word-valued attribute and every XML name is turned into a table row through these.
#pragma once

#include <string_view>

#include "platform/winapi.h"

namespace qo {

// Tables are sorted ascending by UTF-16 code units compared as unsigned values; a
// string that ends first is the smaller. All members return the row, or -1.
namespace keyword_detail {

// <0, 0 or >0 as key is below, equal to or above entry (both NUL-terminated).
constexpr int Compare(const char16_t* key, const char16_t* entry) {
  for (;; ++key, ++entry) {
    if (*key != *entry) return *key < *entry ? -1 : 1;
    if (*key == 0) return 0;
  }
}

constexpr char16_t FoldAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

constexpr int CompareNoCase(const char16_t* key, const char16_t* entry) {
  for (;; ++key, ++entry) {
    if (*key != *entry) {
      char16_t a = FoldAscii(*key);
      char16_t b = FoldAscii(*entry);
      if (a != b) return a < b ? -1 : 1;
      continue;
    }
    if (*key == 0) return 0;
  }
}

// Counted key against a NUL-terminated entry. kNoMatch ends the search at once.
constexpr int kNoMatch = 2;
constexpr int kPrefixMatch = 3;

constexpr int CompareCounted(const char16_t* key, size_t length, const char16_t* entry,
                             bool prefix, bool nulMatchesInPrefix) {
  for (size_t i = 0; i < length; ++i) {
    char16_t e = entry[i];
    char16_t k = key[i];
    if (e == 0) {
      if (k == 0) return (prefix && nulMatchesInPrefix) ? kPrefixMatch : kNoMatch;
      return prefix ? kPrefixMatch : 1;
    }
    if (k != e) return k < e ? -1 : 1;
  }
  return entry[length] == 0 ? 0 : -1;
}

}  // namespace keyword_detail

// NUL-terminated key, case-sensitive.
constexpr i32 FindKeyword(const char16_t* key, const char16_t* const* table, u32 rows) {
  i64 lo = -1;
  i64 hi = rows;
  while (hi - lo >= 2) {
    i64 mid = (lo + hi) / 2;
    int c = keyword_detail::Compare(key, table[mid]);
    if (c == 0) return static_cast<i32>(mid);
    if (c > 0) lo = mid; else hi = mid;
  }
  return -1;
}

// Counted key. With prefix set an entry that is a prefix of the key matches too; a NUL
// inside the key that meets an entry's end matches only in prefix mode.
constexpr i32 FindKeywordN(const char16_t* key, size_t length, const char16_t* const* table,
                           u32 rows, bool prefix) {
  i64 lo = -1;
  i64 hi = rows;
  while (hi - lo >= 2) {
    i64 mid = (lo + hi) / 2;
    int c = keyword_detail::CompareCounted(key, length, table[mid], prefix, true);
    if (c == 0 || c == keyword_detail::kPrefixMatch) return static_cast<i32>(mid);
    if (c == keyword_detail::kNoMatch) return -1;
    if (c > 0) lo = mid; else hi = mid;
  }
  return -1;
}

constexpr i32 FindKeywordN(std::u16string_view key, const char16_t* const* table, u32 rows,
                           bool prefix) {
  return FindKeywordN(key.data(), key.size(), table, rows, prefix);
}

// order lists rows of an unsorted table in sorted order; the table row is returned.
constexpr i32 FindKeywordIndirect(const char16_t* key, const char16_t* const* table,
                                  const u32* order, u32 rows) {
  i64 lo = -1;
  i64 hi = rows;
  while (hi - lo >= 2) {
    i64 mid = (lo + hi) / 2;
    int c = keyword_detail::Compare(key, table[order[mid]]);
    if (c == 0) return static_cast<i32>(order[mid]);
    if (c > 0) lo = mid; else hi = mid;
  }
  return -1;
}

// ASCII letters compared without case; the table is sorted in that folded order.
constexpr i32 FindKeywordNoCase(const char16_t* key, const char16_t* const* table, u32 rows) {
  i64 lo = -1;
  i64 hi = rows;
  while (hi - lo >= 2) {
    i64 mid = (lo + hi) / 2;
    int c = keyword_detail::CompareNoCase(key, table[mid]);
    if (c == 0) return static_cast<i32>(mid);
    if (c > 0) lo = mid; else hi = mid;
  }
  return -1;
}

constexpr i32 FindKeywordNoCaseIndirect(const char16_t* key, const char16_t* const* table,
                                        const u32* order, u32 rows) {
  i64 lo = -1;
  i64 hi = rows;
  while (hi - lo >= 2) {
    i64 mid = (lo + hi) / 2;
    int c = keyword_detail::CompareNoCase(key, table[order[mid]]);
    if (c == 0) return static_cast<i32>(order[mid]);
    if (c > 0) lo = mid; else hi = mid;
  }
  return -1;
}

// Records whose first field is a string pointer, stride bytes apart.
i32 FindKeywordInRecords(const char16_t* key, const void* records, u32 stride, u32 rows);
// Counted key against such records; a NUL in the key that meets an entry's end is -1.
i32 FindKeywordNInRecords(const char16_t* key, size_t length, const void* records, u32 stride,
                          u32 rows);

// True when table[0..rows) is strictly ascending (sorted and free of duplicates).
constexpr bool IsStrictlySorted(const char16_t* const* table, u32 rows) {
  for (u32 i = 1; i < rows; ++i) {
    if (keyword_detail::Compare(table[i - 1], table[i]) >= 0) return false;
  }
  return true;
}

}  // namespace qo
