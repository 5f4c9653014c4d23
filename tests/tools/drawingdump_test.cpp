// `zvdocx dump` shows a drawing object's stored markup as text: the document's lines,
// each after "| ", with the bytes that are not printable UTF-8 written as \xNN; other
// objects' data stays a hash.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "hostdoc/examine/verify.h"
#include "hostdoc/objects.h"
#include "tests/hostdoc/fixtures.h"
#include "tests/tools/shell.h"

namespace {

using fx::Bytes;
using fx::W;

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A document whose object area holds one page item of the kind with this data block.
Bytes DocumentWithItem(u32 kind, const std::string& data) {
  fx::DocLayout d;
  d.blocks = {fx::TemplateBlock()};
  d.objects = {fx::PageItem(kind, W().Add(fx::DataBlock(BytesOf(data))).Add(fx::PictureRecord({})).b, u"shape")};
  return fx::MakeDoc(d);
}

// The dump's lines from the first that starts (after its indent) with the prefix, as
// many as asked; empty when there is none.
std::vector<std::string> LinesFrom(const std::string& dump, const std::string& prefix, size_t count) {
  std::vector<std::string> lines;
  size_t at = 0;
  bool found = false;
  while (at < dump.size() && lines.size() < count) {
    const size_t end = dump.find('\n', at);
    std::string line = dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? dump.size() : end + 1;
    const size_t text = line.find_first_not_of(' ');
    if (text == std::string::npos) continue;
    line.erase(0, text);
    found = found || line.rfind(prefix, 0) == 0;
    if (found) lines.push_back(line);
  }
  return lines;
}

struct Case {
  const char* name;
  u32 kind;
  std::string data;
  std::vector<std::string> lines;  // from "stored document:" on; none: no such line
};

TEST(DrawingDump, ShowsTheStoredMarkupOfDrawingsAsText) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  const std::string root = "<w:document xmlns:w=\"w\"><wp:wsp xmlns:wp=\"wp\"/></w:document>";
  const Case cases[] = {
      {"the serializer's form: two lines, each ending in CR LF", qo::host_kind::kDrawing,
       declaration + "\r\n" + root + "\r\n",
       {"stored document: 2 lines", "| " + declaration, "| " + root}},
      {"no line end after the last line", qo::host_kind::kDrawing, root, {"stored document: 1 lines", "| " + root}},
      {"an empty line and a lone LF", qo::host_kind::kDrawing, "<a/>\n\n<b/>",
       {"stored document: 3 lines", "| <a/>", "|", "| <b/>"}},
      {"a byte-order mark, a backslash, a tab, a lone CR, a C1 control and a cut sequence", qo::host_kind::kDrawing,
       "\xEF\xBB\xBF<a b=\"c\\d\">\t\r\xC2\x85\xC3\xA9\xE2\x82</a>",
       {"stored document: 1 lines", "| \\xEF\\xBB\\xBF<a b=\"c\\\\d\">\\x09\\x0D\\xC2\\x85\xC3\xA9\\xE2\\x82</a>"}},
      {"bytes that start no sequence", qo::host_kind::kDrawing, "\xFF\xC0\x80<a/>\xED\xA0\x80",
       {"stored document: 1 lines", "| \\xFF\\xC0\\x80<a/>\\xED\\xA0\\x80"}},
      {"no data", qo::host_kind::kDrawing, "", {}},
      {"a chart's data stays a hash", qo::host_kind::kChart, declaration + "\r\n" + root, {}},
  };
  zvtest::TempDir dir;
  ASSERT_FALSE(dir.str().empty());
  for (const Case& c : cases) {
    const Bytes doc = DocumentWithItem(c.kind, c.data);
    ASSERT_TRUE(qo::VerifyHostDocument(doc.data(), doc.size()).empty()) << c.name;
    const std::string path = dir.str() + "/drawing.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(doc.data()), static_cast<std::streamsize>(doc.size()));
    const zvtest::Ran ran = zvtest::Shell(zvtest::Quote(ZV_TOOL_PATH) + " dump " + zvtest::Quote(path));
    EXPECT_EQ(ran.status, 0) << c.name << "\n" << ran.output;
    EXPECT_NE(ran.output.find("findings: none"), std::string::npos) << c.name;
    EXPECT_NE(ran.output.find("data block: version 100, " + std::to_string(c.data.size()) + " bytes"), std::string::npos)
        << c.name;
    EXPECT_EQ(LinesFrom(ran.output, "stored document:", c.lines.empty() ? 1 : c.lines.size()), c.lines)
        << c.name << "\n" << ran.output;
  }
}

}  // namespace
