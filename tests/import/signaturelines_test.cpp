// Signature lines: o:signatureline and a15:signatureLine make the current item and its
// object a signature line with one description text; outside the main text only an
// empty picture of the object's size is asked for. Through the import, a picture's
// signature-line extension becomes a record of that kind, with its picture only when
// this filter's own export wrote the document.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/signatureimage.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/objectrecord.h"
#include "hostdoc/objects.h"
#include "hostdoc/records.h"
#include "hostdoc/story.h"
#include "import/import.h"
#include "platform/bytes.h"
#include "tests/import/importfixture.h"
#include "tests/import/linkfixture.h"
#include "tests/import/packages.h"
#include "tests/import/vmlfragment.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using namespace qo;

const std::u16string kOfficeNs = u"urn:schemas-microsoft-com:office:office";
const std::u16string kA15Ns = u"http://schemas.microsoft.com/office/drawing/2012/main";

// The unprefixed v:ext and the x prefix are there for the cases: attributes may be given bare, in
// the office prefix or in a foreign namespace, and the reader has to tell them apart.
std::u16string VmlLine(const std::u16string& attributes) {
  return u"<o:signatureline xmlns:o=\"" + kOfficeNs + u"\" xmlns:v=\"urn:schemas-microsoft-com:vml\"" +
         u" xmlns:x=\"urn:other\" v:ext=\"edit\" " + attributes + u"/>";
}
std::u16string DrawingLine(const std::u16string& attributes) {
  return u"<a15:signatureLine xmlns:a15=\"" + kA15Ns + u"\" xmlns:x=\"urn:other\" " + attributes + u"/>";
}

// An import with a picture item current, in the story of the given kind.
struct CurrentPicture {
  // The import is given the address of this cell, so the cell is declared before it and lives as
  // long.
  uint64_t cell = 1800;
  CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  std::shared_ptr<CFIShape> item = std::make_shared<CFIShape>();

  // The story kind is set on both the item and the import, so the two agree whichever one the
  // reader asks. Item and object start as plain pictures, which makes an unchanged kind
  // recognisable.
  explicit CurrentPicture(u32 storyKind = kStoryMain) {
    item->level = 1;
    item->storyKind = storyKind;
    item->hostKind = host_kind::kPicture;
    item->object = std::make_shared<CObject>();
    item->object->hostKind = host_kind::kPicture;
    imp.storyKind = storyKind;
    // The import gets plain pointers here; the item and its object stay owned by this struct, so a
    // test that resets or moves the object must also deal with currentObject.
    imp.currentShape = item.get();
    imp.currentObject = item->object.get();
  }
  void Read(const std::u16string& xml) {
    EXPECT_EQ(ParseFragment(imp, xml, [](CImport& i) { i.ReadSignatureLine(); }), S_OK);
  }
  std::u16string Description(u32 id) const {
    // Id 0 stands for no description and is not looked up.
    return id ? std::u16string(imp.assembly.objectDescriptions.GetString(id)) : std::u16string();
  }
};

