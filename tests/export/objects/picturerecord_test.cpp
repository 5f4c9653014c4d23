// The picture record reader (forms, type checks, trailer, tagged records, SVG fallback),
// the data block before it, the format sniffer and the default picture record.
#include <gtest/gtest.h>

#include <cstring>

#include "export/objects/hostobjects.h"
#include "foundation/signatureimage.h"
#include "foundation/vocabulary/contenttypes.h"
#include "recordfixtures.h"

namespace {

using namespace qo;
using rfx::Bytes;
using rfx::Picture;
namespace tag = picture_record::tag;

constexpr i32 kPng = ContentTypeRow(u"image/png");
constexpr i32 kSvg = ContentTypeRow(u"image/svg+xml");
constexpr i32 kJpeg = ContentTypeRow(u"image/jpeg");

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Expect {
  PictureForm form = PictureForm::kPlaceholder;
  i32 contentType = -1;
  std::u16string extension;
  u32 bytesAt = 0;  // offset of the picture bytes in the record, with byteCount
  u32 byteCount = 0;
  std::u16string fileName;
  i32 fallbackType = -1;
  std::u16string fallbackExtension;
  u32 fallbackByteCount = 0;
  std::u16string fallbackLink;
};

struct Case {
  const char* name;
  Bytes record;
  Expect expect;
};

Expect Embedded(i32 row, const std::u16string& extension, u32 at, u32 count) {
  Expect e;
  e.form = PictureForm::kEmbedded;
  e.contentType = row;
  e.extension = extension;
  e.bytesAt = at;
  e.byteCount = count;
  return e;
}

std::vector<Case> PictureCases() {
  const Bytes png = rfx::PngBytes();
  const Bytes svg = rfx::SvgBytes();
  std::vector<Case> cases;

  cases.push_back({"embedded png", fx::PictureRecord(png), Embedded(kPng, u"png", 26, 16)});
  cases.push_back({"type upper case", fx::PictureRecord(png, "PNG"), Embedded(kPng, u"png", 26, 16)});
  {
    Picture p;
    p.extra = 4;
    p.body = png;
    cases.push_back({"extra bytes move the data", p.Build(), Embedded(kPng, u"png", 30, 16)});
  }
  {
    Picture p;
    p.version = 219;
    p.body = png;
    cases.push_back({"version 219", p.Build(), {}});
  }
  cases.push_back({"one byte short of a picture", fx::PictureRecord({}), {}});
  {
    Bytes r = fx::PictureRecord(png);
    StoreU32(r.data() + picture_record::kLength, static_cast<u32>(r.size() + 1));
    cases.push_back({"length past the data", r, {}});
  }
  {
    Bytes r = fx::PictureRecord(png);
    StoreU32(r.data() + picture_record::kLength, 26);
    cases.push_back({"length 26", r, {}});
  }
  {
    Picture p;
    p.extra = 40;
    p.body = {};
    Bytes r = p.Build();
    StoreU32(r.data() + picture_record::kLength, 30);
    cases.push_back({"data start at or past the end", r, {}});
  }
  {
    Picture p;
    p.body = png;
    p.trailer = true;
    Bytes r = p.Build();
    StoreU32(r.data() + r.size() - 56 + picture_record::kTrailerEnd, static_cast<u32>(r.size()));
    cases.push_back({"trailer end past the trailer", r, {}});
  }
  {
    Picture p;
    p.body = png;
    p.trailer = true;
    p.tail = Bytes(20, 0);
    Bytes r = p.Build();
    StoreU32(r.data() + r.size() - 56 + picture_record::kTrailerTailLength, 21);
    cases.push_back({"trailer tail into the trailer", r, {}});
  }
  {
    Picture p;
    p.body = png;
    p.trailer = true;
    Bytes r = p.Build();
    StoreU32(r.data() + r.size() - 56 + picture_record::kTrailerEnd, 25);
    cases.push_back({"trailer end before the data", r, {}});
  }
  {
    Picture p;
    p.body = png;
    p.trailer = true;
    p.tail = Bytes(12, 0);
    cases.push_back({"png trailer ends the bytes", p.Build(), Embedded(kPng, u"png", 26, 16)});
  }
  {
    Picture p;
    p.type = "";
    p.body = png;
    cases.push_back({"empty type with png bytes", p.Build(), Embedded(kPng, u"png", 26, 16)});
  }
  {
    Picture p;
    p.type = "";
    p.body = Bytes(16, 0x41);
    cases.push_back({"empty type with unknown bytes", p.Build(), {}});
  }
  {
    Picture p;
    p.type = "../";
    p.body = Bytes(16, 0x41);
    cases.push_back({"file type ../ is no type", p.Build(), {}});
  }
  {
    Picture p;
    p.type = "../";
    p.body = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
    cases.push_back({"file type ../ with jpeg bytes", p.Build(), Embedded(kJpeg, u"jpg", 26, 6)});
  }
  {
    Picture p;
    p.type = "pcx";
    p.body = Bytes(10, 0x0A);
    cases.push_back({"pcx keeps its text without a row", p.Build(), Embedded(-1, u"pcx", 26, 10)});
  }
  {
    Picture p;
    p.type = "svg";
    p.body = svg;
    Expect e = Embedded(kSvg, u"svg", 26, static_cast<u32>(svg.size()));
    cases.push_back({"svg without a tail", p.Build(), e});
    p.trailer = true;
    p.tail = Concat({rfx::TextTag(tag::kFallbackExtension, u"png"), rfx::Tag(tag::kFallbackBytes, png)});
    e.fallbackType = kPng;
    e.fallbackExtension = u"png";
    e.fallbackByteCount = 16;
    cases.push_back({"svg with tags 7 png and 8", p.Build(), e});
    p.tail = Concat({rfx::TextTag(tag::kFallbackLink, u"C:\\pics\\fallback.png"), Bytes(12, 0)});
    Expect link = Embedded(kSvg, u"svg", 26, static_cast<u32>(svg.size()));
    link.fallbackLink = u"C:\\pics\\fallback.png";
    cases.push_back({"svg with a tag 9 link", p.Build(), link});
    p.tail = Concat({rfx::TextTag(tag::kFallbackExtension, u"png/x"), rfx::Tag(tag::kFallbackBytes, png)});
    Expect rejected = Embedded(kSvg, u"svg", 26, static_cast<u32>(svg.size()));
    rejected.fallbackByteCount = 16;
    cases.push_back({"tag 7 png/x is no type", p.Build(), rejected});
    p.tail = Bytes(11, 0);
    cases.push_back({"tail under 12 bytes is not read", p.Build(),
                     Embedded(kSvg, u"svg", 26, static_cast<u32>(svg.size()))});
    p.tail = Concat({rfx::TextTag(tag::kFileName, u"other.png"), rfx::TextTag(tag::kExtension, u"gif")});
    cases.push_back({"tail ignores tags 1 and 3", p.Build(),
                     Embedded(kSvg, u"svg", 26, static_cast<u32>(svg.size()))});
  }
  {
    Expect e;
    e.form = PictureForm::kLinked;
    e.fileName = u"C:\\pics\\logo.png";
    cases.push_back({"linked", fx::LinkedPictureRecord(u"C:\\pics\\logo.png"), e});
  }
  {
    Picture p;
    p.type = nullptr;
    p.name = {'c', 'a', 'f', 0xE9, '.', 'p', 'n', 'g'};
    p.body = Bytes(12, 0);
    Expect e;
    e.form = PictureForm::kLinked;
    e.fileName = u"caf\u00E9.png";
    cases.push_back({"8-bit name in code page 1252", p.Build(), e});
    p.body = Concat({rfx::TextTag(tag::kFileName, u"D:\\new\u0416.png"), rfx::TextTag(tag::kExtension, u"JPG")});
    e.fileName = u"D:\\new\u0416.png";
    e.contentType = kJpeg;
    e.extension = u"jpg";
    cases.push_back({"tag 1 replaces the 8-bit name, tag 3 the type", p.Build(), e});
    p.body = Concat({rfx::Tag(tag::kFileName, {'x', 0, 'y', 0}), rfx::TextTag(tag::kExtension, u"JPG")});
    e.fileName = u"caf\u00E9.png";
    e.contentType = -1;
    e.extension = u"";
    cases.push_back({"text without terminator ends the tags", p.Build(), e});
    p.body = Concat({rfx::Tag(tag::kFileName, {0, 0}), rfx::TextTag(tag::kExtension, u"JPG")});
    e.contentType = kJpeg;
    e.extension = u"jpg";
    cases.push_back({"a two-byte text is passed over", p.Build(), e});
    p.body = Concat({rfx::TextTag(tag::kFallbackExtension, u"png"), rfx::Tag(tag::kFallbackBytes, png),
                     rfx::TextTag(tag::kFallbackLink, u"fb.png")});
    Expect svgLinked;
    svgLinked.form = PictureForm::kLinked;
    svgLinked.fileName = u"caf\u00E9.png";
    svgLinked.fallbackType = kPng;
    svgLinked.fallbackExtension = u"png";
    svgLinked.fallbackByteCount = 16;
    svgLinked.fallbackLink = u"fb.png";
    cases.push_back({"linked form reads the fallback tags", p.Build(), svgLinked});
    p.version = 219;
    p.body = Concat({rfx::TextTag(tag::kFileName, u"D:\\new.png"), Bytes(12, 0)});
    Expect older;
    older.form = PictureForm::kLinked;
    older.fileName = u"caf\u00E9.png";
    cases.push_back({"version 219 keeps the 8-bit name, no tags", p.Build(), older});
  }
  {
    Bytes r = fx::LinkedPictureRecord(u"a.png");
    StoreU16(r.data() + picture_record::kLinkNameBytes, static_cast<u32>(r.size()));
    cases.push_back({"linked name past the record", r, {}});
  }
  return cases;
}

TEST(PictureRecord, Forms) {
  for (const Case& c : PictureCases()) {
    SCOPED_TRACE(c.name);
    PictureRecordInfo info;
    info.fileName = u"stale";
    ReadPictureRecord(c.record.data(), static_cast<u32>(c.record.size()), info);
    EXPECT_EQ(info.form, c.expect.form);
    EXPECT_EQ(info.contentType, c.expect.contentType);
    EXPECT_EQ(info.extension, c.expect.extension);
    EXPECT_EQ(info.byteCount, c.expect.byteCount);
    if (c.expect.byteCount) {
      EXPECT_EQ(info.bytes, c.record.data() + c.expect.bytesAt);
    }
    if (c.expect.form != PictureForm::kEmbedded) {
      EXPECT_EQ(info.bytes, nullptr);
    }
    EXPECT_EQ(info.fileName, c.expect.fileName);
    EXPECT_EQ(info.fallbackType, c.expect.fallbackType);
    EXPECT_EQ(info.fallbackExtension, c.expect.fallbackExtension);
    EXPECT_EQ(info.fallbackByteCount, c.expect.fallbackByteCount);
    if (c.expect.fallbackByteCount) {
      ASSERT_NE(info.fallbackBytes, nullptr);
      EXPECT_EQ(std::memcmp(info.fallbackBytes, rfx::PngBytes().data(), 16), 0);
    }
    EXPECT_EQ(info.fallbackLink, c.expect.fallbackLink);
  }
}

TEST(PictureRecord, AvailableBytesBoundTheRecord) {
  const Bytes r = fx::PictureRecord(rfx::PngBytes());
  PictureRecordInfo info;
  ReadPictureRecord(r.data(), static_cast<u32>(r.size() - 1), info);
  EXPECT_EQ(info.form, PictureForm::kPlaceholder);
  ReadPictureRecord(r.data(), 25, info);
  EXPECT_EQ(info.form, PictureForm::kPlaceholder);
  ReadPictureRecord(nullptr, 0, info);
  EXPECT_EQ(info.form, PictureForm::kPlaceholder);
}

TEST(PictureRecord, CheckedExtension) {
  struct Row {
    std::u16string in, out;
  };
  const Row rows[] = {
      {u"png", u"png"},       {u"JPEG", u"jpeg"},          {u"x3d", u"x3d"},
      {u"", u""},             {u"../", u""},               {u"png/x", u""},
      {u"a\\b", u""},         {u"p.n", u""},               {u"png\n", u""},
      {u"\u00E9", u""},       {u"abcdefghijklmnop", u"abcdefghijklmnop"},
      {u"abcdefghijklmnopq", u""},
  };
  for (const Row& r : rows) EXPECT_EQ(CheckedExtension(r.in), r.out) << std::string(r.in.begin(), r.in.end());
}

TEST(PictureRecord, SniffedFormats) {
  struct Row {
    const char* name;
    Bytes bytes;
    i32 row;
    std::u16string extension;
  };
  Bytes emf(44, 0);
  emf[0] = 1;
  std::memcpy(emf.data() + 40, " EMF", 4);
  Bytes notEmf = emf;
  notEmf[0] = 2;
  Bytes bmp(30, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[14] = 40;
  const Row rows[] = {
      {"png", rfx::PngBytes(), kPng, u"png"},
      {"jpeg", {0xFF, 0xD8, 0xFF, 0xE1}, kJpeg, u"jpg"},
      {"gif", rfx::Ascii("GIF89a...."), ContentTypeRow(u"image/gif"), u"gif"},
      {"tiff little-endian", {'I', 'I', 0x2A, 0, 8, 0, 0, 0}, ContentTypeRow(u"image/tiff"), u"tif"},
      {"tiff big-endian", {'M', 'M', 0, 0x2A, 0, 0, 0, 8}, ContentTypeRow(u"image/tiff"), u"tif"},
      {"bmp", bmp, ContentTypeRow(u"image/x-bmp"), u"bmp"},
      {"emf", emf, ContentTypeRow(u"image/x-emf"), u"emf"},
      {"emf marker without its header record", notEmf, -1, u""},
      {"placeable wmf", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, ContentTypeRow(u"image/x-wmf"), u"wmf"},
      {"plain wmf", {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ContentTypeRow(u"image/x-wmf"), u"wmf"},
      {"cut png signature", {0x89, 'P', 'N', 'G'}, -1, u""},
      {"text", rfx::Ascii("hello world"), -1, u""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // An exact copy, so that a look past the end is caught.
    const std::unique_ptr<u8[]> copy(new u8[r.bytes.size()]);
    std::memcpy(copy.get(), r.bytes.data(), r.bytes.size());
    std::u16string extension = u"stale";
    EXPECT_EQ(SniffPictureFormat(copy.get(), static_cast<u32>(r.bytes.size()), extension), r.row);
    EXPECT_EQ(extension, r.extension);
  }
}

TEST(PictureRecord, DataBlock) {
  struct Row {
    const char* name;
    Bytes payload;
    bool present;
    u32 size;
    u32 pictureLength;
  };
  const Bytes data = {1, 2, 3, 4, 5};
  const Bytes block = fx::DataBlock(data);
  Bytes shortHead = block;
  StoreU32(shortHead.data() + data_block::kHeadBytes, 15);
  Bytes longData = block;
  StoreU32(longData.data() + data_block::kDataLength, 0xFFFFFFF0);
  const Bytes withPicture = Concat({block, fx::PictureRecord(rfx::PngBytes())});
  const Row rows[] = {
      {"block alone", block, true, 5, 0},
      {"block then picture record", withPicture, true, 5, 42},
      {"head under 16 bytes", shortHead, false, 0, 0},
      {"data past the payload", longData, false, 0, 0},
      {"payload under a head", Bytes(15, 0), false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DataBlockInfo info;
    ReadDataBlock(r.payload.data(), static_cast<u32>(r.payload.size()), info);
    EXPECT_EQ(info.present, r.present);
    EXPECT_EQ(info.size, r.size);
    EXPECT_EQ(info.pictureLength, r.pictureLength);
    if (r.present) {
      EXPECT_EQ(info.version, 100u);
      EXPECT_EQ(info.block, r.payload.data());
      EXPECT_EQ(info.data, r.payload.data() + 16);
    }
    if (r.pictureLength) {
      EXPECT_EQ(info.picture, r.payload.data() + 21);
      PictureRecordInfo picture;
      ReadPictureRecord(info.picture, info.pictureLength, picture);
      EXPECT_EQ(picture.form, PictureForm::kEmbedded);
    } else {
      EXPECT_EQ(info.picture, nullptr);
    }
  }
}

TEST(PictureRecord, DefaultPicture) {
  CByteBuffer buffer;
  ASSERT_EQ(MakeDefaultPicture(buffer), 550u);
  ASSERT_EQ(buffer.size, 550u);
  EXPECT_EQ(LoadU16(buffer.data + picture_record::kMagic), 220);
  EXPECT_EQ(LoadU32(buffer.data + picture_record::kLength), 550u);
  EXPECT_EQ(std::memcmp(buffer.data + 26, SignatureImage().data(), kSignatureImageSize), 0);
  PictureRecordInfo info;
  ReadPictureRecord(buffer.data, static_cast<u32>(buffer.size), info);
  EXPECT_EQ(info.form, PictureForm::kEmbedded);
  EXPECT_EQ(info.contentType, kPng);
  EXPECT_EQ(info.byteCount, kSignatureImageSize);
  EXPECT_TRUE(IsSignatureImage(info.bytes, info.byteCount));
}

}  // namespace
