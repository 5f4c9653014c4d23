// Host documents for the export tests, the call of ZV_Export on them, and reading the
// written package back: its entries, and its XML parts as DOM trees.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostdoc/examine/verify.h"
#include "markup/package/zip.h"
#include "platform/dom.h"
#include "tests/hostdoc/fixtures.h"
#include "zvdocx.h"

namespace efx {

using fx::Bytes;
using fx::W;

// A document record of size 0: it fails its check, so the export uses its defaults.
inline Bytes NoDocData() { return W().U32(0).b; }

// The one-block document of the walking skeleton: one run, one paragraph, no record.
inline Bytes SkeletonDoc(const std::u16string& text = u"Hello world") {
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(fx::SimpleBlock(text))};
  d.docData = NoDocData();
  return fx::MakeDoc(d);
}

// The host-format verifier has nothing to say about a document the tests build.
inline void ExpectValidHostDocument(const Bytes& doc) {
  for (const auto& f : qo::VerifyHostDocument(doc.data(), doc.size())) ADD_FAILURE() << f.Text();
}

inline ZV_HGLOBAL ToGlobal(const Bytes& b) {
  ZV_HGLOBAL h = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE, b.size());
  void* p = ZV_GlobalLock(h);
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  ZV_GlobalUnlock(h);
  return h;
}

inline Bytes FromGlobal(ZV_HGLOBAL h) {
  const size_t n = ZV_GlobalSize(h);
  const auto* p = static_cast<const u8*>(ZV_GlobalLock(h));
  Bytes b(p, p + n);
  ZV_GlobalUnlock(h);
  return b;
}

// Every block a case hands in (as ToGlobal copies), freed with the case.
struct HeldBlocks {
  ~HeldBlocks() {
    for (ZV_HGLOBAL h : held) ZV_GlobalFree(h);
  }
  ZV_HGLOBAL Add(const Bytes& b) {
    held.push_back(ToGlobal(b));
    return held.back();
  }
  std::vector<ZV_HGLOBAL> held;
};

// A FilterSettings record of the size the export reads, all zero.
struct Settings {
  std::vector<u8> bytes = std::vector<u8>(400, 0);
  FilterSettings* get() { return reinterpret_cast<FilterSettings*>(bytes.data()); }
  void U32(size_t at, u32 v) { qo::StoreU32(bytes.data() + at, v); }
  void I16(size_t at, i32 v) { qo::StoreI16(bytes.data() + at, v); }
  void Ptr(size_t at, const void* p) { qo::StoreU64(bytes.data() + at, reinterpret_cast<u64>(p)); }
};

// The system's python3 when there is one: it starts faster than a wrapper on the PATH.
inline std::string PythonCommand() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// A shell command's standard output and error, and its wait status (-1 when it did not run).
inline std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  status = -1;
  if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    status = pclose(p);
  }
  return out;
}

inline bool HavePythonDocx() {
  int status = 0;
  RunCommand(PythonCommand() + " -c 'import docx'", status);
  return status == 0;
}

// s as one shell word.
inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A DOCX package imported by the tool (the export's tests do not link the import): the
// host document, empty when the tool failed, with what it said in why; flags, when
// given, is the tool's --flags option word.
inline Bytes ImportWithTool(const std::string& package, std::string* why = nullptr, const std::string& flags = "") {
  char dir[] = "/tmp/zv_import_XXXXXX";
  if (!mkdtemp(dir)) return {};
  const std::string input = std::string(dir) + "/in.docx", host = std::string(dir) + "/out.host";
  std::ofstream(input, std::ios::binary) << package;
  int status = 0;
  const std::string options = flags.empty() ? "" : " --flags " + flags;
  const std::string said = RunCommand(
      std::string(ZV_TOOL_PATH) + " import" + options + " " + ShellQuote(input) + " " + ShellQuote(host), status);
  Bytes doc;
  if (status == 0) {
    std::ifstream in(host, std::ios::binary);
    doc.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  unlink(input.c_str());
  unlink(host.c_str());
  rmdir(dir);
  if (why) *why = said;
  return doc;
}

// The structural checker (tests/export/check_package.py) over package bytes: its exit
// status (-1 when it did not run) and its findings, one a line.
struct CheckerRun {
  bool written = false;
  int status = -1;
  std::string out;
};
inline CheckerRun RunChecker(const void* data, size_t size) {
  CheckerRun run;
  char path[] = "/tmp/zv_export_check_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return run;
  run.written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (run.written) {
    const std::string command = PythonCommand() + " " ZV_SOURCE_DIR "/tests/export/check_package.py " + path + " 2>&1";
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, n);
      run.status = pclose(p);
    }
  }
  unlink(path);
  return run;
}

