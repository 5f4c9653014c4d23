// OLE objects on export: the embedding and preview parts numbered per object, the
// embedding the item's own storage bytes, the preview drawn from the cached
// presentation or a placeholder of the object's size, w:object with its VML picture
// shape, the shape type once per package, the error text box of an item that is not
// usable, and the codes of storages that do not open. The bitmap presentation's
// metafile is tested over a data object of the test's own, and swept over damaged
// bitmap headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "export/oleobjects.h"
#include "foundation/gdi.h"
#include "platform/bytes.h"
#include "platform/compoundfile.h"
#include "platform/wmf.h"
#include "tests/export/objectfixtures.h"
#include "tests/platform/olecachefixtures.h"

namespace {

using efx::All;
using efx::Attr;
using efx::Bytes;
using efx::Package;
using efx::Text;
using qo::LoadU16;
using qo::LoadU32;
using qo::StoreU16;
using qo::StoreU32;
using qo::dom::Node;

const std::string kOleObjectType = "application/vnd.openxmlformats-officedocument.oleObject";

Bytes Pattern(size_t n, u8 seed) {
  Bytes v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<u8>(i * 7 + seed);
  return v;
}

const char16_t* const kPresentation = u"\x02OlePres000";

// A storage of one contents stream, told apart by seed, and more streams.
Bytes PlainStorage(u8 seed, const std::vector<zvtest::OleElement>& more = {}, const CLSID& clsid = CLSID{}) {
  std::vector<zvtest::OleElement> streams = {{u"Contents", Pattern(100, seed)}};
  streams.insert(streams.end(), more.begin(), more.end());
  const Bytes bytes = zvtest::StorageBytesOf(clsid, streams);
  EXPECT_FALSE(bytes.empty());
  return bytes;
}

// An OLE object at an object mark: its size in twips and scale.
ofx::CharObject Ole(const Bytes& storage, i32 width = 2880, i32 height = 1440, u16 scale = 100) {
  ofx::CharObject o;
  o.kind = 0x8001;
  o.width = static_cast<i16>(std::min(width, 0x7FFF));
  o.height = static_cast<i16>(std::min(height, 0x7FFF));
  if (width > 0x7FFF) o.extWidth = width;
  if (height > 0x7FFF) o.extHeight = height;
  o.scaleX = o.scaleY = scale;
  o.payload = fx::OleItem(1, storage, 96, 48);
  return o;
}

// A main story of one object mark per object.
Bytes MainTextDoc(const std::vector<ofx::CharObject>& objects) {
  ofx::ObjectBlock b;
  b.text = std::u16string(objects.size(), u'\x01') + u"x";
  b.objects = objects;
  return ofx::DocWith(b);
}

Bytes PartBytes(const Package& p, const std::string& name) {
  const std::string t = p.Text(name);
  return Bytes(t.begin(), t.end());
}

// The target of a relationship id of a part, resolved against the part's folder.
std::string Target(const Package& p, const std::string& part, const std::string& id) {
  const size_t slash = part.rfind('/');
  auto rels = p.Dom(part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels");
  if (!rels) return "<none>";
  for (const Node* r : All(*rels, u"Relationship"))
    if (Attr(*r, u"Id") == id) return part.substr(0, slash + 1) + Attr(*r, u"Target");
  return "<none>";
}

// A part's content type: its Override, else the Default of its extension.
std::string ContentType(const Package& p, const std::string& part) {
  auto types = p.Dom("[Content_Types].xml");
  if (!types) return "<none>";
  for (const Node* o : All(*types, u"Override"))
    if (Attr(*o, u"PartName") == "/" + part) return Attr(*o, u"ContentType");
  const std::string extension = part.substr(part.rfind('.') + 1);
  for (const Node* d : All(*types, u"Default"))
    if (Attr(*d, u"Extension") == extension) return Attr(*d, u"ContentType");
  return "<none>";
}

// The placeholder preview of an object of that size in HIMETRIC.
Bytes Placeholder(u16 width, u16 height) {
  qo::CByteBuffer b;
  const u8* p = qo::MakeRectangleWmf(b, width, height);
  return Bytes(p, p + b.size);
}

size_t Count(const Package& p, const std::u16string& element) {
  size_t n = 0;
  for (const std::string& name : p.Names()) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
    if (auto dom = p.Dom(name)) n += All(*dom, element).size();
  }
  return n;
}

// The records of a metafile: function and parameter bytes; empty when it is not one.
struct Record {
  u16 function = 0;
  Bytes params;
};
std::vector<Record> Records(const u8* p, size_t n) {
  std::vector<Record> out;
  if (n < kMetaHeaderBytes || static_cast<u64>(LoadU32(p + kMetaSizeOffset)) * 2 != n) return {};
  for (size_t at = kMetaHeaderBytes; at + 6 <= n;) {
    const u64 size = static_cast<u64>(LoadU32(p + at)) * 2;
    if (size < 6 || at + size > n) return {};
    out.push_back({LoadU16(p + at + 4), Bytes(p + at + 6, p + at + size)});
    if (out.back().function == META_EOF) break;
    at += size;
  }
  return out;
}

const Record* Find(const std::vector<Record>& records, u16 function) {
  for (const Record& r : records)
    if (r.function == function) return &r;
  return nullptr;
}

// Two inline objects: each gets the next number for both of its parts, the embedding
// is the item's storage as it is, the preview a placeholder (the storages cache no
// presentation), and w:object ties shape, preview and embedding together.
TEST(OleExport, ObjectsGetNumberedPartsAndTheirMarkup) {
  const Bytes first = PlainStorage(1), second = PlainStorage(2);
  const efx::ExportedDoc out = efx::ExportSound(MainTextDoc({Ole(first, 2880, 1440, 50), Ole(second, 720, 360)}));
  ASSERT_TRUE(out.document);
  const Package p(out.package);
  EXPECT_EQ(PartBytes(p, "word/embeddings/OLEObject0001.bin"), first);
  EXPECT_EQ(PartBytes(p, "word/embeddings/OLEObject0002.bin"), second);
  EXPECT_EQ(PartBytes(p, "word/media/OLEImage0001.wmf"), Placeholder(5080, 2540));
  EXPECT_EQ(PartBytes(p, "word/media/OLEImage0002.wmf"), Placeholder(1270, 635));
  EXPECT_EQ(ContentType(p, "word/embeddings/OLEObject0002.bin"), kOleObjectType);
  EXPECT_EQ(ContentType(p, "word/media/OLEImage0002.wmf"), "image/x-wmf");

  const auto objects = All(*out.document, u"w:object");
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(Attr(*objects[0], u"w:dxaOrig"), "2880");
  EXPECT_EQ(Attr(*objects[0], u"w:dyaOrig"), "1440");
  EXPECT_EQ(All(*objects[0], u"v:shapetype").size(), 1u);
  EXPECT_EQ(All(*objects[1], u"v:shapetype").size(), 0u);
  const char* expected[][2] = {{"OLEImage0001.wmf", "OLEObject0001.bin"}, {"OLEImage0002.wmf", "OLEObject0002.bin"}};
  for (size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(i);
    const auto shapes = All(*objects[i], u"v:shape");
    const auto ole = All(*objects[i], u"o:OLEObject");
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_EQ(ole.size(), 1u);
    EXPECT_EQ(Attr(*shapes[0], u"type"), "#_x0000_t75");
    EXPECT_EQ(Attr(*shapes[0], u"o:ole"), "");
    EXPECT_EQ(Attr(*shapes[0], u"o:allowoverlap"), "f");
    EXPECT_EQ(All(*shapes[0], u"w10:wrap").size(), 0u);
    const auto image = All(*shapes[0], u"v:imagedata");
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(Attr(*image[0], u"o:title"), "");
    EXPECT_EQ(Target(p, "word/document.xml", Attr(*image[0], u"r:id")), std::string("word/media/") + expected[i][0]);
    EXPECT_EQ(Target(p, "word/document.xml", Attr(*ole[0], u"r:id")), std::string("word/embeddings/") + expected[i][1]);
    EXPECT_EQ(Attr(*ole[0], u"Type"), "Embed");
    EXPECT_EQ(Attr(*ole[0], u"ProgID"), "");
    EXPECT_EQ(Attr(*ole[0], u"ShapeID"), Attr(*shapes[0], u"id"));
    EXPECT_NE(Attr(*shapes[0], u"id"), "");
    EXPECT_EQ(Attr(*ole[0], u"DrawAspect"), "Content");
    const std::string objectId = Attr(*ole[0], u"ObjectID");
    EXPECT_TRUE(!objectId.empty() && std::all_of(objectId.begin(), objectId.end(), ::isdigit)) << objectId;
  }
  EXPECT_EQ(Attr(*All(*objects[0], u"v:shape")[0], u"style").rfind("width:72pt;height:36pt;", 0), 0u)
      << Attr(*All(*objects[0], u"v:shape")[0], u"style");
  EXPECT_EQ(Attr(*All(*objects[1], u"v:shape")[0], u"style").rfind("width:36pt;height:18pt;", 0), 0u);
}

// The preview comes from the presentation the storage caches: a metafile exactly as it
// is, a bitmap drawn into a metafile of its size, and anything else the placeholder.
TEST(OleExport, PreviewsFromThePresentation) {
  const Bytes wmf = zvtest::RecordedWmf(40, 20);
  const Bytes dib = zvtest::PackedDib(6, 3, 8, 2);
  Bytes cutDib = dib;
  cutDib.pop_back();
  const Bytes emf = {1, 0, 0, 0, 0x6C, 0, 0, 0};
  const Bytes placeholder = Placeholder(5080, 2540);
  struct Case {
    const char* name;
    std::vector<zvtest::OleElement> streams;
    Bytes preview;   // the exact bytes, or empty: a drawn bitmap
  } cases[] = {
      {"metafile presentation", {{kPresentation, zvtest::PresentationStream(CF_METAFILEPICT, wmf)}}, wmf},
      {"bitmap presentation", {{kPresentation, zvtest::PresentationStream(CF_DIB, dib)}}, {}},
      {"bitmap cut short", {{kPresentation, zvtest::PresentationStream(CF_DIB, cutDib)}}, placeholder},
      {"enhanced metafile only", {{kPresentation, zvtest::PresentationStream(CF_ENHMETAFILE, emf)}}, placeholder},
      {"no presentation", {}, placeholder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes storage = PlainStorage(10, c.streams);
    const efx::ExportedDoc out = efx::ExportSound(MainTextDoc({Ole(storage)}));
    const Package p(out.package);
    EXPECT_EQ(PartBytes(p, "word/embeddings/OLEObject0001.bin"), storage);
    const Bytes preview = PartBytes(p, "word/media/OLEImage0001.wmf");
    if (!c.preview.empty()) {
      EXPECT_EQ(preview, c.preview);
      continue;
    }
    const auto records = Records(preview.data(), preview.size());
    const Record* ext = Find(records, META_SETWINDOWEXT);
    ASSERT_TRUE(ext);
    EXPECT_EQ(LoadU16(ext->params.data()), 3u);
    EXPECT_EQ(LoadU16(ext->params.data() + 2), 6u);
    const Record* stretch = Find(records, META_STRETCHDIB);
    ASSERT_TRUE(stretch);
    ASSERT_GE(stretch->params.size(), 22 + dib.size());
    EXPECT_EQ(Bytes(stretch->params.begin() + 22, stretch->params.begin() + 22 + dib.size()), dib);
  }
}

// The ProgID is the one the storage's CompObj stream records for its class; a storage
// of the all-zero class has none.
TEST(OleExport, ProgIdFromCompObj) {
  const std::vector<zvtest::OleElement> compObj = {{u"\x01" u"CompObj", zvtest::CompObjStream("Excel.Sheet.8")}};
  struct Case {
    const char* name;
    CLSID clsid;
    std::vector<zvtest::OleElement> streams;
    const char* progId;
  } cases[] = {
      {"class with CompObj", zvtest::kSheetClass, compObj, "Excel.Sheet.8"},
      {"all-zero class with CompObj", CLSID{}, compObj, ""},
      {"class without CompObj", zvtest::kSheetClass, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const efx::ExportedDoc out = efx::ExportSound(MainTextDoc({Ole(PlainStorage(11, c.streams, c.clsid))}));
    ASSERT_TRUE(out.document);
    const auto ole = All(*out.document, u"o:OLEObject");
    ASSERT_EQ(ole.size(), 1u);
    EXPECT_EQ(Attr(*ole[0], u"ProgID"), c.progId);
  }
}

// The placeholder's HIMETRIC size comes from the unscaled twips and stays within the
// metafile's 16-bit extent.
TEST(OleExport, PlaceholderSizesAreClamped) {
  struct Case {
    i32 width, height;
    u16 himetricWidth, himetricHeight;
  } cases[] = {
      {1, 1, 2, 2},
      {1440, 720, 2540, 1270},
      {40000, 37200, 65535, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const efx::ExportedDoc out = efx::ExportSound(MainTextDoc({Ole(PlainStorage(3), c.width, c.height, 50)}));
    EXPECT_EQ(PartBytes(Package(out.package), "word/media/OLEImage0001.wmf"),
              Placeholder(c.himetricWidth, c.himetricHeight));
  }
}

// OLE objects in a header and in the body share one shape type, written into the part
// that comes first (the header); each part refers to its own embedding.
TEST(OleExport, OneShapeTypePerPackage) {
  ofx::Item item;
  item.kind = 0x8001;
  item.wrap = 3;
  item.data = fx::OleItem(1, PlainStorage(4), 96, 48);
  ofx::ObjectDoc d;
  ofx::ObjectBlock b;
  b.text = u"\x01x";
  b.objects = {Ole(PlainStorage(5))};
  d.blocks = {ofx::MakeObjectBlock(b)};
  ofx::AddStory(d.sections[0], ofx::story_bit::kDefaultHeader, sfx::Story(u"h"), {item});
  const efx::ExportedDoc out = efx::ExportSound(ofx::MakeObjectDoc(d));
  const Package p(out.package);
  EXPECT_EQ(Count(p, u"v:shapetype"), 1u);
  EXPECT_EQ(Count(p, u"o:OLEObject"), 2u);
  std::string header;
  for (const std::string& n : p.Names())
    if (n.rfind("word/header", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".xml") == 0) header = n;
  ASSERT_FALSE(header.empty());
  auto h = p.Dom(header);
  ASSERT_TRUE(h);
  EXPECT_EQ(All(*h, u"v:shapetype").size(), 1u);
  const auto ole = All(*h, u"o:OLEObject");
  ASSERT_EQ(ole.size(), 1u);
  const std::string embedding = Target(p, header, Attr(*ole[0], u"r:id"));
  EXPECT_NE(embedding.find("embeddings/OLEObject"), std::string::npos) << embedding;
  const auto wraps = All(*h, u"w10:wrap");
  ASSERT_EQ(wraps.size(), 1u);
  EXPECT_EQ(Attr(*wraps[0], u"type"), "square");
  const std::string style = Attr(*All(*h, u"v:shape")[0], u"style");
  EXPECT_NE(style.find("position:absolute;"), std::string::npos) << style;
  EXPECT_EQ(All(*out.document, u"v:shapetype").size(), 0u);
}

// A frame record's object stands at its place plus its distances, with its wrapping
// and its transparency, and is no inline OLE shape.
TEST(OleExport, FrameRecordPlacement) {
  ofx::FrameObject frame;
  frame.kind = 0x8001;
  frame.anchor = 1;
  frame.left = 1440;
  frame.top = 720;
  frame.width = 2880;
  frame.height = 1440;
  frame.dist[0] = 100;
  frame.dist[1] = 100;
  frame.wrap = 2;
  frame.transparency = 51;
  frame.payload = fx::OleItem(1, PlainStorage(12), 96, 48);
  ofx::ObjectBlock b;
  b.text = u"ab";
  b.frames = {frame};
  const efx::ExportedDoc out = efx::ExportSound(ofx::DocWith(b));
  ASSERT_TRUE(out.document);
  const auto shapes = All(*out.document, u"v:shape");
  ASSERT_EQ(shapes.size(), 1u);
  const std::string style = Attr(*shapes[0], u"style");
  EXPECT_EQ(style.rfind("width:144pt;height:72pt;position:absolute;margin-left:77pt;margin-top:41pt;", 0), 0u)
      << style;
  EXPECT_EQ(Attr(*shapes[0], u"o:ole"), "<none>");
  const auto wraps = All(*shapes[0], u"w10:wrap");
  ASSERT_EQ(wraps.size(), 1u);
  EXPECT_EQ(Attr(*wraps[0], u"type"), "topAndBottom");
  const auto fill = All(*shapes[0], u"v:fill");
  ASSERT_EQ(fill.size(), 1u);
  EXPECT_EQ(Attr(*fill[0], u"opacity"), "0.8");
}

// A storage whose bytes break the compound-file format ends the export with 5; an item
// the check refuses is written as the error text box, and the export succeeds.
TEST(OleExport, ResultCodes) {
  Bytes badChains = PlainStorage(6);
  StoreU32(badChains.data() + 76, 0x00FFFFF0);  // the first FAT sector, far past the file
  Bytes badHeader = Pattern(1536, 7);
  Bytes otherClass = fx::OleItem(1, PlainStorage(8), 96, 48);
  otherClass[10] = 'X';  // the item's class name
  Bytes storagePastData = fx::OleItem(1, PlainStorage(9), 96, 48);
  StoreU32(storagePastData.data() + qo::ole_item::kStorageSize, 100000);
  auto withPayload = [](const Bytes& payload) {
    ofx::CharObject o = Ole({});
    o.payload = payload;
    return MainTextDoc({o});
  };
  struct Case {
    const char* name;
    Bytes doc;
    u16 code;
    bool valid;  // the verifier refuses the damaged items: damaged on purpose
  } cases[] = {
      {"storage that is no compound file", MainTextDoc({Ole(badHeader)}), 5, true},
      {"storage with a broken FAT chain", MainTextDoc({Ole(badChains)}), 5, true},
      {"item of another class", withPayload(otherClass), 0, false},
      {"item whose storage runs past its data", withPayload(storagePastData), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.valid) efx::ExpectValidHostDocument(c.doc);
    const efx::Exported out = efx::ExportToMemory(c.doc);
    EXPECT_EQ(out.code, c.code);
    if (out.code != 0) continue;
    const Package p(out.package);
    for (const std::string& n : p.Names()) EXPECT_EQ(n.find("OLE"), std::string::npos) << n;
    auto doc = p.Dom("word/document.xml");
    ASSERT_TRUE(doc);
    EXPECT_EQ(All(*doc, u"w:object").size(), 0u);
    const auto boxes = All(*doc, u"v:textbox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Attr(*boxes[0], u"inset"), "5pt,5pt,5pt,5pt");
    const auto shape = All(*doc, u"v:shape");
    ASSERT_EQ(shape.size(), 1u);
    EXPECT_EQ(Attr(*shape[0], u"fillcolor"), "#CCCCCC");
    EXPECT_EQ(Attr(*shape[0], u"stroked"), "f");
    const auto runs = All(*boxes[0], u"w:r");
    ASSERT_EQ(runs.size(), 1u);
    const auto size = All(*runs[0], u"w:sz");
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(Attr(*size[0], u"w:val"), "16");
    const auto text = All(*runs[0], u"w:t");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(Text(*text[0]), "Problem with OLE-object");
  }
}

// ---- The bitmap presentation drawn into a metafile.

// A packed DIB: the 40-byte header, its colour table (or bit-field masks), the bits.
struct DibForm {
  i32 width = 3;
  i32 height = 2;
  u16 bitCount = 24;
  u32 compression = BI_RGB;
  u32 clrUsed = 0;
  u32 tableBytes = 0;  // colours × 4, plus 12 for the masks
};

Bytes MakeDib(const DibForm& d) {
  efx::W w;
  w.U32(40).U32(static_cast<u32>(d.width)).U32(static_cast<u32>(d.height)).U16(1).U16(d.bitCount).U32(d.compression)
      .U32(0).U32(2835).U32(2835).U32(d.clrUsed).U32(0);
  const u64 stride = ((static_cast<u64>(d.width) * d.bitCount + 31) / 32) * 4;
  const u64 rows = d.height < 0 ? -static_cast<i64>(d.height) : d.height;
  return w.Add(Pattern(d.tableBytes, 0x40)).Add(Pattern(static_cast<size_t>(stride * rows), 0x80)).b;
}

// Frees a medium's block when the medium is released.
class BlockOwner final : public IUnknown {
 public:
  explicit BlockOwner(HGLOBAL h) : block(h) {}
  HGLOBAL block;

 private:
  ~BlockOwner() override { GlobalFree(block); }
};

// A data object that offers its formats and hands out the DIB in a block of exactly
// its size.
class DibData final : public IDataObject {
 public:
  std::vector<FORMATETC> formats;
  Bytes dib;
  u32 requests = 0;

  HRESULT EnumFormatEtc(u32 direction, std::vector<FORMATETC>* out) override {
    if (direction != DATADIR_GET || !out) return E_INVALIDARG;
    *out = formats;
    return S_OK;
  }
  HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override {
    ++requests;
    if (!format || !medium || format->cfFormat != CF_DIB || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    if (!h) return E_OUTOFMEMORY;
    if (!dib.empty()) {
      std::memcpy(GlobalLock(h), dib.data(), dib.size());
      GlobalUnlock(h);
    }
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = h;
    medium->pUnkForRelease = new BlockOwner(h);
    return S_OK;
  }
};

FORMATETC Format(u16 cf, u32 tymed) {
  FORMATETC f;
  f.cfFormat = cf;
  f.tymed = tymed;
  return f;
}

ComPtr<DibData> DataWith(const Bytes& dib, std::vector<FORMATETC> formats = {Format(CF_DIB, TYMED_HGLOBAL)}) {
  ComPtr<DibData> d = ComPtr<DibData>::Adopt(new DibData);
  d->dib = dib;
  d->formats = std::move(formats);
  return d;
}

// Each bitmap form gives a metafile whose window is the bitmap's size and whose
// stretch record carries the whole DIB: header, the colour table or masks the header
// calls for, and the bits behind them. The DIB fills its block exactly, so a table
// read at the wrong size would reach past it.
TEST(OleDibMetafile, EachBitmapFormDrawsItsWholeDib) {
  struct Case {
    const char* name;
    DibForm dib;
  } cases[] = {
      {"1 bpp, two colours", {8, 4, 1, BI_RGB, 0, 8}},
      {"8 bpp with biClrUsed 2", {5, 3, 8, BI_RGB, 2, 8}},
      {"24 bpp, no table", {3, 2, 24, BI_RGB, 0, 0}},
      {"16 bpp with bit-field masks", {4, 2, 16, BI_BITFIELDS, 0, 12}},
      {"24 bpp top-down", {3, -5, 24, BI_RGB, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes dib = MakeDib(c.dib);
    auto data = DataWith(dib);
    qo::CByteBuffer out;
    const u32 n = qo::RenderOleDibToMetafile(data.Get(), out);
    ASSERT_GT(n, 0u);
    ASSERT_EQ(out.size, n);
    const auto records = Records(out.data, n);
    ASSERT_FALSE(records.empty());
    const u16 rows = static_cast<u16>(c.dib.height < 0 ? -c.dib.height : c.dib.height);
    const Record* ext = Find(records, META_SETWINDOWEXT);
    ASSERT_TRUE(ext);
    EXPECT_EQ(LoadU16(ext->params.data()), rows);
    EXPECT_EQ(LoadU16(ext->params.data() + 2), static_cast<u16>(c.dib.width));
    const Record* org = Find(records, META_SETWINDOWORG);
    ASSERT_TRUE(org);
    EXPECT_EQ(org->params, Bytes(4, 0));
    const Record* mode = Find(records, META_SETSTRETCHBLTMODE);
    ASSERT_TRUE(mode);
    EXPECT_EQ(LoadU16(mode->params.data()), static_cast<u16>(COLORONCOLOR));
    const Record* stretch = Find(records, META_STRETCHDIB);
    ASSERT_TRUE(stretch);
    ASSERT_GE(stretch->params.size(), 22 + dib.size());
    EXPECT_EQ(LoadU32(stretch->params.data()), SRCCOPY);
    EXPECT_EQ(LoadU16(stretch->params.data() + 4), static_cast<u16>(DIB_RGB_COLORS));
    EXPECT_EQ(LoadU16(stretch->params.data() + 6), rows);         // source height
    EXPECT_EQ(LoadU16(stretch->params.data() + 8), static_cast<u16>(c.dib.width));  // source width
    EXPECT_EQ(Bytes(stretch->params.begin() + 22, stretch->params.begin() + 22 + dib.size()), dib);
  }
}

// Whatever is not a usable DIB gives 0 and an empty buffer.
TEST(OleDibMetafile, UnusableBitmapsGiveNothing) {
  const Bytes good = MakeDib({8, 4, 1, BI_RGB, 0, 8});
  Bytes cut = good;
  cut.pop_back();
  Bytes narrow = good;
  StoreU32(narrow.data() + 4, 0);
  Bytes flat = good;
  StoreU32(flat.data() + 8, 0);
  Bytes shortHeader = good;
  StoreU32(shortHeader.data(), 39);
  std::vector<FORMATETC> late(20, Format(CF_ENHMETAFILE, TYMED_ENHMF));
  late.push_back(Format(CF_DIB, TYMED_HGLOBAL));
  struct Case {
    const char* name;
    Bytes dib;
    std::vector<FORMATETC> formats;
  } cases[] = {
      {"bits one byte short of the block", cut, {Format(CF_DIB, TYMED_HGLOBAL)}},
      {"width 0", narrow, {Format(CF_DIB, TYMED_HGLOBAL)}},
      {"height 0", flat, {Format(CF_DIB, TYMED_HGLOBAL)}},
      {"header below 40 bytes", shortHeader, {Format(CF_DIB, TYMED_HGLOBAL)}},
      {"header cut to 20 bytes", Bytes(good.begin(), good.begin() + 20), {Format(CF_DIB, TYMED_HGLOBAL)}},
      {"no DIB offered", good, {Format(CF_METAFILEPICT, TYMED_MFPICT), Format(CF_ENHMETAFILE, TYMED_ENHMF)}},
      {"a DIB only on another medium", good, {Format(CF_DIB, TYMED_MFPICT)}},
      {"the DIB as the 21st format", good, late},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = DataWith(c.dib, c.formats);
    qo::CByteBuffer out;
    EXPECT_EQ(qo::RenderOleDibToMetafile(data.Get(), out), 0u);
    EXPECT_EQ(out.size, 0u);
  }
  qo::CByteBuffer out;
  EXPECT_EQ(qo::RenderOleDibToMetafile(nullptr, out), 0u);
}

// Raised and cut header fields and block sizes: the result is 0 or a metafile whose
// stretch record holds no more than the block did (the sanitizer build catches a read
// past the block).
TEST(OleDibMetafile, DamagedHeadersStayInsideTheirBlock) {
  const DibForm forms[] = {{8, 4, 1, BI_RGB, 0, 8}, {5, 3, 8, BI_RGB, 2, 8}, {3, 2, 24, BI_RGB, 0, 0},
                           {4, 2, 16, BI_BITFIELDS, 0, 12}};
  size_t runs = 0, drawn = 0;
  auto run = [&](const Bytes& dib) {
    auto data = DataWith(dib);
    qo::CByteBuffer out;
    const u32 n = qo::RenderOleDibToMetafile(data.Get(), out);
    ++runs;
    if (n == 0) {
      EXPECT_EQ(out.size, 0u);
      return;
    }
    ++drawn;
    const auto records = Records(out.data, n);
    const Record* stretch = Find(records, META_STRETCHDIB);
    ASSERT_TRUE(stretch);
    EXPECT_LE(stretch->params.size(), 22 + dib.size() + 1);
  };
  for (const DibForm& s : forms) {
    const Bytes dib = MakeDib(s);
    for (size_t cut = 0; cut < dib.size(); ++cut) run(Bytes(dib.begin(), dib.begin() + cut));
    for (size_t at : {0, 4, 8, 14, 16, 20, 32}) {
      const u32 width = at == 14 ? 2 : 4;
      const u32 v = width == 2 ? LoadU16(dib.data() + at) : LoadU32(dib.data() + at);
      for (u32 x : {0u, 1u, v - 1, v + 1, v * 2, v / 2, 8u, 16u, 32u, 124u, 0xFFFFu, 0x7FFFFFFFu, 0x80000000u,
                    0xFFFFFFFFu}) {
        Bytes b = dib;
        if (width == 2) StoreU16(b.data() + at, static_cast<u16>(x));
        else StoreU32(b.data() + at, x);
        run(b);
      }
    }
  }
  EXPECT_GT(drawn, 0u);
  EXPECT_GT(runs, 200u);
}

}  // namespace
