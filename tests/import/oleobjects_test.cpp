// Embedded OLE objects: a w:object holding a DrawingML picture and the w:objectEmbed
// that names its embedding, in either order, becomes an OLE item whose storage carries
// the preview as its content presentation, or the embedding unchanged; every reason
// not to convert leaves the picture. The conversion's own rules are checked on an
// opened package as well. Every host document is read back with the verifier.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostdoc/objectrecord.h"
#include "import/drawing/imagetypes.h"
#include "import/import.h"
#include "tests/import/importfixture.h"
#include "tests/import/linkfixture.h"
#include "tests/import/olefixtures.h"
#include "tests/import/packages.h"
#include "tests/import/vmlpackages.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

const char* const kImageRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const char* const kOleRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";
const char* const kOleType = "application/vnd.openxmlformats-officedocument.oleObject";
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg bytes";
// An enhanced metafile's header record: type 1, its size, and " EMF" at offset 40.
std::string EmfBytes() {
  std::string s(108, '\0');
  auto* p = reinterpret_cast<u8*>(s.data());
  qo::StoreU32(p, 1);
  qo::StoreU32(p + 4, 108);
  qo::StoreU32(p + 40, 0x464D4520);
  qo::StoreU32(p + 44, 0x10000);
  qo::StoreU32(p + 48, 108);
  return s;
}

// An inline picture of 1440 x 720 twips whose docPr id is id, showing rIdImg.
std::string InlinePicture(int id) {
  const std::string n = std::to_string(id);
  return "<w:drawing" + kDrawingNs + "><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"" + n +
         "\" name=\"Object " + n +
         "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
         "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + n + "\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr>"
         "<pic:blipFill><a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
         "<pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";
}

std::string Embed(int shapeId, const std::string& aspect = "content", const std::string& rid = "rIdOle") {
  return "<w:objectEmbed w:drawAspect=\"" + aspect + "\" r:id=\"" + rid + "\" w:progId=\"Excel.Sheet.12\" w:shapeId=\"" +
         std::to_string(shapeId) + "\"/>";
}

// The picture before its embedding, or the embedding first.
std::string EmbeddedObject(int id, bool embedFirst, const std::string& embed = "") {
  const std::string e = embed.empty() ? Embed(id) : embed;
  return ObjectRun(" w:dxaOrig=\"1440\" w:dyaOrig=\"720\"", embedFirst ? e + InlinePicture(id) : InlinePicture(id) + e);
}

struct OleParts {
  std::string previewType = "image/x-wmf";
  std::string preview = WmfBytes();
  std::string storage = OleStorageBytes();
  std::string storageType = kOleType;
  std::string oleRelType = kOleRel;
  std::string oleRelExtra;
};

std::string OlePackage(const std::string& body, const OleParts& p = {}) {
  const std::string rels = Relationship("rIdImg", kImageRel, "media/image1.bin") +
                           Relationship("rIdOle", p.oleRelType, "embeddings/oleObject1.bin", p.oleRelExtra) +
                           Relationship("rIdOle2", kOleRel, "embeddings/oleObject2.bin");
  return Package(Document(body),
                 {{"word/_rels/document.xml.rels", Relationships(rels)},
                  {"word/media/image1.bin", p.preview},
                  {"word/embeddings/oleObject1.bin", p.storage},
                  {"word/embeddings/oleObject2.bin", OleStorageBytes("second")}},
                 "<Override PartName=\"/word/media/image1.bin\" ContentType=\"" + p.previewType +
                     "\"/><Override PartName=\"/word/embeddings/oleObject1.bin\" ContentType=\"" + p.storageType +
                     "\"/><Override PartName=\"/word/embeddings/oleObject2.bin\" ContentType=\"" + kOleType + "\"/>");
}

struct OleItem {
  std::string className;
  uint32_t number = 0;
  std::string storage;
  uint32_t widthPixels = 0, heightPixels = 0;
};

