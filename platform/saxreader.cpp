// The SAX reader over expat: names split from expat's "uri\1local\1prefix" triplets,
// declarations turned into attributes, text coalesced, and every callback gated so
// that nothing reaches a handler after a stop.
#include "platform/saxreader.h"

#include <expat.h>

#include <bit>
#include <iterator>
#include <string_view>
#include <new>

#include "platform/utf.h"

namespace qo {

namespace {

constexpr char kNameSeparator = '\x01';
// Inputs above this are fed in pieces; expat takes an int length.
constexpr size_t kFeedLimit = size_t{1} << 30;

}  // namespace

bool SaxAttributes::GetName(size_t index, SaxName& name) const {
  if (index >= records_.size()) return false;
  const Record& r = records_[index];
  name.uri = Slice(r.uri, r.uriLength);
  name.localName = Slice(r.local, r.localLength);
  name.qName = Slice(r.qName, r.qLength);
  return true;
}

bool SaxAttributes::GetValue(size_t index, std::u16string_view& value) const {
  if (index >= records_.size()) return false;
  const Record& r = records_[index];
  value = Slice(r.value, r.valueLength);
  return true;
}

HRESULT SaxContentHandler::StartElement(const SaxName&, const SaxAttributes&) { return S_OK; }
HRESULT SaxContentHandler::EndElement(const SaxName&) { return S_OK; }
HRESULT SaxContentHandler::Characters(const char16_t*, size_t) { return S_OK; }
HRESULT SaxContentHandler::ProcessingInstruction(std::u16string_view, std::u16string_view) {
  return S_OK;
}
HRESULT SaxContentHandler::Comment(std::u16string_view) { return S_OK; }
HRESULT SaxErrorHandler::FatalError(const SaxError&) { return S_OK; }

namespace {

// Expat hands over only well-formed UTF-8: it refuses ill-formed UTF-8 input and
// converts other encodings itself. So the shared decoder never substitutes here.
void AppendFromUtf8(std::u16string& out, const char* text, size_t length) {
  AppendUtf8AsUtf16(out, std::string_view(text, length));
}

void AppendFromUtf8(std::u16string& out, const char* text) {
  if (text) AppendFromUtf8(out, text, std::char_traits<char>::length(text));
}

}  // namespace

struct SaxReader::State {
  SaxContentHandler* content = nullptr;
  SaxErrorHandler* error = nullptr;
  XML_Parser parser = nullptr;
  bool stopped = false;
  HRESULT result = S_OK;
  u32 depth = 0;
  std::u16string text;  // character data not yet delivered
  std::u16string names;
  std::u16string uri, local, prefix, value;  // scratch for one attribute
  // A part uses few namespaces: their URIs are converted once per parse.
  struct CachedUri {
    std::string utf8;
    std::u16string utf16;
  };
  CachedUri uris[8];
  size_t nextUri = 0;

  void AppendUri(std::u16string& out, const char* text, size_t length) {
    std::string_view key(text, length);
    for (const CachedUri& u : uris) {
      if (u.utf8.size() == length && key == u.utf8) {
        out.append(u.utf16);
        return;
      }
    }
    CachedUri& slot = uris[nextUri];
    nextUri = (nextUri + 1) % std::size(uris);
    slot.utf8.assign(key);
    slot.utf16.clear();
    AppendFromUtf8(slot.utf16, text, length);
    out.append(slot.utf16);
  }
  SaxAttributes attributes;
  struct Declaration {
    std::u16string prefix, uri;
    bool hasPrefix;
  };
  std::vector<Declaration> declarations;  // of the element about to start
  size_t declarationCount = 0;

  // Ends the parse; no callback reaches a handler afterwards.
  void Stop(HRESULT hr) {
    if (stopped) return;
    stopped = true;
    result = hr;
    XML_StopParser(parser, XML_FALSE);
  }

  void Check(HRESULT hr) {
    if (FAILED(hr)) Stop(hr);
  }

  // Our own refusal of the document: reported as a fatal error, then the parse stops.
  void Refuse(HRESULT code, const char* message) {
    if (stopped) return;
    std::u16string text16;
    AppendFromUtf8(text16, message);
    SaxError e{code, static_cast<u32>(XML_GetCurrentLineNumber(parser)),
               static_cast<u32>(XML_GetCurrentColumnNumber(parser)), text16};
    if (error) error->FatalError(e);
    Stop(code);
  }

  void FlushText() {
    if (text.empty() || stopped) return;
    HRESULT hr = content ? content->Characters(text.data(), text.size()) : S_OK;
    text.clear();
    Check(hr);
  }

