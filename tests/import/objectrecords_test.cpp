// Host object records as the import writes them: golden bytes of the heads and the
// picture record, the size measured is the size written in every head form, the part's
// bytes go in unchanged and typed by their signature, placeholders stand in for missing
// parts, and relationships resolve to part names or to links that are never opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/gdi.h"
#include "foundation/signatureimage.h"
#include "foundation/vocabulary/contenttypes.h"
#include "hostdoc/objectrecord.h"
#include "import/docsettings.h"
#include "import/drawing/imagetypes.h"
#include "tests/import/openedpackage.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

using namespace qo;

constexpr const char* kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* kStrictImageType = "http://purl.oclc.org/ooxml/officeDocument/relationships/image";
constexpr const char* kHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

const std::string kPng = Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + "png body";
const std::string kJpeg = Bytes({0xFF, 0xD8, 0xFF, 0xE0}) + "jpeg body";
// A metafile's own header (no placeable header in front).
const std::string kWmf = Bytes({1, 0, 9, 0, 0, 3, 0x20, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}) + "records";

std::string PlaceableWmf() {
  PlaceableMetafileHeader h;
  MakePlaceableHeader(&h, 0, 0, 1000, 500, 1440);
  return std::string(reinterpret_cast<const char*>(h.bytes), sizeof h.bytes) + kWmf;
}

std::string Emf(size_t size) {
  std::string b(size, '\0');
  auto* p = reinterpret_cast<u8*>(b.data());
  StoreU32(p, 1);
  StoreU32(p + 4, 88);
  StoreU32(p + 40, 0x464D4520);
  return b;
}

