// The compound-file reader. It trusts nothing: every sector id is checked against the
// file, every sector may belong to one chain only (which ends loops and keeps the work
// linear in the file size), and every directory entry may be reached once.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/bytes.h"
#include "platform/compoundfile_internal.h"

namespace compound_file {

namespace {

using qo::LoadU16;
using qo::LoadU32;
using qo::LoadU64;

CLSID LoadClsid(const u8* p) {
  CLSID c{};
  c.data1 = LoadU32(p);
  c.data2 = LoadU16(p + 4);
  c.data3 = LoadU16(p + 6);
  std::memcpy(c.data4, p + 8, 8);
  return c;
}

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
    if (bytes_ == nullptr || size_ < kHeaderSize ||
        std::memcmp(bytes_, kCompoundFileSignature, sizeof kCompoundFileSignature) != 0) {
      return STG_E_INVALIDHEADER;
    }
    const u16 major = LoadU16(bytes_ + kMajorVersionOffset);
    const u16 shift = LoadU16(bytes_ + kSectorShiftOffset);
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return STG_E_INVALIDHEADER;
    if (LoadU16(bytes_ + kByteOrderOffset) != kByteOrderMark) return STG_E_INVALIDHEADER;
    if (LoadU16(bytes_ + kMiniSectorShiftOffset) != kMiniSectorShift) return STG_E_DOCFILECORRUPT;
    if (LoadU32(bytes_ + kMiniStreamCutoffOffset) != kCompoundFileMiniStreamCutoff) return STG_E_DOCFILECORRUPT;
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
    const u32 fatCount = LoadU32(bytes_ + kFatSectorCountOffset);
    if (fatCount > sectorCount_) return STG_E_DOCFILECORRUPT;
    std::vector<u32> fatSectors;
    fatSectors.reserve(fatCount);
    for (u32 i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i) {
      fatSectors.push_back(LoadU32(bytes_ + kHeaderDifatOffset + 4 * i));
    }
    const u32 perDifat = sectorSize_ / 4 - 1;
    std::vector<u8> sector(sectorSize_);
    u32 next = LoadU32(bytes_ + kFirstDifatSectorOffset);
    while (fatSectors.size() < fatCount) {
      if (!Claim(next)) return STG_E_DOCFILECORRUPT;
      CopySector(next, sector.data());
      for (u32 i = 0; i < perDifat && fatSectors.size() < fatCount; ++i) fatSectors.push_back(LoadU32(&sector[4 * i]));
      next = LoadU32(&sector[4 * perDifat]);
    }
    fat_.resize(static_cast<size_t>(fatCount) * (sectorSize_ / 4));
    for (u32 i = 0; i < fatCount; ++i) {
      if (!Claim(fatSectors[i])) return STG_E_DOCFILECORRUPT;
      CopySector(fatSectors[i], sector.data());
      for (u32 j = 0; j < sectorSize_ / 4; ++j)
        fat_[static_cast<size_t>(i) * (sectorSize_ / 4) + j] = LoadU32(&sector[4 * j]);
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
    HRESULT hr = Chain(LoadU32(bytes_ + kFirstDirectorySectorOffset), nullptr, &chain);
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
    const u32 length = std::min<u32>(LoadU16(p + kEntryNameLengthOffset), kEntryNameBytes) / 2;
    for (u32 i = 0; i < length; ++i) {
      const char16_t c = LoadU16(p + kEntryNameOffset + 2 * i);
      if (c == 0) break;
      e.name.push_back(c);
    }
    e.type = p[kEntryTypeOffset];
    e.left = LoadU32(p + kEntryLeftOffset);
    e.right = LoadU32(p + kEntryRightOffset);
    e.child = LoadU32(p + kEntryChildOffset);
    e.clsid = LoadClsid(p + kEntryClsidOffset);
    e.stateBits = LoadU32(p + kEntryStateBitsOffset);
    e.ctime = LoadU64(p + kEntryCreationTimeOffset);
    e.mtime = LoadU64(p + kEntryModifiedTimeOffset);
    e.start = LoadU32(p + kEntryStartSectorOffset);
    e.size = LoadU64(p + kEntrySizeOffset);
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
    if (FAILED(hr = Chain(LoadU32(bytes_ + kFirstMiniFatSectorOffset), nullptr, &chain))) return hr;
    std::vector<u8> sector(sectorSize_);
    miniFat_.reserve(chain.size() * (sectorSize_ / 4));
    for (u32 id : chain) {
      CopySector(id, sector.data());
      for (u32 j = 0; j < sectorSize_ / 4; ++j) miniFat_.push_back(LoadU32(&sector[4 * j]));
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

}  // namespace

HRESULT ReadDocument(const u8* bytes, u64 size, Document* doc) {
  Reader reader(bytes, size);
  return reader.Read(doc);
}

}  // namespace compound_file
