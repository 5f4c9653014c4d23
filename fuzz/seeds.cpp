// Writes small valid inputs for the fuzz targets whose formats the library writes
// itself: host documents and blocks (also as whole documents for the export), document
// data, property lists, permission strings, compound files and a font name table; and
// field instructions with w:ffData for the one-field target, stored content controls
// for the property filter, and small DOCX packages for the import: pictures, shapes,
// groups, a canvas, a text box and a theme, and VML shapes, pictures, text boxes, OLE
// objects with their storages and signature lines; host documents with objects of every
// form for the export, drawings with stored shape markup among them; embedding storages
// with CompObj and presentations of each format.
// Usage: zv_fuzz_seeds DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/protection/permission.h"
#include "hostdoc/customprops.h"
#include "hostdoc/docdata.h"
#include "platform/compoundfile.h"
#include "platform/globalmem.h"
#include "tests/export/objectfixtures.h"
#include "tests/export/storedshapefixtures.h"
#include "tests/hostdoc/fixtures.h"
#include "tests/import/drawingpackages.h"
#include "tests/import/packages.h"
#include "tests/import/vmlpackages.h"
#include "tests/platform/olecachefixtures.h"
#include "tests/platform/pngfixtures.h"

namespace {

namespace fs = std::filesystem;
using fx::Bytes;

void Put(const fs::path& dir, const std::string& name, const Bytes& bytes, const Bytes& prefix = {}) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(prefix.data()), static_cast<std::streamsize>(prefix.size()));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Utf16(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) {
    b.push_back(static_cast<u8>(c));
    b.push_back(static_cast<u8>(c >> 8));
  }
  return b;
}

Bytes CompoundFile(u32 version, bool big) {
  ComPtr<IStorage> root;
  StgCreateStorageOnMemory(version, root.Receive());
  auto put = [](IStorage* s, const char16_t* name, size_t n) {
    ComPtr<IStream> stream;
    s->CreateStream(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0, stream.Receive());
    Bytes data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<u8>(i * 7);
    u32 written = 0;
    stream->Write(data.data(), static_cast<u32>(n), &written);
  };
  put(root.Get(), u"Contents", 100);
  put(root.Get(), u"\1CompObj", 76);
  if (big) put(root.Get(), u"Package", 5000);
  ComPtr<IStorage> sub;
  root->CreateStorage(u"ObjectPool", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, sub.Receive());
  put(sub.Get(), u"Inner", 10);
  Bytes out;
  StgSaveToBytes(root.Get(), &out);
  return out;
}

// Embeddings as the export reads them: a ProgID, then presentations of each format
// (one with a target device and the trailer), in storages of both versions.
void OleCacheSeeds(const fs::path& dir) {
  using zvtest::OleElement;
  using zvtest::PresentationStream;
  const std::u16string compObj = u"\x01" u"CompObj";
  zvtest::PresentationField device;
  device.clipboard.format = CF_METAFILEPICT;
  device.data = zvtest::RecordedWmf(30, 20);
  device.targetDevice = Bytes(20, 0x11);
  device.trailer = true;
  const std::vector<OleElement> all = {
      {compObj, zvtest::CompObjStream("Excel.Sheet.8")},
      {u"\x02OlePres000", PresentationStream(CF_METAFILEPICT, zvtest::RecordedWmf())},
      {u"\x02OlePres001", PresentationStream(CF_DIB, zvtest::PackedDib(3, 2, 8, 2))},
      {u"\x02OlePres002", PresentationStream(CF_ENHMETAFILE, Bytes(64, 0x45))},
      {u"\x02OlePres003", PresentationStream(device)},
  };
  Put(dir, "all", zvtest::StorageBytesOf(zvtest::kSheetClass, all));
  const std::u16string first = u"\x02OlePres000";
  const Bytes bitfields = PresentationStream(CF_DIB, zvtest::PackedDib(2, -2, 16, 0, BI_BITFIELDS));
  const Bytes paint = zvtest::CompObjStream("Paint.Picture", {0, 0, "Native"});
  Put(dir, "dib-bitfields", zvtest::StorageBytesOf(zvtest::kSheetClass, {{compObj, paint}, {first, bitfields}}));
  const Bytes emf = PresentationStream(CF_ENHMETAFILE, Bytes(64, 0x45));
  Put(dir, "emf-only",
      zvtest::StorageBytesOf(zvtest::kSheetClass, {{compObj, zvtest::CompObjStream("Equation.3")}, {first, emf}}));
  ComPtr<IStorage> v4;
  StgCreateStorageOnMemory(4, v4.Receive());
  v4->SetClass(zvtest::kSheetClass);
  for (const OleElement& e : all) {
    ComPtr<IStream> stream;
    v4->CreateStream(e.name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Receive());
    u32 written = 0;
    if (stream) stream->Write(e.bytes.data(), static_cast<u32>(e.bytes.size()), &written);
  }
  Bytes bytes;
  StgSaveToBytes(v4.Get(), &bytes);
  Put(dir, "all-v4", bytes);
}

