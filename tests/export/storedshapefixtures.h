// Stored shape documents written by hand in the form the import stores them: a
// w:document in the Strict namespaces around one wp:wsp, wp:wgp or wp:wpc.
#pragma once

#include <string>

namespace ssx {

inline const char* const kStrictW = "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline const char* const kStrictA = "http://purl.oclc.org/ooxml/drawingml/main";
inline const char* const kStrictWp = "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing";
inline const char* const kTransitionalW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline const char* const kTransitionalA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline const char* const kTransitionalWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";

inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// The root's start tag with the three prefixes bound; w may be bound elsewhere.
inline std::string Root(const char* w = kStrictW, const char* wp = kStrictWp) {
  return std::string("<w:document xmlns:w=\"") + w + "\" xmlns:a=\"" + kStrictA + "\" xmlns:wp=\"" + wp + "\">";
}

// The stored document around one element, as the import serialises it.
inline std::string Stored(const std::string& element) { return kDeclaration + Root() + element + "</w:document>\r\n"; }

// wp:bodyPr as the import writes a record at its defaults.
inline const std::string kBody =
    "<wp:bodyPr rot=\"0\" spcFirstLastPara=\"0\" vertOverflow=\"overflow\" horzOverflow=\"overflow\" vert=\"horz\" "
    "wrap=\"square\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" numCol=\"1\" spcCol=\"0\" "
    "rtlCol=\"0\" fromWordArt=\"0\" anchor=\"t\" anchorCtr=\"0\" forceAA=\"0\" compatLnSpc=\"0\"/>";

inline std::string Num(long long v) { return std::to_string(v); }

inline std::string NonVisual(long long id, const std::string& name) {
  return "<wp:cNvPr id=\"" + Num(id) + "\" name=\"" + name + "\"/>";
}

// A shape transform at (x, y) of cx by cy.
inline std::string Xfrm(long long x, long long y, long long cx, long long cy, const std::string& attributes = "") {
  return "<a:xfrm" + attributes + "><a:off x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"/><a:ext cx=\"" + Num(cx) +
         "\" cy=\"" + Num(cy) + "\"/></a:xfrm>";
}

// A shape with its non-visual properties, the content of its wp:spPr and its body.
inline std::string Shape(long long id, const std::string& name, const std::string& spPr,
                         const std::string& more = "") {
  return "<wp:wsp>" + NonVisual(id, name) + more + "<wp:spPr>" + spPr + "</wp:spPr>" + kBody + "</wp:wsp>";
}

// A preset rectangle at (x, y), filled red, with a black outline as the import stores one.
inline std::string Rect(long long id, const std::string& name, long long x, long long y, long long cx, long long cy) {
  return Shape(id, name,
               Xfrm(x, y, cx, cy, " rot=\"0\"") +
                   "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                   "<a:ln w=\"12700\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                   "</a:solidFill><a:prstDash val=\"solid\"/><a:round/></a:ln>");
}

// A group transform.
inline std::string GroupXfrm(long long x, long long y, long long cx, long long cy) {
  return "<a:xfrm><a:off x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"/><a:ext cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) +
         "\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\"/></a:xfrm>";
}

// A group of the members, with its name and transform.
inline std::string Group(long long id, const std::string& name, const std::string& xfrm, const std::string& members) {
  return "<wp:wgp>" + NonVisual(id, name) + "<wp:cNvGrpSpPr/><wp:grpSpPr>" + xfrm + "</wp:grpSpPr>" + members +
         "</wp:wgp>";
}

// A canvas with a white background, an outline of the width (none when negative) and
// the members.
inline std::string Canvas(long long lineWidth, const std::string& members) {
  std::string whole;
  if (lineWidth >= 0)
    whole = "<wp:whole><a:ln w=\"" + Num(lineWidth) + "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill>"
            "<a:srgbClr val=\"000000\"/></a:solidFill><a:prstDash val=\"solid\"/><a:round/></a:ln></wp:whole>";
  return "<wp:wpc><wp:bg><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></wp:bg>" + whole + members +
         "</wp:wpc>";
}

// A connector whose ends refer to stored shape ids.
inline std::string Connector(long long id, const std::string& name, long long from, long long to) {
  return "<wp:wsp>" + NonVisual(id, name) + "<wp:cNvCnPr><a:stCxn id=\"" + Num(from) +
         "\" idx=\"3\"/><a:endCxn id=\"" + Num(to) + "\" idx=\"1\"/></wp:cNvCnPr><wp:spPr>" +
         Xfrm(0, 0, 914400, 0) + "<a:prstGeom prst=\"straightConnector1\"/></wp:spPr>" + kBody + "</wp:wsp>";
}

}  // namespace ssx