  // Splits an expat name into views over `names` (which is rebuilt).
  SaxName SplitName(const char* raw) {
    names.clear();
    const char* first = std::char_traits<char>::find(raw, std::char_traits<char>::length(raw),
                                                     kNameSeparator);
    if (!first) {
      AppendFromUtf8(names, raw);
      std::u16string_view all(names);
      return SaxName{std::u16string_view(), all, all};
    }
    AppendUri(names, raw, static_cast<size_t>(first - raw));
    size_t uriLength = names.size();
    const char* local = first + 1;
    const char* second = std::char_traits<char>::find(
        local, std::char_traits<char>::length(local), kNameSeparator);
    size_t localStart = names.size();
    size_t localLength;
    size_t qStart, qLength;
    if (second) {
      AppendFromUtf8(names, local, static_cast<size_t>(second - local));
      localLength = names.size() - localStart;
      qStart = names.size();
      AppendFromUtf8(names, second + 1);
      names.push_back(u':');
      AppendFromUtf8(names, local, static_cast<size_t>(second - local));
      qLength = names.size() - qStart;
    } else {
      AppendFromUtf8(names, local);
      localLength = names.size() - localStart;
      qStart = localStart;
      qLength = localLength;
    }
    std::u16string_view all(names);
    return SaxName{all.substr(0, uriLength), all.substr(localStart, localLength),
                   all.substr(qStart, qLength)};
  }

  void AddAttribute(std::u16string_view uri, std::u16string_view local,
                    const std::u16string* prefix, std::u16string_view value) {
    std::u16string& t = attributes.text_;
    SaxAttributes::Record r{};
    r.uri = t.size();
    t.append(uri);
    r.uriLength = uri.size();
    r.local = t.size();
    t.append(local);
    r.localLength = local.size();
    if (prefix) {
      r.qName = t.size();
      t.append(*prefix);
      t.push_back(u':');
      t.append(local);
      r.qLength = t.size() - r.qName;
    } else {
      r.qName = r.local;
      r.qLength = r.localLength;
    }
    r.value = t.size();
    t.append(value);
    r.valueLength = value.size();
    attributes.records_.push_back(r);
  }

  void BuildAttributes(const char** atts) {
    attributes.text_.clear();
    attributes.records_.clear();
    static const std::u16string kXmlns = u"xmlns";
    for (size_t i = 0; i < declarationCount; ++i) {
      const Declaration& d = declarations[i];
      SaxAttributes::Record r{};
      std::u16string& t = attributes.text_;
      r.uri = r.local = r.qName = t.size();
      t.append(kXmlns);
      if (d.hasPrefix) {
        t.push_back(u':');
        t.append(d.prefix);
      }
      r.qLength = t.size() - r.qName;
      r.value = t.size();
      t.append(d.uri);
      r.valueLength = d.uri.size();
      attributes.records_.push_back(r);
    }
    declarationCount = 0;
    for (; atts[0]; atts += 2) {
      uri.clear();
      local.clear();
      value.clear();
      const char* raw = atts[0];
      const char* first = std::char_traits<char>::find(raw, std::char_traits<char>::length(raw),
                                                       kNameSeparator);
      bool hasPrefix = false;
      if (!first) {
        AppendFromUtf8(local, raw);
      } else {
        AppendUri(uri, raw, static_cast<size_t>(first - raw));
        const char* l = first + 1;
        const char* second =
            std::char_traits<char>::find(l, std::char_traits<char>::length(l), kNameSeparator);
        if (second) {
          AppendFromUtf8(local, l, static_cast<size_t>(second - l));
          prefix.clear();
          AppendFromUtf8(prefix, second + 1);
          hasPrefix = true;
        } else {
          AppendFromUtf8(local, l);
        }
      }
      AppendFromUtf8(value, atts[1]);
      AddAttribute(uri, local, hasPrefix ? &prefix : nullptr, value);
    }
  }
};

namespace {

using State = SaxReader::State;

State* Of(void* userData) { return static_cast<State*>(userData); }

// Runs one callback body; an exception ends the parse instead of crossing expat.
template <typename F>
void Guard(State* s, F&& body) {
  if (s->stopped) return;
  try {
    body();
  } catch (const std::bad_alloc&) {
    s->Stop(E_OUTOFMEMORY);
  } catch (...) {
    s->Stop(E_FAIL);
  }
}

void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** atts) {
  State* s = Of(userData);
  Guard(s, [&] {
    s->FlushText();
    if (s->stopped) return;
    if (s->depth >= kSaxMaxElementDepth) {
      s->Refuse(kSaxTooDeep, "element depth exceeds the limit of 256");
      return;
    }
    ++s->depth;
    s->BuildAttributes(atts);
    SaxName n = s->SplitName(name);
    if (s->content) s->Check(s->content->StartElement(n, s->attributes));
  });
}

void XMLCALL OnEndElement(void* userData, const XML_Char* name) {
  State* s = Of(userData);
  Guard(s, [&] {
    s->FlushText();
    if (s->stopped) return;
    if (s->depth > 0) --s->depth;
    SaxName n = s->SplitName(name);
    if (s->content) s->Check(s->content->EndElement(n));
  });
}

void XMLCALL OnCharacters(void* userData, const XML_Char* text, int length) {
  State* s = Of(userData);
  Guard(s, [&] {
    if (length > 0) AppendFromUtf8(s->text, text, static_cast<size_t>(length));
  });
}

void XMLCALL OnNamespaceDecl(void* userData, const XML_Char* prefix, const XML_Char* uri) {
  State* s = Of(userData);
  Guard(s, [&] {
    if (s->declarationCount == s->declarations.size()) s->declarations.emplace_back();
    State::Declaration& d = s->declarations[s->declarationCount++];
    d.prefix.clear();
    d.uri.clear();
    d.hasPrefix = prefix != nullptr;
    AppendFromUtf8(d.prefix, prefix);
    AppendFromUtf8(d.uri, uri);
  });
}

void XMLCALL OnDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  State* s = Of(userData);
  Guard(s, [&] { s->Refuse(kSaxDtdProhibited, "a DTD is prohibited"); });
}

