// The object collection: the media and custom XML parts each host object gets, the
// records filed into the story object lists, unique names, and the result codes of
// damaged object records.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "export/exporter.h"
#include "foundation/gdi.h"
#include "foundation/signatureimage.h"
#include "foundation/vocabulary/contenttypes.h"
#include "hostdoc/objectrecord.h"
#include "tests/export/objectfixtures.h"

namespace {

using namespace ofx;

// ContentTypeRow runs at compile time here and gives the numeric row of a content type. The
// package stores that number for each part, and the type= field of a list line prints it, so the
// tests compare rows instead of strings.
constexpr u32 kRowPng = qo::ContentTypeRow(u"image/png");
constexpr u32 kRowSvg = qo::ContentTypeRow(u"image/svg+xml");
constexpr u32 kRowWmf = qo::ContentTypeRow(u"image/x-wmf");
constexpr u32 kRowXml = qo::ContentTypeRow(u"text/xml");

// A copy of one package part: its content-type row and its bytes. The bytes are copied, so a test
// can compare them without holding a pointer into the package.
struct MediaPart {
  u32 row = 0;
  Bytes bytes;
};

// The driver's steps up to the collection on a host document.
struct Collection {
  // Runs the collection on a global-memory copy of the document and keeps the exporter alive, so
  // that tests can read its lists or call it again. The steps must run in this order, because
  // CollectObjects works on the sections that the earlier steps build.
  explicit Collection(const Bytes& d) : doc(d) {
    h = efx::ToGlobal(doc);
    exporter = std::make_unique<qo::CExport>(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
    // CodeOf turns a failure into a number, with 0 for success. A step that fails ends the
    // sequence, but the constructor goes on to read the lists, so tests of damaged input can
    // examine both the code and whatever was filed.
    code = fx::CodeOf([&] {
      exporter->CreateMainDocumentPart();
      exporter->LoadDocumentData();
      exporter->BuildSections();
      exporter->CollectObjects();
    });
    lists = exporter->DescribeObjectLists();
    // The package can still be null when the first step failed, in which case the parts map stays
    // empty.
    if (exporter->package) {
      for (const auto& part : exporter->package->parts) {
        // A part that has been created but not yet filled has no data pointer and is left out of
        // the map.
        if (!part->data) continue;
        parts[efx::Utf8(part->name.fullName)] = {part->contentType, Bytes(part->data, part->data + part->size)};
      }
    }
  }
  // The exporter goes first, so the comparison also covers anything its destruction does to the
  // host document, and the handle is freed once nothing uses it.
  ~Collection() {
    exporter.reset();
    EXPECT_EQ(efx::FromGlobal(h), doc) << "the caller's host document changed";
    ZV_GlobalFree(h);
  }
  // Splits the description at each line feed. Text after the last line feed is dropped, so "a\nb"
  // gives the single line "a", and an empty description gives no lines.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    std::string line;
    for (char c : lists) {
      if (c == '\n') out.push_back(line), line.clear();
      else line.push_back(c);
    }
    return out;
  }
  // The value of key= in a line.
  static std::string Field(const std::string& line, const std::string& key) {
    // The leading space keeps a key from matching the end of a longer one, but it also means that
    // the first word of a line cannot be looked up. A missing key and an empty value both return
    // an empty string.
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return {};
    // The 2 covers the space and the equals sign around the key.
    const size_t from = at + key.size() + 2;
    // For the last field on a line, find returns npos. The count is then huge and substr cuts it
    // at the end of the line. A value with a space in it is returned only up to that space.
    return line.substr(from, line.find(' ', from) - from);
  }
  Bytes doc;
  ZV_HGLOBAL h = nullptr;
  ZV_HGLOBAL result = nullptr;
  std::unique_ptr<qo::CExport> exporter;
  // Starts at a value other than 0, so a collection that never stored its result cannot pass for a
  // success.
  u32 code = 0xFFFF;
  std::string lists;
  std::map<std::string, MediaPart> parts;
};

// Overwrites the three file-type bytes in a copy of the record, leaving its length and payload as
// they were. Exactly three characters are read, zeros included, so "\0\0\0" makes an empty type.
Bytes WithType(Bytes picture, const char type[3]) {
  for (size_t i = 0; i < 3; ++i) picture[qo::picture_record::kFileType + i] = static_cast<u8>(type[i]);
  return picture;
}

const Bytes kSvg = {'<', 's', 'v', 'g', '/', '>'};
// Eight bytes that are not recognised as a picture. With an empty file type the placeholder WMF is
// expected for them, while with the type "pcx" they are kept unchanged.
const Bytes kUnknown = {1, 2, 3, 4, 5, 6, 7, 8};

// Only the kind and the payload are set. Tests pass another kind to send the same picture bytes
// down a different path, such as 0x8018 for a signature line.
CharObject Pic(const Bytes& payload, u32 kind = 0x8000) {
  CharObject o;
  o.kind = kind;
  o.payload = payload;
  return o;
}
// The payload is the data block followed directly by the picture record. With 0x8009 both become
// parts. With 0x8011, as in the footnote case, only the picture does and the line shows blob=0.
CharObject Chart(const Bytes& data, const Bytes& picture, u32 kind = 0x8009) {
  Bytes payload = fx::DataBlock(data);
  payload.insert(payload.end(), picture.begin(), picture.end());
  return Pic(payload, kind);
}

// Each object needs one U+0001 character in the text to stand at, so the count passed here has to
// equal the number of objects in the block.
std::u16string Marks(size_t n) { return std::u16string(n, u'\x01'); }

Bytes MainTextDoc(const std::vector<CharObject>& objects) {
  ObjectBlock b;
  b.text = Marks(objects.size());
  b.objects = objects;
  return DocWith(b);
}

// One footnote anchored at the first character, whose block holds the objects.
Bytes FootnoteDoc(const std::vector<CharObject>& objects) {
  ObjectBlock note;
  note.text = Marks(objects.size()) + u"n";
  note.objects = objects;
  const Bytes noteBlock = MakeObjectBlock(note);
  fx::BlockLayout body = sfx::BodyFor(1);
  // The note entries are announced by a bit in G, the second flag word, and the bit in F announces
  // that word, so the two are set together.
  body.F |= qo::section_flag::kSecondFlagWord;
  body.G |= qo::section_flag2::kNoteEntries;
  // The size written before the 16 zero bytes must equal that of the nested block which follows
  // them, so the block is built first.
  body.sections[qo::kSecNoteEntries] = W().U16(1).U32(1).U32(2).U32(0x04000000).U32(255).U8(60).U32(1).U16(0)
      .U32(static_cast<u32>(noteBlock.size())).Zeros(16).Add(noteBlock).b;
  ObjectDoc d;
  d.blocks = {fx::MakeBlock(body)};
  d.docData = sfx::DocDataWithNotes(0, 1);  // the notes are written in a style the record holds
  return MakeObjectDoc(d);
}

// The parts a case expects, name to content-type row; bytes checked where given.
struct Expected {
  // Empty bytes mean that the content is not compared. The placeholder WMF entries use this, and
  // their size is checked instead.
  std::string name;
  u32 row;
  Bytes bytes = {};
};

TEST(ObjectCollection, EachFormGetsItsParts) {
  const Bytes png = PngBytes();
  const Bytes chartXml = {'<', 'c', '/', '>'};
  // verifierAccepts is false for documents damaged on purpose, which skip both the validity check
  // and the whole export. An empty firstLine matches every line.
  struct Case {
    const char* name;
    Bytes doc;
    bool verifierAccepts;
    std::vector<Expected> parts;
    std::string firstLine;  // fields the first record's line holds
  };
  const Bytes badType = WithType(fx::PictureRecord(kUnknown), "../");
  // Charts and images are numbered separately: the picture after a chart is still image0001. An
  // SVG and its fallback share the image counter, so the fallback is image0002. When the
  // fallback's type or bytes cannot be used, a placeholder WMF takes that number.
  const std::vector<Case> cases = {
      {"PNG in the main text", MainTextDoc({Pic(fx::PictureRecord(png))}), true,
       {{"/word/media/image0001.png", kRowPng, png}}, "picture=/word/media/image0001.png"},
      {"chart with data, then a picture",
       MainTextDoc({Chart(chartXml, fx::PictureRecord(png)), Pic(fx::PictureRecord(png))}), true,
       {{"/customXML/chart0001.xml", kRowXml, chartXml},
        {"/word/media/chart0001.png", kRowPng, png},
        {"/word/media/image0001.png", kRowPng, png}},
       "data=/customXML/chart0001.xml"},
      {"drawing in a footnote", FootnoteDoc({Chart(chartXml, fx::PictureRecord(png), 0x8011)}), true,
       {{"/word/media/image0001.png", kRowPng, png}}, "blob=0"},
      {"linked picture", MainTextDoc({Pic(fx::LinkedPictureRecord(u"C:\\pics\\a.png"))}), true, {},
       "pics\\a.png type=-1"},
      // The verifier refuses a record of another version: damaged on purpose.
      {"version 219", MainTextDoc({Pic(Picture(png, "png", 219))}), false,
       {{"/word/media/image0001.wmf", kRowWmf}}, "type=" + std::to_string(kRowWmf)},
      {"SVG without a tail", MainTextDoc({Pic(fx::PictureRecord(kSvg, "svg"))}), true,
       {{"/word/media/image0001.svg", kRowSvg, kSvg}, {"/word/media/image0002.wmf", kRowWmf}},
       "fallback:"},
      {"SVG with tags 7 png and 8",
       MainTextDoc({Pic(PictureWithTail(kSvg, "svg", {TextTag(7, u"png"), {8, png}}))}), true,
       {{"/word/media/image0001.svg", kRowSvg, kSvg}, {"/word/media/image0002.png", kRowPng, png}},
       "fallback:"},
      {"empty type, PNG bytes", MainTextDoc({Pic(WithType(fx::PictureRecord(png), "\0\0\0"))}), true,
       {{"/word/media/image0001.png", kRowPng, png}}, ""},
      {"empty type, unknown bytes", MainTextDoc({Pic(WithType(fx::PictureRecord(kUnknown), "\0\0\0"))}), true,
       {{"/word/media/image0001.wmf", kRowWmf}}, ""},
      // The verifier refuses the file type: damaged on purpose.
      {"file type ../", MainTextDoc({Pic(badType)}), false, {{"/word/media/image0001.wmf", kRowWmf}}, ""},
      {"tag 7 png/x", MainTextDoc({Pic(PictureWithTail(kSvg, "svg", {TextTag(7, u"png/x"), {8, png}}))}), true,
       {{"/word/media/image0001.svg", kRowSvg, kSvg}, {"/word/media/image0002.wmf", kRowWmf}}, ""},
      {"pcx", MainTextDoc({Pic(fx::PictureRecord(kUnknown, "pcx"))}), true,
       {{"/word/media/image0001.pcx", kRowPng, kUnknown}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.verifierAccepts) efx::ExpectValidHostDocument(c.doc);
    Collection x(c.doc);
    ASSERT_EQ(x.code, 0u) << x.lists;
    std::map<std::string, MediaPart> media;
    for (const auto& [name, part] : x.parts)
      if (name.rfind("/word/media/", 0) == 0 || name.rfind("/customXML/", 0) == 0) media[name] = part;
    // Comparing the counts first makes an unexpected extra part fail, which the loop over the
    // expected names would not notice.
    ASSERT_EQ(media.size(), c.parts.size()) << x.lists;
    for (const Expected& e : c.parts) {
      // The presence check has to come before media[e.name], which would insert an empty entry for
      // a missing name.
      ASSERT_TRUE(media.count(e.name)) << e.name << "\n" << x.lists;
      EXPECT_EQ(media[e.name].row, e.row) << e.name;
      if (!e.bytes.empty()) { EXPECT_EQ(media[e.name].bytes, e.bytes) << e.name; }
      if (e.row == kRowWmf) { EXPECT_EQ(media[e.name].bytes.size(), qo::kRectangleWmfSize) << e.name; }
    }
    // Every relationship number is drawn once.
    std::set<std::string> numbers;
    u32 drawn = 0;
    for (const std::string& line : x.Lines()) {
      // One line can hold several rel= fields, as an SVG's fallback has its own, so the inner loop
      // searches on from each match instead of using Field, which stops at the first.
      for (const char* key : {"rel", "dataRel"}) {
        size_t from = 0;
        const std::string needle = std::string(" ") + key + "=";
        while ((from = line.find(needle, from)) != std::string::npos) {
          from += needle.size();
          const std::string v = line.substr(from, line.find(' ', from) - from);
          // A value of 0 means that no number was drawn. The set drops duplicates while drawn
          // counts each one, so the two differ as soon as a number is used twice.
          if (v != "0") numbers.insert(v), ++drawn;
        }
      }
    }
    EXPECT_EQ(numbers.size(), drawn) << x.lists;
    // Each part has one relationship: the chart case has three parts and draws three numbers. The
    // linked picture has no part but still needs a relationship to its file, hence the 1 for an
    // empty list.
    EXPECT_EQ(drawn, c.parts.size() + (c.parts.empty() ? 1 : 0)) << x.lists;
    const std::vector<std::string> lines = x.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(c.firstLine), std::string::npos) << lines[0];

    // The whole export keeps the parts, with their content types. The note fixture's
    // block lacks what the note writer inserts its mark into: its collection alone counts.
    if (!c.verifierAccepts || std::string(c.name) == "drawing in a footnote") continue;
    const efx::Exported out = efx::ExportToMemory(c.doc);
    ASSERT_EQ(out.code, 0u);
    const efx::Package package(out.package);
    // Names inside the archive have no leading slash, so "/word/media/image0001.png" is looked up
    // as "word/media/image0001.png".
    for (const Expected& e : c.parts) EXPECT_TRUE(package.Has(e.name.substr(1))) << e.name;
  }
}

// The pcx part carries the PNG row, so its extension has to be declared in [Content_Types].xml for
// the part to have a content type.
TEST(ObjectCollection, AnExtensionWithoutRowIsADefault) {
  const Bytes doc = MainTextDoc({Pic(fx::PictureRecord(kUnknown, "pcx"))});
  const efx::Exported out = efx::ExportToMemory(doc);
  ASSERT_EQ(out.code, 0u);
  const std::string types = efx::Package(out.package).Text("[Content_Types].xml");
  EXPECT_NE(types.find("Extension=\"pcx\""), std::string::npos) << types;
}

TEST(ObjectCollection, ASignatureLineWithoutItsOwnPictureGetsThePlaceholderImage) {
  // The record holds a valid PNG of its own, which makes the test meaningful: the part must
  // contain the built-in signature image and not these bytes.
  CharObject line = Pic(fx::PictureRecord(PngBytes()), 0x8018);
  line.signatureFlag = 1;
  const Bytes doc = MainTextDoc({line});
  efx::ExpectValidHostDocument(doc);
  Collection x(doc);
  ASSERT_EQ(x.code, 0u);
  ASSERT_TRUE(x.parts.count("/word/media/image0001.png")) << x.lists;
  const Bytes& png = x.parts["/word/media/image0001.png"].bytes;
  const auto image = qo::SignatureImage();
  ASSERT_EQ(png, Bytes(image.begin(), image.end()));
  ASSERT_EQ(png.size(), 524u);
  // IHDR: 800 x 400, one bit per pixel, palette colour.
  auto be32 = [&](size_t at) {
    // Each byte is widened to u32 before the shift, since a byte of 128 or more shifted by 24
    // would overflow a signed int. The bytes 00 00 03 20 give 3 * 256 + 32 = 800.
    return (u32{png[at]} << 24) | (u32{png[at + 1]} << 16) | (u32{png[at + 2]} << 8) | png[at + 3];
  };
  // A PNG starts with an 8-byte signature and a 4-byte chunk length, which puts the chunk type at
  // 12, the width at 16, the height at 20, the bit depth at 24 and the colour type at 25.
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(be32(16), 800u);
  EXPECT_EQ(be32(20), 400u);
  EXPECT_EQ(png[24], 1);  // bit depth
  EXPECT_EQ(png[25], 3);  // palette

  // Its image data inflates to 400 rows of a filter byte and 100 pixel bytes.
  char path[] = "/tmp/zvsigXXXXXX";
  // mkstemp replaces the X characters in place, so path must be a writable array. The descriptor
  // is closed at once because the stream opens the file again by name.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  // The script starts after the signature and joins the IDAT chunks. Each chunk takes n + 12
  // bytes: length, type, n bytes of data and a checksum.
  const std::string script =
      "import struct,sys,zlib\n"
      "b=open(sys.argv[1],'rb').read();i=8;d=b''\n"
      "while i<len(b):\n"
      " n,t=struct.unpack('>I4s',b[i:i+8])\n"
      " if t==b'IDAT': d+=b[i+8:i+8+n]\n"
      " i+=12+n\n"
      "print(len(zlib.decompress(d)))\n";
  int status = 0;
  const std::string printed =
      efx::RunCommand(efx::PythonCommand() + " -c " + efx::ShellQuote(script) + " " + path, status);
  // The file is removed before the assertions, so a failing one does not leave it behind.
  std::remove(path);
  ASSERT_EQ(status, 0) << printed;
  // At one bit per pixel a row of 800 pixels takes 100 bytes, plus its filter byte, so 400 rows
  // give 40400.
  EXPECT_EQ(printed, std::to_string(400 * 101) + "\n");
}

TEST(ObjectCollection, UnnamedObjectsGetMadeUpNames) {
  ObjectBlock b;
  b.text = Marks(3);
  CharObject named = Pic(fx::PictureRecord(PngBytes()));
  // The index counts from 1, so this picks names[0], "Logo". The other two objects leave it unset
  // and count as unnamed.
  named.nameIndex = 1;
  b.objects = {Pic(fx::PictureRecord(PngBytes())), named, Pic(fx::PictureRecord(PngBytes()))};
  b.names = {u"Logo"};
  const Bytes doc = DocWith(b);
  efx::ExpectValidHostDocument(doc);
  Collection x(doc);
  ASSERT_EQ(x.code, 0u);
  const std::vector<std::string> lines = x.Lines();
  ASSERT_EQ(lines.size(), 3u) << x.lists;
  EXPECT_EQ(Collection::Field(lines[0], "name"), "_zv_id_1_");
  EXPECT_EQ(Collection::Field(lines[1], "name"), "Logo");
  // The counter for made-up names moves on only when a name is made up, so "Logo" does not use a
  // number. nameId counts all names, which is why it is 3 here.
  EXPECT_EQ(Collection::Field(lines[2], "name"), "_zv_id_2_");
  EXPECT_EQ(Collection::Field(lines[2], "nameId"), "3");
}

// The lists a host document fills: one line per record, in list order.
TEST(ObjectCollection, RecordsLandInTheirStoriesLists) {
  Item page;
  page.data = fx::PictureRecord(PngBytes());
  page.textPosition = 3;
  page.name = u"Page";
  // The copy keeps the name "Page", so three items, counting the header's, compete for it.
  Item early = page;
  early.textPosition = 1;
  FrameObject frame;
  frame.payload = fx::PictureRecord(PngBytes());
  frame.anchor = 2;
  ObjectBlock body;
  // The literal is split because a hex escape takes every hex digit after it: "\x01bc" would be
  // one character, not a mark followed by b and c.
  body.text = u"a\x01" u"bc";
  body.objects = {Pic(fx::PictureRecord(PngBytes()))};
  body.frames = {frame};
  ObjectBlock header;
  header.text = u"\x01h";
  header.objects = {Pic(fx::PictureRecord(PngBytes()))};
  ObjectDoc d;
  d.blocks = {MakeObjectBlock(body)};
  // The items are stored with position 3 before position 1, so the expected order can only come
  // from sorting on insertion.
  d.items = {page, early};
  AddStory(d.sections[0], story_bit::kDefaultHeader, MakeObjectBlock(header), {page});
  const Bytes doc = MakeObjectDoc(d);
  efx::ExpectValidHostDocument(doc);
  Collection x(doc);
  ASSERT_EQ(x.code, 0u) << x.lists;
  const std::vector<std::string> lines = x.Lines();
  // The fields are strings because they are compared with the text Field returns. Main-text
  // records have section 0 and slot -1, while header records have a section counted from 1 and
  // their slot.
  struct Want {
    const char* list;
    const char* anchor;
    const char* section;
    const char* slot;
    const char* position;
  };
  // Lists are shown main text first; headers and footers were collected first, so the
  // header's picture is image0001.
  const std::vector<Want> want = {
      {"main.char[0]", "0", "0", "-1", "0"},        {"main.para[0]", "2", "0", "-1", "1"},
      {"main.para[1]", "1", "0", "-1", "2"},        {"main.para[2]", "2", "0", "-1", "3"},
      {"headerfooter.char[0]", "0", "1", "1", "0"}, {"headerfooter.para[0]", "2", "1", "1", "1"},
  };
  ASSERT_EQ(lines.size(), want.size()) << x.lists;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // rfind with position 0 tests whether the line starts with the list name and index.
    EXPECT_EQ(lines[i].rfind(want[i].list, 0), 0u);
    EXPECT_EQ(Collection::Field(lines[i], "anchor"), want[i].anchor);
    EXPECT_EQ(Collection::Field(lines[i], "section"), want[i].section);
    EXPECT_EQ(Collection::Field(lines[i], "slot"), want[i].slot);
    EXPECT_EQ(Collection::Field(lines[i], "position"), want[i].position);
  }
  EXPECT_EQ(Collection::Field(lines[4], "picture"), "/word/media/image0001.png");
  // The header is collected first and so keeps the plain name. The three unnamed records, two
  // pictures and the frame, use the made-up numbers 1 to 3, which leaves 4 and 5 for the main
  // items.
  EXPECT_EQ(Collection::Field(lines[5], "name"), "Page");
  // A name already taken gets a made-up prefix; the main items were collected page first.
  EXPECT_EQ(Collection::Field(lines[3], "name"), "_zv_id_4_Page");
  EXPECT_EQ(Collection::Field(lines[1], "name"), "_zv_id_5_Page");
}