std::string SignatureImageBytes() {
  const auto image = SignatureImage();
  return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

std::string Override(const std::string& part, const std::string& type) {
  return "<Override PartName=\"" + part + "\" ContentType=\"" + type + "\"/>";
}

// One package with a part per picture kind the tests need, each named by rId_<file>.
struct MediaPart {
  std::string file;
  std::string bytes;
  std::string contentType;  // by Override
};

const std::vector<MediaPart>& MediaParts() {
  static const std::vector<MediaPart> parts = {
      {"p.png", kPng, "image/png"},
      {"jpeg-holding-png.jpeg", kPng, "image/jpeg"},
      {"j.jpeg", kJpeg, "image/jpeg"},
      {"w.wmf", kWmf, "image/x-wmf"},
      {"placeable.wmf", PlaceableWmf(), "image/x-wmf"},
      {"png-as.wmf", kPng, "image/x-wmf"},
      {"bmp-as.wmf", "BM\x10\x01", "image/x-wmf"},
      {"e.bin", Emf(120), "image/unknown"},
      {"emf-as.wmf", Emf(88), "image/x-wmf"},
      {"png7.wmf", kPng.substr(0, 7), "image/x-wmf"},
      {"emf87.bin", Emf(88).substr(0, 87), "image/unknown"},
      {"placeable21.wmf", PlaceableWmf().substr(0, 21), "image/x-wmf"},
      {"sig.png", SignatureImageBytes(), "image/png"},
      {"empty.png", "", "image/png"},
  };
  return parts;
}

std::string MediaPackage(const std::string& extraRelationships = "") {
  std::string overrides, rels;
  std::vector<Entry> entries;
  for (const MediaPart& m : MediaParts()) {
    overrides += Override("/word/media/" + m.file, m.contentType);
    rels += Relationship("rId_" + m.file, kImageType, "media/" + m.file);
    entries.push_back({"word/media/" + m.file, m.bytes});
  }
  rels += Relationship("rId_strict", kStrictImageType, "media/p.png");
  rels += Relationship("rId_missing", kImageType, "media/none.png");
  rels += Relationship("rId_link", kImageType, "a.png", " TargetMode=\"External\"");
  rels += Relationship("rId_unknown", kImageType, "Unknown Format", " TargetMode=\"External\"");
  rels += Relationship("rId_hyperlink", kHyperlinkType, "media/p.png");
  rels += extraRelationships;
  entries.push_back({"word/_rels/document.xml.rels", Relationships(rels)});
  return Package(Document("<w:p/>"), entries, overrides);
}

std::vector<u8> MediaBytes(const std::string& file) {
  for (const MediaPart& m : MediaParts()) {
    if (m.file == file) return std::vector<u8>(m.bytes.begin(), m.bytes.end());
  }
  ADD_FAILURE() << file;
  return {};
}

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class ObjectRecords : public ::testing::Test {
 protected:
  ObjectRecords() : import(MediaPackage(), Through::kLocateParts) { import->codePages[0] = 1252; }

  // A picture object of the given size resolved from rId_<file> and loaded.
  std::unique_ptr<CObject> Picture(const std::string& file, i32 width = 2000, i32 height = 1000) {
    auto o = std::make_unique<CObject>();
    o->hostKind = host_kind::kPicture;
    o->widthTwips = width;
    o->heightTwips = height;
    EXPECT_TRUE(import->ResolvePictureTarget(*o, U16("rId_" + file), -1)) << file;
    import->LoadPicturePart(*o);
    return o;
  }

  // The record in exactly the bytes measured (heap, so the sanitizer sees an overrun);
  // head holds the caller's bytes of forms 1 and 2.
  std::vector<u8> Write(CObject& o, u32 form, const std::vector<u8>& head = {}) {
    const u32 measured = import->MeasureObjectRecord(o, form);
    auto buffer = std::make_unique<u8[]>(measured);
    std::memset(buffer.get(), 0, measured);
    if (!head.empty()) std::memcpy(buffer.get(), head.data(), std::min<size_t>(head.size(), measured));
    u8* end = import->WriteObjectRecord(buffer.get(), o, form);
    EXPECT_EQ(end, buffer.get() + measured) << "measured " << measured;
    return std::vector<u8>(buffer.get(), buffer.get() + measured);
  }

  OpenedPackage import;
};

std::vector<u8> Slice(const std::vector<u8>& b, size_t from, size_t n) {
  if (from + n > b.size()) {
    ADD_FAILURE() << "slice " << from << "+" << n << " of " << b.size();
    return {};
  }
  return std::vector<u8>(b.begin() + from, b.begin() + from + n);
}

std::string Type(const std::vector<u8>& picture) {
  return std::string(reinterpret_cast<const char*>(picture.data()) + picture_record::kFileType, 3);
}

TEST_F(ObjectRecords, PngPictureGolden) {
  auto o = Picture("p.png");
  o->scaleX = o->scaleY = 0;
  o->flags |= object_flag::kNoMove;
  const std::vector<u8> r = Write(*o, object_form::kAtCharacter);
  const u32 p = static_cast<u32>(kPng.size());
  ASSERT_EQ(r.size(), 20 + 26 + p);
  std::vector<u8> expected = {0x00, 0x80, 0, 0,  // kind 32768
                              0x00, 0x01,        // cannot be moved
                              1, 0, 1, 0,        // scale 0 written as 1
                              0xD0, 0x07, 0xE8, 0x03, 0, 0, static_cast<u8>(26 + p), 0, 0, 0,
                              // picture record head
                              0, 0, 220, 0, static_cast<u8>(26 + p), 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              'p', 'n', 'g', 0, 0, 0};
  const std::vector<u8> bytes = MediaBytes("p.png");
  expected.insert(expected.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(r, expected);
}

TEST_F(ObjectRecords, LinkedPictureInCodePage1252) {
  auto o = std::make_unique<CObject>();
  o->hostKind = host_kind::kPicture;
  ASSERT_TRUE(import->ResolvePictureTarget(*o, u"rId_link", 0));
  import->LoadPicturePart(*o);  // no part: the link stays
  EXPECT_EQ(o->linkName, u"a.png");
  const std::vector<u8> r = Write(*o, object_form::kAtCharacter);
  ASSERT_EQ(r.size(), 20u + 67u);
  EXPECT_EQ(LoadU32(r.data() + block_object::kDataLength), 67u);
  std::vector<u8> expected = {0, 0, 220, 0, 67, 0, 0, 0, 100, 0, 100, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0,
                              'a', '.', 'p', 'n', 'g', 0, 0, 1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0};
  for (char c : std::string("a.png")) expected.insert(expected.end(), {static_cast<u8>(c), 0});
  expected.insert(expected.end(), 2 + 12, 0);
  EXPECT_EQ(Slice(r, 20, 67), expected);
}

// Each object measured and written in each head form: the sizes agree, and the head's
// width, payload and picture type are what the object says.
TEST_F(ObjectRecords, MeasuredIsWrittenOverKindsAndForms) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CObject>()> make;
    u32 payload;            // bytes after the head
    u16 width;              // written in form 0
    const char* type;       // picture-record file type, null: none
    i32 recordAt;           // the picture record in the payload, -1: none
    size_t bytesAt;         // the picture's bytes in the picture record
    std::string picture;    // the bytes expected there
  };
  const u32 wmfWithHeader = static_cast<u32>(26 + 22 + kWmf.size());
  const Case cases[] = {
      {"png", [&] { return Picture("p.png"); }, static_cast<u32>(26 + kPng.size()), 2000, "png", 0, 26, kPng},
      {"width 40000", [&] { return Picture("p.png", 40000, 10); }, static_cast<u32>(26 + kPng.size()), 32767,
       "png", 0, 26, kPng},
      {"jpeg", [&] { return Picture("j.jpeg"); }, static_cast<u32>(26 + kJpeg.size()), 2000, "jpg", 0, 26, kJpeg},
      {"png in image/jpeg", [&] { return Picture("jpeg-holding-png.jpeg"); }, static_cast<u32>(26 + kPng.size()),
       2000, "png", 0, 26, kPng},
      {"png in image/x-wmf", [&] { return Picture("png-as.wmf"); }, static_cast<u32>(26 + kPng.size()), 2000,
       "png", 0, 26, kPng},
      {"bmp in image/x-wmf", [&] { return Picture("bmp-as.wmf"); }, 26 + 4, 2000, "bmp", 0, 26, "BM\x10\x01"},
      {"wmf without header", [&] { return Picture("w.wmf"); }, wmfWithHeader, 2000, "wmf", 0, 48, kWmf},
      {"wmf with header", [&] { return Picture("placeable.wmf"); }, static_cast<u32>(26 + PlaceableWmf().size()),
       2000, "wmf", 0, 26, PlaceableWmf()},
      {"emf in image/unknown", [&] { return Picture("e.bin"); }, 26 + 120, 2000, "emf", 0, 26, Emf(120)},
      {"emf in image/x-wmf", [&] { return Picture("emf-as.wmf"); }, 26 + 88, 2000, "emf", 0, 26, Emf(88)},
      {"png cut to 7 bytes", [&] { return Picture("png7.wmf"); }, 26 + 22 + 7, 2000, "wmf", 0, 48, kPng.substr(0, 7)},
      {"emf cut to 87 bytes", [&] { return Picture("emf87.bin"); }, 26 + 87, 2000, nullptr, 0, 26,
       Emf(88).substr(0, 87)},
      {"placeable header cut to 21 bytes", [&] { return Picture("placeable21.wmf"); }, 26 + 22 + 21, 2000, "wmf", 0,
       48, PlaceableWmf().substr(0, 21)},
      {"drawing without preview",
       [&] {
         auto o = std::make_unique<CObject>();
         o->hostKind = host_kind::kDrawing;
         o->widthTwips = 300;
         return o;
       },
       16 + 26, 300, nullptr, 16, 26, ""},
      {"chart with data and a preview",
       [&] {
         auto o = Picture("p.png");
         o->hostKind = host_kind::kChart;
         o->data.Resize(3, 0);
         std::memcpy(o->data.data, "xyz", 3);
         o->dataSize = 3;
         return o;
       },
       static_cast<u32>(16 + 3 + 26 + kPng.size()), 2000, "png", 16 + 3, 26, kPng},
      {"signature line of another producer",
       [&] {
         auto o = Picture("p.png");
         o->hostKind = host_kind::kSignatureLine;
         return o;
       },
       0, 2000, nullptr, -1, 0, ""},
  };
  for (const Case& c : cases) {
    for (u32 form = 0; form < object_form::kCount; ++form) {
      SCOPED_TRACE(std::string(c.name) + ", form " + std::to_string(form));
      auto o = c.make();
      const size_t head = object_form::kHeadSize[form];
      const std::vector<u8> r = Write(*o, form);
      ASSERT_EQ(r.size(), head + c.payload);
      if (form == object_form::kAtCharacter) {
        EXPECT_EQ(LoadU32(r.data()), o->hostKind);
        EXPECT_EQ(LoadU16(r.data() + block_object::kWidth), c.width);
        EXPECT_EQ(LoadU32(r.data() + block_object::kDataLength), c.payload);
      } else if (form == object_form::kFrame) {
        EXPECT_EQ(LoadU16(r.data() + block_frame::kKind), o->hostKind);
        EXPECT_EQ(LoadU32(r.data() + block_frame::kDataLength), c.payload);
      } else {
        EXPECT_EQ(LoadU16(r.data() + page_item::kKind), o->hostKind);
      }
      if (o->hostKind == host_kind::kDrawing || o->hostKind == host_kind::kChart) {
        const std::vector<u8> block = Slice(r, head, 16);
        EXPECT_EQ(LoadU32(block.data()), 100u);
        EXPECT_EQ(LoadU32(block.data() + 4), 16u);
        EXPECT_EQ(LoadU32(block.data() + 8), o->dataSize);
        EXPECT_EQ(LoadU32(block.data() + 12), 0u);
      }
      if (c.recordAt < 0) continue;
      const size_t at = head + static_cast<size_t>(c.recordAt);
      const std::vector<u8> picture = Slice(r, at, 26);
      EXPECT_EQ(LoadU16(picture.data() + picture_record::kMagic), 220);
      EXPECT_EQ(LoadU32(picture.data() + picture_record::kLength), r.size() - at);
      EXPECT_EQ(Type(picture), c.type ? std::string(c.type) : std::string(3, '\0'));
      EXPECT_EQ(r.size(), at + c.bytesAt + c.picture.size());
      EXPECT_EQ(Slice(r, at + c.bytesAt, c.picture.size()), std::vector<u8>(c.picture.begin(), c.picture.end()));
    }
  }
}

