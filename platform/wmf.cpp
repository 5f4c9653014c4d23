// The WMF recorder: records are appended as they are drawn; the 18-byte header is
// written on close, when the total size and the largest record are known.
#include "platform/wmf.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "platform/bytes.h"
#include "platform/lasterror.h"

// Builds metafiles in memory and moves them in and out as raw bytes. A MetafileDC lives from
// CreateMetaFileW to CloseMetaFile. In between, the window and stretch mode calls go through
// AddRecord, while StretchDIBits lays out its own record from the sizes DibInfoSize gives, and
// both paths raise the shared maxRecordWords. CloseMetaFile turns the buffer into a
// MemoryMetafile, which SetMetaFileBitsEx can also make from existing bytes; GetMetaFileBitsEx
// copies it out and DeleteMetaFile frees it.
struct MetafileDC {
  std::vector<u8> records;  // after the header
  u32 maxRecordWords = 0;
  POINT windowOrg{0, 0};
  SIZE windowExt{1, 1};
  int stretchMode = BLACKONWHITE;
};

// Holds a whole metafile with its header in front, unlike MetafileDC::records, so the bytes can be
// copied out unchanged.
struct MemoryMetafile {
  std::vector<u8> bytes;
};

namespace {

using qo::LoadU16;
using qo::LoadU32;
using qo::StoreU16;
using qo::StoreU32;

// BITMAPINFOHEADER fields.
constexpr size_t kBiSize = 0;
constexpr size_t kBiWidth = 4;
constexpr size_t kBiHeight = 8;
constexpr size_t kBiBitCount = 14;
constexpr size_t kBiCompression = 16;
constexpr size_t kBiSizeImage = 20;
constexpr size_t kBiClrUsed = 32;

// META_STRETCHDIB: size, function, then these parameters, then the DIB.
constexpr size_t kStretchDibFixedBytes = 28;

// Grows v by n bytes and gives their address.
u8* Append(std::vector<u8>& v, size_t n) {
  // The old size is kept as an offset because resize may move the storage. The address returned is
  // good only until v grows again.
  const size_t at = v.size();
  v.resize(at + n);
  return v.data() + at;
}

// Appends a record of the given parameter words.
bool AddRecord(MetafileDC* dc, u16 function, std::initializer_list<i32> words) {
  try {
    // Counted in 16-bit words, head included: two parameters give 3 + 2 = 5 words, so 10 bytes are
    // appended.
    const u32 size = static_cast<u32>(kMetaRecordHeadWords + words.size());
    u8* r = Append(dc->records, size * 2);
    StoreU32(r + kMetaRecordSizeOffset, size);
    StoreU16(r + kMetaRecordFunctionOffset, function);
    u8* param = r + kMetaRecordParamsOffset;
    for (i32 w : words) {
      // Each parameter takes one 16-bit word, so -5 is stored as 0xFFFB.
      StoreU16(param, static_cast<u32>(w));
      param += 2;
    }
    if (size > dc->maxRecordWords) dc->maxRecordWords = size;
    return true;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
}

}  // namespace

HDC CreateMetaFileW(const char16_t* file) {
  if (file != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return new (std::nothrow) MetafileDC();
}

HMETAFILE CloseMetaFile(HDC dc) {
  if (dc == nullptr) return nullptr;
  MemoryMetafile* mf = nullptr;
  // The end record is appended like the others, so it counts in the total size and in the maximum.
  // A recording with no drawing closes to 18 + 6 = 24 bytes, 12 words, with a largest record of 3
  // words.
  if (AddRecord(dc, META_EOF, {})) {
    mf = new (std::nothrow) MemoryMetafile();
    if (mf != nullptr) {
      try {
        mf->bytes.assign(kMetaHeaderBytes, 0);
        mf->bytes.insert(mf->bytes.end(), dc->records.begin(), dc->records.end());
        u8* h = mf->bytes.data();
        StoreU16(h + kMetaTypeOffset, kMetaMemoryType);
        StoreU16(h + kMetaHeaderSizeOffset, kMetaHeaderBytes / 2);
        StoreU16(h + kMetaVersionOffset, kMetaVersion);
        StoreU32(h + kMetaSizeOffset, static_cast<u32>(mf->bytes.size() / 2));
        StoreU16(h + kMetaObjectsOffset, 0);
        StoreU32(h + kMetaMaxRecordOffset, dc->maxRecordWords);
        StoreU16(h + kMetaMembersOffset, 0);
      } catch (const std::bad_alloc&) {
        delete mf;
        mf = nullptr;
      }
    }
  }
  // The DC is freed on failure too, so a null result does not leave the caller a DC to close
  // again.
  delete dc;
  return mf;
}

BOOL DeleteMetaFile(HMETAFILE mf) {
  if (mf == nullptr) return 0;
  delete mf;
  return 1;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
  if (dc == nullptr) return 0;
  if (previous != nullptr) *previous = dc->windowOrg;
  // WMF stores parameters in the reverse of the call's order, hence y before x. The DC's own state
  // changes only once the record is in, so the two stay in step.
  if (!AddRecord(dc, META_SETWINDOWORG, {y, x})) return 0;
  dc->windowOrg = POINT{x, y};
  return 1;
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
  if (dc == nullptr) return 0;
  if (previous != nullptr) *previous = dc->windowExt;
  if (!AddRecord(dc, META_SETWINDOWEXT, {y, x})) return 0;
  dc->windowExt = SIZE{x, y};
  return 1;
}

int SetStretchBltMode(HDC dc, int mode) {
  // Valid modes start at 1, which leaves 0 free to mean failure in the return value.
  if (dc == nullptr || mode < 1 || mode > 4) return 0;
  if (!AddRecord(dc, META_SETSTRETCHBLTMODE, {mode})) return 0;
  const int previous = dc->stretchMode;
  dc->stretchMode = mode;
  return previous;
}

bool DibInfoSize(const void* bitmapInfo, u32* infoBytes, u32* bitsBytes) {
  if (bitmapInfo == nullptr) return false;
  const u8* p = static_cast<const u8*>(bitmapInfo);
  const u32 headerSize = LoadU32(p + kBiSize);
  if (headerSize < kBitmapInfoHeaderBytes || headerSize > 124) return false;
  const i32 width = static_cast<i32>(LoadU32(p + kBiWidth));
  const i32 height = static_cast<i32>(LoadU32(p + kBiHeight));
  const u32 bitCount = LoadU16(p + kBiBitCount);
  const u32 compression = LoadU32(p + kBiCompression);
  const u32 clrUsed = LoadU32(p + kBiClrUsed);
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  u64 colours = 0;
  if (bitCount >= 1 && bitCount <= 8) {
    // A count of zero or one too large for the depth means the full palette: at 8 bits, 0 gives
    // 256 colours and a 1024-byte table, while 16 gives 64 bytes.
    colours = clrUsed != 0 && clrUsed < (1u << bitCount) ? clrUsed : (1u << bitCount);
  } else if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return false;
  } else {
    colours = clrUsed;
  }
  u64 table = colours * 4;
  // With the 40-byte header the three u32 colour masks follow it and take 12 bytes; longer headers
  // hold the masks themselves.
  if (compression == BI_BITFIELDS && headerSize == kBitmapInfoHeaderBytes) table += 12;
  u64 bits = 0;
  if (compression == BI_RGB || compression == BI_BITFIELDS) {
    // Rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, which round up to 3 u32s, a
    // stride of 12. The width is widened first because the product can pass 32 bits.
    const u64 stride = ((static_cast<u64>(width) * bitCount + 31) / 32) * 4;
    // A negative height marks a top-down bitmap; only its magnitude matters for the size.
    const u64 rows = height < 0 ? static_cast<u64>(-static_cast<i64>(height)) : static_cast<u64>(height);
    bits = stride * rows;
  } else {
    // The size of compressed pixels cannot be worked out from the dimensions, so the header's own
    // figure is used.
    bits = LoadU32(p + kBiSizeImage);
  }
  const u64 info = headerSize + table;
  // A record's size is a u32 count of words.
  if (info + bits + kStretchDibFixedBytes + 1 > 0xFFFFFFFEull) return false;
  *infoBytes = static_cast<u32>(info);
  *bitsBytes = static_cast<u32>(bits);
  return true;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const void* bitmapInfo, u32 usage, u32 rop) {
  u32 infoBytes = 0;
  u32 bitsBytes = 0;
  if (dc == nullptr || bits == nullptr || usage > DIB_PAL_COLORS || !DibInfoSize(bitmapInfo, &infoBytes, &bitsBytes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const u64 dibBytes = static_cast<u64>(infoBytes) + bitsBytes;
  // Rounds up to an even byte count, since records are measured in words: a 45-byte DIB gives 28 +
  // 45 + 1 = 74 bytes, 37 words.
  const u64 recordBytes = (kStretchDibFixedBytes + dibBytes + 1) & ~u64{1};
  try {
    u8* r = Append(dc->records, static_cast<size_t>(recordBytes));
    StoreU32(r + kMetaRecordSizeOffset, static_cast<u32>(recordBytes / 2));
    StoreU16(r + kMetaRecordFunctionOffset, META_STRETCHDIB);
    u8* param = r + kMetaRecordParamsOffset;
    StoreU32(param, rop);
    StoreU16(param + 4, usage);
    param += 6;
    for (int w : {srcHeight, srcWidth, ySrc, xSrc, destHeight, destWidth, yDest, xDest}) {
      StoreU16(param, static_cast<u32>(w));
      param += 2;
    }
    // The DIB follows, padded with a zero byte to a whole word (resize zero-fills).
    std::memcpy(param, bitmapInfo, infoBytes);
    // The pixels may come from a separate buffer; here they are joined directly to the colour
    // table, as a packed DIB needs.
    std::memcpy(param + infoBytes, bits, bitsBytes);
    if (recordBytes / 2 > dc->maxRecordWords) dc->maxRecordWords = static_cast<u32>(recordBytes / 2);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return srcHeight < 0 ? -srcHeight : srcHeight;
}

u32 GetMetaFileBitsEx(HMETAFILE mf, u32 size, void* data) {
  if (mf == nullptr) return 0;
  const u32 n = static_cast<u32>(mf->bytes.size());
  if (data == nullptr || size == 0) return n;
  if (size < n) return 0;
  std::memcpy(data, mf->bytes.data(), n);
  return n;
}

HMETAFILE SetMetaFileBitsEx(u32 size, const u8* data) {
  if (data == nullptr || size < kMetaHeaderBytes) return nullptr;
  const u16 type = LoadU16(data + kMetaTypeOffset);
  const u16 headerWords = LoadU16(data + kMetaHeaderSizeOffset);
  const u16 version = LoadU16(data + kMetaVersionOffset);
  // Widened before doubling so that a large word count cannot wrap and pass the checks below.
  const u64 bytes = static_cast<u64>(LoadU32(data + kMetaSizeOffset)) * 2;
  if ((type != 1 && type != 2) || headerWords != kMetaHeaderBytes / 2 || (version != 0x0100 && version != 0x0300) ||
      bytes < kMetaHeaderBytes || bytes > size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  MemoryMetafile* mf = new (std::nothrow) MemoryMetafile();
  if (mf == nullptr) return nullptr;
  try {
    // Copies the length the header declares, not size: 100 bytes whose header says 40 words keep
    // the first 80.
    mf->bytes.assign(data, data + bytes);
  } catch (const std::bad_alloc&) {
    delete mf;
    return nullptr;
  }
  return mf;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE /*emf*/) { return 0; }

BOOL DeleteObject(HGDIOBJ /*object*/) { return 0; }
