// The SAX reader over expat: bytes in any encoding it detects, and the same bytes as
// UTF-16 text, with a handler that reads every name, attribute and text it is given.
#include <cstdint>
#include <string>

#include "platform/saxreader.h"

namespace {

class Reader final : public qo::SaxContentHandler, public qo::SaxErrorHandler {
 public:
  size_t seen = 0;
  HRESULT StartElement(const qo::SaxName& name, const qo::SaxAttributes& attributes) override {
    Touch(name);
    for (size_t i = 0; i <= attributes.Count(); ++i) {
      qo::SaxName a;
      std::u16string_view v;
      if (attributes.GetName(i, a) != (i < attributes.Count())) __builtin_trap();
      if (attributes.GetValue(i, v)) Touch(v);
      if (i < attributes.Count()) Touch(a);
    }
    return S_OK;
  }
  HRESULT EndElement(const qo::SaxName& name) override {
    Touch(name);
    return S_OK;
  }
  HRESULT Characters(const char16_t* chars, size_t count) override {
    if (count == 0) __builtin_trap();
    Touch(std::u16string_view(chars, count));
    return S_OK;
  }
  HRESULT ProcessingInstruction(std::u16string_view target, std::u16string_view data) override {
    Touch(target);
    Touch(data);
    return S_OK;
  }
  HRESULT Comment(std::u16string_view text) override {
    Touch(text);
    return S_OK;
  }
  HRESULT FatalError(const qo::SaxError& error) override {
    Touch(error.message);
    return error.code;
  }

 private:
  void Touch(std::u16string_view s) {
    for (char16_t c : s) seen += c;
  }
  void Touch(const qo::SaxName& n) {
    Touch(n.uri);
    Touch(n.localName);
    Touch(n.qName);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader handler;
  qo::SaxReader reader;
  reader.SetContentHandler(&handler);
  reader.SetErrorHandler(&handler);
  reader.Parse(data, size);
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  reader.Parse(std::u16string_view(text));
  return 0;
}