TEST_F(ObjectRecords, PlaceableHeaderOfAMetafileWithoutOne) {
  struct Case {
    i32 width, height;
    i16 right, bottom;
    u16 inch;
  } cases[] = {{1440, 720, 1440, 720, 1440}, {0, 720, 192, 192, 96}, {1440, 0, 192, 192, 96}};
  for (const Case& c : cases) {
    auto o = Picture("w.wmf", c.width, c.height);
    EXPECT_FALSE(o->flags & object_flag::kPlaceableHeader);
    const std::vector<u8> r = Write(*o, object_form::kAtCharacter);
    PlaceableMetafileHeader h;
    MakePlaceableHeader(&h, 0, 0, c.right, c.bottom, c.inch);
    EXPECT_EQ(Slice(r, 20 + 26, 22), std::vector<u8>(h.bytes, h.bytes + 22)) << c.width << "x" << c.height;
  }
  auto own = Picture("placeable.wmf");
  EXPECT_TRUE(own->flags & object_flag::kPlaceableHeader);
  EXPECT_EQ(own->imageType, kImageRowWmf);
  const std::string b = PlaceableWmf();
  EXPECT_EQ(std::memcmp(own->wmfHeader.bytes, b.data(), 22), 0);
}

TEST_F(ObjectRecords, TheBytesDecideTheType) {
  struct Case {
    const char* file;
    i32 imageType;
  } cases[] = {
      {"jpeg-holding-png.jpeg", kImageRowPng}, {"png-as.wmf", kImageRowPng}, {"bmp-as.wmf", kImageRowBmp},
      {"e.bin", kImageRowEmf},                 {"j.jpeg", FindContentType(u"image/jpeg")},
      {"emf87.bin", -1},
  };
  for (const Case& c : cases) {
    auto o = Picture(c.file);
    Write(*o, object_form::kAtCharacter);
    EXPECT_EQ(o->imageType, c.imageType) << c.file;
  }
}

