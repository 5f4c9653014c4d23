// The object payload reader on hand-built records: each kind's sound payload reads back
// its fields, and each truncated, overlong or malformed one is refused with what is
// wrong, from a buffer of exactly its size (the sanitizer build catches a read past it).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fixtures.h"
#include "foundation/errors.h"
#include "hostdoc/objectpayload.h"
#include "hostdoc/objects.h"

namespace {

using namespace qo;
using fx::Bytes;
using fx::W;

// The payload on the heap at exactly its size.
struct Exact {
  // An empty payload still gets a one-byte allocation, so there is a pointer to pass, while size
  // stays 0 and the copy is skipped. The buffer is not padded otherwise, because spare bytes would
  // hide a read past the end.
  explicit Exact(const Bytes& b) : size(b.size()), data(new u8[b.size() ? b.size() : 1]) {
    if (size) std::memcpy(data.get(), b.data(), size);
  }
  size_t size;
  std::unique_ptr<u8[]> data;
};

// Overwrites bytes from an offset on without changing the length. The argument is taken by value,
// so the shared base record stays intact for the next case, and at() throws if a case names an
// offset outside the record.
Bytes With(Bytes b, size_t at, std::initializer_list<u8> bytes) {
  for (u8 v : bytes) b.at(at++) = v;
  return b;
}

// Drops bytes from the end. The count may not exceed the size, since the subtraction is unsigned
// and would wrap to a huge resize.
Bytes Cut(Bytes b, size_t n) {
  b.resize(b.size() - n);
  return b;
}

// Appends zero bytes and leaves the record's own length field alone, so the record and its payload
// disagree.
Bytes Plus(Bytes b, size_t n) {
  b.insert(b.end(), n, 0);
  return b;
}

// The record length field of a picture record.
Bytes Length(Bytes b, u32 length) {
  // Lets a case shorten a record and still have its length field agree, so that the reader gets
  // past the length check and reaches the fault under test.
  StoreU32(b.data() + picture_record::kLength, length);
  return b;
}

// The parts add up to 24 + 5 + 2 + 12 + 12 + 12 = 67 bytes, which is also the value in the length
// field at offset 4.
TEST(ObjectPayload, TheLinkedFormOfAPng) {
  // "a.png" in code page 1252: 24-byte head, 5 name bytes, two 0 bytes, 1, 12 and 0, the
  // UTF-16 name with its terminator, 12 zero bytes.
  const Bytes golden = {0, 0, 220, 0, 67, 0, 0, 0, 100, 0, 100, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0,
                        'a', '.', 'p', 'n', 'g', 0, 0, 1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0,
                        'a', 0, '.', 0, 'p', 0, 'n', 0, 'g', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(golden.size(), 67u);
  // The fixture's builder is compared with the hand-written bytes first, because the broken linked
  // records further down are all made from its output.
  EXPECT_EQ(fx::LinkedPictureRecord(u"a.png"), golden);
  const Exact p(golden);
  ObjectPayloadView v;
  EXPECT_EQ(ReadObjectPayload(host_kind::kPicture, p.data.get(), p.size, v), "");
  EXPECT_TRUE(v.picture.linked);
  EXPECT_EQ(v.picture.linkName, u"a.png");
  // The code page name is a pointer into the payload with a separate byte count, so the string is
  // built from both and not from a terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.picture.linkCodePage), v.picture.linkCodePageBytes), "a.png");
  EXPECT_EQ(v.picture.bytes, nullptr);
  EXPECT_STREQ(v.picture.fileType, "");
}

// ReadObjectPayload returns the fault as text, and an empty string means success. A kind it does
// not know is no fault: it succeeds with the form kUnknown. A signature line may also come with no
// payload at all, unlike a picture, which needs at least its record head.
TEST(ObjectPayload, SoundPayloadsOfEveryKind) {
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2};
  struct Case {
    const char* name;
    u32 kind;
    Bytes payload;
    PayloadForm form;
    const char* type;
    u32 pictureBytes;  // embedded picture bytes; 0xFFFFFFFF: no picture record
    u32 dataBytes;
  } cases[] = {
      {"embedded JPEG", host_kind::kPicture, fx::PictureRecord(jpeg, "jpg"), PayloadForm::kPicture, "jpg", 6, 0},
      {"bare picture head", host_kind::kPicture, fx::PictureRecord({}, "\0\0\0"), PayloadForm::kPicture, "", 0, 0},
      {"chart data and preview", host_kind::kChart, W().Add(fx::DataBlock({7, 7, 7})).Add(fx::PictureRecord(jpeg, "emf")).b,
       PayloadForm::kDataAndPicture, "emf", 6, 3},
      {"drawing without data", host_kind::kDrawing, W().Add(fx::DataBlock({})).Add(fx::PictureRecord({})).b,
       PayloadForm::kDataAndPicture, "png", 0, 0},
      {"signature line head only", host_kind::kSignatureLine, {}, PayloadForm::kNone, "", 0xFFFFFFFF, 0},
      {"signature line in full", host_kind::kSignatureLine, fx::PictureRecord({1}), PayloadForm::kPicture, "png", 1, 0},
      {"a kind of no payload of the host's", 1, {1, 2, 3}, PayloadForm::kUnknown, "", 0xFFFFFFFF, 0},
  };
  for (const Case& c : cases) {
    const Exact p(c.payload);
    ObjectPayloadView v;
    EXPECT_EQ(ReadObjectPayload(c.kind, p.data.get(), p.size, v), "") << c.name;
    EXPECT_EQ(v.form, c.form) << c.name;
    EXPECT_EQ(v.hasPicture, c.pictureBytes != 0xFFFFFFFF) << c.name;
    // Forms without a picture record end here, as the remaining checks read picture fields.
    if (!v.hasPicture) continue;
    EXPECT_STREQ(v.picture.fileType, c.type) << c.name;
    EXPECT_EQ(v.picture.byteCount, c.pictureBytes) << c.name;
    // The picture has to reach exactly to the end of the payload, also when a data block stands
    // before it. In the chart case that block takes 16 + 3 = 19 bytes, so the picture record
    // starts at offset 19.
    EXPECT_EQ(v.picture.bytes + v.picture.byteCount, p.data.get() + p.size) << c.name << ": the picture ends the payload";
    EXPECT_EQ(v.data.size, c.dataBytes) << c.name;
    EXPECT_EQ(v.picture.scaleX, 100u) << c.name;
  }
}

// The storage starts right after the 42-byte head, and 16 more bytes follow it, which gives 42 + 3
// + 16 = 61. The view points into the payload and does not own the storage.
TEST(ObjectPayload, TheOleItem) {
  const Bytes item = fx::OleItem(2, {0xD0, 0xCF, 0x11}, 96, 48);
  ASSERT_EQ(item.size(), 61u) << "58 bytes and the storage";
  const Exact p(item);
  ObjectPayloadView v;
  EXPECT_EQ(ReadObjectPayload(host_kind::kOlePicture, p.data.get(), p.size, v), "");
  EXPECT_EQ(v.form, PayloadForm::kOleItem);
  EXPECT_EQ(v.ole.itemNumber, 2u);
  EXPECT_EQ(v.ole.storageSize, 3u);
  EXPECT_EQ(v.ole.storage, p.data.get() + 42);
  EXPECT_EQ(v.ole.widthPixels, 96u);
  EXPECT_EQ(v.ole.heightPixels, 48u);
  EXPECT_FALSE(v.hasPicture);
}

// Each case changes one thing in a sound record, so the expected text names the check that must
// fire. Sums are formed in more than 32 bits: a UTF-16 count of 2147483646 plus the 55 fixed and
// name bytes gives 2147483701, and a storage size of 4294967295 plus 54 gives 4294967349. In 32
// bits the second sum would wrap to 53 and could pass for a small item.
TEST(ObjectPayload, BrokenPayloadsAreRefusedWithinTheirBytes) {
  // The embedded head takes 26 bytes, two more than the 24 that the reader asks for before it
  // knows the form, and the 4 picture bytes make up the rest. Hence a record cut at 23 bytes and
  // one cut at 25 report different needs.
  const Bytes png = fx::PictureRecord({1, 2, 3, 4});  // 30 bytes
  const Bytes link = fx::LinkedPictureRecord(u"a.png");  // 67 bytes
  const Bytes ole = fx::OleItem(1, {1, 2, 3}, 10, 10);  // 61 bytes
  struct Case {
    const char* name;
    u32 kind;
    Bytes payload;
    const char* fault;
  } cases[] = {
      {"no picture record", host_kind::kPicture, {}, "picture record head needs 24 bytes, has 0"},
      {"a head cut at 23 bytes", host_kind::kPicture, Bytes(png.begin(), png.begin() + 23),
       "picture record head needs 24 bytes, has 23"},
      {"an embedded head cut at 25 bytes", host_kind::kPicture, Length(Bytes(png.begin(), png.begin() + 25), 25),
       "picture record head needs 26 bytes, has 25"},
      {"a record longer than its payload", host_kind::kPicture, Cut(png, 1), "picture record of 30 bytes in 29 payload bytes"},
      {"a record length past 4 GiB of payload", host_kind::kPicture, Length(png, 0xFFFFFFFF),
       "picture record of 4294967295 bytes in 30 payload bytes"},
      {"bytes after the record", host_kind::kPicture, Plus(png, 1), "picture record of 30 bytes in 31 payload bytes"},
      {"another tag", host_kind::kPicture, With(png, 2, {221}), "picture record tag 221, not 220"},
      {"an upper-case type", host_kind::kPicture, With(png, 20, {'P'}), "picture record file type is not three lower-case letters"},
      {"a type without its 0", host_kind::kPicture, With(png, 23, {'x'}),
       "picture record file type is not three lower-case letters"},
      {"reserved bytes set", host_kind::kPicture, With(png, 12, {1}), "picture record reserved fields are not 0"},
      {"a linked name past the record", host_kind::kPicture, With(link, 16, {200}),
       "linked name of 200 bytes runs past a picture record of 67"},
      {"a linked name of 0xFFFF bytes", host_kind::kPicture, With(link, 16, {0xFF, 0xFF}),
       "linked name of 65535 bytes runs past a picture record of 67"},
      {"a UTF-16 count of odd bytes", host_kind::kPicture, With(link, 35, {11}), "linked picture record names 11 bytes of UTF-16"},
      {"a UTF-16 count past the record", host_kind::kPicture, With(link, 35, {0xFE, 0xFF, 0xFF, 0x7F}),
       "linked picture record of 67 bytes holds 2147483701"},
      {"no link marker", host_kind::kPicture, With(link, 31, {2}), "linked picture record fields are not 0, 1, n, 0"},
      {"a name without its terminator", host_kind::kPicture, With(link, 53, {'x'}), "linked name lacks its terminator"},
      {"a non-zero trailer", host_kind::kPicture, With(link, 66, {1}), "linked picture record ends in bytes that are not 0"},
      {"an OLE item cut short", host_kind::kOlePicture, Cut(ole, 1), "OLE item of 61 bytes in 60 payload bytes"},
      {"an OLE item head cut at 41 bytes", host_kind::kOlePicture, Bytes(ole.begin(), ole.begin() + 41),
       "OLE item head needs 42 bytes, has 41"},
      {"an OLE storage past 4 GiB", host_kind::kOlePicture, With(ole, 38, {0xFF, 0xFF, 0xFF, 0xFF}),
       "OLE item counts 57 following bytes, its storage gives 4294967349"},
      {"an OLE item of another class", host_kind::kOlePicture, With(ole, 10, {'X'}), "OLE item class is not CZvobjItem"},
      {"data past the payload", host_kind::kBarcode, Cut(W().Add(fx::DataBlock({1, 2, 3})).b, 1),
       "data block of 3 bytes runs past 18 payload bytes"},
      {"data and no picture record", host_kind::kBarcode, fx::DataBlock({1, 2, 3}),
       "picture record head needs 24 bytes, has 0"},
      {"a data head of another size", host_kind::kChart, With(W().Add(fx::DataBlock({})).Add(png).b, 4, {20}),
       "data block head size 20, not 16"},
      {"a data head cut at 15 bytes", host_kind::kChart, Bytes(15, 0), "data block head needs 16 bytes, has 15"},
  };
  for (const Case& c : cases) {
    const Exact p(c.payload);
    ObjectPayloadView v;
    EXPECT_EQ(ReadObjectPayload(c.kind, p.data.get(), p.size, v), c.fault) << c.name;
    // This holds for the OLE and data block cases too, so a caller that overlooks the fault text
    // finds no picture to read.
    EXPECT_EQ(v.picture.bytes, nullptr) << c.name << ": no picture bytes from a refused record";
    ObjectPayloadView taken;
    // TakeObjectPayload turns the same fault into a failure with the result code its caller passes
    // in. A fresh view is used so that nothing from the first read carries over.
    EXPECT_EQ(fx::CodeOf([&] { TakeObjectPayload(c.kind, p.data.get(), p.size, taken, kResultCorruptData); }),
              kResultCorruptData)
        << c.name;
  }
}

}  // namespace