TEST(ObjectCollection, DamagedRecordsGiveTheirCodes) {
  struct Case {
    const char* name;
    Bytes doc;
    u32 code;
    std::string inLists;  // a field the lists hold; empty: nothing is required
  };
  Item header;
  header.data = fx::PictureRecord(PngBytes());
  header.name = u"h";
  auto headerDoc = [](const Item& item) {
    ObjectDoc d;
    d.blocks = {MakeObjectBlock({u"x", {}, true, {}, {}})};
    AddStory(d.sections[0], story_bit::kDefaultHeader, sfx::Story(u"h"), {item});
    return MakeObjectDoc(d);
  };
  // The delta fields make a stored length disagree with the bytes really written, while the rest
  // of the document stays well formed.
  Item longTail = header;
  longTail.tailDelta = 1000;
  Item unterminated = header;
  unterminated.name = u"Logo";  // a name of two units or more is read
  unterminated.terminated = false;
  CharObject pastEnd = Pic(fx::PictureRecord(PngBytes()));
  pastEnd.lengthDelta = 100000;
  Item docItem;
  docItem.data = fx::PictureRecord(PngBytes());
  Item docItemPastEnd = docItem;
  docItemPastEnd.lengthDelta = 100000;
  Item noTail = docItem;
  noTail.tail = false;

  Bytes longPicture = fx::PictureRecord(PngBytes());
  // The record claims 100 bytes more than its payload holds. Damage confined to a picture record
  // does not stop the export: the code stays 0 and the placeholder WMF takes the picture's place.
  qo::StoreU32(longPicture.data() + qo::picture_record::kLength, static_cast<u32>(longPicture.size() + 100));
  Bytes noBytes = fx::PictureRecord(PngBytes());
  qo::StoreU16(noBytes.data() + 18, static_cast<u32>(PngBytes().size()));  // D reaches E
  Bytes badTrailer = PictureWithTail(kSvg, "svg", {TextTag(7, u"png")});
  // The trailer is the last 56 bytes. The field 16 bytes into it is set to the size of the whole
  // record, which is already past the last valid offset.
  qo::StoreU32(badTrailer.data() + badTrailer.size() - 56 + 16, static_cast<u32>(badTrailer.size()));

  Bytes ole = fx::OleItem(1, Bytes(64, 0xAB), 10, 10);
  // The storage holds 64 bytes but claims 10000. The record is still filed, as record=2, and the
  // collection succeeds.
  qo::StoreU32(ole.data() + qo::ole_item::kStorageSize, 10000);

  const std::string wmf = "picture=/word/media/image0001.wmf";
  // Damaged on purpose: the verifier refuses all but the bare-head cases.
  const std::vector<Case> cases = {
      {"header item whose tail exceeds its payload", headerDoc(longTail), 2, ""},
      {"item name without a terminator", headerDoc(unterminated), 2, ""},
      {"object entry past the document's end", MainTextDoc({pastEnd}), 1, ""},
      {"item list past the document's end", DocWith({u"x", {}, true, {}, {}}, {docItemPastEnd}), 1, ""},
      {"picture record longer than its data", MainTextDoc({Pic(longPicture)}), 0, wmf},
      {"picture record whose bytes start at their end", MainTextDoc({Pic(noBytes)}), 0, wmf},
      {"trailer outside the record", MainTextDoc({Pic(badTrailer)}), 0, wmf},
      {"OLE item whose storage runs past its data", MainTextDoc({Pic(ole, 0x8001)}), 0, "record=2"},
      {"kind outside the table", MainTextDoc({Pic(fx::PictureRecord(PngBytes()), 0x8055)}), 0, "record=-1"},
      {"document item without a tail", DocWith({u"x", {}, true, {}, {}}, {noTail}), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Collection x(c.doc);
    EXPECT_EQ(x.code, c.code) << x.lists;
    if (!c.inLists.empty()) { EXPECT_NE(x.lists.find(c.inLists), std::string::npos) << x.lists; }
    // Where the collection tolerates the damage, the later writers must cope with the resulting
    // records too, so the whole export is run as well.
    if (c.code == 0) { EXPECT_EQ(efx::ExportToMemory(c.doc).code, 0u); }
  }
  // An item without a tail at document level is not filed.
  Collection skipped(DocWith({u"x", {}, true, {}, {}}, {noTail}));
  EXPECT_EQ(skipped.lists, "");
}

// Sections that do not exist and slots beyond the six are passed over.
TEST(ObjectCollection, ItemsOutsideTheSectionsAreSkipped) {
  Item item;
  item.data = fx::PictureRecord(PngBytes());
  const Bytes items = MakeItem(item);
  const Bytes doc = DocWith({u"x", {}, true, {}, {}});
  // This document has no objects. It serves to get an exporter whose sections are built, on which
  // CollectStoryObjects can be called directly.
  Collection x(doc);
  ASSERT_EQ(x.code, 0u);
  qo::ObjectList list;
  // Sections are counted from 1 in this call, so sectionCount itself would still be valid and one
  // more is the first that does not exist.
  const u32 beyond = x.exporter->sectionCount + 1;
  x.exporter->CollectStoryObjects(nullptr, list, 0, beyond, qo::kExportStoryHeaderFooter, 0, 2, false, items.data(), 1);
  x.exporter->CollectStoryObjects(nullptr, list, 0, 1, qo::kExportStoryHeaderFooter, 6, 2, false, items.data(), 1);
  EXPECT_TRUE(list.empty());
  // The same item bytes with slot 5, the last valid one, are filed. This shows that the two calls
  // above filed nothing because of their section and slot, not because the item was unreadable.
  x.exporter->CollectStoryObjects(nullptr, list, 0, 1, qo::kExportStoryHeaderFooter, 5, 2, false, items.data(), 1);
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
