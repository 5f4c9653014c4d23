// DrawingML pictures through the import: which pictures reach a story as U+0001 with
// their object record, the object's identity, part, link and type, the hyperlink field
// around an inline picture, the SVG picture of option bit 30, and external links that
// stay names. Every host document is read back with the verifier.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "hostdoc/blockwriter.h"
#include "import/import.h"
#include "tests/import/linkfixture.h"
#include "tests/import/notesfixture.h"

namespace zvtest {
namespace {

// ---- markup

const std::string kDrawingNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\"";
const char* const kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
// Written in lower case with its braces; InlineIdentityPartAndLink also passes the same digits in
// upper case without braces and expects them to count as no extension.
const std::string kSvgGuidLower = "{96dac541-7b7a-43d3-8b79-37d633b846f1}";

// The attributes go in verbatim, so a caller picks r:embed, r:link or both. The r: prefix is
// declared neither here nor in kDrawingNs, so the part around the markup must bind it.
std::string Blip(const std::string& attributes, const std::string& children = "") {
  return "<a:blip " + attributes + ">" + children + "</a:blip>";
}
std::string SvgExtension(const std::string& guid, const std::string& id) {
  return "<a:extLst><a:ext uri=\"" + guid + "\"><asvg:svgBlip r:embed=\"" + id + "\"/></a:ext></a:extLst>";
}
// pic:pic with the attributes of pic:cNvPr, its a:blip and pic:cNvPicPr.
std::string Pic(const std::string& cNvPr, const std::string& blip, const std::string& cNvPicPr = "<pic:cNvPicPr/>") {
  // The shape's own a:ext repeats the size of the wp:extent that Inline and Anchored write, so the
  // tests do not tell which of the two a size was read from.
  return "<pic:pic><pic:nvPicPr><pic:cNvPr " + cNvPr + "/>" + cNvPicPr + "</pic:nvPicPr><pic:blipFill>" + blip +
         "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
         "</pic:pic>";
}
// The uri has to be the picture namespace: it is what tells a reader that the graphicData holds a
// pic:pic and not a chart or a diagram.
std::string Graphic(const std::string& pic) {
  return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">" + pic +
         "</a:graphicData></a:graphic>";
}
// A run with an inline picture of 1440 x 720 twips; docPr is the whole wp:docPr element.
std::string Inline(const std::string& docPr, const std::string& pic) {
  // A twip is 635 EMU, so 914400 / 635 = 1440 and 457200 / 635 = 720. An empty docPr leaves the
  // element out, which is how a test makes the picture fall back on its pic:cNvPr.
  return "<w:r><w:drawing" + kDrawingNs + "><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/>" + docPr +
         Graphic(pic) + "</wp:inline></w:drawing></w:r>";
}
// A run with a picture anchored to the paragraph, 1000 twips right of the column.
std::string Anchored(const std::string& docPr, const std::string& pic) {
  // The offset follows from 635000 / 635 = 1000. Both offsets are relative to the text (column and
  // paragraph), and FloatingPictureBecomesAFrame relies on that to find the frame in the
  // paragraph's own block.
  return "<w:r><w:drawing" + kDrawingNs +
         "><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\""
         " relativeHeight=\"251659264\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
         "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>635000</wp:posOffset>"
         "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
         "<wp:extent cx=\"914400\" cy=\"457200\"/><wp:wrapSquare wrapText=\"bothSides\"/>" +
         docPr + "<wp:cNvGraphicFramePr/>" + Graphic(pic) + "</wp:anchor></w:drawing></w:r>";
}
std::string DocPr(const std::string& attributes, const std::string& children = "") {
  return "<wp:docPr " + attributes + ">" + children + "</wp:docPr>";
}
std::string Para(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }

// Just the eight signature bytes are PNG; plain text follows. No dimensions can be read from this
// data, so the sizes the tests expect must come from the markup, and the bytes are compared as an
// opaque string.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";
const std::string kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
const std::string kMediaTypes =
    "<Default Extension=\"png\" ContentType=\"image/png\"/><Default Extension=\"svg\" ContentType=\"image/svg+xml\"/>";

// The relationships every picture package gives the part that holds the pictures.
std::string PictureRels(const std::string& more = "") {
  // Each target is relative to the part that owns the relationships. The owners here (document,
  // header1, footnotes) lie in word/, so media/image1.png resolves to /word/media/image1.png for
  // each. rIdGone names a part that Media() does not hold, and rIdHlIn has no TargetMode, which
  // makes it internal.
  const std::string external = " TargetMode=\"External\"";
  return Relationship("rIdImg", kImageType, "media/image1.png") + Relationship("rIdSvg", kImageType, "media/image2.svg") +
         Relationship("rIdGone", kImageType, "media/missing.png") +
         Relationship("rIdExt", kImageType, "http://example.com/far.png", external) +
         Relationship("rIdLink", kImageType, "http://example.com/a.png", external) +
         Relationship("rIdHl", kHyperlinkRelationship, "http://example.com/page", external) +
         Relationship("rIdHlIn", kHyperlinkRelationship, "page.xml") + more;
}
std::vector<Entry> Media() { return {{"word/media/image1.png", kPng}, {"word/media/image2.svg", kSvg}}; }

std::string PicturePackage(const std::string& body, const std::string& moreRels = "") {
  // The ids in moreRels must differ from those of PictureRels, as both end up in one relationships
  // part, where an id has to be unique.
  std::vector<Entry> more = Media();
  more.push_back({"word/_rels/document.xml.rels", Relationships(PictureRels(moreRels))});
  return Package(Document(body), more, kMediaTypes);
}

// ---- the import, with an object writer that records what it is handed

// The import's own object writer, with every object it is asked to measure kept as it
// was then: the object's id and part name reach no host record.
class RecordingObjects : public qo::IBlockObjectWriter {
 public:
  // Both arguments are kept as references, so the wrapped writer and the name table must outlive
  // the recorder.
  RecordingObjects(qo::IBlockObjectWriter& writer, const qo::CStringTable& importNames)
      : inner(writer), names(importNames) {}
  // An object as it was first measured.
  struct Seen {
    // The import may have freed the object by the time a test reads the entry, so this address
    // must not be followed.
    const qo::CObject* object = nullptr;  // only compared
    uint32_t id = 0, hostKind = 0, flags = 0, pictureSize = 0, anchorPosition = 0;
    // An imageType of -1 is also what the linked case expects, where no part supplies a type.
    int32_t imageType = -1, widthTwips = 0, heightTwips = 0;
    std::u16string name, partName, linkName, hyperlink;
  };
  std::vector<Seen> seen;

