// A shape's colours through the import: the host's fill and stroke colours and the
// colours of the stored document agree, whether the shape names them itself, through a
// theme colour or through its style's references into the theme's lists. A text box
// twin of each shape shows the host's colours (its frame's page and border colours);
// the drawing object's stored document shows the markup's.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/import/drawingpackages.h"
#include "tests/import/importfixture.h"

namespace zvtest {
namespace {

// A shape of the given spPr fill and line and style; a text box holding "box" with
// textBox.
std::string ColouredShape(const std::string& fillAndLine, const std::string& style, bool textBox) {
  return std::string("<wps:wsp><wps:cNvSpPr") + (textBox ? " txBox=\"1\"" : "") + "/><wps:spPr>" +
         Transform(0, 0, 914400, 457200) + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + fillAndLine +
         "</wps:spPr>" + style +
         (textBox ? "<wps:txbx><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></wps:txbx>" : "") +
         kBodyProps + "</wps:wsp>";
}

struct Seen {
  std::string stored;  // the drawing's stored document, its lines joined
  std::string page;    // the text frame's document data: its page line
  std::string tail;    // and its tail line
};

// The drawing's stored document and the text frame's document data from the dump: the
// first document data after the nested document starts.
Seen Look(const std::string& dump) {
  Seen s;
  std::istringstream lines(dump);
  bool nested = false;
  for (std::string line; std::getline(lines, line);) {
    const size_t bar = line.find("| ");
    if (bar != std::string::npos) s.stored += line.substr(bar + 2);
    nested = nested || line.find("nested document:") != std::string::npos;
    if (!nested) continue;
    if (s.page.empty() && line.find("page color") != std::string::npos) s.page = line;
    if (s.tail.empty() && line.find("tail: border color") != std::string::npos) s.tail = line;
  }
  return s;
}

// What lies between the first open and the close after it, else empty.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t at = text.find(open);
  if (at == std::string::npos) return {};
  const size_t end = text.find(close, at);
  return end == std::string::npos ? std::string() : text.substr(at, end + close.size() - at);
}

std::string SolidFill(const char* hex) {
  return std::string("<a:solidFill><a:srgbClr val=\"") + hex + "\"/></a:solidFill>";
}

TEST(ShapeColors, HostColoursAndStoredMarkupAgree) {
  const std::string redToBlue =
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
      "<a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"0\" scaled=\"0\"/></a:gradFill>";
  const std::string thinBlack = "<a:ln w=\"12700\">" + SolidFill("000000") + "</a:ln>";
  struct Case {
    const char* name;
    std::string fillAndLine, style;
    const char* fill;    // the stored fill's colour
    const char* line;    // the stored line's colour
    uint32_t fillColor;  // COLORREF
    uint32_t strokeColor;
  };
  const Case cases[] = {
      {"a gradient fill is stored as its average", redToBlue + thinBlack, "", "7F007F", "000000", 0x7F007F, 0},
      {"a gradient line keeps the black stroke", SolidFill("00FF00") + "<a:ln w=\"12700\">" + redToBlue + "</a:ln>",
       "", "00FF00", "7F007F", 0x00FF00, 0},
      {"a theme colour of the shape's own", "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>" + thinBlack,
       "", "4472C4", "000000", 0xC47244, 0},
      {"style references into the theme's lists", "",
       "<wps:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent2\"/></a:lnRef><a:fillRef idx=\"1\">"
       "<a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"/><a:fontRef idx=\"minor\"/></wps:style>",
       "4472C4", "ED7D31", 0xC47244, 0x317DED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = "<w:p>" +
                             DrawingRun(AnchoredGraphic(kShapeUri, ColouredShape(c.fillAndLine, c.style, false), 1)) +
                             DrawingRun(AnchoredGraphic(kShapeUri, ColouredShape(c.fillAndLine, c.style, true), 2)) +
                             "</w:p>";
    const ImportResult r = ImportBlock(DrawingPackage(body));
    ASSERT_EQ(r.code, 0);
    const std::string dump = Dump(r.doc);
    const Seen seen = Look(dump);
    const std::string spPr = Between(seen.stored, "<wp:spPr", "</wp:spPr>");
    ASSERT_FALSE(spPr.empty()) << dump;
    const std::string line = Between(spPr, "<a:ln", "</a:ln>");
    EXPECT_NE(spPr.substr(0, spPr.find("<a:ln")).find(SolidFill(c.fill)), std::string::npos) << spPr;
    EXPECT_NE(line.find(SolidFill(c.line)), std::string::npos) << spPr;
    EXPECT_EQ(spPr.find("<a:schemeClr"), std::string::npos) << "theme colours are stored resolved";
    // The frame's border is the line's weight, 12700 EMU.
    char expected[96];
    std::snprintf(expected, sizeof expected, "page color 0x%08X, border width 20", c.fillColor);
    EXPECT_NE(seen.page.find(expected), std::string::npos) << seen.page;
    std::snprintf(expected, sizeof expected, "tail: border color 0x%08X,", c.strokeColor);
    EXPECT_NE(seen.tail.find(expected), std::string::npos) << seen.tail;
  }
}

}  // namespace
}  // namespace zvtest