Bytes FontNameTable() {
  const std::u16string names[] = {u"Fuzz Sans", u"Fuzz Sans Deutsch"};
  const u16 languages[] = {0x409, 0x407};
  fx::W w;
  auto be16 = [&w](u32 v) {
    w.U8(v >> 8);
    w.U8(v & 0xFF);
  };
  be16(0);
  be16(2);
  be16(6 + 12 * 2);
  u32 offset = 0;
  for (int i = 0; i < 2; ++i) {
    be16(3);
    be16(1);
    be16(languages[i]);
    be16(1);
    be16(static_cast<u32>(names[i].size() * 2));
    be16(offset);
    offset += static_cast<u32>(names[i].size() * 2);
  }
  for (const auto& n : names)
    for (char16_t c : n) be16(c);
  return w.b;
}

// A block of paragraphs, one ended at each LF and one at the closing character.
fx::BlockLayout Paragraphs(const std::u16string& text) {
  fx::BlockLayout b = fx::SimpleBlock(text);
  fx::W paragraphs;
  u32 start = 1;
  u32 count = 0;
  for (u32 i = 0; i < text.size(); ++i) {
    if (text[i] != u'\n') continue;
    paragraphs.Add(fx::Paragraph(1, start, i + 1));
    start = i + 2;
    ++count;
  }
  paragraphs.Add(fx::Paragraph(1, start, static_cast<u32>(text.size()) + 1));
  b.counts[2] = count + 1;
  b.sections[qo::kSecParagraphs] = paragraphs.b;
  return b;
}

// Host documents for the export: the shapes its tests write, from the fixtures.
void ExportSeeds(const fs::path& dir) {
  fx::DocLayout skeleton;
  skeleton.blocks = {fx::MakeBlock(fx::SimpleBlock(u"Hello world"))};
  skeleton.docData = fx::W().U32(0).b;  // a record that fails its check
  Put(dir, "skeleton", fx::MakeDoc(skeleton));
  Put(dir, "rich", fx::RichDocument());
  // The rich block alone: its one section entry covers the whole story.
  fx::DocLayout rich;
  rich.blocks = {fx::MakeBlock(fx::RichBlock())};
  rich.objects = {fx::PageItem(0x8000, fx::PictureRecord({1, 2, 3, 4}), u"shape")};
  rich.sections = {fx::SectionRecord({{0x0001, fx::TemplateBlock()}})};
  Put(dir, "rich-block", fx::MakeDoc(rich));
  const std::u16string characters = u"a\tb\u000Bc\u000Cd\u000Ee\u001Ff\u00ADg\U0001F600";
  Put(dir, "characters", fx::Doc({fx::MakeBlock(fx::SimpleBlock(characters))}));

  // Three sections over two blocks, the first with a header story.
  fx::BlockLayout first = Paragraphs(u"One\nTwo");
  first.F |= qo::section_flag::kSectionRanges;
  first.sections[qo::kSecSectionRanges] =
      fx::W().U16(2).U16(1).U16(1).U16(4).Zeros(16).U16(2).U16(5).U16(8).Zeros(16).b;
  fx::BlockLayout second = Paragraphs(u"Three");
  second.F |= qo::section_flag::kSectionRanges;
  second.sections[qo::kSecSectionRanges] = fx::W().U16(1).U16(3).U16(1).U16(6).Zeros(16).b;
  fx::DocLayout sections;
  sections.blocks = {fx::MakeBlock(first), fx::MakeBlock(second)};
  sections.sections = {fx::SectionRecord({{0x0001, fx::TemplateBlock()}}), fx::SectionRecord(),
                       fx::SectionRecord({{0x0002, fx::TemplateBlock()}, {0x0004, fx::TemplateBlock()}})};
  Put(dir, "sections", fx::MakeDoc(sections));

  // Tracked changes with their authors.
  fx::BlockLayout revisions = Paragraphs(u"keep new gone\nend");
  revisions.F |= qo::section_flag::kRangeRecords | qo::section_flag::kNames;
  fx::W ranges;
  ranges.U16(2);
  ranges.U32(5).U32(8).U16(0).U16(10).U32(0xFF00).U8(60).U16(1).U64(132539328000000000ull).U16(0x1000).Zeros(16);
  ranges.U32(9).U32(14).U16(0).U16(10).U32(0xFF00).U8(60).U16(2).U64(0).U16(0x2000).Zeros(16);
  revisions.sections[qo::kSecRangeRecords] = ranges.b;
  revisions.sections[qo::kSecNames] = fx::W().U16(2).Wide(u"Ann").Wide(u"Bo").b;
  Put(dir, "revisions", fx::Doc({fx::MakeBlock(revisions)}));

  // A full document record: page, title and hyperlink base.
  qo::CDocData record;
  record.SetHyperlinkBase(u"file:///C:/Docs/a%20b/");
  record.SetApplicationName(u"Fuzz");
  record.SetFixed32(qo::doc_data::kPageWidth, 11906);
  record.SetFixed32(qo::doc_data::kPageHeight, 16838);
  fx::DocLayout withRecord;
  withRecord.blocks = {fx::MakeBlock(Paragraphs(u"A\nB"))};
  withRecord.docData = record.Serialize();
  withRecord.sections = {fx::SectionRecord()};
  Put(dir, "record", fx::MakeDoc(withRecord));
}

