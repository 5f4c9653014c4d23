// The program's own object element: which kinds its val selects, data version 100
// only, the customXml data part and the preview picture it loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostdoc/objectrecord.h"
#include "import/drawing/imagetypes.h"
#include "tests/import/openedpackage.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

using namespace qo;

// A data id counts only through a relationship of this type: the row that points r:id at an image
// relationship expects a chart with no data.
constexpr const char* kCustomXmlType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
constexpr const char* kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
// The PNG signature and seven letters, 15 bytes in all. No row needs a decodable image, only its
// size and type.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "preview";
const std::string kData = "<chart data/>";

// Each relationship serves one kind of id in the table. rIdImage and rIdPreview share a target,
// but the first is used as a data id of the wrong type and the second as a preview. The document
// body stays an empty paragraph because the tests supply the element themselves.
std::string HostObjectPackage() {
  const std::string rels =
      Relationship("rIdData", kCustomXmlType, "../customXml/item1.xml") +
      Relationship("rIdEmpty", kCustomXmlType, "../customXml/item2.xml") +
      Relationship("rIdOutside", kCustomXmlType, "http://example.invalid/x.xml", " TargetMode=\"External\"") +
      Relationship("rIdImage", kImageType, "media/preview.png") +
      Relationship("rIdPreview", kImageType, "media/preview.png");
  return Package(Document("<w:p/>"),
                 {{"word/_rels/document.xml.rels", Relationships(rels)},
                  {"customXml/item1.xml", kData},
                  {"customXml/item2.xml", ""},
                  {"word/media/preview.png", kPng}},
                 "<Override PartName=\"/word/media/preview.png\" ContentType=\"image/png\"/>");
}

// The element read as the root of a parse, with a picture object current.
struct Read {
  // Still kPicture when the element was ignored, since ReadElement starts from that kind.
  u32 kind;
  std::string data;
  u32 pictureSize;
};

Read ReadElement(const std::string& attributes, const std::string& element = "zv19:NetControl") {
  OpenedPackage import(HostObjectPackage(), Through::kLocateParts);
  EXPECT_EQ(import.code, 0u);
  // Declared after import, so destroyed before it; currentObject is therefore cleared before
  // returning.
  CObject o;
  o.hostKind = host_kind::kPicture;
  import->currentObject = &o;
  // The prefixes are bound ahead of the attributes, so a row can put val, version or pict in
  // either namespace.
  const std::string xml = "<" + element +
                          " xmlns:zv19=\"http://schemas.zv.example/zv/1900\""
                          " xmlns:zv23=\"http://schemas.zv.example/zv/2300\""
                          " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" " +
                          attributes + "/>";
  import->ParsePart(std::vector<u8>(xml.begin(), xml.end()), import_pass::kStory,
                    CImport::AsChildHandler(&CImport::OnHostObjectExtension));
  import->currentObject = nullptr;
  return {o.hostKind, std::string(reinterpret_cast<const char*>(o.data.data), o.dataSize), o.pictureSize};
}

