// Image types: the file type a content type gives, the signatures that decide over it,
// and the enhanced-metafile header test, each bounded by the size it is given (the
// bytes are copied into a buffer of exactly that size, so a read past it is a fault
// under the sanitizer).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/vocabulary/contenttypes.h"
#include "import/drawing/imagetypes.h"
#include "platform/bytes.h"

namespace {

using namespace qo;

// Exactly n bytes on the heap.
std::unique_ptr<u8[]> Exact(const std::vector<u8>& bytes) {
  // For no bytes this still gives a pointer, but one that nothing may be read through, which tests
  // the size check. The copy is skipped then because an empty vector may hand memcpy a null
  // pointer.
  auto p = std::make_unique<u8[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(p.get(), bytes.data(), bytes.size());
  return p;
}

TEST(ImageTypes, FileTypeByContentType) {
  struct Case {
    std::u16string_view type;
    const char* letters;  // null: four 0 bytes
  } cases[] = {
      {u"image/jpeg", "jpg"}, {u"image/png", "png"},    {u"image/x-wmf", "wmf"},     {u"image/x-emf", "emf"},
      {u"image/heic", "hei"}, {u"image/webp", "web"},   {u"image/vnd.ms-photo", "wdp"}, {u"image/tiff", "tif"},
      {u"image/pict", "pct"}, {u"image/svg+xml", "svg"}, {u"image/x-bmp", "bmp"},
      {u"image/bmp", nullptr}, {u"image/jpg", nullptr}, {u"image/unknown", nullptr}, {u"image/wmf", nullptr},
  };
  // Two steps: the type string gives a content type row, and that row gives the file type. The
  // match is on the canonical spelling, so image/x-bmp has letters and image/bmp has none.
  for (const Case& c : cases) {
    const FileTypeRow* r = FindFileType(FindContentType(c.type));
    const std::string name(c.type.begin(), c.type.end());
    if (!c.letters) {
      EXPECT_EQ(r, nullptr) << name;
      continue;
    }
    ASSERT_NE(r, nullptr) << name;
    EXPECT_STREQ(r->letters, c.letters) << name;
  }
  EXPECT_EQ(FindFileType(-1), nullptr);
  // Fixes the size of the table, so adding or removing a file type has to change this number too.
  EXPECT_EQ(kFileTypeRows, 17u);
  EXPECT_TRUE(IsImageRow(FindContentType(u"image/.png")));
  EXPECT_FALSE(IsImageRow(FindContentType(u"application/xml")));
  EXPECT_FALSE(IsImageRow(FindContentType(u"text/html")));
}

TEST(ImageTypes, SignaturesDecide) {
  // A signature needs all of its bytes: 8 for PNG, so 7 give -1. BM counts only with at least one
  // byte after it, and its letters must be capitals. A JPEG start gives -1 as well, so for it this
  // function decides nothing.
  const std::vector<u8> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    i32 row;
  } cases[] = {
      {"PNG signature alone", png, kImageRowPng},
      {"PNG cut to 7 bytes", std::vector<u8>(png.begin(), png.begin() + 7), -1},
      {"BM and one byte", {'B', 'M', 0}, kImageRowBmp},
      {"BM alone", {'B', 'M'}, -1},
      {"bm", {'b', 'm', 0}, -1},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0}, -1},
      {"empty", {}, -1},
  };
  for (const Case& c : cases) {
    auto p = Exact(c.bytes);
    EXPECT_EQ(SniffImageRow(p.get(), c.bytes.size()), c.row) << c.name;
  }
}

// Fills only the three fields the header test depends on: the record type at 0, the header size at
// 4 and the signature at 40. The size must be at least 44 for the last store to fit, and
// headerSize may differ from it on purpose.
std::vector<u8> EmfHeader(size_t size, u32 headerSize) {
  std::vector<u8> b(size, 0);
  StoreU32(b.data(), 1);
  StoreU32(b.data() + 4, headerSize);
  StoreU32(b.data() + 40, 0x464D4520);
  return b;
}

// Takes the vector by value, so the header is built complete and then shortened. Its size field
// keeps the old number: 87 bytes still claim a header of 88.
std::vector<u8> Cut(std::vector<u8> bytes, size_t n) {
  bytes.resize(n);
  return bytes;
}

TEST(ImageTypes, EnhancedMetafileHeader) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    // The stated header size must be at least 88 and at most the number of bytes given: 101 in 100
    // bytes fails, and so does 87 in 100.
    bool emf;
  } cases[] = {
      {"88 bytes, header 88", EmfHeader(88, 88), true},
      {"108 bytes, header 108", EmfHeader(108, 108), true},
      {"cut to 87 bytes", Cut(EmfHeader(88, 88), 87), false},
      {"header larger than the bytes", EmfHeader(100, 101), false},
      {"header below 88", EmfHeader(100, 87), false},
  };
  for (const Case& c : cases) {
    auto p = Exact(c.bytes);
    EXPECT_EQ(IsEnhMetafileHeader(p.get(), c.bytes.size()), c.emf) << c.name;
  }
  // Each of the last two checks spoils one field of a header that passes in the table above, so
  // the refusal can only come from that field.
  std::vector<u8> wrongType = EmfHeader(88, 88);
  StoreU32(wrongType.data(), 2);
  EXPECT_FALSE(IsEnhMetafileHeader(wrongType.data(), wrongType.size()));
  std::vector<u8> wrongSignature = EmfHeader(88, 88);
  // Flips a single bit, which shows that the signature is compared exactly.
  wrongSignature[40] ^= 1;
  EXPECT_FALSE(IsEnhMetafileHeader(wrongSignature.data(), wrongSignature.size()));
}

}  // namespace
