// Compound files in memory. The reader trusts nothing: every sector id is checked
// against the file, every sector may belong to one chain only (which ends loops and
// keeps the work linear in the file size), and every directory entry may be reached
// once. The writer lays the tree out afresh in the version the file came in.
#include "platform/compoundfile.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "platform/globalmem.h"

namespace {

// Header fields, by offset.
constexpr u8 kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kHeaderSize = 512;
constexpr size_t kMinorVersionOffset = 24;
constexpr size_t kMajorVersionOffset = 26;
constexpr size_t kByteOrderOffset = 28;
constexpr size_t kSectorShiftOffset = 30;
constexpr size_t kMiniSectorShiftOffset = 32;
constexpr size_t kDirectorySectorCountOffset = 40;
constexpr size_t kFatSectorCountOffset = 44;
constexpr size_t kFirstDirectorySectorOffset = 48;
constexpr size_t kMiniStreamCutoffOffset = 56;
constexpr size_t kFirstMiniFatSectorOffset = 60;
constexpr size_t kMiniFatSectorCountOffset = 64;
constexpr size_t kFirstDifatSectorOffset = 68;
constexpr size_t kDifatSectorCountOffset = 72;
constexpr size_t kHeaderDifatOffset = 76;
constexpr u32 kHeaderDifatEntries = 109;
static_assert(kHeaderDifatOffset + kHeaderDifatEntries * 4 == kHeaderSize);

constexpr u16 kMinorVersion = 0x003E;
constexpr u16 kByteOrderMark = 0xFFFE;
constexpr u32 kMiniSectorShift = 6;
constexpr u32 kMiniSectorSize = 1u << kMiniSectorShift;

// Special sector ids.
constexpr u32 kMaxRegularSector = 0xFFFFFFFA;
constexpr u32 kDifatSector = 0xFFFFFFFC;
constexpr u32 kFatSector = 0xFFFFFFFD;
constexpr u32 kEndOfChain = 0xFFFFFFFE;
constexpr u32 kFreeSector = 0xFFFFFFFF;
constexpr u32 kNoStream = 0xFFFFFFFF;

// Directory entry fields, by offset.
constexpr size_t kEntrySize = 128;
constexpr size_t kEntryNameOffset = 0;
constexpr size_t kEntryNameBytes = 64;
constexpr size_t kEntryNameLengthOffset = 64;
constexpr size_t kEntryTypeOffset = 66;
constexpr size_t kEntryColorOffset = 67;
constexpr size_t kEntryLeftOffset = 68;
constexpr size_t kEntryRightOffset = 72;
constexpr size_t kEntryChildOffset = 76;
constexpr size_t kEntryClsidOffset = 80;
constexpr size_t kEntryStateBitsOffset = 96;
constexpr size_t kEntryCreationTimeOffset = 100;
constexpr size_t kEntryModifiedTimeOffset = 108;
constexpr size_t kEntryStartSectorOffset = 116;
constexpr size_t kEntrySizeOffset = 120;
static_assert(kEntrySizeOffset + 8 == kEntrySize);

constexpr u8 kColorRed = 0;
constexpr u8 kColorBlack = 1;
constexpr char16_t kRootName[] = u"Root Entry";

u16 Load16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 Load32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}
u64 Load64(const u8* p) { return Load32(p) | (static_cast<u64>(Load32(p + 4)) << 32); }
void Store16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void Store32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
void Store64(u8* p, u64 v) {
  Store32(p, static_cast<u32>(v));
  Store32(p + 4, static_cast<u32>(v >> 32));
}

CLSID LoadClsid(const u8* p) {
  CLSID c{};
  c.data1 = Load32(p);
  c.data2 = Load16(p + 4);
  c.data3 = Load16(p + 6);
  std::memcpy(c.data4, p + 8, 8);
  return c;
}
void StoreClsid(u8* p, const CLSID& c) {
  Store32(p, c.data1);
  Store16(p + 4, c.data2);
  Store16(p + 6, c.data3);
  std::memcpy(p + 8, c.data4, 8);
}