// Every package an export test writes goes through the checker; its findings fail the test.
inline void ExpectSoundPackage(const Bytes& package) {
  const CheckerRun run = RunChecker(package.data(), package.size());
  ASSERT_TRUE(run.written) << "the package could not be written for the checker";
  EXPECT_EQ(run.status, 0) << "the structural checker rejects the package:\n" << run.out;
}

struct Exported {
  u16 code = 0xFFFF;
  Bytes package;
  u32 size = 0;
};

inline Exported ExportToMemory(const Bytes& doc, FilterSettings* settings = nullptr) {
  Exported out;
  ZV_HGLOBAL h = ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  out.code = ZV_Export(h, ZV_INVALID_HANDLE, &result, settings, &out.size);
  if (out.code == ZV_OK && result) {
    out.package = FromGlobal(result);
    ZV_GlobalFree(result);
    ExpectSoundPackage(out.package);
  }
  EXPECT_EQ(FromGlobal(h), doc) << "the caller's host document changed";
  ZV_GlobalFree(h);
  return out;
}

// The entries of a package, name to bytes.
struct Package {
  explicit Package(const Bytes& bytes) : data(bytes) { ok = zip.Open(data.data(), static_cast<u32>(data.size())); }
  bool Has(const std::string& name) const {
    Part p;
    return zip.FindPart(name, p);
  }
  std::string Text(const std::string& name) const {
    Part p;
    if (!zip.FindPart(name, p)) return {};
    std::vector<u8> b;
    if (p.GetData(b) != 0) return {};
    return std::string(b.begin(), b.end());
  }
  qo::dom::NodePtr Dom(const std::string& name) const {
    const std::string t = Text(name);
    return qo::dom::LoadXmlBytes(reinterpret_cast<const u8*>(t.data()), t.size(), true);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& [k, v] : zip.Entries()) n.push_back(k);
    return n;
  }
  Bytes data;
  ZipPackage zip;
  bool ok = false;
};

// A host document the verifier accepts, exported with code 0: the package and its
// parts' trees (null for a part the package lacks).
struct ExportedDoc {
  Bytes package;
  qo::dom::NodePtr document;
  qo::dom::NodePtr PartTree(const char* name) const {
    Package p(package);
    return p.Has(name) ? p.Dom(name) : nullptr;
  }
};
inline ExportedDoc ExportSound(const Bytes& doc) {
  ExpectValidHostDocument(doc);
  const Exported e = ExportToMemory(doc);
  EXPECT_EQ(e.code, 0);
  ExportedDoc out;
  out.package = e.package;
  out.document = out.PartTree("word/document.xml");
  return out;
}

