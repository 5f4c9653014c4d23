// Reading and writing of the ZIP container over zlib's raw deflate and CRC-32. The
// reader takes untrusted bytes: every offset and length is checked in 64-bit
// arithmetic against the end of the source before it is used.
#include "markup/package/zip.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "platform/bytes.h"
#include "platform/codepage.h"

using namespace qo::zip;
using qo::LoadU16;
using qo::LoadU32;
using qo::StoreU16;
using qo::StoreU32;

namespace {

// True when n bytes at pos lie inside a source of the given length.
inline bool Within(u64 pos, u64 n, u64 length) { return pos <= length && n <= length - pos; }

// Writes into the measured block and refuses to pass its end.
struct ArchiveWriter {
  u8* out;
  u64 size;
  u64 at = 0;
  bool ok = true;

  // Once one piece does not fit, ok stays false and every later Put is dropped, so at stops at the
  // last complete piece. WriteArchive needs to look at the result only once, at its end.
  void Put(const void* bytes, u64 n) {
    if (!ok || !Within(at, n, size)) {
      ok = false;
      return;
    }
    // An entry without bytes has a null Data(), and memcpy must not be given a null pointer even
    // for zero bytes.
    if (n != 0) std::memcpy(out + at, bytes, static_cast<size_t>(n));
    at += n;
  }
};

u32 Crc32(const u8* p, u32 n) {
  return static_cast<u32>(crc32(0L, p, static_cast<uInt>(n)));
}

}  // namespace

// The zeroed fields already describe a valid empty entry: method 0 is stored, both sizes are 0,
// and 0 is the CRC-32 of no bytes. Only the signatures and versions have to be filled in.
Part::Part() {
  std::memset(centralHeader, 0, sizeof centralHeader);
  std::memset(localHeader, 0, sizeof localHeader);
  StoreU32(centralHeader, kCentralSignature);
  StoreU16(centralHeader + kCentralVersionMadeBy, kVersion20);
  StoreU16(centralHeader + kCentralVersionNeeded, kVersion20);
  StoreU32(localHeader, kLocalSignature);
  StoreU16(localHeader + kLocalVersionNeeded, kVersion20);
}

std::unique_ptr<Part> NewPart() { return std::make_unique<Part>(); }

// Fills the part from the two headers and points it at the source without copying the entry's
// data. A refusal can come after centralHeader or localHeader was overwritten, so a part that
// returned an error is not to be used; ReadCentralDirectory drops it.
u32 Part::ReadHeaders(const u8* central, const u8* local, const u8* sourceEnd) {
  if (central == nullptr) return kEntryNoCentralRecord;
  if (LoadU32(central) != kCentralSignature) return kEntryBadSignature;
  std::memcpy(centralHeader, central, kCentralHeaderSize);
  if (local == nullptr) return kEntryNoLocalHeader;

  // A local pointer past the end counts as no room at all, because the unsigned difference would
  // otherwise wrap to a huge number.
  const u64 room = local <= sourceEnd ? static_cast<u64>(sourceEnd - local) : 0;
  const bool localComplete = room >= kLocalHeaderSize;
  if (localComplete) {
    std::memcpy(localHeader, local, kLocalHeaderSize);
    if (LoadU32(localHeader) != kLocalSignature) return kEntryBadSignature;
  } else {
    if (room < 4 || LoadU32(local) != kLocalSignature) return kEntryBadSignature;
    // The cut-off header is replaced by the blank one of a fresh part, so that the field loads
    // below read defined zeros and not leftovers from an earlier use of this object.
    std::memcpy(localHeader, Part().localHeader, kLocalHeaderSize);
  }

  const u64 nameLength = localComplete ? LoadU16(localHeader + kLocalNameLength) : 0;
  // Name and extra lengths come from the local header, because the central record may carry an
  // extra field of another length. With an 11-byte name and a 4-byte extra field the data starts
  // at 30 + 11 + 4 = 45.
  const u64 dataStart = kLocalHeaderSize + nameLength + (localComplete ? LoadU16(localHeader + kLocalExtraLength) : 0);
  headerDamaged = !localComplete || !Within(kLocalHeaderSize, nameLength, room);
  if (headerDamaged) {
    // Without its own name the entry goes by the central one; its read fails.
    name.assign(reinterpret_cast<const char*>(central + kCentralHeaderSize), LoadU16(central + kCentralNameLength));
  } else {
    name.assign(reinterpret_cast<const char*>(local + kLocalHeaderSize), nameLength);
  }
  // Data that starts exactly at the end of the source is accepted with 0 bytes available, which
  // suits an empty entry. When the extra field runs past the end the pointer stays null, and
  // CheckSizes then refuses any entry that declares compressed bytes.
  borrowedData = !headerDamaged && dataStart <= room ? local + dataStart : nullptr;
  available = borrowedData ? room - dataStart : 0;
  ownedData.clear();
  ownsData = false;

  // With this flag the local CRC and sizes are recorded after the data, so the central values take
  // their place. Both headers hold CRC, compressed size and uncompressed size in the same order, 4
  // bytes each, which is why a single 12-byte copy covers all three.
  if (LoadU16(localHeader + kLocalFlags) & kFlagDataDescriptor) {
    std::memcpy(localHeader + kLocalCrc, centralHeader + kCentralCrc, 12);
  }
  descriptorCrc = LoadU32(localHeader + kLocalCrc);
  descriptorCompressedSize = LoadU32(localHeader + kLocalCompressedSize);
  descriptorUncompressedSize = LoadU32(localHeader + kLocalUncompressedSize);
  return kEntryOk;
}

