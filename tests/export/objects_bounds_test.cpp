// Damaged object records through the whole export: every length and count field of an
// object of each form is raised and cut; the export gives 0, 1 or 2 (9 where a text
// frame's document record can no longer be read, 5 for an OLE storage cut short of a whole
// compound file), never reads past the caller's block (the sanitizer build catches that),
// and never writes into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/compoundfile.h"
#include "tests/export/objectfixtures.h"

namespace {

using namespace ofx;

// One field of a host document: its byte offset and width (2 or 4).
struct Field {
  std::string name;
  size_t at = 0;
  u32 width = 4;
  // The section list reader walks a slot's items inside their section record before any
  // object is read, and gives 9 when they run past the record's end.
  bool inSectionRecord = false;
  // A text frame whose document's record can no longer be found or read ends the
  // export with 9.
  bool inTextFrameDocument = false;
  // An OLE item's storage cut short no longer opens as a compound file: 5.
  bool cutsStorage = false;
};

// A host document with one object of a form, and the fields of that object.
struct Form {
  std::string name;
  Bytes doc;
  std::vector<Field> fields;
};

// Where a byte string stands in the document; it must stand there once.
size_t At(const Bytes& doc, const Bytes& part) {
  const auto first = std::search(doc.begin(), doc.end(), part.begin(), part.end());
  EXPECT_NE(first, doc.end()) << "the fixture lost a record";
  EXPECT_EQ(std::search(first + 1, doc.end(), part.begin(), part.end()), doc.end()) << "a record is not unique";
  return static_cast<size_t>(first - doc.begin());
}

// Picture bytes that begin like a PNG file and differ by seed, so that each record can
// be found in its document.
Bytes Pixels(u8 seed) {
  Bytes b = PngBytes();
  for (u8 i = 0; i < 8; ++i) b.push_back(static_cast<u8>(seed * 16 + i));
  return b;
}

// The picture record's own fields, at its start p.
void PictureFields(std::vector<Field>& f, const std::string& of, size_t p) {
  f.push_back({of + " record length L", p + qo::picture_record::kLength, 4});
  f.push_back({of + " linked name length n", p + qo::picture_record::kLinkNameBytes, 2});
  f.push_back({of + " extra length", p + qo::picture_record::kReserved18, 2});
}

// The object count of a block of one text line, at the block's start.
size_t BlockObjectCount(size_t block, size_t textLength) { return block + 4 + 2 * (textLength + 1) + 4 + 2 * 4; }

// A block of one object mark around the object.
ObjectBlock OneMark(const CharObject& o) {
  ObjectBlock b;
  b.text = u"a\x01";
  b.objects = {o};
  b.names = {u"Logo"};
  return b;
}

// A character picture of the main text beside the object under test.
CharObject PictureMark(u8 seed) {
  CharObject o;
  o.payload = Picture(Pixels(seed));
  return o;
}

constexpr size_t kFirstBlock = 14;
constexpr size_t kHeadPayloadLength = 4;  // the u32 before the payload, in forms 0 and 1

Form CharacterForm(const std::string& name, const CharObject& o, const Bytes& picture, size_t pictureAt) {
  Form f{name, DocWith(OneMark(o)), {}};
  const size_t payload = At(f.doc, o.payload);
  f.fields.push_back({"head payload length", payload - kHeadPayloadLength, 4});
  f.fields.push_back({"block object count", BlockObjectCount(kFirstBlock, 2), 2});
  if (!picture.empty()) PictureFields(f.fields, "picture", payload + pictureAt);
  return f;
}

Form EmbeddedPicture() {
  CharObject o;
  o.payload = Picture(Pixels(1));
  return CharacterForm("embedded picture", o, o.payload, 0);
}

Form LinkedPicture() {
  const std::u16string name = u"c:\\pics\\a.png";
  CharObject o;
  o.payload = fx::LinkedPictureRecord(name);
  Form f = CharacterForm("linked picture", o, o.payload, 0);
  // The UTF-16 name follows as a tagged record (tag 1) after the 8-bit name and its u16 0.
  const size_t payload = At(f.doc, o.payload);
  f.fields.push_back({"tag 1 length", payload + qo::picture_record::kLinkName + name.size() + 2 + 4, 4});
  return f;
}

// An SVG with the trailer and a tail of tags 7 and 8; the record's end E and the tail's
// length are fields of the trailer, 56 bytes before L.
Form SvgWithTail() {
  const Bytes svg = {'<', 's', 'v', 'g', '/', '>', 0x11, 0x12};
  const Tag type = TextTag(7, u"png");
  CharObject o;
  o.payload = PictureWithTail(svg, "svg", {type, {8, Pixels(2)}});
  Form f = CharacterForm("svg with trailer and tags", o, o.payload, 0);
  const size_t p = At(f.doc, o.payload);
  const size_t end = qo::picture_record::kHeadSize + svg.size();
  const size_t trailer = o.payload.size() - 56;
  f.fields.push_back({"trailer end E", p + trailer + 16, 4});
  f.fields.push_back({"trailer tail length", p + trailer + 20, 4});
  f.fields.push_back({"tag 7 length", p + end + 4, 4});
  f.fields.push_back({"tag 8 length", p + end + 12 + type.bytes.size() + 4, 4});
  return f;
}

// A data object: its data block (H, S), then its preview picture.
Form DataObject(const std::string& name, u32 kind, u8 seed) {
  const Bytes data = {'<', 'c', static_cast<u8>('0' + seed), '/', '>'};
  CharObject o;
  o.kind = kind;
  o.payload = fx::DataBlock(data);
  const Bytes preview = Picture(Pixels(seed));
  o.payload.insert(o.payload.end(), preview.begin(), preview.end());
  Form f = CharacterForm(name, o, preview, qo::data_block::kHeadSize + data.size());
  const size_t p = At(f.doc, o.payload);
  f.fields.push_back({"data head size H", p + qo::data_block::kHeadBytes, 4});
  f.fields.push_back({"data length S", p + qo::data_block::kDataLength, 4});
  return f;
}

Form SignatureLine(bool ownPicture) {
  CharObject o;
  o.kind = 0x8018;
  o.signatureFlag = ownPicture ? 0 : 1;
  o.payload = Picture(Pixels(ownPicture ? 6 : 7));
  return CharacterForm(ownPicture ? "signature line with its picture" : "signature line without its picture", o,
                       o.payload, 0);
}

// A compound file of one stream, made by our writer.
Bytes CompoundFile() {
  ComPtr<IStorage> root;
  EXPECT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
  ComPtr<IStream> stream;
  EXPECT_EQ(root->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Receive()),
            S_OK);
  const Bytes contents = Pixels(16);
  u32 written = 0;
  EXPECT_EQ(stream->Write(contents.data(), static_cast<u32>(contents.size()), &written), S_OK);
  std::vector<u8> bytes;
  EXPECT_EQ(StgSaveToBytes(root.Get(), &bytes), S_OK);
  return bytes;
}