// An element with no usable id leaves the picture as it was, while an id that is present but
// yields no bytes (wrong type, empty or external part) still changes the kind and leaves the data
// empty. A drawing ignores its data id, so with that id alone it counts as having none. The
// wrapping version is 4294967396 = 2^32 + 100, which a 32-bit parse would cut down to 100.
TEST(HostObjects, KindsVersionsAndParts) {
  const u32 p = static_cast<u32>(kPng.size());
  struct Case {
    const char* name;
    std::string attributes;
    std::string element;
    Read read;
  } cases[] = {
      {"chart with data", "zv19:val=\"chart\" r:id=\"rIdData\"", "zv19:NetControl", {host_kind::kChart, kData, 0}},
      {"barcode in zv23 with data and preview", "zv23:val=\"barcode\" r:id=\"rIdData\" zv23:pict=\"rIdPreview\"",
       "zv19:NetControl", {host_kind::kBarcode, kData, p}},
      {"version 100 given", "zv19:version=\"100\" zv19:val=\"chart\" r:id=\"rIdData\"", "zv19:NetControl",
       {host_kind::kChart, kData, 0}},
      {"drawing in zv23: the data id is dropped", "zv23:val=\"drawing\" r:id=\"rIdData\" zv23:pict=\"rIdPreview\"",
       "zv19:NetControl", {host_kind::kDrawing, "", p}},
      {"drawing in zv23 with data only", "zv23:val=\"drawing\" r:id=\"rIdData\"", "zv19:NetControl",
       {host_kind::kPicture, "", 0}},
      {"drawing in zv19 selects nothing", "zv19:val=\"drawing\" zv23:pict=\"rIdPreview\"", "zv19:NetControl",
       {host_kind::kPicture, "", 0}},
      {"version 101", "zv19:version=\"101\" zv19:val=\"chart\" r:id=\"rIdData\"", "zv19:NetControl",
       {host_kind::kPicture, "", 0}},
      {"a version that wraps to 100", "zv19:version=\"4294967396\" zv19:val=\"chart\" r:id=\"rIdData\"",
       "zv19:NetControl", {host_kind::kPicture, "", 0}},
      {"a number as val", "zv19:val=\"1\" r:id=\"rIdData\"", "zv19:NetControl", {host_kind::kPicture, "", 0}},
      {"val without a prefix is the element's", "val=\"chart\" r:id=\"rIdData\"", "zv19:NetControl",
       {host_kind::kChart, kData, 0}},
      {"no ids", "zv19:val=\"chart\"", "zv19:NetControl", {host_kind::kPicture, "", 0}},
      {"a data id of another type", "zv19:val=\"chart\" r:id=\"rIdImage\"", "zv19:NetControl",
       {host_kind::kChart, "", 0}},
      {"an empty data part", "zv19:val=\"chart\" r:id=\"rIdEmpty\"", "zv19:NetControl", {host_kind::kChart, "", 0}},
      {"an external data part", "zv19:val=\"chart\" r:id=\"rIdOutside\"", "zv19:NetControl",
       {host_kind::kChart, "", 0}},
      {"another element", "zv19:val=\"chart\" r:id=\"rIdData\"", "zv23:NetControl", {host_kind::kPicture, "", 0}},
  };
  for (const Case& c : cases) {
    // Every row opens its own package and object, so no result carries over to the next.
    const Read r = ReadElement(c.attributes, c.element);
    EXPECT_EQ(r.kind, c.read.kind) << c.name;
    EXPECT_EQ(r.data, c.read.data) << c.name;
    EXPECT_EQ(r.pictureSize, c.read.pictureSize) << c.name;
  }
}

TEST(HostObjects, WithoutAnObjectNothingIsRead) {
  OpenedPackage import(HostObjectPackage(), Through::kLocateParts);
  // The val and data id match the first table row, which does give a chart, so the unset
  // currentObject is what differs here.
  const std::string xml =
      "<zv19:NetControl xmlns:zv19=\"http://schemas.zv.example/zv/1900\" zv19:val=\"chart\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rIdData\"/>";
  import->ParsePart(std::vector<u8>(xml.begin(), xml.end()), import_pass::kStory,
                    CImport::AsChildHandler(&CImport::OnHostObjectExtension));
  // Getting this far is the check: the handler has to return without using a current object.
  SUCCEED();
}

// A chart read this way is written as its data block, then its preview picture.
TEST(HostObjects, ChartRecordCarriesItsData) {
  OpenedPackage import(HostObjectPackage(), Through::kLocateParts);
  CObject o;
  o.hostKind = host_kind::kPicture;
  o.widthTwips = o.heightTwips = 100;
  import->LoadHostObjectData(o, host_kind::kChart, 100, u"rIdData", u"rIdPreview");
  // Measuring comes first because its result sizes the buffer that the writer fills.
  const u32 measured = import->MeasureObjectRecord(o, object_form::kAtCharacter);
  // With 13 data bytes and 15 picture bytes this is 20 + 16 + 13 + 26 + 15 = 90. It is an ASSERT
  // because the reads below use fixed offsets into a buffer of that size.
  ASSERT_EQ(measured, 20 + 16 + kData.size() + 26 + kPng.size());
  std::vector<u8> r(measured);
  // The writer returns the position after its last byte, so equality proves that it wrote as much
  // as was measured.
  EXPECT_EQ(import->WriteObjectRecord(r.data(), o, object_form::kAtCharacter), r.data() + measured);
  EXPECT_EQ(LoadU32(r.data()), host_kind::kChart);
  EXPECT_EQ(LoadU32(r.data() + 20 + data_block::kDataLength), kData.size());
  // The data starts at 36, after the 20 bytes that open the record and the 16 of the data block's
  // head.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 36, kData.size()), kData);
  // The picture's part starts at 36 + 13 = 49, and its type name lies 20 bytes further on, at 69.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 36 + kData.size() + 20, 3), "png");
}

}  // namespace
}  // namespace zvtest