TEST_F(ObjectRecords, RecordFlags) {
  struct Case {
    u32 kind;
    u32 objectFlags;
    u16 recordFlags;
  } cases[] = {
      {host_kind::kPicture, object_flag::kNoMove, record_flag::kNoMove},
      {host_kind::kPicture, object_flag::kNoResize, record_flag::kNoResize},
      {host_kind::kPicture, object_flag::kNoMove | object_flag::kNoResize, 0x300},
      {host_kind::kOlePicture, object_flag::kNoMove | object_flag::kNoResize, record_flag::kOleObject},
  };
  for (const Case& c : cases) {
    auto o = Picture("p.png");
    o->hostKind = c.kind;
    o->flags |= c.objectFlags;
    const std::vector<u8> r0 = Write(*o, object_form::kAtCharacter);
    EXPECT_EQ(LoadU16(r0.data() + block_object::kRecordFlags), c.recordFlags) << c.kind << " " << c.objectFlags;
    // Forms 1 and 2 or them into the caller's frame flags and keep its other bytes.
    for (u32 form : {object_form::kFrame, object_form::kPageItem}) {
      std::vector<u8> head(object_form::kHeadSize[form], 0xA5);
      const size_t at = form == object_form::kFrame ? block_frame::kAlignFlags : page_item::kAlignFlags;
      StoreU16(head.data() + at, 0x0003);
      const std::vector<u8> r = Write(*o, form, head);
      EXPECT_EQ(LoadU16(r.data() + at), c.recordFlags | 0x0003) << "form " << form;
      const size_t untouched = form == object_form::kFrame ? block_frame::kAnchor : page_item::kLeft;
      EXPECT_EQ(LoadU16(r.data() + untouched), 0xA5A5) << "form " << form;
      EXPECT_EQ(LoadU16(r.data()), 0xA5A5) << "form " << form;
    }
  }
}