Form OleObject() {
  const Bytes storage = CompoundFile();
  CharObject o;
  o.kind = 0x8001;
  o.payload = fx::OleItem(1, storage, 96, 48);
  Form f = CharacterForm("OLE item", o, {}, 0);
  const size_t p = At(f.doc, o.payload);
  f.fields.push_back({"item length", p + qo::ole_item::kLength, 4});
  f.fields.push_back({"storage size P", p + qo::ole_item::kStorageSize, 4, false, false, true});
  f.fields.push_back({"class name length", p + qo::ole_item::kClassNameLength, 2});
  return f;
}

// A frame record with its picture, in the block's frame section.
Form FrameRecord() {
  FrameObject frame;
  frame.anchor = 1;
  frame.payload = Picture(Pixels(8));
  ObjectBlock b;
  b.text = u"ab";
  b.frames = {frame};
  Form f{"frame record", DocWith(b), {}};
  const size_t p = At(f.doc, frame.payload);
  f.fields.push_back({"frame payload length", p - kHeadPayloadLength, 4});
  f.fields.push_back({"frame count", p - qo::block_frame::kHeadSize - 2, 2});
  PictureFields(f.fields, "picture", p);
  return f;
}

// An item's head and tail fields; the item's data starts at data.
void ItemFields(std::vector<Field>& f, const Item& item, size_t data, bool inSectionRecord) {
  const size_t head = data - qo::page_item::kHeadSize;
  f.push_back({"item tail length T", head + 0, 4});
  f.push_back({"item payload length", head + 22, 4, inSectionRecord});
  const size_t tail = data + item.data.size();
  f.push_back({"tail name length N1", tail + 8, 4});
  f.push_back({"tail description length N2", tail + 36, 2});
}

