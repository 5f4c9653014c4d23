// The namespace-aware SAX reader every XML read goes through: a small layer over expat
// that delivers names, attributes and text in UTF-16 and refuses DTDs.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi.h"

namespace qo {

// Elements nested deeper than this are a fatal error (the system reader's default).
constexpr u32 kSaxMaxElementDepth = 256;

// Parse results besides S_OK, a handler's own failure and E_OUTOFMEMORY.
constexpr HRESULT kSaxMalformed = MakeHResult(0xC00CE500u);      // not well-formed
constexpr HRESULT kSaxDtdProhibited = MakeHResult(0xC00CE501u);  // a DOCTYPE was met
constexpr HRESULT kSaxTooDeep = MakeHResult(0xC00CE502u);        // depth above the limit

// A resolved name. uri is empty for a name in no namespace; qName is the name as
// written ("w:p", "val"). uriId and nameId are the reader's numbers for the URI and for
// the whole name in this parse: two names with the same nonzero uriId have the same
// URI, with the same nonzero nameId the same URI, local name and qName (one may have
// several numbers), so a reader of many names can cache its look-ups by number.
struct SaxName {
  std::u16string_view uri;
  std::u16string_view localName;
  std::u16string_view qName;
  u64 uriId = 0;
  u64 nameId = 0;
};

// The attributes of one start tag, valid during the StartElement call only.
// Namespace declarations come first, in document order, as attributes with an empty
// URI, an empty local name and the qualified name "xmlns" or "xmlns:p"; the ordinary
// attributes follow in document order, values normalised and entities resolved.
class SaxAttributes {
 public:
  size_t Count() const { return records_.size(); }
  // False for an index beyond the count.
  bool GetName(size_t index, SaxName& name) const;
  bool GetValue(size_t index, std::u16string_view& value) const;

 private:
  friend class SaxReader;
  struct Record {
    u32 uri, uriLength, local, localLength, qName, qLength, value, valueLength;
    u64 uriId, nameId;
  };
  std::u16string_view Slice(u32 offset, u32 length) const {
    return std::u16string_view(text_.data() + offset, length);
  }
  std::u16string text_;
  std::vector<Record> records_;
};

// Receives the events of a parse. A failed result stops the parse: no event follows,
// and Parse returns that result. Handlers must not throw; the reader treats an escaped
// exception as a failure (E_OUTOFMEMORY for bad_alloc, E_FAIL otherwise).
class SaxContentHandler {
 public:
  virtual HRESULT StartDocument() { return S_OK; }
  // Only after a complete, well-formed parse.
  virtual HRESULT EndDocument() { return S_OK; }
  virtual HRESULT StartElement(const SaxName& name, const SaxAttributes& attributes);
  virtual HRESULT EndElement(const SaxName& name);
  // Contiguous character data arrives in one call before the next other event; line
  // ends are normalised to LF. Never called with count 0.
  virtual HRESULT Characters(const char16_t* chars, size_t count);
  virtual HRESULT ProcessingInstruction(std::u16string_view target, std::u16string_view data);
  virtual HRESULT Comment(std::u16string_view text);

 protected:
  ~SaxContentHandler() = default;
};

struct SaxError {
  HRESULT code;  // kSaxMalformed, kSaxDtdProhibited or kSaxTooDeep
  u32 line;      // 1-based
  u32 column;    // 0-based, in bytes of the input
  std::u16string_view message;
};

class SaxErrorHandler {
 public:
  // Called once when the document is refused; the parse stops whatever it returns.
  virtual HRESULT FatalError(const SaxError& error);

 protected:
  ~SaxErrorHandler() = default;
};

// One reader may run any number of parses, one at a time. An input above 1 GiB is fed
// to expat in pieces of that size (its length parameter is an int); it is still one
// document. External entities are never loaded.
class SaxReader {
 public:
  SaxReader();
  ~SaxReader();
  SaxReader(const SaxReader&) = delete;
  SaxReader& operator=(const SaxReader&) = delete;

  void SetContentHandler(SaxContentHandler* handler) { content_ = handler; }
  void SetErrorHandler(SaxErrorHandler* handler) { error_ = handler; }

  // Bytes in UTF-8 or UTF-16 (detected from the BOM or the first characters; a
  // declared encoding other than UTF-8, UTF-16, US-ASCII or ISO-8859-1 is refused).
  // S_OK, the first failure a handler returned, E_OUTOFMEMORY, or one of the kSax
  // results after FatalError was called.
  HRESULT Parse(const void* bytes, size_t size);
  // Text already in UTF-16; any declared encoding is ignored.
  HRESULT Parse(std::u16string_view text);

  struct State;

 private:
  HRESULT Run(const char* encoding, const char* bytes, size_t size);

  SaxContentHandler* content_ = nullptr;
  SaxErrorHandler* error_ = nullptr;
  std::unique_ptr<State> state_;
};

}  // namespace qo
