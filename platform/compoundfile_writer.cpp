// The compound-file writer: lays the whole file out afresh, in the version the file was
// opened or made with, from the directory tree that compoundfile_tree.cpp builds.
#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "platform/compoundfile_internal.h"

namespace compound_file {

namespace {

using qo::StoreU16;
using qo::StoreU32;
using qo::StoreU64;

// The three integers of a CLSID are stored field by field through the Store helpers and only data4
// is copied as raw bytes, since that part has no byte order.
void StoreClsid(u8* p, const CLSID& c) {
  StoreU32(p, c.data1);
  StoreU16(p + 4, c.data2);
  StoreU16(p + 6, c.data3);
  std::memcpy(p + 8, c.data4, 8);
}

// Builds the file in three passes that must run in this order: Flatten fixes the entry numbers,
// PlaceData counts the sectors of each kind, and Serialise hands out sector numbers and writes.
// Nothing is written to the output until the counts are final, because the header and the FAT
// depend on them. The nodes keep pointers into the document, so it must outlive the writer and
// stay unchanged.
class Writer {
 public:
  explicit Writer(const Document& doc) : doc_(doc) { sectorSize_ = doc.majorVersion == 4 ? 4096u : 512u; }

  // Meant for one call per Writer: Flatten and PlaceData append to nodes_ and miniFat_, so a
  // second call would add the entries again.
  HRESULT Write(std::vector<u8>* out) {
    Flatten();
    PlaceData();
    return Serialise(out);
  }

 private:
  // A directory entry and where its data goes.
  struct Node : DirectoryNode {
    // Counts mini sectors for a small stream and regular sectors for a large one; n.size against
    // the cutoff tells which. An empty stream keeps kEndOfChain.
    u32 start = kEndOfChain;
    u64 size = 0;
  };

  // LayOutDirectory puts the root first, and the sibling and child links are indices into its
  // result. The order must therefore be kept here, and nodes_[0] is the root.
  void Flatten() {
    for (const DirectoryNode& n : LayOutDirectory(*doc_.root)) nodes_.push_back(Node{n});
  }