TEST_F(ObjectRecords, FrameHeadCarriesScales) {
  auto o = Picture("p.png");
  o->scaleX = 0;
  o->scaleY = 250;
  const std::vector<u8> r = Write(*o, object_form::kFrame, std::vector<u8>(60, 0));
  EXPECT_EQ(LoadU16(r.data() + block_frame::kScaleX), 1);
  EXPECT_EQ(LoadU16(r.data() + block_frame::kScaleY), 250);
  EXPECT_EQ(LoadU16(r.data() + 60 + picture_record::kScaleX), 1);
  EXPECT_EQ(LoadU16(r.data() + 60 + picture_record::kScaleY), 250);
}

TEST_F(ObjectRecords, MissingPartsGetPlaceholders) {
  // With a size: the rectangle metafile (58 bytes), filled (76) when a colour is given.
  CObject plain;
  plain.hostKind = host_kind::kPicture;
  plain.widthTwips = 1440;
  plain.heightTwips = 720;
  ASSERT_TRUE(import->ResolvePictureTarget(plain, u"rId_missing", 1));
  import->LoadPicturePart(plain);
  EXPECT_TRUE(plain.partName.empty());
  EXPECT_EQ(plain.pictureSize, kRectangleWmfSize);
  EXPECT_EQ(plain.imageType, kImageRowWmf);
  std::vector<u8> r = Write(plain, object_form::kAtCharacter);
  EXPECT_EQ(r.size(), 20 + 26 + 22 + kRectangleWmfSize);
  EXPECT_EQ(Type(Slice(r, 20, 26)), "wmf");

  CObject filled;
  filled.hostKind = host_kind::kPicture;
  filled.widthTwips = 1440;
  filled.heightTwips = 720;
  filled.placeholderColor = 0x0000FF;
  ASSERT_TRUE(import->ResolvePictureTarget(filled, u"rId_empty.png", 1));
  import->LoadPicturePart(filled);  // an empty part counts as missing
  EXPECT_EQ(filled.pictureSize, kFilledRectWmfSize);

  // Without a size: the "Unknown Format" link, flag 32.
  CObject unsized;
  unsized.hostKind = host_kind::kPicture;
  ASSERT_TRUE(import->ResolvePictureTarget(unsized, u"rId_missing", 1));
  import->LoadPicturePart(unsized);
  EXPECT_EQ(unsized.linkName, u"Unknown Format");
  EXPECT_TRUE(unsized.flags & object_flag::kNoPicture);
  r = Write(unsized, object_form::kAtCharacter);
  EXPECT_EQ(r.size(), 20 + 14 + 2 * 14 + 52u);
}

// A part whose size would not fit the record's u32 lengths counts as one that cannot be
// opened: its size is read from the directory, nothing is inflated.
TEST(ObjectRecordSizes, PartTooLargeForARecordGetsThePlaceholder) {
  std::string zip = MediaPackage();
  const std::string name = "word/media/p.png";
  // The central record of the part: its name follows the 46-byte head.
  const size_t central = zip.rfind(name) - 46;
  ASSERT_EQ(LoadU32(reinterpret_cast<const u8*>(zip.data()) + central), 0x02014b50u);
  for (u32 size : {0xFFFFFFFFu, 0xFFFFFFFFu - 60 - 16 - 48 + 1}) {
    std::string patched = zip;
    StoreU32(reinterpret_cast<u8*>(patched.data()) + central + 24, size);
    OpenedPackage import(patched, Through::kLocateParts);
    ASSERT_EQ(import.code, 0u);
    CObject o;
    o.hostKind = host_kind::kPicture;
    o.widthTwips = 1440;
    o.heightTwips = 720;
    ASSERT_TRUE(import->ResolvePictureTarget(o, u"rId_p.png", 1));
    import->LoadPicturePart(o);
    EXPECT_TRUE(o.partName.empty()) << size;
    EXPECT_EQ(o.pictureSize, kRectangleWmfSize) << size;
  }
  // A size the entry cannot give (its stored bytes are fewer) plans nothing, even one
  // that would fit; the largest picture that fits still measures within a u32.
  std::string patched = zip;
  const u32 largest = 0xFFFFFFFFu - 60 - 16 - 48;
  StoreU32(reinterpret_cast<u8*>(patched.data()) + central + 24, largest);
  OpenedPackage import(patched, Through::kLocateParts);
  CObject o;
  o.hostKind = host_kind::kChart;
  ASSERT_TRUE(import->ResolvePictureTarget(o, u"rId_p.png", 1));
  import->LoadPicturePart(o);
  EXPECT_TRUE(o.partName.empty());
  CObject held;
  held.hostKind = host_kind::kChart;
  const u8 someByte = 0;
  held.pictureData = &someByte;  // measured, never written
  held.pictureSize = largest;
  EXPECT_EQ(import->MeasureObjectRecord(held, object_form::kFrame), 0xFFFFFFFFu - 22);
}

