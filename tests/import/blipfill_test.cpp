// The blip fill of a picture as its reader leaves it: relationship ids, the source and
// fill rectangles, the tile, and the SVG picture of a blip's extension list, which is
// read only under option bit 30 and only under a:blip.
#include <gtest/gtest.h>

#include <string>

#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "zvdocx.h"

namespace zvtest {
namespace {

using qo::ooxml::CT_BlipFillProperties;
using qo::ooxml::CT_RelativeRect;

// A 32-bit value that was not given. It differs from 0, which the reader stores for a missing edge
// once the rectangle element is present.
constexpr int32_t kUnset = static_cast<int32_t>(0x80000000);
// The tile offsets are 64-bit coordinates, so their unset mark is the smallest i64.
constexpr int64_t kUnset64 = static_cast<int64_t>(0x8000000000000000ull);
const std::u16string kNs =
    u" xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    u" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    u" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    u" xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\"";

// pic:blipFill with the attributes and children, read as a picture's child.
CT_BlipFillProperties ReadBlipFill(const std::u16string& attributes, const std::u16string& children,
                                   uint32_t options = 0) {
  uint64_t cell = 1800;
  qo::CImport object(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
  // The options must be set before parsing, as they decide whether an extension list is read.
  object.settingsFlags = options;
  object.CreateCaptureWriter();
  qo::ooxml::CT_Picture picture;
  // The parsed values are stored through currentTarget, so it has to point to the picture before
  // the parse begins. The picture is local, which is why its blip fill is returned by value.
  object.currentTarget = &picture;
  object.BeginParse(qo::import_pass::kStory, qo::SaxReadingCore::AsChildHandler(&qo::CImport::OnPicChild));
  object.ParseWithSaxReader(u"<pic:blipFill" + kNs + attributes + u">" + children + u"</pic:blipFill>");
  // Both counters have to be back at 0 after nested and skipped lists too; a leftover depth would
  // mean that an end tag was not matched with its start.
  EXPECT_EQ(object.extensionDepth, 0u) << "every extension list ended";
  EXPECT_EQ(object.extensionListDepth, 0u);
  return picture.blipFill;
}

// Prints the edges in the order left, top, right, bottom, so a rectangle that was absent can be
// told from one of zeros in a single string comparison.
std::string Rect(const CT_RelativeRect& r) {
  auto v = [](int32_t x) { return x == kUnset ? std::string("unset") : std::to_string(x); };
  return v(r.l) + " " + v(r.t) + " " + v(r.r) + " " + v(r.b);
}

TEST(BlipFill, RectanglesModeAndTile) {
  struct Case {
    const char* name;
    std::u16string children;
    std::string srcRect, fillRect;
    int32_t mode;
  };
  // The mode is stored as the table row of the element that chose it, and -1 stands for no mode.
  const int32_t stretch = static_cast<int32_t>(qo::ElementRow(u"stretch"));
  const int32_t tile = static_cast<int32_t>(qo::ElementRow(u"tile"));
  // An element that is present sets all four edges, with 0 for those that are missing or do not
  // parse: t="12.5%" r="-3000" b="x" gives 0 12500 -3000 0. An absent element leaves all four
  // unset, even when a:stretch itself is there.
  const Case cases[] = {
      {"no rectangles", u"<a:blip/>", "unset unset unset unset", "unset unset unset unset", -1},
      {"a source rectangle of one edge sets the others to 0", u"<a:srcRect l=\"5000\"/>", "5000 0 0 0",
       "unset unset unset unset", -1},
      {"percent forms and a value that does not parse", u"<a:srcRect t=\"12.5%\" r=\"-3000\" b=\"x\"/>",
       "0 12500 -3000 0", "unset unset unset unset", -1},
      {"a stretch without a fill rectangle", u"<a:stretch/>", "unset unset unset unset", "unset unset unset unset",
       stretch},
      {"a stretch's fill rectangle", u"<a:stretch><a:fillRect b=\"100000\"/></a:stretch>", "unset unset unset unset",
       "0 0 0 100000", stretch},
      {"a fill rectangle outside a:stretch is not read", u"<a:fillRect l=\"1\"/>", "unset unset unset unset",
       "unset unset unset unset", -1},
      {"a tile", u"<a:tile/>", "unset unset unset unset", "unset unset unset unset", tile},
      {"the later mode wins", u"<a:tile/><a:stretch/>", "unset unset unset unset", "unset unset unset unset", stretch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CT_BlipFillProperties f = ReadBlipFill(u"", c.children);
    EXPECT_EQ(Rect(f.srcRect), c.srcRect);
    EXPECT_EQ(Rect(f.fillRect), c.fillRect);
    EXPECT_EQ(f.mode, c.mode);
  }
}

TEST(BlipFill, AttributesAndTileValues) {
  CT_BlipFillProperties f = ReadBlipFill(u" dpi=\"220\" rotWithShape=\"0\"", u"");
  EXPECT_EQ(f.dpi, 220u);
  EXPECT_EQ(f.rotWithShape, 0);
  // The two attributes treat bad input differently: dpi is left unset, while rotWithShape becomes
  // 1. rotWithShape therefore has three states, counting kUnset for a missing attribute.
  f = ReadBlipFill(u" dpi=\"-1\" rotWithShape=\"sometimes\"", u"");
  EXPECT_EQ(f.dpi, 0xFFFFFFFFu) << "a dpi that does not parse stays unset";
  EXPECT_EQ(f.rotWithShape, 1) << "a value the parser rejects counts as true";
  f = ReadBlipFill(u"", u"");
  EXPECT_EQ(f.rotWithShape, kUnset);
  EXPECT_EQ(f.blip, nullptr);

  // Offsets accept units and are stored in EMU, where a point is 12700, so "-1pt" becomes -12700.
  // Scales are in thousandths of a percent, so "50%" and "50000" would mean the same.
  f = ReadBlipFill(u"", u"<a:tile tx=\"12700\" ty=\"-1pt\" sx=\"50%\" sy=\"25000\" algn=\"ctr\" flip=\"xy\"/>");
  EXPECT_EQ(f.tile.tx, 12700);
  EXPECT_EQ(f.tile.ty, -12700);
  EXPECT_EQ(f.tile.sx, 50000);
  EXPECT_EQ(f.tile.sy, 25000);
  EXPECT_EQ(f.tile.algn, 3);
  EXPECT_EQ(f.tile.flip, 2);
  // "X" fails because of its case alone, and an unknown keyword gives -1 instead of a default.
  f = ReadBlipFill(u"", u"<a:tile algn=\"middle\" flip=\"X\"/>");
  EXPECT_EQ(f.tile.algn, -1) << "keywords are looked up exactly";
  EXPECT_EQ(f.tile.flip, -1);
  EXPECT_EQ(f.tile.tx, kUnset64);
  EXPECT_EQ(f.tile.sx, kUnset);
}

TEST(BlipFill, BlipIdsAndTheSvgExtension) {
  // The picture type is the row of the SVG content type, looked up here so that the test does not
  // depend on the table's order.
  const int32_t svg = static_cast<int32_t>(qo::ContentTypeRow(u"image/svg+xml"));
  auto extension = [](const std::u16string& uri, const std::u16string& content) {
    return u"<a:extLst><a:ext uri=\"" + uri + u"\">" + content + u"</a:ext></a:extLst>";
  };
  // Both spellings of the same GUID are used in the cases below, since the match ignores case but
  // needs the braces.
  const std::u16string lower = u"{96dac541-7b7a-43d3-8b79-37d633b846f1}";
  const std::u16string upper = u"{96DAC541-7B7A-43D3-8B79-37D633B846F1}";
  struct Case {
    const char* name;
    std::u16string blipChildren;
    uint32_t options;
    std::u16string embed, link;
    int32_t pictureType;
  };
  // An id found in the SVG extension replaces the pair as a whole: the other id is cleared, so
  // embed and link are not mixed from two pictures. With r:embed="rIdA" followed by r:link="rIdB",
  // embed ends empty and link is rIdB. In the last case the SVG list nested in an unknown
  // extension is skipped, yet the one after it is still read.
  const Case cases[] = {
      {"no extension", u"", ZV_FS_SVG_PICTURES, u"rIdPng", u"rIdLink", -1},
      {"the SVG extension in lower case", extension(lower, u"<asvg:svgBlip r:embed=\"rIdSvg\"/>"), ZV_FS_SVG_PICTURES,
       u"rIdSvg", u"", svg},
      {"a linked SVG picture clears the embedded id", extension(upper, u"<asvg:svgBlip r:link=\"rIdSvgLink\"/>"),
       ZV_FS_SVG_PICTURES, u"", u"rIdSvgLink", svg},
      {"any child name counts, the last id wins",
       extension(upper, u"<asvg:other r:embed=\"rIdA\"/><a:whatever r:link=\"rIdB\"/>"), ZV_FS_SVG_PICTURES, u"",
       u"rIdB", svg},
      {"a child without an id changes nothing", extension(upper, u"<asvg:svgBlip/>"), ZV_FS_SVG_PICTURES, u"rIdPng",
       u"rIdLink", -1},
      {"without option bit 30 the extension is not read", extension(lower, u"<asvg:svgBlip r:embed=\"rIdSvg\"/>"), 0,
       u"rIdPng", u"rIdLink", -1},
      {"a GUID without braces matches nothing",
       extension(u"96DAC541-7B7A-43D3-8B79-37D633B846F1", u"<asvg:svgBlip r:embed=\"rIdSvg\"/>"), ZV_FS_SVG_PICTURES,
       u"rIdPng", u"rIdLink", -1},
      {"another GUID of the table is not one of a:blip",
       extension(u"{85D670A6-A591-439A-A43B-84359350AC5E}", u"<asvg:svgBlip r:embed=\"rIdSvg\"/>"), ZV_FS_SVG_PICTURES,
       u"rIdPng", u"rIdLink", -1},
      {"an unknown extension before the SVG one",
       u"<a:extLst><a:ext uri=\"{28A0092B-C50C-407E-A947-70E740481C1C}\"><a:extLst><a:ext uri=\"" + lower +
           u"\"><asvg:svgBlip r:embed=\"rIdNo\"/></a:ext></a:extLst></a:ext><a:ext uri=\"" + lower +
           u"\"><asvg:svgBlip r:embed=\"rIdSvg\"/></a:ext></a:extLst>",
       ZV_FS_SVG_PICTURES, u"rIdSvg", u"", svg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CT_BlipFillProperties f =
        ReadBlipFill(u"", u"<a:blip r:embed=\"rIdPng\" r:link=\"rIdLink\" embed=\"rIdNot\">" + c.blipChildren + u"</a:blip>",
                     c.options);
    ASSERT_NE(f.blip, nullptr);
    // The ids are plain ASCII, so narrowing them loses nothing and keeps failure messages
    // readable.
    EXPECT_EQ(std::string(f.blip->embed.begin(), f.blip->embed.end()), std::string(c.embed.begin(), c.embed.end()));
    EXPECT_EQ(std::string(f.blip->link.begin(), f.blip->link.end()), std::string(c.link.begin(), c.link.end()));
    EXPECT_EQ(f.blip->pictureType, c.pictureType);
  }
}

}  // namespace
}  // namespace zvtest