// An OLE item's fields; its lengths must agree with the record's.
OleItem ReadOleItem(const std::string& payload) {
  OleItem item;
  const auto* p = reinterpret_cast<const uint8_t*>(payload.data());
  if (payload.size() < qo::ole_item::kFixedBytes) {
    ADD_FAILURE() << "an OLE item of " << payload.size() << " bytes";
    return item;
  }
  const uint32_t size = qo::LoadU32(p + qo::ole_item::kStorageSize);
  EXPECT_EQ(payload.size(), size + qo::ole_item::kFixedBytes) << "the record holds the item exactly";
  EXPECT_EQ(qo::LoadU32(p + qo::ole_item::kLength), payload.size() - 4);
  if (payload.size() != size + qo::ole_item::kFixedBytes) return item;
  item.className = payload.substr(qo::ole_item::kClassName, qo::LoadU16(p + qo::ole_item::kClassNameLength));
  item.number = qo::LoadU32(p + qo::ole_item::kItemNumber);
  item.storage = payload.substr(qo::ole_item::kStorage, size);
  const uint8_t* tail = p + qo::ole_item::kStorage + size;
  item.widthPixels = qo::LoadU32(tail + qo::ole_item::kTailWidth);
  item.heightPixels = qo::LoadU32(tail + qo::ole_item::kTailHeight);
  return item;
}

// The presentation stream's fixed head and its data.
struct Presentation {
  std::vector<uint32_t> head;
  std::string data;
};

bool ReadPresentation(const std::string& storage, Presentation& out) {
  ComPtr<IStorage> root;
  if (FAILED(StgOpenStorageOnMemory(storage.data(), storage.size(), STGM_READ, root.Receive()))) return false;
  std::string s;
  if (!ReadOleStream(root.Get(), kPresentationName, s) || s.size() < 40) return false;
  for (size_t i = 0; i < 10; ++i) out.head.push_back(qo::LoadU32(reinterpret_cast<const uint8_t*>(s.data()) + 4 * i));
  out.data = s.substr(40);
  return true;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(OleObjects, AMetafilePreviewBecomesTheStoragesPresentation) {
  struct Case {
    const char* name;
    bool embedFirst;
    bool placeable;
  };
  const Case cases[] = {
      {"the embedding after its picture", false, false},
      {"the embedding before its picture, waiting for it", true, false},
      {"a placeable header is not part of the presentation", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OleParts parts;
    parts.storage = OleStorageBytes("sheet data", true);
    const std::string wmf = WmfBytes(40, 20);
    parts.preview = c.placeable ? PlaceableHeader() + wmf : wmf;
    const ImportResult r = ImportBlock(OlePackage("<w:p>" + EmbeddedObject(7, c.embedFirst) + "</w:p>", parts));
    ASSERT_EQ(r.code, 0);
    const std::vector<ObjectRecord> records = ObjectRecords(r.doc);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, qo::host_kind::kOlePicture);
    const OleItem item = ReadOleItem(records[0].payload);
    EXPECT_EQ(item.className, "CZvobjItem");
    EXPECT_EQ(item.number, 1u);
    // 1440 x 720 twips in pixels of 96 to the inch.
    EXPECT_EQ(item.widthPixels, 96u);
    EXPECT_EQ(item.heightPixels, 48u);
    Presentation pres;
    ASSERT_TRUE(ReadPresentation(item.storage, pres));
    const std::vector<uint32_t> head = {0xFFFFFFFF, 3, 4, 1, 0xFFFFFFFF, 2, 0, 2540, 1270,
                                        static_cast<uint32_t>(wmf.size())};
    EXPECT_EQ(pres.head, head);
    EXPECT_EQ(pres.data, wmf);
    ExpectFixtureElementsKept(item.storage);
  }
}

TEST(OleObjects, APreviewThatIsNotDrawnKeepsTheEmbeddingAsItCame) {
  struct Case {
    const char* name;
    const char* type;
    std::string bytes;
  };
  const Case cases[] = {
      {"an enhanced metafile", "image/x-emf", EmfBytes()},
      {"a JPEG", "image/jpeg", kJpeg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OleParts parts;
    parts.previewType = c.type;
    parts.preview = c.bytes;
    const ImportResult r = ImportBlock(OlePackage("<w:p>" + EmbeddedObject(3, false) + "</w:p>", parts));
    ASSERT_EQ(r.code, 0);
    const std::vector<ObjectRecord> records = ObjectRecords(r.doc);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, qo::host_kind::kOlePicture);
    EXPECT_EQ(ReadOleItem(records[0].payload).storage, parts.storage);
  }
}

TEST(OleObjects, EveryReasonNotToConvertLeavesThePicture) {
  struct Case {
    const char* name;
    std::string embed;  // empty: the usual one
    OleParts parts;
    uint32_t options = 0;
  };
  std::vector<Case> cases(9);
  cases[0].name = "shown as an icon";
  cases[0].embed = Embed(5, "icon");
  cases[1].name = "an unknown aspect";
  cases[1].embed = Embed(5, "thumbnail");
  cases[2].name = "an external embedding";
  cases[2].parts.oleRelExtra = " TargetMode=\"External\"";
  cases[3].name = "a relationship of another type";
  cases[3].parts.oleRelType = kImageRel;
  cases[4].name = "a part of another content type";
  cases[4].parts.storageType = "application/vnd.visio";
  cases[5].name = "a part of one sector";
  cases[5].parts.storage = SmallOleBytes();
  cases[6].name = "a broken storage behind the signature";
  cases[6].parts.storage = BrokenOleStorageBytes();
  cases[7].name = "OLE objects left out";
  cases[7].options = ZV_FS_NO_OLE_OBJECTS;
  cases[8].name = "the embedding names another picture";
  cases[8].embed = Embed(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> settings = Settings(c.options);
    const ImportResult r =
        ImportBlock(OlePackage("<w:p>" + EmbeddedObject(5, false, c.embed) + "</w:p>", c.parts), settings.data());
    ASSERT_EQ(r.code, 0);
    const std::vector<ObjectRecord> records = ObjectRecords(r.doc);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, qo::host_kind::kPicture);
    EXPECT_TRUE(EndsWith(records[0].payload, c.parts.preview)) << "the record shows the preview";
  }
}

