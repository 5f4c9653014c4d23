// Binary searches over records that carry their key as the first field.
#include "foundation/keywords.h"

#include <cstring>

namespace qo {

namespace {

// Finds a key by binary search in record arrays of any layout, stepping by the caller's stride.
// Rows must be sorted in the order of the comparison used; the result is a row index or -1.
const char16_t* RecordKey(const void* records, u32 stride, i64 row) {
  const char16_t* key;
  std::memcpy(&key, static_cast<const u8*>(records) + static_cast<size_t>(row) * stride,
              sizeof key);
  return key;
}

}  // namespace

i32 FindKeywordInRecords(const char16_t* key, const void* records, u32 stride, u32 rows) {
  // Both bounds lie outside the candidates: 5 rows are first probed at (-1 + 5) / 2 = 2, and zero
  // rows skip the loop.
  i64 lo = -1;
  i64 hi = rows;
  while (hi - lo >= 2) {
    i64 mid = (lo + hi) / 2;
    int c = keyword_detail::Compare(key, RecordKey(records, stride, mid));
    if (c == 0) return static_cast<i32>(mid);
    if (c > 0) lo = mid; else hi = mid;
  }
  return -1;
}

i32 FindKeywordNInRecords(const char16_t* key, size_t length, const void* records, u32 stride,
                          u32 rows) {
  i64 lo = -1;
  i64 hi = rows;
  while (hi - lo >= 2) {
    i64 mid = (lo + hi) / 2;
    int c = keyword_detail::CompareCounted(key, length, RecordKey(records, stride, mid), false,
                                           false);
    if (c == 0) return static_cast<i32>(mid);
    // Must precede the sign test, since kNoMatch ends the search.
    if (c == keyword_detail::kNoMatch) return -1;
    if (c > 0) lo = mid; else hi = mid;
  }
  return -1;
}

}  // namespace qo
