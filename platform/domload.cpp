// Loading XML into the DOM through the SAX reader: the reader's DTD refusal and depth
// limit hold for every load.
#include <new>

#include "platform/dom.h"
#include "platform/saxreader.h"

namespace qo::dom {

namespace {

// Builds a DOM tree from SAX events: Load registers one TreeBuilder with the reader as both
// content and error handler, and the builder hangs each new node under current_. StartElement goes
// down a level and EndElement comes back up, pushing and popping keepSpace_ in step, so its top
// says whether whitespace-only text counts at this depth. The document leaves the builder only
// after the parse gave S_OK, and a tree without a root element is refused as null. Running out of
// memory surfaces as std::bad_alloc, other failures as null.
bool IsWhiteSpaceOnly(const char16_t* chars, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const char16_t c = chars[i];
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
  }
  return true;
}

class TreeBuilder final : public SaxContentHandler, public SaxErrorHandler {
 public:
  explicit TreeBuilder(bool preserveWhiteSpace)
      : document_(CreateDocument()), current_(document_.get()) {
    keepSpace_.push_back(preserveWhiteSpace);
  }

  NodePtr Take() { return std::move(document_); }

  HRESULT StartElement(const SaxName& name, const SaxAttributes& attributes) override {
    return Guard([&] {
      NodePtr e = CreateElement(name.qName, name.uri, current_);
      bool keep = keepSpace_.back();
      for (size_t i = 0; i < attributes.Count(); ++i) {
        SaxName an;
        std::u16string_view value;
        if (!attributes.GetName(i, an) || !attributes.GetValue(i, value)) continue;
        if (an.localName.empty() && (an.qName == u"xmlns" || an.qName.starts_with(u"xmlns:"))) {
          // The prefix starts after the six characters of "xmlns:", so "xmlns:p" gives "p". Plain
          // "xmlns" has only five and takes the empty prefix.
          e->declarations.push_back(
              {std::u16string(an.qName.size() > 5 ? an.qName.substr(6) : std::u16string_view()),
               std::u16string(value)});
          continue;
        }
        e->attributes.push_back({std::u16string(an.qName), std::u16string(an.uri), std::u16string(value)});
        if (an.uri == kXmlNamespace && an.localName == u"space") {
          if (value == u"preserve") keep = true;
          else if (value == u"default") keep = keepSpace_.front();
        }
      }
      // Ownership passes to the parent's children here, so current_ can be a bare pointer. The new
      // element becomes the parent of whatever arrives until its EndElement.
      current_ = AppendChild(*current_, std::move(e));
      keepSpace_.push_back(keep);
    });
  }

  HRESULT EndElement(const SaxName&) override {
    current_ = current_->parent;
    keepSpace_.pop_back();
    return S_OK;
  }

  HRESULT Characters(const char16_t* chars, size_t count) override {
    if (!keepSpace_.back() && IsWhiteSpaceOnly(chars, count)) return S_OK;
    // Text outside the root element is whitespace only; the document keeps none.
    if (current_ == document_.get()) return S_OK;
    return Guard([&] { AppendChild(*current_, CreateTextNode(std::u16string_view(chars, count))); });
  }

  HRESULT ProcessingInstruction(std::u16string_view target, std::u16string_view data) override {
    return Guard([&] { AppendChild(*current_, CreateProcessingInstruction(target, data)); });
  }

  HRESULT Comment(std::u16string_view text) override {
    return Guard([&] { AppendChild(*current_, CreateComment(text)); });
  }

  // The error's details are not kept; Load goes by the parse result alone.
  HRESULT FatalError(const SaxError&) override { return S_OK; }

 private:
  // Turns exceptions from building nodes into result codes, so none travels through the reader.
  // Exhausted memory keeps a code of its own, which Load turns back into std::bad_alloc.
  template <typename F>
  static HRESULT Guard(F&& f) {
    try {
      f();
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }

  // Must stay declared ahead of current_, whose initialiser reads document_.get().
  NodePtr document_;
  Node* current_;
  // The bottom entry is the caller's setting, to which xml:space="default" returns. With false
  // there, an element with "preserve" holding one with "default" makes the stack false, true,
  // false.
  std::vector<bool> keepSpace_;
};

template <typename Input>
NodePtr Load(const Input& parse, bool preserveWhiteSpace) {
  TreeBuilder builder(preserveWhiteSpace);
  SaxReader reader;
  reader.SetContentHandler(&builder);
  reader.SetErrorHandler(&builder);
  const HRESULT hr = parse(reader);
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  if (hr != S_OK) return nullptr;
  NodePtr document = builder.Take();
  if (!DocumentElement(*document)) return nullptr;
  return document;
}

}  // namespace

NodePtr LoadXml(std::u16string_view text, bool preserveWhiteSpace) {
  return Load([&](SaxReader& r) { return r.Parse(text); }, preserveWhiteSpace);
}

NodePtr LoadXmlBytes(const u8* bytes, size_t size, bool preserveWhiteSpace) {
  return Load([&](SaxReader& r) { return r.Parse(bytes, size); }, preserveWhiteSpace);
}

}  // namespace qo::dom
