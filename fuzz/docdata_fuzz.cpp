// The document data record: the checker and the style skip over outside bytes.
#include <cstdint>

#include "foundation/errors.h"
#include "hostdoc/docdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const u32 n = static_cast<u32>(size);
  qo::DocDataView view;
  if (qo::ParseDocDataRecord(data, n, &view) && view.end > n) __builtin_trap();
  qo::ParseDocDataRecord(data, n, nullptr);
  try {
    if (qo::SkipDocDataStyles(data, n) > n) __builtin_trap();
  } catch (const qo::exception&) {
  }
  return 0;
}
