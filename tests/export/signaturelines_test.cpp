// Signature lines as VML picture shapes: the signer fields from the TAB-separated
// description, the random line id, the placeholder picture, placement and wrapping.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "foundation/signatureimage.h"
#include "platform/crypto.h"
#include "tests/export/objectfixtures.h"
#include "tests/export/hostroundtrip.h"
#include "tests/export/objectwriting.h"
#include "tests/import/vmlpackages.h"
#include "tests/platform/pngfixtures.h"

namespace {

using efx::All;
using efx::Attr;
using efx::Bytes;
using efx::Package;
using qo::dom::Node;

constexpr u16 kSignatureKind = 0x8018;
// "{8-4-4-4-12}" in upper-case hexadecimal digits.
bool IsGuidText(const std::string& s) {
  const std::string form = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (s.size() != form.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool hex = (s[i] >= '0' && s[i] <= '9') || (s[i] >= 'A' && s[i] <= 'F');
    if (form[i] == 'X' ? !hex : s[i] != form[i]) return false;
  }
  return true;
}

// The style with its z-index value masked: the counter is the export's.
std::string MaskZIndex(std::string style) {
  const std::string key = "z-index:";
  const size_t at = style.find(key);
  if (at == std::string::npos) return style;
  const size_t end = style.find(';', at);
  return style.replace(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size(), "*");
}

// "qualified=value" of every attribute, in document order.
std::vector<std::string> Attributes(const Node& n) {
  std::vector<std::string> out;
  for (const auto& a : n.attributes) out.push_back(efx::Utf8(a.qualifiedName) + "=" + efx::Utf8(a.value));
  return out;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

// The document part's one element of that name.
const Node& Only(const Node& doc, const std::u16string& name) {
  static const Node none(qo::dom::NodeType::kElement);
  const auto all = All(doc, name);
  EXPECT_EQ(all.size(), 1u) << efx::Utf8(name);
  return all.empty() ? none : *all[0];
}

owx::Record Line(u32 anchorKind = qo::anchor_kind::kCharacter) {
  return {.kind = qo::record_kind::kSignatureLine, .hostKind = kSignatureKind, .anchorKind = anchorKind,
          .position = anchorKind == qo::anchor_kind::kCharacter ? 0u : 1u};
}

// One signature line in the main text, its description interned as the collection does.
owx::Written WriteLine(const owx::Record& r, const std::u16string& description = u"") {
  ofx::ObjectBlock b;
  b.text = u"\x01" u"ab";
  b.objects = owx::PictureObjects(1);
  return owx::ExportWithRecords(ofx::DocWith(b), [&](qo::CExport& e) {
    owx::File(e, qo::kObjectListMain, r);
    qo::ObjectList& list = r.anchorKind == qo::anchor_kind::kCharacter ? e.characterObjects[qo::kObjectListMain]
                                                                       : e.paragraphObjects[qo::kObjectListMain];
    list.back()->descrId = e.objectDescriptions.Intern(description);
  });
}

TEST(SignatureLines, SplitAtTabs) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> fields;
  };
  const Case cases[] = {
      {u"", {u"", u"", u"", u""}},
      {u"a", {u"a", u"", u"", u""}},
      {u"a\t", {u"a", u"", u"", u""}},  // a closing TAB adds no empty piece
      {u"a\t\tb", {u"a", u"", u"b", u""}},
      {u"Jane Roe\tDirector", {u"Jane Roe", u"Director", u"", u""}},
      {u"\ta", {u"", u"a", u"", u""}},
      {u"1\t2\t3\t4\t5", {u"1", u"2", u"3", u"4", u"5"}},  // more than four are kept
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> fields = {u"left over"};
    qo::SplitAtTabs(c.text, fields);
    EXPECT_EQ(fields, c.fields) << efx::Utf8(c.text);
  }
}

