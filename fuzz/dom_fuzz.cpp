// The DOM loader: load outside XML, write the tree back and load the written text.
#include <cstdint>

#include "platform/dom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool preserve = data[0] & 1;
  qo::dom::NodePtr doc = qo::dom::LoadXmlBytes(data + 1, size - 1, preserve);
  if (!doc) return 0;
  const std::string saved = qo::dom::SaveToString(*doc);
  qo::dom::NodePtr again = qo::dom::LoadXmlBytes(reinterpret_cast<const u8*>(saved.data()), saved.size(), preserve);
  if (!again) __builtin_trap();
  return 0;
}