TEST(OleObjects, ItemsAreNumberedInTheOrderTheyAreWritten) {
  const std::string second = ObjectRun("", InlinePicture(9) + Embed(9, "content", "rIdOle2"));
  const ImportResult r = ImportBlock(OlePackage("<w:p>" + EmbeddedObject(8, false) + "</w:p><w:p>" + second + "</w:p>"));
  ASSERT_EQ(r.code, 0);
  const std::vector<ObjectRecord> records = ObjectRecords(r.doc);
  ASSERT_EQ(records.size(), 2u);
  const OleItem first = ReadOleItem(records[0].payload), next = ReadOleItem(records[1].payload);
  EXPECT_EQ(first.number, 1u);
  EXPECT_EQ(next.number, 2u);
  ExpectFixtureElementsKept(first.storage);
  ExpectFixtureElementsKept(next.storage, "second");
}

// ---- o:OLEObject and the conversion on an opened package

// An import object over a package with its content types and the main document's
// relationships read, ready for fragments of the main story.
struct OpenedImport {
  uint64_t cell = 1800;
  std::string package;
  qo::CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};

  explicit OpenedImport(std::string bytes) : package(std::move(bytes)) {
    imp.OpenPackageBytes(reinterpret_cast<const u8*>(package.data()), package.size());
    imp.CreateCaptureWriter();
    imp.ReadContentTypes();
    imp.ReadPartRelationships(u"/word/document.xml", qo::kRelsMainDocument);
    imp.NewStory();
  }
  // The root element is read by the handler as if its parent had met it.
  void Read(const std::string& xml, void (qo::CImport::*start)()) {
    imp.BeginParse(qo::import_pass::kStory, qo::SaxReadingCore::AsChildHandler(start));
    const std::string text = std::string(xml).insert(xml.find_first_of(" />"), kVmlNamespaces);
    imp.ParseWithSaxReader(std::u16string(text.begin(), text.end()));
    EXPECT_EQ(imp.depth, 0u);
  }
};

// Relationships of every kind an o:OLEObject may name.
std::string OleObjectPackage() {
  const std::string rels =
      Relationship("rIdOle", kOleRel, "embeddings/oleObject1.bin") +
      Relationship("rIdExt", kOleRel, "file:///c:/x.bin", " TargetMode=\"External\"") +
      Relationship("rIdImg", kImageRel, "media/image1.bin") +
      Relationship("rIdVsd", kOleRel, "embeddings/drawing1.vsd") +
      Relationship("rIdPkg", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package",
                   "embeddings/sheet1.xlsx");
  return Package(Document("<w:p/>"),
                 {{"word/_rels/document.xml.rels", Relationships(rels)},
                  {"word/media/image1.bin", WmfBytes()},
                  {"word/embeddings/oleObject1.bin", OleStorageBytes()},
                  {"word/embeddings/drawing1.vsd", OleStorageBytes()},
                  {"word/embeddings/sheet1.xlsx", "PK"}},
                 "<Override PartName=\"/word/media/image1.bin\" ContentType=\"image/x-wmf\"/>"
                 "<Override PartName=\"/word/embeddings/oleObject1.bin\" ContentType=\"" + std::string(kOleType) +
                     "\"/><Override PartName=\"/word/embeddings/drawing1.vsd\" ContentType=\"application/vnd.visio\"/>"
                     "<Override PartName=\"/word/embeddings/sheet1.xlsx\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.spreadsheetml.sheet\"/>");
}