void XMLCALL OnProcessingInstruction(void* userData, const XML_Char* target,
                                     const XML_Char* data) {
  State* s = Of(userData);
  Guard(s, [&] {
    s->FlushText();
    if (s->stopped || !s->content) return;
    std::u16string t, d;
    AppendFromUtf8(t, target);
    AppendFromUtf8(d, data);
    s->Check(s->content->ProcessingInstruction(t, d));
  });
}

void XMLCALL OnComment(void* userData, const XML_Char* data) {
  State* s = Of(userData);
  Guard(s, [&] {
    s->FlushText();
    if (s->stopped || !s->content) return;
    std::u16string t;
    AppendFromUtf8(t, data);
    s->Check(s->content->Comment(t));
  });
}

}  // namespace

SaxReader::SaxReader() = default;
SaxReader::~SaxReader() = default;

HRESULT SaxReader::Parse(const void* bytes, size_t size) {
  return Run(nullptr, static_cast<const char*>(bytes), size);
}

HRESULT SaxReader::Parse(std::u16string_view text) {
  const char* encoding = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
  return Run(encoding, reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

HRESULT SaxReader::Run(const char* encoding, const char* bytes, size_t size) {
  try {
    if (!state_) state_ = std::make_unique<State>();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  State& s = *state_;
  s.content = content_;
  s.error = error_;
  s.stopped = false;
  s.result = S_OK;
  s.depth = 0;
  s.text.clear();
  s.declarationCount = 0;
  for (State::CachedUri& u : s.uris) {
    u.utf8.clear();
    u.utf16.clear();
  }
  s.parser = XML_ParserCreateNS(encoding, kNameSeparator);
  if (!s.parser) return E_OUTOFMEMORY;
  struct Release {
    State& s;
    ~Release() {
      XML_ParserFree(s.parser);
      s.parser = nullptr;
      s.text.clear();
    }
  } release{s};
  XML_Parser p = s.parser;
  XML_SetUserData(p, &s);
  XML_SetReturnNSTriplet(p, 1);
  XML_SetElementHandler(p, OnStartElement, OnEndElement);
  XML_SetCharacterDataHandler(p, OnCharacters);
  XML_SetStartNamespaceDeclHandler(p, OnNamespaceDecl);
  XML_SetStartDoctypeDeclHandler(p, OnDoctype);
  XML_SetProcessingInstructionHandler(p, OnProcessingInstruction);
  XML_SetCommentHandler(p, OnComment);

  if (content_) {
    HRESULT hr = content_->StartDocument();
    if (FAILED(hr)) return hr;
  }
  bool ok = true;
  do {
    size_t piece = size > kFeedLimit ? kFeedLimit : size;
    bool last = piece == size;
    ok = XML_Parse(p, bytes, static_cast<int>(piece), last) == XML_STATUS_OK;
    bytes += piece;
    size -= piece;
  } while (ok && !s.stopped && size > 0);
  if (s.stopped) return s.result;
  if (!ok) {
    std::u16string message;
    try {
      AppendFromUtf8(message, XML_ErrorString(XML_GetErrorCode(p)));
    } catch (const std::bad_alloc&) {
      message.clear();
    }
    SaxError e{kSaxMalformed, static_cast<u32>(XML_GetCurrentLineNumber(p)),
               static_cast<u32>(XML_GetCurrentColumnNumber(p)), message};
    if (error_) error_->FatalError(e);
    return kSaxMalformed;
  }
  if (content_) return content_->EndDocument();
  return S_OK;
}

}  // namespace qo
