// File types by content type and the image signatures the picture writer reads.
#include "import/drawing/imagetypes.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace qo {

namespace {

// Strict ascent rules out duplicate rows as well as disorder.
constexpr bool RowsAscend() {
  for (size_t i = 1; i < kFileTypeRows; ++i) {
    if (kFileTypes[i - 1].row >= kFileTypes[i].row) return false;
  }
  return true;
}
static_assert(RowsAscend(), "FindFileType searches by row");
// Since the rows ascend, an image row at each end means that those between are image rows too.
static_assert(IsImageRow(kFileTypes[0].row) && IsImageRow(kFileTypes[kFileTypeRows - 1].row));

}  // namespace

const FileTypeRow* FindFileType(i32 row) {
  const FileTypeRow* end = kFileTypes + kFileTypeRows;
  // lower_bound gives the first entry not below row, which may be the end or a higher row, hence
  // the two tests that follow.
  const FileTypeRow* at =
      std::lower_bound(kFileTypes, end, row, [](const FileTypeRow& r, i32 v) { return r.row < v; });
  return at != end && at->row == row ? at : nullptr;
}

bool IsPngSignature(const u8* bytes, size_t size) {
  // The size is tested first, so memcmp does not read past a short buffer.
  return size >= kPngSignatureSize && std::memcmp(bytes, kPngSignature, kPngSignatureSize) == 0;
}

bool IsBmpSignature(const u8* bytes, size_t size) { return size > 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

// The two signatures differ in their first byte, so no input matches both.
i32 SniffImageRow(const u8* bytes, size_t size) {
  if (IsPngSignature(bytes, size)) return kImageRowPng;
  if (IsBmpSignature(bytes, size)) return kImageRowBmp;
  return -1;
}

bool IsEnhMetafileHeader(const u8* bytes, size_t size) {
  // The size test comes first because the loads below reach up to byte 44.
  if (size < kEnhMetafileHeaderSize || LoadU32(bytes) != 1) return false;
  if (LoadU32(bytes + kEnhMetafileSignatureOffset) != kEnhMetafileSignature) return false;
  const u32 headerSize = LoadU32(bytes + kEnhMetafileSizeOffset);
  return headerSize >= kEnhMetafileHeaderSize && headerSize <= size;
}

}  // namespace qo
