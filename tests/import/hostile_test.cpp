// Packages made to exhaust the importer: each gives its result code within a second,
// without committing the memory it asks for.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <string>

#include "importfixture.h"
#include "packages.h"

namespace {

using zvtest::Put16;
using zvtest::Put32;

// The process's peak resident size in bytes.
uint64_t PeakResident() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

std::string RawDeflate(const std::string& in) {
  z_stream s{};
  deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, in.size()) + 16, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// The smallest package, deflated, with the main document's uncompressed size declared
// as `declared` in both headers.
std::string DeflatedMainPackage(const std::string& documentXml, uint32_t declared) {
  struct Item {
    std::string name, data;
    bool main;
  };
  const Item items[] = {
      {"[Content_Types].xml", zvtest::ContentTypes(zvtest::MainOverride()), false},
      {"_rels/.rels",
       zvtest::Relationships(zvtest::Relationship("rId1", zvtest::OfficeDocumentType(), "word/document.xml")), false},
      {"word/document.xml", documentXml, true},
  };
  std::string out, central;
  uint16_t count = 0;
  for (const Item& it : items) {
    const std::string data = RawDeflate(it.data);
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(it.data.data()), static_cast<uInt>(it.data.size())));
    const uint32_t size = it.main ? declared : static_cast<uint32_t>(it.data.size());
    const uint32_t offset = static_cast<uint32_t>(out.size());
    for (std::string* h : {&out, &central}) {
      const bool local = h == &out;
      Put32(*h, local ? 0x04034b50 : 0x02014b50);
      if (!local) Put16(*h, 20);
      Put16(*h, 20);
      Put16(*h, 0);
      Put16(*h, 8);
      Put32(*h, 0);
      Put32(*h, crc);
      Put32(*h, static_cast<uint32_t>(data.size()));
      Put32(*h, size);
      Put16(*h, static_cast<uint32_t>(it.name.size()));
      Put16(*h, 0);
      if (!local) {
        Put16(*h, 0);
        Put16(*h, 0);
        Put16(*h, 0);
        Put32(*h, 0);
        Put32(*h, offset);
      }
      *h += it.name;
    }
    out += data;
    ++count;
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, count);
  Put16(out, count);
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

// Text that deflate can hardly shrink, so that the package stays near its XML's size.
std::string RandomLetters(size_t n) {
  std::mt19937 random(11);
  std::string s(n, 'a');
  for (char& c : s) c = static_cast<char>('a' + random() % 26);
  return s;
}

std::string Nested(size_t depth) {
  std::string open, close;
  for (size_t i = 0; i < depth; ++i) {
    open += "<w:customXml>";
    close += "</w:customXml>";
  }
  return zvtest::Document(open + "<w:p><w:r><w:t>deep</w:t></w:r></w:p>" + close);
}

// Ten levels of ten references: 10^10 characters if expanded.
std::string EntityExpansion() {
  std::string dtd = "<!DOCTYPE w:document [<!ENTITY e0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    dtd += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) dtd += "&e" + std::to_string(i - 1) + ";";
    dtd += "\">";
  }
  dtd += "]>";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + dtd + "<w:document xmlns:w=\"" +
         zvtest::kWordNs + "\"><w:body><w:p><w:r><w:t>&e9;</w:t></w:r></w:p></w:body></w:document>";
}

TEST(Hostile, PackagesGiveTheirCodeQuicklyAndCommitNoMemory) {
  struct Case {
    const char* name;
    std::string package;
    uint16_t code;
  };
  const std::string small = zvtest::Document("<w:p><w:r><w:t>" + RandomLetters(100) + "</w:t></w:r></w:p>");
  const Case cases[] = {
      // The entry ends long before its declared size: part bytes unreadable.
      {"1 KB package declaring a 4 GB main document", DeflatedMainPackage(small, 0xFFFFFFFFu), 4},
      {"main document nested 100,000 deep", zvtest::Package(Nested(100000)), 2},
      {"entity expansion in the main document", zvtest::Package(EntityExpansion()), 2},
  };
  ASSERT_LT(cases[0].package.size(), 1025u) << "the 4 GB case is a 1 KB package";
  for (const Case& c : cases) {
    const uint64_t before = PeakResident();
    const auto start = std::chrono::steady_clock::now();
    const zvtest::ImportResult r = zvtest::ImportBlock(c.package);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.cell, 0u) << c.name;
    EXPECT_LT(elapsed, std::chrono::seconds(1)) << c.name;
    EXPECT_LT(PeakResident() - before, uint64_t{64} << 20) << c.name << ": the peak resident size grew";
  }
}

// A picture part stored with 33 bytes whose directory declares 2 GB: the record is
// planned from the size the entry can give, so the picture is a placeholder and no
// block of the declared size is allocated.
TEST(Hostile, APictureWhoseDirectoryLiesAboutItsSizeIsAPlaceholder) {
  const std::string drawingNs =
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
      " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";
  const std::string run =
      "<w:r><w:drawing" + drawingNs +
      "><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"p\"/><a:graphic>"
      "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
      "<pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg\"/>"
      "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  const std::string image = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(25, 'x');
  const std::string rels = zvtest::Relationships(zvtest::Relationship(
      "rIdImg", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "media/image1.png"));
  const std::string honest =
      zvtest::Package(zvtest::Document("<w:p>" + run + "</w:p>"),
                      {{"word/media/image1.png", image}, {"word/_rels/document.xml.rels", rels}},
                      "<Default Extension=\"png\" ContentType=\"image/png\"/>");
  // The central record of the picture: its uncompressed size is at 24.
  const std::string name = "word/media/image1.png";
  size_t at = honest.find("PK\x01\x02");
  while (at != std::string::npos && honest.compare(at + 46, name.size(), name) != 0) at = honest.find("PK\x01\x02", at + 4);
  ASSERT_NE(at, std::string::npos);
  std::string lying = honest;
  for (int k = 0; k < 4; ++k) lying[at + 24 + k] = static_cast<char>((0x7E000021u >> (8 * k)) & 0xFF);

  ASSERT_EQ(zvtest::ImportBlock(honest).code, 0);
  const uint64_t before = PeakResident();
  const auto start = std::chrono::steady_clock::now();
  const zvtest::ImportResult r = zvtest::ImportBlock(lying);
  EXPECT_EQ(r.code, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_LT(PeakResident() - before, uint64_t{64} << 20) << "the declared size was allocated";
}

// The same packages with their hostile part made harmless import, so each refusal
// above is the hostile part's and not the fixture's.
TEST(Hostile, TheFixturesImportWhenMadeHarmless) {
  const std::string small = zvtest::Document("<w:p><w:r><w:t>" + RandomLetters(100) + "</w:t></w:r></w:p>");
  EXPECT_EQ(zvtest::ImportBlock(DeflatedMainPackage(small, static_cast<uint32_t>(small.size()))).code, 0);
  EXPECT_EQ(zvtest::ImportBlock(zvtest::Package(Nested(50))).code, 0);
}

}  // namespace
