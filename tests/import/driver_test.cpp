// The driver's order: every step in turn, and the passes of a package that holds
// every part.
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

// Imports one package that holds a main document, seven side parts and a header, and records
// through the import hooks what the driver does. The static recorders get the log back from the
// hooks' context pointer. Steps and parse passes land in separate vectors in call order, and the
// test compares each with its full expected sequence.
struct Log {
  std::vector<uint32_t> steps;
  std::vector<uint32_t> passes;
  static void Step(void* c, qo::ImportStep s) { static_cast<Log*>(c)->steps.push_back(static_cast<uint32_t>(s)); }
  static void Parse(void* c, uint32_t pass) { static_cast<Log*>(c)->passes.push_back(pass); }
};

TEST(ImportDriver, StepsAndPassesInOrder) {
  const std::string t = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  std::string rels;
  int n = 0;
  for (const char* part : {"styles", "theme", "settings", "fontTable", "numbering", "comments", "footnotes"}) {
    rels += Relationship("rId" + std::to_string(++n), t + part, std::string(part) + ".xml");
  }
  rels += Relationship("rIdH", t + "header", "header1.xml");
  std::vector<Entry> more = {{"word/_rels/document.xml.rels", Relationships(rels)},
                             {"word/header1.xml", std::string("<w:hdr xmlns:w=\"") + kWordNs + "\"><w:p/></w:hdr>"}};
  // The names repeat those of the relationship loop above, so that each target has its part in the
  // package. A bare root element is enough, since only the order of the passes is checked.
  for (const char* part : {"styles", "theme", "settings", "fontTable", "numbering", "comments", "footnotes"}) {
    more.push_back({std::string("word/") + part + ".xml", "<x/>"});
  }
  const std::string doc =
      Document("<w:p><w:r><w:t>x</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>");
  Log log;
  qo::ImportHooks hooks;
  hooks.step = &Log::Step;
  hooks.parse = &Log::Parse;
  hooks.context = &log;
  ASSERT_EQ(ImportBlock(Package(doc, more), nullptr, 1800, &hooks).code, 0);
  std::vector<uint32_t> expected;
  for (uint32_t s = 1; s <= qo::kImportStepCount; ++s) expected.push_back(s);
  EXPECT_EQ(log.steps, expected);
  // The relationships name the styles part first, yet its pass 6 comes tenth, so the order is the
  // driver's own. The last 4 and 5 are the header's two passes.
  EXPECT_EQ(log.passes, (std::vector<uint32_t>{1, 2, 3, 9, 7, 8, 18, 4, 13, 6, 14, 5, 4, 5}))
      << "the theme part (pass 7) follows the font table (pass 9); the settings part (pass 8) and "
         "the footnotes part (pass 18) are read before the main document's pre-scan, the numbering "
         "part (pass 13) and the styles part (pass 6) after it, and the comments part (pass 14) "
         "between the main document's passes; a header without relationships has no pass 3";
}

}  // namespace
}  // namespace zvtest