Item NamedItem(u32 kind, const Bytes& data) {
  Item item;
  item.kind = static_cast<u16>(kind);
  item.data = data;
  item.name = u"Page";
  item.description = u"Signer";
  item.horzCode = 0x400;
  return item;
}

// A document-level item with its tail and placement words.
Form DocumentItem() {
  const Item item = NamedItem(0x8000, Picture(Pixels(9)));
  ObjectDoc d;
  d.blocks = {MakeObjectBlock(OneMark(PictureMark(10)))};
  d.items = {item};
  Form f{"document item", MakeObjectDoc(d), {}};
  const size_t p = At(f.doc, item.data);
  ItemFields(f.fields, item, p, false);
  f.fields.push_back({"document object record count", 8, 2});
  PictureFields(f.fields, "picture", p);
  return f;
}

// A default header slot with one item.
Form HeaderItem() {
  const Item item = NamedItem(0x8000, Picture(Pixels(11)));
  ObjectDoc d;
  d.blocks = {MakeObjectBlock(OneMark(PictureMark(12)))};
  AddStory(d.sections[0], story_bit::kDefaultHeader, sfx::Story(u"h"), {item});
  Form f{"header item", MakeObjectDoc(d), {}};
  const size_t p = At(f.doc, item.data);
  ItemFields(f.fields, item, p, true);
  f.fields.push_back({"slot item count", p - qo::page_item::kHeadSize - 2, 2, true});
  PictureFields(f.fields, "picture", p);
  return f;
}

// A nested host document holding one picture; a frame's document has no sections.
Bytes NestedDocument(u8 seed) {
  ObjectDoc d;
  d.blocks = {MakeObjectBlock(OneMark(PictureMark(seed)))};
  d.sections = {};
  return MakeObjectDoc(d);
}

void NestedFields(std::vector<Field>& f, const Bytes& doc, size_t nested, u8 seed) {
  f.push_back({"nested block count", nested + 2, 2});
  f.push_back({"nested first block offset", nested + 4, 4});
  f.push_back({"nested block object count", BlockObjectCount(nested + kFirstBlock, 2), 2});
  const Bytes picture = Picture(Pixels(seed));
  const size_t p = At(doc, picture);
  f.push_back({"nested head payload length", p - kHeadPayloadLength, 4});
  PictureFields(f, "nested picture", p);
}

// A document frame (0x8008): a document-level item whose data is a host document.
Form DocumentFrame() {
  const Item item = NamedItem(0x8008, NestedDocument(13));
  ObjectDoc d;
  d.blocks = {MakeObjectBlock(OneMark(PictureMark(14)))};
  d.items = {item};
  Form f{"document frame", MakeObjectDoc(d), {}};
  const size_t p = At(f.doc, item.data);
  ItemFields(f.fields, item, p, false);
  NestedFields(f.fields, f.doc, p, 13);
  return f;
}

// A text frame (0x8007) among the block's frame records, its document holding a picture.
Form TextFrame() {
  FrameObject frame;
  frame.kind = 0x8007;
  frame.anchor = 1;
  frame.payload = NestedDocument(15);
  ObjectBlock b;
  b.text = u"ab";
  b.frames = {frame};
  Form f{"text frame", DocWith(b), {}};
  const size_t p = At(f.doc, frame.payload);
  f.fields.push_back({"frame payload length", p - kHeadPayloadLength, 4});
  NestedFields(f.fields, f.doc, p, 15);
  for (Field& field : f.fields) field.inTextFrameDocument = true;
  return f;
}

