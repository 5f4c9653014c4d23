// Object records through the whole import: a picture's bytes reach its record unchanged
// and typed by their signature, and a small package whose one picture part is named
// by hundreds of drawings is refused as out of memory before anything that large is
// allocated or inflated. Every host document is read back with the verifier.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "hostdoc/objectrecord.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

const std::string kDrawingNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";
const char* const kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";

// An inline picture of 1440 x 720 twips showing the part of rIdImg.
std::string InlinePicture(uint32_t id) {
  const std::string n = std::to_string(id);
  return "<w:r><w:drawing" + kDrawingNs + "><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"" +
         n + "\" name=\"Picture " + n +
         "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
         "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + n + "\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr>"
         "<pic:blipFill><a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
         "<pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

std::string PicturePackage(const std::string& body, const std::string& contentType, const std::string& bytes) {
  return Package(Document(body),
                 {{"word/_rels/document.xml.rels", Relationships(Relationship("rIdImg", kImageType, "media/image1.bin"))},
                  {"word/media/image1.bin", bytes}},
                 "<Override PartName=\"/word/media/image1.bin\" ContentType=\"" + contentType + "\"/>");
}

// The first main-story block's object records.
std::vector<uint8_t> ObjectSection(const std::vector<uint8_t>& doc, uint32_t& count) {
  std::vector<uint8_t> out;
  count = 0;
  ForEachMainBlock(doc, 1, [&](const qo::CBlockReader& r) {
    if (!out.empty() || !r.Section(qo::kSecObjects) || r.objectCount == 0) return;
    count = r.objectCount;
    const uint8_t* p = r.Section(qo::kSecObjects);
    size_t n = 0;
    for (uint32_t i = 0; i < r.objectCount; ++i) {
      n += qo::block_object::kHeadSize + qo::LoadU32(p + n + qo::block_object::kDataLength);
    }
    out.assign(p, p + n);
  });
  return out;
}

// A PNG in a part typed as JPEG or as a metafile reaches its record as it is, typed
// "png"; a metafile without a placeable header gets one.
TEST(ObjectImport, PictureBytesReachTheRecordUnchanged) {
  const std::string wmf = std::string("\x01\x00\x09\x00\x00\x03", 6) + "metafile records";
  struct Case {
    const char* contentType;
    std::string bytes;
    const char* type;
    size_t headerBytes;
  } cases[] = {
      {"image/png", kPng, "png", 0},
      {"image/jpeg", kPng, "png", 0},
      {"image/x-wmf", kPng, "png", 0},
      {"image/x-wmf", wmf, "wmf", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contentType);
    const ImportResult r = ImportBlock(PicturePackage("<w:p>" + InlinePicture(1) + "</w:p>", c.contentType, c.bytes));
    ASSERT_EQ(r.code, 0);
    uint32_t count = 0;
    const std::vector<uint8_t> records = ObjectSection(r.doc, count);
    ASSERT_EQ(count, 1u);
    const size_t payload = 26 + c.headerBytes + c.bytes.size();
    ASSERT_EQ(records.size(), 20 + payload);
    EXPECT_EQ(qo::LoadU32(records.data()), qo::host_kind::kPicture);
    EXPECT_EQ(qo::LoadU16(records.data() + qo::block_object::kWidth), 1440);
    EXPECT_EQ(qo::LoadU16(records.data() + qo::block_object::kHeight), 720);
    EXPECT_EQ(qo::LoadU32(records.data() + qo::block_object::kDataLength), payload);
    const uint8_t* picture = records.data() + 20;
    EXPECT_EQ(qo::LoadU32(picture + qo::picture_record::kLength), payload);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture) + qo::picture_record::kFileType, 3), c.type);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture) + 26 + c.headerBytes, c.bytes.size()), c.bytes);
  }
}

// A ZIP whose entries are deflated (the stored writer of packages.h would make the
// package as large as its parts).
std::string DeflatedZip(const std::vector<Entry>& entries) {
  std::string out, central;
  for (const Entry& e : entries) {
    uLongf bound = compressBound(static_cast<uLong>(e.data.size()));
    std::string packed(bound, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.data.data()));
    z.avail_in = static_cast<uInt>(e.data.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    const uint32_t offset = static_cast<uint32_t>(out.size());
    auto head = [&](std::string& s, bool isCentral) {
      Put32(s, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) Put16(s, 20);
      Put16(s, 20);
      Put16(s, 0);
      Put16(s, 8);
      Put32(s, 0);
      Put32(s, crc);
      Put32(s, static_cast<uint32_t>(packed.size()));
      Put32(s, static_cast<uint32_t>(e.data.size()));
      Put16(s, static_cast<uint32_t>(e.name.size()));
      Put16(s, 0);
      if (isCentral) {
        Put16(s, 0);
        Put16(s, 0);
        Put16(s, 0);
        Put32(s, 0x20);
        Put32(s, offset);
      }
      s += e.name;
    };
    head(out, false);
    out += packed;
    head(central, true);
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

TEST(ObjectImport, OnePartNamedByHundredsOfDrawingsIsOutOfMemory) {
  std::string big = kPng;
  big.resize(10 * 1024 * 1024, '\0');
  std::string body = "<w:p>";
  for (uint32_t i = 1; i <= 500; ++i) body += InlinePicture(i);
  body += "</w:p>";
  const std::string package = DeflatedZip({
      {"[Content_Types].xml",
       ContentTypes(MainOverride() + "<Override PartName=\"/word/media/image1.bin\" ContentType=\"image/png\"/>")},
      {"_rels/.rels", Relationships(Relationship("rId1", OfficeDocumentType(), "word/document.xml"))},
      {"word/document.xml", Document(body)},
      {"word/_rels/document.xml.rels", Relationships(Relationship("rIdImg", kImageType, "media/image1.bin"))},
      {"word/media/image1.bin", big},
  });
  ASSERT_LT(package.size(), 200u * 1024) << "a small package";
  const auto start = std::chrono::steady_clock::now();
  const ImportResult r = ImportBlock(package);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.code, ZV_OUT_OF_MEMORY);
  EXPECT_LT(seconds, 20.0) << "the 5 GB of records are refused before they are made";

  // A few of them fit: the part is inflated once per record written.
  std::string fewer = "<w:p>";
  for (uint32_t i = 1; i <= 3; ++i) fewer += InlinePicture(i);
  fewer += "</w:p>";
  const ImportResult ok = ImportBlock(DeflatedZip({
      {"[Content_Types].xml",
       ContentTypes(MainOverride() + "<Override PartName=\"/word/media/image1.bin\" ContentType=\"image/png\"/>")},
      {"_rels/.rels", Relationships(Relationship("rId1", OfficeDocumentType(), "word/document.xml"))},
      {"word/document.xml", Document(fewer)},
      {"word/_rels/document.xml.rels", Relationships(Relationship("rIdImg", kImageType, "media/image1.bin"))},
      {"word/media/image1.bin", big},
  }));
  EXPECT_EQ(ok.code, 0);
  EXPECT_GT(ok.doc.size(), 3u * big.size());
}

}  // namespace
}  // namespace zvtest
