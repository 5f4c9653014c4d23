// Rewrites the separators of a number's text. One pass maps each character once, so a
// replaced separator is never taken for another (a document may use "," as its decimal).
#include "hostdoc/numbersep.h"

namespace qo {

void NormalizeNumberSeparators(const NumberSeparators& s, std::u16string& text) {
  if (!s.own) return;
  for (char16_t& c : text) {
    if (c == s.decimalSymbol) {
      c = u'.';
    } else if (c == s.thousands || c == s.list) {
      c = u',';
    }
  }
}

}  // namespace qo
