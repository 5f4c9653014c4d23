// The stream and storage objects over a document in memory. Each holds the document
// it was opened on, so the file lives while any of them is open; changes go straight
// into the shared elements.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/compoundfile_internal.h"

namespace compound_file {

namespace {

HRESULT CheckName(const char16_t* name, std::u16string* out) {
  if (name == nullptr) return STG_E_INVALIDPOINTER;
  std::u16string s(name);
  if (s.empty() || s.size() > kCompoundFileMaxNameLength) return STG_E_INVALIDNAME;
  for (char16_t c : s) {
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!') return STG_E_INVALIDNAME;
  }
  *out = std::move(s);
  return S_OK;
}

STATSTG StatOf(const Element& e, u32 flags, u32 mode) {
  STATSTG s;
  if (!(flags & STATFLAG_NONAME)) s.name = e.name;
  s.type = e.type == STGTY_ROOT ? STGTY_STORAGE : e.type;
  s.size = e.type == STGTY_STREAM ? e.data.size() : 0;
  s.mtime = e.mtime;
  s.ctime = e.ctime;
  s.atime = e.atime;
  s.mode = mode;
  s.clsid = e.clsid;
  s.stateBits = e.stateBits;
  return s;
}

// Stat of a stream or storage: the entry's record, or the failure of copying its name.
HRESULT StatInto(STATSTG* stat, const Element& e, u32 flags, u32 mode) {
  if (stat == nullptr) return STG_E_INVALIDPOINTER;
  try {
    *stat = StatOf(e, flags, mode);
  } catch (...) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  return S_OK;
}

class ElementStream final : public IStream {
 public:
  ElementStream(std::shared_ptr<Document> doc, std::shared_ptr<Element> element, bool writable)
      : doc_(std::move(doc)), element_(std::move(element)), writable_(writable) {}

  HRESULT Read(void* buffer, u32 n, u32* got) override {
    if (got) *got = 0;
    if (n != 0 && buffer == nullptr) return STG_E_INVALIDPOINTER;
    const std::vector<u8>& data = element_->data;
    const u64 available = position_ < data.size() ? data.size() - position_ : 0;
    const u32 count = static_cast<u32>(std::min<u64>(n, available));
    if (count) std::memcpy(buffer, data.data() + position_, count);
    position_ += count;
    if (got) *got = count;
    return S_OK;
  }

  HRESULT Write(const void* buffer, u32 n, u32* written) override {
    if (written) *written = 0;
    if (!writable_) return STG_E_ACCESSDENIED;
    if (n == 0) return S_OK;
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    std::vector<u8>& data = element_->data;
    const u64 end = position_ + n;
    try {
      if (end > data.size()) data.resize(static_cast<size_t>(end));
    } catch (...) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    std::memcpy(data.data() + position_, buffer, n);
    position_ = end;
    if (written) *written = n;
    return S_OK;
  }

  HRESULT Seek(i64 move, u32 origin, u64* newPosition) override {
    const HRESULT hr = SeekTarget(position_, element_->data.size(), move, origin, &position_);
    if (SUCCEEDED(hr) && newPosition) *newPosition = position_;
    return hr;
  }

  HRESULT SetSize(u64 size) override {
    if (!writable_) return STG_E_ACCESSDENIED;
    if (size > SIZE_MAX / 2) return STG_E_MEDIUMFULL;
    try {
      element_->data.resize(static_cast<size_t>(size));
    } catch (...) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
  }

  HRESULT Stat(STATSTG* stat, u32 flags) override {
    return StatInto(stat, *element_, flags, writable_ ? STGM_READWRITE : STGM_READ);
  }

  HRESULT Commit(u32) override { return S_OK; }

 private:
  std::shared_ptr<Document> doc_;  // keeps the file alive while the stream is open
  std::shared_ptr<Element> element_;
  bool writable_;
  u64 position_ = 0;
};

class ElementStorage final : public IStorage {
 public:
  ElementStorage(std::shared_ptr<Document> doc, std::shared_ptr<Element> element)
      : doc_(std::move(doc)), element_(std::move(element)) {}

  const std::shared_ptr<Document>& Doc() const { return doc_; }
  const std::shared_ptr<Element>& Root() const { return element_; }

  HRESULT OpenStream(const char16_t* name, void*, u32 mode, u32, IStream** out) override {
    if (out == nullptr) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    std::shared_ptr<Element> e;
    HRESULT hr = OpenChild(name, mode, STGTY_STREAM, &e);
    if (FAILED(hr)) return hr;
    return MakeStream(e, WantsWrite(mode), out);
  }

  HRESULT CreateStream(const char16_t* name, u32 mode, u32, u32, IStream** out) override {
    if (out == nullptr) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    std::shared_ptr<Element> e;
    HRESULT hr = CreateChild(name, mode, STGTY_STREAM, &e);
    if (FAILED(hr)) return hr;
    return MakeStream(e, true, out);
  }

  HRESULT OpenStorage(const char16_t* name, IStorage*, u32 mode, void*, u32, IStorage** out) override {
    if (out == nullptr) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    std::shared_ptr<Element> e;
    HRESULT hr = OpenChild(name, mode, STGTY_STORAGE, &e);
    if (FAILED(hr)) return hr;
    return MakeStorage(e, out);
  }