std::vector<Form> Forms() {
  return {EmbeddedPicture(),
          LinkedPicture(),
          SvgWithTail(),
          DataObject("chart with data", 0x8009, 3),
          DataObject("barcode with data", 0x8010, 4),
          DataObject("drawing", 0x8011, 5),
          SignatureLine(true),
          SignatureLine(false),
          OleObject(),
          FrameRecord(),
          DocumentItem(),
          HeaderItem(),
          DocumentFrame(),
          TextFrame()};
}

u32 Load(const Bytes& doc, const Field& f) {
  return f.width == 2 ? qo::LoadU16(doc.data() + f.at) : qo::LoadU32(doc.data() + f.at);
}

// Raised and cut values around the field's own: the edges of its width, one off, doubled.
std::vector<u32> Values(u32 v, u32 width) {
  const u32 top = width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  const u32 half = top >> 1;
  std::set<u32> s = {0, 1, 2, v - 1, v + 1, v * 2, v / 2, half, half + 1, top - 1, top, v + 0x100, v - 0x100};
  if (width == 4) s.insert({0xFFFFu, 0x10000u, v + 0x10000u});
  std::vector<u32> out;
  for (u32 x : s)
    if ((x & top) == x && x != v) out.push_back(x);
  return out;
}

// The export of a copy of the document in a block of its own: the code, the package when
// the code is 0, and whether the block is as it was.
struct Outcome {
  u16 code = 0xFFFF;
  bool kept = false;
  bool opens = false;
};

Outcome Export(const Bytes& doc) {
  Outcome out;
  ZV_HGLOBAL h = efx::ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  u32 size = 0;
  out.code = ZV_Export(h, ZV_INVALID_HANDLE, &result, nullptr, &size);
  if (result) {
    const efx::Package package(efx::FromGlobal(result));
    out.opens = package.ok && package.Has("word/document.xml") && package.data.size() == size;
    ZV_GlobalFree(result);
  }
  out.kept = efx::FromGlobal(h) == doc;
  ZV_GlobalFree(h);
  return out;
}

// The sound fixtures: valid host documents that export with 0 to a package the
// structural checker accepts.
TEST(ExportObjectBounds, EveryFormExportsWhole) {
  for (const Form& f : Forms()) {
    SCOPED_TRACE(f.name);
    efx::ExpectValidHostDocument(f.doc);
    const efx::Exported out = efx::ExportToMemory(f.doc);
    EXPECT_EQ(out.code, ZV_OK);
    for (const Field& field : f.fields) ASSERT_LE(field.at + field.width, f.doc.size()) << field.name;
  }
}

TEST(ExportObjectBounds, RaisedAndCutFieldsGiveAKnownCodeAndKeepTheBlock) {
  size_t calls = 0;
  for (const Form& f : Forms()) {
    for (const Field& field : f.fields) {
      for (u32 v : Values(Load(f.doc, field), field.width)) {
        Bytes doc = f.doc;
        if (field.width == 2) qo::StoreU16(doc.data() + field.at, static_cast<u16>(v));
        else qo::StoreU32(doc.data() + field.at, v);
        const Outcome out = Export(doc);
        ++calls;
        const std::string what = f.name + ", " + field.name + " = " + std::to_string(v);
        const bool known = out.code == ZV_OK || out.code == 1 || out.code == 2 ||
                           (field.inSectionRecord && out.code == 9) || (field.inTextFrameDocument && out.code == 9) ||
                           (field.cutsStorage && out.code == 5);
        EXPECT_TRUE(known) << what << ": code " << out.code;
        EXPECT_TRUE(out.kept) << what << ": the caller's block changed";
        if (out.code == ZV_OK) {
          EXPECT_TRUE(out.opens) << what << ": the package does not open";
        }
      }
    }
  }
  EXPECT_GT(calls, 500u);
}

}  // namespace
