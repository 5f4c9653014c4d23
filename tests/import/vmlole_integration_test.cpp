// VML, OLE objects, text boxes and signature lines read together: every package of
// these forms imports and verifies, and an o:OLEObject meets the VML shape that shows
// it in either order, its PNG preview drawn into the metafile its storage carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostdoc/objectrecord.h"
#include "hostdoc/objects.h"
#include "import/import.h"
#include "tests/import/importfixture.h"
#include "tests/import/olefixtures.h"
#include "tests/import/vmlpackages.h"
#include "tests/platform/pngfixtures.h"

namespace zvtest {
namespace {

const std::string kPng(reinterpret_cast<const char*>(kPng_3X2_rgb8), sizeof kPng_3X2_rgb8);

// The storage an OLE item holds; its lengths must agree with the record's.
std::string OleItemStorage(const std::string& payload) {
  const auto* p = reinterpret_cast<const uint8_t*>(payload.data());
  if (payload.size() < qo::ole_item::kFixedBytes) return {};
  const uint32_t size = qo::LoadU32(p + qo::ole_item::kStorageSize);
  EXPECT_EQ(payload.size(), size + qo::ole_item::kFixedBytes);
  return payload.substr(qo::ole_item::kStorage, size);
}

// The presentation stream's ten fixed words and its metafile.
bool ReadPresentation(const std::string& storage, std::vector<uint32_t>& head, std::string& data) {
  ComPtr<IStorage> root;
  if (FAILED(StgOpenStorageOnMemory(storage.data(), storage.size(), STGM_READ, root.Receive()))) return false;
  std::string s;
  if (!ReadOleStream(root.Get(), kPresentationName, s) || s.size() < 40) return false;
  for (size_t i = 0; i < 10; ++i) head.push_back(qo::LoadU32(reinterpret_cast<const uint8_t*>(s.data()) + 4 * i));
  data = s.substr(40);
  return true;
}

// A metafile's records after its 9-word header: (function, parameter words).
std::vector<std::pair<uint16_t, std::string>> MetafileRecords(const std::string& wmf) {
  std::vector<std::pair<uint16_t, std::string>> out;
  const auto* p = reinterpret_cast<const uint8_t*>(wmf.data());
  size_t at = 18;
  while (at + 6 <= wmf.size()) {
    const uint64_t words = qo::LoadU32(p + at);
    if (words < 3 || at + 2 * words > wmf.size()) break;
    out.push_back({qo::LoadU16(p + at + 4), wmf.substr(at + 6, 2 * words - 6)});
    at += 2 * words;
  }
  return out;
}

TEST(VmlIntegration, EveryFormImportsAndVerifies) {
  for (const auto& [name, package] : VmlSeedPackages(kPng, OleStorageBytes())) {
    SCOPED_TRACE(name);
    const ImportResult r = ImportBlock(package);
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.doc.empty());
  }
}

TEST(VmlIntegration, AnOleObjectMeetsItsShapeInEitherOrderWithAPngPreview) {
  struct Case {
    const char* name;
    bool oleFirst;
  };
  const Case cases[] = {
      {"the OLE object after its shape, found among the story's items", false},
      {"the OLE object before its shape, waiting for it", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r =
        ImportBlock(VmlPackage("<w:p>" + VmlOleObjectRun("_x0000_i1025", c.oleFirst) + "</w:p>", kPng, OleStorageBytes()));
    ASSERT_EQ(r.code, 0);
    const std::vector<ObjectRecord> records = ObjectRecords(r.doc);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, qo::host_kind::kOlePicture);
    const std::string storage = OleItemStorage(records[0].payload);
    std::vector<uint32_t> head;
    std::string wmf;
    ASSERT_TRUE(ReadPresentation(storage, head, wmf));
    // 1440 x 720 twips of w:dxaOrig and w:dyaOrig in HIMETRIC.
    ASSERT_EQ(head.size(), 10u);
    EXPECT_EQ(head[7], 2540u);
    EXPECT_EQ(head[8], 1270u);
    EXPECT_EQ(head[9], wmf.size());
    ExpectFixtureElementsKept(storage);
    bool extent = false, picture = false;
    for (const auto& [function, params] : MetafileRecords(wmf)) {
      const auto* q = reinterpret_cast<const uint8_t*>(params.data());
      if (function == 0x020C && params.size() == 4) {  // window extent: height, then width
        extent = qo::LoadU16(q) == 2 && qo::LoadU16(q + 2) == 3;
      }
      if (function == 0x0F43 && params.size() >= 22 + 40) {  // StretchDIBits: 11 words, then the DIB
        const uint8_t* dib = q + 22;
        picture = qo::LoadU32(dib + 4) == 3 && static_cast<int32_t>(qo::LoadU32(dib + 8)) == -2 &&
                  qo::LoadU16(dib + 14) == 24 && params.size() == 22 + 40 + 2 * 12;  // two rows of 12 bytes
      }
    }
    EXPECT_TRUE(extent) << "window extent 3 x 2";
    EXPECT_TRUE(picture) << "a 3 x 2 24-bit DIB with 12-byte rows";
  }
}

TEST(VmlIntegration, AnOleObjectThatIsNotEmbeddedContentLeavesThePicture) {
  struct Case {
    const char* name;
    const char* type;
    const char* aspect;
  };
  const Case cases[] = {
      {"a linked object", "Link", "Content"},
      {"an object shown as an icon", "Embed", "Icon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string run = ObjectRun(" w:dxaOrig=\"1440\" w:dyaOrig=\"720\"",
                                      PictureShapeType() + ImageShape("_x0000_i1025", "width:72pt;height:36pt") +
                                          OleObjectElement("_x0000_i1025", c.type, c.aspect));
    const ImportResult r = ImportBlock(VmlPackage("<w:p>" + run + "</w:p>", kPng, OleStorageBytes()));
    ASSERT_EQ(r.code, 0);
    const std::vector<ObjectRecord> records = ObjectRecords(r.doc);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, qo::host_kind::kPicture);
  }
}

}  // namespace
}  // namespace zvtest