// A second load replaces the first: a part after a placeholder writes the part's bytes,
// a missing part after a loaded one gives the placeholder.
TEST_F(ObjectRecords, ALaterPartReplacesTheEarlierPicture) {
  CObject o;
  o.hostKind = host_kind::kPicture;
  o.widthTwips = 1440;
  o.heightTwips = 720;
  ASSERT_TRUE(import->ResolvePictureTarget(o, u"rId_missing", 1));
  import->LoadPicturePart(o);
  ASSERT_EQ(o.pictureSize, kRectangleWmfSize);
  ASSERT_TRUE(import->ResolvePictureTarget(o, u"rId_j.jpeg", 1));
  o.imageType = FindContentType(u"image/jpeg");
  import->LoadPicturePart(o);
  std::vector<u8> r = Write(o, object_form::kAtCharacter);
  ASSERT_EQ(r.size(), 20 + 26 + kJpeg.size());
  EXPECT_EQ(Slice(r, 46, kJpeg.size()), MediaBytes("j.jpeg"));

  auto loaded = Picture("placeable.wmf", 1440, 720);
  ASSERT_TRUE(loaded->flags & object_flag::kPlaceableHeader);
  ASSERT_TRUE(import->ResolvePictureTarget(*loaded, u"rId_missing", 1));
  import->LoadPicturePart(*loaded);
  EXPECT_EQ(loaded->pictureSize, kRectangleWmfSize);
  r = Write(*loaded, object_form::kAtCharacter);
  EXPECT_FALSE(loaded->flags & object_flag::kPlaceableHeader);
  EXPECT_EQ(r.size(), 20 + 26 + 22 + kRectangleWmfSize) << "the placeholder gets a placeable header";
}

TEST_F(ObjectRecords, ChangedPartSizeIsAnInternalFailure) {
  auto o = Picture("j.jpeg");
  o->pictureSize += 1;
  const u32 measured = import->MeasureObjectRecord(*o, object_form::kAtCharacter);
  std::vector<u8> buffer(measured);
  try {
    import->WriteObjectRecord(buffer.data(), *o, object_form::kAtCharacter);
    ADD_FAILURE() << "written";
  } catch (const qo::exception& e) {
    EXPECT_EQ(e.code, ZV_GENERAL_ERROR);
  }
}

TEST_F(ObjectRecords, SignatureLines) {
  // Another producer: the head only, and the extension says so.
  auto other = Picture("p.png");
  other->hostKind = host_kind::kSignatureLine;
  EXPECT_EQ(import->MeasureObjectRecord(*other, object_form::kAtCharacter), 20u);
  EXPECT_FALSE(other->flags & object_flag::kSignatureInFull);
  std::vector<std::shared_ptr<CObject>> list = {std::shared_ptr<CObject>(std::move(other))};
  std::vector<u8> ext(42, 0xEE);
  import->WriteObjectExtensions(ext.data(), list);
  EXPECT_EQ(LoadU16(ext.data() + block_object_ext::kSignatureHeadOnly), 1);

  // This filter's own export: the picture goes with it, unless it is the placeholder.
  import->importFlags |= import_flag::kProducerVersionTaken;
  auto own = Picture("p.png");
  own->hostKind = host_kind::kSignatureLine;
  const std::vector<u8> r = Write(*own, object_form::kAtCharacter);
  EXPECT_TRUE(own->flags & object_flag::kSignatureInFull);
  EXPECT_EQ(r.size(), 20 + 26 + kPng.size());
  auto placeholder = Picture("sig.png");
  placeholder->hostKind = host_kind::kSignatureLine;
  EXPECT_TRUE(placeholder->flags & object_flag::kPlaceholderImage);
  EXPECT_EQ(import->MeasureObjectRecord(*placeholder, object_form::kAtCharacter), 20u);
}

TEST_F(ObjectRecords, PlaceholderImageOnlyInOwnDocuments) {
  auto other = Picture("sig.png");
  EXPECT_FALSE(other->flags & object_flag::kPlaceholderImage);
  import->importFlags |= import_flag::kProducerVersionTaken;
  auto own = Picture("sig.png");
  EXPECT_TRUE(own->flags & object_flag::kPlaceholderImage);
  auto png = Picture("p.png");
  EXPECT_FALSE(png->flags & object_flag::kPlaceholderImage);
}

