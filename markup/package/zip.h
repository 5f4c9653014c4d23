// The in-memory ZIP archive that carries every DOCX package: entries are read from the
// caller's bytes without copying, and new archives are written into one global block.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/winapi.h"

namespace qo::zip {

constexpr u32 kLocalSignature = 0x04034b50;
constexpr u32 kCentralSignature = 0x02014b50;
constexpr u32 kEndSignature = 0x06054b50;
constexpr u32 kDigitalSignatureSignature = 0x05054b50;

// Local file header.
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kLocalVersionNeeded = 4;
constexpr size_t kLocalFlags = 6;
constexpr size_t kLocalMethod = 8;
constexpr size_t kLocalTime = 10;
constexpr size_t kLocalDate = 12;
constexpr size_t kLocalCrc = 14;
constexpr size_t kLocalCompressedSize = 18;
constexpr size_t kLocalUncompressedSize = 22;
constexpr size_t kLocalNameLength = 26;
constexpr size_t kLocalExtraLength = 28;
static_assert(kLocalExtraLength + 2 == kLocalHeaderSize);

// Central directory file header.
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kCentralVersionMadeBy = 4;
constexpr size_t kCentralVersionNeeded = 6;
constexpr size_t kCentralFlags = 8;
constexpr size_t kCentralMethod = 10;
constexpr size_t kCentralTime = 12;
constexpr size_t kCentralDate = 14;
constexpr size_t kCentralCrc = 16;
constexpr size_t kCentralCompressedSize = 20;
constexpr size_t kCentralUncompressedSize = 24;
constexpr size_t kCentralNameLength = 28;
constexpr size_t kCentralExtraLength = 30;
constexpr size_t kCentralCommentLength = 32;
constexpr size_t kCentralDiskStart = 34;
constexpr size_t kCentralInternalAttributes = 36;
constexpr size_t kCentralExternalAttributes = 38;
constexpr size_t kCentralLocalOffset = 42;
static_assert(kCentralLocalOffset + 4 == kCentralHeaderSize);

// End of central directory record.
constexpr size_t kEndRecordSize = 22;
constexpr size_t kEndDisk = 4;
constexpr size_t kEndDirectoryDisk = 6;
constexpr size_t kEndDiskEntries = 8;
constexpr size_t kEndTotalEntries = 10;
constexpr size_t kEndDirectorySize = 12;
constexpr size_t kEndDirectoryOffset = 16;
constexpr size_t kEndCommentLength = 20;
static_assert(kEndCommentLength + 2 == kEndRecordSize);

constexpr u16 kVersion20 = 20;  // ZIP format version 2.0, host system 0
constexpr u16 kVersion10 = 10;
constexpr u16 kMethodStored = 0;
constexpr u16 kMethodDeflated = 8;
constexpr u16 kFlagDataDescriptor = 0x0008;
constexpr u32 kArchiveAttribute = 0x20;

// Format limits: 16-bit counts and name lengths, 32-bit sizes and offsets.
constexpr u32 kMaxEntries = 0xFFFF;
constexpr size_t kMaxNameLength = 0xFFFF;
constexpr u64 kMaxArchiveSize = 0xFFFFFFFFu;

// Deflate cannot expand data beyond this ratio, so a larger declared size is a lie;
// it is refused before anything is allocated.
constexpr u64 kMaxInflateRatio = 1032;
constexpr u64 kInflateSlack = 1024;

// What one opened package may hand out, all entry reads together (stored bytes copied
// and deflated bytes inflated, a failed read counting what it produced): 1 GiB. A read
// that would pass it fails, so a hostile package cannot exhaust the host's memory.
constexpr u64 kMaxBytesReadPerPackage = u64{1} << 30;
// Inflated bytes are taken as the stream produces them, in steps of at least this
// size and never past the declared size, so a lying size commits no memory.
constexpr u32 kInflateStep = 64 * 1024;

// Backward search for the end record: directory records walked over all candidates.
constexpr u64 kMaxRecordsWalked = 4 * 65535;

// Codes of the entry operations (not filter result codes).
enum EntryCode : u32 {
  kEntryOk = 0,
  kEntryNoCentralRecord = 1,
  kEntryBadSignature = 2,
  kEntryNoLocalHeader = 3,  // also SetData with a null pointer
  kEntryNoMemory = 4,
  kEntryStreamFailed = 5,
  kEntryUnsupported = 6,
  kEntryBadCrc = 7,
  kEntryInitFailed = 8,
  kEntryReadLimit = 9,  // the package's read limit would be passed
};

// The bytes an opened package may still hand out; shared by the package and every
// copy of its entries.
struct ReadBudget {
  u64 left = kMaxBytesReadPerPackage;
};

}  // namespace qo::zip

