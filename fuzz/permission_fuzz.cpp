// The permission string parser and the password check, through the export as well.
#include <cstdint>
#include <string>

#include "foundation/protection/permission.h"
#include "fuzztext.h"
#include "include/zvdocx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  const u8 options = data[0];
  const std::u16string text = zvfuzz::Text(data + 1, size - 1, options & 0x80);
  {
    qo::ProtectionInfo info;
    if (SUCCEEDED(qo::ParsePermissionString(info, text, options & 1))) qo::VerifyProtectionHash(info, u"pw", 2);
  }
  const std::u16string permission(text.c_str());  // the export reads up to the first NUL
  VerifyPassword(u"pw", permission.c_str());
  return 0;
}