// A description is always signer, title, additional markup and e-mail, each followed by a tab,
// then one more tab. Missing texts leave their place empty, so a line without any text still has
// five tabs. In a story other than the main one the kind stays picture, no description is made and
// only the empty-picture flag is set.
TEST(SignatureLine, AttributesMakeTheKindAndTheDescription) {
  constexpr u32 kLine = host_kind::kSignatureLine;
  constexpr u32 kPicture = host_kind::kPicture;
  const std::u16string texts =
      u"o:suggestedsigner=\"A\" o:suggestedsigner2=\"B\" o:suggestedsigneremail=\"E\"";
  const std::u16string drawingTexts = u"suggestedSigner=\"A\" suggestedSigner2=\"B\" suggestedSignerEmail=\"E\"";
  struct Case {
    const char* name;
    std::u16string xml;
    u32 storyKind;
    u32 kind;  // of item and object
    std::u16string description;
    bool emptyPicture;
  };
  // The two forms differ in what counts as no. VML needs issignatureline to be present and takes
  // only "f" and "false" as false, so "0" makes a signature line. The a15 form also needs its
  // attribute, but takes "0" and "false" as false and a value it cannot parse, such as "yes", as
  // true.
  const Case cases[] = {
      {"VML signer, title and e-mail", VmlLine(u"issignatureline=\"t\" " + texts), kStoryMain, kLine,
       u"A\tB\t\tE\t\t", false},
      {"VML additional markup comes before the e-mail",
       VmlLine(u"issignatureline=\"t\" " + texts + u" o:addlxml=\"X\""), kStoryMain, kLine, u"A\tB\tX\tE\t\t", false},
      {"VML attributes in the office prefix", VmlLine(u"o:issignatureline=\"true\" o:suggestedsigner=\"A\""),
       kStoryMain, kLine, u"A\t\t\t\t\t", false},
      {"VML without issignatureline: the picture stays", VmlLine(texts), kStoryMain, kPicture, u"", false},
      {"VML false", VmlLine(u"issignatureline=\"false\" " + texts), kStoryMain, kPicture, u"", false},
      {"VML f", VmlLine(u"issignatureline=\"f\" " + texts), kStoryMain, kPicture, u"", false},
      {"VML reads only f and false as false", VmlLine(u"issignatureline=\"0\""), kStoryMain, kLine, u"\t\t\t\t\t",
       false},
      {"VML texts in another namespace are not read",
       VmlLine(u"issignatureline=\"t\" x:suggestedsigner=\"Z\" o:suggestedsigner=\"A\""), kStoryMain, kLine,
       u"A\t\t\t\t\t", false},
      {"VML in a header: an empty picture, no kind", VmlLine(u"issignatureline=\"t\" " + texts),
       kStoryHeaderFooter, kPicture, u"", true},
      {"VML in a header without issignatureline: nothing", VmlLine(texts), kStoryHeaderFooter, kPicture, u"",
       false},
      {"VML false in a header: nothing", VmlLine(u"issignatureline=\"f\""), kStoryHeaderFooter, kPicture, u"",
       false},
      {"VML in a text box's story", VmlLine(u"issignatureline=\"t\""), kStoryTextBoxMain, kPicture, u"", true},
      {"a15 texts", DrawingLine(u"isSignatureLine=\"1\" " + drawingTexts + u" addlXml=\"X\""), kStoryMain, kLine,
       u"A\tB\tX\tE\t\t", false},
      {"a15 true", DrawingLine(u"isSignatureLine=\"true\""), kStoryMain, kLine, u"\t\t\t\t\t", false},
      {"a15 0", DrawingLine(u"isSignatureLine=\"0\" " + drawingTexts), kStoryMain, kPicture, u"", false},
      {"a15 false", DrawingLine(u"isSignatureLine=\"false\""), kStoryMain, kPicture, u"", false},
      {"a15 a value that does not parse is true", DrawingLine(u"isSignatureLine=\"yes\""), kStoryMain, kLine,
       u"\t\t\t\t\t", false},
      {"a15 without isSignatureLine: nothing", DrawingLine(drawingTexts), kStoryMain, kPicture, u"", false},
      {"a15 takes only its own spelling",
       DrawingLine(u"isSignatureLine=\"1\" suggestedsigner=\"Z\" suggestedSigner=\"A\""), kStoryMain, kLine,
       u"A\t\t\t\t\t", false},
      {"a15 in a header", DrawingLine(u"isSignatureLine=\"1\""), kStoryHeaderFooter, kPicture, u"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new import for each case starts with no descriptions, so no text or id carries over from
    // the case before.
    CurrentPicture t(c.storyKind);
    t.Read(c.xml);
    EXPECT_EQ(t.item->hostKind, c.kind);
    EXPECT_EQ(t.item->object->hostKind, c.kind);
    EXPECT_EQ(Shown(t.Description(t.item->descrId)), Shown(c.description));
    EXPECT_EQ(t.item->object->descrId, t.item->descrId) << "the object names the same description";
    // The flag belongs to the object alone, and in these cases it goes with a signature line
    // outside the main text; a line that says false there must leave it clear.
    EXPECT_EQ((t.item->object->flags & object_flag::kEmptyMetafile) != 0, c.emptyPicture);
  }
}

TEST(SignatureLine, ThePictureAlreadyTakenGetsTheKind) {
  // v:imagedata before o:signatureline: the object is the item's copy, none is current.
  CurrentPicture t;
  // The move leaves item->object null, so the reader can reach the object only through objectCopy.
  t.item->objectCopy = std::move(t.item->object);
  // Without this the pointer would still lead to the moved object, and the test would pass by the
  // ordinary route.
  t.imp.currentObject = nullptr;
  t.Read(VmlLine(u"issignatureline=\"t\" o:suggestedsigner=\"A\""));
  EXPECT_EQ(t.item->hostKind, host_kind::kSignatureLine);
  EXPECT_EQ(t.item->objectCopy->hostKind, host_kind::kSignatureLine);
  EXPECT_EQ(t.item->objectCopy->descrId, t.item->descrId);

  // The empty-picture flag must reach the copy in the same way as the kind does.
  CurrentPicture header(kStoryHeaderFooter);
  header.item->objectCopy = std::move(header.item->object);
  header.imp.currentObject = nullptr;
  header.Read(VmlLine(u"issignatureline=\"t\""));
  EXPECT_TRUE(header.item->objectCopy->flags & object_flag::kEmptyMetafile);
}

TEST(SignatureLine, WithoutAnObjectOnlyTheItemChanges) {
  CurrentPicture t;
  t.item->object.reset();
  // The reset has just destroyed the object, so the import's plain pointer to it must go before
  // anything is read.
  t.imp.currentObject = nullptr;
  t.Read(VmlLine(u"issignatureline=\"t\" o:suggestedsigner=\"A\""));
  EXPECT_EQ(t.item->hostKind, host_kind::kSignatureLine);
  EXPECT_EQ(t.Description(t.item->descrId), u"A\t\t\t\t\t");

  CurrentPicture none;
  none.imp.currentShape = nullptr;
  none.Read(VmlLine(u"issignatureline=\"t\" o:suggestedsigner=\"A\""));
  EXPECT_EQ(none.item->hostKind, host_kind::kPicture) << "without a current item nothing happens";
  // Find gives 0 for a text that is not in the table: without an item the description is not even
  // stored.
  EXPECT_EQ(none.imp.assembly.objectDescriptions.Find(u"A\t\t\t\t\t"), 0u);
}

// The extension's reader as the root handler: each parse is one a15:signatureLine (or
// another element) read for the current item.
u32 ReadExtension(CImport& imp, CFIShape& item, const std::u16string& xml) {
  // One import serves several items in turn, so both pointers are set anew for each call. An item
  // without an object makes currentObject null.
  imp.currentShape = &item;
  imp.currentObject = item.object.get();
  imp.CreateCaptureWriter();
  // Making the extension's reader the root handler means the fragment's outer element is judged by
  // its own name and namespace, with no a:ext around it.
  imp.BeginParse(import_pass::kStory, SaxReadingCore::AsChildHandler(&CImport::OnSignatureLineExtension));
  imp.ParseWithSaxReader(xml);
  // The id doubles as the sign that something was read: it stays 0 when the element was skipped.
  return item.descrId;
}

TEST(SignatureLine, TheExtensionReadsOnlyA15SignatureLine) {
  // The attributes are the same in every case, so only the element's name and namespace can decide
  // the result.
  const std::u16string attributes = u"isSignatureLine=\"1\" suggestedSigner=\"A\"";
  struct Case {
    const char* name;
    std::u16string xml;
    bool read;
  };
  const Case cases[] = {
      {"a15:signatureLine", DrawingLine(attributes), true},
      {"another a15 element", u"<a15:signatureLines xmlns:a15=\"" + kA15Ns + u"\" " + attributes + u"/>", false},
      {"the VML spelling in the a15 namespace", u"<a15:signatureline xmlns:a15=\"" + kA15Ns + u"\" " + attributes + u"/>",
       false},
      {"another namespace", u"<x:signatureLine xmlns:x=\"urn:other\" " + attributes + u"/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentPicture t;
    EXPECT_EQ(ReadExtension(t.imp, *t.item, c.xml) != 0, c.read);
    EXPECT_EQ(t.item->hostKind, c.read ? host_kind::kSignatureLine : host_kind::kPicture);
  }
}

// All three reads go through one import, because the ids belong to its table of descriptions. The
// second item has to get the id of the first even though its text was already stored, and so does
// its object.
TEST(SignatureLine, EqualTextsShareOneDescription) {
  CurrentPicture t;
  auto second = std::make_shared<CFIShape>();
  second->object = std::make_shared<CObject>();
  // This item has no object, so its description can go on the item alone.
  auto third = std::make_shared<CFIShape>();
  const u32 first = ReadExtension(t.imp, *t.item, DrawingLine(u"isSignatureLine=\"1\" suggestedSigner=\"A\""));
  EXPECT_NE(first, 0u);
  EXPECT_EQ(ReadExtension(t.imp, *second, DrawingLine(u"isSignatureLine=\"1\" suggestedSigner=\"A\"")), first);
  EXPECT_EQ(second->object->descrId, first);
  EXPECT_NE(ReadExtension(t.imp, *third, DrawingLine(u"isSignatureLine=\"1\" suggestedSigner=\"B\"")), first);
}

// ---- through the import: the extension of a DrawingML picture

const char* const kSignatureGuid = "{F385189D-CB6C-4498-A905-10932F83BE7A}";
const char* const kImageRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
// A PNG signature followed by plain text, not a picture that could be decoded. The import test
// compares these bytes with the record's payload.
const std::string kPngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "signature picture";

// The a15 prefix is not declared here: SignaturePackage puts it on the document element. The GUID
// is a parameter so that a case can give an extension with the same content under another
// identifier.
std::string Extension(const std::string& attributes, const char* guid = kSignatureGuid) {
  return std::string("<a:extLst><a:ext uri=\"") + guid + "\"><a15:signatureLine " + attributes +
         "/></a:ext></a:extLst>";
}

// An inline picture of 1440 x 720 twips; the extension list goes under pic:cNvPicPr or
// under a:blip.
std::string InlinePicture(const std::string& picProps, const std::string& blipChildren = "") {
  // One twip is 635 EMU, so 914400 x 457200 EMU is 1440 x 720 twips. The size stands both in
  // wp:extent and in the shape's transform, and rIdImg must match the relationship that
  // SignaturePackage writes.
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"5\" name=\"Sig\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
         "<pic:nvPicPr><pic:cNvPr id=\"5\" name=\"Sig\"/><pic:cNvPicPr>" + picProps +
         "</pic:cNvPicPr></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg\">" + blipChildren +
         "</a:blip><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
         "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

std::string SignaturePackage(const std::string& run, const std::string& pictureBytes, bool ownProducer) {
  const std::string ns =
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
      " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
      " xmlns:a15=\"http://schemas.microsoft.com/office/drawing/2012/main\"";
  std::vector<Entry> more = {
      {"word/_rels/document.xml.rels", Relationships(Relationship("rIdImg", kImageRel, "media/image1.png"))},
      {"word/media/image1.png", pictureBytes},
  };
  // The picture part gets its content type by file extension; the properties part below needs an
  // override of its own.
  std::string overrides = "<Default Extension=\"png\" ContentType=\"image/png\"/>";
  // The Application text in the properties part is all that sets this filter's own documents apart
  // in these tests; the body and the picture part are built the same way for both producers.
  if (ownProducer) {
    more.push_back({"docProps/app.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Properties xmlns=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/extended-properties\"><Application>ZV_ZEL 30.0.500.3</Application>"
                    "</Properties>"});
    overrides += "<Override PartName=\"/docProps/app.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";
  }
  return Package(Document("<w:p><w:r><w:t>a</w:t></w:r>" + run + "</w:p>", ns), more, overrides);
}

// The main story's object records: kind, payload and the block's extension entry.
struct Record {
  uint32_t kind = 0;
  std::string payload;
  uint16_t headOnly = 0;
  std::u16string description;
};

// Each block has its own object section, extension section and names. Object records vary in
// length and are walked one after another, while the extension entries have a fixed size and are
// found by the record's number within its block.
std::vector<Record> MainRecords(const std::vector<uint8_t>& doc) {
  std::vector<Record> out;
  HostDocView view;
  ReadHostDocument(doc.data(), doc.size(), view);
  for (size_t at : view.blocks) {
    CBlockReader r;
    // The names are asked for because the description is stored as an index, which GetName
    // resolves below.
    r.Parse(doc.data() + at, doc.data() + doc.size(), kParseNames);
    const uint8_t* p = r.Section(kSecObjects);
    const uint8_t* ext = r.Section(kSecObjectExt);
    // A block without an object section gives a null pointer and adds no records.
    for (uint32_t i = 0; p && i < r.objectCount; ++i) {
      Record rec;
      rec.kind = LoadU32(p + block_object::kObjectType);
      const uint32_t length = LoadU32(p + block_object::kDataLength);
      // The stored length covers the payload alone, without the head, so the step to the next
      // record adds both. A record that is only a head has length 0 and gives an empty payload.
      rec.payload.assign(reinterpret_cast<const char*>(p) + block_object::kHeadSize, length);
      if (ext) {
        const uint8_t* e = ext + i * block_object_ext::kSize;
        rec.headOnly = LoadU16(e + block_object_ext::kSignatureHeadOnly);
        r.GetName(LoadU16(e + block_object_ext::kNameIndex2), rec.description);
      }
      out.push_back(rec);
      p += block_object::kHeadSize + length;
    }
  }
  return out;
}

std::string SignatureImageBytes() {
  const auto image = SignatureImage();
  return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

// Two conditions together keep the picture in a signature line's record: the document comes from
// this filter's own export, and its picture is not the built-in placeholder. An extension that
// does not count, by its value, its place or its GUID, leaves an ordinary picture record with all
// its bytes.
TEST(SignatureLineImport, APicturesExtensionMakesASignatureLineRecord) {
  const std::string line = "isSignatureLine=\"1\" suggestedSigner=\"A\" suggestedSigner2=\"B\" "
                           "suggestedSignerEmail=\"E\"";
  struct Case {
    const char* name;
    std::string run;
    std::string pictureBytes;
    bool ownProducer;
    uint32_t kind;
    bool withPicture;  // the record carries the picture record
  };
  // The last case's GUID differs from the real one only in its final digit, so a comparison of
  // part of it would fail here.
  const Case cases[] = {
      {"another producer's signature line: its head only", InlinePicture(Extension(line)), kPngBytes, false,
       host_kind::kSignatureLine, false},
      {"this filter's own, with its own picture: whole", InlinePicture(Extension(line)), kPngBytes, true,
       host_kind::kSignatureLine, true},
      {"this filter's own with the built-in placeholder picture: its head only", InlinePicture(Extension(line)),
       SignatureImageBytes(), true, host_kind::kSignatureLine, false},
      {"not a signature line: a picture", InlinePicture(Extension("isSignatureLine=\"0\"")), kPngBytes, false,
       host_kind::kPicture, true},
      {"the extension under a:blip is another's", InlinePicture("", Extension(line)), kPngBytes, false,
       host_kind::kPicture, true},
      {"another GUID", InlinePicture(Extension(line, "{F385189D-CB6C-4498-A905-10932F83BE7B}")), kPngBytes, false,
       host_kind::kPicture, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = ImportBlock(SignaturePackage(c.run, c.pictureBytes, c.ownProducer));
    ASSERT_EQ(r.code, 0);
    const std::vector<Record> records = MainRecords(r.doc);
    // A hard stop, since the next line takes the first record.
    ASSERT_EQ(records.size(), 1u);
    const Record& rec = records[0];
    EXPECT_EQ(rec.kind, c.kind);
    const bool line = c.kind == host_kind::kSignatureLine;
    EXPECT_EQ(Shown(rec.description), line ? "A\tB\t\tE\t\t" : "");
    // The mark is set only for a signature line stored without its picture; an ordinary picture
    // has 0 here.
    EXPECT_EQ(rec.headOnly, line && !c.withPicture ? 1 : 0);
    if (!c.withPicture) {
      EXPECT_TRUE(rec.payload.empty()) << "the record is its head alone";
      continue;
    }
    // substr throws when it starts beyond the end, so a payload shorter than the picture head must
    // stop the test first.
    ASSERT_GE(rec.payload.size(), picture_record::kHeadSize);
    EXPECT_EQ(rec.payload.substr(picture_record::kHeadSize), c.pictureBytes) << "the picture's bytes";
  }
}

}  // namespace
}  // namespace zvtest