// Works from the headers and the budget alone, so that GetData can refuse before it allocates and
// ReadableSize can answer without reading. The sizes come from the central record; GetData
// compares the local ones afterwards.
u32 Part::CheckSizes() const {
  const u16 method = LoadU16(centralHeader + kCentralMethod);
  const u16 version = LoadU16(centralHeader + kCentralVersionNeeded);
  if ((method != kMethodStored && method != kMethodDeflated) || (version != kVersion10 && version != kVersion20)) {
    return kEntryUnsupported;
  }
  const u32 compressedSize = LoadU32(centralHeader + kCentralCompressedSize);
  const u32 uncompressedSize = LoadU32(centralHeader + kCentralUncompressedSize);
  // This bound is what allows Inflate and the stored copy to read compressedSize bytes from Data()
  // with no further check.
  if (headerDamaged || compressedSize > DataAvailable()) return kEntryStreamFailed;
  if (method == kMethodStored && compressedSize != uncompressedSize) return kEntryStreamFailed;
  // The ratio is a 64-bit constant, so the product cannot wrap. For 100 compressed bytes the
  // largest accepted size is 1032 * 100 + 1024 = 104224.
  if (method == kMethodDeflated && uncompressedSize > kMaxInflateRatio * compressedSize + kInflateSlack) {
    return kEntryStreamFailed;
  }
  const u64 left = budget ? budget->left : kMaxBytesReadPerPackage;
  if (uncompressedSize > left) return kEntryReadLimit;
  return kEntryOk;
}

// A readable but empty entry also gives 0, so a caller that must tell it from a refused one has to
// call GetData.
u64 Part::ReadableSize() const {
  return CheckSizes() == kEntryOk ? LoadU32(centralHeader + kCentralUncompressedSize) : 0;
}

u32 Part::GetData(std::vector<u8>& out) const {
  out.clear();
  const u32 refused = CheckSizes();
  if (refused != kEntryOk) return refused;
  const u16 method = LoadU16(centralHeader + kCentralMethod);
  const u32 uncompressedSize = LoadU32(centralHeader + kCentralUncompressedSize);
  u64 standalone = kMaxBytesReadPerPackage;
  // The method is const, yet it charges the package: the budget lies behind a shared pointer, so
  // every copy of an entry draws on the same count. An entry without a budget charges a local that
  // is thrown away.
  u64& left = budget ? budget->left : standalone;

  u32 code = kEntryOk;
  u64 produced = 0;
  try {
    if (method == kMethodDeflated) {
      code = Inflate(out, uncompressedSize, produced);
    } else {
      // Stored bytes are in the source, so their size is no lie.
      out.resize(uncompressedSize);
      // Data() holds enough bytes here, because CheckSizes required the stored sizes to be equal
      // and the compressed one to be available.
      if (uncompressedSize != 0) std::memcpy(out.data(), Data(), uncompressedSize);
      produced = uncompressedSize;
    }
  } catch (const std::bad_alloc&) {
    code = kEntryNoMemory;
  } catch (const std::length_error&) {
    code = kEntryNoMemory;
  }
  // Failed reads are charged as well, with what they produced before they stopped. The subtraction
  // halts at 0, since an unsigned wrap would hand the package a nearly endless budget.
  left -= produced <= left ? produced : left;
  // The local values are the ones checked; a local size that disagrees with the
  // bytes produced cannot match their CRC.
  if (code == kEntryOk && (LoadU32(localHeader + kLocalUncompressedSize) != uncompressedSize ||
                           Crc32(out.data(), uncompressedSize) != LoadU32(localHeader + kLocalCrc))) {
    code = kEntryBadCrc;
  }
  if (code != kEntryOk) {
    // clear alone would keep the capacity, so a refused entry would still hold the memory of its
    // partial output.
    out.clear();
    out.shrink_to_fit();
  }
  return code;
}