// Upper case as the format compares names, for the scripts that appear in element
// names: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic. Other units stand as they are.
char16_t FoldName(char16_t c) {
  auto minus = [c](int d) { return static_cast<char16_t>(c - d); };
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? minus(0x20) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return minus(0x20);
  if (c == 0xFF) return 0x0178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return u'I';
    const bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (evenUpper && (c & 1)) return minus(1);
    if (oddUpper && !(c & 1)) return minus(1);
    return c;
  }
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return minus(0x20);
  if (c >= 0x430 && c <= 0x44F) return minus(0x20);
  if (c >= 0x450 && c <= 0x45F) return minus(0x50);
  return c;
}

// The directory's order: shorter names first, then unit by unit in upper case.
int CompareNames(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = FoldName(a[i]);
    const char16_t y = FoldName(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

struct Element {
  std::u16string name;
  u32 type = STGTY_STREAM;
  CLSID clsid{};
  u32 stateBits = 0;
  FILETIME64 ctime = 0;
  FILETIME64 mtime = 0;
  FILETIME64 atime = 0;
  std::vector<u8> data;                            // streams
  std::vector<std::shared_ptr<Element>> children;  // storages, in directory order
};

struct Document {
  u32 majorVersion = 3;
  bool writable = false;
  std::shared_ptr<Element> root;
};

bool WantsWrite(u32 mode) { return (mode & (STGM_WRITE | STGM_READWRITE)) != 0; }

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
    HRESULT hr = FindChild(name, &e);
    if (FAILED(hr)) return hr;
    if (e->type != STGTY_STREAM) return STG_E_FILENOTFOUND;
    if (WantsWrite(mode) && !doc_->writable) return STG_E_ACCESSDENIED;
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
    HRESULT hr = FindChild(name, &e);
    if (FAILED(hr)) return hr;
    if (e->type != STGTY_STORAGE) return STG_E_FILENOTFOUND;
    if (WantsWrite(mode) && !doc_->writable) return STG_E_ACCESSDENIED;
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

// ---- Reading ----

class Reader {
 public:
  Reader(const u8* bytes, u64 size) : bytes_(bytes), size_(size) {}

  HRESULT Read(Document* doc) {
    HRESULT hr = ReadHeader(doc);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = ReadFat())) return hr;
    if (FAILED(hr = ReadDirectory())) return hr;
    if (FAILED(hr = ReadMiniStream())) return hr;
    return BuildTree(doc);
  }

 private:
  struct Entry {
    std::u16string name;
    u8 type;
    u32 left, right, child;
    CLSID clsid;
    u32 stateBits;
    FILETIME64 ctime, mtime;
    u32 start;
    u64 size;
  };

  HRESULT ReadHeader(Document* doc) {
    if (bytes_ == nullptr || size_ < kHeaderSize || std::memcmp(bytes_, kSignature, 8) != 0) return STG_E_INVALIDHEADER;
    const u16 major = Load16(bytes_ + kMajorVersionOffset);
    const u16 shift = Load16(bytes_ + kSectorShiftOffset);
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return STG_E_INVALIDHEADER;
    if (Load16(bytes_ + kByteOrderOffset) != kByteOrderMark) return STG_E_INVALIDHEADER;
    if (Load16(bytes_ + kMiniSectorShiftOffset) != kMiniSectorShift) return STG_E_DOCFILECORRUPT;
    if (Load32(bytes_ + kMiniStreamCutoffOffset) != kCompoundFileMiniStreamCutoff) return STG_E_DOCFILECORRUPT;
    doc->majorVersion = major;
    sectorSize_ = 1u << shift;
    // A short last sector reads as zeros; the header's own sector is not counted.
    const u64 sectors = (size_ + sectorSize_ - 1) / sectorSize_;
    sectorCount_ = static_cast<u32>(std::min<u64>(sectors > 0 ? sectors - 1 : 0, kMaxRegularSector + 1ull));
    used_.assign(sectorCount_, 0);
    return S_OK;
  }

  // Copies sector id into out (sectorSize_ bytes), zero-filled past the end of the file.
  void CopySector(u32 id, u8* out) const {
    const u64 offset = (static_cast<u64>(id) + 1) * sectorSize_;
    const u64 available = offset < size_ ? std::min<u64>(size_ - offset, sectorSize_) : 0;
    if (available) std::memcpy(out, bytes_ + offset, static_cast<size_t>(available));
    if (available < sectorSize_) std::memset(out + available, 0, sectorSize_ - static_cast<size_t>(available));
  }

  // Claims a sector for one chain; a sector claimed twice means a loop or a crossing.
  bool Claim(u32 id) {
    if (id >= sectorCount_ || used_[id]) return false;
    used_[id] = 1;
    return true;
  }

  HRESULT ReadFat() {
    const u32 fatCount = Load32(bytes_ + kFatSectorCountOffset);
    if (fatCount > sectorCount_) return STG_E_DOCFILECORRUPT;
    std::vector<u32> fatSectors;
    fatSectors.reserve(fatCount);
    for (u32 i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i) {
      fatSectors.push_back(Load32(bytes_ + kHeaderDifatOffset + 4 * i));
    }
    const u32 perDifat = sectorSize_ / 4 - 1;
    std::vector<u8> sector(sectorSize_);
    u32 next = Load32(bytes_ + kFirstDifatSectorOffset);
    while (fatSectors.size() < fatCount) {
      if (!Claim(next)) return STG_E_DOCFILECORRUPT;
      CopySector(next, sector.data());
      for (u32 i = 0; i < perDifat && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Load32(&sector[4 * i]));
      next = Load32(&sector[4 * perDifat]);
    }
    fat_.resize(static_cast<size_t>(fatCount) * (sectorSize_ / 4));
    for (u32 i = 0; i < fatCount; ++i) {
      if (!Claim(fatSectors[i])) return STG_E_DOCFILECORRUPT;
      CopySector(fatSectors[i], sector.data());
      for (u32 j = 0; j < sectorSize_ / 4; ++j)
        fat_[static_cast<size_t>(i) * (sectorSize_ / 4) + j] = Load32(&sector[4 * j]);
    }
    return S_OK;
  }

  // Follows a FAT chain from start. With need given, exactly that many sectors must
  // come before the end; without, the chain is read to its end.
  HRESULT Chain(u32 start, const u64* need, std::vector<u32>* out) {
    out->clear();
    u32 id = start;
    while (need ? out->size() < *need : id != kEndOfChain) {
      if (id >= fat_.size() || !Claim(id)) return STG_E_DOCFILECORRUPT;
      out->push_back(id);
      id = fat_[id];
    }
    return S_OK;
  }

  HRESULT ReadChainBytes(u32 start, u64 size, std::vector<u8>* out) {
    const u64 need = (size + sectorSize_ - 1) / sectorSize_;
    if (need > sectorCount_) return STG_E_DOCFILECORRUPT;
    std::vector<u32> chain;
    HRESULT hr = Chain(start, &need, &chain);
    if (FAILED(hr)) return hr;
    out->resize(static_cast<size_t>(need) * sectorSize_);
    for (size_t i = 0; i < chain.size(); ++i) CopySector(chain[i], out->data() + i * sectorSize_);
    out->resize(static_cast<size_t>(size));
    return S_OK;
  }

  HRESULT ReadDirectory() {
    std::vector<u32> chain;
    HRESULT hr = Chain(Load32(bytes_ + kFirstDirectorySectorOffset), nullptr, &chain);
    if (FAILED(hr)) return hr;
    if (chain.empty()) return STG_E_DOCFILECORRUPT;
    const u32 perSector = sectorSize_ / kEntrySize;
    std::vector<u8> sector(sectorSize_);
    entries_.reserve(chain.size() * perSector);
    for (u32 id : chain) {
      CopySector(id, sector.data());
      for (u32 k = 0; k < perSector; ++k) entries_.push_back(ParseEntry(&sector[k * kEntrySize]));
    }
    if (entries_[0].type != STGTY_ROOT) return STG_E_DOCFILECORRUPT;
    return S_OK;
  }

  Entry ParseEntry(const u8* p) const {
    Entry e{};
    const u32 length = std::min<u32>(Load16(p + kEntryNameLengthOffset), kEntryNameBytes) / 2;
    for (u32 i = 0; i < length; ++i) {
      const char16_t c = Load16(p + kEntryNameOffset + 2 * i);
      if (c == 0) break;
      e.name.push_back(c);
    }
    e.type = p[kEntryTypeOffset];
    e.left = Load32(p + kEntryLeftOffset);
    e.right = Load32(p + kEntryRightOffset);
    e.child = Load32(p + kEntryChildOffset);
    e.clsid = LoadClsid(p + kEntryClsidOffset);
    e.stateBits = Load32(p + kEntryStateBitsOffset);
    e.ctime = Load64(p + kEntryCreationTimeOffset);
    e.mtime = Load64(p + kEntryModifiedTimeOffset);
    e.start = Load32(p + kEntryStartSectorOffset);
    e.size = Load64(p + kEntrySizeOffset);
    // Version 3 writers left garbage in the high half; readers are told to ignore it.
    if (sectorSize_ == 512) e.size &= 0xFFFFFFFFu;
    return e;
  }

  HRESULT ReadMiniStream() {
    const Entry& root = entries_[0];
    HRESULT hr = ReadChainBytes(root.start, root.size, &miniStream_);
    if (FAILED(hr)) return hr;
    miniSectorCount_ = (root.size + kMiniSectorSize - 1) / kMiniSectorSize;
    miniStream_.resize(static_cast<size_t>(miniSectorCount_ * kMiniSectorSize));
    miniUsed_.assign(static_cast<size_t>(miniSectorCount_), 0);
    std::vector<u32> chain;
    if (FAILED(hr = Chain(Load32(bytes_ + kFirstMiniFatSectorOffset), nullptr, &chain))) return hr;
    std::vector<u8> sector(sectorSize_);
    miniFat_.reserve(chain.size() * (sectorSize_ / 4));
    for (u32 id : chain) {
      CopySector(id, sector.data());
      for (u32 j = 0; j < sectorSize_ / 4; ++j) miniFat_.push_back(Load32(&sector[4 * j]));
    }
    return S_OK;
  }

  HRESULT ReadMiniBytes(u32 start, u64 size, std::vector<u8>* out) {
    const u64 need = (size + kMiniSectorSize - 1) / kMiniSectorSize;
    if (need > miniSectorCount_) return STG_E_DOCFILECORRUPT;
    out->resize(static_cast<size_t>(size));
    u32 id = start;
    for (u64 i = 0; i < need; ++i) {
      if (id >= miniSectorCount_ || id >= miniFat_.size() || miniUsed_[id]) return STG_E_DOCFILECORRUPT;
      miniUsed_[id] = 1;
      const u64 at = i * kMiniSectorSize;
      const size_t count = static_cast<size_t>(std::min<u64>(kMiniSectorSize, size - at));
      std::memcpy(out->data() + at, miniStream_.data() + static_cast<size_t>(id) * kMiniSectorSize, count);
      id = miniFat_[id];
    }
    return S_OK;
  }

  HRESULT LoadElement(const Entry& entry, const std::shared_ptr<Element>& e) {
    e->name = entry.name;
    e->type = entry.type;
    e->clsid = entry.clsid;
    e->stateBits = entry.stateBits;
    e->ctime = entry.ctime;
    e->mtime = entry.mtime;
    if (entry.type != STGTY_STREAM || entry.size == 0) return S_OK;
    return entry.size < kCompoundFileMiniStreamCutoff ? ReadMiniBytes(entry.start, entry.size, &e->data)
                                                      : ReadChainBytes(entry.start, entry.size, &e->data);
  }

  // Walks each storage's sibling tree in order, without recursion; every entry may be
  // met once, so a cycle anywhere in the directory is found.
  HRESULT BuildTree(Document* doc) {
    std::vector<u8> visited(entries_.size(), 0);
    visited[0] = 1;
    doc->root = std::make_shared<Element>();
    HRESULT hr = LoadElement(entries_[0], doc->root);
    if (FAILED(hr)) return hr;
    doc->root->type = STGTY_ROOT;
    std::vector<std::pair<std::shared_ptr<Element>, u32>> storages{{doc->root, entries_[0].child}};
    std::vector<u32> stack;
    while (!storages.empty()) {
      auto [storage, top] = std::move(storages.back());
      storages.pop_back();
      u32 id = top;
      stack.clear();
      for (;;) {
        while (id != kNoStream) {
          if (id >= entries_.size() || visited[id]) return STG_E_DOCFILECORRUPT;
          visited[id] = 1;
          stack.push_back(id);
          id = entries_[id].left;
        }
        if (stack.empty()) break;
        const u32 at = stack.back();
        stack.pop_back();
        const Entry& entry = entries_[at];
        if (entry.type != STGTY_STREAM && entry.type != STGTY_STORAGE) return STG_E_DOCFILECORRUPT;
        auto element = std::make_shared<Element>();
        if (FAILED(hr = LoadElement(entry, element))) return hr;
        storage->children.push_back(element);
        if (entry.type == STGTY_STORAGE) storages.emplace_back(element, entry.child);
        id = entry.right;
      }
    }
    return S_OK;
  }

  const u8* bytes_;
  u64 size_;
  u32 sectorSize_ = 512;
  u32 sectorCount_ = 0;
  std::vector<u8> used_;
  std::vector<u32> fat_;
  std::vector<Entry> entries_;
  std::vector<u8> miniStream_;
  std::vector<u32> miniFat_;
  u64 miniSectorCount_ = 0;
  std::vector<u8> miniUsed_;
};

