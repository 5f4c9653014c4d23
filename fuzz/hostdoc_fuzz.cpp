// The host-document reader, the verifier and the dump over outside bytes.
#include <cstdint>

#include "foundation/errors.h"
#include "hostdoc/examine/dump.h"
#include "hostdoc/examine/verify.h"
#include "hostdoc/hostdoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    qo::HostDocView view;
    qo::ReadHostDocument(data, size, view);
  } catch (const qo::exception&) {
  }
  try {
    (void)qo::VerifyHostDocument(data, size);
  } catch (const qo::exception&) {
  }
  try {
    qo::DumpOptions options;
    options.hex = size > 0 && (data[size - 1] & 1);
    (void)qo::DumpHostDocument(data, size, options);
  } catch (const qo::exception&) {
  }
  return 0;
}
