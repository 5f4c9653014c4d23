// The structural checker itself (check_package.py) over small hand-made packages: a sound
// one passes, and each broken one is caught by the rule it breaks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/compoundfile.h"
#include "tests/export/exportfixtures.h"
#include "tests/import/packages.h"

namespace {

using Parts = std::map<std::string, std::string>;

const std::string kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const std::string kNs = std::string(" xmlns:w=\"") + zvtest::kWordNs + "\" xmlns:r=\"" + zvtest::kRelNs +
                        "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                        " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
                        " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" mc:Ignorable=\"w14 w15\""
                        " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
                        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                        " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
                        " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";
const std::string kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kWml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

std::string Override(const std::string& part, const std::string& type) {
  return "<Override PartName=\"/" + part + "\" ContentType=\"" + kWml + type + "\"/>";
}

std::string Default(const std::string& extension, const std::string& type) {
  return "<Default Extension=\"" + extension + "\" ContentType=\"" + type + "\"/>";
}

// A picture run: wp:docPr id, the a:blip's relationship attribute (r:embed or r:link).
std::string Picture(const std::string& id, const std::string& blip) {
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"952500\" cy=\"476250\"/><wp:docPr id=\"" + id +
         "\" name=\"Picture " + id + "\"/><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
         "<pic:cNvPr id=\"0\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip " + blip +
         "/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// An OLE object run: the VML picture shape's preview and the embedding, by relationship.
std::string OleObject(const std::string& preview, const std::string& embedding) {
  return "<w:r><w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\"><v:shape id=\"_x0000_i1025\" type=\"#_x0000_t75\""
         " style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"" + preview + "\" o:title=\"\"/></v:shape>"
         "<o:OLEObject Type=\"Embed\" ProgID=\"\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" ObjectID=\"1\""
         " r:id=\"" + embedding + "\"/></w:object></w:r>";
}

// A compound file of one stream, made by our writer.
std::string CompoundFile() {
  ComPtr<IStorage> root;
  EXPECT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
  ComPtr<IStream> stream;
  EXPECT_EQ(root->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Receive()),
            S_OK);
  u32 written = 0;
  EXPECT_EQ(stream->Write("contents", 8, &written), S_OK);
  std::vector<u8> bytes;
  EXPECT_EQ(StgSaveToBytes(root.Get(), &bytes), S_OK);
  return std::string(bytes.begin(), bytes.end());
}

// The first bytes of each picture format the checker knows, and of a compound file.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
const std::string kJpeg("\xff\xd8\xff\xe0\0\x10JFIF\0", 11);
const std::string kGif = "GIF89a\x01\0\x01\0";
const std::string kBmp("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0", 14);
const std::string kTiff("II*\0\x08\0\0\0", 8);
const std::string kEmf = std::string("\x01\0\0\0\x6c\0\0\0", 8) + std::string(32, '\0') + " EMF" + std::string(8, '\0');
const std::string kPlaceableWmf = std::string("\xd7\xcd\xc6\x9a", 4) + std::string(18, '\0');
const std::string kPlainWmf("\x01\0\x09\0\x00\x03\x20\0\0\0\x01\0\x0a\0\0\0\0\0", 18);
const std::string kCompoundFile("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);

// A sound package that uses every parent the order check knows, a paragraph and a
// character style, a header and a footer reached from both section properties, and
// children the order check passes over (mc:AlternateContent, an ignorable namespace);
// a table with a nested one, a vertical merge, a row revision and cell borders written
// by start/left names, and list paragraphs in the body, a header and a style whose
// numbers reach a numbering part with a level override (numId 0 names no list);
// a bookmark and an editable range over two paragraphs, a point bookmark, a field
// nested in another's instruction and the outer field's result running into the next
// paragraph, a bookmark given in both branches of an mc:AlternateContent, and two
// notes, each a story of its own, with a field and a bookmark reaching from one to the
// other (ranges pair per part); two references to them, and the separators; a comment
// of two paragraphs and a reply to it, with their threading, durable ids and date;
// pictures in the body and a header, each through its own part's relationships (one
// linked, one inside a hyperlink), with media of every format the checker knows, a
// plain metafile by an Override of a name of its own and a compound file beside them.
Parts SoundParts() {
  Parts p;
  p["[Content_Types].xml"] =
      zvtest::ContentTypes(zvtest::MainOverride() + Override("word/styles.xml", "styles+xml") +
                           Override("word/fontTable.xml", "fontTable+xml") +
                           Override("word/header1.xml", "header+xml") + Override("word/footer1.xml", "footer+xml") +
                           Override("word/numbering.xml", "numbering+xml") +
                           Override("word/footnotes.xml", "footnotes+xml") +
                           Override("word/comments.xml", "comments+xml") +
                           Override("word/commentsExtended.xml", "commentsExtended+xml") +
                           Override("word/commentsIds.xml", "commentsIds+xml") +
                           Override("word/commentsExtensible.xml", "commentsExtensible+xml") +
                           "<Override PartName=\"/docProps/custom.xml\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.custom-properties+xml\"/>" +
                           Default("png", "image/png") + Default("jpeg", "image/jpeg") + Default("gif", "image/gif") +
                           Default("bmp", "image/x-bmp") + Default("tif", "image/tiff") + Default("emf", "image/x-emf") +
                           Default("wmf", "image/x-wmf") +
                           "<Override PartName=\"/word/media/image8.bin\" ContentType=\"image/wmf\"/>"
                           "<Override PartName=\"/word/embeddings/oleObject1.bin\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.oleObject\"/>");
  p["_rels/.rels"] = zvtest::Relationships(
      zvtest::Relationship("rId1", zvtest::OfficeDocumentType(), "word/document.xml") +
      zvtest::Relationship("rId2", kRelTypes + "custom-properties", "docProps/custom.xml"));
  p["docProps/custom.xml"] =
      kXmlHead + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\""
      " xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
      "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\"><vt:lpwstr>A</vt:lpwstr></property>"
      "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Done\"><vt:bool>true</vt:bool></property>"
      "</Properties>";
  p["word/_rels/document.xml.rels"] = zvtest::Relationships(
      zvtest::Relationship("rId1", kRelTypes + "styles", "styles.xml") +
      zvtest::Relationship("rId2", kRelTypes + "fontTable", "fontTable.xml") +
      zvtest::Relationship("rId3", kRelTypes + "header", "header1.xml") +
      zvtest::Relationship("rId4", kRelTypes + "footer", "footer1.xml") +
      zvtest::Relationship("rId5", kRelTypes + "numbering", "numbering.xml") +
      zvtest::Relationship("rId6", kRelTypes + "footnotes", "footnotes.xml") +
      zvtest::Relationship("rId17", kRelTypes + "comments", "comments.xml") +
      zvtest::Relationship("rId18", "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
                           "commentsExtended.xml") +
      zvtest::Relationship("rId19", "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds",
                           "commentsIds.xml") +
      zvtest::Relationship("rId20", "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible",
                           "commentsExtensible.xml") +
      zvtest::Relationship("rId21", kRelTypes + "image", "media/image1.png") +
      zvtest::Relationship("rId22", kRelTypes + "image", "file:///C:/pictures/a.png", " TargetMode=\"External\"") +
      zvtest::Relationship("rId23", kRelTypes + "hyperlink", "http://example.com/", " TargetMode=\"External\"") +
      zvtest::Relationship("rId24", kRelTypes + "image", "media/image3.gif") +
      zvtest::Relationship("rId25", kRelTypes + "image", "media/image4.bmp") +
      zvtest::Relationship("rId26", kRelTypes + "image", "media/image5.tif") +
      zvtest::Relationship("rId27", kRelTypes + "image", "media/image6.emf") +
      zvtest::Relationship("rId28", kRelTypes + "image", "media/image7.wmf") +
      zvtest::Relationship("rId29", kRelTypes + "image", "media/image8.bin") +
      zvtest::Relationship("rId30", kRelTypes + "oleObject", "embeddings/oleObject1.bin"));
  p["word/document.xml"] =
      kXmlHead + "<w:document" + kNs + "><w:body>"
      "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:keepNext/>"
      "<w:pBdr><w:top w:val=\"single\"/><w:bottom w:val=\"single\"/><w:between w:val=\"single\"/></w:pBdr>"
      "<w:spacing w:after=\"120\"/><w:jc w:val=\"center\"/><w:rPr><w:ins w:id=\"1\" w:author=\"a\"/><w:b/></w:rPr>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId3\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>"
      "</w:pPr>"
      "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/><w:b/><w:i/>"
      "<mc:AlternateContent><mc:Choice Requires=\"w14\"/><mc:Fallback/></mc:AlternateContent>"
      "<w:sz w:val=\"24\"/><w:lang w:val=\"en-US\"/>"
      "<w:rPrChange w:id=\"2\" w:author=\"a\"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>Title</w:t></w:r>"
      "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:footnoteReference w:id=\"2\"/></w:r></w:p>"
      "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"span\"/><w:permStart w:id=\"1\" w:edGrp=\"everyone\"/>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> IF </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:r><w:instrText> = 1 </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>first</w:t></w:r>"
      "<w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:bookmarkStart w:id=\"3\" w:name=\"alt\"/>"
      "<w:bookmarkEnd w:id=\"3\"/></mc:Choice><mc:Fallback><w:bookmarkStart w:id=\"3\" w:name=\"alt\"/>"
      "<w:bookmarkEnd w:id=\"3\"/></mc:Fallback></mc:AlternateContent></w:r></w:p>"
      "<w:p><w:r><w:t>second</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:bookmarkEnd w:id=\"0\"/>"
      "<w:permEnd w:id=\"1\"/><w:bookmarkStart w:id=\"2\" w:name=\"point\"/><w:bookmarkEnd w:id=\"2\"/></w:p>"
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"Lined\"/><w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"left\"/>"
      "<w:tblInd w:w=\"108\" w:type=\"dxa\"/><w:tblBorders><w:top w:val=\"double\"/><w:left w:val=\"double\"/>"
      "<w:bottom w:val=\"double\"/><w:right w:val=\"double\"/><w:insideH w:val=\"double\"/><w:insideV w:val=\"double\"/>"
      "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
      "<w:left w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
      "</w:tblCellMar><w:tblLook w:val=\"04A0\"/></w:tblPr>"
      "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
      "<w:tr><w:trPr><w:tblHeader/><w:cantSplit/><w:trHeight w:val=\"300\" w:hRule=\"atLeast\"/>"
      "<w:ins w:id=\"3\" w:author=\"a\"/></w:trPr>"
      "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:vMerge w:val=\"restart\"/>"
      "<w:tcBorders><w:top w:val=\"nil\"/><w:start w:val=\"single\"/><w:bottom w:val=\"nil\"/><w:right w:val=\"nil\"/>"
      "<w:tl2br w:val=\"single\"/></w:tcBorders><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/>"
      "<w:tcMar><w:top w:w=\"10\" w:type=\"dxa\"/><w:left w:w=\"20\" w:type=\"dxa\"/></w:tcMar>"
      "<w:vAlign w:val=\"center\"/><w14:cellExtra/></w:tcPr>"
      "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
      "</w:tc><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>"
      "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"1000\"/></w:tblGrid>"
      "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1000\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr>"
      "<w:tr><w:trPr><w:gridAfter w:val=\"1\"/><w:wAfter w:w=\"2000\" w:type=\"dxa\"/></w:trPr>"
      "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:vMerge w:val=\"continue\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>"
      "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr></w:pPr>"
      "<w:commentRangeStart w:id=\"10\"/><w:commentRangeStart w:id=\"11\"/><w:r><w:t>noted</w:t></w:r>"
      "<w:commentRangeEnd w:id=\"10\"/><w:r><w:commentReference w:id=\"10\"/></w:r>"
      "<w:commentRangeEnd w:id=\"11\"/><w:r><w:commentReference w:id=\"11\"/></w:r></w:p>"
      "<w:p>" + Picture("1", "r:embed=\"rId21\"") + Picture("3", "r:link=\"rId22\"") +
      "<w:hyperlink r:id=\"rId23\">" + Picture("4", "r:embed=\"rId24\"") + "</w:hyperlink>" +
      Picture("5", "r:embed=\"rId25\"") + Picture("6", "r:embed=\"rId26\"") + Picture("7", "r:embed=\"rId27\"") +
      Picture("8", "r:embed=\"rId28\"") + Picture("9", "r:embed=\"rId29\"") + OleObject("rId28", "rId30") + "</w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId3\"/><w:footerReference w:type=\"default\" r:id=\"rId4\"/>"
      "<w:headerReference w:type=\"first\" r:id=\"rId3\"/>"
      "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\""
      " w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\"/><w:titlePg/><w:docGrid w:linePitch=\"360\"/>"
      "<w15:footnoteColumns w:val=\"1\"/></w:sectPr></w:body></w:document>";
  p["word/styles.xml"] =
      kXmlHead + "<w:styles" + kNs + "><w:docDefaults>"
      "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
      "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style>"
      "<w:style w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
      "<w:next w:val=\"Normal\"/><w:uiPriority w:val=\"9\"/><w:qFormat/>"
      "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/><w:tblPr/>"
      "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"lastRow\"><w:rPr><w:i/></w:rPr></w:tblStylePr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Lined\"><w:name w:val=\"Lined\"/><w:tblPr><w:tblStyleRowBandSize w:val=\"1\"/>"
      "<w:tblBorders><w:top w:val=\"single\"/><w:insideH w:val=\"single\"/></w:tblBorders></w:tblPr>"
      "<w:trPr><w:cantSplit/></w:trPr><w:tcPr><w:tcBorders><w:bottom w:val=\"single\"/></w:tcBorders></w:tcPr>"
      "<w:tblStylePr w:type=\"band1Horz\"><w:tblPr><w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
      "<w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEEEEE\"/></w:tcPr></w:tblStylePr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"ListBullet\"><w:name w:val=\"List Bullet\"/><w:basedOn w:val=\"Normal\"/>"
      "<w:pPr><w:numPr><w:numId w:val=\"2\"/></w:numPr></w:pPr></w:style></w:styles>";
  p["word/fontTable.xml"] =
      kXmlHead + "<w:fonts" + kNs + "><w:font w:name=\"Arial\"><w:panose1 w:val=\"020B0604020202020204\"/>"
      "<w:charset w:val=\"00\"/><w:family w:val=\"swiss\"/><w:pitch w:val=\"variable\"/></w:font></w:fonts>";
  p["word/header1.xml"] = kXmlHead + "<w:hdr" + kNs + "><w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr></w:p>"
                          "<w:p>" + Picture("2", "r:embed=\"rId1\"") + OleObject("rId1", "rId2") + "</w:p>"
                          "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr></w:pPr></w:p>"
                          "<w:sdt><w:sdtPr><w:tag w:val=\"h\"/></w:sdtPr><w:sdtContent><w:p><w:sdt><w:sdtPr/>"
                          "<w:sdtContent><w:r><w:t>h</w:t></w:r></w:sdtContent></w:sdt></w:p></w:sdtContent></w:sdt></w:hdr>";
  p["word/_rels/header1.xml.rels"] =
      zvtest::Relationships(zvtest::Relationship("rId1", kRelTypes + "image", "media/image2.jpeg") +
                            zvtest::Relationship("rId2", kRelTypes + "oleObject", "embeddings/oleObject1.bin"));
  p["word/media/image1.png"] = kPng;
  p["word/media/image2.jpeg"] = kJpeg;
  p["word/media/image3.gif"] = kGif;
  p["word/media/image4.bmp"] = kBmp;
  p["word/media/image5.tif"] = kTiff;
  p["word/media/image6.emf"] = kEmf;
  p["word/media/image7.wmf"] = kPlaceableWmf;
  p["word/media/image8.bin"] = kPlainWmf;
  p["word/embeddings/oleObject1.bin"] = CompoundFile();
  p["word/numbering.xml"] =
      kXmlHead + "<w:numbering" + kNs + "><w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"multilevel\"/>"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:pStyle w:val=\"Heading1\"/>"
      "<w:suff w:val=\"tab\"/><w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/>"
      "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"360\"/></w:tabs><w:ind w:left=\"360\" w:hanging=\"360\"/></w:pPr>"
      "<w:rPr><w:rFonts w:hint=\"default\" w:ascii=\"Arial\"/><w:b w:val=\"off\"/><w:color w:val=\"000000\"/></w:rPr></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%2)\"/></w:lvl>"
      "</w:abstractNum><w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"singleLevel\"/>"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"&#xF0B7;\"/></w:lvl>"
      "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"1\">"
      "<w:startOverride w:val=\"3\"/><w:lvl w:ilvl=\"1\"><w:start w:val=\"3\"/><w:numFmt w:val=\"upperRoman\"/>"
      "<w:lvlText w:val=\"%2.\"/></w:lvl></w:lvlOverride></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num></w:numbering>";
  p["word/footer1.xml"] = kXmlHead + "<w:ftr" + kNs + "><w:p/></w:ftr>";
  p["word/footnotes.xml"] =
      kXmlHead + "<w:footnotes" + kNs + "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/>"
      "</w:r></w:p></w:footnote><w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r>"
      "<w:continuationSeparator/></w:r></w:p></w:footnote><w:footnote w:id=\"1\"><w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
      "<w:r><w:instrText> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:bookmarkStart w:id=\"0\" w:name=\"note\"/></w:p></w:footnote>"
      "<w:footnote w:id=\"2\"><w:p><w:bookmarkEnd w:id=\"0\"/></w:p></w:footnote></w:footnotes>";
  const std::string commentNs = kNs + " xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\""
                                      " xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\"";
  p["word/comments.xml"] =
      kXmlHead + "<w:comments" + commentNs + "><w:comment w:id=\"10\" w:author=\"a\">"
      "<w:p w14:paraId=\"00000001\"><w:r><w:annotationRef/><w:t>one</w:t></w:r></w:p>"
      "<w:p w14:paraId=\"00000002\"><w:r><w:t>two</w:t></w:r></w:p></w:comment>"
      "<w:comment w:id=\"11\" w:author=\"b\"><w:p w14:paraId=\"00000003\"><w:r><w:annotationRef/></w:r></w:p>"
      "</w:comment></w:comments>";
  p["word/commentsExtended.xml"] =
      kXmlHead + "<w15:commentsEx" + commentNs + "><w15:commentEx w15:paraId=\"00000002\" w15:done=\"0\"/>"
      "<w15:commentEx w15:paraId=\"00000003\" w15:paraIdParent=\"00000002\" w15:done=\"0\"/></w15:commentsEx>";
  p["word/commentsIds.xml"] =
      kXmlHead + "<w16cid:commentsIds" + commentNs + "><w16cid:commentId w16cid:paraId=\"00000002\""
      " w16cid:durableId=\"0000000A\"/><w16cid:commentId w16cid:paraId=\"00000003\" w16cid:durableId=\"0000000B\"/>"
      "</w16cid:commentsIds>";
  p["word/commentsExtensible.xml"] =
      kXmlHead + "<w16cex:commentsExtensible" + commentNs + "><w16cex:commentExtensible w16cex:durableId=\"0000000A\""
      " w16cex:dateUtc=\"2021-01-01T00:00:00Z\"/></w16cex:commentsExtensible>";
  return p;
}

std::string Zip(const Parts& parts) {
  std::vector<zvtest::Entry> entries;
  for (const auto& [name, data] : parts) entries.push_back({name, data});
  return zvtest::StoredZip(entries);
}

efx::CheckerRun Check(const Parts& parts) {
  const std::string zip = Zip(parts);
  return efx::RunChecker(zip.data(), zip.size());
}

TEST(StructuralChecker, AcceptsTheSoundPackage) {
  const efx::CheckerRun run = Check(SoundParts());
  ASSERT_TRUE(run.written);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
}

// One edit of the sound package (the first occurrence of `from` in `part` becomes `to`;
// an empty `from` drops the part) and the finding it must bring.
struct Case {
  const char* name;
  const char* part;
  std::string from;
  std::string to;
  const char* finding;
};

const std::vector<Case> kCases = {
    // Order inside the property elements.
    {"run properties out of order", "word/document.xml", "<w:b/><w:i/>", "<w:i/><w:b/>", "w:rPr: w:b after w:i"},
    {"run property given twice", "word/document.xml", "<w:b/><w:i/>", "<w:b/><w:b/>", "w:rPr: w:b after w:b"},
    {"unknown run property", "word/document.xml", "<w:b/><w:i/>", "<w:b/><w:bold/>",
     "w:rPr: unknown child {http://schemas.openxmlformats.org/wordprocessingml/2006/main}bold"},
    {"change record before the properties", "word/document.xml", "<w:sz w:val=\"24\"/><w:lang w:val=\"en-US\"/>"
     "<w:rPrChange w:id=\"2\" w:author=\"a\"><w:rPr><w:i/></w:rPr></w:rPrChange>",
     "<w:rPrChange w:id=\"2\" w:author=\"a\"><w:rPr><w:i/></w:rPr></w:rPrChange><w:sz w:val=\"24\"/>",
     "w:rPr: w:sz after w:rPrChange"},
    {"change record inside the original run properties", "word/document.xml", "<w:rPr><w:i/></w:rPr></w:rPrChange>",
     "<w:rPr><w:i/><w:rPrChange/></w:rPr></w:rPrChange>", "w:rPr in rPrChange: unknown child"},
    {"paragraph mark's insertion after its properties", "word/document.xml", "<w:ins w:id=\"1\" w:author=\"a\"/><w:b/>",
     "<w:b/><w:ins w:id=\"1\" w:author=\"a\"/>", "w:rPr in pPr: w:ins after w:b"},
    {"paragraph properties out of order", "word/document.xml", "<w:spacing w:after=\"120\"/><w:jc w:val=\"center\"/>",
     "<w:jc w:val=\"center\"/><w:spacing w:after=\"120\"/>", "w:pPr: w:spacing after w:jc"},
    {"paragraph style not first", "word/document.xml", "<w:pStyle w:val=\"Heading1\"/><w:keepNext/>",
     "<w:keepNext/><w:pStyle w:val=\"Heading1\"/>", "w:pPr: w:pStyle after w:keepNext"},
    {"paragraph mark's run properties before the borders", "word/document.xml", "<w:pBdr>",
     "<w:rPr/><w:pBdr>", "w:pPr: w:pBdr after w:rPr"},
    {"borders out of order", "word/document.xml", "<w:top w:val=\"single\"/><w:bottom w:val=\"single\"/>",
     "<w:bottom w:val=\"single\"/><w:top w:val=\"single\"/>", "w:pBdr: w:top after w:bottom"},
    {"unknown border", "word/document.xml", "<w:between w:val=\"single\"/>", "<w:inside w:val=\"single\"/>",
     "w:pBdr: unknown child"},
    {"header reference after the page size", "word/document.xml",
     "<w:headerReference w:type=\"first\" r:id=\"rId3\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>",
     "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:headerReference w:type=\"first\" r:id=\"rId3\"/>",
     "w:sectPr: w:headerReference after w:pgSz"},
    {"margins before the page size", "word/document.xml", "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar",
     "<w:pgMar w:top=\"1\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar", "w:sectPr: w:pgSz after w:pgMar"},
    {"title page after the grid", "word/document.xml", "<w:titlePg/><w:docGrid w:linePitch=\"360\"/>",
     "<w:docGrid w:linePitch=\"360\"/><w:titlePg/>", "w:sectPr: w:titlePg after w:docGrid"},
    {"section properties in a style's paragraph properties", "word/styles.xml", "<w:outlineLvl w:val=\"0\"/>",
     "<w:outlineLvl w:val=\"0\"/><w:sectPr/>", "w:pPr general: unknown child"},
    {"style's run properties before its paragraph properties", "word/styles.xml",
     "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr>",
     "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr><w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr>",
     "w:style: w:pPr after w:rPr"},
    {"style's name after its base", "word/styles.xml",
     "<w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>", "<w:basedOn w:val=\"Normal\"/><w:name w:val=\"heading 1\"/>",
     "w:style: w:name after w:basedOn"},
    {"table style's conditional formatting before its table properties", "word/styles.xml",
     "<w:tblPr/><w:tblStylePr w:type=\"firstRow\">", "<w:tblStylePr w:type=\"firstRow\"><w:rPr/></w:tblStylePr><w:tblPr/>"
     "<w:tblStylePr w:type=\"firstRow\">", "w:style: w:tblPr after w:tblStylePr"},
    {"defaults out of order", "word/styles.xml",
     "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
     "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault>",
     "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault>"
     "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>",
     "w:docDefaults: w:rPrDefault after w:pPrDefault"},
    {"default run properties out of order", "word/styles.xml", "<w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"22\"/>",
     "<w:sz w:val=\"22\"/><w:rFonts w:ascii=\"Arial\"/>", "w:rPr: w:rFonts after w:sz"},
    {"unknown child of the default run properties", "word/styles.xml", "</w:rPr></w:rPrDefault>",
     "</w:rPr><w:b/></w:rPrDefault>", "w:rPrDefault: unknown child"},
    {"default paragraph properties given twice", "word/styles.xml", "</w:pPr></w:pPrDefault>",
     "</w:pPr><w:pPr/></w:pPrDefault>", "w:pPrDefault: w:pPr after w:pPr"},
    {"paragraph mark's run properties in the default paragraph properties", "word/styles.xml",
     "<w:spacing w:after=\"160\"/>", "<w:spacing w:after=\"160\"/><w:rPr/>", "w:pPr general: unknown child"},
    {"font's family before its character set", "word/fontTable.xml",
     "<w:charset w:val=\"00\"/><w:family w:val=\"swiss\"/>", "<w:family w:val=\"swiss\"/><w:charset w:val=\"00\"/>",
     "w:font: w:charset after w:family"},
    {"extension element of a namespace that is not ignorable", "word/document.xml", " mc:Ignorable=\"w14 w15\"", "",
     "w:sectPr: unknown child {http://schemas.microsoft.com/office/word/2012/wordml}footnoteColumns"},
    {"unknown font child", "word/fontTable.xml", "<w:pitch w:val=\"variable\"/>", "<w:pitch w:val=\"variable\"/><w:name/>",
     "w:font: unknown child"},
    // Style references.
    {"paragraph style that is not there", "word/document.xml", "<w:pStyle w:val=\"Heading1\"/>",
     "<w:pStyle w:val=\"Heading2\"/>", "word/document.xml: w:pStyle Heading2 is no paragraph style of word/styles.xml"},
    {"paragraph style naming a character style", "word/header1.xml", "<w:pStyle w:val=\"Normal\"/>",
     "<w:pStyle w:val=\"Strong\"/>", "word/header1.xml: w:pStyle Strong is no paragraph style of word/styles.xml"},
    {"character style naming a paragraph style", "word/document.xml", "<w:rStyle w:val=\"Strong\"/>",
     "<w:rStyle w:val=\"Normal\"/>", "word/document.xml: w:rStyle Normal is no character style of word/styles.xml"},
    {"character style naming a table style", "word/document.xml", "<w:rStyle w:val=\"Strong\"/>",
     "<w:rStyle w:val=\"Grid\"/>", "w:rStyle Grid is no character style"},
    {"style named without a styles part", "word/styles.xml", "", "",
     "word/document.xml: w:pStyle Heading1 named without word/styles.xml"},
    // Header and footer references.
    {"header reference without a relationship", "word/document.xml", "r:id=\"rId3\"", "r:id=\"rId9\"",
     "w:headerReference rId9 has no relationship"},
    {"header reference to the footer", "word/document.xml", "r:id=\"rId3\"", "r:id=\"rId4\"",
     "w:headerReference rId4 is no header relationship"},
    {"footer reference to the styles", "word/document.xml", "r:id=\"rId4\"", "r:id=\"rId1\"",
     "w:footerReference rId1 is no footer relationship"},
    {"header part with a footer root", "word/header1.xml", "<w:hdr", "<w:ftr",
     "w:headerReference rId3: word/header1.xml has no w:hdr root"},
    {"footer part with a document root", "word/footer1.xml", "<w:ftr" + kNs + "><w:p/></w:ftr>",
     "<w:document" + kNs + "/>", "w:footerReference rId4: word/footer1.xml has no w:ftr root"},
    {"header part of the footer type", "[Content_Types].xml", kWml + "header+xml", kWml + "footer+xml",
     "w:headerReference rId3: word/header1.xml is not of the header type"},
    {"footer part of the plain XML type", "[Content_Types].xml", Override("word/footer1.xml", "footer+xml"), "",
     "w:footerReference rId4: word/footer1.xml is not of the footer type"},
    // Order inside the table, row and cell properties.
    {"table width after the layout", "word/document.xml", "<w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"left\"/>",
     "<w:jc w:val=\"left\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>", "word/document.xml: w:tblPr: w:tblW after w:jc"},
    {"table style after the width", "word/document.xml",
     "<w:tblStyle w:val=\"Lined\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>",
     "<w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblStyle w:val=\"Lined\"/>", "w:tblPr: w:tblStyle after w:tblW"},
    {"table borders after the layout", "word/document.xml", "<w:tblLayout w:type=\"fixed\"/>",
     "<w:tblLayout w:type=\"fixed\"/><w:tblBorders/>", "w:tblPr: w:tblBorders after w:tblLayout"},
    {"change record in a style's table properties", "word/styles.xml", "<w:tblStyleRowBandSize w:val=\"1\"/>",
     "<w:tblStyleRowBandSize w:val=\"1\"/><w:tblPrChange/>", "word/styles.xml: w:tblPr base: unknown child"},
    {"table borders out of order", "word/document.xml", "<w:top w:val=\"double\"/><w:left w:val=\"double\"/>",
     "<w:left w:val=\"double\"/><w:top w:val=\"double\"/>", "w:tblBorders: w:top after w:left"},
    {"inside border before the outer ones", "word/styles.xml",
     "<w:top w:val=\"single\"/><w:insideH w:val=\"single\"/>", "<w:insideH w:val=\"single\"/><w:top w:val=\"single\"/>",
     "word/styles.xml: w:tblBorders: w:top after w:insideH"},
    {"table border by both its names", "word/document.xml", "<w:left w:val=\"double\"/>",
     "<w:left w:val=\"double\"/><w:start w:val=\"double\"/>", "w:tblBorders: w:start after w:left"},
    {"table cell margins out of order", "word/document.xml",
     "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>",
     "<w:right w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/>", "w:tblCellMar: w:bottom after w:right"},
    {"diagonal in the table cell margins", "word/styles.xml", "<w:left w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>",
     "<w:left w:w=\"0\" w:type=\"dxa\"/><w:tl2br/></w:tblCellMar>", "w:tblCellMar: unknown child"},
    {"row property after the row's insertion", "word/document.xml", "<w:ins w:id=\"3\" w:author=\"a\"/></w:trPr>",
     "<w:ins w:id=\"3\" w:author=\"a\"/><w:cantSplit/></w:trPr>", "w:trPr: w:cantSplit after w:ins"},
    {"row's deletion before its insertion", "word/document.xml", "<w:ins w:id=\"3\" w:author=\"a\"/></w:trPr>",
     "<w:del w:id=\"4\" w:author=\"a\"/><w:ins w:id=\"3\" w:author=\"a\"/></w:trPr>", "w:trPr: w:ins after w:del"},
    {"revision inside a row's change record", "word/document.xml", "<w:gridAfter w:val=\"1\"/>",
     "<w:gridAfter w:val=\"1\"/><w:trPrChange w:id=\"5\" w:author=\"a\"><w:trPr><w:del w:id=\"6\" w:author=\"a\"/>"
     "</w:trPr></w:trPrChange>", "w:trPr in trPrChange: unknown child"},
    {"cell span before the cell width", "word/document.xml", "<w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:vMerge w:val=\"restart\"/>",
     "<w:gridSpan w:val=\"2\"/><w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:vMerge w:val=\"restart\"/>",
     "w:tcPr: w:tcW after w:gridSpan"},
    {"cell alignment before the shading", "word/document.xml", "<w:vAlign w:val=\"center\"/><w14:cellExtra/>",
     "<w:vAlign w:val=\"center\"/><w:shd w:val=\"clear\"/><w14:cellExtra/>", "w:tcPr: w:shd after w:vAlign"},
    {"cell insertion and deletion both", "word/document.xml", "<w:vAlign w:val=\"center\"/>",
     "<w:vAlign w:val=\"center\"/><w:cellIns w:id=\"7\"/><w:cellDel w:id=\"8\"/>", "w:tcPr: w:cellDel after w:cellIns"},
    {"change record inside a cell's original properties", "word/document.xml",
     "<w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>",
     "<w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:tcPrChange w:id=\"9\" w:author=\"a\"><w:tcPr><w:tcPrChange/></w:tcPr>"
     "</w:tcPrChange></w:tcPr>", "w:tcPr in tcPrChange: unknown child"},
    {"cell borders out of order", "word/document.xml", "<w:right w:val=\"nil\"/><w:tl2br w:val=\"single\"/>",
     "<w:tl2br w:val=\"single\"/><w:right w:val=\"nil\"/>", "w:tcBorders: w:right after w:tl2br"},
    {"cell border by both its names", "word/document.xml", "<w:start w:val=\"single\"/>",
     "<w:start w:val=\"single\"/><w:left w:val=\"single\"/>", "w:tcBorders: w:left after w:start"},
    {"cell margins out of order", "word/document.xml",
     "<w:tcMar><w:top w:w=\"10\" w:type=\"dxa\"/><w:left w:w=\"20\" w:type=\"dxa\"/>",
     "<w:tcMar><w:left w:w=\"20\" w:type=\"dxa\"/><w:top w:w=\"10\" w:type=\"dxa\"/>", "w:tcMar: w:top after w:left"},
    // Order inside the numbering part.
    {"level's format before its start", "word/numbering.xml", "<w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>",
     "<w:numFmt w:val=\"decimal\"/><w:start w:val=\"1\"/>", "word/numbering.xml: w:lvl: w:start after w:numFmt"},
    {"level's run properties before its paragraph properties", "word/numbering.xml",
     "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"360\"/></w:tabs><w:ind w:left=\"360\" w:hanging=\"360\"/></w:pPr>"
     "<w:rPr><w:rFonts w:hint=\"default\" w:ascii=\"Arial\"/><w:b w:val=\"off\"/><w:color w:val=\"000000\"/></w:rPr>",
     "<w:rPr><w:rFonts w:hint=\"default\" w:ascii=\"Arial\"/><w:b w:val=\"off\"/><w:color w:val=\"000000\"/></w:rPr>"
     "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"360\"/></w:tabs><w:ind w:left=\"360\" w:hanging=\"360\"/></w:pPr>",
     "w:lvl: w:pPr after w:rPr"},
    {"level's indent before its tab stops", "word/numbering.xml",
     "<w:tabs><w:tab w:val=\"num\" w:pos=\"360\"/></w:tabs><w:ind w:left=\"360\" w:hanging=\"360\"/>",
     "<w:ind w:left=\"360\" w:hanging=\"360\"/><w:tabs><w:tab w:val=\"num\" w:pos=\"360\"/></w:tabs>",
     "w:pPr general: w:tabs after w:ind"},
    {"level text after the alignment in an override", "word/numbering.xml",
     "<w:lvlText w:val=\"%2.\"/></w:lvl></w:lvlOverride>", "<w:lvlJc w:val=\"left\"/><w:lvlText w:val=\"%2.\"/></w:lvl>"
     "</w:lvlOverride>", "w:lvl: w:lvlText after w:lvlJc"},
    {"definition's type after its levels", "word/numbering.xml",
     "<w:multiLevelType w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\">", "<w:lvl w:ilvl=\"0\"/>"
     "<w:multiLevelType w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\">", "w:abstractNum: w:multiLevelType after w:lvl"},
    {"instance's definition after its override", "word/numbering.xml", "</w:lvlOverride></w:num>",
     "</w:lvlOverride><w:abstractNumId w:val=\"0\"/></w:num>", "w:num: w:abstractNumId after w:lvlOverride"},
    {"override's level before its start", "word/numbering.xml", "<w:startOverride w:val=\"3\"/><w:lvl w:ilvl=\"1\">",
     "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"none\"/></w:lvl><w:startOverride w:val=\"3\"/><w:lvl w:ilvl=\"1\">",
     "w:lvlOverride: w:startOverride after w:lvl"},
    {"definition after the instances", "word/numbering.xml", "</w:num></w:numbering>",
     "</w:num><w:abstractNum w:abstractNumId=\"5\"/></w:numbering>", "w:numbering: w:abstractNum after w:num"},
    // List references.
    {"body paragraph naming no instance", "word/document.xml", "<w:numId w:val=\"1\"/>", "<w:numId w:val=\"7\"/>",
     "word/document.xml: w:numId 7 is no w:num of word/numbering.xml"},
    {"header paragraph naming no instance", "word/header1.xml", "<w:numId w:val=\"2\"/>", "<w:numId w:val=\"3\"/>",
     "word/header1.xml: w:numId 3 is no w:num of word/numbering.xml"},
    {"style naming no instance", "word/styles.xml", "<w:numId w:val=\"2\"/>", "<w:numId w:val=\"12\"/>",
     "word/styles.xml: w:numId 12 is no w:num of word/numbering.xml"},
    {"instance naming no definition", "word/numbering.xml", "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/>",
     "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"4\"/>", "word/numbering.xml: w:num 2 names no w:abstractNum (4)"},
    {"list paragraphs without a numbering part", "word/numbering.xml", "", "",
     "word/document.xml: w:numId 1 named without word/numbering.xml"},
    // Cell contents.
    {"cell ending with a nested table", "word/document.xml", "</w:tr></w:tbl><w:p/></w:tc>", "</w:tr></w:tbl></w:tc>",
     "word/document.xml: w:tc 2 ends with w:tbl, not w:p"},
    {"cell without a paragraph", "word/document.xml", "<w:vMerge w:val=\"continue\"/></w:tcPr><w:p/></w:tc>",
     "<w:vMerge w:val=\"continue\"/></w:tcPr></w:tc>", "w:tc 4 ends with w:tcPr, not w:p"},
    {"cell ending with a range marker", "word/document.xml", "<w:r><w:t>one</w:t></w:r></w:p></w:tc>",
     "<w:r><w:t>one</w:t></w:r></w:p><w:bookmarkEnd w:id=\"0\"/></w:tc>", "w:tc 1 ends with w:bookmarkEnd, not w:p"},
    // Range markers, per part.
    {"bookmark id given twice", "word/document.xml", "<w:bookmarkStart w:id=\"2\"", "<w:bookmarkStart w:id=\"0\"",
     "word/document.xml: w:bookmarkStart 0 given twice"},
    {"bookmark end without its start", "word/document.xml", "<w:bookmarkEnd w:id=\"2\"/>", "<w:bookmarkEnd w:id=\"5\"/>",
     "word/document.xml: w:bookmarkEnd 5 without a w:bookmarkStart before it"},
    {"bookmark end before its start", "word/document.xml",
     "<w:bookmarkStart w:id=\"2\" w:name=\"point\"/><w:bookmarkEnd w:id=\"2\"/>",
     "<w:bookmarkEnd w:id=\"2\"/><w:bookmarkStart w:id=\"2\" w:name=\"point\"/>",
     "w:bookmarkEnd 2 without a w:bookmarkStart before it"},
    {"bookmark never closed", "word/document.xml", "<w:bookmarkEnd w:id=\"0\"/>", "",
     "word/document.xml: w:bookmarkStart 0 is never closed"},
    {"bookmark closed twice", "word/document.xml", "<w:bookmarkEnd w:id=\"0\"/>",
     "<w:bookmarkEnd w:id=\"0\"/><w:bookmarkEnd w:id=\"0\"/>", "w:bookmarkEnd 0 closes its range again"},
    {"bookmark read in both branches of a choice", "word/document.xml",
     "<mc:Fallback><w:bookmarkStart w:id=\"3\" w:name=\"alt\"/><w:bookmarkEnd w:id=\"3\"/></mc:Fallback>",
     "<mc:Choice Requires=\"w15\"><w:bookmarkStart w:id=\"3\" w:name=\"alt\"/><w:bookmarkEnd w:id=\"3\"/></mc:Choice>",
     "w:bookmarkStart 3 given twice"},
    {"bookmark closed in another part", "word/footnotes.xml", "<w:bookmarkEnd w:id=\"0\"/>", "",
     "word/footnotes.xml: w:bookmarkStart 0 is never closed"},
    {"editable range never closed", "word/document.xml", "<w:permEnd w:id=\"1\"/>", "",
     "word/document.xml: w:permStart 1 is never closed"},
    {"editable range end without its start", "word/header1.xml", "</w:hdr>", "<w:p><w:permEnd w:id=\"4\"/></w:p></w:hdr>",
     "word/header1.xml: w:permEnd 4 without a w:permStart before it"},
    {"editable range id given twice", "word/document.xml", "<w:permEnd w:id=\"1\"/>",
     "<w:permStart w:id=\"1\" w:edGrp=\"everyone\"/><w:permEnd w:id=\"1\"/>", "w:permStart 1 given twice"},
    // Field marks, per story.
    {"field with two separates", "word/document.xml", "<w:r><w:t>second</w:t></w:r>",
     "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>second</w:t></w:r>",
     "word/document.xml: w:fldChar separate twice in one field"},
    {"field end without a begin", "word/document.xml", "<w:bookmarkStart w:id=\"2\"",
     "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:bookmarkStart w:id=\"2\"",
     "word/document.xml: w:fldChar end without an open field"},
    {"field never ended", "word/document.xml", "<w:r><w:t>second</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
     "<w:r><w:t>second</w:t></w:r>", "word/document.xml: 1 field(s) begun and never ended"},
    {"nested field ending its parent", "word/document.xml",
     "<w:r><w:instrText> = 1 </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>",
     "<w:r><w:instrText> = 1 </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
     "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>", "w:fldChar separate without an open field"},
    {"field separate without a begin", "word/header1.xml", "</w:hdr>",
     "<w:p><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r></w:p></w:hdr>",
     "word/header1.xml: w:fldChar separate without an open field"},
    {"field of an unknown mark type", "word/header1.xml", "</w:hdr>",
     "<w:p><w:r><w:fldChar w:fldCharType=\"middle\"/></w:r></w:p></w:hdr>", "w:fldChar of the type middle"},
    {"field ended in the next note", "word/footnotes.xml",
     "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:bookmarkStart w:id=\"0\" w:name=\"note\"/></w:p></w:footnote>"
     "<w:footnote w:id=\"2\"><w:p>",
     "<w:bookmarkStart w:id=\"0\" w:name=\"note\"/></w:p></w:footnote><w:footnote w:id=\"2\"><w:p>"
     "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
     "word/footnotes.xml: w:footnote 1: 1 field(s) begun and never ended"},
    // Content controls.
    {"content control without its properties", "word/header1.xml", "<w:sdtPr/>", "",
     "word/header1.xml: w:sdt 2 holds 0 w:sdtPr"},
    {"content control with two contents", "word/header1.xml", "</w:sdtContent></w:sdt></w:hdr>",
     "</w:sdtContent><w:sdtContent/></w:sdt></w:hdr>", "word/header1.xml: w:sdt 1 holds 2 w:sdtContent"},
    {"content control properties given twice", "word/header1.xml", "<w:sdtPr/>", "<w:sdtPr/><w:sdtPr/>",
     "word/header1.xml: w:sdt 2 holds 2 w:sdtPr"},
    {"content control without content", "word/header1.xml", "<w:sdtContent><w:r><w:t>h</w:t></w:r></w:sdtContent>",
     "", "word/header1.xml: w:sdt 2 holds 0 w:sdtContent"},
    // Note references.
    {"reference naming no note", "word/document.xml", "<w:footnoteReference w:id=\"2\"/>",
     "<w:footnoteReference w:id=\"7\"/>", "word/document.xml: w:footnoteReference 7 names no w:footnote"},
    {"reference naming a separator", "word/document.xml", "<w:footnoteReference w:id=\"2\"/>",
     "<w:footnoteReference w:id=\"0\"/>", "word/document.xml: w:footnoteReference 0 names no w:footnote"},
    {"references without a footnotes part", "word/footnotes.xml", "", "",
     "word/document.xml: w:footnoteReference 1 without a footnotes part"},
    {"no separator", "word/footnotes.xml", "w:type=\"separator\" w:id=\"-1\"", "w:type=\"separator\" w:id=\"3\"",
     "word/footnotes.xml: no separator w:footnote -1"},
    {"no continuation separator", "word/footnotes.xml", "w:id=\"0\"><w:p><w:r><w:continuationSeparator/>",
     "w:id=\"4\"><w:p><w:r><w:continuationSeparator/>", "word/footnotes.xml: no separator w:footnote 0"},
    {"note id given twice", "word/footnotes.xml", "<w:footnote w:id=\"2\">", "<w:footnote w:id=\"1\">",
     "word/footnotes.xml: w:footnote 1 given twice"},
    // Comment ids across the comment parts.
    {"range naming no comment", "word/document.xml", "<w:commentRangeStart w:id=\"11\"/>",
     "<w:commentRangeStart w:id=\"12\"/>", "word/document.xml: w:commentRangeStart 12 names no w:comment"},
    {"reference naming no comment", "word/document.xml", "<w:commentReference w:id=\"11\"/>",
     "<w:commentReference w:id=\"13\"/>", "word/document.xml: w:commentReference 13 names no w:comment"},
    {"comment without a reference", "word/document.xml", "<w:r><w:commentReference w:id=\"11\"/></w:r>", "",
     "word/comments.xml: w:comment 11 has no w:commentReference"},
    {"comment range end without its start", "word/document.xml", "<w:commentRangeStart w:id=\"10\"/>", "",
     "word/document.xml: w:commentRangeEnd 10 without a w:commentRangeStart before it"},
    {"ranges without a comments part", "word/comments.xml", "", "",
     "word/document.xml: w:commentRangeStart 10 without a comments part"},
    {"comment id given twice", "word/comments.xml", "<w:comment w:id=\"11\"", "<w:comment w:id=\"10\"",
     "word/comments.xml: w:comment 10 given twice"},
    {"thread entry naming a first paragraph", "word/commentsExtended.xml", "w15:paraId=\"00000002\"",
     "w15:paraId=\"00000001\"", "word/commentsExtended.xml: commentEx paraId 00000001 is no comment's last paragraph"},
    {"reply's parent naming no paragraph", "word/commentsExtended.xml", "w15:paraIdParent=\"00000002\"",
     "w15:paraIdParent=\"00000009\"", "commentEx paraIdParent 00000009 is no comment's last paragraph"},
    {"durable id entry naming no paragraph", "word/commentsIds.xml", "w16cid:paraId=\"00000003\"",
     "w16cid:paraId=\"00000004\"", "word/commentsIds.xml: commentId paraId 00000004 is no comment's last paragraph"},
    {"date entry naming no durable id", "word/commentsExtensible.xml", "w16cex:durableId=\"0000000A\"",
     "w16cex:durableId=\"0000000C\"", "commentExtensible durableId 0000000C is no w16cid:commentId's"},
    // Custom property ids.
    {"custom pid given twice", "docProps/custom.xml", "pid=\"3\"", "pid=\"2\"",
     "docProps/custom.xml: pid 2 given twice"},
    {"custom pids not starting at 2", "docProps/custom.xml", "pid=\"2\"", "pid=\"4\"",
     "docProps/custom.xml: the lowest pid is 3, not 2"},
    {"custom pid of a reserved value", "docProps/custom.xml", "pid=\"2\"", "pid=\"1\"",
     "docProps/custom.xml: the lowest pid is 1, not 2"},
    {"custom pid that is no number", "docProps/custom.xml", "pid=\"3\"", "pid=\"x\"",
     "docProps/custom.xml: property 'Done' has pid 'x'"},
    {"custom property without a pid", "docProps/custom.xml", " pid=\"3\"", "",
     "docProps/custom.xml: property 'Done' has pid None"},
    // Drawing objects: ids across the story parts, relationships of the part itself.
    {"drawing id given twice in a part", "word/document.xml", "<wp:docPr id=\"3\"", "<wp:docPr id=\"1\"",
     "word/document.xml: wp:docPr id 1 given again (first in word/document.xml)"},
    {"drawing id of the body given again in a header", "word/header1.xml", "<wp:docPr id=\"2\"", "<wp:docPr id=\"1\"",
     "word/header1.xml: wp:docPr id 1 given again (first in word/document.xml)"},
    {"picture naming no relationship", "word/document.xml", "r:embed=\"rId21\"", "r:embed=\"rId99\"",
     "word/document.xml: r:embed rId99 of blip names no relationship of word/_rels/document.xml.rels"},
    {"header picture naming the body's relationship", "word/header1.xml", "r:embed=\"rId1\"", "r:embed=\"rId21\"",
     "word/header1.xml: r:embed rId21 of blip names no relationship of word/_rels/header1.xml.rels"},
    {"header picture without the header's relationships", "word/_rels/header1.xml.rels", "", "",
     "word/header1.xml: r:embed rId1 of blip names no relationship of word/_rels/header1.xml.rels"},
    {"linked picture through an internal relationship", "word/document.xml", "r:link=\"rId22\"", "r:link=\"rId21\"",
     "word/document.xml: r:link rId21 of blip needs an External relationship"},
    {"embedded picture through an external relationship", "word/document.xml", "r:embed=\"rId21\"",
     "r:embed=\"rId22\"", "word/document.xml: r:embed rId22 of blip needs an internal relationship"},
    {"hyperlink naming no relationship", "word/document.xml", "r:id=\"rId23\"", "r:id=\"rId98\"",
     "word/document.xml: r:id rId98 of hyperlink names no relationship of word/_rels/document.xml.rels"},
    // Picture bytes and their content types.
    {"JPEG bytes as a PNG", "word/media/image1.png", kPng, kJpeg,
     "word/media/image1.png: JPEG picture bytes under the content type image/png"},
    {"PNG bytes as a JPEG", "word/media/image2.jpeg", kJpeg, kPng,
     "word/media/image2.jpeg: PNG picture bytes under the content type image/jpeg"},
    {"GIF bytes under a PNG default", "[Content_Types].xml", Default("gif", "image/gif"), Default("gif", "image/png"),
     "word/media/image3.gif: GIF picture bytes under the content type image/png"},
    {"bitmap bytes as a TIFF", "word/media/image5.tif", kTiff, kBmp,
     "word/media/image5.tif: BMP picture bytes under the content type image/tiff"},
    {"big-endian TIFF bytes as a bitmap", "word/media/image4.bmp", kBmp, std::string("MM\0*\0\0\0\x08", 8),
     "word/media/image4.bmp: TIFF picture bytes under the content type image/x-bmp"},
    {"EMF bytes under the WMF type", "[Content_Types].xml", Default("emf", "image/x-emf"), Default("emf", "image/x-wmf"),
     "word/media/image6.emf: EMF picture bytes under the content type image/x-wmf"},
    {"placeable WMF bytes as an EMF", "word/media/image6.emf", kEmf, kPlaceableWmf,
     "word/media/image6.emf: WMF picture bytes under the content type image/x-emf"},
    {"plain WMF bytes of a plain type", "[Content_Types].xml", "ContentType=\"image/wmf\"",
     "ContentType=\"application/octet-stream\"",
     "word/media/image8.bin: WMF picture bytes under the content type application/octet-stream"},
    // OLE objects: preview and embedding through the part's own relationships; embeddings
    // are compound files.
    {"OLE preview naming no relationship", "word/document.xml", "<v:imagedata r:id=\"rId28\"",
     "<v:imagedata r:id=\"rId96\"",
     "word/document.xml: r:id rId96 of imagedata names no relationship of word/_rels/document.xml.rels"},
    {"header OLE object naming the body's relationship", "word/header1.xml", "r:id=\"rId2\"", "r:id=\"rId30\"",
     "word/header1.xml: r:id rId30 of OLEObject names no relationship of word/_rels/header1.xml.rels"},
    {"embedding that is a ZIP package", "word/embeddings/oleObject1.bin", kCompoundFile, "PK\x03\x04",
     "word/embeddings/oleObject1.bin: an embedding that is no compound file"},
};

TEST(StructuralChecker, CatchesEachBrokenRule) {
  for (const Case& c : kCases) {
    Parts parts = SoundParts();
    ASSERT_EQ(parts.count(c.part), 1u) << c.name;
    std::string& text = parts[c.part];
    if (c.from.empty()) {
      parts.erase(c.part);
    } else {
      const size_t at = text.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.name << ": the sound package holds no " << c.from;
      text.replace(at, c.from.size(), c.to);
    }
    const efx::CheckerRun run = Check(parts);
    ASSERT_TRUE(run.written) << c.name;
    EXPECT_NE(run.status, 0) << c.name;
    EXPECT_NE(run.out.find(c.finding), std::string::npos) << c.name << ": no \"" << c.finding << "\" in:\n" << run.out;
  }
}

// A compound file's signature before a directory that does not hold: olefile refuses it.
TEST(StructuralChecker, ReadsEmbeddingsWithOlefile) {
  int status = 0;
  efx::RunCommand(efx::PythonCommand() + " -c 'import olefile'", status);
  if (status != 0) GTEST_SKIP() << "python3-olefile is not installed";
  Parts parts = SoundParts();
  std::string& embedding = parts["word/embeddings/oleObject1.bin"];
  qo::StoreU32(reinterpret_cast<u8*>(embedding.data()) + 48, 0x00FFFFF0);  // the directory's first sector
  const efx::CheckerRun run = Check(parts);
  ASSERT_TRUE(run.written);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find("word/embeddings/oleObject1.bin: olefile cannot read the embedding's directory"),
            std::string::npos)
      << run.out;
}

// The checks that came before the order and reference checks keep their findings.
TEST(StructuralChecker, KeepsThePackageChecks) {
  Parts unsorted = SoundParts();
  std::vector<zvtest::Entry> entries;
  for (auto it = unsorted.rbegin(); it != unsorted.rend(); ++it) entries.push_back({it->first, it->second});
  const std::string zip = zvtest::StoredZip(entries);
  const efx::CheckerRun run = efx::RunChecker(zip.data(), zip.size());
  EXPECT_NE(run.out.find("entries are not in name order"), std::string::npos) << run.out;

  Parts noSection = SoundParts();
  std::string& doc = noSection["word/document.xml"];
  doc.erase(doc.rfind("<w:sectPr>"), doc.rfind("</w:sectPr>") + 11 - doc.rfind("<w:sectPr>"));
  EXPECT_NE(Check(noSection).out.find("w:sectPr is not the last child of w:body"), std::string::npos);
}

}  // namespace