// --- host documents with objects for the export --------------------------------------

ofx::CharObject CharacterObject(u32 kind, const Bytes& payload) {
  ofx::CharObject o;
  o.kind = kind;
  o.payload = payload;
  return o;
}

// A data object's payload: the data block, then its preview picture.
Bytes DataPayload(const Bytes& data) {
  Bytes p = fx::DataBlock(data);
  const Bytes preview = ofx::Picture(ofx::PngBytes());
  p.insert(p.end(), preview.begin(), preview.end());
  return p;
}

// A nested host document (a frame's) with one picture at its mark; it has no sections.
Bytes NestedDocument() {
  ofx::ObjectBlock b;
  b.text = u"in frame \x01";
  b.objects = {CharacterObject(0x8000, ofx::Picture(ofx::PngBytes()))};
  ofx::ObjectDoc d;
  d.blocks = {ofx::MakeObjectBlock(b)};
  d.sections = {};
  return ofx::MakeObjectDoc(d);
}

ofx::Item NamedItem(u16 kind, const Bytes& data, u16 horzCode, u16 vertCode) {
  ofx::Item item;
  item.kind = kind;
  item.data = data;
  item.name = u"Page";
  item.description = u"Signer";
  item.horzCode = horzCode;
  item.vertCode = vertCode;
  return item;
}

// Stored shape documents for the markup copier: a shape, a group with a nested group, a
// canvas with a connector, a freeform with every path command. Alone for the stored
// shape target (also with a byte-order mark), and as drawings of host documents for
// the export, inline and anchored.
void StoredShapeSeeds(const fs::path& dir, const fs::path& storedDir) {
  const std::string box = ssx::Rect(7, "Box", 0, 0, 914400, 457200);
  const std::string nested = "<wp:grpSp><wp:cNvGrpSpPr/><wp:grpSpPr>" + ssx::GroupXfrm(457200, 0, 457200, 457200) +
                             "</wp:grpSpPr>" + ssx::Rect(3, "Inner", 0, 0, 457200, 457200) + "</wp:grpSp>";
  const std::string freeform = ssx::Shape(
      5, "Free",
      ssx::Xfrm(0, 0, 914400, 914400) +
          "<a:custGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 5000\"/></a:avLst><a:gdLst/><a:ahLst>"
          "<a:ahXY gdRefX=\"adj\" minX=\"0\" maxX=\"10000\"><a:pos x=\"0\" y=\"0\"/></a:ahXY></a:ahLst>"
          "<a:cxnLst><a:cxn ang=\"0\"><a:pos x=\"r\" y=\"vc\"/></a:cxn></a:cxnLst>"
          "<a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"100\" h=\"100\" stroke=\"1\" "
          "extrusionOk=\"0\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" y=\"0\"/>"
          "</a:lnTo><a:quadBezTo><a:pt x=\"100\" y=\"50\"/><a:pt x=\"50\" y=\"100\"/></a:quadBezTo><a:cubicBezTo>"
          "<a:pt x=\"40\" y=\"100\"/><a:pt x=\"10\" y=\"90\"/><a:pt x=\"0\" y=\"50\"/></a:cubicBezTo>"
          "<a:arcTo wR=\"10\" hR=\"10\" stAng=\"0\" swAng=\"5400000\"/><a:close/></a:path></a:pathLst>"
          "</a:custGeom><a:solidFill><a:srgbClr val=\"3366FF\"><a:alpha val=\"50000\"/></a:srgbClr></a:solidFill>"
          "<a:ln w=\"9525\"><a:custDash><a:ds d=\"100000\" sp=\"50000\"/></a:custDash><a:miter lim=\"800000\"/>"
          "<a:tailEnd type=\"triangle\" w=\"med\" len=\"med\"/></a:ln>");
  const struct {
    const char* name;
    std::string stored;
  } drawings[] = {
      {"object-stored-shape", ssx::Stored(box)},
      {"object-stored-group",
       ssx::Stored(ssx::Group(1, "Group", ssx::GroupXfrm(0, 0, 914400, 457200),
                              ssx::Rect(2, "Outer", 0, 0, 457200, 457200) + nested))},
      {"object-stored-canvas", ssx::Stored(ssx::Canvas(12700, ssx::Rect(2, "A", 0, 0, 457200, 457200) +
                                                                  ssx::Rect(3, "B", 914400, 0, 457200, 457200) +
                                                                  ssx::Connector(4, "Link", 2, 3)))},
      {"object-stored-freeform", ssx::Stored(freeform)},
  };
  for (const auto& d : drawings) {
    const Bytes stored(d.stored.begin(), d.stored.end());
    Put(storedDir, d.name, stored);
    Put(storedDir, std::string(d.name) + "-bom", stored, {0xEF, 0xBB, 0xBF});
    const Bytes payload = DataPayload(stored);
    ofx::ObjectBlock b;
    b.text = u"a\x01 b";
    b.objects = {CharacterObject(0x8011, payload)};
    b.objects[0].nameIndex = 1;
    b.names = {u"Drawing"};
    Put(dir, d.name, ofx::DocWith(b));

    ofx::FrameObject anchored;
    anchored.kind = 0x8011;
    anchored.left = 1000;
    anchored.top = 2000;
    anchored.payload = payload;
    ofx::ObjectBlock frames;
    frames.text = u"framed";
    frames.frames = {anchored};
    Put(dir, std::string(d.name) + "-anchored", ofx::DocWith(frames));
  }
}

