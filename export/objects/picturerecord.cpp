// The picture record of an object (linked or embedded, with its trailer and tagged
// records), the data block before it, and the built-in default picture record. What
// does not lie inside the bytes given is treated as absent.
#include <cstring>

#include "export/objects/hostobjects.h"
#include "foundation/codepages.h"
#include "foundation/signatureimage.h"
#include "foundation/vocabulary/values.h"
#include "hostdoc/objectrecord.h"
#include "platform/bytes.h"

namespace qo {

namespace {

using namespace picture_record;

i32 SvgRow() {
  std::u16string ignored;
  return MediaExtensionToContentType(u"svg", ignored);
}

// The row and extension of a checked type; an unknown type keeps its text with -1.
i32 TypeOf(const std::u16string& checked, std::u16string& extension) {
  extension.clear();
  if (checked.empty()) return -1;
  const i32 row = MediaExtensionToContentType(checked.c_str(), extension);
  if (row < 0) extension = checked;
  return row;
}

// The 8-bit linked name in code page 1252, up to a NUL.
std::u16string WidenName(const u8* bytes, u32 count) {
  const char16_t* table = Windows1252Table();
  std::u16string s;
  for (u32 i = 0; i < count && bytes[i] != 0; ++i) s.push_back(table[bytes[i]]);
  return s;
}

enum class TagSet : u8 { kLinked, kFallbackOnly };

// The tagged records in [p, p + size). A text record without its terminator ends the
// reading; a record longer than what remains ends it too.
void ReadTags(const u8* p, u64 size, TagSet set, PictureRecordInfo& out) {
  u64 at = 0;
  while (size - at >= kTagHeadSize) {
    const u8* rec = p + at;
    const u32 id = LoadU32(rec + kTagId);
    const u64 length = LoadU32(rec + kTagLength);
    if (id == tag::kEnd || length > size - at - kTagHeadSize) return;
    const u8* body = rec + kTagHeadSize;
    at += kTagHeadSize + length;
    if (id == tag::kFallbackBytes) {
      if (length > 0) {
        out.fallbackBytes = body;
        out.fallbackByteCount = static_cast<u32>(length);
      }
      continue;
    }
    const bool text = id == tag::kFileName || id == tag::kExtension || id == tag::kFallbackExtension ||
                      id == tag::kFallbackLink;
    if (!text || length <= 2) continue;
    if (set == TagSet::kFallbackOnly && (id == tag::kFileName || id == tag::kExtension)) continue;
    std::u16string value;
    bool terminated = false;
    for (u64 i = 0; i + 2 <= length; i += 2) {
      const char16_t c = LoadU16(body + i);
      if (c == 0) {
        terminated = true;
        break;
      }
      value.push_back(c);
    }
    if (!terminated) return;
    if (value.empty()) continue;
    switch (id) {
      case tag::kFileName: out.fileName = value; break;
      case tag::kExtension: out.contentType = TypeOf(CheckedExtension(value), out.extension); break;
      case tag::kFallbackExtension:
        out.fallbackType = TypeOf(CheckedExtension(value), out.fallbackExtension);
        break;
      default: out.fallbackLink = value; break;
    }
  }
}

}  // namespace

void ReadDataBlock(const u8* payload, u32 length, DataBlockInfo& out) {
  out = DataBlockInfo{};
  if (payload == nullptr || length < data_block::kHeadSize) return;
  const u32 head = LoadU32(payload + data_block::kHeadBytes);
  const u32 size = LoadU32(payload + data_block::kDataLength);
  const u64 end = static_cast<u64>(head) + size;
  if (head < data_block::kHeadSize || end > length) return;
  out.present = true;
  out.version = LoadU32(payload + data_block::kVersion);
  out.block = payload;
  out.data = payload + head;
  out.size = size;
  if (end < length) {
    out.picture = payload + end;
    out.pictureLength = static_cast<u32>(length - end);
  }
}

void ReadPictureRecord(const u8* record, u32 available, PictureRecordInfo& out) {
  out = PictureRecordInfo{};
  if (record == nullptr || available < kHeadSize) return;
  const bool current = LoadU16(record + kMagic) == kMagicValue;
  const i64 nameBytes = LoadI16(record + kLinkNameBytes);
  const i64 extraBytes = LoadI16(record + kExtraBytes);

  // Only the current version's length is valid; it must lie inside what is given.
  u64 end = available;
  if (current) {
    const u32 length = LoadU32(record + kLength);
    if (length > available) return;
    end = length;
  }

  // The picture runs from D to E; a trailer moves E and puts a tagged tail after it.
  const i64 dataStart = static_cast<i64>(kHeadSize) + nameBytes + extraBytes;
  u64 pictureEnd = end;
  const u8* tail = nullptr;
  u64 tailLength = 0;
  if (current && dataStart >= 0 && end >= static_cast<u64>(dataStart) + kTrailerSize &&
      std::memcmp(record + end - kTrailerSize, kTrailerMarker, kTrailerMarkerBytes) == 0) {
    const u8* trailer = record + end - kTrailerSize;
    const u64 e = LoadU32(trailer + kTrailerEnd);
    const u64 t = LoadU32(trailer + kTrailerTailLength);
    if (e < static_cast<u64>(dataStart) || e + t > end - kTrailerSize) return;
    pictureEnd = e;
    tail = record + e;
    tailLength = t;
  }

  if (current) {
    std::u16string type;
    for (size_t i = 0; i < 3 && record[kFileType + i] != 0; ++i) type.push_back(record[kFileType + i]);
    out.contentType = TypeOf(CheckedExtension(type), out.extension);
  }

  if (nameBytes >= 1) {
    if (static_cast<u64>(kLinkName + nameBytes) > end) {
      out = PictureRecordInfo{};
      return;
    }
    out.fileName = WidenName(record + kLinkName, static_cast<u32>(nameBytes));
    if (current && dataStart >= static_cast<i64>(kHeadSize) + nameBytes &&
        static_cast<u64>(dataStart) <= pictureEnd) {
      ReadTags(record + dataStart, pictureEnd - dataStart, TagSet::kLinked, out);
    }
    if (out.fileName.empty()) {
      out = PictureRecordInfo{};
      return;
    }
    out.form = PictureForm::kLinked;
    return;
  }

  if (!current || end < kHeadSize + 1 || dataStart < static_cast<i64>(kHeadSize) ||
      static_cast<u64>(dataStart) >= pictureEnd) {
    out = PictureRecordInfo{};
    return;
  }
  out.bytes = record + dataStart;
  out.byteCount = static_cast<u32>(pictureEnd - dataStart);
  if (out.extension.empty()) {
    out.contentType = SniffPictureFormat(out.bytes, out.byteCount, out.extension);
    if (out.contentType < 0) {
      out = PictureRecordInfo{};
      return;
    }
  }
  if (out.contentType == SvgRow() && tail != nullptr && tailLength >= kTagHeadSize) {
    ReadTags(tail, tailLength, TagSet::kFallbackOnly, out);
  }
  out.form = PictureForm::kEmbedded;
}

u32 MakeDefaultPicture(CByteBuffer& buffer) {
  u8* p = buffer.Resize(kDefaultPictureSize, u32{kResizeClear});
  std::memset(p, 0, kDefaultPictureSize);
  StoreU16(p + kMagic, kMagicValue);
  StoreU32(p + kLength, kDefaultPictureSize);
  std::memcpy(p + kFileType, "png", 3);
  const auto image = SignatureImage();
  std::memcpy(p + kHeadSize, image.data(), image.size());
  return kDefaultPictureSize;
}

static_assert(kDefaultPictureSize == picture_record::kHeadSize + kSignatureImageSize);

}  // namespace qo
