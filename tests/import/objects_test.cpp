// w:object as the run and the markup-compatibility reader hand it on: its original size
// as a pair, the branch of mc:AlternateContent that is read, and the places where an
// object is not read at all (comments, field instructions, hidden text). Every host
// document is read back with the verifier.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostdoc/objectrecord.h"
#include "import/import.h"
#include "tests/import/importfixture.h"
#include "tests/import/olefixtures.h"
#include "tests/import/packages.h"
#include "tests/import/vmlfragment.h"
#include "tests/import/vmlpackages.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

// The VML namespaces but r, which the document declares already.
const std::string kVmlOnlyNamespaces =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
const char* const kImageRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";

std::string InlinePicture(int id) {
  const std::string n = std::to_string(id);
  return "<w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"" + n + "\" name=\"Object " +
         n + "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
             "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + n + "\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr>"
         "<pic:blipFill><a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
         "<pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";
}

std::string ObjectPackage(const std::string& body) {
  return Package(Document(body, kDrawingNs + kVmlOnlyNamespaces),
                 {{"word/_rels/document.xml.rels", Relationships(Relationship("rIdImg", kImageRel, "media/image1.png"))},
                  {"word/media/image1.png", kPng}},
                 "<Default Extension=\"png\" ContentType=\"image/png\"/>");
}

// The object records of the main story and its text.
struct MainObjects {
  std::vector<uint32_t> kinds;
  std::u16string text;
};

MainObjects ReadObjects(const std::vector<uint8_t>& doc) {
  MainObjects m;
  ForEachMainBlock(doc, 1, [&](const qo::CBlockReader& r) {
    m.text.append(r.text, r.TextLength());
    const uint8_t* p = r.Section(qo::kSecObjects);
    for (uint32_t i = 0; p && i < r.objectCount; ++i) {
      m.kinds.push_back(qo::LoadU32(p + qo::block_object::kObjectType));
      p += qo::block_object::kHeadSize + qo::LoadU32(p + qo::block_object::kDataLength);
    }
  });
  return m;
}

size_t ObjectChars(const std::u16string& text) {
  size_t n = 0;
  for (char16_t c : text) n += c == u'\x0001';
  return n;
}

std::string AlternateObject(const std::string& choice, const std::string& fallback) {
  return "<w:r><mc:AlternateContent><mc:Choice Requires=\"v\">" + choice + "</mc:Choice><mc:Fallback>" + fallback +
         "</mc:Fallback></mc:AlternateContent></w:r>";
}

std::string ObjectWithPicture(int id) { return "<w:object>" + InlinePicture(id) + "</w:object>"; }