// Inflates into a buffer that grows with the output, and reports through produced how much came
// out on success, failure and exception alike, so that GetData can charge it. An allocation
// failure passes through to GetData, which turns it into a code.
u32 Part::Inflate(std::vector<u8>& out, u32 outSize, u64& produced) const {
  z_stream stream{};
  // Negative window bits select raw deflate, without the zlib header and trailer that a ZIP entry
  // does not have.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return kEntryInitFailed;
  const u32 compressedSize = LoadU32(centralHeader + kCentralCompressedSize);
  // Failure is assumed until the stream ends at the declared size. An entry with no compressed
  // bytes keeps this code, since even an empty deflate stream takes up some input.
  u32 code = kEntryStreamFailed;
  try {
    if (compressedSize != 0) {
      // zlib refuses a null output even when no byte is wanted.
      u8 none = 0;
      stream.next_in = const_cast<Bytef*>(Data());
      stream.avail_in = compressedSize;
      stream.next_out = &none;
      stream.avail_out = 0;
      for (;;) {
        const u64 have = stream.total_out;
        if (stream.avail_out == 0 && have < outSize) {
          // Grow by doubling, at least one step, never past the declared size.
          u64 next = out.size() < kInflateStep ? kInflateStep : 2 * static_cast<u64>(out.size());
          if (next > outSize) next = outSize;
          out.resize(static_cast<size_t>(next));
          // resize may have moved the buffer, so the output pointer is set anew from the count
          // produced so far.
          stream.next_out = out.data() + have;
          stream.avail_out = static_cast<uInt>(next - have);
        }
        const uLong inBefore = stream.total_in;
        const uLong outBefore = stream.total_out;
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
          // A stream that ends before the declared size is a failure too, even though zlib itself
          // is content with it.
          if (stream.total_out == outSize) code = kEntryOk;
          break;
        }
        // A round that neither consumed nor produced anything would repeat forever. This ends the
        // loop for input that is cut short and for a stream that wants to write more than outSize.
        if (result != Z_OK || (stream.total_in == inBefore && stream.total_out == outBefore)) break;
      }
    }
  } catch (...) {
    // zlib's state is released by hand on this path, because z_stream has no destructor.
    produced = stream.total_out;
    inflateEnd(&stream);
    throw;
  }
  produced = stream.total_out;
  inflateEnd(&stream);
  return code;
}

