// Page borders from w:pgBorders: the border part of the host section record (widths,
// spacings, colours in the order left, top, right, bottom, and the display flags).
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

struct BorderPart {
  std::array<uint16_t, 4> widths{}, spacings{};
  std::array<uint32_t, 4> colours{};
  uint32_t flags = 0;
  bool operator==(const BorderPart&) const = default;
};

std::vector<BorderPart> PageBorders(const std::vector<uint8_t>& doc) {
  std::vector<BorderPart> out;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (const qo::SectionRecordView& s : view.sections) {
    for (const qo::SectionPart& part : s.parts) {
      if (part.kind != qo::SectionPartKind::kBorders) continue;
      const uint8_t* p = doc.data() + part.offset;
      using namespace qo::section_record;
      BorderPart b;
      for (size_t k = 0; k < 4; ++k) {
        b.widths[k] = qo::LoadU16(p + kBorderWidths + 2 * k);
        b.spacings[k] = qo::LoadU16(p + kBorderSpacings + 2 * k);
        b.colours[k] = qo::LoadU32(p + kBorderColors + 4 * k);
      }
      b.flags = qo::LoadU32(p + kBorderFlags);
      out.push_back(b);
    }
  }
  return out;
}

constexpr uint32_t kAuto = 0x40000000;
constexpr uint32_t kFromText = 0x01, kFirstPageOnly = 0x08, kNotFirstPage = 0x10;
// Without a settings part the border surrounds the header and the footer.
constexpr uint32_t kSurroundsHeaderAndFooter = 0x06;

std::vector<BorderPart> Import(const std::string& sectPr, bool strict = false) {
  std::string doc = Document("<w:p><w:r><w:t>x</w:t></w:r></w:p><w:sectPr>" + sectPr + "</w:sectPr>");
  if (strict) {
    const std::string ns = kWordNs;
    doc.replace(doc.find(ns), ns.size(), "http://purl.oclc.org/ooxml/wordprocessingml/main");
  }
  const ImportResult r = ImportBlock(Package(doc));
  EXPECT_EQ(r.code, 0);
  return r.code == 0 ? PageBorders(r.doc) : std::vector<BorderPart>{};
}

TEST(PageBorders, TheBorderPart) {
  const BorderPart none{{0, 0, 0, 0}, {0, 0, 0, 0}, {kAuto, kAuto, kAuto, kAuto}, kFromText};
  struct Case {
    const char* name;
    std::string sectPr;
    BorderPart expected;
  };
  const Case cases[] = {
      {"no page borders", "", none},
      {"only w:top, with its three words",
       "<w:pgBorders w:display=\"firstPage\" w:offsetFrom=\"page\" w:zOrder=\"back\">"
       "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"24\" w:color=\"FF0000\"/></w:pgBorders>",
       {{0, 10, 0, 0}, {0, 480, 0, 0}, {kAuto, 0x0000FF, kAuto, kAuto}, kFirstPageOnly}},
      {"four sides, measured from the text",
       "<w:pgBorders w:display=\"notFirstPage\"><w:left w:val=\"double\" w:sz=\"6\"/><w:top w:val=\"thick\" w:sz=\"12\"/>"
       "<w:right w:val=\"apples\" w:sz=\"10\" w:space=\"4\"/><w:bottom w:val=\"nil\"/></w:pgBorders>",
       {{30, 60, 200, 0}, {0, 0, 80, 0}, {kAuto, kAuto, kAuto, kAuto}, kFromText | kNotFirstPage}},
      {"unknown words change nothing", "<w:pgBorders w:display=\"odd\" w:offsetFrom=\"margin\"/>", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BorderPart> parts = Import(c.sectPr);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].widths, c.expected.widths);
    EXPECT_EQ(parts[0].spacings, c.expected.spacings);
    EXPECT_EQ(parts[0].colours, c.expected.colours);
    EXPECT_EQ(parts[0].flags, c.expected.flags | kSurroundsHeaderAndFooter);
  }
}

TEST(PageBorders, StrictTwinGivesTheSameRecord) {
  const std::string sectPr =
      "<w:pgBorders w:offsetFrom=\"page\"><w:top w:val=\"single\" w:sz=\"8\" w:space=\"10\" w:color=\"00FF00\"/>"
      "<w:bottom w:val=\"dotted\" w:sz=\"4\"/></w:pgBorders>";
  const std::vector<BorderPart> t = Import(sectPr);
  const std::vector<BorderPart> s = Import(sectPr, true);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t, s);
  EXPECT_EQ(t[0].widths[1], 20);
  EXPECT_EQ(t[0].widths[3], 10);
}

TEST(PageBorders, EachSectionHasItsOwn) {
  const std::string body =
      "<w:p><w:pPr><w:sectPr><w:pgBorders><w:left w:val=\"single\" w:sz=\"16\"/></w:pgBorders></w:sectPr></w:pPr>"
      "<w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p><w:sectPr/>";
  const ImportResult r = ImportBlock(Package(Document(body)));
  ASSERT_EQ(r.code, 0);
  const std::vector<BorderPart> parts = PageBorders(r.doc);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].widths[0], 40);
  EXPECT_EQ(parts[1].widths[0], 0) << "the next section does not inherit page borders";
}

}  // namespace
}  // namespace zvtest