void ObjectSeeds(const fs::path& dir) {
  // Character objects of every kind, one mark each, with names and descriptions.
  const Bytes svg = ofx::PictureWithTail({'<', 's', 'v', 'g', '/', '>'}, "svg",
                                         {ofx::TextTag(7, u"png"), {8, ofx::PngBytes()}});
  const Bytes tagged = ofx::PictureWithTail(ofx::PngBytes(), "png", {ofx::TextTag(3, u"jpeg"), {0, {}}});
  ofx::CharObject ownless = CharacterObject(0x8018, {});
  ownless.signatureFlag = 1;
  ownless.descrIndex = 2;
  const Bytes storage = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0};
  // Whole storages, so that the export reaches their presentations.
  const std::u16string compObj = u"\x01" u"CompObj";
  const std::u16string first = u"\x02OlePres000";
  const Bytes progId = zvtest::CompObjStream("Excel.Sheet.8");
  const Bytes oleMetafile = zvtest::StorageBytesOf(
      zvtest::kSheetClass, {{compObj, progId}, {first, zvtest::PresentationStream(CF_METAFILEPICT, zvtest::RecordedWmf())}});
  const Bytes oleBitmap = zvtest::StorageBytesOf(
      zvtest::kSheetClass, {{compObj, progId}, {first, zvtest::PresentationStream(CF_DIB, zvtest::PackedDib(3, 2, 8, 2))}});
  const Bytes oleEmf = zvtest::StorageBytesOf(
      zvtest::kSheetClass, {{compObj, progId}, {first, zvtest::PresentationStream(CF_ENHMETAFILE, Bytes(64, 0x45))}});
  const struct {
    const char* name;
    ofx::CharObject object;
  } characters[] = {
      {"object-picture", CharacterObject(0x8000, ofx::Picture(ofx::PngBytes()))},
      {"object-picture-pcx", CharacterObject(0, ofx::Picture({'P', 'C', 'X', 0}, "pcx"))},
      {"object-picture-untyped", CharacterObject(0x8000, ofx::Picture(ofx::PngBytes(), "\0\0\0"))},
      {"object-picture-v219", CharacterObject(0x8000, ofx::Picture(ofx::PngBytes(), "png", 219))},
      {"object-linked", CharacterObject(0x8000, fx::LinkedPictureRecord(u"c:\\pics\\\u00e9.png"))},
      {"object-tagged", CharacterObject(0x8000, tagged)},
      {"object-svg", CharacterObject(0x8000, svg)},
      {"object-svg-bare", CharacterObject(0x8000, ofx::Picture({'<', 's', '/', '>'}, "svg"))},
      {"object-chart", CharacterObject(0x8009, DataPayload({'<', 'c', '/', '>'}))},
      {"object-barcode", CharacterObject(0x8010, DataPayload({'<', 'b', '/', '>'}))},
      {"object-drawing", CharacterObject(0x8011, DataPayload({'<', 'd', '/', '>'}))},
      {"object-signature", CharacterObject(0x8018, ofx::Picture(ofx::PngBytes()))},
      {"object-signature-default", ownless},
      {"object-ole", CharacterObject(0x8001, fx::OleItem(1, storage, 96, 48))},
      {"object-ole-metafile", CharacterObject(0x8001, fx::OleItem(1, oleMetafile, 96, 48))},
      {"object-ole-bitmap", CharacterObject(0x8001, fx::OleItem(1, oleBitmap, 96, 48))},
      {"object-ole-emf", CharacterObject(0x8001, fx::OleItem(1, oleEmf, 96, 48))},
  };
  for (const auto& c : characters) {
    ofx::ObjectBlock b;
    b.text = u"a\x01 b";
    b.objects = {c.object};
    b.objects[0].nameIndex = 1;
    b.names = {u"Logo", u"Signer"};
    Put(dir, c.name, ofx::DocWith(b));
  }

  // Frame records: a picture, a text frame whose document holds a picture, and a frame
  // at the far edge of the coordinate range.
  ofx::FrameObject picture;
  picture.anchor = 1;
  picture.wrap = 2;
  picture.zOrder = -3;
  picture.flags = 0xA;
  picture.payload = ofx::Picture(ofx::PngBytes());
  ofx::FrameObject textFrame = picture;
  textFrame.kind = 0x8007;
  textFrame.zOrder = 2;
  textFrame.payload = NestedDocument();
  ofx::FrameObject far = picture;
  far.left = 0x7FFFFFFF;
  far.top = 0x7FFFFFFF;
  far.width = 0x7FFFFFFF;
  ofx::ObjectBlock frames;
  frames.text = u"framed\ntext";
  frames.frames = {picture, textFrame};
  Put(dir, "object-frames", ofx::DocWith(frames));
  frames.frames = {far};
  Put(dir, "object-far-left", ofx::DocWith(frames));

  // Document-level items with their placement words (margin reference, centred, a
  // percentage), header and footer slot items, and the document frame.
  ofx::ObjectDoc d;
  d.blocks = {ofx::MakeObjectBlock(frames)};
  d.items = {NamedItem(0x8000, ofx::Picture(ofx::PngBytes()), 0x0402, 0x0402),
             NamedItem(0x8000, ofx::Picture(ofx::PngBytes()), 0x0200, 0x1000),
             NamedItem(0x8009, DataPayload({'<', 'c', '/', '>'}), 0x0800, 0x0800)};
  d.items[1].top = 0x7FFFFFFF;
  ofx::AddStory(d.sections[0], ofx::story_bit::kDefaultHeader, sfx::Story(u"head"),
                {NamedItem(0x8000, ofx::Picture(ofx::PngBytes()), 0, 0)});
  ofx::Item footer = NamedItem(0x8000, ofx::Picture(ofx::PngBytes()), 0, 0);
  footer.flags = 0x1000;
  ofx::AddStory(d.sections[0], ofx::story_bit::kDefaultFooter, sfx::Story(u"foot"), {footer, footer});
  Put(dir, "object-items", ofx::MakeObjectDoc(d));

  ofx::ObjectDoc framed;
  framed.blocks = {ofx::MakeObjectBlock(frames)};
  framed.items = {NamedItem(0x8008, NestedDocument(), 0, 0)};
  Put(dir, "object-document-frame", ofx::MakeObjectDoc(framed));
}

