// The SAX reader over expat: names split from expat's "uri\1local\1prefix" triplets,
// declarations turned into attributes, text coalesced, and every callback gated so
// that nothing reaches a handler after a stop.
#include "platform/saxreader.h"

#include <expat.h>

#include <bit>
#include <cstring>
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
  name.uriId = r.uriId;
  name.nameId = r.nameId;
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
  // A part uses few namespaces: their URIs are converted once per parse, each
  // conversion numbered (the names' uriId; numbers are never reused by a reader).
  struct CachedUri {
    std::string utf8;
    std::u16string utf16;
    u64 id = 0;
  };
  CachedUri uris[8];
  size_t nextUri = 0;
  u64 lastUriId = 0;

  // Appends the URI and returns its number.
  u64 AppendUri(std::u16string& out, const char* text, size_t length) {
    std::string_view key(text, length);
    for (const CachedUri& u : uris) {
      if (u.id != 0 && u.utf8.size() == length && key == u.utf8) {
        out.append(u.utf16);
        return u.id;
      }
    }
    CachedUri& slot = uris[nextUri];
    nextUri = (nextUri + 1) % std::size(uris);
    slot.id = 0;  // until the conversion is complete
    slot.utf8.assign(key);
    slot.utf16.clear();
    AppendFromUtf8(slot.utf16, text, length);
    slot.id = ++lastUriId;
    out.append(slot.utf16);
    return slot.id;
  }

  // A part uses few names, again and again: each expat name ("uri\1local\1prefix") is
  // split and converted once into a slot chosen by its end, and the names handed out
  // are views of the slot, valid until the next name is split.
  struct CachedName {
    std::string raw;  // empty while the slot holds nothing
    std::u16string converted;
    u32 uriLength = 0, localStart = 0, localLength = 0, qStart = 0, qLength = 0;
    u64 uriId = 0;
    u64 id = 0;  // numbered as the URIs are; 0 for the scratch slot
  };
  static constexpr size_t kNameSlots = 128;
  static constexpr size_t kLongestCachedName = 256;  // longer ones use the scratch slot
  CachedName names[kNameSlots];
  CachedName longName;
  u64 lastNameId = 0;

  // From the length and the last eight bytes (the local name and prefix, mostly).
  static size_t NameSlot(std::string_view raw) {
    u64 tail = 0;
    const size_t n = raw.size() < 8 ? raw.size() : 8;
    std::memcpy(&tail, raw.data() + raw.size() - n, n);
    const u64 h = (tail ^ (u64{raw.size()} << 56)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 57) % kNameSlots;
  }

  void ConvertName(CachedName& n, std::string_view raw) {
    std::u16string& out = n.converted;
    out.clear();
    n.uriId = 0;
    n.uriLength = 0;
    const char* end = raw.data() + raw.size();
    const char* first = std::char_traits<char>::find(raw.data(), raw.size(), kNameSeparator);
    if (!first) {
      AppendFromUtf8(out, raw.data(), raw.size());
      n.localStart = n.qStart = 0;
      n.localLength = n.qLength = static_cast<u32>(out.size());
      return;
    }
    n.uriId = AppendUri(out, raw.data(), static_cast<size_t>(first - raw.data()));
    n.uriLength = static_cast<u32>(out.size());
    const char* local = first + 1;
    const char* second = std::char_traits<char>::find(local, static_cast<size_t>(end - local), kNameSeparator);
    n.localStart = static_cast<u32>(out.size());
    AppendFromUtf8(out, local, static_cast<size_t>((second ? second : end) - local));
    n.localLength = static_cast<u32>(out.size()) - n.localStart;
    if (!second) {
      n.qStart = n.localStart;
      n.qLength = n.localLength;
      return;
    }
    n.qStart = static_cast<u32>(out.size());
    AppendFromUtf8(out, second + 1, static_cast<size_t>(end - second - 1));
    out.push_back(u':');
    out.reserve(out.size() + n.localLength);  // the local name is copied from out itself
    out.append(out, n.localStart, n.localLength);
    n.qLength = static_cast<u32>(out.size()) - n.qStart;
  }

  const CachedName& LookUpName(const char* raw) {
    const std::string_view key(raw, std::char_traits<char>::length(raw));
    if (key.size() > kLongestCachedName) {
      ConvertName(longName, key);
      return longName;
    }
    CachedName& slot = names[NameSlot(key)];
    if (slot.raw != key) {
      slot.raw.clear();  // a conversion that fails leaves the slot empty
      ConvertName(slot, key);
      slot.raw.assign(key);
      slot.id = ++lastNameId;
    }
    return slot;
  }

  static SaxName View(const CachedName& n) {
    const std::u16string_view all(n.converted);
    return SaxName{all.substr(0, n.uriLength), all.substr(n.localStart, n.localLength),
                   all.substr(n.qStart, n.qLength), n.uriId, n.id};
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

  // Splits an expat name into views valid until the next name is split.
  SaxName SplitName(const char* raw) { return View(LookUpName(raw)); }

  void AddAttribute(const SaxName& name, const char* value) {
    std::u16string& t = attributes.text_;
    SaxAttributes::Record r{};
    r.uri = t.size();
    t.append(name.uri);
    r.uriLength = name.uri.size();
    r.uriId = name.uriId;
    r.nameId = name.nameId;
    r.local = t.size();
    t.append(name.localName);
    r.localLength = name.localName.size();
    if (name.qName.size() != name.localName.size()) {
      r.qName = t.size();
      t.append(name.qName);
      r.qLength = name.qName.size();
    } else {
      r.qName = r.local;
      r.qLength = r.localLength;
    }
    r.value = t.size();
    AppendFromUtf8(t, value);
    r.valueLength = t.size() - r.value;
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
    for (; atts[0]; atts += 2) AddAttribute(SplitName(atts[0]), atts[1]);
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
    u.id = 0;
  }
  for (State::CachedName& n : s.names) n.raw.clear();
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