// Compresses the bytes and updates both header images and the descriptor fields together. The
// bytes must not point into this part's own data, which is released before they are read.
u32 Part::SetData(const u8* bytes, u32 length) {
  if (bytes == nullptr) return kEntryNoLocalHeader;
  if (ownsData) {
    ownedData.clear();
    ownedData.shrink_to_fit();
    ownsData = false;
  }
  if (length == 0) return kEntryOk;

  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return kEntryInitFailed;
  }
  // With zlib's own bound deflate finishes in one call; the 32-bit size fields cap it.
  // The buffer is zero-filled, so every byte of it is resident: a looser bound would
  // cost a picture's size again while it is deflated.
  u64 bound = deflateBound(&stream, length);
  if (bound > kMaxArchiveSize) bound = kMaxArchiveSize;
  try {
    ownedData.resize(static_cast<size_t>(bound));
  } catch (const std::bad_alloc&) {
    deflateEnd(&stream);
    return kEntryNoMemory;
  } catch (const std::length_error&) {
    deflateEnd(&stream);
    return kEntryNoMemory;
  }
  ownsData = true;
  borrowedData = nullptr;
  available = 0;
  headerDamaged = false;
  // The buffer size stands in as the compressed size until deflate has reported the real one.
  StoreU32(centralHeader + kCentralCompressedSize, static_cast<u32>(bound));
  StoreU32(centralHeader + kCentralUncompressedSize, length);
  StoreU32(localHeader + kLocalUncompressedSize, length);
  descriptorUncompressedSize = length;

  stream.next_in = const_cast<Bytef*>(bytes);
  stream.avail_in = length;
  stream.next_out = ownedData.data();
  stream.avail_out = static_cast<uInt>(bound);
  const int result = deflate(&stream, Z_FINISH);
  const u32 compressedSize = static_cast<u32>(stream.total_out);
  deflateEnd(&stream);
  // Anything but Z_STREAM_END from a Z_FINISH call means that the output did not fit or the stream
  // broke, and a partial stream cannot be read back.
  if (result != Z_STREAM_END) return kEntryStreamFailed;

  StoreU32(centralHeader + kCentralCompressedSize, compressedSize);
  StoreU32(localHeader + kLocalCompressedSize, compressedSize);
  descriptorCompressedSize = compressedSize;
  StoreU16(centralHeader + kCentralMethod, kMethodDeflated);
  StoreU16(localHeader + kLocalMethod, kMethodDeflated);
  StoreU32(centralHeader + kCentralExternalAttributes, kArchiveAttribute);
  // ZIP takes the CRC over the uncompressed bytes, which is also what GetData computes when it
  // checks an entry.
  const u32 crc = Crc32(bytes, length);
  StoreU32(centralHeader + kCentralCrc, crc);
  StoreU32(localHeader + kLocalCrc, crc);
  descriptorCrc = crc;
  // Keep only the compressed bytes.
  ownedData.resize(compressedSize);
  ownedData.shrink_to_fit();
  return kEntryOk;
}

bool Part::SetName(const std::u16string& wideName) {
  if (wideName.empty()) return false;
  std::string converted = WideToMultiByte(wideName, CP_UTF8);
  // The limit counts UTF-8 bytes and not UTF-16 units: 30000 characters of three bytes each make
  // 90000 and are refused. The old name and both length fields stay as they were on failure.
  if (converted.empty() || converted.size() > kMaxNameLength) return false;
  name = std::move(converted);
  StoreU16(centralHeader + kCentralNameLength, static_cast<u32>(name.size()));
  StoreU16(localHeader + kLocalNameLength, static_cast<u32>(name.size()));
  return true;
}

// memcmp compares unsigned bytes, so the order does not depend on the signedness of char or on a
// locale. "word" sorts before "word/a", because the common four bytes are equal and the shorter
// name wins.
bool ZipNameOrder::operator()(const std::string& a, const std::string& b) const noexcept {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  return c < 0 || (c == 0 && a.size() < b.size());
}

ZipPackage::ZipPackage() : budget(std::make_shared<ReadBudget>()) {
  std::memset(endRecord, 0, sizeof endRecord);
  StoreU32(endRecord, kEndSignature);
}

// Replaces whatever was open before, even when it then fails, but keeps the read budget, so
// opening another source does not refill it.
bool ZipPackage::Open(const u8* sourceBytes, u64 length) {
  source = sourceBytes;
  sourceLength = 0;
  entries.clear();
  // A cut to 32 bits would open some other archive inside the bytes.
  if (source == nullptr || length <= kEndRecordSize || length > kMaxArchiveSize) return false;
  sourceLength = static_cast<u32>(length);

  u64 recordsWalked = 0;
  // The search starts where a record without a comment would lie, position 978 in a source of 1000
  // bytes, and moves towards the front past a possible comment. Position 0 is left out, since the
  // directory must come before its end record.
  for (u64 position = length - kEndRecordSize; position >= 1; --position) {
    if (LoadU32(source + position) != kEndSignature) continue;
    if (IsValidEndRecord(position, recordsWalked)) {
      std::memcpy(endRecord, source + position, kEndRecordSize);
      return ReadCentralDirectory();
    }
    // The count runs on over all candidates, so a source full of end signatures cannot make the
    // search walk one long directory again and again.
    if (recordsWalked > kMaxRecordsWalked) return false;
  }
  return false;
}