// The one-field target's input: its shape byte, the instruction, U+0001, the w:ffData
// content (fields_fuzz.cpp states the shape bits).
struct FieldSeed {
  const char* name;
  u8 shape;
  const char* instruction;
  const char* ffData;
};
constexpr FieldSeed kFieldSeeds[] = {
    {"page-roman", 0x03, "PAGE \\* ROMAN", ""},
    {"numpages", 0x03, "NUMPAGES \\* Arabic", ""},
    {"hyperlink", 0x24, "HYPERLINK \"http://example.com/a b\" \\l \"x\" \\o \"tip\"", ""},
    {"hyperlink-local", 0x20, "HYPERLINK \\l \"_Toc1\"", ""},
    {"toc", 0x04, "TOC \\o \"1-3\" \\h \\z \\u", ""},
    {"symbol", 0x00, "SYMBOL 0x1F600 \\u", ""},
    {"symbol-font", 0x02, "SYMBOL 61472 \\f \"Wingdings\" \\s 12", ""},
    {"set", 0x10, "SET x 5", ""},
    {"formula", 0x10, " = 1 + 1 \\# \"0.00\"", ""},
    {"ref", 0x10, "REF _Ref1 \\h \\* MERGEFORMAT \\#", ""},
    {"unknown", 0x10, "bookmark", ""},
    {"kept-include", 0x10, "INCLUDETEXT \"file:///etc/passwd\" \\* roman", ""},
    {"eq", 0x01, "EQ \\a \\al (a,b)", ""},
    {"gotobutton", 0x08, "GOTOBUTTON _Toc2 Press", ""},
    {"checkbox", 0x00, "FORMCHECKBOX", "<w:name w:val=\"Check1\"/><w:enabled/><w:checkBox><w:size w:val=\"20\"/>"
                                    "<w:default w:val=\"1\"/></w:checkBox>"},
    {"dropdown", 0x10, "FORMDROPDOWN", "<w:name w:val=\"Drop\"/><w:ddList><w:result w:val=\"1\"/>"
                                     "<w:listEntry w:val=\"one\"/><w:listEntry w:val=\"two\"/></w:ddList>"},
    {"textinput", 0x0C, "FORMTEXT", "<w:name w:val=\"Text1\"/><w:textInput><w:maxLength w:val=\"-5\"/>"
                                  "<w:default w:val=\"x\"/></w:textInput>"},
    {"dateinput", 0x50, "FORMTEXT", "<w:textInput><w:type w:val=\"date\"/><w:default w:val=\"2024-02-29\"/>"
                                  "<w:format w:val=\"d MMMM yyyy\"/></w:textInput>"},
};

