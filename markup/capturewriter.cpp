// The capture writer: XML text out of SAX events, escaped for a faithful re-read.
#include "markup/capturewriter.h"
#include "platform/utf.h"

namespace qo {

// Builds one UTF-16 string in out_ from SAX events, appending as each event arrives. A start tag
// is left without its closing bracket, with tagOpen_ set, so that attributes can still join it and
// an end event that follows at once can shorten it to the empty-element form. StartDocument drops
// earlier text, attributes must come straight after their StartElement, and TakeOutput moves the
// result out. Values and character data go through Escape; names are copied as given.
void CaptureWriter::StartDocument(bool omitDeclaration) {
  out_.clear();
  tagOpen_ = false;
  if (!omitDeclaration) out_.append(kCaptureXmlDeclaration);
}

void CaptureWriter::CloseStartTag() {
  if (tagOpen_) {
    out_.push_back(u'>');
    tagOpen_ = false;
  }
}

void CaptureWriter::StartElement(std::u16string_view qName) {
  CloseStartTag();
  out_.push_back(u'<');
  out_.append(qName);
  tagOpen_ = true;
}

void CaptureWriter::Attribute(std::u16string_view qName, std::u16string_view value) {
  out_.push_back(u' ');
  out_.append(qName);
  out_.append(u"=\"");
  Escape(value, true);
  out_.push_back(u'"');
}

void CaptureWriter::Attributes(const SaxAttributes& attributes) {
  SaxName name;
  std::u16string_view value;
  for (size_t i = 0; i < attributes.Count(); ++i) {
    if (attributes.GetName(i, name) && attributes.GetValue(i, value)) Attribute(name.qName, value);
  }
}

void CaptureWriter::Characters(std::u16string_view text) {
  // Even empty text closes the start tag, so the element then gets a separate end tag.
  CloseStartTag();
  Escape(text, false);
}

void CaptureWriter::EndElement(std::u16string_view qName) {
  if (tagOpen_) {
    out_.append(u"/>");
    tagOpen_ = false;
    return;
  }
  out_.append(u"</");
  out_.append(qName);
  out_.push_back(u'>');
}

void CaptureWriter::EndDocument() { CloseStartTag(); }

std::u16string CaptureWriter::TakeOutput() {
  std::u16string text = std::move(out_);
  // A moved-from string has no guaranteed content, so it is cleared explicitly.
  Clear();
  return text;
}

void CaptureWriter::Clear() {
  out_.clear();
  tagOpen_ = false;
}

void CaptureWriter::Escape(std::u16string_view text, bool attribute) {
  size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    switch (c) {
      case u'&': out_.append(u"&amp;"); continue;
      case u'<': out_.append(u"&lt;"); continue;
      case u'>': out_.append(u"&gt;"); continue;
      // An XML reader turns a raw carriage return into a line feed; the reference survives.
      case u'\r': out_.append(u"&#13;"); continue;
      case u'"':
        if (attribute) {
          out_.append(u"&quot;");
          continue;
        }
        break;
      case u'\t':
        // Attribute normalization would turn a raw tab or line feed into a space, so both become
        // references there but stay raw in text.
        if (attribute) {
          out_.append(u"&#9;");
          continue;
        }
        break;
      case u'\n':
        if (attribute) {
          out_.append(u"&#10;");
          continue;
        }
        break;
      default:
        break;
    }
    if (c < 0x20 && c != u'\t' && c != u'\n') continue;
    if (c == 0xFFFE || c == 0xFFFF) continue;
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
      out_.push_back(c);
      // Steps past the low half, which would otherwise be taken for a lone surrogate next round.
      out_.push_back(text[++i]);
      continue;
    }
    if (IsSurrogate(c)) {
      out_.push_back(kReplacementChar);
      continue;
    }
    out_.push_back(c);
  }
}

}  // namespace qo