TEST(OleObjects, OleObjectElementKeepsOnlyAnEmbeddedContentObjectOfAShape) {
  struct Case {
    const char* name;
    std::string attributes;
    uint32_t options;
    bool kept;
    int progIdClass;
  };
  const std::string shape = " ShapeID=\"_x0000_i1025\" ObjectID=\"_1\"";
  const std::string usual = " Type=\"Embed\" ProgID=\"Excel.Sheet.12\" DrawAspect=\"Content\" r:id=\"rIdOle\"" + shape;
  const Case cases[] = {
      {"an embedded object", usual, 0, true, -1},
      {"a checked program", " Type=\"Embed\" ProgID=\"Msxml2.SAXXMLReader.5.0\" DrawAspect=\"Content\" r:id=\"rIdOle\"" +
                                shape, 0, true, 0},
      {"a checked program in other case", " Type=\"Embed\" ProgID=\"msxml2.saxxmlreader.6.0\" DrawAspect=\"Content\" "
                                          "r:id=\"rIdOle\"" + shape, 0, true, 1},
      {"attributes of any namespace", " o:Type=\"Embed\" o:DrawAspect=\"Content\" r:id=\"rIdOle\" o:ShapeID=\"s\"", 0,
       true, -1},
      {"a link", " Type=\"Link\" DrawAspect=\"Content\" r:id=\"rIdOle\"" + shape, 0, false, -1},
      {"an icon", " Type=\"Embed\" DrawAspect=\"Icon\" r:id=\"rIdOle\"" + shape, 0, false, -1},
      {"keywords are exact", " Type=\"embed\" DrawAspect=\"Content\" r:id=\"rIdOle\"" + shape, 0, false, -1},
      {"no type", " DrawAspect=\"Content\" r:id=\"rIdOle\"" + shape, 0, false, -1},
      {"no shape", " Type=\"Embed\" DrawAspect=\"Content\" r:id=\"rIdOle\"", 0, false, -1},
      {"no relationship", " Type=\"Embed\" DrawAspect=\"Content\"" + shape, 0, false, -1},
      {"an unknown relationship", " Type=\"Embed\" DrawAspect=\"Content\" r:id=\"rIdNone\"" + shape, 0, false, -1},
      {"an external target", " Type=\"Embed\" DrawAspect=\"Content\" r:id=\"rIdExt\"" + shape, 0, false, -1},
      {"an image relationship", " Type=\"Embed\" DrawAspect=\"Content\" r:id=\"rIdImg\"" + shape, 0, false, -1},
      {"a part of another content type", " Type=\"Embed\" DrawAspect=\"Content\" r:id=\"rIdVsd\"" + shape, 0, false, -1},
      {"a package relationship", " Type=\"Embed\" DrawAspect=\"Content\" r:id=\"rIdPkg\"" + shape, 0, false, -1},
      {"OLE objects left out", usual, ZV_FS_NO_OLE_OBJECTS, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedImport o(OleObjectPackage());
    o.imp.settingsFlags = c.options;
    o.Read("<o:OLEObject" + c.attributes + "/>", &qo::CImport::OnOleObject);
    const auto& pending = o.imp.assembly.pendingOleObjects;
    ASSERT_EQ(pending.size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    const qo::COleObject& r = *pending[0];
    EXPECT_EQ(r.shapeId, o.imp.assembly.objectNames.Find(c.attributes.find("\"s\"") != std::string::npos
                                                             ? u"s"
                                                             : u"_x0000_i1025"));
    EXPECT_NE(r.shapeId, 0u);
    EXPECT_EQ(r.progIdClass, c.progIdClass);
    EXPECT_EQ(r.partName, u"/word/embeddings/oleObject1.bin");
    EXPECT_FALSE(r.isDrawingML);
  }
}

TEST(OleObjects, OleObjectJoinsTheShapeThatEndedBeforeIt) {
  struct Case {
    const char* name;
    bool withPicture;
    bool alreadyOle;
    bool joins;
  };
  const Case cases[] = {
      {"a shape with its picture", true, false, true},
      {"a shape without a picture", false, false, false},
      {"a shape that has an OLE object", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedImport o(OleObjectPackage());
    // A group holding the shape: the search walks the whole tree.
    auto group = std::make_shared<qo::CFIShape>();
    group->flags |= qo::item_flag::kGroup;
    auto shape = std::make_shared<qo::CFIShape>();
    shape->nameId = o.imp.assembly.objectNames.Intern(u"_x0000_i1025");
    if (c.withPicture) shape->objectCopy = std::make_shared<qo::CObject>();
    const auto earlier = std::make_shared<qo::COleObject>();
    if (c.alreadyOle) shape->objectCopy->oleObject = earlier;
    qo::CFIShape::AddChild(*group, shape);
    o.imp.story->items.push_back(group);
    o.Read("<o:OLEObject Type=\"Embed\" DrawAspect=\"Content\" r:id=\"rIdOle\" ShapeID=\"_x0000_i1025\"/>",
           &qo::CImport::OnOleObject);
    EXPECT_EQ(o.imp.assembly.pendingOleObjects.size(), c.joins ? 0u : 1u);
    if (c.joins) {
      ASSERT_TRUE(shape->objectCopy->oleObject);
      EXPECT_EQ(shape->objectCopy->oleObject->partName, u"/word/embeddings/oleObject1.bin");
    } else if (c.alreadyOle) {
      EXPECT_EQ(shape->objectCopy->oleObject, earlier);
    }
  }
}

// An object as a VML shape with an OLE record leaves it: kind 32769, its metafile
// preview loaded from its part.
std::shared_ptr<qo::CObject> OleShapeObject(qo::CImport& imp, int progIdClass) {
  auto o = std::make_shared<qo::CObject>();
  o->hostKind = qo::host_kind::kOlePicture;
  o->imageType = qo::kImageRowWmf;
  o->partName = u"/word/media/image1.bin";
  o->widthTwips = 1440;
  o->heightTwips = 720;
  imp.LoadPicturePart(*o);
  o->oleObject = std::make_shared<qo::COleObject>();
  o->oleObject->kind = 0;
  o->oleObject->drawAspect = 0;
  o->oleObject->progIdClass = progIdClass;
  o->oleObject->partName = u"/word/embeddings/oleObject1.bin";
  return o;
}

TEST(OleObjects, ConversionFailuresGiveBackAPictureRecord) {
  struct Case {
    const char* name;
    std::string storage;
    int progIdClass;
    const char16_t* partName;
    bool converts;
    bool keepsRecord;  // the OLE record stays with the object
  };
  const std::string cpt = OleStorageBytes("CPT and more");
  const Case cases[] = {
      {"a whole storage", OleStorageBytes(), -1, nullptr, true, true},
      {"the embedding is missing", OleStorageBytes(), -1, u"/word/embeddings/none.bin", false, true},
      {"one sector", SmallOleBytes(), -1, nullptr, false, true},
      {"no compound file", std::string(2000, 'x'), -1, nullptr, false, true},
      {"a broken storage", BrokenOleStorageBytes(), -1, nullptr, false, false},
      {"a broken storage of a checked program", BrokenOleStorageBytes(), 1, nullptr, false, false},
      {"CPT contents of a checked program", cpt, 0, nullptr, false, false},
      {"CPT contents of the other checked program", cpt, 1, nullptr, false, false},
      {"other contents of a checked program", OleStorageBytes(), 1, nullptr, true, true},
      {"CPT contents of any other program", cpt, -1, nullptr, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OleParts parts;
    parts.storage = c.storage;
    OpenedImport conv(OlePackage("<w:p/>", parts));
    std::shared_ptr<qo::CObject> o = OleShapeObject(conv.imp, c.progIdClass);
    if (c.partName) o->oleObject->partName = c.partName;
    const uint32_t previewSize = o->pictureSize;
    ASSERT_EQ(previewSize, parts.preview.size());
    const uint32_t result = conv.imp.ConvertOleObject(*o);
    EXPECT_EQ(o->oleObject != nullptr, c.keepsRecord);
    if (c.converts) {
      EXPECT_EQ(o->hostKind, qo::host_kind::kOlePicture);
      EXPECT_EQ(result, o->pictureSize + 58);
      ASSERT_NE(o->pictureData, nullptr);
      Presentation pres;
      EXPECT_TRUE(ReadPresentation(std::string(reinterpret_cast<const char*>(o->pictureData), o->pictureSize), pres));
      EXPECT_EQ(pres.data, parts.preview);
    } else {
      EXPECT_EQ(result, 0u);
      EXPECT_EQ(o->hostKind, qo::host_kind::kPicture);
      EXPECT_EQ(o->pictureSize, previewSize) << "the preview stays";
      EXPECT_EQ(o->pictureData, nullptr) << "its bytes stay in their part";
    }
  }
}

}  // namespace
}  // namespace zvtest
