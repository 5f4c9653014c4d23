// The custom property list: read outside text, write the list back and read it again.
#include <cstdint>
#include <vector>

#include "foundation/errors.h"
#include "hostdoc/customprops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<qo::CustomProperty> list;
  try {
    qo::ParseCustomPropertyList(list, data, size);
  } catch (const qo::exception&) {
    return 0;
  }
  std::vector<u8> written;
  try {
    written = qo::CustomPropertyListBytes(list);
  } catch (const qo::exception&) {
    return 0;
  }
  std::vector<qo::CustomProperty> again;
  try {
    qo::ParseCustomPropertyList(again, written.data(), written.size());
  } catch (const qo::exception&) {
  }
  return 0;
}
