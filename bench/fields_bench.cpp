// The import's speed on fields, links and bookmarks against the end-to-end floor of the
// same package (zv_bench's: every entry inflated once, expat with empty handlers over
// the XML parts, the main document twice). The package is written here: a table of
// contents of 5,000 entries (each a link to its heading's "_Toc" bookmark with a
// PAGEREF field), the 5,000 headings with their bookmarks, 20,000 hyperlinks each with
// a relationship of its own, and 5,000 REF and 5,000 PAGEREF fields.
//
// usage: zv_bench_fields [ROUNDS [OUT.docx]]   (5 rounds; OUT.docx keeps the package)
// Each time printed is the best of its rounds; the target is at most 2x the floor.
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "benchkit.h"
#include "zvdocx.h"

namespace zvbench {

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "zv_bench_fields: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace zvbench

namespace {

using namespace zvbench;

constexpr int kTocEntries = 5000;
constexpr int kHyperlinks = 20000;
constexpr int kReferences = 5000;  // of each of REF and PAGEREF
constexpr int kLinksPerParagraph = 4;

std::string Run(const std::string& inner) { return "<w:r>" + inner + "</w:r>"; }
std::string Text(const std::string& t) { return Run("<w:t xml:space=\"preserve\">" + t + "</w:t>"); }
std::string Mark(const char* type) { return Run(std::string("<w:fldChar w:fldCharType=\"") + type + "\"/>"); }
std::string Field(const std::string& instruction, const std::string& result) {
  return Mark("begin") + Run("<w:instrText xml:space=\"preserve\"> " + instruction + " </w:instrText>") +
         Mark("separate") + Text(result) + Mark("end");
}

std::vector<uint8_t> FieldsPackage() {
  const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const std::string r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string body, rels;
  // The table of contents: its field begins in the first entry and ends after the last.
  for (int i = 1; i <= kTocEntries; ++i) {
    const std::string n = std::to_string(i);
    body += "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr>";
    if (i == 1) body += Mark("begin") + Run("<w:instrText> TOC \\o \"1-3\" \\h \\z \\u </w:instrText>") + Mark("separate");
    body += "<w:hyperlink w:anchor=\"_Toc" + n + "\" w:history=\"1\">" + Text("Heading " + n) + Run("<w:tab/>") +
            Field("PAGEREF _Toc" + n + " \\h", n) + "</w:hyperlink>";
    if (i == kTocEntries) body += Mark("end");
    body += "</w:p>";
  }
  int link = 0, reference = 0;
  for (int i = 1; i <= kTocEntries; ++i) {
    const std::string n = std::to_string(i);
    body += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:bookmarkStart w:id=\"" + n + "\" w:name=\"_Toc" + n +
            "\"/>" + Text("Heading " + n) + "<w:bookmarkEnd w:id=\"" + n + "\"/></w:p>";
    // Under each heading: links, then a REF and a PAGEREF to a heading before it.
    for (int p = 0; p < kHyperlinks / kTocEntries / kLinksPerParagraph; ++p) {
      body += "<w:p>" + Text("See ");
      for (int k = 0; k < kLinksPerParagraph; ++k, ++link) {
        const std::string id = "rIdL" + std::to_string(link);
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + r + "/hyperlink\" Target=\"https://example.com/page/" +
                std::to_string(link) + ".html\" TargetMode=\"External\"/>";
        body += "<w:hyperlink r:id=\"" + id + "\" w:history=\"1\">" + Text("link " + std::to_string(link)) +
                "</w:hyperlink>" + Text(", ");
      }
      body += "</w:p>";
    }
    for (; reference < kReferences * i / kTocEntries; ++reference) {
      const std::string target = "_Toc" + std::to_string(reference % i + 1);
      body += "<w:p>" + Text("As in ") + Field("REF " + target + " \\h", "Heading") + Text(" on page ") +
              Field("PAGEREF " + target + " \\h", "1") + "</w:p>";
    }
  }
  if (link != kHyperlinks || reference != kReferences) Die("the generated counts are off");
  const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document xmlns:w=\"" +
                               w + "\" xmlns:r=\"" + r + "\"><w:body>" + body + "<w:sectPr/></w:body></w:document>";
  const std::string relsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
  return DeflatedZip({
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
       "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
      {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + relsNs +
                          "\"><Relationship Id=\"rId1\" Type=\"" + r +
                          "/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", document},
      {"word/_rels/document.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + relsNs + "\">" + rels + "</Relationships>"},
  });
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::vector<uint8_t> zip = FieldsPackage();
  if (argc > 2) {
    std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(zip.data()),
                                                   static_cast<std::streamsize>(zip.size()));
  }
  uint64_t xmlBytes = 0;
  for (const Entry& e : ListEntries(zip)) xmlBytes += IsXml(e.name) ? e.uncompressed : 0;

  // The default options, then with hyperlink fields, kept fields and bookmark ranges.
  const uint32_t allOptions = ZV_FS_HYPERLINKS_AS_LINKS | ZV_FS_KEEP_FIELDS | ZV_FS_BOOKMARK_RANGES;
  const double plain = Best(rounds, [&] { ImportAndFree(zip); });
  const double options = Best(rounds, [&] { ImportAndFree(zip, allOptions); });
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double floor = Best(rounds, [&] { Floor(zip, 2); });

  std::printf("package          generated: %zu bytes, %.1f MB of XML; %d TOC entries, %d hyperlinks, %d REF and "
              "%d PAGEREF fields\n",
              zip.size(), xmlBytes / 1e6, kTocEntries, kHyperlinks, kReferences, kReferences);
  std::printf("import           %.3f s (default options), %.3f s (options 0x%08X)\n", plain, options, allOptions);
  std::printf("floor, two-pass  %.3f s (main document parsed twice)\n", floor);
  std::printf("ratio            %.2fx and %.2fx the two-pass floor (target at most 2x)\n", plain / floor,
              options / floor);
  std::printf("peak memory      %.1f MB resident after the imports\n", usage.ru_maxrss / 1024.0);
  return 0;
}
