// VML through the whole import, story by story: which branch of markup compatibility is
// read and what a comment keeps, text boxes as text frames with their stories (top
// level, inline, in a footer, from a shape type), and signature lines in the main text
// and in a header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hostdoc/blockreader.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/objects.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "tests/import/hostfields.h"
#include "tests/import/importfixture.h"
#include "tests/import/notesfixture.h"
#include "tests/import/olefixtures.h"
#include "tests/import/vmlpackages.h"
#include "tests/platform/pngfixtures.h"

namespace zvtest {
namespace {

using namespace qo;

const std::string kPng(reinterpret_cast<const char*>(kPng_3X2_rgb8), sizeof kPng_3X2_rgb8);
const std::string kPngDefault = "<Default Extension=\"png\" ContentType=\"image/png\"/>";

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char buffer[12];
      std::snprintf(buffer, sizeof buffer, "<U+%04X>", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

// A character object of a block: its kind, size in twips, description and payload.
struct HostObject {
  uint32_t kind = 0;
  int width = 0, height = 0;
  std::u16string description;
  std::string payload;
};

// A frame record of a block; for a text frame its nested document (the verifier reads
// it with the document that holds it).
struct HostFrame {
  uint16_t kind = 0;
  uint16_t anchor = 0;  // the anchor's place in the block's text, 1-based
  uint16_t transparency = 0;
  int32_t left = 0;
  uint16_t distances[4] = {};  // left, top, right, bottom
  std::u16string name;
  std::vector<uint8_t> document;
};

// One block's text (its final character left out), objects and frames.
struct HostBlock {
  std::u16string text;
  std::vector<HostObject> objects;
  std::vector<HostFrame> frames;
};

HostBlock ReadBlock(const std::vector<uint8_t>& doc, size_t offset) {
  HostBlock out;
  CBlockReader r;
  r.Parse(doc.data() + offset, doc.data() + doc.size(), kParseNames);
  out.text.assign(r.text, r.TextLength());
  const uint8_t* o = r.Section(kSecObjects);
  const uint8_t* ext = r.Section(kSecObjectExt);
  for (uint32_t i = 0; o && i < r.objectCount; ++i) {
    HostObject h;
    h.kind = LoadU32(o + block_object::kObjectType);
    h.width = static_cast<int16_t>(LoadU16(o + block_object::kWidth));
    h.height = static_cast<int16_t>(LoadU16(o + block_object::kHeight));
    const uint32_t length = LoadU32(o + block_object::kDataLength);
    h.payload.assign(reinterpret_cast<const char*>(o) + block_object::kHeadSize, length);
    if (ext) r.GetName(LoadU16(ext + i * block_object_ext::kSize + block_object_ext::kNameIndex2), h.description);
    out.objects.push_back(h);
    o += block_object::kHeadSize + length;
  }
  const uint8_t* f = r.Section(kSecFrames);
  for (uint32_t i = 0; f && i < r.frameCount; ++i) {
    HostFrame h;
    h.kind = LoadU16(f + block_frame::kKind);
    h.anchor = LoadU16(f + block_frame::kAnchor);
    h.transparency = LoadU16(f + block_frame::kTransparency);
    h.left = static_cast<int32_t>(LoadU32(f + block_frame::kLeft));
    for (size_t k = 0; k < 4; ++k) h.distances[k] = LoadU16(f + block_frame::kWrapDistances + 2 * k);
    r.GetName(LoadU16(f + block_frame::kNameIndex), h.name);
    const uint32_t length = LoadU32(f + block_frame::kDataLength);
    if (h.kind == kKindTextFrame) h.document.assign(f + block_frame::kHeadSize, f + block_frame::kHeadSize + length);
    out.frames.push_back(h);
    f += block_frame::kHeadSize + length;
  }
  return out;
}

// The main story's blocks, then the first section's header and footer blocks by bit.
struct HostStories {
  std::vector<HostBlock> main;
  std::vector<std::pair<uint16_t, HostBlock>> headerFooter;

  std::vector<HostObject> MainObjects() const {
    std::vector<HostObject> out;
    for (const HostBlock& b : main) out.insert(out.end(), b.objects.begin(), b.objects.end());
    return out;
  }
  std::vector<HostFrame> MainFrames() const {
    std::vector<HostFrame> out;
    for (const HostBlock& b : main) out.insert(out.end(), b.frames.begin(), b.frames.end());
    return out;
  }
  const HostBlock* Story(uint16_t bit) const {
    for (const auto& [b, block] : headerFooter)
      if (b == bit) return &block;
    return nullptr;
  }
};

HostStories ReadStories(const std::vector<uint8_t>& doc, HostDocForm form = HostDocForm::kWhole) {
  HostStories out;
  HostDocView view;
  ReadHostDocument(doc.data(), doc.size(), view, kResultBadInput, form);
  for (size_t at : view.blocks) out.main.push_back(ReadBlock(doc, at));
  if (!view.sections.empty()) {
    for (const SectionPart& part : view.sections[0].parts)
      if (part.kind == SectionPartKind::kBlock) out.headerFooter.push_back({part.bit, ReadBlock(doc, part.offset)});
  }
  return out;
}

// A text frame's story: its first block's text, and the kinds of its fields.
std::string FrameText(const HostFrame& f) {
  if (f.document.empty()) return "<no document>";
  const HostStories s = ReadStories(f.document, HostDocForm::kFrame);
  std::string text;
  for (const HostBlock& b : s.main) text += Utf8(b.text);
  return text;
}
std::vector<uint8_t> FrameFieldKinds(const HostFrame& f) {
  std::vector<uint8_t> kinds;
  HostDocView view;
  ReadHostDocument(f.document.data(), f.document.size(), view, kResultBadInput, HostDocForm::kFrame);
  for (size_t at : view.blocks)
    for (const HostField& field : ReadBlockFields(f.document, at).fields) kinds.push_back(field.kind);
  return kinds;
}

const HostFrame* Named(const std::vector<HostFrame>& frames, const std::u16string& name) {
  for (const HostFrame& f : frames)
    if (f.name == name) return &f;
  return nullptr;
}

std::string VmlDocumentXml(const std::string& body) {
  return Document(body, std::string(kVmlDocumentNamespaces) + kVmlDrawingNamespaces);
}

std::string AlternatePict(const std::string& choice, const std::string& fallback) {
  return "<w:r><mc:AlternateContent><mc:Choice Requires=\"v\"><w:pict>" + choice +
         "</w:pict></mc:Choice><mc:Fallback><w:pict>" + fallback + "</w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

TEST(VmlStories, TheChoiceForVmlIsReadItsFallbackIsNotAndACommentKeepsOnlyText) {
  const std::string choice = ImageShape("_x0000_i1026", "width:30pt;height:20pt");
  const std::string fallback = ImageShape("_x0000_i1027", "width:60pt;height:40pt");
  const std::string body = "<w:p>" + AlternatePict(choice, fallback) + "</w:p><w:p>" + RangeStart(0) +
                           "<w:r><w:t>noted</w:t></w:r>" + RangeEnd(0) +
                           "<w:r><w:commentReference w:id=\"0\"/></w:r></w:p>";
  const std::string comment =
      Comment(0, "Reviewer",
              "<w:p><w:r><w:t xml:space=\"preserve\">seen </w:t></w:r>" + AlternatePict(choice, fallback) +
                  PictRun(ImageShape("_x0000_i1028", "width:10pt;height:10pt")) + "<w:r><w:t>too</w:t></w:r></w:p>");
  const std::string commentsXml = CommentsXml(comment);
  const size_t rootEnd = commentsXml.find('>', commentsXml.find("<w:comments"));
  const std::string commentsWithVml = commentsXml.substr(0, rootEnd) + kVmlNamespaces + commentsXml.substr(rootEnd);
  const std::string package =
      Package(VmlDocumentXml(body),
              {{"word/_rels/document.xml.rels",
                Relationships(Relationship("rIdImg", kVmlImageRel, "media/image1.png") +
                              Relationship("rIdC", kCommentsRelType, "comments.xml"))},
               {"word/comments.xml", commentsWithVml},
               {"word/_rels/comments.xml.rels",
                Relationships(Relationship("rIdImg", kVmlImageRel, "media/image1.png"))},
               {"word/media/image1.png", kPng}},
              kPngDefault);
  const ImportResult r = ImportBlock(package);
  ASSERT_EQ(r.code, 0);
  const std::vector<HostObject> objects = ReadStories(r.doc).MainObjects();
  ASSERT_EQ(objects.size(), 1u) << "the Choice's picture alone";
  EXPECT_EQ(objects[0].kind, host_kind::kPicture);
  EXPECT_EQ(objects[0].width, 600) << "30pt: the Choice's size, not the Fallback's";
  EXPECT_EQ(objects[0].height, 400);
  EXPECT_NE(objects[0].payload.find(kPng), std::string::npos);

  const MainNotesAndComments n = ReadNotesAndComments(r.doc);
  ASSERT_EQ(n.comments.size(), 1u);
  EXPECT_EQ(Utf8(n.comments[0].text), "seen too") << "the comment's pictures leave nothing";
}

// 1-based start of each paragraph of a block's text.
std::vector<uint16_t> ParagraphStarts(const std::u16string& text) {
  std::vector<uint16_t> starts = {1};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == host_char::kParagraphEnd) starts.push_back(static_cast<uint16_t>(i + 2));
  return starts;
}

TEST(VmlStories, TextBoxesBecomeTextFramesWithTheirStories) {
  const std::string between = "<w:p><w:r><w:t>ab</w:t></w:r>" +
                              PictRun("<v:rect style=\"width:40pt;height:20pt\"><v:textbox><w:txbxContent><w:p><w:r>"
                                      "<w:t>between</w:t></w:r></w:p></w:txbxContent></v:textbox></v:rect>") +
                              "<w:r><w:t>cd</w:t></w:r></w:p>";
  const ImportResult r =
      ImportBlock(VmlPackage(VmlTextBoxBody() + between + VmlSectionWithFooter(), kPng, OleStorageBytes()));
  ASSERT_EQ(r.code, 0);
  const HostStories s = ReadStories(r.doc);
  ASSERT_EQ(s.main.size(), 1u);
  const HostBlock& body = s.main[0];

  // The shape of the text-box type placed by the character: a text frame that stands in
  // the line as its object character, holding its text and its picture.
  ASSERT_EQ(body.objects.size(), 1u);
  EXPECT_EQ(body.objects[0].kind, host_kind::kTextFrame);
  EXPECT_EQ(std::count(body.text.begin(), body.text.end(), host_char::kObject), 1);
  // The anchor character an inline text box writes at once gives way to the frame: no
  // U+FDD0 is left in the text, nor anything else of the box.
  EXPECT_EQ(std::count(body.text.begin(), body.text.end(), host_char::kPending), 0) << Utf8(body.text);
  EXPECT_NE(body.text.find(u"abcd"), std::u16string::npos) << Utf8(body.text);

  const std::vector<uint16_t> starts = ParagraphStarts(body.text);
  ASSERT_GE(starts.size(), 4u) << Utf8(body.text);
  struct Want {
    const char* name;
    std::u16string frameName;
    const char* text;
    size_t paragraph;  // 0-based: the frame is anchored at its start
  };
  const Want wants[] = {
      {"a v:textbox straight in w:pict is a text frame of its own", u"tb2", "top level", 1},
      {"an inline rectangle's text box floats as a frame of its paragraph", u"", "inline box", 2},
      {"an inline text box between two runs", u"", "between", 3},
  };
  ASSERT_EQ(body.frames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const Want& w = wants[i];
    SCOPED_TRACE(w.name);
    const HostFrame& f = body.frames[i];
    EXPECT_EQ(f.name, w.frameName);
    EXPECT_EQ(f.kind, kKindTextFrame);
    EXPECT_EQ(FrameText(f), w.text);
    EXPECT_EQ(f.anchor, starts[w.paragraph]);
  }
}

TEST(VmlStories, AFooterTextBoxKeepsItsPageNumber) {
  const ImportResult r = ImportBlock(VmlPackage(VmlTextBoxBody() + VmlSectionWithFooter(), kPng, OleStorageBytes()));
  ASSERT_EQ(r.code, 0);
  const HostStories s = ReadStories(r.doc);
  const HostBlock* footer = s.Story(section_record::kDefaultFooterBlock);
  ASSERT_NE(footer, nullptr);
  ASSERT_EQ(footer->frames.size(), 1u);
  const HostFrame& f = footer->frames[0];
  EXPECT_EQ(f.kind, kKindTextFrame);
  EXPECT_EQ(Utf8(f.name), "Frame1");
  EXPECT_EQ(f.transparency, 255) << "v:fill opacity 0";
  EXPECT_EQ(FrameFieldKinds(f), std::vector<uint8_t>{host_field_kind::kPageNumber})
      << "PAGE in a footer's text box is the page number, as in the footer's own text";
  EXPECT_TRUE(Named(s.MainFrames(), u"Frame1") == nullptr) << "nothing of it in the main story";
}

TEST(VmlStories, ANegativeWrapDistanceIsNoDistance) {
  // Written so by other producers: a distance of -1 twip must not read back as 65535, and
  // the frame must stay where a distance of 0 puts it.
  const auto frameWith = [](const std::string& side) {
    const std::string body =
        "<w:p>" +
        PictRun("<v:rect style=\"position:absolute;margin-left:20pt;margin-top:0;width:11.2pt;height:23pt;"
                "mso-wrap-distance-left:" + side + ";mso-wrap-distance-right:" + side + ";mso-wrap-distance-top:1pt\">"
                "<v:textbox><w:txbxContent><w:p><w:r><w:t>1</w:t></w:r></w:p></w:txbxContent></v:textbox></v:rect>") +
        "</w:p>";
    const ImportResult r = ImportBlock(VmlPackage(body + VmlSectionWithFooter(), kPng, OleStorageBytes()));
    EXPECT_EQ(r.code, 0);
    const std::vector<HostFrame> frames = ReadStories(r.doc).MainFrames();
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? HostFrame{} : frames[0];
  };
  const HostFrame negative = frameWith("-0.05pt");
  const HostFrame none = frameWith("0pt");
  EXPECT_EQ(negative.distances[0], 0);
  EXPECT_EQ(negative.distances[1], 20);
  EXPECT_EQ(negative.distances[2], 0);
  EXPECT_EQ(negative.left, none.left);
}

TEST(VmlStories, ATextBoxOfAShapeTypeMakesItsShapesTextFrames) {
  const std::string type =
      "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
      "<v:textbox><w:txbxContent><w:p><w:r><w:t>from the type</w:t></w:r></w:p></w:txbxContent></v:textbox>"
      "</v:shapetype>";
  const auto shape = [](const std::string& id) {
    return "<v:shape id=\"" + id + "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:10pt;"
           "margin-top:10pt;width:100pt;height:40pt\"/>";
  };
  const ImportResult r =
      ImportBlock(VmlPackage("<w:p>" + PictRun(type + shape("Typed")) + "<w:r><w:t>x</w:t></w:r></w:p><w:p>" +
                                 PictRun(shape("Typed again")) + "<w:r><w:t>y</w:t></w:r></w:p>",
                             kPng, OleStorageBytes()));
  ASSERT_EQ(r.code, 0);
  const HostStories s = ReadStories(r.doc);
  const std::vector<HostFrame> frames = s.MainFrames();
  for (const std::u16string name : {u"Typed", u"Typed again"}) {
    const HostFrame* f = Named(frames, name);
    ASSERT_NE(f, nullptr) << Utf8(name);
    EXPECT_EQ(f->kind, kKindTextFrame) << Utf8(name);
    EXPECT_EQ(FrameText(*f), "from the type") << Utf8(name);
  }
  EXPECT_TRUE(s.MainObjects().empty()) << "the shape's object is no record of its own";
}

TEST(VmlStories, SignatureLinesInTheMainTextAndInAHeader) {
  const std::string header = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:hdr xmlns:w=\"") + kWordNs +
                             "\"" + kVmlNamespaces + ">" + SignatureLineShape("_x0000_i1031") + "</w:hdr>";
  const std::string body = SignatureLineShape("_x0000_i1030") +
                           "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHdr\"/></w:sectPr>";
  const std::string package = Package(
      VmlDocumentXml(body),
      {{"word/_rels/document.xml.rels",
        Relationships(Relationship("rIdImg", kVmlImageRel, "media/image1.png") +
                      Relationship("rIdHdr", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header",
                                   "header1.xml"))},
       {"word/header1.xml", header},
       {"word/_rels/header1.xml.rels", Relationships(Relationship("rIdImg", kVmlImageRel, "media/image1.png"))},
       {"word/media/image1.png", kPng}},
      kPngDefault);
  const ImportResult r = ImportBlock(package);
  ASSERT_EQ(r.code, 0);
  const HostStories s = ReadStories(r.doc);

  const std::vector<HostObject> main = s.MainObjects();
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].kind, host_kind::kSignatureLine);
  EXPECT_EQ(Utf8(main[0].description), "A. Signer\tDirector\t\ta@example.com\t\t")
      << "signer, title, additional XML, e-mail, each closed by a TAB, and one more";
  EXPECT_EQ(main[0].width, 3840);
  EXPECT_EQ(main[0].height, 1920);

  const HostBlock* head = s.Story(section_record::kDefaultHeaderBlock);
  ASSERT_NE(head, nullptr);
  ASSERT_EQ(head->objects.size(), 1u);
  const HostObject& h = head->objects[0];
  EXPECT_EQ(h.kind, host_kind::kPicture) << "a header's line is a picture of its size";
  EXPECT_TRUE(h.description.empty());
  EXPECT_EQ(h.width, 3840);
  EXPECT_EQ(h.payload.find(kPng), std::string::npos) << "an empty picture, not the line's own";
  ASSERT_GT(h.payload.size(), picture_record::kFileType + 4);
  EXPECT_EQ(h.payload.substr(picture_record::kFileType, 3), "wmf");
}

}  // namespace
}  // namespace zvtest