TEST(SignatureLines, SignerFieldsComeFromTheDescription) {
  struct Case {
    const char* name;
    std::u16string description;
    const char* signer;  // suggestedsigner, suggestedsigner2, suggestedsigneremail, addlxml
  };
  const Case cases[] = {
      {"no description", u"", "|||"},
      {"signer and title", u"Jane Roe\tDirector", "Jane Roe|Director||"},
      {"all four: the e-mail is the fourth, the XML the third", u"Jane\tCEO\t<x/>\tjane@example.org",
       "Jane|CEO|jane@example.org|<x/>"},
  };
  for (const Case& c : cases) {
    const owx::Written w = WriteLine(Line(), c.description);
    ASSERT_EQ(w.code, 0u) << c.name;
    auto doc = Package(w.package).Dom("word/document.xml");
    ASSERT_TRUE(doc) << c.name;
    const Node& line = Only(*doc, u"o:signatureline");
    EXPECT_EQ(Attr(line, u"o:suggestedsigner") + "|" + Attr(line, u"o:suggestedsigner2") + "|" +
                  Attr(line, u"o:suggestedsigneremail") + "|" + Attr(line, u"addlxml"),
              c.signer)
        << c.name;
  }
}

TEST(SignatureLines, ShapeLocksAndSignatureLineInTheirOrder) {
  const owx::Written w = WriteLine(Line(), u"Jane\tCEO");
  ASSERT_EQ(w.code, 0u);
  const Package p(w.package);
  auto doc = p.Dom("word/document.xml");
  ASSERT_TRUE(doc);

  const Node& shape = Only(*doc, u"v:shape");
  EXPECT_EQ(Attr(shape, u"type"), "#_x0000_t75");
  EXPECT_EQ(Attr(shape, u"id"), "_zv_id_1_");
  ASSERT_EQ(shape.parent ? efx::Utf8(shape.parent->qualifiedName) : "", "w:pict");
  EXPECT_TRUE(All(shape, u"w10:wrap").empty()) << "an inline line does not wrap";

  const Node& image = Only(shape, u"v:imagedata");
  EXPECT_EQ(Attr(image, u"o:title"), "");
  EXPECT_EQ(owx::Target(p, "word/document.xml", Attr(image, u"r:id")), "media/image0001.png");

  EXPECT_EQ(Joined(Attributes(Only(shape, u"o:lock"))),
            "v:ext=edit ungrouping=t rotation=t cropping=t verticies=t text=t grouping=t");

  std::vector<std::string> line = Attributes(Only(shape, u"o:signatureline"));
  ASSERT_EQ(line.size(), 9u) << Joined(line);
  EXPECT_TRUE(line[2].rfind("id=", 0) == 0 && IsGuidText(line[2].substr(3))) << line[2];
  line[2] = "id=*";
  EXPECT_EQ(Joined(line),
            "v:ext=edit issignatureline=t id=* provid={00000000-0000-0000-0000-000000000000} showsigndate=t "
            "o:suggestedsigner=Jane o:suggestedsigner2=CEO o:suggestedsigneremail= addlxml=");
}

// A host document with one signature line in the main text; bit 0 of flags: without
// its own picture.
Bytes HostDocWithLine(u16 signatureFlag) {
  ofx::CharObject line;
  line.kind = kSignatureKind;
  line.payload = fx::PictureRecord(ofx::PngBytes());
  line.signatureFlag = signatureFlag;
  line.descrIndex = 1;
  ofx::ObjectBlock b;
  b.text = u"\x01" u"signed";
  b.objects = {line};
  b.names = {u"Jane Roe\tDirector"};
  const Bytes doc = ofx::DocWith(b);
  efx::ExpectValidHostDocument(doc);
  return doc;
}