TEST_F(ObjectRecords, OleItemLayout) {
  const std::string storage = "storage bytes";
  for (u32 number : {1u, 2u}) {
    CObject o;
    o.hostKind = host_kind::kOlePicture;
    o.widthTwips = 1440;
    o.heightTwips = 720;
    o.picture.Resize(storage.size(), 0);
    std::memcpy(o.picture.data, storage.data(), storage.size());
    o.pictureData = o.picture.data;
    o.pictureSize = static_cast<u32>(storage.size());
    const std::vector<u8> r = Write(o, object_form::kAtCharacter);
    const u32 p = static_cast<u32>(storage.size());
    ASSERT_EQ(r.size(), 20 + p + 58);
    EXPECT_EQ(LoadU32(r.data() + block_object::kDataLength), p + 58);
    EXPECT_EQ(LoadU16(r.data() + block_object::kRecordFlags), record_flag::kOleObject);
    const u8* item = r.data() + 20;
    EXPECT_EQ(LoadU32(item), 54 + p);
    EXPECT_EQ(LoadU16(item + 4), 0xFFFF);
    EXPECT_EQ(LoadU16(item + 8), 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item + 10), 10), "CZvobjItem");
    EXPECT_EQ(LoadU32(item + 20), 256u);
    EXPECT_EQ(LoadU32(item + 24), number);
    EXPECT_EQ(LoadU32(item + 28), 1u);
    EXPECT_EQ(LoadU16(item + 34), 1);
    EXPECT_EQ(LoadU32(item + 38), p);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item + 42), p), storage);
    EXPECT_EQ(LoadU32(item + 42 + p), 0u);
    EXPECT_EQ(LoadU32(item + 46 + p), 0u);
    EXPECT_EQ(LoadU32(item + 50 + p), 96u);  // 96 dpi without a window
    EXPECT_EQ(LoadU32(item + 54 + p), 48u);
    EXPECT_EQ(o.picture.size, 0u) << "the storage is given up once written";
  }
}

TEST_F(ObjectRecords, PendingOleObjectIsConvertedOnce) {
  auto o = Picture("p.png");
  o->oleObject = std::make_shared<COleObject>();
  const u32 first = import->MeasureObjectRecord(*o, object_form::kAtCharacter);
  EXPECT_TRUE(o->oleConverted);
  EXPECT_EQ(o->hostKind, host_kind::kPicture) << "no OLE record yet: it stays a picture";
  EXPECT_EQ(import->MeasureObjectRecord(*o, object_form::kFrame), first + 40);
  EXPECT_EQ(Write(*o, object_form::kAtCharacter).size(), first);
}

TEST_F(ObjectRecords, EmptyMetafileStandsInWhenAsked) {
  auto o = Picture("j.jpeg", 1440, 0);
  o->flags |= object_flag::kEmptyMetafile;
  const std::vector<u8> r = Write(*o, object_form::kAtCharacter);
  EXPECT_EQ(r.size(), 20 + 26 + 22 + kRectangleWmfSize);
  EXPECT_EQ(Type(Slice(r, 20, 26)), "wmf");
  // Without a height the box becomes 2880 x 2880.
  PlaceableMetafileHeader h;
  MakePlaceableHeader(&h, 0, 0, 2880, 2880, 1440);
  EXPECT_EQ(Slice(r, 46, 22), std::vector<u8>(h.bytes, h.bytes + 22));
}

TEST_F(ObjectRecords, KindsWithoutRecords) {
  for (u32 kind : {0u, 1u, host_kind::kTextFrame, 0x8008u}) {
    CObject o;
    o.hostKind = kind;
    EXPECT_EQ(import->MeasureObjectRecord(o, object_form::kAtCharacter), 0u) << kind;
    u8 byte = 0x5A;
    EXPECT_EQ(import->WriteObjectRecord(&byte, o, object_form::kAtCharacter), &byte);
    EXPECT_EQ(byte, 0x5A);
  }
}

TEST_F(ObjectRecords, ListsSkipEmptyEntries) {
  std::vector<std::shared_ptr<CObject>> list = {std::shared_ptr<CObject>(Picture("p.png")), nullptr,
                                                std::shared_ptr<CObject>(Picture("j.jpeg"))};
  list[0]->nameId = 3;
  list[0]->descrId = 4;
  list[2]->widthTwips = -5;
  const u64 total = import->MeasureObjectRecords(list);
  EXPECT_EQ(total, 2 * (20 + 26) + kPng.size() + kJpeg.size());
  std::vector<u8> records(total);
  EXPECT_EQ(import->WriteObjectRecords(records.data(), list), records.data() + total);
  EXPECT_EQ(LoadU16(records.data() + 20 + 26 + kPng.size() + block_object::kWidth), 0) << "a negative width";

  std::vector<u8> ext(3 * 42, 0xEE);
  EXPECT_EQ(import->WriteObjectExtensions(ext.data(), list), ext.data() + ext.size());
  std::vector<u8> first(42, 0);
  StoreU16(first.data() + 8, 3);
  StoreU32(first.data() + 12, 2000);
  StoreU32(first.data() + 16, 1000);
  StoreU16(first.data() + 22, 4);
  EXPECT_EQ(Slice(ext, 0, 42), first);
  EXPECT_EQ(Slice(ext, 42, 42), std::vector<u8>(42, 0)) << "an empty entry is zeros";
}

