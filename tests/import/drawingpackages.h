// Small packages with DrawingML drawings in the forms word processors write them: a
// shape, a group, a group inside a group, a canvas, a text box (in an mc:Choice branch
// with a VML fallback) and a theme part the shape's colours refer to. The import's tests
// and its fuzz seeds share them.
#pragma once

#include <string>

#include "tests/import/packages.h"

namespace zvtest {

inline const char* const kDrawingNamespaces =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\"";
inline const char* const kShapeUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
inline const char* const kGroupUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
inline const char* const kCanvasUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";

// A graphic anchored to the paragraph, extent cx by cy in EMU.
inline std::string AnchoredGraphic(const std::string& uri, const std::string& graphic, int id, long cx = 1828800,
                                   long cy = 914400) {
  return "<wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" "
         "relativeHeight=\"251659264\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
         "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>457200</wp:posOffset>"
         "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>12700</wp:posOffset></wp:positionV>"
         "<wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>"
         "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
         "<wp:docPr id=\"" + std::to_string(id) + "\" name=\"Drawing " + std::to_string(id) + "\"/>"
         "<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=\"" + uri + "\">" + graphic +
         "</a:graphicData></a:graphic></wp:anchor>";
}

inline std::string InlineGraphic(const std::string& uri, const std::string& graphic, int id, long cx = 914400,
                                 long cy = 457200) {
  return "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + std::to_string(cx) +
         "\" cy=\"" + std::to_string(cy) + "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
         "<wp:docPr id=\"" + std::to_string(id) + "\" name=\"Inline " + std::to_string(id) + "\"/>"
         "<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=\"" + uri + "\">" + graphic +
         "</a:graphicData></a:graphic></wp:inline>";
}

inline std::string DrawingRun(const std::string& frame) { return "<w:r><w:drawing>" + frame + "</w:drawing></w:r>"; }

// A shape's transform at (x, y) of cx by cy EMU.
inline std::string Transform(long x, long y, long cx, long cy, const std::string& attributes = "") {
  return "<a:xfrm" + attributes + "><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
}

// The style reference of a shape as word processors write it: line, fill and effect
// from the theme's lists in accent 1, the text in light 1.
inline const char* const kShapeStyle =
    "<wps:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr></a:lnRef>"
    "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\">"
    "<a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef>"
    "</wps:style>";

inline const char* const kBodyProps =
    "<wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" "
    "bIns=\"45720\" anchor=\"ctr\" anchorCtr=\"0\"><a:noAutofit/></wps:bodyPr>";

// A wps:wsp with the preset geometry, the spPr children after it and the style.
inline std::string Shape(const std::string& xfrm, const std::string& prst, const std::string& fillAndLine,
                         const std::string& style = kShapeStyle) {
  return "<wps:wsp><wps:cNvSpPr><a:spLocks noChangeArrowheads=\"1\"/></wps:cNvSpPr><wps:spPr>" + xfrm +
         "<a:prstGeom prst=\"" + prst + "\"><a:avLst/></a:prstGeom>" + fillAndLine + "</wps:spPr>" + style +
         kBodyProps + "</wps:wsp>";
}

// A rounded rectangle with its adjust value, a theme fill with a transform and a dashed
// double line of a half-transparent colour.
inline std::string RichShape() {
  return "<wps:wsp><wps:cNvSpPr/><wps:spPr>" + Transform(0, 0, 1828800, 914400, " rot=\"5400000\" flipH=\"1\"") +
         "<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 16667\"/></a:avLst></a:prstGeom>"
         "<a:solidFill><a:schemeClr val=\"accent2\"><a:lumMod val=\"75000\"/></a:schemeClr></a:solidFill>"
         "<a:ln w=\"12700\" cmpd=\"dbl\"><a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/></a:srgbClr>"
         "</a:solidFill><a:prstDash val=\"dash\"/><a:round/><a:headEnd type=\"triangle\"/></a:ln></wps:spPr>" +
         std::string(kShapeStyle) + kBodyProps + "</wps:wsp>";
}

// A freeform: a custom geometry with a move, a line, a cubic Bezier and a close.
inline std::string FreeformShape(long x, long y) {
  return "<wps:wsp><wps:cNvSpPr/><wps:spPr>" + Transform(x, y, 914400, 914400) +
         "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>"
         "<a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" y=\"0\"/>"
         "</a:lnTo><a:cubicBezTo><a:pt x=\"100\" y=\"50\"/><a:pt x=\"50\" y=\"100\"/><a:pt x=\"0\" y=\"100\"/>"
         "</a:cubicBezTo><a:close/></a:path></a:pathLst></a:custGeom><a:gradFill rotWithShape=\"1\"><a:gsLst>"
         "<a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs>"
         "</a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill><a:ln><a:noFill/></a:ln></wps:spPr>" +
         kBodyProps + "</wps:wsp>";
}

inline std::string GroupProps(long cx, long cy, long chCx, long chCy) {
  return "<wpg:cNvGrpSpPr><a:grpSpLocks noUngrp=\"1\"/></wpg:cNvGrpSpPr><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/><a:chOff x=\"0\" y=\"0\"/>"
         "<a:chExt cx=\"" + std::to_string(chCx) + "\" cy=\"" + std::to_string(chCy) + "\"/></a:xfrm></wpg:grpSpPr>";
}

// The drawings' main documents: each paragraph holds text around its drawings.
inline std::string ShapeBody() {
  return "<w:p><w:r><w:t>before</w:t></w:r>" + DrawingRun(AnchoredGraphic(kShapeUri, RichShape(), 1)) +
         DrawingRun(InlineGraphic(kShapeUri,
                                  Shape(Transform(0, 0, 914400, 457200), "ellipse",
                                        "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"),
                                  2)) +
         "<w:r><w:t>after</w:t></w:r></w:p>";
}

// Two shapes side by side in a child space twice as wide as the group.
inline std::string GroupBody() {
  const std::string group = "<wpg:wgp>" + GroupProps(1828800, 914400, 3657600, 914400) +
                            Shape(Transform(0, 0, 1828800, 914400), "rect", "") + FreeformShape(1828800, 0) +
                            "</wpg:wgp>";
  return "<w:p><w:r><w:t>group</w:t></w:r>" + DrawingRun(AnchoredGraphic(kGroupUri, group, 3)) + "</w:p>";
}

// A group whose second member is a group of two shapes.
inline std::string NestedGroupBody() {
  const std::string inner = "<wpg:grpSp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"914400\" y=\"0\"/>"
                            "<a:ext cx=\"914400\" cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/>"
                            "<a:chExt cx=\"1828800\" cy=\"1828800\"/></a:xfrm></wpg:grpSpPr>" +
                            Shape(Transform(0, 0, 914400, 914400), "triangle", "") +
                            Shape(Transform(914400, 914400, 914400, 914400), "star5", "") + "</wpg:grpSp>";
  const std::string group = "<wpg:wgp>" + GroupProps(1828800, 914400, 1828800, 914400) +
                            Shape(Transform(0, 0, 914400, 914400), "rect", "") + inner + "</wpg:wgp>";
  return "<w:p>" + DrawingRun(InlineGraphic(kGroupUri, group, 4, 1828800, 914400)) + "<w:r><w:t>nested</w:t></w:r></w:p>";
}

// A canvas with a background, an outline and two shapes.
inline std::string CanvasBody() {
  const std::string canvas =
      "<wpc:wpc><wpc:bg><a:solidFill><a:srgbClr val=\"FFFFCC\"/></a:solidFill></wpc:bg><wpc:whole><a:ln w=\"6350\">"
      "<a:solidFill><a:prstClr val=\"black\"/></a:solidFill></a:ln></wpc:whole>" +
      Shape(Transform(91440, 91440, 914400, 457200), "rect", "") +
      Shape(Transform(1097280, 91440, 457200, 457200), "ellipse",
            "<a:solidFill><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:solidFill>") +
      "</wpc:wpc>";
  return "<w:p>" + DrawingRun(InlineGraphic(kCanvasUri, canvas, 5, 1828800, 914400)) + "<w:r><w:t>canvas</w:t></w:r></w:p>";
}

// A text box in an mc:Choice branch, with the VML form as its fallback.
inline std::string TextBoxBody() {
  const std::string box =
      "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr>" + Transform(0, 0, 1828800, 457200) +
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill>"
      "<a:ln w=\"6350\"><a:solidFill><a:prstClr val=\"black\"/></a:solidFill></a:ln></wps:spPr><wps:txbx>"
      "<w:txbxContent><w:p><w:r><w:t>boxed text</w:t></w:r></w:p><w:p><w:r><w:t>second line</w:t></w:r></w:p>"
      "</w:txbxContent></wps:txbx>" + std::string(kBodyProps) + "</wps:wsp>";
  return "<w:p><w:r><w:t>box</w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>" +
         AnchoredGraphic(kShapeUri, box, 6, 1828800, 457200) +
         "</w:drawing></mc:Choice><mc:Fallback><w:pict><v:rect style=\"width:144pt;height:36pt\"><v:textbox>"
         "<w:txbxContent><w:p><w:r><w:t>boxed text</w:t></w:r></w:p></w:txbxContent></v:textbox></v:rect>"
         "</w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
}

// A theme with both system colours, a gradient in the fill list and empty East Asian and
// complex-script faces; a run coloured by the theme and set in its minor font.
inline std::string ThemeXml() {
  std::string accents;
  const char* const colours[] = {"4472C4", "ED7D31", "A5A5A5", "FFC000", "5B9BD5", "70AD47"};
  for (int i = 0; i < 6; ++i)
    accents += "<a:accent" + std::to_string(i + 1) + "><a:srgbClr val=\"" + colours[i] + "\"/></a:accent" +
               std::to_string(i + 1) + ">";
  const std::string fonts = "<a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
  const std::string gradient =
      "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint val=\"67000\"/>"
      "<a:satMod val=\"105000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\">"
      "<a:shade val=\"98000\"/></a:schemeClr></a:gs></a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>";
  const std::string solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  std::string lines;
  for (const char* w : {"6350", "12700", "19050"})
    lines += std::string("<a:ln w=\"") + w + "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">" + solid +
             "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
         "<a:themeElements><a:clrScheme name=\"Office\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/>"
         "</a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"44546A\"/>"
         "</a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>" + accents +
         "<a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink><a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink>"
         "</a:clrScheme><a:fontScheme name=\"Office\"><a:majorFont><a:latin typeface=\"Calibri Light\"/>" + fonts +
         "</a:majorFont><a:minorFont><a:latin typeface=\"Cambria\"/>" + fonts + "</a:minorFont></a:fontScheme>"
         "<a:fmtScheme name=\"Office\"><a:fillStyleLst>" + solid + gradient + gradient + "</a:fillStyleLst>"
         "<a:lnStyleLst>" + lines + "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle>"
         "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
         "</a:effectStyleLst><a:bgFillStyleLst>" + solid + solid + gradient + "</a:bgFillStyleLst></a:fmtScheme>"
         "</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
}

inline std::string ThemeBody() {
  return "<w:p><w:r><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\"/>"
         "<w:color w:val=\"000000\" w:themeColor=\"accent1\"/></w:rPr><w:t>themed</w:t></w:r></w:p>";
}

// A package of the body with the theme part; the drawings' colours refer to it.
inline std::string DrawingPackage(const std::string& body) {
  return Package(Document(body, kDrawingNamespaces),
                 {{"word/_rels/document.xml.rels",
                   Relationships(Relationship("rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme",
                                              "theme/theme1.xml"))},
                  {"word/theme/theme1.xml", ThemeXml()}},
                 "<Override PartName=\"/word/theme/theme1.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>");
}

}  // namespace zvtest