  HRESULT CreateStorage(const char16_t* name, u32 mode, u32, u32, IStorage** out) override {
    if (out == nullptr) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    std::shared_ptr<Element> e;
    HRESULT hr = CreateChild(name, mode, STGTY_STORAGE, &e);
    if (FAILED(hr)) return hr;
    return MakeStorage(e, out);
  }

  HRESULT DestroyElement(const char16_t* name) override {
    if (!doc_->writable) return STG_E_ACCESSDENIED;
    std::u16string key;
    HRESULT hr = CheckName(name, &key);
    if (FAILED(hr)) return hr;
    auto& list = element_->children;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (CompareNames((*it)->name, key) == 0) {
        list.erase(it);
        return S_OK;
      }
    }
    return STG_E_FILENOTFOUND;
  }

  HRESULT EnumElements(std::vector<STATSTG>* out) override {
    if (out == nullptr) return STG_E_INVALIDPOINTER;
    try {
      out->clear();
      for (const auto& child : element_->children) out->push_back(StatOf(*child, STATFLAG_DEFAULT, 0));
    } catch (...) {
      out->clear();
      return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
  }

  HRESULT Stat(STATSTG* stat, u32 flags) override {
    return StatInto(stat, *element_, flags, doc_->writable ? STGM_READWRITE : STGM_READ);
  }

  HRESULT SetClass(const CLSID& clsid) override {
    if (!doc_->writable) return STG_E_ACCESSDENIED;
    element_->clsid = clsid;
    return S_OK;
  }

  HRESULT SetStateBits(u32 bits, u32 mask) override {
    if (!doc_->writable) return STG_E_ACCESSDENIED;
    element_->stateBits = (element_->stateBits & ~mask) | (bits & mask);
    return S_OK;
  }

  HRESULT SetElementTimes(const char16_t* name, const FILETIME64* ctime, const FILETIME64* atime,
                          const FILETIME64* mtime) override {
    if (!doc_->writable) return STG_E_ACCESSDENIED;
    std::shared_ptr<Element> e = element_;
    if (name != nullptr) {
      HRESULT hr = FindChild(name, &e);
      if (FAILED(hr)) return hr;
    }
    if (ctime) e->ctime = *ctime;
    if (atime) e->atime = *atime;
    if (mtime) e->mtime = *mtime;
    return S_OK;
  }

  HRESULT Commit(u32) override { return S_OK; }

 private:
  // The child of that name and type, when the mode's access is allowed.
  HRESULT OpenChild(const char16_t* name, u32 mode, u32 type, std::shared_ptr<Element>* out) {
    HRESULT hr = FindChild(name, out);
    if (FAILED(hr)) return hr;
    if ((*out)->type != type) return STG_E_FILENOTFOUND;
    if (WantsWrite(mode) && !doc_->writable) return STG_E_ACCESSDENIED;
    return S_OK;
  }

  HRESULT FindChild(const char16_t* name, std::shared_ptr<Element>* out) {
    std::u16string key;
    HRESULT hr = CheckName(name, &key);
    if (FAILED(hr)) return hr;
    for (const auto& child : element_->children) {
      if (CompareNames(child->name, key) == 0) {
        *out = child;
        return S_OK;
      }
    }
    return STG_E_FILENOTFOUND;
  }

  HRESULT CreateChild(const char16_t* name, u32 mode, u32 type, std::shared_ptr<Element>* out) {
    if (!doc_->writable) return STG_E_ACCESSDENIED;
    std::u16string key;
    HRESULT hr = CheckName(name, &key);
    if (FAILED(hr)) return hr;
    try {
      auto fresh = std::make_shared<Element>();
      fresh->name = key;
      fresh->type = type;
      for (auto& child : element_->children) {
        if (CompareNames(child->name, key) == 0) {
          if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
          child = fresh;  // replaced in place: the directory order stays
          *out = fresh;
          return S_OK;
        }
      }
      element_->children.push_back(fresh);
      *out = fresh;
    } catch (...) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
  }

  HRESULT MakeStream(const std::shared_ptr<Element>& e, bool writable, IStream** out) {
    auto* s = new (std::nothrow) ElementStream(doc_, e, writable && doc_->writable);
    if (s == nullptr) return STG_E_INSUFFICIENTMEMORY;
    *out = s;
    return S_OK;
  }

  HRESULT MakeStorage(const std::shared_ptr<Element>& e, IStorage** out) {
    auto* s = new (std::nothrow) ElementStorage(doc_, e);
    if (s == nullptr) return STG_E_INSUFFICIENTMEMORY;
    *out = s;
    return S_OK;
  }

  std::shared_ptr<Document> doc_;
  std::shared_ptr<Element> element_;
};

}  // namespace

HRESULT NewRootStorage(std::shared_ptr<Document> doc, IStorage** out) {
  auto* storage = new (std::nothrow) ElementStorage(doc, doc->root);
  if (storage == nullptr) return STG_E_INSUFFICIENTMEMORY;
  *out = storage;
  return S_OK;
}

const Document* DocumentOfRoot(IStorage* storage) {
  auto* own = dynamic_cast<ElementStorage*>(storage);
  if (own == nullptr || own->Root() != own->Doc()->root) return nullptr;
  return own->Doc().get();
}

}  // namespace compound_file