// Stored content controls for the property filter (sdtfilter_fuzz.cpp states the shape).
struct StoredSdtSeed {
  const char* name;
  u8 shape;
  const char* xml;
};
constexpr StoredSdtSeed kStoredSdtSeeds[] = {
    {"text", 0x01,
     "<w:sdt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:sdtPr>"
     "<w:alias w:val=\"A\"/><w:tag w:val=\"t\"/><w:id w:val=\"-5\"/><w:lock w:val=\"sdtLocked\"/>"
     "<w:placeholder><w:docPart w:val=\"P\"/></w:placeholder><w:showingPlcHdr/><w:text w:multiLine=\"1\"/>"
     "</w:sdtPr><w:sdtEndPr><w:rPr><w:b w:val=\"on\"/></w:rPr></w:sdtEndPr><w:sdtContent/></w:sdt>"},
    {"checkbox", 0x00,
     "<w:sdt xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
     "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">\n <w:sdtPr>\n  <w14:checkbox>"
     "<w14:checked w14:val=\"1\"/><w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/>"
     "</w14:checkbox>\n </w:sdtPr>\n</w:sdt>"},
    {"list-date", 0x01,
     "<sdt><sdtPr><comboBox lastValue=\"a\"><listItem displayText=\"A\" value=\"a\"/></comboBox>"
     "<date fullDate=\"2024-01-01T00:00:00Z\"><calendar val=\"hijri\"/><lid val=\"de-DE\"/></date>"
     "<rPr><u val=\"wave\"/><rFonts asciiTheme=\"minorHAnsi\"/><rPrChange id=\"1\"><rPr><i/></rPr>"
     "</rPrChange></rPr></sdtPr></sdt>"},
    {"w15", 0x00,
     "<w:sdt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
     "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"><w:sdtPr><w15:appearance w15:val=\"tags\"/>"
     "<w15:color w:val=\"FF0000\"/><w15:dataBinding w15:xpath=\"/a\"/><w15:repeatingSection>"
     "<w15:sectionTitle w15:val=\"T\"/></w15:repeatingSection></w:sdtPr></w:sdt>"},
};

// --- packages with pictures for the import ------------------------------------------

const char* const kDrawingNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";
const char* const kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// The graphic of a picture whose a:blip carries blipAttributes.
std::string PictureGraphic(const std::string& blipAttributes, const std::string& extent) {
  return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
         "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip " +
         blipAttributes + "/><a:srcRect l=\"1000\" r=\"-500\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
         "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " + extent + "/></a:xfrm><a:prstGeom prst=\"rect\">"
         "<a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>";
}

std::string InlinePicture(const std::string& blip, u32 id, const std::string& docPrChild = "") {
  const std::string extent = "cx=\"952500\" cy=\"476250\"";
  return "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent " + extent +
         "/><wp:docPr id=\"" + std::to_string(id) + "\" name=\"Picture " + std::to_string(id) + "\" descr=\"d\">" +
         docPrChild + "</wp:docPr><wp:cNvGraphicFramePr/>" + PictureGraphic(blip, extent) +
         "</wp:inline></w:drawing></w:r>";
}

// Anchored to the page, or (relative "paragraph") to the paragraph with an alignment.
std::string AnchoredPicture(const std::string& blip, u32 id, const std::string& relative) {
  const std::string extent = "cx=\"1905000\" cy=\"2147483647\"";
  const std::string horizontal = relative == "page" ? "<wp:posOffset>914400</wp:posOffset>" : "<wp:align>center</wp:align>";
  return "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"3000000000\" distR=\"114300\" "
         "simplePos=\"0\" relativeHeight=\"251659264\" behindDoc=\"" + std::string(relative == "page" ? "1" : "0") +
         "\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
         "<wp:positionH relativeFrom=\"" + (relative == "page" ? "page" : "column") + "\">" + horizontal +
         "</wp:positionH><wp:positionV relativeFrom=\"" + relative + "\"><wp:posOffset>-12700</wp:posOffset>"
         "</wp:positionV><wp:extent " + extent + "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
         "<wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"" + std::to_string(id) + "\" name=\"_zv_id_7_Anchored\"/>"
         "<wp:cNvGraphicFramePr/>" + PictureGraphic(blip, extent) + "</wp:anchor></w:drawing></w:r>";
}