// ---- Writing ----

class Writer {
 public:
  explicit Writer(const Document& doc) : doc_(doc) { sectorSize_ = doc.majorVersion == 4 ? 4096u : 512u; }

  HRESULT Write(std::vector<u8>* out) {
    Flatten();
    PlaceData();
    return Serialise(out);
  }

 private:
  struct Node {
    const Element* element;
    u32 left = kNoStream, right = kNoStream, child = kNoStream;
    u8 color = kColorBlack;
    u32 start = kEndOfChain;
    u64 size = 0;
  };

  // Directory ids in preorder; each storage's children become a balanced search tree
  // whose deepest level is red, which satisfies the red-black rules.
  void Flatten() {
    nodes_.push_back(Node{doc_.root.get()});
    std::vector<u32> pending{0};
    while (!pending.empty()) {
      const u32 at = pending.back();
      pending.pop_back();
      std::vector<const Element*> sorted;
      for (const auto& c : nodes_[at].element->children) sorted.push_back(c.get());
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const Element* a, const Element* b) { return CompareNames(a->name, b->name) < 0; });
      const u32 first = static_cast<u32>(nodes_.size());
      for (const Element* e : sorted) nodes_.push_back(Node{e});
      if (sorted.empty()) continue;
      u32 depth = 0;
      for (size_t n = sorted.size(); n > 1; n >>= 1) ++depth;  // floor(log2): deepest level of the tree
      nodes_[at].child = Balance(first, 0, static_cast<u32>(sorted.size()), 0, depth);
      for (u32 i = 0; i < sorted.size(); ++i) {
        if (sorted[i]->type == STGTY_STORAGE) pending.push_back(first + i);
      }
    }
  }

  u32 Balance(u32 first, u32 lo, u32 hi, u32 level, u32 deepest) {
    if (lo >= hi) return kNoStream;
    const u32 mid = lo + (hi - lo) / 2;
    Node& n = nodes_[first + mid];
    n.color = (level == deepest && level > 0) ? kColorRed : kColorBlack;
    const u32 left = Balance(first, lo, mid, level + 1, deepest);
    const u32 right = Balance(first, mid + 1, hi, level + 1, deepest);
    nodes_[first + mid].left = left;
    nodes_[first + mid].right = right;
    return first + mid;
  }

  u32 SectorsFor(u64 bytes) const { return static_cast<u32>((bytes + sectorSize_ - 1) / sectorSize_); }

  // Small streams go to the mini stream; the rest get whole sectors after it.
  void PlaceData() {
    u32 miniSectors = 0;
    for (Node& n : nodes_) {
      if (n.element->type != STGTY_STREAM) continue;
      n.size = n.element->data.size();
      if (n.size == 0 || n.size >= kCompoundFileMiniStreamCutoff) continue;
      n.start = miniSectors;
      const u32 count = static_cast<u32>((n.size + kMiniSectorSize - 1) / kMiniSectorSize);
      for (u32 i = 0; i < count; ++i) miniFat_.push_back(i + 1 < count ? miniSectors + i + 1 : kEndOfChain);
      miniSectors += count;
    }
    miniStreamSize_ = static_cast<u64>(miniSectors) * kMiniSectorSize;
    const u32 entriesPerSector = sectorSize_ / kEntrySize;
    directorySectors_ = static_cast<u32>((nodes_.size() + entriesPerSector - 1) / entriesPerSector);
    miniFatSectors_ = SectorsFor(static_cast<u64>(miniFat_.size()) * 4);
    miniStreamSectors_ = SectorsFor(miniStreamSize_);
    u64 data = static_cast<u64>(directorySectors_) + miniFatSectors_ + miniStreamSectors_;
    for (const Node& n : nodes_) {
      if (n.element->type == STGTY_STREAM && n.size >= kCompoundFileMiniStreamCutoff) data += SectorsFor(n.size);
    }
    dataSectors_ = data;
    const u64 perFat = sectorSize_ / 4;
    for (;;) {
      const u64 total = dataSectors_ + fatSectors_ + difatSectors_;
      const u32 fat = static_cast<u32>((total + perFat - 1) / perFat);
      const u32 difat =
          fat > kHeaderDifatEntries ? static_cast<u32>((fat - kHeaderDifatEntries + perFat - 2) / (perFat - 1)) : 0;
      if (fat == fatSectors_ && difat == difatSectors_) break;
      fatSectors_ = fat;
      difatSectors_ = difat;
    }
  }

  HRESULT Serialise(std::vector<u8>* out) {
    const u64 total = dataSectors_ + fatSectors_ + difatSectors_;
    if (total > kMaxRegularSector) return STG_E_MEDIUMFULL;
    std::vector<u32> fat(static_cast<size_t>(fatSectors_) * (sectorSize_ / 4), kFreeSector);
    u32 next = 0;
    auto chain = [&](u32 count) -> u32 {
      if (count == 0) return kEndOfChain;
      const u32 start = next;
      for (u32 i = 0; i < count; ++i) fat[next + i] = i + 1 < count ? next + i + 1 : kEndOfChain;
      next += count;
      return start;
    };
    const u32 directoryStart = chain(directorySectors_);
    const u32 miniFatStart = chain(miniFatSectors_);
    const u32 miniStreamStart = chain(miniStreamSectors_);
    nodes_[0].start = miniStreamStart;
    nodes_[0].size = miniStreamSize_;
    for (Node& n : nodes_) {
      if (n.element->type == STGTY_STREAM && n.size >= kCompoundFileMiniStreamCutoff)
        n.start = chain(SectorsFor(n.size));
    }
    const u32 fatStart = next;
    for (u32 i = 0; i < fatSectors_; ++i) fat[next++] = kFatSector;
    const u32 difatStart = next;
    for (u32 i = 0; i < difatSectors_; ++i) fat[next++] = kDifatSector;

    try {
      out->assign(static_cast<size_t>((total + 1) * sectorSize_), 0);
    } catch (...) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    u8* file = out->data();
    auto sector = [&](u32 id) { return file + (static_cast<size_t>(id) + 1) * sectorSize_; };

    std::memcpy(file, kSignature, 8);
    Store16(file + kMinorVersionOffset, kMinorVersion);
    Store16(file + kMajorVersionOffset, doc_.majorVersion);
    Store16(file + kByteOrderOffset, kByteOrderMark);
    Store16(file + kSectorShiftOffset, sectorSize_ == 4096 ? 12 : 9);
    Store16(file + kMiniSectorShiftOffset, kMiniSectorShift);
    Store32(file + kDirectorySectorCountOffset, doc_.majorVersion == 4 ? directorySectors_ : 0);
    Store32(file + kFatSectorCountOffset, fatSectors_);
    Store32(file + kFirstDirectorySectorOffset, directoryStart);
    Store32(file + kMiniStreamCutoffOffset, kCompoundFileMiniStreamCutoff);
    Store32(file + kFirstMiniFatSectorOffset, miniFatStart);
    Store32(file + kMiniFatSectorCountOffset, miniFatSectors_);
    Store32(file + kFirstDifatSectorOffset, difatSectors_ ? difatStart : kEndOfChain);
    Store32(file + kDifatSectorCountOffset, difatSectors_);
    const u32 perDifat = sectorSize_ / 4 - 1;
    for (u32 i = 0; i < kHeaderDifatEntries; ++i) {
      Store32(file + kHeaderDifatOffset + 4 * i, i < fatSectors_ ? fatStart + i : kFreeSector);
    }
    for (u32 d = 0; d < difatSectors_; ++d) {
      u8* p = sector(difatStart + d);
      for (u32 i = 0; i < perDifat; ++i) {
        const u64 index = kHeaderDifatEntries + static_cast<u64>(d) * perDifat + i;
        Store32(p + 4 * i, index < fatSectors_ ? fatStart + static_cast<u32>(index) : kFreeSector);
      }
      Store32(p + 4 * perDifat, d + 1 < difatSectors_ ? difatStart + d + 1 : kEndOfChain);
    }
    for (size_t i = 0; i < fat.size(); ++i) Store32(sector(fatStart) + 4 * i, fat[i]);

    // Directory: the entries, then unused ones to the end of the last sector.
    const u32 entriesPerSector = sectorSize_ / kEntrySize;
    for (u32 i = 0; i < directorySectors_ * entriesPerSector; ++i) {
      u8* p = sector(directoryStart + i / entriesPerSector) + (i % entriesPerSector) * kEntrySize;
      if (i < nodes_.size()) {
        WriteEntry(p, nodes_[i], i == 0);
      } else {
        Store32(p + kEntryLeftOffset, kNoStream);
        Store32(p + kEntryRightOffset, kNoStream);
        Store32(p + kEntryChildOffset, kNoStream);
      }
    }
    std::vector<u32> miniFat = miniFat_;
    miniFat.resize(static_cast<size_t>(miniFatSectors_) * (sectorSize_ / 4), kFreeSector);
    for (size_t i = 0; i < miniFat.size(); ++i) {
      Store32(sector(miniFatStart + static_cast<u32>(i / (sectorSize_ / 4))) + 4 * (i % (sectorSize_ / 4)), miniFat[i]);
    }
    for (const Node& n : nodes_) {
      if (n.element->type != STGTY_STREAM || n.size == 0) continue;
      const u8* data = n.element->data.data();
      if (n.size < kCompoundFileMiniStreamCutoff) {
        // The mini stream's sectors are consecutive, so a mini sector is an offset into them.
        const u64 at = static_cast<u64>(n.start) * kMiniSectorSize;
        std::memcpy(sector(miniStreamStart) + at, data, static_cast<size_t>(n.size));
      } else {
        std::memcpy(sector(n.start), data, static_cast<size_t>(n.size));
      }
    }
    return S_OK;
  }

  void WriteEntry(u8* p, const Node& n, bool root) const {
    const Element& e = *n.element;
    const std::u16string& name = root ? std::u16string(kRootName) : e.name;
    for (size_t i = 0; i < name.size() && i < kCompoundFileMaxNameLength; ++i) Store16(p + 2 * i, name[i]);
    Store16(p + kEntryNameLengthOffset,
            static_cast<u32>((std::min<size_t>(name.size(), kCompoundFileMaxNameLength) + 1) * 2));
    p[kEntryTypeOffset] = static_cast<u8>(root ? STGTY_ROOT : e.type);
    p[kEntryColorOffset] = n.color;
    Store32(p + kEntryLeftOffset, n.left);
    Store32(p + kEntryRightOffset, n.right);
    Store32(p + kEntryChildOffset, n.child);
    StoreClsid(p + kEntryClsidOffset, e.clsid);
    Store32(p + kEntryStateBitsOffset, e.stateBits);
    Store64(p + kEntryCreationTimeOffset, e.ctime);
    Store64(p + kEntryModifiedTimeOffset, e.mtime);
    const bool hasData = root || e.type == STGTY_STREAM;
    Store32(p + kEntryStartSectorOffset, hasData && n.size ? n.start : (hasData ? kEndOfChain : 0));
    Store64(p + kEntrySizeOffset, hasData ? n.size : 0);
  }

  const Document& doc_;
  u32 sectorSize_;
  std::vector<Node> nodes_;
  std::vector<u32> miniFat_;
  u64 miniStreamSize_ = 0;
  u32 directorySectors_ = 0;
  u32 miniFatSectors_ = 0;
  u32 miniStreamSectors_ = 0;
  u64 dataSectors_ = 0;
  u32 fatSectors_ = 0;
  u32 difatSectors_ = 0;
};