// A signature can also turn up by chance inside data or a comment, so a candidate counts only when
// its directory lies before it and every record walked leads to a local header signature.
bool ZipPackage::IsValidEndRecord(u64 position, u64& recordsWalked) const {
  const u8* end = source + position;
  if (LoadU32(end) != kEndSignature || LoadU16(end + kEndDisk) != 0 || LoadU16(end + kEndDirectoryDisk) != 0) {
    return false;
  }
  const u32 total = LoadU16(end + kEndTotalEntries);
  if (total == 0) return false;
  const u64 directorySize = LoadU32(end + kEndDirectorySize);
  const u64 directoryOffset = LoadU32(end + kEndDirectoryOffset);
  // The sum is formed in 64 bits, so two large 32-bit values cannot wrap around to a small one.
  if (directorySize >= position || directoryOffset >= position || directoryOffset + directorySize > position) {
    return false;
  }

  u64 at = directoryOffset;
  u64 walked = 0;
  for (u32 i = 0; i < total; ++i) {
    if (++recordsWalked > kMaxRecordsWalked) return false;
    if (!Within(at, 4, sourceLength)) return false;
    const u32 signature = LoadU32(source + at);
    // A digital signature record closes the directory early and is accepted, even when fewer
    // records than the announced total came before it.
    if (signature != kCentralSignature) return signature == kDigitalSignatureSignature;
    if (!Within(at, kCentralHeaderSize, sourceLength)) return false;
    const u8* record = source + at;
    const u64 localOffset = LoadU32(record + kCentralLocalOffset);
    if (localOffset >= position) return false;
    // A local header cannot lie inside the directory itself, so such an offset shows that this is
    // not a real end record.
    if (localOffset >= directoryOffset && localOffset <= directoryOffset + directorySize) return false;
    const u64 recordLength = kCentralHeaderSize + LoadU16(record + kCentralNameLength) +
                             LoadU16(record + kCentralExtraLength) + LoadU16(record + kCentralCommentLength);
    // The running sum keeps the records within the declared directory size, beyond the check of
    // each single length.
    walked += recordLength;
    if (recordLength > directorySize || walked > directorySize) return false;
    if (!Within(at, recordLength, sourceLength)) return false;
    if (!Within(localOffset, 4, sourceLength) || LoadU32(source + localOffset) != kLocalSignature) return false;
    at += recordLength;
  }
  return true;
}

bool ZipPackage::ReadCentralDirectory() {
  const u32 total = LoadU16(endRecord + kEndTotalEntries);
  if (total == 0) return true;
  const u8* sourceEnd = source + sourceLength;
  u64 at = LoadU32(endRecord + kEndDirectoryOffset);
  for (u32 i = 0; i < total; ++i) {
    if (!Within(at, 4, sourceLength)) return false;
    const u32 signature = LoadU32(source + at);
    if (signature != kCentralSignature) return signature == kDigitalSignatureSignature;
    if (!Within(at, kCentralHeaderSize, sourceLength)) return false;
    const u8* record = source + at;
    const u64 recordLength = kCentralHeaderSize + LoadU16(record + kCentralNameLength) +
                             LoadU16(record + kCentralExtraLength) + LoadU16(record + kCentralCommentLength);
    if (!Within(at, recordLength, sourceLength)) return false;
    const u64 localOffset = LoadU32(record + kCentralLocalOffset);
    Part part;
    part.budget = budget;
    // An offset outside the source becomes null, which ReadHeaders answers with
    // kEntryNoLocalHeader; that entry is left out and the walk goes on.
    const u8* local = localOffset < sourceLength ? source + localOffset : nullptr;
    if (part.ReadHeaders(record, local, sourceEnd) == kEntryOk) {
      std::string key = part.Name();
      // try_emplace keeps the first entry when a name occurs twice; later ones are dropped without
      // an error.
      entries.try_emplace(std::move(key), std::move(part));
    }
    at += recordLength;
  }
  return true;
}

// One leading slash is optional, so "/word/document.xml" finds "word/document.xml"; otherwise the
// match is exact to the byte. The result is a copy that still borrows the source bytes and shares
// the read budget, and out is untouched when nothing is found.
bool ZipPackage::FindPart(const std::string& name, Part& out) const {
  const bool slash = !name.empty() && name[0] == '/';
  // A stored name that itself begins with "/" stays out of reach.
  if (slash && name.size() > 1 && name[1] == '/') return false;
  const auto it = slash ? entries.find(name.substr(1)) : entries.find(name);
  if (it == entries.end()) return false;
  out = it->second;
  return true;
}

bool ZipPackage::FindPartW(const std::u16string& name, Part& out) const {
  return FindPart(WideToMultiByte(name, CP_UTF8), out);
}

// Returns false and leaves the existing entry alone when the name is already taken.
bool ZipPackage::AddPart(Part part) {
  std::string key = part.Name();
  return entries.try_emplace(std::move(key), std::move(part)).second;
}

