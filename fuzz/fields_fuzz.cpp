// One field through the whole import: the input is the field's instruction text and the
// markup inside its w:ffData, wrapped in a stored package whose shape and option word
// the first byte chooses; the host document handed back must pass the verifier.
//
// Input: byte 0 = shape (bits 0-1: a complex field with a separate mark, without one,
// a w:fldSimple, a complex field in a footer; bit 2 the result across two paragraphs;
// bit 3 the field inside a table cell and a w:hyperlink; bits 4-6 keep fields, link
// fields, form fields as text; bit 7 the rest is UTF-16LE); the rest, split at the first U+0001:
// instruction, w:ffData content (raw markup; none when absent).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzztext.h"
#include "hostdoc/examine/verify.h"
#include "fuzz/importrun.h"
#include "platform/utf.h"
#include "tests/import/packages.h"
#include "zvdocx.h"

// fontconfig keeps its configuration for the life of the process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace {

constexpr uint8_t kShapeMask = 0x03;
constexpr uint8_t kWithoutSeparate = 1, kSimple = 2, kInFooter = 3;
constexpr uint8_t kAcrossParagraphs = 0x04;
constexpr uint8_t kInCellAndLink = 0x08;
constexpr uint8_t kKeepFields = 0x10, kLinkFields = 0x20, kNoFormKeep = 0x40;
constexpr uint8_t kUtf16 = 0x80;

// UTF-8 of the text, characters XML cannot hold left out; `escape` makes it character
// data, else it stays markup for the reader to take apart.
std::string Xml(const std::u16string& s, bool escape) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || (c < 0x20 && c != 9 && c != 10)) {
      continue;
    }
    if (escape && c == '<') out += "&lt;";
    else if (escape && c == '&') out += "&amp;";
    else if (escape && c == '"') out += "&quot;";
    else AppendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

std::string Run(const std::string& inner) { return "<w:r>" + inner + "</w:r>"; }

std::string Mark(const char* type, const std::string& children = "") {
  return Run(std::string("<w:fldChar w:fldCharType=\"") + type + "\"" +
             (children.empty() ? "/>" : ">" + children + "</w:fldChar>"));
}

// The paragraphs holding the field, with text and a bookmark around it.
std::string FieldParagraphs(uint8_t shape, const std::string& instruction, const std::string& ffData) {
  const std::string result = Run("<w:t>result</w:t>");
  const std::string split = (shape & kAcrossParagraphs) ? "</w:p><w:p>" : "";
  std::string field;
  if ((shape & kShapeMask) == kSimple) {
    field = "<w:fldSimple w:instr=\"" + instruction + "\">" + result + split + "</w:fldSimple>";
  } else {
    field = Mark("begin", ffData.empty() ? "" : "<w:ffData>" + ffData + "</w:ffData>") +
            Run("<w:instrText xml:space=\"preserve\">" + instruction + "</w:instrText>");
    if ((shape & kShapeMask) != kWithoutSeparate) field += Mark("separate") + result + split + result;
    field += Mark("end");
  }
  if (shape & kInCellAndLink) field = "<w:hyperlink w:anchor=\"a\">" + field + "</w:hyperlink>";
  std::string p = "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"a\"/>" + Run("<w:t>before</w:t>") + field +
                  Run("<w:t>after</w:t>") + "<w:bookmarkEnd w:id=\"1\"/></w:p>";
  if (shape & kInCellAndLink) p = "<w:tbl><w:tr><w:tc>" + p + "</w:tc></w:tr></w:tbl><w:p/>";
  return p;
}

std::string FieldPackage(uint8_t shape, const std::string& instruction, const std::string& ffData) {
  using namespace zvtest;
  const std::string paragraphs = FieldParagraphs(shape, instruction, ffData);
  if ((shape & kShapeMask) != kInFooter) return Package(Document(paragraphs + "<w:p/>"));
  const std::string footerType = std::string(kRelNs) + "/footer";
  const std::string sect = "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>";
  const std::string footer = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:ftr xmlns:w=\"") + kWordNs +
                             "\" xmlns:r=\"" + kRelNs + "\">" + paragraphs + "</w:ftr>";
  return Package(Document("<w:p/>" + sect),
                 {{"word/_rels/document.xml.rels", Relationships(Relationship("rIdF", footerType, "footer1.xml"))},
                  {"word/footer1.xml", footer}},
                 "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t shape = data[0];
  const std::vector<std::u16string> parts = zvfuzz::Split(zvfuzz::Text(data + 1, size - 1, shape & kUtf16), 2);
  const std::string package = FieldPackage(shape, Xml(parts[0], true), Xml(parts[1], false));

  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  settings[ZV_FS_VERSION_OFFSET] = ZV_HOST_FORMAT_VERSION & 0xFF;
  settings[ZV_FS_VERSION_OFFSET + 1] = ZV_HOST_FORMAT_VERSION >> 8;
  uint32_t options = ZV_FS_BOOKMARK_RANGES;
  if (shape & kKeepFields) options |= ZV_FS_KEEP_FIELDS;
  if (shape & kLinkFields) options |= ZV_FS_HYPERLINKS_AS_LINKS;
  if (shape & kNoFormKeep) options |= ZV_FS_FORM_FIELDS_AS_TEXT;
  for (unsigned i = 0; i < 4; ++i) settings[ZV_FS_OPTIONS_OFFSET + i] = static_cast<uint8_t>(options >> (8 * i));

  ImportAndVerify(reinterpret_cast<const uint8_t*>(package.data()), package.size(), settings.data());
  return 0;
}