  // The note is taken before the inner call, since the object is passed as non-const and measuring
  // could change it; the entry holds what was handed in.
  u32 MeasureObjectRecord(qo::CObject& o, u32 form) override {
    Note(o);
    return inner.MeasureObjectRecord(o, form);
  }
  // The write calls pass straight through: an object is noted when it is measured, so one written
  // without being measured would be missing from seen.
  u8* WriteObjectRecord(u8* out, qo::CObject& o, u32 form) override { return inner.WriteObjectRecord(out, o, form); }
  // Empty slots are skipped for the note alone; the inner writer still gets the vector as it came,
  // so positions in it do not shift.
  u64 MeasureObjectRecords(std::vector<std::shared_ptr<qo::CObject>>& objects) override {
    for (const auto& o : objects) {
      if (o) Note(*o);
    }
    return inner.MeasureObjectRecords(objects);
  }
  u8* WriteObjectRecords(u8* out, std::vector<std::shared_ptr<qo::CObject>>& objects) override {
    return inner.WriteObjectRecords(out, objects);
  }
  u8* WriteObjectExtensions(u8* out, std::vector<std::shared_ptr<qo::CObject>>& objects) override {
    return inner.WriteObjectExtensions(out, objects);
  }
  void RemapObjectStrings(std::vector<std::shared_ptr<qo::CObject>>& objects, qo::CStringTable& blockNames) override {
    inner.RemapObjectStrings(objects, blockNames);
  }

