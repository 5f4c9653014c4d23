// Pieces of documents with VML and embedded objects for the import tests, and whole
// packages of each form (shapes, a picture, OLE objects in both orders, an embedding
// beside a DrawingML picture, signature lines, text boxes in the body and a footer).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/import/packages.h"

namespace zvtest {

inline const char* const kVmlNamespaces =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

inline std::string PictRun(const std::string& inner) { return "<w:r><w:pict>" + inner + "</w:pict></w:r>"; }
inline std::string ObjectRun(const std::string& attributes, const std::string& inner) {
  return "<w:r><w:object" + attributes + ">" + inner + "</w:object></w:r>";
}

// The declarations a main document adds to its own (which already names r).
inline const char* const kVmlDocumentNamespaces =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
inline const char* const kVmlDrawingNamespaces =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:a15=\"http://schemas.microsoft.com/office/drawing/2012/main\"";
inline const char* const kVmlImageRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline const char* const kVmlOleRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";
inline const char* const kVmlOleContentType = "application/vnd.openxmlformats-officedocument.oleObject";

// The picture shape type most documents declare before their first picture.
inline std::string PictureShapeType() {
  return "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
         "path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:stroke joinstyle=\"miter\"/>"
         "<v:path o:extrusionok=\"f\" gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
         "<o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shapetype>";
}

// A shape of the picture type showing rIdImg; style gives its size and place.
inline std::string ImageShape(const std::string& id, const std::string& style, const std::string& inner = "") {
  return "<v:shape id=\"" + id + "\" type=\"#_x0000_t75\" style=\"" + style + "\"><v:imagedata r:id=\"rIdImg\" o:title=\"\"/>" +
         inner + "</v:shape>";
}

inline std::string OleObjectElement(const std::string& shapeId, const std::string& type = "Embed",
                                    const std::string& aspect = "Content") {
  return "<o:OLEObject Type=\"" + type + "\" ProgID=\"Excel.Sheet.8\" ShapeID=\"" + shapeId + "\" DrawAspect=\"" + aspect +
         "\" ObjectID=\"_1234567890\" r:id=\"rIdOle\"/>";
}

// A w:object of 1440 x 720 twips whose OLE object comes after its shape or before it.
inline std::string VmlOleObjectRun(const std::string& shapeId, bool oleFirst) {
  const std::string shape = ImageShape(shapeId, "width:72pt;height:36pt");
  const std::string ole = OleObjectElement(shapeId);
  return ObjectRun(" w:dxaOrig=\"1440\" w:dyaOrig=\"720\"", PictureShapeType() + (oleFirst ? ole + shape : shape + ole));
}

// Shapes without pictures: a floating rectangle with fill, stroke and wrap, a group
// whose coordinates differ from its size, and a horizontal rule of width 0.
inline std::string VmlShapesBody() {
  return "<w:p>" +
         PictRun("<v:rect id=\"r1\" style=\"position:absolute;margin-left:10pt;margin-top:20pt;width:100pt;height:50pt;"
                 "z-index:-251658240;mso-position-horizontal-relative:page;mso-position-vertical-relative:page\" "
                 "fillcolor=\"#4f81bd\" strokecolor=\"red\" strokeweight=\"1pt\"><v:fill type=\"solid\" opacity=\"0.5\"/>"
                 "<v:stroke linestyle=\"thinThin\"/><w10:wrap type=\"square\"/></v:rect>") +
         "</w:p><w:p>" +
         PictRun("<v:group id=\"g1\" style=\"position:absolute;margin-left:0;margin-top:0;width:50pt;height:50pt\" "
                 "coordsize=\"2000,1000\" coordorigin=\"0,0\"><v:oval style=\"left:0;top:0;width:1000;height:500\" "
                 "fillcolor=\"yellow\"/><v:roundrect style=\"left:1000;top:500;width:1000;height:500\" arcsize=\"10923f\"/>"
                 "<v:group style=\"left:0;top:500;width:1000;height:500\" coordsize=\"100,100\"><v:rect "
                 "style=\"left:0;top:0;width:50;height:50\"/></v:group></v:group>") +
         "</w:p><w:p>" + PictRun("<v:rect style=\"width:0;height:1.5pt\" o:hralign=\"center\" o:hrstd=\"t\" o:hr=\"t\" "
                                 "fillcolor=\"#a0a0a0\" stroked=\"f\"/>") +
         "</w:p>";
}

// An inline picture and a floating one, and a w:pict in a markup-compatibility branch
// for VML with its twin in the Fallback branch.
inline std::string VmlPictureBody() {
  return "<w:p>" + PictRun(PictureShapeType() + ImageShape("_x0000_i1025", "width:2.25pt;height:1.5pt")) + "</w:p><w:p>" +
         PictRun(ImageShape("Picture 2", "position:absolute;margin-left:0;margin-top:0;width:72pt;height:36pt;"
                                         "mso-position-horizontal:center;mso-position-vertical-relative:line",
                            "<w10:wrap type=\"topAndBottom\"/>")) +
         "</w:p><w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"v\"><w:pict>" +
         ImageShape("_x0000_i1026", "width:30pt;height:20pt") + "</w:pict></mc:Choice><mc:Fallback><w:pict>" +
         ImageShape("_x0000_i1027", "width:30pt;height:20pt") + "</w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
}

// OLE objects: the OLE element after its shape, and before it.
inline std::string VmlOleBody() {
  return "<w:p>" + VmlOleObjectRun("_x0000_i1025", false) + "</w:p><w:p>" + VmlOleObjectRun("_x0000_i1026", true) + "</w:p>";
}

// A w:object holding a DrawingML picture and the w:objectEmbed naming its embedding.
inline std::string ObjectEmbedBody() {
  return "<w:p>" +
         ObjectRun(" w:dxaOrig=\"1440\" w:dyaOrig=\"720\"",
                   "<w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"7\" name=\"Object 7\"/>"
                   "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
                   "<pic:nvPicPr><pic:cNvPr id=\"7\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
                   "<a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr/></pic:pic>"
                   "</a:graphicData></a:graphic></wp:inline></w:drawing>"
                   "<w:objectEmbed w:drawAspect=\"content\" r:id=\"rIdOle\" w:progId=\"Excel.Sheet.12\" w:shapeId=\"7\"/>") +
         "</w:p>";
}

// Signature lines: VML in the body and in the header, and the DrawingML extension.
inline std::string SignatureLineShape(const std::string& id) {
  return "<w:p>" +
         PictRun(ImageShape(id, "width:192pt;height:96pt",
                            "<o:lock v:ext=\"edit\" ungrouping=\"t\" rotation=\"t\" cropping=\"t\" verticies=\"t\" "
                            "text=\"t\" grouping=\"t\"/><o:signatureline v:ext=\"edit\" "
                            "id=\"{8D1E0D2B-2B3C-4B0B-9C54-1F2A3B4C5D6E}\" provid=\"{00000000-0000-0000-0000-000000000000}\" "
                            "o:suggestedsigner=\"A. Signer\" o:suggestedsigner2=\"Director\" "
                            "o:suggestedsigneremail=\"a@example.com\" issignatureline=\"t\"/>")) +
         "</w:p>";
}
inline std::string DrawingSignatureLine() {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"2438400\" cy=\"1219200\"/><wp:docPr id=\"3\" "
         "name=\"Signature Line\"/><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"3\" "
         "name=\"s\"/><pic:cNvPicPr><a:extLst><a:ext uri=\"{F385189D-CB6C-4498-A905-10932F83BE7A}\">"
         "<a15:signatureLine isSignatureLine=\"1\" suggestedSigner=\"B. Signer\" suggestedSigner2=\"Clerk\" "
         "suggestedSignerEmail=\"b@example.com\" addlXml=\"&lt;x/&gt;\"/></a:ext></a:extLst></pic:cNvPicPr>"
         "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
         "<pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// Text boxes: a shape with a text box holding a picture, a text box straight in w:pict,
// and an inline text box.
inline std::string VmlTextBoxBody() {
  return "<w:p>" +
         PictRun("<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
                 "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>"
                 "<v:shape id=\"Text Box 1\" o:spid=\"_x0000_s1026\" type=\"#_x0000_t202\" style=\"position:absolute;"
                 "margin-left:0;margin-top:0;width:150pt;height:60pt;z-index:251659264;mso-position-horizontal-relative:char;"
                 "mso-position-vertical-relative:line\"><v:textbox inset=\"0,,0\"><w:txbxContent><w:p><w:r>"
                 "<w:t>boxed text</w:t></w:r></w:p><w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/>"
                 "<wp:docPr id=\"9\" name=\"Picture 9\"/><a:graphic><a:graphicData "
                 "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"9\" "
                 "name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg\"/></pic:blipFill>"
                 "<pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p></w:txbxContent>"
                 "</v:textbox><w10:wrap type=\"square\"/></v:shape>") +
         "</w:p><w:p>" +
         PictRun("<v:textbox id=\"tb2\" style=\"position:absolute;margin-left:20pt;margin-top:20pt;width:100pt;"
                 "height:40pt\" o:insetmode=\"custom\" inset=\"1pt,2pt,3pt,4pt\"><w:txbxContent><w:p><w:r><w:t>top level"
                 "</w:t></w:r></w:p></w:txbxContent></v:textbox>") +
         "</w:p><w:p>" +
         PictRun("<v:rect style=\"width:80pt;height:30pt\"><v:textbox><w:txbxContent><w:p><w:r><w:t>inline box</w:t>"
                 "</w:r></w:p></w:txbxContent></v:textbox></v:rect>") +
         "</w:p>";
}

// A footer whose text box shows the page number, as documents number their pages.
inline std::string VmlFooterXml() {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:ftr xmlns:w=\"") + kWordNs + "\"" + kVmlNamespaces +
         "><w:p>" +
         PictRun("<v:rect id=\"Frame1\" style=\"position:absolute;margin-left:0;margin-top:0;width:20pt;height:14pt;"
                 "mso-position-horizontal:center;mso-position-horizontal-relative:margin\" stroked=\"f\">"
                 "<v:fill opacity=\"0\"/><v:textbox inset=\"0in,0in,0in,0in\"><w:txbxContent><w:p><w:r>"
                 "<w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText>"
                 "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r>"
                 "<w:fldChar w:fldCharType=\"end\"/></w:r></w:p></w:txbxContent></v:textbox>"
                 "<w10:wrap type=\"square\"/></v:rect>") +
         "</w:p></w:ftr>";
}

inline std::string VmlSectionWithFooter() {
  return "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFtr\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
         "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\"/>"
         "</w:sectPr>";
}

// A package of body with the picture part rIdImg (a PNG), the embedding rIdOle (an OLE
// storage typed as an OLE object) and the footer rIdFtr of VmlFooterXml.
inline std::string VmlPackage(const std::string& body, const std::string& png, const std::string& storage) {
  const std::string rels =
      Relationship("rIdImg", kVmlImageRel, "media/image1.png") +
      Relationship("rIdOle", kVmlOleRel, "embeddings/oleObject1.bin") +
      Relationship("rIdFtr", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer", "footer1.xml");
  return Package(Document(body, std::string(kVmlDocumentNamespaces) + kVmlDrawingNamespaces),
                 {{"word/_rels/document.xml.rels", Relationships(rels)},
                  {"word/media/image1.png", png},
                  {"word/embeddings/oleObject1.bin", storage},
                  {"word/footer1.xml", VmlFooterXml()}},
                 "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                 "<Override PartName=\"/word/embeddings/oleObject1.bin\" ContentType=\"" +
                     std::string(kVmlOleContentType) +
                     "\"/><Override PartName=\"/word/footer1.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>");
}

// Every form above as a named package.
inline std::vector<std::pair<std::string, std::string>> VmlSeedPackages(const std::string& png, const std::string& storage) {
  return {
      {"vml-shapes", VmlPackage(VmlShapesBody(), png, storage)},
      {"vml-picture", VmlPackage(VmlPictureBody(), png, storage)},
      {"vml-ole", VmlPackage(VmlOleBody(), png, storage)},
      {"object-embed", VmlPackage(ObjectEmbedBody(), png, storage)},
      {"signature-lines", VmlPackage(SignatureLineShape("_x0000_i1030") + DrawingSignatureLine(), png, storage)},
      {"vml-text-boxes", VmlPackage(VmlTextBoxBody() + VmlSectionWithFooter(), png, storage)},
  };
}

}  // namespace zvtest
