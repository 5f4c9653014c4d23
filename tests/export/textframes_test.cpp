// Text frames and the document frame through the whole export: what a frame takes
// from its nested document's record (insets, fill, border), its story written into
// w:txbxContent of the part it stands in (pictures at their marks, their relationships
// in that part), the result codes of damaged frame documents, and a sweep over the
// frame headers' lengths.
#include <gtest/gtest.h>

#include <locale>
#include <set>
#include <string>
#include <vector>

#include "hostdoc/docdata.h"
#include "tests/export/objectfixtures.h"
#include "tests/export/objectwriting.h"
#include "tests/export/stylefixtures.h"

namespace {

using efx::All;
using efx::Attr;
using efx::Bytes;
using efx::Text;
using qo::dom::Node;

constexpr u16 kTextFrameKind = 0x8007;
constexpr u16 kDocumentFrameKind = 0x8008;

// The appearance fields of a frame document's record.
struct Look {
  i16 insets[4] = {144, 72, 144, 72};  // left, top, right, bottom
  u32 fill = qo::kColorNoPage;
  u16 border = 0;
  u32 borderColour = qo::kColorNoPage;
  u16 borderKind = 0x20;
};

Bytes RecordFor(const Look& l) {
  qo::CDocData d;
  d.EnableTail();
  for (size_t k = 0; k < 4; ++k) d.SetFixed16(qo::doc_data::kMargins + 2 * k, static_cast<u16>(l.insets[k]));
  d.SetFixed32(qo::doc_data::kPageColor, l.fill);
  d.SetFixed16(qo::doc_data::kBorderWidth, l.border);
  qo::StoreU32(d.tail.data() + qo::doc_data::kTailBorderColor, l.borderColour);
  qo::StoreU16(d.tail.data() + qo::doc_data::kTailBorderKind, l.borderKind);
  const std::vector<u8> bytes = d.Serialize();
  return Bytes(bytes.begin(), bytes.end());
}

// A frame's host document: one block of text (paragraphs at LF, marks at U+0001) with
// its character objects, the record, no sections.
Bytes FrameDocument(const std::u16string& text, const Bytes& record, const std::vector<ofx::CharObject>& objects = {}) {
  ofx::ObjectBlock b;
  b.text = text;
  b.objects = objects;
  ofx::ObjectDoc d;
  d.blocks = {ofx::MakeObjectBlock(b)};
  d.sections = {};
  d.docData = record;
  return ofx::MakeObjectDoc(d);
}

ofx::FrameObject TextFrame(const Bytes& document) {
  ofx::FrameObject f;
  f.kind = kTextFrameKind;
  f.anchor = 1;
  f.width = 2880;
  f.height = 1440;
  f.payload = document;
  return f;
}

// A main text "ab" with a paragraph text frame at its first character.
Bytes HostWithTextFrame(const Bytes& document) {
  ofx::ObjectBlock b;
  b.text = u"ab";
  b.frames = {TextFrame(document)};
  return ofx::DocWith(b);
}

ofx::Item DocumentFrameItem(const Bytes& document) {
  ofx::Item i;
  i.kind = kDocumentFrameKind;
  i.left = 100;
  i.top = 1000;
  i.width = 2000;
  i.height = 1000;
  i.data = document;
  return i;
}

// A main text "body" and a document frame.
Bytes HostWithDocumentFrame(const Bytes& document) {
  ofx::ObjectDoc d;
  d.blocks = {fx::MakeBlock(efx::ParagraphBlock(u"body"))};
  d.items = {DocumentFrameItem(document)};
  return ofx::MakeObjectDoc(d);
}

// What a text box says: its shape's attributes, its inset and its paragraphs' texts.
struct Box {
  const Node* shape = nullptr;
  const Node* textBox = nullptr;
  const Node* content = nullptr;
  std::string inset;
  std::vector<std::string> paragraphs;
};

std::vector<Box> Boxes(const Node& part) {
  std::vector<Box> out;
  for (const Node* shape : All(part, u"v:shape")) {
    const auto boxes = All(*shape, u"v:textbox");
    if (boxes.empty()) continue;
    Box b;
    b.shape = shape;
    b.textBox = boxes[0];
    b.inset = Attr(*b.textBox, u"inset");
    const auto content = All(*b.textBox, u"w:txbxContent");
    if (!content.empty()) {
      b.content = content[0];
      b.paragraphs = efx::ParagraphTexts(*b.content);
    }
    out.push_back(b);
  }
  return out;
}

// The runs of the text box's paragraphs in order: "t:text" or "[picture]".
std::vector<std::string> Runs(const Node& content) {
  std::vector<std::string> out;
  for (const Node* r : All(content, u"w:r")) {
    if (!All(*r, u"w:drawing").empty()) out.push_back("[picture]");
    else if (const std::string t = owx::RunText(*r); !t.empty()) out.push_back("t:" + t);
  }
  return out;
}

// The target of the first a:blip's r:embed under node, resolved in the part's relationships.
std::string BlipTarget(const efx::Package& p, const std::string& part, const Node& node) {
  const auto blips = All(node, u"a:blip");
  if (blips.empty()) return "<no picture>";
  return owx::Target(p, part, Attr(*blips[0], u"r:embed"));
}

Bytes Patched(Bytes b, size_t at, u32 v, u32 width) {
  if (width == 2) qo::StoreU16(b.data() + at, static_cast<u16>(v));
  else qo::StoreU32(b.data() + at, v);
  return b;
}

// Where the frame document's record area (the unused word, R, the record) starts.
size_t RecordAreaAt(const Bytes& document) {
  const size_t record = RecordFor(Look{}).size();
  return document.size() - 2 - 4 - record;  // before the section count
}

TEST(TextFrames, AFramesLookComesFromItsDocumentsRecord) {
  struct Case {
    const char* name;
    Look look;
    std::string inset;
    std::string strokeWeight;  // "<none>": not stroked
    std::string lineStyle;
  };
  Look insets;
  insets.insets[0] = 20;
  insets.insets[1] = 0;
  insets.insets[2] = -5;
  insets.insets[3] = 30;
  Look border;
  border.border = 30;
  Look doubled;
  doubled.border = 10;
  doubled.borderKind = 64;
  const Case cases[] = {
      {"the default insets", Look{}, "7.2pt,3.6pt,7.2pt,3.6pt", "<none>", "<none>"},
      {"insets from the record, those not positive 0", insets, "1pt,0pt,0pt,1.5pt", "<none>", "<none>"},
      {"a border of 30 twips", border, "7.2pt,3.6pt,7.2pt,3.6pt", "19050", "<none>"},
      {"a double border of 10 is three times as wide", doubled, "7.2pt,3.6pt,7.2pt,3.6pt", "19050", "thinThin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes document = FrameDocument(u"Frame text\nsecond", RecordFor(c.look));
    const efx::ExportedDoc out = efx::ExportSound(HostWithTextFrame(document));
    ASSERT_TRUE(out.document);
    const std::vector<Box> boxes = Boxes(*out.document);
    ASSERT_EQ(boxes.size(), 1u);
    const Box& b = boxes[0];
    EXPECT_EQ(b.inset, c.inset);
    ASSERT_NE(b.content, nullptr) << "the text box holds the frame's story";
    EXPECT_EQ(b.paragraphs, (std::vector<std::string>{"Frame text", "second"}));
    EXPECT_EQ(Attr(*b.shape, u"strokeweight"), c.strokeWeight == "<none>" ? "0" : c.strokeWeight);
    if (c.strokeWeight == "<none>") {
      EXPECT_EQ(Attr(*b.shape, u"stroked"), "f");
    }
    const auto strokes = All(*b.shape, u"v:stroke");
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(Attr(*strokes[0], u"linestyle"), c.lineStyle);
    // The main text's paragraph keeps its own text beside the frame.
    std::string own;
    for (const Node* p : efx::Children(*efx::Body(*out.document)))
      if (p->qualifiedName == u"w:p")
        for (const Node* r : efx::Children(*p))
          if (r->qualifiedName == u"w:r")
            for (const Node* t : efx::Children(*r))
              if (t->qualifiedName == u"w:t") own += Text(*t);
    EXPECT_EQ(own, "ab");
  }
}

// A decimal comma in the process locale never reaches the insets.
struct CommaPoint : std::numpunct<wchar_t> {
  wchar_t do_decimal_point() const override { return L','; }
  std::string do_grouping() const override { return "\3"; }
  wchar_t do_thousands_sep() const override { return L'.'; }
};

TEST(TextFrames, InsetsIgnoreTheProcessLocale) {
  Look look;
  look.insets[0] = 30000;
  const Bytes host = HostWithTextFrame(FrameDocument(u"x", RecordFor(look)));
  efx::ExpectValidHostDocument(host);
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  const efx::Exported e = efx::ExportToMemory(host);
  std::locale::global(previous);
  ASSERT_EQ(e.code, 0);
  const auto doc = efx::Package(e.package).Dom("word/document.xml");
  ASSERT_TRUE(doc);
  const std::vector<Box> boxes = Boxes(*doc);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].inset, "1500pt,3.6pt,7.2pt,3.6pt");
}