 private:
  qo::IBlockObjectWriter& inner;
  const qo::CStringTable& names;
  // Adds an entry for an object not met before. The search is linear over seen, which is enough
  // for the handful of objects a test package holds.
  void Note(const qo::CObject& o) {
    // Measured again (for each form, once more per block): the same record. A later
    // story's object may take a freed one's place, so the address alone does not say so.
    for (const Seen& s : seen) {
      // A change in one of these five values makes a new entry. A change in another field, such as
      // the flags or the name id, does not, so the values of the first measuring stay.
      if (s.object == &o && s.id == o.id && s.anchorPosition == o.anchorPosition && s.partName == o.partName &&
          s.linkName == o.linkName) {
        return;
      }
    }
    Seen s;
    s.object = &o;
    s.id = o.id;
    s.hostKind = o.hostKind;
    s.flags = o.flags;
    s.pictureSize = o.pictureSize;
    s.anchorPosition = o.anchorPosition;
    s.imageType = o.imageType;
    s.widthTwips = o.widthTwips;
    s.heightTwips = o.heightTwips;
    // The id is looked up in the import's own table, and that holds while kRenamed is clear. With
    // the flag set the id is not looked up and the name stays empty.
    if (!(o.flags & qo::object_flag::kRenamed)) s.name = names.GetString(o.nameId);
    s.partName = o.partName;
    s.linkName = o.linkName;
    s.hyperlink = o.hyperlink;
    seen.push_back(std::move(s));
  }
};

// A nonzero code means the import threw, and doc is then empty; objects still lists what was
// measured before that. Tests assert the code first, because the readers need a document.
struct PictureImport {
  uint16_t code = 0;
  std::vector<uint8_t> doc;  // verified
  std::vector<RecordingObjects::Seen> objects;  // in the order the stories were cut
};

// Runs one import over a package held in memory, with the recorder in place of the import's object
// writer, and returns the error code, the host document and the recorded objects.
PictureImport ImportPictures(const std::string& package, uint32_t options = 0) {
  PictureImport r;
  // The import gets a bare pointer to these bytes, so the vector is declared outside the scope in
  // which the import lives.
  std::vector<uint8_t> settings = Settings(options);
  ZV_HGLOBAL block = PackageBlock(package);
  uint64_t cell = 1800;
  {
    // The inner scope ends the import's life before the block it was given is freed below.
    qo::CImport object(block, ZV_INVALID_HANDLE, nullptr, &cell, settings.data(), nullptr);
    object.hooks = *ScriptedHooks();
    // Declared after the import because it refers to the import and to its name table; being
    // destroyed first, it does not outlast either.
    RecordingObjects recorder(object, object.assembly.objectNames);
    // The writer is reachable through two pointers, the assembly's and the block context's. Both
    // have to be redirected, or objects measured through the other one would go unrecorded.
    object.assembly.objectWriter = &recorder;
    object.blockContext.objects = &recorder;
    try {
      object.Import();
    } catch (const qo::exception& e) {
      // Just qo::exception becomes a code. An exception of another type leaves the function and
      // fails the test.
      r.code = static_cast<uint16_t>(e.code);
    }
    // Copied here because the recorder ends with this scope; the line is also reached after a
    // caught failure.
    r.objects = recorder.seen;
  }
  ZV_GlobalFree(block);
  // The cell is read after a clean import that left it nonzero; otherwise doc stays empty.
  if (r.code == 0 && cell != 0) r.doc = TakeHostDocument(cell);
  return r;
}

// The object records a story's blocks hold: per record its kind and the name of its
// extension entry.
struct BlockObject {
  uint32_t kind = 0;
  std::u16string name;
  // For an embedded picture the type letters start at byte 20 and end at the first zero byte, and
  // the picture's bytes start at 26. A payload shorter than 26 bytes gives an empty string for
  // both.
  std::string payload;  // the bytes after the head
  // A picture record's file type letters and embedded bytes.
  std::string Type() const { return payload.size() >= 26 ? std::string(payload.c_str() + 20) : ""; }
  std::string Bytes() const { return payload.size() >= 26 ? payload.substr(26) : ""; }
};
// Walks two sections side by side: object records of varying length, stepped through by pointer,
// and extension entries of fixed size, reached by index. Entry i belongs to record i, so a skipped
// record would pair names with the wrong objects.
std::vector<BlockObject> BlockObjects(const uint8_t* block, const std::vector<uint8_t>& doc) {
  std::vector<BlockObject> out;
  qo::CBlockReader r;
  r.Parse(block, doc.data() + doc.size(), qo::kParseNames);
  // A block without this section gives a null pointer, which ends the loop before its first turn;
  // without the extension section the records are still returned, with empty names.
  const uint8_t* p = r.Section(qo::kSecObjects);
  const uint8_t* ext = r.Section(qo::kSecObjectExt);
  for (uint32_t i = 0; p && i < r.objectCount; ++i) {
    BlockObject o;
    o.kind = qo::LoadU32(p + qo::block_object::kObjectType);
    if (ext) r.GetName(qo::LoadU16(ext + i * qo::block_object_ext::kSize + qo::block_object_ext::kNameIndex), o.name);
    const uint32_t length = qo::LoadU32(p + qo::block_object::kDataLength);
    // The sum is made in 64 bits: a length close to 4294967295 plus the head would wrap round in
    // 32 bits and pass the test. A record whose data would run past the document's end stops the
    // walk, and those before it are kept.
    if (qo::block_object::kHeadSize + uint64_t{length} > static_cast<uint64_t>(doc.data() + doc.size() - p)) break;
    o.payload.assign(reinterpret_cast<const char*>(p) + qo::block_object::kHeadSize, length);
    out.push_back(o);
    p += qo::block_object::kHeadSize + length;
  }
  return out;
}
// Joins the objects of the view's blocks in block order, so a test can count them without knowing
// where the blocks were cut.
std::vector<BlockObject> MainObjects(const std::vector<uint8_t>& doc) {
  std::vector<BlockObject> out;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (size_t at : view.blocks) {
    for (const BlockObject& o : BlockObjects(doc.data() + at, doc)) out.push_back(o);
  }
  return out;
}

// UTF-16LE bytes, as a linked picture record holds its name.
std::string Utf16Bytes(const std::u16string& s) {
  // The low byte goes first, so u"a" gives 61 00. No terminator or length is added, which lets a
  // test search for the result anywhere in a payload.
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Counts the marks in the text itself. A floating picture has none, so this is not the number of
// pictures in a story.
size_t ObjectMarks(const std::u16string& text) { return std::count(text.begin(), text.end(), qo::host_char::kObject); }

// ---- inline pictures of the main story

struct InlineCase {
  const char* name;
  std::string run;
  uint32_t options;
  // When false, the fields after it are not checked, and their values in the table are fillers.
  bool kept;  // one U+0001 and one object; else neither
  uint32_t id;
  std::u16string objectName;
  std::u16string partName, linkName;
  int32_t imageType;
};

TEST(Pictures, InlineIdentityPartAndLink) {
  // The expected types are table rows looked up by content type, so reordering that table does not
  // break the test.
  const int32_t png = static_cast<int32_t>(qo::ContentTypeRow(u"image/png"));
  const int32_t svg = static_cast<int32_t>(qo::ContentTypeRow(u"image/svg+xml"));
  const std::string blip = Blip("r:embed=\"rIdImg\"");
  // Offers both pictures at once, the PNG as r:embed and the SVG as the extension, so the part
  // name in the result shows which one was chosen.
  const std::string svgBlip = Blip("r:embed=\"rIdImg\"", SvgExtension(kSvgGuidLower, "rIdSvg"));
  // Take the name "_zv_id_12_Picture 1" on pic:cNvPr id 7: the prefix goes with its number,
  // leaving "Picture 1", yet 12 does not become the id, which stays 7. In the external case rIdExt
  // yields no part, so rIdLink supplies the link name, the part name stays empty and the type is
  // -1.
  const InlineCase cases[] = {
      {"wp:docPr id 5 wins over pic:cNvPr id 7", Inline(DocPr("id=\"5\" name=\"Picture 5\""), Pic("id=\"7\" name=\"x\"", blip)),
       0, true, 5, u"Picture 5", u"/word/media/image1.png", u"", png},
      {"without wp:docPr the picture's own properties name it",
       Inline("", Pic("id=\"7\" name=\"_zv_id_12_Picture 1\"", blip)), 0, true, 7, u"Picture 1",
       u"/word/media/image1.png", u"", png},
      {"an id prefix of wp:docPr is dropped", Inline(DocPr("id=\"3\" name=\"_zv_id_12_Picture 1\""), Pic("id=\"7\"", blip)),
       0, true, 3, u"Picture 1", u"/word/media/image1.png", u"", png},
      {"the ignore marker on pic:cNvPr drops the picture", Inline("", Pic("id=\"7\" name=\"_zv_ignore_1\"", blip)), 0,
       false, 0, u"", u"", u"", -1},
      {"the ignore marker on wp:docPr drops it", Inline(DocPr("id=\"5\" name=\"_zv_ignore\""), Pic("id=\"7\"", blip)),
       0, false, 0, u"", u"", u"", -1},
      {"an external r:embed falls back to r:link",
       Inline(DocPr("id=\"5\""), Pic("id=\"7\"", Blip("r:embed=\"rIdExt\" r:link=\"rIdLink\""))), 0, true, 5, u"", u"",
       u"http://example.com/a.png", -1},
      {"an r:embed that names no relationship, and no link: nothing to show",
       Inline(DocPr("id=\"5\""), Pic("id=\"7\"", Blip("r:embed=\"rIdNone\""))), 0, false, 0, u"", u"", u"", -1},
      {"the SVG extension in lower case, with option bit 30", Inline(DocPr("id=\"5\""), Pic("id=\"7\"", svgBlip)),
       ZV_FS_SVG_PICTURES, true, 5, u"", u"/word/media/image2.svg", u"", svg},
      {"the SVG extension without option bit 30: the fallback",
       Inline(DocPr("id=\"5\""), Pic("id=\"7\"", svgBlip)), 0, true, 5, u"", u"/word/media/image1.png", u"", png},
      {"the SVG GUID under pic:cNvPicPr is ignored",
       Inline(DocPr("id=\"5\""), Pic("id=\"7\"", blip, "<pic:cNvPicPr>" + SvgExtension(kSvgGuidLower, "rIdSvg") +
                                                           "</pic:cNvPicPr>")),
       ZV_FS_SVG_PICTURES, true, 5, u"", u"/word/media/image1.png", u"", png},
      {"an SVG GUID without its braces is no extension",
       Inline(DocPr("id=\"5\""),
              Pic("id=\"7\"", Blip("r:embed=\"rIdImg\"", SvgExtension("96DAC541-7B7A-43D3-8B79-37D633B846F1", "rIdSvg")))),
       ZV_FS_SVG_PICTURES, true, 5, u"", u"/word/media/image1.png", u"", png},
  };
  for (const InlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The letter before the picture gives the mark a known place: index 1 in the text.
    const PictureImport r = ImportPictures(PicturePackage(Para("<w:r><w:t>a</w:t></w:r>" + c.run)), c.options);
    ASSERT_EQ(r.code, 0);
    const MainStory m = ReadMainStory(r.doc);
    const std::vector<BlockObject> records = MainObjects(r.doc);
    // The three counts must agree. A dropped picture leaves no mark, no record and no measured
    // object, and the asserts also guard the element [0] accesses below.
    ASSERT_EQ(ObjectMarks(m.text), c.kept ? 1u : 0u);
    ASSERT_EQ(records.size(), c.kept ? 1u : 0u);
    ASSERT_EQ(r.objects.size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    EXPECT_EQ(m.text.find(qo::host_char::kObject), 1u) << "after the run's text";
    const RecordingObjects::Seen& o = r.objects[0];
    EXPECT_EQ(records[0].kind, qo::host_kind::kPicture);
    EXPECT_EQ(o.hostKind, qo::host_kind::kPicture);
    EXPECT_EQ(o.id, c.id);
    EXPECT_EQ(Shown(r.objects[0].name), Shown(c.objectName));
    EXPECT_EQ(Shown(records[0].name), Shown(c.objectName)) << "the block's extension entry";
    EXPECT_EQ(Shown(o.partName), Shown(c.partName));
    EXPECT_EQ(Shown(o.linkName), Shown(c.linkName));
    EXPECT_EQ(o.imageType, c.imageType);
    if (!c.partName.empty()) {
      // The recorded type, the record's letters and its bytes must name the same format; an SVG
      // part stored under the PNG's letters would fail here.
      const bool svgPart = c.imageType == svg;
      EXPECT_EQ(records[0].Type(), svgPart ? "svg" : "png");
      EXPECT_EQ(records[0].Bytes(), svgPart ? kSvg : kPng) << "the part's bytes, unchanged";
    }
    if (!c.linkName.empty()) {
      EXPECT_NE(records[0].payload.find(Utf16Bytes(c.linkName)), std::string::npos) << "the record names the link";
    }
    // Story positions count from 1: the letter is at 1 and the mark at 2, though its index in the
    // text is 1.
    EXPECT_EQ(o.anchorPosition, 2u) << "the mark's story position";
    EXPECT_EQ(o.widthTwips, 1440);
    EXPECT_EQ(o.heightTwips, 720);
  }
}

// A picture whose relationship names a part the package does not hold keeps the
// placeholder its loading made, as a VML picture does.
TEST(Pictures, MissingPartKeepsThePlaceholder) {
  // The relationship itself exists here, unlike rIdNone above, whose picture is dropped
  // altogether. This difference decides between a placeholder and nothing.
  const PictureImport r =
      ImportPictures(PicturePackage(Para(Inline(DocPr("id=\"5\""), Pic("id=\"7\"", Blip("r:embed=\"rIdGone\""))))));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(ObjectMarks(ReadMainStory(r.doc).text), 1u);
  ASSERT_EQ(r.objects.size(), 1u);
  const RecordingObjects::Seen& o = r.objects[0];
  EXPECT_TRUE(o.partName.empty());
  EXPECT_TRUE(o.linkName.empty());
  EXPECT_EQ(o.pictureSize, 58u) << "the rectangle metafile of the picture's size";
  // The type is WMF although the target's name ends in .png: it describes the placeholder's bytes
  // and is not derived from the target.
  EXPECT_EQ(o.imageType, static_cast<int32_t>(qo::ContentTypeRow(u"image/x-wmf")));
}

// An external hyperlink of wp:docPr puts the picture's mark in a hyperlink field; an
// internal target gives none; the object keeps no hyperlink text either way.
TEST(Pictures, HyperlinkFieldAroundAnInlinePicture) {
  struct Case {
    const char* name;
    std::string link;
    bool field;
  };
  // The two links differ in their relationship alone: rIdHl is marked External, rIdHlIn is not.
  const Case cases[] = {
      {"external", "<a:hlinkClick r:id=\"rIdHl\"/>", true},
      {"internal", "<a:hlinkClick r:id=\"rIdHlIn\"/>", false},
      {"none", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string run = Inline(DocPr("id=\"5\" name=\"P\"", c.link), Pic("id=\"7\"", Blip("r:embed=\"rIdImg\"")));
    // Text stands on both sides of the picture so that a field reaching too far to the left or
    // right would show.
    const PictureImport r = ImportPictures(PicturePackage(Para("<w:r><w:t>ab</w:t></w:r>" + run + "<w:r><w:t>c</w:t></w:r>")));
    ASSERT_EQ(r.code, 0);
    const std::vector<BlockFields> blocks = MainBlockFields(r.doc);
    ASSERT_FALSE(blocks.empty());
    const BlockFields& b = blocks.front();
    // Four characters are compared, "ab", the mark and "c"; what ends the paragraph is left out.
    EXPECT_EQ(Shown(b.text.substr(0, 4)), Shown(std::u16string(u"ab") + qo::host_char::kObject + u"c"));
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_TRUE(r.objects[0].hyperlink.empty());
    if (!c.field) {
      // With no field, the neighbouring text must not be covered by a field run either.
      EXPECT_TRUE(b.runs.empty());
      EXPECT_TRUE(b.fields.empty());
      continue;
    }
    ASSERT_EQ(b.Ids().size(), 1u);
    const uint16_t id = b.Ids()[0];
    EXPECT_EQ(Shown(b.TextOf(id)), Shown(std::u16string(1, qo::host_char::kObject))) << "the mark alone";
    const HostField* f = b.Find(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, qo::field_kind::kHyperlink);
    // The stored address includes its terminating zero character, so the expected string has one
    // appended.
    EXPECT_EQ(Shown(f->data), Shown(std::u16string(u"http://example.com/page") + u'\0'));
  }
}

// Inside a field result the picture joins the open field: no second field begins.
TEST(Pictures, NoHyperlinkFieldInsideAnOpenField) {
  // The picture's link and the w:hyperlink around it use the same relationship, so the address
  // could not tell one field from two. The number of ids does: one id has to cover both "x" and
  // the mark.
  const std::string run = Inline(DocPr("id=\"5\"", "<a:hlinkClick r:id=\"rIdHl\"/>"), Pic("id=\"7\"", Blip("r:embed=\"rIdImg\"")));
  const PictureImport r = ImportPictures(PicturePackage(Para("<w:hyperlink r:id=\"rIdHl\"><w:r><w:t>x</w:t></w:r>" + run +
                                                             "</w:hyperlink>")));
  ASSERT_EQ(r.code, 0);
  const BlockFields b = MainBlockFields(r.doc).front();
  ASSERT_EQ(b.Ids().size(), 1u);
  EXPECT_EQ(Shown(b.TextOf(b.Ids()[0])), Shown(std::u16string(u"x") + qo::host_char::kObject));
}

// A picture anchored to its paragraph is no character of the text: its item reaches
// the story and becomes the block's frame record; the anchor's wp:docPr names it.
TEST(Pictures, FloatingPictureBecomesAFrame) {
  // The same "ab", picture, "c" layout as the inline hyperlink test, with an anchor in place of
  // the inline element.
  const std::string run = Anchored(DocPr("id=\"5\" name=\"Floating\""), Pic("id=\"7\" name=\"x\"", Blip("r:embed=\"rIdImg\"")));
  const PictureImport r = ImportPictures(PicturePackage(Para("<w:r><w:t>ab</w:t></w:r>" + run + "<w:r><w:t>c</w:t></w:r>")));
  ASSERT_EQ(r.code, 0);
  const MainStory m = ReadMainStory(r.doc);
  EXPECT_EQ(ObjectMarks(m.text), 0u);
  // The picture must not be stored twice: it has a frame record and so no entry among the block's
  // object records.
  EXPECT_TRUE(MainObjects(r.doc).empty());
  uint32_t frames = 0, kind = 0;
  // Adds up the frames over the main story's blocks. The kind is read from the first frame of a
  // block that has one, which is the right frame because the total is then checked to be 1.
  ForEachMainBlock(r.doc, qo::kParseNames, [&](const qo::CBlockReader& b) {
    frames += b.frameCount;
    if (b.frameCount) kind = qo::LoadU16(b.Section(qo::kSecFrames) + qo::block_frame::kKind);
  });
  EXPECT_EQ(frames, 1u);
  EXPECT_EQ(kind, qo::host_kind::kPicture);
  ASSERT_EQ(r.objects.size(), 1u);
  EXPECT_EQ(r.objects[0].id, 5u);
  EXPECT_EQ(Shown(r.objects[0].name), "Floating");
  EXPECT_EQ(Shown(r.objects[0].partName), "/word/media/image1.png");
  // The picture takes up no position of its own: "a" is 1, "b" is 2, and the anchor 3 is where "c"
  // stands.
  EXPECT_EQ(r.objects[0].anchorPosition, 3u) << "the item's anchor: the character after \"ab\"";
}

// The program's own object data rides in an extension of pic:cNvPicPr: under it the
// picture becomes the object kind it names, with its data part; under a:blip the same
// GUID is no extension.
TEST(Pictures, ObjectDataExtensionOnlyUnderPictureProperties) {
  // The extension holds two things the import must follow: the value "chart", which selects the
  // object kind, and the relationship rIdData, which leads to the data part.
  const std::string netControl =
      "<a:extLst><a:ext uri=\"{85d670a6-a591-439a-a43b-84359350ac5e}\"><zv19:NetControl"
      " xmlns:zv19=\"http://schemas.zv.example/zv/1900\" zv19:val=\"chart\" r:id=\"rIdData\"/></a:ext></a:extLst>";
  const std::string data = "<chart>1</chart>";
  // The target climbs out of word/, so it resolves to the entry customXml/item1.xml that the loop
  // adds below.
  const std::string rels = Relationship(
      "rIdData", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml", "../customXml/item1.xml");
  struct Case {
    const char* name;
    std::string pic;
    uint32_t kind;
  };
  // The same extension is placed under two parents, so its position alone accounts for the
  // different kinds.
  const Case cases[] = {
      {"under pic:cNvPicPr", Pic("id=\"7\"", Blip("r:embed=\"rIdImg\""), "<pic:cNvPicPr>" + netControl + "</pic:cNvPicPr>"),
       qo::host_kind::kChart},
      {"under a:blip", Pic("id=\"7\"", Blip("r:embed=\"rIdImg\"", netControl)), qo::host_kind::kPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Entry> more = Media();
    more.push_back({"customXml/item1.xml", data});
    more.push_back({"word/_rels/document.xml.rels", Relationships(PictureRels(rels))});
    // The SVG option is set in both cases. With it the SVG extension under a:blip does take
    // effect, so the second case cannot pass merely because the option was off.
    const PictureImport r =
        ImportPictures(Package(Document(Para(Inline(DocPr("id=\"5\""), c.pic))), more, kMediaTypes), ZV_FS_SVG_PICTURES);
    ASSERT_EQ(r.code, 0);
    const std::vector<BlockObject> records = MainObjects(r.doc);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, c.kind);
    const bool chart = c.kind == qo::host_kind::kChart;
    // The data must be present exactly when the kind is chart; a plain picture that carried it
    // along would fail as well.
    EXPECT_EQ(records[0].payload.find(data) != std::string::npos, chart) << "the data part in the data block";
    EXPECT_NE(records[0].payload.find(kPng), std::string::npos) << "the picture follows";
  }
}

// Pictures in a table cell, a header and a footnote stand in their own story's text.
TEST(Pictures, InlinePicturesInEveryStory) {
  // The same run is used in three stories. Its rIdImg has to be resolved through the relationships
  // of the part that holds the run, which is what the separate packages below set up.
  const std::string run = Inline(DocPr("id=\"5\" name=\"P\""), Pic("id=\"7\"", Blip("r:embed=\"rIdImg\"")));
  {
    SCOPED_TRACE("table cell");
    const std::string table = "<w:tbl><w:tr><w:tc><w:p>" + run + "</w:p></w:tc></w:tr></w:tbl><w:p/>";
    const PictureImport r = ImportPictures(PicturePackage(table));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(ObjectMarks(ReadMainStory(r.doc).text), 1u);
    ASSERT_EQ(MainObjects(r.doc).size(), 1u);
    EXPECT_EQ(Shown(MainObjects(r.doc)[0].name), "P");
  }
  {
    SCOPED_TRACE("header");
    const std::string sect =
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
        "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>";
    // The picture relationships belong to header1.xml alone. An import that looked rIdImg up in
    // the main document's relationships would find nothing, and the picture would be missing.
    std::vector<Entry> entries = {
        {"[Content_Types].xml", ContentTypes(MainOverride() + kMediaTypes)},
        {"_rels/.rels", Relationships(Relationship("rId1", OfficeDocumentType(), "word/document.xml"))},
        {"word/document.xml", Document(Para("<w:r><w:t>m</w:t></w:r>") + sect)},
        {"word/_rels/document.xml.rels", Relationships(Relationship("rIdH", kHeaderRelationship, "header1.xml") +
                                                       Relationship("rIdF", kFooterRelationship, "footer1.xml"))},
        {"word/header1.xml", HeaderFooterPart("hdr", Para(run))},
        {"word/_rels/header1.xml.rels", Relationships(PictureRels())},
        {"word/footer1.xml", HeaderFooterPart("ftr", Para("<w:r><w:t>f</w:t></w:r>"))},
    };
    for (Entry& e : Media()) entries.push_back(std::move(e));
    const PictureImport r = ImportPictures(StoredZip(entries));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(ObjectMarks(HeaderView(r.doc).text), 1u);
    // The header's picture must not spill over into the main text.
    EXPECT_EQ(ObjectMarks(ReadMainStory(r.doc).text), 0u);
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_EQ(Shown(r.objects[0].partName), "/word/media/image1.png");
  }
  {
    SCOPED_TRACE("footnote");
    // Here the relationships belong to footnotes.xml, and the note's w:id of 1 has to match the
    // reference in the body for the note to be read as a referenced one.
    std::vector<Entry> entries = {
        {"[Content_Types].xml", ContentTypes(MainOverride() + kMediaTypes)},
        {"_rels/.rels", Relationships(Relationship("rId1", OfficeDocumentType(), "word/document.xml"))},
        {"word/document.xml", Document(Para("<w:r><w:t>m</w:t></w:r>" + NoteReference(1)))},
        {"word/_rels/document.xml.rels", Relationships(Relationship("rIdN", kFootnotesRelType, "footnotes.xml"))},
        {"word/footnotes.xml",
         FootnotesXml("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>" + run + "</w:p></w:footnote>")},
        {"word/_rels/footnotes.xml.rels", Relationships(PictureRels())},
    };
    for (Entry& e : Media()) entries.push_back(std::move(e));
    const PictureImport r = ImportPictures(StoredZip(entries));
    ASSERT_EQ(r.code, 0);
    const MainNotesAndComments n = ReadNotesAndComments(r.doc);
    ASSERT_EQ(n.notes.size(), 1u);
    EXPECT_EQ(ObjectMarks(n.notes[0].text), 1u);
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_EQ(Shown(r.objects[0].partName), "/word/media/image1.png");
  }
}

// A picture linked to a named pipe: the import stores the name and never opens it (an
// open for reading would wait for a writer, so the import returns promptly or not at
// all).
TEST(Pictures, LinkedTargetIsNeverOpened) {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char dir[] = "/tmp/zvpipeXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string pipe = std::string(dir) + "/picture.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string target = "file://" + pipe;
  const std::string rels = Relationship("rIdPipe", kImageType, target, " TargetMode=\"External\"");
  // There is an r:link and no r:embed, so the pipe is the single source the picture could be
  // loaded from.
  const std::string run = Inline(DocPr("id=\"5\""), Pic("id=\"7\"", Blip("r:link=\"rIdPipe\"")));
  // A reader of the pipe would show as a peer that a non-blocking writer can open.
  std::atomic<bool> done{false}, readerSeen{false};
  // Opening a pipe for writing without blocking fails while nobody reads it. If the import did
  // open it, this thread's open would succeed, release the waiting reader and set the flag, so the
  // test would end with a failure instead of hanging.
  std::thread watch([&] {
    while (!done) {
      const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        readerSeen = true;
        close(fd);  // the reader gets its end of file
      }
      // A reader blocked in its open waits until a writer arrives, so a check every 5 milliseconds
      // does not miss it.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const PictureImport r = ImportPictures(PicturePackage(Para(run), rels));
  const auto took = std::chrono::steady_clock::now() - start;
  // Must be set before the join, or the thread would loop for good.
  done = true;
  // The thread is joined and the files are removed before the first assert below, since a failing
  // ASSERT returns at once and would skip both. The pipe also has to go before its directory, as
  // rmdir needs an empty one.
  watch.join();
  unlink(pipe.c_str());
  rmdir(dir);
  ASSERT_EQ(r.code, 0);
  EXPECT_FALSE(readerSeen);
  EXPECT_LT(took, std::chrono::seconds(5));
  ASSERT_EQ(r.objects.size(), 1u);
  // The name as the document's base addresses resolve it: the pipe's, in any separators.
  const std::string name = Shown(r.objects[0].linkName);
  // For a directory /tmp/zvpipeAbCdEf the leaf is "zvpipeAbCdEf/picture.png". Its two halves are
  // looked for separately, so the check does not depend on the separator between them.
  const std::string leaf = pipe.substr(std::string("/tmp/").size());
  EXPECT_NE(name.find(leaf.substr(0, leaf.find('/'))), std::string::npos) << name;
  EXPECT_EQ(name.substr(name.size() - std::string("picture.png").size()), "picture.png") << name;
  EXPECT_TRUE(r.objects[0].partName.empty());
  // The picture still stands in the text with its mark and record, although its target was not
  // read.
  EXPECT_EQ(ObjectMarks(ReadMainStory(r.doc).text), 1u);
  const std::vector<BlockObject> records = MainObjects(r.doc);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].payload.find(Utf16Bytes(r.objects[0].linkName)), std::string::npos) << "the record holds the name";
}

}  // namespace
}  // namespace zvtest
