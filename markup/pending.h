// TEMPORARY until the shared value parsers land; replaced by their headers.
#pragma once

#include <string>

#include "markup/vocabulary/vocabulary.h"

namespace qo {

inline bool ParseInteger(const std::u16string& s, i32* out) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
  if (i == s.size()) return false;
  i64 v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < u'0' || s[i] > u'9') return false;
    v = v * 10 + (s[i] - u'0');
    // Stopping here keeps v far from overflow however many digits follow. 2147483648 still passes,
    // as "-2147483648" is valid; without the minus sign the check after the loop refuses it.
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v > 2147483647LL) return false;
  *out = static_cast<i32>(v);
  return true;
}

inline bool StrictToTransitionalNamespace(const std::u16string& uri, std::u16string* out) {
  i32 row = FindNamespaceRow(uri);
  if (row < 0 || row > 21) return false;
  // Indexed by rows 0 to 21: row 7 gives 48 and row 8 gives 50, as 49 is skipped.
  static const u32 kPairs[22] = {41, 42, 43, 44, 45, 46, 47, 48, 50, 51, 52,
                                 53, 54, 55, 56, 57, 58, 59, 64, 65, 66, 67};
  *out = NamespaceTable[kPairs[row]].uri;
  return true;
}

}  // namespace qo