TEST(Objects, WhereAnObjectIsRead) {
  struct Case {
    const char* name;
    std::string body;
    size_t objects;
  };
  const std::string fieldBegin = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
  const std::string fieldSeparate = "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
  const std::string fieldEnd = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  const Case cases[] = {
      {"a plain run", "<w:p><w:r>" + ObjectWithPicture(1) + "</w:r></w:p>", 1},
      {"the VML branch, not its fallback",
       "<w:p>" + AlternateObject(ObjectWithPicture(1), ObjectWithPicture(2)) + "</w:p>", 1},
      {"a w:pict in the VML branch, not the object of its fallback",
       "<w:p>" + AlternateObject("<w:pict/>", ObjectWithPicture(2)) + "</w:p>", 0},
      {"a branch this reader does not take leaves the fallback",
       "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w10\">" + ObjectWithPicture(1) +
           "</mc:Choice><mc:Fallback>" + ObjectWithPicture(2) + "</mc:Fallback></mc:AlternateContent></w:r>"
           "</w:p>",
       1},
      {"a field's instruction", "<w:p>" + fieldBegin + "<w:r>" + ObjectWithPicture(1) + "</w:r>" + fieldSeparate +
                                    "<w:r><w:t>r</w:t></w:r>" + fieldEnd + "</w:p>",
       0},
      {"the VML branch in a field's instruction",
       "<w:p>" + fieldBegin + AlternateObject(ObjectWithPicture(1), "") + fieldSeparate + fieldEnd + "</w:p>", 0},
      {"hidden text", "<w:p><w:r><w:rPr><w:vanish/></w:rPr>" + ObjectWithPicture(1) + "</w:r></w:p>", 0},
      {"a text box or group straight under w:object",
       "<w:p><w:r><w:object><v:textbox><w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r></w:p></w:txbxContent>"
       "</v:textbox><v:group style=\"width:10pt;height:10pt\"><v:rect style=\"width:10pt;height:10pt\"/></v:group>"
       "</w:object></w:r></w:p>",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = ImportBlock(ObjectPackage(c.body));
    ASSERT_EQ(r.code, 0);
    const MainObjects m = ReadObjects(r.doc);
    EXPECT_EQ(m.kinds.size(), c.objects);
    EXPECT_EQ(ObjectChars(m.text), c.objects);
    for (uint32_t kind : m.kinds) EXPECT_EQ(kind, qo::host_kind::kPicture);
    EXPECT_EQ(Dump(r.doc).find("boxed"), std::string::npos);
  }
}

// A fragment read as the run handler starts w:object, in the main story.
struct ObjectReader {
  uint64_t cell = 1800;
  qo::CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  ObjectReader() { imp.NewStory(); }
  void Read(const std::string& attributes, std::function<void(qo::CImport&)> start) {
    const std::string xml = "<w:object xmlns:w=\"" + std::string(kWordNs) + "\"" + attributes + "/>";
    EXPECT_EQ(ParseFragment(imp, std::u16string(xml.begin(), xml.end()), std::move(start)), S_OK);
  }
};

TEST(Objects, TheOriginalSizeIsTheNextRecordsOnlyAsAPair) {
  struct Case {
    const char* name;
    std::string attributes;
    int width, height;
  };
  const Case cases[] = {
      {"both", " w:dxaOrig=\"1440\" w:dyaOrig=\"720\"", 1440, 720},
      {"a measure", " w:dxaOrig=\"72pt\" w:dyaOrig=\"0.5in\"", 1440, 720},
      {"a height of 0", " w:dxaOrig=\"1440\" w:dyaOrig=\"0\"", 0, 0},
      {"no height", " w:dxaOrig=\"1440\"", 0, 0},
      {"a negative width", " w:dxaOrig=\"-1440\" w:dyaOrig=\"720\"", 0, 0},
      {"a width past the record's range", " w:dxaOrig=\"3000000000\" w:dyaOrig=\"720\"", 0, 0},
      {"another namespace", " xmlns:x=\"urn:x\" x:dxaOrig=\"1440\" x:dyaOrig=\"720\"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectReader o;
    o.Read(c.attributes, [](qo::CImport& imp) { imp.OnObjectStart(); });
    o.imp.CreateShapeItem(0);
    ASSERT_NE(o.imp.currentObject, nullptr);
    EXPECT_EQ(o.imp.currentObject->widthTwips, c.width);
    EXPECT_EQ(o.imp.currentObject->heightTwips, c.height);
    // Taken once: the record after it has no preset size.
    o.imp.CreateShapeItem(0);
    EXPECT_EQ(o.imp.currentObject->widthTwips, 0);
  }
}

TEST(Objects, AnObjectOfAMarkupBranchIsNotReadInACommentOrWhereNoTextGoes) {
  struct Case {
    const char* name;
    std::string element;
    bool commentMode, hidden;
    bool read;
  };
  const Case cases[] = {
      {"w:object", "object", false, false, true},
      {"w:pict", "pict", false, false, true},
      {"another element", "r", false, false, false},
      {"w:object in a comment", "object", true, false, false},
      {"w:pict in a comment", "pict", true, false, false},
      {"w:object in hidden text", "object", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectReader o;
    if (c.commentMode) o.imp.importFlags |= qo::import_flag::kCommentMode;
    if (c.hidden) o.imp.charFormat.flags |= qo::char_flag::kVanish;
    const std::string xml = "<w:" + c.element + " xmlns:w=\"" + std::string(kWordNs) + "\"/>";
    bool installed = false;
    EXPECT_EQ(ParseFragment(o.imp, std::u16string(xml.begin(), xml.end()),
                            [&](qo::CImport& imp) {
                              const u32 slot = imp.depth;
                              imp.OnAlternateContentObject();
                              installed = imp.handlerSlots[slot].end != nullptr;
                            }),
              S_OK);
    // w:object is known by its flag while it is read; w:pict by the handlers it installs
    // once VML is read.
    if (c.element == "object") {
      EXPECT_EQ(installed, c.read);
    } else if (!c.read) {
      EXPECT_FALSE(installed);
    }
  }
}

}  // namespace
}  // namespace zvtest
