// Writes a captured subtree back out as XML text in UTF-16, for the markup the import
// keeps (footnotes, content controls, text boxes) and parses again later.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/saxreader.h"

namespace qo {

// The declaration written for string output unless omitted.
inline constexpr std::u16string_view kCaptureXmlDeclaration =
    u"<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>";

// Start tags stay open until the next event, so that an element without content is
// written as "<q/>". Text is escaped so that it reads back unchanged; characters that
// XML 1.0 cannot carry are dropped and lone surrogates become U+FFFD.
class CaptureWriter {
 public:
  void StartDocument(bool omitDeclaration);
  // Attributes follow by qualified name and value, written in the order given.
  void StartElement(std::u16string_view qName);
  void Attribute(std::u16string_view qName, std::u16string_view value);
  // Every attribute of a reader event, declarations included.
  void Attributes(const SaxAttributes& attributes);
  void Characters(std::u16string_view text);
  void EndElement(std::u16string_view qName);
  void EndDocument();
  // The text written since StartDocument; the writer is empty afterwards.
  std::u16string TakeOutput();
  void Clear();
  const std::u16string& Output() const { return out_; }

 private:
  void CloseStartTag();
  void Escape(std::u16string_view text, bool attribute);

  std::u16string out_;
  bool tagOpen_ = false;
};

}  // namespace qo
