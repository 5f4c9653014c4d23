// The picture type of an object: an extension text from host bytes, accepted only in a
// form that is safe as part of a ZIP entry name, or the format the bytes begin with.
#include <cstring>

#include "export/objects/hostobjects.h"
#include "foundation/vocabulary/values.h"
#include "platform/bytes.h"

namespace qo {

namespace {

constexpr size_t kMaxExtension = 16;

struct Signature {
  const char16_t* extension;
  u32 offset;
  u32 size;
  u8 bytes[8];
};

// Magic numbers at the start of each format, and the EMF header's " EMF" at 40.
constexpr Signature kSignatures[] = {
    {u"png", 0, 8, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
    {u"jpg", 0, 3, {0xFF, 0xD8, 0xFF}},
    {u"gif", 0, 6, {'G', 'I', 'F', '8', '7', 'a'}},
    {u"gif", 0, 6, {'G', 'I', 'F', '8', '9', 'a'}},
    {u"tif", 0, 4, {'I', 'I', 0x2A, 0x00}},
    {u"tif", 0, 4, {'M', 'M', 0x00, 0x2A}},
    {u"emf", 40, 4, {' ', 'E', 'M', 'F'}},
    {u"wmf", 0, 4, {0xD7, 0xCD, 0xC6, 0x9A}},  // placeable header
};

constexpr u32 kBitmapFileHeader = 14;
constexpr u32 kEmfHeaderRecord = 1;
constexpr u32 kMetaHeaderSize = 18;

bool Matches(const Signature& s, const u8* bytes, u32 count) {
  return static_cast<u64>(s.offset) + s.size <= count && std::memcmp(bytes + s.offset, s.bytes, s.size) == 0;
}

// A Windows metafile without its placeable header: type 1 or 2, a header of nine
// words, version 0x100 or 0x300.
bool IsPlainMetafile(const u8* bytes, u32 count) {
  if (count < kMetaHeaderSize) return false;
  const u16 type = LoadU16(bytes);
  const u16 version = LoadU16(bytes + 4);
  return (type == 1 || type == 2) && LoadU16(bytes + 2) == 9 && (version == 0x100 || version == 0x300);
}

bool IsBitmap(const u8* bytes, u32 count) {
  // The file header and the size of the info header that follows it.
  return count > kBitmapFileHeader + 4 && bytes[0] == 'B' && bytes[1] == 'M' &&
         LoadU32(bytes + kBitmapFileHeader) >= 12;
}

}  // namespace

std::u16string CheckedExtension(std::u16string_view text) {
  if (text.empty() || text.size() > kMaxExtension) return {};
  std::u16string out;
  for (char16_t c : text) {
    if (c >= u'A' && c <= u'Z') {
      out.push_back(static_cast<char16_t>(c - u'A' + u'a'));
    } else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
      out.push_back(c);
    } else {
      return {};
    }
  }
  return out;
}

i32 SniffPictureFormat(const u8* bytes, u32 count, std::u16string& extension) {
  extension.clear();
  if (bytes == nullptr) return -1;
  const char16_t* found = nullptr;
  for (const Signature& s : kSignatures) {
    if (!Matches(s, bytes, count)) continue;
    if (s.offset == 40 && LoadU32(bytes) != kEmfHeaderRecord) continue;
    found = s.extension;
    break;
  }
  if (found == nullptr && IsBitmap(bytes, count)) found = u"bmp";
  if (found == nullptr && IsPlainMetafile(bytes, count)) found = u"wmf";
  if (found == nullptr) return -1;
  return MediaExtensionToContentType(found, extension);
}

}  // namespace qo