TEST(TextFrames, ColoursFromTheRecord) {
  Look look;
  look.fill = 0x00336699;  // 0x00BBGGRR
  look.border = 20;
  look.borderColour = 0x000000FF;
  const efx::ExportedDoc out = efx::ExportSound(HostWithTextFrame(FrameDocument(u"x", RecordFor(look))));
  ASSERT_TRUE(out.document);
  const std::vector<Box> boxes = Boxes(*out.document);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Attr(*boxes[0].shape, u"fillcolor"), "#996633");
  EXPECT_EQ(Attr(*boxes[0].shape, u"strokecolor"), "#FF0000");
  EXPECT_EQ(Attr(*boxes[0].shape, u"strokeweight"), "12700");
}

TEST(TextFrames, APictureInAFrameIsWrittenAtItsMarkInThePartOfTheFrame) {
  const Bytes document = FrameDocument(u"x\x01y", RecordFor(Look{}), {owx::PictureObject()});
  struct Case {
    const char* name;
    Bytes host;
    std::string part;  // the part the frame stands in
  };
  ofx::ObjectDoc inHeader;
  ofx::ObjectBlock header;
  header.text = u"h";
  header.frames = {TextFrame(document)};
  inHeader.blocks = {fx::MakeBlock(efx::ParagraphBlock(u"body"))};
  ofx::AddStory(inHeader.sections[0], ofx::story_bit::kDefaultHeader, ofx::MakeObjectBlock(header));
  const Case cases[] = {
      {"a paragraph frame of the main text", HostWithTextFrame(document), "word/document.xml"},
      {"the document frame", HostWithDocumentFrame(document), "word/document.xml"},
      {"a frame in a header", ofx::MakeObjectDoc(inHeader), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const efx::ExportedDoc out = efx::ExportSound(c.host);
    const efx::Package p(out.package);
    std::string part = c.part;
    if (part.empty())
      for (const std::string& n : p.Names())
        if (n.rfind("word/header", 0) == 0) part = n;
    ASSERT_FALSE(part.empty()) << "no header part";
    const auto tree = p.Dom(part);
    ASSERT_TRUE(tree);
    const std::vector<Box> boxes = Boxes(*tree);
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_NE(boxes[0].content, nullptr);
    EXPECT_EQ(Runs(*boxes[0].content), (std::vector<std::string>{"t:x", "[picture]", "t:y"}));
    const std::string target = BlipTarget(p, part, *boxes[0].content);
    ASSERT_EQ(target.rfind("media/image", 0), 0u) << target;
    const Bytes png = ofx::PngBytes();
    EXPECT_EQ(p.Text("word/" + target), std::string(png.begin(), png.end()));
    if (part != "word/document.xml") {
      const auto main = p.Dom("word/document.xml");
      EXPECT_TRUE(Boxes(*main).empty()) << "the header's frame stays in the header";
    }
  }
}

TEST(TextFrames, TheDocumentFrameGoesIntoTheBodysFirstParagraph) {
  efx::Settings settings;
  settings.U32(44, 0x00336699);  // the page colour
  const Bytes host = HostWithDocumentFrame(FrameDocument(u"In the frame", RecordFor(Look{})));
  efx::ExpectValidHostDocument(host);
  const efx::Exported e = efx::ExportToMemory(host, settings.get());
  ASSERT_EQ(e.code, 0);
  const efx::Package p(e.package);
  const auto doc = p.Dom("word/document.xml");
  ASSERT_TRUE(doc);
  const Node* body = efx::Body(*doc);
  ASSERT_NE(body, nullptr);
  const auto paragraphs = All(*body, u"w:p");
  ASSERT_FALSE(paragraphs.empty());
  // The first paragraph of the body holds the frame; the frame's own paragraphs are inside it.
  const Node* first = nullptr;
  for (const Node* c : efx::Children(*body))
    if (c->qualifiedName == u"w:p") {
      first = c;
      break;
    }
  ASSERT_NE(first, nullptr);
  const std::vector<Box> boxes = Boxes(*first);
  ASSERT_EQ(boxes.size(), 1u);
  const Box& b = boxes[0];
  EXPECT_EQ(Attr(*b.shape, u"id"), "_zv_ignore");
  const auto locks = All(*b.shape, u"o:lock");
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(Attr(*locks[0], u"selection"), "t");
  const auto background = All(*doc, u"w:background");
  ASSERT_EQ(background.size(), 1u);
  EXPECT_EQ(Attr(*b.shape, u"fillcolor"), "#" + Attr(*background[0], u"w:color")) << "the page colour";
  EXPECT_EQ(b.inset, "7.2pt,3.6pt,7.2pt,3.6pt");
  EXPECT_EQ(b.paragraphs, std::vector<std::string>{"In the frame"});
  EXPECT_EQ(Boxes(*doc).size(), 1u) << "written once";
}

// A frame's document has no style records of its own: its paragraphs' style numbers
// are the document's around it.
TEST(TextFrames, AFramesParagraphsNameTheDocumentsStyles) {
  auto style = [](const std::u16string& name, u8 outline) {
    efx::StyleSpec s;
    s.name = name;
    s.outline = outline;
    return s;
  };
  ofx::FrameObject frame = TextFrame({});
  ofx::ObjectDoc inner;
  inner.blocks = {fx::MakeBlock(efx::StyledParagraphs({2, 3}))};
  inner.sections = {};
  inner.docData = RecordFor(Look{});
  frame.payload = ofx::MakeObjectDoc(inner);
  ofx::ObjectBlock b;
  b.text = u"ab";
  b.frames = {frame};
  ofx::ObjectDoc d;
  d.blocks = {ofx::MakeObjectBlock(b)};
  d.docData = efx::StyledDocData({style(u"[Normal]", 0), style(u"Heading 1", 1), style(u"Quote", 0)});
  const efx::ExportedDoc out = efx::ExportSound(ofx::MakeObjectDoc(d));
  ASSERT_TRUE(out.document);
  const std::vector<Box> boxes = Boxes(*out.document);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_NE(boxes[0].content, nullptr);
  std::vector<std::string> names;
  for (const Node* p : All(*boxes[0].content, u"w:p")) {
    const auto pStyle = All(*p, u"w:pStyle");
    names.push_back(pStyle.empty() ? "<none>" : Attr(*pStyle[0], u"w:val"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Heading1", "Quote"}));
  EXPECT_EQ(boxes[0].paragraphs, (std::vector<std::string>{"p1", "p2"}));
}

// Result codes of damaged frame documents: a text frame's record that cannot be read
// ends the export; the document frame then keeps its defaults.
TEST(TextFrames, DamagedFrameDocuments) {
  const Bytes record = RecordFor(Look{});
  const Bytes good = FrameDocument(u"x", record);
  const size_t area = RecordAreaAt(good);
  ASSERT_EQ(qo::LoadU32(good.data() + area + 4), record.size() - 4) << "the fixture's record size R";
  // The record's flags announce the tail; a size of 48 leaves it out, and the record's
  // check refuses that.
  ASSERT_TRUE(qo::LoadU16(good.data() + area + 8 + qo::doc_data::kFlags) & qo::doc_data::kFlagTail);
  const Bytes refused = Patched(good, area + 4, qo::doc_data::kSize, 4);
  // Object records that run past the frame's data.
  Bytes objects = Patched(good, qo::hostdoc_header::kObjectRecordCount, 1, 2);
  objects = Patched(objects, qo::hostdoc_header::kObjectRecordOffset, static_cast<u32>(good.size() - 20), 4);
  const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(area));
  const Bytes cutInsideR(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(area + 6));
  struct Case {
    const char* name;
    Bytes document;
    u32 textFrame;      // the code with a text frame
    u32 documentFrame;  // with the document frame
  };
  const Case cases[] = {
      {"version 1799", Patched(good, 0, 1799, 2), 1, 1},
      {"version 1801", Patched(good, 0, 1801, 2), 10, 10},
      {"a record below 48 bytes", Patched(good, area + 4, 40, 4), 9, 0},
      {"a record the check refuses", refused, 9, 0},
      {"a record running past the frame's data", Patched(good, area + 4, 0xFFFF, 4), 9, 0},
      {"no record after the blocks", cut, 9, 0},
      {"a record size cut short", cutInsideR, 9, 0},
      {"object records past the frame's data", objects, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const efx::Exported t = efx::ExportToMemory(HostWithTextFrame(c.document));
    EXPECT_EQ(t.code, c.textFrame) << "text frame";
    const efx::Exported d = efx::ExportToMemory(HostWithDocumentFrame(c.document));
    EXPECT_EQ(d.code, c.documentFrame) << "document frame";
    if (d.code != 0) continue;
    const efx::Package p(d.package);
    const auto doc = p.Dom("word/document.xml");
    ASSERT_TRUE(doc);
    const std::vector<Box> boxes = Boxes(*doc);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].inset, "7.2pt,3.6pt,7.2pt,3.6pt") << "the default insets";
    EXPECT_EQ(Attr(*boxes[0].shape, u"stroked"), "f") << "no border";
    EXPECT_EQ(boxes[0].paragraphs, std::vector<std::string>{"x"}) << "the text is written all the same";
  }
}

// Raised and cut values around a field's own.
std::vector<u32> Values(u32 v, u32 width) {
  const u32 top = width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  std::set<u32> s = {0, 1, 2, v - 1, v + 1, v * 2, v / 2, top >> 1, top - 1, top, v + 0x100, v - 0x100};
  if (width == 4) s.insert({0xFFFFu, 0x10000u});
  std::vector<u32> out;
  for (u32 x : s)
    if ((x & top) == x && x != v) out.push_back(x);
  return out;
}

// Every header and length field of a frame's document, and the frame's own payload
// length, raised and cut: the result is one of the known codes, the caller's block is
// kept, and a package comes out whole.
TEST(TextFrames, FrameHeaderSweep) {
  const Bytes document = FrameDocument(u"x\x01y", RecordFor(Look{}), {owx::PictureObject()});
  const size_t area = RecordAreaAt(document);
  struct Field {
    const char* name;
    size_t at;  // in the frame document
    u32 width;
  };
  const Field fields[] = {
      {"version", qo::hostdoc_header::kVersion, 2},
      {"block count", qo::hostdoc_header::kBlockCount, 2},
      {"first block offset", qo::hostdoc_header::kFirstBlockOffset, 4},
      {"object record count", qo::hostdoc_header::kObjectRecordCount, 2},
      {"object record offset", qo::hostdoc_header::kObjectRecordOffset, 4},
      {"record size R", area + 4, 4},
      {"record fixed size", area + 8, 2},
      {"record flags", area + 8 + qo::doc_data::kFlags, 2},
  };
  const std::set<u16> known = {0, 1, 2, 9, 10};
  const std::vector<Bytes (*)(const Bytes&)> hosts = {HostWithTextFrame, HostWithDocumentFrame};
  for (const auto host : hosts) {
    for (const Field& f : fields) {
      const u32 own = f.width == 2 ? qo::LoadU16(document.data() + f.at) : qo::LoadU32(document.data() + f.at);
      for (u32 v : Values(own, f.width)) {
        const Bytes doc = host(Patched(document, f.at, v, f.width));
        const efx::Exported out = efx::ExportToMemory(doc);
        EXPECT_TRUE(known.count(out.code)) << f.name << " = " << v << ": code " << out.code;
        if (out.code == 0) {
          EXPECT_TRUE(efx::Package(out.package).Has("word/document.xml")) << f.name << " = " << v;
        }
      }
    }
    // The frame's data cut at every few bytes.
    for (size_t n = 0; n < document.size(); n += 7) {
      const Bytes doc = host(Bytes(document.begin(), document.begin() + static_cast<std::ptrdiff_t>(n)));
      const efx::Exported out = efx::ExportToMemory(doc);
      EXPECT_TRUE(known.count(out.code)) << "cut at " << n << ": code " << out.code;
    }
  }
  // The frame record's payload length against the document it carries.
  ofx::ObjectBlock b;
  b.text = u"ab";
  b.frames = {TextFrame(document)};
  for (i64 delta : {-1, -8, -100, 1, 8, 0x10000}) {
    b.frames[0].lengthDelta = delta;
    const efx::Exported out = efx::ExportToMemory(ofx::DocWith(b));
    EXPECT_TRUE(known.count(out.code)) << "payload length " << delta << ": code " << out.code;
  }
}

}  // namespace
