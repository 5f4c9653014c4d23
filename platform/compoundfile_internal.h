// What the compound-file sources share among themselves (and nothing outside them):
// the file's layout, the in-memory model of its elements, and the steps that the
// public calls of compoundfile.cpp chain together.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/compoundfile.h"

namespace compound_file {

// Header fields, by offset.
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

// One stream, storage or the root, with everything the directory keeps of it.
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

// A whole file; every stream and storage object opened on it shares it.
struct Document {
  u32 majorVersion = 3;
  bool writable = false;
  std::shared_ptr<Element> root;
};

// True for an access mode that asks to change the file.
constexpr bool WantsWrite(u32 mode) { return (mode & (STGM_WRITE | STGM_READWRITE)) != 0; }

// compoundfile_tree.cpp: the directory's order, shorter names first, then unit by unit
// in upper case as the format folds them; -1, 0 or 1.
int CompareNames(const std::u16string& a, const std::u16string& b);

// One directory entry as the writer lays it out.
struct DirectoryNode {
  const Element* element;
  u32 left = kNoStream;
  u32 right = kNoStream;
  u32 child = kNoStream;
  u8 color = kColorBlack;
};

// compoundfile_tree.cpp: the root (id 0) and every element below it. A storage's
// children take consecutive ids in the directory's order and form a balanced red-black
// tree; its child field names the tree's root.
std::vector<DirectoryNode> LayOutDirectory(const Element& root);

// compoundfile_reader.cpp: the file in bytes as a document (root and every element).
HRESULT ReadDocument(const u8* bytes, u64 size, Document* doc);

// compoundfile_writer.cpp: the whole file of the document, in its major version.
HRESULT WriteDocument(const Document& doc, std::vector<u8>* out);

// compoundfile_objects.cpp: a storage object over the document's root.
HRESULT NewRootStorage(std::shared_ptr<Document> doc, IStorage** out);
// The document of a storage made by NewRootStorage; null for any other storage, and for
// a storage below the root.
const Document* DocumentOfRoot(IStorage* storage);

}  // namespace compound_file