  // Rounds up: with 512-byte sectors, 512 bytes take 1 sector and 513 take 2. Zero bytes take
  // none.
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
      // Each mini FAT entry names the next mini sector of its stream. A stream of three that
      // starts at mini sector 5 adds 6, 7 and kEndOfChain.
      for (u32 i = 0; i < count; ++i) miniFat_.push_back(i + 1 < count ? miniSectors + i + 1 : kEndOfChain);
      miniSectors += count;
    }
    // The size counts whole mini sectors, including the unused tail of each small stream, because
    // the streams start on mini sector boundaries.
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
    // The FAT must also describe its own sectors and the DIFAT's, so the counts are recomputed
    // until they stop changing. With 512-byte sectors one FAT sector maps 128 sectors: 127 data
    // sectors settle at 1 FAT sector, but 128 first give 1, then a total of 129 gives 2, and 130
    // still gives 2.
    for (;;) {
      const u64 total = dataSectors_ + fatSectors_ + difatSectors_;
      const u32 fat = static_cast<u32>((total + perFat - 1) / perFat);
      // A DIFAT sector holds perFat - 1 FAT sector ids, as its last slot links to the next DIFAT
      // sector. The ids that do not fit in the header are divided by that number, rounded up.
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
    // Hands out the next count sectors as one consecutive run and links them in the FAT. An empty
    // run takes no sector and starts at kEndOfChain. Later code relies on the runs being
    // consecutive when it copies or indexes across sector boundaries.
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
    // The root entry describes the mini stream, so its start and size can be set only once that
    // run has been placed.
    nodes_[0].start = miniStreamStart;
    nodes_[0].size = miniStreamSize_;
    for (Node& n : nodes_) {
      if (n.element->type == STGTY_STREAM && n.size >= kCompoundFileMiniStreamCutoff)
        n.start = chain(SectorsFor(n.size));
    }
    // The order of the chain calls and of these two loops gives the sector numbers. FAT and DIFAT
    // sectors are marked with their own values, not chained, and together they bring next up to
    // total.
    const u32 fatStart = next;
    for (u32 i = 0; i < fatSectors_; ++i) fat[next++] = kFatSector;
    const u32 difatStart = next;
    for (u32 i = 0; i < difatSectors_; ++i) fat[next++] = kDifatSector;

    try {
      // One sector more than total, for the header. The zero fill also supplies the slack after
      // each stream, the ends of names and the unset header fields.
      out->assign(static_cast<size_t>((total + 1) * sectorSize_), 0);
    } catch (...) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    u8* file = out->data();
    // The header takes up the first sector-sized block, so sector 0 starts at sectorSize_: offset
    // 512 or 4096.
    auto sector = [&](u32 id) { return file + (static_cast<size_t>(id) + 1) * sectorSize_; };

    std::memcpy(file, kCompoundFileSignature, sizeof kCompoundFileSignature);
    StoreU16(file + kMinorVersionOffset, kMinorVersion);
    StoreU16(file + kMajorVersionOffset, doc_.majorVersion);
    StoreU16(file + kByteOrderOffset, kByteOrderMark);
    StoreU16(file + kSectorShiftOffset, sectorSize_ == 4096 ? 12 : 9);
    StoreU16(file + kMiniSectorShiftOffset, kMiniSectorShift);
    // The format keeps this count only in version 4; version 3 requires zero here.
    StoreU32(file + kDirectorySectorCountOffset, doc_.majorVersion == 4 ? directorySectors_ : 0);
    StoreU32(file + kFatSectorCountOffset, fatSectors_);
    StoreU32(file + kFirstDirectorySectorOffset, directoryStart);
    StoreU32(file + kMiniStreamCutoffOffset, kCompoundFileMiniStreamCutoff);
    StoreU32(file + kFirstMiniFatSectorOffset, miniFatStart);
    StoreU32(file + kMiniFatSectorCountOffset, miniFatSectors_);
    StoreU32(file + kFirstDifatSectorOffset, difatSectors_ ? difatStart : kEndOfChain);
    StoreU32(file + kDifatSectorCountOffset, difatSectors_);
    const u32 perDifat = sectorSize_ / 4 - 1;
    for (u32 i = 0; i < kHeaderDifatEntries; ++i) {
      StoreU32(file + kHeaderDifatOffset + 4 * i, i < fatSectors_ ? fatStart + i : kFreeSector);
    }
    for (u32 d = 0; d < difatSectors_; ++d) {
      u8* p = sector(difatStart + d);
      for (u32 i = 0; i < perDifat; ++i) {
        // Numbers the FAT sectors across the header and all DIFAT sectors: the first slot of DIFAT
        // sector 0 continues right after the last header slot.
        const u64 index = kHeaderDifatEntries + static_cast<u64>(d) * perDifat + i;
        StoreU32(p + 4 * i, index < fatSectors_ ? fatStart + static_cast<u32>(index) : kFreeSector);
      }
      StoreU32(p + 4 * perDifat, d + 1 < difatSectors_ ? difatStart + d + 1 : kEndOfChain);
    }
    // The FAT sectors are consecutive, so one base pointer serves for the whole table. Entries
    // past the last sector in use remain kFreeSector.
    for (size_t i = 0; i < fat.size(); ++i) StoreU32(sector(fatStart) + 4 * i, fat[i]);

    // Directory: the entries, then unused ones to the end of the last sector.
    const u32 entriesPerSector = sectorSize_ / kEntrySize;
    for (u32 i = 0; i < directorySectors_ * entriesPerSector; ++i) {
      u8* p = sector(directoryStart + i / entriesPerSector) + (i % entriesPerSector) * kEntrySize;
      if (i < nodes_.size()) {
        WriteEntry(p, nodes_[i], i == 0);
      } else {
        // Zero would be a link to entry 0, the root, so unused entries need explicit kNoStream
        // links. Their other fields stay zero.
        StoreU32(p + kEntryLeftOffset, kNoStream);
        StoreU32(p + kEntryRightOffset, kNoStream);
        StoreU32(p + kEntryChildOffset, kNoStream);
      }
    }
    std::vector<u32> miniFat = miniFat_;
    miniFat.resize(static_cast<size_t>(miniFatSectors_) * (sectorSize_ / 4), kFreeSector);
    for (size_t i = 0; i < miniFat.size(); ++i) {
      StoreU32(sector(miniFatStart + static_cast<u32>(i / (sectorSize_ / 4))) + 4 * (i % (sectorSize_ / 4)), miniFat[i]);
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
    for (size_t i = 0; i < name.size() && i < kCompoundFileMaxNameLength; ++i) StoreU16(p + 2 * i, name[i]);
    // The length is in bytes and includes the terminator, which the zero fill has already put
    // there: a three-letter name gives (3 + 1) * 2 = 8.
    StoreU16(p + kEntryNameLengthOffset,
            static_cast<u32>((std::min<size_t>(name.size(), kCompoundFileMaxNameLength) + 1) * 2));
    p[kEntryTypeOffset] = static_cast<u8>(root ? STGTY_ROOT : e.type);
    p[kEntryColorOffset] = n.color;
    StoreU32(p + kEntryLeftOffset, n.left);
    StoreU32(p + kEntryRightOffset, n.right);
    StoreU32(p + kEntryChildOffset, n.child);
    StoreClsid(p + kEntryClsidOffset, e.clsid);
    StoreU32(p + kEntryStateBitsOffset, e.stateBits);
    StoreU64(p + kEntryCreationTimeOffset, e.ctime);
    StoreU64(p + kEntryModifiedTimeOffset, e.mtime);
    const bool hasData = root || e.type == STGTY_STREAM;
    // A storage has zero for both start and size, while an empty stream, or a root without a mini
    // stream, has kEndOfChain and size 0.
    StoreU32(p + kEntryStartSectorOffset, hasData && n.size ? n.start : (hasData ? kEndOfChain : 0));
    StoreU64(p + kEntrySizeOffset, hasData ? n.size : 0);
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

}  // namespace

HRESULT WriteDocument(const Document& doc, std::vector<u8>* out) {
  Writer writer(doc);
  return writer.Write(out);
}

}  // namespace compound_file
