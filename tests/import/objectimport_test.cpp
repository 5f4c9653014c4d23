// Object records through the whole import: a picture's bytes reach its record unchanged
// and typed by their signature, and a small package whose one picture part is named
// by hundreds of drawings is refused as out of memory before anything that large is
// allocated or inflated. Every host document is read back with the verifier.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "hostdoc/objectrecord.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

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

std::string PicturePackage(const std::string& body, const std::string& contentType, const std::string& bytes,
                           Packing packing = Packing::kStored) {
  return Package(Document(body),
                 {{"word/_rels/document.xml.rels", Relationships(Relationship("rIdImg", kImageType, "media/image1.bin"))},
                  {"word/media/image1.bin", bytes}},
                 "<Override PartName=\"/word/media/image1.bin\" ContentType=\"" + contentType + "\"/>", packing);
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

TEST(ObjectImport, OnePartNamedByHundredsOfDrawingsIsOutOfMemory) {
  std::string big = kPng;
  big.resize(10 * 1024 * 1024, '\0');
  std::string body = "<w:p>";
  for (uint32_t i = 1; i <= 500; ++i) body += InlinePicture(i);
  body += "</w:p>";
  // Deflated: stored, the package would be as large as its parts.
  const std::string package = PicturePackage(body, "image/png", big, Packing::kDeflated);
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
  const ImportResult ok = ImportBlock(PicturePackage(fewer, "image/png", big, Packing::kDeflated));
  EXPECT_EQ(ok.code, 0);
  EXPECT_GT(ok.doc.size(), 3u * big.size());
}

}  // namespace
}  // namespace zvtest