TEST(SignatureLines, EachExportGivesTheLineANewIdUnderTheSameProvider) {
  const Bytes doc = HostDocWithLine(0);
  std::vector<std::string> ids, providers;
  for (int k = 0; k < 2; ++k) {
    const efx::Exported out = efx::ExportToMemory(doc);
    ASSERT_EQ(out.code, 0u);
    auto part = Package(out.package).Dom("word/document.xml");
    ASSERT_TRUE(part);
    const Node& line = Only(*part, u"o:signatureline");
    ids.push_back(Attr(line, u"id"));
    providers.push_back(Attr(line, u"provid"));
    EXPECT_TRUE(IsGuidText(ids.back())) << ids.back();
    EXPECT_EQ(Attr(line, u"o:suggestedsigner"), "Jane Roe");
    EXPECT_EQ(Attr(line, u"o:suggestedsigner2"), "Director");
  }
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_EQ(providers[0], "{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(providers[1], providers[0]);
}

TEST(SignatureLines, ALineWithoutItsOwnPicturePointsAtThePlaceholder) {
  struct Case {
    const char* name;
    u16 signatureFlag;
    size_t size;
  };
  const Case cases[] = {
      {"its own picture", 0, ofx::PngBytes().size()},
      {"no picture of its own", 1, qo::kSignatureImageSize},
  };
  for (const Case& c : cases) {
    const efx::Exported out = efx::ExportToMemory(HostDocWithLine(c.signatureFlag));
    ASSERT_EQ(out.code, 0u) << c.name;
    const Package p(out.package);
    auto doc = p.Dom("word/document.xml");
    ASSERT_TRUE(doc) << c.name;
    const std::string target = owx::Target(p, "word/document.xml", Attr(Only(*doc, u"v:imagedata"), u"r:id"));
    ASSERT_EQ(target.rfind("media/", 0), 0u) << c.name << ": " << target;
    const std::string bytes = p.Text("word/" + target);
    EXPECT_EQ(bytes.size(), c.size) << c.name;
    if (c.signatureFlag) {
      const auto image = qo::SignatureImage();
      EXPECT_EQ(bytes, std::string(image.begin(), image.end())) << c.name;
    }
  }
}

TEST(SignatureLines, AnchoredLinesWrapAndPageLinesArePlacedOnThePage) {
  constexpr u32 kChar = qo::anchor_kind::kCharacter, kPara = qo::anchor_kind::kParagraph,
                kPage = qo::anchor_kind::kPage;
  struct Case {
    const char* name;
    u32 anchorKind;
    u16 wrap;
    const char* wrapType;
    const char* style;  // z-index masked: its counter is the export's
  };
  // 1440 x 720 twips at 50 %, left 1000 and top 2000, distances 100 left and 40 top.
  const Case cases[] = {
      {"a page line, top and bottom: the distances are not added", kPage, 2, "topAndBottom",
       "width:36pt;height:18pt;position:absolute;margin-left:50pt;margin-top:100pt;z-index:*;"
       "mso-wrap-distance-top:25400;mso-wrap-distance-right:0;mso-wrap-distance-left:63500;"
       "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;"},
      {"a page line, square", kPage, 3, "square", nullptr},
      {"a paragraph line adds its distances; any other wrap", kPara, 1, "none",
       "width:36pt;height:18pt;position:absolute;margin-left:55pt;margin-top:102pt;z-index:*;"
       "mso-wrap-distance-top:25400;mso-wrap-distance-right:0;mso-wrap-distance-left:63500;"},
      {"an inline line: its size alone, no wrap", kChar, 2, "<none>", "width:36pt;height:18pt;"},
  };
  for (const Case& c : cases) {
    owx::Record r = Line(c.anchorKind);
    r.wrap = c.wrap;
    r.scaleX = r.scaleY = 50;
    r.left = 1000;
    r.top = 2000;
    r.dist[0] = 100;
    r.dist[1] = 40;
    const owx::Written w = WriteLine(r);
    ASSERT_EQ(w.code, 0u) << c.name;
    auto doc = Package(w.package).Dom("word/document.xml");
    ASSERT_TRUE(doc) << c.name;
    const Node& shape = Only(*doc, u"v:shape");
    const auto wraps = All(shape, u"w10:wrap");
    EXPECT_EQ(wraps.empty() ? "<none>" : Attr(*wraps[0], u"type"), c.wrapType) << c.name;
    if (!c.style) continue;
    EXPECT_EQ(MaskZIndex(Attr(shape, u"style")), c.style) << c.name;
  }
}

// A header whose item is a signature line, and one in the main text: each resolves its
// picture in its own part, and the package holds the picture shape type once.
TEST(SignatureLines, AHeaderLineAndABodyLineShareOneShapeType) {
  ofx::Item item;
  item.kind = kSignatureKind;
  item.wrap = 2;
  item.data = fx::PictureRecord(ofx::PngBytes());
  item.description = u"Head Signer\tClerk";
  ofx::CharObject body;
  body.kind = kSignatureKind;
  body.payload = fx::PictureRecord(ofx::PngBytes());
  ofx::ObjectDoc d;
  d.blocks = {ofx::MakeObjectBlock({u"\x01" u"b", {body}, true, {}, {}})};
  ofx::AddStory(d.sections[0], ofx::story_bit::kDefaultHeader, sfx::Story(u"h"), {item});
  const Bytes doc = ofx::MakeObjectDoc(d);
  efx::ExpectValidHostDocument(doc);
  const efx::Exported out = efx::ExportToMemory(doc);
  ASSERT_EQ(out.code, 0u);
  const Package p(out.package);

  struct Want {
    const char* part;
    const char* signer;
    const char* wrap;
    size_t shapeTypes;  // the header is written first
  };
  const Want wants[] = {
      {"word/header0001.xml", "Head Signer|Clerk", "topAndBottom", 1},
      {"word/document.xml", "|", "<none>", 0},
  };
  for (const Want& want : wants) {
    auto part = p.Dom(want.part);
    ASSERT_TRUE(part) << want.part;
    EXPECT_EQ(All(*part, u"v:shapetype").size(), want.shapeTypes) << want.part;
    const Node& shape = Only(*part, u"v:shape");
    const Node& line = Only(shape, u"o:signatureline");
    EXPECT_EQ(Attr(line, u"o:suggestedsigner") + "|" + Attr(line, u"o:suggestedsigner2"), want.signer) << want.part;
    const auto wraps = All(shape, u"w10:wrap");
    EXPECT_EQ(wraps.empty() ? "<none>" : Attr(*wraps[0], u"type"), want.wrap) << want.part;
    const std::string target = owx::Target(p, want.part, Attr(Only(shape, u"v:imagedata"), u"r:id"));
    EXPECT_EQ(p.Text("word/" + target).size(), ofx::PngBytes().size()) << want.part << ": " << target;
  }
}

// A line another program wrote, in either form, is read as its head (its picture is
// not its own) and comes back as a VML line over the placeholder, its signer intact.
TEST(SignatureLines, ALineReadFromEitherFormComesBackAsVml) {
  struct Case {
    const char* name;
    std::string body;
    const char* signer;  // suggestedsigner, suggestedsigner2, suggestedsigneremail, addlxml
  };
  const Case cases[] = {
      {"o:signatureline", zvtest::SignatureLineShape("_x0000_i1030"), "A. Signer|Director|a@example.com|"},
      {"a15:signatureLine", zvtest::DrawingSignatureLine(), "B. Signer|Clerk|b@example.com|<x/>"},
  };
  const std::string png(reinterpret_cast<const char*>(zvtest::kPng_3X2_rgb8), sizeof zvtest::kPng_3X2_rgb8);
  for (const Case& c : cases) {
    std::string why;
    const Bytes out = efx::ExportPackageWithTool(zvtest::VmlPackage(c.body, png, "unused"), &why);
    ASSERT_FALSE(out.empty()) << c.name << ": " << why;
    const Package p(out);
    auto doc = p.Dom("word/document.xml");
    ASSERT_TRUE(doc) << c.name;
    EXPECT_TRUE(All(*doc, u"w:drawing").empty()) << c.name;
    const Node& line = Only(*doc, u"o:signatureline");
    EXPECT_EQ(Attr(line, u"o:suggestedsigner") + "|" + Attr(line, u"o:suggestedsigner2") + "|" +
                  Attr(line, u"o:suggestedsigneremail") + "|" + Attr(line, u"addlxml"),
              c.signer)
        << c.name;
    const std::string target = owx::Target(p, "word/document.xml", Attr(Only(*doc, u"v:imagedata"), u"r:id"));
    EXPECT_EQ(p.Text("word/" + target).size(), qo::kSignatureImageSize) << c.name << ": " << target;
  }
}

long Broken(void*, size_t, unsigned) {
  errno = EIO;
  return -1;
}

TEST(SignatureLines, NoRandomIdEndsTheExport) {
  const Bytes doc = HostDocWithLine(0);
  SetRandomSourceForTesting(&Broken);
  const efx::Exported out = efx::ExportToMemory(doc);
  SetRandomSourceForTesting(nullptr);
  EXPECT_EQ(out.code, 9u);
  EXPECT_EQ(efx::ExportToMemory(doc).code, 0u);
}

}  // namespace