// One ZIP entry: its two header images, its bytes and its name.
class Part {
 public:
  Part();
  virtual ~Part() = default;
  Part(const Part&) = default;
  Part& operator=(const Part&) = default;
  Part(Part&&) noexcept = default;
  Part& operator=(Part&&) noexcept = default;

  // Takes a central record and its local header from an archive of sourceEnd.
  // central must hold a complete record. An entry whose local header, name or data
  // runs past sourceEnd is still taken (under its central name when its own cannot
  // be read) and fails its read, so a damaged part is reported rather than missed.
  u32 ReadHeaders(const u8* central, const u8* local, const u8* sourceEnd);

  // The uncompressed bytes, checked against the recorded size and CRC-32; out is
  // emptied on failure. An entry of an opened package draws on the package's read
  // budget; any other entry may give at most kMaxBytesReadPerPackage bytes.
  u32 GetData(std::vector<u8>& out) const;
  // The size GetData would produce, or 0 when it would refuse the entry before
  // reading (an unsupported method, a size its stream cannot hold, the read budget):
  // a size to plan with that no damaged directory can inflate.
  u64 ReadableSize() const;
  // Deflates the bytes into the entry (an empty entry stays stored).
  u32 SetData(const u8* bytes, u32 length);
  bool SetName(const std::u16string& name);

  const std::string& Name() const { return name; }
  const u8* Data() const { return ownsData ? ownedData.data() : borrowedData; }
  // Bytes of Data() that may be read.
  u64 DataAvailable() const { return ownsData ? ownedData.size() : available; }
  bool OwnsData() const { return ownsData; }

  u8 centralHeader[qo::zip::kCentralHeaderSize];
  u8 localHeader[qo::zip::kLocalHeaderSize];
  u32 descriptorCrc = 0;
  u32 descriptorCompressedSize = 0;
  u32 descriptorUncompressedSize = 0;

 private:
  u32 CheckSizes() const;  // GetData's refusals before any byte is read
  u32 Inflate(std::vector<u8>& out, u32 outSize, u64& produced) const;

  friend class ZipPackage;
  std::shared_ptr<qo::zip::ReadBudget> budget;  // null outside an opened package
  std::string name;
  std::vector<u8> ownedData;
  const u8* borrowedData = nullptr;
  u64 available = 0;
  bool ownsData = false;
  bool headerDamaged = false;  // the local header or its name ran past the source
};

std::unique_ptr<Part> NewPart();

// Byte-wise name order, a name that is a prefix of another first.
struct ZipNameOrder {
  bool operator()(const std::string& a, const std::string& b) const noexcept;
};

// The archive: the end record and the entries in name order.
class ZipPackage {
 public:
  ZipPackage();
  virtual ~ZipPackage() = default;
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // The source stays the caller's and must outlive the package and its entries. A
  // source of 4 GiB or more is refused: the format cannot address it.
  bool Open(const u8* source, u64 length);
  // One read budget, kMaxBytesReadPerPackage unless set, serves every entry the
  // package has opened or opens later.
  void SetReadLimit(u64 bytes) { budget->left = bytes; }
  u64 ReadBudgetLeft() const { return budget->left; }
  bool FindPart(const std::string& name, Part& out) const;
  bool FindPartW(const std::u16string& name, Part& out) const;
  bool AddPart(Part part);

  // The exact byte size of the written archive, 0 when empty.
  u64 GetArchiveSize() const;
  // The archive size and a new moveable block that becomes the caller's; 0 and a null
  // handle on failure, with no entry, or when the archive would pass the format limits.
  u32 SaveToGlobal(HGLOBAL* out);

  const std::map<std::string, Part, ZipNameOrder>& Entries() const { return entries; }

  u8 endRecord[qo::zip::kEndRecordSize];

 private:
  bool IsValidEndRecord(u64 position, u64& recordsWalked) const;
  bool ReadCentralDirectory();
  bool CanWrite() const;
  // False when what was written is not exactly size bytes.
  bool WriteArchive(u8* out, u64 size);

  std::map<std::string, Part, ZipNameOrder> entries;
  std::shared_ptr<qo::zip::ReadBudget> budget;
  const u8* source = nullptr;
  u32 sourceLength = 0;
};

// The complete conversion into the code page, without a terminator.
std::string WideToMultiByte(const std::u16string& text, u32 codePage);