TEST_F(ObjectRecords, ResolvePictureTarget) {
  struct Case {
    const char* id;
    i32 mode;
    bool resolved;
    const char16_t* partName;
    const char16_t* linkName;
  } cases[] = {
      {"rId_p.png", 1, true, u"/word/media/p.png", u""},
      {"rId_p.png", -1, true, u"/word/media/p.png", u""},
      {"rId_p.png", 0, false, u"", u""},
      {"rId_strict", 1, true, u"/word/media/p.png", u""},
      {"rId_link", 0, true, u"", u"a.png"},
      {"rId_link", -1, true, u"", u"a.png"},
      {"rId_link", 1, false, u"", u""},
      {"rId_hyperlink", -1, false, u"", u""},
      {"rId_none", -1, false, u"", u""},
      {"", -1, false, u"", u""},
  };
  for (const Case& c : cases) {
    CObject o;
    EXPECT_EQ(import->ResolvePictureTarget(o, U16(c.id), c.mode), c.resolved) << c.id << " " << c.mode;
    EXPECT_TRUE(o.partName == c.partName || o.partName == std::u16string(c.partName).substr(1)) << c.id;
    EXPECT_TRUE(o.linkName == c.linkName) << c.id;
  }
  // The part's content type gives the image type only when none is set yet.
  CObject typed;
  ASSERT_TRUE(import->ResolvePictureTarget(typed, u"rId_j.jpeg", 1));
  EXPECT_EQ(typed.imageType, FindContentType(u"image/jpeg"));
  CObject preset;
  preset.imageType = kImageRowPng;
  ASSERT_TRUE(import->ResolvePictureTarget(preset, u"rId_j.jpeg", 1));
  EXPECT_EQ(preset.imageType, kImageRowPng);
  // "Unknown Format" marks the object; another link clears the mark.
  CObject unknown;
  ASSERT_TRUE(import->ResolvePictureTarget(unknown, u"rId_unknown", 0));
  EXPECT_TRUE(unknown.flags & object_flag::kNoPicture);
  ASSERT_TRUE(import->ResolvePictureTarget(unknown, u"rId_link", 0));
  EXPECT_FALSE(unknown.flags & object_flag::kNoPicture);
}

TEST(ObjectRecordLinks, NamedPipeTargetIsNeverOpened) {
  char dir[] = "/tmp/zv-pipe-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string pipe = std::string(dir) + "/picture.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  {
    OpenedPackage import(MediaPackage(Relationship("rId_pipe", kImageType, "file://" + pipe,
                                                   " TargetMode=\"External\"")),
                         Through::kLocateParts);
    import->codePages[0] = 1252;
    CObject o;
    o.hostKind = host_kind::kPicture;
    ASSERT_TRUE(import->ResolvePictureTarget(o, u"rId_pipe", -1));
    import->LoadPicturePart(o);
    const u32 measured = import->MeasureObjectRecord(o, object_form::kAtCharacter);
    std::vector<u8> r(measured);
    EXPECT_EQ(import->WriteObjectRecord(r.data(), o, object_form::kAtCharacter), r.data() + measured);
    EXPECT_NE(o.linkName.find(u"picture.png"), std::u16string::npos);
    const std::string name = import->LinkNameBytes(o);
    EXPECT_EQ(LoadU16(r.data() + 20 + picture_record::kLinkNameBytes), name.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 20 + 24, name.size()), name);
  }
  unlink(pipe.c_str());
  rmdir(dir);
}

TEST_F(ObjectRecords, ObjectNamePrefix) {
  CStringTable& names = import->assembly.objectNames;
  struct Case {
    std::u16string name;
    bool stripped;
    std::u16string after;  // empty: index 0
  } cases[] = {
      {u"_zv_id_4_Picture 2", true, u"Picture 2"},
      {u"_zv_id_5_", true, u""},
      {u"Picture 3", false, u"Picture 3"},
  };
  for (const Case& c : cases) {
    u32 index = names.Intern(c.name);
    EXPECT_EQ(import->StripObjectNamePrefix(index), c.stripped);
    EXPECT_TRUE(index == names.Find(c.after)) << std::string(c.name.begin(), c.name.end());
  }
  u32 none = 0;
  EXPECT_FALSE(import->StripObjectNamePrefix(none));
}

}  // namespace
}  // namespace zvtest