HRESULT Hand(std::shared_ptr<Document> doc, IStorage** out) {
  auto* storage = new (std::nothrow) ElementStorage(doc, doc->root);
  if (storage == nullptr) return STG_E_INSUFFICIENTMEMORY;
  *out = storage;
  return S_OK;
}

}  // namespace

HRESULT StgOpenStorageOnMemory(const void* bytes, u64 size, u32 mode, IStorage** out) {
  if (out == nullptr) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  try {
    auto doc = std::make_shared<Document>();
    Reader reader(static_cast<const u8*>(bytes), size);
    HRESULT hr = reader.Read(doc.get());
    if (FAILED(hr)) return hr;
    doc->writable = WantsWrite(mode);
    return Hand(std::move(doc), out);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT StgCreateStorageOnMemory(u32 majorVersion, IStorage** out) {
  if (out == nullptr) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (majorVersion != 3 && majorVersion != 4) return STG_E_INVALIDPARAMETER;
  try {
    auto doc = std::make_shared<Document>();
    doc->majorVersion = majorVersion;
    doc->writable = true;
    doc->root = std::make_shared<Element>();
    doc->root->type = STGTY_ROOT;
    doc->root->name = kRootName;
    return Hand(std::move(doc), out);
  } catch (...) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StgSaveToBytes(IStorage* storage, std::vector<u8>* out) {
  if (out == nullptr) return STG_E_INVALIDPOINTER;
  auto* own = dynamic_cast<ElementStorage*>(storage);
  if (own == nullptr) return E_INVALIDARG;
  try {
    const Document& doc = *own->Doc();
    if (own->Root() != doc.root) return E_INVALIDARG;  // only a whole file can be saved
    Writer writer(doc);
    HRESULT hr = writer.Write(out);
    if (FAILED(hr)) out->clear();
    return hr;
  } catch (...) {
    out->clear();
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StgSaveToGlobal(IStorage* storage, HGLOBAL* out) {
  if (out == nullptr) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  std::vector<u8> bytes;
  HRESULT hr = StgSaveToBytes(storage, &bytes);
  if (FAILED(hr)) return hr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return STG_E_INSUFFICIENTMEMORY;
  void* p = GlobalLock(block);
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(block);
  *out = block;
  return S_OK;
}