// This sum must mirror what WriteArchive puts out. The name counts twice, once after each header:
// one entry with a 5-byte name and 10 compressed bytes gives 22 + 30 + 46 + 10 + 10 = 118.
u64 ZipPackage::GetArchiveSize() const {
  if (entries.empty()) return 0;
  u64 size = kEndRecordSize;
  for (const auto& [name, part] : entries) {
    size += kLocalHeaderSize + kCentralHeaderSize + 2 * static_cast<u64>(name.size()) +
            LoadU32(part.centralHeader + kCentralCompressedSize);
  }
  return size;
}

bool ZipPackage::CanWrite() const {
  if (entries.empty() || entries.size() > kMaxEntries || GetArchiveSize() > kMaxArchiveSize) return false;
  for (const auto& [name, part] : entries) {
    if (name.size() > kMaxNameLength) return false;
    // WriteArchive copies as many bytes as the header declares, so each entry must really have
    // them.
    if (LoadU32(part.centralHeader + kCentralCompressedSize) > part.DataAvailable()) return false;
  }
  return true;
}

u32 ZipPackage::SaveToGlobal(HGLOBAL* out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (!CanWrite()) return 0;
  const u64 size = GetArchiveSize();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(size));
  if (block == nullptr) return 0;
  u8* bytes = static_cast<u8*>(GlobalLock(block));
  if (bytes == nullptr) {
    GlobalFree(block);
    return 0;
  }
  // The block is unlocked before it is freed or handed over, so the caller receives a handle
  // without a lock left on it.
  const bool written = WriteArchive(bytes, size);
  GlobalUnlock(block);
  if (!written) {
    GlobalFree(block);
    return 0;
  }
  *out = block;
  return static_cast<u32>(size);
}

// Writes all local headers with their data first and the directory second, since the directory
// records need the offsets found in the first pass. It changes the header images of the entries as
// it goes, which is why it is not const.
bool ZipPackage::WriteArchive(u8* out, u64 size) {
  ArchiveWriter writer{out, size};
  // Only names and data follow the headers, so their extra and comment lengths are 0.
  for (auto& [name, part] : entries) {
    // The casts to 32 bits lose nothing here and below, because CanWrite has capped the whole
    // archive at kMaxArchiveSize.
    StoreU32(part.centralHeader + kCentralLocalOffset, static_cast<u32>(writer.at));
    StoreU16(part.localHeader + kLocalExtraLength, 0);
    writer.Put(part.localHeader, kLocalHeaderSize);
    writer.Put(name.data(), name.size());
    writer.Put(part.Data(), LoadU32(part.centralHeader + kCentralCompressedSize));
  }
  const u64 directoryOffset = writer.at;
  for (auto& [name, part] : entries) {
    StoreU16(part.centralHeader + kCentralExtraLength, 0);
    StoreU16(part.centralHeader + kCentralCommentLength, 0);
    writer.Put(part.centralHeader, kCentralHeaderSize);
    writer.Put(name.data(), name.size());
  }
  const u32 count = static_cast<u32>(entries.size());
  StoreU16(endRecord + kEndDisk, 0);
  StoreU16(endRecord + kEndDirectoryDisk, 0);
  StoreU16(endRecord + kEndDiskEntries, count);
  StoreU16(endRecord + kEndTotalEntries, count);
  StoreU32(endRecord + kEndDirectorySize, static_cast<u32>(writer.at - directoryOffset));
  StoreU32(endRecord + kEndDirectoryOffset, static_cast<u32>(directoryOffset));
  StoreU16(endRecord + kEndCommentLength, 0);
  writer.Put(endRecord, kEndRecordSize);
  // Fewer bytes than measured are a failure as well, as the block would then end in zeros behind
  // the end record.
  return writer.ok && writer.at == size;
}

std::string WideToMultiByte(const std::u16string& text, u32 codePage) {
  std::string out;
  if (text.empty() || text.size() > 0x7FFFFFFF) return out;
  const int units = static_cast<int>(text.size());
  // The first call only measures. With an explicit unit count no terminator is expected or
  // counted, and the size limit above keeps that count within int.
  const int needed = WideCharToMultiByte(codePage, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return out;
  out.resize(static_cast<size_t>(needed));
  const int written = WideCharToMultiByte(codePage, 0, text.data(), units, out.data(), needed, nullptr, nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}
