// The document's number separators, as the settings import settles them, and the
// rewriting of a number's text into the host's own separators.
#pragma once

#include <string>

#include "platform/winapi.h"

namespace qo {

struct NumberSeparators {
  char16_t decimalSymbol = u'.';
  char16_t thousands = u',';
  char16_t list = u',';
  bool own = false;  // the document has separators of its own
};

// With own separators: the decimal symbol becomes ".", the thousands and list separators
// ","; otherwise the text is unchanged.
void NormalizeNumberSeparators(const NumberSeparators& separators, std::u16string& text);

}  // namespace qo