inline std::string Utf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Every element of the subtree with that qualified name, in document order.
inline void Collect(const qo::dom::Node& n, const std::u16string& name, std::vector<const qo::dom::Node*>& out) {
  if (n.type == qo::dom::NodeType::kElement && n.qualifiedName == name) out.push_back(&n);
  for (const auto& c : n.children) Collect(*c, name, out);
}
inline std::vector<const qo::dom::Node*> All(const qo::dom::Node& n, const std::u16string& name) {
  std::vector<const qo::dom::Node*> out;
  Collect(n, name, out);
  return out;
}
inline std::vector<const qo::dom::Node*> Children(const qo::dom::Node& n) {
  std::vector<const qo::dom::Node*> out;
  for (const auto& c : n.children)
    if (c->type == qo::dom::NodeType::kElement) out.push_back(c.get());
  return out;
}
inline std::string Attr(const qo::dom::Node& n, const std::u16string& name) {
  const auto* a = qo::dom::FindAttribute(n, name);
  return a ? Utf8(a->value) : std::string("<none>");
}
inline std::string Text(const qo::dom::Node& n) { return Utf8(qo::dom::TextContent(n)); }
inline std::string LocalName(const qo::dom::Node& n) { return Utf8(std::u16string(n.localName())); }

// An element as "name(attribute=value,...)[children]", names without their prefix.
inline std::string ElementShape(const qo::dom::Node& n) {
  std::string s = LocalName(n);
  if (!n.attributes.empty()) {
    s += "(";
    for (size_t i = 0; i < n.attributes.size(); ++i)
      s += (i ? "," : "") + Utf8(std::u16string(n.attributes[i].localName())) + "=" + Utf8(n.attributes[i].value);
    s += ")";
  }
  const auto kids = Children(n);
  if (!kids.empty()) {
    s += "[";
    for (size_t i = 0; i < kids.size(); ++i) s += (i ? " " : "") + ElementShape(*kids[i]);
    s += "]";
  }
  return s;
}

// The body of a package's main document.
inline const qo::dom::Node* Body(const qo::dom::Node& document) {
  auto b = All(document, u"w:body");
  return b.empty() ? nullptr : b[0];
}

// The texts of the body's paragraphs (w:t only), in order.
inline std::vector<std::string> ParagraphTexts(const qo::dom::Node& document) {
  std::vector<std::string> out;
  for (const auto* p : All(document, u"w:p")) {
    std::string t;
    for (const auto* x : All(*p, u"w:t")) t += Text(*x);
    out.push_back(t);
  }
  return out;
}

}  // namespace efx

namespace efx {

// Section entries of a block: {host section number, start, end}.
inline Bytes SectionEntries(const std::vector<std::array<u32, 3>>& entries) {
  W w;
  w.U16(static_cast<u32>(entries.size()));
  for (const auto& e : entries) w.U16(e[0]).U16(e[1]).U16(e[2]).Zeros(16);
  return w.b;
}

// Paragraphs at each LF of the text and one for the closing character's paragraph:
// the last paragraph ends at the closing character.
inline fx::BlockLayout ParagraphBlock(const std::u16string& text) {
  fx::BlockLayout s = fx::SimpleBlock(text);
  W paragraphs;
  u32 start = 1;
  u32 count = 0;
  for (u32 i = 0; i < text.size(); ++i) {
    if (text[i] != u'\n') continue;
    paragraphs.Add(fx::Paragraph(1, start, i + 1));
    start = i + 2;
    ++count;
  }
  paragraphs.Add(fx::Paragraph(1, start, static_cast<u32>(text.size()) + 1));
  s.counts[2] = count + 1;
  s.sections[qo::kSecParagraphs] = paragraphs.b;
  return s;
}

// A section record as the import writes it, with its page size, margins and flags.
inline Bytes SectionRecordWith(u32 width, u32 height, std::array<i32, 4> margins, u32 layoutFlags = 0x80000000u + 512 + 0x20) {
  Bytes r = fx::SectionRecord();
  qo::StoreU32(r.data() + 22, width);
  qo::StoreU32(r.data() + 26, height);
  for (u32 k = 0; k < 4; ++k) qo::StoreI16(r.data() + 30 + 2 * k, margins[k]);
  qo::StoreU32(r.data() + 38, layoutFlags);
  return r;
}

}  // namespace efx