std::string Png() {
  std::string s = "\x89PNG\r\n\x1a\n";
  s += std::string("\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 25);
  return s;
}

// A placeable metafile header (checksum of its first ten words) and a two-record body.
std::string PlaceableWmf() {
  fx::W w;
  w.U32(0x9AC6CDD7).U16(0).U16(0).U16(0).U16(1440).U16(720).U16(1440).U32(0);
  u16 sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<u16>(w.b[i] | w.b[i + 1] << 8);
  w.U16(sum);
  w.U16(1).U16(9).U16(0x300).U32(12).U16(0).U32(3).U16(0).U32(3).U16(0);
  return std::string(w.b.begin(), w.b.end());
}

std::string Media(const std::string& overrides) {
  return zvtest::ContentTypes("<Default Extension=\"png\" ContentType=\"image/png\"/>"
                              "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
                              "<Default Extension=\"bin\" ContentType=\"image/x-wmf\"/>" +
                              zvtest::MainOverride() + overrides);
}

std::string PicturePackage(const std::string& body, const std::string& documentRels, std::vector<zvtest::Entry> more,
                           const std::string& overrides = "") {
  std::vector<zvtest::Entry> entries = {
      {"[Content_Types].xml", Media(overrides)},
      {"_rels/.rels", zvtest::Relationships(zvtest::Relationship("rId1", zvtest::OfficeDocumentType(), "word/document.xml"))},
      {"word/document.xml", zvtest::Document(body, kDrawingNs)},
      {"word/_rels/document.xml.rels", zvtest::Relationships(documentRels)},
  };
  for (auto& e : more) entries.push_back(std::move(e));
  return zvtest::StoredZip(entries);
}

void ImportSeeds(const fs::path& dir) {
  auto put = [&](const char* name, const std::string& zip) { Put(dir, name, Bytes(zip.begin(), zip.end())); };
  const std::string image = zvtest::Relationship("rId5", kImageType, "media/image1.png");
  const std::string jpeg = std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + std::string(32, '\x55') + "\xff\xd9";
  put("picture-inline", PicturePackage(
      "<w:p><w:r><w:t>a</w:t></w:r>" + InlinePicture("r:embed=\"rId5\"", 1) + "</w:p>"
      "<w:p><w:hyperlink r:id=\"rId9\">" + InlinePicture("r:embed=\"rId6\"", 2) + "</w:hyperlink>" +
      InlinePicture("r:embed=\"rId5\"", 3, "<a:hlinkClick r:id=\"rId9\"/>") + "</w:p>",
      image + zvtest::Relationship("rId6", kImageType, "media/image2.jpeg") +
          zvtest::Relationship("rId9", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
                               "http://example.com/", " TargetMode=\"External\""),
      {{"word/media/image1.png", Png()}, {"word/media/image2.jpeg", jpeg}}));
  put("picture-anchored", PicturePackage(
      "<w:p>" + AnchoredPicture("r:embed=\"rId5\"", 1, "page") + "<w:r><w:t>text</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p>" + AnchoredPicture("r:embed=\"rId6\"", 2, "paragraph") + "</w:p></w:tc></w:tr></w:tbl><w:p/>",
      image + zvtest::Relationship("rId6", kImageType, "media/image2.bin"),
      {{"word/media/image1.png", Png()}, {"word/media/image2.bin", PlaceableWmf()}}));
  put("picture-header", PicturePackage(
      "<w:p><w:r><w:t>body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/>"
      "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" "
      "w:left=\"1800\" w:header=\"720\" w:footer=\"720\"/></w:sectPr>",
      zvtest::Relationship("rId7", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header",
                           "header1.xml"),
      {{"word/header1.xml", std::string("<?xml version=\"1.0\"?><w:hdr xmlns:w=\"") + zvtest::kWordNs +
                                "\" xmlns:r=\"" + zvtest::kRelNs + "\"" + kDrawingNs + "><w:p>" +
                                AnchoredPicture("r:embed=\"rId1\"", 1, "page") + InlinePicture("r:embed=\"rId1\"", 2) +
                                "</w:p></w:hdr>"},
       {"word/_rels/header1.xml.rels", zvtest::Relationships(zvtest::Relationship("rId1", kImageType, "media/image1.png"))},
       {"word/media/image1.png", Png()}},
      "<Override PartName=\"/word/header1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"));
  put("picture-missing-part", PicturePackage(
      "<w:p>" + InlinePicture("r:embed=\"rId5\"", 1) + InlinePicture("r:embed=\"rId8\"", 2) +
      InlinePicture("", 3) + "</w:p>",
      zvtest::Relationship("rId5", kImageType, "media/gone.png"), {}));
  put("picture-linked", PicturePackage(
      "<w:p>" + InlinePicture("r:link=\"rId5\"", 1) + InlinePicture("r:embed=\"rId5\" r:link=\"rId6\"", 2) + "</w:p>",
      zvtest::Relationship("rId5", kImageType, "file:///nowhere/a.png", " TargetMode=\"External\"") +
          zvtest::Relationship("rId6", kImageType, "Unknown Format", " TargetMode=\"External\""),
      {}));
  put("shape", zvtest::DrawingPackage(zvtest::ShapeBody()));
  put("group", zvtest::DrawingPackage(zvtest::GroupBody()));
  put("group-nested", zvtest::DrawingPackage(zvtest::NestedGroupBody()));
  put("canvas", zvtest::DrawingPackage(zvtest::CanvasBody()));
  put("text-box", zvtest::DrawingPackage(zvtest::TextBoxBody()));
  put("theme", zvtest::DrawingPackage(zvtest::ThemeBody()));
  const Bytes storage = CompoundFile(3, true);
  const std::string png(reinterpret_cast<const char*>(zvtest::kPng_3X2_rgb8), sizeof zvtest::kPng_3X2_rgb8);
  for (const auto& [name, zip] : zvtest::VmlSeedPackages(png, std::string(storage.begin(), storage.end()))) {
    put(name.c_str(), zip);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zv_fuzz_seeds DIR\n");
    return 2;
  }
  const fs::path root = argv[1];

  Put(root / "hostdoc", "rich", fx::RichDocument());
  Put(root / "hostdoc", "template", fx::Doc({fx::TemplateBlock()}));
  Put(root / "hostdoc", "simple", fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"Hello\nworld"))}));
  Put(root / "hostdoc", "two", fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"A")), fx::MakeBlock(fx::SimpleBlock(u"B"))}));
  ExportSeeds(root / "export");
  ObjectSeeds(root / "export");
  StoredShapeSeeds(root / "export", root / "storedshape");
  ImportSeeds(root / "import");

  const Bytes rich = fx::MakeBlock(fx::RichBlock());
  for (u8 options = 0; options < 8; ++options) {
    Put(root / "blockreader", "rich" + std::to_string(options), rich, {options, 0});
  }
  Put(root / "blockreader", "simple", fx::MakeBlock(fx::SimpleBlock(u"Hello")), {1, 0});
  Put(root / "blockreader", "template", fx::TemplateBlock(), {3, 0});
  Bytes chain = fx::MakeBlock(fx::SimpleBlock(u"A"));
  const Bytes second = fx::MakeBlock(fx::SimpleBlock(u"BC"));
  chain.insert(chain.end(), second.begin(), second.end());
  Put(root / "blockreader", "chain", chain, {1, 1});

  const Bytes docData = fx::DefaultDocData();
  Put(root / "docdata", "default", Bytes(docData.begin() + 4, docData.end()));
  qo::CDocData full;
  full.SetHyperlinkBase(u"http://example.com/");
  full.SetApplicationName(u"Fuzz");
  const Bytes fullBytes = full.Serialize();
  Put(root / "docdata", "full", Bytes(fullBytes.begin() + 4, fullBytes.end()));

  std::vector<qo::CustomProperty> list(3);
  list[0].SetName(u"Author2");
  list[0].SetTypeName(u"String");
  list[0].SetValueText(u"x");
  list[1].SetName(u"Count");
  list[1].SetTypeName(u"Number");
  list[1].SetValueText(u"12");
  list[2].SetName(u"Done");
  list[2].SetTypeName(u"Yes or no");
  list[2].SetValueText(u"true");
  Put(root / "customprops", "list", qo::CustomPropertyListBytes(list));

  for (int i = 0; i < 2; ++i) {
    qo::ProtectionInfo info;
    HGLOBAL block = nullptr;
    qo::BuildPermissionGlobal(info, i ? u"pw" : nullptr, &block, true);
    if (!block) continue;
    const char16_t* text = static_cast<const char16_t*>(GlobalLock(block));
    std::u16string s(text);
    GlobalUnlock(block);
    GlobalFree(block);
    Put(root / "permission", "wide" + std::to_string(i), Utf16(s), {0x80});
    Put(root / "permission", "wide-hash" + std::to_string(i), Utf16(s), {0x81});
    Bytes narrow(s.begin(), s.end());
    Put(root / "permission", "narrow" + std::to_string(i), narrow, {0});
  }

  Put(root / "compoundfile", "v3", CompoundFile(3, false));
  Put(root / "compoundfile", "v3big", CompoundFile(3, true));
  Put(root / "compoundfile", "v4", CompoundFile(4, false));
  OleCacheSeeds(root / "olecache");

  Put(root / "fontname", "table", FontNameTable(), {0x09, 0x04});
  Put(root / "fontname", "german", FontNameTable(), {0x07, 0x04});

  for (const FieldSeed& f : kFieldSeeds) {
    std::string input = std::string(f.instruction) + '\x01' + f.ffData;
    Put(root / "fields", f.name, Bytes(input.begin(), input.end()), {f.shape});
  }
  for (const StoredSdtSeed& c : kStoredSdtSeeds) {
    const std::string xml = c.xml;
    Put(root / "sdtfilter", c.name, Bytes(xml.begin(), xml.end()), {c.shape});
  }
  return 0;
}
