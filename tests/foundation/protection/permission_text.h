// Takes the text of a permission-string block the library handed out, and frees it.
#pragma once

#include <string>

#include "platform/globalmem.h"

inline std::u16string TakeString(HGLOBAL block) {
  std::u16string s;
  if (block == nullptr) return s;
  const auto* p = static_cast<const char16_t*>(GlobalLock(block));
  const size_t units = GlobalSize(block) / 2;
  for (size_t i = 0; i < units && p[i] != 0; ++i) s.push_back(p[i]);
  GlobalUnlock(block);
  GlobalFree(block);
  return s;
}
